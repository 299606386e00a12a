// REACTINT::PorosityVolumetricReactionUpdate and REACTINT::PermeabilityUpdate:
// the pore space that the reacted mineral volumes leave, and the
// permeability that follows it.

#include <algorithm>
#include <iostream>

#include "base/fatal_error.h"
#include "base/model_paths.h"
#include "base/result_file.h"
#include "base/run_warnings.h"
#include "chemistry/reaction_interface.h"
#include "chemistry/reaction_interface_model.h"
#include "control/time_discretization.h"
#include "kinetics/kinetic_reactions.h"
#include "materials/component_properties.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
using reaction_interface_model::FirstMesh;
using reaction_interface_model::FlowProcess;
using reaction_interface_model::MediumOf;

// The lower bound keeps the ratio of old to new porosity finite when concentrations are rescaled;
// the upper bound is a node without any solid left.
constexpr double kLowestPorosity = 1e-6;
constexpr double kHighestPorosity = 1.0;
// Concentrations per kilogram of water to per cubic metre of water.
constexpr double kWaterKgPerCubicMetre = 1000.0;
constexpr int kPorosityPermeabilityModel = 8;
// Values of permeability_porosity_update_type; the warning in PermeabilityUpdate names their
// letters, K for this one and V for the next.
constexpr int kKozenyCarmanLaw = 0;
constexpr int kPowerLaw = 1;

// A solid component with its transport process and the slot of its
// concentration's old level (the new level is the next slot).
struct Solid
{
    const CompProperties* component;
    CQVProcess* process;
    int old_slot;
};

// Whether the node porosities are dumped at this step: the first, every
// tenth and the last prescribed one.
bool IsPorosityDumpStep()
{
    // The last step is the length of the first time record's step history. With 25 entries, dumps
    // fall on steps 1, 10, 20 and 25.
    const long last =
        time_registry.empty() ? -1 : static_cast<long>(time_registry.front()->step_history.size());
    return current_time_step == 1 || current_time_step % 10 == 0 || current_time_step == last;
}

// The Morvane benchmark's porosity change: by the first immobile component
// alone, in proportion to the porosity.
struct MorvaneComponent
{
    const CompProperties* component = nullptr;
    CQVProcess* process = nullptr;
    // Slot of the new time level, with the old level one below it. This is the reverse of Solid,
    // which stores the old level.
    int new_slot = -1;
};

// Walks the components in registry order and judges only the first one whose mobile is 0. If that
// one is unfit the run ends, and no later immobile component is tried.
MorvaneComponent FirstImmobileComponent(const std::vector<int>& value_slots)
{
    for (const auto& [number, c] : component_registry)
    {
        if (c->mobile != 0)
            continue;
        CQVProcess* p = c->getOwnerProcess();
        const int slot = static_cast<std::size_t>(number) < value_slots.size()
                             ? value_slots[static_cast<std::size_t>(number)]
                             : -1;
        // The slot must be at least 1 because the old level is read at slot - 1. The negated
        // comparison also turns away a density that is not a number.
        if (p == nullptr || slot < 1 || !(c->mineral_density > 0.0))
            break;
        return {c, p, slot};
    }
    trx::FatalError("Error in REACTINT::PorosityVolumetricReactionUpdate: $MORVANE_BENCHMARK needs "
                    "an immobile component ($MOBILE 0) with a transport process and a "
                    "$MINERAL_DENSITY above 0 as its first immobile component\n");
}
}  // namespace

// For each node, adds up the volume the solids gained over the step, takes it from the pore space,
// and rescales the concentrations to the new porosity. The element porosities follow once all
// nodes are done. Within a node the order matters: the concentration changes are read from the new
// level, which the rescaling then overwrites.
void REACTINT::PorosityVolumetricReactionUpdate()
{
    constexpr const char* kWhere = "REACTINT::PorosityVolumetricReactionUpdate";
    const double u = mol_per_volume ? 1.0 : kWaterKgPerCubicMetre;
    std::cout << "Updating porosity from Chemical reaction.\n";
    std::vector<Solid> solids;
    // Solids without a transport process are left out, as they have no concentrations to compare.
    for (const auto& [number, c] : component_registry)
        if (c->transport_phase == 1)
            if (CQVProcess* p = c->getOwnerProcess())
                solids.push_back({c, p, p->RequireNodeValueSlot(p->primary_variable_names[0],
                                                                false, kWhere)});
    const CKinReactData* settings =
        kinreactdata_registry.empty() ? nullptr : kinreactdata_registry.front();
    const bool morvane = settings != nullptr && settings->benchmark_mode;
    const MorvaneComponent w = morvane ? FirstImmobileComponent(component_value_slots)
                                       : MorvaneComponent{};

    for (std::size_t i = 0; i < node_porosity.size(); ++i)
    {
        const long node = static_cast<long>(i);
        const double n_old = node_porosity[i];
        // The volume that solid concentrations refer to, as a share of the total: the solid part 1
        // - n when they are given per volume, otherwise the water-filled part n.
        const double base = mol_per_volume ? 1.0 - n_old : n_old;
        double t = 0.0;
        for (const Solid& s : solids)
        {
            const double rho = s.component->mineral_density;
            if (!(rho > 0.0))
            {
                trx::Warning(" Warning: mineral_density = 0 for a species in ", kWhere,
                             "()\n  PorosityVolumetricReactionUpdate() not possible\n");
                continue;
            }
            // New minus old level, so a positive dc is precipitation and lowers the porosity,
            // while dissolution raises it.
            const double dc = s.process->NodeValueAt(node, s.old_slot + 1) -
                              s.process->NodeValueAt(node, s.old_slot);
            t += s.component->molar_weight / rho * dc * u;
        }
        // With mol_per_volume, n_old = 0.3, molar weight 0.1, density 2500 and dc = 500, t is 0.1
        // / 2500 * 500 = 0.02 and n_new is 0.3 - 0.7 * 0.02 = 0.286.
        double n_new = n_old - base * t;
        // The benchmark's result replaces the n_new just computed from all solids.
        if (morvane)
        {
            // Testing for one node prints the message once per update instead of once per node.
            if (node == 1)
                std::cout << " Attention: Morvane-Benchmark with modified poro update\n";
            const double dc =
                w.process->NodeValueAt(node, w.new_slot) - w.process->NodeValueAt(node, w.new_slot - 1);
            n_new = n_old - w.component->molar_weight / w.component->mineral_density * dc * u * n_old;
        }
        // Clamped before it is stored, because the rescaling below divides by n_new and the next
        // update starts from the stored value.
        n_new = std::clamp(n_new, kLowestPorosity, kHighestPorosity);
        node_porosity[i] = n_new;

        for (const auto& [number, c] : component_registry)
        {
            const std::size_t k = static_cast<std::size_t>(number);
            CQVProcess* p = c->getOwnerProcess();
            if (p == nullptr || k >= component_value_slots.size() || component_value_slots[k] < 0)
                continue;
            // Keeps the amount per total volume the same while the pore space changes, as c * n
            // must not change. Going from 0.3 to 0.286 multiplies a dissolved concentration by
            // about 1.049.
            double factor = n_old / n_new;
            if (mol_per_volume)
            {
                // Per-volume solids refer to the solid part instead, so here the factor is 0.7 /
                // 0.714, about 0.980. Phases other than 0 and 1 keep their values. Without
                // mol_per_volume the solids too are scaled by the porosity ratio.
                if (c->transport_phase == 1)
                    // A solid that dissolved completely (porosity 1) keeps
                    // its value: there is no solid volume to refer it to.
                    factor = 1.0 - n_new > 0.0 ? (1.0 - n_old) / (1.0 - n_new) : 1.0;
                else if (c->transport_phase != 0)
                    factor = 1.0;
            }
            const int slot = component_value_slots[k];
            // The slot is the new time level; the old level stays as it was.
            p->SetNodeValueAt(node, slot, p->NodeValueAt(node, slot) * factor);
        }
    }

    reaction_interface_model::SetElementPorosities(node_porosity, kWhere);

    if (settings != nullptr && settings->debug_output && IsPorosityDumpStep())
    {
        // The file is truncated at each dump, so it holds only the latest porosities, one per line
        // in node order as ReadRestartNodePoro expects.
        trx::ResultFile dump(model_base_name + "_node_porosities.dump", std::ios::trunc);
        dump.setf(std::ios::scientific, std::ios::floatfield);
        dump.precision(12);
        for (double n : node_porosity)
            dump << n << "\n";
    }
}

// Computes each element's permeability from the medium's reference permeability and porosity and
// the element's new porosity. It starts from the reference and not from the last result, so
// repeated updates do not build on one another. The element porosities must be up to date before
// the call.
void REACTINT::PermeabilityUpdate()
{
    constexpr const char* kWhere = "REACTINT::PermeabilityUpdate";
    const CFEMesh& mesh = FirstMesh(kWhere);
    CQVProcess& flow = FlowProcess(kWhere);
    constexpr const char* kNames[] = {"PERMEABILITY", "PERMEABILITY_YY", "PERMEABILITY_ZZ"};
    // Slots are looked up on first use, so PERMEABILITY_YY or PERMEABILITY_ZZ is required of the
    // flow process only when an element really has that axis.
    int slots[3] = {kNoValueSlot, kNoValueSlot, kNoValueSlot};
    auto slot_of = [&](int i)
    {
        if (slots[i] == kNoValueSlot)
            slots[i] = flow.RequireElementValueSlot(kNames[i], false, kWhere);
        return slots[i];
    };
    int porosity_slot = kNoValueSlot;
    bool announced = false;
    // Remembers only the medium warned about last. A run of elements of one medium gives one
    // warning, but media in the order A, B, A give three.
    const CMediumProperties* warned = nullptr;
    for (std::size_t e = 0; e < mesh.elements.size(); ++e)
    {
        // Elements of other media keep their permeability; the walk goes on.
        const CMediumProperties& m = MediumOf(*mesh.elements[e], kWhere);
        if (m.permeability_model != kPorosityPermeabilityModel)
            continue;
        const long element = static_cast<long>(e);
        if (porosity_slot == kNoValueSlot)
            porosity_slot = flow.RequireElementValueSlot("POROSITY", false, kWhere);
        // The reference is the start porosity that SettingInitialPorosityAndPermToElementValue
        // writes for media of the reaction porosity model.
        const double n_ref = m.porosity_model_values[0];
        const double n = flow.ElementValueAt(element, porosity_slot + 1);
        const int law = m.permeability_porosity_update_type;
        if (law != kKozenyCarmanLaw && law != kPowerLaw)
        {
            if (warned != &m)
                trx::Warning(" Warning in ", kWhere, ": the porosity-permeability law \"",
                             m.permeability_porosity_update_type_name, "\" of medium ", m.name,
                             " is neither K (Kozeny-Carman) nor V (power law); its "
                             "permeabilities are kept\n");
            warned = &m;
            continue;
        }
        // Number of tensor entries to update: 1 for type 0, 2 or 3 for type 1 by dimension. With 0
        // the element keeps its permeability.
        int axes = 0;
        if (m.permeability_tensor_type == 0)
            axes = 1;
        else if (m.permeability_tensor_type == 1 && (m.geo_dimension == 2 || m.geo_dimension == 3))
            axes = static_cast<int>(m.geo_dimension);
        if (axes == 0)
            continue;
        if (!announced)
            std::cout << "Updating Permeability:\n";
        announced = true;
        for (int i = 0; i < axes; ++i)
        {
            const int slot = slot_of(i);
            const double k_ref = m.permeability_tensor[static_cast<std::size_t>(i)];
            const double k = law == kKozenyCarmanLaw
                                 ? KozenyCarman(k_ref, n_ref, n)
                                 : m.PermeabilityPorosityPowerLaw(k_ref, n_ref, n);
            // The current value moves to the old level before the new one is written; in the
            // reverse order it would be lost.
            flow.SetElementValueAt(element, slot, flow.ElementValueAt(element, slot + 1));
            flow.SetElementValueAt(element, slot + 1, k);
        }
    }
}
