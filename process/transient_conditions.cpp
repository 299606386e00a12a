// Per-step transient conditions: the precipitation node files with their ESRI
// grids, and the Dirichlet values of polyline conditions with point functions
// (see process/transient_conditions.h).

#include "process/transient_conditions.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "base/model_paths.h"
#include "base/result_file.h"
#include "base/run_warnings.h"
#include "base/text_tools.h"
#include "control/functions.h"
#include "control/time_discretization.h"
#include "geo/gl_polyline.h"
#include "geo/polyline.h"
#include "math/piecewise_linear_interpolation.h"
#include "math/vector3_helpers.h"
#include "mesh/fem_mesh.h"
#include "process/boundary_condition.h"
#include "process/condition_placement.h"
#include "process/process.h"
#include "process/source_term.h"

namespace
{
// Serves two cases in UpdatePointFunctionGroup: fatal for a name that has no function, a warning
// for an empty name.
constexpr const char* kNoFunction = "Warning in CBoundaryConditionsGroup - no FCT data\n";
// A point lies in a face when the part areas around it add up to the face's
// area within this.
constexpr double kInsideTolerance = 1e-8;
// The flux grid holds the normal flux times this.
constexpr double kFluxScale = 1000.0;
// The largest number of raster columns or rows.
constexpr double kMaxRasterCells = 2147483647.0;

// Positions in a RasterHeader, in the order in which WriteRasterHeader writes the lines. The enum
// is unscoped so that its values can index the header directly.
enum RasterEntry
{
    kColumns,
    kRows,
    kXLower,
    kYLower,
    kCellSize,
    kNoData
};

// The values of one grid cell.
struct CellValues
{
    double flux;
    double primary;
};

// Only the first precipitation term of the process's type is used; further ones are ignored. Null
// means that the process has no precipitation.
CSourceTerm* PrecipitationTermOf(const CQVProcess& process)
{
    for (CSourceTerm* st : st_registry)
        if (st->getDisType() == DistributionType::PRECIPITATION &&
            st->getType() == process.getType())
            return st;
    return nullptr;
}

long RasterCount(const RasterHeader& header, RasterEntry entry, const char* keyword,
                 const std::string& raster_file)
{
    // The header holds doubles, so a count is cut to its whole part: 100.7 becomes 100, and 0.9
    // becomes 0 and is refused. The negated range test refuses NaN too, and its upper end keeps
    // the cast within a 32-bit long.
    const double v = std::trunc(header[entry]);
    if (!(v >= 1.0 && v <= kMaxRasterCells))
        trx::FatalError("Error in the precipitation raster of ", raster_file, ": ", keyword, " ",
                        header[entry], " is not a whole number from 1 on\n");
    return static_cast<long>(v);
}

// Cell index along one axis, clamped to 0 .. count - 1.
long ClampedCell(double position, long count)
{
    // Clamped while still a double, because casting a value outside the range of long would be
    // undefined.
    return static_cast<long>(std::clamp(std::floor(position), 0.0, static_cast<double>(count - 1)));
}

// The cells of the raster that lie in marked triangle faces, with the face's
// values interpolated at each cell centre (a later face replaces an earlier
// one), keyed by row * ncols + column.
std::map<long, CellValues> SampleSurface(const CQVProcess& process, const RasterHeader& header,
                                         long ncols, long nrows)
{
    const char* where = "UpdateTransientConditions";
    // The primary variable is read from the slot after the one found by name, while the velocities
    // below are read from exactly the slots found.
    const int primary =
        process.RequireNodeValueSlot(process.primary_variable_names[0], false, where) + 1;
    const int velocity[3] = {process.RequireNodeValueSlot("VELOCITY_X1", false, where),
                             process.RequireNodeValueSlot("VELOCITY_Y1", false, where),
                             process.RequireNodeValueSlot("VELOCITY_Z1", false, where)};
    const double x0 = header[kXLower], y0 = header[kYLower], size = header[kCellSize];

    std::map<long, CellValues> cells;
    for (const MeshLib::CElem* face : process.mesh->faces)
    {
        // Only marked triangles are sampled, since the interpolation below works with three corner
        // weights. The tensor is needed for the face normal.
        if (!face->marked || face->elem_type != MshElemType::TRIANGLE ||
            face->TransformTensor() == nullptr || face->nodes.Size() < 3)
            continue;
        double corner[3][3];
        for (int k = 0; k < 3; ++k)
        {
            corner[k][0] = face->nodes[k]->x;
            corner[k][1] = face->nodes[k]->y;
            // The height is dropped, so all areas below are those of the triangle's projection
            // onto the horizontal plane, which is what the raster covers.
            corner[k][2] = 0.0;
        }
        // The corners attaining xmin, xmax, ymin, ymax (the first of equals).
        int extreme[4] = {0, 0, 0, 0};
        // Corner indices are kept instead of the bare limits because a cell centre outside these
        // limits is later moved onto the corner itself.
        for (int k = 1; k < 3; ++k)
        {
            if (corner[k][0] < corner[extreme[0]][0])
                extreme[0] = k;
            if (corner[k][0] > corner[extreme[1]][0])
                extreme[1] = k;
            if (corner[k][1] < corner[extreme[2]][1])
                extreme[2] = k;
            if (corner[k][1] > corner[extreme[3]][1])
                extreme[3] = k;
        }
        const double xmin = corner[extreme[0]][0], xmax = corner[extreme[1]][0];
        const double ymin = corner[extreme[2]][1], ymax = corner[extreme[3]][1];
        const long c0 = ClampedCell((xmin - x0) / size, ncols);
        const long c1 = ClampedCell((xmax - x0) / size, ncols);
        // Rows count from the top while y grows upwards, so the index is turned round and ymax
        // gives the first row. With 10 rows, y0 = 0 and size 10, a face from y = 12 to y = 35
        // covers rows 6 to 8.
        const long r0 = ClampedCell(static_cast<double>(nrows - 1) - std::floor((ymax - y0) / size),
                                    nrows);
        const long r1 = ClampedCell(static_cast<double>(nrows - 1) - std::floor((ymin - y0) / size),
                                    nrows);

        const double area = MTriangleArea(corner[0], corner[1], corner[2]);
        const Math_Group::Matrix& t = *face->TransformTensor();
        // The third column of the face's transformation tensor is taken as its normal.
        const double normal[3] = {t(0, 2), t(1, 2), t(2, 2)};
        for (long c = c0; c <= c1; ++c)
            for (long r = r0; r <= r1; ++r)
            {
                // The centre of the cell, with the row turned back into a height: row 6 of 10 with
                // size 10 and y0 = 0 gives (4 - 0.5) * 10 = 35.
                double p[3] = {x0 + (static_cast<double>(c) + 0.5) * size,
                               y0 + (static_cast<double>(nrows - r) - 0.5) * size, 0.0};
                // A centre beyond the face's bounding box is moved onto the corner that attains
                // the limit it passed. Without this, a triangle that is small or lies between cell
                // centres would leave no value in the grid. Both coordinates are replaced, and a
                // corner lies within all four limits, so at most one of the tests below moves the
                // point.
                const auto move_to = [&p, &corner](int k)
                {
                    p[0] = corner[k][0];
                    p[1] = corner[k][1];
                };
                if (p[0] < xmin)
                    move_to(extreme[0]);
                if (p[0] > xmax)
                    move_to(extreme[1]);
                if (p[1] < ymin)
                    move_to(extreme[2]);
                if (p[1] > ymax)
                    move_to(extreme[3]);
                // Each part is the triangle opposite its corner, so part[k] / area is the weight
                // of corner k. For a point moved onto corner 0 the parts are the whole area, 0 and
                // 0, and that corner's value is taken unchanged.
                const double part[3] = {MTriangleArea(p, corner[1], corner[2]),
                                        MTriangleArea(p, corner[2], corner[0]),
                                        MTriangleArea(p, corner[0], corner[1])};
                // For a point outside the face the parts add up to more than its area. The negated
                // comparison also skips the cell when an area is NaN.
                if (!(std::fabs(area - part[0] - part[1] - part[2]) < kInsideTolerance))
                    continue;
                double value = 0.0;
                double v[3] = {0.0, 0.0, 0.0};
                for (int k = 0; k < 3; ++k)
                {
                    const long node = face->node_indices[k];
                    const double w = part[k] / area;
                    value += w * process.NodeValueAt(node, primary);
                    for (int i = 0; i < 3; ++i)
                        v[i] += w * process.NodeValueAt(node, velocity[i]);
                }
                // The projection of the interpolated velocity on the normal; its sign follows the
                // direction of the face normal, which UpdateTransientConditions has oriented
                // beforehand.
                const double flux =
                    (v[0] * normal[0] + v[1] * normal[1] + v[2] * normal[2]) * kFluxScale;
                cells[r * ncols + c] = {flux, value};
            }
    }
    return cells;
}

trx::ResultFile OpenGrid(const std::string& path)
{
    trx::ResultFile out(path, std::ios::out | std::ios::trunc);
    if (!out)
        trx::FatalError("Failure to open file: ", path, "\n");
    return out;
}

// The cell size as the grid header writes it: whole sizes as integers; a
// fractional size keeps its digits (truncated it would read back as 0 or as
// another raster).
std::string CellSizeText(double size)
{
    // Formatted apart from the header's stream, which is set to one decimal and would round a size
    // of 0.25. So 25.0 is written as 25 and 0.25 keeps both decimals.
    if (size == std::floor(size))
        return std::to_string(static_cast<long>(size));
    std::ostringstream text;
    text << std::setprecision(15) << size;
    return text.str();
}

// Leaves fixed notation with one decimal set on the stream, so the caller has to choose its own
// precision again before writing values.
void WriteRasterHeader(std::ostream& out, const RasterHeader& h)
{
    out << "ncols" << std::setw(19) << static_cast<long>(h[kColumns]) << "\n"
        << "nrows" << std::setw(19) << static_cast<long>(h[kRows]) << "\n"
        << std::fixed << std::setprecision(1) << "xllcorner" << std::setw(15) << h[kXLower]
        << "\n"
        << "yllcorner" << std::setw(15) << h[kYLower] << "\n"
        << "cellsize" << std::setw(16) << CellSizeText(h[kCellSize]) << "\n"
        << "NODATA_value" << std::setw(11) << static_cast<long>(h[kNoData]) << "\n";
}

// The polyline condition of one group of bc_function_group_starts: its
// records from `start` to `end` get the interpolated point values.
void UpdatePointFunctionGroup(CQVProcess& process, std::size_t start, std::size_t end)
{
    // The first record of the group supplies the condition for all of it. If its geometry is not a
    // polyline, the node values stay as they are.
    CBoundaryCondition* bc = process.bc_node_sources[start];
    const auto* polyline = dynamic_cast<const GEOLIB::Polyline*>(bc->getGeometryObject());
    if (polyline == nullptr)
        return;
    std::vector<double> distances;
    {
        // The block limits the override to the distance query. The search length is the named
        // polyline's epsilon, or the mesh's own minimum edge length when no such polyline is
        // found.
        const CGLPolyline* old_polyline = GEOFindPolylineByName(bc->geometry_name);
        const MinEdgeLengthOverride eps(*process.mesh, old_polyline != nullptr
                                                           ? old_polyline->epsilon
                                                           : process.mesh->min_edge_length);
        process.mesh->GetPolylineNodeDistances(*polyline, distances);
    }

    // Function factor of each point found, at current_time; a name without a
    // function keeps the factor and validity of the point before.
    int valid = 0;
    double factor = 0.0;
    const auto scale = [&](std::size_t k)
    {
        // A point beyond the end of the name list is treated like one with an empty name.
        const std::string name =
            k < bc->point_function_names.size() ? bc->point_function_names[k] : std::string();
        if (const CFunction* function = FCTGet(name))
            factor = function->GetValue(current_time, valid);
        else if (!name.empty())
            trx::FatalError(kNoFunction);
        else
            trx::Warning(kNoFunction);
        // If the function gave no valid value, the point value is used unscaled.
        return valid != 0 ? factor : 1.0;
    };
    std::vector<double> supports;
    std::vector<double> support_values;
    LinearSupportsAlongPolyline(*polyline, bc->linear_point_ids, bc->linear_point_values, supports,
                                support_values, scale);
    if (supports.empty())
        NoLinearPointOnPolyline(bc->geometry_name);
    std::vector<double> values;
    MathLib::PiecewiseLinearInterpolation(supports, support_values, distances, values);
    // The values follow the order of the distances, so the group's records must be stored in that
    // same node order. The second bound keeps surplus nodes from writing into the records of the
    // next group.
    for (std::size_t k = 0; k < values.size() && start + k < end; ++k)
        process.bc_node_records[start + k]->node_value = values[k];
}
}  // namespace

std::string PrecipitationGridName(const std::string& node_file_path)
{
    std::string word = node_file_path;
    // The directory is removed here because it is put in front again at the end; otherwise the
    // result would contain it twice.
    if (!model_directory.empty() && word.compare(0, model_directory.size(), model_directory) == 0)
        word.erase(0, model_directory.size());
    const std::size_t separator = word.find_last_of("/\\");
    const std::size_t name_start = separator == std::string::npos ? 0 : separator + 1;
    // Cuts up to two extensions, so rain.2.asc becomes rain. Dots in directory names do not count,
    // and a dot that begins the file name is kept, so the name never becomes empty.
    for (int cut = 0; cut < 2; ++cut)
    {
        const std::size_t dot = word.rfind('.');
        if (dot == std::string::npos || dot <= name_start)
            break;
        word.erase(dot);
    }
    return model_directory + FileNameWord(word);
}

void WritePrecipitationGrids(const CQVProcess& process, const RasterHeader& header,
                             const std::string& grid_name, const std::string& raster_file)
{
    // The header is checked before the grids are opened, so a bad raster does not truncate grids
    // written earlier. The cell size is a divisor in the sampling and must be above 0.
    const long ncols = RasterCount(header, kColumns, "ncols", raster_file);
    const long nrows = RasterCount(header, kRows, "nrows", raster_file);
    if (!(header[kCellSize] > 0.0))
        trx::FatalError("Error in the precipitation raster of ", raster_file, ": cellsize ",
                        header[kCellSize], " is not above 0\n");
    trx::ResultFile flux_grid = OpenGrid(grid_name + ".flx.asc");
    trx::ResultFile primary_grid = OpenGrid(grid_name + ".pri.asc");
    const std::map<long, CellValues> cells = SampleSurface(process, header, ncols, nrows);

    WriteRasterHeader(flux_grid, header);
    WriteRasterHeader(primary_grid, header);
    // Set after the headers, which leave one decimal behind. The width is given anew for each
    // value because a stream drops it after one output.
    flux_grid << std::fixed << std::setprecision(4);
    primary_grid << std::fixed << std::setprecision(2);
    const double no_data = header[kNoData];
    // The map is sorted by row * ncols + column, the order in which the loops visit the cells. One
    // iterator moving along is therefore enough, and no cell has to be looked up.
    auto cell = cells.begin();
    for (long r = 0; r < nrows; ++r)
    {
        for (long c = 0; c < ncols; ++c)
        {
            const bool sampled = cell != cells.end() && cell->first == r * ncols + c;
            flux_grid << " " << std::setw(9) << (sampled ? cell->second.flux : no_data);
            primary_grid << std::setw(11) << (sampled ? cell->second.primary : no_data);
            if (sampled)
                ++cell;
        }
        flux_grid << "\n";
        primary_grid << "\n";
    }
}

void CQVProcess::UpdateTransientConditions()
{
    if (CSourceTerm* st = PrecipitationTermOf(*this); st != nullptr && mesh != nullptr)
    {
        // The tens digit of the coordinate system gives the dimension, so 30 to 39 count as
        // three-dimensional.
        const bool three_dimensional = mesh->coordinate_system / 10 == 3;
        // Orientation is done once per mesh, and the flag is set for other dimensions too. It has
        // to come before the grids are written, since the sign of the flux depends on the normals.
        if (!mesh->face_normals_oriented)
        {
            if (three_dimensional)
                mesh->OrientFaceNormals();
            mesh->face_normals_oriented = true;
        }
        // The node file is read in every dimension; only the grids need a three-dimensional mesh
        // and a raster header.
        const std::string node_file = st->ReadNodeFileForTime(current_time);
        if (three_dimensional && st->precipitation_header != nullptr)
            WritePrecipitationGrids(*this, *st->precipitation_header,
                                    PrecipitationGridName(node_file), st->file_name);
    }

    // Records and sources are indexed in parallel, so the shorter of the two limits the groups.
    const std::size_t record_count = std::min(bc_node_records.size(), bc_node_sources.size());
    for (std::size_t g = 0; g < bc_function_group_starts.size(); ++g)
    {
        const auto start = static_cast<std::size_t>(bc_function_group_starts[g]);
        // A group ends where the next one starts, and the last one at the record count: starts 0,
        // 5 and 9 with 12 records give 0 to 4, 5 to 8 and 9 to 11.
        const std::size_t end =
            g + 1 < bc_function_group_starts.size()
                ? std::min(static_cast<std::size_t>(bc_function_group_starts[g + 1]), record_count)
                : record_count;
        // An empty group, or one starting past the records, is skipped, because
        // UpdatePointFunctionGroup reads the source at its start without a check.
        if (start < end && mesh != nullptr)
            UpdatePointFunctionGroup(*this, start, end);
    }
}
