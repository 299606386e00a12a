// Coupled source terms: the heads of both sides of a coupled pair of nodes,
// the leakage between them, the reduction of an overland node by its rill
// depth (with the hysteresis of air breaking under a gas-pressure coupling),
// and the exchange of the overland side and of the subsurface side.

#include "process/source_term_coupling.h"

#include <algorithm>
#include <cmath>

#include "base/fatal_error.h"
#include "materials/fluid_properties.h"
#include "math/matrix_interface.h"
#include "mesh/fem_mesh.h"
#include "process/process.h"
#include "process/process_lookup.h"
#include "process/source_term.h"
#include "process/source_term_group.h"
#include "process/source_term_values.h"

namespace
{
constexpr const char* kWhere = "coupled source term";
// The depth that counts as no rill.
constexpr double kSmallestRillDepth = 1e-6;
// The gas pressure of a multiphase process: its node-value slot 3.
constexpr int kGasPressureSlot = 3;

std::string TermName(const CSourceTerm& st)
{
    return "the coupled source term ($DIS_TYPE_CONDITION) of " +
           convertProcessTypeToString(st.getType()) + " " +
           convertPrimaryVariableToString(st.getVariable());
}

// Ends the run instead of returning null, so callers may use the reference and its mesh without
// testing either.
CQVProcess& PartnerProcess(const CSourceTerm& st)
{
    CQVProcess* q = PCSFindByTypeName(st.coupled_process_type_name);
    if (q == nullptr || q->mesh == nullptr)
        trx::FatalError("Error in the source terms: ", TermName(st), " is coupled to ",
                        st.coupled_process_type_name, ", but no such process with a mesh exists\n");
    return *q;
}

// The index must lie within the partner's mesh, not the term's own. A record that was never given
// a partner still holds -1 and fails the same test, so callers can index q.mesh->nodes with the
// result directly.
long PartnerNode(const CSourceTerm& st, const CSTNodeRecord& record, const CQVProcess& q)
{
    const long c = record.coupled_node;
    if (c < 0 || static_cast<std::size_t>(c) >= q.mesh->nodes.size())
        trx::FatalError("Error in the source terms: ", TermName(st), " at node ",
                        record.geo_node_number, " has no node of the ", q.TypeName(),
                        " mesh to couple to\n");
    return c;
}

// The density of fluid i of fluid_registry.
double FluidDensity(std::size_t i, const CSourceTerm& st)
{
    if (i >= fluid_registry.size() || fluid_registry[i] == nullptr)
        trx::FatalError("Error in the source terms: ", TermName(st),
                        " converts pressures with the "
                        "density of fluid ",
                        i + 1, ", but the .mfp file has ", fluid_registry.size(), "\n");
    return fluid_registry[i]->Density();
}

double Elevation(const CQVProcess& p, long node)
{
    return p.mesh->nodes[static_cast<std::size_t>(node)]->z;
}

double NewValue(const CQVProcess& p, const std::string& name, long node)
{
    return p.NodeValueAt(node, p.RequireNodeValueSlot(name, true, kWhere));
}

std::string PrimaryName(const CSourceTerm& st)
{
    return convertPrimaryVariableToString(st.getVariable());
}

// The gas pressure of the first multiphase process at `node`.
double GasPressure(const CSourceTerm& st, long node)
{
    const CQVProcess* mpf = PCSFindByType(ProcessType::MULTI_PHASE_FLOW);
    // Slot and node are both checked before the read, because the node number comes from one side
    // of the coupled pair and need not exist in the multiphase process.
    if (mpf == nullptr || static_cast<int>(mpf->node_values.size()) <= kGasPressureSlot ||
        node < 0 || static_cast<std::size_t>(node) >= mpf->node_values[kGasPressureSlot].size())
        trx::FatalError("Error in the source terms: ", TermName(st),
                        " reads the gas pressure of a MULTI_PHASE_FLOW process at node ", node,
                        ", which the model does not have\n");
    return mpf->NodeValueAt(node, kGasPressureSlot);
}

// sum_j (value of the term's variable at averaging node j - z_j) w_j, at the
// new or the old level.
double AveragedDepth(const CQVProcess& p, const CSourceTerm& st, const CSTNodeRecord& record,
                     bool new_level)
{
    const int slot = p.RequireNodeValueSlot(PrimaryName(st), new_level, kWhere);
    double sum = 0.0;
    for (std::size_t j = 0;
         j < record.averaging_nodes.size() && j < record.averaging_weights.size(); ++j)
    {
        const long node = record.averaging_nodes[j];
        // Depths are averaged, not heads, so uneven ground does not enter the sum: heads 10 and 12
        // over elevations 8 and 9 with weights 0.25 and 0.75 give 2 * 0.25 + 3 * 0.75 = 2.75.
        sum += (p.NodeValueAt(node, slot) - Elevation(p, node)) * record.averaging_weights[j];
    }
    return sum;
}

// The averaging weight of the record's own node (0 when it is not listed).
double OwnWeight(const CSTNodeRecord& record)
{
    const auto at = std::find(record.averaging_nodes.begin(), record.averaging_nodes.end(),
                              record.geo_node_number);
    // For an unlisted node k equals the length of the node list, which is past the last weight as
    // long as both lists have the same length.
    const std::size_t k = static_cast<std::size_t>(at - record.averaging_nodes.begin());
    return k < record.averaging_weights.size() ? record.averaging_weights[k] : 0.0;
}
}  // namespace

// Despite being const, this method changes the term: under a PRESSURE2 coupling it updates
// air_breaking_active, which later calls on the same term read. Adding, dropping or reordering
// calls can therefore change results.
double CSourceTerm::GetRelativeCouplingPermeability(const CQVProcess& process, double head,
                                                    long node, long gas_node) const
{
    if (process.getType() != ProcessType::OVERLAND_FLOW)
        return 1.0;
    // The filled fraction of the rill depth; the lower bound keeps a zero rill depth from dividing
    // by zero. A depth of 0.01 in rills of 0.04 gives s = 0.25 and f = 0.25^1.5 = 0.125. The power
    // meets both limits without a jump: 0 at s = 0 and 1 at s = 1.
    const double s = (head - Elevation(process, node)) / std::max(rill_depth, kSmallestRillDepth);
    double f = s > 1.0 ? 1.0 : (s < 0.0 ? 0.0 : std::pow(s, 2.0 * (1.0 - s)));
    const bool gas_coupling = coupled_variable_name == "PRESSURE2";
    if (f == 1.0 && gas_coupling)
    {
        const double g = GasPressure(*this, gas_node);
        // Between the two limits the flag decides: the factor that sets in above the upper
        // pressure stays until the pressure has fallen below the lower one. The call that sees
        // this fall still applies the factor and clears the flag for the next call.
        if (g > air_breaking_upper_pressure || air_breaking_active)
        {
            air_breaking_active = true;
            f *= air_breaking_factor;
            if (g < air_breaking_lower_pressure)
                air_breaking_active = false;
        }
    }
    // Under a gas coupling the factor is turned round, so that water on the surface closes the
    // path. With a residual fraction of 0.1 a dry node (f = 0) gives 1, a full one (f = 1) gives
    // 0.1, and a full one broken by a factor of 0.8 gives 0.9 * 0.2 + 0.1 = 0.28.
    if (gas_coupling)
        f = (1.0 - residual_leakance_fraction) * (1.0 - f) + residual_leakance_fraction;
    return f;
}

CouplingHeads GetCouplingNodeValues(const CQVProcess& own, const CQVProcess& partner,
                                    const CSourceTerm& st, const CSTNodeRecord& record,
                                    long own_node, long partner_node, double gamma)
{
    CouplingHeads h;
    h.own_elevation = Elevation(own, own_node);
    h.partner_elevation = Elevation(partner, partner_node);
    h.own = NewValue(own, PrimaryName(st), own_node);
    // The own head takes the leakage unless it is averaged.
    h.averaged = h.own;
    const std::string& name = st.coupled_variable_name;
    if (name == "GIVEN_HEIGHT" || name == "PRESSURE2" || name == "GIVEN_PRESSURE")
    {
        // A prescribed partner value replaces the read of a partner variable, and only
        // GIVEN_PRESSURE has to be turned into a head.
        h.partner = h.shifted =
            name == "GIVEN_PRESSURE" ? st.given_coupling_value / gamma : st.given_coupling_value;
        // Zero elevations make a leakage of the form (c - d) * a act on the whole prescribed
        // value.
        h.own_elevation = h.partner_elevation = 0.0;
        return h;
    }
    h.partner = NewValue(partner, name, partner_node);
    // On the overland side gamma is negative for this partner, so the later division restores the
    // sign. A PRESSURE1 of 2000, a gas pressure of 103000 and a given value of 100000 leave -1000,
    // which a gamma of -10000 turns into a head of 0.1.
    if (name == "PRESSURE1" && st.coupled_process_type_name == "MULTI_PHASE_FLOW")
        h.partner -= GasPressure(st, partner_node) - st.given_coupling_value;
    if (st.getType() == ProcessType::OVERLAND_FLOW)
    {
        if (st.node_averaging)
        {
            // Averaging carries the own depth over to the partner's elevation: head 10.5 on ground
            // at 10 with a partner at 9.8 gives 10.3. This must come before own_elevation is
            // overwritten, since the depth is taken from it.
            h.shifted = h.own - h.own_elevation + h.partner_elevation;
            h.averaged = AveragedDepth(own, st, record, true) + h.partner_elevation;
            h.own_elevation = h.partner_elevation;
        }
        else
            h.shifted = h.own;
        if (name == "PRESSURE1")
            h.partner = h.partner / gamma + h.partner_elevation;
        return h;
    }
    // The subsurface side (groundwater too): the leakage takes the partner's
    // head.
    if (name == "PRESSURE1")
        h.partner = h.partner / gamma + h.partner_elevation;
    if (st.node_averaging)
    {
        // The mirror image of the overland case: here the partner's depth is set on the own
        // elevation, again before the elevation it is measured from is replaced.
        h.shifted = h.partner - h.partner_elevation + h.own_elevation;
        h.partner_elevation = h.own_elevation;
    }
    else
        h.shifted = h.partner;
    if (st.getVariable() == PrimaryVariable::PRESSURE1)
        h.own = h.own / gamma + h.own_elevation;
    return h;
}

// The result is not the net exchange for every type. Overland terms get it in full, or without the
// own head when the surface pressure is neglected; the other types can get a right-hand side whose
// own-head part the caller puts on the matrix diagonal.
double CalcCouplingLeakage(double a, double b, double c, double d, const CSourceTerm& st)
{
    switch (st.getType())
    {
        case ProcessType::OVERLAND_FLOW:
            return st.neglect_surface_water_pressure ? (c - d) * a : (c - b) * a;
        case ProcessType::GROUNDWATER_FLOW:
            // While the groundwater head lies below the overland elevation, the flow no longer
            // depends on it: a = 2, b = 5, c = 6, d = 5.5 gives 1. With b = 5.8 the result is 12,
            // of which the diagonal takes back 2 * 5.8, leaving 0.4.
            return d > b && st.coupled_process_type_name == "OVERLAND_FLOW" ? (c - d) * a : a * c;
        default:
            return (c - d) * a;
    }
}

void GetCouplingNODValue(double& value, const CSourceTerm& st, const CSTNodeRecord& record)
{
    // The suffixes run against the term's own type: subsurface terms go to the Overland function
    // and overland terms to the Richards one.
    switch (st.getType())
    {
        case ProcessType::GROUNDWATER_FLOW:
        case ProcessType::RICHARDS_FLOW:
        case ProcessType::MULTI_PHASE_FLOW:
            GetCouplingNODValueOverland(value, st, record);
            return;
        case ProcessType::OVERLAND_FLOW:
            GetCouplingNODValueRichards(value, st, record);
            return;
        default:
            trx::FatalError("Error in GetCouplingNODValue",
                            "\nError in the source terms: ", TermName(st),
                            ": coupled terms belong to OVERLAND_FLOW, GROUNDWATER_FLOW, "
                            "RICHARDS_FLOW or MULTI_PHASE_FLOW processes\n");
    }
}

void GetCouplingNODValueRichards(double& value, const CSourceTerm& st, const CSTNodeRecord& record)
{
    CQVProcess& p = SourceTermProcess(st);
    const CQVProcess& q = PartnerProcess(st);
    const long n = record.geo_node_number;
    const long c = PartnerNode(st, record, q);
    const double rho_g = FluidDensity(0, st) * kSourceTermGravity;
    const double gamma = st.coupled_process_type_name == "MULTI_PHASE_FLOW" ? -rho_g : rho_g;
    CouplingHeads h = GetCouplingNodeValues(p, q, st, record, n, c, gamma);
    // Kept before the explicit branch may replace h.own, because the linearisation needs the
    // current head.
    const double head_now = h.own;

    double f1 = 1.0;
    double f2 = 1.0;
    // The rill depth limits only water going down from the surface; upward flow keeps both factors
    // at 1. f2 belongs to the perturbed head, so the derivative includes the change of the
    // reduction itself.
    if (h.shifted > h.partner)
    {
        f1 = st.GetRelativeCouplingPermeability(p, h.own, n, c);
        f2 = st.GetRelativeCouplingPermeability(p, h.own + kHeadPerturbation, n, c);
    }
    // Raising the own head moves the averaged head only by the node's share in it: a weight of
    // 0.25 passes on a quarter of the step.
    double perturbed = st.node_averaging ? h.averaged + kHeadPerturbation * OwnWeight(record)
                                         : h.own + kHeadPerturbation;
    if (st.neglect_surface_water_pressure)
        perturbed = h.own_elevation;
    if (st.explicit_surface_water_pressure)
    {
        // The heads of the last step: the exchange does not follow this
        // step's head (the averaged head neither).
        const double old = p.NodeValueAt(n, 0);
        // f1 and f2 were taken from the current head above, so only the head difference and the
        // channel factor go back to the old step.
        h.own = perturbed = old;
        h.averaged =
            st.node_averaging ? AveragedDepth(p, st, record, false) + h.partner_elevation : old;
    }

    // The incoming area is needed again for COUPLING after value has been overwritten.
    const double v = value;
    double a = st.coupling_coefficient * v * f2;
    double b = st.coupling_coefficient * v * f1;
    if (st.channel)
    {
        // A channel scales the leakance with its water depth, plus 1 if channel_value is set: a
        // depth of 0.5 then gives 1.5. The coefficient a takes the perturbed head and b the
        // unperturbed one, to match the two fluxes below.
        const double channel = st.channel_value ? 1.0 : 0.0;
        a *= perturbed - h.own_elevation + channel;
        b *= h.own - h.own_elevation + channel;
    }
    const double flux = CalcCouplingLeakage(b, h.averaged, h.partner, h.partner_elevation, st);
    // Minus the derivative of the flux by a forward difference of step e. With a = b = 2, partner
    // head 3 and own head 1 the fluxes are 4 and 4 - 2e, so the diagonal is 2. The same number
    // goes into LinearisedFlux and the matrix, which must agree.
    const double diagonal = (flux - (h.partner - perturbed) * a) / kHeadPerturbation;
    value = LinearisedFlux(p, flux, diagonal, head_now);
    const int eq = SourceTermEquation(p, record);
    MXInc(eq, eq, diagonal);
    // Stored with the sign reversed, so water leaving the surface is positive; a node without area
    // stores 0 instead of dividing by it.
    p.SetNodeValueAt(n, p.RequireNodeValueSlot("COUPLING", true, kWhere),
                     v != 0.0 ? -flux / v : 0.0);
}

void GetCouplingNODValueOverland(double& value, const CSourceTerm& st, const CSTNodeRecord& record)
{
    CQVProcess& p = SourceTermProcess(st);
    const CQVProcess& q = PartnerProcess(st);
    const long count = static_cast<long>(p.mesh->nodes.size());
    const long m = record.geo_node_number;
    // A record of the second variable (its equations beyond the node count).
    const bool second = record.msh_node_number >= count;
    const long c = PartnerNode(st, record, q);
    // Stays 1 for a first-variable groundwater record, so dividing by it changes nothing there.
    double gamma = 1.0;
    if (second)
        gamma = FluidDensity(1, st) * kSourceTermGravity;
    else if (st.getType() == ProcessType::RICHARDS_FLOW)
        gamma = FluidDensity(0, st) * kSourceTermGravity;
    else if (st.getType() == ProcessType::MULTI_PHASE_FLOW)
        gamma = -FluidDensity(0, st) * kSourceTermGravity;
    CouplingHeads h = GetCouplingNodeValues(p, q, st, record, m, c, gamma);
    // The raw unknown, not h.own, which may have been converted into a head: the matrix entry
    // multiplies the unknown as the process stores it.
    const double unknown_now = NewValue(p, PrimaryName(st), m);

    double f = 1.0;
    // The reduction follows the side the water comes from. If the own head is at least the shifted
    // one, the own process is asked and, not being overland flow, gives 1; otherwise the partner's
    // depth counts. A PRESSURE2 coupling asks the partner in either case.
    if (st.coupled_variable_name == "PRESSURE2")
        f = st.GetRelativeCouplingPermeability(q, NewValue(q, "HEAD", c), c, m);
    else
        f = h.shifted <= h.own ? st.GetRelativeCouplingPermeability(p, h.own, c, m)
                               : st.GetRelativeCouplingPermeability(q, h.partner, c, m);
    double partner_head = h.shifted;
    if (st.explicit_surface_water_pressure)
    {
        // The partner head is replaced before the channel factor is formed, so that factor also
        // uses the old depth; f above still comes from the current heads.
        h.partner = q.NodeValueAt(c, 0);
        partner_head = h.partner - h.partner_elevation + h.own_elevation;
    }
    double a = f * value * st.coupling_coefficient;
    if (st.channel)
        a *= h.partner - h.partner_elevation + (st.channel_value ? 1.0 : 0.0);
    double flux = CalcCouplingLeakage(a, h.own, partner_head, h.partner_elevation, st);
    // The same condition as in CalcCouplingLeakage, and the two must change together: the flux
    // there already leaves out the own head, so a diagonal entry would count it wrongly. The flux
    // has to be computed before a is cleared.
    if (st.getType() == ProcessType::GROUNDWATER_FLOW && h.own < h.partner_elevation &&
        st.coupled_process_type_name == "OVERLAND_FLOW")
        a = 0.0;  // fully explicit
    // The diagonal multiplies a pressure here, so the derivative by head is divided by gamma.
    if (st.getVariable() == PrimaryVariable::PRESSURE1 && !second)
        a /= gamma;
    const int eq = SourceTermEquation(p, record);
    MXInc(eq, eq, a);
    // The part of the value that the diagonal takes back: the own unknown
    // (and the second one, below) at its current value.
    double implicit = a * unknown_now;
    if (st.getType() == ProcessType::MULTI_PHASE_FLOW && st.coupled_variable_name == "HEAD" &&
        st.coupled_process_type_name == "OVERLAND_FLOW")
    {
        // The column one node count further on holds the second unknown of the same node. With the
        // shift of the flux below, the row reads a * (first - second + given_coupling_value) =
        // flux.
        MXInc(eq, eq + static_cast<int>(count), -a);
        flux -= st.given_coupling_value * a;
        if (p.primary_variable_count > 1)
            implicit -= a * NewValue(p, p.primary_variable_names[1], m);
    }
    if (st.getType() == ProcessType::GROUNDWATER_FLOW)
        p.SetNodeValueAt(m, p.RequireNodeValueSlot("FLUX", true, kWhere), a);
    // Only the flux is dropped; the matrix entries stay, so an increment system still receives
    // -implicit.
    if (st.neglect_surface_water_pressure)
        flux = 0.0;
    // An increment system needs the residual: with a = 2, an unknown of 5 and a flux of 10.4 the
    // value is 0.4, while a system for the unknowns themselves gets 10.4.
    value = p.SolvesForIncrements() ? flux - implicit : flux;
}
