/*
 * Groups mesh nodes into vertical columns, and separately spreads triangle areas over the nodes.
 * NodesInColumnOrder supplies the sorted points and InDifferentColumns finds the breaks between
 * neighbours; MSHExtractSurfaceNodes and SortNodesByCoordinates each scan that list once. They
 * differ in the identifier they ask for: a list position in the first, the node's own index in the
 * second.
 */
#include "mesh/mesh_search_helpers.h"

#include <cfloat>
#include <cmath>
#include <iostream>

#include "geo/point_quicksort.h"
#include "math/vector3_helpers.h"
#include "mesh/fem_mesh.h"

namespace MeshLib
{
std::vector<GEOLIB::PointWithID> NodesInColumnOrder(const CFEMesh& mesh, bool by_node_number)
{
    const std::size_t n = mesh.nodes.size();
    std::vector<GEOLIB::PointWithID> points;
    points.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const CNode& node = *mesh.nodes[i];
        const std::size_t id = by_node_number ? static_cast<std::size_t>(node.index) : i;
        points.emplace_back(node.x, node.y, node.z, id);
    }
    // The sort gets pointers and a permutation while the points stay in place, so points must not
    // grow once their addresses are taken. Afterwards perm[i] is the original position of the
    // point that belongs at place i.
    std::vector<GEOLIB::Point*> keys(n);
    std::vector<std::size_t> perm(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        keys[i] = &points[i];
        perm[i] = i;
    }
    if (n > 1)
        GEOLIB::quicksortWithPermutation(keys, 0, n, perm);
    std::vector<GEOLIB::PointWithID> sorted;
    sorted.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        sorted.push_back(points[perm[i]]);
    return sorted;
}

bool InDifferentColumns(const GEOLIB::Point& a, const GEOLIB::Point& b)
{
    return std::fabs(a[0] - b[0]) > DBL_EPSILON || std::fabs(a[1] - b[1]) > DBL_EPSILON;
}
}  // namespace MeshLib

void MSHComputeNodeAreas(const CFEMesh& mesh, std::vector<double>& areas)
{
    double total = 0.0;
    for (const MeshLib::CNode* node : mesh.nodes)
    {
        double area = 0.0;
        for (const int e : node->GetConnectedElements())
        {
            if (e < 0 || static_cast<std::size_t>(e) >= mesh.elements.size())
                continue;
            const MeshLib::CElem& element = *mesh.elements[e];
            // Lines, points and elements with unset corners have no triangle to measure and add
            // nothing.
            if (element.nodes.Size() < 3 || element.nodes[0] == nullptr ||
                element.nodes[1] == nullptr || element.nodes[2] == nullptr)
                continue;
            const MeshLib::CNode& a = *element.nodes[0];
            const MeshLib::CNode& b = *element.nodes[1];
            const MeshLib::CNode& c = *element.nodes[2];
            const double pa[3] = {a.x, a.y, a.z};
            const double pb[3] = {b.x, b.y, b.z};
            const double pc[3] = {c.x, c.y, c.z};
            // A triangle of area 6 gives 2 to each corner, so the printed total counts it once
            // when all three corners list it as connected.
            area += MTriangleArea(pa, pb, pc) / 3.0;
        }
        areas.push_back(area);
        total += area;
    }
    std::cout << "Total surface Area: " << total << "\n";
}

std::vector<GEOLIB::PointWithID> MSHExtractSurfaceNodes(const CFEMesh& mesh)
{
    std::cout << "Extracting surface nodes..."
              << "\n";
    const std::vector<GEOLIB::PointWithID> sorted = MeshLib::NodesInColumnOrder(mesh, false);
    std::vector<GEOLIB::PointWithID> top;
    // Within a column z ascends, so the last point before a break is the top. For (0,0,0),
    // (0,0,5), (1,0,0) the second and third are kept. Testing for the last point first keeps
    // sorted[j + 1] in range.
    for (std::size_t j = 0; j < sorted.size(); ++j)
        if (j + 1 == sorted.size() || MeshLib::InDifferentColumns(sorted[j], sorted[j + 1]))
            top.push_back(sorted[j]);
    return top;
}

// Later calls return at once, so coordinates changed after the first call have no effect while
// nodes_sorted stays set.
void CFEMesh::SortNodesByCoordinates()
{
    if (nodes_sorted)
        return;
    const std::vector<GEOLIB::PointWithID> sorted = MeshLib::NodesInColumnOrder(*this, true);
    const std::size_t n = sorted.size();
    sorted_node_ids.clear();
    sorted_column_ends.clear();
    sorted_node_ids.reserve(n);
    for (const GEOLIB::PointWithID& p : sorted)
        sorted_node_ids.push_back(static_cast<int>(p.getID()));
    // Column c covers sorted positions ends[c] + 1 to ends[c + 1], and the leading -1 makes this
    // hold for the first column too. Columns of two and three nodes give -1, 1, 4.
    sorted_column_ends.push_back(-1);
    for (std::size_t j = 0; j + 1 < n; ++j)
        if (MeshLib::InDifferentColumns(sorted[j], sorted[j + 1]))
            sorted_column_ends.push_back(static_cast<int>(j));
    sorted_column_ends.push_back(static_cast<int>(n) - 1);
    nodes_sorted = true;
}
