/*
 * Checks nodes, edges and elements on their own, without a mesh. Solid builds one element of a
 * given type with its nodes and edges linked by hand, and the tests derive face elements from it,
 * write it out, or mark and reset it. Face elements point to the nodes and edges of their owner,
 * so a Solid has to outlive the faces made from it. Messages for unhandled types are caught with
 * Capture and compared as text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "mesh/mesh_edge.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_node.h"
#include "tests/support/capture.h"

namespace
{
using MeshLib::CEdge;
using MeshLib::CElem;
using MeshLib::CNode;
using trx::test::Capture;

// Nodes, edges and one element with its topology filled in by hand, the
// way the topology construction links them.
struct Solid
{
    // These vectors own what the element refers to by raw pointer.
    std::vector<std::unique_ptr<CNode>> nodes;
    std::vector<std::unique_ptr<CEdge>> edges;
    CElem element{7};

    // Node i gets mesh index node_offset + i. The offset keeps mesh indices and local numbers
    // apart, so a test notices when one is used for the other.
    explicit Solid(MshElemType::type type, int node_offset = 10)
    {
        // Has to come first: the type determines node_count and edge_count, which the loops below
        // read.
        element.setElementProperties(type);
        element.patch_index = 3;
        // Has to run before the edges are linked, because it sets the edge slots to null.
        element.ResetNeighboursAndEdges();
        std::vector<CNode*> list;
        for (int i = 0; i < element.node_count; ++i)
        {
            nodes.push_back(std::make_unique<CNode>(node_offset + i, i, 2.0 * i, 0.0));
            list.push_back(nodes.back().get());
        }
        element.SetNodes(list, true);
        for (int e = 0; e < element.edge_count; ++e)
        {
            int ends[2];
            // Yields the local numbers of the edge's two nodes in the edge's own direction, which
            // the orientation checks below rely on.
            element.GetLocalIndicesOfEdgeNodes(e, ends);
            edges.push_back(std::make_unique<CEdge>(e, false));
            edges.back()->nodes[0] = list[ends[0]];
            edges.back()->nodes[1] = list[ends[1]];
            element.edges[e] = edges.back().get();
        }
    }
};

TEST(CNode, WriteWithAndWithoutArea)
{
    CNode node(3, 0.0, 1.0, 2.0);
    std::ostringstream without;
    node.Write(without);
    EXPECT_EQ(without.str(), "3 0.00000000000000e+00 1.00000000000000e+00 2.00000000000000e+00 \n");

    // Zero and the default of -1 both mean that no area is written; a positive one adds the $AREA
    // part.
    for (const double area : {0.0, -1.0})
    {
        node.patch_area = area;
        std::ostringstream os;
        node.Write(os);
        EXPECT_EQ(os.str().find("$AREA"), std::string::npos) << area;
    }
    node.patch_area = 0.5;
    std::ostringstream with;
    node.Write(with);
    EXPECT_EQ(with.str(),
              "3 0.00000000000000e+00 1.00000000000000e+00 2.00000000000000e+00 "
              "$AREA 5.00000000000000e-01\n");

    std::ostringstream coords;
    // Plain stream format here, with no fixed number of digits and no index.
    CNode(1, 1.5, -2.0, 3.0).WriteCoordinates(coords);
    EXPECT_EQ(coords.str(), "1.5 -2 3");
}

TEST(CNode, DefaultsAndEqualityByIndex)
{
    const double xyz[3] = {1, 2, 3};
    const CNode a(4, xyz);
    EXPECT_EQ(a.z, 3.0);
    EXPECT_EQ(a.eqs_index, -1);
    EXPECT_EQ(a.free_surface_flag, -1);
    EXPECT_EQ(a.patch_area, -1.0);
    EXPECT_EQ(a.boundary_marker, 'I');
    EXPECT_TRUE(a.marked);
    // Only the index counts: equal indices match despite different coordinates, and the next line
    // shows equal coordinates with different indices failing.
    EXPECT_TRUE(a == CNode(4, 9, 9, 9));
    EXPECT_FALSE(a == CNode(5, 1, 2, 3));
}

TEST(CEdge, GeometryAndEquality)
{
    CNode a(0, 0, 0, 0);
    CNode b(1, 3, 4, 0);
    CEdge e(0, false);
    // Edges have three node slots; the last one stays null here.
    e.nodes = {&a, &b, nullptr};
    CEdge reversed(1, false);
    reversed.nodes = {&b, &a, nullptr};
    CNode c(2, 3, 4, 0);  // same place as b, another node
    CEdge other(2, false);
    other.nodes = {&a, &c, nullptr};
    // The direction of an edge does not matter for equality, but its nodes do: c lies where b lies
    // and still makes a different edge.
    EXPECT_TRUE(e == reversed);
    EXPECT_FALSE(e == other);

    // A 3-4-5 triangle, so the length is exact.
    EXPECT_DOUBLE_EQ(e.GetLength(), 5.0);
    double m[3], d[3], n[3];
    e.GetMidpoint(m);
    EXPECT_EQ(std::vector<double>(m, m + 3), (std::vector<double>{1.5, 2.0, 0.0}));
    e.GetDirection(d);
    EXPECT_EQ(std::vector<double>(d, d + 3), (std::vector<double>{3.0, 4.0, 0.0}));
    // The length of 2 shows that the result is scaled to unit length whatever the length of the
    // plane normal.
    const double up[3] = {0, 0, 2};
    e.GetNormalInPlane(up, n);  // (3, 4, 0) x (0, 0, 2) = (8, -6, 0), unit length
    EXPECT_DOUBLE_EQ(n[0], 0.8);
    EXPECT_DOUBLE_EQ(n[1], -0.6);
    EXPECT_DOUBLE_EQ(n[2], 0.0);
}

TEST(CEdge, WriteListsEveryNodeSlot)
{
    CNode a(0, 0, 0, 0);
    CNode b(1, 1, 0, 0);
    CEdge e(5, false);
    // The empty third slot still gets its heading in the output, followed by an empty line.
    e.nodes = {&a, &b, nullptr};
    std::ostringstream os;
    e.Write(os);
    std::ostringstream na, nb;
    a.Write(na);
    b.Write(nb);
    EXPECT_EQ(os.str(), "Edge: 5\nNode: 0\n" + na.str() + "Node: 1\n" + nb.str() + "Node: 2\n\n");
}

TEST(CElem, ElementPropertiesAndTheEightNodeQuad)
{
    CElem quad(0);
    quad.setElementProperties(MshElemType::QUAD);
    // A quadrilateral has 9 quadratic nodes unless the second argument asks for the form with 8,
    // which has no centre node.
    EXPECT_EQ(quad.quadratic_node_count, 9);
    EXPECT_EQ(quad.node_indices.Size(), 4u);
    quad.setElementProperties(MshElemType::QUAD, true);
    EXPECT_EQ(quad.quadratic_node_count, 8);

    CElem none(1);
    // An unknown type is reported but still stored, and the element is left without node slots.
    const auto r = Capture([&] { none.setElementProperties(MshElemType::INVALID); });
    EXPECT_EQ(r.err, "CElem::setElementProperties MshElemType not handled\n");
    EXPECT_EQ(none.elem_type, MshElemType::INVALID);
    EXPECT_EQ(none.node_indices.Size(), 0u);

    const CElem scratch;
    EXPECT_EQ(scratch.index, 0);
    // A default element has room for 8 nodes, as many as the corners of a hexahedron.
    EXPECT_EQ(scratch.nodes.Size(), 8u);
}

TEST(CElem, FaceNodesLinearAndQuadratic)
{
    CElem hex(0);
    hex.setElementProperties(MshElemType::HEXAHEDRON);
    // Eight entries are just enough for a quadratic face of a hexahedron.
    int local[8];
    ASSERT_EQ(hex.GetElementFaceNodes(2, local), 4);
    EXPECT_EQ(std::vector<int>(local, local + 4), (std::vector<int>{0, 4, 5, 1}));
    hex.quadratic = true;
    ASSERT_EQ(hex.GetElementFaceNodes(2, local), 8);
    // Corners first, then the mid nodes in the order of the sides. A mid node has number 8 plus
    // its edge: sides 0-4, 4-5, 5-1 and 1-0 are edges 8, 4, 9 and 0, giving 16, 12, 17 and 8.
    EXPECT_EQ(std::vector<int>(local, local + 8), (std::vector<int>{0, 4, 5, 1, 16, 12, 17, 8}));

    CElem tri(1);
    tri.setElementProperties(MshElemType::TRIANGLE);
    tri.quadratic = true;
    ASSERT_EQ(tri.GetElementFaceNodes(2, local), 3);
    // Side 2 runs from node 2 to node 0; its mid node is 3 + 2 = 5.
    EXPECT_EQ(std::vector<int>(local, local + 3), (std::vector<int>{2, 0, 5}));

    CElem line(2);
    line.setElementProperties(MshElemType::LINE);
    line.quadratic = true;
    EXPECT_EQ(line.GetElementFaceNodes(1, local), 2);

    CElem none(3);
    // An element without a type has no face nodes, so the count is 0 and a caller's loop over them
    // does nothing.
    const auto r = Capture([&] { EXPECT_EQ(none.GetElementFaceNodes(0, local), 0); });
    EXPECT_EQ(r.err, "CElem::GetElementFaceNodes MshElemType not handled\n");
}

TEST(CElem, FaceElementOfAHexahedron)
{
    Solid hex(MshElemType::HEXAHEDRON);
    // Builds face 2 of the owner as an element of its own with index 4. This also changes the
    // owner's nodes and edges, which are marked as boundary.
    const CElem face(4, &hex.element, 2);
    EXPECT_EQ(face.elem_type, MshElemType::QUAD);
    EXPECT_EQ(face.quadratic_node_count, 8);  // face form of the quadrilateral
    EXPECT_EQ(face.dimension, 2);
    EXPECT_EQ(face.owner, &hex.element);
    EXPECT_EQ(face.face_number, 2);
    // Taken over from the owner, where Solid set it to 3.
    EXPECT_EQ(face.patch_index, 3);
    EXPECT_EQ(face.boundary_marker, 'B');
    EXPECT_EQ(face.neighbours.Size(), 0u);
    // Local hex nodes 0, 4, 5, 1 have mesh indices 10, 14, 15, 11.
    ASSERT_EQ(face.node_indices.Size(), 4u);
    const int expected[4] = {10, 14, 15, 11};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(face.node_indices[i], expected[i]);
        // The face shares the owner's node objects; subtracting the offset of 10 turns a mesh
        // index back into a position in hex.nodes.
        EXPECT_EQ(face.nodes[i], hex.nodes[expected[i] - 10].get());
        EXPECT_EQ(face.nodes[i]->boundary_marker, 'B');
    }
    // Node 2 is not on this face and keeps the default marker 'I'.
    EXPECT_EQ(hex.nodes[2]->boundary_marker, 'I');
    // Sides 0-4 (hex edge 8), 4-5 (edge 4), 5-1 (edge 9, backwards), 1-0 (edge 0, backwards).
    const int edge_of_side[4] = {8, 4, 9, 0};
    // 1 where the side runs the same way as the stored edge, -1 where it runs against it.
    const int orientation[4] = {1, 1, -1, -1};
    ASSERT_EQ(face.edges.Size(), 4u);
    for (int g = 0; g < 4; ++g)
    {
        EXPECT_EQ(face.edges[g], hex.edges[edge_of_side[g]].get()) << g;
        EXPECT_EQ(face.edge_orientation[g], orientation[g]) << g;
        EXPECT_EQ(face.edges[g]->boundary_marker, 'B');
    }
    EXPECT_EQ(hex.edges[1]->boundary_marker, 'I');
}

TEST(CElem, FaceElementsOfOtherOwners)
{
    Solid tri(MshElemType::TRIANGLE);
    const CElem side(0, &tri.element, 2);  // the side from node 2 to node 0
    EXPECT_EQ(side.elem_type, MshElemType::LINE);
    EXPECT_EQ(side.quadratic_node_count, 3);
    ASSERT_EQ(side.node_indices.Size(), 2u);
    EXPECT_EQ(side.node_indices[0], 12);
    EXPECT_EQ(side.node_indices[1], 10);
    // Two slots for a single edge: going round the two nodes gives 2-0 and then 0-2, the second
    // against the edge's direction.
    ASSERT_EQ(side.edges.Size(), 2u);
    EXPECT_EQ(side.edges[0], tri.edges[2].get());
    EXPECT_EQ(side.edge_orientation[0], 1);
    EXPECT_EQ(side.edge_orientation[1], -1);

    Solid pyramid(MshElemType::PYRAMID);
    // A pyramid has faces of both shapes, so the type depends on the face number and not only on
    // the owner.
    EXPECT_EQ(CElem(0, &pyramid.element, 0).elem_type, MshElemType::QUAD);
    EXPECT_EQ(CElem(0, &pyramid.element, 3).elem_type, MshElemType::TRIANGLE);

    Solid line(MshElemType::LINE);
    // A line has no face elements; the constructor reports this and leaves the type at -1.
    const auto r = Capture([&] { EXPECT_EQ(CElem(0, &line.element, 0).elem_type, -1); });
    EXPECT_EQ(r.err, "CElem::CElem MshElemType not handled\n");
}

TEST(CElem, QuadraticFaceElementTakesTheMidNodes)
{
    Solid prism(MshElemType::PRISM);
    // Quadratic nodes 16 .. 24 at local positions 6 .. 14.
    std::vector<std::unique_ptr<CNode>> mids;
    // Corners go in first and mid nodes after them, because a node's position in the list is its
    // local number.
    std::vector<CNode*> list;
    for (auto& n : prism.nodes)
        list.push_back(n.get());
    for (int i = 6; i < 15; ++i)
    {
        mids.push_back(std::make_unique<CNode>(10 + i, 0, 0, 0));
        list.push_back(mids.back().get());
    }
    // The flag is set before the nodes are handed over and before the face is made, since the face
    // takes over both.
    prism.element.quadratic = true;
    prism.element.SetNodes(list, true);
    const CElem face(0, &prism.element, 3);
    EXPECT_TRUE(face.quadratic);
    ASSERT_EQ(face.node_indices.Size(), 8u);
    // The last four follow the sides 5-2, 2-0, 0-3 and 3-5 of the face.
    const int expected[8] = {15, 12, 10, 13, 24, 18, 22, 21};  // 10 + (5,2,0,3, 14,8,12,11)
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(face.node_indices[i], expected[i]) << i;
}

TEST(CElem, SetFaceOnAScratchElement)
{
    Solid prism(MshElemType::PRISM);
    CElem scratch;
    // Prepares the scratch element once; SetFace can then be called on it for one face after
    // another.
    scratch.ResizeForFace();
    scratch.SetFace(&prism.element, 3);
    EXPECT_EQ(scratch.elem_type, MshElemType::QUAD);
    EXPECT_EQ(scratch.node_count, 4);
    EXPECT_EQ(scratch.quadratic_node_count, 8);
    EXPECT_EQ(scratch.face_count, 4);
    EXPECT_EQ(scratch.node_indices.Size(), 4u);
    EXPECT_EQ(scratch.nodes[0], prism.nodes[5].get());
    EXPECT_EQ(scratch.nodes[3], prism.nodes[3].get());
    // Reuse for a face of another shape: type and nodes are replaced, so nothing may be kept from
    // the previous face.
    scratch.SetFace(&prism.element, 1);
    EXPECT_EQ(scratch.elem_type, MshElemType::TRIANGLE);
    EXPECT_EQ(scratch.nodes[0], prism.nodes[3].get());

    Solid tri(MshElemType::TRIANGLE);
    // SetFace does not handle a triangle as owner, unlike the constructor that builds a face
    // element.
    const auto r = Capture([&] { scratch.SetFace(&tri.element, 0); });
    EXPECT_EQ(r.err, "CElem::SetFace MshElemType not handled\n");
}

TEST(CElem, TecplotConnectivityOfEveryType)
{
    // Numbers are mesh index + 1, so node index 10 is written as 11. Shapes with too few corners
    // repeat some: a prism doubles the first corner of each triangle to fill 8 places, a pyramid
    // writes its tip four times, and a triangle closes with its first node. The spaces at line
    // ends are part of the expected text.
    const std::pair<MshElemType::type, const char*> cases[] = {
        {MshElemType::LINE, "11  12  12  11\n"},
        {MshElemType::TRIANGLE, "11  12  13  11\n"},
        {MshElemType::QUAD, "11  12  13  14  \n"},
        {MshElemType::TETRAHEDRON, "11  12  13  14  \n"},
        {MshElemType::HEXAHEDRON, "11  12  13  14  15  16  17  18  \n"},
        {MshElemType::PRISM, "11  11  12  13  14  14  15  16  \n"},
        {MshElemType::PYRAMID, "11  12  13  14  15  15  15  15  \n"},
    };
    for (const auto& [type, text] : cases)
    {
        Solid s(type);
        std::ostringstream os;
        s.element.WriteTecplotConnectivity(os);
        EXPECT_EQ(os.str(), text) << type;
    }
}

TEST(CElem, MarkingResetAndAccessors)
{
    Solid tet(MshElemType::TETRAHEDRON);
    // The mark passes from the element to its nodes and edges, which other elements of a mesh may
    // share.
    tet.element.MarkWithNodesAndEdges(false);
    EXPECT_FALSE(tet.element.marked);
    for (auto& n : tet.nodes)
        EXPECT_FALSE(n->marked);
    for (auto& e : tet.edges)
        EXPECT_FALSE(e->marked);

    // Values that differ from the defaults, so that the reset has something to clear.
    tet.element.neighbours[1] = &tet.element;
    tet.element.edge_orientation[2] = -1;
    tet.element.ResetNeighboursAndEdges();
    // The reset keeps the slots and only empties them; orientations return to 1, not 0.
    EXPECT_EQ(tet.element.neighbours.Size(), 4u);
    EXPECT_EQ(tet.element.neighbours[1], nullptr);
    EXPECT_EQ(tet.element.edges[0], nullptr);
    EXPECT_EQ(tet.element.edge_orientation[2], 1);

    // A child of an element takes its type (quadrilaterals with 9 nodes),
    // material group and quadratic flag, with empty slots.
    tet.element.quadratic = true;
    const CElem child(9, &tet.element);
    EXPECT_EQ(child.elem_type, MshElemType::TETRAHEDRON);
    EXPECT_EQ(child.patch_index, 3);
    EXPECT_TRUE(child.quadratic);
    EXPECT_EQ(child.edges.Size(), 6u);
    // A quadratic tetrahedron has its 4 corners and one mid node for each of its 6 edges.
    EXPECT_EQ(child.GetNodeCount(true), 10);
    EXPECT_EQ(child.GetNodeCount(false), 4);

    // Reading an entry is allowed without a tensor and gives 0.
    EXPECT_EQ(tet.element.getTransformTensor(5), 0.0);  // no tensor
    tet.element.Rare().transform_tensor = std::make_unique<Math_Group::Matrix>(3, 3);
    (*tet.element.TransformTensor())(2, 1) = 4.0;
    EXPECT_EQ(tet.element.getTransformTensor(5), 4.0);  // entry (5 mod 3, 5 div 3)

    // The vector starts with one entry to show that GetNodes appends: 1 + 4 corners = 5, with the
    // last corner at position 4.
    std::vector<CNode*> appended(1, nullptr);
    tet.element.GetNodes(appended);
    ASSERT_EQ(appended.size(), 5u);
    EXPECT_EQ(appended[4], tet.nodes[3].get());
}
}  // namespace
