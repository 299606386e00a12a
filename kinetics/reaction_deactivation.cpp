// Reaction deactivation: from the third time step on, nodes whose
// concentrations hardly change skip the kinetic integration. Which nodes
// do is decided from the change of the concentrations (mode 1: the change
// the reactions made in the step before, summed over the node's
// neighbourhood; mode 2: the change since the last decision; mode 3: the
// change of this step's transport), absolute or relative to the larger of
// the two values compared. Every tenth step activates all nodes again.

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "base/model_paths.h"
#include "base/result_file.h"
#include "control/time_discretization.h"
#include "kinetics/kinetic_reactions.h"
#include "materials/component_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "output/tecplot_element_types.h"
#include "process/process.h"

namespace
{
// Every this many steps all nodes are active again.
constexpr int kReactivationInterval = 10;

// The old and new node values of every component with a transport process.
struct ComponentLevels
{
    int component;
    const double* old_level;
    double* new_level;
};

std::vector<ComponentLevels> LevelsOf(const CKinReactData& d)
{
    std::vector<ComponentLevels> levels;
    for (const auto& [number, c] : component_registry)
    {
        const std::size_t k = static_cast<std::size_t>(number);
        const int slot = k < d.node_value_slots.size() ? d.node_value_slots[k] : -1;
        CQVProcess* owner = c->getOwnerProcess();
        if (slot < 1 || owner == nullptr)
            continue;
        levels.push_back({number, owner->NodeValueArray(slot - 1), owner->NodeValueArray(slot)});
    }
    return levels;
}

// The reference value u of a change between a and b: the larger of the two
// when relative, else 1.
double ReferenceOf(double a, double b, bool relative)
{
    return relative ? std::max(a, b) : 1.0;
}

// |b - a| / u; 0 when u is 0 (both values 0 in a relative decision: no
// change).
double Change(double a, double b, double u)
{
    return u == 0.0 ? 0.0 : std::fabs((b - a) / u);
}
}  // namespace

void CKinReactData::ReactionDeactivation(long node_count)
{
    if (relative_deactivation)
        std::cout << " Reaction deactivation mode " << deactivation_mode
                  << " with relative concentration change! "
                  << "\n";
    else
        std::cout << " Reaction deactivation  mode " << deactivation_mode
                  << " with absolute concentration change! "
                  << "\n";

    const std::vector<ComponentLevels> levels = LevelsOf(*this);
    const std::size_t n = component_registry.size();
    const auto reference = [&](long node, int component) -> double&
    { return reference_concentrations[static_cast<std::size_t>(node) * n + component]; };
    const bool relative = relative_deactivation;
    // A component counts in mode 1 when its u reaches this, in modes 2 and 3
    // when u is above it.
    const double threshold = second_deactivation_threshold;

    if (current_time_step % kReactivationInterval == 0)
    {
        for (long node = 0; node < node_count; ++node)
        {
            deactivated_nodes[static_cast<std::size_t>(node)] = false;
            if (deactivation_mode != 3)
                for (const ComponentLevels& c : levels)
                    reference(node, c.component) = c.new_level[node];
        }
        return;
    }

    if (deactivation_mode == 1)
    {
        const double dt = FirstRecordStepSize();
        for (long node = 0; node < node_count; ++node)
        {
            double sum = 0.0;
            for (const ComponentLevels& c : levels)
            {
                double& r = reference(node, c.component);
                const double o = c.old_level[node];
                const double u = ReferenceOf(r, o, relative);
                if (u < threshold)
                    continue;
                if (dt > 0.0)
                    sum += Change(o, r, u) / dt;
                r = c.new_level[node];
            }
            node_change_sums[static_cast<std::size_t>(node)] = sum;
        }
    }
    for (long node = 0; node < node_count; ++node)
    {
        double f = 0.0;
        if (deactivation_mode == 1)
        {
            const std::vector<int>& around = node_neighbourhoods[static_cast<std::size_t>(node)];
            for (int k : around)
                f += node_change_sums[static_cast<std::size_t>(k)];
            if (relative && !around.empty())
                f /= static_cast<double>(around.size());
        }
        else if (deactivation_mode == 2)
        {
            for (const ComponentLevels& c : levels)
            {
                double& r = reference(node, c.component);
                const double t = c.new_level[node];
                const double u = ReferenceOf(r, t, relative);
                if (u > threshold)
                    f += Change(r, t, u);
                r = t;
            }
        }
        else if (deactivation_mode == 3)
        {
            for (const ComponentLevels& c : levels)
            {
                const double a = c.new_level[node];
                const double b = c.old_level[node];
                const double u = ReferenceOf(a, b, relative);
                if (u > threshold)
                    f += Change(b, a, u);
            }
        }
        if (relative && deactivation_mode >= 1 && deactivation_mode <= 3 && n > 0)
            f /= static_cast<double>(n);
        deactivated_nodes[static_cast<std::size_t>(node)] = f < deactivation_threshold;
    }
    if (deactivation_mode == 1)
        std::fill(node_change_sums.begin(), node_change_sums.end(), 0.0);
}

void CKinReactData::ResetDeactivatedNodes(long node_count)
{
    const std::vector<ComponentLevels> levels = LevelsOf(*this);
    for (long node = 0; node < node_count; ++node)
    {
        if (!deactivated_nodes[static_cast<std::size_t>(node)])
            continue;
        for (const ComponentLevels& c : levels)
            c.new_level[node] = c.old_level[node];
    }
}

void CKinReactData::WriteDeactivatedNodesTec()
{
    if (kinreact_registry.empty() || mesh_registry.empty())
        return;
    const CFEMesh& mesh = *mesh_registry.front();
    const std::string name = model_base_name + "_Deactivated_nodes.tec";
    trx::ResultFile os(name, current_time_step == 1 ? std::ios::trunc : std::ios::app);
    if (!os)
        return;
    os << "VARIABLES = \"x\" \"y\" \"z\" \"active\"\n";
    // One zone per element type: a zone holds elements of one type only.
    for (const TecplotElementType& t : kTecplotTypes)
    {
        long elements = 0;
        for (const MeshLib::CElem* e : mesh.elements)
            elements += e->elem_type == t.type;
        if (elements == 0)
            continue;
        os << "ZONE T=\"aktueller_zeitschritt=" << current_time_step
           << "\", N=" << mesh.nodes.size() << ", E=" << elements
           << ", F=FEPOINT, ET=" << t.zone_word << "\n";
        for (std::size_t k = 0; k < mesh.nodes.size(); ++k)
        {
            const MeshLib::CNode& p = *mesh.nodes[k];
            const bool reacting = !(k < no_reaction_nodes.size() && no_reaction_nodes[k]) &&
                                  !(k < deactivated_nodes.size() && deactivated_nodes[k]);
            os << p.x << " " << p.y << " " << p.z << " " << (reacting ? 1 : 0) << "\n";
        }
        for (const MeshLib::CElem* e : mesh.elements)
            if (e->elem_type == t.type)
                e->WriteTecplotConnectivity(os);
    }
}
