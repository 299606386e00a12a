// Flux-corrected transport of a transport process (FEM-FCT with Zalesak's
// limiter), the second assembly of an iteration with $FEM_FCT. The elements
// of that pass leave the low-order operator L + A + S in the global matrix,
// M_L / dt times the old level in the right-hand side, the lumped mass M_L
// and the consistent mass pairs m_ij in the process's work objects, while
// the new level holds the high-order (Galerkin) solution of the first pass.
// FCTAssembly turns the mass pairs into antidiffusive fluxes, makes the
// operator a discrete-upwind one by artificial diffusion, forms the theta
// scheme with the lumped mass and adds the limited fluxes.
//
// The fluxes are kept antisymmetric: F(k, e) is the flux into node k from
// node e and F(e, k) = -F(k, e), for every pair, whether the pair needed
// artificial diffusion or not. The correction is conservative: every flux
// leaves one node and enters the other with the same limiter factor.

#include <algorithm>
#include <vector>

#include "base/fatal_error.h"
#include "control/numerics.h"
#include "control/time_discretization.h"
#include "math/dense_matrix.h"
#include "math/eqs_record.h"
#include "math/matrix_interface.h"
#include "math/numeric_helpers.h"
#include "math/sparse_matrix_dok.h"
#include "mesh/fem_mesh.h"
#include "process/boundary_condition.h"
#include "process/process.h"

namespace
{
constexpr const char* kWhere = "CQVProcess::FCTAssembly";

// The prelimiter of a pair's flux f against -delta d (delta the difference
// of the new level across the pair, d its artificial diffusion).
double Prelimit(unsigned code, double f, double delta, double d)
{
    switch (code)
    {
        case 0:
            return -delta * f > 0.0 ? 0.0 : f;
        case 1:
            return MinModLimiter(f, -delta * d);
        case 2:
            return SuperbeeLimiter(f, -delta * d);
        default:
            return f;
    }
}
}  // namespace

double CQVProcess::FCTStepSize() const
{
    const double dt = StepSize();
    if (!(dt > 0.0))
        trx::FatalError("Error: ", kWhere, ": the flux-corrected transport ($FEM_FCT) of the ",
                        TypeName(), " process needs a positive time step, not ", dt, "\n");
    return dt;
}

void CQVProcess::FCTAssembly()
{
    if (!fct_antidiffusive_fluxes || !fct_lumped_mass || !fct_limiter_plus || !fct_limiter_minus ||
        mesh == nullptr || eqs == nullptr || numerics == nullptr)
        trx::FatalError("Error: ", kWhere, ": the ", TypeName(),
                        " process has no flux-corrected transport data ($FEM_FCT)\n");
    if (numerics->nonlinear_iteration_type == NonlinearIterationType::NEWTON ||
        numerics->nonlinear_iteration_type == NonlinearIterationType::JFNK)
        trx::FatalError("Error: ", kWhere, ": the flux-corrected transport ($FEM_FCT) of the ",
                        TypeName(),
                        " process solves for the values, not for Newton increments: "
                        "use a PICARD iteration ($NON_LINEAR_ITERATIONS)\n");
    const double dt = FCTStepSize();
    const double theta = numerics->linear_time_weighting;
    Math_Group::SparseMatrixDOK& F = *fct_antidiffusive_fluxes;
    const int n = F.rows;
    const double* ml = fct_lumped_mass->EntryAddress(0);
    const double* u0 = NodeValueArray(0);
    const double* u1 = NodeValueArray(1);
    if (u0 == nullptr || u1 == nullptr || n > static_cast<int>(mesh->nodes.size()))
        trx::FatalError("Error: ", kWhere, ": the ", TypeName(),
                        " process has no node values of its unknown\n");
    std::vector<double>& b = eqs->b;
    // The row of each node in the system's order.
    const int shift = dof_shift[deformation_dimension];
    std::vector<int> row(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        row[static_cast<std::size_t>(k)] =
            static_cast<int>(eqs->Row(mesh->nodes[static_cast<std::size_t>(k)]->eqs_index + shift));
    const auto r = [&row](int k) { return row[static_cast<std::size_t>(k)]; };

    std::vector<char> dirichlet(static_cast<std::size_t>(n), 0);
    for (const CBCNodeRecord* record : bc_node_records)
        if (record != nullptr && record->geo_node_number >= 0 && record->geo_node_number < n)
            dirichlet[static_cast<std::size_t>(record->geo_node_number)] = 1;

    // Raw antidiffusive fluxes of the mass pairs.
    for (int j = 0; j < n; ++j)
        for (auto& [i, f] : F.row_maps[static_cast<std::size_t>(j)])
        {
            if (i < j)
                continue;
            if (i == j)
            {
                f = 0.0;
                continue;
            }
            const double g = ((u1[j] - u1[i]) - (u0[j] - u0[i])) / dt;
            f *= g;
            F(i, j) = -f;
        }

    // Artificial diffusion d = min(0, -K(k, v), -K(v, k)) of every pair with
    // a positive off-diagonal entry; its flux joins the pair's flux.
    for (int k = 0; k < n; ++k)
        for (auto& [v, f] : F.row_maps[static_cast<std::size_t>(k)])
        {
            if (v <= k)
                continue;
            const double a = MXGet(r(k), r(v));
            const double c = MXGet(r(v), r(k));
            if (a == 0.0 && c == 0.0)
                continue;
            const double d = FCTDiffusionCoefficient(a, c);
            if (d == 0.0)
                continue;
            f -= (1.0 - theta) * d * (u0[k] - u0[v]) + theta * d * (u1[k] - u1[v]);
            f = Prelimit(numerics->fct_prelimiter, f, u1[k] - u1[v], d);
            F(v, k) = -f;
            MXInc(r(k), r(v), d);
            MXInc(r(v), r(k), d);
            MXInc(r(k), r(k), -d);
            MXInc(r(v), r(v), -d);
        }

    // The old level's share of the low-order operator.
    Math_Group::Matrix& plus = *fct_limiter_plus;
    Math_Group::Matrix& minus = *fct_limiter_minus;
    plus = 0.0;
    minus = 0.0;
    if (1.0 - theta > 0.0)
    {
        const std::size_t dimension = static_cast<std::size_t>(MXCurrentMatrix->dimension);
        std::vector<double> x(dimension, 0.0), y(dimension, 0.0);
        for (int k = 0; k < n; ++k)
        {
            plus(k) = u0[k];
            x[static_cast<std::size_t>(r(k))] = u0[k];
        }
        MXMatVek(x.data(), y.data());
        for (int k = 0; k < n; ++k)
        {
            minus(k) = y[static_cast<std::size_t>(r(k))];
            b[static_cast<std::size_t>(r(k))] -= (1.0 - theta) * minus(k);
        }
    }
    // theta K: the operator's entries are those of the element pairs (the
    // pattern of F) and the diagonal; every other entry is 0 already.
    if (theta != 1.0)
        for (int k = 0; k < n; ++k)
        {
            const auto scale = [&](int column)
            {
                if (theta == 0.0)
                    MXSet(r(k), r(column), 0.0);
                else
                    MXMul(r(k), r(column), theta);
            };
            scale(k);
            for (const auto& [e, f] : F.row_maps[static_cast<std::size_t>(k)])
                if (e != k)
                    scale(e);
        }
    for (int k = 0; k < n; ++k)
        MXInc(r(k), r(k), ml[k] / dt);

    // Zalesak's limiter: R+ and R- of each node from the sums of its
    // incoming and outgoing fluxes and the room to its neighbours' extremes.
    plus = 0.0;
    minus = 0.0;
    for (int k = 0; k < n; ++k)
    {
        double p_plus = 0.0, p_minus = 0.0, q_plus = 0.0, q_minus = 0.0;
        for (const auto& [e, f] : F.row_maps[static_cast<std::size_t>(k)])
        {
            if (e == k)
                continue;
            p_plus += std::max(0.0, f);
            p_minus += std::min(0.0, f);
            const double delta = u1[e] - u1[k];
            q_plus = std::max(q_plus, delta);
            q_minus = std::min(q_minus, delta);
        }
        plus(k) = p_plus != 0.0 ? std::min(1.0, ml[k] * q_plus / (p_plus * dt)) : 0.0;
        minus(k) = p_minus != 0.0 ? std::min(1.0, ml[k] * q_minus / (p_minus * dt)) : 0.0;
    }
    for (int k = 0; k < n; ++k)
        if (dirichlet[static_cast<std::size_t>(k)])
        {
            plus(k) = 1.0;
            minus(k) = 1.0;
        }

    // The limited fluxes into the right-hand side.
    const double fixed = numerics->fct_constant;
    for (int k = 0; k < n; ++k)
    {
        double sum = 0.0;
        for (const auto& [e, f] : F.row_maps[static_cast<std::size_t>(k)])
        {
            if (e == k)
                continue;
            double alpha = f > 0.0 ? std::min(plus(k), minus(e)) : std::min(plus(e), minus(k));
            if (fixed >= 0.0)
                alpha = fixed;
            sum += alpha * f;
        }
        b[static_cast<std::size_t>(r(k))] += sum;
    }
}
