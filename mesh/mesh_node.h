#pragma once
// MeshLib::CNode: a mesh node with its coordinates, equation number, the
// area it represents and the list of the elements around it (filled by the
// topology construction, as a view of a block the mesh owns; see
// mesh/index_list.h). The nodes that share an element with it are the mesh's
// (CFEMesh::ConnectedNodes). A mesh makes its node records itself, side by
// side in its memory (CFEMesh::AddNode).

#include <ostream>

#include "mesh/index_list.h"
#include "mesh/mesh_core.h"

namespace MeshLib
{
class CNode : public CCore
{
public:
    explicit CNode(int node_index) : CCore(node_index) {}
    CNode(int node_index, double nx, double ny, double nz) : CCore(node_index), x(nx), y(ny), z(nz)
    {
    }
    // From three coordinates.
    CNode(int node_index, const double* xyz) : CNode(node_index, xyz[0], xyz[1], xyz[2]) {}

    // Nodes are equal when their indices are.
    bool operator==(const CNode& other) const { return index == other.index; }

    // Switches the stream to scientific notation with 14 digits and writes
    // "index x y z " with " $AREA area" when the patch area is positive, then
    // a newline.
    void Write(std::ostream& os) const override;
    // "x y z" without a newline; flushes the stream.
    virtual void WriteCoordinates(std::ostream& os) const;

    IndexList& GetConnectedElements() { return connected_elements; }
    const IndexList& GetConnectedElements() const { return connected_elements; }

    // -1 none; 4 mobile; 1 top and 2 bottom node of a mobile column.
    int free_surface_flag = -1;
    // Equation number; -1 until the topology construction sets it. (Kept
    // beside the flag: the node has no padding.)
    int eqs_index = -1;
    // Area the node represents; -1 until read ("$AREA") or computed.
    double patch_area = -1.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Marked elements that use the node, in element order.
    IndexList connected_elements;
};
}  // namespace MeshLib
