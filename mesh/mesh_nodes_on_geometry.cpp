// Mesh nodes and elements on geometric objects: the nearest node, nodes and
// elements along polylines of the geometry library, nodes near older
// polylines, and nodes on older surfaces (by type) and on surfaces of the
// geometry library.

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "geo/gl_geo_point.h"
#include "geo/gl_polyline.h"
#include "geo/gl_surface.h"
#include "geo/polyline.h"
#include "geo/surface.h"
#include "math/vector3_helpers.h"
#include "math/vector_helpers.h"
#include "mesh/fem_mesh.h"
#include "mesh/polyline_node_cache.h"

namespace
{
using MeshLib::CElem;
using MeshLib::CNode;

// Printed by GetNodesNearPolyline when it had to search with more than the polyline's own epsilon.
constexpr const char* kEpsilonIncreased = "!!! Epsilon increased in sources!";
// Surface types of the older geometry.
constexpr int kPolygonSurface = 0;
constexpr int kTinSurface = 1;
constexpr int kPlanarSurface = 3;
constexpr int kPolylineSurface = 4;
constexpr int kCylinderSurface = 100;
// Angle sum (degrees) of a point inside a triangle, and the slack accepted
// for rounding.
constexpr double kFullAngle = 360.0;
// In degrees: a foot point counts as inside from an angle sum above 359.999.
constexpr double kAngleSlack = 1e-3;

struct Xyz
{
    double v[3];
};

Xyz CoordsOf(const CNode& n)
{
    return {{n.x, n.y, n.z}};
}

Xyz CoordsOf(const CGLGeoPoint& p)
{
    return {{p.x, p.y, p.z}};
}

// Sum of the triangle areas between consecutive points of a closed ring and
// the point c (the last point joins the first again).
double RingFanArea(const std::vector<Xyz>& ring, const double* c)
{
    double s = 0.0;
    // Side k contributes the triangle of ring[k], c and the next point; the modulo leads the last
    // point back to the first. A ring whose first point is repeated at its end only gains a
    // triangle of area zero.
    for (std::size_t k = 0; k < ring.size(); ++k)
        s += MTriangleArea(ring[k].v, c, ring[(k + 1) % ring.size()].v);
    return s;
}

// Nodes whose fan area over each polyline of the surface equals the
// polyline's own fan area within the surface's epsilon; the polyline points
// at z = 0 when `flatten`.
void NodesInPolylineRings(const CFEMesh& mesh, const Surface& surface, bool flatten,
                          std::vector<long>& out)
{
    // For a flat convex ring the fan area is smallest, and equal to the ring's area, for points
    // inside it, and grows outside or off its plane. For a unit square the centre gives 4 * 0.25 =
    // 1, while a node at (2, 0.5) gives 1 + 0.5 + 0.25 + 0.25 = 2 and is rejected. The epsilon is
    // thus compared with an area, not a length. Hits are appended, so a node that matches two
    // polylines is listed twice.
    const std::size_t n = mesh.GetNodeCount();
    for (const CGLPolyline* polyline : surface.polyline_of_surface_vector)
    {
        // An empty ring has fan area 0 around any point, so without this skip every node would
        // match it under a positive epsilon.
        if (polyline == nullptr || polyline->point_vector.empty())
            continue;
        std::vector<Xyz> ring;
        ring.reserve(polyline->point_vector.size());
        double c[3] = {0.0, 0.0, 0.0};
        for (const CGLGeoPoint* p : polyline->point_vector)
        {
            Xyz q = CoordsOf(*p);
            // Done before the point enters ring and centre, so both lie at z = 0. The nodes keep
            // their own z, and one far from that plane fails the area test.
            if (flatten)
                q.v[2] = 0.0;
            ring.push_back(q);
            for (int i = 0; i < 3; ++i)
                c[i] += q.v[i] / static_cast<double>(polyline->point_vector.size());
        }
        const double reference = RingFanArea(ring, c);
        for (std::size_t i = 0; i < n; ++i)
        {
            const Xyz x = CoordsOf(*mesh.nodes[i]);
            if (std::fabs(RingFanArea(ring, x.v) - reference) < surface.epsilon)
                out.push_back(mesh.nodes[i]->index);
        }
    }
}
}  // namespace

// Returns the index of the node the grid finds, or -1 when there is no grid or it finds no node.
long CFEMesh::GetNearestNode(const GEOLIB::Point& p) const
{
    const GEOLIB::Grid<MeshLib::CNode>* grid = NodeGrid();
    if (grid == nullptr)
        return -1;
    const MeshLib::CNode* node = grid->getNearestPoint(p);
    return node != nullptr ? node->index : -1;
}

// Replaces the content of ids, whereas GetNodesOnPolyline appends to it.
void CFEMesh::GetNodeIDsOnPolyline(const GEOLIB::Polyline& polyline, std::vector<long>& ids)
{
    ids.clear();
    GetNodesOnPolyline(polyline, ids);
}

void CFEMesh::GetNodesOnPolyline(const GEOLIB::Polyline& polyline, std::vector<long>& ids)
{
    const CPolylineNodeCache& cache = GetPolylineNodeCache(polyline);
    // A linear mesh takes just the first linear_node_count cached ids, so the cache must hold the
    // linear nodes ahead of the others.
    const std::size_t count = quadratic ? cache.node_ids.size() : cache.linear_node_count;
    for (std::size_t k = 0; k < count; ++k)
        ids.push_back(static_cast<long>(cache.node_ids[k]));
}

// An element is appended once per matching edge, so out can hold repeats: a triangle with two
// sides along the polyline appears twice.
void CFEMesh::GetElementsOnPolyline(const GEOLIB::Polyline& polyline, std::vector<long>& out,
                                    bool include_lines)
{
    // How often each node occurs in the polyline's node list.
    std::vector<long> ids;
    GetNodeIDsOnPolyline(polyline, ids);
    std::vector<int> occurrences(nodes.size(), 0);
    for (const long id : ids)
        if (id >= 0 && static_cast<std::size_t>(id) < nodes.size())
            ++occurrences[id];
    // Gives 0 for an index outside the node list, so such a node never counts as a hit.
    const auto on_polyline = [&](int v)
    { return v >= 0 && static_cast<std::size_t>(v) < nodes.size() ? occurrences[v] : 0; };

    out.clear();
    for (const CElem* e : elements)
    {
        if (include_lines && e->dimension == 1 && e->node_indices.Size() >= 2)
        {
            const int times = on_polyline(e->node_indices[0]) + on_polyline(e->node_indices[1]);
            // Inserted once per end node found: a line touching the polyline with one end is added
            // once, with both ends twice, if the polyline lists each node once.
            out.insert(out.end(), times, e->index);
        }
        for (int k = 0; k < e->edge_count; ++k)
        {
            int ends[2] = {0, 0};
            if (!MeshLib::LocalEdgeNodes(e->elem_type, k, ends))
                continue;
            const int a = e->node_indices[ends[0]];
            const int b = e->node_indices[ends[1]];
            // An edge collapsed onto one node counts that node once; otherwise a single listed
            // node would reach 2 and pass for an edge on the polyline.
            const int hits = a == b ? on_polyline(a) : on_polyline(a) + on_polyline(b);
            if (hits == 2)
                out.push_back(e->index);
        }
    }
}

// Fills three lists in step: entry k of out, node_distances and segment_numbers describes the same
// node. All three stay empty when the polyline has fewer than two points or the mesh has no nodes.
void CFEMesh::GetNodesNearPolyline(CGLPolyline& polyline, std::vector<long>& out)
{
    polyline.node_distances.clear();
    polyline.segment_numbers.clear();
    out.clear();
    const std::vector<CGLGeoPoint*>& points = polyline.point_vector;
    const std::size_t n = GetNodeCount();
    if (points.size() < 2 || n == 0)
        return;

    std::vector<Xyz> p;
    p.reserve(points.size());
    for (const CGLGeoPoint* q : points)
        p.push_back(CoordsOf(*q));
    std::vector<double> length(points.size() - 1);
    for (std::size_t j = 0; j + 1 < p.size(); ++j)
        length[j] = MCalcDistance(p[j].v, p[j + 1].v);

    // Searches with epsilon, then 2, 4, 8 times epsilon, until a round finds a node. With epsilon
    // 0.1 and the closest node 0.35 from a segment, the rounds use 0.1, 0.2 and 0.4.
    double factor = 1.0;
    for (;;)
    {
        const double tolerance = polyline.epsilon * factor;
        for (std::size_t i = 0; i < n; ++i)
        {
            const CNode& node = *nodes[i];
            // The node's own z is left out, so nodes above one another are accepted or rejected
            // together.
            const double x[3] = {node.x, node.y, 0.0};
            for (std::size_t j = 0; j + 1 < p.size(); ++j)
            {
                if (CalcDistancePointToLine(x, p[j].v, p[j + 1].v) > tolerance)
                    continue;
                double foot[3];
                MCalcProjectionOfPointOnLine(x, p[j].v, p[j + 1].v, foot);
                const double c = MCalcDistance(p[j].v, foot);
                const double c_other = MCalcDistance(p[j + 1].v, foot);
                // For a foot between the segment's ends the two distances add up to its length;
                // beyond an end the excess is twice the overshoot. With length 10 and a foot 1
                // past the end it is 11 + 1 - 10 = 2, so the foot may overshoot by half the
                // tolerance.
                if (c + c_other - length[j] > tolerance)
                    continue;
                // Measured from the start of segment j to the foot, not from the start of the
                // polyline.
                polyline.node_distances.push_back(c);
                polyline.segment_numbers.push_back(static_cast<long>(j));
                out.push_back(static_cast<long>(i));
                // The first segment that accepts the node wins. This keeps a node near a shared
                // polyline point from being listed twice.
                break;
            }
        }
        // Another round starts only while nothing was found, so the three lists are still empty
        // then and need no clearing.
        if (!out.empty())
            break;
        // Doubling ends at an infinite tolerance, which every node passes;
        // an epsilon that is not positive cannot grow.
        if (!(tolerance > 0.0) || std::isinf(tolerance))
        {
            std::cout << "Warning in CFEMesh::GetNodesNearPolyline - no node near polyline "
                      << polyline.name << " (epsilon " << polyline.epsilon << ")\n";
            break;
        }
        factor *= 2.0;
    }
    if (factor > 1.0)
        std::cout << kEpsilonIncreased << "\n";
}

// Clears out once here because the polygon, planar, TIN and cylinder searches append. An unlisted
// type gives an empty result.
void CFEMesh::GetNodesOnSurface(Surface& surface, std::vector<long>& out)
{
    out.clear();
    switch (surface.type)
    {
        case kPolygonSurface:
            GetNodesOnPolygonSurface(surface, out);
            break;
        case kTinSurface:
            if (surface.TIN != nullptr)
                GetNodesOnTINSurface(surface, out);
            break;
        case kPlanarSurface:
            GetNodesOnPlanarSurface(surface, out);
            break;
        case kPolylineSurface:
            // Only the first polyline is searched. That search stores distances and segment
            // numbers in the polyline.
            if (!surface.polyline_of_surface_vector.empty() &&
                surface.polyline_of_surface_vector.front() != nullptr)
                GetNodesNearPolyline(*surface.polyline_of_surface_vector.front(), out);
            break;
        case kCylinderSurface:
            GetNodesOnCylinderSurface(surface, out);
            break;
        default:
            break;
    }
}

void CFEMesh::GetNodesOnPolygonSurface(const Surface& surface, std::vector<long>& out) const
{
    NodesInPolylineRings(*this, surface, false, out);
}

// Differs from the polygon search just in laying the polyline points at z = 0.
void CFEMesh::GetNodesOnPlanarSurface(const Surface& surface, std::vector<long>& out) const
{
    NodesInPolylineRings(*this, surface, true, out);
}

// The first two polygon points are the ends of the cylinder's axis; the result is the nodes near
// the mantle between the two end planes.
void CFEMesh::GetNodesOnCylinderSurface(const Surface& surface, std::vector<long>& out) const
{
    if (surface.polygon_point_vector.size() < 2 || surface.polygon_point_vector[0] == nullptr ||
        surface.polygon_point_vector[1] == nullptr)
        return;
    const Xyz p1 = CoordsOf(*surface.polygon_point_vector[0]);
    const Xyz p2 = CoordsOf(*surface.polygon_point_vector[1]);
    const double axis[3] = {p2.v[0] - p1.v[0], p2.v[1] - p1.v[1], p2.v[2] - p1.v[2]};
    const double l = std::sqrt(MDot3(axis, axis));
    // Guards the division by the axis length below; written this way, it also turns away a NaN
    // length.
    if (!(l > 0.0))
        return;
    const std::size_t n = GetNodeCount();
    // Holds positions in nodes, while out receives node indices. selected is sized for all nodes,
    // since the second pass also marks nodes the first did not pick.
    std::vector<std::size_t> picked;
    std::vector<char> selected(nodes.size(), 0);
    for (std::size_t i = 0; i < n; ++i)
    {
        const Xyz x = CoordsOf(*nodes[i]);
        const double from_p1[3] = {x.v[0] - p1.v[0], x.v[1] - p1.v[1], x.v[2] - p1.v[2]};
        const double from_p2[3] = {x.v[0] - p2.v[0], x.v[1] - p2.v[1], x.v[2] - p2.v[2]};
        // Drops nodes before the plane through p1 or past the plane through p2; nodes on either
        // plane stay.
        if (MDot3(from_p1, axis) < 0.0 || MDot3(from_p2, axis) > 0.0)
            continue;
        // Twice the triangle's area over its base l is the node's distance from the axis. For p1 =
        // (0, 0, 0), p2 = (0, 0, 10) and a node at (3, 4, 5) the area is 25, so the distance is 2
        // * 25 / 10 = 5.
        if (std::fabs(2.0 * MTriangleArea(p1.v, x.v, p2.v) / l - surface.radius) < surface.epsilon)
        {
            out.push_back(nodes[i]->index);
            picked.push_back(i);
            selected[i] = 1;
        }
    }
    if (!quadratic)
        return;
    // Faces whose corners were all selected bring their remaining nodes.
    for (const std::size_t v : picked)
    {
        for (const int position : nodes[v]->connected_elements)
        {
            const CElem& e = *elements[position];
            for (int f = 0; f < e.face_count; ++f)
            {
                int local[MeshLib::kMaxFaceNodes];
                const int count = e.GetElementFaceNodes(f, local);
                const MeshLib::LocalFace* face =
                    MeshLib::LocalFaceOf(e.elem_type, e.elem_type == MshElemType::LINE ? 0 : f);
                const int corners = face != nullptr ? face->corner_count : 0;
                // The face has no nodes beyond its corners, or its element type cannot be treated
                // (count 0).
                if (count <= corners)
                    continue;
                bool all = true;
                for (int k = 0; k < corners && all; ++k)
                    all = selected[e.node_indices[local[k]]] != 0;
                if (!all)
                    continue;
                for (int k = corners; k < count; ++k)
                {
                    const int w = e.node_indices[local[k]];
                    // Neighbouring faces and elements reach the same node again; the flag lets it
                    // into out once.
                    if (selected[w] == 0)
                    {
                        selected[w] = 1;
                        out.push_back(nodes[w]->index);
                    }
                }
            }
        }
    }
}

// Appends to out. A node is taken when it lies within epsilon of a triangle's plane and its foot
// on that plane falls inside the triangle.
void CFEMesh::GetNodesOnTINSurface(const Surface& surface, std::vector<long>& out) const
{
    if (surface.TIN == nullptr || surface.TIN->Triangles.empty())
        return;
    const double eps = surface.epsilon;
    GEOLIB::AABB box;
    for (const CTriangle& t : surface.TIN->Triangles)
        for (int k = 0; k < 3; ++k)
            box.update(t.x[k], t.y[k], t.z[k]);

    // The triangles' corners once, as the older points the angle sum takes;
    // degenerate triangles have no plane and hold nothing.
    struct Corners
    {
        CGLGeoPoint a, b, c;
        double n[3];  // unit normal
    };
    std::vector<Corners> triangles;
    triangles.reserve(surface.TIN->Triangles.size());
    for (const CTriangle& t : surface.TIN->Triangles)
    {
        Corners c{CGLGeoPoint(t.x[0], t.y[0], t.z[0]),
                  CGLGeoPoint(t.x[1], t.y[1], t.z[1]),
                  CGLGeoPoint(t.x[2], t.y[2], t.z[2]),
                  {0.0, 0.0, 0.0}};
        const double u[3] = {t.x[1] - t.x[0], t.y[1] - t.y[0], t.z[1] - t.z[0]};
        const double w[3] = {t.x[2] - t.x[0], t.y[2] - t.y[0], t.z[2] - t.z[0]};
        MCrossProduct(u, w, c.n);
        if (MNormalizeVec(c.n, 3) > 0.0)
            triangles.push_back(c);
    }

    const std::size_t n = GetNodeCount();
    CGLGeoPoint foot;
    for (std::size_t i = 0; i < n; ++i)
    {
        const CNode& node = *nodes[i];
        // Nodes whose index differs from their position in the list are left out.
        if (static_cast<std::size_t>(node.index) != i)
            continue;
        const double x[3] = {node.x, node.y, node.z};
        // Saves the loop over the triangles for nodes farther than epsilon outside the box around
        // them all.
        if (!box.containsPoint(x, eps))
            continue;
        for (const Corners& t : triangles)
        {
            // Signed distance from the triangle's plane, which relies on n having unit length.
            // With n = (0, 0, 1), a at z = 0 and a node at z = 0.02, d is 0.02 and the foot below
            // lies at z = 0.
            const double d =
                (x[0] - t.a.x) * t.n[0] + (x[1] - t.a.y) * t.n[1] + (x[2] - t.a.z) * t.n[2];
            if (std::fabs(d) > eps)
                continue;
            // The angle sum of the node's foot on the triangle's plane.
            foot.x = x[0] - d * t.n[0];
            foot.y = x[1] - d * t.n[1];
            foot.z = x[2] - d * t.n[2];
            // Seen from inside the triangle, or from one of its sides, its corners span 360
            // degrees in total; from outside in its plane they span less.
            if (GEOPointAngleSum(foot, t.a, t.b, t.c, 0.0) > kFullAngle - kAngleSlack)
            {
                out.push_back(node.index);
                // One triangle is enough; a node on a side shared by two would otherwise be listed
                // twice.
                break;
            }
        }
    }
}

void CFEMesh::GetNodesOnGeoSurface(GEOLIB::Surface& surface, std::vector<long>& out) const
{
    out.clear();
    // Prepares the surface's grid ahead of the point queries, so the surface cannot be passed as
    // const.
    surface.makeSurfaceGrid();
    const double tolerance = _search_length / 2.0;
    const std::size_t n = GetNodeCount();
    for (std::size_t i = 0; i < n; ++i)
    {
        const CNode& node = *nodes[i];
        const GEOLIB::Point p(node.x, node.y, node.z);
        // The box test comes first, so containsPoint runs just for nodes near the surface. Both
        // use half the mesh's search length as tolerance.
        if (surface.boxContains(p, tolerance) && surface.containsPoint(p, tolerance))
            out.push_back(node.index);
    }
}
