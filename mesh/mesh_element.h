#pragma once
// MeshLib::CElem: a mesh element, and the element made for a face of an
// element on the mesh boundary (a face element, whose owner is that element).
//
// Elements refer to their nodes by mesh node index (node_indices) and, once
// the topology is built, also by node object (nodes); nodes, edges,
// neighbours and the owner belong to the mesh. An element owns its normal,
// its transform tensor and its plane rotation.
//
// Reading: CElem::Read reads one element line of a mesh file (format 0 the
// own format, 1 the older headerless format, 7 a GMSH version-2 line). An
// unknown type word of formats 0 and 1 ends the run naming the file and line;
// GMSH types other than 1 to 7 leave the element without a type. The node
// numbers it stores are checked by the mesh readers once all nodes are known.
//
// An element a mesh reader makes lives in the mesh's item room
// (mesh/item_list.h) with its node and neighbour lists, sized for the
// element's type; its edge lists join them there when the mesh builds its
// edges. Lists that grow beyond it (quadratic nodes), and elements made
// otherwise with their lists, live on the heap. CElemDelete disposes of
// either kind.

#include <memory>
#include <ostream>
#include <vector>

#include "math/dense_matrix.h"
#include "math/fixed_vector.h"
#include "mesh/item_list.h"
#include "mesh/mesh_core.h"
#include "mesh/mesh_edge.h"
#include "mesh/mesh_node.h"
#include "mesh/msh_elem_type.h"

namespace MeshLib
{
class MeshTextReader;

// The values of an element that few elements have: made on first use
// (CElem::Rare), so that an element without them carries one null pointer.
struct CElemRareValues
{
    // Unit normal of a triangle or quadrilateral, or null.
    std::unique_ptr<double[]> normal;
    // Columns are the element's local axes, or null.
    std::unique_ptr<Math_Group::Matrix> transform_tensor;
    // Plane rotation of the particle tracker (3 values: the angles alpha and
    // beta that turn the element's plane into the x-y plane, and the plane's
    // third coordinate in the turned frame), or null.
    std::unique_ptr<double[]> plane_rotation;
    // Distributed medium properties, one per name of the mesh's
    // element_property_names, in the same order.
    std::vector<double> element_property_values;
};

// Formats of CElem::Read.
constexpr int kOwnElementFormat = 0;
constexpr int kOlderElementFormat = 1;
constexpr int kGmshElementFormat = 7;

class CElem : public CCore
{
public:
    // Index 0 and eight empty node slots (a scratch element for SetFace).
    CElem();
    // The defaults, no nodes.
    explicit CElem(int element_index);
    // The parent's type (a quadrilateral with 9 quadratic nodes), material
    // group and quadratic flag, marker 'I', empty neighbour and edge slots.
    CElem(int element_index, const CElem* parent);
    // Face element: face `face` of `owner_element`, with its type, the
    // owner's nodes on that face, the owner's edges along it when the owner
    // has its edges (LinkOwnerEdges) and the owner's material group and
    // quadratic flag. With `room` its lists take their entries from it.
    CElem(int element_index, CElem* owner_element, int face, ItemListRoom* room = nullptr);

    // Sets elem_type, node_count, quadratic_node_count (8 for a quadrilateral
    // when `eight_node_quad`), dimension, face_count and edge_count, and sizes
    // node_indices to node_count. A type outside 1 to 7 writes "CElem::
    // setElementProperties MshElemType not handled" to the error stream.
    void setElementProperties(MshElemType::type type, bool eight_node_quad = false);

    // Reads one element line; see the header comment for the formats. With
    // `room` the element's lists take their entries from it.
    void Read(MeshTextReader& in, int format, ItemListRoom* room = nullptr);
    // Gives the node, node index and neighbour lists room in `room` for the
    // counts of `type` (the lists are empty after).
    void UseListRoom(ItemListRoom& room, MshElemType::type type);
    // edge_count empty edge slots with orientation +1, in `room`.
    void UseEdgeRoom(ItemListRoom& room);

    // The two local end nodes of local edge `edge`.
    void GetLocalIndicesOfEdgeNodes(int edge, int* ends) const;
    // The local nodes of face `face`: corners, then mid-edge nodes when the
    // element is quadratic; returns their count (0 for a type it cannot treat).
    int GetElementFaceNodes(int face, int* local_nodes) const;

    // Copies the node objects into `out` (as many as both hold).
    void GetNodes(Math_Group::vec<CNode*>& out) const;
    // Appends the node objects to `out`.
    void GetNodes(std::vector<CNode*>& out) const;
    void GetNodeIndices(Math_Group::vec<int>& out) const;
    void GetEdges(Math_Group::vec<CEdge*>& out) const;
    int GetNodeCount(bool with_quadratic) const
    {
        return with_quadratic ? quadratic_node_count : node_count;
    }
    int GetPatchIndex() const { return patch_index; }
    double GetVolume() const { return volume; }
    // Entry (i mod 3, i div 3) of the transform tensor; 0 without a tensor.
    double getTransformTensor(int i) const;

    // The rarely used values (see CElemRareValues), each null or empty while
    // the element has none; Rare() makes their record.
    const double* Normal() const { return rare_ ? rare_->normal.get() : nullptr; }
    Math_Group::Matrix* TransformTensor() const
    {
        return rare_ ? rare_->transform_tensor.get() : nullptr;
    }
    double* PlaneRotation() const { return rare_ ? rare_->plane_rotation.get() : nullptr; }
    const std::vector<double>& PropertyValues() const;
    CElemRareValues& Rare();

    // Takes the first quadratic_node_count (quadratic) or node_count nodes of
    // `list` as its nodes and their indices as node_indices; with `resize`
    // both lists are sized to that count first.
    void SetNodes(const std::vector<CNode*>& list, bool resize);
    void SetNodes(const Math_Group::vec<CNode*>& list, bool resize);
    // face_count empty neighbour slots.
    void ResetNeighbours();
    // The same, and edge_count empty edge slots with orientation +1.
    void ResetNeighboursAndEdges();
    // For a face element: its sides become the owner's edges between
    // consecutive corners (marked 'B'), with their orientations; with
    // `room` the lists take their entries from it.
    void LinkOwnerEdges(ItemListRoom* room = nullptr);
    // Sets the mark of the element, of its nodes and of its edges.
    void MarkWithNodesAndEdges(bool flag);
    // Eight node slots for SetFace.
    void ResizeForFace();
    // Makes this scratch element face `face` of `owner_element`: type and
    // counts of the face, the owner's node objects on it; node_indices is
    // sized but not filled.
    void SetFace(CElem* owner_element, int face);

    // Element geometry (mesh/element_geometry.cpp), from the node objects.
    // Length, area or volume; 0 with "Error in CElem::ComputeVolume() -
    // MshElemType not handled" on the error stream for another type.
    double CalcElementVolume() const;
    // Stores the measure in volume and sets representative_length: line m,
    // quadrilateral sqrt(m), hexahedron and prism m^(1/3), triangle
    // 4 sqrt(m), tetrahedron 6 sqrt(m), pyramid 0.
    void ComputeVolume();
    // gravity_centre = mean of the corner node coordinates.
    void ComputeGravityCentre();
    // ComputeVolume and ComputeGravityCentre from a block of node
    // coordinates (node v at coordinates[3 v], for every node_indices entry)
    // in place of the node objects: the same numbers, bit for bit.
    void ComputeVolumeAndCentre(const double* coordinates);
    // Unit normal of a triangle ((1 - 0) x (2 - 0)) or quadrilateral
    // ((1 - 0) x (3 - 0)); other types are left alone.
    void ComputeNormalVector();
    // Unit in-plane normal of the side from local node i to local node j of
    // a triangle or quadrilateral, pointing out of the element when the side
    // runs with the element's orientation; `out` is left alone for another
    // type.
    void ComputeEdgeNormal(int i, int j, double* out) const;
    // Makes the transform tensor once (lines, triangles, quadrilaterals):
    // columns e1 along side 0-1, e2 in the element's plane (for a line, a
    // fixed direction normal to it), e3 = e1 x e2.
    void FillTransformMatrix();

    // 1-based node indices in the eight-node brick or four-node quadrilateral
    // order of Tecplot files, separated by two blanks, then a newline.
    void WriteTecplotConnectivity(std::ostream& os) const;

    // The element was made in a mesh's item room (ItemListRoom::Place), not
    // with new. (Declared first, it takes the spare byte after the base; the
    // members below are ordered so that the record has no gaps but the four
    // bytes its odd count of ints leaves.)
    bool placed_in_room = false;
    double representative_length = 0.0;
    MshElemType::type elem_type = MshElemType::INVALID;
    int dimension = 1;
    // For a face element, the element whose face it is.
    CElem* owner = nullptr;
    int node_count = 0;
    int quadratic_node_count = 0;
    int edge_count = 0;
    ItemList<CNode*> nodes;
    ItemList<int> node_indices;
    // The shared edge objects: none (an empty list, or null slots) until the
    // mesh builds its edges (CFEMesh::BuildEdges).
    ItemList<CEdge*> edges;
    // +1, or -1 when the shared edge runs from the local edge's second node
    // to its first.
    ItemList<int> edge_orientation;
    int face_count = 0;
    // Face elements made for this element.
    int boundary_face_count = 0;
    // Face number in the owner, for a face element.
    int face_number = -1;
    // -1 before the excavation front reaches the element, 1 once it has
    // passed, 0 when excavated.
    int excavation_state = -1;
    // Length, area or volume.
    double volume = 0.0;
    double gravity_centre[3] = {0.0, 0.0, 0.0};
    // The optional "-1" word of an own-format element line.
    int grid_adaptation = -1;
    // Material group: the position of the element's porous medium.
    int patch_index = 0;
    // Cross-section area of line elements (set from the medium).
    double area = 1.0;
    // Per face: the element across it, or the face element on the boundary.
    ItemList<CElem*> neighbours;

private:
    std::unique_ptr<CElemRareValues> rare_;

    void ReadOwnOrOlderLine(MeshTextReader& in, int format, ItemListRoom* room);
    void ReadGmshLine(MeshTextReader& in, ItemListRoom* room);
    void UseListRoom(ItemListRoom& room, const ElementTypeProperties& p);
    void CopyCounts(MshElemType::type type, const ElementTypeProperties& p, bool eight_node_quad);
};

// Destroys an element made in a mesh's item room, deletes one made with new.
struct CElemDelete
{
    void operator()(CElem* element) const
    {
        if (element != nullptr && element->placed_in_room)
            element->~CElem();
        else
            delete element;
    }
};
using CElemOwner = std::unique_ptr<CElem, CElemDelete>;
}  // namespace MeshLib
