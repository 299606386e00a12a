// Element matrices, right-hand sides, Gauss-point velocities and Newton
// derivatives of the two-phase pair (kind 3), the multiphase kind (11) and
// PS_GLOBAL (12), and the latent heat of a heat process coupled to
// multiphase flow.

#include <algorithm>
#include <cmath>
#include <ostream>

#include "base/fatal_error.h"
#include "fem/element_std.h"
#include "fem/element_std_internal.h"
#include "fem/gauss_values.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "math/eqs_record.h"
#include "mesh/fem_mesh.h"

namespace FiniteElement
{
using namespace element_detail;

namespace
{
// out_i = sum_j sum_k sum_t T(k, t) dN_k,i dN_t,j v_j over n nodes in d
// dimensions, times w, added to out.
void AddLaplaceProduct(const double* dshape, const double* tensor, const double* v, int n, int d,
                       double w, double* out)
{
    // The flux T grad v is formed first and then dotted with each node's gradient, which gives the
    // Laplace matrix times v without building the matrix. The result is added, so the caller
    // clears out beforehand.
    double flux[3] = {0.0, 0.0, 0.0};  // T grad v
    for (int k = 0; k < d; ++k)
        for (int t = 0; t < d; ++t)
        {
            double gradient = 0.0;
            for (int j = 0; j < n; ++j)
                gradient += dshape[t * n + j] * v[j];
            flux[k] += tensor[k * d + t] * gradient;
        }
    for (int i = 0; i < n; ++i)
    {
        double sum = 0.0;
        for (int k = 0; k < d; ++k)
            sum += dshape[k * n + i] * flux[k];
        out[i] += w * sum;
    }
}

// r_j -= f sum_k dN_k,j T(k, d - 1): the buoyancy of one phase.
void SubtractBuoyancy(const double* dshape, const double* tensor, int n, int d, double f,
                      double* r)
{
    // Gravity acts along the last axis, so only the tensor's last column is needed: entries 1 and
    // 3 for d = 2. The caller folds density, gravity and integration weight into f.
    for (int j = 0; j < n; ++j)
    {
        double sum = 0.0;
        for (int k = 0; k < d; ++k)
            sum += dshape[k * n + j] * tensor[k * d + d - 1];
        r[j] -= f * sum;
    }
}

// Covers every stored column and not just the current element's Gauss points, so no value of an
// earlier evaluation survives in the record.
void ClearGaussColumns(GaussSlotMatrix& m)
{
    for (int i = 0; i < m.Rows(); ++i)
        for (int g = 0; g < m.StoredColumns(); ++g)
            m(i, g) = 0.0;
}

}  // namespace

// ---- mass matrices ----------------------------------------------------------------

void CFiniteElementStd::CalcTwoUnknownMass(double (CFiniteElementStd::*coefficient)(int),
                                           bool lumped, bool area_factor)
{
    // Shared by the multiphase and PS_GLOBAL kinds, which differ in the coefficient member they
    // pass. Blocks are numbered row by row, 0 to 3, so row 1, column 0 is block 2. The area flag
    // is read in the lumped branch only. That branch also clears the matrix itself, while the
    // consistent branch adds to what is there.
    const int n = node_count;
    if (lumped)
    {
        *mass_multi = 0.0;
        const double volume = LumpedVolume(area_factor);
        SetCenterPoint();
        double* m = Entries(mass_multi);
        const int stride = mass_multi->Cols();
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
            {
                const double c = (this->*coefficient)(b + a * 2);
                process->neumann_coefficient = c;
                // Every node gets an equal share of the volume: a volume of 2 over 4 nodes gives
                // 0.5 c each. Only equal node numbers are coupled, so each block is diagonal.
                for (int k = 0; k < n; ++k)
                    m[(a * n + k) * stride + b * n + k] = volume / n * c;
            }
        return;
    }
    int gi = 0, gj = 0, gk = 0;
    // Here the four coefficients are evaluated anew at each Gauss point, after the shape functions
    // they may interpolate with.
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double fkt = GetGaussData(g, gi, gj, gk);
        EvaluateShapeFunctions(1);
        double c[4];
        for (int block = 0; block < 4; ++block)
            c[block] = (this->*coefficient)(block);
        AddBlockProducts(mass_multi, c, 2, 2, fkt, shape, shape, n);
    }
}

void CFiniteElementStd::CalcMassMultiphase()
{
    CalcTwoUnknownMass(&CFiniteElementStd::CalCoefMassMultiphase, false, true);
}

void CFiniteElementStd::CalcLumpedMassMultiphase()
{
    CalcTwoUnknownMass(&CFiniteElementStd::CalCoefMassMultiphase, true, true);
}

void CFiniteElementStd::CalcMassPSGLOBAL()
{
    CalcTwoUnknownMass(&CFiniteElementStd::CalCoefMassPSGLOBAL, false, false);
}

void CFiniteElementStd::CalcLumpedMassPSGLOBAL()
{
    CalcTwoUnknownMass(&CFiniteElementStd::CalCoefMassPSGLOBAL, true, false);
}

// Builds the mass matrix with test functions shifted by upwind weights. Without upwinding the
// weights stay zero and the ordinary consistent matrix results. With it, CalcCentreVelocity runs
// first and overwrites the velocities in the element's Gauss record as a side effect.
void CFiniteElementStd::CalcUpwindedTwoPhaseMass()
{
    const int n = node_count;
    const bool upwinding = process->numerics != nullptr && process->numerics->upwinding_method > 0;
    double alpha[3] = {0.0, 0.0, 0.0};
    if (upwinding)
    {
        CalcCentreVelocity();
        UpwindAlpha(alpha);
    }
    // Taken after CalcCentreVelocity, which calls SizeElementMatrices, so that the pointer and
    // stride belong to the matrix as it is then sized.
    double* m = Entries(mass);
    const int stride = mass->Cols();
    double weights[kMaxElementNodes] = {};
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double fkt = GetGaussData(g, gi, gj, gk);
        EvaluateShapeFunctions(1);
        const double c = CalCoefMass() * fkt;
        if (upwinding)
            UpwindSummand(g, gi, gj, gk, alpha, weights);
        for (int a = 0; a < n; ++a)
        {
            // The weight changes the row's test function only, while the columns keep the plain
            // shape function, so the matrix is not symmetric once upwinding is on.
            const double ca = (shape[a] + weights[a]) * c;
            double* row = m + a * stride;
            for (int b = 0; b < n; ++b)
                row[b] += ca * shape[b];
        }
    }
}

// ---- right-hand sides -------------------------------------------------------------

void CFiniteElementStd::AssembleTwoPhaseGravityRHS()
{
    // Without a vertical axis or axial symmetry, or with gravity switched off in the fluid, the
    // method returns before touching either right-hand side.
    const bool gravity = coordinate_system % 10 == 2 || axisymmetric;
    if (!gravity || !fluid->with_gravity)
        return;
    const int n = node_count;
    const int d = problem_dimension;
    std::fill(nodal_rhs, nodal_rhs + n, 0.0);
    // The pair's process 0 collects the buoyancy of both phases, whereas the other process takes
    // that of phase 1 alone.
    const bool second = process->process_number != 0;
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double w = GetGaussData(g, gi, gj, gk);
        GlobalShapeGradients(1);
        EvaluateShapeFunctions(1);
        if (second)
        {
            const double rho = PhaseFluid(1).Density();
            CalCoefLaplace(false, 0);
            SubtractBuoyancy(dshape, coefficient_tensor, n, d, GravityDensity(rho) * w, nodal_rhs);
            continue;
        }
        for (int phase = 0; phase < 2; ++phase)
        {
            const double rho = PhaseFluid(phase).Density();
            CalCoefLaplaceTwoPhase(phase);
            SubtractBuoyancy(dshape, coefficient_tensor, n, d, w * GravityDensity(rho), nodal_rhs);
        }
    }
    const int unknowns = UnknownCount(*process);
    const int shift = (unknowns > 1 ? dof_shift[process->continuum] : 0) +
                      dof_shift[deformation_dimension] + dof_shift[0];
    // The equation system takes the term times the medium's area, the
    // element's right-hand side without it.
    double* r = Entries(rhs);
    const double area = medium->geo_area;
    for (int j = 0; j < n; ++j)
    {
        // A null eqs_rhs means there is no equation system to fill; the element's own right-hand
        // side still receives the term.
        if (eqs_rhs != nullptr)
            eqs_rhs[shift + equation_indices[j]] += nodal_rhs[j] * area;
        r[rhs_offset + j] += nodal_rhs[j];
    }
}

// Multiplies the element Laplace matrix by v and adds the product to the right-hand side. Callers
// pass negated pressures, so the term ends up as minus L p. The matrix has to be assembled before
// the call.
void CFiniteElementStd::AddToOwnRHS(const double* v)
{
    const int n = node_count;
    std::fill(nodal_rhs, nodal_rhs + n, 0.0);
    const double* l = Entries(laplace);
    const int stride = laplace->Cols();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            nodal_rhs[i] += l[i * stride + j] * v[j];
    // The pair's pressure terms go to the process's own system, also while
    // a sub-domain is assembled.
    double* saved = eqs_rhs;
    // The target is switched to the process's own vector, or to null when there is none, just for
    // the AddRHS call. Putting the saved pointer back afterwards keeps later terms going to the
    // system being assembled.
    eqs_rhs = process->eqs != nullptr && !process->eqs->b.empty() ? process->eqs->b.data() : nullptr;
    const int shift = dof_shift[deformation_dimension];
    AddRHS(&shift, 1, 1.0);
    eqs_rhs = saved;
}

// Moves the capillary-pressure part of the flow to the right-hand side. The laplace member serves
// as working space and holds the capillary matrix afterwards, so any earlier content must have
// been used before this call.
void CFiniteElementStd::AssembleCapillaryPressureRHS()
{
    const int n = node_count;
    constexpr const char* kWhere = "CFiniteElementStd::AssembleCapillaryPressureRHS";
    const int capillary = process->RequireNodeValueSlot("PRESSURE_CAP", true, kWhere);
    double v[kMaxElementNodes];
    GatherNodeValues(*process, capillary, nodes, n, v);
    for (int j = 0; j < n; ++j)
        v[j] = -v[j];
    *laplace = 0.0;
    // The flag tells the coefficient code which Laplace to form and lives on the process, which
    // other elements share. It has to be reset straight after CalcLaplace, or later matrices would
    // be built as capillary ones too.
    process->capillary_laplace = true;
    CalcLaplace();
    process->capillary_laplace = false;
    AddToOwnRHS(v);
}

// Drives the second process of the pair with the gas pressure, which is rebuilt from the two
// pressures of the coupled process. A missing coupled process therefore stops the run.
void CFiniteElementStd::AssembleTwoPhaseRHS()
{
    const int n = node_count;
    constexpr const char* kWhere = "CFiniteElementStd::AssembleTwoPhaseRHS";
    if (coupled_process == nullptr)
        trx::FatalError("Error: ", kWhere, ": the TWO_PHASE_FLOW process 1 has no pressure process\n");
    CQVProcess& first = *coupled_process;
    // The search finds the first PRESSURE1 slot, and the slot directly after it is the one used.
    const int pressure = first.RequireNodeValueSlot("PRESSURE1", false, kWhere) + 1;
    const int capillary = first.RequireNodeValueSlot("PRESSURE_CAP", true, kWhere);
    double p[kMaxElementNodes];
    double pc[kMaxElementNodes];
    GatherNodeValues(first, pressure, nodes, n, p);
    GatherNodeValues(first, capillary, nodes, n, pc);
    double v[kMaxElementNodes];
    for (int j = 0; j < n; ++j)
    {
        point_saturation = 1.0 - saturation_values[j];
        // The sum is the gas pressure and the sign moves the term to the right-hand side: p =
        // 100000 and pc = 2000 give v = -102000.
        v[j] = -(p[j] + pc[j]);
    }
    *laplace = 0.0;
    CalcLaplace();
    AddToOwnRHS(v);
}

// Integrates the capillary term straight into the nodal vector, so unlike
// AssembleCapillaryPressureRHS it leaves the laplace matrix untouched.
void CFiniteElementStd::AssembleDirectPcRHS()
{
    const int n = node_count;
    const int d = problem_dimension;
    const int capillary =
        process->RequireNodeValueSlot("PRESSURE_CAP", false, "CFiniteElementStd::AssembleDirectPcRHS");
    double v[kMaxElementNodes];
    GatherNodeValues(*process, capillary, nodes, n, v);
    for (int j = 0; j < n; ++j)
        v[j] = -v[j];
    // The capillary-pressure gradient drives the gas: the term belongs to
    // the rows of the gas equation (block 1).
    std::fill(nodal_rhs, nodal_rhs + 2 * n, 0.0);
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double w = GetGaussData(g, gi, gj, gk);
        GlobalShapeGradients(1);
        CalCoefLaplaceDirectPc(2);
        AddLaplaceProduct(dshape, coefficient_tensor, v, n, d, w, nodal_rhs + n);
    }
    const int shifts[2] = {dof_shift[0], dof_shift[1]};
    AddRHS(shifts, 2, 1.0);
}

// Adds the effect of temperature on the two phase equations. Coefficients 0 and 1 are rate terms
// and are divided by the time step, while 2 and 3 multiply the temperature gradient and are not.
// The step size must not be zero.
void CFiniteElementStd::AssembleVapourHeatCouplingRHS()
{
    const int n = node_count;
    const int d = problem_dimension;
    const double dt = process->StepSize();
    std::fill(nodal_rhs, nodal_rhs + 2 * n, 0.0);
    double temperature[kMaxElementNodes];
    // The offset to kelvin is the same at each node, so it cancels in the gradient, which is the
    // only use made of these values.
    for (int j = 0; j < n; ++j)
        temperature[j] = coupled_new[j] + kCelsiusToKelvin;
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double unit_tensor[9];
    // The tensors are packed d by d, so the 3 by 3 identity cannot be passed as it stands. For d =
    // 2 the packed entries are 1, 0, 0, 1.
    for (int k = 0; k < d; ++k)
        for (int t = 0; t < d; ++t)
            unit_tensor[k * d + t] = identity[k * 3 + t];
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double w = GetGaussData(g, gi, gj, gk);
        GlobalShapeGradients(1);
        EvaluateShapeFunctions(1);
        for (int phase = 0; phase < 2; ++phase)
        {
            const double f = CalCoefVapourHeatCoupling(phase) * w / dt;
            for (int j = 0; j < n; ++j)
                nodal_rhs[phase * n + j] += f * shape[j];
        }
        for (int phase = 0; phase < 2; ++phase)
        {
            const double f = CalCoefVapourHeatCoupling(phase + 2);
            AddLaplaceProduct(dshape, unit_tensor, temperature, n, d, f * w, nodal_rhs + phase * n);
        }
    }
    // When deformation is solved in the same system its displacement blocks come first, so both
    // phases are shifted past them; otherwise they start at blocks 0 and 1.
    const int ds = TensDigitFour(process->type_code) ? deformation_dimension : 0;
    const int shifts[2] = {dof_shift[ds], dof_shift[ds + 1]};
    AddRHS(shifts, 2, -1.0);
}

// Like the rate part of the vapour coupling, this term has no gradient and needs no shape function
// derivatives. The working vector holds two blocks, so at most two are handed on, and the factor
// -1 subtracts them.
void CFiniteElementStd::AssembleGasThermalExpansionRHS()
{
    const int n = node_count;
    const double dt = process->StepSize();
    std::fill(nodal_rhs, nodal_rhs + 2 * n, 0.0);
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double w = GetGaussData(g, gi, gj, gk);
        EvaluateShapeFunctions(1);
        for (int phase = 0; phase < 2; ++phase)
        {
            const double f = CalCoefGasThermalExpansion(phase) * w / dt;
            for (int j = 0; j < n; ++j)
                nodal_rhs[phase * n + j] += f * shape[j];
        }
    }
    AddRHS(dof_shift, std::min(UnknownCount(*process), 2), -1.0);
}

// Sums three parts into one block of the heat equation: rate terms from coefficients 0 and 1,
// pressure-gradient terms from 2 and 3, and buoyancy. The sum is subtracted at the end through the
// factor -1.
void CFiniteElementStd::AssembleLatentHeatRHS()
{
    const int n = node_count;
    const int d = problem_dimension;
    const double dt = process->StepSize();
    const bool gravity = coordinate_system % 10 == 2 || axisymmetric;
    std::fill(nodal_rhs, nodal_rhs + n, 0.0);
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double w = GetGaussData(g, gi, gj, gk);
        GlobalShapeGradients(1);
        EvaluateShapeFunctions(1);
        for (int q = 0; q < 2; ++q)
        {
            const double f = CalCoefLatentHeat(q) * w / dt;
            for (int j = 0; j < n; ++j)
                nodal_rhs[j] += f * shape[j];
        }
        // The diagonal of the tensors drives the pressures' gradients.
        for (int block = 2; block < 4; ++block)
        {
            // Called for its effect on coefficient_tensor; the returned value is not used. Block 2
            // goes with the first coupled pressure and block 3 with the second.
            CalCoefLatentHeat(block);
            double diagonal[9] = {};
            for (int k = 0; k < d; ++k)
                diagonal[k * d + k] = coefficient_tensor[k * d + k];
            AddLaplaceProduct(dshape, diagonal, block == 2 ? coupled_new : coupled2_new, n, d, w,
                              nodal_rhs);
        }
        if (gravity)
        {
            // The loop above left the tensor of block 3 behind, so block 2 has to be evaluated
            // again before the buoyancy can use it.
            CalCoefLatentHeat(2);
            // The density is taken at the water pressure, gas minus capillary: 120000 - 20000 =
            // 100000.
            double state[3] = {point_gas_pressure - point_pressure, point_temperature, 0.0};
            const double rho = fluid->Density(state);
            SubtractBuoyancy(dshape, coefficient_tensor, n, d, rho * w * gravity_constant, nodal_rhs);
        }
    }
    AddRHS(dof_shift, UnknownCount(*process), -1.0);
}

// ---- Gauss-point velocities ---------------------------------------------------------

void CFiniteElementStd::PhaseVelocityPressures(double* p1, double* p2)
{
    // Gathers the nodal pressures whose gradients move the phases. For kind 3 only p1 is filled,
    // so a caller that reads p2 for that kind must have initialised it.
    const int n = node_count;
    constexpr const char* kWhere = "CFiniteElementStd::CalcMultiphaseGaussVelocities";
    CQVProcess& p = *process;
    switch (process_kind)
    {
        case 3:
            if (p.process_number == 0)
            {
                GatherNodeValues(p, primary_slot_new, nodes, n, p1);
                return;
            }
            {
                // The second phase moves with the gas pressure, the pressure
                // of the pair's first process plus its capillary pressure.
                if (coupled_process == nullptr)
                    trx::FatalError("Error: ", kWhere,
                                    ": the TWO_PHASE_FLOW process 1 has no pressure process\n");
                CQVProcess& first = *coupled_process;
                const int pressure = first.RequireNodeValueSlot("PRESSURE1", false, kWhere) + 1;
                const int capillary = first.RequireNodeValueSlot("PRESSURE_CAP", true, kWhere);
                double pc[kMaxElementNodes];
                GatherNodeValues(first, pressure, nodes, n, p1);
                GatherNodeValues(first, capillary, nodes, n, pc);
                // Turns the pressure in p1 into the gas pressure in place, node by node.
                for (int j = 0; j < n; ++j)
                    p1[j] += pc[j];
            }
            return;
        case 11:
            // PRESSURE1 holds the capillary pressure, PRESSURE2 the gas
            // pressure: the water pressure is their difference.
            GatherNodeValues(p, primary_slot_new, nodes, n, p1);
            GatherNodeValues(p, pressure2_slot_new, nodes, n, p2);
            // p2 has to be gathered before this step, as p1 still holds the capillary pressure. A
            // gas pressure of 100000 and a capillary pressure of 20000 leave 80000 in p1.
            for (int j = 0; j < n; ++j)
                p1[j] = p2[j] - p1[j];
            return;
        default:
        {
            GatherNodeValues(p, primary_slot_new, nodes, n, p1);
            const int pressure2 = p.RequireNodeValueSlot("PRESSURE2", false, kWhere);
            GatherNodeValues(p, pressure2, nodes, n, p2);
            return;
        }
    }
}

// Picks the record that velocities are written to. In a mesh of 100 elements the pair's process 1
// uses an offset of 100, so the two processes never overwrite each other's values. Every other
// case, including a process without a mesh, uses offset 0.
CElementGaussValues& CFiniteElementStd::PhaseGaussRecord(const char* where)
{
    // The saturation process of a pair keeps its velocities in the second
    // set of records.
    const long offset = process_kind == 3 && process->process_number == 1 && process->mesh
                            ? static_cast<long>(process->mesh->elements.size())
                            : 0;
    return GaussRecord(offset, where);
}

// Only kind 3 finds its phases through PhaseFluid; the other kinds take phase 0 from the element's
// own fluid and any other phase from the gas.
double CFiniteElementStd::PhaseDensity(int phase) const
{
    if (process_kind == 3)
        return PhaseFluid(phase).Density();
    return phase == 0 ? fluid->Density() : Gas("CFiniteElementStd::UpwindElement").Density();
}

// First means the phase whose velocity goes into the main record. For process 1 of the pair that
// is phase 1, matching the gas pressure PhaseVelocityPressures returns for it.
double CFiniteElementStd::FirstPhaseDensity()
{
    return process_kind == 3 && process->process_number == 1 ? PhaseFluid(1).Density()
                                                             : fluid->Density();
}

// Computes Darcy velocities at all Gauss points, for one phase with kind 3 and for two with kinds
// 11 and 12. The first phase is summed in velocity_work_ and stored after the loop, while the
// second is written straight into its record. A two-phase element without a second record stops
// the run before anything is computed.
void CFiniteElementStd::CalcPhaseGaussVelocities()
{
    constexpr const char* kWhere = "CFiniteElementStd::CalcMultiphaseGaussVelocities";
    SizeElementMatrices();
    SelectMaterials();
    CElementGaussValues& record = PhaseGaussRecord(kWhere);
    const bool two = process_kind == 11 || process_kind == 12;
    if (two && record.velocity_phase2 == nullptr)
        trx::FatalError("Error: ", kWhere, ": element ", element_index,
                        " has no second-phase velocity record\n");
    const int n = node_count;
    const int d = problem_dimension;
    double p1[kMaxElementNodes];
    double p2[kMaxElementNodes] = {};
    PhaseVelocityPressures(p1, p2);
    const int columns = record.velocity.Cols();
    double* v = velocity_work_;
    // The work array is laid out as three rows of Cols() entries, the same stride used when the
    // velocities are added below.
    std::fill(v, v + 3 * columns, 0.0);
    if (two)
        ClearGaussColumns(*record.velocity_phase2);
    const bool gravity = coordinate_system % 10 == 2 && !head_based && fluid->with_gravity;
    const double g_acc = gravity_constant;
    const double tu = time_unit_factor;
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        GetGaussData(g, gi, gj, gk);
        GlobalShapeGradients(1);
        EvaluateShapeFunctions(1);
        // Each branch leaves the first phase's tensor in coefficient_tensor. This precedes the
        // density and gradient steps because the second phase below relies on the point state and
        // then overwrites the tensor.
        if (process_kind == 11)
            CalCoefLaplaceMultiphase(true, 0);
        else if (process_kind == 12)
            CalCoefLaplacePSGLOBAL(true, 0);
        else
            CalCoefLaplace(true, 0);
        double g1[3], g2[3] = {0.0, 0.0, 0.0};
        Gradient(dshape, p1, n, d, g1);
        if (two)
            Gradient(dshape, p2, n, d, g2);
        if (gravity)
            g1[d - 1] += FirstPhaseDensity() * g_acc;
        // Block 0 of the multiphase kind carries its own minus sign.
        const double sign = process_kind == 11 ? 1.0 : -1.0;
        for (int i = 0; i < d; ++i)
        {
            double sum = 0.0;
            for (int j = 0; j < d; ++j)
                sum += coefficient_tensor[i * d + j] * g1[j];
            // The Laplace coefficients carry the time unit factor, and the division takes it out
            // again so that the stored velocity does not contain it.
            v[i * columns + g] += sign * sum / tu;
        }
        if (!two)
            continue;
        // Second phase: the gas Darcy velocity.
        double factor = 1.0;
        if (process_kind == 11)
        {
            // Replaces the tensor of block 0, so the first phase's velocity must already have been
            // added. The two densities read next belong to the same point state.
            CalCoefLaplaceMultiphase(true, 3);
            const double ratio = point_liquid_density / point_dry_gas_density;
            factor = ratio * ratio;
            if (gravity)
                g2[d - 1] += point_dry_gas_density * g_acc;
        }
        else
        {
            CFluidProperties& gas_fluid = Gas(kWhere);
            EvaluateShapeFunctions(1);
            // Resets coefficient_tensor to the bare permeability, which is then scaled by relative
            // permeability over viscosity. The factor tu is included because the sum below is
            // divided by it, as for the first phase.
            ElementPermeability(false);
            const double c = medium->PermeabilitySaturationFunction(point_saturation, 1) /
                             gas_fluid.Viscosity() * tu;
            for (int i = 0; i < d * d; ++i)
                coefficient_tensor[i] *= c;
            if (gravity)
                g2[d - 1] += gas_fluid.Density() * g_acc;
        }
        for (int i = 0; i < d; ++i)
        {
            double sum = 0.0;
            for (int j = 0; j < d; ++j)
                sum += coefficient_tensor[i * d + j] * factor * g2[j];
            (*record.velocity_phase2)(i, g) -= sum / tu;
        }
    }
    // The first phase is stored whether or not there is output; the stream it returns is null when
    // nothing is to be written, and then the gas block is skipped as well.
    if (std::ostream* out = StoreFirstPhaseVelocities(record); out != nullptr && two)
    {
        *out << "---Velocity of gas " << "\n";
        record.velocity_phase2->Write(*out);
    }
}

// Computes one velocity at the element centre for upwinding. It clears the record and writes
// column 0 only, so Gauss-point velocities stored there earlier are lost and have to be computed
// again before they are needed.
void CFiniteElementStd::CalcCentreVelocity()
{
    constexpr const char* kWhere = "CFiniteElementStd::CalcCentreVelocity";
    SizeElementMatrices();
    SelectMaterials();
    CElementGaussValues& record = PhaseGaussRecord(kWhere);
    const int n = node_count;
    const int d = problem_dimension;
    double p1[kMaxElementNodes];
    double p2[kMaxElementNodes];
    PhaseVelocityPressures(p1, p2);
    ClearGaussColumns(record.velocity);
    gauss_point = 0;
    int gi = 0, gj = 0, gk = 0;
    // The call for point 0 sets up the integration state, and SetCenterPoint then moves the local
    // coordinates to the centre. In the reverse order the gradients would belong to Gauss point 0.
    GetGaussData(0, gi, gj, gk);
    SetCenterPoint();
    GlobalShapeGradients(1);
    EvaluateShapeFunctions(1);
    // The coefficient is evaluated after the shape functions, as it may interpolate the state at
    // the centre. p2 is gathered but not used, since a single phase is enough here.
    CalCoefLaplace(true, 0);
    double g1[3];
    Gradient(dshape, p1, n, d, g1);
    if (coordinate_system % 10 == 2 && !head_based)
        g1[d - 1] += FirstPhaseDensity() * gravity_constant;
    for (int i = 0; i < d; ++i)
    {
        double sum = 0.0;
        for (int j = 0; j < d; ++j)
            sum += coefficient_tensor[i * d + j] * g1[j];
        record.velocity(i, 0) -= sum / time_unit_factor;
    }
    if (std::ostream* out = MatrixFile())
    {
        *out << "### Element: " << element_index << "\n";
        *out << "---Velocity of water " << "\n";
        record.velocity.Write(*out);
    }
}

// ---- Newton derivatives -------------------------------------------------------------

void CFiniteElementStd::NumericalDerivativesMultiphase()
{
    // Adds to the stiffness matrix the derivatives of mobility and gas storage with respect to
    // capillary pressure. The unknowns are ordered capillary pressure first, gas pressure second,
    // and only the first column block receives entries. Derivatives of material functions are
    // taken by forward differences with a step of sqrt(kEpsilon).
    const int n = node_count;
    const int d = problem_dimension;
    const double eps = std::sqrt(kEpsilon);
    const double weight = FlowWeight(*process);
    const bool vertical = coordinate_system % 10 == 2;
    const double tu = time_unit_factor;
    const double dt = process->StepSize();
    CFluidProperties& gas_fluid = Gas("CFiniteElementStd::NumericalDerivativesMultiphase");
    const double mu_w = fluid->Viscosity();
    const double mu_g = gas_fluid.Viscosity();
    double* jm = Entries(stiffness);
    const int stride = stiffness->Cols();
    double water_pressure[kMaxElementNodes];
    // The water moves with gas pressure minus capillary pressure, so its gradient is taken from
    // this difference and not from an unknown of the system.
    for (int j = 0; j < n; ++j)
        water_pressure[j] = nodal_new[n + j] - nodal_new[j];
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double fkt = GetGaussData(g, gi, gj, gk) * weight;
        EvaluateShapeFunctions(1);
        GlobalShapeGradients(1);
        ElementPermeability(false);
        double k[9];
        // Keeps the bare permeability in a local copy, because coefficient_tensor is a shared
        // member that coefficient routines overwrite.
        std::copy(coefficient_tensor, coefficient_tensor + d * d, k);
        const double pc = InterpolateNodalValues(nodal_new, 1);
        const double pg = InterpolateNodalValues(nodal_new + n, 1);
        point_pressure = pc;
        point_gas_pressure = pg;
        // The saturation and the other point members are set here by hand, as this loop does not
        // go through the Laplace coefficient routines that otherwise provide them.
        const double sw = medium->SaturationCapillaryPressureFunction(pc);
        point_saturation = sw;
        double liquid_state[3] = {pc, kDefaultTemperature, 0.0};
        const double rho_w = fluid->Density(liquid_state);
        point_liquid_density = rho_w;
        double gas_state[3] = {pg, kDefaultTemperature, 0.0};
        const double rho_g = gas_fluid.Density(gas_state);
        point_dry_gas_density = rho_g;
        // This slope is the inner factor of the chain rule for both relative permeabilities and
        // for the gas storage, so it has to be known before them.
        const double ds = (medium->SaturationCapillaryPressureFunction(pc + eps) - sw) / eps;
        point_saturation_derivative = ds;
        double gw[3], gg[3];
        Gradient(dshape, water_pressure, n, d, gw);
        Gradient(dshape, nodal_new + n, n, d, gg);
        if (vertical)
        {
            gw[d - 1] += rho_w * kNewtonGravity;
            gg[d - 1] += rho_g * kNewtonGravity;
        }
        // Chain rule: the change of relative permeability with saturation times the change of
        // saturation with capillary pressure. A slope of 2 in saturation and ds = -1e-5 give
        // -2e-5.
        const double dkrw = (medium->PermeabilitySaturationFunction(sw + eps, 0) -
                             medium->PermeabilitySaturationFunction(sw, 0)) *
                            ds / eps;
        const double dkrg = (medium->PermeabilitySaturationFunction(sw + eps, 1) -
                             medium->PermeabilitySaturationFunction(sw, 1)) *
                            ds / eps;
        double fw[3], fg[3];
        for (int m = 0; m < d; ++m)
        {
            double kw = 0.0, kg = 0.0;
            for (int q = 0; q < d; ++q)
            {
                kw += k[m * d + q] * gw[q];
                kg += k[m * d + q] * gg[q];
            }
            // Flux change per unit of capillary pressure, with gravity already in the gradients.
            // The gas part carries rho_g / rho_w because its equation is divided by the liquid
            // density, as the storage term below also shows.
            fw[m] = tu * dkrw / mu_w * kw;
            fg[m] = dkrg * rho_g * tu / (rho_w * mu_g) * kg;
        }
        double old_gas_state[3] = {InterpolateNodalValues(nodal_old + n, 1), kDefaultTemperature, 0.0};
        const double rho_g_old = gas_fluid.Density(old_gas_state);
        // The change of gas density over the step times the change of pore space open to gas. With
        // densities 1.2 and 1.0, ds = -1e-5, porosity 0.2, dt = 10 and rho_w = 1000 it is 4e-11.
        // The step size and liquid density are divisors and must not be zero.
        const double storage = -(rho_g - rho_g_old) * ds * point_porosity / dt / rho_w;
        for (int i = 0; i < n; ++i)
        {
            double aw = 0.0, ag = 0.0;
            for (int m = 0; m < d; ++m)
            {
                aw += dshape[m * n + i] * fw[m];
                ag += dshape[m * n + i] * fg[m];
            }
            // Water equations fill rows 0 to n - 1 and gas equations rows n to 2 n - 1; j stays
            // below n, which keeps both in the capillary-pressure columns.
            double* water_row = jm + i * stride;
            double* gas_row = jm + (n + i) * stride;
            for (int j = 0; j < n; ++j)
            {
                water_row[j] += aw * fkt * shape[j];
                // The gas row has a storage part beside the flux part. Both are added, so the
                // stiffness matrix must already hold its other terms or be cleared before this
                // method runs.
                gas_row[j] += ag * fkt * shape[j] + storage * shape[i] * fkt * shape[j];
            }
        }
    }
}
}  // namespace FiniteElement
