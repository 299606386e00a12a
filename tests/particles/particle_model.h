#pragma once
// A small model of the particle tests' own, in a fresh model: a mesh in
// mesh_registry, a GROUNDWATER_FLOW process whose nodal velocities
// (VELOCITY_X1, _Y1, _Z1) the test sets, media, a fluid, component 0 and
// the tracker of the mesh with the test's particles.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/mesh_registry.h"
#include "particles/random_walk.h"
#include "process/process.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
class ParticleModel : public testing::Test
{
protected:
    using Field = std::function<Xyz(double, double, double)>;

    // The mesh of the model (owned by mesh_registry).
    CFEMesh& UseMesh(std::unique_ptr<CFEMesh> mesh)
    {
        mesh_registry.push_back(mesh.release());
        return Mesh();
    }
    CFEMesh& Mesh() const { return *mesh_registry.front(); }

    // The GROUNDWATER_FLOW process with the Darcy velocity f at every node.
    CQVProcess& Flow(const Field& f)
    {
        CQVProcess* p = model_.Add(ProcessType::GROUNDWATER_FLOW);
        for (const char* name : {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"})
            p->AddSecondaryVariable(name, "m/s", 1);
        p->mesh = &Mesh();
        p->AllocateValueTables(static_cast<long>(Mesh().nodes.size()),
                               static_cast<long>(Mesh().elements.size()));
        SetVelocities(*p, f);
        return *p;
    }
    static void SetVelocities(CQVProcess& p, const Field& f)
    {
        const CFEMesh& mesh = *p.mesh;
        for (std::size_t v = 0; v < mesh.nodes.size(); ++v)
        {
            const MeshLib::CNode& n = *mesh.nodes[v];
            const Xyz q = f(n.x, n.y, n.z);
            for (int c = 0; c < 3; ++c)
                p.SetNodeValueAt(static_cast<long>(v), c, q[c]);
        }
    }

    // A medium of porosity n, dispersion lengths aL and aT, tortuosity 1 and
    // isotropic permeability k.
    CMediumProperties& AddMedium(double n, double al, double at, double k = 1e-12)
    {
        auto* m = new CMediumProperties();
        m->porosity_model = 1;
        m->porosity_model_values[0] = n;
        m->mass_dispersion_model = 1;
        m->mass_dispersion_longitudinal = al;
        m->mass_dispersion_transverse = at;
        m->tortuosity_model = 1;
        m->tortuosity_tensor[0] = 1.0;
        m->permeability_tensor_type = 0;
        m->permeability_tensor[0] = k;
        m->number = static_cast<int>(medium_registry.size());
        medium_registry.push_back(m);
        return *m;
    }
    // Water of 1000 kg/m3 and 1e-3 Pa s.
    static void AddWater()
    {
        auto* f = new CFluidProperties();
        f->density_model = 1;
        f->rho_0 = 1000.0;
        f->viscosity_model = 1;
        f->mu_0 = 1e-3;
        fluid_registry.push_back(f);
    }
    // Component 0 with the diffusion coefficient `diffusion`.
    static CompProperties& AddComponent(double diffusion, int mobile = 1)
    {
        auto* c = new CompProperties();
        c->number = 0;
        c->name = "Tracer";
        c->mobile = mobile;
        c->diffusion_model = 1;
        c->diffusion_value_count = 1;
        c->diffusion_model_values = {diffusion};
        component_registry[0] = c;
        return *c;
    }

    // The tracker of the mesh, made on first use (after the flow process).
    RandomWalk& Tracker()
    {
        if (!Mesh().particle_tracker)
        {
            auto tracker = std::make_unique<RandomWalk>(7);
            tracker->mesh = &Mesh();
            Mesh().particle_tracker = std::move(tracker);
        }
        return *dynamic_cast<RandomWalk*>(Mesh().particle_tracker.get());
    }
    // A particle at (x, y, z) in its element.
    Particle& AddParticle(double x, double y, double z = 0.0)
    {
        RandomWalk& tracker = Tracker();
        Particle p;
        p.x = x;
        p.y = y;
        p.z = z;
        const double point[3] = {x, y, z};
        p.elementIndex = static_cast<int>(Mesh().FindElementByPoint(point));
        EXPECT_GE(p.elementIndex, 0) << x << " " << y << " " << z;
        tracker.traces.push_back({p, p});
        tracker.randomNumbers.push_back(0.5);
        tracker.numOfParticles = static_cast<int>(tracker.traces.size());
        return tracker.traces.back().Now;
    }
    // A particle at (x, y, z) that claims element `element`.
    static Particle At(double x, double y, double z, int element)
    {
        Particle p;
        p.x = x;
        p.y = y;
        p.z = z;
        p.elementIndex = element;
        return p;
    }

    FreshModel model_;
};
}  // namespace trx::test
