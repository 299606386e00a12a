#pragma once
// Per-step transient conditions (CQVProcess::UpdateTransientConditions,
// declared in process/process.h; the coupling loop calls it for every process
// at the start of every time step):
//  - the first PRECIPITATION source term of the process's type loads the node
//    file valid at current_time; on a three-dimensional mesh the surface state
//    is then sampled at the cell centres of the term's raster into two ESRI
//    ASCII grids, <name>.flx.asc (normal flux x 1000) and <name>.pri.asc (the
//    first primary variable);
//  - the Dirichlet records of every polyline condition with point functions
//    (one group per entry of bc_function_group_starts) get the point values
//    times their function factors at current_time, interpolated along the
//    polyline (beyond the first and last point: the end value).
//
// Errors (exit code 1): a raster header whose ncols or nrows is not a whole
// number from 1 on or whose cellsize is not above 0, a grid file that cannot
// be written ("Failure to open file: <name>"), a process without the node
// variables the grids need, a point-function condition none of whose points
// lies on its polyline.

#include <array>
#include <string>

class CQVProcess;

// ncols, nrows, xllcorner, yllcorner, cellsize, NODATA_value.
using RasterHeader = std::array<double, 6>;

// <name> of the grids of a loaded node file: the file's path below
// model_directory without its last two extensions (a "." that begins the file
// name is not one), made a file-name word and put into model_directory, so
// that the grids stay in the model's directory.
std::string PrecipitationGridName(const std::string& node_file_path);

// Writes <grid_name>.flx.asc and <grid_name>.pri.asc of `process` (its mesh
// with face normals oriented, the new level of its first primary variable and
// VELOCITY_X1, _Y1, _Z1) over the raster of `header`; `raster_file` names the
// raster's source in messages.
void WritePrecipitationGrids(const CQVProcess& process, const RasterHeader& header,
                             const std::string& grid_name, const std::string& raster_file);
