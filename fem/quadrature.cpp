// Quadrature tables. The constants are the stored values of the system's
// rules (the digits below), not recomputed from closed forms; only the
// 8-point pyramid rule is computed, once.

#include "fem/quadrature.h"

#include <cmath>

namespace FiniteElement
{
namespace
{
struct Point1D
{
    double abscissa;
    double weight;
};

// Rows n = 1..4, points from the largest abscissa down.
constexpr Point1D kGaussLegendre[4][4] = {
    {{0.0, 2.0}},
    {{0.577350269189626, 1.0}, {-0.577350269189626, 1.0}},
    {{0.774596669241483, 0.555555555555556},
     {0.0, 0.888888888888889},
     {-0.774596669241483, 0.555555555555556}},
    {{0.861136311594053, 0.347854845137454},
     {0.339981043584856, 0.652145154862546},
     {-0.339981043584856, 0.652145154862546},
     {-0.861136311594053, 0.347854845137454}}};

struct TrianglePoint
{
    double r;
    double s;
    double weight;
};

// Rules with fewer than four points leave the rest of the array zero. TrianglePointOf checks the
// index against n, so this padding is not handed out.
struct TriangleRule
{
    int n;
    TrianglePoint points[4];
};

// In the four-point rule the centroid has a negative weight. The sum is still the triangle's area:
// -0.28125 + 3 * 0.260416666666667 = 0.5.
constexpr TriangleRule kTriangleRules[] = {
    {1, {{0.3333333333333333, 0.3333333333333333, 0.5}}},
    {3,
     {{0.66666666666666, 0.16666666666666, 0.166666666666666},
      {0.16666666666666, 0.66666666666666, 0.166666666666666},
      {0.16666666666666, 0.16666666666666, 0.166666666666666}}},
    {4,
     {{0.333333333333333, 0.333333333333333, -0.28125},
      {0.6, 0.2, 0.260416666666667},
      {0.2, 0.6, 0.260416666666667},
      {0.2, 0.2, 0.260416666666667}}}};

// The table is searched by rule size, not indexed, because there is no two-point rule. An unknown
// size or an index outside the rule gives null, which the callers turn into 0.
const TrianglePoint* TrianglePointOf(int n, int i)
{
    for (const TriangleRule& rule : kTriangleRules)
        if (rule.n == n)
            return i >= 0 && i < n ? &rule.points[i] : nullptr;
    return nullptr;
}

// The same three points as in the three-point rule above, but in another order: point 0 here is
// point 2 there. An index must not be carried from one table to the other.
constexpr TrianglePoint kTri3[3] = {{0.166666666666667, 0.166666666666667, 0.1666666666667},
                                    {0.666666666666667, 0.166666666666667, 0.1666666666667},
                                    {0.166666666666667, 0.666666666666667, 0.1666666666667}};

// Each row is r, s, t, weight. The centroid's negative weight is balanced by the other four:
// -0.133333 + 4 * 0.075 = 1/6, the volume of the reference tetrahedron.
constexpr double kTet5[5][4] = {
    {0.25, 0.25, 0.25, -0.133333333333333},
    {0.166666666666667, 0.166666666666667, 0.166666666666667, 0.075},
    {0.5, 0.166666666666667, 0.166666666666667, 0.075},
    {0.166666666666667, 0.5, 0.166666666666667, 0.075},
    {0.166666666666667, 0.166666666666667, 0.5, 0.075}};

constexpr double kPyramid5A = 0.5842373946721772;
// With the collapse factor ((1 - t) / 2)^2 the base points give 4 * 0.81 * 0.694444 = 2.25 and the
// upper point 4.629630 * 0.09 = 0.416667, together 8/3.
constexpr double kPyramid5[5][4] = {{-kPyramid5A, -kPyramid5A, -0.6666666666666666, 0.81},
                                    {kPyramid5A, -kPyramid5A, -0.6666666666666666, 0.81},
                                    {kPyramid5A, kPyramid5A, -0.6666666666666666, 0.81},
                                    {-kPyramid5A, kPyramid5A, -0.6666666666666666, 0.81},
                                    {0.0, 0.0, 0.4, 4.62962962962963}};

// Signs of (r, s) of the four points of one level of the 8-point rule.
constexpr double kPyramidCornerSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

// The five constants of the 8-point rule, computed on first use.
struct Pyramid8Constants
{
    // The offset of the points in r and s; b and c are the t of the upper and lower level, d and e
    // the weights of these levels.
    double a;
    double b;
    double c;
    double d;
    double e;
};

const Pyramid8Constants& Pyramid8()
{
    // A local static is initialized once, on the first call, and the language makes this hold for
    // concurrent first calls as well.
    static const Pyramid8Constants k = []
    {
        Pyramid8Constants p{};
        const double sqrt10 = std::sqrt(10.0);
        // The values are about a = 0.57735, b = 0.08830, c = -0.75497, d = 0.97004 and e =
        // 0.60403. Since c is computed from b and e from d, the order of the assignments matters.
        p.a = std::sqrt(0.3333333333333333);
        p.b = (2.0 * sqrt10 - 5.0) / 15.0;
        p.c = -0.6666666666666666 - p.b;
        p.d = (5.0 * sqrt10 + 68.0) * 5.0 / 432.0;
        p.e = 1.5740740740740742 - p.d;
        return p;
    }();
    return k;
}

const Point1D* GaussLegendreOf(int n, int i)
{
    // The range of i depends on n: shorter rules are padded with zero entries, which must not pass
    // as points.
    if (n < 1 || n > 4 || i < 0 || i >= n)
        return nullptr;
    return &kGaussLegendre[n - 1][i];
}

// N is deduced from the table, so the index check follows its number of rows. The caller's buffer
// needs room for four values.
template <int N>
void CopyRow(const double (&table)[N][4], int i, double* out)
{
    if (i < 0 || i >= N)
        return;
    for (int k = 0; k < 4; ++k)
        out[k] = table[i][k];
}
}  // namespace

int GaussPointsPerAxis(int element_type)
{
    return element_type == 1 ? 1 : 3;
}

double GaussLegendreWeight(int n, int i)
{
    const Point1D* p = GaussLegendreOf(n, i);
    return p != nullptr ? p->weight : 0.0;
}

double GaussLegendrePoint(int n, int i)
{
    const Point1D* p = GaussLegendreOf(n, i);
    return p != nullptr ? p->abscissa : 0.0;
}

double TriangleGaussWeight(int n, int i)
{
    const TrianglePoint* p = TrianglePointOf(n, i);
    return p != nullptr ? p->weight : 0.0;
}

double TriangleGaussPoint(int n, int i, int k)
{
    const TrianglePoint* p = TrianglePointOf(n, i);
    if (p == nullptr)
        return 0.0;
    // The centroid rule answers every coordinate index.
    if (n == 1)
        return p->r;
    if (k < 0 || k > 1)
        return 0.0;
    return k == 0 ? p->r : p->s;
}

void SamplePointTri3(int i, double* out)
{
    if (i < 0 || i >= 3)
        return;
    out[0] = kTri3[i].r;
    out[1] = kTri3[i].s;
    out[2] = kTri3[i].weight;
}

void SamplePointTet5(int i, double* out)
{
    CopyRow(kTet5, i, out);
}

void SamplePointPyramid5(int i, double* out)
{
    CopyRow(kPyramid5, i, out);
}

// Points 0 to 3 form the upper level and 4 to 7 the lower one, both with the same corner signs.
// For i = 6 the signs are (1, 1), t is k.c and the weight is k.e.
void SamplePointPyramid8(int i, double* out)
{
    if (i < 0 || i >= 8)
        return;
    const Pyramid8Constants& k = Pyramid8();
    const bool upper = i < 4;
    out[0] = kPyramidCornerSigns[i % 4][0] * k.a;
    out[1] = kPyramidCornerSigns[i % 4][1] * k.a;
    out[2] = upper ? k.b : k.c;
    out[3] = upper ? k.d : k.e;
}
}  // namespace FiniteElement
