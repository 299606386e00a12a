// The mass-balance files over a line of three nodes whose pore volumes are
// worked out by hand: the lines they grow by, their times, their place and
// the models they cannot be written for.

#include <gtest/gtest.h>

#include <string>

#include "base/text_file.h"
#include "control/time_discretization.h"
#include "driver/simulation.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/mesh_registry.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
namespace
{
const std::string kGasHeader =
    "Time, massGas_gas, massGas_water, massGas, porosity, Modelvolume, Pressure2, Density2";

// Nodes at x = 0, 1 and 3: element 0 (length 1, porosity 0.5) and element 1
// (length 2, porosity 0.25, cross-section area 2). Node pore volumes with
// the area: 0.25, 0.75, 0.5 (1.5 in all); without it: 0.25, 0.5, 0.25.
class MassBalanceFiles : public testing::Test
{
protected:
    MassBalanceFiles()
    {
        CFEMesh* mesh = BuildMesh(PointsAlongX({0.0, 1.0, 3.0}), LineChain(3)).release();
        mesh->elements[1]->patch_index = 1;
        mesh->elements[1]->area = 2.0;
        mesh_registry.push_back(mesh);
        for (double porosity : {0.5, 0.25})
        {
            auto* medium = new CMediumProperties();
            medium->porosity_model = 1;
            medium->porosity_model_values[0] = porosity;
            medium_registry.push_back(medium);
        }
        base = (dir.path() / "model").string();
    }
    CTimeDiscretization* Steps(std::initializer_list<double> steps)
    {
        auto* tim = new CTimeDiscretization();
        for (double s : steps)
            tim->step_history.push_back(s);
        time_registry.push_back(tim);
        return tim;
    }
    CQVProcess* Add(ProcessType type, std::initializer_list<const char*> names,
                    CTimeDiscretization* tim)
    {
        CQVProcess* p = processes.Add(type, names);
        p->primary_variable_count = 1;
        p->primary_variable_names[0] = *names.begin();
        p->node_values.assign(names.size(), std::vector<double>(3, 0.0));
        p->time_record = tim;
        p->file_base_name = base;
        return p;
    }
    // What `write` printed and how it ended.
    static CallResult Run(const std::function<void()>& write) { return Capture(write); }

    FreshModel processes;
    TempDir dir;
    std::string base;
};

TEST_F(MassBalanceFiles, ComponentMassGrowsByOneLinePerCallAtThePrescribedTimes)
{
    CTimeDiscretization* flow_steps = Steps({1.0, 1.0, 1.0, 1.0});
    CTimeDiscretization* transport_steps = Steps({10.0, 10.0, 10.0});
    CQVProcess* flow = Add(ProcessType::GROUNDWATER_FLOW, {"HEAD", "HEAD"}, flow_steps);
    CQVProcess* tracer = Add(ProcessType::MASS_TRANSPORT, {"Tracer", "Tracer"}, transport_steps);
    tracer->node_values[1] = {1.0, 2.0, 4.0};
    const std::string file = (dir.path() / "Mass_Tracer_nodes.csv").string();
    // Saturated: 0.25 x 1 + 0.75 x 2 + 0.5 x 4.
    const std::string line = ", 3.75, 1.5";
    std::string expected = "Time, ComponentMass, TotalVolume";
    for (int step = 1; step <= 4; ++step)
    {
        flow_steps->step_count = transport_steps->step_count = step;
        const CallResult r = Run([&] { CSimulation::WriteComponentMassCSV({flow}, *tracer); });
        ASSERT_FALSE(r.exit_code) << r.out;
        // Past the end of the prescribed list the time stays at its sum.
        expected += "\n" + std::to_string(10 * std::min(step, 3)) + line;
        EXPECT_EQ(ReadFile(file), expected);
    }
    // A file lost between two calls starts again, without its header.
    std::filesystem::remove(file);
    const CallResult r = Run([&] { CSimulation::WriteComponentMassCSV({flow}, *tracer); });
    EXPECT_EQ(r.out, "The file " + file + " can not be opened!\n");
    EXPECT_EQ(ReadFile(file), "30" + line);
}

TEST_F(MassBalanceFiles, ComponentMassOfAnUnsaturatedFlowTakesItsSaturation)
{
    CTimeDiscretization* steps = Steps({5.0});
    steps->step_count = 1;
    CQVProcess* flow = Add(ProcessType::LIQUID_FLOW,
                           {"PRESSURE1", "PRESSURE1", "SATURATION1", "SATURATION1"}, steps);
    flow->node_values[3] = {0.5, 1.0, 0.5};
    flow->node_values[2] = {9.0, 9.0, 9.0};  // the old level is not taken
    CQVProcess* tracer = Add(ProcessType::MASS_TRANSPORT, {"../up/Tr", "../up/Tr"}, steps);
    tracer->node_values[1] = {1.0, 2.0, 4.0};
    ASSERT_FALSE(Run([&] { CSimulation::WriteComponentMassCSV({flow}, *tracer); }).exit_code);
    // 0.5 x 0.25 x 1 + 1 x 0.75 x 2 + 0.5 x 0.5 x 4; the name stays in the
    // model's directory.
    EXPECT_EQ(ReadFile(dir.path() / "Mass___up_Tr_nodes.csv"),
              "Time, ComponentMass, TotalVolume\n5, 2.625, 1.5");
}

TEST_F(MassBalanceFiles, ComponentMassNeedsAFlowProcessWithItsSaturation)
{
    CTimeDiscretization* steps = Steps({5.0});
    CQVProcess* tracer = Add(ProcessType::MASS_TRANSPORT, {"Tracer", "Tracer"}, steps);
    CQVProcess* liquid = Add(ProcessType::LIQUID_FLOW, {"PRESSURE1", "PRESSURE1"}, steps);
    const struct
    {
        std::vector<CQVProcess*> flow_list;
        std::string message;
    } cases[] = {
        {{},
         "Error: CSimulation::WriteComponentMassCSV: $OutputMassOfComponentInModel of component "
         "Tracer needs a GROUNDWATER_FLOW or LIQUID_FLOW process\n"},
        {{liquid},
         "Error: CSimulation::WriteComponentMassCSV: the LIQUID_FLOW process has no node variable "
         "SATURATION1\n"},
    };
    for (const auto& c : cases)
    {
        const CallResult r = Run([&] { CSimulation::WriteComponentMassCSV(c.flow_list, *tracer); });
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, c.message);
    }
    // A transport process on another mesh than the first.
    CQVProcess* groundwater = Add(ProcessType::GROUNDWATER_FLOW, {"HEAD", "HEAD"}, steps);
    tracer->node_values.assign(2, std::vector<double>(2, 0.0));
    const CallResult r = Run([&] { CSimulation::WriteComponentMassCSV({groundwater}, *tracer); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error: CSimulation::WriteComponentMassCSV: the MASS_TRANSPORT process has "
              "values at 2 nodes, the first mesh has 3\n");
}

// Gas at pressures 1e5, 2e5 and 3e5 Pa with density 1 + 1e-5 p (2, 3, 4)
// and saturations 0.5, 0.5, 1; dissolved H2 of 1 mol/kg everywhere.
TEST_F(MassBalanceFiles, GasMassInTheGasPhaseAndDissolved)
{
    fluid_registry.push_back(new CFluidProperties());
    auto* gas = new CFluidProperties();
    gas->density_model = 2;
    gas->rho_0 = 1.0;
    gas->drho_dp = 1e-5;
    gas->p_0 = 0.0;
    fluid_registry.push_back(gas);
    CTimeDiscretization* steps = Steps({10.0, 10.0});
    CQVProcess* p = Add(ProcessType::PS_GLOBAL,
                        {"PRESSURE1", "PRESSURE1", "PRESSURE2", "PRESSURE2", "SATURATION1"}, steps);
    p->node_values[2] = {1e5, 2e5, 3e5};
    p->node_values[4] = {0.5, 0.5, 1.0};
    const std::string file = (dir.path() / "Sum_Gas_nodes.csv").string();
    const std::string& header = kGasHeader;

    // Without an H2 process nothing is dissolved: 0.5 x 0.25 x 2 + 0.5 x 0.5
    // x 3; the porosity of the last element visited; node 1's pressure and
    // density.
    steps->step_count = 1;
    ASSERT_FALSE(Run([&] { CSimulation::WriteGasMassCSV(*p); }).exit_code);
    EXPECT_EQ(ReadFile(file), header + "\n10, 1, 0, 1, 0.25, 1, 200000, 3");

    CQVProcess* h2 = Add(ProcessType::MASS_TRANSPORT, {"H2", "H2"}, steps);
    h2->node_values[1] = {1.0, 1.0, 1.0};
    steps->step_count = 2;
    ASSERT_FALSE(Run([&] { CSimulation::WriteGasMassCSV(*p); }).exit_code);
    // (0.5 x 0.25 + 0.5 x 0.5 + 1 x 0.25) x 0.002 kg/mol.
    EXPECT_EQ(ReadFile(file), header + "\n10, 1, 0, 1, 0.25, 1, 200000, 3" +
                                  "\n20, 1, 0.00125, 1.00125, 0.25, 1, 200000, 3");

    // Under the CO2 fluid model the gas density is the process's DENSITY2.
    gas->density_model = 18;
    const CallResult r = Run([&] { CSimulation::WriteGasMassCSV(*p); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error: CSimulation::WriteGasMassCSV: the PS_GLOBAL process has no node variable "
              "DENSITY2\n");
    p->node_value_names.push_back("DENSITY2");
    p->node_values.push_back({8.0, 8.0, 8.0});
    steps->step_count = 1;
    ASSERT_FALSE(Run([&] { CSimulation::WriteGasMassCSV(*p); }).exit_code);
    EXPECT_EQ(ReadFile(file), header + "\n10, 3, 0.00125, 3.00125, 0.25, 1, 200000, 8");
}

TEST_F(MassBalanceFiles, GasMassNeedsTheGasFluid)
{
    fluid_registry.push_back(new CFluidProperties());
    CQVProcess* p = Add(ProcessType::MULTI_PHASE_FLOW, {"PRESSURE2", "SATURATION1"}, Steps({1.0}));
    const CallResult r = Run([&] { CSimulation::WriteGasMassCSV(*p); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error: CSimulation::WriteGasMassCSV: the gas mass of the MULTI_PHASE_FLOW "
              "process needs a second fluid (the gas) in the .mfp file\n");
}

// The shares of a quadrilateral of a linear mesh add up to its pore volume.
TEST_F(MassBalanceFiles, PoreVolumeOfAQuadrilateralIsItsOwn)
{
    MSHDelete();
    CFEMesh* mesh =
        BuildMesh({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{MshElemType::QUAD, {0, 1, 2, 3}}})
            .release();
    mesh_registry.push_back(mesh);
    fluid_registry.push_back(new CFluidProperties());
    fluid_registry.push_back(new CFluidProperties());
    CTimeDiscretization* steps = Steps({1.0});
    steps->step_count = 1;
    CQVProcess* p = Add(ProcessType::PS_GLOBAL, {"PRESSURE2", "SATURATION1"}, steps);
    p->node_values.assign(2, std::vector<double>(4, 0.0));
    ASSERT_FALSE(Run([&] { CSimulation::WriteGasMassCSV(*p); }).exit_code);
    // Porosity 0.5 of an area of 2; a density of 1000 fills all the pores.
    EXPECT_EQ(ReadFile(dir.path() / "Sum_Gas_nodes.csv"),
              kGasHeader + "\n1, 1000, 0, 1000, 0.5, 1, 0, 1000");
}
}  // namespace
}  // namespace trx::test
