// The velocity file of the PURERWPT mode and the FDM grid of the tracker:
// a regular grid over the box of the geometry points, of the size of the
// first element, whose cells name the element whose centre lies in them.

#include <algorithm>
#include <cmath>

#include "base/fatal_error.h"
#include "base/model_paths.h"
#include "geo/gl_geo_point.h"
#include "mesh/fem_mesh.h"
#include "particles/fluid_momentum.h"
#include "particles/random_walk.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
// Cell sizes and axis extents at or below this count as none.
constexpr double kNoExtent = 1e-12;
// A grid of more cells than this is refused (its cells would not fit).
constexpr double kMostCells = 1e8;
}  // namespace

void RandomWalk::ReadNodalVelocityFile(const std::string& base_name)
{
    CQVProcess* momentum = PCSFindByTypeName("FLUID_MOMENTUM");
    if (momentum == nullptr)
        trx::FatalError(
            "Error: $TIM_TYPE PURERWPT of the RANDOM_WALK process reads the nodal "
            "velocities of ",
            base_name, ".vel into the FLUID_MOMENTUM process; ", PCSModelProcessesText(), "\n");
    mesh = GetRWPTFlowMesh();
    ReadNodalVelocities(base_name, *mesh, *momentum, true);
}

void RandomWalk::BuildFDMIndex()
{
    fdmCellCount = -1;
    fdmCells.clear();
    // The flow mesh of the particles (the mesh of the step and the output).
    CFEMesh* grid_mesh = FlowProcessMesh();
    if (grid_mesh == nullptr || grid_mesh->elements.empty())
        trx::FatalError(
            "Error: the FDM grid of the particle tracker ($NUM_TYPE ... FDM of the "
            "RANDOM_WALK process) lies over the mesh of a RICHARDS_FLOW, LIQUID_FLOW "
            "or GROUNDWATER_FLOW process; ",
            PCSModelProcessesText(), "\n");
    GEOCalcPointMinMax();
    const double* box = rwpt_domain_box;
    if (box[1] < box[0])
        trx::FatalError("Error: the FDM grid of the particle tracker spans the points of ",
                        model_base_name, ".gli, which holds none\n");
    lengthX = box[1] - box[0];
    lengthY = box[3] - box[2];
    lengthZ = box[5] - box[4];
    // The cell: the extents of the first element's first four nodes.
    const MeshLib::CElem& first = *grid_mesh->elements.front();
    double low[3] = {1e12, 1e12, 1e12};
    double high[3] = {-1e12, -1e12, -1e12};
    for (int k = 0; k < std::min(4, first.node_count); ++k)
    {
        const MeshLib::CNode& n =
            *grid_mesh->nodes[static_cast<std::size_t>(first.node_indices[k])];
        const double c[3] = {n.x, n.y, n.z};
        for (int a = 0; a < 3; ++a)
        {
            low[a] = std::min(low[a], c[a]);
            high[a] = std::max(high[a], c[a]);
        }
    }
    dx = std::max(high[0] - low[0], kNoExtent);
    dy = std::max(high[1] - low[1], kNoExtent);
    dz = std::max(high[2] - low[2], kNoExtent);
    const double counts[3] = {std::floor(lengthX / dx) + 1.0, std::floor(lengthY / dy) + 1.0,
                              std::floor(lengthZ / dz) + 1.0};
    if (counts[0] * counts[1] * counts[2] > kMostCells)
        trx::FatalError("Error: the FDM grid of the particle tracker would hold ",
                        counts[0] * counts[1] * counts[2], " cells (the box of ", model_base_name,
                        ".gli in cells of the first element's size); at most ", kMostCells,
                        " are made\n");
    nx = static_cast<int>(counts[0]);
    ny = static_cast<int>(counts[1]);
    nz = static_cast<int>(counts[2]);
    fdmCells.resize(static_cast<std::size_t>(nx) * ny * nz);
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                fdmCells[static_cast<std::size_t>(i + (j + k * ny) * nx)] = {i, j, k,
                                                                             kNoCellElement};
    // One pass over the elements: a cell keeps the first element whose
    // centre lies in it.
    const double sizes[3] = {dx, dy, dz};
    const int cells[3] = {nx, ny, nz};
    for (std::size_t e = 0; e < grid_mesh->elements.size(); ++e)
    {
        const double* g = grid_mesh->elements[e]->gravity_centre;
        int index[3];
        bool inside = true;
        for (int a = 0; a < 3 && inside; ++a)
        {
            const double c = std::floor((g[a] - box[2 * a]) / sizes[a]);
            inside = c >= 0.0 && c < cells[a];
            index[a] = inside ? static_cast<int>(c) : 0;
        }
        if (!inside)
            continue;
        FDMCell& cell =
            fdmCells[static_cast<std::size_t>(index[0] + (index[1] + index[2] * ny) * nx)];
        if (cell.element == kNoCellElement)
            cell.element = static_cast<int>(e);
    }
    fdmCellCount = static_cast<int>(fdmCells.size()) - 1;
}

int RandomWalk::FDMCellIndex(int useNeighbourSearch, const Particle& p)
{
    if (useNeighbourSearch != 0)
    {
        Particle copy = p;
        return SearchElementFromNeighbours(copy);
    }
    const double c[3] = {p.x, p.y, p.z};
    const double sizes[3] = {dx, dy, dz};
    const double* box = rwpt_domain_box;
    int index[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a)
    {
        if (box[2 * a + 1] - box[2 * a] <= kNoExtent)
            continue;
        if (c[a] > box[2 * a + 1] || c[a] < box[2 * a])
            return kLeftDomain;
        index[a] = static_cast<int>(std::floor((c[a] - box[2 * a]) / sizes[a]));
    }
    const long cell = index[0] + (index[1] + static_cast<long>(index[2]) * ny) * nx;
    if (cell < 0 || static_cast<std::size_t>(cell) >= fdmCells.size())
        return kLeftDomain;
    return fdmCells[static_cast<std::size_t>(cell)].element;
}
