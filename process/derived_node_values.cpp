// Derived node values of a process: nodal velocities and medium values
// extrapolated from the elements, the capillary pressure of a node from the
// media around it, overland nodal fluxes, and the two-phase partner update
// (CQVProcess members declared in process/process.h).

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "fem/element_std.h"
#include "fem/gauss_values.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "process/boundary_condition.h"
#include "process/condition_placement.h"
#include "process/napl_density.h"
#include "process/process.h"

namespace
{
// The names stand in the order x, y, z, so that the first d entries are the components of a mesh
// with d coordinate components.
constexpr const char* kVelocities1[] = {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"};
constexpr const char* kVelocities2[] = {"VELOCITY_X2", "VELOCITY_Y2", "VELOCITY_Z2"};
constexpr const char* kPermeabilities[] = {"PERMEABILITY_X1", "PERMEABILITY_Y1",
                                           "PERMEABILITY_Z1"};
// A one-element array rather than a plain string, because ClearAtLinearNodes takes its names as a
// reference to an array.
constexpr const char* kPorosity[] = {"POROSITY"};
// Harmonic mean of the media around a node.
constexpr int kHarmonicMean = 2;

// `where` is the name of the calling function and serves only the error message.
CFEMesh& MeshOf(const CQVProcess& p, const char* where)
{
    if (p.mesh == nullptr)
        trx::FatalError("Error: ", where, ": the ", p.TypeName(), " process has no mesh\n");
    return *p.mesh;
}

// ForActiveElements and CalcOverlandNodalFluxes call this inside their loops after the activity
// test, so a process without active elements gets through them without an element object.
FiniteElement::CFiniteElementStd& ElementObjectOf(const CQVProcess& p, const char* where)
{
    if (p.element_object == nullptr)
        trx::FatalError("Error: ", where, ": the ", p.TypeName(),
                        " process has no element object\n");
    return *p.element_object;
}

// Coordinate components of the mesh (the tens digit of its code), at most 3.
int CoordinateComponents(const CFEMesh& mesh)
{
    // A code of 32 gives 3 and 12 gives 1. Codes below 10 give 0, and then no component is
    // cleared.
    return std::clamp(mesh.coordinate_system / 10, 0, 3);
}

// Sets the first `count` of the named variables to 0 at every node below the
// mesh's linear node count; a name the process does not have is skipped.
template <std::size_t N>
void ClearAtLinearNodes(CQVProcess& p, const CFEMesh& mesh, const char* const (&names)[N],
                        int count)
{
    // Higher-order nodes are numbered after the linear ones, so filling from the start up to this
    // count leaves their values untouched.
    const std::size_t linear = mesh.GetNodeCount(false);
    for (int i = 0; i < count && i < static_cast<int>(N); ++i)
    {
        const int slot = p.FindNodeValueSlot(names[i], false);
        if (slot < 0)
            continue;
        std::vector<double>& values = p.node_values[static_cast<std::size_t>(slot)];
        // The minimum keeps the fill inside a variable whose array is shorter than the linear node
        // count.
        std::fill(values.begin(), values.begin() + std::min(linear, values.size()), 0.0);
    }
}

// Runs `visit` for every active element of the mesh, bound to the process's
// element object; `node_arrays` are the node values the visits read or
// write (memory hints only).
template <typename Visit>
void ForActiveElements(const CQVProcess& p, const CFEMesh& mesh, const char* where,
                       std::initializer_list<const double*> node_arrays, bool gauss_records,
                       Visit visit)
{
    FiniteElement::MeshElementPrefetch prefetch(mesh.elements, node_arrays);
    prefetch.AddNodeElementLists();
    if (gauss_records)
        prefetch.AddGaussRecords(gauss_values_registry);
    for (std::size_t i = 0; i < mesh.elements.size(); ++i)
    {
        prefetch.Ahead(i);
        MeshLib::CElem* e = mesh.elements[i];
        if (e->marked)
        {
            FiniteElement::CFiniteElementStd& element = ElementObjectOf(p, where);
            // The process has one element object, which is bound to a new mesh element in each
            // pass. The visit must therefore finish its work before the next load.
            element.LoadMeshElement(e, false);
            visit(element);
        }
    }
}

// The material group number is used directly as the position in medium_registry, so the media must
// stand there in group order.
CMediumProperties& MediumOfGroup(int group, const char* where)
{
    if (group < 0 || static_cast<std::size_t>(group) >= medium_registry.size())
        trx::FatalError("Error: ", where, ": no medium for material group ", group, "\n");
    return *medium_registry[static_cast<std::size_t>(group)];
}

// Shared by the helpers and UpdateTwoPhasePartner, so that their messages name the same function.
const char* const kPartnerUpdate = "UpdateTwoPhasePartner";

// Capillary pressure of node m of the pair for the second-phase saturation s.
double PartnerCapillaryPressure(CQVProcess& p, long m, double s)
{
    // With a single medium the mean over the neighbours would return that medium's own value, so
    // it is asked directly.
    if (medium_registry.size() > 1)
    {
        // The mode is set on the media of the elements around the node before they are evaluated,
        // and it stays set when this function returns. The single-medium path below leaves the
        // mode alone.
        for (const int e : p.mesh->nodes[static_cast<std::size_t>(m)]->connected_elements)
            MediumOfGroup(p.mesh->elements[static_cast<std::size_t>(e)]->patch_index,
                          kPartnerUpdate)
                .porosity_evaluation_mode = 2;
        // The media expect the saturation of the other phase, so a second-phase saturation of 0.3
        // is passed as 0.7.
        return p.GetCapillaryPressureOnNodeByNeighobringElementPatches(static_cast<int>(m),
                                                                       kHarmonicMean, 1.0 - s);
    }
    return MediumOfGroup(0, kPartnerUpdate).CapillaryPressure(1.0 - s);
}

// The node values of `slot` of `q` must cover the nodes of the pair's mesh.
void RequireNodeCount(const CQVProcess& q, int slot, std::size_t count)
{
    // The loops of UpdateTwoPhasePartner run over the nodes of p's mesh but also access q's
    // arrays. This test before each loop keeps those accesses in range.
    if (q.node_values[static_cast<std::size_t>(slot)].size() < count)
        trx::FatalError("Error: ", kPartnerUpdate, ": the ", q.TypeName(), " process ",
                        q.process_number, " holds ",
                        q.node_values[static_cast<std::size_t>(slot)].size(),
                        " node values, its partner's mesh has ", count, " nodes\n");
}
}  // namespace

void CQVProcess::AverageNodalVelocities()
{
    // Without velocities the node values stay as they are; they are not even cleared.
    if (!velocities_read)
        return;
    const char* where = "AverageNodalVelocities";
    const CFEMesh& m = MeshOf(*this, where);
    const int d = CoordinateComponents(m);
    // Clearing comes before the element loop, so that nothing from an earlier call remains at the
    // linear nodes.
    ClearAtLinearNodes(*this, m, kVelocities1, d);
    // These two process types carry a velocity field for a second phase, which is cleared in the
    // same way.
    if (type_code == 1212 || type_code == 1313)
        ClearAtLinearNodes(*this, m, kVelocities2, d);
    const auto slot = [this](const char* name) { return FindNodeValueSlot(name, true); };
    ForActiveElements(*this, m, where,
                      {NodeValueArray(slot(kVelocities1[0])), NodeValueArray(slot(kVelocities1[1])),
                       NodeValueArray(slot(kVelocities1[2]))},
                      true,
                      [this, d](FiniteElement::CFiniteElementStd& element)
                      { element.ExtrapolateVelocities(this, 0, d); });
}

void CQVProcess::SetMediumNodeValues()
{
    if (!isFlowProcess(getType()) || medium_output_selection < 0)
        return;
    const char* where = "SetMediumNodeValues";
    const CFEMesh& m = MeshOf(*this, where);
    const int d = CoordinateComponents(m);
    // Selection 1 clears the permeabilities, 2 clears permeabilities and porosity, and 3 clears
    // the porosity alone. A value above 3 clears the porosity too, but returns before the element
    // loop.
    if (medium_output_selection == 1 || medium_output_selection == 2)
        ClearAtLinearNodes(*this, m, kPermeabilities, d);
    if (medium_output_selection > 1)
        ClearAtLinearNodes(*this, m, kPorosity, 1);
    // Set ahead of the early return, so `continuum` changes even for selections that load no
    // element. Two continuum fractions select index 1, any other number selects 0.
    continuum = continuum_fractions.size() == 2 ? 1 : 0;
    // Outside selections 1 to 3 the elements extrapolate nothing
    // (ExtrapolatePermeabilityPorosity): no element needs to be loaded.
    if (medium_output_selection > 3 || medium_output_selection < 1)
        return;
    ForActiveElements(*this, m, where, {}, false,
                      [](FiniteElement::CFiniteElementStd& element)
                      { element.ExtrapolatePermeabilityPorosity(); });
}

double CQVProcess::GetCapillaryPressureOnNodeByNeighobringElementPatches(int node, int mean_option,
                                                                         double saturation)
{
    switch (mean_option)
    {
    // These options return 0 without looking at the mesh, the node or the saturation.
    case 0:
    case 1: return 0.0;
    case kHarmonicMean:
    {
        const char* where = "GetCapillaryPressureOnNodeByNeighobringElementPatches";
        const CFEMesh& m = MeshOf(*this, where);
        const MeshLib::CNode& n =
            *m.nodes[static_cast<std::size_t>(CheckedMeshNode(m, node, "capillary pressure node"))];
        // n / sum 1/pc_e; a node without elements has none (0).
        double inverse_sum = 0.0;
        // Each connected element counts once, so a medium filling three of four elements weighs
        // three times as much as the other. Two elements with 1000 and 3000 give 2 / (1/1000 +
        // 1/3000) = 1500. A pressure of 0 in one of them makes the sum infinite and the mean 0.
        for (const int e : n.connected_elements)
            inverse_sum +=
                1.0 / MediumOfGroup(m.elements[static_cast<std::size_t>(e)]->patch_index, where)
                          .CapillaryPressure(saturation);
        return n.connected_elements.empty()
                   ? 0.0
                   : static_cast<double>(n.connected_elements.size()) / inverse_sum;
    }
    // Any other option ends the run, so a wrong setting cannot pass as a pressure of 0.
    default:
        trx::FatalError("Please define the option for various means!\n",
                        "The code stops at GetCapillaryPressureOnNodeByNeighobringElementPatches "
                        "function!\n");
    }
}

// `values` is both input and output: it brings in one value per mesh node and leaves with the
// integrated element contributions summed at the nodes.
void CQVProcess::CalcOverlandNodalFluxes(std::vector<double>& values)
{
    const char* where = "CalcOverlandNodalFluxes";
    const CFEMesh& m = MeshOf(*this, where);
    // The loop indexes `values` by mesh node number without further tests, so the sizes must agree
    // exactly.
    if (values.size() != m.nodes.size())
        trx::FatalError("Error: ", where, ": ", values.size(), " values for the ", m.nodes.size(),
                        " nodes of the ", TypeName(), " mesh\n");
    const bool keep_global_coordinates = type_code == 66;
    // Sums go into a separate array because neighbouring elements share nodes: a later element
    // must still read the original value there, not a partly summed flux. Nodes touched by no
    // active element end up as 0.
    std::vector<double> result(values.size(), 0.0);
    for (MeshLib::CElem* e : m.elements)
    {
        if (!e->marked)
            continue;
        // Only the linear nodes take part, and the cap keeps the count within the fixed array
        // `local`.
        const int n = std::min(e->GetNodeCount(false), FiniteElement::kMaxElementNodes);
        double local[FiniteElement::kMaxElementNodes] = {};
        for (int k = 0; k < n; ++k)
            local[k] = values[static_cast<std::size_t>(e->node_indices[k])];
        // The element is switched to linear shape before it is loaded, to match the linear node
        // count taken above. The flag is not put back afterwards.
        e->quadratic = false;
        FiniteElement::CFiniteElementStd& element = ElementObjectOf(*this, where);
        element.LoadMeshElement(e, keep_global_coordinates);
        // FaceIntegration works in place: `local` goes in with nodal values and comes back with
        // this element's contributions.
        element.FaceIntegration(local);
        for (int k = 0; k < n; ++k)
            result[static_cast<std::size_t>(e->node_indices[k])] += local[k];
    }
    values = std::move(result);
}

void CQVProcess::SetBCNodeValuesToPrimary()
{
    // Without primary variables there is no first name to look up below.
    if (primary_variable_count == 0 || bc_node_records.empty())
        return;
    // Only the first primary variable is served. Its old level lies at the slot found and its new
    // level directly behind it.
    const int slot = RequireNodeValueSlot(primary_variable_names[0], false, "SetBCNodeValuesToPrimary");
    std::vector<double>& old_level = node_values[static_cast<std::size_t>(slot)];
    std::vector<double>& new_level = node_values[static_cast<std::size_t>(slot) + 1];
    // Records of a later variable carry its equation offset and lie beyond
    // the node table of the first.
    for (const CBCNodeRecord* r : bc_node_records)
        if (r->msh_node_number >= 0 && static_cast<std::size_t>(r->msh_node_number) < old_level.size())
        {
            // Both levels receive the value, so the condition holds whichever level is read next.
            // If several records name the same node, the last one stands.
            old_level[static_cast<std::size_t>(r->msh_node_number)] = r->node_value;
            new_level[static_cast<std::size_t>(r->msh_node_number)] = r->node_value;
        }
}

void CQVProcess::UpdateTwoPhasePartner(CQVProcess* p, bool napl_dissolution)
{
    // Boundary values go in first because the loops below read node values that this call may just
    // have set. It runs for any process number, even those that return right after it.
    p->SetBCNodeValuesToPrimary();
    const int number = p->process_number;
    if (number != 0 && number != 1)
        return;
    // The partner is found by position alone: process 1 must directly follow process 0 in the
    // registry.
    const int partner = number == 0 ? p->process_index + 1 : p->process_index - 1;
    if (partner < 0 || static_cast<std::size_t>(partner) >= process_registry.size())
        trx::FatalError("Error: ", kPartnerUpdate, ": the TWO_PHASE_FLOW process ", number,
                        " has no partner at registry position ", partner, "\n");
    CQVProcess* q = process_registry[static_cast<std::size_t>(partner)];
    const std::size_t node_count = MeshOf(*p, kPartnerUpdate).nodes.size();

    int density = 0;
    int viscosity = 0;
    if (number == 0)
    {
        // The + 1 picks the new level of PRESSURE1, as it does for SATURATION2 below. PRESSURE2
        // keeps its base slot, since both of its levels are written.
        const int p1 = p->RequireNodeValueSlot("PRESSURE1", false, kPartnerUpdate) + 1;
        const int p2 = p->RequireNodeValueSlot("PRESSURE2", false, kPartnerUpdate);
        const int pc = p->RequireNodeValueSlot("PRESSURE_CAP", false, kPartnerUpdate);
        const int s2 = q->RequireNodeValueSlot("SATURATION2", false, kPartnerUpdate) + 1;
        RequireNodeCount(*q, s2, node_count);
        for (std::size_t m = 0; m < node_count; ++m)
        {
            const long node = static_cast<long>(m);
            // If the partner's saturation is 0.3 and the capillary pressure at 0.7 is 2000, a
            // PRESSURE1 of 100000 gives a PRESSURE2 of 102000 in both levels.
            const double capillary = PartnerCapillaryPressure(*p, node, q->NodeValueAt(node, s2));
            const double pressure2 = capillary + p->NodeValueAt(node, p1);
            p->SetNodeValueAt(node, pc, capillary);
            p->SetNodeValueAt(node, p2, pressure2);
            p->SetNodeValueAt(node, p2 + 1, pressure2);
        }
        // Each branch picks the slots of its own phase, and the fluid loop at the end then serves
        // both.
        density = p->RequireNodeValueSlot("DENSITY1", false, kPartnerUpdate);
        viscosity = p->RequireNodeValueSlot("VISCOSITY1", false, kPartnerUpdate);
        std::cout << "Pressure2 from the known Pressure1 is updated for Process 0" << "\n";
    }
    else
    {
        const int s1 = p->RequireNodeValueSlot("SATURATION1", false, kPartnerUpdate);
        const int s2 = p->RequireNodeValueSlot("SATURATION2", false, kPartnerUpdate);
        const int pc = q->RequireNodeValueSlot("PRESSURE_CAP", false, kPartnerUpdate);
        RequireNodeCount(*q, pc, node_count);
        for (std::size_t m = 0; m < node_count; ++m)
        {
            const long node = static_cast<long>(m);
            // The new level of SATURATION2 is the source and is copied to the old level too. A
            // value of 0.3 sets SATURATION1 to 0.7 in both levels.
            const double s = p->NodeValueAt(node, s2 + 1);
            const double capillary = PartnerCapillaryPressure(*p, node, s);
            p->SetNodeValueAt(node, s2, s);
            p->SetNodeValueAt(node, s2 + 1, s);
            p->SetNodeValueAt(node, s1, 1.0 - s);
            p->SetNodeValueAt(node, s1 + 1, 1.0 - s);
            // The capillary pressure belongs to the partner's variables, so process 1 writes it
            // into process 0's array.
            q->SetNodeValueAt(node, pc, capillary);
        }
        density = p->RequireNodeValueSlot("DENSITY2", false, kPartnerUpdate);
        viscosity = p->RequireNodeValueSlot("VISCOSITY2", false, kPartnerUpdate);
        std::cout << "Saturation1 from the known Saturation2 is updated for Process 1" << "\n";
    }

    // The fluid of the process evaluated node by node: each node's own
    // pressure, temperature and concentration reach it through the node
    // values of its variables.
    if (static_cast<std::size_t>(number) >= fluid_registry.size())
        trx::FatalError("Error: ", kPartnerUpdate, ": no fluid at position ", number,
                        " of the fluid registry\n");
    // The process number also selects the fluid: 0 takes the first entry of the registry, 1 the
    // second.
    CFluidProperties& fluid = *fluid_registry[static_cast<std::size_t>(number)];
    // Mode 1 applies only during the node loop. It must return to 0 afterwards, or later
    // evaluations of this fluid would still run in the node-wise mode.
    fluid.mode = 1;
    for (std::size_t i = 0; i < node_count; ++i)
    {
        const long node = static_cast<long>(i);
        // The dissolution density replaces the fluid's own density only for process 1; process 0
        // keeps the ordinary evaluation even when `napl_dissolution` is set. The viscosity below
        // does not depend on that flag.
        p->SetNodeValueAt(node, density,
                          napl_dissolution && number == 1
                              ? CalcNAPLDensity(node)
                              : MFPGetNodeValue(node, "DENSITY", number));
        p->SetNodeValueAt(node, viscosity, MFPGetNodeValue(node, "VISCOSITY", number));
    }
    fluid.mode = 0;
}
