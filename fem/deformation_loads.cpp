// Loads of the deformation element: the density of the solid-fluid mixture,
// the mass matrix, the displacement-pressure coupling matrices at the Gauss
// points, and the element right-hand side with the pore-pressure coupling
// (Bishop's parameter, the initial pressures of $NEGLECT_H_INI_EFFECT 2),
// excavated regions and the inertia of a dynamic element, into the global
// right-hand side.

#include <algorithm>
#include <cmath>

#include "fem/deformation_element.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "math/dense_matrix.h"
#include "mechanics/deformation_globals.h"
#include "mechanics/solid_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "process/process.h"

namespace FiniteElement
{
namespace
{
// The effective saturation (S(-x) - S_r) / (S_max - S_r) of the medium.
double EffectiveSaturation(CMediumProperties& medium, double x)
{
    // x is a pore pressure while the medium's function takes a capillary pressure, hence the
    // change of sign. With S_r = 0.2, S_max = 1.0 and S = 0.6 the result is 0.5. The two limits
    // must differ, as their difference is the divisor.
    const double residual = medium.residual_saturation[0];
    const double maximum = medium.maximum_saturation[0];
    return (medium.SaturationCapillaryPressureFunction(-x) - residual) / (maximum - residual);
}
}  // namespace

// Adds the phases by their share of the volume: (1 - n) rho_s + S n rho_l, and (1 - S) n rho_g for
// flow kind 2. With rho_s = 2600, n = 0.25, S = 0.8 and rho_l = 1000 the first two give 1950 + 200
// = 2150. A solid density of zero or less makes the whole result 0, the fluid share included.
double CFiniteElementVec::MixtureDensity()
{
    const double rho_s = solid->Density(0.0);
    if (!has_flow)
        return rho_s > 0.0 ? rho_s : 0.0;
    if (rho_s <= 0.0)
        return 0.0;
    const double rho_l = fluid != nullptr ? fluid->Density() : 0.0;
    const double n = medium->PorosityOfElement(this);
    double S = 1.0;
    // Uses the linear shape values now in shape, so EvaluateShapeFunctions(1) must have run at
    // this Gauss point. Other flow kinds count as fully saturated.
    if (flow_kind == 1 || flow_kind == 2)
        S = InterpolateNodalValues(saturation_new, 1);
    double rho = std::fabs(rho_s) * (1.0 - n) + S * n * rho_l;
    if (flow_kind == 2)
        rho += (gas != nullptr ? gas->Density() : 0.0) * (1.0 - S) * n;
    return rho;
}

// Integrates N_a rho N_b over the quadratic nodes. The matrix has no component index:
// AssembleGlobalRHS applies the same one to each displacement component. It is cleared first, so a
// repeated call replaces the old values.
void CFiniteElementVec::AssembleMassMatrix()
{
    const int n = node_count_hq;
    double* M = mass->EntryAddress(0);
    std::fill(M, M + n * n, 0.0);
    for (int g = 0; g < gauss_point_count; ++g)
    {
        int i = 0, j = 0, k = 0;
        const double w = GetGaussData(g, i, j, k);
        // GetGaussData must set the point before this. The quadratic values form the products
        // below; the linear ones serve the saturation that MixtureDensity interpolates.
        EvaluateShapeFunctions(2);
        EvaluateShapeFunctions(1);
        const double rho_w = MixtureDensity() * w;
        for (int a = 0; a < n; ++a)
            for (int b = 0; b <= a; ++b)
                M[a * n + b] += shape_hq[a] * rho_w * shape_hq[b];
    }
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < a; ++b)
            M[b * n + a] = M[a * n + b];
}

// Adds one Gauss point to the coupling matrices, with displacement unknowns as rows and
// corner-node pressures as columns. The terms accumulate, so the matrices must be cleared before
// the first point, and shape, dshape_hq and, in an axisymmetric model, shape_hq and radius must
// belong to the current point.
void CFiniteElementVec::AddCouplingTerms(double w)
{
    const int n = node_count_hq;
    const int m = node_count;
    const int d = problem_dimension;
    const double f = load_factor * w;
    double S = 0.0;
    double S_J = 0.0;
    if (coupling_saturation != nullptr || coupling_jacobi != nullptr)
    {
        const double p = InterpolateNodalValues(pressure1_new, 1);
        S = medium->SaturationCapillaryPressureFunction(p);
        if (coupling_jacobi != nullptr)
            S_J = S - p * medium->PressureSaturationDependency(S, true);
    }
    double* C = coupling->EntryAddress(0);
    double* C_S = coupling_saturation != nullptr ? coupling_saturation->EntryAddress(0) : nullptr;
    double* C_J = coupling_jacobi != nullptr ? coupling_jacobi->EntryAddress(0) : nullptr;
    for (int k = 0; k < d; ++k)
        for (int i = 0; i < n; ++i)
        {
            // The share of node i's displacement k in the volumetric strain: its derivative along
            // k and, for the radial component of an axisymmetric model, the hoop strain N_i / r as
            // well.
            double g = dshape_hq[k * n + i];
            if (axisymmetric && k == 0)
                g += shape_hq[i] / radius;
            // Rows run through all nodes of one component before the next. With n = 8 and m = 4,
            // component 1 of node 2 starts at (2 + 8) * 4 = 40.
            const int row = (i + k * n) * m;
            for (int j = 0; j < m; ++j)
            {
                const double v = g * f * shape[j];
                C[row + j] += v;
                if (C_S != nullptr)
                    C_S[row + j] += v * S;
                if (C_J != nullptr)
                    C_J[row + j] += v * S_J;
            }
        }
}

// Fills P with the corner-node pressures that load the skeleton, which the caller multiplies by
// the coupling matrix. The exception is flow kind 2 with a Bishop model below 1, where F receives
// the finished load and P is left alone. The caller must make the same distinction. Pressures at
// marked nodes count as zero.
void CFiniteElementVec::CouplingLoad(double* P, double* F, const bool* marked)
{
    const CQVProcess& f = *flow_process;
    const int m = node_count;
    const double L = load_factor;
    const bool neglect = process->neglect_initial_head_effect == 2;
    const double a = solid->biot_constant;
    const int bishop = solid->bishop_model;
    const double c = solid->bishop_parameter;
    const auto initial = [&](int slot, int j)
    { return slot >= 0 ? f.NodeValueAt(nodes[j], slot) : 0.0; };
    switch (flow_kind)
    {
        case 0:
        case 10:
            for (int j = 0; j < m; ++j)
            {
                const bool rate = dynamic && flow_kind == 0;
                double p = marked[j]
                               ? 0.0
                               : f.NodeValueAt(nodes[j], rate ? pressure_rate_slot : pressure_slot);
                // A negative Biot constant: only non-negative pore pressures
                // load the skeleton (a dynamic element tests the pressure it
                // forms from the rate, AssembleGlobalRHS).
                if (a < 0.0 && p < 0.0 && !rate)
                {
                    P[j] = 0.0;
                    continue;
                }
                if (neglect && flow_kind == 0)
                    p -= initial(initial_pressure_slot, j);
                P[j] = L * p;
            }
            return;
        case 1:
            for (int j = 0; j < m; ++j)
            {
                // Saturation follows the actual pressure even at a marked node; only the pressure
                // that acts as load is set to zero there.
                const double unzeroed = f.NodeValueAt(nodes[j], pressure_slot);
                const double p = marked[j] ? 0.0 : unzeroed;
                if (a < 0.0 && p < 0.0)
                {
                    P[j] = 0.0;
                    continue;
                }
                const double Se =
                    bishop >= 1 && bishop <= 2 ? EffectiveSaturation(*medium, unzeroed) : 0.0;
                // The Bishop model picks the factor on the pressure: c Se, Se to the power c, or a
                // step that passes the full pressure from c upwards. With c = 0.5, Se = 0.8 and p
                // = -1000, model 1 gives -400 times the load factor.
                switch (bishop)
                {
                    case 1:
                        P[j] = L * c * Se * p;
                        break;
                    case 2:
                        P[j] = L * std::pow(Se, c) * p;
                        break;
                    case 3:
                        P[j] = p >= c ? L * p : 0.0;
                        break;
                    default:
                        P[j] = bishop < 1 ? point_saturation * L * p : L * p;
                        break;
                }
                if (!neglect)
                    continue;
                // Takes off the load the initial pressure would give with its own saturation
                // factor, so that the element feels the change since the initial state.
                const double p_ini = initial(initial_pressure_slot, j);
                double chi0 = 0.0;
                switch (bishop)
                {
                    case 1:
                        chi0 = c * EffectiveSaturation(*medium, p_ini);
                        break;
                    case 2:
                        chi0 = std::pow(EffectiveSaturation(*medium, p_ini), c);
                        break;
                    case 3:
                        chi0 = p_ini >= c ? 1.0 : 0.0;
                        break;
                    default:
                        chi0 = medium->SaturationCapillaryPressureFunction(-p_ini);
                        break;
                }
                P[j] -= L * chi0 * p_ini;
            }
            return;
        case 2:
        {
            const double residual = medium->residual_saturation[0];
            const double maximum = medium->maximum_saturation[0];
            double p1[kMaxElementNodes];
            double p2[kMaxElementNodes];
            for (int j = 0; j < m; ++j)
            {
                p1[j] = marked[j] ? 0.0 : pressure1_new[j];
                p2[j] = marked[j] ? 0.0 : pressure2_new[j];
            }
            // Needs coupling_saturation: its entries already hold the saturation of the Gauss
            // points, so no nodal factor is applied here.
            if (bishop < 1)
            {
                if (neglect)
                    for (int j = 0; j < m; ++j)
                    {
                        p1[j] -= initial(initial_pressure_slot, j);
                        p2[j] -= initial(initial_pressure2_slot, j);
                    }
                // F = L C p2 - L C_S p1.
                const int rows = problem_dimension * node_count_hq;
                const double* C = coupling->EntryAddress(0);
                const double* C_S = coupling_saturation->EntryAddress(0);
                for (int r = 0; r < rows; ++r)
                {
                    double sum = 0.0;
                    for (int j = 0; j < m; ++j)
                        sum += C[r * m + j] * p2[j] - C_S[r * m + j] * p1[j];
                    F[r] = L * sum;
                }
                return;
            }
            // Factor on the capillary pressure in p2 - chi p1. For a model above 3 it is the
            // saturation itself: p2 = 100000, p1 = 20000 and S = 0.75 leave 85000.
            const auto chi_of = [&](double pc, double S)
            {
                switch (bishop)
                {
                    case 1:
                        return c;
                    case 2:
                        return std::pow((S - residual) / (maximum - residual), c);
                    case 3:
                        return pc < c ? 0.0 : 1.0;
                    default:
                        return S;
                }
            };
            for (int j = 0; j < m; ++j)
            {
                P[j] = marked[j] ? 0.0 : p2[j] - chi_of(p1[j], saturation_new[j]) * p1[j];
                if (neglect)
                {
                    const double p1_ini = initial(initial_pressure_slot, j);
                    const double p2_ini = initial(initial_pressure2_slot, j);
                    const double S_ini = medium->SaturationCapillaryPressureFunction(p1_ini);
                    P[j] -= p2_ini - chi_of(p1_ini, S_ini) * p1_ini;
                }
                // The sign test comes after the initial part is taken off and before the load
                // factor is applied, so it judges the pressure change and not the scaled load.
                P[j] = a < 0.0 && P[j] < 0.0 ? 0.0 : L * P[j];
            }
            return;
        }
        default:
            std::fill(P, P + m, 0.0);
            return;
    }
}

// Builds the element vector r from coupling and inertia, subtracts it from the global right-hand
// side and last clears the rows of excavated nodes. mass and the coupling matrices must be
// assembled beforehand, and r is added to, not cleared, here.
void CFiniteElementVec::AssembleGlobalRHS()
{
    const int n = node_count_hq;
    const int m = node_count;
    const int d = problem_dimension;
    const int dn = d * n;
    const int code = process->type_code;
    double* r = rhs->EntryAddress(0);
    const bool monolithic = code == 41 || code == 42;
    const bool dynamic_liquid = dynamic && flow_kind == 0;
    // A monolithic process leaves the coupling load out unless its mode is 101 or higher; a
    // dynamic liquid element puts it back in on the next line.
    bool with_coupling = flow_kind != -1 && !(monolithic && deformation_coupling_mode < 101);
    with_coupling = with_coupling || dynamic_liquid;

    // Corner nodes with an active neighbour that is not excavated.
    bool marked[kMaxElementNodes] = {};
    const auto& elements = process->mesh->elements;
    if (excavated)
        for (int j = 0; j < m; ++j)
            for (const int e : mesh_element->nodes[j]->connected_elements)
            {
                const MeshLib::CElem& neighbour = *elements[static_cast<std::size_t>(e)];
                if (neighbour.marked && !ExcavatedForLoads(neighbour))
                {
                    marked[j] = true;
                    break;
                }
            }

    if (with_coupling && coupling != nullptr)
    {
        double P[kMaxElementNodes] = {};
        double F[kMaxDisplacementUnknowns] = {};
        // The same condition under which CouplingLoad fills F itself. The product with P below
        // must then be skipped, since it would overwrite F with zeros.
        const bool direct = flow_kind == 2 && solid->bishop_model < 1;
        CouplingLoad(P, F, marked);
        if (dynamic_liquid)
        {
            const double dt = StepSize();
            const double h = beta2 * dt;
            const std::vector<double>* saved = saved_solution;
            const long block = process->dof_shift[d];
            const bool suction_free = solid->biot_constant < 0.0;
            for (int j = 0; j < m; ++j)
            {
                const double s = saved != nullptr && !saved->empty()
                                     ? (*saved)[static_cast<std::size_t>(block + nodes[j])]
                                     : 0.0;
                // P holds what CouplingLoad read from the rate slot. The pressure is the old one
                // plus dt times the saved rate plus beta2 dt times P: with dt = 0.1, beta2 = 0.5,
                // P = 4, an old pressure of 100 and a saved rate of 10 it is 0.2 + 100 + 1 =
                // 101.2.
                P[j] = P[j] * h + flow_process->NodeValueAt(nodes[j], pressure_slot) + dt * s;
                if (suction_free && P[j] < 0.0)
                    P[j] = 0.0;
            }
        }
        if (!direct)
        {
            const double* C = coupling->EntryAddress(0);
            for (int row = 0; row < dn; ++row)
            {
                double sum = 0.0;
                for (int j = 0; j < m; ++j)
                    sum += C[row * m + j] * P[j];
                F[row] = sum;
            }
        }
        // The sign of the Biot constant only switches the cut-off of negative pressures; its
        // magnitude scales the load.
        const double a = std::fabs(solid->biot_constant);
        for (int row = 0; row < dn; ++row)
            r[row] -= a * F[row];
    }

    if (dynamic)
    {
        // Inertia of the accelerations of the step start and their
        // increments.
        const double* M = mass->EntryAddress(0);
        const std::vector<double>* saved = saved_solution;
        for (int k = 0; k < d; ++k)
        {
            const long block = process->dof_shift[k];
            for (int i = 0; i < n; ++i)
            {
                double sum = 0.0;
                for (int t = 0; t < n; ++t)
                {
                    const double s = saved != nullptr && !saved->empty()
                                         ? (*saved)[static_cast<std::size_t>(block + nodes[t])]
                                         : 0.0;
                    sum += M[i * n + t] * (s + dynamic_vector[t + k * n]);
                }
                r[i + k * n] += sum;
            }
        }
    }

    if (eqs_rhs == nullptr)
        return;
    for (int k = 0; k < d; ++k)
        for (int i = 0; i < n; ++i)
            eqs_rhs[dof_shift[k] + equation_indices[i]] -= r[i + k * n];

    if (!excavated)
        return;
    // Nodes inside the excavated region carry no load.
    for (int i = 0; i < n; ++i)
    {
        // True when at least one connected element is marked and all marked ones are excavated.
        // Unmarked elements have no say, and the first marked one that stays ends the search.
        bool inside = false;
        for (const int e : mesh_element->nodes[i]->connected_elements)
        {
            const MeshLib::CElem& neighbour = *elements[static_cast<std::size_t>(e)];
            if (!neighbour.marked)
                continue;
            inside = ExcavatedForLoads(neighbour);
            if (!inside)
                break;
        }
        // An assignment, not a subtraction: it also discards what other elements have added to
        // these rows so far.
        if (inside)
            for (int k = 0; k < d; ++k)
                eqs_rhs[dof_shift[k] + equation_indices[i]] = 0.0;
    }
}
}  // namespace FiniteElement
