#pragma once
// Numerical integration rules of the element layer: the Gauss-Legendre rules
// of one to four points (per axis of lines, quadrilaterals and hexahedra and
// along the axis of prisms), the triangle rules of one, three and four points
// (the triangle factor of prisms), the 3-point rule of triangle elements, the
// 5-point rule of tetrahedra and the 5- and 8-point rules of pyramids.
//
// Natural coordinates: lines, quadrilaterals and hexahedra span [-1, 1] per
// axis; triangles and tetrahedra use area and volume coordinates with corner
// 0 at the origin; prisms combine triangle coordinates (r, s) with t in
// [-1, 1]; pyramids use the cube [-1, 1]^3 collapsed to the apex at t = 1.
//
// The pyramid rules are collapsed-cube rules: their weights hold the inverse
// of the collapse factor ((1 - t) / 2)^2 at each point, which the element's
// Jacobian determinant brings back, so weight x determinant sums to the
// pyramid's volume (8/3 for the reference pyramid) although the weights alone
// do not sum to the cube's volume.
//
// A rule size or point index outside a table gives 0 from the value
// functions; the sample-point functions write nothing then.

namespace FiniteElement
{
// Gauss points per axis of an element type (MshElemType code): 1 for a line,
// 3 for every other code. Used to size the Gauss-point records.
int GaussPointsPerAxis(int element_type);

// Weight and abscissa of point i (0 = largest abscissa) of the n-point
// Gauss-Legendre rule on [-1, 1], n = 1..4.
double GaussLegendreWeight(int n, int i);
double GaussLegendrePoint(int n, int i);

// Weight and coordinate k (0 = r, 1 = s) of point i of the n-point triangle
// rule, n = 1, 3 or 4 (weights sum to 0.5, the reference triangle's area).
double TriangleGaussWeight(int n, int i);
double TriangleGaussPoint(int n, int i, int k);

// Point i of the rules of the element types, as (coordinates..., weight):
// triangle elements (i < 3): r, s, weight;
// tetrahedra (i < 5), linear pyramids (i < 5), quadratic pyramids (i < 8):
// r, s, t, weight.
void SamplePointTri3(int i, double* out);
void SamplePointTet5(int i, double* out);
void SamplePointPyramid5(int i, double* out);
void SamplePointPyramid8(int i, double* out);
}  // namespace FiniteElement
