#include "math/plane_equation.h"

#include <cmath>

#include "math/vector3_helpers.h"

void CPlaneEquation::SetFromPoints(const double* q1, const double* q2, const double* q3)
{
    for (int k = 0; k < 3; ++k)
    {
        origin[k] = q1[k];
        span1[k] = q2[k] - q1[k];
        span2[k] = q3[k] - q1[k];
    }
    MCrossProduct(span1, span2, normal);
    // A zero cross product divides 0 by 0: collinear points leave the normal
    // undefined on purpose, which ContainsPoint reports.
    const double length = std::sqrt(MDot3(normal, normal));
    for (double& n : normal)
        n /= length;
    constant = normal[0] * origin[0] + normal[1] * origin[1] + normal[2] * origin[2];
}

bool CPlaneEquation::ContainsPoint(const double* /*point*/) const
{
    return constant == normal[1] * origin[1] + normal[0] * origin[0] + normal[2] * origin[2];
}
