// Right-hand-side terms of the single-phase kinds: buoyancy (vertical
// models only, head-based without density), thermal expansion (Richards
// points under suction contribute only with drho_dT_unsaturated), the
// thermal vapour diffusion of Richards flow (against the vapour a warming
// pore space takes up and Fick's law) and the air-flow temperature coupling
// coefficients.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "tests/fem/element_std_test_support.h"

namespace
{
class RhsTerms : public trx::test::ElementModel
{
protected:
    // The reference triangle in the plane of the first and the vertical axis
    // (code 22: nodes in x-z) or horizontal (code 21).
    FiniteElement::CFiniteElementStd& Liquid(int code, std::vector<trx::test::Xyz> nodes)
    {
        UseElement(MshElemType::TRIANGLE, nodes, code);
        Mesh().axisymmetric = code < 0;
        process = AddProcess(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"}, {});
        AddMedium(2.0);
        AddFluid(1000.0, 1e-3);
        eqs = AddEquationSystem(process);
        FiniteElement::CFiniteElementStd& e = MakeElement(process);
        Prepare(process);
        return e;
    }
    CQVProcess* process = nullptr;
    EQSRecord* eqs = nullptr;
};

TEST_F(RhsTerms, BuoyancyOfAVerticalModel)
{
    // r_j = -g rho K / mu * area * dN_j/dz; dN/dz = (-1, 0, 1).
    FiniteElement::CFiniteElementStd& e = Liquid(22, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    e.AssembleGravityRHS();
    const double f = -9.81 * 1000.0 * 2.0 / 1e-3 * 0.5;
    // (The triangle rule's weights carry 13 digits.)
    const double tolerance = 1e-11 * std::fabs(f);
    EXPECT_NEAR(eqs->b[0], -f, tolerance);
    EXPECT_NEAR(eqs->b[1], 0.0, tolerance);
    EXPECT_NEAR(eqs->b[2], f, tolerance);
    EXPECT_NEAR((*e.rhs)(2, 0), f, tolerance);

    // Head-based: g rho becomes 1, mu 1.
    eqs->b.assign(3, 0.0);
    e.head_based = true;
    e.AssembleGravityRHS();
    EXPECT_NEAR(eqs->b[2], -2.0 * 0.5, 1e-12);
}

TEST_F(RhsTerms, NoBuoyancyWithoutAVerticalAxisAlsoWhenAxisymmetric)
{
    for (int code : {21, -21})
    {
        SCOPED_TRACE(code);
        FiniteElement::CFiniteElementStd& e = Liquid(code, {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}});
        e.AssembleGravityRHS();
        for (double v : eqs->b)
            EXPECT_EQ(v, 0.0);
        PCSDestroyAll();
    }
}

TEST_F(RhsTerms, ThermalExpansionOfFluidAndSolidAndRichardsPointsUnderSuction)
{
    // Reference triangle, Richards flow coupled to heat: T rises by 2 over
    // dt = 0.5, porosity 0.3, solid expansion 1e-5 (beta_s = 3e-5), Biot
    // 0.9, fluid expansion 2e-4: r_i = ((0.9 - 0.3) beta_s - S 0.3 beta_f)
    // dT / dt * integral of N_i (area / 3).
    UseElement(MshElemType::TRIANGLE, trx::test::kUnitTriangle, 21);
    process = AddProcess(ProcessType::RICHARDS_FLOW, 14, {"PRESSURE1"},
                         {"SATURATION1", "SATURATION1"});
    CQVProcess* heat = AddProcess(ProcessType::HEAT_TRANSPORT, 3, {"TEMPERATURE1"}, {});
    CMediumProperties& m = AddMedium(1.0, 0.3);
    m.capillary_pressure_model = 10;
    m.capillary_pressure_values[0] = 1e4;
    CFluidProperties& water = AddFluid();
    water.name = "LIQUID";
    water.drho_dT = 2e-4;
    auto* solid = new CSolidProperties();
    solid->thermal_expansion = 1e-5;
    solid->biot_constant = 0.9;
    solid_registry.push_back(solid);
    const int t = heat->FindNodeValueSlot("TEMPERATURE1", false);
    for (int k = 0; k < 3; ++k)
    {
        heat->SetNodeValueAt(k, t, 20.0);
        heat->SetNodeValueAt(k, t + 1, 22.0);
    }
    eqs = AddEquationSystem(process);
    has_heat_process = true;
    process->time_record->step_size = 0.5;
    FiniteElement::CFiniteElementStd& e = MakeElement(process);
    ASSERT_EQ(e.coupled_process, heat);
    auto rhs_at = [&](double pressure)
    {
        SetNodeValues(process, "PRESSURE1", [pressure](double, double, double) { return pressure; });
        eqs->b.assign(3, 0.0);
        Prepare(process);
        e.AssembleThermalExpansionRHS();
        return eqs->b[0];
    };
    const double saturated = ((0.9 - 0.3) * 3e-5 - 0.3 * 2e-4) * 2.0 / 0.5 * (0.5 / 3.0);
    EXPECT_NEAR(rhs_at(1e3), saturated, 1e-15);
    EXPECT_EQ(rhs_at(-2500.0), 0.0);
    water.drho_dT_unsaturated = true;
    const double x = 0.75;
    const double sw = std::pow(x, 2.0 * (1.0 - x));
    EXPECT_NEAR(rhs_at(-2500.0), ((0.9 - 0.3) * 3e-5 - sw * 0.3 * 2e-4) * 2.0 / 0.5 * (0.5 / 3.0),
                1e-15);
    // Without a solid only the fluid expands.
    solid_registry.clear();
    delete solid;
    water.drho_dT_unsaturated = false;
    EXPECT_NEAR(rhs_at(1e3), -0.3 * 2e-4 * 2.0 / 0.5 * (0.5 / 3.0), 1e-15);
}

// Thermal vapour diffusion of a Richards line of 1 m at -1e4 Pa (van
// Genuchten: entry pressure 1e4 Pa, m = 0.5), porosity 0.4, no storage,
// tortuosity 0.8, vapour diffusivity 2.5e-5 m2/s, coupled to a heat process.
class ThermalVapour : public RhsTerms
{
protected:
    void SetUp() override
    {
        UseElement(MshElemType::LINE, {{0, 0, 0}, {1, 0, 0}}, 10);
        process = AddProcess(ProcessType::RICHARDS_FLOW, 14, {"PRESSURE1"},
                             {"SATURATION1", "SATURATION1"});
        heat = AddProcess(ProcessType::HEAT_TRANSPORT, 3, {"TEMPERATURE1"}, {});
        medium = &AddMedium(1e-12, 0.4, 0.0);
        medium->geo_dimension = 1;
        medium->capillary_pressure_model = 4;
        medium->capillary_pressure_values = {1e4, 0.0, 1.0, 0.5, 1e9};
        medium->diffusion_model = 1;
        medium->diffusion_coefficient = 2.5e-5;
        medium->tortuosity_model = 1;
        medium->tortuosity_tensor[0] = 0.8;
        AddFluid().name = "LIQUID";
        SetNodeValues(process, "PRESSURE1", [](double, double, double) { return -1e4; });
        eqs = AddEquationSystem(process);
        has_heat_process = true;
        process->time_record->step_size = 100.0;
        element = &MakeElement(process);
    }
    // The right-hand side of the vapour term with the temperatures (old,
    // new) at the two nodes.
    std::array<double, 2> Rhs(const std::array<double, 2>& t_old,
                              const std::array<double, 2>& t_new)
    {
        const int t = heat->FindNodeValueSlot("TEMPERATURE1", false);
        for (int k = 0; k < 2; ++k)
        {
            heat->SetNodeValueAt(k, t, t_old[k]);
            heat->SetNodeValueAt(k, t + 1, t_new[k]);
        }
        eqs->b.assign(2, 0.0);
        Prepare(process);
        element->CalcRichardsVapourMatrices();
        return {eqs->b[0], eqs->b[1]};
    }
    // Vapour density over the liquid's at the element's pressure and T in C.
    static double Vapour(double t_celsius)
    {
        const double t = t_celsius + 273.15;
        return SaturatedVapourDensity(t) * std::exp(-1e4 / (1000.0 * 461.5 * t)) / 1000.0;
    }
    // The air-filled pore fraction and vapour diffusivity of the element.
    double AirPores() const
    {
        return (1.0 - medium->SaturationCapillaryPressureFunction(1e4)) * 0.4;
    }
    double Diffusivity(double t_celsius) const
    {
        return std::pow((t_celsius + 273.15) / 273.15, 1.8) * 2.5e-5 * 0.8 * AirPores();
    }
    CQVProcess* heat = nullptr;
    CMediumProperties* medium = nullptr;
    FiniteElement::CFiniteElementStd* element = nullptr;
};

TEST_F(ThermalVapour, AWarmingPoreSpaceTakesItsVapourFromTheLiquid)
{
    // Uniform warming by 0.01 K over dt: the pore air takes up (1 - S) n
    // (rho_v(20.01) - rho_v(20)) / rho_w of water per volume, which the
    // liquid loses: half at each node.
    const std::array<double, 2> r = Rhs({20.0, 20.0}, {20.01, 20.01});
    const double taken = AirPores() * (Vapour(20.01) - Vapour(20.0)) / 100.0;
    EXPECT_GT(taken, 0.0);
    EXPECT_NEAR(r[0], -0.5 * taken, 1e-3 * taken);
    EXPECT_NEAR(r[1], -0.5 * taken, 1e-3 * taken);
}

TEST_F(ThermalVapour, VapourDiffusesFromTheWarmNodeToTheCoolOne)
{
    // 19.9 C and 20.1 C, no change in time: Fick's flux D (rho_v(20.1) -
    // rho_v(19.9)) / rho_w over the 1 m enters the cool node and leaves the
    // warm one.
    const std::array<double, 2> r = Rhs({19.9, 20.1}, {19.9, 20.1});
    const double flux = Diffusivity(20.0) * (Vapour(20.1) - Vapour(19.9));
    EXPECT_GT(flux, 0.0);
    EXPECT_NEAR(r[0], flux, 1e-3 * flux);
    EXPECT_NEAR(r[1], -flux, 1e-3 * flux);
}

TEST_F(ThermalVapour, NothingWithoutACoupledHeatProcess)
{
    element->coupled_process = nullptr;
    const std::array<double, 2> r = Rhs({19.9, 20.1}, {25.0, 25.0});
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[1], 0.0);
}

TEST_F(RhsTerms, AirFlowTemperatureCouplingCoefficients)
{
    UseElement(MshElemType::TRIANGLE, trx::test::kUnitTriangle, 21);
    process = AddProcess(ProcessType::AIR_FLOW, 5, {"PRESSURE1"}, {});
    CQVProcess* heat = AddProcess(ProcessType::HEAT_TRANSPORT, 3, {"TEMPERATURE1"}, {});
    AddMedium(1.0, 0.4);
    AddFluid(1.2, 1.8e-5);
    SetNodeValues(process, "PRESSURE1", [](double, double, double) { return 1e5; });
    const int t = heat->FindNodeValueSlot("TEMPERATURE1", false);
    for (int k = 0; k < 3; ++k)
    {
        heat->SetNodeValueAt(k, t, 10.0);
        heat->SetNodeValueAt(k, t + 1, 30.0);
    }
    has_heat_process = true;
    FiniteElement::CFiniteElementStd& e = MakeElement(process);
    Prepare(process);
    int i = 0, j = 0, k = 0;
    e.GetGaussData(0, i, j, k);
    e.EvaluateShapeFunctions(1);
    EXPECT_NEAR(e.CalCoefAirHeatCoupling(0), -(20.0) * 0.4 / 303.15, 1e-14);
    EXPECT_NEAR(e.CalCoefAirHeatCoupling(1), -1.0 / 303.15, 1e-16);
    EXPECT_EQ(e.CalCoefAirHeatCoupling(2), 0.0);
    EXPECT_DOUBLE_EQ(e.point_pressure, 1e5);
}
}  // namespace
