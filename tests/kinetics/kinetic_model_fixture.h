#pragma once
// A small model for the tests of the kinetics configuration, the rate laws
// and the node-wise step: a mesh of the test's choice (a line of nodes by
// default), components each carried by a MASS_TRANSPORT process of its own
// (two time levels of node values), porous media, a time record and the
// ".krc" read through KRRead and configured by KRConfig. The model is the
// fresh model of the input fixture, emptied when the test ends.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chemistry/reaction_interface.h"
#include "control/time_discretization.h"
#include "kinetics/kinetic_reactions.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mechanics/solid_properties.h"
#include "mesh/mesh_registry.h"
#include "tests/kinetics/krc_fixture.h"
#include "tests/mesh/mesh_test_support.h"

namespace trx::test
{
class KineticModel : public KrcFixture
{
protected:
    // Empties the model (also between the cases of a table), the reaction
    // interface with it.
    void TearDown() override
    {
        for (REACTINT* rei : reactint_registry)
            delete rei;
        reactint_registry.clear();
        PCSDestroyAll();
    }

    // Puts the mesh into mesh_registry (the first mesh from now on).
    CFEMesh& UseMesh(std::unique_ptr<CFEMesh> mesh)
    {
        mesh_registry.push_back(mesh.release());
        return *mesh_registry.back();
    }
    CFEMesh& UseLine(int nodes) { return UseMesh(BuildLineMesh(nodes)); }
    std::size_t NodeCount() const { return mesh_registry.front()->nodes.size(); }

    // A component of phase `phase` whose MASS_TRANSPORT process (node values
    // "<name>" old and new, `value` at every node) owns it. Needs the mesh.
    CompProperties& AddTransported(const std::string& name, int phase = 0, double value = 0.0)
    {
        CompProperties& c = AddComponent(name);
        c.transport_phase = phase;
        CQVProcess* p = model_.Add(ProcessType::MASS_TRANSPORT, {name.c_str(), name.c_str()});
        p->primary_variable_names[0] = name;
        p->primary_variable_count = 1;
        p->node_values.assign(2, std::vector<double>(NodeCount(), value));
        c.setOwnerProcess(p);
        return c;
    }
    // The new-level node value of the component.
    double& Value(const std::string& name, std::size_t node)
    {
        return component_registry.at(component_name_index.at(name))
            ->getOwnerProcess()
            ->node_values[1][node];
    }
    // A medium of constant porosity (material group: its position).
    CMediumProperties& AddMedium(double porosity)
    {
        auto* m = new CMediumProperties();
        m->porosity_model = 1;
        m->porosity_model_values[0] = porosity;
        m->number = static_cast<int>(medium_registry.size());
        medium_registry.push_back(m);
        return *m;
    }
    // The first time record, with the step being computed.
    CTimeDiscretization& AddTimeRecord(double step)
    {
        auto* tim = new CTimeDiscretization();
        tim->step_size = step;
        time_registry.push_back(tim);
        return *tim;
    }
    // Reads `krc` and configures it (KRConfig), capturing both.
    CallResult Configure(const std::string& krc)
    {
        dir_.Write("m.krc", krc);
        return Capture(
            [&]
            {
                KRRead(base(), geo_, geo_name_);
                KRConfig(geo_, geo_name_);
            });
    }
    CKinReactData& Settings() const { return *kinreactdata_registry.front(); }
    CKinReact& Reaction(std::size_t i) const { return *kinreact_registry.at(i); }
};
}  // namespace trx::test
