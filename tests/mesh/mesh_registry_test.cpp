/*
 * Exercises the global mesh list and the functions around it: lookup by type name, the count of
 * material groups, the nodes of one group, grid construction and the linear or quadratic node
 * count. Tests put heap-allocated meshes into mesh_registry as raw pointers, and the fixture calls
 * MSHDelete after each test so that no mesh reaches the next one.
 */
#include "mesh/mesh_registry.h"

#include <gtest/gtest.h>

#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"

namespace
{
class MeshRegistry : public ::testing::Test
{
protected:
    // Also runs after a test that has called MSHDelete itself, so it can meet an empty list.
    void TearDown() override { MSHDelete(); }

    // The returned pointer must not be used after MSHDelete. Elements get only a number and a
    // patch index, which is enough for counting groups.
    static CFEMesh* Add(const std::string& type_name, std::initializer_list<int> groups = {})
    {
        auto* mesh = new CFEMesh();
        mesh_registry.push_back(mesh);
        mesh->pcs_type_name = type_name;
        int k = 0;
        for (const int g : groups)
        {
            mesh->elements.push_back(new MeshLib::CElem(k++));
            mesh->elements.back()->patch_index = g;
        }
        return mesh;
    }
};

TEST_F(MeshRegistry, GetByTypeName)
{
    EXPECT_EQ(MSHGet("GROUNDWATER_FLOW"), nullptr);
    CFEMesh* only = Add("NotSpecified");
    EXPECT_EQ(MSHGet("HEAT_TRANSPORT"), only);  // the only mesh, whatever the name
    CFEMesh* heat = Add("HEAT_TRANSPORT");
    EXPECT_EQ(MSHGet("HEAT_TRANSPORT"), heat);
    EXPECT_EQ(MSHGet("NotSpecified"), only);
    EXPECT_EQ(MSHGet("LIQUID_FLOW"), nullptr);
    EXPECT_EQ(MSHGet("HEAT"), nullptr);  // whole names only
    MSHDelete();
    EXPECT_TRUE(mesh_registry.empty());
}

TEST_F(MeshRegistry, MaterialGroupsCoverTheLargestPatchIndex)
{
    EXPECT_EQ(MSHMaxMMPGroups(), 0);
    CFEMesh* empty = Add("A");
    EXPECT_EQ(MSHMaxMMPGroups(), 0);
    // Groups count from 0, so the largest index 3 gives 4 although no element has index 1 or 2.
    CFEMesh* two = Add("B", {0, 3, 0});
    EXPECT_EQ(MSHMaxMMPGroups(), 4);
    EXPECT_EQ(empty->material_group_count, 0);
    EXPECT_EQ(two->material_group_count, 4);
}

TEST_F(MeshRegistry, NodesOfMaterialGroup)
{
    CFEMesh* mesh = Add("A");
    const int corner_nodes[3][3] = {{4, 1, 2}, {2, 1, 7}, {0, 8, 9}};
    const int groups[3] = {1, 1, 2};
    for (int e = 0; e < 3; ++e)
    {
        auto* tri = new MeshLib::CElem(e);
        mesh->elements.push_back(tri);
        tri->setElementProperties(MshElemType::TRIANGLE);
        tri->patch_index = groups[e];
        tri->node_indices.resize(6);
        // Entries 3 to 5 stand for mid nodes: element 2 gets 20 + 6 + 3 = 29 up to 31, which
        // appear only when the last argument is true.
        for (int k = 0; k < 6; ++k)
            tri->node_indices[k] = k < 3 ? corner_nodes[e][k] : 20 + 3 * e + k;
    }
    std::vector<int> nodes = {99};
    GetNodesOfMaterialGroup(mesh->elements, 1, nodes, false);
    EXPECT_EQ(nodes, (std::vector<int>{1, 2, 4, 7}));
    GetNodesOfMaterialGroup(mesh->elements, 2, nodes, true);
    EXPECT_EQ(nodes, (std::vector<int>{0, 8, 9, 29, 30, 31}));
    GetNodesOfMaterialGroup(mesh->elements, 5, nodes, false);
    EXPECT_TRUE(nodes.empty());
}

TEST_F(MeshRegistry, ConstructGridsGivesEquationNumbersAndTheSearchGrid)
{
    auto read = trx::test::ReadMeshText(
        "#FEM_MSH\n$NODES\n3\n0 0 0 0\n1 1 0 0\n2 2 0 0\n$ELEMENTS\n1\n0 0 line 0 1\n");
    ASSERT_EQ(read.size(), 1u);
    // MSHConstructGrids takes no mesh, so this one has to be in the registry first.
    CFEMesh* mesh = read.meshes.front().release();
    mesh_registry.push_back(mesh);
    MSHConstructGrids(false);
    ASSERT_NE(mesh->NodeGrid(), nullptr);
    EXPECT_EQ(mesh->eqs_node_indices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(mesh->nodes[2]->eqs_index, 2);
    const double p[3] = {1.8, 0.3, 0};
    EXPECT_EQ(mesh->NodeGrid()->getNearestPoint(p), mesh->nodes[2]);
}

TEST_F(MeshRegistry, NodeCountFollowsTheQuadraticFlag)
{
    CFEMesh* mesh = Add("A");
    // The mesh has no nodes: the counts come from these two fields.
    mesh->linear_node_count = 4;
    mesh->all_node_count = 9;
    EXPECT_EQ(mesh->GetNodeCount(), 4u);
    EXPECT_EQ(mesh->GetNodeCount(true), 9u);
    mesh->quadratic = true;
    EXPECT_EQ(mesh->GetNodeCount(), 9u);
    EXPECT_EQ(mesh->GetNodeCount(false), 4u);
}
}  // namespace
