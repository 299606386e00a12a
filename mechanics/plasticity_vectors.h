#pragma once
// Small pieces the principal-space plasticity models share: stress vectors
// and elasticity matrices widened to six components, products on them, the
// strength polynomials and the measure of how a stress loads a
// micro-structure.
//
// The Mohr-Coulomb and micro-structure models rotate stresses into principal
// or bedding axes. A plane (4-component) stress turned into such axes may
// carry the xz and yz shears, so both models work on six components: a
// plane vector gains zero xz and yz entries, a plane elasticity matrix the
// xy shear modulus on the xz and yz diagonal.

#include <vector>

#include "math/dense_matrix.h"

// Components of a stress vector of an element of `dimension` 3 (6) or any
// other (4), and the dimension of `components`.
inline int StressComponents(int dimension)
{
    return dimension == 3 ? 6 : 4;
}
inline int StressDimension(int components)
{
    return components == 6 ? 3 : 2;
}

// D6 (6 x 6) from the ns x ns elasticity matrix D: D in the leading block;
// for ns = 4 the entries (4, 4) and (5, 5) are D(3, 3) and the rest zero.
void WidenElasticityMatrix(const Math_Group::Matrix& D, int ns, Math_Group::Matrix& D6);

// Sum over the bedding planes k of tensor[k] t_k^2 divided by the sum of
// t_k^2, with t_k^2 the squared traction of the six-component stress on
// plane k (xx^2 + xy^2 + xz^2, yy^2 + xy^2 + yz^2, zz^2 + xz^2 + yz^2);
// `sum` receives the sum of t_k^2, and the result is 0 when it is 0.
double MicroStructureMeasure(const double* stress, const double* tensor, double& sum);

// r = M v over six components, and a . b over n.
void MatrixVector6(const Math_Group::Matrix& M, const double* v, double* r);
double Dot(const double* a, const double* b, int n);

// Sum of c_i x^i, and its derivative by x.
double Polynomial(const std::vector<double>& c, double x);
double PolynomialDerivative(const std::vector<double>& c, double x);
