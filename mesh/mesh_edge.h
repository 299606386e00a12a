#pragma once
// MeshLib::CEdge: a mesh edge of two end nodes and, once quadratic nodes
// exist, a mid-edge node. Elements that share a side share one edge object.

#include <array>
#include <ostream>

#include "mesh/mesh_core.h"
#include "mesh/mesh_node.h"

namespace MeshLib
{
class CEdge : public CCore
{
public:
    // All three node slots null.
    CEdge(int edge_index, bool is_quadratic) : CCore(edge_index) { quadratic = is_quadratic; }

    CNode* GetNode(int i) const { return nodes[i]; }
    void SetNode(int i, CNode* node) { nodes[i] = node; }

    // True when both edges join the same two node objects, in either order.
    bool operator==(const CEdge& other) const;

    // (end 0 + end 1) / 2.
    void GetMidpoint(double* out) const;
    // end 1 - end 0.
    void GetDirection(double* out) const;
    // (end 1 - end 0) x normal, scaled to unit length (left zero when the
    // product is zero).
    void GetNormalInPlane(const double* normal, double* out) const;
    // Distance of the end nodes.
    double GetLength() const;
    // "Edge: index", then "Node: i" and the node's own text for each node slot.
    void Write(std::ostream& os) const override;

    // The edge was made in a mesh's item room, not with new. (Declared
    // before the nodes, it takes the spare byte after the base.)
    bool placed_in_room = false;
    // End 0, end 1 and the mid-edge node (not owned).
    std::array<CNode*, 3> nodes{};
};

// Distance of two nodes: the length of the edge that joins them.
double EdgeLength(const CNode& a, const CNode& b);
// The same from the two points' coordinates (x, y, z each).
double EdgeLength(const double* a, const double* b);
}  // namespace MeshLib
