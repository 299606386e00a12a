// The Newton derivatives of Richards flow against a difference quotient of
// the element's own residual: the Laplace term L(p) p minus the buoyancy of
// the right-hand side, both with the relative permeability of the pressure.
// What the derivatives add to the matrix is that quotient less L(p), for a
// vertical element with buoyancy and for a horizontal one without; nothing
// at saturated points; in proportion to the flow system's weight of the new
// level (0 counting as 1).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "tests/fem/element_std_test_support.h"

namespace
{
using Pressures = std::array<double, 2>;
using Matrix2 = std::array<std::array<double, 2>, 2>;

class NumericalDerivatives : public trx::test::ElementModel
{
protected:
    // A RICHARDS_FLOW line of 1 m (vertical: code 12, along z; horizontal:
    // code 10) with van Genuchten retention and Mualem relative permeability
    // (entry pressure 1e4 Pa, m = 0.5, residual saturation 0.1).
    FiniteElement::CFiniteElementStd& Column(int code)
    {
        const std::vector<trx::test::Xyz> nodes =
            code == 12 ? std::vector<trx::test::Xyz>{{0, 0, 0}, {0, 0, 1}}
                       : std::vector<trx::test::Xyz>{{0, 0, 0}, {1, 0, 0}};
        UseElement(MshElemType::LINE, nodes, code);
        process =
            AddProcess(ProcessType::RICHARDS_FLOW, 14, {"PRESSURE1"},
                       {"SATURATION1", "SATURATION1", "VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"});
        process->numerics->nonlinear_iteration_type = NonlinearIterationType::NEWTON;
        CMediumProperties& m = AddMedium(1e-12, 0.4, 0.0);
        m.geo_dimension = 1;
        m.capillary_pressure_model = 4;
        m.capillary_pressure_values = {1e4, 0.1, 1.0, 0.5, 1e9};
        m.permeability_saturation_model[0] = 4;
        m.residual_saturation[0] = 0.1;
        m.saturation_exponent[0] = 0.5;
        AddFluid(1000.0, 1e-3);
        eqs = AddEquationSystem(process);
        return MakeElement(process);
    }
    void SetPressures(const Pressures& p)
    {
        const int slot = process->FindNodeValueSlot("PRESSURE1", false);
        for (int k = 0; k < 2; ++k)
        {
            process->SetNodeValueAt(k, slot, p[k]);
            process->SetNodeValueAt(k, slot + 1, p[k]);
        }
        Prepare(process);
    }
    // The local matrix `m` of the element after `compute` at p (m zeroed
    // first).
    template <class Compute>
    Matrix2 After(const Pressures& p, Math_Group::Matrix* FiniteElement::CFiniteElementStd::*m,
                  Compute compute)
    {
        SetPressures(p);
        FiniteElement::CFiniteElementStd& e = *process->element_object;
        *(e.*m) = 0.0;
        compute(e);
        Matrix2 out{};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                out[i][j] = trx::test::At(e.*m, i, j);
        return out;
    }
    // L(p) of the element.
    Matrix2 Laplace(const Pressures& p)
    {
        return After(p, &FiniteElement::CFiniteElementStd::laplace,
                     [](FiniteElement::CFiniteElementStd& e) { e.CalcLaplace(); });
    }
    // L(p) p minus the buoyancy right-hand side at p.
    Pressures Residual(const Pressures& p)
    {
        const Matrix2 l = Laplace(p);
        eqs->b.assign(2, 0.0);
        process->element_object->AssembleGravityRHS();
        Pressures r{};
        for (int i = 0; i < 2; ++i)
            r[i] = l[i][0] * p[0] + l[i][1] * p[1] - eqs->b[static_cast<std::size_t>(i)];
        return r;
    }
    // What NumericalDerivativesRichards adds to a zero matrix at p.
    Matrix2 Added(const Pressures& p)
    {
        return After(p, &FiniteElement::CFiniteElementStd::stiffness,
                     [](FiniteElement::CFiniteElementStd& e) { e.NumericalDerivativesRichards(); });
    }
    // The derivative of the residual less L(p), by central differences.
    Matrix2 Expected(const Pressures& p)
    {
        const Matrix2 l = Laplace(p);
        Matrix2 d{};
        const double h = 0.5;
        for (int j = 0; j < 2; ++j)
        {
            Pressures up = p, down = p;
            up[j] += h;
            down[j] -= h;
            const Pressures ru = Residual(up), rd = Residual(down);
            for (int i = 0; i < 2; ++i)
                d[i][j] = (ru[i] - rd[i]) / (2.0 * h) - l[i][j];
        }
        return d;
    }
    CQVProcess* process = nullptr;
    EQSRecord* eqs = nullptr;
};

TEST_F(NumericalDerivatives, AddTheDerivativeOfTheFluxThroughTheRelativePermeability)
{
    struct Case
    {
        const char* name;
        int code;
        Pressures p;
    };
    const Case cases[] = {
        {"vertical, wetter on top", 12, {-8000.0, -5000.0}},
        {"vertical, uniform: buoyancy alone", 12, {-6000.0, -6000.0}},
        {"horizontal", 10, {-8000.0, -5000.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Column(c.code);
        const Matrix2 expected = Expected(c.p);
        const Matrix2 added = Added(c.p);
        double scale = 0.0;
        for (const auto& row : expected)
            for (double x : row)
                scale = std::max(scale, std::fabs(x));
        EXPECT_GT(scale, 0.0);
        // The forward differences over 1.5e-8 Pa carry about 4 digits.
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                EXPECT_NEAR(added[i][j], expected[i][j], 1e-3 * scale) << i << "," << j;
        PCSDestroyAll();
    }
}

TEST_F(NumericalDerivatives, NothingWithoutAPressureGradientOrAtSaturatedPoints)
{
    // Horizontal and uniform: no driving force; vertical and saturated: the
    // relative permeability is flat.
    Column(10);
    for (const auto& row : Added({-6000.0, -6000.0}))
        for (double x : row)
            EXPECT_EQ(x, 0.0);
    PCSDestroyAll();
    Column(12);
    for (const auto& row : Added({1000.0, 500.0}))
        for (double x : row)
            EXPECT_EQ(x, 0.0);
}

TEST_F(NumericalDerivatives, WeightedLikeTheNewLevelOfTheFlowSystem)
{
    Column(12);
    const Pressures p = {-8000.0, -5000.0};
    const Matrix2 full = Added(p);
    struct Case
    {
        double relaxation;
        double factor;
    };
    for (const Case c : {Case{0.0, 1.0}, Case{0.5, 0.5}, Case{1.0, 1.0}})
    {
        SCOPED_TRACE(c.relaxation);
        process->numerics->nonlinear_relaxation = c.relaxation;
        const Matrix2 a = Added(p);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                EXPECT_NEAR(a[i][j], c.factor * full[i][j], 1e-12 * std::fabs(full[i][j]));
    }
}
}  // namespace
