/*
 * Factorises a dense square matrix in place into L and U with row pivoting, then solves for one
 * right-hand side at a time. The constructor does the elimination and records the row exchanges;
 * solve replays them on b and runs the two triangular solves over the same matrix storage. The
 * matrix must therefore stay unchanged between construction and the last solve.
 */
#include "math/gauss_algorithm.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace MathLib
{
template <typename T>
GaussAlgorithm<T>::GaussAlgorithm(Matrix<T>& A) : matrix_(A), rows_(A.getNRows())
{
    if (A.getNRows() != A.getNCols())
        throw std::invalid_argument("GaussAlgorithm: matrix is not square");
    if (rows_ <= Matrix<T>::kInlineEntries)
    {
        perm_ = inline_perm_;
    }
    else
    {
        heap_perm_ = std::make_unique<unsigned[]>(rows_);
        perm_ = heap_perm_.get();
    }

    T* a = A.data();
    const unsigned n = rows_;
    for (unsigned k = 0; k < n; ++k)
    {
        // Pivot: the first row with the largest magnitude in column k.
        perm_[k] = k;
        T largest = std::fabs(a[k * n + k]);
        for (unsigned i = k + 1; i < n; ++i)
        {
            const T candidate = std::fabs(a[i * n + k]);
            if (candidate > largest)
            {
                largest = candidate;
                perm_[k] = i;
            }
        }
        // Written as a negated comparison so that a NaN on the diagonal, which no candidate
        // compares greater than, also counts as singular.
        if (!(largest > T(0)))
        {
            // Nothing left to eliminate in this column; the zero pivot stays.
            singular_ = true;
            continue;
        }
        // Whole rows are exchanged, including the multipliers already stored left of column k, so
        // solve can apply every exchange before the forward substitution.
        if (perm_[k] != k)
            for (unsigned j = 0; j < n; ++j)
                std::swap(a[k * n + j], a[perm_[k] * n + j]);

        const T* pivot_row = a + k * n;
        for (unsigned i = k + 1; i < n; ++i)
        {
            T* row = a + i * n;
            const T l = row[k] / pivot_row[k];
            for (unsigned j = k; j < n; ++j)
                row[j] -= pivot_row[j] * l;
            row[k] = l;
        }
    }
}

template <typename T>
bool GaussAlgorithm<T>::solve(T* b) const
{
    if (singular_)
        return false;
    // Ascending order matters, as in the elimination. For rows (2, 1), (4, 6) and b = (3, 10), the
    // exchange gives (10, 3), l = 0.5 gives (10, -2), and back substitution gives (1, 1).
    for (unsigned i = 0; i < rows_; ++i)
        if (perm_[i] != i)
            std::swap(b[i], b[perm_[i]]);
    solveUnitLowerTriangular(matrix_, b);
    solveUpperTriangular(matrix_, b);
    return true;
}

template <typename T>
void solveUnitLowerTriangular(const Matrix<T>& L, T* b)
{
    const unsigned n = L.getNRows();
    const unsigned columns = L.getNCols();
    const T* a = L.data();
    for (unsigned i = 0; i < n; ++i)
    {
        const T* row = a + static_cast<std::size_t>(i) * columns;
        T sum = T();
        for (unsigned j = 0; j < i; ++j)
            sum += row[j] * b[j];
        b[i] -= sum;
    }
}

template <typename T>
void solveUpperTriangular(const Matrix<T>& U, T* b)
{
    const unsigned n = U.getNRows();
    const unsigned columns = U.getNCols();
    const T* a = U.data();
    // Testing before decrementing lets the unsigned index reach row 0 without wrapping, and skips
    // an empty matrix.
    for (unsigned j = n; j-- > 0;)
    {
        const T* row = a + static_cast<std::size_t>(j) * columns;
        T sum = T();
        for (unsigned i = j + 1; i < columns; ++i)
            sum += row[i] * b[i];
        b[j] = (b[j] - sum) / row[j];
    }
}

template class GaussAlgorithm<double>;
template void solveUnitLowerTriangular<double>(const Matrix<double>&, double*);
template void solveUpperTriangular<double>(const Matrix<double>&, double*);
}  // namespace MathLib
