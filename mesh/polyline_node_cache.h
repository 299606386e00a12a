#pragma once
// CPolylineNodeCache: the mesh nodes along one polyline of the geometry, with
// their distances from the polyline's first point measured along it.
//
// A node belongs to the polyline when it lies within the mesh's minimal edge
// length of one of its segments (its foot point may lie that far beyond the
// segment's ends). A node within reach of two segments takes its distance
// from the first. The corner nodes come first, sorted by distance; the
// quadratic nodes follow in the order found. The mesh makes one cache per
// polyline object on first use and keeps it; the cache is never refreshed.

#include <cstddef>
#include <vector>

class CFEMesh;

namespace GEOLIB
{
class Polyline;
}

class CPolylineNodeCache
{
public:
    CPolylineNodeCache(const GEOLIB::Polyline& for_polyline, const CFEMesh& of_mesh);

    // The polyline the cache was made for; caches are found by this pointer.
    const GEOLIB::Polyline* polyline;
    const CFEMesh* mesh;
    // The first linear_node_count node ids are corner nodes.
    std::size_t linear_node_count = 0;
    std::vector<std::size_t> node_ids;
    // Distance along the polyline of node_ids[i].
    std::vector<double> distances;
};
