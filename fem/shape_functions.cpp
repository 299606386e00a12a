// Closed-form shape functions and their exact natural derivatives; node
// tables are the local node orders of fem/shape_functions.h.

#include "fem/shape_functions.h"

namespace FiniteElement
{
namespace
{
// Corners of the 4-node quadrilateral (and of the hexahedron's faces).
constexpr double kQuadCorners[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
// Corners of the 8-node quadrilateral and of the pyramid's base.
constexpr double kBaseCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

// The four corners come first, then the mid-side nodes, each with one coordinate equal to 0.
// ShapeFunctionQuad8 picks its formula by this zero.
constexpr double kQuad8Nodes[8][2] = {{-1, -1}, {1, -1}, {1, 1},  {-1, 1},
                                      {0, -1},  {1, 0},  {0, 1},  {-1, 0}};

// Rows 0 to 7 are the corners and serve the 8-node hexahedron too, so they must stay in front.
// Rows 8 to 19 are mid-edge nodes with exactly one zero, which marks the axis their edge runs
// along.
constexpr double kHex20Nodes[20][3] = {
    {1, 1, 1},   {-1, 1, 1},   {-1, -1, 1},  {1, -1, 1},  {1, 1, -1},  {-1, 1, -1},  {-1, -1, -1},
    {1, -1, -1}, {0, 1, 1},    {-1, 0, 1},   {0, -1, 1},  {1, 0, 1},   {0, 1, -1},   {-1, 0, -1},
    {0, -1, -1}, {1, 0, -1},   {1, 1, 0},    {-1, 1, 0},  {-1, -1, 0}, {1, -1, 0}};

// End corners of the mid-edge nodes of the simplex families.
constexpr int kTri6Edges[3][2] = {{0, 1}, {1, 2}, {2, 0}};
// Row e gives the end corners of node 4 + e. The last row is edge 0-3, so node 9 lies between
// corners 0 and 3.
constexpr int kTet10Edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {1, 3}, {2, 3}, {0, 3}};

// Mid-side nodes of the 9-node quadrilateral, each with its adjacent corners.
constexpr int kQuad9CornerSides[4][2] = {{4, 7}, {4, 5}, {5, 6}, {6, 7}};

// Area coordinates of a triangle point and their (r, s) derivatives.
struct TriangleCoordinates
{
    // The three coordinates sum to 1, hence the derivatives in each row below sum to 0.
    double L[3];
    static constexpr double dr[3] = {-1.0, 1.0, 0.0};
    static constexpr double ds[3] = {-1.0, 0.0, 1.0};
};

TriangleCoordinates AreaCoordinates(const double* p)
{
    // Reads r and s only, so prisms can pass their three-component point unchanged.
    return {{1.0 - p[0] - p[1], p[0], p[1]}};
}
}  // namespace

// ---- lines ----

void ShapeFunctionLine(double* out, const double* p)
{
    out[0] = 0.5 * (1.0 - p[0]);
    out[1] = 0.5 * (1.0 + p[0]);
}

void GradShapeFunctionLine(double* out, const double*)
{
    // The functions are linear, so their derivatives are constant and the point is not needed.
    out[0] = -0.5;
    out[1] = 0.5;
}

void ShapeFunctionLine3(double* out, const double* p)
{
    const double r = p[0];
    // The end nodes come first and the middle node last. At r = -1 this gives 0.5 * (-1) * (-2) =
    // 1, and at r = 0 and r = 1 it gives 0.
    out[0] = 0.5 * r * (r - 1.0);
    out[1] = 0.5 * r * (r + 1.0);
    out[2] = 1.0 - r * r;
}

void GradShapeFunctionLine3(double* out, const double* p)
{
    const double r = p[0];
    out[0] = r - 0.5;
    out[1] = r + 0.5;
    out[2] = -2.0 * r;
}

// ---- quadrilaterals ----

void ShapeFunctionQuad(double* out, const double* p)
{
    // At a function's own corner both brackets are 2, so 0.25 * 2 * 2 = 1. At the other corners at
    // least one bracket is 0.
    for (int i = 0; i < 4; ++i)
        out[i] = 0.25 * (1.0 + p[0] * kQuadCorners[i][0]) * (1.0 + p[1] * kQuadCorners[i][1]);
}

void GradShapeFunctionQuad(double* out, const double* p)
{
    for (int i = 0; i < 4; ++i)
    {
        const double ri = kQuadCorners[i][0];
        const double si = kQuadCorners[i][1];
        // The r derivatives fill the first block of four and the s derivatives the second; the
        // other gradient functions use the same block order with their own node count.
        out[i] = 0.25 * ri * (1.0 + p[1] * si);
        out[4 + i] = 0.25 * si * (1.0 + p[0] * ri);
    }
}

void ShapeFunctionQuad8(double* out, const double* p)
{
    const double r = p[0];
    const double s = p[1];
    for (int i = 0; i < 8; ++i)
    {
        const double ri = kQuad8Nodes[i][0];
        const double si = kQuad8Nodes[i][1];
        // The last bracket makes a corner function vanish at its neighbouring mid-side nodes:
        // there one product is 0 and the other 1, so 0 + 1 - 1 = 0.
        if (i < 4)
            out[i] = 0.25 * (1.0 + r * ri) * (1.0 + s * si) * (r * ri + s * si - 1.0);
        else if (ri == 0.0)
            out[i] = 0.5 * (1.0 - r * r) * (1.0 + s * si);
        else
            out[i] = 0.5 * (1.0 - s * s) * (1.0 + r * ri);
    }
}

namespace
{
// Values and (r, s) derivatives of the nine biquadratic functions, built
// hierarchically: centre bubble, mid-sides less half the bubble, corners less
// half their two mid-sides and a quarter of the bubble.
void Quad9(const double* p, double* v, double* dr, double* ds)
{
    const double r = p[0];
    const double s = p[1];
    // The bubble has to be computed first, because the mid-side and corner functions subtract
    // parts of it. It is 1 at the centre and 0 on all four sides.
    v[8] = (1.0 - r * r) * (1.0 - s * s);
    dr[8] = -2.0 * r * (1.0 - s * s);
    ds[8] = -2.0 * s * (1.0 - r * r);

    // The mid-side functions start in their 8-node form, which is 0.5 at the centre. Nodes 4 to 7
    // lie at s = 1, r = -1, s = -1 and r = 1.
    v[4] = 0.5 * (1.0 - r * r) * (1.0 + s);
    dr[4] = -r * (1.0 + s);
    ds[4] = 0.5 * (1.0 - r * r);
    v[5] = 0.5 * (1.0 - s * s) * (1.0 - r);
    dr[5] = -0.5 * (1.0 - s * s);
    ds[5] = -s * (1.0 - r);
    v[6] = 0.5 * (1.0 - r * r) * (1.0 - s);
    dr[6] = -r * (1.0 - s);
    ds[6] = -0.5 * (1.0 - r * r);
    v[7] = 0.5 * (1.0 - s * s) * (1.0 + r);
    dr[7] = 0.5 * (1.0 - s * s);
    ds[7] = -s * (1.0 + r);
    // Removing half the bubble brings the centre value to 0.5 - 0.5 * 1 = 0 and leaves the values
    // on the sides as they were.
    for (int k = 4; k < 8; ++k)
    {
        v[k] -= 0.5 * v[8];
        dr[k] -= 0.5 * dr[8];
        ds[k] -= 0.5 * ds[8];
    }
    // Must follow the loop above, since it uses the corrected mid-sides. At the centre a corner
    // gives 0.25 - 0 - 0.25 = 0; at the adjacent node 4 the bilinear part is 0.5 and v[4] is 1, so
    // 0.5 - 0.5 = 0.
    for (int i = 0; i < 4; ++i)
    {
        const double ri = kQuadCorners[i][0];
        const double si = kQuadCorners[i][1];
        const int a = kQuad9CornerSides[i][0];
        const int b = kQuad9CornerSides[i][1];
        v[i] = 0.25 * (1.0 + r * ri) * (1.0 + s * si) - 0.5 * (v[a] + v[b]) - 0.25 * v[8];
        dr[i] = 0.25 * ri * (1.0 + s * si) - 0.5 * (dr[a] + dr[b]) - 0.25 * dr[8];
        ds[i] = 0.25 * si * (1.0 + r * ri) - 0.5 * (ds[a] + ds[b]) - 0.25 * ds[8];
    }
}
}  // namespace

void ShapeFunctionQuad9(double* out, const double* p)
{
    // Quad9 computes values and derivatives together; the half not asked for goes into local
    // arrays.
    double dr[9];
    double ds[9];
    Quad9(p, out, dr, ds);
}

void GradShapeFunctionQuad9(double* out, const double* p)
{
    double v[9];
    Quad9(p, v, out, out + 9);
}

// ---- hexahedra ----

void ShapeFunctionHex(double* out, const double* p)
{
    for (int i = 0; i < 8; ++i)
    {
        const double* x = kHex20Nodes[i];
        out[i] = 0.125 * (1.0 + p[0] * x[0]) * (1.0 + p[1] * x[1]) * (1.0 + p[2] * x[2]);
    }
}

void GradShapeFunctionHex(double* out, const double* p)
{
    for (int i = 0; i < 8; ++i)
    {
        const double* x = kHex20Nodes[i];
        // Each derivative drops the bracket of its own axis and keeps the other two, multiplied by
        // the node's coordinate from the chain rule.
        const double a = 1.0 + p[0] * x[0];
        const double b = 1.0 + p[1] * x[1];
        const double c = 1.0 + p[2] * x[2];
        out[i] = 0.125 * x[0] * b * c;
        out[8 + i] = 0.125 * x[1] * a * c;
        out[16 + i] = 0.125 * x[2] * a * b;
    }
}

void ShapeFunctionHex20(double* out, const double* p)
{
    for (int i = 0; i < 20; ++i)
    {
        const double* x = kHex20Nodes[i];
        if (i < 8)
        {
            const double a = p[0] * x[0];
            const double b = p[1] * x[1];
            const double c = p[2] * x[2];
            // At its own corner a = b = c = 1 and the value is 0.125 * 8 * 1 = 1. At a
            // neighbouring mid-edge node one of them is 0 and the last bracket becomes 0 + 1 + 1 -
            // 2 = 0.
            out[i] = 0.125 * (1.0 + a) * (1.0 + b) * (1.0 + c) * (a + b + c - 2.0);
            continue;
        }
        // A mid-edge node has one quadratic and two linear factors; at the node itself they are 1,
        // 2 and 2, and 0.25 scales their product to 1.
        double f = 0.25;
        for (int k = 0; k < 3; ++k)
            f *= x[k] == 0.0 ? 1.0 - p[k] * p[k] : 1.0 + p[k] * x[k];
        out[i] = f;
    }
}

void GradShapeFunctionHex20(double* out, const double* p)
{
    for (int i = 0; i < 20; ++i)
    {
        const double* x = kHex20Nodes[i];
        if (i < 8)
        {
            const double a = p[0] * x[0];
            const double b = p[1] * x[1];
            const double c = p[2] * x[2];
            // The product rule along a joins into one bracket: the derivative of (1 + a)(a + b + c
            // - 2) is 2a + b + c - 1. The factor x[0] comes from a = p[0] * x[0].
            out[i] = 0.125 * x[0] * (1.0 + b) * (1.0 + c) * (2.0 * a + b + c - 1.0);
            out[20 + i] = 0.125 * x[1] * (1.0 + a) * (1.0 + c) * (a + 2.0 * b + c - 1.0);
            out[40 + i] = 0.125 * x[2] * (1.0 + a) * (1.0 + b) * (a + b + 2.0 * c - 1.0);
            continue;
        }
        double f[3];
        double df[3];
        for (int k = 0; k < 3; ++k)
        {
            // Keeps each axis's factor with its derivative, so a gradient component is the product
            // with one factor replaced by its derivative.
            const bool middle = x[k] == 0.0;
            f[k] = middle ? 1.0 - p[k] * p[k] : 1.0 + p[k] * x[k];
            df[k] = middle ? -2.0 * p[k] : x[k];
        }
        out[i] = 0.25 * df[0] * f[1] * f[2];
        out[20 + i] = 0.25 * f[0] * df[1] * f[2];
        out[40 + i] = 0.25 * f[0] * f[1] * df[2];
    }
}

// ---- triangles ----

void ShapeFunctionTri(double* out, const double* p)
{
    out[0] = 1.0 - p[0] - p[1];
    out[1] = p[0];
    out[2] = p[1];
}

void GradShapeFunctionTri(double* out, const double*)
{
    // Three r derivatives, then three s derivatives; both are constant because the functions are
    // the area coordinates themselves.
    out[0] = -1.0;
    out[1] = 1.0;
    out[2] = 0.0;
    out[3] = -1.0;
    out[4] = 0.0;
    out[5] = 1.0;
}

void ShapeFunctionTri6(double* out, const double* p)
{
    const TriangleCoordinates c = AreaCoordinates(p);
    // A corner function is 1 at L = 1 and 0 at L = 0 and L = 0.5, thus at all other nodes. An edge
    // function reaches 4 * 0.5 * 0.5 = 1 at its midpoint.
    for (int i = 0; i < 3; ++i)
        out[i] = c.L[i] * (2.0 * c.L[i] - 1.0);
    for (int e = 0; e < 3; ++e)
        out[3 + e] = 4.0 * c.L[kTri6Edges[e][0]] * c.L[kTri6Edges[e][1]];
}

void GradShapeFunctionTri6(double* out, const double* p)
{
    const TriangleCoordinates c = AreaCoordinates(p);
    for (int i = 0; i < 3; ++i)
    {
        // The derivative of L(2L - 1) with respect to L; the constant slopes of L then turn it
        // into r and s derivatives.
        const double d = 4.0 * c.L[i] - 1.0;
        out[i] = d * TriangleCoordinates::dr[i];
        out[6 + i] = d * TriangleCoordinates::ds[i];
    }
    for (int e = 0; e < 3; ++e)
    {
        const int a = kTri6Edges[e][0];
        const int b = kTri6Edges[e][1];
        out[3 + e] = 4.0 * (TriangleCoordinates::dr[a] * c.L[b] + c.L[a] * TriangleCoordinates::dr[b]);
        out[9 + e] = 4.0 * (TriangleCoordinates::ds[a] * c.L[b] + c.L[a] * TriangleCoordinates::ds[b]);
    }
}

// ---- tetrahedra ----

namespace
{
// Volume coordinates L0 = 1 - r - s - t, L1 = r, L2 = s, L3 = t and the
// derivative of L_i along axis k.
constexpr double kTetLDerivative[3][4] = {{-1, 1, 0, 0}, {-1, 0, 1, 0}, {-1, 0, 0, 1}};
}  // namespace

void ShapeFunctionTet(double* out, const double* p)
{
    out[0] = 1.0 - p[0] - p[1] - p[2];
    out[1] = p[0];
    out[2] = p[1];
    out[3] = p[2];
}

void GradShapeFunctionTet(double* out, const double*)
{
    // One row of four per axis. In each row the -1 of corner 0 cancels the 1 of the corner on that
    // axis, so a constant field has gradient 0.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 4; ++i)
            out[4 * k + i] = kTetLDerivative[k][i];
}

void ShapeFunctionTet10(double* out, const double* p)
{
    const double L[4] = {1.0 - p[0] - p[1] - p[2], p[0], p[1], p[2]};
    // Same scheme as the 6-node triangle, with volume coordinates and six edges.
    for (int i = 0; i < 4; ++i)
        out[i] = L[i] * (2.0 * L[i] - 1.0);
    for (int e = 0; e < 6; ++e)
        out[4 + e] = 4.0 * L[kTet10Edges[e][0]] * L[kTet10Edges[e][1]];
}

void GradShapeFunctionTet10(double* out, const double* p)
{
    const double L[4] = {1.0 - p[0] - p[1] - p[2], p[0], p[1], p[2]};
    for (int k = 0; k < 3; ++k)
    {
        const double* dL = kTetLDerivative[k];
        // Each axis fills a row of ten: four corners, then six edges, whose derivatives follow
        // from the product rule on L[a] * L[b].
        double* row = out + 10 * k;
        for (int i = 0; i < 4; ++i)
            row[i] = (4.0 * L[i] - 1.0) * dL[i];
        for (int e = 0; e < 6; ++e)
        {
            const int a = kTet10Edges[e][0];
            const int b = kTet10Edges[e][1];
            row[4 + e] = 4.0 * (dL[a] * L[b] + L[a] * dL[b]);
        }
    }
}

// ---- prisms ----

void ShapeFunctionPrism(double* out, const double* p)
{
    const TriangleCoordinates c = AreaCoordinates(p);
    const double t = p[2];
    // Nodes 0 to 2 are the triangle at t = -1 and nodes 3 to 5 the one at t = 1; the linear factor
    // in t is 1 on its own face and 0 on the opposite one.
    for (int i = 0; i < 3; ++i)
    {
        out[i] = 0.5 * c.L[i] * (1.0 - t);
        out[3 + i] = 0.5 * c.L[i] * (1.0 + t);
    }
}

void GradShapeFunctionPrism(double* out, const double* p)
{
    const TriangleCoordinates c = AreaCoordinates(p);
    const double t = p[2];
    for (int i = 0; i < 3; ++i)
    {
        out[i] = 0.5 * TriangleCoordinates::dr[i] * (1.0 - t);
        out[3 + i] = 0.5 * TriangleCoordinates::dr[i] * (1.0 + t);
        out[6 + i] = 0.5 * TriangleCoordinates::ds[i] * (1.0 - t);
        out[9 + i] = 0.5 * TriangleCoordinates::ds[i] * (1.0 + t);
        // The t derivatives of the two faces are opposite and do not depend on t.
        out[12 + i] = -0.5 * c.L[i];
        out[15 + i] = 0.5 * c.L[i];
    }
}

void ShapeFunctionPrism15(double* out, const double* p)
{
    const TriangleCoordinates c = AreaCoordinates(p);
    const double t = p[2];
    const double bubble = 1.0 - t * t;
    for (int i = 0; i < 3; ++i)
    {
        const double L = c.L[i];
        // Subtracting the bubble makes the corner vanish at the vertical mid-edge node: for L = 1
        // and t = 0 it is 0.5 * (1 - 1) = 0. At its own node, t = -1, it is 0.5 * (2 - 0) = 1.
        out[i] = 0.5 * L * ((1.0 - t) * (2.0 * L - 1.0) - bubble);
        out[3 + i] = 0.5 * L * ((1.0 + t) * (2.0 * L - 1.0) - bubble);
        out[12 + i] = L * bubble;
    }
    for (int e = 0; e < 3; ++e)
    {
        // Nodes 6 to 8 are the edge midpoints at t = -1 and nodes 9 to 11 those at t = 1. At node
        // 6 the product is 0.25 and the value 2 * 0.25 * 2 = 1.
        const double LL = c.L[kTri6Edges[e][0]] * c.L[kTri6Edges[e][1]];
        out[6 + e] = 2.0 * LL * (1.0 - t);
        out[9 + e] = 2.0 * LL * (1.0 + t);
    }
}

void GradShapeFunctionPrism15(double* out, const double* p)
{
    constexpr int n = 15;
    const TriangleCoordinates c = AreaCoordinates(p);
    const double t = p[2];
    const double bubble = 1.0 - t * t;
    for (int i = 0; i < 3; ++i)
    {
        const double L = c.L[i];
        const double dr = TriangleCoordinates::dr[i];
        const double ds = TriangleCoordinates::ds[i];
        // Lower and upper corners, and the vertical mid-edge node above i.
        const double lower_dL = 0.5 * ((1.0 - t) * (4.0 * L - 1.0) - bubble);
        // Derivatives of the corner functions with respect to L at fixed t; dr and ds below map
        // them to the natural axes.
        const double upper_dL = 0.5 * ((1.0 + t) * (4.0 * L - 1.0) - bubble);
        out[i] = lower_dL * dr;
        out[n + i] = lower_dL * ds;
        // The bubble enters with a minus sign and its own derivative is -2t, which gives the +2t
        // here and in the upper corner.
        out[2 * n + i] = 0.5 * L * (2.0 * t - (2.0 * L - 1.0));
        out[3 + i] = upper_dL * dr;
        out[n + 3 + i] = upper_dL * ds;
        out[2 * n + 3 + i] = 0.5 * L * (2.0 * t + (2.0 * L - 1.0));
        out[12 + i] = bubble * dr;
        out[n + 12 + i] = bubble * ds;
        out[2 * n + 12 + i] = -2.0 * t * L;
    }
    for (int e = 0; e < 3; ++e)
    {
        const int a = kTri6Edges[e][0];
        const int b = kTri6Edges[e][1];
        const double LL = c.L[a] * c.L[b];
        // Slopes of the product L[a] * L[b], shared by the lower and upper edge nodes; the two
        // differ only in the factor in t.
        const double dr = TriangleCoordinates::dr[a] * c.L[b] + c.L[a] * TriangleCoordinates::dr[b];
        const double ds = TriangleCoordinates::ds[a] * c.L[b] + c.L[a] * TriangleCoordinates::ds[b];
        out[6 + e] = 2.0 * dr * (1.0 - t);
        out[n + 6 + e] = 2.0 * ds * (1.0 - t);
        out[2 * n + 6 + e] = -2.0 * LL;
        out[9 + e] = 2.0 * dr * (1.0 + t);
        out[n + 9 + e] = 2.0 * ds * (1.0 + t);
        out[2 * n + 9 + e] = 2.0 * LL;
    }
}

// ---- pyramids ----

void ShapeFunctionPyramid(double* out, const double* p)
{
    // The factor is 2 on the base and 0 at t = 1. The four base functions therefore vanish at the
    // apex for whatever r and s, and out[4] is 1 there.
    const double lower = 1.0 - p[2];
    for (int i = 0; i < 4; ++i)
        out[i] = 0.125 * (1.0 + p[0] * kBaseCorners[i][0]) * (1.0 + p[1] * kBaseCorners[i][1]) * lower;
    out[4] = 0.5 * (1.0 + p[2]);
}

void GradShapeFunctionPyramid(double* out, const double* p)
{
    const double lower = 1.0 - p[2];
    for (int i = 0; i < 4; ++i)
    {
        const double ri = kBaseCorners[i][0];
        const double si = kBaseCorners[i][1];
        const double a = 1.0 + p[0] * ri;
        const double b = 1.0 + p[1] * si;
        out[i] = 0.125 * ri * b * lower;
        out[5 + i] = 0.125 * si * a * lower;
        out[10 + i] = -0.125 * a * b;
    }
    // The apex function depends on t alone, so its r and s derivatives are 0 and its t derivative
    // is constant.
    out[4] = 0.0;
    out[9] = 0.0;
    out[14] = 0.5;
}

namespace
{
// Values and natural derivatives (value, d/dr, d/ds, d/dt) of the 13 pyramid
// functions at p.
void Pyramid13(const double* p, double (*f)[4])
{
    // Nodes 0 to 3 are the base corners, 4 the apex, 5 to 8 the base mid-edges and 9 to 12 the
    // slanted edges. Values and gradients come from this one routine, so the two public functions
    // share the same formulas and node order.
    const double r = p[0];
    const double s = p[1];
    const double t = p[2];
    for (int i = 0; i < 4; ++i)
    {
        const double ri = kBaseCorners[i][0];
        const double si = kBaseCorners[i][1];
        const double a = ri * r;
        const double b = si * s;
        // Corner: -(1 + a)(1 + b)(1 - t) / 16 * P.
        const double F = (1.0 + a) * (1.0 + b) * (1.0 - t);
        // At its own corner a = b = 1 and t = -1, which gives P = -2 and F = 8, and thus -8 * (-2)
        // / 16 = 1.
        const double P = 4.0 - 3.0 * a - 3.0 * b + 2.0 * a * b + 2.0 * t - a * t - b * t +
                         2.0 * a * b * t;
        // The partial derivatives are taken in a and b, in which the four corners look alike. The
        // factors ri and si in f[i][1] and f[i][2] convert them to r and s.
        const double dF_da = (1.0 + b) * (1.0 - t);
        const double dF_db = (1.0 + a) * (1.0 - t);
        const double dF_dt = -(1.0 + a) * (1.0 + b);
        const double dP_da = -3.0 + 2.0 * b - t + 2.0 * b * t;
        const double dP_db = -3.0 + 2.0 * a - t + 2.0 * a * t;
        const double dP_dt = 2.0 - a - b + 2.0 * a * b;
        f[i][0] = -F * P / 16.0;
        f[i][1] = -ri * (dF_da * P + F * dP_da) / 16.0;
        f[i][2] = -si * (dF_db * P + F * dP_db) / 16.0;
        f[i][3] = -(dF_dt * P + F * dP_dt) / 16.0;

        // Slanted edge from corner i to the apex: (1 + a)(1 + b)(1 - t^2) / 4.
        const double bubble = 1.0 - t * t;
        // At t = 0 over its corner the value is 0.25 * 2 * 2 * 1 = 1; the bubble removes the
        // function from the base and from the apex.
        f[9 + i][0] = 0.25 * (1.0 + a) * (1.0 + b) * bubble;
        f[9 + i][1] = 0.25 * ri * (1.0 + b) * bubble;
        f[9 + i][2] = 0.25 * si * (1.0 + a) * bubble;
        f[9 + i][3] = -0.5 * t * (1.0 + a) * (1.0 + b);
    }
    // The apex function is 1 at t = 1 and 0 at both t = 0 and t = -1, so it vanishes at the
    // slanted and base nodes.
    f[4][0] = 0.5 * t * (1.0 + t);
    f[4][1] = 0.0;
    f[4][2] = 0.0;
    f[4][3] = t + 0.5;

    // Base mid-edges 5 (s = -1) and 7 (s = 1): (1 - r^2)(1 + b)(1 - t)(2 - b - b t) / 8.
    // Base mid-edges 6 (r = 1) and 8 (r = -1): the same with r and s exchanged.
    const double lower = 1.0 - t;
    for (int m = 0; m < 2; ++m)
    {
        // One pass handles two opposite pairs: sign = -1 fills nodes 5 and 6, sign = 1 fills nodes
        // 7 and 8.
        const double sign = m == 0 ? -1.0 : 1.0;
        {
            const double b = sign * s;
            // At node 7, r = 0, s = 1 and t = -1, so b = 1, g = 2, q = 2 and lower = 2, and the
            // value is 2 * 2 * 2 / 8 = 1.
            const double g = 2.0 - b - b * t;
            const double q = (1.0 - r * r) * (1.0 + b);
            double* v = f[m == 0 ? 5 : 7];
            v[0] = q * lower * g / 8.0;
            v[1] = -2.0 * r * (1.0 + b) * lower * g / 8.0;
            // Both (1 + b) and g depend on s, g with slope -1 - t in b; sign is the derivative of
            // b with respect to s.
            v[2] = sign * (1.0 - r * r) * lower * (g + (1.0 + b) * (-1.0 - t)) / 8.0;
            // Both lower and g depend on t, with slopes -1 and -b.
            v[3] = q * (-g - lower * b) / 8.0;
        }
        {
            const double a = -sign * r;  // node 6 lies at r = 1, node 8 at r = -1
            const double g = 2.0 - a - a * t;
            const double q = (1.0 - s * s) * (1.0 + a);
            double* v = f[m == 0 ? 6 : 8];
            v[0] = q * lower * g / 8.0;
            // The leading minus sign comes from a = -sign * r, whose r derivative is -sign.
            v[1] = -sign * (1.0 - s * s) * lower * (g + (1.0 + a) * (-1.0 - t)) / 8.0;
            v[2] = -2.0 * s * (1.0 + a) * lower * g / 8.0;
            v[3] = q * (-g - lower * a) / 8.0;
        }
    }
}
}  // namespace

void ShapeFunctionPyramid13(double* out, const double* p)
{
    double f[13][4];
    Pyramid13(p, f);
    for (int i = 0; i < 13; ++i)
        out[i] = f[i][0];
}

void GradShapeFunctionPyramid13(double* out, const double* p)
{
    double f[13][4];
    Pyramid13(p, f);
    // Turns the node-by-node table into three rows of 13, one per axis. Column 0 holds the value,
    // hence k + 1.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 13; ++i)
            out[13 * k + i] = f[i][k + 1];
}
}  // namespace FiniteElement
