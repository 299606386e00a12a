/*
 * Answers questions about element shapes from constant tables: which type a word names, how many
 * nodes, faces and edges a type has, and which local nodes lie on a given edge or face. The type
 * code is itself the index into the property and edge tables, so the order of their rows must
 * follow the enum. Lookups by type check the code first and report an unknown one through a null
 * pointer or false. Returned pointers refer to static constants, so nobody frees them.
 */
#include "mesh/msh_elem_type.h"

namespace
{
using MeshLib::ElementTypeProperties;
using MeshLib::LocalFace;

struct TypeWord
{
    std::string_view word;
    MshElemType::type type;
};

constexpr TypeWord kTypeWords[] = {
    {"line", MshElemType::LINE},       {"quad", MshElemType::QUAD},
    {"hex", MshElemType::HEXAHEDRON},  {"tri", MshElemType::TRIANGLE},
    {"tet", MshElemType::TETRAHEDRON}, {"pris", MshElemType::PRISM},
    {"pyra", MshElemType::PYRAMID},
};

// Indexed by type code; entry 0 is unused.
constexpr ElementTypeProperties kProperties[8] = {
    {0, 0, 0, 0, 0}, {2, 3, 1, 2, 1},  {4, 9, 2, 4, 4},  {8, 20, 3, 6, 12},
    {3, 6, 2, 3, 3}, {4, 10, 3, 4, 6}, {6, 15, 3, 5, 9}, {5, 13, 3, 5, 8},
};
static_assert(kProperties[MshElemType::HEXAHEDRON].node_count == MeshLib::kMaxCornersPerElement);

// Rows beyond count are zero-filled and would read as an edge from node 0 to node 0, so count must
// bound each lookup.
struct EdgeTable
{
    int count;
    int ends[MeshLib::kMaxEdgesPerElement][2];
};

// Indexed by type code; entry 0 is unused.
constexpr EdgeTable kEdges[8] = {
    {0, {}},
    {1, {{0, 1}}},
    {4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
    {12,
     {{0, 1},
      {1, 2},
      {2, 3},
      {3, 0},
      {4, 5},
      {5, 6},
      {6, 7},
      {7, 4},
      {0, 4},
      {1, 5},
      {2, 6},
      {3, 7}}},
    {3, {{0, 1}, {1, 2}, {2, 0}}},
    {6, {{0, 1}, {1, 2}, {2, 0}, {3, 1}, {3, 2}, {3, 0}}},
    {9, {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}}},
    {8, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4}}},
};

// Both faces of a line share this entry, which holds both end nodes.
constexpr LocalFace kLineFace = {2, {0, 1}, {}};

// Each face lists its corners, then its mid nodes. A mid node's number is the corner count plus
// its edge's number in kEdges: edge 2-3 of a quad is edge 2, hence 4 + 2 = 6. The centre node, 8,
// is on no face.
constexpr LocalFace kQuadFaces[4] = {
    {2, {0, 1}, {4}}, {2, {1, 2}, {5}}, {2, {2, 3}, {6}}, {2, {3, 0}, {7}}};
constexpr LocalFace kTriangleFaces[3] = {{2, {0, 1}, {3}}, {2, {1, 2}, {4}}, {2, {2, 0}, {5}}};
// Mid nodes follow the corners around the face: face 2 runs 0-4-5-1, whose edges 8, 4, 9 and 0
// give 16, 12, 17 and 8.
constexpr LocalFace kHexFaces[6] = {
    {4, {0, 1, 2, 3}, {8, 9, 10, 11}},   {4, {4, 5, 6, 7}, {12, 13, 14, 15}},
    {4, {0, 4, 5, 1}, {16, 12, 17, 8}},  {4, {1, 5, 6, 2}, {17, 13, 18, 9}},
    {4, {2, 6, 7, 3}, {18, 14, 19, 10}}, {4, {0, 3, 7, 4}, {11, 19, 15, 16}},
};
constexpr LocalFace kTetFaces[4] = {
    {3, {1, 2, 3}, {5, 8, 7}},
    {3, {3, 2, 0}, {8, 6, 9}},
    {3, {1, 3, 0}, {7, 9, 4}},
    {3, {0, 2, 1}, {6, 5, 4}},
};
// The two triangles must stay first, since FaceTypeOf tells the shape from the face number alone.
constexpr LocalFace kPrismFaces[5] = {
    {3, {0, 1, 2}, {6, 7, 8}},          {3, {3, 4, 5}, {9, 10, 11}},
    {4, {1, 2, 5, 4}, {7, 14, 10, 13}}, {4, {5, 2, 0, 3}, {14, 8, 12, 11}},
    {4, {0, 1, 4, 3}, {6, 13, 9, 12}},
};
constexpr LocalFace kPyramidFaces[5] = {
    {4, {0, 1, 2, 3}, {5, 6, 7, 8}}, {3, {0, 1, 4}, {5, 10, 9}}, {3, {1, 2, 4}, {6, 11, 10}},
    {3, {2, 3, 4}, {7, 12, 11}},     {3, {3, 0, 4}, {8, 9, 12}},
};

// The range test relies on consecutive codes from LINE to PYRAMID, and guards the table indexing.
bool IsKnownType(MshElemType::type type)
{
    return type >= MshElemType::LINE && type <= MshElemType::PYRAMID;
}
}  // namespace

MshElemType::type MshElemTypeFromString(std::string_view word)
{
    // Only the exact, case-sensitive word matches: "pris" is found, "prism" is not.
    for (const TypeWord& entry : kTypeWords)
        if (entry.word == word)
            return entry.type;
    return MshElemType::INVALID;
}

namespace MeshLib
{
const ElementTypeProperties* PropertiesOf(MshElemType::type type)
{
    return IsKnownType(type) ? &kProperties[type] : nullptr;
}

bool LocalEdgeNodes(MshElemType::type type, int edge, int ends[2])
{
    // On failure ends keeps what the caller put there.
    if (!IsKnownType(type) || edge < 0 || edge >= kEdges[type].count)
        return false;
    ends[0] = kEdges[type].ends[edge][0];
    ends[1] = kEdges[type].ends[edge][1];
    return true;
}

const LocalFace* LocalFaceOf(MshElemType::type type, int face)
{
    if (!IsKnownType(type) || face < 0 || face >= kProperties[type].face_count)
        return nullptr;
    switch (type)
    {
        case MshElemType::LINE:
            return &kLineFace;
        case MshElemType::QUAD:
            return &kQuadFaces[face];
        case MshElemType::TRIANGLE:
            return &kTriangleFaces[face];
        case MshElemType::HEXAHEDRON:
            return &kHexFaces[face];
        case MshElemType::TETRAHEDRON:
            return &kTetFaces[face];
        case MshElemType::PRISM:
            return &kPrismFaces[face];
        case MshElemType::PYRAMID:
            return &kPyramidFaces[face];
        default:
            return nullptr;
    }
}

// A line owner gives INVALID, and the face number is not range-checked as it is in LocalFaceOf.
MshElemType::type FaceTypeOf(MshElemType::type owner, int face)
{
    switch (owner)
    {
        case MshElemType::QUAD:
        case MshElemType::TRIANGLE:
            return MshElemType::LINE;
        case MshElemType::HEXAHEDRON:
            return MshElemType::QUAD;
        case MshElemType::TETRAHEDRON:
            return MshElemType::TRIANGLE;
        case MshElemType::PRISM:
            return face > 1 ? MshElemType::QUAD : MshElemType::TRIANGLE;
        case MshElemType::PYRAMID:
            return face > 0 ? MshElemType::TRIANGLE : MshElemType::QUAD;
        default:
            return MshElemType::INVALID;
    }
}
}  // namespace MeshLib
