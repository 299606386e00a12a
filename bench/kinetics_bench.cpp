// The node-wise kinetic step on a Monod plume of 2 x 10^5 nodes: substrate
// S and acceptor A degraded by a growing biomass X, rate
// mu X S / (Ks + S) A / (Ka + A), with the stiff stepper (solver type 1).
// Beside it a plain program integrates the same three equations at every
// node with the same odeint and stifbs and hand-written rate and Jacobian
// functions: the kinetic step's own bookkeeping (gathering, writing back,
// the per-node values of the rate laws) is the difference. A third
// contender runs the step with reaction deactivation (mode 3) where only
// the front fifth of the plume changed in the step's transport.
//
//   make bench BENCH_FILTER=Kinetics

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/alternate.h"
#include "control/time_discretization.h"
#include "geo/geo_objects.h"
#include "kinetics/kinetic_reactions.h"
#include "materials/component_properties.h"
#include "materials/medium_properties.h"
#include "math/ode_driver.h"
#include "math/runge_kutta_stepper.h"
#include "math/stiff_stepper.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "tests/support/fresh_model.h"

namespace
{
constexpr long kNodes = 200000;
constexpr double kStep = 100.0;
constexpr double kMu = 5e-3;
constexpr double kKs = 0.5;
constexpr double kKa = 0.1;
constexpr double kAcceptorPerSubstrate = 0.25;
constexpr double kYield = 0.5;
constexpr double kRelativeError = 1e-8;
constexpr double kFirstStep = 1e-3;
constexpr double kMinStep = 1e-10;
// The front of the plume, where transport changed the values in this step.
constexpr long kMovingNodes = kNodes / 5;
constexpr const char* kNames[] = {"S", "A", "X"};

// Initial values at a node: a substrate plume that thins out along the line.
void InitialValues(long node, double* values)
{
    values[0] = std::exp(-5.0 * static_cast<double>(node) / kNodes);
    values[1] = 0.5;
    values[2] = 0.5;
}

// ---- The plain program --------------------------------------------------------

void PlainDerivs(double, double* y, double* dydx, int, long)
{
    const double r = kMu * y[3] * y[1] / (kKs + y[1]) * y[2] / (kKa + y[2]);
    dydx[1] = -r;
    dydx[2] = -kAcceptorPerSubstrate * r;
    dydx[3] = kYield * r;
}

void PlainJacobian(double, double* y, double* dfdx, double** dfdy, int, long)
{
    const double s = y[1] / (kKs + y[1]);
    const double a = y[2] / (kKa + y[2]);
    const double ds = kKs / ((kKs + y[1]) * (kKs + y[1]));
    const double da = kKa / ((kKa + y[2]) * (kKa + y[2]));
    const double d[3] = {kMu * y[3] * ds * a, kMu * y[3] * s * da, kMu * s * a};
    const double factors[3] = {-1.0, -kAcceptorPerSubstrate, kYield};
    for (int i = 1; i <= 3; ++i)
    {
        dfdx[i] = 0.0;
        for (int j = 1; j <= 3; ++j)
            dfdy[i][j] = factors[i - 1] * d[j - 1];
    }
}

// The model of the kinetic step, once: a line of kNodes nodes, one medium,
// the time record, S, A and X each carried by a MASS_TRANSPORT process, and
// the ".krc" read and configured.
class Plume
{
public:
    Plume()
    {
        auto* mesh = new CFEMesh();
        for (long k = 0; k < kNodes; ++k)
            mesh->AddNode(static_cast<int>(k), static_cast<double>(k), 0.0, 0.0);
        for (long k = 0; k + 1 < kNodes; ++k)
        {
            auto* e = new MeshLib::CElem(static_cast<int>(k));
            e->setElementProperties(MshElemType::LINE);
            e->node_indices[0] = k;
            e->node_indices[1] = k + 1;
            e->ResetNeighboursAndEdges();
            mesh->elements.push_back(e);
        }
        mesh->linear_node_count = mesh->all_node_count = static_cast<int>(kNodes);
        mesh->ConstructGrid();
        mesh_registry.push_back(mesh);

        auto* medium = new CMediumProperties();
        medium->porosity_model = 1;
        medium->porosity_model_values[0] = 0.25;
        medium->number = 0;
        medium_registry.push_back(medium);
        auto* tim = new CTimeDiscretization();
        tim->step_size = kStep;
        time_registry.push_back(tim);

        for (const char* name : kNames)
        {
            auto* c = new CompProperties();
            c->name = name;
            c->number = static_cast<int>(component_registry.size());
            c->transport_phase = 0;
            component_registry[c->number] = c;
            component_name_index[name] = c->number;
            CQVProcess* p = model_.Add(ProcessType::MASS_TRANSPORT, {name, name});
            p->primary_variable_names[0] = name;
            p->primary_variable_count = 1;
            p->node_values.assign(2, std::vector<double>(kNodes, 0.0));
            c->setOwnerProcess(p);
        }

        const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                          ("trx_kinetics_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        const std::string base = (dir / "plume").string();
        std::ofstream(base + ".krc")
            << "#REACTION\n $NAME\n  DEGRADATION\n $TYPE\n  monod\n $BACTERIANAME\n  X\n"
               " $EQUATION\n  S + 0.25 A = X\n $RATECONSTANT\n  "
            << kMu << " 1\n $GROWTH\n  1\n $BACTERIAL_YIELD\n  " << kYield << "\n $MONODTERMS\n  S "
            << kKs << " 1\n  A " << kKa << " 1\n $PRODUCTIONSTOCH\n  S -1\n  A "
            << -kAcceptorPerSubstrate
            << "\n#KINREACTIONDATA\n $SOLVER_TYPE\n  1\n $RELATIVE_ERROR\n  " << kRelativeError
            << "\n $INITIAL_TIMESTEP\n  " << kFirstStep << "\n $MIN_TIMESTEP\n  " << kMinStep
            << "\n $REACTION_DEACTIVATION\n  3 1e-12 0 ABSOLUTE -1\n#STOP\n";
        Quietly(
            [&]
            {
                KRRead(base, geo_, "");
                KRConfig(geo_, "");
            });
        std::filesystem::remove_all(dir);
        current_time_step = 3;
        current_time = 3.0 * kStep;
    }

    CKinReactData& Settings() { return *kinreactdata_registry.front(); }

    // The values of the start of the step at both levels; the front fifth of
    // the plume has old values that differ (transport moved it).
    void Reset()
    {
        for (long k = 0; k < kNodes; ++k)
        {
            double v[3];
            InitialValues(k, v);
            for (int i = 0; i < 3; ++i)
            {
                CQVProcess& p = *component_registry.at(i)->getOwnerProcess();
                p.node_values[1][k] = v[i];
                p.node_values[0][k] = k < kMovingNodes ? 0.9 * v[i] : v[i];
            }
        }
        Settings().usedt = kFirstStep;
    }

    // One kinetic step, with or without deactivation; its seconds.
    double KineticStep(bool deactivation)
    {
        Reset();
        Settings().deactivation_active = deactivation;
        return trx::bench::Seconds([&] { Quietly([&] { Settings().ExecuteKineticReactions(); }); });
    }

    // The plain program on the same values: gather, integrate, write back.
    double PlainProgram()
    {
        Reset();
        std::vector<double*> levels;
        for (int i = 0; i < 3; ++i)
            levels.push_back(component_registry.at(i)->getOwnerProcess()->node_values[1].data());
        return trx::bench::Seconds(
            [&]
            {
                const OdeJacobian before = SetStiffJacobian(PlainJacobian);
                double y[4];
                for (long k = 0; k < kNodes; ++k)
                {
                    for (int i = 0; i < 3; ++i)
                        y[i + 1] = levels[i][k];
                    double last = 0.0;
                    int nok = 0;
                    int nbad = 0;
                    odeint(y, 3, 2.0 * kStep, 3.0 * kStep, kRelativeError, kFirstStep, kMinStep,
                           &last, &nok, &nbad, PlainDerivs, stifbs, rkqs, k, kOdeStiffStepper);
                    for (int i = 0; i < 3; ++i)
                        levels[i][k] = y[i + 1];
                }
                SetStiffJacobian(before);
            });
    }

    // The largest difference of the kinetic step's results from the plain
    // program's.
    double LargestDifference()
    {
        PlainProgram();
        std::vector<std::vector<double>> plain;
        for (int i = 0; i < 3; ++i)
            plain.push_back(component_registry.at(i)->getOwnerProcess()->node_values[1]);
        KineticStep(false);
        double largest = 0.0;
        for (int i = 0; i < 3; ++i)
            for (long k = 0; k < kNodes; ++k)
                largest = std::max(
                    largest,
                    std::fabs(plain[i][k] -
                              component_registry.at(i)->getOwnerProcess()->node_values[1][k]));
        return largest;
    }

private:
    template <class Work>
    static void Quietly(Work work)
    {
        std::ostringstream sink;
        std::streambuf* before = std::cout.rdbuf(sink.rdbuf());
        work();
        std::cout.rdbuf(before);
    }

    trx::test::FreshModel model_;
    GEOLIB::GEOObjects geo_;
};

void BM_KineticsMonodPlume(benchmark::State& state)
{
    Plume plume;
    state.counters["largest_difference"] = plume.LargestDifference();
    trx::bench::Alternate(state, 7,
                          {{"kinetic_step", [&] { return plume.KineticStep(false); }},
                           {"deactivated", [&] { return plume.KineticStep(true); }},
                           {"plain", [&] { return plume.PlainProgram(); }}});
}
BENCHMARK(BM_KineticsMonodPlume)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
