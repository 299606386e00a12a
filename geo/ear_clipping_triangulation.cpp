/*
 * Cuts a polygon into triangles on a private copy of its points, where a vertex is named by its
 * position in pnts_. The constructor's steps depend on their order: the turn direction is only
 * meaningful once the points lie in a plane, and the ring links and ear tests rely on the
 * clockwise order. Clipping changes links and flags but never shortens pnts_, so positions stay
 * valid throughout. Triangles are collected as positions and turned into the polygon's point ids
 * at the end.
 */
#include "geo/ear_clipping_triangulation.h"

#include <algorithm>
#include <iostream>

#include "base/run_warnings.h"

namespace MathLib
{
namespace
{
constexpr double kEarTolerance = 1.1920928955078125e-7;
}

EarClippingTriangulation::EarClippingTriangulation(const GEOLIB::Polygon& polygon,
                                                   std::list<GEOLIB::Triangle>& triangles)
{
    copyPolygonPoints(polygon);
    const std::size_t n = pnts_.size();
    if (n < 3)
        return;
    rotateToXY();
    ensureClockwise();
    fillVertexList();
    classifyVertices();
    clipAllEars();

    // Reversing the copy moved the polygon's point n - 1 - q to position q: with n = 5, position 0
    // stands for point 4.
    const bool reversed = original_orient_ == CCW;
    auto id = [&](std::size_t q) { return polygon.getPointID(reversed ? n - 1 - q : q); };
    for (const Corner& t : found_)
        triangles.emplace_back(polygon.getPointsVec(), id(t.a), id(t.b), id(t.c));
}

void EarClippingTriangulation::copyPolygonPoints(const GEOLIB::Polygon& polygon)
{
    const std::size_t n_ids = polygon.getNumberOfPoints();
    // A closed square has 5 ids and gives 4 vertices; the test for 0 keeps the unsigned
    // subtraction from wrapping round.
    const std::size_t n = n_ids > 0 ? n_ids - 1 : 0;  // the closing point is not copied
    pnts_.reserve(n);
    for (std::size_t k = 0; k < n; ++k)
        pnts_.push_back(*polygon.getPoint(k));
}

void EarClippingTriangulation::rotateToXY()
{
    // The ring points at the copies in pnts_, so the polygon's own points are not moved.
    std::vector<GEOLIB::Point*> ring(pnts_.size());
    for (std::size_t k = 0; k < pnts_.size(); ++k)
        ring[k] = &pnts_[k];
    rotatePolygonToXY(ring);
}

void EarClippingTriangulation::ensureClockwise()
{
    std::vector<GEOLIB::Point*> ring(pnts_.size());
    for (std::size_t k = 0; k < pnts_.size(); ++k)
        ring[k] = &pnts_[k];
    original_orient_ = getRingOrientation(ring);
    if (original_orient_ == CCW)
        std::reverse(pnts_.begin(), pnts_.end());
}

void EarClippingTriangulation::fillVertexList()
{
    const std::size_t n = pnts_.size();
    prev_.resize(n);
    next_.resize(n);
    for (std::size_t v = 0; v < n; ++v)
    {
        prev_[v] = v == 0 ? n - 1 : v - 1;
        next_[v] = v + 1 == n ? 0 : v + 1;
    }
    in_vertex_list_.assign(n, true);
    n_vertices_ = n;
    head_ = 0;
    in_convex_.assign(n, false);
    in_ear_.assign(n, false);
    ear_stamp_.assign(n, 0);
}

void EarClippingTriangulation::removeVertex(std::size_t v)
{
    // A second removal would lower the count again and relink neighbours through outdated links.
    if (!in_vertex_list_[v])
        return;
    in_vertex_list_[v] = false;
    --n_vertices_;
    next_[prev_[v]] = next_[v];
    prev_[next_[v]] = prev_[v];
    if (head_ == v)
        head_ = next_[v];
    in_convex_[v] = false;
    in_ear_[v] = false;
}

void EarClippingTriangulation::appendEar(std::size_t v)
{
    if (in_ear_[v])
        return;
    in_ear_[v] = true;
    // The stamp tells a vertex's entries apart. If vertex 4 is queued as (4, 1), loses its ear
    // state and is queued again as (4, 2), popEar drops the first entry and serves the second at
    // its later place.
    ear_queue_.emplace_back(v, ++ear_stamp_[v]);
}

bool EarClippingTriangulation::popEar(std::size_t& v)
{
    while (!ear_queue_.empty())
    {
        const auto [vertex, stamp] = ear_queue_.front();
        ear_queue_.pop_front();
        // Entries of vertices removed from the ears since are stale.
        if (in_ear_[vertex] && ear_stamp_[vertex] == stamp)
        {
            in_ear_[vertex] = false;
            v = vertex;
            return true;
        }
    }
    return false;
}

// Walks the linked ring, not pnts_, so vertices already clipped or dropped cannot block an ear.
bool EarClippingTriangulation::hasNoVertexInside(std::size_t a, std::size_t b, std::size_t c) const
{
    std::size_t v = head_;
    for (std::size_t k = 0; k < n_vertices_; ++k, v = next_[v])
    {
        if (v == a || v == b || v == c)
            continue;
        if (isPointInTriangle(pnts_[v], pnts_[a], pnts_[b], pnts_[c], kEarTolerance))
            return false;
    }
    return true;
}

void EarClippingTriangulation::classifyVertices()
{
    const std::size_t n = pnts_.size();
    std::size_t p = prev_[head_];  // the list's last entry
    for (std::size_t v = 0; v < n; ++v)
    {
        // The successor of the last entry is the list's (current) first one.
        const std::size_t s = v + 1 < n ? v + 1 : head_;
        const Orientation o = getOrientation(pnts_[p], pnts_[v], pnts_[s]);
        if (o == COLLINEAR)
        {
            // p stays on the last kept vertex, so the next vertex is judged across the gap.
            removeVertex(v);
            continue;
        }
        if (o == CW)
        {
            in_convex_[v] = true;
            if (hasNoVertexInside(p, v, s))
                appendEar(v);
        }
        p = v;
    }
}

// Returns false only when v became collinear and left the ring; the caller must then go on with
// another neighbour. A vertex that remains an ear keeps its place in the queue, as appendEar
// ignores it.
bool EarClippingTriangulation::updateVertex(std::size_t prev, std::size_t v, std::size_t next)
{
    const Orientation o = getOrientation(pnts_[prev], pnts_[v], pnts_[next]);
    if (o == CW)
    {
        in_convex_[v] = true;
        if (hasNoVertexInside(prev, v, next))
            appendEar(v);
        else
            removeEar(v);
        return true;
    }
    in_convex_[v] = false;
    removeEar(v);
    if (o == COLLINEAR)
    {
        removeVertex(v);
        return false;
    }
    return true;
}

void EarClippingTriangulation::clipAllEars()
{
    // Every pass removes one vertex, so the loop ends after at most n passes.
    while (n_vertices_ > 3)
    {
        std::size_t e = 0;
        if (!popEar(e))
        {
            trx::WarningToStderr("Warning: ear clipping found no ear among ", n_vertices_,
                                 " remaining vertices; the polygon is not simple\n");
            return;
        }
        in_convex_[e] = false;
        std::size_t p = prev_[e];
        const std::size_t s = next_[e];
        removeVertex(e);
        found_.push_back({p, e, s});

        // Taken before p is judged, since p may leave the ring. Clipping e changes the angle at p
        // and s only, so just these two are judged again.
        const std::size_t pp = prev_[p];
        if (!updateVertex(pp, p, s))
            p = pp;  // p was collinear and is gone; pp takes its place
        updateVertex(p, s, next_[s]);
    }
    // One pass can drop collinear neighbours besides the ear, so a ring of 4 may end below 3 with
    // no last triangle to store.
    if (n_vertices_ != 3)
        return;
    const std::size_t f = head_;
    const std::size_t g = next_[f];
    const std::size_t h = next_[g];
    // Swapping the last two corners stores a counter-clockwise remainder in clockwise order.
    if (getOrientation(pnts_[f], pnts_[g], pnts_[h]) == CCW)
        found_.push_back({f, h, g});
    else
        found_.push_back({f, g, h});
}
}  // namespace MathLib
