#include "process/condition_checks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/keyword_vocabularies.h"
#include "base/run_warnings.h"
#include "base/unknown_keywords.h"
#include "geo/point.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_node.h"
#include "process/boundary_condition.h"
#include "process/condition_component.h"
#include "process/initial_condition.h"
#include "process/process.h"
#include "process/process_lookup.h"
#include "process/source_term.h"

namespace
{
// What the checks need of one condition.
struct Condition
{
    const char* block;                 // "#BOUNDARY_CONDITION", ...
    const trx::InputPlace& read_at;    // its block's place
    const GeoInfo& geometry;           // its geometry
    const std::string& geometry_name;  // the name given after the type
    ProcessType type;                  // $PCS_TYPE
    PrimaryVariable variable;          // $PRIMARY_VARIABLE
    const CQVProcess* process;         // the process it belongs to, null for none
    bool needs_distribution;           // true unless a default applies
    DistributionType distribution;     // $DIS_TYPE
    std::size_t nodes;                 // nodes it set
    bool placed_later;                 // its nodes are set during the run
};

[[noreturn]] void Fail(const Condition& c, const std::string& text)
{
    trx::FatalError("Error: the ", c.block, " block of ", trx::DescribeInputPlace(c.read_at), " ",
                    text, "\n");
}

std::vector<std::string> PrimaryVariablesOf(const CQVProcess& p)
{
    return {p.primary_variable_names, p.primary_variable_names + p.primary_variable_count};
}

bool HasPrimaryVariable(const CQVProcess& p, PrimaryVariable variable)
{
    const std::vector<std::string> names = PrimaryVariablesOf(p);
    return std::find(names.begin(), names.end(), convertPrimaryVariableToString(variable)) !=
           names.end();
}

// The first process of `type` with the primary variable `variable`, else
// the first of `type` (a pair of processes may share a type and split the
// variables); null when the model has no process of `type`.
CQVProcess* ProcessOf(ProcessType type, PrimaryVariable variable)
{
    CQVProcess* first = nullptr;
    for (CQVProcess* p : process_registry)
        if (p->getType() == type)
        {
            if (HasPrimaryVariable(*p, variable))
                return p;
            if (first == nullptr)
                first = p;
        }
    return first;
}

// The diagonal of the box around the mesh's nodes.
double Extent(const CFEMesh& mesh)
{
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const MeshLib::CNode* n : mesh.nodes)
    {
        const double xyz[3] = {n->x, n->y, n->z};
        for (int k = 0; k < 3; ++k)
        {
            low[k] = std::min(low[k], xyz[k]);
            high[k] = std::max(high[k], xyz[k]);
        }
    }
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k)
        d2 += (high[k] - low[k]) * (high[k] - low[k]);
    return std::sqrt(d2);
}

// Warns about a point condition whose point lies farther from its nearest
// node than the mesh is long.
void WarnFarPoint(const Condition& c, const CFEMesh& mesh,
                  std::map<const CFEMesh*, double>& extents)
{
    const auto* point = dynamic_cast<const GEOLIB::Point*>(c.geometry.getGeometryObject());
    const long node = point == nullptr ? -1 : mesh.GetNearestNode(*point);
    if (node < 0)
        return;
    const MeshLib::CNode& n = *mesh.nodes[static_cast<std::size_t>(node)];
    const double d = std::sqrt(((*point)[0] - n.x) * ((*point)[0] - n.x) +
                               ((*point)[1] - n.y) * ((*point)[1] - n.y) +
                               ((*point)[2] - n.z) * ((*point)[2] - n.z));
    const auto known = extents.find(&mesh);
    const double extent = known != extents.end() ? known->second : (extents[&mesh] = Extent(mesh));
    if (d > extent)
        trx::Warning("Warning: the ", c.block, " block of ", trx::DescribeInputPlace(c.read_at),
                     " is on the point \"", c.geometry_name, "\", ", d,
                     " from the nearest mesh node ", node, ", farther than the mesh's extent ",
                     extent, "; the condition is set at that node\n");
}

void Check(const Condition& c, std::map<const CFEMesh*, double>& extents)
{
    if (c.type == ProcessType::INVALID_PROCESS)
        Fail(c, "has no $PCS_TYPE");
    if (c.process == nullptr)
        Fail(c, "names the process \"" + convertProcessTypeToString(c.type) +
                    "\", which the model lacks; " + PCSModelProcessesText());
    // A deformation process also takes conditions of variables it keeps
    // beside its primary ones (initial stresses, displacements of a dynamic
    // process, excavation sources).
    if (c.type != ProcessType::MASS_TRANSPORT && !isDeformationProcess(c.type))
    {
        if (c.variable == PrimaryVariable::INVALID_PRIMARY_VARIABLE)
            Fail(c, "has no $PRIMARY_VARIABLE");
        if (!HasPrimaryVariable(*c.process, c.variable))
            Fail(c, "names the variable \"" + convertPrimaryVariableToString(c.variable) +
                        "\", which the " + c.process->TypeName() +
                        " process lacks; its primary variables are " +
                        trx::QuotedList(PrimaryVariablesOf(*c.process)));
    }
    if (c.needs_distribution && c.distribution == DistributionType::INVALID_DIS_TYPE)
        Fail(c, "has no $DIS_TYPE");
    // The other variables of a deformation process are set on its Gauss
    // points or its elements, not on nodes.
    const bool on_nodes =
        !isDeformationProcess(c.type) || HasPrimaryVariable(*c.process, c.variable);
    if (c.nodes == 0 && !c.placed_later && on_nodes)
        Fail(c, "sets no node of the mesh of the " + c.process->TypeName() +
                    " process: its geometry is " +
                    (c.geometry.getGeometryTypeName().empty()
                         ? std::string("not given ($GEO_TYPE)")
                         : c.geometry.getGeometryTypeName() +
                               (c.geometry_name.empty() ? "" : " \"" + c.geometry_name + "\"")));
    if (c.geometry.getGeometryType() == GeoType::POINT && c.process->mesh != nullptr)
        WarnFarPoint(c, *c.process->mesh, extents);
}

// The node records that name `source`, over every process.
template <typename Source, typename Sources>
std::size_t RecordsOf(const Source* source, Sources CQVProcess::*sources)
{
    std::size_t n = 0;
    for (const CQVProcess* p : process_registry)
        n += static_cast<std::size_t>(
            std::count((p->*sources).begin(), (p->*sources).end(), source));
    return n;
}

// Warns, once for each pair of boundary conditions, about an equation that
// two conditions fix at different values: the later record's value is the
// one the solve keeps, which the user may not have meant.
void WarnConflictingConditions(const CQVProcess& p)
{
    const std::size_t count = std::min(p.bc_node_records.size(), p.bc_node_sources.size());
    std::unordered_map<long, std::size_t> first_record;
    first_record.reserve(count);
    std::set<std::pair<const CBoundaryCondition*, const CBoundaryCondition*>> warned;
    for (std::size_t k = 0; k < count; ++k)
    {
        const CBCNodeRecord& record = *p.bc_node_records[k];
        const auto [at, is_new] = first_record.emplace(record.msh_node_number, k);
        if (is_new)
            continue;
        const CBoundaryCondition* earlier = p.bc_node_sources[at->second];
        const CBoundaryCondition* later = p.bc_node_sources[k];
        const double earlier_value = p.bc_node_records[at->second]->node_value;
        if (earlier == later || earlier_value == record.node_value ||
            !warned.emplace(earlier, later).second)
            continue;
        trx::Warning("Warning: the #BOUNDARY_CONDITION blocks of ",
                     trx::DescribeInputPlace(earlier->read_at), " and of ",
                     trx::DescribeInputPlace(later->read_at), " both fix ",
                     record.variable_name.empty() ? std::string("a variable")
                                                  : record.variable_name,
                     " of the ", p.TypeName(), " process at node ", record.geo_node_number,
                     ", at ", earlier_value, " and at ", record.node_value,
                     "; the later value is used\n");
    }
}

// Warns about the primary variables of flow and heat processes (heads,
// pressures, saturations, temperatures) that no initial condition set.
void WarnUnsetVariables()
{
    for (const CQVProcess* p : process_registry)
        for (int i = 0; i < p->primary_variable_count; ++i)
        {
            if (!isFlowProcess(p->getType()) && p->getType() != ProcessType::HEAT_TRANSPORT)
                continue;
            if (p->primary_variable_names[i].find("DISPLACEMENT") != std::string::npos)
                continue;
            const PrimaryVariable variable = convertPrimaryVariable(p->primary_variable_names[i]);
            const bool set = std::any_of(ic_registry.begin(), ic_registry.end(),
                                         [&](const CInitialCondition* ic) {
                                             return ic->getOwnerProcess() == p &&
                                                    ic->getVariable() == variable &&
                                                    ic->nodes_set > 0;
                                         });
            if (!set)
                trx::Warning("Warning: no initial condition sets ", p->primary_variable_names[i],
                             " of the ", p->TypeName(), " process; it starts at 0\n");
        }
}
}  // namespace

void PCSAssignConditionProcesses()
{
    for (CBoundaryCondition* bc : bc_registry)
        if (bc->getType() != ProcessType::MASS_TRANSPORT && !isDeformationProcess(bc->getType()))
            if (CQVProcess* process = ProcessOf(bc->getType(), bc->getVariable()))
                bc->setOwnerProcess(process);
}

void PCSCheckConditions()
{
    std::map<const CFEMesh*, double> extents;
    for (const CBoundaryCondition* bc : bc_registry)
    {
        const CQVProcess* process = bc->getType() == ProcessType::MASS_TRANSPORT
                                        ? bc->getOwnerProcess()
                                        : ProcessOf(bc->getType(), bc->getVariable());
        Check({"#BOUNDARY_CONDITION", bc->read_at, *bc, bc->geometry_name, bc->getType(),
               bc->getVariable(), process, true, bc->getDisType(),
               RecordsOf(bc, &CQVProcess::bc_node_sources), false},
              extents);
    }
    for (const CInitialCondition* ic : ic_registry)
    {
        const CQVProcess* process = ic->getType() == ProcessType::MASS_TRANSPORT
                                        ? ic->getOwnerProcess()
                                        : ProcessOf(ic->getType(), ic->getVariable());
        // A process that restarts from its files ($RELOAD 2 or 3) bypasses its
        // initial conditions, so they set no node by design.
        const bool bypassed = process != nullptr && process->reload_mode >= 2;
        Check({"#INITIAL_CONDITION", ic->read_at, *ic, ic->geometry_name, ic->getType(),
               ic->getVariable(), process, false, ic->getDisType(), ic->nodes_set, bypassed},
              extents);
    }
    for (const CSourceTerm* st : st_registry)
    {
        CQVProcess* component_process = nullptr;
        if (st->getType() == ProcessType::MASS_TRANSPORT)
            FindComponentProcess(st->component_name, component_process);
        const CQVProcess* process = st->getType() == ProcessType::MASS_TRANSPORT
                                        ? component_process
                                        : ProcessOf(st->getType(), st->getVariable());
        Check(
            {"#SOURCE_TERM", st->read_at, *st, st->geometry_name, st->getType(), st->getVariable(),
             process, true, st->getDisType(), RecordsOf(st, &CQVProcess::st_node_sources),
             st->getDisType() == DistributionType::PRECIPITATION},
            extents);
    }
    for (const CQVProcess* p : process_registry)
        WarnConflictingConditions(*p);
    WarnUnsetVariables();
}
