#pragma once
// Shape functions and their natural gradients of every element family of the
// mesh (MshElemType 1 line, 2 quadrilateral, 3 hexahedron, 4 triangle,
// 5 tetrahedron, 6 prism, 7 pyramid), linear and quadratic, plus the 8-node
// quadrilateral of quadratic face integration.
//
// A natural point is three doubles (r, s, t); lines read r, 2-D families r
// and s. A shape routine writes one value per node, in the mesh's local node
// order. A gradient routine writes dim x n values direction-major: entry
// k * n + i is dN_i / dxi_k (xi = r, s, t), n the family's node count. The
// routines allocate nothing; the linear line, triangle and tetrahedron
// gradients are constant and ignore the point.
//
// Node positions (natural coordinates):
//   Line2   0 (-1), 1 (1);  Line3 adds 2 (0).
//   Quad4   0 (1,1), 1 (-1,1), 2 (-1,-1), 3 (1,-1);  Quad9 adds 4 (0,1),
//           5 (-1,0), 6 (0,-1), 7 (1,0), 8 (0,0).
//   Quad8   0 (-1,-1), 1 (1,-1), 2 (1,1), 3 (-1,1), 4 (0,-1), 5 (1,0),
//           6 (0,1), 7 (-1,0)  (face integration only, no gradient).
//   Hex8    0-3 the Quad4 corners at t = 1, 4-7 the same at t = -1;  Hex20
//           adds 8-11 the Quad9 mid-sides at t = 1, 12-15 at t = -1,
//           16 (1,1,0), 17 (-1,1,0), 18 (-1,-1,0), 19 (1,-1,0).
//   Tri3    0 (0,0), 1 (1,0), 2 (0,1);  Tri6 adds 3 (0-1), 4 (1-2), 5 (2-0).
//   Tet4    0 (0,0,0), 1 (1,0,0), 2 (0,1,0), 3 (0,0,1);  Tet10 adds 4 (0-1),
//           5 (1-2), 6 (2-0), 7 (1-3), 8 (2-3), 9 (0-3).
//   Prism6  0-2 the Tri3 corners at t = -1, 3-5 at t = 1;  Prism15 adds
//           6 (0-1), 7 (1-2), 8 (2-0), 9 (3-4), 10 (4-5), 11 (5-3),
//           12 (0-3), 13 (1-4), 14 (2-5).
//   Pyramid5  0 (-1,-1), 1 (1,-1), 2 (1,1), 3 (-1,1) at t = -1, apex 4
//           (0,0,1);  Pyramid13 adds 5 (0-1), 6 (1-2), 7 (2-3), 8 (3-0) at
//           t = -1 and 9-12 on the edges from corners 0-3 to the apex, at t = 0.

namespace FiniteElement
{
// Signature of the shape and gradient routines: (output, natural point).
using ShapeRoutine = void (*)(double* out, const double* point);

void ShapeFunctionLine(double* out, const double* point);
void GradShapeFunctionLine(double* out, const double* point);
void ShapeFunctionLine3(double* out, const double* point);
void GradShapeFunctionLine3(double* out, const double* point);

void ShapeFunctionQuad(double* out, const double* point);
void GradShapeFunctionQuad(double* out, const double* point);
void ShapeFunctionQuad8(double* out, const double* point);
void ShapeFunctionQuad9(double* out, const double* point);
void GradShapeFunctionQuad9(double* out, const double* point);

void ShapeFunctionHex(double* out, const double* point);
void GradShapeFunctionHex(double* out, const double* point);
void ShapeFunctionHex20(double* out, const double* point);
void GradShapeFunctionHex20(double* out, const double* point);

void ShapeFunctionTri(double* out, const double* point);
void GradShapeFunctionTri(double* out, const double* point);
void ShapeFunctionTri6(double* out, const double* point);
void GradShapeFunctionTri6(double* out, const double* point);

void ShapeFunctionTet(double* out, const double* point);
void GradShapeFunctionTet(double* out, const double* point);
void ShapeFunctionTet10(double* out, const double* point);
void GradShapeFunctionTet10(double* out, const double* point);

void ShapeFunctionPrism(double* out, const double* point);
void GradShapeFunctionPrism(double* out, const double* point);
void ShapeFunctionPrism15(double* out, const double* point);
void GradShapeFunctionPrism15(double* out, const double* point);

void ShapeFunctionPyramid(double* out, const double* point);
void GradShapeFunctionPyramid(double* out, const double* point);
void ShapeFunctionPyramid13(double* out, const double* point);
void GradShapeFunctionPyramid13(double* out, const double* point);
}  // namespace FiniteElement
