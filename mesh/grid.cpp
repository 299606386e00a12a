#include "mesh/grid.h"

#include <algorithm>
#include <utility>

namespace GEOLIB
{
namespace grid_detail
{
namespace
{
// An extent below this counts as none.
constexpr double kZeroExtent = DBL_EPSILON;
// Grids with more cells than this (per point, plus a few) are refused in
// favour of the balanced counts below.
constexpr double kMaxCellsPerPoint = 4.0;
constexpr double kMinCellLimit = 64.0;

bool IsZero(double extent)
{
    return !(std::fabs(extent) >= kZeroExtent);
}

// Counts with cells of one edge length h in every direction the points
// extend in, chosen so that the grid has about n / points_per_cell cells.
// A direction whose extent is shorter than h gets one cell, and h is chosen
// again over the remaining directions.
std::array<std::uint32_t, 3> BalancedCounts(double target_cells, const double extent[3])
{
    std::array<std::size_t, 3> axes{};
    std::size_t k = 0;
    for (std::size_t i = 0; i < 3; ++i)
        if (!IsZero(extent[i]) && std::isfinite(extent[i]))
            axes[k++] = i;
    // Longest extent first (at most three axes).
    for (std::size_t a = 0; a < k; ++a)
        for (std::size_t b = a + 1; b < k; ++b)
            if (extent[axes[b]] > extent[axes[a]])
                std::swap(axes[a], axes[b]);

    std::array<std::uint32_t, 3> counts{{1, 1, 1}};
    for (; k > 0; --k)
    {
        double volume = 1.0;
        for (std::size_t a = 0; a < k; ++a)
            volume *= extent[axes[a]];
        const double h = std::pow(volume / target_cells, 1.0 / static_cast<double>(k));
        if (!(extent[axes[k - 1]] >= h))
            continue;
        for (std::size_t a = 0; a < k; ++a)
            counts[axes[a]] =
                static_cast<std::uint32_t>(std::max(1.0, std::ceil(extent[axes[a]] / h)));
        break;
    }
    return counts;
}
}  // namespace

double EnlargedMax(double max, double min)
{
    double m = max + std::fabs(max) * 1e-6;
    if (std::fabs(m) < DBL_EPSILON)
        m = (m - min) * 1.000001;
    return m;
}

std::array<std::uint32_t, 3> CellCounts(std::size_t n, std::size_t points_per_cell,
                                        const double extent[3])
{
    const double dn = static_cast<double>(n);
    const double a = static_cast<double>(std::max<std::size_t>(points_per_cell, 1));
    const double dx = extent[0];
    const double dy = extent[1];
    const double dz = extent[2];
    const bool zx = IsZero(dx);
    const bool zy = IsZero(dy);
    const bool zz = IsZero(dz);

    double c[3] = {1.0, 1.0, 1.0};
    if (zy && zz)
        c[0] = std::ceil(dn / a);
    else if (zx && zz)
        c[1] = std::ceil(dn / a);
    else if (zx && zy)
        c[2] = std::ceil(dn / a);
    else if (zy)
    {
        c[0] = std::ceil(std::sqrt(dn * dx / (a * dz)));
        c[2] = std::ceil(c[0] * dz / dx);
    }
    else if (zz)
    {
        c[0] = std::ceil(std::sqrt(dn * dx / (a * dy)));
        c[1] = std::ceil(c[0] * dy / dx);
    }
    else
    {
        c[0] = std::ceil(std::cbrt(dn * dx * dx / (a * dy * dz)));
        c[1] = std::ceil(c[0] * dy / dx);
        c[2] = std::ceil(c[0] * dz / dx);
    }

    // The counts above break down for a plane x = const (a zero dx divides),
    // and grow without bound when a direction's extent is tiny but not zero
    // (a constant coordinate far from 0 keeps an extent of about 1e-6 of
    // itself). Such grids get balanced counts instead.
    const double limit =
        std::min(std::max(kMaxCellsPerPoint * dn, kMinCellLimit), static_cast<double>(UINT32_MAX));
    bool usable = true;
    for (const double v : c)
        usable = usable && std::isfinite(v) && v >= 1.0 && v <= limit;
    if (usable && c[0] * c[1] * c[2] <= limit)
        return {static_cast<std::uint32_t>(c[0]), static_cast<std::uint32_t>(c[1]),
                static_cast<std::uint32_t>(c[2])};
    return BalancedCounts(std::max(1.0, dn / a), extent);
}
}  // namespace grid_detail
}  // namespace GEOLIB
