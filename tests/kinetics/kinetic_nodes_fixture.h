#pragma once
// The kinetic model of KineticModel set up by hand, without a ".krc": the
// components with one MASS_TRANSPORT process each on the first mesh, a flow
// process when a test adds one, the kinetic settings, reactions, fluids and
// a reaction interface.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "chemistry/reaction_interface.h"
#include "control/time_discretization.h"
#include "kinetics/kinetic_reactions.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/mesh_registry.h"
#include "tests/kinetics/kinetic_model_fixture.h"

namespace trx::test
{
class KineticNodes : public KineticModel
{
protected:
    void SetUp() override {}

    // A process of `type` on the mesh whose variables each have two slots
    // (old, new).
    CQVProcess* AddProcess(ProcessType type, std::initializer_list<const char*> names)
    {
        CQVProcess* p = model_.Add(type);
        p->mesh = mesh_registry.front();
        for (const char* name : names)
            p->AddPrimaryVariable(name, "");
        p->AllocateValueTables(static_cast<long>(NodeCount()),
                               static_cast<long>(p->mesh->elements.size()));
        return p;
    }
    // The flow process of the model.
    CQVProcess* AddFlow(ProcessType type, std::initializer_list<const char*> names)
    {
        CQVProcess* p = AddProcess(type, names);
        flow_process_index = p->process_number;
        return p;
    }
    // The next component, of the phase, with its own transport process.
    CompProperties& AddComponent(const std::string& name, int phase)
    {
        CompProperties& c = KineticModel::AddComponent(name);
        c.transport_phase = phase;
        CQVProcess* p = AddProcess(ProcessType::MASS_TRANSPORT, {name.c_str()});
        p->component_index = c.number;
        c.setOwnerProcess(p);
        return c;
    }

    static CQVProcess* Transport(const std::string& name)
    {
        return component_registry.at(component_name_index.at(name))->getOwnerProcess();
    }
    // The value of a process's variable at a node: the old (first) or the
    // new (second) slot.
    static double& Value(CQVProcess* p, const std::string& name, long node, bool new_level = true)
    {
        const int slot = p->FindNodeValueSlot(name, false) + (new_level ? 1 : 0);
        return p->node_values[static_cast<std::size_t>(slot)][static_cast<std::size_t>(node)];
    }
    // The concentration of a component at a node, at both levels.
    static void SetConcentration(const std::string& name, long node, double new_value,
                                 double old_value)
    {
        Value(Transport(name), name, node, true) = new_value;
        Value(Transport(name), name, node, false) = old_value;
    }
    static double& Concentration(const std::string& name, long node, bool new_level = true)
    {
        return Value(Transport(name), name, node, new_level);
    }

    // The kinetic settings record.
    static CKinReactData& Settings()
    {
        if (kinreactdata_registry.empty())
            kinreactdata_registry.push_back(new CKinReactData());
        return *kinreactdata_registry.front();
    }
    static CKinReact& AddReaction(const std::string& name)
    {
        auto* r = new CKinReact();
        r->name = name;
        kinreact_registry.push_back(r);
        return *r;
    }
    // A reaction interface whose nodes all have the porosity.
    REACTINT& AddInterface(double porosity)
    {
        auto* rei = new REACTINT();
        rei->node_porosity.assign(static_cast<std::size_t>(NodeCount()), porosity);
        rei->node_initial_porosity = rei->node_porosity;
        reactint_registry.push_back(rei);
        return *rei;
    }
    static CFluidProperties& AddFluid(double density)
    {
        auto* f = new CFluidProperties();
        f->rho_0 = density;
        fluid_registry.push_back(f);
        return *f;
    }
};
}  // namespace trx::test
