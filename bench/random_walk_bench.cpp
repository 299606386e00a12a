// The random-walk particle step on the plume of the whole-program tests at
// 10^5 particles: a uniform groundwater flow of 1e-5 m/s along x through
// [0, 60] x [0, 30] m, dispersion lengths 0.5 and 0.05 m, the particles
// released at (20, 15). One round is one sub-step of 5e4 s of every
// particle (about 0.5 m of advection and a jump of about 0.7 m), from the
// same start. Contenders: the tracker on quadrilaterals of 5 m, on
// quadrilaterals and on triangles of 0.5 m (every move crosses sides), and a
// plain loop that moves the same particles by the same advection and jump
// without a mesh (the reference: what a sub-step costs without locating,
// interpolating and the tracker's bookkeeping). The counters give the
// particles moved per second of each.
//
//   make bench BENCH_FILTER=RandomWalk

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/alternate.h"
#include "control/time_discretization.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "particles/random_walk.h"
#include "process/process.h"
#include "tests/support/fresh_model.h"

namespace
{
constexpr int kParticles = 100000;
constexpr double kPorosity = 0.25;
constexpr double kDarcy = 2.5e-6;  // pore velocity 1e-5 m/s
constexpr double kAL = 0.5;
constexpr double kAT = 0.05;
constexpr double kSubStep = 5e4;
constexpr int kRounds = 7;

// The plume model on n x m squares of size h (split into triangles when
// `triangles`), with its particles at the start; one model at a time.
class PlumeModel
{
public:
    PlumeModel(int n, int m, double h, bool triangles)
    {
        auto* mesh = new CFEMesh();
        for (int j = 0; j <= m; ++j)
            for (int i = 0; i <= n; ++i)
                mesh->AddNode(j * (n + 1) + i, i * h, j * h, 0.0);
        const auto add = [&](MshElemType::type type, std::vector<int> nodes)
        {
            auto* e = new MeshLib::CElem(static_cast<int>(mesh->elements.size()));
            e->setElementProperties(type);
            for (std::size_t k = 0; k < nodes.size(); ++k)
                e->node_indices[k] = nodes[k];
            e->ResetNeighboursAndEdges();
            mesh->elements.push_back(e);
        };
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < n; ++i)
            {
                const int a = j * (n + 1) + i;
                if (triangles)
                {
                    add(MshElemType::TRIANGLE, {a, a + 1, a + n + 2});
                    add(MshElemType::TRIANGLE, {a, a + n + 2, a + n + 1});
                }
                else
                    add(MshElemType::QUAD, {a, a + 1, a + n + 2, a + n + 1});
            }
        mesh->linear_node_count = mesh->all_node_count = static_cast<int>(mesh->nodes.size());
        mesh->ConstructGrid();
        mesh_registry.push_back(mesh);

        auto* flow = model_.Add(ProcessType::GROUNDWATER_FLOW);
        for (const char* name : {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"})
            flow->AddSecondaryVariable(name, "m/s", 1);
        flow->mesh = mesh;
        flow->AllocateValueTables(static_cast<long>(mesh->nodes.size()),
                                  static_cast<long>(mesh->elements.size()));
        for (std::size_t v = 0; v < mesh->nodes.size(); ++v)
            flow->SetNodeValueAt(static_cast<long>(v), 0, kDarcy);
        auto* medium = new CMediumProperties();
        medium->porosity_model = 1;
        medium->porosity_model_values[0] = kPorosity;
        medium->mass_dispersion_longitudinal = kAL;
        medium->mass_dispersion_transverse = kAT;
        medium->tortuosity_model = 1;
        medium->tortuosity_tensor[0] = 1.0;
        medium_registry.push_back(medium);
        auto* water = new CFluidProperties();
        water->viscosity_model = 1;
        water->mu_0 = 1e-3;
        fluid_registry.push_back(water);
        auto* tracer = new CompProperties();
        tracer->number = 0;
        tracer->diffusion_model = 1;
        tracer->diffusion_value_count = 1;
        tracer->diffusion_model_values = {1e-7};
        component_registry[0] = tracer;

        auto tracker = std::make_unique<RandomWalk>(1);
        tracker->mesh = mesh;
        Particle p;
        p.x = 20.0;
        p.y = 15.0;
        const double point[3] = {p.x, p.y, p.z};
        p.elementIndex = static_cast<int>(mesh->FindElementByPoint(point));
        tracker->traces.assign(kParticles, {p, p});
        tracker->randomNumbers.assign(kParticles, 0.5);
        tracker->numOfParticles = kParticles;
        start_ = tracker->traces;
        tracker_ = tracker.get();
        mesh->particle_tracker = std::move(tracker);
    }

    // One sub-step of every particle from the start.
    double Round()
    {
        tracker_->traces = start_;
        current_time = kSubStep;
        return trx::bench::Seconds([&] { tracker_->AdvanceInSubSteps(kSubStep, 1); });
    }

private:
    trx::test::FreshModel model_;
    RandomWalk* tracker_ = nullptr;
    std::vector<Trace> start_;
};

// The same sub-step without a mesh: advection and the jump of the diagonal
// tensor of the flow along x.
double PlainRound()
{
    const double v = kDarcy / kPorosity;
    const double dm = 1e-7 / kPorosity;
    const double jump_x = std::sqrt(6.0 * (kAL * v + dm) * kSubStep);
    const double jump_y = std::sqrt(6.0 * (kAT * v + dm) * kSubStep);
    std::vector<double> x(kParticles, 20.0), y(kParticles, 15.0);
    const double seconds = trx::bench::Seconds(
        [&]
        {
            for (int i = 0; i < kParticles; ++i)
            {
                const double zx = std::rand() / (RAND_MAX + 1.0) * 2.0 - 1.0;
                const double zy = std::rand() / (RAND_MAX + 1.0) * 2.0 - 1.0;
                x[static_cast<std::size_t>(i)] += v * kSubStep + jump_x * zx;
                y[static_cast<std::size_t>(i)] += jump_y * zy;
            }
        });
    benchmark::DoNotOptimize(x.data());
    benchmark::DoNotOptimize(y.data());
    return seconds;
}

void BM_RandomWalkSubStep(benchmark::State& state)
{
    // One model lives at a time (the registries are the model's): each
    // round makes the models it measures.
    const auto on = [](int n, int m, double h, bool triangles)
    {
        return [=]
        {
            PlumeModel model(n, m, h, triangles);
            return model.Round();
        };
    };
    const std::vector<trx::bench::Contender> contenders = {
        {"quads_5m", on(12, 6, 5.0, false)},
        {"quads_0_5m", on(120, 60, 0.5, false)},
        {"triangles_0_5m", on(120, 60, 0.5, true)},
        {"plain", PlainRound},
    };
    trx::bench::Alternate(state, kRounds, contenders);
    for (const char* name : {"quads_5m", "quads_0_5m", "triangles_0_5m", "plain"})
    {
        const std::string key = std::string(name) + "_median_ms";
        if (state.counters.count(key))
            state.counters[std::string(name) + "_particles_per_s"] =
                kParticles / (state.counters[key] / 1000.0);
    }
}
BENCHMARK(BM_RandomWalkSubStep)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
