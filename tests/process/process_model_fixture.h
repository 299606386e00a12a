#pragma once
// A model of the test's own for the configuration, creation and sub-domain
// tests: its files are written into a temporary directory and read by the
// readers (processes, numerics, time stepping, materials), its meshes are
// made in code and put into mesh_registry, and every registry the tests
// fill is emptied again when the test ends.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/model_paths.h"
#include "control/numerics.h"
#include "control/time_discretization.h"
#include "fem/gauss_values.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "math/eqs_record.h"
#include "mechanics/solid_properties.h"
#include "mesh/mesh_registry.h"
#include "output/output.h"
#include "process/boundary_condition.h"
#include "process/initial_condition.h"
#include "process/process.h"
#include "process/process_lookup.h"
#include "process/process_reader.h"
#include "process/source_term.h"
#include "process/source_term_group.h"
#include "process/sub_domain.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
// The x-z strip of `n` unit quadrilaterals (coordinate system 22): bottom
// nodes 0..n at x = 0..n, top nodes n+1..2n+1 above them; element i has the
// nodes i, i + 1, i + n + 2, i + n + 1.
inline std::unique_ptr<CFEMesh> MakeVerticalStrip(int n)
{
    std::vector<Xyz> xyz;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i <= n; ++i)
            xyz.push_back({double(i), 0.0, double(row)});
    std::vector<ElementNodes> quads;
    for (int i = 0; i < n; ++i)
        quads.push_back({MshElemType::QUAD, {i, i + 1, i + n + 2, i + n + 1}});
    return BuildMesh(xyz, quads);
}

class ProcessModel : public testing::Test
{
protected:
    void SetUp() override { SetModelPaths(Base()); }

    std::string Base() const { return (dir_.path() / "m").string(); }
    // Writes "<base>.<extension>".
    void Write(const std::string& extension, const std::string& text) const
    {
        dir_.Write("m." + extension, text);
    }
    // Puts the mesh into mesh_registry (which owns it from now on).
    CFEMesh* AddMesh(std::unique_ptr<CFEMesh> mesh)
    {
        mesh_registry.push_back(mesh.release());
        return mesh_registry.back();
    }
    // Reads "<base>.pcs" holding `text`; every process gets its position as
    // its process number, as the driver gives it.
    void ReadProcesses(const std::string& text)
    {
        Write("pcs", text);
        const CallResult r = Capture([&] { PCSRead(Base()); });
        ASSERT_FALSE(r.exit_code) << r.out;
        for (std::size_t i = 0; i < process_registry.size(); ++i)
            process_registry[i]->process_number = static_cast<int>(i);
    }
    // "#PROCESS" blocks of these type lines (a line holds the words of one
    // type, one per line: "DEFORMATION\nLIQUID_FLOW") and extra keyword
    // lines appended to every block.
    static std::string Blocks(const std::vector<std::string>& types, const std::string& extra = "")
    {
        std::string text;
        for (const std::string& t : types)
            text += "#PROCESS\n$PCS_TYPE\n" + t + "\n" + extra;
        return text + "#STOP\n";
    }
    // Reads the model file of the reader with that extension.
    template <typename Reader>
    void ReadFile(const std::string& extension, const std::string& text, Reader reader)
    {
        Write(extension, text);
        const CallResult r = Capture([&] { reader(Base()); });
        ASSERT_FALSE(r.exit_code) << r.out;
    }
    // NUMRead for a model of the processes read so far.
    static bool ReadNumericsOfModel(const std::string& base)
    {
        return NUMRead(base, PCSGetTypes());
    }
    // Config of every process, in registry order.
    CallResult ConfigAll()
    {
        return Capture(
            []
            {
                for (CQVProcess* p : process_registry)
                    p->Config();
            });
    }
    CQVProcess& At(std::size_t i) const { return *process_registry.at(i); }
    static std::vector<std::string> Primaries(const CQVProcess& p)
    {
        return {p.primary_variable_names, p.primary_variable_names + p.primary_variable_count};
    }
    static std::vector<std::string> Secondaries(const CQVProcess& p)
    {
        return {p.secondary_variable_names,
                p.secondary_variable_names + p.secondary_variable_count};
    }
    static std::vector<std::string> ElementVariables(const CQVProcess& p)
    {
        return {p.element_variable_names, p.element_variable_names + p.element_variable_count};
    }

    FreshModel registry_;
    TempDir dir_;
};
}  // namespace trx::test
