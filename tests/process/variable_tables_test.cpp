#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mesh/fem_mesh.h"
#include "process/process.h"
#include "tests/support/fresh_model.h"

namespace
{
using Names = std::vector<std::string>;

class VariableTables : public testing::Test
{
protected:
    CQVProcess* Process(ProcessType type, int type_code = 0)
    {
        CQVProcess* p = registry.Add(type);
        p->type_code = type_code;
        return p;
    }
    static Names Primaries(const CQVProcess& p)
    {
        return Names(p.primary_variable_names, p.primary_variable_names + p.primary_variable_count);
    }
    static Names Secondaries(const CQVProcess& p)
    {
        return Names(p.secondary_variable_names,
                     p.secondary_variable_names + p.secondary_variable_count);
    }
    static bool HasSecondary(const CQVProcess& p, const std::string& name)
    {
        const Names s = Secondaries(p);
        return std::find(s.begin(), s.end(), name) != s.end();
    }

    trx::test::FreshModel registry;
};

TEST_F(VariableTables, LiquidFlowSlots)
{
    CQVProcess* with = Process(ProcessType::LIQUID_FLOW, 1);
    with->neglect_initial_head_effect = 2;
    with->ConfigLiquidFlow();
    with->AllocateValueTables(3, 2);
    EXPECT_EQ(with->node_value_names,
              (Names{"PRESSURE1", "PRESSURE1", "HEAD", "VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1",
                     "PRESSURE1_Ini", "DENSITY1", "VISCOSITY1"}));
    EXPECT_EQ(with->element_value_names,
              (Names{"VOLUME", "VOLUME", "VELOCITY1_X", "VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Y",
                     "VELOCITY1_Z", "VELOCITY1_Z", "POROSITY", "POROSITY", "PERMEABILITY",
                     "PERMEABILITY"}));
    EXPECT_EQ(with->element_values.size(), 24u);

    CQVProcess* without = Process(ProcessType::LIQUID_FLOW, 1);
    without->ConfigLiquidFlow();
    without->AllocateValueTables(3, 2);
    EXPECT_EQ(without->node_value_slot_count, 8);
    EXPECT_EQ(without->FindNodeValueSlot("PRESSURE1_Ini", false), -2);
}

TEST_F(VariableTables, MultiphaseSaturationHasTwoSlots)
{
    CQVProcess* p = Process(ProcessType::MULTI_PHASE_FLOW, 1212);
    p->SetMultiPhaseFlowVariables();
    p->AllocateValueTables(2, 1);
    EXPECT_EQ(p->FindNodeValueSlot("PRESSURE2", false), 2);
    EXPECT_EQ(p->FindNodeValueSlot("SATURATION1", false), 4);
    EXPECT_EQ(p->FindNodeValueSlot("SATURATION1", true), 5);
    EXPECT_EQ(p->FindNodeValueSlot("PRESSURE", false), -2);
    EXPECT_EQ(p->secondary_variable_time_levels[0], 0);
    EXPECT_EQ(p->secondary_variable_time_levels[1], 1);
    EXPECT_EQ(p->element_variable_count, 10);
    EXPECT_FALSE(HasSecondary(*p, "DENSITY1"));

    CQVProcess* coupled = Process(ProcessType::MULTI_PHASE_FLOW, 1212);
    coupled->simulator = "ECLIPSE";
    coupled->neglect_initial_head_effect = 2;
    coupled->SetMultiPhaseFlowVariables();
    const Names s = Secondaries(*coupled);
    EXPECT_EQ(Names(s.end() - 6, s.end()), (Names{"PRESSURE1_Ini", "PRESSURE2_Ini", "DENSITY1",
                                                  "VISCOSITY1", "DENSITY2", "VISCOSITY2"}));

    // The CO2 phase transition keeps the phase densities and viscosities.
    CQVProcess* co2 = Process(ProcessType::MULTI_PHASE_FLOW, 1212);
    co2->phase_transition_model = 1;
    co2->SetMultiPhaseFlowVariables();
    const Names t = Secondaries(*co2);
    EXPECT_EQ(Names(t.end() - 4, t.end()),
              (Names{"DENSITY1", "VISCOSITY1", "DENSITY2", "VISCOSITY2"}));
}

TEST_F(VariableTables, StaticDeformationByMeshDimension)
{
    mesh_max_dim = 0;
    CQVProcess* line = Process(ProcessType::DEFORMATION, 4);
    line->ConfigDeformationStaticVariables();
    EXPECT_EQ(Primaries(*line), (Names{"DISPLACEMENT_X1", "DISPLACEMENT_Y1"}));
    EXPECT_EQ(line->secondary_variable_count, 12);
    EXPECT_FALSE(HasSecondary(*line, "NORM_STRESS_1_X"));

    mesh_max_dim = 1;
    CQVProcess* plane = Process(ProcessType::DEFORMATION, 4);
    plane->ConfigDeformationStaticVariables();
    EXPECT_TRUE(HasSecondary(*plane, "NORM_STRESS_3_Z"));
    for (const char* name : {"STRESS_XZ", "STRESS_YZ", "STRAIN_XZ", "STRAIN_YZ", "DISPLACEMENT_Z1"})
        EXPECT_FALSE(HasSecondary(*plane, name)) << name;
    EXPECT_EQ(Primaries(*plane).size(), 2u);
}

TEST_F(VariableTables, MonolithicDeformationAppendsTheFlowTables)
{
    mesh_max_dim = 2;
    CQVProcess* flow = Process(ProcessType::DEFORMATION_FLOW, 41);
    flow->ConfigDeformationStaticVariables();
    EXPECT_EQ(Primaries(*flow),
              (Names{"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "DISPLACEMENT_Z1", "PRESSURE1"}));
    // The static table has no element variables; the liquid-flow table adds six.
    EXPECT_EQ(flow->element_variable_count, 6);
    // 12 stresses and strains, 4 of the third dimension, 9 normal stresses and
    // the 6 of the liquid-flow table.
    EXPECT_EQ(flow->secondary_variable_count, 31);

    CQVProcess* h2 = Process(ProcessType::DEFORMATION_H2, 42);
    h2->ConfigDeformationStaticVariables();
    EXPECT_EQ(Primaries(*h2), (Names{"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "DISPLACEMENT_Z1",
                                     "PRESSURE1", "PRESSURE2"}));
    EXPECT_EQ(h2->element_variable_count, 10);
}

TEST_F(VariableTables, DynamicDeformation)
{
    mesh_max_dim = 2;
    CQVProcess* p = Process(ProcessType::DEFORMATION_DYNAMIC, 4);
    p->AddElementVariable("KEPT", "-");
    p->ConfigDeformationDynamicVariables();
    EXPECT_EQ(Primaries(*p),
              (Names{"ACCELERATION_X1", "ACCELERATION_Y1", "ACCELERATION_Z1", "PRESSURE_RATE1"}));
    EXPECT_EQ(p->element_variable_count, 1);
    // 17 in the plane, 6 more in 3-D, 9 normal stresses.
    EXPECT_EQ(p->secondary_variable_count, 32);
    EXPECT_EQ(Secondaries(*p)[16], "PRESSURE1");
    EXPECT_EQ(Secondaries(*p)[22], "VELOCITY_DM_Z");

    mesh_max_dim = 1;
    CQVProcess* plane = Process(ProcessType::DEFORMATION_DYNAMIC, 4);
    plane->ConfigDeformationDynamicVariables();
    EXPECT_EQ(Primaries(*plane), (Names{"ACCELERATION_X1", "ACCELERATION_Y1", "PRESSURE_RATE1"}));
    EXPECT_EQ(plane->secondary_variable_count, 26);
}

TEST(MediumOutputSelection, FromTheOutputNodeValueNames)
{
    const struct
    {
        std::vector<Names> outputs;
        int selection;
    } cases[] = {
        {{{"PRESSURE1", "PERMEABILITY_X1"}, {"POROSITY"}}, 2},
        {{{"POROSITY"}, {"PERMEABILITY_X1"}}, 2},
        {{{"HEAD"}, {"POROSITY_IL"}}, 3},
        {{{"PERMEABILITY_X1_NEW"}}, 1},
        {{{"PERMEABILITY_Y1"}}, 0},
        {{}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediumOutputSelection(c.outputs), c.selection);
}
}  // namespace
