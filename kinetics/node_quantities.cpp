// What the rate laws read of a node besides the concentrations: the volume
// fractions the concentrations refer to, phase densities and saturations,
// and the node values of the components.

#include <cmath>
#include <iostream>
#include <limits>
#include <vector>

#include "base/fatal_error.h"
#include "base/model_paths.h"
#include "base/run_warnings.h"
#include "chemistry/reaction_interface.h"
#include "control/numerics.h"
#include "kinetics/kinetic_reactions.h"
#include "kinetics/rate_laws.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mechanics/solid_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_node.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
// Marks a value not computed yet. Zero cannot serve because it is a valid volume or density, and
// the marker must be tested with std::isnan since NaN is unequal even to itself.
constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

// The values are the phase codes that components carry in transport_phase, so they must not be
// renumbered. The range check in GetPhaseVolumeAtNode relies on kLiquid being the lowest and
// kUnitVolume the highest.
enum Phase
{
    kLiquid = 0,
    kSolid = 1,
    kBio = 2,
    kUnitVolume = 3,
};

const CompProperties& Component(int component)
{
    // A number that is present but has no component behind it is treated like an absent one, so
    // callers can use the reference without a test.
    const auto it = component_registry.find(component);
    if (it == component_registry.end() || it->second == nullptr)
        trx::FatalError("Error in the kinetic reactions: component ", component,
                        " is not defined (", model_base_name, ".mcp)\n");
    return *it->second;
}

// The time weight of the numerics of the component's transport process (1
// without one).
double TimeWeight(const CompProperties& component)
{
    const CQVProcess* owner = component.getOwnerProcess();
    return owner != nullptr && owner->numerics != nullptr ? owner->numerics->linear_time_weighting
                                                          : 1.0;
}

CMediumProperties& MediumOf(const MeshLib::CElem& element)
{
    // The material group of the element is directly its position in the medium registry; both ends
    // of the range are checked before the cast to an unsigned index.
    const int group = element.GetPatchIndex();
    if (group < 0 || group >= static_cast<int>(medium_registry.size()))
        trx::FatalError("Error in CKinReact::GetPhaseVolumeAtNode: element ", element.index,
                        " of material group ", group, " has no porous medium (", model_base_name,
                        ".mmp)\n");
    return *medium_registry[static_cast<std::size_t>(group)];
}

// A volume fraction of the element's medium by its model: 1 the constant,
// 2 the element's distributed property of that name.
double VolumeFraction(const CFEMesh& mesh, const MeshLib::CElem& element, int model,
                      double constant, const char* property, const char* warning)
{
    if (model == 1)
        return constant;
    if (model == 2)
    {
        const auto& names = mesh.element_property_names;
        // The position of the name among the mesh's properties is also the position of the value
        // in the element. An element with fewer values than there are names must not be read past
        // its end, so it ends in the error below.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == property && i < element.PropertyValues().size())
                return element.PropertyValues()[i];
        trx::FatalError("Error in CKinReact::GetPhaseVolumeAtNode: element ", element.index,
                        " has no distributed property ", property, "\n");
    }
    // An unknown model does not end the run: the volume fraction becomes 0 and the element still
    // takes part in the average with its full weight.
    trx::Warning(warning, model, "\n");
    return 0.0;
}

double ElementPhaseVolume(const CFEMesh& mesh, const MeshLib::CElem& element, double theta,
                          int phase)
{
    // Looked up before the phase is examined, so an element without a medium ends the run even for
    // the unit volume.
    CMediumProperties& medium = MediumOf(element);
    switch (phase)
    {
        case kLiquid:
            // Only the porosity depends on the time weight; the solid and biomass fractions ignore
            // theta.
            return medium.Porosity(element.index, theta);
        case kSolid:
            return VolumeFraction(mesh, element, medium.vol_mat_model, medium.vol_mat, "VOL_MAT",
                                  "Warning! No valid VOL_MAT model in "
                                  "CKinReact::GetPhaseVolumeAtNode, vol_mat_model =");
        case kBio:
            return VolumeFraction(mesh, element, medium.vol_bio_model, medium.vol_bio, "VOL_BIO",
                                  "Warning! No valid VOL_BIO model in "
                                  "CKinReact::GetPhaseVolumeAtNode, vol_bio_model =");
        // Reached for the unit volume, as GetPhaseVolumeAtNode has already rejected codes outside
        // the enumeration.
        default:
            return 1.0;
    }
}
}  // namespace

double KinReactWaterSaturation(long node)
{
    const CQVProcess* flow = PCSGetFlowProcess();
    // Without a flow process, or with a type not listed below, the pores count as full of water
    // and the saturation leaves the reference volume unchanged.
    if (flow == nullptr)
        return 1.0;
    switch (flow->getType())
    {
        case ProcessType::PS_GLOBAL:
        case ProcessType::MULTI_PHASE_FLOW:
        case ProcessType::RICHARDS_FLOW:
            break;
        case ProcessType::TWO_PHASE_FLOW:
            // The first-phase process keeps the saturation in its partner.
            if (flow->process_number == 0)
                flow = PCSTwoPhasePartner(*flow);
            if (flow == nullptr)
                trx::FatalError(
                    "Error in CKinReact::GetReferenceVolume: the TWO_PHASE_FLOW "
                    "process has no second-phase partner\n");
            break;
        default:
            return 1.0;
    }
    // Reads the first slot, so the value is that of the old time level where the variable is kept
    // at two levels.
    return flow->NodeValueAt(
        node, flow->RequireNodeValueSlot("SATURATION1", false, "CKinReact::GetReferenceVolume"));
}

double CKinReact::GetReferenceVolume(int component, long node)
{
    const CompProperties& c = Component(component);
    switch (c.transport_phase)
    {
        case kLiquid:
            // The water-filled share of the medium: porosity 0.3 at saturation 0.5 gives 0.15. The
            // solid and biomass volumes below are not reduced by the saturation.
            return GetPhaseVolumeAtNode(node, TimeWeight(c), kLiquid) *
                   KinReactWaterSaturation(node);
        case kSolid:
        case kBio:
            return GetPhaseVolumeAtNode(node, TimeWeight(c), c.transport_phase);
        case kUnitVolume:
            return 1.0;
        default:
            trx::Warning(" Warning: Unknown phase index ", c.transport_phase,
                         " in CKinReact::GetReferenceVolume().", "\n");
            // An unknown phase gives a warning and volume 0 here, while GetPhaseVolumeAtNode ends
            // the run for one.
            return 0.0;
    }
}

double CKinReact::GetPhaseVolumeAtNode(long node, double theta, int phase)
{
    if (phase < kLiquid || phase > kUnitVolume)
        trx::FatalError("Error in CKinReact::GetPhaseVolumeAtNode: no valid phase", "\n");
    // A reaction interface takes precedence over the media for these two phases. Its porosity is
    // already a node value, so neither averaging nor theta applies, and the solid is simply the
    // rest: porosity 0.3 gives 0.7. Biomass and unit volume still come from the elements.
    if ((phase == kLiquid || phase == kSolid) && !reactint_registry.empty())
    {
        const REACTINT& rei = *reactint_registry.front();
        if (node < 0 || static_cast<std::size_t>(node) >= rei.node_porosity.size())
            trx::FatalError(
                "Error in CKinReact::GetPhaseVolumeAtNode: the reaction interface "
                "has no porosity of node ",
                node, "\n");
        const double porosity = rei.node_porosity[static_cast<std::size_t>(node)];
        return phase == kLiquid ? porosity : 1.0 - porosity;
    }
    if (mesh_registry.empty())
        trx::FatalError("Error in CKinReact::GetPhaseVolumeAtNode: no mesh\n");
    const CFEMesh& mesh = *mesh_registry.front();
    const MeshLib::CNode& n = *mesh.nodes[static_cast<std::size_t>(node)];
    double weighted = 0.0;
    double weights = 0.0;
    for (int e : n.GetConnectedElements())
    {
        const MeshLib::CElem& element = *mesh.elements[static_cast<std::size_t>(e)];
        const double* centre = element.gravity_centre;
        // Near elements count more, by the inverse distance from the node to the element's centre.
        // Values 0.2 and 0.4 at distances 1 and 3 have weights 1 and 1/3, which gives 0.3333 /
        // 1.3333 = 0.25.
        const double w = 1.0 / std::sqrt((n.x - centre[0]) * (n.x - centre[0]) +
                                         (n.y - centre[1]) * (n.y - centre[1]) +
                                         (n.z - centre[2]) * (n.z - centre[2]));
        weighted += w * ElementPhaseVolume(mesh, element, theta, phase);
        weights += w;
    }
    // A node that belongs to no element has no weights and gets 0 instead of a division by zero.
    return weights > 0.0 ? weighted / weights : 0.0;
}

double KinReactPhaseDensity(int component, long)
{
    const int phase = Component(component).transport_phase;
    std::cout << component << " " << component_registry.size() << " " << phase << "\n";
    switch (phase)
    {
        case kLiquid:
            if (fluid_registry.empty())
                trx::FatalError("Error in KinReactPhaseDensity: the density of component ",
                                component, " needs a fluid (", model_base_name, ".mfp)\n");
            // The density is asked for without the state of the node, so each node gets the same
            // answer and the node parameter stays unnamed.
            return fluid_registry.front()->Density();
        case kSolid:
            if (solid_registry.empty())
                trx::FatalError("Error in KinReactPhaseDensity: the density of component ",
                                component, " needs a solid (", model_base_name, ".msp)\n");
            return solid_registry.front()->Density(0.0);
        case kBio:
            // Biomass has density 1, so a multiplication by it changes nothing.
            return 1.0;
        default:
            return 0.0;
    }
}

double KinReactPhaseSaturation(long node, int level, int phase)
{
    const CQVProcess* flow = PCSGetFlowProcess();
    if (flow == nullptr)
        return 1.0;
    const char* name = nullptr;
    // Records which of the two saturations the flow process stores, so that the last step can
    // deliver either phase.
    bool water_is_complement = false;  // the value read is the second phase's
    switch (flow->getType())
    {
        case ProcessType::PS_GLOBAL:
            name = "SATURATION2";
            water_is_complement = true;
            break;
        case ProcessType::RICHARDS_FLOW:
        case ProcessType::MULTI_PHASE_FLOW:
            name = "SATURATION1";
            break;
        default:
            return 1.0;
    }
    // The level is added to the first slot, 0 for the old and 1 for the new value; this relies on
    // the two levels of a variable lying next to each other.
    const int slot = flow->RequireNodeValueSlot(name, false, "KinReactPhaseSaturation") + level;
    const double value = flow->NodeValueAt(node, slot);
    // True when the phase asked for is not the one stored. For PS_GLOBAL the stored value is the
    // second phase: 0.3 gives 0.7 for phase 0 and 0.3 for phase 1. For the other two types the
    // water is stored, and phase 1 gets the complement.
    const bool complement = (phase == 0) == water_is_complement;
    return complement ? 1.0 - value : value;
}

double KineticNodeConcentration(int component, long node)
{
    const CKinReactData& d = *kinreactdata_registry.front();
    // A number outside the slot table is treated like a component without a slot, and both give
    // concentration 0.
    const int slot =
        component >= 0 && static_cast<std::size_t>(component) < d.node_value_slots.size()
            ? d.node_value_slots[static_cast<std::size_t>(component)]
            : -1;
    if (slot < 0)
        return 0.0;
    // The owner process is used without a test, so a slot may be entered only for a component that
    // has a transport process.
    return Component(component).getOwnerProcess()->NodeValueAt(node, slot);
}

KineticNodeValues& FreshKineticValues(CKinReactData& d, long node)
{
    KineticNodeValues& v = d.node_values;
    v.node = node;
    // Every entry is marked unknown, which discards the values of the node before. The tables are
    // sized from the registries at each call, so they fit the component and reaction numbers used
    // as indices. The held flag is left alone.
    v.reference_volumes.assign(component_registry.size(), kUnknown);
    v.exchange_densities.assign(kinreact_registry.size(), kUnknown);
    return v;
}

double ComputedReferenceVolume(KineticNodeValues& values, int component)
{
    std::vector<double>& volumes = values.reference_volumes;
    // A reference into the table, so the assignments in the return statements also store the
    // result. The table must not be resized while it is in use.
    double& volume = volumes[static_cast<std::size_t>(component)];
    // The volume of a liquid component is that of the node's water at the
    // time weight of its process: one computed before for another liquid
    // component of the same weight serves.
    const CompProperties& c = Component(component);
    // Restricted to liquids because their volume depends only on the node and the time weight.
    // Solid and biomass components are computed on their own.
    if (c.transport_phase == kLiquid)
        for (std::size_t j = 0; j < volumes.size(); ++j)
        {
            // Skips components without a result so far, among them the one asked for while its own
            // entry is unknown.
            if (std::isnan(volumes[j]))
                continue;
            const CompProperties& other = Component(static_cast<int>(j));
            // The exact comparison is intended: a weight that differs even slightly could give
            // another porosity, and then the volume is computed anew.
            if (other.transport_phase == kLiquid && TimeWeight(other) == TimeWeight(c))
                return volume = volumes[j];
        }
    return volume = CKinReact::GetReferenceVolume(component, values.node);
}

double ExchangeDensity(KineticNodeValues& values, int reaction, int sorbed)
{
    double& v = values.exchange_densities[static_cast<std::size_t>(reaction)];
    // Computed at the first request and kept under the reaction's number. Later calls do not look
    // at sorbed, so a reaction must name the same component each time while the values are kept.
    if (std::isnan(v))
        v = KinReactPhaseDensity(sorbed, values.node);
    return v;
}

HeldKineticValues::HeldKineticValues(CKinReactData& d, long node) : d_(d)
{
    // The tables are cleared for the node before the flag is set, so values marked as held belong
    // to this node. The object keeps a reference to d, which must outlive it.
    FreshKineticValues(d_, node);
    d_.node_values.held = true;
}

HeldKineticValues::~HeldKineticValues()
{
    // The release happens on every way out of the scope, exceptions included. Node -1 matches no
    // real node, so the old entries cannot be taken for current ones. Two such objects on the same
    // data must not be nested, because the end of the inner one would also release the outer one.
    d_.node_values.held = false;
    d_.node_values.node = -1;
}
