/*
 * Loads the points of a .gli file into a global list and answers questions about them.
 * GEOReadPoints finds the block and lets each new CGLGeoPoint read its own line; the points then
 * stay in the list until GEORemovePoints deletes them. The bounding box is a separate global that
 * changes only when GEOCalcPointMinMax is called, so that call has to follow the reading. The
 * inside tests compare areas or angles and do not use the list.
 */
#include "geo/gl_geo_point.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/input_context.h"
#include "base/keyword_line_reader.h"
#include "geo/gli_values.h"
#include "math/vector3_helpers.h"

// Owns its points. They stand in reading order, and the id of the last one determines the next
// default name.
std::vector<CGLGeoPoint*> cglgeopoint_registry;
// Minimum and maximum alternate per axis: x at 0 and 1, y at 2 and 3, z at 4 and 5.
double rwpt_domain_box[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

namespace
{
constexpr double kDegreesPerRadian = 57.29577951307855;

double TriangleAreaXY(double x1, double x2, double x3, double y1, double y2, double y3)
{
    // The determinant is twice the signed area; taking its absolute value makes the order of the
    // corners irrelevant.
    const double m[9] = {1.0, 1.0, 1.0, x1, x2, x3, y1, y2, y3};
    return std::abs(MDeterminant3x3(m)) / 2.0;
}

double HalfCrossNorm(const double* a, const double* b)
{
    double c[3];
    MCrossProduct(a, b, c);
    return std::sqrt(MDot3(c, c)) / 2.0;
}
}  // namespace

CGLGeoPoint::CGLGeoPoint()
{
    // Registered ids are never negative, so the sum cannot overflow.
    const unsigned long next =
        cglgeopoint_registry.empty()
            ? 0UL
            : static_cast<unsigned long>(cglgeopoint_registry.back()->id) + 1UL;
    // Only the name is derived from the last registered id: after id 7 it is "POINT8". Points
    // created without being registered in between get the same name.
    name = "POINT" + std::to_string(next);
}

CGLGeoPoint::CGLGeoPoint(double px, double py, double pz) : CGLGeoPoint()
{
    x = px;
    y = py;
    z = pz;
}

std::streampos CGLGeoPoint::Read(std::istream& in, ReadStatus& status)
{
    const std::streampos start = in.tellg();
    std::string line;
    if (!ReadKeywordLine(in, line))
    {
        status = ReadStatus::EndOfBlock;
        return EndOfInputPosition();
    }
    if (line.find('#') != std::string::npos)
    {
        status = ReadStatus::EndOfBlock;
        // The keyword line has already been consumed; the returned position lies before it, so a
        // caller can seek back to it.
        return start;
    }
    // Every content line of the block is a point, read strictly: a line
    // skipped or cut short would move the later points and the surfaces made
    // of them.
    GliPointLine point;
    if (!ParseGliPointLine(line, point))
    {
        status = ReadStatus::NoPoint;
        return in.tellg();
    }
    id = point.id;
    x = point.xyz[0];
    y = point.xyz[1];
    z = point.xyz[2];
    // Density and name are optional on the line; without them the values from construction remain.
    if (point.has_mesh_density)
        mesh_density = point.mesh_density;
    if (!point.id_word.empty())
        name = point.id_word;
    status = ReadStatus::Point;
    return in.tellg();
}

bool CGLGeoPoint::IsInsideTriangle(const double* xx, const double* yy) const
{
    const double a = TriangleAreaXY(xx[0], xx[1], xx[2], yy[0], yy[1], yy[2]);
    const double a1 = TriangleAreaXY(x, xx[1], xx[2], y, yy[1], yy[2]);
    const double a2 = TriangleAreaXY(xx[0], x, xx[2], yy[0], y, yy[2]);
    const double a3 = TriangleAreaXY(xx[0], xx[1], x, yy[0], yy[1], y);
    // The three triangles formed with the point add up to a when it is inside or on an edge, and
    // to more when it is outside. For corners (0,0), (1,0), (0,1) and the point (1,1) the sum is
    // 1.5 against 0.5, so the answer is false. The strict comparison makes a zero-area triangle
    // contain nothing.
    return a * 1e-6 > std::abs(a - a1 - a2 - a3);
}

bool CGLGeoPoint::IsInTriangleXYZ(const double* xx, const double* yy, const double* zz) const
{
    const double p1[3] = {xx[0], yy[0], zz[0]};
    const double p2[3] = {xx[1], yy[1], zz[1]};
    const double p3[3] = {xx[2], yy[2], zz[2]};
    const double q[3] = {x, y, z};
    double u[3];
    double v[3];
    for (int k = 0; k < 3; ++k)
    {
        u[k] = p2[k] - p1[k];
        v[k] = p1[k] - p3[k];
    }
    const double a = HalfCrossNorm(u, v);
    double d1[3];
    double d2[3];
    double d3[3];
    for (int k = 0; k < 3; ++k)
    {
        d1[k] = p1[k] - q[k];
        d2[k] = p2[k] - q[k];
        d3[k] = p3[k] - q[k];
    }
    const double sum = HalfCrossNorm(d1, d2) + HalfCrossNorm(d2, d3) + HalfCrossNorm(d3, d1);
    // The same area comparison in space with a tolerance of 1 percent. Lifting the point off the
    // plane enlarges the sum as well, so this also limits its distance from the plane.
    return a * 0.01 > std::abs(a - sum);
}

void GEOReadPoints(const std::string& base_name)
{
    const std::string file_name = base_name + ".gli";
    const std::unique_ptr<std::istream> in = OpenGeometryFile(file_name);
    if (!in)
        return;
    trx::InputFileScope scope(file_name, *in);
    std::string line;
    while (ReadKeywordLine(*in, line))
    {
        if (line.find("#STOP") != std::string::npos)
            return;
        if (line.find("#POINTS") == std::string::npos)
            continue;
        while (true)
        {
            auto pnt = std::make_unique<CGLGeoPoint>();
            CGLGeoPoint::ReadStatus status = CGLGeoPoint::ReadStatus::EndOfBlock;
            const std::streampos pos = pnt->Read(*in, status);
            // Dropping negative ids here keeps the promise that the default naming in the
            // constructor relies on.
            if (status == CGLGeoPoint::ReadStatus::Point && pnt->id >= 0)
            {
                // The list gets the pointer before the unique_ptr lets go, so the point is not
                // leaked if push_back throws.
                cglgeopoint_registry.push_back(pnt.get());
                pnt.release();
            }
            // Tested after storing, so a point on the very last line is kept. Leaving the function
            // here means that only the first #POINTS block is read.
            if (status == CGLGeoPoint::ReadStatus::EndOfBlock || pos == EndOfInputPosition())
                return;
        }
    }
}

CGLGeoPoint* GEOGetPointById(long id)
{
    if (id < 0)
        return nullptr;
    for (CGLGeoPoint* p : cglgeopoint_registry)
        if (p->id == id)
            return p;
    return nullptr;
}

// Pointers handed out by GEOGetPointById are invalid afterwards, and default names start again at
// "POINT0".
void GEORemovePoints()
{
    for (CGLGeoPoint* p : cglgeopoint_registry)
        delete p;
    cglgeopoint_registry.clear();
}

void GEOCalcPointMinMax()
{
    for (int axis = 0; axis < 3; ++axis)
    {
        // The box starts inside out so that the first point replaces both limits; with no points
        // it stays that way.
        rwpt_domain_box[2 * axis] = 1e19;
        rwpt_domain_box[2 * axis + 1] = -1e19;
    }
    for (const CGLGeoPoint* p : cglgeopoint_registry)
    {
        const double c[3] = {p->x, p->y, p->z};
        for (int axis = 0; axis < 3; ++axis)
        {
            rwpt_domain_box[2 * axis] = std::min(rwpt_domain_box[2 * axis], c[axis]);
            rwpt_domain_box[2 * axis + 1] = std::max(rwpt_domain_box[2 * axis + 1], c[axis]);
        }
    }
}

double GEOPointAngleSum(const CGLGeoPoint& p, const CGLGeoPoint& a, const CGLGeoPoint& b,
                        const CGLGeoPoint& c, double tolerance)
{
    const double pa[3] = {a.x - p.x, a.y - p.y, a.z - p.z};
    const double pb[3] = {b.x - p.x, b.y - p.y, b.z - p.z};
    const double pc[3] = {c.x - p.x, c.y - p.y, c.z - p.z};
    const double da = std::sqrt(MDot3(pa, pa));
    const double db = std::sqrt(MDot3(pb, pb));
    const double dc = std::sqrt(MDot3(pc, pc));
    // A corner, or a point within the tolerance of one, counts as inside;
    // the angles below then never divide by a zero distance.
    if (tolerance > da || tolerance > db || tolerance > dc || da == 0.0 || db == 0.0 || dc == 0.0)
        return 360.0;
    // Rounding can push the quotient slightly beyond 1, for which acos would return NaN.
    const double cos_ab = std::clamp(MDot3(pa, pb) / (da * db), -1.0, 1.0);
    const double cos_bc = std::clamp(MDot3(pb, pc) / (db * dc), -1.0, 1.0);
    const double cos_ca = std::clamp(MDot3(pc, pa) / (dc * da), -1.0, 1.0);
    // Two corners lie in exactly the same direction, so the point is on the line of that edge but
    // beyond its ends, hence outside.
    if (cos_ab == 1.0 || cos_bc == 1.0)
        return 180.0;
    if (cos_ca == 1.0)
        return 180.0;
    // The corners lie in opposite directions, so the point is on the edge between them. For the
    // other two edges the sum below gives the same: 180 for the edge plus 180 for the remaining
    // two angles.
    if (cos_ab == -1.0)
        return 360.0;
    // Inside the triangle the angles fill the full circle, as with three times 120 at the centre
    // of an equilateral one; outside or off the plane the sum is smaller.
    return (std::acos(cos_ab) + std::acos(cos_bc) + std::acos(cos_ca)) * kDegreesPerRadian;
}
