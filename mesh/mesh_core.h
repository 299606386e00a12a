#pragma once
// MeshLib::CCore: the common base of the mesh items (nodes, edges, elements
// and boundary face elements).

#include <ostream>

namespace MeshLib
{
class CCore
{
public:
    explicit CCore(int item_index) : index(item_index) {}
    virtual ~CCore() = default;
    // The base writes a newline.
    virtual void Write(std::ostream& os) const { os << "\n"; }

    // The item's number: the number in an own-format or older-format mesh
    // file, else the item's list position.
    int index;
    // 'I' inside; 'B' on boundary face elements and their nodes and edges.
    char boundary_marker = 'I';
    // Only marked elements enter the node-element lists.
    bool marked = true;
    // The item uses its quadratic nodes.
    bool quadratic = false;
};
}  // namespace MeshLib
