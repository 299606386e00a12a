/*
 * Keeps a vector of points without doubles and a map from each point handed in to the position of
 * the one kept. The constructor merges its points in bulk by sorting, linking neighbours and
 * sorting back; later points are compared one by one with those present. Both ways delete the
 * doubles, so a caller must go on with positions, not with the pointers it handed over.
 */
#include "geo/point_vec.h"

#include <algorithm>
#include <iostream>
#include <numeric>

#include "base/fatal_error.h"
#include "base/run_warnings.h"
#include "geo/geometric_helpers.h"
#include "geo/point_quicksort.h"

namespace GEOLIB
{
namespace
{
// Each coordinate differs by less than eps; equal coordinates always count,
// so that the points of a geometry whose box has no extent still merge.
bool AreNear(const Point& a, const Point& b, double eps)
{
    for (std::size_t k = 0; k < 3; ++k)
    {
        const double d = a[k] - b[k];
        if (!(std::abs(d) < eps || d == 0.0))
            return false;
    }
    return true;
}
}  // namespace

PointVec::PointVec(const std::string& name, std::unique_ptr<std::vector<Point*>> points,
                   std::unique_ptr<NameIdMap> name_id_map, PointType type, double rel_eps)
    : TemplateVec<Point>(name, std::move(points), std::move(name_id_map)), type_(type)
{
    for (const Point* p : *data_vec_)
        aabb_.update(*p);
    // The box must be complete before this: a box of 3 by 4 by 0 has the diagonal 5, and a rel_eps
    // of 0.001 then gives an eps of 0.005.
    const double eps =
        std::sqrt(MathLib::squaredDistance(aabb_.getMinPoint(), aabb_.getMaxPoint())) * rel_eps;

    const std::size_t n = data_vec_->size();
    removeDoublePoints(*data_vec_, id_map_, eps);
    const std::size_t m = data_vec_->size();
    if (m != n)
        trx::WarningToStderr("WARNING: there are ", n - m, " double points\n");
}

void PointVec::removeDoublePoints(std::vector<Point*>& pnts, std::vector<std::size_t>& id_map,
                                  double eps)
{
    const std::size_t n = pnts.size();
    id_map.resize(n);
    std::iota(id_map.begin(), id_map.end(), std::size_t{0});
    if (n < 2)
        return;

    std::vector<std::size_t> perm(n);
    std::iota(perm.begin(), perm.end(), std::size_t{0});
    // From here on perm[j] is the input position of the point at pnts[j].
    quicksortWithPermutation(pnts, 0, n, perm);

    // Inside every run of near neighbours the smallest input position comes
    // first; the points themselves stay where they are.
    for (std::size_t beg = 0; beg < n;)
    {
        std::size_t end = beg + 1;
        while (end < n && AreNear(*pnts[end - 1], *pnts[end], eps))
            ++end;
        // This pairs the first point of the run in sorted order with the smallest input position,
        // so no point is ever linked to a later one.
        if (end - beg > 1)
            std::sort(perm.begin() + static_cast<std::ptrdiff_t>(beg),
                      perm.begin() + static_cast<std::ptrdiff_t>(end));
        beg = end;
    }
    // Going left to right hands the first member's position down the whole run. Input A A B gives
    // the map 0 0 2 here, and 0 0 1 after the renumbering at the end.
    for (std::size_t j = 0; j + 1 < n; ++j)
        if (AreNear(*pnts[j], *pnts[j + 1], eps))
            id_map[perm[j + 1]] = id_map[perm[j]];

    // Back to input order; every run's survivor is at its first member's place.
    quicksortWithPermutation(perm, 0, n, pnts);

    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (id_map[i] < i)
            delete pnts[i];
        else
            pnts[kept++] = pnts[i];
    }
    pnts.resize(kept);

    std::size_t next = 0;
    // A double's survivor has a smaller index and so already holds its final position when the
    // double is reached.
    for (std::size_t i = 0; i < n; ++i)
        id_map[i] = id_map[i] == i ? next++ : id_map[id_map[i]];
}

std::size_t PointVec::insertUniquePoint(Point* pnt)
{
    // Holds the point until the vector has it, so the early return for an equal point deletes it.
    std::unique_ptr<Point> owned(pnt);
    const std::size_t n = data_vec_->size();
    for (std::size_t k = 0; k < n; ++k)
    {
        const Point& q = *(*data_vec_)[k];
        if (std::abs(q[0] - (*pnt)[0]) < DBL_EPSILON && std::abs(q[1] - (*pnt)[1]) < DBL_EPSILON &&
            std::abs(q[2] - (*pnt)[2]) < DBL_EPSILON)
            return k;
    }
    data_vec_->push_back(pnt);
    owned.release();
    aabb_.update(*pnt);
    // Only the n older points are compared; the distance of the new point to itself would make the
    // minimum 0.
    for (std::size_t k = 0; k < n; ++k)
        sqr_shortest_dist_ =
            std::min(sqr_shortest_dist_, MathLib::squaredDistance(*(*data_vec_)[k], *pnt));
    return n;
}

std::size_t PointVec::push_back(Point* pnt)
{
    const std::size_t pos = insertUniquePoint(pnt);
    id_map_.push_back(pos);
    return pos;
}

void PointVec::push_back(Point* pnt, const std::string* name)
{
    if (name == nullptr || name->empty())
    {
        push_back(pnt);
        return;
    }
    if (name_id_map_ && name_id_map_->count(*name) != 0)
    {
        delete pnt;
        trx::FatalErrorToStderr("ERROR: PointVec::push_back (): two points with the same name\n");
    }
    // When an equal point exists, the name becomes a further name for that point's position.
    const std::size_t pos = push_back(pnt);
    if (!name_id_map_)
        name_id_map_ = std::make_unique<NameIdMap>();
    (*name_id_map_)[*name] = pos;
}
}  // namespace GEOLIB
