#include <gtest/gtest.h>

#include <vector>

#include "control/time_curves.h"
#include "control/time_discretization.h"
#include "mesh/fem_mesh.h"
#include "process/process.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/fresh_model.h"

namespace
{
using MeshLib::CElem;

// A row of four unit squares along x: element i spans x = i .. i + 1, its
// centre at x = i + 0.5; nodes 2i and 2i + 1 lie at x = i.
class ElementActivity : public testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<trx::test::Xyz> xyz;
        for (int i = 0; i <= 4; ++i)
        {
            xyz.push_back({double(i), 0.0, 0.0});
            xyz.push_back({double(i), 1.0, 0.0});
        }
        std::vector<trx::test::ElementNodes> quads;
        for (int i = 0; i < 4; ++i)
            quads.push_back({MshElemType::QUAD, {2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1}});
        mesh = trx::test::BuildMesh(xyz, quads);
        process = registry.Add(ProcessType::DEFORMATION);
        process->mesh = mesh.get();
        // The front moves along x: x(t) = t.
        curve_table.assign(1, CurveRecord{{{1.0, 1.0}}});
        curve_table.push_back(CurveRecord{{{0.0, 0.0}, {10.0, 10.0}}});
    }
    std::vector<int> States() const
    {
        std::vector<int> s;
        for (const CElem* e : mesh->elements)
            s.push_back(e->excavation_state);
        return s;
    }
    std::vector<int> ConnectedElements(int node) const
    {
        const MeshLib::IndexList& around = mesh->nodes[node]->connected_elements;
        return {around.begin(), around.end()};
    }

    trx::test::FreshModel registry;
    std::unique_ptr<CFEMesh> mesh;
    CQVProcess* process = nullptr;
};

TEST_F(ElementActivity, FrontExcavatesTheCentresItHasPassed)
{
    for (CElem* e : mesh->elements)
        e->patch_index = 1;
    mesh->elements[3]->patch_index = 0;
    process->excavation_material_group = 1;
    process->excavation_axis = 0;
    process->excavation_curve = 1;
    // Element 0's centre lies exactly at the offset.
    process->excavation_offset = 0.5;

    current_time = 0.0;  // f = 0: the centre at the offset is not yet passed
    process->MarkExcavatedElements();
    EXPECT_EQ(States(), (std::vector<int>{-1, -1, -1, -1}));

    current_time = 1e-9;  // f > 0
    process->MarkExcavatedElements();
    EXPECT_EQ(States(), (std::vector<int>{1, -1, -1, -1}));

    current_time = 10.0;  // element 3 is not of the group
    process->MarkExcavatedElements();
    EXPECT_EQ(States(), (std::vector<int>{1, 1, 1, -1}));
}

TEST_F(ElementActivity, CentresBehindTheOffsetAreNeverExcavated)
{
    process->excavation_material_group = 0;
    process->excavation_curve = 1;
    process->excavation_axis = 0;
    // 0.002 beyond element 0's centre: x - a = -0.002.
    process->excavation_offset = 0.502;
    mesh->elements[1]->excavation_state = 0;  // removed already: stays
    current_time = 10.0;
    process->MarkExcavatedElements();
    EXPECT_EQ(States(), (std::vector<int>{-1, 0, 1, 1}));

    // Within 0.001 behind the offset the front reaches the centre.
    mesh->elements[0]->excavation_state = -1;
    process->excavation_offset = 0.5009;
    process->MarkExcavatedElements();
    EXPECT_EQ(States()[0], 1);
}

TEST_F(ElementActivity, DeactivatedGroupsAndRemovedElementsLeaveTheNodeLists)
{
    // Groups 0 0 1 2; group 1 deactivated, group 2 the excavation group.
    mesh->elements[2]->patch_index = 1;
    mesh->elements[3]->patch_index = 2;
    process->deactivated_subdomain_count = 1;
    process->deactivated_subdomains = {1};
    process->excavation_material_group = 2;

    // Marked and state -1 (or 1): the excavation element stays active.
    process->MarkDeactivatedElements();
    EXPECT_FALSE(mesh->elements[2]->marked);
    EXPECT_TRUE(mesh->elements[3]->marked);
    // Node 4 lies between elements 1 and 2: only element 1 is left on it.
    EXPECT_EQ(ConnectedElements(4), (std::vector<int>{1}));
    // Nodes 6 and 7 are shared by the deactivated element 2 and the active
    // element 3, which marks them again after element 2 unmarked them.
    EXPECT_TRUE(mesh->nodes[6]->marked);
    EXPECT_EQ(ConnectedElements(6), (std::vector<int>{3}));

    mesh->elements[3]->excavation_state = 1;
    process->MarkDeactivatedElements();
    EXPECT_TRUE(mesh->elements[3]->marked);

    // State 0: removed.
    mesh->elements[3]->excavation_state = 0;
    process->MarkDeactivatedElements();
    EXPECT_FALSE(mesh->elements[3]->marked);
    EXPECT_TRUE(ConnectedElements(8).empty());
    EXPECT_TRUE(ConnectedElements(6).empty());
    EXPECT_FALSE(mesh->nodes[8]->marked);
    // Once unmarked it stays unmarked, whatever its state.
    mesh->elements[3]->excavation_state = 1;
    process->MarkDeactivatedElements();
    EXPECT_FALSE(mesh->elements[3]->marked);

    // Without deactivated groups every other element is active again.
    process->deactivated_subdomain_count = 0;
    process->MarkDeactivatedElements();
    EXPECT_TRUE(mesh->elements[2]->marked);
    EXPECT_EQ(ConnectedElements(4), (std::vector<int>{1, 2}));
}
}  // namespace
