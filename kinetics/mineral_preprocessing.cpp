// What the mineral kinetics prepares before the node loop of a step (ionic
// strengths, activity coefficients, reactive surface areas) and updates after
// an accepted step (reactive surface areas), with their dump files.

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "base/message_log.h"
#include "base/model_paths.h"
#include "base/result_file.h"
#include "base/run_warnings.h"
#include "chemistry/reaction_interface.h"
#include "control/time_discretization.h"
#include "kinetics/activity_coefficients.h"
#include "kinetics/component_node_values.h"
#include "kinetics/kinetic_reactions.h"
#include "materials/component_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"

namespace
{
// The smallest reactive surface area of area model 1.
constexpr double kMinimumSurfaceArea = 1e-6;
// The exponent of the area-to-volume scaling of area models 2 to 4.
constexpr double kAreaExponent = 0.66667;

// Given for each reaction with node-wise constants, and once more for kChemAppActivities whatever
// the constants are.
constexpr const char* kKmNotUniform =
    " Warning: in PreprocessMinKin: Km is not uniform, but CAP is not defined. \n";

// Counts the nodes of the first mesh; 0 without a mesh, so that the node loops do nothing.
long NodeCount()
{
    return mesh_registry.empty() ? 0 : static_cast<long>(mesh_registry.front()->nodes.size());
}

// The pointers stay owned by kinreact_registry, and its order becomes the column order of the
// dumps.
std::vector<CKinReact*> MineralReactions()
{
    std::vector<CKinReact*> reactions;
    for (CKinReact* r : kinreact_registry)
        if (r->is_mineral_kinetics)
            reactions.push_back(r);
    return reactions;
}

// A mineral reaction whose areas follow the mineral (area models 1 to 5).
bool HasNodeAreas(const CKinReact& r)
{
    // Both callers index the list by node, so a reaction whose list has any other length is passed
    // over.
    return r.is_mineral_kinetics && !r.surface_area_constant &&
           r.reactive_surface_areas.size() == static_cast<std::size_t>(NodeCount());
}

const CompProperties* Component(int number)
{
    // A lookup with find leaves the registry as it is; an added entry would change the count that
    // sizes the coefficient rows.
    const auto found = component_registry.find(number);
    return found == component_registry.end() ? nullptr : found->second;
}

// Molar volume of the mineral: molar weight / mineral density.
double MineralMolarVolume(const CKinReact& r)
{
    const CompProperties* m = Component(r.mineral_component_number);
    // For instance, a weight of 0.1 and a density of 2500 give 4e-5; an unknown component gives 0.
    return m ? m->molar_weight / m->mineral_density : 0.0;
}

double MineralMolarWeight(const CKinReact& r)
{
    const CompProperties* m = Component(r.mineral_component_number);
    return m ? m->molar_weight : 0.0;
}

// Porosity of the node: the reaction interface's current or initial one, or
// the pore fraction of the elements around it.
double NodePorosity(const CKinReact& r, long node, bool initial)
{
    // Without an interface `initial` has no effect: both porosities come from the same call, and
    // phi / phi0 drops out of the area scaling.
    if (reactint_registry.empty())
        return r.GetPhaseVolumeAtNode(node, 1.0, 0);
    const REACTINT& rei = *reactint_registry.front();
    return (initial ? rei.node_initial_porosity
                    : rei.node_porosity)[static_cast<std::size_t>(node)];
}

// Step 1, every tenth step and the last prescribed step of the first time
// record write the mineral dumps.
bool IsMineralDumpStep()
{
    // With 25 prescribed steps the dumps come at steps 1, 10, 20 and 25. Without a time record the
    // last step is -1, which leaves step 1 and the multiples of ten.
    const long last =
        time_registry.empty() ? -1 : static_cast<long>(time_registry.front()->step_history.size());
    return current_time_step == 1 || current_time_step % 10 == 0 || current_time_step == last;
}

// Opens a mineral dump beside the model, replacing an earlier one.
trx::ResultFile OpenDump(CKinReactData& settings, const char* suffix)
{
    // The settings keep the name, so dump_file_name tells which dump was opened last.
    settings.dump_file_name = model_base_name + suffix;
    trx::ResultFile os(settings.dump_file_name, std::ios::trunc);
    os.setf(std::ios::scientific, std::ios::floatfield);
    os.precision(12);
    return os;
}

// The ionic strength of every node from the new concentrations; logs the
// models' ranges of validity.
void ComputeIonicStrengths(CKinReactData& s, long n)
{
    // What does not change from node to node is worked out once per component, ahead of the node
    // loop.
    struct Contribution
    {
        ComponentNodeValues values;
        double half_z2;
        bool is_ph;
    };
    std::vector<Contribution> contributions;
    // Components without node values convert to false here and add nothing to the sum.
    for (const auto& [number, component] : component_registry)
        if (ComponentNodeValues values = ComponentValues(number))
            contributions.push_back(
                {values, 0.5 * component->valence * component->valence, component->name == "pH"});
    s.node_activity_model_values.assign(static_cast<std::size_t>(n), 0.0);
    // Without nodes these starting values stay, and neither range warning below is logged.
    double smallest = 1000.0;
    double largest = 0.0;
    for (long node = 0; node < n; ++node)
    {
        const double w = MolalityFactor(node);
        // The sum is half of valence squared times molality: valence 2 at 0.01 and valence -1 at
        // 0.02 give 0.02 + 0.01 = 0.03. A pH value is a negative decimal logarithm and is raised
        // to a power of ten first.
        double I = 0.0;
        for (const Contribution& c : contributions)
        {
            const double C = c.values.New(node) * w;
            I += c.half_z2 * (c.is_ph ? std::pow(10.0, -(C * w)) : C);
        }
        s.node_activity_model_values[static_cast<std::size_t>(node)] = I;
        smallest = std::min(smallest, I);
        largest = std::max(largest, I);
    }
    if (s.activity_model == kDebyeHueckel && largest > 0.1)
        LogLine(
            "Warning in CKinReactData::PreprocessMinkin(): I > 0.1 --> use of DH activity model is "
            "not recomended!");
    if (s.activity_model == kDavies && smallest < 0.1)
        LogLine(
            "Warning in CKinReactData::PreprocessMinkin(): I < 0.1 --> use of Davies activity "
            "model is not recomended!");
}

// The activity coefficients of the liquid components at every node by the
// activity model; `water` is the water component.
void ComputeActivityCoefficients(CKinReactData& s, long n, int water)
{
    // One set of constants serves all nodes, whatever their temperature.
    const DebyeHueckelConstants dh = DebyeHueckelConstantsAt25C();
    const std::size_t count = component_registry.size();
    s.node_activity_coefficients.resize(static_cast<std::size_t>(n));
    // A row is indexed by component number, so the numbers must lie below the registry's size. New
    // entries start at 0, and those of components skipped below are not written here.
    for (std::vector<double>& row : s.node_activity_coefficients)
        row.resize(count, 0.0);
    for (const auto& [number, component] : component_registry)
    {
        if (component->transport_phase != 0)
            continue;
        // The valence comes before the model: neutral components have their own formula under both
        // models, and only charged ones are split between Debye-Hueckel, which needs a_zero, and
        // Davies, which does not.
        const int z = component->valence;
        for (long node = 0; node < n; ++node)
        {
            const double I = s.node_activity_model_values[static_cast<std::size_t>(node)];
            double gamma = 1.0;
            if (I <= 0.0)
            {
                // Just node 0 of component 0 reports this, so a call gives at most one warning;
                // gamma stays 1 wherever the strength is not above 0.
                if (node == 0 && number == 0)
                    trx::Warning(
                        "Warning in KinReactData: zero Ionic strength in PreprocessMinKin; using "
                        "gamma = 1.0\n");
            }
            else if (z == 0)
                gamma = NeutralActivityCoefficient(number == water, I);
            else if (s.activity_model == kDebyeHueckel)
                gamma = DebyeHueckelActivityCoefficient(z, component->a_zero, I, dh);
            else
                gamma = DaviesActivityCoefficient(z, I, dh);
            s.node_activity_coefficients[static_cast<std::size_t>(node)]
                                        [static_cast<std::size_t>(number)] = gamma;
        }
    }
}

// The areas of the step from the new mineral concentrations (area models 1
// and 5; model 1 keeps the area per concentration between steps). Returns
// the first node whose area was raised to the minimum, or -1.
long PrepareSurfaceAreas(const std::vector<CKinReact*>& reactions, long n)
{
    long raised = -1;
    for (CKinReact* r : reactions)
    {
        if (!HasNodeAreas(*r))
            continue;
        const ComponentNodeValues mineral = ComponentValues(r->mineral_component_number);
        if (!mineral)
            continue;
        std::vector<double>& A = r->reactive_surface_areas;
        // The first step sets up what later steps build on. Model 1 stores the area divided by the
        // concentration, which the loop below multiplies back: an area of 2 at concentration 4 is
        // stored as 0.5 and becomes 2 again.
        if (current_time_step == 1)
            for (long node = 0; node < n; ++node)
            {
                const double v = mineral.New(node);
                if (r->surface_area_model == 1 && v > 0.0)
                    A[static_cast<std::size_t>(node)] = r->surface_area_value / v;
                // Model 2 keeps the first concentrations as the reference for
                // WriteReactiveSurfaceAreas. The list must start empty for its positions to match
                // the nodes; the size test stops a repeated call in step 1 from appending more.
                if (r->surface_area_model == 2 &&
                    r->mineral_node_values.size() < static_cast<std::size_t>(n))
                    r->mineral_node_values.push_back(v);
            }
        const double Vm = MineralMolarVolume(*r);
        for (long node = 0; node < n; ++node)
        {
            const double v = mineral.New(node);
            double& a = A[static_cast<std::size_t>(node)];
            if (r->surface_area_model == 1)
            {
                if (v > 0.0)
                    a *= v;
                // The minimum applies to the area of the step, after the multiplication, not to
                // the stored area per concentration.
                if (a < kMinimumSurfaceArea)
                {
                    a = kMinimumSurfaceArea;
                    if (raised < 0)
                        raised = node;
                }
            }
            else if (r->surface_area_model == 5)
            {
                const double phi = NodePorosity(*r, node, false);
                // Model 5 works from the mineral's volume, at least 1e-7, times its density
                // (weight / Vm), and needs no area from an earlier step. With Vm 4e-5, v 1000, phi
                // 0.5, weight 0.1 and an area value of 10, l is 0.02 and the area 10 * 0.02 * 2500
                // = 500.
                const double l = std::max(v > 0.0 ? Vm * v * (1.0 - phi) : 0.0, 1e-7);
                a = r->surface_area_value * l * MineralMolarWeight(*r) / Vm;
            }
        }
    }
    return raised;
}

void WriteActivitiesDump(CKinReactData& s, long n)
{
    trx::ResultFile os = OpenDump(s, "_Activities.dump");
    os << "Node IonicStrength ";
    // Names follow the registry's order and values the component number, so the columns agree when
    // the registry runs through the numbers upwards from 0.
    for (const auto& entry : component_registry)
        os << entry.second->name << " ";
    os << "\n";
    for (long node = 0; node < n; ++node)
    {
        os << node << " " << s.node_activity_model_values[static_cast<std::size_t>(node)] << " ";
        for (const double gamma : s.node_activity_coefficients[static_cast<std::size_t>(node)])
            os << gamma << " ";
        os << "\n";
    }
    os.flush();
}

// A dump of one column per reaction: the header `first` and each
// reaction's name(r), then per node its number and value(r, node).
template <class Name, class Value>
void WriteReactionDump(CKinReactData& s, const char* suffix, const char* first,
                       const std::vector<CKinReact*>& reactions, long n, Name name, Value value)
{
    trx::ResultFile os = OpenDump(s, suffix);
    os << first;
    for (const CKinReact* r : reactions)
        os << name(*r) << " ";
    os << "\n";
    for (long node = 0; node < n; ++node)
    {
        os << node << " ";
        for (const CKinReact* r : reactions)
            os << value(*r, node) << " ";
        os << "\n";
    }
    os.flush();
}
}  // namespace

// Must run before the node loop, since the rate laws read the coefficients and areas prepared
// here. Except for the dumps, the work is repeated at every call, from the new concentrations.
void CKinReactData::PreprocessMinkin()
{
    const std::vector<CKinReact*> reactions = MineralReactions();
    const long n = NodeCount();
    const auto warn_non_uniform_km = [&]
    {
        for (const CKinReact* r : reactions)
            if (!r->equilibrium_constant_uniform)
                trx::Warning(kKmNotUniform);
    };

    if (activity_model == kChemAppActivities)
        trx::Warning(
            " Warning: in PreprocessMinKin: Activity model = 3, but CAP is not defined. \n");
    else
        warn_non_uniform_km();

    // Without an activity model the coefficients are left untouched, as the rate laws then take
    // gamma as 1. An unknown model does not end the run: the surface areas are still prepared.
    switch (activity_model)
    {
        case kNoActivityModel:
            break;
        case kDebyeHueckel:
        case kDavies:
            // The coefficients are computed from the ionic strengths, so these come first. The
            // water component is that of the first mineral reaction; -1 matches no component when
            // there is none.
            ComputeIonicStrengths(*this, n);
            ComputeActivityCoefficients(
                *this, n, reactions.empty() ? -1 : reactions.front()->water_component_number);
            break;
        case kChemAppActivities:
            trx::Warning(kKmNotUniform);
            break;
        default:
            LogLine("Unknown activity model in CKinReactData::PreprocessMinkin()!");
            trx::CountWarning();
    }
    warn_non_uniform_km();

    const long raised = PrepareSurfaceAreas(reactions, n);
    if (raised >= 0)
        trx::Warning(" Warning: A mineral concentration is 0.0 at node ", raised, "\n",
                     " --> setting surface area to minimum of 1e-6.\n");

    if (!debug_output || !IsMineralDumpStep())
        return;
    // The model number alone does not prove that coefficients exist, as only Debye-Hueckel and
    // Davies fill them here; hence the test for an empty list.
    if (activity_model > kNoActivityModel && !node_activity_coefficients.empty())
        WriteActivitiesDump(*this, n);
    // EquilibriumConstantAt ends the run for a reaction without constants, so with debug output a
    // missing keyword can already show up while this dump is written.
    WriteReactionDump(
        *this, "_EquilibriumConstants.dump", "Node ", reactions, n,
        [](const CKinReact& r) { return r.name; },
        [](const CKinReact& r, long node) { return r.EquilibriumConstantAt(node); });
}

// Updates the areas before it writes them, whether or not a dump is due. Call it once per accepted
// step, while old and new concentrations still differ: model 1 divides its area in place, and a
// second call would divide it again.
void CKinReactData::WriteReactiveSurfaceAreas()
{
    std::vector<CKinReact*> reactions;
    for (CKinReact* r : kinreact_registry)
        if (HasNodeAreas(*r))
            reactions.push_back(r);
    const long n = NodeCount();
    for (CKinReact* r : reactions)
    {
        const ComponentNodeValues mineral = ComponentValues(r->mineral_component_number);
        if (!mineral)
            continue;
        const double Vm = MineralMolarVolume(*r);
        const double value = r->surface_area_value;
        for (long j = 0; j < n; ++j)
        {
            const double c_old = mineral.Old(j);
            const double c_new = mineral.New(j);
            const double phi = NodePorosity(*r, j, false);
            const double phi0 = NodePorosity(*r, j, true);
            // An unchanged concentration counts as not dissolved and takes the same branch as
            // growth.
            const bool dissolved = c_old > c_new;
            double& a = r->reactive_surface_areas[static_cast<std::size_t>(j)];
            switch (r->surface_area_model)
            {
                case 1:
                    // Turns the area back into one per concentration for PrepareSurfaceAreas,
                    // which multiplies by the next concentration: an area of 2 at an old
                    // concentration of 4 gives 0.5, and 1.5 once the concentration is 3. This
                    // relies on the old value being the one the area was made with.
                    a = c_old > 0.0 ? a / c_old : kMinimumSurfaceArea;
                    break;
                case 2:
                {
                    // Only dissolution brings in the ratio of present to initial mineral volume;
                    // otherwise it stays 1 and porosity alone scales the area. With an area value
                    // of 10, half the volume left and porosity up from 0.2 to 0.25, the base is
                    // 0.5 * 1.25 = 0.625 and the area about 7.3.
                    double ratio = 1.0;
                    if (dissolved)
                    {
                        const double c0 =
                            static_cast<std::size_t>(j) < r->mineral_node_values.size()
                                ? r->mineral_node_values[static_cast<std::size_t>(j)]
                                : 0.0;
                        const double s = (1.0 - phi0) * c0 * Vm;
                        // Without an initial volume the area keeps its value.
                        if (s > 0.0)
                            ratio = (1.0 - phi) * c_new * Vm / s;
                    }
                    a = value * std::pow(ratio * phi / phi0, kAreaExponent);
                    break;
                }
                case 3:
                    // The power is taken of the remaining volume itself, not of a ratio to the
                    // initial one: a volume of 0.008 gives a factor of about 0.04. Without
                    // dissolution the area returns to the input value.
                    a = dissolved ? value * std::pow((1.0 - phi) * c_new * Vm, kAreaExponent)
                                  : value;
                    break;
                case 4:
                    // Vm cancels out, so on dissolution the area is the input value times the
                    // remaining mineral mass: 10 * 0.5 * 1000 * 0.1 = 500 for phi 0.5,
                    // concentration 1000 and weight 0.1. Otherwise the porosity ratio scales the
                    // input value.
                    a = dissolved ? value * (1.0 - phi) * c_new * Vm * MineralMolarWeight(*r) / Vm
                                  : value * std::pow(phi / phi0, kAreaExponent);
                    break;
                // Model 5 ends up here with its area unchanged, as PrepareSurfaceAreas derives it
                // anew.
                default:
                    break;
            }
        }
    }
    if (!debug_output || reactions.empty() || !IsMineralDumpStep())
        return;
    // Indexing by node is within range because HasNodeAreas admitted only lists with one entry per
    // node. Columns are headed by mineral, not by reaction name.
    WriteReactionDump(
        *this, "_reactivesurfaceareas.dump", "node ", reactions, n,
        [](const CKinReact& r) { return r.mineral_name; },
        [](const CKinReact& r, long node)
        { return r.reactive_surface_areas[static_cast<std::size_t>(node)]; });
}
