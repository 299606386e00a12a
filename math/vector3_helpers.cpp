/*
 * Small geometry and dot-product routines without shared state. Lengths, areas and volumes are
 * built from cross and dot products of difference vectors, while the scalar product and the
 * normalisation take a length.
 */
#include "math/vector3_helpers.h"

#include <cmath>

void MCrossProduct(const double* a, const double* b, double* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

int MVecCrossProduct(const double* a, const double* b, double* out)
{
    MCrossProduct(a, b, out);
    return 1;
}

double MDot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The main loop takes blocks of four and the second loop adds the rest to s0: n = 10 handles 0 to
// 7 in blocks, then 8 and 9. The grouping can change the last digits against a plain running sum.
double MScalarProduct(const double* a, const double* b, long n)
{
    // Four independent partial sums keep the additions pipelined.
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    long i = 0;
    for (; i + 3 < n; i += 4)
    {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    for (; i < n; ++i)
        s0 += a[i] * b[i];
    return (s0 + s1) + (s2 + s3);
}

double MNormalizeVec(double* v, long n)
{
    double sum = 0.0;
    for (long i = 0; i < n; ++i)
        sum += v[i] * v[i];
    const double norm = std::sqrt(sum);
    // A NaN norm fails this test too, so v stays unchanged and NaN is returned.
    if (norm > 0.0)
        for (long i = 0; i < n; ++i)
            v[i] /= norm;
    return norm;
}

double MCalcDistance(const double* p, const double* q)
{
    const double d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
    return std::sqrt(MDot3(d, d));
}

double MDeterminant3x3(const double* m)
{
    return m[0] * m[4] * m[8] + m[1] * m[5] * m[6] + m[2] * m[3] * m[7] - m[2] * m[4] * m[6] -
           m[0] * m[5] * m[7] - m[1] * m[3] * m[8];
}

double MTriangleArea(const double* p1, const double* p2, const double* p3)
{
    const double u[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const double v[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
    double w[3];
    MCrossProduct(u, v, w);
    return 0.5 * std::sqrt(MDot3(w, w));
}

double MTetraVolume(const double* p1, const double* p2, const double* p3, const double* p4)
{
    const double a[3] = {p1[0] - p4[0], p1[1] - p4[1], p1[2] - p4[2]};
    const double b[3] = {p2[0] - p4[0], p2[1] - p4[1], p2[2] - p4[2]};
    const double c[3] = {p3[0] - p4[0], p3[1] - p4[1], p3[2] - p4[2]};
    double bc[3];
    MCrossProduct(b, c, bc);
    // The triple product is six times the volume, signed by corner order: corners (1,0,0),
    // (0,1,0), (0,0,1) with p4 at the origin give 1 / 6.
    return std::fabs(MDot3(a, bc)) / 6.0;
}
