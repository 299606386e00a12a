#pragma once
// A model directory with a small geometry for the condition and source-term
// tests: the .gli is read into both geometry layers and the model paths point
// into the directory, in a fresh model that the fixture leaves empty.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/model_paths.h"
#include "geo/geo_objects.h"
#include "geo/gl_geo_read.h"
#include "geo/gli_reader.h"
#include "process/boundary_condition.h"
#include "process/initial_condition.h"
#include "process/process.h"
#include "process/source_term.h"
#include "process/source_term_group.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
// Points 0..3 of the square [0,4] x [0,1] at z = 0 (P0 (0,0), P1 (4,0), P2
// (4,1), P3 (0,1)), the bottom polyline BOTTOM (P0 P1), the same line the
// other way round BOTTOM_REV (P1 P0), the polyline RING around the square and
// the polygon surface SQUARE bounded by RING.
constexpr const char* kSquareGli =
    "#POINTS\n"
    "0 0 0 0 $NAME P0\n"
    "1 4 0 0 $NAME P1\n"
    "2 4 1 0 $NAME P2\n"
    "3 0 1 0 $NAME P3\n"
    "#POLYLINE\n $NAME\n  BOTTOM\n $POINTS\n  0\n  1\n"
    "#POLYLINE\n $NAME\n  BOTTOM_REV\n $POINTS\n  1\n  0\n"
    "#POLYLINE\n $NAME\n  RING\n $POINTS\n  0\n  1\n  2\n  3\n  0\n"
    "#SURFACE\n $NAME\n  SQUARE\n $TYPE\n  0\n $POLYLINES\n  RING\n"
    "#STOP\n";

// The strip [0,5] x [0,1] of five unit quadrilaterals: bottom nodes 0..5 at
// x = 0..5, y = 0; top nodes 6..11 above them; element i has the nodes i,
// i + 1, i + 7, i + 6. The square of kSquareGli covers nodes 0..4 and 6..10.
inline std::unique_ptr<CFEMesh> MakeStripMesh()
{
    std::vector<Xyz> xyz;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i <= 5; ++i)
            xyz.push_back({double(i), double(row), 0.0});
    std::vector<ElementNodes> quads;
    for (int i = 0; i < 5; ++i)
        quads.push_back({MshElemType::QUAD, {i, i + 1, i + 7, i + 6}});
    return BuildMesh(xyz, quads);
}

// A precipitation node file: little-endian int32 count, then (int32 node,
// float64 value) pairs.
inline std::string NodeFile(const std::vector<std::pair<std::int32_t, double>>& entries)
{
    std::string bytes;
    const auto put = [&](const void* p, std::size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        std::uint64_t u = 0;
        std::memcpy(&u, c, n);
        for (std::size_t k = 0; k < n; ++k)
            bytes.push_back(static_cast<char>((u >> (8 * k)) & 0xff));
    };
    const std::int32_t count = static_cast<std::int32_t>(entries.size());
    put(&count, 4);
    for (const auto& [node, value] : entries)
    {
        put(&node, 4);
        put(&value, 8);
    }
    return bytes;
}

class ConditionFixture : public testing::Test
{
protected:
    void SetUp() override { ReadGeometry(kSquareGli); }

    void ReadGeometry(const std::string& gli)
    {
        dir_.Write("m.gli", gli);
        SetModelPaths(base());
        Capture([&] {
            GEORead(base());
            std::vector<std::string> errors;
            GEOLIB::readGLIFile(base() + ".gli", geo_, geo_name_, errors);
        });
    }

    std::string base() const { return (dir_.path() / "m").string(); }

    // A process of that type on `mesh`, configured by hand (one primary
    // variable, its two node-value slots and `secondary` further slots) and
    // registered, so that the readers find it.
    CQVProcess& AddProcess(ProcessType type, const char* variable, CFEMesh* mesh,
                           int type_code = 1, const std::vector<const char*>& secondary = {})
    {
        auto* process = new CQVProcess();
        process->setType(type);
        process->type_code = type_code;
        process->mesh = mesh;
        process->AddPrimaryVariable(variable, "");
        for (const char* name : secondary)
            process->AddSecondaryVariable(name, "", 1);
        process->AllocateValueTables(mesh == nullptr ? 0 : static_cast<long>(mesh->nodes.size()),
                                     mesh == nullptr ? 0 : static_cast<long>(mesh->elements.size()));
        process_registry.push_back(process);
        processes_.push_back(process);
        return *process;
    }

    // Deletes the process's condition and source-term records.
    static void ReleaseRecords(CQVProcess& p)
    {
        for (CBCNodeRecord* r : p.bc_node_records)
            delete r;
        p.bc_node_records.clear();
        p.bc_node_sources.clear();
        for (CSTNodeRecord* r : p.st_node_records)
            delete r;
        p.st_node_records.clear();
        p.st_node_sources.clear();
    }

    FreshModel model_;
    std::vector<CQVProcess*> processes_;

    // Writes "m.<extension>" and runs `read` on it, capturing its output.
    template <typename Reader>
    CallResult ReadFileWith(const std::string& extension, const std::string& text, Reader read)
    {
        dir_.Write("m." + extension, text);
        return Capture([&] { read(base(), geo_, geo_name_); });
    }

    TempDir dir_;
    GEOLIB::GEOObjects geo_;
    std::string geo_name_;
};
}  // namespace trx::test
