// The two-phase pair, multiphase and PS_GLOBAL elements: the mobilities of
// the pair, the lumped block mass, the centre velocity of the upwinding, and
// the Newton derivatives of multiphase flow at saturated and unsaturated
// points, and the node values that fluids of the CO2-brine system give the
// multiphase element.

#include <gtest/gtest.h>

#include <cmath>

#include "fem/element_std.h"
#include "mesh/mesh_registry.h"
#include "tests/fem/element_std_test_support.h"

namespace
{
using trx::test::At;

constexpr double kK = 1e-12;
constexpr double kPorosity = 0.3;
constexpr double kMuWater = 1e-3;
constexpr double kMuGas = 2e-5;

class MultiphaseElement : public trx::test::ElementModel
{
protected:
    // A medium of quadratic relative permeabilities kr_w = Sw^2, kr_g =
    // (1 - Sw)^2 and Brooks-Corey capillary pressure (entry 1000 Pa,
    // lambda 2).
    CMediumProperties& QuadraticMedium()
    {
        CMediumProperties& m = AddMedium(kK, kPorosity, 0.0);
        m.permeability_saturation_model[0] = 3;
        m.permeability_saturation_model[1] = 33;
        for (int i = 0; i < 2; ++i)
        {
            m.residual_saturation[i] = 0.0;
            m.maximum_saturation[i] = 1.0;
            m.saturation_exponent[i] = 2.0;
            m.permeability_saturation_value[i] = 1.0;
        }
        m.minimum_relative_permeability = 0.0;
        m.capillary_pressure_model = 6;
        m.capillary_pressure_values[0] = 1000.0;
        m.capillary_pressure_values[1] = 0.0;
        m.capillary_pressure_values[2] = 1.0;
        m.capillary_pressure_values[3] = 2.0;
        m.capillary_pressure_values[4] = 1e9;
        return m;
    }
};

// The pressure process takes the total mobility, under capillary_laplace
// the gas mobility alone, for velocities the water's; the saturation
// process the gas mobility.
TEST_F(MultiphaseElement, TwoPhasePairMobilities)
{
    UseElement(MshElemType::LINE, trx::test::kUnitLine, 10);
    CQVProcess* pressure = AddProcess(ProcessType::TWO_PHASE_FLOW, 12, {"PRESSURE1"},
                                      {"PRESSURE2", "PRESSURE_CAP"});
    CQVProcess* saturation = AddProcess(ProcessType::TWO_PHASE_FLOW, 12, {"SATURATION2"},
                                        {"SATURATION1", "PRESSURE_CAP"});
    QuadraticMedium();
    AddFluid(1000.0, kMuWater, "LIQUID");
    AddFluid(1.2, kMuGas, "GAS");
    AddEquationSystem(pressure);
    SetNodeValues(saturation, "SATURATION2", [](double, double, double) { return 0.4; });
    MakeElement(pressure);
    MakeElement(saturation);
    const double water = 0.36 / kMuWater, gas = 0.16 / kMuGas;

    FiniteElement::CFiniteElementStd& p = Prepare(pressure);
    p.CalCoefLaplace(false, 0);
    EXPECT_NEAR(p.coefficient_tensor[0] / (kK * (water + gas)), 1.0, 1e-12);
    pressure->capillary_laplace = true;
    p.CalCoefLaplace(false, 0);
    EXPECT_NEAR(p.coefficient_tensor[0] / (kK * gas), 1.0, 1e-12);
    pressure->capillary_laplace = false;
    p.CalCoefLaplace(true, 0);
    EXPECT_NEAR(p.coefficient_tensor[0] / (kK * water), 1.0, 1e-12);
    for (int phase = 0; phase < 2; ++phase)
    {
        p.CalCoefLaplaceTwoPhase(phase);
        EXPECT_NEAR(p.coefficient_tensor[0] / (kK * (phase == 0 ? water : gas)), 1.0, 1e-12);
    }

    FiniteElement::CFiniteElementStd& s = Prepare(saturation);
    s.CalCoefLaplace(false, 0);
    EXPECT_NEAR(s.coefficient_tensor[0] / (kK * gas), 1.0, 1e-12);
    // The storage of the saturation process: porosity times area.
    EXPECT_NEAR(s.CalCoefMass(), kPorosity, 1e-15);
}

// Lumped PS_GLOBAL mass of a triangle: V/3 times the block's coefficient on
// each block's diagonal (-n in the water equation's saturation column, n in
// the gas equation's), nothing off the diagonals.
TEST_F(MultiphaseElement, LumpedBlockMassHoldsAThirdOfTheVolumeOnEachBlockDiagonal)
{
    UseElement(MshElemType::TRIANGLE, trx::test::kUnitTriangle, 21);
    CQVProcess* p = AddProcess(ProcessType::PS_GLOBAL, 1313, {"PRESSURE1", "SATURATION2"},
                               {"PRESSURE2", "PRESSURE_CAP", "SATURATION1"});
    p->dof_shift[1] = 3;
    QuadraticMedium();
    AddFluid(1000.0, kMuWater, "LIQUID");
    AddFluid(1.2, kMuGas, "GAS");
    AddEquationSystem(p, 6);
    MakeElement(p);
    FiniteElement::CFiniteElementStd& e = Prepare(p);
    e.CalcLumpedMassPSGLOBAL();
    const double third = 0.5 / 3.0;
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
        {
            const double c = a == 0 ? (b == 0 ? 0.0 : -kPorosity) : (b == 0 ? 0.0 : kPorosity);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(At(e.mass_multi, a * 3 + i, b * 3 + j), i == j ? third * c : 0.0,
                                1e-15)
                        << a << b << i << j;
        }
}

// The centre velocity of a quadrilateral fills column 0 of its 9 and leaves
// the others at 0: -K kr_w / mu_w grad p.
TEST_F(MultiphaseElement, CentreVelocityFillsOnlyTheFirstColumn)
{
    UseElement(MshElemType::QUAD, trx::test::kUnitSquare, 21);
    CQVProcess* pressure = AddProcess(ProcessType::TWO_PHASE_FLOW, 12, {"PRESSURE1"},
                                      {"PRESSURE2", "PRESSURE_CAP"});
    CQVProcess* saturation = AddProcess(ProcessType::TWO_PHASE_FLOW, 12, {"SATURATION2"},
                                        {"SATURATION1", "PRESSURE_CAP"});
    QuadraticMedium();
    AddFluid(1000.0, kMuWater, "LIQUID");
    AddFluid(1.2, kMuGas, "GAS");
    SetNodeValues(pressure, "PRESSURE1", [](double x, double, double) { return 100.0 * x; });
    SetNodeValues(saturation, "SATURATION2", [](double, double, double) { return 0.5; });
    MakeElement(pressure);
    MakeElement(saturation);
    FiniteElement::CFiniteElementStd& e = Prepare(pressure);
    CElementGaussValues& record = *gauss_values_registry[0];
    for (int g = 0; g < 9; ++g)
        record.velocity(0, g) = 7.0;
    e.CalcCentreVelocity();
    ASSERT_EQ(record.velocity.Cols(), 9);
    EXPECT_NEAR(record.velocity(0, 0), -kK * 0.25 / kMuWater * 100.0, 1e-22);
    EXPECT_NEAR(record.velocity(1, 0), 0.0, 1e-22);
    for (int g = 1; g < 9; ++g)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(record.velocity(i, g), 0.0) << g;
}

// Fluids of the CO2-brine system (model 18) asked by a multiphase element
// take the node values of its DENSITY and VISCOSITY slots at the element's
// Gauss points, whether the element passes its pressures (densities) or
// nothing (viscosities): here linear fields along two line elements, read
// on the second, so the interpolant is the field at the point.
TEST_F(MultiphaseElement, Model18FluidsTakeTheNodeValuesAtTheGaussPoints)
{
    CFEMesh& mesh = UseMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                            trx::test::ElementsOf(MshElemType::LINE, {{0, 1}, {1, 2}}), 10);
    mesh_registry.push_back(&mesh);
    struct Unregister
    {
        ~Unregister() { mesh_registry.pop_back(); }
    } unregister;
    CQVProcess* p =
        AddProcess(ProcessType::MULTI_PHASE_FLOW, 1212, {"PRESSURE1", "PRESSURE2"},
                   {"SATURATION1", "DENSITY1", "DENSITY2", "VISCOSITY1", "VISCOSITY2"});
    p->phase_transition_model = 1;
    QuadraticMedium();
    for (const char* name : {"LIQUID", "GAS"})
    {
        CFluidProperties& f = AddFluid(1.0, 1.0, name);
        f.density_model = f.viscosity_model = 18;
    }
    const auto rho_l = [](double x) { return 1000.0 + 10.0 * x; };
    const auto rho_g = [](double x) { return 600.0 + 20.0 * x; };
    const auto mu_l = [](double x) { return 5e-4 * (1.0 + 0.1 * x); };
    const auto mu_g = [](double x) { return 5e-5 * (1.0 + 0.2 * x); };
    SetNodeValues(p, "DENSITY1", [&](double x, double, double) { return rho_l(x); });
    SetNodeValues(p, "DENSITY2", [&](double x, double, double) { return rho_g(x); });
    SetNodeValues(p, "VISCOSITY1", [&](double x, double, double) { return mu_l(x); });
    SetNodeValues(p, "VISCOSITY2", [&](double x, double, double) { return mu_g(x); });
    // Capillary pressure 2000 Pa: Sw = 0.25, kr_w = 0.0625, kr_g = 0.5625.
    SetNodeValues(p, "PRESSURE1", [](double, double, double) { return 2000.0; });
    SetNodeValues(p, "PRESSURE2", [](double, double, double) { return 1e7; });
    MakeElement(p);
    FiniteElement::CFiniteElementStd& e = Prepare(p, 1);
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < e.gauss_point_count; ++g)
    {
        e.GetGaussData(g, gi, gj, gk);
        double xyz[3];
        e.RealCoordinatesAtGaussPoint(xyz);
        const double x = xyz[0];
        ASSERT_GT(x, 1.0);
        e.CalCoefLaplaceMultiphase(false, 0);
        EXPECT_NEAR(e.point_liquid_density, rho_l(x), 1e-10) << g;
        EXPECT_NEAR(e.coefficient_tensor[0] / (-kK * 0.0625 / mu_l(x)), 1.0, 1e-12) << g;
        e.CalCoefLaplaceMultiphase(false, 3);
        EXPECT_NEAR(e.point_dry_gas_density, rho_g(x), 1e-10) << g;
        EXPECT_NEAR(e.coefficient_tensor[0] / (kK * 0.5625 * rho_g(x) / (mu_g(x) * rho_l(x))), 1.0,
                    1e-12)
            << g;
    }
}

class MultiphaseNewton : public MultiphaseElement
{
protected:
    // One line element of a MULTI_PHASE_FLOW process with capillary
    // pressure pc and gas pressure 1e5 + 100 x; the stiffness the Newton
    // derivatives leave, from a zero matrix, with the given relaxation.
    Math_Group::Matrix Derivatives(double pc, double relaxation)
    {
        UseElement(MshElemType::LINE, trx::test::kUnitLine, 10);
        CQVProcess* p = AddProcess(ProcessType::MULTI_PHASE_FLOW, 1212, {"PRESSURE1", "PRESSURE2"},
                                   {"SATURATION1"});
        p->dof_shift[1] = 2;
        p->numerics->nonlinear_relaxation = relaxation;
        QuadraticMedium();
        AddFluid(1000.0, kMuWater, "LIQUID");
        AddFluid(1.2, kMuGas, "GAS");
        p->time_record->step_size = 10.0;
        SetNodeValues(p, "PRESSURE1", [pc](double, double, double) { return pc; });
        SetNodeValues(p, "PRESSURE2", [](double x, double, double) { return 1e5 + 100.0 * x; });
        MakeElement(p);
        FiniteElement::CFiniteElementStd& e = Prepare(p);
        *e.stiffness = 0.0;
        e.point_porosity = kPorosity;
        e.NumericalDerivativesMultiphase();
        Math_Group::Matrix out(4, 4);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                out(i, j) = At(e.stiffness, i, j);
        return out;
    }
};

// Below the entry pressure the saturation and permeabilities are flat: no
// derivative term.
TEST_F(MultiphaseNewton, SaturatedPointLeavesTheMatrixUnchanged)
{
    const Math_Group::Matrix m = Derivatives(500.0, 1.0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(m(i, j), 0.0);
}

// A relaxation of 0 (the default of $NON_LINEAR_ITERATIONS) counts as 1, as
// in the flow system: the derivatives stay.
TEST_F(MultiphaseNewton, ZeroRelaxationCountsAsOne)
{
    const Math_Group::Matrix one = Derivatives(3000.0, 1.0);
    PCSDestroyAll();
    const Math_Group::Matrix zero = Derivatives(3000.0, 0.0);
    double largest = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            EXPECT_EQ(zero(i, j), one(i, j));
            largest = std::max(largest, std::fabs(one(i, j)));
        }
    EXPECT_GT(largest, 0.0);
}
}  // namespace
