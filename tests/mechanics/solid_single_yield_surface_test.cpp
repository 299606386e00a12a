// Single-yield-surface plasticity at a material point: the cap on the
// hydrostatic axis against its root solved by hand, the analytic local
// Jacobian and the consistent tangent against finite differences, elastic
// and switched-off points, hardening and the back tensor, the number of
// sub-increments, and the elimination with its singular case.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "mechanics/deformation_globals.h"
#include "mechanics/single_yield_surface.h"
#include "mechanics/solid_properties.h"
#include "tests/mechanics/material_point.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;
using trx::test::MaterialPoint;

// The model's 23 parameters: initial and final values of alpha, beta,
// delta, epsilon, kappa, gamma, m; psi1, psi2; the two hardening rates, the
// rotation rate and the target factor of the back tensor; three initial
// stresses.
struct Parameters
{
    double initial[7];
    double final[7];
    double psi1;
    double psi2;
    double hardening;
    double shape_hardening;
    double rotation;
    double target;
};

// E = 1e4, nu = 0.25 (K = 2e4/3).
std::string Block(const Parameters& c)
{
    std::string block =
        " $ELASTICITY\n  POISSION 0.25\n YOUNGS_MODULUS\n  1 1e4\n"
        " $PLASTICITY\n  SINGLE_YIELD_SURFACE\n";
    const auto line = [&](double v)
    {
        char text[40];
        std::snprintf(text, sizeof text, "  %.17g\n", v);
        block += text;
    };
    for (double v : c.initial)
        line(v);
    for (double v : c.final)
        line(v);
    for (double v :
         {c.psi1, c.psi2, c.hardening, c.shape_hardening, c.rotation, c.target, 0.0, 0.0, 0.0})
        line(v);
    return block;
}

// A point with the initial parameters in its record (as the stress
// initialisation leaves them) and a zero back tensor.
class YieldSurfacePointTest : public testing::Test
{
protected:
    void SetUp() override { plasticity_tolerance = 1e-10; }
    void TearDown() override
    {
        plasticity_tolerance = 0.0;
        excavation_assembly_mode = 0;
    }
    std::unique_ptr<MaterialPoint> Point(const Parameters& c, int dimension)
    {
        auto p = std::make_unique<MaterialPoint>(Block(c), dimension);
        for (int g = 0; g < p->record->GaussPointCount(); ++g)
            for (int q = 0; q < 7; ++q)
                (*p->record->yield_surface_parameters)(q, g) = c.initial[q];
        return p;
    }
};

int Integrate(MaterialPoint& p, std::vector<double>& stress, int update,
              Math_Group::Matrix& tangent, int solution_code = 101)
{
    const int result = p.solid->MatCalcStressWM(0, *p.record, p.elasticity, tangent, stress.data(),
                                                update, solution_code);
    if (update > 0)
        p.SetStress(stress);
    return result;
}

// The first n entries.
std::vector<double> Head(std::vector<double> v, int n)
{
    v.resize(static_cast<std::size_t>(n));
    return v;
}

std::vector<double> RecordParameters(const MaterialPoint& p)
{
    std::vector<double> k(7);
    for (int q = 0; q < 7; ++q)
        k[q] = (*p.record->yield_surface_parameters)(q, 0);
    return k;
}

// A cap without hardening: alpha = 0.5, beta = 0.1, epsilon = 0.001,
// kappa = 3, delta = gamma = m = 0. On the hydrostatic axis (II = 0) with
// I1 < 0: F = 0.5 |I1| + 0.1 I1 + 0.001 I1^2 - 3 = 0.001 I1^2 - 0.4 I1 - 3.
const Parameters kCap = {{0.5, 0.1, 0.0, 0.001, 3.0, 0.0, 0.0},
                         {0.5, 0.1, 0.0, 0.001, 3.0, 0.0, 0.0},
                         1.0,
                         0.0,
                         0.0,
                         0.0,
                         0.0,
                         0.0};

TEST_F(YieldSurfacePointTest, HydrostaticCompressionYieldsWhereTheCapFunctionVanishes)
{
    const double I1 = (0.4 - std::sqrt(0.16 + 4 * 0.001 * 3.0)) / (2 * 0.001);
    for (const int dimension : {2, 3})
    {
        SCOPED_TRACE(std::to_string(dimension) + "-D");
        auto p = Point(kCap, dimension);
        Math_Group::Matrix tangent(p->n, p->n);
        std::vector<double> strain(static_cast<std::size_t>(p->n), 0.0);
        strain[0] = strain[1] = strain[2] = -1e-5;  // 0.2 of mean stress per step
        int first_plastic = -1;
        for (int step = 0; step < 30; ++step)
        {
            const double mean_before = p->Stress()[0];
            std::vector<double> stress = p->ElasticIncrement(strain);
            const int result = Integrate(*p, stress, 1, tangent);
            EXPECT_NEAR(stress[0], stress[1], 1e-12);
            EXPECT_NEAR(stress[0], stress[2], 1e-12);
            EXPECT_EQ(stress[3], 0.0);
            if (result == 0)
            {
                EXPECT_EQ(first_plastic, -1) << step;
                EXPECT_GT(3 * stress[0], I1);
                EXPECT_NEAR(stress[0], mean_before - 0.2, 1e-12);
            }
            else
            {
                if (first_plastic < 0)
                    first_plastic = step;
                EXPECT_NEAR(3 * stress[0], I1, 1e-9 * std::fabs(I1)) << step;
            }
        }
        // The root lies at I1 = -7.364: the 13th step of 0.6 crosses it.
        EXPECT_EQ(first_plastic, 12);
    }
}

// A state away from every special point, every rate positive.
const Parameters kHardening = {{0.4, 0.05, 0.01, 0.002, 2.5, 0.3, 0.7},
                               {0.6, 0.08, 0.02, 0.003, 4.0, 0.5, 0.9},
                               1.3,
                               0.2,
                               2.0,
                               1.5,
                               3.0,
                               0.4};

SingleYieldSurfaceStep StepOf(const Parameters& c, int n, const Math_Group::Matrix& De)
{
    SingleYieldSurfaceStep step;
    step.n = n;
    const double stress[6] = {-3.0, -2.0, -4.5, 0.7, 0.3, -0.4};
    const double back[6] = {0.05, -0.02, -0.03, 0.01, 0.02, -0.015};
    const double increment[6] = {-0.2, 0.1, -0.3, 0.05, -0.04, 0.02};
    for (int i = 0; i < n; ++i)
    {
        step.stress[i] = stress[i];
        step.back[i] = back[i];
        step.increment[i] = increment[i];
    }
    for (int q = 0; q < 7; ++q)
    {
        step.parameters[q] = c.initial[q];
        step.final_parameters[q] = c.final[q];
    }
    step.elasticity = &De;
    step.psi1 = c.psi1;
    step.psi2 = c.psi2;
    step.hardening_rate = c.hardening;
    step.shape_hardening_rate = c.shape_hardening;
    step.rotation_rate = c.rotation;
    step.target_factor = c.target;
    return step;
}

// The local variables of an iterate near the step's start.
std::vector<double> IterateOf(const SingleYieldSurfaceStep& step)
{
    const int n = step.n;
    std::vector<double> x(static_cast<std::size_t>(yield_surface::LocalVariables(n)));
    for (int i = 0; i < n; ++i)
        x[i] = step.stress[i] + 0.8 * step.increment[i] + 0.01 * (i + 1);
    for (int k = 0; k < n - 1; ++k)
        x[yield_surface::BackOffset(n) + k] =
            1.1 * step.back[yield_surface::BackComponent(k)] + 0.001;
    for (int q = 0; q < 7; ++q)
        x[yield_surface::ParameterOffset(n) + q] =
            step.parameters[q] + 0.2 * (step.final_parameters[q] - step.parameters[q]);
    x[yield_surface::MultiplierIndex(n)] = 3e-5;
    return x;
}

TEST_F(YieldSurfacePointTest, LocalJacobianIsTheDerivativeOfTheResiduals)
{
    for (const int dimension : {2, 3})
    {
        SCOPED_TRACE(std::to_string(dimension) + "-D");
        auto p = Point(kHardening, dimension);
        const int n = p->n;
        const int m = yield_surface::LocalVariables(n);
        p->solid->SizePlasticityMatrices(dimension);
        const SingleYieldSurfaceStep step = StepOf(kHardening, n, p->elasticity);
        const std::vector<double> x = IterateOf(step);
        ASSERT_EQ(p->solid->SingleYieldSurfaceJacobian(step, x.data()), nullptr);
        const Math_Group::Matrix J = *p->solid->local_jacobian;
        // Central differences, column by column.
        Math_Group::Matrix fd(m, m);
        for (int j = 0; j < m; ++j)
        {
            const double h = 1e-6 * std::max(std::fabs(x[j]), 1e-2);
            std::vector<double> up = x;
            std::vector<double> down = x;
            up[j] += h;
            down[j] -= h;
            std::vector<double> r_up(static_cast<std::size_t>(m));
            std::vector<double> r_down(static_cast<std::size_t>(m));
            ASSERT_EQ(p->solid->SingleYieldSurfaceResiduals(step, up.data(), r_up.data()), nullptr);
            ASSERT_EQ(p->solid->SingleYieldSurfaceResiduals(step, down.data(), r_down.data()),
                      nullptr);
            for (int i = 0; i < m; ++i)
                fd(i, j) = (r_up[i] - r_down[i]) / (2 * h);
        }
        for (int i = 0; i < m; ++i)
        {
            double row = 0.0;
            for (int j = 0; j < m; ++j)
                row = std::max(row, std::fabs(fd(i, j)));
            for (int j = 0; j < m; ++j)
                EXPECT_NEAR(J(i, j), fd(i, j), 1e-6 * std::max(std::fabs(fd(i, j)), 1e-3 * row))
                    << "row " << i << ", column " << j;
        }
    }
}

TEST_F(YieldSurfacePointTest, BlocksOfTheJacobianFollowTheRates)
{
    // Without rotation the back-tensor rows are the identity and no other
    // row has back-tensor columns; without both hardening rates the stress
    // and yield rows have no parameter columns.
    Parameters c = kHardening;
    c.rotation = 0.0;
    c.shape_hardening = 0.0;
    auto p = Point(c, 2);
    p->solid->SizePlasticityMatrices(2);
    const int n = 4;
    const SingleYieldSurfaceStep step = StepOf(c, n, p->elasticity);
    ASSERT_EQ(p->solid->SingleYieldSurfaceJacobian(step, IterateOf(step).data()), nullptr);
    const Math_Group::Matrix& J = *p->solid->local_jacobian;
    const int back = yield_surface::BackOffset(n);
    const int parameters = yield_surface::ParameterOffset(n);
    const int yield = yield_surface::MultiplierIndex(n);
    for (int i = 0; i < yield_surface::LocalVariables(n); ++i)
    {
        const bool back_row = i >= back && i < parameters;
        for (int k = 0; k < n - 1; ++k)
            EXPECT_EQ(J(i, back + k), back_row && i == back + k ? 1.0 : 0.0) << i << ", " << k;
        if (back_row)
        {
            for (int j = 0; j < yield_surface::LocalVariables(n); ++j)
                EXPECT_EQ(J(i, j), j == i ? 1.0 : 0.0);
        }
        if (i < n || i == yield)
        {
            for (int q = 0; q < 7; ++q)
                EXPECT_EQ(J(i, parameters + q), 0.0) << i << ", " << q;
        }
    }
}

TEST_F(YieldSurfacePointTest, ConsistentTangentIsTheDerivativeOfTheStress)
{
    // A plastic step over several sub-increments with hardening and a
    // rotating back tensor; the assembly pass changes no state, so the
    // stress is a function of the strain increment. The chain takes the
    // Jacobian of the last local iteration, which a tight tolerance brings
    // to the solution.
    plasticity_tolerance = 1e-13;
    for (const int dimension : {2, 3})
    {
        SCOPED_TRACE(std::to_string(dimension) + "-D");
        auto p = Point(kHardening, dimension);
        const int n = p->n;
        p->SetStress(Head({-3.0, -2.0, -4.5, 0.7, 0.3, -0.4}, n));
        (*p->record->back_stress)(0, 0) = 0.05;
        (*p->record->back_stress)(1, 0) = -0.02;
        const std::vector<double> strain = Head({-2e-4, 1e-4, -3e-4, 2e-4, -1e-4, 5e-5}, n);
        Math_Group::Matrix tangent(n, n);
        std::vector<double> base = p->ElasticIncrement(strain);
        ASSERT_EQ(Integrate(*p, base, 0, tangent), 1);
        for (int j = 0; j < n; ++j)
        {
            const double h = 1e-8;
            std::vector<double> up = strain;
            std::vector<double> down = strain;
            up[j] += h;
            down[j] -= h;
            std::vector<double> s_up = p->ElasticIncrement(up);
            std::vector<double> s_down = p->ElasticIncrement(down);
            Math_Group::Matrix unused(n, n);
            Integrate(*p, s_up, 0, unused);
            Integrate(*p, s_down, 0, unused);
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(tangent(i, j), (s_up[i] - s_down[i]) / (2 * h), 1e-6 * 1.2e4)
                    << i << ", " << j;
        }
        // The update pass writes no tangent.
        tangent = 7.0;
        std::vector<double> stress = p->ElasticIncrement(strain);
        ASSERT_EQ(Integrate(*p, stress, 1, tangent), 1);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                EXPECT_EQ(tangent(i, j), 7.0);
    }
}

TEST_F(YieldSurfacePointTest, PointsInsideOrSwitchedOffKeepTheTrialAndTheirState)
{
    struct Case
    {
        const char* name;
        std::vector<double> increment;
        int solution_code;
        int excavation_mode;
    };
    const Case cases[] = {
        {"inside the surface", {-0.5, -0.3, -0.4, 0.1}, 101, 0},
        {"linear solution", {-20.0, 5.0, -30.0, 8.0}, 1, 0},
        {"excavation start-up", {-20.0, 5.0, -30.0, 8.0}, 101, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto p = Point(kHardening, 2);
        p->SetStress({-1.0, -1.0, -1.0, 0.0});
        (*p->record->back_stress)(0, 0) = 0.05;
        excavation_assembly_mode = c.excavation_mode;
        Math_Group::Matrix tangent(4, 4);
        tangent = 7.0;
        std::vector<double> stress = c.increment;
        EXPECT_EQ(Integrate(*p, stress, 0, tangent, c.solution_code), 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(stress[i], (i < 3 ? -1.0 : 0.0) + c.increment[i]);
        EXPECT_EQ(tangent(0, 0), 7.0);
        stress = c.increment;
        EXPECT_EQ(Integrate(*p, stress, 1, tangent, c.solution_code), 0);
        EXPECT_EQ(RecordParameters(*p),
                  std::vector<double>(kHardening.initial, kHardening.initial + 7));
        EXPECT_EQ((*p->record->back_stress)(0, 0), 0.05);
        EXPECT_EQ((*p->record->plastic_strain)(0), 0.0);
    }
    // The same large increment yields in a Newton solution.
    excavation_assembly_mode = 0;
    auto p = Point(kHardening, 2);
    Math_Group::Matrix tangent(4, 4);
    std::vector<double> stress = cases[1].increment;
    EXPECT_EQ(Integrate(*p, stress, 0, tangent), 1);
}

TEST_F(YieldSurfacePointTest, RatesOfZeroKeepTheParametersOrTheBackTensor)
{
    struct Case
    {
        const char* name;
        double hardening;
        double rotation;
    };
    const Case cases[] = {{"no hardening", 0.0, 3.0}, {"no rotation", 2.0, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Parameters parameters = kHardening;
        parameters.hardening = parameters.shape_hardening = c.hardening;
        parameters.rotation = c.rotation;
        auto p = Point(parameters, 2);
        p->SetStress({-3.0, -2.0, -4.5, 0.7});
        (*p->record->back_stress)(0, 0) = 0.05;
        (*p->record->back_stress)(2, 0) = 0.01;
        Math_Group::Matrix tangent(4, 4);
        std::vector<double> stress = p->ElasticIncrement({-2e-4, 1e-4, -3e-4, 2e-4});
        ASSERT_EQ(Integrate(*p, stress, 1, tangent), 1);
        EXPECT_GT((*p->record->plastic_strain)(0), 0.0);
        const std::vector<double> k = RecordParameters(*p);
        const bool back_kept = (*p->record->back_stress)(0, 0) == 0.05 &&
                               (*p->record->back_stress)(1, 0) == 0.0 &&
                               (*p->record->back_stress)(2, 0) == 0.01;
        EXPECT_EQ(back_kept, c.rotation == 0.0);
        for (int q = 0; q < 7; ++q)
        {
            const double moved = k[q] - kHardening.initial[q];
            if (c.hardening == 0.0)
                EXPECT_EQ(moved, 0.0) << q;
            else  // towards the final value
                EXPECT_GT(moved * (kHardening.final[q] - kHardening.initial[q]), 0.0) << q;
        }
    }
}

TEST(SingleYieldSurfaceSubIncrements, OneHundredPerRadianBetweenTheDeviators)
{
    // xi_old = (1, -1, 0, 0); u = (1, 1, -2, 0)/sqrt(3) is orthogonal to it
    // with the same norm: xi = cos(t) xi_old + sin(t) u turns by t.
    const double back[4] = {};
    const double old_stress[4] = {1.0, -1.0, 0.0, 0.0};
    const auto turned = [&](double t)
    {
        const double u[4] = {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), -2 / std::sqrt(3.0), 0.0};
        std::vector<double> s(4);
        for (int i = 0; i < 4; ++i)
            s[i] = 5.0 * (std::cos(t) * old_stress[i] + std::sin(t) * u[i]) - 2.0 * (i < 3);
        return SingleYieldSurfaceSubIncrements(old_stress, s.data(), back, 4);
    };
    EXPECT_EQ(turned(0.0), 4);
    EXPECT_EQ(turned(0.02), 4);
    EXPECT_EQ(turned(0.5 + 1e-9), 51);
    EXPECT_EQ(turned(M_PI), 315);
    const double hydrostatic[4] = {-3.0, -3.0, -3.0, 0.0};
    EXPECT_EQ(SingleYieldSurfaceSubIncrements(hydrostatic, old_stress, back, 4), 4);
    // All six components count in three dimensions: a turn into the xz
    // shear.
    const double back6[6] = {};
    const double xy[6] = {0, 0, 0, 1, 0, 0};
    const double xz[6] = {0, 0, 0, 0, 1, 0};
    EXPECT_EQ(SingleYieldSurfaceSubIncrements(xy, xz, back6, 6), 158);
}

TEST_F(YieldSurfacePointTest, ASingularLocalJacobianEndsTheRun)
{
    // Without stiffness and hardening the multiplier has no column.
    Parameters c = kCap;
    auto p = Point(c, 2);
    p->elasticity = 0.0;
    Math_Group::Matrix tangent(4, 4);
    std::vector<double> stress = {-10.0, -10.0, -10.0, 0.0};
    const auto r = Capture([&] { Integrate(*p, stress, 0, tangent); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error in CSolidProperties::MatCalcStressWM: the local Jacobian is singular at "
              "Gauss point 0 of the solid of material group 0\n");
}

TEST(LUDecompose, SolvesWithRowExchangesAndRefusesASingularMatrix)
{
    // A x = b with x = (1, -2, 3); the first pivot sits in the last row.
    Math_Group::Matrix A(3, 3);
    const double entries[9] = {0.0, 2.0, 1.0, 1e-3, 1.0, 4.0, 5.0, -1.0, 2.0};
    for (int k = 0; k < 9; ++k)
        A(k / 3, k % 3) = entries[k];
    double b[3] = {-1.0, 10.001, 13.0};
    int index[3];
    double scale[3];
    ASSERT_TRUE(CSolidProperties::LUDecompose(3, A, index, scale));
    double x[3];
    CSolidProperties::LUSolve(3, A, b, index, x);
    EXPECT_NEAR(x[0], 1.0, 1e-13);
    EXPECT_NEAR(x[1], -2.0, 1e-13);
    EXPECT_NEAR(x[2], 3.0, 1e-13);
    // Row 2 = row 0 + row 1.
    const double singular[9] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 5.0, 7.0, 9.0};
    for (int k = 0; k < 9; ++k)
        A(k / 3, k % 3) = singular[k];
    EXPECT_FALSE(CSolidProperties::LUDecompose(3, A, index, scale));
    A = 0.0;
    EXPECT_FALSE(CSolidProperties::LUDecompose(3, A, index, scale));
}
}  // namespace
