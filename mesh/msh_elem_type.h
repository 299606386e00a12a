#pragma once
// MshElemType: the element types of the mesh, their words in mesh files, the
// node, face and edge counts of each type and the local topology tables (the
// local nodes of every edge and every face).
//
// Local node numbering: the corner nodes come first; the quadratic node of
// local edge e is local node node_count + e; the centre of a 9-node
// quadrilateral is local node 8.

#include <string_view>

namespace MshElemType
{
enum type : int
{
    INVALID = -1,
    LINE = 1,
    QUAD = 2,
    HEXAHEDRON = 3,
    TRIANGLE = 4,
    TETRAHEDRON = 5,
    PRISM = 6,
    PYRAMID = 7
};
}  // namespace MshElemType

// The type of a mesh-file word ("line", "quad", "hex", "tri", "tet", "pris",
// "pyra"), compared exactly; INVALID for any other word.
MshElemType::type MshElemTypeFromString(std::string_view word);

namespace MeshLib
{
// Counts of one element type.
struct ElementTypeProperties
{
    int node_count;
    int quadratic_node_count;  // 9 for the quadrilateral (8 in its face form)
    int dimension;
    int face_count;
    int edge_count;
};

// The counts of a type, or null for a type outside 1 to 7.
const ElementTypeProperties* PropertiesOf(MshElemType::type type);

// Local nodes of one face: corners first, then the mid-edge nodes of the
// quadratic element.
struct LocalFace
{
    int corner_count;
    int corners[4];
    int mid_nodes[4];
};

// Corner nodes of the linear types (the hexahedron).
constexpr int kMaxCornersPerElement = 8;
constexpr int kMaxEdgesPerElement = 12;
constexpr int kMaxFacesPerElement = 6;
constexpr int kMaxFaceNodes = 8;

// The two local end nodes of local edge `edge` of `type`; false (and `ends`
// untouched) for a type outside 1 to 7 or an edge outside the type's edges.
bool LocalEdgeNodes(MshElemType::type type, int edge, int ends[2]);

// Local face `face` of `type`; null for a type outside 1 to 7 or a face
// outside the type's faces. Both faces of a line are its nodes (0, 1).
const LocalFace* LocalFaceOf(MshElemType::type type, int face);

// The element type of face `face` of an element of type `owner`: lines for
// quadrilaterals and triangles, quadrilaterals and triangles for the solids;
// INVALID for a line owner or a type outside 2 to 7.
MshElemType::type FaceTypeOf(MshElemType::type owner, int face);
}  // namespace MeshLib
