/*
 * Supplies the share of space and the saturation that a phase has at a mesh node, so that reaction
 * amounts can be converted between phases. GetReferenceVolume looks up the component's phase,
 * takes the fraction from GetPhaseVolumeAtNode and, for phase 0, multiplies it by
 * KinReactWaterSaturation. The fraction comes from the reaction interface's nodal porosity where
 * that applies, otherwise from a distance-weighted mean over the elements around the node.
 * KinReactPhaseSaturation stands apart and answers for either phase at either time level. Nothing
 * is cached here: a call reads the global registries as they are at that moment, so these must be
 * filled first.
 */
#include "kinetics/phase_volumes.h"

#include <cmath>
#include <iostream>

#include "base/run_warnings.h"
#include "chemistry/reaction_interface.h"
#include "control/numerics.h"
#include "kinetics/kinetic_reaction.h"
#include "materials/component_properties.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
// The flow process's value of `name` at the node in the variable's first
// slot plus `level`; a flow process without it ends the run.
double FlowValue(const CQVProcess& flow, const char* name, long node, int level)
{
    // Level 1 reads the slot right after the variable's first one, so the two time levels must
    // stay adjacent in the flow process.
    return flow.NodeValueAt(
        node, flow.RequireNodeValueSlot(name, false, "the kinetic reactions") + level);
}
}  // namespace

double KinReactWaterSaturation(long node)
{
    const CQVProcess* flow = PCSGetFlowProcess();
    // Without a flow process the medium counts as fully saturated, and the reference volume of
    // phase 0 is then the plain porosity.
    if (!flow)
        return 1.0;
    switch (flow->getType())
    {
        case ProcessType::TWO_PHASE_FLOW:
            // Process 0 of the pair hands over to the next registry entry: with process_index 2
            // and four entries, entry 3 is read. If it is the last entry it keeps itself. The type
            // of the entry taken is not examined again before SATURATION1 is read.
            if (flow->process_number == 0 &&
                static_cast<std::size_t>(flow->process_index + 1) < process_registry.size())
                flow = process_registry[static_cast<std::size_t>(flow->process_index + 1)];
            [[fallthrough]];
        case ProcessType::PS_GLOBAL:
        case ProcessType::MULTI_PHASE_FLOW:
        case ProcessType::RICHARDS_FLOW:
            return FlowValue(*flow, "SATURATION1", node, 0);
        default:
            return 1.0;
    }
}

namespace
{
// The volume fraction of the solid (VOL_MAT) or bio phase (VOL_BIO) of an
// element by the medium's model: 1 its constant, 2 the element's property
// at `position`; any other model is reported and gives 0.
double FractionOfElement(const MeshLib::CElem& element, int model, double value,
                         std::size_t position, const char* warning)
{
    if (model == 1)
        return value;
    // A position beyond the element's properties is treated like an unknown model: it is reported
    // and yields 0 instead of reading past the end.
    if (model == 2 && position < element.element_property_values.size())
        return element.element_property_values[position];
    trx::Warning(warning, model, "\n");
    return 0.0;
}
}  // namespace

double CKinReact::GetReferenceVolume(int component, long node) const
{
    // An unregistered component gets phase -1 and so ends in the default branch with a warning and
    // 0.
    const auto found = component_registry.find(component);
    const int phase = found != component_registry.end() ? found->second->transport_phase : -1;
    double theta = 1.0;
    // The time weighting matters only for phase 0, where it is handed on to the medium's Porosity;
    // it stays 1 when the owner process or its numerics are absent.
    if (found != component_registry.end())
        if (const CQVProcess* owner = found->second->getOwnerProcess(); owner && owner->numerics)
            theta = owner->numerics->linear_time_weighting;
    switch (phase)
    {
        // Water fills only part of the pores: porosity 0.3 at saturation 0.5 gives 0.15.
        case 0:
            return GetPhaseVolumeAtNode(node, theta, 0) * KinReactWaterSaturation(node);
        case 1:
        case 2:
            return GetPhaseVolumeAtNode(node, theta, phase);
        case 3:
            return 1.0;
        default:
            trx::Warning(" Warning: Unknown phase index ", phase,
                         " in CKinReact::GetReferenceVolume().\n");
            // A volume of 0 makes the rate laws leave out the contribution, since they divide only
            // by volumes above 0.
            return 0.0;
    }
}

double CKinReact::GetPhaseVolumeAtNode(long node, double theta, int phase)
{
    // Nodal porosity of the first reaction interface takes precedence, and the solid is its
    // complement: 0.25 gives 0.25 for phase 0 and 0.75 for phase 1. The other phases still go
    // through the elements.
    if ((phase == 0 || phase == 1) && !reactint_registry.empty())
    {
        const double porosity =
            reactint_registry.front()->node_porosity[static_cast<std::size_t>(node)];
        return phase == 0 ? porosity : 1.0 - porosity;
    }
    if (mesh_registry.empty() || medium_registry.empty())
        return 0.0;
    const CFEMesh& mesh = *mesh_registry.front();
    CMediumProperties& medium = *medium_registry.front();
    std::size_t position = 0;
    // The property is looked up by name only when both models are 2; in other cases, or when the
    // name is not found, position stays 0.
    if (medium.vol_bio_model == 2 && medium.vol_mat_model == 2)
    {
        const std::string name = phase == 2 ? "VOL_BIO" : "VOL_MAT";
        for (std::size_t k = 0; k < mesh.element_property_names.size(); ++k)
            if (mesh.element_property_names[k] == name)
            {
                position = k;
                break;
            }
    }
    const MeshLib::CNode& n = *mesh.nodes[static_cast<std::size_t>(node)];
    double weighted = 0.0;
    double weights = 0.0;
    for (const long e : n.GetConnectedElements())
    {
        const MeshLib::CElem& element = *mesh.elements[static_cast<std::size_t>(e)];
        const double dx = n.x - element.gravity_centre[0];
        const double dy = n.y - element.gravity_centre[1];
        const double dz = n.z - element.gravity_centre[2];
        // Nearer elements count more. Centres at distances 1 and 2 with values 0.2 and 0.5 give
        // (0.2 + 0.25) / 1.5 = 0.3.
        const double w = 1.0 / std::sqrt(dx * dx + dy * dy + dz * dz);
        double value = 0.0;
        switch (phase)
        {
            case 0:
                value = medium.Porosity(e, theta);
                break;
            case 1:
                value = FractionOfElement(
                    element, medium.vol_mat_model, medium.vol_mat, position,
                    "Warning! No valid VOL_MAT model in CKinReact::GetPhaseVolumeAtNode, "
                    "vol_mat_model =");
                break;
            case 2:
                value = FractionOfElement(
                    element, medium.vol_bio_model, medium.vol_bio, position,
                    "Warning! No valid VOL_BIO model in CKinReact::GetPhaseVolumeAtNode, "
                    "vol_bio_model =");
                break;
            case 3:
                value = 1.0;
                break;
            default:
                trx::Warning("Error in CKinReact::GetPhaseVolumeAtNode: no valid phase\n");
        }
        weighted += w * value;
        weights += w;
    }
    // A node without connected elements has no weights and gets 0 rather than a division by zero.
    return weights > 0.0 ? weighted / weights : 0.0;
}

double KinReactPhaseSaturation(long node, int level, int phase)
{
    const CQVProcess* flow = PCSGetFlowProcess();
    if (!flow || (phase != 0 && phase != 1))
        return 1.0;
    switch (flow->getType())
    {
        case ProcessType::PS_GLOBAL:
        {
            // The stored value belongs to the second phase here, so water is the complement: 0.2
            // gives 0.8 for phase 0.
            const double s2 = FlowValue(*flow, "SATURATION2", node, level);
            return phase == 0 ? 1.0 - s2 : s2;
        }
        case ProcessType::RICHARDS_FLOW:
        case ProcessType::MULTI_PHASE_FLOW:
        {
            const double s1 = FlowValue(*flow, "SATURATION1", node, level);
            return phase == 0 ? s1 : 1.0 - s1;
        }
        default:
            return 1.0;
    }
}
