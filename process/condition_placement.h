#pragma once
// Helpers that boundary conditions, initial conditions and source terms share
// when they are placed on mesh nodes: the node search tolerance of an older
// polyline, LINEAR support points along a polyline and on an older surface,
// the fan interpolation inside an older polyline, node-value files and the
// check of node numbers that come from the input.

#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <vector>

class CFEMesh;
class CGLGeoPoint;
class Surface;
namespace GEOLIB
{
class Polyline;
}

// Magnitudes below the double epsilon stand for a zero LINEAR point value,
// which is replaced by kZeroPointValue.
constexpr double kDoubleEpsilon = 2.220446049250313e-16;
constexpr double kZeroPointValue = 1e-20;

// Sets the mesh's min_edge_length (the node search tolerance) to `epsilon`
// for the lifetime of the object and restores it afterwards.
class MinEdgeLengthOverride
{
public:
    MinEdgeLengthOverride(CFEMesh& mesh, double epsilon);
    ~MinEdgeLengthOverride();
    MinEdgeLengthOverride(const MinEdgeLengthOverride&) = delete;
    MinEdgeLengthOverride& operator=(const MinEdgeLengthOverride&) = delete;

private:
    CFEMesh& mesh_;
    double saved_;
};

// For each LINEAR point (in the given order) that the polyline passes
// through: its position along the polyline (the cumulative length at the
// first polyline point with that id) and its value. Values below the double
// epsilon become kZeroPointValue, in `values` too. Points not on the polyline
// are skipped; the supports come out in ascending position. `scale`, when
// given, is asked once for each point found (with its position in `ids`, in
// that order) and multiplies the point's support value.
void LinearSupportsAlongPolyline(const GEOLIB::Polyline& polyline, const std::vector<int>& ids,
                                 std::vector<double>& values, std::vector<double>& supports,
                                 std::vector<double>& support_values,
                                 const std::function<double(std::size_t)>& scale = {});
// Ends the run: a LINEAR polyline condition none of whose points lies on
// its polyline.
[[noreturn]] void NoLinearPointOnPolyline(const std::string& polyline_name);
// Ends the run when a LINEAR point of `ids` is not a point of the polyline
// `name`: `Error in the <what>: $DIS_TYPE LINEAR on polyline <name>: point
// <id> does not lie on the polyline, whose points are <ids>`.
void CheckLinearPointsOnPolyline(const GEOLIB::Polyline& polyline, const std::vector<int>& ids,
                                 const char* what, const std::string& name);

// Gives the first point with each LINEAR id, in every polyline of the older
// surface, the point's value (zero values replaced as above, in `values`
// too).
void WritePointValuesToSurface(Surface& surface, const std::vector<int>& ids,
                               std::vector<double>& values);

// Interpolation inside the fan of triangles from the centre of `points`
// (mean coordinates, mean value) to each pair of consecutive points (the last
// joins the first): the first triangle whose area equals the sum of the three
// part areas around `xyz` within `tolerance` gives `value` its barycentric
// interpolation; false, `value` untouched, when no triangle holds the point.
// Degenerate triangles hold nothing.
bool FanInterpolation(const std::vector<CGLGeoPoint*>& points, const double* xyz,
                      double tolerance, double& value);

// The node number `node` of the input, checked against the mesh: a number
// outside the mesh's nodes ends the run naming `label` and the number.
long CheckedMeshNode(const CFEMesh& mesh, long node, const std::string& label);

// One line of a node-value file.
struct DirectNodeValue
{
    long node;
    double value;
};
// Reads "<node> <value>" content lines up to a line holding "#STOP" or the
// end of the input. A line without a node number and a value, or a node the
// mesh (null: no mesh) does not have, ends the run naming `file_name`.
void ReadDirectNodeValues(std::istream& in, const std::string& file_name, const CFEMesh* mesh,
                          std::vector<DirectNodeValue>& entries);
