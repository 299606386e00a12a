// The initial state of the deformation process: stresses from stress
// initial conditions (a component the dimension lacks ignored), from the
// parameters of the solid models, the initial pore pressure taken out of
// the initial stress or kept for the coupling load, and the refresh of the
// reference state.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "process/initial_condition.h"
#include "tests/fem/deformation_model.h"
#include "tests/materials/medium_test_support.h"

namespace trx::test
{
namespace
{
class InitialState : public DeformationModel
{
protected:
    void SetUp() override { AddMedium(); }
    // A stress condition of material group 0 with the value a + b y.
    static void AddStressCondition(PrimaryVariable variable, const std::string& expression)
    {
        auto* ic = new CInitialCondition();
        ic->setVariable(variable);
        std::istringstream in("0 " + expression + "\n");
        ic->distribution_function = std::make_unique<CLinearDistributionFunction>(in, 1);
        ic->subdomain_numbers = {0};
        ic_registry.push_back(ic);
    }
    double At(long node, const char* name)
    {
        return Process().NodeValueAt(node, Process().FindNodeValueSlot(name, false));
    }
    std::unique_ptr<CFEMesh> Square()
    {
        return BuildMesh({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}},
                         {{MshElemType::QUAD, {0, 1, 2, 3}}});
    }
};

// A lithostatic profile sigma_yy = -2e4 (2 - y): sigma and sigma0 at every
// Gauss point (linear, so exact at the nodes), $RELOAD -1000; a shear
// component out of the plane is ignored with a warning.
TEST_F(InitialState, StressConditionsGiveSigmaAndSigma0)
{
    AddElasticSolid(1e7, 0.25);
    AddStressCondition(PrimaryVariable::STRESS_YY, "-4e4+2e4*y");
    AddStressCondition(PrimaryVariable::STRESS_XX, "-1e4+5e3*y");
    AddStressCondition(PrimaryVariable::STRESS_XZ, "7");
    Build(Square());
    EXPECT_EQ(Process().reload_mode, -1000);
    for (int v = 0; v < Mesh().linear_node_count; ++v)
    {
        const double y = Mesh().nodes[static_cast<std::size_t>(v)]->y;
        EXPECT_NEAR(At(v, "STRESS_YY"), -2e4 * (2.0 - y), 1e-9);
        EXPECT_NEAR(At(v, "STRESS_XX"), -5e3 * (2.0 - y), 1e-9);
    }
    const CElementGaussStress& record = *gauss_stress_registry[0];
    for (int g = 0; g < record.GaussPointCount(); ++g)
    {
        EXPECT_EQ(record.initial_stress(1, g), record.Stress(1, g));
        EXPECT_EQ(record.Stress(3, g), 0.0);
    }
}

TEST_F(InitialState, ComponentBeyondThePlaneIsIgnoredWithAWarning)
{
    AddElasticSolid(1e7, 0.25);
    AddStressCondition(PrimaryVariable::STRESS_YZ, "7");
    Build(Square());
    EXPECT_NE(set_up_output_.find("Warning: the initial condition of STRESS_YZ is ignored: the "
                                  "stresses of a 2-dimensional deformation process have no such "
                                  "component\n"),
              std::string::npos)
        << set_up_output_;
    EXPECT_EQ(gauss_stress_registry[0]->ComponentCount(), 4);
}

// Without conditions the single-yield-surface model starts from its
// parameter rows 20 to 22 (sigma only), Cam-Clay from rows 6 to 8 (sigma0 and
// sigma), the shear at 0.
TEST_F(InitialState, SolidModelParametersGiveTheStartStress)
{
    for (const int model : {2, 3})
    {
        CSolidProperties* solid = AddElasticSolid(1e7, 0.25);
        solid->plasticity_model = model;
        solid->plasticity_parameters = std::make_unique<Math_Group::Matrix>(23, 1);
        for (int k = 0; k < 23; ++k)
            (*solid->plasticity_parameters)(k, 0) = -(k + 1.0);
        AddMedium();
        Build(Square());
        const CElementGaussStress& record = *gauss_stress_registry[0];
        const int first = model == 2 ? 20 : 6;
        for (int g = 0; g < record.GaussPointCount(); ++g)
        {
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_EQ(record.Stress(k, g), -(first + k + 1.0)) << model;
                EXPECT_EQ(record.initial_stress(k, g), model == 3 ? -(first + k + 1.0) : 0.0);
            }
            EXPECT_EQ(record.Stress(3, g), 0.0);
        }
        if (model == 3)
        {
            // The first Cam-Clay array: row 5 x row 3; the second: row 4.
            EXPECT_EQ((*record.preconsolidation_pressure)(0, 0), 6.0 * 4.0);
            EXPECT_EQ((*record.void_ratio)(0, 0), -5.0);
        }
        TearDown();
    }
}

// $NEGLECT_H_INI_EFFECT 1 with a uniform pressure p of liquid flow: sigma0
// loses a p on its normal components.
TEST_F(InitialState, InitialPorePressureLeavesTheInitialStress)
{
    AddElasticSolid(1e7, 0.25)->biot_constant = 0.8;
    CQVProcess* flow =
        ProcessWithValues(model_, ProcessType::LIQUID_FLOW, {"PRESSURE1", "PRESSURE1"}, 64);
    flow->type_code = 1;
    has_flow_process = true;
    for (auto& level : flow->node_values)
        std::fill(level.begin(), level.end(), 5e4);
    Build(Square(), ProcessType::DEFORMATION, {},
          [](process::CQVProcessDeformation& p) { p.neglect_initial_head_effect = 1; });
    const CElementGaussStress& record = *gauss_stress_registry[0];
    for (int g = 0; g < record.GaussPointCount(); ++g)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_DOUBLE_EQ(record.initial_stress(c, g), -0.8 * 5e4);
        EXPECT_EQ(record.initial_stress(3, g), 0.0);
    }
    // The refresh of the reference state: sigma0 := sigma, then the pore
    // pressure out again.
    *gauss_stress_registry[0]->current_stress = -1e3;
    Process().ResetStressAndInitialPressures();
    EXPECT_DOUBLE_EQ(record.initial_stress(0, 0), -1e3 - 0.8 * 5e4);
    EXPECT_DOUBLE_EQ(record.initial_stress(3, 0), -1e3);
}

// $NEGLECT_H_INI_EFFECT 2 keeps both initial pressures of a multiphase flow.
TEST_F(InitialState, InitialPressuresOfAMultiphaseFlowAreKept)
{
    AddElasticSolid(1e7, 0.25);
    CQVProcess* flow =
        ProcessWithValues(model_, ProcessType::MULTI_PHASE_FLOW,
                          {"PRESSURE1", "PRESSURE1", "PRESSURE2", "PRESSURE2", "SATURATION1",
                           "SATURATION1", "PRESSURE1_Ini", "PRESSURE2_Ini"},
                          64);
    flow->type_code = 1212;
    has_flow_process = true;
    std::fill(flow->node_values[0].begin(), flow->node_values[0].end(), 3e3);
    std::fill(flow->node_values[2].begin(), flow->node_values[2].end(), 1e5);
    Build(Square(), ProcessType::DEFORMATION, {},
          [](process::CQVProcessDeformation& p) { p.neglect_initial_head_effect = 2; });
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_EQ(flow->node_values[6][static_cast<std::size_t>(v)], 3e3);
        EXPECT_EQ(flow->node_values[7][static_cast<std::size_t>(v)], 1e5);
    }
}
}  // namespace
}  // namespace trx::test
