// Result writers on a box of about 10^6 tetrahedra (55 x 55 x 55 cubes, each
// split into 6 tetrahedra: 998250 elements, 175616 nodes) with a process that
// holds a pressure and a nodal velocity: one VTK XML piece in ASCII and in raw
// appended form, the legacy VTK file and the Tecplot domain file of one
// output call, each written into a temporary directory (removed at the end).
// The byte rate is that of the file written.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "mesh/mesh_registry.h"
#include "output/legacy_vtk_interface.h"
#include "output/output.h"
#include "output/vtk.h"
#include "process/process.h"
#include "tests/support/tet_box.h"

namespace
{
constexpr int kCubesPerSide = 55;

// The box mesh in mesh_registry, a LIQUID_FLOW process with PRESSURE1 and
// VELOCITY_X1/Y1/Z1, and a directory for the files; all removed at exit.
class Model
{
public:
    Model()
    {
        std::string templ =
            (std::filesystem::temp_directory_path() / "trx-output-bench-XXXXXX").string();
        if (mkdtemp(templ.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary directory");
        dir = templ;

        auto* mesh = new CFEMesh();
        const int side = kCubesPerSide + 1;
        for (int k = 0; k < side; ++k)
            for (int j = 0; j < side; ++j)
                for (int i = 0; i < side; ++i)
                    mesh->AddNode(static_cast<int>(mesh->nodes.size()), double(i) / kCubesPerSide,
                                  double(j) / kCubesPerSide, double(k) / kCubesPerSide);
        for (const auto& t : trx::test::BoxTetrahedra(kCubesPerSide))
        {
            auto* e = new MeshLib::CElem(static_cast<int>(mesh->elements.size()));
            e->setElementProperties(MshElemType::TETRAHEDRON);
            for (int k = 0; k < 4; ++k)
                e->node_indices[k] = t[k];
            e->ResetNeighboursAndEdges();
            mesh->elements.push_back(e);
        }
        mesh->linear_node_count = mesh->all_node_count = static_cast<int>(mesh->nodes.size());
        mesh->ConstructGrid();
        mesh_registry.push_back(mesh);

        auto* pcs = new CQVProcess();
        pcs->setType(ProcessType::LIQUID_FLOW);
        for (const char* name : {"PRESSURE1", "PRESSURE1", "VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"})
            pcs->node_value_names.push_back(name);
        pcs->primary_variable_names[pcs->primary_variable_count++] = "PRESSURE1";
        for (const char* name : {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"})
            pcs->secondary_variable_names[pcs->secondary_variable_count++] = name;
        pcs->node_values.assign(5, std::vector<double>(mesh->nodes.size()));
        for (std::size_t n = 0; n < mesh->nodes.size(); ++n)
            for (int s = 0; s < 5; ++s)
                pcs->node_values[s][n] = 1.0e5 + 0.001 * n + s / 3.0;
        process_registry.push_back(pcs);

        out = new COutput(0);
        out->setType(ProcessType::LIQUID_FLOW);
        out->file_base_name = (dir / "m").string();
        out->node_value_names = {"PRESSURE1", "VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"};
        out->node_output_names = out->node_value_names;
        out->mesh = mesh;
        output_registry.push_back(out);
    }
    ~Model()
    {
        OUTDelete();
        PCSDeleteAll();
        MSHDelete();
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    COutput* out = nullptr;
};

Model& TheModel()
{
    static Model model;
    return model;
}

void SetFileRate(benchmark::State& state, const std::filesystem::path& file)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(file)));
}

void VtuPiece(benchmark::State& state, bool appended)
{
    Model& model = TheModel();
    CVTK vtk;
    vtk.InitializePVD(model.out->file_base_name, "LIQUID_FLOW", appended);
    const std::string file = vtk.piece_base_name + "0.vtu";
    for (auto _ : state)
        benchmark::DoNotOptimize(vtk.WriteXMLUnstructuredGrid(file, *model.out, 0));
    SetFileRate(state, file);
}

void BM_VtuAscii(benchmark::State& state)
{
    VtuPiece(state, false);
}
BENCHMARK(BM_VtuAscii)->Unit(benchmark::kMillisecond);

void BM_VtuAppended(benchmark::State& state)
{
    VtuPiece(state, true);
}
BENCHMARK(BM_VtuAppended)->Unit(benchmark::kMillisecond);

void BM_LegacyVtk(benchmark::State& state)
{
    Model& model = TheModel();
    const COutput& out = *model.out;
    for (auto _ : state)
    {
        const LegacyVtkInterface vtk(out.mesh, out.node_value_names, {}, {}, "", &out);
        vtk.WriteDataVTK(0, 0.0, out.file_base_name);
    }
    SetFileRate(state, model.dir / "m_LIQUID_FLOW0000.vtk");
}
BENCHMARK(BM_LegacyVtk)->Unit(benchmark::kMillisecond);

void BM_TecplotDomain(benchmark::State& state)
{
    Model& model = TheModel();
    model.out->node_value_names = {"PRESSURE1"};
    for (auto _ : state)
    {
        model.out->write_started = false;  // one zone per file
        model.out->NODWriteDOMDataTEC();
    }
    SetFileRate(state, model.dir / "m_domain_LIQUID_FLOW_tet.tec");
    model.out->node_value_names = model.out->node_output_names;
}
BENCHMARK(BM_TecplotDomain)->Unit(benchmark::kMillisecond);
}  // namespace
