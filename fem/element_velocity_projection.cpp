// One element of the projection that turns the head or pressure field of the
// flow process into nodal Darcy velocities, one component at a time: the mass
// matrix M (consistent or lumped) and the right-hand side
// r_m = -int N_m (K (grad p + rho g grad z))_a, so that the solution of
// M v = r is the L2 projection of the Darcy velocity component a onto the
// nodes. The velocity-reconstruction process assembles it element by element
// on its own element object.

#include <algorithm>
#include <ostream>

#include "base/fatal_error.h"
#include "fem/element_std.h"
#include "fem/element_std_internal.h"
#include "materials/fluid_properties.h"
#include "math/eqs_record.h"
#include "math/matrix_interface.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_node.h"
#include "process/process_lookup.h"

namespace FiniteElement
{
using namespace element_detail;

namespace
{
constexpr const char* kWhere = "CFiniteElementStd::AssembleNodalVelocityEquation";

// The flow processes whose field is projected, and the element kind their
// coefficients are evaluated for; the first in process_registry counts.
struct FlowKind
{
    ProcessType type;
    int kind;
};
constexpr FlowKind kFlowKinds[] = {{ProcessType::LIQUID_FLOW, 0},
                                   {ProcessType::RICHARDS_FLOW, 8},
                                   {ProcessType::GROUNDWATER_FLOW, 2}};

// The vertical component of a coordinate system: system 12 has only its
// one, 22 the second, 32 the third; -1 for the others.
int VerticalComponent(int coordinate_system)
{
    switch (coordinate_system)
    {
        case 12:
            return 0;
        case 22:
            return 1;
        case 32:
            return 2;
        default:
            return -1;
    }
}
}  // namespace

CQVProcess& CFiniteElementStd::VelocityFlowProcess(int& kind)
{
    if (velocity_flow_for_count_ != process_registry.size())
    {
        velocity_flow_process_ = process_registry.empty() ? nullptr : process_registry.back();
        velocity_flow_kind_ = process_kind;
        for (CQVProcess* p : process_registry)
        {
            const auto found =
                std::find_if(std::begin(kFlowKinds), std::end(kFlowKinds),
                             [p](const FlowKind& k) { return k.type == p->getType(); });
            if (found != std::end(kFlowKinds))
            {
                velocity_flow_process_ = p;
                velocity_flow_kind_ = found->kind;
                break;
            }
        }
        if (velocity_flow_process_ != nullptr)
            velocity_flow_slot_ = velocity_flow_process_->RequireNodeValueSlot(
                velocity_flow_process_->getType() == ProcessType::GROUNDWATER_FLOW ? "HEAD"
                                                                                   : "PRESSURE1",
                true, kWhere);
        velocity_target_process_ = PCSFindByType(ProcessType::FLUID_MOMENTUM);
        velocity_groundwater_ = PCSFindByType(ProcessType::GROUNDWATER_FLOW) != nullptr;
        velocity_flow_for_count_ = process_registry.size();
    }
    if (velocity_flow_process_ == nullptr)
        trx::FatalError("Error: ", kWhere, ": no flow process to take the velocities from\n");
    kind = velocity_flow_kind_;
    return *velocity_flow_process_;
}

void CFiniteElementStd::AssembleNodalVelocityEquation(int mass_option, int component)
{
    const int n =
        process->type_code == 4 || TensDigitFour(process->type_code) ? node_count_hq : node_count;
    eqs_rhs =
        process->eqs != nullptr && !process->eqs->b.empty() ? process->eqs->b.data() : nullptr;
    for (int i = 0; i < n && i < kMaxElementNodes; ++i)
        equation_indices[i] = EQSNodeRow(process->eqs, mesh_element->nodes[i]->eqs_index);
    SizeElementMatrices();
    SelectMaterials();
    *VelocityMass() = 0.0;
    *laplace = 0.0;
    {
        double* r = Entries(rhs);
        const int rows = rhs->Rows();
        std::fill(r + (process->keep_element_matrices != 0 ? std::min(rhs_offset, rows) : 0),
                  r + rows, 0.0);
    }

    AssembleVelocityMassMatrix(mass_option);
    AssembleVelocityRHS(component);

    int kind = 0;
    const CQVProcess& flow = VelocityFlowProcess(kind);
    if (!flow.write_element_matrices || !flow.element_matrix_file)
        return;
    double* r = Entries(rhs);
    std::copy(nodal_rhs, nodal_rhs + node_count, r);
    std::ostream& out = *flow.element_matrix_file;
    out << "### Element: " << element_index << "\n";
    out << "---Mass matrix: "
        << "\n";
    VelocityMass()->Write(out);
    out << "---Laplacian matrix: "
        << "\n";
    laplace->Write(out);
    out << "---RHS: "
        << "\n";
    rhs->Write(out);
    out << "\n";
    out << "Stiffness: "
        << "\n";
    stiffness->Write(out);
    out << "\n";
}

void CFiniteElementStd::AssembleVelocityMassMatrix(int mass_option)
{
    const int n = node_count;
    double* m = Entries(VelocityMass());
    const int stride = VelocityMass()->Cols();
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double w = GetGaussData(g, gi, gj, gk);
        EvaluateShapeFunctions(1);
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                m[j * stride + (mass_option == 1 ? j : k)] += shape[j] * w * shape[k];
    }
    // Kinds 11 and 12 carry one unknown block per primary variable: each
    // velocity block gets the mass on its diagonal block.
    const bool blocks = process_kind == 11 || process_kind == 12;
    const int unknowns = blocks ? UnknownCount(*process) : 1;
    for (int a = 0; a < unknowns; ++a)
    {
        const int s = blocks ? dof_shift[a] : dof_shift[deformation_dimension];
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                MXInc(s + equation_indices[i], s + equation_indices[j], m[i * stride + j]);
    }
}

void CFiniteElementStd::AssembleVelocityRHS(int component)
{
    int kind = 0;
    CQVProcess& flow = VelocityFlowProcess(kind);
    const bool groundwater = flow.getType() == ProcessType::GROUNDWATER_FLOW;
    const int d = problem_dimension;
    if (component < 0 || component >= d)
        trx::FatalError("Error: ", kWhere, ": velocity component ", component,
                        " of an element of dimension ", d, "\n");
    CQVProcess* target = velocity_target_process_;
    if (target == nullptr || target->eqs == nullptr || target->eqs->b.empty())
        trx::FatalError("Error: ", kWhere,
                        ": no FLUID_MOMENTUM process with an equation system for the velocities\n");
    const int slot = velocity_flow_slot_;
    const bool gravity = !groundwater && !velocity_groundwater_ && flow.mesh != nullptr &&
                         VerticalComponent(flow.mesh->coordinate_system) == component;

    // The coefficient is the flow element's: the element stands for the flow
    // process while it evaluates it.
    CQVProcess* const own_process = process;
    const int own_kind = process_kind;
    const bool own_head_based = head_based;
    process = &flow;
    process_kind = kind;
    head_based = head_based || groundwater;
    SelectMaterials();

    const int n = node_count;
    GatherNodeValues(flow, slot, nodes, n, nodal_new);
    if (coupled_process != nullptr && coupled_slot_old >= 0)
    {
        GatherNodeValues(*coupled_process, coupled_slot_old, nodes, n, coupled_old);
        GatherNodeValues(*coupled_process, coupled_slot_new, nodes, n, coupled_new);
    }
    double z[kMaxElementNodes];
    for (int i = 0; i < n; ++i)
        z[i] = mesh_element->nodes[i]->z;
    std::fill(nodal_rhs, nodal_rhs + n, 0.0);
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double w = GetGaussData(g, gi, gj, gk);
        GlobalShapeGradients(1);
        EvaluateShapeFunctions(1);
        CalCoefLaplace(true, 0);
        const double* k = coefficient_tensor + component * d;
        double flux = 0.0;
        double buoyancy = 0.0;
        for (int j = 0; j < d; ++j)
        {
            double dp = 0.0;
            double dz = 0.0;
            for (int i = 0; i < n; ++i)
            {
                dp += dshape[j * n + i] * nodal_new[i];
                dz += dshape[j * n + i] * z[i];
            }
            flux += k[j] * dp;
            buoyancy += k[j] * dz;
        }
        const double g_rho = gravity ? GravityDensity(fluid->Density()) : 0.0;
        for (int m = 0; m < n; ++m)
            nodal_rhs[m] -= w * shape[m] * (flux + g_rho * buoyancy);
    }

    process = own_process;
    process_kind = own_kind;
    head_based = own_head_based;
    SelectMaterials();

    double* b = target->eqs->b.data();
    for (int j = 0; j < n; ++j)
        b[equation_indices[j]] += nodal_rhs[j];
}
}  // namespace FiniteElement
