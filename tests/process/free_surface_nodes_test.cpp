// The flow process moves its free-surface columns to its new head.

#include "process/free_surface_nodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "mesh/fem_mesh.h"
#include "mesh/free_surface.h"
#include "process/process.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::Capture;

// A GROUNDWATER_FLOW process with the two HEAD slots (old, new) on three
// planes of 4 nodes whose every node is mobile.
class FreeSurfaceNodes : public testing::Test
{
protected:
    void SetUp() override
    {
        process = registry.Add(ProcessType::GROUNDWATER_FLOW, {"HEAD", "HEAD"});
        process->mesh = mesh.get();
        mesh->DefineMobileNodes("DOMAIN", "", process->free_surface);
    }

    // Sets the HEAD levels (old, new) of every node.
    void SetHeads(const std::vector<double>& old_level, const std::vector<double>& new_level)
    {
        process->node_values = {old_level, new_level};
    }

    trx::test::FreshModel registry;
    std::unique_ptr<CFEMesh> mesh = trx::test::MakeNodePlanes(3);
    CQVProcess* process = nullptr;
};

TEST_F(FreeSurfaceNodes, OverlandFlowCapsTheHead)
{
    SetHeads(std::vector<double>(12, 0.0), std::vector<double>(12, 5.0));

    auto surface_mesh = trx::test::MakeMesh({{0, 0, 3.0}}, {});
    registry.Add(ProcessType::OVERLAND_FLOW)->mesh = surface_mesh.get();
    MSHMoveFreeSurfaceNodes(process);
    EXPECT_DOUBLE_EQ(mesh->nodes[0]->z, 3.0);
    EXPECT_DOUBLE_EQ(mesh->nodes[4]->z, 1.5);
    // Nodes the overland mesh lacks are not capped.
    EXPECT_DOUBLE_EQ(mesh->nodes[1]->z, 5.0);
}

TEST_F(FreeSurfaceNodes, ProcessWithoutHeadIsRefused)
{
    process->setType(ProcessType::LIQUID_FLOW);
    process->node_value_names = {"PRESSURE1", "PRESSURE1"};
    const auto r = Capture([&] { MSHMoveFreeSurfaceNodes(process); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error: MSHMoveFreeSurfaceNodes: the LIQUID_FLOW process has no node "
              "variable HEAD\n");
    EXPECT_DOUBLE_EQ(mesh->nodes[0]->z, 2.0);
}
}  // namespace
