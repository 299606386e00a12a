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
#include "tests/models/model_files.h"

namespace trx::test
{
// Two boxes of unit volume (components of phase 3) exchanging linearly at
// rate k: dS/dt = k (A - S) = -dA/dt, so A - S = (A0 - S0) exp(-2 k t).
inline std::string TwoBoxExchange(double k)
{
    return "#REACTION\n $NAME\n  EX\n $TYPE\n  exchange\n $SORPTION_TYPE\n  linear\n"
           " $EQUATION\n  S = A\n $EXCHANGE_PARAMETERS\n  " +
           Number(k) + " 0 1\n";
}

// The "#KINREACTIONDATA" block with the solver type, relative error 1e-10,
// first trial step 1e-3 and `more`, then the end of the file.
inline std::string KineticSettings(int solver, const std::string& more = "")
{
    return "#KINREACTIONDATA\n $SOLVER_TYPE\n  " + std::to_string(solver) +
           "\n $RELATIVE_ERROR\n  1e-10\n $INITIAL_TIMESTEP\n  1e-3\n" + more + "#STOP\n";
}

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
    // The old-level node value of the component.
    double& OldValue(const std::string& name, std::size_t node)
    {
        return component_registry.at(component_name_index.at(name))
            ->getOwnerProcess()
            ->node_values[0][node];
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
    // A line of `nodes` nodes, one medium, the first time record.
    void MakeModel(int nodes = 2, double dt = 1.0)
    {
        UseLine(nodes);
        AddMedium(0.25);
        AddTimeRecord(dt);
    }
    void Configured(const std::string& krc)
    {
        const CallResult c = Configure(krc);
        ASSERT_FALSE(c.exit_code) << c.out << c.err;
    }
    // One kinetic step of size `dt` ending at `t` (time step `step`).
    CallResult Step(double t, double dt, int step = 1)
    {
        time_registry.front()->step_size = dt;
        current_time = t;
        current_time_step = step;
        return Capture([&] { Settings().ExecuteKineticReactions(); });
    }
    CKinReactData& Settings() const { return *kinreactdata_registry.front(); }
    CKinReact& Reaction(std::size_t i) const { return *kinreact_registry.at(i); }
};
}  // namespace trx::test
