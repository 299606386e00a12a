/*
 * Turns values given at points into values along a polyline or across a surface, and reads values
 * given directly by node number. For a polyline, point ids are matched to positions along it and
 * sorted into supports. For a surface, the values are stored on the points of its polylines, and
 * the fan interpolation works from values stored on such points. Both routes replace near-zero
 * values in the caller's own list, and unusable input ends the run instead of returning a status.
 */
#include "process/condition_placement.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/fatal_error.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "geo/gl_geo_point.h"
#include "geo/gl_surface.h"
#include "geo/polyline.h"
#include "math/vector3_helpers.h"
#include "mesh/fem_mesh.h"

namespace
{
// Changes the argument as well as returning it; tiny values of either sign count as zero.
double WithZeroStandIn(double& value)
{
    if (std::fabs(value) < kDoubleEpsilon)
        value = kZeroPointValue;
    return value;
}
}  // namespace

// The mesh must outlive this object, because the destructor writes to it again.
MinEdgeLengthOverride::MinEdgeLengthOverride(CFEMesh& mesh, double epsilon)
    : mesh_(mesh), saved_(mesh.min_edge_length)
{
    mesh_.min_edge_length = epsilon;
}

MinEdgeLengthOverride::~MinEdgeLengthOverride()
{
    // Puts back the value found at construction, so nested overrides of one mesh must end in
    // reverse order.
    mesh_.min_edge_length = saved_;
}

void LinearSupportsAlongPolyline(const GEOLIB::Polyline& polyline, const std::vector<int>& ids,
                                 std::vector<double>& values, std::vector<double>& supports,
                                 std::vector<double>& support_values,
                                 const std::function<double(std::size_t)>& scale)
{
    std::vector<std::pair<double, double>> found;
    for (std::size_t k = 0; k < ids.size() && k < values.size(); ++k)
        for (std::size_t j = 0; j < polyline.getNumberOfPoints(); ++j)
            if (ids[k] >= 0 && polyline.getPointID(j) == static_cast<std::size_t>(ids[k]))
            {
                // Zero is replaced before scaling, so the factor acts on the replacement.
                // `values[k]` keeps the unscaled number, and `scale` receives the index into
                // `ids`, not the polyline's point index.
                const double value = WithZeroStandIn(values[k]);
                found.emplace_back(polyline.getLength(j), scale ? value * scale(k) : value);
                // An id that the polyline repeats gives one support, at its first occurrence.
                break;
            }
    // The ids may come in any order: positions 5, 0, 2 with values 1, 3, 4 become supports 0, 2, 5
    // with values 3, 4, 1.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    supports.clear();
    support_values.clear();
    for (const auto& [position, value] : found)
    {
        supports.push_back(position);
        support_values.push_back(value);
    }
}

void CheckLinearPointsOnPolyline(const GEOLIB::Polyline& polyline, const std::vector<int>& ids,
                                 const char* what, const std::string& name)
{
    for (const int id : ids)
    {
        bool on = false;
        // The sign test precedes the cast, which would turn a negative id into a huge unsigned
        // number.
        for (std::size_t j = 0; j < polyline.getNumberOfPoints() && !on; ++j)
            on = id >= 0 && polyline.getPointID(j) == static_cast<std::size_t>(id);
        if (on)
            continue;
        std::string points;
        for (std::size_t j = 0; j < polyline.getNumberOfPoints(); ++j)
            points += (j == 0 ? "" : ", ") + std::to_string(polyline.getPointID(j));
        trx::FatalError("Error in the ", what, ": $DIS_TYPE LINEAR on polyline ", name, ": point ",
                        id, " does not lie on the polyline, whose points are ", points, "\n");
    }
}

void NoLinearPointOnPolyline(const std::string& polyline_name)
{
    trx::FatalError("Error in the boundary conditions: $DIS_TYPE LINEAR on polyline ",
                    polyline_name, ": none of its points lies on the polyline\n");
}

void WritePointValuesToSurface(Surface& surface, const std::vector<int>& ids,
                               std::vector<double>& values)
{
    for (CGLPolyline* polyline : surface.polyline_of_surface_vector)
        for (std::size_t k = 0; k < ids.size() && k < values.size(); ++k)
            for (CGLGeoPoint* point : polyline->point_vector)
                if (point->id == ids[k])
                {
                    point->value = WithZeroStandIn(values[k]);
                    // Ends the search in this polyline only, so a point with the same id in
                    // another polyline gets the value too.
                    break;
                }
}

// Splits the polygon into triangles joining each edge to the mean of the points, and interpolates
// linearly in the first one that contains `xyz`. The points must be in ring order; `value` is
// untouched when false is returned.
bool FanInterpolation(const std::vector<CGLGeoPoint*>& points, const double* xyz,
                      double tolerance, double& value)
{
    const std::size_t m = points.size();
    if (m == 0)
        return false;
    double centre[3] = {0.0, 0.0, 0.0};
    double mean_value = 0.0;
    for (const CGLGeoPoint* p : points)
    {
        centre[0] += p->x;
        centre[1] += p->y;
        centre[2] += p->z;
        mean_value += p->value;
    }
    for (double& c : centre)
        c /= static_cast<double>(m);
    mean_value /= static_cast<double>(m);
    for (std::size_t j = 0; j < m; ++j)
    {
        const CGLGeoPoint& a = *points[j];
        const CGLGeoPoint& b = *points[(j + 1) % m];
        const double pa[3] = {a.x, a.y, a.z};
        const double pb[3] = {b.x, b.y, b.z};
        const double area = std::fabs(MTriangleArea(pa, centre, pb));
        // A repeated neighbouring point gives a triangle without area, which would divide by zero
        // below.
        if (area <= 0.0)
            continue;
        const double a1 = std::fabs(MTriangleArea(pb, centre, xyz));
        const double a2 = std::fabs(MTriangleArea(centre, pa, xyz));
        const double a3 = std::fabs(MTriangleArea(pa, pb, xyz));
        // Inside the triangle the three partial areas add up to the whole; outside it or off its
        // plane they add up to more. The tolerance is an absolute area.
        if (tolerance > std::fabs(area - (a3 + a2 + a1)))
        {
            const double u = a2 / area;
            const double v = a3 / area;
            // With area 4, a2 = 1 and a3 = 2, the weights are 0.25, 0.25 and 0.5, so values 8 and
            // 4 with mean 6 give 6. Taking the first weight as the remainder keeps their sum at 1
            // despite the tolerance.
            value = (1.0 - u - v) * a.value + u * b.value + v * mean_value;
            return true;
        }
    }
    return false;
}

long CheckedMeshNode(const CFEMesh& mesh, long node, const std::string& label)
{
    if (node < 0 || static_cast<std::size_t>(node) >= mesh.nodes.size())
        trx::FatalError("Error: ", label, " ", node, " is not a node of the mesh (", mesh.nodes.size(),
                        " nodes)\n");
    return node;
}

void ReadDirectNodeValues(std::istream& in, const std::string& file_name, const CFEMesh* mesh,
                          std::vector<DirectNodeValue>& entries)
{
    const std::string label = "node number in " + file_name;
    for (std::string line = ReadContentLine(in); !line.empty() && !ContainsKeyword(line, "#STOP");
         line = ReadContentLine(in))
    {
        trx::ValueLine values = trx::ValueLine::Of(line, file_name);
        DirectNodeValue entry{-1, 0.0};
        if (!values.Read(entry.node) || !values.Read(entry.value))
            trx::FatalError("Error in ", file_name, ": line \"", line,
                            "\" holds no node number and value\n");
        // Tested per entry, so a list without entries passes even without a mesh.
        if (mesh == nullptr)
            trx::FatalError("Error in ", file_name, ": the nodes have no mesh\n");
        CheckedMeshNode(*mesh, entry.node, label);
        // Appends in file order, keeping earlier entries and repeated nodes.
        entries.push_back(entry);
    }
}
