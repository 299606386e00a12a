#pragma once
// MathLib::EarClippingTriangulation: triangulates a simple polygon by ear
// clipping; all work is done by the constructor.
//
// The polygon's points are copied, rotated into the x-y plane of their
// Newell plane and brought into clockwise order; collinear vertices are
// dropped, and ears are clipped first-in, first-out. A polygon that is not
// simple may run out of ears: clipping then stops, the triangles found so
// far are kept and a warning goes to standard error.

#include <cstddef>
#include <list>
#include <vector>

#include "geo/geometric_helpers.h"
#include "geo/point.h"
#include "geo/polygon.h"
#include "geo/triangle.h"

namespace MathLib
{
class EarClippingTriangulation
{
public:
    // Appends one triangle per triangle found to `triangles`, with the ids of
    // the polygon's own point vector.
    EarClippingTriangulation(const GEOLIB::Polygon& polygon,
                             std::list<GEOLIB::Triangle>& triangles);
    virtual ~EarClippingTriangulation() = default;

private:
    struct Corner
    {
        std::size_t a, b, c;  // vertex positions
    };

    void copyPolygonPoints(const GEOLIB::Polygon& polygon);
    void rotateToXY();
    void ensureClockwise();
    void fillVertexList();
    void classifyVertices();
    void clipAllEars();
    bool hasNoVertexInside(std::size_t a, std::size_t b, std::size_t c) const;

    // The vertex list: a ring linked by position, in increasing position order.
    void removeVertex(std::size_t v);
    // Ear list: first-in, first-out, at most one live entry per vertex.
    void appendEar(std::size_t v);
    void removeEar(std::size_t v) { in_ear_[v] = false; }
    bool popEar(std::size_t& v);
    // Steps 3 and 4 of a clip: judge the vertex v with its neighbours.
    bool updateVertex(std::size_t prev, std::size_t v, std::size_t next);

    std::vector<GEOLIB::Point> pnts_;
    std::vector<std::size_t> prev_, next_;
    std::vector<bool> in_vertex_list_;
    std::size_t n_vertices_ = 0;
    std::size_t head_ = 0;
    std::vector<bool> in_convex_;
    std::vector<bool> in_ear_;
    std::vector<unsigned> ear_stamp_;
    std::list<std::pair<std::size_t, unsigned>> ear_queue_;
    std::vector<Corner> found_;
    Orientation original_orient_ = COLLINEAR;
};
}  // namespace MathLib
