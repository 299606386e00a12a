#pragma once
// CGLGeoPoint: a point of the older geometry classes, read from the
// "#POINTS" block of <base>.gli into `cglgeopoint_registry` and found by the
// id written in the file. Also: the bounding box of all points for the
// particle tracker (`rwpt_domain_box`) and the point-in-triangle tests.
//
// Point lines: "id x y z [$MD density] [$ID name]"; a line holding "#" ends
// the block, a line that does not start with an integer too, a blank line is
// skipped; points with a negative id are dropped. Only the first "#POINTS"
// block of a file is read.

#include <ios>
#include <istream>
#include <string>
#include <vector>

class CGLGeoPoint
{
public:
    // At the origin, named "POINT<n>" with n = 0 while no point is
    // registered, else the id of the last registered point plus 1.
    CGLGeoPoint();
    CGLGeoPoint(double x, double y, double z);

    enum class ReadStatus
    {
        Point,       // the line gave this point
        NoPoint,     // a blank line; the block goes on
        EndOfBlock,  // a "#" line (not consumed), a line that is no point, or
                     // the end of the input
    };
    // Reads one point line. Returns the position to go on from: after the
    // line, or before a "#" line; -1 at the end of the input.
    std::streampos Read(std::istream& in, ReadStatus& status);

    // Whether the point lies in the triangle (x-y plane only); points on an
    // edge count, a degenerate triangle contains nothing.
    bool IsInsideTriangle(const double* xx, const double* yy) const;
    // Whether the point lies in the spatial triangle, within 1 % of its area.
    bool IsInTriangleXYZ(const double* xx, const double* yy, const double* zz) const;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    long id = 0;
    std::string name;
    double mesh_density = 100.0;
    // Value a LINEAR condition or source term on a surface gives the point
    // (written when it is placed, read by its surface interpolation).
    double value = 0.0;
};

extern std::vector<CGLGeoPoint*> cglgeopoint_registry;
// min x, max x, min y, max y, min z, max z of the registered points.
extern double rwpt_domain_box[6];

// Reads the first "#POINTS" block of <base>.gli (nothing when the file cannot
// be opened).
void GEOReadPoints(const std::string& base_name);
// The first registered point with that id; null for a negative id.
CGLGeoPoint* GEOGetPointById(long id);
void GEORemovePoints();
// Fills rwpt_domain_box; with no points min is 1e19 and max -1e19.
void GEOCalcPointMinMax();
// Sum in degrees of the angles at p towards a-b, b-c and c-a: 360 when p
// lies in the triangle a b c or on its border (also when p is a corner or
// nearer to one than the tolerance), 180 when p lies on the extension of a
// side.
double GEOPointAngleSum(const CGLGeoPoint& p, const CGLGeoPoint& a, const CGLGeoPoint& b,
                        const CGLGeoPoint& c, double tolerance);
