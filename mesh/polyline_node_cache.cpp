/*
 * Projects the mesh nodes onto each polyline segment in turn and records the nodes close enough,
 * each with its distance along the whole polyline. Ids and distances grow in step, so one index
 * serves both. The constructor does all the work, so the mesh must already have its nodes, node
 * counts and minimal edge length.
 */
#include "mesh/polyline_node_cache.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/quicksort.h"
#include "geo/geometric_helpers.h"
#include "geo/polyline.h"
#include "mesh/fem_mesh.h"

CPolylineNodeCache::CPolylineNodeCache(const GEOLIB::Polyline& for_polyline, const CFEMesh& of_mesh)
    : polyline(&for_polyline), mesh(&of_mesh)
{
    const double tolerance = mesh->getMinEdgeLength();
    // A negative count becomes 0 before the cast, which would otherwise wrap it to a huge value.
    const std::size_t node_count =
        std::min(static_cast<std::size_t>(std::max(mesh->all_node_count, 0)), mesh->nodes.size());
    const std::size_t linear = static_cast<std::size_t>(std::max(mesh->linear_node_count, 0));

    std::vector<bool> taken(node_count, false);
    std::vector<std::size_t> quadratic_ids;
    std::vector<double> quadratic_distances;
    const std::size_t points = for_polyline.getNumberOfPoints();
    // Written as k + 1 < points because points - 1 would wrap for a polyline without points.
    for (std::size_t k = 0; k + 1 < points; ++k)
    {
        const GEOLIB::Point& a = *for_polyline.getPoint(k);
        const GEOLIB::Point& b = *for_polyline.getPoint(k + 1);
        const double start = for_polyline.getLength(k);
        const double length = std::sqrt(MathLib::squaredDistance(a, b));
        // A segment of no length takes the nodes around its point.
        const double reach =
            length > 0.0 ? tolerance / length : std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < node_count; ++i)
        {
            if (taken[i])
                continue;
            const MeshLib::CNode& node = *mesh->nodes[i];
            double lambda = 0.0;
            double d0 = 0.0;
            const double distance = MathLib::calcProjectionOnLine(
                GEOLIB::Point(node.x, node.y, node.z), a, b, lambda, d0);
            // lambda is a fraction of the segment: tolerance 0.5 on length 10 admits -0.05 to
            // 1.05. The negated test also drops a NaN.
            if (!(distance <= tolerance && -reach <= lambda && lambda <= 1.0 + reach))
                continue;
            taken[i] = true;
            if (i < linear)
            {
                node_ids.push_back(i);
                distances.push_back(start + d0);
            }
            else
            {
                quadratic_ids.push_back(i);
                quadratic_distances.push_back(start + d0);
            }
        }
    }
    // Counted before the quadratic ids are appended, so the sort moves corner nodes only.
    linear_node_count = node_ids.size();
    if (linear_node_count > 1)
        GEOLIB::quicksortWithCompanion(distances.data(), 0, linear_node_count, node_ids.data(),
                                       [](double d, double pivot) { return d <= pivot; });
    node_ids.insert(node_ids.end(), quadratic_ids.begin(), quadratic_ids.end());
    distances.insert(distances.end(), quadratic_distances.begin(), quadratic_distances.end());
}
