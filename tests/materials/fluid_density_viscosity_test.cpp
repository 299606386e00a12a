// Density and viscosity models at chosen (p, T, C) points, each against its
// formula written out here or against the equation-of-state functions it
// calls, and the IF97 liquid density against the verification table of the
// standard.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <string>

#include "control/functions.h"
#include "materials/component_properties.h"
#include "materials/eos/cubic_density.h"
#include "materials/eos/pure_fluid_eos.h"
#include "materials/eos/pure_fluid_transport.h"
#include "materials/fluid_properties.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"
#include "tests/fem/fem_test_support.h"
#include "tests/materials/fluid_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::Capture;

class FluidModels : public testing::Test
{
protected:
    CFluidProperties fluid;
    trx::test::FreshModel processes;
};

struct DensityCase
{
    int model;
    double p, T, x;
    std::function<double(const CFluidProperties&)> expected;
};

TEST_F(FluidModels, DensityModelsWithGivenVariables)
{
    fluid.rho_0 = 1010.0;
    fluid.p_0 = 1e5;
    fluid.T_0 = 290.0;
    fluid.C_0 = 0.1;
    fluid.drho_dp = 4.4e-10;
    fluid.drho_dT = -3e-4;
    fluid.drho_dC = 0.7;
    fluid.molar_mass = 28.96;
    const DensityCase cases[] = {
        {0, 5e5, 300, 0, [](auto&) { return 1.0; }},
        {1, 5e5, 300, 0, [](auto& f) { return f.rho_0; }},
        {2, 5e5, 300, 0, [](auto& f) { return f.rho_0 * (1 + f.drho_dp * (5e5 - f.p_0)); }},
        // A negative pressure counts as 0.
        {2, -5e5, 300, 0, [](auto& f) { return f.rho_0 * (1 - f.drho_dp * f.p_0); }},
        {3, 5e5, 300, 0.3, [](auto& f) { return f.rho_0 * (1 + f.drho_dC * (0.3 - f.C_0)); }},
        {4, 5e5, 310, 0, [](auto& f) { return f.rho_0 * (1 + f.drho_dT * (310 - f.T_0)); }},
        {5, 5e5, 310, 0.3,
         [](auto& f)
         { return f.rho_0 * (1 + f.drho_dC * (0.3 - f.C_0) + f.drho_dT * (310 - f.T_0)); }},
        {6, 5e5, 310, 0,
         [](auto& f)
         { return f.rho_0 * (1 + f.drho_dp * (5e5 - f.p_0) + f.drho_dT * (310 - f.T_0)); }},
        {7, 2e5, 300, 0, [](auto& f) { return f.molar_mass * 2e5 / (8314.41 * 300); }},
        // The temperature term takes the temperature, the concentration
        // term the concentration.
        {14, 5e5, 300, 0.2,
         [](auto& f)
         {
             return f.rho_0 * std::exp(f.drho_dp * (5e5 - f.p_0) + f.drho_dT * (300 - f.T_0) +
                                       f.drho_dC * 0.2);
         }},
        {19, 5e5, 300, 0, [](auto&) { return 1000.0; }},
    };
    for (const DensityCase& c : cases)
    {
        fluid.density_model = c.model;
        double v[3] = {c.p, c.T, c.x};
        EXPECT_DOUBLE_EQ(fluid.Density(v), c.expected(fluid)) << "model " << c.model;
    }
}

TEST_F(FluidModels, DensityWithoutAnyVariablesFetchesNothingWithoutAnElement)
{
    fluid.density_model = 19;
    EXPECT_EQ(fluid.Density(), 1000.0);
    // Model 18 needs its variables: a dummy density would stand for it.
    fluid.density_model = 18;
    const auto r = Capture([&] { fluid.Density(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, " Error - Density Model 18 not implemented, usind dummy density of 1000.\n");
}

TEST_F(FluidModels, ModelsWithoutAFormulaEndTheRun)
{
    // The last value of any fluid would stand for this one's.
    fluid.density_model = 9;
    const auto r = Capture([&] { fluid.Density(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Error in CFluidProperties::Density: no valid model\n");

    CFluidProperties other;
    other.viscosity_model = 1;
    other.mu_0 = 3e-3;
    other.Viscosity();
    fluid.viscosity_model = 19;
    EXPECT_EQ(fluid.Viscosity(), 3e-3);
    fluid.viscosity_model = 7;
    const auto v = Capture([&] { fluid.Viscosity(); });
    EXPECT_EQ(v.exit_code, 1);
    EXPECT_EQ(v.out, "Error in CFluidProperties::Viscosity: no valid model\n");
}

TEST_F(FluidModels, DensityModel10ReadsTheMatrixFunctionOfTheSubstance)
{
    // rho(T, p) = 1000 - 0.5 (T - 280) + 1e-6 p is bilinear, so the table
    // reproduces it exactly.
    auto* table = new CFunction();
    table->name = "BRINE";
    table->dimensions = {2, 2};
    auto rho = [](double T, double p) { return 1000.0 - 0.5 * (T - 280.0) + 1e-6 * p; };
    table->values = {280, 320, 0, 1e6, rho(280, 0), rho(320, 0), rho(280, 1e6), rho(320, 1e6)};
    function_registry.push_back(table);
    fluid.density_model = 10;
    fluid.fluid_name = "BRINE";
    fluid.T_0 = 290.0;
    double v[3] = {4e5, 15.0, 0.0};
    // Without a heat process the temperature is T_0 alone.
    EXPECT_DOUBLE_EQ(fluid.Density(v), rho(290.0, 4e5));
    EXPECT_EQ(v[1], 290.0);
    has_heat_process = true;
    double w[3] = {4e5, 15.0, 0.0};
    EXPECT_DOUBLE_EQ(fluid.Density(w), rho(305.0, 4e5));
    FCTDelete();
}

TEST_F(FluidModels, IF97LiquidDensityMatchesTheVerificationTable)
{
    // IAPWS-IF97 Table 5: specific volume of region 1.
    const struct
    {
        double T, p_MPa, v;
    } table5[] = {{300, 3, 0.00100215168}, {300, 80, 0.000971180894}, {500, 3, 0.00120241800}};
    fluid.density_model = 8;
    fluid.C_0 = 2.5;
    for (const auto& row : table5)
    {
        double vars[3] = {row.p_MPa * 1e6, row.T, 0.0};
        EXPECT_NEAR(fluid.Density(vars), 1.0 / row.v + 2.5, 1e-8 / row.v) << row.T << " " << row.p_MPa;
    }
}

TEST_F(FluidModels, CubicEquationOfStatePerComponent)
{
    CQVProcess* mcf = processes.Add(ProcessType::MULTI_COMPONENTIAL_FLOW);
    mcf->primary_variable_count = 3;
    mcf->primary_variable_names[2] = "CO2";
    const double p = 5e6;
    const double T = 320.0;
    double v[3] = {p, T, 1.0};

    fluid.eos_name = "IDEAL";
    EXPECT_DOUBLE_EQ(fluid.CubicEOSDensity(2, v), 44.0099 * p / (8314.41 * T));

    // Peng-Robinson: the largest root of Z^3 - (1 - B) Z^2 + (A - 3B^2 - 2B) Z
    // - (AB - B^2 - B^3) = 0, found here by bisection.
    fluid.eos_name = "PR";
    const double rho = fluid.CubicEOSDensity(2, v);
    const double R = 8314.41;
    const double A = fluid.eos_a * p / (R * T * R * T);
    const double B = fluid.eos_b * p / (R * T);
    auto f = [&](double Z) {
        return Z * Z * Z - (1 - B) * Z * Z + (A - 3 * B * B - 2 * B) * Z - (A * B - B * B - B * B * B);
    };
    double lo = 0.5;
    double hi = 2.0;  // the gas root of CO2 at 5 MPa and 320 K lies in between
    ASSERT_LT(f(lo) * f(hi), 0.0);
    for (int k = 0; k < 200; ++k)
    {
        const double mid = 0.5 * (lo + hi);
        (f(lo) * f(mid) <= 0.0 ? hi : lo) = mid;
    }
    EXPECT_NEAR(rho, 44.0099 * p / (0.5 * (lo + hi) * R * T), 1e-9 * rho);

    fluid.eos_name = "CONSTANT";
    fluid.component_density[0] = 1.8;
    EXPECT_EQ(fluid.CubicEOSDensity(2, v), 1.8);
}

TEST_F(FluidModels, MixtureDensityOfAConstantMixture)
{
    fluid.density_model = 15;
    fluid.eos_name = "CONSTANT";
    fluid.component_count = 2;
    fluid.component_density[0] = 1.2;
    fluid.component_density[1] = 0.6;
    double v[4] = {1e5, 300, 0.25, 0.75};
    EXPECT_DOUBLE_EQ(fluid.Density(v), 1.0 / (0.25 / 1.2 + 0.75 / 0.6));
}

TEST_F(FluidModels, ViscosityModelsWithGivenVariables)
{
    fluid.mu_0 = 1.2e-3;
    fluid.p_0 = 1e5;
    fluid.dmu_dp = 2e-9;
    fluid.T_0 = 290.0;
    fluid.rho_0 = 1000.0;
    fluid.C_0 = 50.0;
    fluid.viscosity_temperature_shift = 5.0;
    const double p = 3e5;
    const double T = 320.0;
    const double x = 20.0;

    // Brine viscosity written out from its definition.
    const double S = 50.0 / 1000.0;
    const double s = std::sqrt(S);
    const double t = T - 273.15;
    const double tF = 1.8 * t + 32.0;
    const double phi = 0.65 - 0.01 * T;
    const double E = (-7.419242 - 0.29721 * phi - 0.1155286 * phi * phi -
                      0.008685635 * std::pow(phi, 3) + 0.001094098 * std::pow(phi, 4) +
                      0.00439993 * std::pow(phi, 5) + 0.002520658 * std::pow(phi, 6) +
                      0.0005218684 * std::pow(phi, 7)) *
                     (374.136 - t) / T;
    const double brine =
        (1 + 1.0467e-6 * (T - 305) * (p / 1e5 - 22088 * std::exp(E) / 1e8)) *
        (2.4318e-5 * std::pow(10.0, 247.8 / (T - 140))) *
        ((std::sqrt(tF) - 0.0135 * tF) * (0.00276 * S - 0.000344 * s * s * s) + 1 - 0.00187 * s +
         0.000218 * std::pow(s, 5));

    // Nitrogen-like gas with reduced pressure and temperature.
    const double Tr = T / 126.2;
    const double pr = p / 339000.0;
    const double a = 0.0019824 / Tr * std::exp(5.2683 * std::pow(Tr, -0.5767));
    const double e = 2.9496 / Tr * std::exp(2.919 * std::pow(Tr, -16.6169));
    const double c = 0.1319 / Tr * std::exp(3.7035 * std::pow(Tr, -79.8678));
    const double Z = 1 + a * std::pow(pr, 1.5) / (1 / (1 + c * std::pow(pr, e)) + (1.6552 * Tr - 1.276) * a * pr);
    const double gas = Z * 26.69 * std::sqrt(28.96) * std::sqrt(T) / 13.69 * 1e-7;

    auto g = [](double w) { return 1 + 1.85 * w - 4.1 * w * w + 44.5 * w * w * w; };
    const double theta = (T - 290.0) / 290.0;
    // Model 6 passes the pressure as its concentration.
    const double ratio =
        0.001 / (g(50.0 / 1000.0) / g(p / 1000.0) + 1 + 0.7063 * theta - 0.04832 * theta * theta * theta);

    const struct
    {
        int model;
        double expected;
    } cases[] = {
        {0, 1.0},
        {1, 1.2e-3},
        {2, 1.2e-3 * (1 + 2e-9 * (p - 1e5))},
        // Without a heat process the temperature is T_0 plus the shift.
        {3, 0.001 * std::exp(4209 / 295.0 - 24.71 + 0.04527 * 295.0 - 3.376e-5 * 295.0 * 295.0)},
        {4, 2.285e-5 + 0.00101 * std::log(T)},
        {5, gas},
        {6, ratio},
        {8, brine},
    };
    for (const auto& cs : cases)
    {
        fluid.viscosity_model = cs.model;
        double v[3] = {p, T, x};
        EXPECT_NEAR(fluid.Viscosity(v), cs.expected, 1e-13 * std::fabs(cs.expected)) << cs.model;
        EXPECT_EQ(fluid.primary_variable[0], p);
    }
}

TEST_F(FluidModels, ViscosityConcentrationRatioIsZeroWithoutAReferenceTemperature)
{
    fluid.T_0 = 0.0;
    EXPECT_EQ(fluid.ViscosityConcentrationRatio(0.1, 300.0), 0.0);
}

TEST_F(FluidModels, Model18NeedsThePhaseTransitionOfAMultiphaseProcess)
{
    fluid.density_model = 18;
    double v[3] = {0.0, 0.0, 0.0};
    const auto r = Capture([&] { fluid.Density(v); });
    EXPECT_EQ(r.out,
              "The Phase_Transition_Model should be used together with the density and viscosity "
              "model 18 !\nThe run is terminated now ...\n");
    EXPECT_EQ(r.exit_code, 1);
}

TEST_F(FluidModels, Model18AveragesTheNodeValuesOfTheElementByInverseDistance)
{
    CQVProcess* multiphase = processes.Add(ProcessType::MULTI_PHASE_FLOW,
                                           {"DENSITY1", "VISCOSITY1", "DENSITY2", "VISCOSITY2"});
    multiphase->phase_transition_model = 1;
    multiphase->node_values = {{0, 0, 0}, {0, 0, 0}, {1.0, 2.0, 3.0}, {0, 0, 0}};
    trx::test::TestElement tri =
        trx::test::MakeElement(MshElemType::TRIANGLE, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}});
    tri->ComputeGravityCentre();  // (1, 1, 0)
    CFEMesh mesh;
    mesh.elements.push_back(tri.get());
    mesh_registry.push_back(&mesh);

    fluid.density_model = 18;
    fluid.phase = 1;
    double v[3] = {0.0, -1.0, 0.0};  // element 0, centre (g < 0)
    const double w0 = 1.0 / std::sqrt(2.0);
    const double w1 = 1.0 / std::sqrt(5.0);
    EXPECT_DOUBLE_EQ(fluid.Density(v), (1.0 * w0 + 2.0 * w1 + 3.0 * w1) / (w0 + 2.0 * w1));
    EXPECT_EQ(v[2], 1.0);  // entry 2 becomes the phase

    mesh_registry.pop_back();
    mesh.elements.clear();
}

// The CO2 phase transition writes the brine into DENSITY1/VISCOSITY1 and the
// gas into DENSITY2/VISCOSITY2. LIQUID and GAS read their own phase's values
// whichever order the .mfp lists them in and whether or not it ends with
// "#STOP" (without it, two fluids are renumbered and the gas becomes phase 0).
TEST_F(FluidModels, Model18FluidsLiquidAndGasReadTheirOwnPhasesValues)
{
    CQVProcess* multiphase = processes.Add(ProcessType::MULTI_PHASE_FLOW,
                                           {"DENSITY1", "VISCOSITY1", "DENSITY2", "VISCOSITY2"});
    multiphase->phase_transition_model = 1;
    multiphase->node_values = {{1050.0, 1050.0, 1050.0},
                               {6e-4, 6e-4, 6e-4},
                               {700.0, 700.0, 700.0},
                               {5e-5, 5e-5, 5e-5}};
    trx::test::TestElement tri =
        trx::test::MakeElement(MshElemType::TRIANGLE, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}});
    tri->ComputeGravityCentre();
    CFEMesh mesh;
    mesh.elements.push_back(tri.get());
    mesh_registry.push_back(&mesh);
    struct Unregister
    {
        CFEMesh& mesh;
        ~Unregister()
        {
            mesh_registry.pop_back();
            mesh.elements.clear();
        }
    } unregister{mesh};

    const auto block = [](const char* name)
    {
        return std::string("#FLUID_PROPERTIES\n $FLUID_TYPE\n  ") + name +
               "\n $DENSITY\n  18\n $VISCOSITY\n  18\n";
    };
    const struct
    {
        const char* first;
        const char* second;
        bool stop;
    } cases[] = {{"LIQUID", "GAS", true},
                 {"LIQUID", "GAS", false},
                 {"GAS", "LIQUID", true},
                 {"GAS", "LIQUID", false}};
    const trx::test::TempDir dir;
    for (const auto& c : cases)
    {
        const std::string label = std::string(c.first) + " " + c.second + (c.stop ? " #STOP" : "");
        dir.Write("m.mfp", block(c.first) + block(c.second) + (c.stop ? "#STOP\n" : ""));
        Capture([&] { MFPRead((dir.path() / "m").string()); });
        ASSERT_EQ(fluid_registry.size(), 2u) << label;
        for (CFluidProperties* f : fluid_registry)
        {
            const bool gas = f->name == "GAS";
            double v[3] = {0.0, -1.0, 0.0};  // element 0, centre
            EXPECT_DOUBLE_EQ(f->Density(v), gas ? 700.0 : 1050.0) << label << " " << f->name;
            EXPECT_EQ(v[2], f->phase) << label << " " << f->name;  // entry 2 stays the phase
            double w[3] = {0.0, -1.0, 0.0};
            EXPECT_DOUBLE_EQ(f->Viscosity(w), gas ? 5e-5 : 6e-4) << label << " " << f->name;
        }
        MFPDelete();
    }
}

TEST_F(FluidModels, Model26IsTheIdealMixtureOfTheFirstTwoComponents)
{
    fluid.density_model = 26;
    double v[3] = {2e5, 350.0, 0.3};
    const auto none = Capture([&] { fluid.Density(v); });
    EXPECT_EQ(none.out, "Error in CFluidProperties::Density: no valid model\n");

    const trx::test::TwoComponents gas(0.028, 3, 0.018, 1);
    // Mass fraction of the first component from its mole fraction 0.3.
    const double w = 0.028 * 0.3 / (0.028 * 0.3 + 0.7 * 0.018);
    EXPECT_DOUBLE_EQ(fluid.Density(v), 2e5 / (8.31441 * 350.0) * (0.018 * w + (1 - w) * 0.028));
}

TEST_F(FluidModels, DensityModelsOfTheEquationsOfStateTakeTheirTemperature)
{
    // Water: the Redlich-Kwong density of its substance data (11), the
    // Peng-Robinson density of the fluid (12) and the fundamental equation
    // (13). Without a heat process T_0 is the temperature; with one it is
    // T_0 plus the variable, and model 13 adds the given one always.
    fluid.LoadEOSParameters("WATER");
    fluid.T_0 = 320.0;
    const double p = 8e6;
    const struct
    {
        int model;
        bool heat;
        double T;  // the temperature the model must use
    } cases[] = {{11, false, 320.0}, {12, false, 320.0}, {13, false, 335.0},
                 {11, true, 335.0},  {12, true, 335.0},  {13, true, 335.0}};
    for (const auto& c : cases)
    {
        has_heat_process = c.heat;
        fluid.density_model = c.model;
        double v[3] = {p, 15.0, 0.0};
        const double expected = c.model == 11   ? CubicDensityBySubstance(c.T, p, 1)
                                : c.model == 12 ? CubicDensityOfFluid(fluid, c.T, p)
                                                : DensityRootBrent(c.T, p, 1, 1e-8);
        EXPECT_DOUBLE_EQ(fluid.Density(v), expected) << c.model << " " << c.heat;
        EXPECT_EQ(v[1], c.T) << c.model;
    }
    has_heat_process = false;
}

TEST_F(FluidModels, ViscosityModel9IsTheCorrelationAtTheFluidsDensity)
{
    // CO2 at 10 MPa: without a heat process the temperature is T_0.
    fluid.LoadEOSParameters("CARBON");
    fluid.T_0 = 310.0;
    fluid.density_model = 11;
    fluid.viscosity_model = 9;
    double v[3] = {1e7, 400.0, 0.0};
    const double rho = CubicDensityBySubstance(310.0, 1e7, 0);
    EXPECT_DOUBLE_EQ(fluid.Viscosity(v), FluidViscosity(rho, 310.0, 1e7, 0));
    // With one, the fetched temperature (here with T_0 = 0).
    has_heat_process = true;
    fluid.T_0 = 0.0;
    double w[3] = {1e7, 350.0, 0.0};
    EXPECT_DOUBLE_EQ(fluid.Viscosity(w),
                     FluidViscosity(CubicDensityBySubstance(350.0, 1e7, 0), 350.0, 1e7, 0));
    has_heat_process = false;
}

TEST_F(FluidModels, WilkeMixtureOfTwoGasesEndsAtThePureViscosities)
{
    // Nitrogen (component 0) and CO2 (component 1) at 2 bar and 350 K.
    fluid.viscosity_model = 26;
    const double p = 2e5;
    const double T = 350.0;
    double v[3] = {p, T, 0.3};
    const auto none = Capture([&] { fluid.Viscosity(v); });
    EXPECT_EQ(none.out, "Error in CFluidProperties::Viscosity: no valid model\n");

    const trx::test::TwoComponents gas(0.028013, 3, 0.0440099, 0);
    const double mu_a = FluidViscosity(0.028013 * p / (8.31441 * T), T, p, 3);
    const double mu_b = FluidViscosity(0.0440099 * p / (8.31441 * T), T, p, 0);
    double pure_a[3] = {p, T, 0.0};
    double pure_b[3] = {p, T, 1.0};
    EXPECT_DOUBLE_EQ(fluid.Viscosity(pure_a), mu_a);
    EXPECT_DOUBLE_EQ(fluid.Viscosity(pure_b), mu_b);
    const double mixed = fluid.Viscosity(v);
    EXPECT_GT(mixed, std::min(mu_a, mu_b));
    EXPECT_LT(mixed, std::max(mu_a, mu_b));
}

TEST_F(FluidModels, CubicMixtureViscosityLeavesTheLastComponentLoaded)
{
    // Components CO2 and NITROGEN of the multi-componential process, each
    // viscosity the correlation at its Peng-Robinson density; the fluid keeps
    // the substance data of nitrogen, the last one loaded.
    trx::test::CubicMixture(processes, fluid, {"CO2", "NITROGEN"});
    fluid.viscosity_model = 15;
    double v[4] = {5e6, 320.0, 0.4, 0.6};
    double mu_i[2];
    for (int k = 0; k < 2; ++k)
    {
        fluid.LoadEOSParameters(k == 0 ? "CO2" : "NITROGEN");
        const double rho = fluid.CubicEOSDensity(2 + k, v);
        mu_i[k] = FluidViscosity(rho, 320.0, 5e6, k == 0 ? 0 : 3);
    }
    fluid.LoadEOSParameters("WATER");
    EXPECT_DOUBLE_EQ(fluid.Viscosity(v), 1.0 / (0.4 / mu_i[0] + 0.6 / mu_i[1]));
    EXPECT_EQ(fluid.fluid_id, 3);
    EXPECT_EQ(fluid.critical_temperature, 126.2);
}
}  // namespace
