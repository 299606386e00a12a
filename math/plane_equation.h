#pragma once
// CPlaneEquation: the plane through three points, with its unit normal and
// the constant of normal . x = constant. The external simulator coupling
// builds one per block face; the process code fits planes through element
// corners (the planar concentration gradient).
//
//   CPlaneEquation plane;
//   plane.SetFromPoints(p1, p2, p3);
//   if (plane.ContainsPoint(p4)) ... plane.normal ...
//
// Three points on one line (or two equal points) give a normal that is not a
// number; ContainsPoint then says false. A plane that was never set holds no
// defined normal and says false as well.

#include <limits>

class CPlaneEquation
{
public:
    // Sets every field from the points q1, q2, q3 (x, y, z each): origin q1,
    // span1 = q2 - q1, span2 = q3 - q1, normal = span1 x span2 over its
    // length, constant = normal . q1.
    void SetFromPoints(const double* q1, const double* q2, const double* q3);
    // True when the plane's normal is defined: the test compares `constant`
    // with normal . origin, which differ only when the normal is not a
    // number. The point given is not consulted; callers that fit a plane
    // through three corners of a quadrilateral go on when this is true.
    bool ContainsPoint(const double* point) const;

    double origin[3] = {0.0, 0.0, 0.0};  // the first point
    double span1[3] = {0.0, 0.0, 0.0};   // second point minus the first
    double span2[3] = {0.0, 0.0, 0.0};   // third point minus the first
    // normal . origin; not a number until the plane is set.
    double constant = std::numeric_limits<double>::quiet_NaN();
    // Unit length once set from three points that span a plane.
    double normal[3] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::quiet_NaN()};
};
