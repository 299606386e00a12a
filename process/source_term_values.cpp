/*
 * Computes, for a placed record, the source term value that goes into the equation of its node.
 * GetSourceTermNodeValue starts from the caller's value, lets a coupled or analytical term replace
 * it, and then passes it to the handler chosen by the distribution type. The handlers read the
 * current solution from the process's node slots. The two depth handlers also add the flux
 * derivative to the matrix diagonal and store the outflow in the FLUX slot, so a call can alter
 * the system and the process as well as the value.
 */
#include "process/source_term_values.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "base/fatal_error.h"
#include "materials/medium_properties.h"
#include "math/eqs_record.h"
#include "math/matrix_interface.h"
#include "mesh/fem_mesh.h"
#include "process/process.h"
#include "process/process_lookup.h"
#include "process/source_term.h"
#include "process/source_term_coupling.h"
#include "process/source_term_group.h"

// Callers use the process mesh without a test of their own, so a process without one counts as
// missing.
CQVProcess& SourceTermProcess(const CSourceTerm& st)
{
    CQVProcess* process = PCSFindByType(st.getType());
    if (process == nullptr || process->mesh == nullptr)
        trx::FatalError("Error: source term of ", convertProcessTypeToString(st.getType()),
                        ": no such process with a mesh\n");
    return *process;
}

// The difference of the record's two node numbers is its shift, added to the node's equation
// index: nodes 7 and 107 with index 5 give 105, which EQSRow turns into the row.
int SourceTermEquation(const CQVProcess& process, const CSTNodeRecord& record)
{
    return static_cast<int>(
        EQSRow(process.eqs,
               process.mesh->nodes[static_cast<std::size_t>(record.geo_node_number)]->eqs_index +
                   (record.msh_node_number - record.geo_node_number)));
}

// When the process solves for the variable itself, the matrix entry contributes diagonal * u,
// which the right side must balance. With q = -4, diagonal = 3 and u = 2 it returns 2, and 2 - 6
// is q again.
double LinearisedFlux(const CQVProcess& p, double q, double diagonal, double u)
{
    return p.SolvesForIncrements() ? q : q + diagonal * u;
}

namespace
{
const MeshLib::CNode& NodeOf(const CQVProcess& process, long node)
{
    return *process.mesh->nodes[static_cast<std::size_t>(node)];
}

// The medium of the first element connected to the node.
const CMediumProperties& NodeMedium(const CQVProcess& process, long node)
{
    const MeshLib::CNode& n = NodeOf(process, node);
    const int group = n.connected_elements.empty()
                          ? -1
                          : process.mesh->elements[static_cast<std::size_t>(n.connected_elements[0])]
                                ->patch_index;
    if (group < 0 || static_cast<std::size_t>(group) >= medium_registry.size())
        trx::FatalError("Error: source term at node ", node, ": no medium for material group ",
                        group, "\n");
    return *medium_registry[static_cast<std::size_t>(group)];
}

// New (from the end) or old (from the start) slot of a variable the kind
// cannot do without.
int Slot(const CQVProcess& process, const char* name, bool new_level, const char* where)
{
    return process.RequireNodeValueSlot(name, new_level, where);
}
}  // namespace

void GetSourceTermNodeValue(double& value, const CSTNodeRecord& record, const CSourceTerm& st)
{
    if (st.coupled)
        GetCouplingNODValue(value, st, record);
    else if (st.analytical)
        value = st.GetAnalyticalNodeValue(record);
    switch (record.dis_type)
    {
    case DistributionType::CRITICALDEPTH: GetCriticalDepthSourceValue(value, st, record); break;
    case DistributionType::NORMALDEPTH: GetNormalDepthSourceValue(value, st, record); break;
    case DistributionType::GREEN_AMPT: GetGreenAmptSourceValue(value, st, record); break;
    default: break;
    }
    // This tests the term's type, not the record's, because SetPoint doesn't set dis_type on
    // TRANSFER_SURROUNDING records.
    if ((st.getVariable() == PrimaryVariable::TEMPERATURE1 ||
         st.getVariable() == PrimaryVariable::TEMPERATURE2) &&
        st.getDisType() == DistributionType::TRANSFER_SURROUNDING)
        GetTransferSurroundingSourceValue(value, st, record.geo_node_number);
}

// The outflow is width * sqrt(g * d^3), where d is head minus node height and rill depth: 10.5 -
// 10 - 0.1 = 0.4. The value passed in serves as the width unless the mesh is 1-D. A negative depth
// gives no flow and leaves the matrix untouched.
void GetCriticalDepthSourceValue(double& value, const CSourceTerm& st, const CSTNodeRecord& record)
{
    constexpr const char* kWhere = "critical-depth source term";
    CQVProcess& p = SourceTermProcess(st);
    const long n = record.geo_node_number;
    const int flux = Slot(p, "FLUX", true, kWhere);
    const double head = p.NodeValueAt(n, Slot(p, "HEAD", true, kWhere));
    const double d = head - NodeOf(p, n).z - st.rill_depth;
    if (d < 0.0)
    {
        value = 0.0;
        p.SetNodeValueAt(n, flux, 0.0);
        return;
    }
    const double c = p.mesh->max_element_dimension == 1 ? NodeMedium(p, n).overland_width : value;
    const double q = -c * std::sqrt(kSourceTermGravity * d * d * d);
    // A forward difference gives the derivative: q is already negative, so adding it subtracts the
    // outflow at d from the outflow at the raised depth.
    const double dp = d + kHeadPerturbation;
    const double diagonal =
        (c * std::sqrt(kSourceTermGravity * dp * dp * dp) + q) / kHeadPerturbation;
    value = LinearisedFlux(p, q, diagonal, head);
    const int eq = SourceTermEquation(p, record);
    MXInc(eq, eq, diagonal);
    p.SetNodeValueAt(n, flux, -q);
}

void GetNormalDepthSourceValue(double& value, const CSourceTerm& st, const CSTNodeRecord& record)
{
    constexpr const char* kWhere = "normal-depth source term";
    CQVProcess& p = SourceTermProcess(st);
    const long n = record.geo_node_number;
    const MeshLib::CNode& node = NodeOf(p, n);
    double slope = st.normal_depth_slope;
    // A slope of -1 means none was given. It is then taken from the first two nodes of the first
    // connected element as height difference over true length, so a rise of 4 over a horizontal 3
    // gives 4 / 5 = 0.8.
    if (slope == -1.0)
    {
        if (p.mesh->max_element_dimension > 1)
            std::cout << "!!!!! give slope for NORMAL DEPTH in st-file !!!!!\n";
        slope = 0.0;
        if (!node.connected_elements.empty())
        {
            const MeshLib::CElem& e =
                *p.mesh->elements[static_cast<std::size_t>(node.connected_elements[0])];
            const MeshLib::CNode& a = NodeOf(p, e.node_indices[0]);
            const MeshLib::CNode& b = NodeOf(p, e.node_indices[1]);
            const double distance =
                std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                          (b.z - a.z) * (b.z - a.z));
            if (distance > 0.0)
                slope = std::fabs(b.z - a.z) / distance;
        }
    }
    // The first primary variable's new level is slot 1.
    const double head = p.NodeValueAt(n, 1);
    double d = head - node.z - st.rill_depth;
    double dp = d + kHeadPerturbation;
    // Both depths go to zero together, so the flux and its derivative vanish at a dry node.
    if (d < 0.0)
        d = dp = 0.0;
    const CMediumProperties& m = NodeMedium(p, n);
    const double f = std::pow(slope, m.friction_exp_slope) * m.friction_coefficient * m.overland_width;
    const double e = m.friction_exp_depth;
    double q = 0.0;
    double u = 0.0;
    if (m.channel)
    {
        const double w = m.overland_width;
        // Flow area over wetted perimeter of a rectangular channel: depth 1 and width 2 give 2 / 4
        // = 0.5.
        const auto radius = [w](double x) { return x * w / (2.0 * x + w); };
        q = -std::pow(radius(d), e) * d * f;
        u = std::pow(radius(dp), e) * dp * f + q;
    }
    else
    {
        q = -f * std::pow(d, e + 1.0);
        u = f * std::pow(dp, e + 1.0) + q;
    }
    const double diagonal = u / kHeadPerturbation;
    value = LinearisedFlux(p, q, diagonal, head);
    const int eq = SourceTermEquation(p, record);
    MXInc(eq, eq, diagonal);
    p.SetNodeValueAt(n, Slot(p, "FLUX", true, kWhere), -q);
}

void GetGreenAmptSourceValue(double& value, const CSourceTerm& st, const CSTNodeRecord& record)
{
    constexpr const char* kWhere = "Green-Ampt source term";
    CQVProcess& p = SourceTermProcess(st);
    const long n = record.geo_node_number;
    const double ponding =
        std::max(p.NodeValueAt(n, Slot(p, "HEAD", true, kWhere)) - NodeOf(p, n).z, 0.0);
    const double suction = st.green_ampt_moisture_deficit * (st.green_ampt_suction_head + ponding);
    const double dt = p.StepSize();
    const double k_dt = st.green_ampt_conductivity * dt;
    const double f0 = p.NodeValueAt(n, Slot(p, "COUPLING", false, kWhere));
    // Starting from f = f0 = 0 would make the denominator of the step below 1 - suction / suction,
    // which is zero, so a separate start value is used.
    double f = f0 == 0.0 ? kGreenAmptStart : f0;
    for (int iteration = 0;; ++iteration)
    {
        if (iteration == kGreenAmptMaxIterations)
            trx::FatalError("Error: the Green-Ampt infiltration at node ", n, " does not converge in ",
                            kGreenAmptMaxIterations, " iterations\n");
        // Newton step for f - f0 - suction * ln((f + suction) / (f0 + suction)) = k_dt, with f as
        // the cumulative infiltration.
        const double next = f + (suction * std::log((f + suction) / (f0 + suction)) + f0 - f + k_dt) /
                                    (1.0 - suction / (f + suction));
        const bool converged = std::fabs(next - f) <= kGreenAmptTolerance;
        f = next;
        if (converged)
            break;
    }
    // The capped rate, not f, updates the stored infiltration: f0 = 0.1, f = 0.3, dt = 2 and a cap
    // of 0.04 store 0.18. f0 comes from the old level and the result goes to the new one, so a
    // repeated evaluation starts from the same f0.
    const double rate = std::min((f - f0) / dt, st.green_ampt_max_rate);
    p.SetNodeValueAt(n, Slot(p, "COUPLING", true, kWhere), f0 + dt * rate);
    value = -rate * value;
}

void GetTransferSurroundingSourceValue(double& value, const CSourceTerm& st, long node)
{
    CQVProcess& p = SourceTermProcess(st);
    const MeshLib::CNode& n = NodeOf(p, node);
    double porosity = 0.0;
    double area = 0.0;
    const double count = static_cast<double>(n.connected_elements.size());
    for (const int e : n.connected_elements)
    {
        const int group = p.mesh->elements[static_cast<std::size_t>(e)]->patch_index;
        if (group < 0 || static_cast<std::size_t>(group) >= medium_registry.size())
            continue;
        porosity += medium_registry[static_cast<std::size_t>(group)]->porosity / count;
        area += medium_registry[static_cast<std::size_t>(group)]->geo_area / count;
    }
    const std::string variable = convertPrimaryVariableToString(st.getVariable());
    const double t = p.NodeValueAt(
        node, p.RequireNodeValueSlot(variable, true, "heat transfer to the surroundings"));
    const auto at = std::find(st.node_list.begin(), st.node_list.end(), node);
    const std::size_t i = static_cast<std::size_t>(at - st.node_list.begin());
    if (at == st.node_list.end() || i >= st.node_weights.size())
    {
        value = 0.0;  // no weight: no exchange
        return;
    }
    value = (st.surrounding_value - t) * st.transfer_coefficient * st.node_weights[i] * area;
    // TEMPERATURE2 takes the solid share of the volume and TEMPERATURE1 the pore share: porosity
    // 0.3 gives factors 0.7 and 0.3.
    value *= st.getVariable() == PrimaryVariable::TEMPERATURE2 ? 1.0 - porosity : porosity;
}
