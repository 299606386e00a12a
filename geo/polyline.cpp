/*
 * Keeps a chain of ids into a shared point vector with the running length up to each id, and finds
 * where the chain crosses itself. Once there are ids, length_[k] belongs to ply_pnt_ids_[k], and
 * both must change together. An empty chain already holds the length 0, so its first point adds
 * none.
 */
#include "geo/polyline.h"

#include <cmath>

#include "geo/geometric_helpers.h"

namespace GEOLIB
{
namespace
{
double Distance(const Point& p, const Point& q)
{
    return std::sqrt(MathLib::squaredDistance(p, q));
}
}  // namespace

Polyline::Polyline(std::vector<Point*>& pnt_vec) : ply_pnts_(pnt_vec), length_{0.0} {}

bool Polyline::addPoint(std::size_t pnt_id)
{
    if (pnt_id >= ply_pnts_.size())
        return false;
    if (!ply_pnt_ids_.empty())
        length_.push_back(length_.back() +
                          Distance(*ply_pnts_[ply_pnt_ids_.back()], *ply_pnts_[pnt_id]));
    ply_pnt_ids_.push_back(pnt_id);
    return true;
}

bool Polyline::insertPoint(std::size_t pos, std::size_t pnt_id)
{
    const std::size_t n = ply_pnt_ids_.size();
    if (pos > n || pnt_id >= ply_pnts_.size())
        return false;
    // Covers the empty chain too, so a next point exists below.
    if (pos == n)
        return addPoint(pnt_id);

    const Point& inserted = *ply_pnts_[pnt_id];
    const Point& next = *ply_pnts_[ply_pnt_ids_[pos]];
    double own_length = 0.0;
    // Putting (3,4) between (0,0) and (6,0) gives it the length 5 and a detour of 5 + 5 - 6 = 4,
    // which moves the next point from 6 to 10.
    double detour = Distance(inserted, next);
    if (pos > 0)
    {
        const Point& prev = *ply_pnts_[ply_pnt_ids_[pos - 1]];
        own_length = length_[pos - 1] + Distance(prev, inserted);
        detour += Distance(prev, inserted) - Distance(prev, next);
    }
    ply_pnt_ids_.insert(ply_pnt_ids_.begin() + static_cast<std::ptrdiff_t>(pos), pnt_id);
    length_.insert(length_.begin() + static_cast<std::ptrdiff_t>(pos), own_length);
    for (std::size_t k = pos + 1; k < length_.size(); ++k)
        length_[k] += detour;
    return true;
}

bool Polyline::isClosed() const
{
    // Compares ids, not coordinates; a single id counts as closed.
    return !ply_pnt_ids_.empty() && ply_pnt_ids_.front() == ply_pnt_ids_.back();
}

bool Polyline::findSelfIntersection(const Polyline& ply, std::size_t& seg0, std::size_t& seg1,
                                    Point& intersection)
{
    const std::size_t m = ply.getNumberOfPoints();
    if (m < 4)
        return false;
    // Neighbouring segments share a point, so j starts two further on.
    for (std::size_t i = 0; i + 4 <= m; ++i)
        for (std::size_t j = i + 2; j + 2 <= m; ++j)
        {
            // In a closed ring the first and last segments meet at the closing point, which is no
            // crossing.
            if (i == 0 && j == m - 2)
                continue;
            if (MathLib::lineSegmentsIntersect(*ply.getPoint(i), *ply.getPoint(i + 1),
                                               *ply.getPoint(j), *ply.getPoint(j + 1),
                                               intersection))
            {
                seg0 = i;
                seg1 = j;
                return true;
            }
        }
    return false;
}
}  // namespace GEOLIB
