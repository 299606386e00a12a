// Assembly through the scalar element on a box of about 10^6 tetrahedra
// (55^3 cubes, six tetrahedra each: 998250 elements, 175616 nodes): the P1
// Laplacian of a liquid-flow process (permeability 1e-12, viscosity 1e-3)
// element by element (LoadMeshElement, PrepareElementAssembly, CalcLaplace,
// AddToGlobalSystem) into a storage-model-2 matrix whose rows are sized from
// the mesh connectivity, beside the element-loop assembly of the same
// Laplacian with Eigen's triplet list. A second run assembles the whole
// liquid-flow element (AssembleElement: mass, Laplace, gravity right-hand
// side, theta weighting). Items are elements: items_per_second is
// tetrahedra per second.
//
//   make bench BENCH_FILTER=ElementAssembly

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/alternate.h"
#include "bench/box_mesh.h"
#include "bench/csr_pattern.h"
#include "bench/tet_laplacian.h"
#include "control/numerics.h"
#include "control/time_discretization.h"
#include "fem/element_model_access.h"
#include "fem/element_std.h"
#include "fem/gauss_values.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "math/eqs_record.h"
#include "math/matrix_interface.h"
#include "process/process.h"

#ifdef TRX_HAVE_EIGEN
#include <Eigen/SparseCore>
#endif

namespace
{
constexpr int kCubesPerSide = 55;
constexpr double kPermeability = 1e-12;
constexpr double kViscosity = 1e-3;

// The mesh, a liquid-flow process on it with its element, medium, fluid and
// equation system (model 2, rows sized from the mesh's node connections).
struct Model
{
    std::unique_ptr<CFEMesh> mesh = trx::bench::MakeTetBox(kCubesPerSide);
    CQVProcess process;
    CNumerics numerics{"LIQUID_FLOW"};
    CTimeDiscretization time;
    EQSRecord* eqs = nullptr;
    trx::bench::CsrPattern pattern;

    Model()
    {
        // The materials read the model as the program's set-up lets them.
        material_access::SetModelAccess(&FiniteElement::ElementModelAccess::Instance());
        process.setType(ProcessType::LIQUID_FLOW);
        process.type_code = 1;
        process.mesh = mesh.get();
        process.AddPrimaryVariable("PRESSURE1", "Pa");
        process.AddSecondaryVariable("HEAD", "m", 1);
        process.AllocateValueTables(static_cast<long>(mesh->nodes.size()),
                                    static_cast<long>(mesh->elements.size()));
        process.numerics = &numerics;
        time.step_size = 1.0;
        process.time_record = &time;
        auto* medium = new CMediumProperties();
        medium->geo_dimension = 3;
        medium->permeability_tensor[0] = kPermeability;
        medium->porosity_model = 1;
        medium->porosity_model_values[0] = 0.2;
        medium->storage_model = 1;
        medium->storage_model_values[0] = 1e-6;
        medium_registry.push_back(medium);
        auto* fluid = new CFluidProperties();
        fluid->mu_0 = kViscosity;
        fluid_registry.push_back(fluid);
        // Hydrostatic start: p = 1e5 + 1000 g (1 - z).
        const int slot = process.FindNodeValueSlot("PRESSURE1", false);
        for (const MeshLib::CNode* n : mesh->nodes)
            for (int s = slot; s <= slot + 1; ++s)
                process.SetNodeValueAt(n->index, s, 1e5 + 1000.0 * 9.81 * (1.0 - n->z));
        for (MeshLib::CElem* e : mesh->elements)
            e->ComputeVolume();

        pattern = trx::bench::PatternOf(static_cast<int>(mesh->nodes.size()),
                                        [this](auto add)
                                        {
                                            for (const MeshLib::CElem* e : mesh->elements)
                                                for (int a = 0; a < 4; ++a)
                                                    for (int b = 0; b < 4; ++b)
                                                        add(e->node_indices[a], e->node_indices[b],
                                                            1.0);
                                        });
        trx::bench::InstallRowSizes(pattern);
        eqs = EQSRecord::Create(2, static_cast<int>(mesh->nodes.size()));
        EQSRecord::Init(eqs);
        process.eqs = eqs;
        process.element_object = new FiniteElement::CFiniteElementStd(&process, 32, 1);
        process.element_object->LinkCoupledVariables(&process, process.dof_shift, false);
    }
    ~Model()
    {
        EQSRecord::Destroy(eqs);
        MXSetRowSizeSource(nullptr);
        MMPDelete();
        MFPDelete();
    }
};

Model& TheModel()
{
    static Model model;
    return model;
}

// Every element through `assemble(element)` into the reset model-2 matrix.
template <class Assemble>
void AssembleThroughElement(Model& m, Assemble assemble)
{
    EQSRecord::Reset(m.eqs);
    FiniteElement::CFiniteElementStd& e = *m.process.element_object;
    for (MeshLib::CElem* element : m.mesh->elements)
    {
        e.LoadMeshElement(element);
        assemble(e);
    }
}

// The Laplacian alone.
void AssembleLaplacianThroughElement(Model& m)
{
    AssembleThroughElement(m,
                           [](FiniteElement::CFiniteElementStd& e)
                           {
                               e.PrepareElementAssembly();
                               *e.laplace = 0.0;
                               e.CalcLaplace();
                               *e.stiffness = *e.laplace;
                               e.AddToGlobalSystem(1);
                           });
}

// The whole liquid-flow element.
void AssembleLiquidFlowElements(Model& m)
{
    AssembleThroughElement(m, [](FiniteElement::CFiniteElementStd& e) { e.AssembleElement(); });
}

void BM_ElementAssemblyLaplacianModel2(benchmark::State& state)
{
    Model& m = TheModel();
    AssembleLaplacianThroughElement(m);  // the pattern once
    for (auto _ : state)
        AssembleLaplacianThroughElement(m);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(m.mesh->elements.size()));
}

void BM_ElementAssemblyLiquidFlowModel2(benchmark::State& state)
{
    Model& m = TheModel();
    AssembleLiquidFlowElements(m);
    for (auto _ : state)
        AssembleLiquidFlowElements(m);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(m.mesh->elements.size()));
}

#ifdef TRX_HAVE_EIGEN
using EigenMatrix = Eigen::SparseMatrix<double, Eigen::RowMajor, int>;

// The element loop with the closed-form P1 stiffness, a triplet per entry,
// then the compressed matrix.
void AssembleEigen(const Model& m, EigenMatrix& a)
{
    std::vector<Eigen::Triplet<double, int>> triplets;
    triplets.reserve(m.mesh->elements.size() * 16);
    const double factor = kPermeability / kViscosity;
    for (const MeshLib::CElem* e : m.mesh->elements)
    {
        std::array<double, 12> xyz;
        std::array<const double*, 4> points;
        for (int a = 0; a < 4; ++a)
        {
            const MeshLib::CNode* n = e->nodes[a];
            xyz[3 * a] = n->x;
            xyz[3 * a + 1] = n->y;
            xyz[3 * a + 2] = n->z;
            points[a] = &xyz[3 * a];
        }
        const trx::bench::ElementMatrix k = trx::bench::Stiffness(points);
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
                triplets.emplace_back(e->node_indices[a], e->node_indices[b], factor * k[a][b]);
    }
    const int n = static_cast<int>(m.mesh->nodes.size());
    a.resize(n, n);
    a.setFromTriplets(triplets.begin(), triplets.end());
}

// Both assemblies in alternating rounds; they must give the same matrix
// (checked on a product with a random vector).
void BM_ElementAssemblyVersusEigen(benchmark::State& state)
{
    Model& m = TheModel();
    AssembleLaplacianThroughElement(m);
    EigenMatrix check;
    AssembleEigen(m, check);
    {
        const int n = static_cast<int>(m.mesh->nodes.size());
        std::vector<double> x(n), y(n);
        for (int i = 0; i < n; ++i)
            x[i] = std::sin(0.37 * i);
        EQSRecord::Select(m.eqs);
        MXMatVek(x.data(), y.data());
        const Eigen::Map<const Eigen::VectorXd> xe(x.data(), n);
        const Eigen::VectorXd ye = check * xe;
        double largest = 0.0, difference = 0.0;
        for (int i = 0; i < n; ++i)
        {
            largest = std::max(largest, std::fabs(ye[i]));
            difference = std::max(difference, std::fabs(ye[i] - y[i]));
        }
        if (difference > 1e-9 * largest)
        {
            state.SkipWithError("the element and Eigen assemblies differ");
            return;
        }
    }
    trx::bench::Alternate(
        state, 5,
        {{"element", [&m] { return trx::bench::Seconds([&] { AssembleLaplacianThroughElement(m); }); }},
         {"eigen", [&m]
          {
              auto a = std::make_unique<EigenMatrix>();
              const double s = trx::bench::Seconds([&] { AssembleEigen(m, *a); });
              benchmark::DoNotOptimize(a->valuePtr());
              return s;
          }}});
    state.SetItemsProcessed(state.iterations() * 5 * static_cast<long>(m.mesh->elements.size()));
}
#endif
}  // namespace

BENCHMARK(BM_ElementAssemblyLaplacianModel2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElementAssemblyLiquidFlowModel2)->Unit(benchmark::kMillisecond);
#ifdef TRX_HAVE_EIGEN
BENCHMARK(BM_ElementAssemblyVersusEigen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
#endif
