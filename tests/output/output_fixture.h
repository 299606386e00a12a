#pragma once
// Fixture of the output tests: a temporary directory for the result files,
// meshes in mesh_registry, hand-filled processes in process_registry, the
// output registry, the step globals and the dispatcher's hooks, all reset
// when the test ends.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/time_discretization.h"
#include "geo/geo_objects.h"
#include "geo/gl_geo_read.h"
#include "geo/gli_reader.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/mesh_registry.h"
#include "output/output.h"
#include "output/output_dispatch.h"
#include "process/process.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
class OutputTest : public testing::Test
{
protected:
    void TearDown() override
    {
        SetOutputWriterHooks(DefaultOutputWriters());
        SetProcessFluxHooks(DefaultProcessFluxes());
    }

    // Two media, and the second element of the first mesh in the second.
    static void TwoMedia()
    {
        medium_registry.push_back(new CMediumProperties);
        medium_registry.push_back(new CMediumProperties);
        mesh_registry[0]->elements[1]->patch_index = 1;
    }

    // Writes m.gli and reads it into both geometry layers.
    void ReadGeometry(const std::string& gli)
    {
        const std::string file = dir_.Write("m.gli", gli).string();
        std::vector<std::string> errors;
        Capture(
            [&]
            {
                GEORead(Base());
                GEOLIB::readGLIFile(file, geo_, geo_name_, errors);
            });
    }

    // Writes m.out, reads it and binds the outputs (COutput::init); returns
    // the first output.
    COutput* ReadOutputs(const std::string& text)
    {
        dir_.Write("m.out", text);
        Capture(
            [&]
            {
                OUTRead(Base(), geo_, geo_name_);
                for (COutput* out : output_registry)
                    out->init();
            });
        return output_registry.empty() ? nullptr : output_registry[0];
    }

    // OUTData, with what it printed.
    static CallResult Data(double t, int step, bool force = false)
    {
        current_time = t;
        current_time_step = step;
        return Capture([&] { OUTData(t, step, force); });
    }

    // Builds the mesh (topology included), appends it to mesh_registry and
    // returns it.
    // Two quadrilaterals of 0.5 x 1 side by side along the x axis: nodes 0, 1, 2
    // on y = 0 and 3, 4, 5 on y = 1.
    CFEMesh* AddTwoSquareStrip()
    {
        return AddMesh({{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 1, 0}, {1, 1, 0}},
                       {{MshElemType::QUAD, {0, 1, 4, 3}}, {MshElemType::QUAD, {1, 2, 5, 4}}});
    }

    CFEMesh* AddMesh(const std::vector<Xyz>& xyz, const std::vector<ElementNodes>& elements,
                     const std::string& type_name = "NotSpecified")
    {
        CFEMesh* mesh = BuildMesh(xyz, elements).release();
        mesh->pcs_type_name = type_name;
        mesh_registry.push_back(mesh);
        return mesh;
    }

    // A process of the type with these node value slots, each slot holding
    // the values given for it (nodes in order; a slot without values is 0 at
    // every one of `node_count` nodes). A name given twice in a row is a
    // primary variable (old, new level), any other a secondary one.
    CQVProcess* AddProcess(ProcessType type, std::initializer_list<const char*> slots,
                           std::size_t node_count,
                           const std::vector<std::vector<double>>& values = {})
    {
        CQVProcess* p = processes_.Add(type, slots);
        const std::vector<std::string>& names = p->node_value_names;
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            if (i + 1 < names.size() && names[i + 1] == names[i])
                p->primary_variable_names[p->primary_variable_count++] = names[i++];
            else
                p->secondary_variable_names[p->secondary_variable_count++] = names[i];
        }
        p->node_values.assign(p->node_value_names.size(), std::vector<double>(node_count, 0.0));
        for (std::size_t s = 0; s < values.size() && s < p->node_values.size(); ++s)
            p->node_values[s] = values[s];
        return p;
    }

    // Element value slots of a process with their values per element.
    static void SetElementValues(CQVProcess* p, std::initializer_list<const char*> slots,
                                 std::size_t element_count,
                                 const std::vector<std::vector<double>>& values)
    {
        p->element_value_names.assign(slots.begin(), slots.end());
        p->element_value_stride = static_cast<long>(p->element_value_names.size());
        p->element_values.assign(element_count * p->element_value_names.size(), 0.0);
        for (std::size_t s = 0; s < values.size(); ++s)
            for (std::size_t e = 0; e < values[s].size(); ++e)
                p->SetElementValueAt(static_cast<long>(e), static_cast<int>(s), values[s][e]);
    }

    // An output with this file base name inside the temporary directory,
    // appended to output_registry.
    COutput* AddOutput(ProcessType type = ProcessType::INVALID_PROCESS, const std::string& base = "m")
    {
        auto* out = new COutput(output_registry.size());
        out->file_base_name = (dir_.path() / base).string();
        out->setType(type);
        output_registry.push_back(out);
        return out;
    }

    std::string Base(const std::string& base = "m") const { return (dir_.path() / base).string(); }
    std::string Read(const std::string& file) const { return ReadFile(dir_.path() / file); }
    bool Exists(const std::string& file) const
    {
        return std::filesystem::exists(dir_.path() / file);
    }

    FreshModel processes_;
    TempDir dir_;
    GEOLIB::GEOObjects geo_;
    std::string geo_name_;
};

// The lines of a text.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}
}  // namespace trx::test
