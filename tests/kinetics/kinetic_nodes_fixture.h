#pragma once
// A small kinetic model set up by hand for the tests of the rate laws and
// the steps around them: a chain of line elements (mesh_registry), the
// components with one MASS_TRANSPORT process each, a flow process when a
// test adds one, the kinetic settings and a reaction interface, in a fresh
// model; the reaction interface is removed after each test with the model.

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
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
class KineticNodes : public testing::Test
{
protected:
    void TearDown() override { EmptyModel(); }
    // Empties the model for the next case of a test.
    static void EmptyModel()
    {
        for (REACTINT* rei : reactint_registry)
            delete rei;
        reactint_registry.clear();
        PCSDestroyAll();
    }

    // The mesh: `nodes` nodes on the x axis, 1 m apart, joined by lines.
    CFEMesh& Mesh(int nodes)
    {
        mesh_registry.push_back(BuildLineMesh(nodes).release());
        return *mesh_registry.back();
    }
    long NodeCount() const { return static_cast<long>(mesh_registry.front()->nodes.size()); }

    // A process of `type` on the mesh whose variables each have two slots
    // (old, new).
    CQVProcess* AddProcess(ProcessType type, std::initializer_list<const char*> names)
    {
        CQVProcess* p = model_.Add(type);
        p->mesh = mesh_registry.front();
        for (const char* name : names)
            p->AddPrimaryVariable(name, "");
        p->AllocateValueTables(NodeCount(), static_cast<long>(p->mesh->elements.size()));
        return p;
    }
    // The flow process of the model.
    CQVProcess* AddFlow(ProcessType type, std::initializer_list<const char*> names)
    {
        CQVProcess* p = AddProcess(type, names);
        flow_process_index = p->process_number;
        return p;
    }
    // Component number `size` of the phase with its own transport process.
    CompProperties& AddComponent(const std::string& name, int phase)
    {
        auto* c = new CompProperties();
        c->name = name;
        c->number = static_cast<int>(component_registry.size());
        c->transport_phase = phase;
        component_registry[c->number] = c;
        component_name_index[name] = c->number;
        CQVProcess* p = AddProcess(ProcessType::MASS_TRANSPORT, {name.c_str()});
        p->component_index = c->number;
        c->setOwnerProcess(p);
        return *c;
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

    FreshModel model_;
};
}  // namespace trx::test
