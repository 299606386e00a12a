// SUPG weighting of the transport elements: tau of the Langevin and the
// reciprocal-sum forms against hand values, the diffusivity methods (the
// smallest entry of a diagonal tensor is an off-diagonal 0), the streamline
// weights, the characteristic lengths of the edges, a heat element's
// diffusivity per unit heat capacity of the liquid, the streamline terms of
// the mass and advection matrices (the optimal upwind diffusion on a line),
// and the refusals (length method 3, SUPG for a flow process).

#include <gtest/gtest.h>

#include <cmath>

#include "tests/fem/element_std_test_support.h"

namespace
{
using trx::test::Capture;

double Langevin(double x)
{
    return 1.0 / std::tanh(x) - 1.0 / x;
}

class Supg : public trx::test::ElementModel
{
protected:
    // A MASS_TRANSPORT element on the nodes, longitudinal dispersivity aL
    // (transverse 0, no diffusion, no flow process: saturated), the Darcy
    // velocity v at every Gauss point, $ELE_SUPG (method, length, diffusivity).
    FiniteElement::CFiniteElementStd& Transport(MshElemType::type type,
                                                const std::vector<trx::test::Xyz>& nodes, int code,
                                                const std::array<double, 3>& v,
                                                std::array<int, 3> supg, double aL = 0.1)
    {
        UseElement(type, nodes, code);
        process = AddProcess(ProcessType::MASS_TRANSPORT, 2, {"CONCENTRATION1"}, {});
        process->component_index = 0;
        component_registry[0] = new CompProperties();
        process->numerics->supg = supg;
        CMediumProperties& m = AddMedium(1.0, 0.25);
        m.mass_dispersion_longitudinal = aL;
        m.tortuosity_model = 1;
        AddFluid();
        CElementGaussValues& r = *gauss_values_registry.back();
        for (int g = 0; g < r.velocity.Cols(); ++g)
            for (int k = 0; k < 3; ++k)
                r.velocity(k, g) = v[static_cast<std::size_t>(k)];
        FiniteElement::CFiniteElementStd& e = MakeElement(process);
        Prepare(process);
        AtFirstPoint(e);
        return e;
    }
    static void AtFirstPoint(FiniteElement::CFiniteElementStd& e)
    {
        int i = 0, j = 0, k = 0;
        e.GetGaussData(0, i, j, k);
        e.GlobalShapeGradients(1);
    }
    CQVProcess* process = nullptr;
};

const std::vector<trx::test::Xyz> kLine2 = {{0, 0, 0}, {2, 0, 0}};

TEST_F(Supg, TauOfBothFormsAndTheDiffusivityMethods)
{
    // A line of length 2, v = 0.5, aL = 0.1: k = aL |v| = 0.05, the element
    // Peclet number |v| L / (2 k) = 10. Method 2 with dt = 4.
    struct Case
    {
        const char* name;
        std::array<int, 3> supg;
        double tau;
    };
    const Case cases[] = {
        {"Langevin", {1, 0, 0}, Langevin(10.0) * 2.0 / (2.0 * 0.5)},
        {"Langevin, norm of the diagonal", {1, 0, 2}, Langevin(10.0) * 2.0 / (2.0 * 0.5)},
        {"reciprocal sum", {2, 0, 0}, 1.0 / std::sqrt(0.25 + 0.25 + 0.05 * 0.05)},
        {"other method", {3, 0, 0}, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FiniteElement::CFiniteElementStd& e =
            Transport(MshElemType::LINE, kLine2, 10, {0.5, 0, 0}, c.supg);
        e.process->time_record->step_size = 4.0;
        const double v[3] = {0.5, 0.0, 0.0};
        EXPECT_NEAR(e.CalcSUPGParameter(v, 0), c.tau, 1e-12);
        PCSDestroyAll();
    }
}

TEST_F(Supg, SmallestEntryOfADiagonalTensorIsZeroAndTauIsHalfTheLengthOverTheSpeed)
{
    // A unit square with v along x: the dispersion tensor diag(aL |v|, 0) has
    // the off-diagonal 0 as its smallest entry; the longest edge is 1.
    FiniteElement::CFiniteElementStd& e =
        Transport(MshElemType::QUAD, trx::test::kUnitSquare, 21, {0.5, 0, 0}, {1, 0, 1});
    const double v[3] = {0.5, 0.0, 0.0};
    EXPECT_DOUBLE_EQ(e.CalcSUPGParameter(v, 0), 1.0 / (2.0 * 0.5));
}

TEST_F(Supg, ZeroVelocityGivesNoTauAndNoWeights)
{
    for (int method : {1, 2})
    {
        SCOPED_TRACE(method);
        FiniteElement::CFiniteElementStd& e = Transport(
            MshElemType::TRIANGLE, trx::test::kUnitTriangle, 21, {0, 0, 0}, {method, 0, 0});
        e.process->time_record->step_size = 1.0;
        const double v[3] = {0.0, 0.0, 0.0};
        double tau = 7.0;
        double w[3] = {7.0, 7.0, 7.0};
        e.CalcSUPGWeightingFunction(v, 0, tau, w);
        EXPECT_EQ(tau, 0.0);
        for (double x : w)
            EXPECT_EQ(x, 0.0);
        PCSDestroyAll();
    }
}

TEST_F(Supg, WeightsAreTheStreamlineDerivativesOfTheShapeFunctions)
{
    // Reference triangle: grad N = (-1, -1), (1, 0), (0, 1); v = (2, 3).
    FiniteElement::CFiniteElementStd& e =
        Transport(MshElemType::TRIANGLE, trx::test::kUnitTriangle, 21, {2, 3, 0}, {1, 0, 0});
    const double v[3] = {2.0, 3.0, 0.0};
    double tau = 0.0;
    double w[3] = {};
    e.CalcSUPGWeightingFunction(v, 0, tau, w);
    EXPECT_NEAR(w[0], -5.0, 1e-12);
    EXPECT_NEAR(w[1], 2.0, 1e-12);
    EXPECT_NEAR(w[2], 3.0, 1e-12);
    EXPECT_GT(tau, 0.0);

    // Switched off: a warning, and neither is written.
    process->numerics->supg[0] = 0;
    double untouched_tau = 7.0;
    double untouched[3] = {7.0, 7.0, 7.0};
    const auto r = Capture([&] { e.CalcSUPGWeightingFunction(v, 0, untouched_tau, untouched); });
    EXPECT_EQ(r.out,
              "***Warning in CFiniteElementStd::CalcSUPGWeightingFunction(): SUPG option is not "
              "selected\n");
    EXPECT_EQ(untouched_tau, 7.0);
    EXPECT_EQ(untouched[1], 7.0);
}

TEST_F(Supg, CharacteristicLengthOfTheEdgesByLengthMethod)
{
    // The 3-4-5 triangle.
    const std::vector<trx::test::Xyz> nodes = {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}};
    struct Case
    {
        int method;
        double length;
    };
    for (const Case c : {Case{0, 5.0}, Case{1, 3.0}, Case{2, 4.0}, Case{7, 5.0}})
    {
        SCOPED_TRACE(c.method);
        FiniteElement::CFiniteElementStd& e =
            Transport(MshElemType::TRIANGLE, nodes, 21, {1, 0, 0}, {1, c.method, 0});
        EXPECT_NEAR(e.CalcSUPGCharacteristicLength(nullptr), c.length, 1e-14);
        PCSDestroyAll();
    }
    // A line: its length, whatever the method.
    FiniteElement::CFiniteElementStd& line =
        Transport(MshElemType::LINE, kLine2, 10, {1, 0, 0}, {1, 1, 0});
    EXPECT_DOUBLE_EQ(line.CalcSUPGCharacteristicLength(nullptr), 2.0);
}

TEST_F(Supg, LengthMethodThreeEndsTheRun)
{
    FiniteElement::CFiniteElementStd& e =
        Transport(MshElemType::TRIANGLE, trx::test::kUnitTriangle, 21, {1, 0, 0}, {1, 3, 0});
    const double v[3] = {1.0, 0.0, 0.0};
    const auto r = Capture([&] { e.CalcSUPGParameter(v, 0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "***Error: ele_supg_method_length <3> has not been supported yet.\n");
}

TEST_F(Supg, HeatDiffusivityIsPerUnitHeatCapacityOfTheLiquid)
{
    // No flow process: the conduction of the solid alone, 2 W/(m K); the
    // liquid's 4000 J/(kg K) x 1000 kg/m3 make k = 5e-7 m2/s. A line of 2 m
    // at v = 1e-6: Peclet number 2.
    UseElement(MshElemType::LINE, kLine2, 10);
    AddSolid(2000.0, 1000.0, 2.0);
    process = AddProcess(ProcessType::HEAT_TRANSPORT, 3, {"TEMPERATURE1"}, {});
    process->numerics->supg = {1, 0, 0};
    AddMedium(1.0, 0.25);
    AddFluid().specific_heat_capacity = 4000.0;
    FiniteElement::CFiniteElementStd& e = MakeElement(process);
    Prepare(process);
    AtFirstPoint(e);
    const double v[3] = {1e-6, 0.0, 0.0};
    EXPECT_NEAR(e.CalcSUPGParameter(v, 0), Langevin(2.0) * 2.0 / 2e-6, 1e-9 * 1e6);
}

TEST_F(Supg, MassMatrixGainsTheStreamlineTermAndKeepsItsColumnSums)
{
    // Line of length L = 2, v = 0.5, Peclet number 10, content c = porosity
    // 0.25: M = c L / 6 (1 + delta_ij) + tau c v dN_i/dx L / 2, that is
    // -+ tau c v / 2 in rows 0 and 1. Each column still holds c L / 2.
    FiniteElement::CFiniteElementStd& e =
        Transport(MshElemType::LINE, kLine2, 10, {0.5, 0, 0}, {1, 0, 0});
    *e.mass = 0.0;
    e.CalcMass();
    const double c = 0.25;
    const double tau = Langevin(10.0) * 2.0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(
                trx::test::At(e.mass, i, j),
                c * 2.0 / 6.0 * (i == j ? 2.0 : 1.0) + (i == 0 ? -1.0 : 1.0) * tau * c * 0.25,
                1e-14);
    EXPECT_NE(trx::test::At(e.mass, 0, 1), trx::test::At(e.mass, 1, 0));
    for (int j = 0; j < 2; ++j)
        EXPECT_NEAR(trx::test::At(e.mass, 0, j) + trx::test::At(e.mass, 1, j), c, 1e-14);
}

TEST_F(Supg, AdvectionGainsTheOptimalUpwindDiffusion)
{
    // With the Langevin tau the streamline term of a line is the diffusion
    // k = (coth Pe - 1 / Pe) v L / 2 that makes 1-D steady advection-diffusion
    // nodally exact: A = v / 2 (-1, 1) in both rows + k / L (1, -1; -1, 1).
    FiniteElement::CFiniteElementStd& e =
        Transport(MshElemType::LINE, kLine2, 10, {0.5, 0, 0}, {1, 0, 0});
    e.CalcAdvection();
    const double k = Langevin(10.0) * 0.5 * 2.0 / 2.0;
    const double galerkin[2] = {-0.25, 0.25};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(trx::test::At(e.advection, i, j),
                        galerkin[j] + (i == j ? 1.0 : -1.0) * k / 2.0, 1e-14);
}

TEST_F(Supg, AFlowProcessRefusesTheOption)
{
    UseElement(MshElemType::LINE, kLine2, 10);
    process = AddProcess(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"}, {});
    process->numerics->supg = {1, 0, 0};
    const auto r = Capture([&] { FiniteElement::CFiniteElementStd e(process, 10, 1); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error: the numerics of the LIQUID_FLOW process ask for SUPG weighting ($ELE_SUPG), "
              "which only HEAT_TRANSPORT and MASS_TRANSPORT take\n");
}
}  // namespace
