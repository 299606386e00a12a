#pragma once
// Invariants of stress (and strain) vectors as the media, the solid models
// and the writers use them: principal values and directions, the split of
// the normal components into mean and deviator, and the inner product of two
// symmetric tensors in vector form.
//
// A vector holds xx, yy, zz, xy in two dimensions (radial, hoop, axial, shear
// in an axisymmetric element) and xx, yy, zz, xy, xz, yz in three; as a
// tensor its rows are (c0, c3, c4), (c3, c1, c5), (c4, c5, c2), with c4 and
// c5 zero in two dimensions.

// The principal values of the symmetric tensor of `stress`, largest (most
// tensile) first, into principal[3], and the unit directions as the columns
// of the row-major 3 x 3 matrix directions[9]: entry (r, j) is component r
// of the direction of principal value j. Cyclic Jacobi rotations until the
// largest off-diagonal entry is below 1e-12, at most 100 rotations; equal
// values keep their diagonal order. `dimension` 2 reads four components.
void PrincipalStresses(const double* stress, double* principal, double* directions, int dimension);

// Replaces the first three entries of `stress` by their deviatoric parts
// (each less a third of their sum) and returns that sum, the trace I1; the
// other entries are left as they are.
double DeviatoricStress3(double* stress);

// a : b of two symmetric tensors in vector form, each shear product counted
// twice: four components for dimension 2, six for dimension 3; 0 for any
// other dimension.
double TensorInnerProduct(const double* a, const double* b, int dimension);
