/*
 * Provides loops over plain arrays, two row-major matrix-vector products and point-to-line and
 * point-to-plane geometry. The products log a length mismatch and carry on with the common part,
 * whereas a degenerate line or plane goes to a fatal error. The two line functions share one
 * helper for the unit direction, and its returned length must be tested before the direction is
 * used.
 */
#include "math/vector_helpers.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "base/fatal_error.h"
#include "base/message_log.h"
#include "math/vector3_helpers.h"

namespace
{
constexpr const char* kLineLengthZero = "\n FEHLER IN CalcDistancePointToLine: Laenge ist Null !!!";
constexpr const char* kPlaneAreaZero =
    "\n FEHLER IN CalcDistancePointToPlane: Flaeche ist Null !!!";
constexpr const char* kProjectionLengthZero =
    "\n Fehler in MCalcProjectionOfPointOnLine: Laenge ist Null !!!";

// Does not return, so the callers continue below their check without a failure branch.
[[noreturn]] void GeometryFailure(const char* message)
{
    trx::FatalError(message);
}

// The comparison is strict: 1.0 + DBL_EPSILON does not count as one, 1.0 - DBL_EPSILON / 2 does.
bool IsOne(double factor)
{
    return std::fabs(factor - 1.0) < DBL_EPSILON;
}

long MinLength(long a, long b)
{
    return a < b ? a : b;
}

// Unit direction of the line a-b, its length returned (the direction is
// divided by length + DBL_EPSILON).
double LineDirection(const double* a, const double* b, double* u)
{
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double length = std::sqrt(MDot3(d, d));
    // The added epsilon keeps the division defined for coinciding points; u is then zero and the
    // returned length 0 tells the caller.
    for (int i = 0; i < 3; ++i)
        u[i] = d[i] / (length + DBL_EPSILON);
    return length;
}
}  // namespace

int MVecCombine(const double* x, double a, const double* y, double b, double* z, long n)
{
    // The factors are tested once, outside the loops. Each loop reads only entry i before writing
    // entry i, which is what lets z be x or y.
    const bool a_one = IsOne(a);
    const bool b_one = IsOne(b);
    if (a_one && b_one)
        for (long i = 0; i < n; ++i)
            z[i] = x[i] + y[i];
    else if (a_one)
        for (long i = 0; i < n; ++i)
            z[i] = x[i] + b * y[i];
    else if (b_one)
        for (long i = 0; i < n; ++i)
            z[i] = a * x[i] + y[i];
    else
        for (long i = 0; i < n; ++i)
            z[i] = a * x[i] + b * y[i];
    return 1;
}

double MVecNorm(const double* v, long n)
{
    double sum = 0.0;
    for (long i = 0; i < n; ++i)
        sum += v[i] * v[i];
    return std::sqrt(sum);
}

// With stride set to the column count this walks down one column of a row-major matrix: stride 3
// and n = 2 read a[0] and a[3].
double MStridedScalarProduct(const double* a, long stride, const double* b, long n)
{
    double sum = 0.0;
    for (long k = 0; k < n; ++k)
        sum += a[k * stride] * b[k];
    return sum;
}

void MVecAxpy(double* x, double a, const double* y, long n)
{
    for (long i = 0; i < n; ++i)
        x[i] += a * y[i];
}

void MCopyVec(const double* source, double* destination, long n)
{
    if (source == nullptr || destination == nullptr)
    {
        LogError("Fehler in MLoeschVec");
        return;
    }
    for (long i = 0; i < n; ++i)
        destination[i] = source[i];
}

void MZeroVec(double* v, long n)
{
    for (long i = 0; i < n; ++i)
        v[i] = 0.0;
}

void MZeroMat(double* A, long rows, long columns)
{
    // Each factor is tested by itself because two negative ones have a positive product: -2 and -3
    // would otherwise clear six entries.
    if (rows <= 0 || columns <= 0)
        return;
    MZeroVec(A, rows * columns);
}

double MMax(double a, double b)
{
    return a > b ? a : b;
}

double MMin(double a, double b)
{
    return a < b ? a : b;
}

double MClamp(double low, double x, double high)
{
    // The lower bound is tested first and so wins if low exceeds high; a NaN x fails both tests
    // and is returned.
    if (low > x)
        return low;
    if (x > high)
        return high;
    return x;
}

int MMultMatVec(const double* A, long rows, long columns, const double* v, long v_length, double* r,
                long r_length)
{
    if (columns != v_length)
        LogError("MMultMatVec: Groesse von Matrix und Vektor passen nicht");
    if (rows != r_length)
        LogError("MMultMatVec: Groesse von Ergebnis-Vektor stimmt nicht");
    const long used_rows = MinLength(rows, r_length);
    const long used_columns = MinLength(columns, v_length);
    for (long i = 0; i < used_rows; ++i)
    {
        // The step is the full column count even when fewer columns are used: with 4 columns and a
        // v of length 3, row 1 still starts at A[4] and uses A[4] to A[6].
        const double* row = A + i * columns;
        double sum = 0.0;
        for (long j = 0; j < used_columns; ++j)
            sum += row[j] * v[j];
        r[i] = sum;
    }
    // Entries of r without a matrix row become zero: 2 rows and r_length 5 clear r[2] to r[4]. The
    // lower limit of 0 keeps a negative row count from indexing before r.
    for (long i = used_rows < 0 ? 0 : used_rows; i < r_length; ++i)
        r[i] = 0.0;
    return 1;
}

int MMultVecMat(const double* v, long v_length, const double* A, long rows, long columns, double* r,
                long r_length)
{
    if (v_length != rows)
        LogError("MMultVecMat: Groesse von Matrix und Vektor passen nicht");
    if (columns != r_length)
        LogError("MMultVecMat: Groesse von Ergebnis-Vektor stimmt nicht");
    // The loops below add into r row by row, following A's storage order, so r has to start at
    // zero and must not overlap v or A.
    MZeroVec(r, r_length);
    const long used_rows = MinLength(rows, v_length);
    const long used_columns = MinLength(columns, r_length);
    for (long i = 0; i < used_rows; ++i)
    {
        const double* row = A + i * columns;
        for (long j = 0; j < used_columns; ++j)
            r[j] += v[i] * row[j];
    }
    return 1;
}

double MLangevin(double x)
{
    // The function is odd; the closed forms below hold for x >= 0.
    if (x < 0.0)
        return -MLangevin(-x);
    // Near zero coth(x) and 1/x nearly cancel: at x = 0.01 both are about 100 and their difference
    // about 0.0033. The series x/3 - x^3/45 + 2x^5/945 avoids that loss of digits.
    if (x < 0.01)
        return ((x * 2.0 / 945.0 * x - 1.0 / 45.0) * (x * x) + 1.0 / 3.0) * x;
    if (x < 20.0)
        return (std::exp(x) + std::exp(-x)) / (std::exp(x) - std::exp(-x)) - 1.0 / x;
    if (x >= 20.0)
        return 1.0;
    // Only NaN gets here, since it fails every comparison above.
    return 0.0;
}

double CalcDistancePointToLine(const double* p, const double* a, const double* b)
{
    double u[3];
    if (LineDirection(a, b, u) < DBL_EPSILON)
        GeometryFailure(kLineLengthZero);
    const double pa[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    double w[3];
    // As u has unit length, the cross product's length is the part of pa perpendicular to the
    // line: for the x axis and p = (5,3,0) it is 3.
    MCrossProduct(pa, u, w);
    return std::sqrt(MDot3(w, w));
}

double CalcDistancePointToPlane(const double* p, const double* a, const double* b, const double* c)
{
    const double ba[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double ca[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    double m[3];
    MCrossProduct(ba, ca, m);
    const double m_length = std::sqrt(MDot3(m, m));
    // m_length is twice the triangle's area, so coinciding or collinear points end here.
    if (m_length < DBL_EPSILON)
        GeometryFailure(kPlaneAreaZero);
    const double pa[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    return MDot3(m, pa) / (m_length + DBL_EPSILON);
}

double MCalcProjectionOfPointOnLine(const double* p, const double* a, const double* b, double* q)
{
    double u[3];
    if (LineDirection(a, b, u) < DBL_EPSILON)
        GeometryFailure(kProjectionLengthZero);
    const double pa[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    // t is the signed distance from a along the line and is not limited to the stretch between a
    // and b, so the foot may lie outside it.
    const double t = MDot3(pa, u);
    for (int i = 0; i < 3; ++i)
        q[i] = a[i] + t * u[i];
    // Uses p after q has been written, so q must not be the same array as p.
    return MCalcDistance(q, p);
}
