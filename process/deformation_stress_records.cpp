// The deformation process's Gauss-point stress records: their creation with
// the saved solution, keeping and resetting their stresses, and the stress
// restart file <base>.sts.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/fatal_error.h"
#include "base/model_paths.h"
#include "control/numerics.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "process/deformation_process.h"

namespace process
{
namespace
{
// Record count and element numbers of the file.
using FileInt = std::int32_t;

// The value is written as its raw bytes in the machine's own byte order, so a restart file can be
// read back only where that order is the same. A failed write is not reported here: it stays in
// the stream state, which WriteGaussPointStress tests after closing.
void WriteInt(std::ostream& os, FileInt value)
{
    os.write(reinterpret_cast<const char*>(&value), sizeof value);
}

// A short read leaves the stream in a failed state instead of ending the run, so callers check the
// file size beforehand and the stream state afterwards.
FileInt ReadInt(std::istream& is)
{
    FileInt value = 0;
    is.read(reinterpret_cast<char*>(&value), sizeof value);
    return value;
}

// Length of saved_solution by the internal code.
std::size_t SavedSolutionLength(const CQVProcess& p)
{
    // For example, one 8-node quadrilateral has 8 nodes in all and 4 linear ones. Code 41 with 3
    // variables gives 2 x 8 + 4 = 20 values, and code 42 with 4 variables gives 2 x 8 + 2 x 4 =
    // 24. The subtraction is unsigned, so code 41 needs at least 1 variable and code 42 at least
    // 2.
    const std::size_t all = p.mesh->GetNodeCount(true);
    const std::size_t linear = p.mesh->GetNodeCount(false);
    const std::size_t variables = static_cast<std::size_t>(p.primary_variable_count);
    switch (p.type_code)
    {
        case 41:
            return (variables - 1) * all + linear;
        case 42:
            return (variables - 2) * all + 2 * linear;
        default:
            return variables * all;
    }
}
}  // namespace

// Writer and reader both take the path from here, which keeps them on the same file.
std::string CQVProcessDeformation::StressRestartFileName()
{
    return model_base_name + ".sts";
}

// The functions below use an element's position in the mesh as its index into
// gauss_stress_registry. That holds only if the registry is empty when this runs, so that the
// first record lands at position 0.
void CQVProcessDeformation::CreateGaussPointStress()
{
    if (solid_registry.empty())
        trx::FatalError("No .msp file.   \n");
    const bool keep = type_code == 4 && has_flow_process;
    if (numerics->nonlinear_iteration_type != NonlinearIterationType::JFNK)
        saved_solution.assign(SavedSolutionLength(*this), 0.0);
    gauss_stress_registry.reserve(gauss_stress_registry.size() + mesh->elements.size());
    for (const MeshLib::CElem* element : mesh->elements)
    {
        const CSolidProperties* solid = MSPGetForGroup(element->patch_index);
        gauss_stress_registry.push_back(
            new CElementGaussStress(*element, numerics->gauss_points, keep, solid));
    }
}

void CQVProcessDeformation::StoreGaussPointStress()
{
    // Records of inactive elements are skipped and keep the stress stored while their element was
    // last active.
    for (std::size_t i = 0; i < mesh->elements.size(); ++i)
        if (mesh->elements[i]->marked)
            gauss_stress_registry[i]->SwapStress(false);
}

void CQVProcessDeformation::ResetGaussPointStress(bool zero)
{
    for (std::size_t i = 0; i < mesh->elements.size(); ++i)
    {
        if (!mesh->elements[i]->marked)
            continue;
        CElementGaussStress& record = *gauss_stress_registry[i];
        if (zero)
            record.initial_stress = 0.0;
        else
            record.initial_stress = *record.current_stress;
    }
}

void CQVProcessDeformation::WriteGaussPointStress()
{
    const std::string path = StressRestartFileName();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        trx::FatalError("Error: cannot open the stress restart file ", path, " for writing: ",
                        std::strerror(errno), "\n");
    // Time-controlled excavation also writes the switched-off elements. With 5 elements of which 2
    // are inactive, the file gets 5 records then and 3 otherwise.
    const bool every_element = excavation_material_group >= 0;
    const auto written = [&](const MeshLib::CElem* element) {
        return every_element || element->marked;
    };
    // The count precedes the records in the file, so it needs a pass of its own. Both passes must
    // use the same test, or the reader's size check rejects the file.
    FileInt count = 0;
    for (const MeshLib::CElem* element : mesh->elements)
        count += written(element) ? 1 : 0;
    WriteInt(out, count);
    for (std::size_t i = 0; i < mesh->elements.size(); ++i)
    {
        if (!written(mesh->elements[i]))
            continue;
        CElementGaussStress& record = *gauss_stress_registry[i];
        WriteInt(out, static_cast<FileInt>(i));
        // This changes the record in memory as well as the file: after writing, sigma0 of the
        // written elements is the kept stress.
        record.initial_stress = record.kept_stress;
        record.Write(out);
    }
    // Closing flushes the buffered bytes, so a full disk may show up only now; the stream is
    // therefore tested after the close.
    out.close();
    if (!out)
        trx::FatalError("Error: writing the stress restart file ", path, " failed: ",
                        std::strerror(errno), "\n");
}

void CQVProcessDeformation::ReadGaussPointStress()
{
    const std::string path = StressRestartFileName();
    std::error_code error;
    std::ifstream in;
    // The error_code overload reports a missing path without throwing. A directory is not opened
    // either, and both cases end in the message below.
    if (std::filesystem::is_regular_file(path, error))
        in.open(path, std::ios::binary);
    if (!in.is_open())
        trx::FatalError("Error: cannot open the stress restart file ", path, "\n");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0);

    // The whole file is checked before a value enters a record: the count,
    // then each record's element number and the bytes its record takes.
    const std::size_t records =
        std::min(mesh->elements.size(), gauss_stress_registry.size());
    // The limit is the smaller of the mesh and registry sizes, so an accepted number is a valid
    // index into both.
    const auto record_of = [&](FileInt number) -> CElementGaussStress* {
        return number >= 0 && static_cast<std::size_t>(number) < records
                   ? gauss_stress_registry[static_cast<std::size_t>(number)]
                   : nullptr;
    };
    if (size < static_cast<std::streamoff>(sizeof(FileInt)))
        trx::FatalError("Error in ", path, ": the file holds ", size,
                        " bytes, too few for its record count\n");
    const FileInt count = ReadInt(in);
    if (count < 0 || static_cast<std::size_t>(count) > records)
        trx::FatalError("Error in ", path, ": record count ", count,
                        " is not between 0 and the element count ", records, "\n");
    // `needed` is the offset at which the next record starts. With two records of 100 bytes it
    // goes from 4 to 108 to 212, and the file must then hold exactly 212 bytes.
    std::streamoff needed = sizeof(FileInt);
    for (FileInt k = 0; k < count; ++k)
    {
        if (needed + static_cast<std::streamoff>(sizeof(FileInt)) > size)
            trx::FatalError("Error in ", path, ": the file of ", size, " bytes ends before record ",
                            k + 1, " of ", count, "\n");
        // Jumps over the previous record's values without reading them. A file cut off inside
        // those values is caught by the next pass of the loop or by the size comparison after it.
        in.seekg(needed);
        const FileInt number = ReadInt(in);
        const CElementGaussStress* record = record_of(number);
        if (record == nullptr)
            trx::FatalError("Error in ", path, ": element number ", number, " of record ", k + 1,
                            " lies outside the mesh of ", records, " elements\n");
        // The length comes from the record made at set-up, not from the file, so FileBytes must
        // agree with what Read consumes.
        needed += static_cast<std::streamoff>(sizeof(FileInt) + record->FileBytes());
    }
    // Catches surplus bytes at the end as well as a truncated last record.
    if (needed != size)
        trx::FatalError("Error in ", path, ": the ", count, " records need ", needed,
                        " bytes, the file holds ", size, "\n");
    if (!in)
        trx::FatalError("Error: reading the stress restart file ", path, " failed\n");

    // The second pass reads straight on from behind the count. It dereferences record_of without a
    // test, because the first pass has already accepted the same numbers.
    in.seekg(sizeof(FileInt));
    for (FileInt k = 0; k < count; ++k)
    {
        CElementGaussStress& record = *record_of(ReadInt(in));
        record.Read(in);
        record.initial_stress = *record.current_stress;
        if (record.HasWorkingStress())
            record.working_stress = *record.current_stress;
    }
    // By now some records may already hold new values, so a read error cannot be undone and ends
    // the run.
    if (!in)
        trx::FatalError("Error: reading the stress restart file ", path, " failed\n");
}
}  // namespace process
