// Element systems of the scalar processes: the theta-weighted flow system
// (BuildParabolicSystem), the transport system of heat, mass and air
// (BuildTransportSystem) with its flux-corrected pass (CalcFCTMatrices), the
// transfer between the continua of a dual-continuum Richards model and the
// stand-alone right-hand side.

#include <algorithm>
#include <iostream>

#include "base/fatal_error.h"
#include "fem/element_matrix_set.h"
#include "fem/element_std.h"
#include "fem/element_std_internal.h"
#include "materials/medium_properties.h"
#include "math/element_matrix_positions.h"
#include "math/matrix_interface.h"
#include "math/sparse_matrix_dok.h"
#include "mesh/fem_mesh.h"

namespace FiniteElement
{
using namespace element_detail;

namespace
{
constexpr const char* kSkippingMatrices = "        Skipping calculation of element matrices \n";

// r += factor * A u over n rows (row stride of A: its columns).
void AddProduct(Math_Group::Matrix* a, const double* u, double* r, int n, double factor)
{
    const double* m = Entries(a);
    const int stride = a->Cols();
    for (int i = 0; i < n; ++i)
    {
        double sum = 0.0;
        for (int j = 0; j < n; ++j)
            sum += m[i * stride + j] * u[j];
        r[i] += factor * sum;
    }
}

// The system of one unknown: K = a M + theta Q and the right-hand side
// r = (f M - e Q) u_old - K u_new (the last term only with u_new), added to
// the element's and the global right-hand side, row after row; the
// arithmetic of the product loops of the blocks.
struct ParabolicRows
{
    const double* m;
    int ms;
    const double* q;
    int qs;
    double* k;
    int ks;
    double a, theta, f, e;
    const double* u_new;  // null: no K u_new term
    const double* u_old;
    double* nodal_rhs;
    double* element_rhs;      // from the element's offset
    double* global_rhs;       // from the unknown's shift, or null
    const int* equations;     // of the element's nodes
};

template <int N>
void AddParabolicRows(const ParabolicRows& r, int n_runtime = N)
{
    const int n = N > 0 ? N : n_runtime;
    for (int i = 0; i < n; ++i)
    {
        const double* m = r.m + i * r.ms;
        const double* q = r.q + i * r.qs;
        double* k = r.k + i * r.ks;
        double k_new = 0.0;
        double w_old = 0.0;
        for (int j = 0; j < n; ++j)
        {
            const double kij = r.a * m[j] + r.theta * q[j];
            k[j] = kij;
            if (r.u_new != nullptr)
                k_new += kij * r.u_new[j];
            w_old += (r.f * m[j] - r.e * q[j]) * r.u_old[j];
        }
        double v = 0.0;
        if (r.u_new != nullptr)
            v += -1.0 * k_new;
        v += w_old;
        r.nodal_rhs[i] = v;
        if (r.global_rhs != nullptr)
            r.global_rhs[r.equations[i]] += v;
        r.element_rhs[i] += v;
    }
}

// The mass matrix of the element's storage term: lumped or consistent, none
// (the zeroed matrix stays) for a steady process.
void StorageMass(CFiniteElementStd& e)
{
    if (SteadyProcess(*e.process))
        return;
    if (MassLumping(*e.process))
        e.CalcLumpedMass();
    else
        e.CalcMass();
}
}  // namespace

void CFiniteElementStd::BuildParabolicSystem()
{
    const CQVProcess& p = *process;
    dynamic = !p.type_words.empty() && BeginsWith(p.type_words.front(), "DYNAMIC");
    const double g = p.numerics != nullptr && p.numerics->HasDynamicParameters()
                         ? p.numerics->dynamic_damping[0]
                         : 0.0;
    // Kinds 11 to 14 build one system of all their unknowns, block after
    // block: M the multi-unknown mass, Q = L (13 and 14: L + A + C).
    const bool blocks = process_kind >= 11 && process_kind <= 14;
    const bool with_content = process_kind == 13 || process_kind == 14;
    const int unknowns = UnknownCount(p);
    const int block_count = process_kind == 11 || process_kind == 12 ? 2 : unknowns;
    const int n = blocks ? node_count * block_count : node_count;
    const int c = unknowns > 1 ? dof_shift[p.continuum] : 0;
    const int s = TensDigitFour(p.type_code) ? deformation_dimension : 0;

    // A steady process has no storage (M stays 0): its solution is the
    // steady one whatever the medium's storage and the step size.
    const bool steady = SteadyProcess(p);
    Math_Group::Matrix* storage_mass = blocks ? mass_multi : mass;
    // The one pass of the flow kinds sets its matrices; the calculators add
    // to zeroed ones.
    const bool one_pass = !blocks && CalcFlowMatrices(steady);
    if (!one_pass)
    {
        *storage_mass = 0.0;
        *laplace = 0.0;
    }
    if (with_content)
    {
        *advection = 0.0;
        *content = 0.0;
    }
    if (process_kind == 11 || process_kind == 12)
    {
        if (!steady)
        {
            const bool lumped = MassLumping(p);
            if (process_kind == 11)
                lumped ? CalcLumpedMassMultiphase() : CalcMassMultiphase();
            else
                lumped ? CalcLumpedMassPSGLOBAL() : CalcMassPSGLOBAL();
        }
        CalcLaplace();
    }
    else if (process_kind == 13)
    {
        if (!steady)
        {
            if (MassLumping(p))
                CalcLumpedMassMCF();
            else
                CalcMassMCF();
        }
        CalcLaplaceMCF();
        CalcAdvectionMCF();
        CalcContentMCF();
    }
    else if (process_kind == 14)
    {
        if (!steady)
            CalcMassTNEQ();
        CalcLaplace();
        CalcAdvectionTNEQ();
        CalcContentTNEQ();
    }
    else if (!one_pass)
    {
        StorageMass(*this);
        // The saturation process of a two-phase pair moves with the
        // pressures of the pair: its Laplace matrix acts on them in the
        // right-hand side (AssembleTwoPhaseRHS), not on the saturation.
        if (process_kind != 3 || p.process_number != 1)
            CalcLaplace();
    }
    if (dual_continuum && process_kind == 8 && two_continua_)
        AssembleContinuumTransfer();
    // The coefficient the lumped mass left (none without a mass matrix).
    if (!steady && p.time_record != nullptr &&
        p.time_record->time_control_type == TimeControlType::NEUMANN)
        process->neumann_coefficient /= coefficient_tensor[0];

    // K = a M + b Q; W2 = f M - e Q: a = f = 1 / dt, b = theta, e = 1 - theta;
    // dynamic (the unknown is the pressure-rate increment): a = 1, b = e =
    // g dt, f = -1.
    const double dt = ProcessStepSize("CFiniteElementStd::BuildParabolicSystem");
    const double a = dynamic ? 1.0 : 1.0 / dt;
    const double theta = dynamic ? g * dt : FlowWeight(p);
    const double f = dynamic ? -1.0 : a;
    const double e = dynamic ? g * dt : 1.0 - theta;
    const double* m = Entries(storage_mass);
    const double* l = Entries(laplace);
    // The Newton form of kinds 12 to 14 and the dynamic form carry no K u_new
    // term.
    const bool subtract_k_new = NonlinearType(p) > 0 && process_kind <= 11 && !dynamic;
    if (!blocks && !dynamic)
    {
        const int old_slot =
            p.continuum == 1 && two_continua_ ? pressure2_slot_old : primary_slot_old;
        GatherNodeValues(p, old_slot, nodes, n, nodal_old);
        const ParabolicRows rows{m,
                                 storage_mass->Cols(),
                                 l,
                                 laplace->Cols(),
                                 Entries(stiffness),
                                 stiffness->Cols(),
                                 a,
                                 theta,
                                 f,
                                 e,
                                 subtract_k_new ? nodal_new : nullptr,
                                 nodal_old,
                                 nodal_rhs,
                                 Entries(rhs) + rhs_offset,
                                 eqs_rhs != nullptr ? eqs_rhs + dof_shift[s] + c : nullptr,
                                 equation_indices};
        if (n == 4)
            AddParabolicRows<4>(rows);
        else if (n == 8)
            AddParabolicRows<8>(rows);
        else
            AddParabolicRows<0>(rows, n);
        return;
    }
    const double* adv = with_content ? Entries(advection) : nullptr;
    const double* con = with_content ? Entries(content) : nullptr;
    double* k = Entries(stiffness);
    double* w2 = Entries(aux_matrix1);
    const int ms = storage_mass->Cols();
    const int ls = laplace->Cols();
    const int as = with_content ? advection->Cols() : 0;
    const int cs = with_content ? content->Cols() : 0;
    const int ks = stiffness->Cols();
    const int ws = aux_matrix1->Cols();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            const double mij = m[i * ms + j];
            double qij = l[i * ls + j];
            if (with_content)
                qij += adv[i * as + j] + con[i * cs + j];
            k[i * ks + j] = a * mij + theta * qij;
            w2[i * ws + j] = f * mij - e * qij;
        }

    std::fill(nodal_rhs, nodal_rhs + n, 0.0);
    if (subtract_k_new)
        AddProduct(stiffness, nodal_new, nodal_rhs, n, -1.0);
    const int m_nodes = node_count;
    if (process_kind == 13)
        for (int u = 0; u < unknowns; ++u)
            GatherNodeValues(p, variable_slots[static_cast<std::size_t>(u)], nodes, m_nodes,
                             nodal_old + u * m_nodes);
    else
    {
        const int old_slot =
            p.continuum == 1 && two_continua_ ? pressure2_slot_old : primary_slot_old;
        GatherNodeValues(p, old_slot, nodes, m_nodes, nodal_old);
        // Kind 11 keeps the old gas pressure of the preparation as block 1.
        if (process_kind == 12)
            GatherNodeValues(p, saturation2_slot_old, nodes, m_nodes, nodal_old + m_nodes);
        else if (process_kind == 14)
        {
            GatherNodeValues(p, temperature_slot_old, nodes, m_nodes, nodal_old + m_nodes);
            GatherNodeValues(p, temperature2_slot_old, nodes, m_nodes, nodal_old + 2 * m_nodes);
            GatherNodeValues(p, concentration_slot_old, nodes, m_nodes, nodal_old + 3 * m_nodes);
        }
    }
    AddProduct(aux_matrix1, nodal_old, nodal_rhs, n, 1.0);
    if (dynamic && !blocks)
    {
        // The pressure rate of the step start s (the saved solution of the
        // deformation process) and the pressure p_n + dt s it leads to.
        if (saved_solution == nullptr || saved_solution->empty())
            trx::FatalError("Error in CFiniteElementStd::BuildParabolicSystem: the dynamic ",
                            p.TypeName(), " process has no saved solution for its pressure rate\n");
        if (pressure_slot < 0)
            MissingVariable(process, "PRESSURE1", "CFiniteElementStd::BuildParabolicSystem");
        const long block = dof_shift[s];
        for (int j = 0; j < n; ++j)
            nodal_old[j] = (*saved_solution)[static_cast<std::size_t>(block + nodes[j])];
        AddProduct(mass, nodal_old, nodal_rhs, n, -1.0);
        for (int j = 0; j < n; ++j)
            nodal_old[j] = nodal_old[j] * dt + p.NodeValueAt(nodes[j], pressure_slot);
        AddProduct(laplace, nodal_old, nodal_rhs, n, -1.0);
    }
    if (!blocks)
    {
        const int shift = dof_shift[s] + c;
        AddRHS(&shift, 1, 1.0);
        return;
    }
    int shifts[kMaxMCFUnknowns];
    const int count = std::min(block_count, static_cast<int>(kMaxMCFUnknowns));
    for (int b = 0; b < count; ++b)
        shifts[b] = dof_shift[s + b];
    AddRHS(shifts, count, 1.0);
}

void CFiniteElementStd::BuildTransportSystem()
{
    const CQVProcess& p = *process;
    const int n = node_count;
    const double a = 1.0 / ProcessStepSize("CFiniteElementStd::BuildTransportSystem");
    unit[0] = unit[1] = unit[2] = 0.0;

    // Matrices kept from the first time step are reused when the element's
    // set holds all five of them.
    const bool kept = p.keep_element_matrices != 0 && mass != own_mass_.get() &&
                      laplace != own_laplace_.get() && advection != own_advection_.get() &&
                      storage != own_storage_.get() && content != own_content_.get();
    if (current_time_step != 1 && kept)
    {
        if (element_index == 0)
            std::cout << kSkippingMatrices;
    }
    else
    {
        *mass = 0.0;
        *laplace = 0.0;
        *advection = 0.0;
        *storage = 0.0;
        *content = 0.0;
        if (!CalcMassTransportMatrices())
        {
            StorageMass(*this);
            CalcLaplace();
            CalcAdvection();
            CalCoefStorage();
            CalCoefContent();
        }
    }
    if (p.fct_pass)
    {
        CalcFCTMatrices();
        return;
    }

    // K = a M + theta (L + A + S); W2 = a M - (1 - theta)(L + A + S) - (1 - theta) a C.
    const double theta = TimeWeight(p);
    const double* m = Entries(mass);
    const double* l = Entries(laplace);
    const double* adv = Entries(advection);
    const double* st = Entries(storage);
    const double* ct = Entries(content);
    const int ms = mass->Cols(), ls = laplace->Cols(), as = advection->Cols();
    const int ss = storage->Cols(), cs = content->Cols();
    double* k = Entries(stiffness);
    double* w2 = Entries(aux_matrix1);
    const int ks = stiffness->Cols(), ws = aux_matrix1->Cols();
    const int shift = dof_shift[deformation_dimension];
    // The right-hand side W2 u_old, summed row by row as K and W2 are formed
    // (the old values stay in nodal_new, where later terms read them).
    GatherNodeValues(p, primary_slot_old, nodes, n, nodal_new);
    for (int i = 0; i < n; ++i)
    {
        double old_sum = 0.0;
        for (int j = 0; j < n; ++j)
        {
            const double mij = a * m[i * ms + j];
            const double q = l[i * ls + j] + adv[i * as + j] + st[i * ss + j];
            k[i * ks + j] = mij + theta * q;
            w2[i * ws + j] = mij - (1.0 - theta) * q - (1.0 - theta) * a * ct[i * cs + j];
            old_sum += w2[i * ws + j] * nodal_new[j];
        }
        nodal_rhs[i] = old_sum;
    }
    MXAddElementMatrix(equation_indices, n, shift, equation_indices, n, shift, k, ks,
                       ElementMatrixPlaces(n * n));
    // Newton solves for the increment: the right-hand side is the residual,
    // r = -K u_new + W2 u_old, as in the parabolic system.
    if (NonlinearType(p) > 0)
    {
        double old_part[kMaxElementNodes];
        std::copy(nodal_rhs, nodal_rhs + n, old_part);
        std::fill(nodal_rhs, nodal_rhs + n, 0.0);
        GatherNodeValues(p, primary_slot_new, nodes, n, nodal_new);
        AddProduct(stiffness, nodal_new, nodal_rhs, n, -1.0);
        for (int i = 0; i < n; ++i)
            nodal_rhs[i] += old_part[i];
        GatherNodeValues(p, primary_slot_old, nodes, n, nodal_new);
    }
    AddRHS(&shift, 1, 1.0);
}

void CFiniteElementStd::CalcFCTMatrices()
{
    CQVProcess& p = *process;
    if (!p.fct_lumped_mass || !p.fct_antidiffusive_fluxes)
        trx::FatalError("Error: CFiniteElementStd::CalcFCTMatrices: the ", p.TypeName(),
                        " process has no flux-corrected transport data ($FEM_FCT)\n");
    const int n = node_count;
    const double* m = Entries(mass);
    const int ms = mass->Cols();
    Math_Group::Matrix& lumped = *p.fct_lumped_mass;
    Math_Group::SparseMatrixDOK& pairs = *p.fct_antidiffusive_fluxes;
    const double a = 1.0 / process->StepSize();
    for (int i = 0; i < n; ++i)
    {
        double row = 0.0;
        for (int j = 0; j < n; ++j)
            row += m[i * ms + j];
        (*fct_lumped_mass)(i, i) = row;
        lumped(nodes[i]) += row;
        for (int j = i + 1; j < n; ++j)
        {
            pairs(nodes[i], nodes[j]) += m[i * ms + j];
            pairs(nodes[j], nodes[i]) += m[i * ms + j];
        }
        nodal_rhs[i] = row * a * nodal_old[i];
    }
    // The low-order operator L + A + S; the flux correction of the process
    // adds its artificial diffusion, time weighting and lumped mass.
    const double* l = Entries(laplace);
    const double* adv = Entries(advection);
    const double* st = Entries(storage);
    const int ls = laplace->Cols(), as = advection->Cols(), ss = storage->Cols();
    double* k = Entries(aux_matrix);
    const int ks = aux_matrix->Cols();
    const int shift = dof_shift[deformation_dimension];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            k[i * ks + j] = l[i * ls + j] + adv[i * as + j] + st[i * ss + j];
    MXAddElementMatrix(equation_indices, n, shift, equation_indices, n, shift, k, ks,
                       ElementMatrixPlaces(n * n));
    AddRHS(&shift, 1, 1.0);
}

void CFiniteElementStd::AssembleContinuumTransfer()
{
    const CQVProcess& p = *process;
    const int n = node_count;
    GatherNodeValues(p, primary_slot_new, nodes, n, continuum_pressure0);
    GatherNodeValues(p, pressure2_slot_new, nodes, n, continuum_pressure1);
    *advection = 0.0;
    double* t = Entries(advection);
    const int ts = advection->Cols();
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double w = GetGaussData(g, gi, gj, gk);
        EvaluateShapeFunctions(1);
        const double c = CalCoefExchange() * w;
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                t[j * ts + k] += shape[j] * c * shape[k];
    }
    const double fraction = p.continuum_fractions[static_cast<std::size_t>(p.continuum)];
    const int m = p.mesh ? p.mesh->linear_node_count : 0;
    double c = 1.0 / fraction;
    if (p.continuum == 0)
    {
        const double e = medium->transfer_coefficient < 0.0 ? 1.0 : 1.0 / (1.0 - fraction);
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
            {
                MXInc(equation_indices[j], m + equation_indices[k], -t[j * ts + k] * c);
                MXInc(m + equation_indices[j], equation_indices[k], -t[j * ts + k] * e);
            }
    }
    else if (medium->transfer_coefficient < 0.0)
        c = 1.0;
    double* l = Entries(laplace);
    const int ls = laplace->Cols();
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
        {
            t[j * ts + k] *= c;
            l[j * ls + k] += t[j * ts + k];
        }
}

void CFiniteElementStd::AssembleRHSVector()
{
    PrepareElementAssembly();
    const int n = node_count;
    *mass = 0.0;
    *laplace = 0.0;
    StorageMass(*this);
    CalcLaplace();
    // Before the first step (no step size yet) there is no storage term.
    const double dt = process->StepSize();
    const double a = dt > 0.0 ? 1.0 / dt : 0.0;
    const double* m = Entries(mass);
    const double* l = Entries(laplace);
    double* k = Entries(stiffness);
    const int ms = mass->Cols(), ls = laplace->Cols(), ks = stiffness->Cols();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            k[i * ks + j] = a * m[i * ms + j] + l[i * ls + j];
    GatherNodeValues(*process, primary_slot_new, nodes, n, nodal_new);
    std::fill(nodal_rhs, nodal_rhs + n, 0.0);
    AddProduct(stiffness, nodal_new, nodal_rhs, n, 1.0);
    if (eqs_rhs == nullptr)
        return;
    for (int j = 0; j < n; ++j)
        eqs_rhs[equation_indices[j]] += nodal_rhs[j];
}
}  // namespace FiniteElement
