/*
 * Gives a closed ring one orientation and cuts it into simple pieces. computeSimplePolygons starts
 * with a list holding just this polygon, splits first at repeated ids and then at crossings, and
 * replaceInList swaps an entry for its pieces at each split. Pieces refer by id to the same point
 * vector, which a crossing makes longer. The list can hold this polygon itself, and its other
 * entries die with it, so the parent must outlive every use of the list.
 */
#include "geo/polygon.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

#include "base/fatal_error.h"
#include "base/quicksort.h"
#include "base/run_warnings.h"
#include "geo/geometric_helpers.h"

namespace GEOLIB
{
namespace
{
// A ring needs three distinct points plus its closing point.
constexpr std::size_t kMinRingIds = 4;

// A polygon over the point vector with ids [first, last) of `ids`, not
// initialised.
void AppendIds(Polygon& polygon, const std::vector<std::size_t>& ids, std::size_t first,
               std::size_t last)
{
    for (std::size_t k = first; k < last; ++k)
        polygon.addPoint(ids[k]);
}

std::vector<std::size_t> IdsOf(const Polyline& ply)
{
    std::vector<std::size_t> ids(ply.getNumberOfPoints());
    for (std::size_t k = 0; k < ids.size(); ++k)
        ids[k] = ply.getPointID(k);
    return ids;
}
}  // namespace

Polygon::Polygon(const Polyline& ply, bool init) : Polyline(ply)
{
    // The splits pass false because they start from an empty polyline, which is not closed, and
    // call initialise() once the ids are in.
    if (init)
        initialise();
}

Polygon::~Polygon()
{
    // The list may hold this polygon, whose destructor is already running.
    for (Polygon* p : simple_polygon_list_)
        if (p != this)
            delete p;
}

bool Polygon::initialise()
{
    if (!isClosed())
    {
        trx::WarningToStderr("ERROR in Polygon::initialise() - base polyline is not closed\n");
        return false;
    }
    for (std::size_t k = 0; k < getNumberOfPoints(); ++k)
        aabb_.update(*getPoint(k));
    normaliseOrientation();
    return true;
}

void Polygon::normaliseOrientation()
{
    // A ring of fewer than three distinct points has no orientation.
    if (getNumberOfPoints() < kMinRingIds)
        return;
    const std::size_t k = getNumberOfPoints() - 1;
    // The rotation works on copies so that the shared points keep their coordinates. The pointers
    // in ring are taken only after copies is full, when it can no longer move its elements.
    std::vector<Point> copies;
    copies.reserve(k);
    for (std::size_t i = 0; i < k; ++i)
        copies.push_back(*getPoint(i));
    std::vector<Point*> ring(k);
    for (std::size_t i = 0; i < k; ++i)
        ring[i] = &copies[i];
    MathLib::rotatePolygonToXY(ring);
    if (MathLib::getRingOrientation(ring) == MathLib::CCW)
    {
        // The ring stays closed, as its first and last id are equal: 0 1 2 0 becomes 0 2 1 0.
        std::reverse(ply_pnt_ids_.begin(), ply_pnt_ids_.end());
        // The lengths follow the new order: from the new first point on.
        const double total = length_.back();
        // Running lengths 0 3 7 12 become 0 5 9 12: each entry is the total less its mirror entry,
        // as in 12 - 7 = 5.
        std::vector<double> reversed(length_.size());
        for (std::size_t i = 0; i < length_.size(); ++i)
            reversed[i] = total - length_[length_.size() - 1 - i];
        length_ = std::move(reversed);
    }
}

void Polygon::computeSimplePolygons()
{
    // getSimplePolygons() puts this polygon into an empty list, after which no split takes place
    // here, so this call has to come first.
    if (simple_polygons_computed_ || !simple_polygon_list_.empty())
        return;
    // Tells a list left empty by the splitting, where no piece had area, from one never computed;
    // getSimplePolygons() adds this polygon only to the latter.
    simple_polygons_computed_ = true;
    simple_polygon_list_.push_back(this);
    splitPolygonAtPoint(simple_polygon_list_.begin());
    // begin() is asked for again because the first split may have erased the entry it stood for.
    if (!simple_polygon_list_.empty())
        splitPolygonAtIntersection(simple_polygon_list_.begin());
    for (Polygon* p : simple_polygon_list_)
        p->initialise();
}

const std::list<Polygon*>& Polygon::getSimplePolygons()
{
    if (!simple_polygons_computed_ && simple_polygon_list_.empty())
        simple_polygon_list_.push_back(this);
    return simple_polygon_list_;
}

Polygon::PolygonIterator Polygon::replaceInList(PolygonIterator it, Polygon* part0, Polygon* part1)
{
    // Owns both pieces, so one that is not released into the list below is deleted on return.
    std::unique_ptr<Polygon> pieces[2] = {std::unique_ptr<Polygon>(part0),
                                          std::unique_ptr<Polygon>(part1)};
    // The callers' reference to the replaced polygon may be dangling after this, so they use it no
    // more.
    if (*it != this)
        delete *it;
    // Both pieces go in front of the entry that followed the old one, in order. When neither is
    // kept, that following entry is what is returned.
    it = simple_polygon_list_.erase(it);
    PolygonIterator first = it;
    bool first_set = false;
    for (auto& piece : pieces)
    {
        if (piece->getNumberOfPoints() < kMinRingIds)
            continue;  // no area
        PolygonIterator inserted = simple_polygon_list_.insert(it, piece.release());
        if (!first_set)
        {
            first = inserted;
            first_set = true;
        }
    }
    return first;
}

void Polygon::splitPolygonAtPoint(PolygonIterator it)
{
    // Each split replaces a polygon by two strictly smaller ones, so the walk
    // over the pieces (which stay in front of `stop`) ends.
    const PolygonIterator stop = std::next(it);
    while (it != stop)
    {
        Polygon& polygon = **it;
        const std::size_t n = polygon.getNumberOfPoints();
        // Too few ids to hold a repeat, and n - 1 would wrap round for n = 0.
        if (n < 2)
        {
            ++it;
            continue;
        }
        // Leaves out the closing id, which would otherwise count as a repeat of the first.
        const std::size_t k = n - 1;
        std::vector<std::size_t> ids = IdsOf(polygon);
        std::vector<std::size_t> sorted_ids(ids.begin(),
                                            ids.begin() + static_cast<std::ptrdiff_t>(k));
        std::vector<std::size_t> positions(k);
        for (std::size_t i = 0; i < k; ++i)
            positions[i] = i;
        // Sorting brings equal ids side by side, while positions remembers where in the ring each
        // one stood.
        quicksortWithPermutation(sorted_ids.data(), 0, k, positions.data());

        std::size_t pair = k;
        for (std::size_t i = 0; i + 1 < k; ++i)
            if (sorted_ids[i] == sorted_ids[i + 1])
            {
                pair = i;
                break;
            }
        if (pair == k)
        {
            ++it;
            continue;
        }
        // The sort need not keep equal ids in ring order, so the earlier and later place are
        // picked here.
        const std::size_t j = std::min(positions[pair], positions[pair + 1]);
        const std::size_t m = std::max(positions[pair], positions[pair + 1]);

        // The ring 0 1 2 3 1 4 0 repeats id 1 at j = 1 and m = 4: part0 becomes 0 1 4 0 and part1
        // becomes 1 2 3 1, both closed.
        auto part0 = new Polygon(Polyline(polygon.getPointsVec()), false);
        AppendIds(*part0, ids, 0, j + 1);
        AppendIds(*part0, ids, m + 1, n);
        auto part1 = new Polygon(Polyline(polygon.getPointsVec()), false);
        AppendIds(*part1, ids, j, m + 1);
        part0->initialise();
        part1->initialise();
        // Continues at the first piece kept, so an id that occurs a third time is found on a later
        // pass.
        it = replaceInList(it, part0, part1);
    }
}

void Polygon::splitPolygonAtIntersection(PolygonIterator it)
{
    // Each split replaces a polygon of n ids by two of fewer ids that are no
    // smaller than a triangle, so the walk ends.
    while (it != simple_polygon_list_.end())
    {
        Polygon& polygon = **it;
        std::size_t s = 0, t = 0;
        Point crossing;
        if (!Polyline::findSelfIntersection(polygon, s, t, crossing))
        {
            ++it;
            continue;
        }
        std::vector<Point*>& points = polygon.getPointsVec();
        // The index the new point gets, so it must be read before the push_back.
        const std::size_t crossing_id = points.size();
        points.push_back(new Point(crossing));
        if (s > t)
            std::swap(s, t);
        const std::vector<std::size_t> ids = IdsOf(polygon);
        const std::size_t n = ids.size();

        // A ring 0 1 2 3 0 whose segments 0 and 2 cross, with 4 points in the vector, gets the
        // crossing id 4: part0 is 0 4 3 0 and part1 is 4 1 2 4.
        auto part0 = std::make_unique<Polygon>(Polyline(points), false);
        AppendIds(*part0, ids, 0, s + 1);
        part0->addPoint(crossing_id);
        AppendIds(*part0, ids, t + 1, n);
        if (!part0->initialise())
        {
            trx::FatalErrorToStderr("ERROR in Polygon::splitPolygonAtIntersection polygon0", "\n");
        }
        auto part1 = std::make_unique<Polygon>(Polyline(points), false);
        part1->addPoint(crossing_id);
        AppendIds(*part1, ids, s + 1, t + 1);
        part1->addPoint(crossing_id);
        if (!part1->initialise())
        {
            trx::FatalErrorToStderr("ERROR in Polygon::splitPolygonAtIntersection polygon1", "\n");
        }
        it = replaceInList(it, part0.release(), part1.release());
    }
}
}  // namespace GEOLIB
