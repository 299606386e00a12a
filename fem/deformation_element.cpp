// The deformation element: construction with its flow and heat coupling,
// materials and matrices of the bound element, the per-element assembly,
// the excavation of elements, kinematics (B matrices, strain increment,
// equivalent strain) and the element-matrix dump.

#include "fem/deformation_element.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "base/fatal_error.h"
#include "control/numerics.h"
#include "control/time_curves.h"
#include "control/time_discretization.h"
#include "fem/element_matrix_set.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "math/dense_matrix.h"
#include "math/eqs_record.h"
#include "mechanics/deformation_globals.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "process/process.h"
#include "process/process_lookup.h"
#include "process/sub_domain.h"

namespace FiniteElement
{
namespace
{
constexpr const char* kWhere = "CFiniteElementVec";
// The smallest positive normal double. Neighbouring doubles near 1 differ by about 1.1e-16 or
// more, so comparing a distance from 1 with this limit is in effect a test for exact equality with
// 1.
constexpr double kSmallestNormal = 2.2250738585072014e-308;
// Defaults of "$DYNAMIC_DAMPING" (beta0, beta1, beta2).
constexpr double kDynamicDefaults[3] = {0.515, 0.51, 0.51};

constexpr const char* kDisplacementNames[3] = {"DISPLACEMENT_X1", "DISPLACEMENT_Y1",
                                               "DISPLACEMENT_Z1"};
// In a dynamic run these names take the place of the displacements as the primary unknowns, so the
// displacement slots then hold accelerations.
constexpr const char* kAccelerationNames[3] = {"ACCELERATION_X1", "ACCELERATION_Y1",
                                               "ACCELERATION_Z1"};
constexpr const char* kVelocityNames[3] = {"VELOCITY_DM_X", "VELOCITY_DM_Y", "VELOCITY_DM_Z"};
// The three normal components come first and xy follows, so a two-dimensional element can use the
// first four entries and a three-dimensional one all six.
constexpr const char* kStressNames[kMaxStressComponents] = {"STRESS_XX", "STRESS_YY", "STRESS_ZZ",
                                                            "STRESS_XY", "STRESS_XZ", "STRESS_YZ"};
constexpr const char* kStrainNames[kMaxStressComponents] = {"STRAIN_XX", "STRAIN_YY", "STRAIN_ZZ",
                                                            "STRAIN_XY", "STRAIN_XZ", "STRAIN_YZ"};

// The flow coupling kind of a flow process.
int FlowKindOf(const CQVProcess* flow)
{
    // A null process gives the same -1 as an unknown type code, so the caller needs only one test
    // for "no coupling".
    if (flow == nullptr)
        return -1;
    switch (flow->type_code)
    {
        case 1:
        case 41:
            // Both codes share one pressure unknown. Kind 10 marks the case where the unknown is a
            // head, which is read from another node value and has no initial-pressure option.
            return flow->getType() == ProcessType::GROUNDWATER_FLOW ? 10 : 0;
        case 14:
        case 22:
            return 1;
        case 42:
        case 1212:
            return 2;
        default:
            return -1;
    }
}

std::unique_ptr<Math_Group::Matrix> NewMatrix(int rows, int columns)
{
    return std::make_unique<Math_Group::Matrix>(rows, columns);
}
}  // namespace

// The order matters here: the process must be set before any slot is looked up, the dynamic flag
// before the flow coupling is configured, and the matrices allocated before the plain pointers are
// taken from them.
CFiniteElementVec::CFiniteElementVec(CQVProcess* owner, int coordinate_system_code,
                                     int element_order)
    : CElement(coordinate_system_code, element_order)
{
    process = deformation_process = owner;
    // Two-dimensional elements carry four components, three normal and one shear, whether plane or
    // axisymmetric.
    stress_components = problem_dimension == 3 ? 6 : 4;
    for (int i = 0; i < kMaxDofShifts && i < kMaxDegreesOfFreedom; ++i)
        dof_shift[i] = process->dof_shift[i];
    if (process->numerics != nullptr)
        SetGaussPointsPerAxis(process->numerics->gauss_points);
    // A quadratic prism needs three levels: six points leave it with
    // deformation modes of no energy.
    prism_axis_points = 3;

    const int d = problem_dimension == 3 ? 3 : 2;
    dynamic = process->IsDynamic();
    for (int k = 0; k < d; ++k)
    {
        // The slot is that of the first level. GatherDisplacementIncrements reads the increment
        // from it and, in a quasi-static run, the total from the slot after it.
        displacement_slots[k] = process->RequireNodeValueSlot(
            dynamic ? kAccelerationNames[k] : kDisplacementNames[k], false, kWhere);
        if (dynamic)
            velocity_slots[k] = process->RequireNodeValueSlot(kVelocityNames[k], false, kWhere);
    }
    if (dynamic)
    {
        const std::vector<double>* given =
            process->numerics != nullptr ? &process->numerics->dynamic_damping : nullptr;
        // The list counts only when it has at least three entries; with two, both factors fall
        // back to the defaults. Only entries 1 and 2 are read here.
        const bool has = given != nullptr && given->size() >= 3;
        beta1 = has ? (*given)[1] : kDynamicDefaults[1];
        beta2 = has ? (*given)[2] : kDynamicDefaults[2];
        // One row per node and not per displacement unknown, because SizeElementMatrices limits
        // the mass matrix to n by n.
        own_mass_ = NewMatrix(kMaxElementNodes, kMaxElementNodes);
    }
    for (int c = 0; c < stress_components; ++c)
    {
        // The hoop component of an axisymmetric element is the
        // out-of-plane one.
        const int name = axisymmetric && (c == 1 || c == 2) ? 3 - c : c;
        // For an axisymmetric element c = 1 maps to name 2 (ZZ) and c = 2 to name 1 (YY).
        // Component 1 is thus the hoop one, which matches row 1 of the B matrix; the swap and
        // BuildBMatrix must change together.
        stress_slots[c] = process->RequireNodeValueSlot(kStressNames[name], false, kWhere);
        strain_slots[c] = process->RequireNodeValueSlot(kStrainNames[name], false, kWhere);
    }
    plastic_strain_slot = process->RequireNodeValueSlot("STRAIN_PLS", false, kWhere);

    elasticity = NewMatrix(stress_components, stress_components);
    tangent = NewMatrix(stress_components, stress_components);
    // Allocated once at the largest size. SizeElementMatrices only narrows the used part for each
    // element, so moving from one element to the next allocates nothing here.
    own_stiffness_ = NewMatrix(kMaxDisplacementUnknowns, kMaxDisplacementUnknowns);
    own_rhs_ = NewMatrix(kMaxDisplacementUnknowns, 1);

    // Must run before the coupling pointers are copied below, since it allocates the matrices they
    // point to. Without a usable flow process these pointers stay null, and later steps test for
    // that.
    ConfigureFlowCoupling();
    heat_process = PCSFindByType(ProcessType::HEAT_TRANSPORT);
    heat_coupled = has_heat_transport && heat_process != nullptr;
    if (heat_coupled)
        temperature_slot = heat_process->RequireNodeValueSlot("TEMPERATURE1", false, kWhere);
    // These pointers do not own anything. The ones for stiffness, right-hand side and coupling may
    // later be turned to matrices stored for an element, while the own_ members keep the working
    // copies alive.
    stiffness = own_stiffness_.get();
    rhs = own_rhs_.get();
    coupling = own_coupling_.get();
    coupling_saturation = own_coupling_saturation_.get();
    coupling_jacobi = own_coupling_jacobi_.get();
    mass = own_mass_.get();
}

// Defined here, where the matrix header is included, because deleting the owned matrices needs
// their complete type.
CFiniteElementVec::~CFiniteElementVec() = default;

void CFiniteElementVec::ConfigureFlowCoupling()
{
    flow_process = nullptr;
    // The first flow process in registry order wins; further ones are not looked at.
    for (CQVProcess* p : process_registry)
        if (isFlowProcess(p->getType()))
        {
            flow_process = p;
            break;
        }
    flow_kind = FlowKindOf(flow_process);
    // A flow process with a type code that FlowKindOf does not know is dropped again. The early
    // return leaves the coupling matrices unallocated, so the element is assembled without flow
    // coupling.
    if (flow_kind == -1)
    {
        flow_process = nullptr;
        return;
    }
    const CQVProcess& f = *flow_process;
    const auto require_first = [&](const char* name)
    { return f.RequireNodeValueSlot(name, false, kWhere); };
    const auto require_new = [&](const char* name)
    { return f.RequireNodeValueSlot(name, true, kWhere); };
    switch (flow_kind)
    {
        case 0:
            // The new level is the default. A dynamic run replaces it just below with the first
            // level and also needs the rate, so the order of the two assignments matters.
            pressure_slot = require_new("PRESSURE1");
            if (dynamic)
            {
                // The rate increment (old level of the primary variable) and
                // the pressure itself.
                pressure_rate_slot = require_first("PRESSURE_RATE1");
                pressure_slot = require_first("PRESSURE1");
            }
            break;
        case 10:
            pressure_slot = require_new("HEAD");
            break;
        case 1:
            pressure_slot = require_new("PRESSURE1");
            // The first level is looked up on purpose: AssembleElement reads the old saturation
            // from this slot and the new one from the slot after it.
            saturation_slot = require_first("SATURATION1");
            break;
        case 2:
            pressure_slot = require_new("PRESSURE1");
            pressure2_slot = require_new("PRESSURE2");
            saturation_slot = require_first("SATURATION1");
            break;
        default:
            break;
    }
    // Heads are left out because the initial values looked up here are pressures. The second
    // initial pressure exists only for kind 2.
    if (process->neglect_initial_head_effect == 2 && flow_kind != 10)
    {
        initial_pressure_slot = require_first("PRESSURE1_Ini");
        if (flow_kind == 2)
            initial_pressure2_slot = require_first("PRESSURE2_Ini");
    }
    // Rows belong to displacement unknowns and columns to the pressure nodes, so this matrix is
    // rectangular and takes the pressure side to the displacement side.
    own_coupling_ = NewMatrix(kMaxDisplacementUnknowns, kMaxElementNodes);
    if (flow_kind == 2)
    {
        own_coupling_saturation_ = NewMatrix(kMaxDisplacementUnknowns, kMaxElementNodes);
        const bool newton =
            process->numerics != nullptr &&
            process->numerics->nonlinear_iteration_type == NonlinearIterationType::NEWTON;
        // Needed only for Newton iterations with type code 42. Code 1212 is also kind 2 but gets
        // no such matrix, so users must test the pointer and not the kind.
        if (newton && f.type_code == 42)
            own_coupling_jacobi_ = NewMatrix(kMaxDisplacementUnknowns, kMaxElementNodes);
    }
}

void CFiniteElementVec::SelectMaterials()
{
    const int group = mesh_element->patch_index;
    // The material pointers are members that are set again for each element.
    // GatherDisplacementIncrements and DecideExcavation read the solid, so this method has to run
    // before them.
    solid = MSPGetForGroup(group);
    if (solid->time_dependent_mode == 2)
        solid->AnisotropicElasticityMatrix(problem_dimension);
    solid->axisymmetric = axisymmetric;
    if (solid->plasticity_model == 2)
        solid->SizePlasticityMatrices(problem_dimension);
    fluid = gas = nullptr;
    if (has_flow)
    {
        fluid = MFPGet("LIQUID");
        // Without a fluid named LIQUID the first registered one is used. The gas has no such
        // fallback and may stay null.
        if (fluid == nullptr && !fluid_registry.empty())
            fluid = fluid_registry.front();
        gas = MFPGet("GAS");
    }
    // The sign is tested before the cast, because a negative group would turn into a huge unsigned
    // index. A missing medium stops the run instead of leaving the pointer of the previous element
    // in place.
    if (group < 0 || static_cast<std::size_t>(group) >= medium_registry.size() ||
        medium_registry[static_cast<std::size_t>(group)] == nullptr)
        trx::FatalError(
            "Error in CFiniteElementVec::SelectMaterials: no medium (.mmp) for "
            "material group ",
            group, " of element ", element_index, "\n");
    medium = medium_registry[static_cast<std::size_t>(group)];
}

void CFiniteElementVec::SizeElementMatrices()
{
    // Displacements use all quadratic nodes, pressures only the corner nodes. An eight-node
    // quadrilateral has n = 8, dn = 16 and m = 4, so its stiffness is 16 by 16 and its coupling 16
    // by 4.
    const int n = node_count_hq;
    const int dn = problem_dimension * n;
    const int m = node_count;
    // The pointers return to the working matrices first, since the previous element may have left
    // them on its own stored set. Otherwise this element would resize and overwrite the matrices
    // of another.
    stiffness = own_stiffness_.get();
    rhs = own_rhs_.get();
    coupling = own_coupling_.get();
    stiffness->LimitSize(dn, dn);
    rhs->LimitSize(dn, 1);
    if (coupling != nullptr)
        coupling->LimitSize(dn, m);
    if (coupling_saturation != nullptr)
        coupling_saturation->LimitSize(dn, m);
    if (coupling_jacobi != nullptr)
        coupling_jacobi->LimitSize(dn, m);
    if (dynamic)
        mass->LimitSize(n, n);
    // Without stored matrices, or with an index outside the stored sets, the working matrices
    // remain in use.
    if (process->keep_element_matrices == 0 || element_index < 0 ||
        static_cast<std::size_t>(element_index) >= process->element_matrix_sets.size())
        return;
    CElementMatrixSet& set = *process->element_matrix_sets[static_cast<std::size_t>(element_index)];
    // Each stored matrix is taken only if its size fits, and separately from the others, so an
    // element may mix stored and working matrices. The right-hand side may be longer than dn; only
    // its first dn entries are cleared later.
    if (set.stiffness && set.stiffness->Rows() == dn)
        stiffness = set.stiffness.get();
    if (set.rhs && set.rhs->Rows() >= dn)
        rhs = set.rhs.get();
    if (coupling != nullptr && set.coupling_transposed && set.coupling_transposed->Rows() == dn &&
        set.coupling_transposed->Cols() == m)
        coupling = set.coupling_transposed.get();
}

void CFiniteElementVec::AssembleElement(int update)
{
    const int n = node_count_hq;
    const int d = problem_dimension;
    // Checked before anything else, because the local arrays and working matrices have fixed sizes
    // and the loops below run up to n without testing again.
    if (n > kMaxElementNodes || d * n > kMaxDisplacementUnknowns)
        trx::FatalError("Error in CFiniteElementVec::AssembleElement: element ", element_index,
                        " has ", n, " quadratic nodes and ", d * n,
                        " displacement unknowns; the deformation element takes at most ",
                        kMaxElementNodes, " nodes and ", kMaxDisplacementUnknowns, " unknowns\n");
    SizeElementMatrices();
    SelectMaterials();
    if (element_index < 0 ||
        static_cast<std::size_t>(element_index) >= gauss_stress_registry.size() ||
        gauss_stress_registry[static_cast<std::size_t>(element_index)] == nullptr)
        trx::FatalError("Error in CFiniteElementVec::AssembleElement: element ", element_index,
                        " has no Gauss-point stress record\n");
    record = gauss_stress_registry[static_cast<std::size_t>(element_index)];

    // Step 2: the element matrices of this element start at zero.
    const int dn = d * n;
    // The fill runs over dn * dn consecutive entries, so it relies on the limited matrix being
    // stored without gaps between rows.
    std::fill(stiffness->EntryAddress(0), stiffness->EntryAddress(0) + dn * dn, 0.0);
    std::fill(rhs->EntryAddress(0), rhs->EntryAddress(0) + dn, 0.0);
    // Couplings that the flow kind does not use are null and skipped. The mass matrix is not
    // cleared here.
    for (Math_Group::Matrix* c : {coupling, coupling_saturation, coupling_jacobi})
        if (c != nullptr)
            *c = 0.0;

    // Step 3: equation numbers and shifts.
    if (domain != nullptr)
    {
        // Both the equation system and the local node list are needed, because the branch below
        // reads them without further tests.
        if (domain->eqs == nullptr || domain_node_indices == nullptr)
            trx::FatalError("Error in CFiniteElementVec::AssembleElement: sub-domain ",
                            domain->number, " has no equation system or no local nodes of element ",
                            element_index, "\n");
        eqs_rhs = domain->eqs->b.data();
        for (int i = 0; i < n; ++i)
            equation_indices[i] = domain_node_indices[i];
        // The shifts of the sub-domain replace those copied from the process in the constructor,
        // as its equations are numbered locally.
        for (int k = 0; k < kMaxDomainVariables && k < kMaxDegreesOfFreedom; ++k)
            dof_shift[k] = domain->variable_shifts[static_cast<std::size_t>(k)];
    }
    else
    {
        // The pointer becomes null when the process has no system or an empty right-hand side
        // vector, since there is then no storage to point to.
        eqs_rhs =
            process->eqs != nullptr && !process->eqs->b.empty() ? process->eqs->b.data() : nullptr;
        for (int i = 0; i < n; ++i)
            equation_indices[i] = EQSNodeRow(process->eqs, mesh_element->nodes[i]->eqs_index);
        // Copied again for each element, because an earlier call for a sub-domain may have left
        // its own shifts here.
        for (int k = 0; k < kMaxDofShifts && k < kMaxDegreesOfFreedom; ++k)
            dof_shift[k] = process->dof_shift[k];
    }

    // Step 4: averaging weights of the corner nodes.
    for (int i = 0; i < node_count; ++i)
        element_counts[i] = static_cast<double>(mesh_element->nodes[i]->connected_elements.size());

    // Steps 5 to 7.
    GatherDisplacementIncrements();
    if (flow_kind == 1 || flow_kind == 2)
    {
        const CQVProcess& f = *flow_process;
        for (int j = 0; j < node_count; ++j)
        {
            // Old and new levels lie in neighbouring slots. Only corner nodes are read, as the
            // flow unknowns live there.
            saturation_old[j] = f.NodeValueAt(nodes[j], saturation_slot);
            saturation_new[j] = f.NodeValueAt(nodes[j], saturation_slot + 1);
        }
        if (flow_kind == 2)
            for (int j = 0; j < node_count; ++j)
            {
                pressure1_new[j] = f.NodeValueAt(nodes[j], pressure_slot);
                pressure2_new[j] = f.NodeValueAt(nodes[j], pressure2_slot);
            }
        if (solid->swelling_pressure_type == 3 || solid->swelling_pressure_type == 4)
        {
            // Kind 1 stores a pressure whose negative is the suction, while kind 2 uses the value
            // as it stands. With kind 1, an old value of -2000 and a new one of -2500 give an old
            // suction of 2000 and a change of +500.
            const double s = flow_kind == 1 ? -1.0 : 1.0;
            // Looked up afresh at the first level, because the stored pressure slot refers to the
            // new level and adding one to that would miss the pair.
            const int p_old = f.RequireNodeValueSlot("PRESSURE1", false, kWhere);
            for (int j = 0; j < node_count; ++j)
            {
                const double old_value = f.NodeValueAt(nodes[j], p_old);
                suction_old[j] = s * old_value;
                suction_change[j] = s * (f.NodeValueAt(nodes[j], p_old + 1) - old_value);
            }
        }
    }
    // Needs the solid and the stress record chosen above, and must come before the integration:
    // ComputeStrainIncrement returns zero strain once the excavated flag is set.
    DecideExcavation();

    // Step 8: an element that a discontinuity crosses (localised, with its
    // segment and normal) integrates its enhanced strain.
    if (strong_discontinuity && record->localized && record->discontinuity_points &&
        !record->discontinuity_angles.empty())
        AssembleEnhancedStrain(update);
    else
        AssembleContinuum(update);

    // Step 9.
    if (update == 0)
    {
        if (dynamic)
            AssembleMassMatrix();
        AssembleGlobalRHS();
        // An excavated element still adds its right-hand side but no stiffness. Assembly mode 11
        // leaves out the stiffness for every element.
        if (excavation_assembly_mode != 11 && !excavated)
            AssembleGlobalStiffness();
    }
    // The dump comes last so that it shows the finished matrices, and it is written for any value
    // of update.
    if (process->write_element_matrices && process->element_matrix_file)
        WriteElementMatrices();
}

void CFiniteElementVec::GatherDisplacementIncrements()
{
    const int n = node_count_hq;
    const int d = problem_dimension;
    const CQVProcess& p = *process;
    // The node numbers are read from a copy of their own: the loop optimiser
    // of g++ 12 derives the addresses of stores into this element from the
    // address of a member read at another stride (nodes), by a base that the
    // later passes take for "no memory", and then drops the call as pure.
    int node_ids[kMaxElementNodes];
    std::copy(nodes, nodes + n, node_ids);
    if (!dynamic)
    {
        // Viscous or other time-dependent solids use increment plus total, but only when no
        // excavation material group is set. Otherwise the increment alone drives the strain.
        const bool with_total = solid->time_dependent_mode > 0 && p.excavation_material_group < 0;
        for (int k = 0; k < d; ++k)
        {
            // The column addresses are fetched once per direction, and the nodes then index into
            // them by global node number.
            const double* increment =
                p.node_values[static_cast<std::size_t>(displacement_slots[k])].data();
            const double* total =
                p.node_values[static_cast<std::size_t>(displacement_slots[k] + 1)].data();
            for (int i = 0; i < n; ++i)
                displacement_increments[k][i] = with_total
                                                    ? increment[node_ids[i]] + total[node_ids[i]]
                                                    : increment[node_ids[i]];
        }
        return;
    }
    // Newmark prediction from the acceleration increments, the saved
    // accelerations of the step start and the velocities.
    const double dt = StepSize();
    const std::vector<double>* saved = saved_solution;
    for (int k = 0; k < d; ++k)
    {
        const double* increment =
            p.node_values[static_cast<std::size_t>(displacement_slots[k])].data();
        const double* velocity = p.node_values[static_cast<std::size_t>(velocity_slots[k])].data();
        // The saved solution is one long vector with a block per direction, so a node's entry is
        // the start of the block plus its global number.
        const long block = p.dof_shift[k];
        for (int i = 0; i < n; ++i)
        {
            // Without a saved solution the acceleration at the start of the step counts as zero,
            // and only the increment and the velocity contribute.
            const double s = saved != nullptr && !saved->empty()
                                 ? (*saved)[static_cast<std::size_t>(block + node_ids[i])]
                                 : 0.0;
            const double da = increment[node_ids[i]];
            // With beta1 = 0.51, da = 2, s = 10, dt = 0.1 and velocity 3 this gives (1.02 + 10) *
            // 0.01 / 2 + 0.3 = 0.3551.
            displacement_increments[k][i] =
                (beta1 * da + s) * dt * dt / 2.0 + velocity[node_ids[i]] * dt;
            // Stored direction by direction with the element's own node count as stride: for n =
            // 8, local node 2 in y goes to entry 10.
            dynamic_vector[i + k * n] = da;
        }
    }
}

bool CFiniteElementVec::ExcavatedForLoads(const MeshLib::CElem& element) const
{
    const CSolidProperties* s = MSPGetForGroup(element.patch_index);
    // A curve on the solid takes precedence: its answer is returned at once and the moving front
    // of the process is not consulted.
    if (s->excavation_curve > 0)
    {
        int valid = 0;
        // The element counts as excavated unless the curve gives exactly 1; even
        // 0.9999999999999999 lies further from 1 than the limit.
        return std::fabs(GetCurveValue(s->excavation_curve, 0, current_time, valid) - 1.0) >=
               kSmallestNormal;
    }
    if (process->excavation_material_group < 0 ||
        element.patch_index != process->excavation_material_group)
        return false;
    int valid = 0;
    const double front = GetCurveValue(process->excavation_curve, 0, current_time, valid);
    // The centre may lie on the boundary itself. With a front of 5 and an offset of 2, a centre at
    // 7 is excavated and one at 7.5 is not.
    return element.gravity_centre[process->excavation_axis] <= front + process->excavation_offset;
}

void CFiniteElementVec::DecideExcavation()
{
    // The flag follows from the curves at the current time, the same in
    // every iteration of a step; the first Newton iteration of the step also
    // sets the solid's flag and releases the element's stress.
    excavated = false;
    const CQVProcess& p = *process;
    // Unmarked elements are never excavated here, and without a solid curve or an excavation group
    // there is nothing to evaluate.
    if (!mesh_element->marked || (solid->excavation_curve <= 0 && p.excavation_material_group < 0))
        return;
    const bool first_iteration = p.newton_step <= 1;
    if (solid->excavation_curve > 0)
    {
        int valid = 0;
        // Any value below 1 excavates. The element's flag is set in each iteration, but the
        // solid's flag only in the first, so it stays fixed for the rest of the step.
        const bool below = GetCurveValue(solid->excavation_curve, 0, current_time, valid) < 1.0;
        excavated = below;
        if (first_iteration)
            solid->excavated = below;
    }
    if (p.excavation_material_group >= 0 &&
        mesh_element->patch_index == p.excavation_material_group)
    {
        int valid = 0;
        const double front = GetCurveValue(p.excavation_curve, 0, current_time, valid);
        const double x = mesh_element->gravity_centre[p.excavation_axis];
        // The centre must lie strictly between the start of the excavation and its front. With an
        // offset of 2 and a front of 5 the window runs from 1.999 to 7; the 0.001 lets a centre
        // exactly at the start count. This test only sets the flag and never clears one set by the
        // solid's curve.
        if (x < front + p.excavation_offset && x > p.excavation_offset - 0.001)
            excavated = true;
    }
    // The stress is cleared once per step, so later iterations do not wipe what has been stored
    // since.
    if (excavated && first_iteration)
        *record->current_stress = 0.0;
}

void CFiniteElementVec::BuildBMatrix(int node)
{
    const int n = node_count_hq;
    const double dx = dshape_hq[node];
    // The derivatives are stored by direction: n values for x, then n for y, then n for z. The
    // shape functions must already be evaluated at the current integration point.
    const double dy = dshape_hq[n + node];
    double* b = b_matrices[node];
    if (problem_dimension == 3)
    {
        const double dz = dshape_hq[2 * n + node];
        // Rows xx, yy, zz, xy, xz, yz; columns x, y, z.
        b[0] = dx, b[1] = 0.0, b[2] = 0.0;
        b[3] = 0.0, b[4] = dy, b[5] = 0.0;
        b[6] = 0.0, b[7] = 0.0, b[8] = dz;
        b[9] = dy, b[10] = dx, b[11] = 0.0;
        b[12] = dz, b[13] = 0.0, b[14] = dx;
        b[15] = 0.0, b[16] = dz, b[17] = dy;
        return;
    }
    // Rows of three entries, the third (z) unused in two dimensions.
    b[0] = dx, b[1] = 0.0;
    // The hoop strain is the radial displacement over the radius, so the radius must be current
    // and not zero. A shape value of 0.25 at radius 2 gives an entry of 0.125.
    if (axisymmetric)
    {
        // Radial, hoop (N / r), axial, shear.
        b[3] = shape_hq[node] / radius, b[4] = 0.0;
        b[6] = 0.0, b[7] = dy;
    }
    else
    {
        // In the plane case the zz row is zero, so this component exists among the four but
        // receives no strain from the displacements.
        b[3] = 0.0, b[4] = dy;
        b[6] = 0.0, b[7] = 0.0;
    }
    // The shear row adds both cross derivatives, which makes the shear strain the engineering one,
    // twice the tensor component. EquivalentStrain weights it accordingly.
    b[9] = dy, b[10] = dx;
}

void CFiniteElementVec::ComputeStrainIncrement()
{
    const int ns = stress_components;
    std::fill(strain_increment, strain_increment + ns, 0.0);
    // Zero strain keeps the displacements of nodes shared with remaining elements from straining
    // an excavated one. The fill above must come first, so that no increment of an earlier point
    // survives.
    if (excavated)
        return;
    const int d = problem_dimension;
    for (int i = 0; i < node_count_hq; ++i)
    {
        // The B matrix of each node must have been built for the same integration point. Rows are
        // three entries apart in two dimensions as well, hence the fixed stride below, while k
        // stops at the real dimension and skips the unused column.
        const double* b = b_matrices[i];
        for (int c = 0; c < ns; ++c)
            for (int k = 0; k < d; ++k)
                strain_increment[c] += b[c * 3 + k] * displacement_increments[k][i];
    }
}

double CFiniteElementVec::EquivalentStrain()
{
    // Order 1 here matches the order passed to the interpolation below: the strains are
    // interpolated from the corner nodes.
    EvaluateShapeFunctions(1);
    double e[kMaxStressComponents] = {};
    for (int c = 0; c < stress_components; ++c)
        e[c] = InterpolateProcessVariable(strain_slots[c], process, 1);
    double sum = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    // Shears are engineering strains, and each stands for two equal tensor entries of half its
    // size: 2 * (g / 2)^2 = 0.5 * g^2.
    for (int c = 3; c < stress_components; ++c)
        sum += 0.5 * e[c] * e[c];
    // The factor 2/3 makes the result equal the axial strain in volume-preserving uniaxial
    // stretching: 0.01, -0.005 and -0.005 sum to 1.5e-4, and the root of 1.0e-4 is 0.01.
    return std::sqrt(2.0 / 3.0 * sum);
}

void CFiniteElementVec::WriteElementMatrices() const
{
    // The stream is used without a test, so a caller must make sure it exists, as AssembleElement
    // does.
    std::ostream& out = *process->element_matrix_file;
    out << "### Element: " << element_index << "\n";
    out << "---Stiffness matrix: "
        << "\n";
    stiffness->Write(out);
    out << "---RHS: "
        << "\n";
    rhs->Write(out);
    // Coupling blocks appear only when their matrix exists, so the number of blocks per element
    // depends on the flow kind and the iteration type.
    if (coupling != nullptr)
    {
        out << "Pressue coupling matrix: "
            << "\n";
        coupling->Write(out);
    }
    if (coupling_saturation != nullptr)
    {
        out << "Saturation depedent pressue coupling matrix: "
            << "\n";
        coupling_saturation->Write(out);
    }
    if (coupling_jacobi != nullptr)
    {
        out << "Jacobi pressue coupling matrix: "
            << "\n";
        coupling_jacobi->Write(out);
    }
}

double CFiniteElementVec::StepSize() const
{
    // The time record of the process takes precedence; the element's own step size serves only
    // when there is none.
    return process->time_record != nullptr ? process->time_record->step_size : current_dt;
}
}  // namespace FiniteElement
