// Source terms whose records come from a node file or the mesh surface:
// DIRECT and RECHARGE_DIRECT node files, CLIMATE terms on every surface node
// with their station weights, and the binary PRECIPITATION node files loaded
// once per step.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/model_paths.h"
#include "control/time_discretization.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_search_helpers.h"
#include "process/condition_placement.h"
#include "process/process.h"
#include "process/process_lookup.h"
#include "process/source_term.h"
#include "process/source_term_group.h"

namespace
{
// Bytes of the count and of one entry (node number, value) of a binary
// node file.
constexpr std::size_t kCountBytes = 4;
constexpr std::size_t kEntryBytes = 12;

// Builds the number byte by byte, so the result does not depend on the byte order of the machine:
// 5, 0, 0, 0 gives 5. Shifting unsigned values avoids overflow into the sign bit, and the copy of
// the bits keeps negative numbers.
std::int32_t LittleEndianInt32(const unsigned char* p)
{
    const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                            static_cast<std::uint32_t>(p[2]) << 16 |
                            static_cast<std::uint32_t>(p[3]) << 24;
    std::int32_t v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

double LittleEndianDouble(const unsigned char* p)
{
    std::uint64_t u = 0;
    // Runs from the last byte down, so that p[0] ends up lowest.
    for (int k = 7; k >= 0; --k)
        u = u << 8 | p[k];
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}
}  // namespace

// Without a process of the term's type or an owner process nothing is placed. CLIMATE terms make
// their records from the mesh surface here; the others leave it to ReadDirectNodeFile.
void CSourceTerm::SetDirectSurfaceNodeValues(long shift)
{
    CQVProcess* process = PCSFindByType(getType());
    if (process == nullptr)
        process = getOwnerProcess();
    if (process == nullptr)
        return;
    if (getDisType() == DistributionType::CLIMATE)
    {
        const CFEMesh& mesh = *process->mesh;
        std::vector<double> areas;
        MSHComputeNodeAreas(mesh, areas);
        auto interpolation = std::make_shared<ClimateInterpolation>();
        interpolation->targets = MSHExtractSurfaceNodes(mesh);
        std::cout << interpolation->targets.size() << " nodes found on mesh surface. \n";
        // Holds pointers into interpolation->targets, which is therefore filled first and must not
        // be resized while they are in use.
        std::vector<const GEOLIB::PointWithID*> targets;
        for (const GEOLIB::PointWithID& node : interpolation->targets)
        {
            const long id = static_cast<long>(node.getID());
            auto* record = new CSTNodeRecord();
            record->geo_node_number = id;
            record->msh_node_number = id + shift;
            record->dis_type = getDisType();
            record->node_value = DBL_MIN;  // the climate marker
            record->CurveIndex = curve_index;
            // Records and sources are parallel lists: entry i of one belongs to entry i of the
            // other, so both must grow together.
            process->st_node_records.push_back(record);
            process->st_node_sources.push_back(this);
            mesh.nodes[static_cast<std::size_t>(id)]->patch_area = areas[static_cast<std::size_t>(id)];
            targets.push_back(&node);
        }
        std::vector<const GEOLIB::Station*> station_points;
        // Raw pointers for the weights only; the term's stations keep the ownership.
        for (const std::shared_ptr<GEOLIB::Station>& s : stations)
            station_points.push_back(s.get());
        interpolation->weights =
            std::make_unique<ClimateInterpolation::Weights>(targets, station_points);
        station_interpolation = interpolation;
        return;
    }
    ReadDirectNodeFile(process, shift);
}

void CSourceTerm::ReadDirectNodeFile(CQVProcess* process, long shift)
{
    std::unique_ptr<std::istream> in = trx::OpenInputFile(file_name);
    if (!in)
        trx::FatalError("! Error in direct node source terms: Could not find file:!\n", file_name,
                        "\n");
    trx::InputFileScope scope(file_name, *in);
    std::vector<DirectNodeValue> entries;
    ReadDirectNodeValues(*in, file_name, process->mesh, entries);
    // Each entry makes its own record, so a node that occurs twice among the entries gets two.
    for (const DirectNodeValue& entry : entries)
    {
        auto* record = new CSTNodeRecord();
        record->geo_node_number = entry.node;
        record->msh_node_number = entry.node + shift;
        record->dis_type = getDisType();
        record->node_value = entry.value;
        record->CurveIndex = curve_index;
        process->st_node_records.push_back(record);
        process->st_node_sources.push_back(this);
    }
}

// The first call appends one record per entry and remembers where they start; later calls
// overwrite those same records. This holds only while the process's record list keeps its order,
// and records beyond the count of a shorter later file keep their former contents.
std::string CSourceTerm::ReadNodeFileForTime(double t)
{
    CQVProcess* process = PCSFindByType(getType());
    if (process == nullptr)
        process = getOwnerProcess();
    const CTimeDiscretization* time = process != nullptr && process->time_record != nullptr
                                          ? process->time_record
                                          : TIMGet(convertProcessTypeToString(getType()));
    // Without any time record the start counts as 0.
    const double start = time != nullptr ? time->start_time : 0.0;

    std::string name;
    if (!file_names.empty())
    {
        const std::size_t last = file_names.size() - 1;
        // Up to the start time the first file applies, from the last file time on the last one. In
        // between the loop keeps overwriting name, so with ascending times the latest file not
        // after t wins: times 0, 10, 20 and t = 15 give the second file. If no time qualifies,
        // name stays empty and the run ends below.
        if (t < start || std::fabs(t - start) <= DBL_MIN)
            name = file_names.front();
        else if (t > file_times[last] || std::fabs(t - file_times[last]) <= DBL_MIN)
            name = file_names[last];
        else
            for (std::size_t i = 0; i < file_times.size(); ++i)
                if (file_times[i] < t || std::fabs(t - file_times[i]) <= DBL_MIN)
                    name = file_names[i];
    }
    const std::string path = model_directory + name;
    std::string bytes;
    if (name.empty() || !trx::ReadInputFile(path, bytes))
        trx::FatalError("Could not find file ", path, "\n");

    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // A file too short for the count gives -1, and the next test checks the sign first, so the
    // subtraction of kCountBytes cannot wrap around. A file of 28 bytes has room for (28 - 4) / 12
    // = 2 entries.
    const std::int32_t count = bytes.size() >= kCountBytes ? LittleEndianInt32(data) : -1;
    if (count < 0 || (bytes.size() - kCountBytes) / kEntryBytes < static_cast<std::size_t>(count))
        trx::FatalError("Error in ", path, ": the node count ", count, " does not fit the ",
                        bytes.size(), " bytes of the file\n");
    const bool first_load = file_record_start < 0;
    const std::size_t start_record = first_load ? process->st_node_records.size()
                                                : static_cast<std::size_t>(file_record_start);
    // Later files reuse records by position, so they may not reach past the end of the list.
    if (!first_load && start_record + static_cast<std::size_t>(count) > process->st_node_records.size())
        trx::FatalError("Error in ", path, ": ", count,
                        " nodes, more than the records made from the first node file\n");
    for (std::int32_t i = 0; i < count; ++i)
    {
        const unsigned char* entry = data + kCountBytes + static_cast<std::size_t>(i) * kEntryBytes;
        const long node = CheckedMeshNode(*process->mesh, LittleEndianInt32(entry),
                                          "node number in " + path + " is");
        CSTNodeRecord* record = first_load ? new CSTNodeRecord()
                                           : process->st_node_records[start_record + i];
        record->geo_node_number = node;
        record->msh_node_number = node;
        record->dis_type = getDisType();
        record->node_value = LittleEndianDouble(entry + 4);
        record->CurveIndex = curve_index;
        if (first_load)
        {
            process->st_node_records.push_back(record);
            process->st_node_sources.push_back(this);
        }
    }
    // Set only after the loop; from now on calls overwrite instead of append.
    if (first_load)
        file_record_start = static_cast<int>(start_record);
    return path;
}
