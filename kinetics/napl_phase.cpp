/*
 * Carries the effect of the kinetic reactions on component concentrations over to the phases of
 * the flow process. CalcPhaseTransitionAfterReactions chooses by flow type: a MULTI_PHASE_FLOW
 * model gets a CO2 phase split that rewrites pressure, saturation and concentrations, and a
 * PS_GLOBAL model gets CalcNewNAPLSat. The latter compares old and new concentrations, so it must
 * run while both time levels are still held. Mass and volume sums over the NAPL components supply
 * both the saturation change and the density, with the fluid model as fallback where no NAPL is
 * left.
 */
#include "kinetics/napl_phase.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/fatal_error.h"
#include "base/run_warnings.h"
#include "chemistry/reaction_interface.h"
#include "kinetics/component_node_values.h"
#include "kinetics/kinetic_reactions.h"
#include "materials/component_properties.h"
#include "materials/eos/vle_isochoric.h"
#include "materials/fluid_properties.h"
#include "mesh/fem_mesh.h"
#include "process/napl_density.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
// NAPL concentrations below this magnitude count as none.
constexpr double kNoNapl = 1e-19;
// Molar mass of CO2, kg/mol.
constexpr double kCO2MolarMass = 0.044009;

// The node values of a NAPL-phase component ($TRANSPORT_PHASE 3) with its
// molar weight and molar density.
struct NaplComponent
{
    // Access to the old and new concentration of the component; it tests false when there are
    // none, and such components are not put into the list.
    ComponentNodeValues values;
    double molar_weight;
    double molar_density;
};

std::vector<NaplComponent> NaplComponents()
{
    std::vector<NaplComponent> napl;
    // Walks the registry in order of component number. The list is built anew at each call, so
    // callers that loop over nodes build it once before the loop.
    for (const auto& [number, component] : component_registry)
        if (component->transport_phase == 3)
            if (ComponentNodeValues values = ComponentValues(number))
                napl.push_back({values, component->molar_weight, component->molar_density});
    return napl;
}

// Mass (sum of M C) and volume (sum of C / rho_m) of the NAPL at a node from
// the old or the new concentrations; concentrations below kNoNapl count as 0.
struct NaplAmount
{
    double mass = 0.0;
    double volume = 0.0;
};

NaplAmount NaplAt(const std::vector<NaplComponent>& napl, long node, bool new_level)
{
    NaplAmount amount;
    for (const NaplComponent& c : napl)
    {
        // The threshold is on the magnitude, so tiny negative values left by the solver vanish
        // too, while larger negative ones still reduce the sums.
        double C = new_level ? c.values.New(node) : c.values.Old(node);
        if (std::abs(C) < kNoNapl)
            C = 0.0;
        // With C = 10, a molar weight of 0.13 and a molar density of 10000, the component adds 1.3
        // to the mass and 0.001 to the volume, a density of 1300.
        amount.mass += c.molar_weight * C;
        amount.volume += C / c.molar_density;
    }
    return amount;
}

// The phase index of the flow process (of TWO_PHASE_FLOW its process
// number, else 0); the NAPL is the fluid after it in fluid_registry.
std::size_t NaplFluidPosition(const CQVProcess* flow)
{
    // Gives position 1 for a missing flow process or any other type, since the first fluid is then
    // the water. A TWO_PHASE_FLOW process with number 1 gives position 2.
    const int phase =
        flow && flow->getType() == ProcessType::TWO_PHASE_FLOW ? flow->process_number : 0;
    return static_cast<std::size_t>(phase) + 1;
}

// The density of the NAPL fluid at the node, from the node's variables.
double NaplFluidDensity(std::size_t position, long node, const char* where)
{
    // Checked here so that a missing fluid ends the run with the caller's name in the message.
    if (position >= fluid_registry.size())
        trx::FatalError("Error in ", where, ": no NAPL fluid at position ", position,
                        " of the fluid registry\n");
    return MFPGetNodeValue(node, "DENSITY", static_cast<int>(position));
}

double MassOverVolume(const NaplAmount& a, std::size_t fluid, long node, const char* where)
{
    // The product is positive only if neither sum is zero and both have the same sign, so the
    // quotient is finite and positive. The fluid model is asked only when this fails, so a missing
    // NAPL fluid ends the run only at a node that needs it.
    return a.mass * a.volume > 0.0 ? a.mass / a.volume : NaplFluidDensity(fluid, node, where);
}

// Slots of the flow process's variables: the first (old) and the last (new
// level; the only one of a variable kept once). A missing one ends the run.
int FirstSlot(const CQVProcess& flow, const char* name, const char* where)
{
    return flow.RequireNodeValueSlot(name, false, where);
}

int NewSlot(const CQVProcess& flow, const char* name, const char* where)
{
    return flow.RequireNodeValueSlot(name, true, where);
}

CQVProcess& RequireFlowProcess(const char* where)
{
    // The mesh is checked along with the process because the callers take their number of nodes
    // from it.
    CQVProcess* flow = PCSGetFlowProcess();
    if (!flow)
        trx::FatalError("Error in ", where, ": the model has no flow process\n");
    if (!flow->mesh)
        trx::FatalError("Error in ", where, ": the ", flow->TypeName(), " process has no mesh\n");
    return *flow;
}

const CKinReact* FirstNaplDissolutionReaction()
{
    // The first such reaction in registry order supplies the gas and dissolved components for the
    // whole model.
    for (const CKinReact* r : kinreact_registry)
        if (r->is_napl_dissolution)
            return r;
    return nullptr;
}

// The CO2 phase split of a MULTI_PHASE_FLOW model after the reactions moved
// CO2 between the gas (N) and the water (A), at every node.
void CO2PhaseTransitionAfterReactions(CQVProcess& flow, const CKinReact& reaction)
{
    constexpr const char* kWhere = "CalcPhaseTransitionAfterReactions";
    if (reactint_registry.empty())
        trx::FatalError("Error in ", kWhere,
                        ": the CO2 phase split of the MULTI_PHASE_FLOW process needs the "
                        "pressure, temperature, porosity and water of a reaction interface "
                        "(<base>.rei)\n");
    // The first species is the gas and the second the dissolved component, so both entries must
    // exist before they are read.
    if (reaction.exSpecies.size() < 2)
        trx::FatalError("Error in ", kWhere, ": the reaction ", reaction.name,
                        " names no gas and dissolved component\n");
    const ComponentNodeValues gas = ComponentValues(reaction.exSpecies[0]);
    const ComponentNodeValues dissolved = ComponentValues(reaction.exSpecies[1]);
    if (!gas || !dissolved)
        trx::FatalError("Error in ", kWhere, ": the components of the reaction ", reaction.name,
                        " have no transport process\n");
    REACTINT& rei = *reactint_registry.front();
    // The slots are looked up once before the loop; a missing variable then ends the run before
    // any node has been changed.
    const int s1 = NewSlot(flow, "SATURATION1", kWhere);
    const int p2 = NewSlot(flow, "PRESSURE2", kWhere);
    const long n = static_cast<long>(flow.mesh->nodes.size());
    for (long i = 0; i < n; ++i)
    {
        const double S1 = flow.NodeValueAt(i, s1);
        double p = rei.GetPressure(i);
        const double T = rei.GetTemperature(i);
        const double phi = rei.node_porosity[static_cast<std::size_t>(i)];
        // The water per volume of medium, passed below as both the old and the new amount, since
        // the reactions leave it unchanged here.
        const double n_w = rei.WaterConcentrationAt(i) * S1 * phi;
        const double theta = S1 * phi;
        const double A_new = dissolved.New(i);
        double gas_volume = 0.0;
        double liquid_volume = 0.0;
        double co2_density = 0.0;
        // The dissolved concentrations refer to water and are multiplied by theta to refer to the
        // medium, as the gas concentrations already do. Old and new amounts must share this basis
        // for the split to balance them.
        VLE_isochoric_phase_volumes(T, p, gas_volume, liquid_volume, gas.Old(i), gas.New(i),
                                    theta * dissolved.Old(i), theta * A_new, n_w, n_w, co2_density);
        flow.SetNodeValueAt(i, p2, p * 100000.0);
        const double c = 1e-6 / phi;
        // The water saturation is the liquid share of both volumes; the common factor c cancels. A
        // gas volume of 1 beside a liquid volume of 3 gives 0.75.
        const double S1_new = 1.0 - (c * gas_volume) / (c * liquid_volume + c * gas_volume);
        flow.SetNodeValueAt(i, s1, S1_new);
        // The gas concentration is rebuilt from the density and the new gas-filled pore space, and
        // so agrees with the saturation just stored.
        gas.SetNew(i, co2_density * 1000.0 * phi * (1.0 - S1_new) / kCO2MolarMass);
        // Keeps the dissolved amount per volume of medium while the water content changes: A_new =
        // 100 at theta = 0.2 becomes 20 / 0.16 = 125 when the saturation falls from 0.5 to 0.4 at
        // porosity 0.4.
        dissolved.SetNew(i, (A_new * theta) / (S1_new * phi));
    }
}
}  // namespace

double CalcNAPLDensity(long node)
{
    // Uses the concentrations of the old time level, whereas CalcNewNAPLSat stores a density from
    // the new ones.
    const NaplAmount napl = NaplAt(NaplComponents(), node, false);
    return MassOverVolume(napl, NaplFluidPosition(PCSGetFlowProcess()), node, "CalcNAPLDensity");
}

void CalcPhaseTransitionAfterReactions()
{
    const CQVProcess* flow = PCSGetFlowProcess();
    if (!flow)
        return;
    if (flow->getType() == ProcessType::MULTI_PHASE_FLOW)
    {
        // Without a dissolution reaction nothing has moved between the phases, and the state of
        // the flow process is left as it is.
        if (const CKinReact* reaction = FirstNaplDissolutionReaction())
            CO2PhaseTransitionAfterReactions(
                RequireFlowProcess("CalcPhaseTransitionAfterReactions"), *reaction);
    }
    else if (flow->getType() == ProcessType::PS_GLOBAL)
        CalcNewNAPLSat();
}

void CalcNewNAPLSat()
{
    constexpr const char* kWhere = "CalcNewNAPLSat";
    CQVProcess& flow = RequireFlowProcess(kWhere);
    const bool ps_global = flow.getType() == ProcessType::PS_GLOBAL;
    const std::vector<NaplComponent> napl = NaplComponents();
    const long n = static_cast<long>(flow.mesh->nodes.size());
    const int s1 = NewSlot(flow, "SATURATION1", kWhere);
    // PS_GLOBAL stores SATURATION2 itself. For other types the slots stay -1, are not used, and
    // the NAPL saturation is taken as 1 - SATURATION1.
    const int s2_first = ps_global ? FirstSlot(flow, "SATURATION2", kWhere) : -1;
    const int s2_new = ps_global ? NewSlot(flow, "SATURATION2", kWhere) : -1;
    const bool gas_dissolution =
        !kinblob_registry.empty() && kinblob_registry.front()->gas_dissolution;
    if (gas_dissolution)
    {
        for (long i = 0; i < n; ++i)
        {
            const double S_old =
                ps_global ? flow.NodeValueAt(i, s2_first) : 1.0 - flow.NodeValueAt(i, s1);
            double sum_old = 0.0;
            double sum_new = 0.0;
            for (const NaplComponent& c : napl)
            {
                // The saturation follows the sum of the gas concentrations: a sum falling from 4
                // to 3 takes a saturation of 0.2 to 0.15.
                sum_old += c.values.Old(i);
                sum_new += c.values.New(i);
            }
            // Without gas before the step there is nothing to scale.
            const double S_new = sum_old != 0.0 ? sum_new / sum_old * S_old : S_old;
            if (ps_global)
                flow.SetNodeValueAt(i, s2_new, S_new);
            flow.SetNodeValueAt(i, s1, 1.0 - S_new);
        }
        // The gas branch ends here, so DENSITY2 is neither required nor written for it.
        return;
    }
    const int density = FirstSlot(flow, "DENSITY2", kWhere);
    const std::size_t fluid = NaplFluidPosition(&flow);
    for (long i = 0; i < n; ++i)
    {
        // A negative total mass counts as none; the volume is not cut off in the same way.
        const double m_old = std::max(NaplAt(napl, i, false).mass, 0.0);
        NaplAmount now = NaplAt(napl, i, true);
        now.mass = std::max(now.mass, 0.0);
        const double S = ps_global ? flow.NodeValueAt(i, s2_new) : 1.0 - flow.NodeValueAt(i, s1);
        // The change is relative to the new mass: S = 0.2 and a mass going from 10 to 8 give (1 -
        // 1.25) * 0.2 + 0.2 = 0.15. If S or either mass is 0, S is kept, which also avoids
        // dividing by zero. S is read from the slot that is written below, so a second call in the
        // same step would apply the change again.
        double S_new = S * now.mass * m_old > 0.0 ? (1.0 - m_old / now.mass) * S + S : S;
        // Reached when the mass falls below half of its old value: from 10 to 4 the formula gives
        // (1 - 2.5) * 0.2 + 0.2 = -0.1.
        if (S_new < 0.0)
        {
            trx::Warning(" Warning in fct CalcNewNAPLSat: NAPL-Sat: ", S_new, "\n");
            S_new = 0.0;
        }
        if (ps_global)
            flow.SetNodeValueAt(i, s2_new, S_new);
        // Written after the cut-off at 0, so the two saturations add up to 1.
        flow.SetNodeValueAt(i, s1, 1.0 - S_new);
        flow.SetNodeValueAt(i, density, MassOverVolume(now, fluid, i, kWhere));
    }
}
