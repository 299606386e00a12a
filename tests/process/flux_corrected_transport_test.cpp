// The flux-corrected assembly of a transport process on five nodes of unit
// line elements, assembled here as the elements of the pass leave it:
// advection v = 1 with the diffusion 0.1 (elements 0 to 2: their upwind
// entries are positive and get artificial diffusion) and 1 (element 3: none
// needed), the consistent mass pairs, the lumped mass and M_L / dt u_old.
// The new level holds the Galerkin solution of the step from a step profile.
// Checked: the fixed factor 1 gives the Galerkin solution back exactly (the
// fluxes are the whole difference between the schemes), the factor 0 the
// bounded low-order one, the limiter a bounded solution with a conservative
// correction; the operator of theta 1 and 0; flat neighbours; the refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "math/dense_matrix.h"
#include "math/sparse_matrix_dok.h"
#include "tests/process/step_fixture.h"

namespace
{
using trx::test::Capture;
using trx::test::StepProcess;

constexpr int kNodes = 5;
constexpr double kDt = 0.5;
using Dense = std::vector<std::vector<double>>;
using Vector = std::vector<double>;

// Element diffusion: elements 0 to 2 advection-dominated, element 3 not.
constexpr std::array<double, kNodes - 1> kDiffusion = {0.1, 0.1, 0.1, 1.0};
const Vector kOld = {1.0, 1.0, 0.0, 0.0, 0.0};

// Gaussian elimination with partial pivoting.
Vector Solve(Dense a, Vector b)
{
    const std::size_t n = b.size();
    for (std::size_t c = 0; c < n; ++c)
    {
        std::size_t p = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c]))
                p = r;
        std::swap(a[c], a[p]);
        std::swap(b[c], b[p]);
        for (std::size_t r = c + 1; r < n; ++r)
        {
            const double f = a[r][c] / a[c][c];
            for (std::size_t k = c; k < n; ++k)
                a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    Vector x(n);
    for (std::size_t i = n; i-- > 0;)
    {
        double s = b[i];
        for (std::size_t k = i + 1; k < n; ++k)
            s -= a[i][k] * x[k];
        x[i] = s / a[i][i];
    }
    return x;
}

Vector Times(const Dense& a, const Vector& u)
{
    Vector r(u.size(), 0.0);
    for (std::size_t i = 0; i < u.size(); ++i)
        for (std::size_t j = 0; j < u.size(); ++j)
            r[i] += a[i][j] * u[j];
    return r;
}

// Operator K = A + L and consistent mass M of the line.
void LineMatrices(Dense& k, Dense& m)
{
    k.assign(kNodes, Vector(kNodes, 0.0));
    m.assign(kNodes, Vector(kNodes, 0.0));
    for (int e = 0; e + 1 < kNodes; ++e)
    {
        const int n[2] = {e, e + 1};
        const double d = kDiffusion[static_cast<std::size_t>(e)];
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
            {
                k[n[a]][n[b]] += 0.5 * (b == 0 ? -1.0 : 1.0) + d * (a == b ? 1.0 : -1.0);
                m[n[a]][n[b]] += (a == b ? 2.0 : 1.0) / 6.0;
            }
    }
}

class FluxCorrection : public trx::test::StepFixture
{
protected:
    // The pass of one step with time weighting theta, the fixed correction
    // factor (negative: the limiter) and no prelimiting; the new level is
    // the Galerkin solution, or `flat` everywhere when given.
    StepProcess& Pass(double theta, double factor, const double* flat = nullptr)
    {
        StepProcess& p = MakeProcess(ProcessType::MASS_TRANSPORT, {"Tracer"}, kNodes);
        numerics_->linear_time_weighting = theta;
        numerics_->fct_constant = factor;
        numerics_->fct_prelimiter = 3;
        p.fct_antidiffusive_fluxes = std::make_unique<Math_Group::SparseMatrixDOK>(kNodes, kNodes);
        p.fct_lumped_mass = std::make_unique<Math_Group::Matrix>(kNodes, 1);
        p.fct_limiter_plus = std::make_unique<Math_Group::Matrix>(kNodes, 1);
        p.fct_limiter_minus = std::make_unique<Math_Group::Matrix>(kNodes, 1);
        time_->step_size = kDt;
        LineMatrices(k_, m_);
        Dense high(kNodes, Vector(kNodes)), old(kNodes, Vector(kNodes));
        for (int i = 0; i < kNodes; ++i)
            for (int j = 0; j < kNodes; ++j)
            {
                high[i][j] = m_[i][j] / kDt + theta * k_[i][j];
                old[i][j] = m_[i][j] / kDt - (1.0 - theta) * k_[i][j];
            }
        galerkin_ = Solve(high, Times(old, kOld));
        EQSRecord::Reset(p.eqs);
        for (int i = 0; i < kNodes; ++i)
        {
            lumped_[i] = std::accumulate(m_[i].begin(), m_[i].end(), 0.0);
            (*p.fct_lumped_mass)(i) = lumped_[i];
            p.eqs->b[static_cast<std::size_t>(i)] = lumped_[i] / kDt * kOld[i];
            p.SetNodeValueAt(i, 0, kOld[i]);
            p.SetNodeValueAt(i, 1, flat != nullptr ? *flat : galerkin_[i]);
            for (int j = 0; j < kNodes; ++j)
            {
                if (k_[i][j] != 0.0)
                    MXInc(i, j, k_[i][j]);
                if (j != i && m_[i][j] != 0.0)
                    (*p.fct_antidiffusive_fluxes)(i, j) += m_[i][j];
            }
        }
        return p;
    }
    // The system the pass leaves, and its solution.
    Dense Matrix() const
    {
        Dense a(kNodes, Vector(kNodes));
        for (int i = 0; i < kNodes; ++i)
            for (int j = 0; j < kNodes; ++j)
                a[i][j] = MXGet(i, j);
        return a;
    }
    Vector Solution(const StepProcess& p) const
    {
        return Solve(Matrix(), Vector(p.eqs->b.begin(), p.eqs->b.begin() + kNodes));
    }
    Dense k_, m_;
    Vector galerkin_;
    double lumped_[kNodes] = {};
};

TEST_F(FluxCorrection, TheFullFluxesGiveTheGalerkinSolutionBack)
{
    for (double theta : {1.0, 0.5})
    {
        SCOPED_TRACE(theta);
        StepProcess& p = Pass(theta, 1.0);
        p.FCTAssembly();
        const Vector u = Solution(p);
        // The Galerkin step overshoots: the case needs the correction.
        EXPECT_GT(*std::max_element(galerkin_.begin(), galerkin_.end()), 1.0 + 1e-2);
        for (int i = 0; i < kNodes; ++i)
            EXPECT_NEAR(u[i], galerkin_[i], 1e-12) << i;
        TearDown();
    }
}

TEST_F(FluxCorrection, WithoutFluxesTheLowOrderStepIsBoundedAndTheLimitedOneToo)
{
    for (double theta : {1.0, 0.5})
    {
        SCOPED_TRACE(theta);
        StepProcess& low = Pass(theta, 0.0);
        low.FCTAssembly();
        const Vector b_low(low.eqs->b.begin(), low.eqs->b.begin() + kNodes);
        const Vector u_low = Solution(low);
        TearDown();

        StepProcess& limited = Pass(theta, -1.0);
        limited.FCTAssembly();
        const Vector u = Solution(limited);
        double added = 0.0;
        for (int i = 0; i < kNodes; ++i)
        {
            EXPECT_GE(u_low[i], -1e-15) << i;
            EXPECT_LE(u_low[i], 1.0 + 1e-15) << i;
            EXPECT_GE(u[i], -1e-15) << i;
            EXPECT_LE(u[i], 1.0 + 1e-15) << i;
            added += limited.eqs->b[static_cast<std::size_t>(i)] - b_low[i];
        }
        // Every flux leaves one node and enters the other.
        EXPECT_NEAR(added, 0.0, 1e-15);
        // The limited step lies no farther from the Galerkin one, and in the
        // implicit step nearer: some correction is taken.
        double low_distance = 0.0, limited_distance = 0.0;
        for (int i = 0; i < kNodes; ++i)
        {
            low_distance += std::fabs(u_low[i] - galerkin_[i]);
            limited_distance += std::fabs(u[i] - galerkin_[i]);
        }
        EXPECT_LE(limited_distance, low_distance + 1e-15);
        if (theta == 1.0)
        {
            EXPECT_LT(limited_distance, low_distance - 1e-3);
        }
        TearDown();
    }
}

TEST_F(FluxCorrection, OperatorOfTheImplicitAndTheExplicitStep)
{
    // theta 1: K + D + M_L / dt, D = -0.4 on the pairs of elements 0 to 2
    // (entries 0.5 - 0.1 upwind), none on element 3 (0.5 - 1 < 0); the right
    // hand side keeps M_L / dt u_old. theta 0: M_L / dt on the diagonal only,
    // and the right-hand side loses (K + D) u_old.
    Dense d(kNodes, Vector(kNodes, 0.0));
    for (int e = 0; e < 3; ++e)
    {
        d[e][e + 1] = d[e + 1][e] = -0.4;
        d[e][e] += 0.4;
        d[e + 1][e + 1] += 0.4;
    }
    StepProcess& implicit = Pass(1.0, 0.0);
    implicit.FCTAssembly();
    const Dense a = Matrix();
    for (int i = 0; i < kNodes; ++i)
    {
        for (int j = 0; j < kNodes; ++j)
            EXPECT_NEAR(a[i][j], k_[i][j] + d[i][j] + (i == j ? lumped_[i] / kDt : 0.0), 1e-14)
                << i << "," << j;
        EXPECT_NEAR(implicit.eqs->b[static_cast<std::size_t>(i)], lumped_[i] / kDt * kOld[i],
                    1e-14);
    }
    TearDown();

    StepProcess& explicit_step = Pass(0.0, 0.0);
    explicit_step.FCTAssembly();
    const Dense e = Matrix();
    Dense kd = k_;
    for (int i = 0; i < kNodes; ++i)
        for (int j = 0; j < kNodes; ++j)
            kd[i][j] += d[i][j];
    const Vector old_flow = Times(kd, kOld);
    for (int i = 0; i < kNodes; ++i)
    {
        for (int j = 0; j < kNodes; ++j)
            EXPECT_EQ(e[i][j], i == j ? lumped_[i] / kDt : 0.0) << i << "," << j;
        EXPECT_NEAR(explicit_step.eqs->b[static_cast<std::size_t>(i)],
                    lumped_[i] / kDt * kOld[i] - old_flow[i], 1e-14);
    }
}

TEST_F(FluxCorrection, FlatNeighboursGetNoCorrectionExceptAtDirichletNodes)
{
    const double flat = 0.5;
    StepProcess& p = Pass(1.0, -1.0, &flat);
    AddRecord(Condition(PrimaryVariable::INVALID_PRIMARY_VARIABLE), 0, 1.0);
    p.FCTAssembly();
    for (int i = 0; i < kNodes; ++i)
    {
        EXPECT_EQ((*p.fct_limiter_plus)(i), i == 0 ? 1.0 : 0.0) << i;
        EXPECT_EQ((*p.fct_limiter_minus)(i), i == 0 ? 1.0 : 0.0) << i;
    }
}

TEST_F(FluxCorrection, AStepSizeThatIsNotPositiveANewtonIterationAndMissingDataEndTheRun)
{
    StepProcess& p = Pass(1.0, -1.0);
    time_->step_size = 0.0;
    auto r = Capture([&] { p.FCTAssembly(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error: CQVProcess::FCTAssembly: the flux-corrected transport ($FEM_FCT) of the "
              "MASS_TRANSPORT process needs a positive time step, not 0\n");

    time_->step_size = kDt;
    numerics_->nonlinear_iteration_type = NonlinearIterationType::NEWTON;
    r = Capture([&] { p.FCTAssembly(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("use a PICARD iteration"), std::string::npos) << r.out;

    numerics_->nonlinear_iteration_type = NonlinearIterationType::PICARD;
    p.fct_lumped_mass.reset();
    r = Capture([&] { p.FCTAssembly(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error: CQVProcess::FCTAssembly: the MASS_TRANSPORT process has no flux-corrected "
              "transport data ($FEM_FCT)\n");
}
}  // namespace
