// Which element contains a point (mesh/element_locator.h): the measure test
// of one element, and the grid of element boxes that finds the first
// element of the mesh that passes it.

#include "mesh/element_locator.h"

#include <algorithm>
#include <cmath>

#include "math/vector3_helpers.h"
#include "mesh/fem_mesh.h"

namespace MeshLib
{
namespace
{
// Relative to the element's measure.
constexpr double kContainsTolerance = 1e-9;
// Element boxes grow by this part of their size: a point the measure test
// takes as inside (within the tolerance above, also a little off the plane
// of a plane element) lies in the box.
constexpr double kBoxMargin = 1e-4;
// Cells of the grid per element, at most.
constexpr double kCellsPerElement = 1.0;

// Triangles of each solid's surface; the tetrahedra they form with a point
// fill the solid exactly when the point lies inside it.
constexpr int kHexSurface[12][3] = {{0, 1, 3}, {3, 1, 2}, {1, 5, 2}, {2, 5, 6},
                                    {2, 6, 3}, {3, 6, 7}, {3, 7, 0}, {0, 7, 4},
                                    {0, 4, 1}, {1, 4, 5}, {4, 7, 5}, {5, 7, 6}};
constexpr int kTetSurface[4][3] = {{1, 3, 2}, {0, 2, 3}, {1, 0, 3}, {1, 2, 0}};
constexpr int kPrismSurface[8][3] = {{0, 1, 2}, {3, 5, 4}, {0, 3, 1}, {1, 3, 4},
                                     {1, 4, 2}, {2, 4, 5}, {2, 5, 0}, {0, 5, 3}};
// The winding differs between triangles: {0, 4, 1} and {1, 2, 4} run round the solid in opposite
// senses, so ConeSum needs volumes without sign.
constexpr int kPyramidSurface[6][3] = {{0, 1, 3}, {1, 2, 3}, {0, 4, 1},
                                       {1, 2, 4}, {2, 4, 3}, {3, 4, 0}};

struct Xyz
{
    double v[3];
};

Xyz CoordsOf(const CNode& n)
{
    return {{n.x, n.y, n.z}};
}

// Adds the tetrahedra that p forms with the surface triangles. In a unit cube the centre gives 12
// times 1/12, the cube's own volume of 1; a point 0.5 above the middle of the top face gives 4/3,
// so an outside point shows as an excess.
template <std::size_t N>
double ConeSum(const CElem& e, const double* p, const int (&surface)[N][3])
{
    double s = 0.0;
    for (const auto& t : surface)
    {
        const Xyz a = CoordsOf(*e.nodes[t[0]]);
        const Xyz b = CoordsOf(*e.nodes[t[1]]);
        const Xyz c = CoordsOf(*e.nodes[t[2]]);
        s += MTetraVolume(a.v, b.v, c.v, p);
    }
    return s;
}

double FanArea(const CElem& e, const double* p, int corners)
{
    double s = 0.0;
    for (int k = 0; k < corners; ++k)
    {
        const Xyz a = CoordsOf(*e.nodes[k]);
        const Xyz b = CoordsOf(*e.nodes[(k + 1) % corners]);
        s += MTriangleArea(a.v, b.v, p);
    }
    return s;
}

// Whether e (with node objects and a positive measure) contains p.
bool Contains(const CElem& e, const double* p)
{
    const double v = e.volume;
    double s = 0.0;
    switch (e.elem_type)
    {
        case MshElemType::LINE:
        {
            const Xyz a = CoordsOf(*e.nodes[0]);
            const Xyz b = CoordsOf(*e.nodes[1]);
            const double l = MCalcDistance(a.v, b.v);
            // Negated so that a length that is not a number is refused along with zero, before the
            // division.
            if (!(l > 0.0))
                return false;
            // The relative detour over p: for a line of length 2 and a point 1 off its middle,
            // (2.83 - 2) / 2 = 0.41. It grows with the square of the offset, so about 2e-5 lengths
            // off the middle still passes.
            return (MCalcDistance(p, b.v) + MCalcDistance(p, a.v) - l) / l < kContainsTolerance;
        }
        case MshElemType::QUAD:
            s = FanArea(e, p, 4);
            break;
        case MshElemType::TRIANGLE:
            s = FanArea(e, p, 3);
            break;
        case MshElemType::HEXAHEDRON:
            s = ConeSum(e, p, kHexSurface);
            break;
        case MshElemType::TETRAHEDRON:
            s = ConeSum(e, p, kTetSurface);
            break;
        case MshElemType::PRISM:
            s = ConeSum(e, p, kPrismSurface);
            break;
        case MshElemType::PYRAMID:
            s = ConeSum(e, p, kPyramidSurface);
            break;
        default:
            return false;
    }
    // Testing v first keeps a zero measure out of the division. Rounding can put the sum on either
    // side of v, hence the absolute value.
    return v > 0.0 && std::fabs(s - v) / v < kContainsTolerance;
}

// The corner box of a searchable element, grown by its margin; false for an
// element the test skips.
bool ElementBox(const CElem& e, double* low, double* high)
{
    // Elements refused here never enter the grid, which lets Find call Contains without testing
    // node pointers again.
    if (PropertiesOf(e.elem_type) == nullptr || !ElementHasCornerNodes(e))
        return false;
    for (int a = 0; a < 3; ++a)
    {
        low[a] = HUGE_VAL;
        high[a] = -HUGE_VAL;
    }
    for (int k = 0; k < e.node_count; ++k)
    {
        const Xyz c = CoordsOf(*e.nodes[k]);
        for (int a = 0; a < 3; ++a)
        {
            low[a] = std::min(low[a], c.v[a]);
            high[a] = std::max(high[a], c.v[a]);
        }
    }
    double size = 0.0;
    for (int a = 0; a < 3; ++a)
        size = std::max(size, high[a] - low[a]);
    // The longest side sets the margin of all axes, so a flat element gets a box with thickness:
    // 10 by 5 by 0 becomes 0.002 thick.
    const double margin = kBoxMargin * size;
    for (int a = 0; a < 3; ++a)
    {
        low[a] -= margin;
        high[a] += margin;
    }
    return true;
}
}  // namespace

bool ElementHasCornerNodes(const CElem& e)
{
    if (e.node_count <= 0 || e.nodes.Size() < static_cast<std::size_t>(e.node_count))
        return false;
    for (int k = 0; k < e.node_count; ++k)
        if (e.nodes[k] == nullptr)
            return false;
    return true;
}

bool ElementContainsPoint(const CElem& e, const double* p)
{
    return PropertiesOf(e.elem_type) != nullptr && ElementHasCornerNodes(e) && Contains(e, p);
}

ElementLocator::ElementLocator(const CFEMesh& mesh) : mesh_(mesh)
{
    const std::size_t count = mesh.elements.size();
    std::vector<double> boxes(6 * count, 0.0);
    std::vector<unsigned char> searched(count, 0);
    double high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int a = 0; a < 3; ++a)
        low_[a] = HUGE_VAL;
    std::size_t searchable = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        double* box = &boxes[6 * i];
        if (!ElementBox(*mesh.elements[i], box, box + 3))
            continue;
        searched[i] = 1;
        ++searchable;
        for (int a = 0; a < 3; ++a)
        {
            low_[a] = std::min(low_[a], box[a]);
            high[a] = std::max(high[a], box[3 + a]);
        }
    }
    // One cell with an empty entry range, so that Find needs no special case and answers -1.
    if (searchable == 0)
    {
        for (int a = 0; a < 3; ++a)
            low_[a] = 0.0;
        start_.assign(2, 0);
        return;
    }
    // Cells of equal edge length h over the axes the elements extend along,
    // about kCellsPerElement of them per element.
    double volume = 1.0;
    int axes = 0;
    for (int a = 0; a < 3; ++a)
        if (high[a] > low_[a])
        {
            volume *= high[a] - low_[a];
            ++axes;
        }
    // The edge that gives each element one cell's volume: 1000 elements in a box of 20 by 10 by 5
    // give h = 1 and 20, 10 and 5 cells.
    const double h =
        axes == 0
            ? 1.0
            : std::pow(volume / (kCellsPerElement * static_cast<double>(searchable)), 1.0 / axes);
    for (int a = 0; a < 3; ++a)
    {
        const double extent = high[a] - low_[a];
        const double n = extent > 0.0 ? std::ceil(extent / h) : 1.0;
        // The upper limit keeps the cast to int in range. The cell size is then taken from the
        // rounded count, so that the cells fill the extent exactly: extent 2.5 with h = 1 gives 3
        // cells of 0.833.
        cells_[a] = static_cast<int>(std::clamp(n, 1.0, 1.0e6));
        cell_[a] = extent > 0.0 ? extent / cells_[a] : 1.0;
    }
    const auto cell_range = [this](const double* box, int* first, int* last)
    {
        for (int a = 0; a < 3; ++a)
        {
            // A box that ends at the grid's upper edge would fall in cell cells_[a], one past the
            // last; the clamp pulls it back.
            first[a] =
                std::clamp(static_cast<int>((box[a] - low_[a]) / cell_[a]), 0, cells_[a] - 1);
            last[a] =
                std::clamp(static_cast<int>((box[3 + a] - low_[a]) / cell_[a]), 0, cells_[a] - 1);
        }
    };
    const std::size_t cells = static_cast<std::size_t>(cells_[0]) *
                              static_cast<std::size_t>(cells_[1]) *
                              static_cast<std::size_t>(cells_[2]);
    start_.assign(cells + 1, 0);
    // Numbers cells with the first axis running fastest. Find must compute the same number, or it
    // looks in the wrong cell.
    const auto for_cells = [&](std::size_t i, auto visit)
    {
        int first[3], last[3];
        cell_range(&boxes[6 * i], first, last);
        for (int k = first[2]; k <= last[2]; ++k)
            for (int j = first[1]; j <= last[1]; ++j)
                for (int c = first[0]; c <= last[0]; ++c)
                    visit((static_cast<std::size_t>(k) * static_cast<std::size_t>(cells_[1]) +
                           static_cast<std::size_t>(j)) *
                              static_cast<std::size_t>(cells_[0]) +
                          static_cast<std::size_t>(c));
    };
    // Counts go one place up, so that the running sum turns them into range starts: counts 2, 0, 3
    // are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
    for (std::size_t i = 0; i < count; ++i)
        if (searched[i])
            for_cells(i, [&](std::size_t cell) { ++start_[cell + 1]; });
    for (std::size_t c = 0; c < cells; ++c)
        start_[c + 1] += start_[c];
    entries_.resize(start_[cells]);
    // Write positions per cell, a copy because start_ must stay as it is for Find. Filling in list
    // order keeps the entries of each cell ascending.
    std::vector<std::uint32_t> next(start_.begin(), start_.end() - 1);
    for (std::size_t i = 0; i < count; ++i)
        if (searched[i])
            for_cells(i, [&](std::size_t cell) { entries_[next[cell]++] = static_cast<int>(i); });
}

long ElementLocator::Find(const double* p) const
{
    std::size_t cell = 0;
    for (int a = 2; a >= 0; --a)
    {
        const double offset = (p[a] - low_[a]) / cell_[a];
        // The negated test also turns away coordinates that are not numbers. An offset equal to
        // the cell count is the grid's upper edge and belongs to the last cell, hence the minimum
        // below.
        if (!(offset >= 0.0) || offset > cells_[a])
            return -1;
        const int index = std::min(static_cast<int>(offset), cells_[a] - 1);
        cell = cell * static_cast<std::size_t>(cells_[a]) + static_cast<std::size_t>(index);
    }
    // Entries ascend, so for a point on a face shared by several elements the lowest list position
    // wins.
    for (std::uint32_t k = start_[cell]; k < start_[cell + 1]; ++k)
    {
        const int element = entries_[k];
        if (Contains(*mesh_.elements[static_cast<std::size_t>(element)], p))
            return element;
    }
    return -1;
}
}  // namespace MeshLib
