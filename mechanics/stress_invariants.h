#pragma once
// Principal stresses of a stress vector (xx, yy, zz, xy in two dimensions;
// xx, yy, zz, xy, xz, yz in three), as the media, the solid models and the
// writers use them.

// The principal values of the symmetric tensor of `stress`, largest (most
// tensile) first, into principal[3], and the unit directions as the columns
// of the row-major 3 x 3 matrix directions[9]: entry (r, j) is component r
// of the direction of principal value j. Cyclic Jacobi rotations until the
// largest off-diagonal entry is below 1e-12, at most 100 rotations; equal
// values keep their diagonal order. `dimension` 2 reads four components.
void PrincipalStresses(const double* stress, double* principal, double* directions, int dimension);
