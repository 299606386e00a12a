// The flow side of the deformation coupling on the scalar element: the
// strain-coupling matrix between the pressure of the corner nodes and the
// displacements of the quadratic nodes, the volumetric strain rate of the
// deformation process as a right-hand side (liquid, groundwater, Richards,
// multiphase and PS_GLOBAL kinds), and the coupling blocks of a monolithic
// deformation-flow or deformation-multiphase process.

#include <algorithm>
#include <cmath>
#include <ostream>

#include "base/fatal_error.h"
#include "fem/element_std.h"
#include "fem/element_std_internal.h"
#include "materials/medium_properties.h"
#include "math/eqs_record.h"
#include "math/matrix_interface.h"
#include "mechanics/solid_properties.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_node.h"
#include "process/process.h"

namespace FiniteElement
{
using namespace element_detail;

namespace
{
// Couples displacement change into the flow equations as a volumetric strain rate.
// AssembleStrainCoupling extends the node lists to the quadratic nodes, integrates
// coupling_matrix, multiplies it by nodal displacement terms to fill nodal_rhs, and for process
// type 41 also adds the matrix itself to the global system. AssembleMultiphaseStrainRHS forms no
// matrix: it integrates the divergence directly into one right-hand-side block per phase. Both
// paths share nodes, equation_indices and nodal_rhs, so the node lists must be extended before any
// displacement is read or any quadratic column is addressed.
constexpr const char* kVelocityNames[3] = {"VELOCITY_DM_X", "VELOCITY_DM_Y", "VELOCITY_DM_Z"};
}  // namespace

// Fills only the entries from node_count upwards; the corner entries of nodes and equation_indices
// must already be set. Returns the quadratic node count, capped at kMaxElementNodes, the size per
// component of the callers' delta buffers.
int CFiniteElementStd::AppendQuadraticNodes()
{
    const int nq = std::min(node_count_hq, kMaxElementNodes);
    for (int i = node_count; i < nq; ++i)
    {
        nodes[i] = mesh_element->node_indices[i];
        // With a domain the row comes from its own numbering, otherwise from the equation system's
        // row for the node.
        equation_indices[i] = domain != nullptr
                                  ? domain_node_indices[i]
                                  : EQSNodeRow(process->eqs, mesh_element->nodes[i]->eqs_index);
    }
    return nq;
}

// Adds to coupling_matrix without clearing it, so the caller zeroes it first. Rows are corner
// nodes and columns are displacement components in blocks of nq: with nq = 8, component 1 at
// quadratic node 3 is column 1 * 8 + 3 = 11.
void CFiniteElementStd::CalcStrainCouplingMatrix(int flag)
{
    const int n = node_count;
    const int nq = node_count_hq;
    const int d = problem_dimension;
    LoadQuadraticNodeCoordinates();
    double* c = Entries(coupling_matrix);
    const int stride = coupling_matrix->Cols();
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        // This selects the Gauss point; the shape evaluations below take no point argument, so
        // they have to follow it.
        const double w = GetGaussData(g, gi, gj, gk);
        GlobalShapeGradients(2);
        EvaluateShapeFunctions(1);
        EvaluateShapeFunctions(2);
        const double e = CalCoefStrainCoupling(flag) * w;
        for (int j = 0; j < d; ++j)
            for (int l = 0; l < nq; ++l)
            {
                double gradient = dshape_hq[j * nq + l];
                // In axisymmetry the divergence also holds the hoop strain u_r / r, which only the
                // radial component 0 contributes.
                if (axisymmetric && j == 0)
                    gradient += shape_hq[l] / radius;
                for (int k = 0; k < n; ++k)
                    c[k * stride + j * nq + l] += shape[k] * gradient * e;
            }
    }
    // The loop worked with quadratic shape functions; later code gets the element back at order 1.
    SetOrder(1);
    if (std::ostream* out = MatrixFile())
    {
        *out << "---Strain couping matrix: "
             << "\n";
        coupling_matrix->Write(*out);
    }
}

// Writes f times the local matrix into pressure rows and displacement columns. The displacement
// unknowns come first, so pressure k sits in block k + deformation_dimension: block 3 for k = 0 in
// 3D. The column layout must match CalcStrainCouplingMatrix.
void CFiniteElementStd::AddStrainCouplingMatrix(double f, int k)
{
    const int n = node_count;
    const int nq = node_count_hq;
    const int components = deformation_dimension == 3 ? 3 : 2;
    const double* c = Entries(coupling_matrix);
    const int stride = coupling_matrix->Cols();
    const int row_shift = dof_shift[k + deformation_dimension];
    for (int i = 0; i < n; ++i)
    {
        const int row = row_shift + equation_indices[i];
        for (int a = 0; a < components; ++a)
            for (int q = 0; q < nq; ++q)
            {
                const double v = c[i * stride + a * nq + q];
                if (v != 0.0)
                    MXInc(row, dof_shift[a] + equation_indices[q], v * f);
            }
    }
}

void CFiniteElementStd::AssembleStrainCoupling(int k)
{
    const CQVProcess& deformation = *deformation_process;
    // Mode 0 takes the displacement difference from the deformation process, mode 1 a single slot
    // of the flow process, and mode -1 builds no right-hand side.
    int mode = 0;
    if (deformation.type_code == 41)
        mode = deformation_coupling_mode <= 100 ? -1 : 1;
    // Tested last, so dynamic runs override the choice above, including -1.
    if (dynamic)
        mode = 2;
    const double dt = ProcessStepSize("CFiniteElementStd::AssembleStrainCoupling");
    // A solid is required even where storage model 7 supplies the coefficient below.
    if (solid == nullptr)
        trx::FatalError("Error: CFiniteElementStd::AssembleStrainCoupling: the ", process->TypeName(),
                        " element ", element_index, " is coupled to the ", deformation.TypeName(),
                        " process but its material group has no solid (.msp)\n");
    double d = medium->storage_model == 7 ? medium->storage_model_values[0]
                                          : std::fabs(solid->biot_constant);
    if (dynamic)
    {
        const double beta0 =
            process->numerics != nullptr && process->numerics->HasDynamicParameters()
                ? process->numerics->dynamic_damping[0]
                : 0.0;
        // Without dynamic parameters beta0 is 0, which removes both the displacement part of delta
        // and the matrix contribution.
        d *= beta0 * dt;
    }
    else
        d /= dt;

    const int n = node_count;
    const int nq = AppendQuadraticNodes();
    if (process_kind == 8)
        GatherNodeValues(*process, saturation_slot, nodes, n, saturation_values);
    *coupling_matrix = 0.0;
    CalcStrainCouplingMatrix(k);

    if (mode != -1)
    {
        const int components = deformation_dimension == 3 ? 3 : 2;
        // delta of component a at quadratic node q: at a * nq + q.
        double delta[3 * kMaxElementNodes] = {};
        const std::vector<double>* saved = saved_solution;
        for (int a = 0; a < components; ++a)
        {
            const int old_slot = displacement_slots_old[a];
            const int new_slot = displacement_slots_new[a];
            for (int q = 0; q < nq; ++q)
            {
                const long node = nodes[q];
                switch (mode)
                {
                    case 0:
                        delta[a * nq + q] = -(deformation.NodeValueAt(node, new_slot) -
                                              deformation.NodeValueAt(node, old_slot)) *
                                            d;
                        break;
                    case 1:
                        delta[a * nq + q] = -process->NodeValueAt(node, old_slot) * d;
                        break;
                    default:
                    {
                        const int velocity = process->RequireNodeValueSlot(
                            kVelocityNames[a], false, "CFiniteElementStd::AssembleStrainCoupling");
                        // The saved solution stores the components in consecutive blocks, hence
                        // the offset; a missing or empty vector counts as zero.
                        const long o = a == 0 ? 0 : process->dof_shift[a];
                        const double s = saved != nullptr && !saved->empty()
                                             ? (*saved)[static_cast<std::size_t>(node + o)]
                                             : 0.0;
                        delta[a * nq + q] = -(process->NodeValueAt(node, old_slot) * d +
                                              process->NodeValueAt(node, velocity) + s * dt);
                        break;
                    }
                }
            }
        }
        const double* c = Entries(coupling_matrix);
        const int stride = coupling_matrix->Cols();
        for (int j = 0; j < n; ++j)
        {
            double sum = 0.0;
            for (int col = 0; col < components * nq; ++col)
                sum += c[j * stride + col] * delta[col];
            // Assigned rather than added, so earlier contents of nodal_rhs do not carry over.
            nodal_rhs[j] = sum;
        }
        // The same block as row_shift in AddStrainCouplingMatrix, so both contributions reach the
        // same pressure equations.
        const int shift = dof_shift[k + deformation_dimension];
        AddRHS(&shift, 1, 1.0);
    }
    if (deformation.type_code == 41)
        AddStrainCouplingMatrix(d, k);
}

// Phase p occupies nodal_rhs from p * n, so with n = 4 the second phase starts at entry 4. Needs a
// solid and a deformation process, as both are dereferenced unchecked.
void CFiniteElementStd::AssembleMultiphaseStrainRHS()
{
    const CQVProcess& deformation = *deformation_process;
    const int n = node_count;
    const int components = deformation_dimension == 3 ? 3 : 2;
    std::fill(nodal_rhs, nodal_rhs + 2 * n, 0.0);
    const int nq = AppendQuadraticNodes();
    double delta[3][kMaxElementNodes] = {};
    // For type 42 the new slot is used whole; for other types the old value is subtracted.
    const bool totals = deformation.type_code == 42;
    for (int a = 0; a < components; ++a)
        for (int q = 0; q < nq; ++q)
        {
            const double total = deformation.NodeValueAt(nodes[q], displacement_slots_new[a]);
            delta[a][q] =
                totals ? total
                       : total - deformation.NodeValueAt(nodes[q], displacement_slots_old[a]);
        }
    LoadQuadraticNodeCoordinates();
    const double dt = ProcessStepSize("CFiniteElementStd::AssembleMultiphaseStrainRHS");
    const double biot = solid->biot_constant;
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double w = GetGaussData(g, gi, gj, gk);
        EvaluateShapeFunctions(1);
        GlobalShapeGradients(2);
        double divergence = 0.0;
        for (int a = 0; a < components; ++a)
            for (int q = 0; q < nq; ++q)
                divergence += dshape_hq[a * nq + q] * delta[a][q];
        // The volumetric strain rate times the integration weight, common to both phases: a
        // divergence of 1e-4 over dt = 10 is a rate of 1e-5.
        const double t = w * divergence / dt;
        for (int p = 0; p < 2; ++p)
        {
            const double f = biot * CalCoefPhaseContent(p) * t;
            for (int i = 0; i < n; ++i)
                nodal_rhs[p * n + i] += f * shape[i];
        }
    }
    // Codes 40 to 49 place the phases behind the displacement blocks, so 42 in 3D uses blocks 3
    // and 4; otherwise they are blocks 0 and 1.
    const int s = TensDigitFour(process->type_code) ? deformation_dimension : 0;
    const int shifts[2] = {dof_shift[s], dof_shift[s + 1]};
    // The integrals were summed with positive sign; the factor -1 moves them to the right-hand
    // side.
    AddRHS(shifts, 2, -1.0);
    SetOrder(1);
}
}  // namespace FiniteElement
