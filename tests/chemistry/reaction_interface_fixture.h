#pragma once
// A small model for the tests of the reaction interface: a mesh of the
// test's choice as the first mesh, processes on it whose variables have two
// slots each (old, new), components carried by MASS_TRANSPORT processes of
// their own, a LIQUID fluid and the interface itself, all in the fresh model
// of the fixture.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "chemistry/reaction_interface.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
class InterfaceModel : public testing::Test
{
protected:
    // The interface of the model (the first of reactint_registry).
    REACTINT& Interface()
    {
        if (reactint_registry.empty())
            reactint_registry.push_back(new REACTINT());
        return *reactint_registry.front();
    }
    CFEMesh& UseMesh(std::unique_ptr<CFEMesh> mesh)
    {
        mesh_registry.push_back(mesh.release());
        return *mesh_registry.back();
    }
    CFEMesh& UseLine(int nodes) { return UseMesh(BuildLineMesh(nodes)); }
    static CFEMesh& Mesh() { return *mesh_registry.front(); }
    static long NodeCount() { return static_cast<long>(Mesh().nodes.size()); }

    // A process of `type` on the first mesh with these primary variables
    // (two slots each) and element variables (two levels each).
    CQVProcess* AddProcess(ProcessType type, std::initializer_list<const char*> names,
                           std::initializer_list<const char*> element_names = {})
    {
        CQVProcess* p = model_.Add(type);
        p->mesh = &Mesh();
        for (const char* name : names)
            p->AddPrimaryVariable(name, "");
        for (const char* name : element_names)
            p->AddElementVariable(name, "");
        p->AllocateValueTables(NodeCount(), static_cast<long>(Mesh().elements.size()));
        return p;
    }
    CQVProcess* AddFlow(ProcessType type, std::initializer_list<const char*> names,
                        std::initializer_list<const char*> element_names = {})
    {
        CQVProcess* p = AddProcess(type, names, element_names);
        flow_process_index = p->process_number;
        return p;
    }
    // The next component by number, of the phase, with its own transport
    // process (node values "<name>", old and new).
    CompProperties& AddComponent(const std::string& name, int phase = 0,
                                 const std::string& formula = "")
    {
        auto* c = new CompProperties();
        c->name = name;
        c->formula = formula;
        c->transport_phase = phase;
        c->number = static_cast<int>(component_registry.size());
        component_registry[c->number] = c;
        component_name_index[name] = c->number;
        CQVProcess* p = AddProcess(ProcessType::MASS_TRANSPORT, {name.c_str()});
        p->component_index = c->number;
        c->setOwnerProcess(p);
        return *c;
    }
    // The next medium (material group: its position) of the porosity model
    // and value.
    static CMediumProperties& AddMedium(double porosity, int model = 1)
    {
        auto* m = new CMediumProperties();
        m->porosity_model = model;
        m->porosity_model_values[0] = porosity;
        m->number = static_cast<int>(medium_registry.size());
        medium_registry.push_back(m);
        return *m;
    }
    static CFluidProperties& AddLiquid(double density)
    {
        auto* f = new CFluidProperties();
        f->name = "LIQUID";
        f->rho_0 = density;
        fluid_registry.push_back(f);
        return *f;
    }

    static CQVProcess* Transport(const std::string& name)
    {
        return component_registry.at(component_name_index.at(name))->getOwnerProcess();
    }
    // A node value of a process's variable: the old (first) or the new slot.
    static double& Value(CQVProcess* p, const std::string& name, long node, bool new_level = true)
    {
        const int slot = p->FindNodeValueSlot(name, false) + (new_level ? 1 : 0);
        return p->node_values[static_cast<std::size_t>(slot)][static_cast<std::size_t>(node)];
    }
    static double& Concentration(const std::string& name, long node, bool new_level = true)
    {
        return Value(Transport(name), name, node, new_level);
    }
    // An element value of a process: the old (first) or the new level.
    static double ElementValue(const CQVProcess* p, const std::string& name, long element,
                               bool new_level = true)
    {
        return p->ElementValueAt(element,
                                 p->FindElementValueSlot(name, false) + (new_level ? 1 : 0));
    }
    static void SetElementValue(CQVProcess* p, const std::string& name, long element,
                                double value, bool new_level = true)
    {
        p->SetElementValueAt(element, p->FindElementValueSlot(name, false) + (new_level ? 1 : 0),
                             value);
    }

    FreshModel model_;
};
}  // namespace trx::test
