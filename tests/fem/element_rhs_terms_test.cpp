// Right-hand-side terms of the single-phase kinds: buoyancy (vertical
// models only, head-based without density), thermal expansion (Richards
// points under suction contribute only with drho_dT_unsaturated) and the
// air-flow temperature coupling coefficients.

#include <gtest/gtest.h>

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
