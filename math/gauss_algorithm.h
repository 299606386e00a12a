#pragma once
// Dense direct solver: LU factorisation with partial pivoting
// (MathLib::GaussAlgorithm) and the triangular solves that use its factors.
//
// GaussAlgorithm overwrites the matrix it is given with L (unit diagonal,
// below) and U (on and above the diagonal) and keeps the row exchanges. A
// pivot column that is entirely zero makes the matrix singular: the
// factorisation then leaves that column as it is (no 0/0), isSingular()
// reports it and solve() refuses to divide by the zero pivot.

#include <memory>

#include "math/mathlib_matrix.h"

namespace MathLib
{
class LinearSolver
{
public:
    virtual ~LinearSolver() = default;
};

class DirectLinearSolver : public LinearSolver
{
};

class DenseDirectLinearSolver : public DirectLinearSolver
{
};

template <typename T>
class GaussAlgorithm : public DenseDirectLinearSolver
{
public:
    // Factorises the square matrix `A` in place; `A` must outlive the solver.
    // A non-square matrix raises std::invalid_argument.
    explicit GaussAlgorithm(Matrix<T>& A);

    // True when some pivot was zero (or not a number).
    bool isSingular() const { return singular_; }

    // The row exchanged with row k in elimination step k.
    unsigned getPermutation(unsigned k) const { return perm_[k]; }

    // Solves A x = b in place on b (rows entries): the row exchanges, then the
    // unit lower and the upper triangular solve. Returns false, and leaves b
    // untouched, when the matrix is singular.
    bool solve(T* b) const;

private:
    Matrix<T>& matrix_;
    unsigned rows_;
    bool singular_ = false;
    unsigned inline_perm_[Matrix<T>::kInlineEntries] = {};
    std::unique_ptr<unsigned[]> heap_perm_;
    unsigned* perm_;
};

// b[i] -= sum over j < i of L(i, j) b[j] for i = 0 .. rows - 1 (unit diagonal).
template <typename T>
void solveUnitLowerTriangular(const Matrix<T>& L, T* b);

// b[j] = (b[j] - sum over i > j of U(j, i) b[i]) / U(j, j) for j = rows - 1 .. 0.
template <typename T>
void solveUpperTriangular(const Matrix<T>& U, T* b);

extern template class GaussAlgorithm<double>;
extern template void solveUnitLowerTriangular<double>(const Matrix<double>&, double*);
extern template void solveUpperTriangular<double>(const Matrix<double>&, double*);
}  // namespace MathLib
