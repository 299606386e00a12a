// Kinetics configuration: the records read from "<base>.krc" are bound to
// the mesh, the processes, the components and the media once they exist
// (KRConfig, then the blob classes and the microbes).

#include <cstddef>
#include <iostream>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "base/model_paths.h"
#include "base/run_warnings.h"
#include "geo/geo_objects.h"
#include "geo/gl_polyline.h"
#include "geo/gl_surface.h"
#include "kinetics/kinetic_reactions.h"
#include "kinetics/krc_block_reading.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_node.h"
#include "mesh/mesh_registry.h"
#include "process/napl_density.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
// The spacing of doubles at 1; a phase volume below it is treated as zero in the warnings of
// KRConfig.
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr const char* kNoMesh = "No mesh in KRConfig\n";

// Callers use the result without a test of their own and so depend on FatalError not returning.
CFEMesh& RequireMesh()
{
    if (mesh_registry.empty())
        trx::FatalError(kNoMesh);
    return *mesh_registry.front();
}

// Used for messages here; nothing in these functions opens the file.
std::string KrcFileName()
{
    return model_base_name + ".krc";
}

// ---- Components by name ----------------------------------------------------------
// The number of the component of that name (the later one of a repeated
// name), -1 when there is none.
int ComponentNumber(const std::string& name)
{
    // Reads the name index instead of scanning the registry, so it yields one number even where
    // several components share the name.
    const auto it = component_name_index.find(name);
    return it == component_name_index.end() ? -1 : it->second;
}

// The numbers of all components of that name, in number order.
std::vector<int> ComponentNumbers(const std::string& name)
{
    std::vector<int> numbers;
    for (const auto& [number, component] : component_registry)
        if (component != nullptr && component->name == name)
            numbers.push_back(number);
    return numbers;
}

// Differs from ComponentNumber for a repeated name: if components 2 and 5 share it, this gives 2
// and ComponentNumber gives 5.
int FirstComponentNumber(const std::string& name)
{
    const std::vector<int> numbers = ComponentNumbers(name);
    return numbers.empty() ? -1 : numbers.front();
}

// ---- The species check ---------------------------------------------------------
// Each name that is not the first primary variable of a MASS_TRANSPORT
// process is warned about; the run stops after all of them.
class SpeciesCheck
{
public:
    // Each use of a name is looked up separately, so a missing species named in several terms is
    // reported once per term, with the role it plays there.
    void Require(const std::string& name, const char* role)
    {
        if (PCSFindByTypeNameAndVariable("MASS_TRANSPORT", name) != nullptr)
            return;
        trx::Warning(" Warning: Component ", name, " specified in KinReact ", role,
                     " but not given as transport process ", "\n");
        failed_ = true;
    }
    // Kept apart from Require so that a run with several missing species lists them all before it
    // stops.
    void StopOnFailure() const
    {
        if (failed_)
            trx::FatalError(" Components missing, Stopping", "\n");
    }

private:
    bool failed_ = false;
};

// Collects the species names a reaction uses, whatever its type, and passes them to the check. It
// changes nothing in the reaction, so it can run before any name is turned into a number.
void CheckSpecies(const CKinReact& r, SpeciesCheck& check)
{
    // The text NULL stands for a reaction without biomass.
    if (r.bacteria_name != "NULL")
        check.Require(r.bacteria_name, "as biomass");
    // The term counts are used as they are, so they must not exceed the lengths of their lists;
    // the partner and mechanism loops below also stop at the end of theirs.
    for (int i = 0; i < r.monod_term_count; ++i)
        check.Require(r.monod_terms[i].species, "as monod species");
    for (int i = 0; i < r.inhibition_term_count; ++i)
        check.Require(r.inhibition_terms[i].species, "as inhibition species");
    for (const MonodTerm& term : r.production_stoich_terms)
        check.Require(term.species, "as produced species");
    // Partners are checked for exchange reactions alone; partners of other types are not looked up
    // here.
    if (r.type == "exchange")
        for (int i = 0;
             i < r.number_reactionpartner && i < static_cast<int>(r.partner_names.size()); ++i)
            check.Require(r.partner_names[i], "as reaction partner");
    for (int i = 0; i < r.isotope_couple_count; ++i)
        check.Require(r.light_isotope_name, "in isotope couple");
    for (int i = 0; i < r.mechanism_term_count && i < static_cast<int>(r.mechanism_terms.size());
         ++i)
        for (const std::string& species : r.mechanism_terms[i].species_names)
            check.Require(species, "in Mechanism term");
}

// ---- Per-reaction bindings -----------------------------------------------------
constexpr const char* kDrmcTypes[] = {"GROWTH", "DEACTIVATION", "REACTIVATION", "DECAY"};

// Turns the microbe name into its position in the microbe registry and the reaction type into a
// code from 0 to 3. Either one missing stops the run, so after this call both numbers are valid.
void BindMicrobe(CKinReact& r)
{
    r.microbe_number = -1;
    for (std::size_t m = 0; m < microbe_registry.size(); ++m)
        if (microbe_registry[m]->name == r.microbe_name)
        {
            r.microbe_number = static_cast<int>(m);
            break;
        }
    if (r.microbe_number < 0)
        trx::FatalError(" Microbe name ", r.microbe_name, " does not match MicrobeData! Stopping",
                        "\n");
    r.drmc_reaction_type_code = -1;
    // The code is the position in the table: GROWTH gives 0 and DECAY gives 3. The comparison is
    // exact, including case.
    for (int code = 0; code < 4; ++code)
        if (r.drmc_reaction_type == kDrmcTypes[code])
            r.drmc_reaction_type_code = code;
    if (r.drmc_reaction_type_code < 0)
        trx::FatalError(" Unknown _drmc_ Reaction Type ", r.drmc_reaction_type, "! Stopping", "\n");
}

// Translates the type texts into flags of 0 or 1, which KRConfig later adds up to get its counts.
// Flags are set but not cleared here, so they must be 0 beforehand. An exchange reaction with
// another sorption type is flagged as exchange but gets no flag for its isotherm and enters none
// of the exchange counts.
void SetKindFlags(CKinReact& r)
{
    if (r.type == "monod")
    {
        r.is_monod = 1;
        if (r.isotope_model == "isotope_fractionation")
            r.is_monod_isotope_fractionation = 1;
    }
    else if (r.type == "exchange")
    {
        r.is_exchange = 1;
        if (r.sorption_type == "linear")
            r.is_exchange_linear = 1;
        else if (r.sorption_type == "langmuir")
            r.is_exchange_langmuir = 1;
        else if (r.sorption_type == "freundlich")
            r.is_exchange_freundlich = 1;
    }
    else if (r.type == "NAPLdissolution")
        r.is_napl_dissolution = 1;
    else if (r.type == "Mineralkinetics")
        r.is_mineral_kinetics = 1;
}

// The two components the exchange and dissolution rates read: the sorbed
// (NAPL) one and the aqueous (dissolved) one.
void RequireExchangePair(const CKinReact& r)
{
    // The list holds component numbers, not names: a partner that is no component adds nothing to
    // it, and a name shared by two components adds two.
    if (r.exSpecies.size() >= 2)
        return;
    std::string names;
    for (const std::string& name : r.exchange_species_names)
        names += " " + name;
    trx::FatalError("Error in ", KrcFileName(), ": reaction ", r.name, " of type ", r.type,
                    " needs two partners that are components of the model; its partners are", names,
                    "\n");
}

// Checks that the surface number of a langmuir reaction can index the capacities. The usable count
// is the smaller of the declared maximum and the capacities present: a maximum of 3 with 2
// capacities allows surfaces 0 and 1.
void RequireSurface(const CKinReact& r, const CKinReactData& settings)
{
    const int surfaces =
        std::min(settings.maxSurfaces, static_cast<int>(settings.surface_capacities.size()));
    if (r.exchange_surface_id >= 0 && r.exchange_surface_id < surfaces)
        return;
    trx::FatalError("Error in ", KrcFileName(), ": the langmuir reaction ", r.name,
                    " names the surface ", r.exchange_surface_id,
                    " in $EXCHANGE_PARAMETERS; the surfaces of $SURFACES are 0 to ", surfaces - 1,
                    "\n");
}

// Sizes the storage the mineral rates need per node. The activity arrays belong to the common
// settings and are shared, so the first mineral reaction allocates them and later ones find them
// filled.
void ConfigMineralReaction(CKinReact& r, CKinReactData& settings, std::size_t n,
                           std::size_t components)
{
    if (settings.activity_model > 0)
    {
        if (settings.node_activity_coefficients.empty())
            settings.node_activity_coefficients.assign(n, std::vector<double>(components, 0.0));
        if (settings.node_activity_model_values.empty())
            settings.node_activity_model_values.assign(n, 0.0);
    }
    // Spreads the first value over the nodes that have none. With 100 nodes and one value, 99
    // copies are added; a list that already has a value per node is left as it is, and taking the
    // larger size means the list does not shrink.
    if (!r.equilibrium_constant_uniform && n >= 2 && !r.equilibrium_constants.empty())
        r.equilibrium_constants.resize(std::max(n, r.equilibrium_constants.size()),
                                       r.equilibrium_constants.front());
    // The reactive surface areas are extended in the same way, again from the first entry.
    if (!r.surface_area_constant && n >= 2 && !r.reactive_surface_areas.empty())
        r.reactive_surface_areas.resize(std::max(n, r.reactive_surface_areas.size()),
                                        r.reactive_surface_areas.front());
    r.omega_threshold = settings.omega_threshold;
}

// Resolves the names of a mineral reaction to component numbers. The mineral itself must exist,
// while water may be missing. Numbers are appended to the partner and mechanism lists, so a second
// call for the same reaction would enter them twice.
void BindMineral(CKinReact& r)
{
    r.mineral_component_number = FirstComponentNumber(r.mineral_name);
    if (r.mineral_component_number < 0)
        trx::FatalError("Error in ", KrcFileName(), ": the mineral ", r.mineral_name,
                        " of reaction ", r.name, " is no component of the model\n");
    const CompProperties& mineral = *component_registry.at(r.mineral_component_number);
    // A mineral in another phase is reported but accepted.
    if (mineral.transport_phase != 1)
        trx::Warning("Warning: Mineral is not defined as solid phase species, phase # ",
                     mineral.transport_phase, "\n");
    r.water_component_number = -1;
    // The lowest component number with one of these names is taken; -1 remains if the model has no
    // water component.
    for (const auto& [number, component] : component_registry)
        if (component != nullptr && (component->name == "H2O" || component->name == "H2O_liquid" ||
                                     component->name == "water_liquid"))
        {
            r.water_component_number = number;
            break;
        }
    // A partner name shared by several components contributes each of their numbers; a name that
    // is no component contributes none and raises no message here.
    for (int i = 0; i < r.number_reactionpartner && i < static_cast<int>(r.partner_names.size());
         ++i)
        for (int number : ComponentNumbers(r.partner_names[i]))
            r.mineral_partner_numbers.push_back(number);
    for (MechanismTerm& term : r.mechanism_terms)
        for (const std::string& species : term.species_names)
            for (int number : ComponentNumbers(species))
                term.species_numbers.push_back(number);
    // The two properties below are checked only for a variable surface area with a model number
    // above 1.
    if (r.surface_area_constant || r.surface_area_model <= 1)
        return;
    const auto missing = [&](const char* what)
    {
        trx::Warning(" Warning for surface area model of Mineral ", r.mineral_name, ":", "\n",
                     "   No ", what, " defined in component properties.", "\n");
    };
    // A value of exactly 0 is read as not given. Both properties are tested, so both can be
    // reported in one run.
    if (mineral.molar_weight == 0.0)
        missing("molar_weight");
    if (mineral.mineral_density == 0.0)
        missing("mineral_density");
}

// ---- Node selections --------------------------------------------------------------
// The nodes of one entry of a geometry list of "<base>.krc", appended to
// `nodes`: "POINT" the node nearest to the point, "POLYLINE" the nodes of
// the polyline, "SURFACE" the nodes of the surface of that name, "DOMAIN"
// (where `domain` allows it) every node. Kinds are matched exactly; an
// unknown kind selects nothing and is warned about.
struct GeometryEntry
{
    // Kind and name are references into the caller's lists, so an entry must not outlive them; it
    // is built as a temporary for a single call.
    const std::string& kind;
    const std::string& name;
    int id;
};

// The point is found by its position in the geometry's list; the name serves the message only. A
// negative position, as well as one past the end, stops the run. The reference returned belongs to
// the geometry.
const GEOLIB::Point& PointOf(const KrcGeometry& geometry, const GeometryEntry& entry,
                             const char* keyword)
{
    const auto* points = geometry.objects.getPointVec(geometry.name);
    if (points == nullptr || entry.id < 0 || entry.id >= static_cast<int>(points->size()))
        trx::FatalError("Error in ", KrcFileName(), ": point ", entry.name, " of ", keyword,
                        " is not in the geometry\n");
    return *(*points)[static_cast<std::size_t>(entry.id)];
}

// Works like PointOf, with the position counted in the geometry's polylines.
const GEOLIB::Polyline& PolylineOf(const KrcGeometry& geometry, const GeometryEntry& entry,
                                   const char* keyword)
{
    const auto* polylines = geometry.objects.getPolylineVec(geometry.name);
    if (polylines == nullptr || entry.id < 0 || entry.id >= static_cast<int>(polylines->size()))
        trx::FatalError("Error in ", KrcFileName(), ": polyline ", entry.name, " of ", keyword,
                        " is not in the geometry\n");
    return *(*polylines)[static_cast<std::size_t>(entry.id)];
}

enum class PolylineTolerance
{
    kMesh,      // the mesh's minimum edge length
    kPolyline,  // the epsilon of the older polyline of the same index
};

// Appends to the list without clearing it or removing repeats, so callers that want the nodes of
// one entry have to empty the list first. The mesh is not const because a polyline search may
// change its minimum edge length for a moment.
void AppendGeometryNodes(CFEMesh& mesh, const KrcGeometry& geometry, const GeometryEntry& entry,
                         const char* keyword, std::vector<long>& nodes, bool domain,
                         PolylineTolerance tolerance = PolylineTolerance::kMesh)
{
    if (entry.kind == "POINT")
    {
        // A negative number means that no node was found, and the entry then selects nothing.
        const long node = mesh.GetNearestNode(PointOf(geometry, entry, keyword));
        if (node >= 0)
            nodes.push_back(node);
    }
    else if (entry.kind == "POLYLINE")
    {
        const GEOLIB::Polyline& polyline = PolylineOf(geometry, entry, keyword);
        // The polyline search takes no tolerance argument, so the mesh's edge length is exchanged
        // for the call and put back right after; left changed, it would affect later users of the
        // mesh. An index beyond the older polylines keeps the mesh's own value.
        const double kept = mesh.min_edge_length;
        if (tolerance == PolylineTolerance::kPolyline &&
            entry.id < static_cast<int>(cglpolyline_registry.size()))
            mesh.min_edge_length =
                cglpolyline_registry[static_cast<std::size_t>(entry.id)]->epsilon;
        mesh.GetNodesOnPolyline(polyline, nodes);
        mesh.min_edge_length = kept;
    }
    else if (entry.kind == "SURFACE")
    {
        // Surfaces are found by name; the id of the entry is not used.
        Surface* surface = GEOFindSurfaceByName(entry.name);
        if (surface == nullptr)
            trx::FatalError("Error in ", KrcFileName(), ": surface ", entry.name, " of ", keyword,
                            " is not in the geometry\n");
        // The surface search fills a vector of its own, so nodes already collected in the caller's
        // list stay, whatever the search does with its argument.
        std::vector<long> on_surface;
        mesh.GetNodesOnSurface(*surface, on_surface);
        nodes.insert(nodes.end(), on_surface.begin(), on_surface.end());
    }
    else if (domain && entry.kind == "DOMAIN")
        for (std::size_t k = 0; k < mesh.nodes.size(); ++k)
            nodes.push_back(static_cast<long>(k));
    else
        trx::Warning("Warning in KRConfig: the entry ", entry.kind, " ", entry.name, " of ",
                     keyword, " in ", KrcFileName(),
                     " names no kind of geometry it knows; it "
                     "selects no nodes\n");
}

// Sets flags[node] to `value` at the nodes of every entry of a list.
void MarkListNodes(CFEMesh& mesh, const KrcGeometry& geometry, const char* keyword,
                   const std::vector<std::string>& kinds, const std::vector<std::string>& names,
                   const std::vector<int>& ids, std::vector<bool>& flags, bool value,
                   PolylineTolerance tolerance = PolylineTolerance::kMesh)
{
    // Kinds, names and ids are parallel lists, and the shortest one sets the number of entries
    // read. The flags must already have one entry per mesh node, because they are indexed without
    // a check.
    std::vector<long> nodes;
    for (std::size_t i = 0; i < kinds.size() && i < names.size() && i < ids.size(); ++i)
    {
        nodes.clear();
        AppendGeometryNodes(mesh, geometry, {kinds[i], names[i], ids[i]}, keyword, nodes, false,
                            tolerance);
        for (long node : nodes)
            flags[static_cast<std::size_t>(node)] = value;
    }
}

// Builds the flags that the kinetic step tests first at each node. The order of the two lists
// matters: an allow list first turns all nodes off and its own nodes on, then the no-reaction list
// is applied and wins where both overlap. Allowing nodes 1, 2 and 3 and excluding 3 leaves 1 and 2
// reacting.
void ConfigNoReactionNodes(CKinReactData& d, CFEMesh& mesh, const KrcGeometry& geometry)
{
    const std::size_t n = mesh.nodes.size();
    d.no_reaction_nodes.assign(n, false);
    // Without an allow list every node starts as reacting.
    if (!d.allow_geometry_kinds.empty())
    {
        d.no_reaction_nodes.assign(n, true);
        MarkListNodes(mesh, geometry, "$ALLOW_REACTIONS", d.allow_geometry_kinds,
                      d.allow_geometry_names, d.allow_geometry_ids, d.no_reaction_nodes, false);
    }
    // Among the lists handled here, this one alone selects polyline nodes with the polyline's own
    // epsilon.
    MarkListNodes(mesh, geometry, "$NO_REACTIONS", d.no_reaction_geometry_kinds,
                  d.no_reaction_geometry_names, d.no_reaction_geometry_ids, d.no_reaction_nodes,
                  true, PolylineTolerance::kPolyline);
}

// ---- Node values of the media ------------------------------------------------------
CMediumProperties& MediumOfElement(const MeshLib::CElem& element)
{
    // The material group of an element is the position of its medium in the registry, so a group
    // without a medium has to stop the run before it is used as an index.
    const int group = element.GetPatchIndex();
    if (group < 0 || group >= static_cast<int>(medium_registry.size()))
        trx::FatalError("Error in KRConfig: element ", element.index, " of material group ", group,
                        " has no porous medium (", model_base_name, ".mmp)\n");
    return *medium_registry[static_cast<std::size_t>(group)];
}

// The element-volume weighted mean of the media's organic carbon around
// every node; a node of no element gets 0 (organic carbon absent), with a
// warning.
void ConfigOrganicCarbon(CKinReactData& d, const CFEMesh& mesh)
{
    // Each entry is replaced in the loop, by the mean or by 0. Two elements of volume 1 and 3 with
    // organic carbon 0.02 and 0.01 give (0.02 + 0.03) / 4 = 0.0125 at their common node.
    d.node_organic_carbon.assign(mesh.nodes.size(), 1.0);
    for (std::size_t k = 0; k < mesh.nodes.size(); ++k)
    {
        double weighted = 0.0;
        double volume = 0.0;
        for (int e : mesh.nodes[k]->GetConnectedElements())
        {
            const MeshLib::CElem& element = *mesh.elements[static_cast<std::size_t>(e)];
            weighted += element.GetVolume() * MediumOfElement(element).organic_carbon;
            volume += element.GetVolume();
        }
        // Guards the division for nodes without elements and for nodes whose elements have no
        // volume.
        if (volume > 0.0)
            d.node_organic_carbon[k] = weighted / volume;
        else
        {
            d.node_organic_carbon[k] = 0.0;
            trx::Warning(" Warning in KRConfig: node ", k,
                         " belongs to no element of volume above 0; its organic carbon is set "
                         "to 0\n");
        }
    }
}

// Per node: the corner nodes of every element that touches a corner node of
// an element around the node, each once, in the order they are met.
void ConfigDeactivationNeighbourhoods(CKinReactData& d, const CFEMesh& mesh)
{
    // Prepares the flags, the sums and the neighbour lists for the deactivation of nodes. In a
    // chain of two-node elements over nodes 0 to 5, the list of node 2 holds nodes 0 to 4: its
    // elements reach 1 and 3, and the elements around those reach 0 and 4. A corner node is thus
    // in its own list.
    const std::size_t n = mesh.nodes.size();
    d.deactivated_nodes.assign(n, false);
    d.node_change_sums.assign(n, 0.0);
    d.node_neighbourhoods.assign(n, {});
    std::vector<std::size_t> seen(n, n);  // the node whose list holds the entry
    for (std::size_t k = 0; k < n; ++k)
    {
        std::vector<int>& list = d.node_neighbourhoods[k];
        for (int e1 : mesh.nodes[k]->GetConnectedElements())
        {
            const MeshLib::CElem& first = *mesh.elements[static_cast<std::size_t>(e1)];
            for (int i = 0; i < first.GetNodeCount(false); ++i)
                for (int e2 : mesh.nodes[static_cast<std::size_t>(first.node_indices[i])]
                                  ->GetConnectedElements())
                {
                    const MeshLib::CElem& second = *mesh.elements[static_cast<std::size_t>(e2)];
                    for (int j = 0; j < second.GetNodeCount(false); ++j)
                    {
                        const std::size_t m = static_cast<std::size_t>(second.node_indices[j]);
                        // Marks hold the number of the node whose list was last extended by m.
                        // Marks left by earlier nodes differ from k, so the array needs no reset
                        // between nodes, and the initial n equals no node number.
                        if (seen[m] == k)
                            continue;
                        seen[m] = k;
                        list.push_back(static_cast<int>(m));
                    }
                }
        }
    }
}

// The component's slot of the new time level in its transport process; -1
// without a process.
int NewLevelSlot(const CompProperties& component)
{
    // The result is what the kinetic step later uses to fetch the array it writes to.
    const CQVProcess* owner = component.getOwnerProcess();
    if (owner == nullptr)
        return -1;
    // The new level lies directly after the slot found by name: a slot of 4 gives 5.
    return 1 + owner->RequireNodeValueSlot(component.name, false, "KRConfig");
}
}  // namespace

// Binds the kinetics records in a fixed order: names are checked first, then turned into numbers
// and flags, and the counts and node fields are built from those. It is meant to run once per set
// of records, because partner numbers are appended and the isotope rate constants are multiplied
// in place.
void KRConfig(const GEOLIB::GEOObjects& geo_obj, const std::string& geo_name)
{
    // The mesh is required before the records are looked at, so a model without kinetics data also
    // stops here if it has no mesh.
    CFEMesh& mesh = RequireMesh();
    if (kinreactdata_registry.empty())
        return;
    CKinReactData& d = *kinreactdata_registry.front();
    const KrcGeometry geometry{geo_obj, geo_name};
    const std::size_t n = mesh.nodes.size();
    const std::size_t components = component_registry.size();
    // The kinetic step integrates nodes only when this count is above 0.
    d.reaction_count = static_cast<int>(kinreact_registry.size());

    SpeciesCheck check;
    // All reactions are checked before any is bound, since the lookups below return -1 for a
    // missing name instead of stopping.
    for (const CKinReact* r : kinreact_registry)
        CheckSpecies(*r, check);
    check.StopOnFailure();

    // The list is indexed by component number, so the numbers must lie below the number of
    // components.
    d.is_a_bacterium.assign(components, 0);
    for (CKinReact* r : kinreact_registry)
    {
        // Marks the biomass components, whose results the kinetic step holds at the minimum
        // bacteria concentration.
        if (r->type == "monod")
            for (int number : ComponentNumbers(r->bacteria_name))
                d.is_a_bacterium[static_cast<std::size_t>(number)] = 1;
        if (r->type == "monod" || r->type == "Mineralkinetics")
        {
            // One coefficient per component, 0 for those that take no part, lets the coefficients
            // be read by component number. If a species is listed twice, the later coefficient
            // replaces the earlier one; they are not added.
            r->ProductionStoch.assign(components, 0.0);
            for (MonodTerm& term : r->production_stoich_terms)
                for (int number : ComponentNumbers(term.species))
                {
                    r->ProductionStoch[static_cast<std::size_t>(number)] = term.concentration;
                    term.species_number = number;
                }
        }
        if (r->type == "monod")
        {
            for (MonodTerm& term : r->monod_terms)
                term.species_number = ComponentNumber(term.species);
            if (r->isotope_model == "isotope_fractionation")
                for (MonodTerm& term : r->monod_terms)
                {
                    // Each isotope's term receives the number of the other isotope, so that either
                    // term can reach the concentration of its partner. Terms of other species are
                    // left unchanged.
                    if (term.species == r->heavy_isotope_name)
                        term.isotope_partner_number = ComponentNumber(r->light_isotope_name);
                    else if (term.species == r->light_isotope_name)
                        term.isotope_partner_number = ComponentNumber(r->heavy_isotope_name);
                }
            for (MonodTerm& term : r->inhibition_terms)
                term.species_number = ComponentNumber(term.species);
            r->bacteria_number = ComponentNumber(r->bacteria_name);
        }
        if (r->drmc_active)
            BindMicrobe(*r);
        // The flags have to be set in this loop because the langmuir check, the counts and the
        // isotope correction further down depend on them.
        SetKindFlags(*r);
    }

    for (MicrobeData* microbe : microbe_registry)
    {
        // Links the microbe to its growth reaction by position in the reaction registry; the first
        // reaction of that name wins, and a missing one stops the run.
        microbe->monod_reaction_number = -1;
        for (std::size_t i = 0; i < kinreact_registry.size(); ++i)
            if (kinreact_registry[i]->name == microbe->monod_reaction_name)
            {
                microbe->monod_reaction_number = static_cast<int>(i);
                break;
            }
        if (microbe->monod_reaction_number < 0)
            trx::FatalError(" Unknown Monod Reaction for _drmc_ model: ",
                            microbe->monod_reaction_name, " ! Stopping", "\n");
        // The energy term sums over the equation's partners and the terms of
        // $PRODUCTIONSTOCH alike: over the shorter of the two.
        const CKinReact& r =
            *kinreact_registry[static_cast<std::size_t>(microbe->monod_reaction_number)];
        if (r.number_reactionpartner != static_cast<int>(r.production_stoich_terms.size()))
            trx::Warning(" Warning in KRConfig: reaction ", r.name, " of microbe ", microbe->name,
                         " has ", r.number_reactionpartner, " partners in $EQUATION but ",
                         r.production_stoich_terms.size(),
                         " terms in $PRODUCTIONSTOCH; its energy term sums over the first ",
                         std::min<std::size_t>(static_cast<std::size_t>(r.number_reactionpartner),
                                               r.production_stoich_terms.size()),
                         "\n");
    }

    // Exchange reactions are completed before dissolution reactions, so a faulty exchange reaction
    // is the one reported if both kinds have errors.
    for (const char* type : {"exchange", "NAPLdissolution"})
        for (CKinReact* r : kinreact_registry)
        {
            if (r->type != type)
                continue;
            for (const std::string& name : r->partner_names)
            {
                // The names are all kept for the error message, while the numbers cover only
                // partners that are components.
                r->exchange_species_names.push_back(name);
                for (int number : ComponentNumbers(name))
                    r->exSpecies.push_back(number);
            }
            if (r->type == "NAPLdissolution")
                r->node_max_solubilities.assign(n, 0.0);
            RequireExchangePair(*r);
            // This flag comes from SetKindFlags, which has already run for every reaction.
            if (r->is_exchange_langmuir)
                RequireSurface(*r, d);
        }

    for (CKinReact* r : kinreact_registry)
    {
        // A reaction without a matching blob class keeps -1. With a match, the first class of that
        // name is used and passes its gas dissolution setting on to the reaction.
        r->blob_number = -1;
        for (std::size_t b = 0; b < kinblob_registry.size(); ++b)
            if (kinblob_registry[b]->name == r->blob_name)
            {
                r->blob_number = static_cast<int>(b);
                if (kinblob_registry[b]->gas_dissolution)
                    r->is_napl_gas_dissolution = 1;
                break;
            }
    }

    // All mineral reactions get their storage before the first one is bound.
    for (CKinReact* r : kinreact_registry)
        if (r->type == "Mineralkinetics")
            ConfigMineralReaction(*r, d, n, components);
    for (CKinReact* r : kinreact_registry)
        if (r->type == "Mineralkinetics")
            BindMineral(*r);

    for (CKinReact* r : kinreact_registry)
    {
        // The common settings can only switch these options on; a reaction that has them on by
        // itself keeps them when the common setting is off.
        if (d.benchmark_mode)
            r->benchmark_mode = true;
        if (d.scale_dcdt)
            r->scale_dcdt = true;
    }

    // The counts are reset and summed from the flags, each of which adds 0 or 1. The kinetic step
    // uses them to decide which preparations to run, and the porosity warnings below use them as
    // well.
    d.linear_exchange_count = d.langmuir_exchange_count = d.freundlich_exchange_count = 0;
    d.monod_count = d.napl_dissolution_count = d.mineral_kinetics_count = 0;
    for (const CKinReact* r : kinreact_registry)
    {
        d.linear_exchange_count += r->is_exchange_linear;
        d.langmuir_exchange_count += r->is_exchange_langmuir;
        d.freundlich_exchange_count += r->is_exchange_freundlich;
        d.monod_count += r->is_monod;
        d.napl_dissolution_count += r->is_napl_dissolution;
        d.mineral_kinetics_count += r->is_mineral_kinetics;
    }
    d.microbe_count = static_cast<int>(microbe_registry.size());

    // Components without a transport process keep -1, which tells the kinetic step not to write
    // them back.
    d.node_value_slots.assign(components, -1);
    for (const auto& [number, component] : component_registry)
        if (component != nullptr && number >= 0 && static_cast<std::size_t>(number) < components)
            d.node_value_slots[static_cast<std::size_t>(number)] = NewLevelSlot(*component);

    for (CKinReact* r : kinreact_registry)
        if (r->is_monod && r->is_monod_isotope_fractionation)
            r->rate_constant *= r->isotope_enrichment_factor / 1000.0 + 1.0;

    // Media without room for a bio-phase are reported when there are monod reactions, one warning
    // per medium; the run goes on.
    if (d.monod_count > 0)
        for (const CMediumProperties* m : medium_registry)
            if (m->vol_bio < kEpsilon)
                trx::Warning(
                    "Warning: Porosity of bio-phase is 0.0 ! Change Settings in *.mmp file ", "\n");
    // Exchange and NAPL dissolution reactions raise the same kind of warning for the solid phase.
    if (d.napl_dissolution_count + d.freundlich_exchange_count + d.langmuir_exchange_count +
            d.linear_exchange_count >
        0)
        for (const CMediumProperties* m : medium_registry)
            if (m->vol_mat < kEpsilon)
                trx::Warning(
                    "Warning: Porosity of solid phase is 0.0 ! Change Settings in *.mmp file ",
                    "\n");

    ConfigNoReactionNodes(d, mesh, geometry);
    // Reactions without such a list keep their flags as they are, so an empty vector has to be
    // read as switched off nowhere.
    for (CKinReact* r : kinreact_registry)
        if (!r->switch_off_geometry_kinds.empty())
        {
            r->switched_off_nodes.assign(n, false);
            MarkListNodes(mesh, geometry, "$SWITCH_OFF_GEOMETRY", r->switch_off_geometry_kinds,
                          r->switch_off_geometry_names, r->switch_off_geometry_ids,
                          r->switched_off_nodes, true);
        }

    ConfigOrganicCarbon(d, mesh);

    // A negative threshold turns deactivation off, while 0 already turns it on. The node fields
    // below are sized only when it is on.
    d.deactivation_active = d.deactivation_threshold >= 0.0;
    if (d.deactivation_active)
    {
        ConfigDeactivationNeighbourhoods(d, mesh);
        // One flat array with a block for each node: 100 nodes and 5 components need 500 entries.
        d.reference_concentrations.assign(n * components, 0.0);
    }
    // Only the name is set here; the file is opened anew by each kinetic step.
    if (d.debug_output)
        d.debug_file_name = model_base_name + "_KR_Debug_out.txt";
    if (d.sort_nodes)
    {
        // The first kinetic step has no counts to sort by, so the order starts as plain node
        // order.
        d.node_step_counts.assign(n, 0);
        d.node_order.resize(n);
        for (std::size_t k = 0; k < n; ++k)
            d.node_order[k] = static_cast<int>(k);
    }
}

// Fills the interfacial area of each blob class from its geometry entries. CheckBlobClasses relies
// on the -1 left here to find nodes without a value, so it has to run afterwards.
void ConfigBlobInterfacialAreas(const GEOLIB::GEOObjects& geo_obj, const std::string& geo_name)
{
    CFEMesh& mesh = RequireMesh();
    const KrcGeometry geometry{geo_obj, geo_name};
    const std::size_t n = mesh.nodes.size();
    std::vector<long> nodes;
    for (CKinBlob* blob : kinblob_registry)
    {
        // The value -1 marks a node to which no entry has assigned an area.
        blob->node_interfacial_areas.assign(n, -1.0);
        blob->node_mass_transfer_coefficients.assign(n, -1.0);
        // The four lists are read in parallel, up to the end of the shortest.
        const std::size_t entries =
            std::min({blob->interfacial_area_kinds.size(), blob->interfacial_area_names.size(),
                      blob->interfacial_area_ids.size(), blob->interfacial_area_values.size()});
        for (std::size_t i = 0; i < entries; ++i)
        {
            nodes.clear();
            // DOMAIN is allowed for these entries, unlike in the lists of KRConfig.
            AppendGeometryNodes(mesh, geometry,
                                {blob->interfacial_area_kinds[i], blob->interfacial_area_names[i],
                                 blob->interfacial_area_ids[i]},
                                "$INTERFACIAL_AREA", nodes, true);
            // A later entry overwrites an earlier one on shared nodes, so a DOMAIN entry has to
            // come first if others are to refine it.
            for (long node : nodes)
                blob->node_interfacial_areas[static_cast<std::size_t>(node)] =
                    blob->interfacial_area_values[i];
        }
    }
}

// Replaces parameters that are out of range by defaults and closes the gaps in the interfacial
// areas. Each replacement is reported, and the run continues with the new value.
void CheckBlobClasses()
{
    std::cout << "\n"
              << "Checking defined blob classes"
              << "\n";
    // A row joins a member of the blob class with its test, message and default, so a further
    // parameter needs just another row.
    struct Default
    {
        double CKinBlob::*value;
        bool (*out_of_range)(double);
        const char* message;
        double replacement;
    };
    // The test for d50 is written as a negation so that it rejects zero and NaN as well as
    // negative values. The other parameters accept 0.
    static constexpr Default kDefaults[] = {
        {&CKinBlob::d50, [](double v) { return !(v > 0.0); },
         "  Warning: D50 <= 0., D50 is set to 1.E-4", 1e-4},
        {&CKinBlob::Sh_factor, [](double v) { return v < 0.0; },
         "  Warning: Sh_factor < 0., Sh_factor is set to 1.15", 1.15},
        {&CKinBlob::Re_expo, [](double v) { return v < 0.0; },
         "  Warning: Re_expo < 0., Re_expo is set to 0.654", 0.654},
        {&CKinBlob::Sc_expo, [](double v) { return v < 0.0; },
         "  Warning: Sc_expo < 0., Sc_expo is set to 0.486", 0.486},
        {&CKinBlob::Geometry_expo, [](double v) { return v < 0.0; },
         "  Warning: Geometry_expo < 0., Geometry_expo is set to 0.66", 0.66},
    };
    for (CKinBlob* blob : kinblob_registry)
    {
        std::cout << blob->name << "\n";
        for (const Default& d : kDefaults)
            if (d.out_of_range(blob->*d.value))
            {
                trx::Warning(d.message, "\n");
                blob->*d.value = d.replacement;
            }
        int defined = 0;
        for (std::size_t k = 0; k < blob->node_interfacial_areas.size(); ++k)
        {
            double& area = blob->node_interfacial_areas[k];
            // A negative area given by the user is indistinguishable from a missing one and is
            // also set to zero.
            if (area < 0.0)
            {
                trx::Warning("  Warning: no value for node ", k,
                             " , Interfacial area is set to zero.", "\n");
                area = 0.0;
            }
            else
                ++defined;
        }
        std::cout << "  Values for interfacial Surfaces have been defined for " << defined
                  << " nodes by user."
                  << "\n";
    }
}

void MicrobeDataConfig()
{
    // The mesh must exist by now, since both fields take one entry per node; every node starts
    // with an energy and activity of 1.
    const std::size_t n = RequireMesh().nodes.size();
    for (MicrobeData* microbe : microbe_registry)
    {
        microbe->node_energies.assign(n, 1.0);
        microbe->node_activities.assign(n, 1.0);
    }
}

// Fills the DENSITY2 values of the flow process at all nodes of its mesh. The flow process, its
// mesh and the fluid must be set up before, or the run stops.
void SetInitialNAPLDensity()
{
    CQVProcess* flow = PCSGetFlowProcess();
    if (flow == nullptr || flow->mesh == nullptr)
        trx::FatalError(
            "Error in SetInitialNAPLDensity: the NAPL density needs the flow process "
            "and its mesh\n");
    const int slot = flow->RequireNodeValueSlot("DENSITY2", false, "SetInitialNAPLDensity");
    // The fluid after the one at the process number is used: process 0 takes index 1, which the
    // message counts as fluid 2.
    const std::size_t fluid = static_cast<std::size_t>(flow->process_number) + 1;
    if (fluid >= fluid_registry.size())
        trx::FatalError(
            "Error in SetInitialNAPLDensity: the NAPL density of the flow process "
            "needs fluid ",
            fluid + 1, " of ", model_base_name, ".mfp; the model has ", fluid_registry.size(),
            "\n");
    // The fluid's mode is 1 while the densities are calculated and is set to 0 after the last
    // node.
    fluid_registry[fluid]->mode = 1;
    for (std::size_t k = 0; k < flow->mesh->nodes.size(); ++k)
        flow->SetNodeValueAt(static_cast<long>(k), slot, CalcNAPLDensity(static_cast<long>(k)));
    fluid_registry[fluid]->mode = 0;
}

// Answers from the count that KRConfig sums up, so it is meaningful only after that call. Without
// kinetics data the first test is false and the registry is not accessed.
bool AnyNAPLDissolutionReactions()
{
    return !kinreactdata_registry.empty() &&
           kinreactdata_registry.front()->napl_dissolution_count > 0;
}

// Works like the function above, with the count of mineral reactions, and likewise depends on
// KRConfig having run.
bool AnyMineralKineticReactions()
{
    return !kinreactdata_registry.empty() &&
           kinreactdata_registry.front()->mineral_kinetics_count > 0;
}
