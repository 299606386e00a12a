// Heat capacity, heat conductivity, density derivatives and diffusion of a
// fluid at chosen points against their formulas; the IF97 heat capacity
// against the verification table of the standard.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "control/time_curves.h"
#include "materials/eos/pure_fluid_eos.h"
#include "materials/eos/pure_fluid_transport.h"
#include "materials/fluid_properties.h"
#include "process/process.h"
#include "tests/materials/fluid_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::Capture;

class FluidHeat : public testing::Test
{
protected:
    CFluidProperties fluid;
    trx::test::FreshModel processes;
};

TEST_F(FluidHeat, HeatCapacityAndConductivityOfAFreshFluid)
{
    EXPECT_EQ(fluid.SpecificHeatCapacity(), 4680.0);
    EXPECT_EQ(fluid.HeatConductivity(), 0.6);
    fluid.heat_capacity_model = 0;
    fluid.heat_conductivity_model = 0;
    EXPECT_EQ(fluid.SpecificHeatCapacity(), 1.0);
    // The result is stored: model 1 now returns it.
    fluid.heat_capacity_model = 1;
    EXPECT_EQ(fluid.SpecificHeatCapacity(), 1.0);
    EXPECT_EQ(fluid.HeatConductivity(), 1.0);
}

TEST_F(FluidHeat, IF97HeatCapacityMatchesTheVerificationTable)
{
    // IAPWS-IF97 Table 5: cp of region 1 in kJ/(kg K).
    const struct
    {
        double T, p_MPa, cp;
    } table5[] = {{300, 3, 4.17301218}, {300, 80, 4.01008987}, {500, 3, 4.65580682}};
    fluid.heat_capacity_model = 2;
    for (const auto& row : table5)
    {
        double v[3] = {row.p_MPa * 1e6, row.T, 0.0};
        EXPECT_NEAR(fluid.SpecificHeatCapacity(v), row.cp * 1000.0, 1e-5) << row.T;
    }
}

TEST_F(FluidHeat, ModelsOfTheEquationsOfStateAtTheFluidsDensity)
{
    // CO2 at 6 MPa and 330 K, its density by the fundamental equation.
    fluid.LoadEOSParameters("CARBON");
    fluid.density_model = 13;
    fluid.T_0 = 0.0;
    fluid.heat_capacity_model = 9;
    fluid.heat_conductivity_model = 9;
    double v[3] = {6e6, 330.0, 0.0};
    const double rho = DensityRootBrent(330.0, 6e6, 0, 1e-8);
    EXPECT_DOUBLE_EQ(fluid.SpecificHeatCapacity(v), EOSIsobaricHeatCapacity(rho, 330.0, 0));
    EXPECT_DOUBLE_EQ(fluid.HeatConductivity(v), FluidHeatConductivity(rho, 330.0, 0));
    fluid.heat_conductivity_model = 3;
    EXPECT_DOUBLE_EQ(fluid.HeatConductivity(v), FluidHeatConductivity(rho, 330.0, 0));
}

TEST_F(FluidHeat, WaterConductivityFollowsTheTablesOfIts1985Formulation)
{
    // Liquid water at 0.1 MPa, W/(m K), as steam tables list the 1985
    // international formulation to four digits (within 3e-4 here); the
    // critical term is negligible there.
    const struct
    {
        double t;  // degrees Celsius
        double lambda;
    } table[] = {{0.01, 0.5610}, {10, 0.5800}, {20, 0.5984}, {30, 0.6155}, {40, 0.6306},
                 {50, 0.6436},   {60, 0.6544}, {70, 0.6631}, {80, 0.6700}, {90, 0.6753}};
    fluid.heat_conductivity_model = 2;
    for (const auto& row : table)
    {
        double v[3] = {1e5, row.t + 273.15, 0.0};
        EXPECT_NEAR(fluid.HeatConductivity(v), row.lambda, 3e-4) << row.t;
    }
    // The critical term grows towards the critical point: at 17 MPa and
    // 620 K it adds to the background of the first two terms.
    const double near = fluid.WaterHeatConductivity(1.7e7, 620.0, 0.0);
    EXPECT_GT(near, 0.4);
    EXPECT_LT(near, 0.6);
}

TEST_F(FluidHeat, TwoComponentGasHeatPropertiesEndAtThePureGases)
{
    // Nitrogen (component 0) and water vapour (component 1) at 1 bar and
    // 500 K. Heat capacity 11 is the ideal-gas cp = cv + R/M of the pure
    // ends; it loads water, then nitrogen, whose data the fluid keeps.
    const double p = 1e5;
    const double T = 500.0;
    const double R = 8.31441;
    const trx::test::TwoComponents gas(0.028013, 3, 0.01801528, 1);
    const double rho_a = 0.028013 * p / (R * T);
    const double rho_b = 0.01801528 * p / (R * T);
    fluid.heat_capacity_model = 11;
    fluid.heat_conductivity_model = 11;
    double a[3] = {p, T, 0.0};
    double b[3] = {p, T, 1.0};
    EXPECT_NEAR(fluid.SpecificHeatCapacity(a), EOSIsochoricHeatCapacity(rho_a, T, 3) + R / 0.028013,
                1e-9);
    EXPECT_EQ(fluid.fluid_id, 3);
    EXPECT_NEAR(fluid.SpecificHeatCapacity(b),
                EOSIsochoricHeatCapacity(rho_b, T, 1) + R / 0.01801528, 1e-9);
    EXPECT_DOUBLE_EQ(fluid.HeatConductivity(a), FluidHeatConductivity(rho_a, T, 3));
    EXPECT_DOUBLE_EQ(fluid.HeatConductivity(b), FluidHeatConductivity(rho_b, T, 1));
    double half[3] = {p, T, 0.5};
    // Model 12: the linear laws of the two substances by mole fraction.
    fluid.heat_capacity_model = 12;
    EXPECT_DOUBLE_EQ(fluid.SpecificHeatCapacity(half),
                     0.5 * linear_heat_capacity(T, 1) + 0.5 * linear_heat_capacity(T, 3));
    // Without the caller's variables the run ends.
    const auto r = Capture([&] { fluid.SpecificHeatCapacity(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Error in CFluidProperties::SpecificHeatCapacity: no valid model\n");
}

TEST_F(FluidHeat, CubicMixtureHeatPropertiesOfTheComponents)
{
    trx::test::CubicMixture(processes, fluid, {"CO2", "NITROGEN"});
    fluid.heat_capacity_model = 15;
    fluid.heat_conductivity_model = 15;
    double v[4] = {5e6, 320.0, 0.4, 0.6};
    double cp = 0.0;
    double lambda = 0.0;
    for (int k = 0; k < 2; ++k)
    {
        fluid.LoadEOSParameters(k == 0 ? "CO2" : "NITROGEN");
        const double rho = fluid.CubicEOSDensity(2 + k, v);
        cp += v[2 + k] * EOSIsobaricHeatCapacity(rho, 320.0, k == 0 ? 0 : 3);
        lambda += v[2 + k] * FluidHeatConductivity(rho, 320.0, k == 0 ? 0 : 3);
    }
    EXPECT_DOUBLE_EQ(fluid.SpecificHeatCapacity(v), cp);
    EXPECT_DOUBLE_EQ(fluid.HeatConductivity(v), lambda);
}

TEST_F(FluidHeat, ConstantMixtureHeatProperties)
{
    fluid.eos_name = "CONSTANT";
    fluid.component_count = 2;
    fluid.component_heat_capacity[0] = 1000.0;
    fluid.component_heat_capacity[1] = 2000.0;
    fluid.component_heat_conductivity[0] = 0.02;
    fluid.component_heat_conductivity[1] = 0.6;
    fluid.heat_capacity_model = 15;
    fluid.heat_conductivity_model = 15;
    double v[4] = {1e5, 300, 0.25, 0.75};
    EXPECT_DOUBLE_EQ(fluid.SpecificHeatCapacity(v), 0.25 * 1000 + 0.75 * 2000);
    EXPECT_DOUBLE_EQ(fluid.HeatConductivity(v), 0.25 * 0.02 + 0.75 * 0.6);
}

TEST_F(FluidHeat, CurveHeatCapacityAndTheEnthalpyThatIntegratesIt)
{
    // Curve 1: c(T) = 1000 + 10 T on [0, 100], linear, so the trapezoid rule
    // integrates it exactly.
    curve_table.push_back(CurveRecord{{{0.0, 1000.0}, {100.0, 2000.0}}});
    fluid.heat_capacity_curve = 1;
    fluid.heat_capacity_model = 5;
    fluid.curve_temperature = 30.0;
    EXPECT_DOUBLE_EQ(fluid.SpecificHeatCapacity(), 1300.0);
    fluid.T_latent_1 = 20.0;
    const double H = fluid.Enthalpy(60.0);
    EXPECT_NEAR(H, 1000.0 * 60.0 + 5.0 * 60.0 * 60.0, 1e-8);
    EXPECT_EQ(fluid.curve_temperature, 60.0);
    // T_latent_1 = 0: the first 100 steps have width 0.
    fluid.T_latent_1 = 0.0;
    EXPECT_NEAR(fluid.Enthalpy(40.0), 1000.0 * 40.0 + 5.0 * 40.0 * 40.0, 1e-8);
    fluid.heat_capacity_model = 1;
    EXPECT_EQ(fluid.Enthalpy(40.0), 0.0);
    CURDelete();
}

TEST_F(FluidHeat, PhaseChangeQuotientOfEnthalpies)
{
    curve_table.push_back(CurveRecord{{{0.0, 1000.0}, {100.0, 2000.0}}});
    fluid.heat_capacity_curve = 1;
    fluid.heat_capacity_model = 3;
    fluid.T_latent_1 = 10.0;
    fluid.T_latent_2 = 50.0;
    fluid.primary_variable_t0[1] = 20.0;
    fluid.primary_variable_t1[1] = 30.0;
    // (H(30) - H(20)) / 10 with H' = c: the mean of c over [20, 30].
    EXPECT_NEAR(fluid.SpecificHeatCapacityPhaseChange(), 1250.0, 1e-9);
    EXPECT_EQ(fluid.heat_capacity_model, 3);
    // Tn within 1e-8 of To: the divisor gains 1e-8.
    fluid.primary_variable_t1[1] = 20.0 + 5e-9;
    const double c20 = 1200.0;
    // (without the shift the quotient would be c20 itself)
    EXPECT_NEAR(fluid.SpecificHeatCapacityPhaseChange(), c20 * 5e-9 / 1.5e-8, 0.01);
    // Outside the interval: the curve at the curve temperature.
    fluid.primary_variable_t1[1] = 60.0;
    fluid.curve_temperature = 70.0;
    EXPECT_NEAR(fluid.SpecificHeatCapacityPhaseChange(), 1700.0, 1e-9);
    fluid.heat_capacity_model = 1;
    EXPECT_EQ(fluid.SpecificHeatCapacityPhaseChange(), 0.0);
    CURDelete();
}

TEST_F(FluidHeat, PhaseChangeModel4OutsideTheInterval)
{
    fluid.heat_capacity_model = 4;
    fluid.T_latent_1 = 270.0;
    fluid.T_latent_2 = 275.0;
    fluid.specific_heat_capacity = 2000.0;
    fluid.latent_heat = 3.3e5;
    fluid.curve_temperature = 280.0;
    fluid.primary_variable[0] = -1e4;  // capillary pressure of the first variable
    fluid.primary_variable_t1[1] = 280.0;
    fluid.density_model = 1;
    const double theta = 280.0;
    const double rho = 1000.0;
    const double E = std::exp(-1e4 / (rho * 461.5 * theta));
    const double expected = ((theta - 270.0) * 2000.0 + 3.3e5) *
                            ((4.9759 / (theta * theta)) * std::exp(19.81 - 4975.9 / theta) * E -
                             E * -1e4 / (461.5 * theta * theta)) /
                            rho;
    EXPECT_DOUBLE_EQ(fluid.SpecificHeatCapacityPhaseChange(), expected);
    // The model's own capacity is still the one read.
    EXPECT_EQ(fluid.specific_heat_capacity, 2000.0);
}

TEST_F(FluidHeat, DensityDerivatives)
{
    fluid.drho_dp = 4.5e-7;
    double v[3] = {2e5, 300, 0.1};
    double negative[3] = {-2e5, 300, 0.1};
    // Default models (-1): drho_dp and 0.
    EXPECT_EQ(fluid.DensityDerivativePressure(v), 4.5e-7);
    EXPECT_EQ(fluid.DensityDerivativeTemperature(v), 0.0);
    EXPECT_EQ(fluid.DensityDerivativePressure(negative), 0.0);

    fluid.compressibility_model_temperature = 1;
    fluid.drho_dT_value = -0.3;
    EXPECT_EQ(fluid.DensityDerivativeTemperature(negative), 0.0);
    fluid.drho_dT_unsaturated = true;
    EXPECT_EQ(fluid.DensityDerivativeTemperature(negative), -0.3);

    fluid.compressibility_model_pressure = 7;
    fluid.compressibility_model_temperature = 7;
    EXPECT_DOUBLE_EQ(fluid.DensityDerivativePressure(v), 1.0 / 2e5);
    EXPECT_DOUBLE_EQ(fluid.DensityDerivativeTemperature(v), 1.0 / 300.0);

    // Central differences of density model 6, which is linear in p and T.
    fluid.density_model = 6;
    fluid.rho_0 = 1000.0;
    fluid.drho_dp = 5e-10;
    fluid.drho_dT = -2e-4;
    fluid.compressibility_model_pressure = 3;
    fluid.drho_dp_value = 1e3;
    fluid.compressibility_model_temperature = 3;
    fluid.drho_dT_value = 0.5;
    EXPECT_NEAR(fluid.DensityDerivativePressure(v), 1000.0 * 5e-10, 1e-15);
    EXPECT_NEAR(fluid.DensityDerivativeTemperature(v), 1000.0 * -2e-4, 1e-10);

    fluid.compressibility_model_pressure = 0;
    EXPECT_EQ(fluid.DensityDerivativePressure(v), 0.0);
    fluid.compressibility_model_concentration = 1;
    fluid.drho_dC_value = 0.7;
    EXPECT_EQ(fluid.DensityDerivativeConcentration(2, v), 0.7);
    fluid.compressibility_model_concentration = 15;
    fluid.eos_name = "CONSTANT";
    fluid.density_model = 1;
    fluid.component_density[0] = 2.0;
    EXPECT_DOUBLE_EQ(fluid.DensityDerivativeConcentration(2, v), -1000.0 / 2.0);
}

TEST_F(FluidHeat, CubicMixtureDensityDerivatives)
{
    // One component, CO2 of the multi-componential process, at 5 MPa and
    // 320 K; the derivatives are relative, (1/rho) drho/dp and (1/rho) drho/dT.
    trx::test::CubicMixture(processes, fluid, {"CO2"});
    fluid.compressibility_model_pressure = 15;
    fluid.compressibility_model_temperature = 15;
    const double p = 5e6;
    const double T = 320.0;
    double v[3] = {p, T, 1.0};
    // The ideal gas rho = M p / (R T).
    fluid.eos_name = "IDEAL";
    EXPECT_DOUBLE_EQ(fluid.DensityDerivativePressure(v), 1.0 / p);
    EXPECT_DOUBLE_EQ(fluid.DensityDerivativeTemperature(v), -1.0 / T);
    EXPECT_EQ(fluid.eos_a, 0.0);
    // Peng-Robinson: the pressure derivative of the component's density.
    fluid.eos_name = "PR";
    const auto rho = [&](double pressure, double temperature)
    {
        double s[3] = {pressure, temperature, 1.0};
        return fluid.CubicEOSDensity(2, s);
    };
    const double h = 100.0;
    const double numeric = (rho(p + h, T) - rho(p - h, T)) / (2.0 * h) / rho(p, T);
    EXPECT_NEAR(fluid.DensityDerivativePressure(v), numeric, 1e-6 * numeric);
    const double k = 1e-3;
    const double numeric_T = (rho(p, T + k) - rho(p, T - k)) / (2.0 * k) / rho(p, T);
    EXPECT_NEAR(fluid.DensityDerivativeTemperature(v), numeric_T, 1e-6 * std::fabs(numeric_T));
}

TEST_F(FluidHeat, PhaseDiffusionModels)
{
    fluid.diffusion_model = 2;
    fluid.diffusion_a = -4.0;
    fluid.diffusion_b = 0.0;
    double v[3] = {1e5, 300.0, 0.0};
    EXPECT_NEAR(fluid.PhaseDiffusion(v), 1e-8, 1e-22);
    fluid.diffusion_b = 300.0;
    EXPECT_NEAR(fluid.PhaseDiffusion(v), 1e-7, 1e-21);
    fluid.diffusion_model = 1;
    EXPECT_EQ(fluid.PhaseDiffusion(v), 2.13e-6);
    fluid.diffusion_model = 7;
    const auto r = Capture([&] { fluid.PhaseDiffusion(v); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Error in CFluidProperties::PhaseDiffusion: no valid model\n");
}

TEST_F(FluidHeat, MultiComponentDiffusion)
{
    double v[4] = {1e5, 300.0, 0.5, 0.5};
    fluid.mcf_diffusion = 4e-5;
    EXPECT_EQ(fluid.MCFDiffusionCoefficient(2, v), 4e-5);
    fluid.diffusion_model = 15;
    fluid.eos_name = "CONSTANT";
    fluid.component_diffusion[1] = 3e-5;
    EXPECT_EQ(fluid.MCFDiffusionCoefficient(3, v), 3e-5);

    // Gas pair N2-H2O by the substance data.
    CQVProcess* mcf = processes.Add(ProcessType::MULTI_COMPONENTIAL_FLOW);
    mcf->primary_variable_count = 4;
    mcf->primary_variable_names[2] = "N2";
    mcf->primary_variable_names[3] = "WATER";
    fluid.eos_name = "PR";
    fluid.component_count = 2;
    // For component 3 (water) M' = 1/(1/M_N2 + 1/M_W - 1/M_W) = M_N2 and
    // d = cbrt(v_N2) + cbrt(v_W) - cbrt(v_W) = cbrt(v_N2).
    const double M = 28.013;
    const double expected_water =
        0.0143 * std::pow(300.0, 1.75) / (std::sqrt(2.0 * M) * 1e5 * std::pow(std::cbrt(18.5), 2));
    EXPECT_NEAR(fluid.MCFDiffusionCoefficient(3, v), expected_water, 1e-12 * expected_water);
}

TEST_F(FluidHeat, PoreFluidsHeatCapacityOfALiquidFlowElement)
{
    fluid.rho_0 = 998.0;
    fluid.specific_heat_capacity = 4190.0;
    PoreFluidsPoint point;
    point.process_type_code = 1;
    point.liquid = &fluid;
    point.pressure = -5e4;  // ignored for liquid flow
    EXPECT_DOUBLE_EQ(MFPCalcFluidsHeatCapacity(point), 998.0 * 4190.0);
    point.process_type_code = 3;
    point.pressure = 2e5;
    EXPECT_DOUBLE_EQ(MFPCalcFluidsHeatCapacity(point), 998.0 * 4190.0);
}

TEST(SaturatedVapour, DensityAndItsDerivative)
{
    const double T = 300.0;
    EXPECT_DOUBLE_EQ(SaturatedVapourDensity(T), 0.001 * std::exp(19.81 - 4975.9 / T));
    const double h = 1e-3;
    EXPECT_NEAR(SaturatedVapourDensityDerivative(T),
                (SaturatedVapourDensity(T + h) - SaturatedVapourDensity(T - h)) / (2 * h), 1e-12);
}
}  // namespace
