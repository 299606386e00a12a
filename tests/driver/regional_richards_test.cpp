// Regional Richards flow over scripted solves: a REGIONAL mesh of three
// columns of four layers (12 elements, 15 nodes) is solved column by column
// on one column process and mesh; what each column starts from, what goes
// back, the column's material groups, the messages and the meshes that are
// no such columns.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/driver/scripted_services.h"
#include "tests/mesh/mesh_test_support.h"

namespace trx::test
{
namespace
{
constexpr int kColumns = 3;
constexpr int kLayers = 4;
constexpr int kNodes = kColumns * (kLayers + 1);
const std::string kRule = "      ================================================\n";

// Slots of both processes: PRESSURE1 old, new; SATURATION1 old, new;
// VELOCITY_Z1.
enum Slot
{
    kPressureOld,
    kPressureNew,
    kSaturationOld,
    kSaturationNew,
    kVelocityZ
};

// Columns at x = m, layers 0.25 m thick downwards; element i of column m
// has material group 10 m + i.
CFEMesh* RegionalMesh(int columns, int layers)
{
    std::vector<Xyz> xyz;
    std::vector<ElementNodes> elements;
    for (int m = 0; m < columns; ++m)
    {
        for (int i = 0; i <= layers; ++i)
            xyz.push_back({double(m), 0.0, -0.25 * i});
        for (int i = 0; i < layers; ++i)
            elements.push_back(
                {MshElemType::LINE, {(layers + 1) * m + i, (layers + 1) * m + i + 1}});
    }
    CFEMesh* mesh = BuildMesh(xyz, elements).release();
    for (std::size_t e = 0; e < mesh->elements.size(); ++e)
        mesh->elements[e]->patch_index = 10 * int(e / layers) + int(e % layers);
    mesh->geo_name = "REGIONAL";
    mesh->SetLayerCount(layers);
    return mesh;
}

// What one column solve started from.
struct ColumnSolve
{
    int column;
    std::vector<double> pressure_old, pressure_new, saturation_old;
    std::vector<int> groups;
};

class RegionalRichards : public testing::Test
{
protected:
    void SetUp() override
    {
        regional =
            f.AddProcess(ProcessType::RICHARDS_FLOW, f.AddRecord("RICHARDS_FLOW"),
                         {"PRESSURE1", "PRESSURE1", "SATURATION1", "SATURATION1", "VELOCITY_Z1"});
        ASSERT_FALSE(f.Build().exit_code);
        mesh_registry.push_back(RegionalMesh(kColumns, kLayers));
        regional->mesh = mesh_registry.back();
        regional->node_values.assign(5, std::vector<double>(kNodes, 0.0));
        for (int g = 0; g < kNodes; ++g)
        {
            regional->node_values[kPressureOld][g] = 1000.0 + g;
            regional->node_values[kPressureNew][g] = 2000.0 + g;
            regional->node_values[kSaturationOld][g] = 0.3;
            regional->node_values[kSaturationNew][g] = 0.4;
        }
        f.services->on_create = [this](CQVProcess& c)
        {
            c.node_value_names = regional->node_value_names;
            c.node_values.assign(5, std::vector<double>(c.mesh->nodes.size(), -1.0));
        };
        // A solve of column m leaves pressure 10000 (m + 1) + i, saturation
        // 0.1 (m + 1), velocity -m and coupling error m + 0.5.
        f.services->on_solve = [this](CQVProcess& c)
        {
            const int m = c.process_index;
            ColumnSolve seen{m,
                             c.node_values[kPressureOld],
                             c.node_values[kPressureNew],
                             c.node_values[kSaturationOld],
                             {}};
            for (const MeshLib::CElem* e : c.mesh->elements)
                seen.groups.push_back(e->patch_index);
            solves.push_back(seen);
            for (std::size_t i = 0; i < c.node_values[0].size(); ++i)
            {
                c.node_values[kPressureNew][i] = 10000.0 * (m + 1) + double(i);
                c.node_values[kSaturationNew][i] = 0.1 * (m + 1);
                c.node_values[kVelocityZ][i] = -m;
            }
            c.coupling_error = m + 0.5;
            c.accepted = m != fail_column;
        };
    }

    CallResult RunColumns(bool first_run_of_step)
    {
        regional->first_run_of_step = first_run_of_step;
        solves.clear();
        f.ClearCalls();
        return Capture([&] { f.sim->RunRegionalRichardsFlow(*regional, 2); });
    }
    double Value(int slot, int node) const { return regional->node_values[slot][node]; }

    SimulationFixture f;
    CQVProcess* regional = nullptr;
    std::vector<ColumnSolve> solves;
    int fail_column = -1;
};

TEST_F(RegionalRichards, EveryColumnIsSolvedFromItsOwnStateAndWrittenBack)
{
    const CallResult r = RunColumns(true);
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(r.out.rfind("    Create local RICHARDS process\n", 0), 0u) << r.out;

    // The column process: made once, configured and created like the
    // regional one, borrowing its source terms.
    ASSERT_EQ(process_registry.size(), 2u);
    const CQVProcess& column = *process_registry.back();
    EXPECT_EQ(column.getType(), ProcessType::RICHARDS_FLOW);
    EXPECT_EQ(column.process_number, 1);
    EXPECT_TRUE(column.st_node_records_borrowed);
    EXPECT_EQ(column.GetSimulation(), regional->GetSimulation());
    std::vector<std::string> expected = {"Config RICHARDS_FLOW", "Create RICHARDS_FLOW",
                                         "SetElementDynamicFlag RICHARDS_FLOW"};
    for (int m = 0; m < kColumns; ++m)
        expected.insert(expected.end(),
                        {"Solve RICHARDS_FLOW", "CalcGaussPointVelocities RICHARDS_FLOW",
                         "AverageNodalVelocities RICHARDS_FLOW"});
    EXPECT_EQ(f.Calls(), expected);
    EXPECT_EQ(f.services->solve_loop_numbers, std::vector<int>(kColumns, 2));

    // The column mesh: the first column's geometry, one element and two
    // nodes per layer, each node linked to the elements it has.
    ASSERT_EQ(mesh_registry.size(), 2u);
    const CFEMesh& mesh = *mesh_registry.back();
    EXPECT_EQ(column.mesh, &mesh);
    EXPECT_EQ(mesh.geo_name, "RICHARDS_FLOW_LOCAL");
    EXPECT_EQ(mesh.GetLayerCount(), kLayers);
    ASSERT_EQ(mesh.elements.size(), 4u);
    ASSERT_EQ(mesh.nodes.size(), 5u);
    for (int i = 0; i <= kLayers; ++i)
    {
        EXPECT_EQ(mesh.nodes[i]->z, -0.25 * i);
        EXPECT_EQ(mesh.nodes[i]->x, 0.0);
        std::vector<int> around;
        for (int e : mesh.nodes[i]->connected_elements)
            around.push_back(e);
        std::vector<int> expected_around;
        if (i > 0)
            expected_around.push_back(i - 1);
        if (i < kLayers)
            expected_around.push_back(i);
        EXPECT_EQ(around, expected_around) << "node " << i;
    }

    // Column m starts from nodes 5 m to 5 m + 4, both levels the state at
    // the start of the step (the old level took the new one), with its own
    // material groups.
    ASSERT_EQ(solves.size(), std::size_t(kColumns));
    for (int m = 0; m < kColumns; ++m)
    {
        SCOPED_TRACE(m);
        EXPECT_EQ(solves[m].column, m);
        std::vector<double> start;
        for (int i = 0; i <= kLayers; ++i)
            start.push_back(2000.0 + 5 * m + i);
        EXPECT_EQ(solves[m].pressure_old, start);
        EXPECT_EQ(solves[m].pressure_new, start);
        EXPECT_EQ(solves[m].saturation_old, std::vector<double>(5, 0.4));
        EXPECT_EQ(solves[m].groups, (std::vector<int>{10 * m, 10 * m + 1, 10 * m + 2, 10 * m + 3}));
        for (int i = 0; i <= kLayers; ++i)
        {
            const int g = 5 * m + i;
            EXPECT_EQ(Value(kPressureOld, g), 2000.0 + g);
            EXPECT_EQ(Value(kPressureNew, g), 10000.0 * (m + 1) + i);
            EXPECT_EQ(Value(kSaturationOld, g), 0.4);
            EXPECT_EQ(Value(kSaturationNew, g), 0.1 * (m + 1));
            EXPECT_EQ(Value(kVelocityZ, g), -m);
        }
    }
    EXPECT_EQ(regional->coupling_error, 2.5);
    EXPECT_TRUE(regional->accepted);
}

TEST_F(RegionalRichards, ALaterPassStartsFromTheStateAtTheStartOfTheStep)
{
    ASSERT_FALSE(RunColumns(true).exit_code);
    const CallResult r = RunColumns(false);
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(process_registry.size(), 2u);
    EXPECT_EQ(mesh_registry.size(), 2u);
    ASSERT_EQ(solves.size(), std::size_t(kColumns));
    for (int m = 0; m < kColumns; ++m)
        for (int i = 0; i <= kLayers; ++i)
        {
            EXPECT_EQ(solves[m].pressure_old[i], 2000.0 + 5 * m + i);
            EXPECT_EQ(solves[m].pressure_new[i], 10000.0 * (m + 1) + i);
        }
    // Only the column banner of the first column lacks the leading rule.
    std::string banners = "\n" + kRule + "    ->Process 2: REGIONAL_RICHARDS_FLOW\n" + kRule;
    for (int m = 0; m < kColumns; ++m)
        banners +=
            (m > 0 ? kRule : "") + "      ->Column number: " + std::to_string(m) + "\n" + kRule;
    EXPECT_EQ(r.out, banners);
}

TEST_F(RegionalRichards, AColumnThatIsNotAcceptedFailsTheStep)
{
    fail_column = 1;
    ASSERT_FALSE(RunColumns(true).exit_code);
    EXPECT_FALSE(regional->accepted);
    EXPECT_EQ(solves.size(), 2u);
    // Column 1 and 2 keep their state.
    for (int g = 5; g < kNodes; ++g)
        EXPECT_EQ(Value(kPressureNew, g), 2000.0 + g) << g;
}

TEST_F(RegionalRichards, AMeshThatIsNotColumnsOfItsLayersEndsTheRun)
{
    CFEMesh& mesh = *regional->mesh;
    const struct
    {
        int layers;
        std::size_t nodes;
    } cases[] = {{0, 15}, {5, 15}, {3, 15}, {4, 16}};
    for (const auto& c : cases)
    {
        mesh.SetLayerCount(c.layers);
        if (mesh.nodes.size() < c.nodes)
            mesh.AddNode(15, 5.0, 0.0, 0.0);
        const CallResult r = RunColumns(true);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out,
                  "Error: CSimulation::RunRegionalRichardsFlow: the REGIONAL mesh has 12 "
                  "elements and " +
                      std::to_string(c.nodes) + " nodes, which are not columns of $LAYER " +
                      std::to_string(c.layers) + " line elements and " +
                      std::to_string(c.layers + 1) + " nodes each\n");
        EXPECT_EQ(process_registry.size(), 1u);
    }
}

TEST_F(RegionalRichards, TheRichardsStepRunsTheColumnsInEveryStep)
{
    // After the first step the column mesh has joined the registry, and no
    // mesh is named RICHARDS_FLOW: the process's own mesh still decides.
    for (int step = 0; step < 2; ++step)
    {
        regional->first_run_of_step = true;
        f.ClearCalls();
        double result = -1.0;
        const CallResult r = Capture([&] { result = f.sim->RunRichardsFlow(); });
        ASSERT_FALSE(r.exit_code) << r.out;
        EXPECT_EQ(result, 0.0);
        const auto calls = f.Calls();
        EXPECT_EQ(CallsStartingWith(calls, "Solve").size(), std::size_t(kColumns));
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
                  (std::vector<std::string>{"UpdateSaturationVariables RICHARDS_FLOW",
                                            "CalcGaussPointVelocities RICHARDS_FLOW"}));
    }
    EXPECT_EQ(process_registry.size(), 2u);
}
}  // namespace
}  // namespace trx::test
