// Dirichlet values into the equation system: every boundary-condition node
// record of a process becomes a value for the current time (time switch,
// excavation zone, DOMAIN activity, curve or function factor, copied value,
// pressure from head, additive curve, periodic factor, increment form) and is
// imposed on its equation through MXRandbed.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "control/functions.h"
#include "control/numerics.h"
#include "control/time_curves.h"
#include "control/time_discretization.h"
#include "geo/geo_objects.h"
#include "materials/fluid_properties.h"
#include "math/dirichlet_residual.h"
#include "math/eqs_record.h"
#include "mesh/fem_mesh.h"
#include "process/boundary_condition.h"
#include "process/process.h"
#include "process/process_lookup.h"
#include "process/source_term_group.h"
#include "process/sub_domain.h"

namespace
{
constexpr const char* kNoFunction =
    "Warning in CQVProcess::IncorporateBoundaryConditions - no FCT data\n";
// Curve numbers above this add the curve value to the node value.
constexpr int kAdditiveCurveBase = 10000000;
constexpr double kTwoPi = 6.283185307179586;
// Tolerance of the excavation front test of an element's gravity centre.
constexpr double kFrontTolerance = 0.001;

constexpr const char* kWhere = "CQVProcess::IncorporateBoundaryConditions";

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The curve factor of a record: 1 without a curve; false when the curve has
// no valid value at the current time.
bool CurveFactor(const CBCNodeRecord& r, double& factor)
{
    factor = 1.0;
    if (r.CurveIndex < 1)
        return true;
    const int curve =
        r.CurveIndex > kAdditiveCurveBase ? r.CurveIndex - kAdditiveCurveBase : r.CurveIndex;
    int valid = 1;
    factor = GetCurveValue(curve, 0, current_time, valid);
    return valid != 0;
}

// A named function replaces the factor; a named function that does not exist
// ends the run (the condition would keep a factor the model never gave).
void FunctionFactor(const CBCNodeRecord& r, double& factor)
{
    if (r.function_name.empty())
        return;
    if (const CFunction* function = FCTGet(r.function_name))
    {
        int valid = 1;
        factor = function->GetValue(current_time, valid);
    }
    else
        trx::FatalError(kNoFunction);
}

const MeshLib::CNode& MeshNode(const CQVProcess& p, long node)
{
    if (node < 0 || static_cast<std::size_t>(node) >= p.mesh->nodes.size())
        trx::FatalError("Error: ", kWhere, ": boundary node ", node,
                        " is not a node of the mesh of the ", p.TypeName(), " process\n");
    return *p.mesh->nodes[static_cast<std::size_t>(node)];
}

double Coordinate(const MeshLib::CNode& node, int axis)
{
    return axis == 0 ? node.x : axis == 1 ? node.y : node.z;
}

// Whether the node of a record lies in the excavation zone, and whether the
// zone is only partly excavated at the node (an element of another material
// group, or one whose gravity centre lies ahead of the front).
struct ExcavationZone
{
    bool inside = false;
    bool partial = false;
};

ExcavationZone ZoneOf(const CQVProcess& p, const MeshLib::CNode& node)
{
    ExcavationZone zone;
    const int axis = p.excavation_axis;
    const double c = Coordinate(node, axis);
    const double w = p.excavation_offset;
    int valid = 1;
    const double f = GetCurveValue(p.excavation_curve, 0, current_time, valid);
    const double front = f + w;
    zone.inside = (w <= c && c <= front) || (front < c && c < w);
    if (!zone.inside)
        return zone;
    // The front of the element test is the zone's: the excavation has moved
    // from w to w + f (towards larger coordinates for f >= 0).
    const double direction = f >= 0.0 ? 1.0 : -1.0;
    for (int e : node.GetConnectedElements())
    {
        const MeshLib::CElem& element = *p.mesh->elements[static_cast<std::size_t>(e)];
        const bool other_group = element.patch_index != p.excavation_material_group;
        const bool ahead = direction * (element.gravity_centre[axis] - front) > -kFrontTolerance;
        if (other_group || ahead)
        {
            zone.partial = true;
            break;
        }
    }
    return zone;
}

bool AnyActiveElement(const CQVProcess& p, const MeshLib::CNode& node)
{
    for (int e : node.GetConnectedElements())
        if (p.mesh->elements[static_cast<std::size_t>(e)]->marked)
            return true;
    return false;
}

// The variable keyword of a record: the first primary variable of a
// MASS_TRANSPORT process (its conditions name the component, not the
// variable); otherwise its condition's, without a condition the record's
// variable name, else the primary variable of the block of equations its
// shift points into.
std::string VariableOf(const CQVProcess& p, const CBCNodeRecord& r, const CBoundaryCondition* bc)
{
    if (p.getType() == ProcessType::MASS_TRANSPORT)
        return p.primary_variable_names[0];
    if (bc != nullptr)
        return convertPrimaryVariableToString(bc->getVariable());
    if (!r.variable_name.empty())
        return r.variable_name;
    const int u = p.PrimaryVariableOfShift(r.msh_node_number - r.geo_node_number);
    if (u < 0)
        trx::FatalError("Error: ", kWhere, ": boundary record of node ", r.geo_node_number,
                        " lies outside the variables of the ", p.TypeName(), " process\n");
    return p.primary_variable_names[u];
}
// The new level of `variable` of this process at the mesh node nearest to
// the point named `point`; false when the point is not in the geometry of
// the process's mesh.
bool CopiedValue(const CQVProcess& p, const CBCNodeRecord& r, double& value)
{
    const CFEMesh& mesh = *p.mesh;
    if (mesh.geo_objects == nullptr)
        return false;
    const std::string& geometry = mesh.geo_name_ref != nullptr ? *mesh.geo_name_ref : mesh.geo_name;
    const GEOLIB::PointVec* points = mesh.geo_objects->getPointVecObj(geometry);
    const GEOLIB::Point* point =
        points == nullptr ? nullptr : points->getElementByName(r.copy_point_name);
    if (point == nullptr)
        return false;
    const long node = mesh.GetNearestNode(*point);
    if (node < 0)
        return false;
    value =
        p.NodeValueAt(node, p.RequireNodeValueSlot(VariableOf(p, r, nullptr), false, kWhere) + 1);
    return true;
}

// The old level of `variable` at `node` in the first process that has it, 0
// when none has it.
double OldLevelOf(const std::string& variable, long node)
{
    const CQVProcess* owner = PCSFindByVariableName(variable);
    if (owner == nullptr)
        return 0.0;
    const int slot = owner->FindNodeValueSlot(variable, false);
    if (slot < 0 || owner->node_values.empty() ||
        static_cast<std::size_t>(node) >= owner->node_values[static_cast<std::size_t>(slot)].size())
        return 0.0;
    return owner->NodeValueAt(node, slot);
}

// The system a call imposes into: the process's own (with the equation
// numbers of the mesh nodes), or a sub-domain's (with its local numbers).
struct DirichletTarget
{
    EQSRecord* eqs = nullptr;
    const CSubDomain* domain = nullptr;
};

int IterationTypeOf(const CQVProcess& p)
{
    return p.numerics == nullptr ? -1 : static_cast<int>(p.numerics->nonlinear_iteration_type);
}

// The system of a call (-1: the process's own), made current.
DirichletTarget SelectTarget(const CQVProcess& p, int subdomain)
{
    if (p.mesh == nullptr)
        trx::FatalError("Error: ", kWhere, ": the ", p.TypeName(), " process has no mesh\n");
    DirichletTarget target;
    if (subdomain >= 0)
    {
        if (static_cast<std::size_t>(subdomain) >= dom_registry.size() ||
            dom_registry[static_cast<std::size_t>(subdomain)]->eqs == nullptr)
            trx::FatalError("Error: ", kWhere, ": sub-domain ", subdomain,
                            " has no equation system\n");
        target.domain = dom_registry[static_cast<std::size_t>(subdomain)];
        target.eqs = target.domain->eqs;
    }
    else
    {
        if (p.eqs == nullptr)
            trx::FatalError("Error: ", kWhere, ": the ", p.TypeName(),
                            " process has no equation system\n");
        target.eqs = p.eqs;
    }
    EQSRecord::Select(target.eqs);
    return target;
}

// The records of a call: every record of the process, or the positions of a
// sub-domain's range with the record each stands for and its local node.
struct RecordRange
{
    std::size_t begin = 0;
    std::size_t end = 0;
    bool domain = false;
};

RecordRange RangeOf(const CQVProcess& p, int subdomain)
{
    if (subdomain < 0)
        return {0, p.bc_node_records.size(), false};
    const auto d = static_cast<std::size_t>(subdomain);
    if (d >= p.bc_domain_counts.size())
        trx::FatalError("Error: ", kWhere, ": the boundary records of the ", p.TypeName(),
                        " process are not distributed to sub-domain ", subdomain, "\n");
    return {d == 0 ? 0 : static_cast<std::size_t>(p.bc_domain_counts[d - 1]),
            static_cast<std::size_t>(p.bc_domain_counts[d]), true};
}

std::size_t RecordAt(const CQVProcess& p, std::size_t position)
{
    if (position >= p.bc_domain_records.size() || position >= p.bc_domain_local_nodes.size())
        trx::FatalError("Error: ", kWhere, ": sub-domain position ", position, " of the ",
                        p.TypeName(), " process names no boundary record\n");
    const long record = p.bc_domain_records[position];
    if (record < 0 || static_cast<std::size_t>(record) >= p.bc_node_records.size())
        trx::FatalError("Error: ", kWhere, ": sub-domain position ", position, " of the ",
                        p.TypeName(), " process names no boundary record\n");
    return static_cast<std::size_t>(record);
}

long LocalNodeAt(const CQVProcess& p, std::size_t position)
{
    return p.bc_domain_local_nodes[position];
}

// The equation of a record at its (local) node: for a sub-domain the local
// node plus the sub-domain's offset of the record's variable.
long DomainEquation(const CQVProcess& p, const CSubDomain& d, const CBCNodeRecord& r,
                    long local_node)
{
    return local_node + d.VariableShift(p, r.msh_node_number - r.geo_node_number, kWhere);
}

// The condition of the record at `position`, or null for a record that has
// none (records read back from a "_eqs_BC.asc" file).
const CBoundaryCondition* ConditionOf(const CQVProcess& p, std::size_t position)
{
    return position < p.bc_node_sources.size() ? p.bc_node_sources[position] : nullptr;
}

// The Dirichlet value of record r before its increment form.
double RecordValue(const CQVProcess& p, const CBCNodeRecord& r, const CBoundaryCondition* bc,
                   double factor)
{
    if (r.take_from_node != 0)
    {
        const std::string keyword = VariableOf(p, r, bc);
        for (int i = 0; i < p.primary_variable_count; ++i)
            if (Contains(keyword, p.primary_variable_names[i]))
            {
                const int slot = p.RequireNodeValueSlot(p.primary_variable_names[i], false, kWhere);
                return factor * p.NodeValueAt(MeshNode(p, r.source_node).index, slot + 1);
            }
        trx::FatalError("Error: ", kWhere, ": the ", p.TypeName(),
                        " process has no primary variable for the boundary condition of ", keyword,
                        "\n");
    }
    if (r.pressure_from_head)
    {
        // Node values of the mesh node of the record.
        const long node = r.geo_node_number;
        double variables[3] = {OldLevelOf("PRESSURE1", node), OldLevelOf("TEMPERATURE1", node),
                               OldLevelOf("CONCENTRATION1", node)};
        if (fluid_registry.empty() || fluid_registry.front() == nullptr)
            trx::FatalError("Error: ", kWhere, ": a pressure from head needs MFP data\n");
        const double density = fluid_registry.front()->Density(variables);
        return (r.node_value * factor - MeshNode(p, node).z) * 9.81 * density;
    }
    return factor * r.node_value;
}

void Impose(const CQVProcess& p, const DirichletTarget& target, long equation, double value)
{
    if (equation < 0 || equation >= target.eqs->dimension)
        trx::FatalError("Error: ", kWhere, ": equation ", equation, " is not in the system of the ",
                        p.TypeName(), " process (", target.eqs->dimension, " equations)\n");
    // The equation's row in the system's own order.
    MXRandbed(static_cast<int>(target.eqs->Row(equation)), value, target.eqs->b.data());
}

}  // namespace

void CQVProcess::IncorporateBoundaryConditions(int subdomain)
{
    const RecordRange range = RangeOf(*this, subdomain);
    if (range.begin >= range.end)
        return;
    const DirichletTarget target = SelectTarget(*this, subdomain);
    const int iteration_type = IterationTypeOf(*this);
    const bool increment_form = SolvesForIncrements();
    bool active = true;

    for (std::size_t p = range.begin; p < range.end; ++p)
    {
        const std::size_t position = range.domain ? RecordAt(*this, p) : p;
        const CBCNodeRecord& r = *bc_node_records[position];
        const CBoundaryCondition* bc = ConditionOf(*this, position);
        const bool excavation = bc != nullptr && bc->excavation_condition > 0;

        if (bc != nullptr && bc->time_switch_curve > 0)
        {
            int valid = 1;
            if (GetCurveValue(bc->time_switch_curve, 0, current_time, valid) < DBL_EPSILON)
                continue;
        }
        ExcavationZone zone;
        if (excavation)
        {
            zone = ZoneOf(*this, MeshNode(*this, r.geo_node_number));
            if (!zone.inside)
                continue;
        }
        if (bc != nullptr && bc->getGeometryType() == GeoType::DOMAIN)
        {
            active = AnyActiveElement(*this, MeshNode(*this, r.geo_node_number));
            if (!active)
                continue;
        }
        else if (!active)
            continue;

        const long node = range.domain ? LocalNodeAt(*this, p) : r.geo_node_number;
        if (node < 0)
            continue;

        double factor = 1.0;
        if (!CurveFactor(r, factor))
            continue;
        FunctionFactor(r, factor);
        if (r.copy_value)
        {
            if (!CopiedValue(*this, r, factor))
                trx::FatalError(" Error !\n");
            std::cout << " Copy value " << factor << " from " << r.copy_source_name << " "
                      << r.copy_point_name << " to POLYLINE \n";
        }
        double v = RecordValue(*this, r, bc, factor);
        if (r.CurveIndex > kAdditiveCurveBase && std::fabs(factor) > DBL_EPSILON)
            v = v / factor + factor;
        if (bc != nullptr && bc->periodic)
            v = std::sin(current_time * kTwoPi / bc->periodic_period + bc->periodic_phase) * v;

        const long equation = range.domain ? DomainEquation(*this, *target.domain, r, node)
                                           : MeshNode(*this, node).eqs_index +
                                                 (r.msh_node_number - r.geo_node_number);

        if (increment_form)
        {
            const int s = RequireNodeValueSlot(VariableOf(*this, r, bc), false, kWhere);
            const long g = r.geo_node_number;
            if (Contains(r.variable_name, "DISPLACEMENT"))
            {
                v -= NodeValueAt(g, s + 1) + NodeValueAt(g, s);
                if (iteration_type == 2 && newton_step == 1)
                    SetNodeValueAt(g, s, v);
                if (bc != nullptr && bc->zero_displacement > 0)
                    v = 0.0;
            }
            else
                v -= NodeValueAt(g, s + 1);
        }

        if (!excavation || !zone.partial || !Contains(r.variable_name, "DISPLACEMENT"))
            Impose(*this, target, equation, v);
    }
}

void CQVProcess::IncorporateBoundaryConditionsFluidMomentum(int subdomain, int component)
{
    static constexpr const char* kVelocityNames[3] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};
    const RecordRange range = RangeOf(*this, subdomain);
    if (component < 0 || component > 2 || range.begin >= range.end)
        return;
    const DirichletTarget target = SelectTarget(*this, subdomain);
    const int iteration_type = IterationTypeOf(*this);
    const bool deformation = type_code == 4 || type_code == 41;
    const bool increment_form = iteration_type >= 1 || deformation;
    const bool several_continua = continuum_fractions.size() > 1;

    for (std::size_t p = range.begin; p < range.end; ++p)
    {
        const std::size_t position = range.domain ? RecordAt(*this, p) : p;
        const CBCNodeRecord& r = *bc_node_records[position];
        if (!Contains(r.variable_name, kVelocityNames[component]))
            continue;
        const CBoundaryCondition* bc = ConditionOf(*this, position);
        const long node = range.domain ? LocalNodeAt(*this, p) : r.geo_node_number;
        if (r.geo_node_number < 0 || node < 0)
            continue;
        double factor = 1.0;
        if (!CurveFactor(r, factor))
            continue;
        FunctionFactor(r, factor);
        double v = factor * r.node_value;
        if (r.take_from_node != 0)
        {
            const int slot = RequireNodeValueSlot(primary_variable_names[0], false, kWhere);
            v = factor * NodeValueAt(MeshNode(*this, r.source_node).index, slot + 1);
        }
        const long g = r.geo_node_number;
        const long equation =
            range.domain ? DomainEquation(*this, *target.domain, r, node)
                         : MeshNode(*this, g).eqs_index + (r.msh_node_number - r.geo_node_number);
        if (increment_form)
        {
            const int s = RequireNodeValueSlot(VariableOf(*this, r, bc), false, kWhere);
            if (!deformation)
                v -= NodeValueAt(g, s);
            else if (!Contains(r.variable_name, "PRESSURE"))
                v -= NodeValueAt(g, s + 1) + NodeValueAt(g, s);
        }
        if (several_continua && (continuum < 0 || continuum >= primary_variable_count ||
                                 !Contains(r.variable_name, primary_variable_names[continuum])))
            continue;
        Impose(*this, target, equation, v);
    }
}

void CQVProcess::DistributeBCNodesToDomains()
{
    // A new distribution (the deformation excavation runs one again)
    // replaces the lists of the last one.
    bc_domain_records.clear();
    bc_domain_local_nodes.clear();
    bc_domain_counts.clear();
    st_domain_records.clear();
    st_domain_local_nodes.clear();
    st_domain_counts.clear();
    // Local number of each mesh node in one sub-domain (-1: not in it).
    std::vector<long> local;
    const auto distribute =
        [&](long node, long position, std::vector<long>& records, std::vector<long>& local_nodes)
    {
        if (node >= 0 && static_cast<std::size_t>(node) < local.size() &&
            local[static_cast<std::size_t>(node)] >= 0)
        {
            records.push_back(position);
            local_nodes.push_back(local[static_cast<std::size_t>(node)]);
        }
    };
    for (const CSubDomain* d : dom_registry)
    {
        long largest = -1;
        for (int node : d->nodes)
            largest = std::max<long>(largest, node);
        local.assign(static_cast<std::size_t>(largest + 1), -1);
        // The first match of a node in the sub-domain's list.
        for (std::size_t k = d->nodes.size(); k-- > 0;)
            if (d->nodes[k] >= 0)
                local[static_cast<std::size_t>(d->nodes[k])] = static_cast<long>(k);
        for (std::size_t j = 0; j < bc_node_records.size(); ++j)
            distribute(bc_node_records[j]->geo_node_number, static_cast<long>(j), bc_domain_records,
                       bc_domain_local_nodes);
        bc_domain_counts.push_back(static_cast<long>(bc_domain_records.size()));
        for (std::size_t j = 0; j < st_node_records.size(); ++j)
            distribute(st_node_records[j]->geo_node_number, static_cast<long>(j), st_domain_records,
                       st_domain_local_nodes);
        st_domain_counts.push_back(static_cast<long>(st_domain_records.size()));
    }
    // A node shared by several sub-domains contributes its value once in
    // total: each record's value is shared out by the node's count (a node in
    // no sub-domain keeps its value).
    st_domain_divisors.resize(st_node_records.size(), 1);
    for (std::size_t j = 0; j < st_node_records.size(); ++j)
    {
        CSTNodeRecord& r = *st_node_records[j];
        const long node = r.geo_node_number;
        int count = 1;
        if (node >= 0 && static_cast<std::size_t>(node) < node_domain_count.size())
            count = std::max(1, node_domain_count[static_cast<std::size_t>(node)]);
        r.node_value = r.node_value * st_domain_divisors[j] / count;
        st_domain_divisors[j] = count;
    }
}
