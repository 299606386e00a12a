// The nodal velocity reconstruction (particles/fluid_momentum.h): the
// object of the model, its step, the linear solves of the velocity
// components, the edge velocities and the velocity file of a model without
// flow process.

#include "particles/fluid_momentum.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_values.h"
#include "base/model_paths.h"
#include "control/numerics.h"
#include "fem/element_std.h"
#include "materials/fluid_properties.h"
#include "math/eqs_record.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "particles/input_words.h"
#include "process/process_lookup.h"

namespace
{
// The index is the component number 0, 1 or 2, the same number that Components::list holds and
// that indexes the slot arrays below.
constexpr const char* kVelocityNames[3] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};
constexpr const char* kRule = "      ================================================\n";

// Sole owner of the object. Pointers handed out by FluidMomentumObject dangle once
// FluidMomentumDelete or a second creation has run.
std::unique_ptr<CFluidMomentum> fluid_momentum_object;

// The velocity components a mesh's coordinate system has, in solving order.
struct Components
{
    int code;
    int count;
    // The first `count` entries are valid; the rest are zero-filled and must not be read as
    // component 0.
    int list[3];
};
// Code 22, for example, has count 2 and list {0, 2}: its second solve (k = 1) yields component 2,
// the z velocity.
constexpr Components kComponents[] = {{10, 1, {0}},    {11, 1, {1}},    {12, 1, {2}},
                                      {21, 2, {0, 1}}, {22, 2, {0, 2}}, {32, 3, {0, 1, 2}}};

// Null for a code that is not in the table; SolveNodalVelocities then runs no solve but still
// derives edge and element values from the nodal values as they stand.
const Components* ComponentsOf(int coordinate_system)
{
    for (const Components& c : kComponents)
        if (c.code == coordinate_system)
            return &c;
    return nullptr;
}

// Wider than IsFlowMeshType: two-phase and multi-phase flow send Execute into the solving branch
// but do not choose the mesh there.
bool IsFlowType(ProcessType type)
{
    return type == ProcessType::RICHARDS_FLOW || type == ProcessType::LIQUID_FLOW ||
           type == ProcessType::GROUNDWATER_FLOW || type == ProcessType::TWO_PHASE_FLOW ||
           type == ProcessType::MULTI_PHASE_FLOW;
}

bool IsFlowMeshType(ProcessType type)
{
    return type == ProcessType::RICHARDS_FLOW || type == ProcessType::LIQUID_FLOW ||
           type == ProcessType::GROUNDWATER_FLOW;
}

// The new-level slots of VELOCITY1_X, _Y and _Z of the FLUID_MOMENTUM
// process.
void VelocitySlots(const CQVProcess& p, const char* where, int (&slots)[3])
{
    // The lookup by name gives the slot of the old level; the new level lies one slot behind it,
    // hence the + 1.
    for (int c = 0; c < 3; ++c)
        slots[c] = p.RequireNodeValueSlot(kVelocityNames[c], false, where) + 1;
}
}  // namespace

CFluidMomentum::~CFluidMomentum() = default;

// The FLUID_MOMENTUM process must already be registered, or no object is made. A repeated call
// replaces the object and with it the crossroad records, the element object and rwptDataBuilt.
void CreateFluidMomentumProcess(const std::string&)
{
    if (PCSFindByTypeName("FLUID_MOMENTUM") != nullptr)
        fluid_momentum_object = std::make_unique<CFluidMomentum>();
}

CFluidMomentum* FluidMomentumObject()
{
    return fluid_momentum_object.get();
}

void FluidMomentumDelete()
{
    fluid_momentum_object.reset();
}

// Runs at the start of each Execute, so the numerics record and the deactivated subdomains are
// fetched anew for every step.
void CFluidMomentum::Create()
{
    numerics = nullptr;
    // There is no break, so a later matching record replaces an earlier one.
    for (CNumerics* num : numerics_registry)
        if (num->pcs_type_name == "FLUID_MOMENTUM")
            numerics = num;
    if (numerics == nullptr)
    {
        std::cout << "Warning in CQVProcess::Create() - no numerical properties"
                  << "\n";
        // The solves need the solver settings of such a block.
        trx::FatalError(
            "Error: the FLUID_MOMENTUM process needs a #NUMERICS block with $PCS_TYPE "
            "FLUID_MOMENTUM in ",
            model_base_name, ".num (its linear solver)\n");
    }
    if (const CQVProcess* momentum = PCSFindByTypeName("FLUID_MOMENTUM"))
    {
        deactivated_subdomain_count = momentum->deactivated_subdomain_count;
        deactivated_subdomains = momentum->deactivated_subdomains;
    }
}

// Control runs in a fixed order: numerics, mesh, velocities by solve or by file, then the
// tracker's element data, which need the finished velocities. Afterwards currentProcess is the
// RANDOM_WALK process or null, no longer the momentum process.
double CFluidMomentum::Execute(int loopProcessNumber)
{
    Create();
    std::cout << "\n"
              << kRule << "    ->Process " << loopProcessNumber << ": "
              << "FLUID_MOMENTUM"
              << "\n"
              << kRule << "      Solving for nodal velocity..."
              << "\n";
    bool flow = false;
    for (const CQVProcess* p : process_registry)
        flow = flow || IsFlowType(p->getType());
    // The flow mesh is known before the FLUID_MOMENTUM process is reached,
    // wherever it stands in the registry.
    for (const CQVProcess* p : process_registry)
        if (IsFlowMeshType(p->getType()))
            mesh = MSHGet(p->TypeName());
    for (CQVProcess* p : process_registry)
    {
        // SolveNodalVelocities and ComputeEdgeVelocities take their process from this member, so
        // it has to be set before they are called.
        currentProcess = p;
        if (p->getType() != ProcessType::FLUID_MOMENTUM)
            continue;
        if (flow)
        {
            if (mesh == nullptr)
                trx::FatalError(
                    "Error: the FLUID_MOMENTUM process reconstructs the velocities of "
                    "a LIQUID_FLOW, GROUNDWATER_FLOW or RICHARDS_FLOW process with a "
                    "mesh; ",
                    PCSModelProcessesText(), "\n");
            SolveNodalVelocities();
            // A rejected solve leaves before the tracker's data are built. rwptDataBuilt then
            // stays false and a later step can still build them.
            if (!p->accepted)
                return 0.0;
        }
        else
        {
            mesh = MSHGet("FLUID_MOMENTUM");
            if (mesh == nullptr)
                trx::FatalError("Error: the FLUID_MOMENTUM process has no mesh\n");
            // The file is read again in each step, in node list order and not by equation index.
            ReadNodalVelocities(model_base_name, *mesh, *p, false);
        }
    }
    currentProcess = PCSFindByTypeName("RANDOM_WALK");
    if (currentProcess != nullptr && !rwptDataBuilt)
    {
        // A mesh with code 32 gets no plane or crossroad data, yet the flag below is set for it
        // too.
        if (mesh != nullptr && mesh->coordinate_system != 32)
            BuildRWPTElementData();
        rwptDataBuilt = true;
    }
    return 0.0;
}

// Expects currentProcess to be the FLUID_MOMENTUM process, and mesh and numerics to be set, as
// Execute arranges. Each component goes through reset, assembly, conditions, solve, check and
// storage before the next begins, because all of them share one equation record.
void CFluidMomentum::SolveNodalVelocities()
{
    constexpr const char* kWhere = "CFluidMomentum::SolveNodalVelocities";
    CQVProcess& momentum = *currentProcess;
    if (momentum.eqs == nullptr)
        trx::FatalError("Error: ", kWhere, ": the FLUID_MOMENTUM process has no equation system\n");
    if (any_deactivated_subdomains)
        MarkDeactivatedElements();
    // One element object for every solve of the run: the fluids and media
    // keep the last element object that evaluated them.
    if (!elementKernel)
        elementKernel = std::make_unique<FiniteElement::CFiniteElementStd>(
            &momentum, mesh->coordinate_system, 1);
    // Set in every call because the element object outlives the step while Create attaches the
    // numerics record again.
    elementKernel->SetGaussPointsPerAxis(numerics->gauss_points);
    int slots[3];
    VelocitySlots(momentum, kWhere, slots);
    EQSRecord& eqs = *momentum.eqs;
    const Components* components = ComponentsOf(mesh->coordinate_system);
    const int fluids = MFPGetCount();
    for (int fluid = 0; fluid < fluids && components != nullptr; ++fluid)
        for (int k = 0; k < components->count; ++k)
        {
            // k counts the element's own coordinates, c names the model component. With code 22
            // and k = 1, assembly uses 1 while conditions, message and slot use c = 2.
            const int c = components->list[k];
            SetLinearSolverType(&eqs, *numerics);
            // The record still holds the previous component's system, which must not mix with the
            // sums assembled next.
            EQSRecord::Reset(&eqs);
            for (MeshLib::CElem* element : mesh->elements)
            {
                // Unmarked elements, such as those of deactivated subdomains, add nothing to the
                // system.
                if (!element->marked)
                    continue;
                elementKernel->LoadMeshElement(element, false);
                elementKernel->AssembleNodalVelocityEquation(0, k);
            }
            // The conditions of the component solved (the element's k-th
            // coordinate is component c of the model).
            momentum.IncorporateBoundaryConditionsFluidMomentum(-1, c);
            momentum.ExecuteLinearSolver(&eqs);
            // The smaller of the two sizes keeps both the solution vector and the node index table
            // within bounds.
            const long dimension =
                std::min<long>(eqs.dimension, static_cast<long>(mesh->eqs_node_indices.size()));
            // A negative iteration count means failure. The whole vector is tested before the
            // first value is stored, so a failed component is never half written; components
            // solved earlier in this call keep their new values.
            bool finite = eqs.iterations >= 0;
            for (long j = 0; j < dimension && finite; ++j)
                finite = std::isfinite(eqs.x[static_cast<std::size_t>(eqs.Row(j))]);
            if (!finite)
            {
                // Not a solution: the velocities stay, the step is rejected.
                std::cout << "Error: " << kWhere << ": the solve for " << kVelocityNames[c]
                          << " gave no solution; the step is rejected\n";
                // Execute reads this flag right after the call. The return also leaves the edge
                // velocities and element means of the previous state in place.
                momentum.accepted = false;
                return;
            }
            // Two mappings meet here: Row(j) finds the unknown of equation j in the solution
            // vector, eqs_node_indices[j] finds its mesh node.
            for (long j = 0; j < dimension; ++j)
                momentum.SetNodeValueAt(mesh->eqs_node_indices[static_cast<std::size_t>(j)],
                                        slots[c], eqs.x[static_cast<std::size_t>(eqs.Row(j))]);
        }
    // Has to wait for all components, since it combines the x and y velocities of each end node.
    ComputeEdgeVelocities();
    int element_slots[3];
    for (int c = 0; c < 3; ++c)
        element_slots[c] = momentum.RequireElementValueSlot(kVelocityNames[c], false, kWhere) + 1;
    for (std::size_t e = 0; e < mesh->elements.size(); ++e)
    {
        const MeshLib::CElem& element = *mesh->elements[e];
        const int n = element.node_count;
        // All three components are averaged, including those the coordinate system does not solve.
        // The test on n prevents a division by zero.
        for (int c = 0; c < 3 && n > 0; ++c)
        {
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
                sum += momentum.NodeValueAt(element.node_indices[i], slots[c]);
            momentum.SetElementValueAt(static_cast<long>(e), element_slots[c], sum / n);
        }
    }
}

// For each edge, the part of the end velocities perpendicular to it is averaged as a magnitude and
// then given a direction. Edge (0,0)-(4,0) with (3,-4) at both ends: cosine 0.6, size 5 * 0.8 = 4,
// first result (0, 4); its product with the mean (3,-4) is -16, so it is turned to (0,-4).
void CFluidMomentum::ComputeEdgeVelocities()
{
    constexpr const char* kWhere = "CFluidMomentum::ComputeEdgeVelocities";
    CFEMesh& first = *mesh_registry.front();
    first.BuildEdges();
    int slots[3];
    VelocitySlots(*currentProcess, kWhere, slots);
    // Three numbers per edge, the layout InterpolateVelocityBilinear checks and reads. Edges
    // skipped below keep zeros, and the third number stays zero throughout.
    first.edge_velocities.assign(3 * first.edges.size(), 0.0);
    for (std::size_t k = 0; k < first.edges.size(); ++k)
    {
        const MeshLib::CEdge& edge = *first.edges[k];
        const MeshLib::CNode* ends[2] = {edge.GetNode(0), edge.GetNode(1)};
        const double dx = ends[1]->x - ends[0]->x;
        const double dy = ends[1]->y - ends[0]->y;
        const double length = std::sqrt(dx * dx + dy * dy);
        // Written as a negation so that a NaN length is skipped as well.
        if (!(length > 0.0))
            continue;  // an edge along z has no direction in the x-y plane
        const double normal[2] = {-dy / length, dx / length};
        double across[2] = {0.0, 0.0};
        double mean[2] = {0.0, 0.0};
        for (const MeshLib::CNode* node : ends)
        {
            const double vx = currentProcess->NodeValueAt(node->index, slots[0]);
            const double vy = currentProcess->NodeValueAt(node->index, slots[1]);
            mean[0] += vx / 2.0;
            mean[1] += vy / 2.0;
            const double speed = std::sqrt(vx * vx + vy * vy);
            // A node practically at rest contributes nothing; without the skip the cosine would
            // divide by zero.
            if (speed < 1e-12)
                continue;
            const double cosine = (vx * dx + vy * dy) / (length * speed);
            // Rounding can push the cosine slightly past 1, which would make the root NaN without
            // the max.
            const double size = speed * std::sqrt(std::max(0.0, 1.0 - cosine * cosine));
            across[0] += normal[0] * size / 2.0;
            across[1] += normal[1] * size / 2.0;
        }
        // Turned towards the mean nodal velocity: an angle above 90 degrees
        // is a negative scalar product.
        if (across[0] * mean[0] + across[1] * mean[1] < 0.0)
        {
            across[0] = -across[0];
            across[1] = -across[1];
        }
        first.edge_velocities[3 * k] = across[0];
        first.edge_velocities[3 * k + 1] = across[1];
    }
}

// Binary search, so crossroadNodes must stay sorted by node. With records for 3, 7 and 9, a search
// for 8 stops at 9, fails the equality test and gives null. The pointer is valid until the vector
// changes.
const CrossroadNode* CFluidMomentum::CrossroadOf(int node) const
{
    const auto it = std::lower_bound(crossroadNodes.begin(), crossroadNodes.end(), node,
                                     [](const CrossroadNode& c, int n) { return c.node < n; });
    return it != crossroadNodes.end() && it->node == node ? &*it : nullptr;
}

void ReadNodalVelocities(const std::string& base_name, const CFEMesh& mesh, CQVProcess& process,
                         bool by_equation_index)
{
    const std::string file = base_name + ".vel";
    std::string text;
    if (!trx::ReadInputFile(file, text))
        trx::FatalError("Error: the nodal velocities of the FLUID_MOMENTUM process are read from ",
                        file, ", which cannot be opened\n");
    int slots[3];
    VelocitySlots(process, "ReadNodalVelocities", slots);
    const std::size_t nodes = mesh.GetNodeCount(false);
    std::istringstream in(text);
    // Ties the words noted by NextInputWord to this file while the scope lives.
    trx::InputFileScope scope(file, in);
    std::string token;
    const auto next = [&] { return particles::NextInputWord(in, token); };
    for (std::size_t i = 0; i < nodes; ++i)
    {
        // Beyond the end of the equation index table the list position itself is used.
        const std::size_t node = by_equation_index && i < mesh.eqs_node_indices.size()
                                     ? static_cast<std::size_t>(mesh.eqs_node_indices[i])
                                     : i;
        for (int c = 0; c < 3; ++c)
        {
            // 3 * i + c is the count of numbers already read: a file that stops at i = 2, c = 1
            // ends after 7 numbers.
            if (!next())
                trx::FatalError("Error: ", file, " ends after ", 3 * i + c,
                                " numbers; the velocities of the ", nodes,
                                " nodes of the mesh are ", 3 * nodes, "\n");
            process.SetNodeValueAt(
                static_cast<long>(node), slots[c],
                trx::StrictNumber<double>(
                    file + " velocity " + kVelocityNames[c] + " of node " + std::to_string(node),
                    token));
        }
    }
    // Even a single surplus word is an error, so a file written for a larger mesh is not accepted
    // silently.
    if (next())
        trx::FatalError("Error: ", file, " holds more than the ", 3 * nodes,
                        " numbers of the velocities of the ", nodes, " nodes of the mesh\n");
}
