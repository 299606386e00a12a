// The heat-pump mapping: after every heat solve each column of nodes takes
// the temperature of its node in the reference row; before the next solve
// the solver's own field comes back.

#include "chemistry/reaction_interface.h"

#include <gtest/gtest.h>

#include <vector>

#include "control/time_discretization.h"
#include "tests/chemistry/reaction_interface_fixture.h"
#include "tests/support/capture.h"

namespace trx::test
{
namespace
{
class HeatpumpMapping : public InterfaceModel
{
protected:
    // Rows at z = 0, -1, -2 of three nodes (x = 0, 1, 2) each, node 3 r + c
    // at row r and column c; a fourth column at x = 5 has no node in the
    // top row.
    void SetUp() override
    {
        std::vector<Xyz> nodes;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                nodes.push_back({double(column), 0.0, -double(row)});
        nodes.push_back({5.0, 0.0, -1.0});
        UseMesh(MakeMesh(nodes, {}));
        heat_ = AddProcess(ProcessType::HEAT_TRANSPORT, {"TEMPERATURE1"});
        REACTINT& rei = Interface();
        rei.heatpump_mapping = true;
        rei.heatpump_row_z = 0.0;
    }
    // The solver's result: 100 times the node number plus `offset`.
    void Solve(double offset)
    {
        for (long i = 0; i < NodeCount(); ++i)
            Value(heat_, "TEMPERATURE1", i) = 100.0 * i + offset;
    }
    std::vector<double> Level(bool new_level) const
    {
        std::vector<double> t;
        for (long i = 0; i < NodeCount(); ++i)
            t.push_back(Value(heat_, "TEMPERATURE1", i, new_level));
        return t;
    }
    CQVProcess* heat_ = nullptr;
};

TEST_F(HeatpumpMapping, ColumnsTakeTheirRowNodesTemperature)
{
    REACTINT& rei = Interface();
    current_time_step = 1;
    Solve(1.0);
    Value(heat_, "TEMPERATURE1", 0, false) = -7.0;
    const std::vector<double> before = Level(true);
    rei.MapHeatpump2DHTo2DV(false);  // nothing at step 1
    EXPECT_EQ(Level(true), before);
    rei.MapHeatpump2DHTo2DV(true);
    // Node 9 has no partner in the row and keeps its own value.
    EXPECT_EQ(Level(true), (std::vector<double>{1, 101, 201, 1, 101, 201, 1, 101, 201, 901}));
    EXPECT_EQ(rei.heatpump_saved_temperatures, before);
    EXPECT_EQ(Level(false)[0], -7.0);

    // A second solve in the same step maps again without growing the map.
    Solve(2.0);
    rei.MapHeatpump2DHTo2DV(true);
    EXPECT_EQ(rei.heatpump_node_map.size(), 10u);
    EXPECT_EQ(rei.heatpump_saved_temperatures.size(), 10u);
    EXPECT_EQ(Level(true), (std::vector<double>{2, 102, 202, 2, 102, 202, 2, 102, 202, 902}));

    // Step 2: the unmapped field of the last solve goes back into both
    // levels, and the new level is mapped at once.
    current_time_step = 2;
    rei.MapHeatpump2DHTo2DV(false);
    std::vector<double> unmapped;
    for (int i = 0; i < 10; ++i)
        unmapped.push_back(100.0 * i + 2.0);
    EXPECT_EQ(Level(false), unmapped);
    EXPECT_EQ(Level(true), (std::vector<double>{2, 102, 202, 2, 102, 202, 2, 102, 202, 902}));
    Solve(3.0);
    rei.MapHeatpump2DHTo2DV(true);
    EXPECT_EQ(Level(true), (std::vector<double>{3, 103, 203, 3, 103, 203, 3, 103, 203, 903}));
}

TEST_F(HeatpumpMapping, NothingWithoutAHeatProcess)
{
    delete process_registry.back();
    process_registry.pop_back();
    current_time_step = 1;
    const CallResult r = Capture([&] { Interface().MapHeatpump2DHTo2DV(true); });
    EXPECT_FALSE(r.exit_code);
    EXPECT_TRUE(Interface().heatpump_node_map.empty());
}
}  // namespace
}  // namespace trx::test
