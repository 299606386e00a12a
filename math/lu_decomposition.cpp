/*
 * Solves small dense linear systems in two steps: ludcmp factors the matrix in place, and
 * LUBackSubstitution turns a right-hand side into the solution. The second step needs the factors
 * and the interchange record exactly as the first left them. It only reads both, so one
 * factorisation can serve several right-hand sides.
 */
#include "math/lu_decomposition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "math/ode_arrays.h"

namespace
{
constexpr double kZeroPivot = 1.0e-30;
}

bool ludcmp(double** a, int n, int* index, double* parity)
{
    OdeVector row_scale(n);
    *parity = 1.0;
    for (int i = 1; i <= n; ++i)
    {
        double largest = 0.0;
        for (int j = 1; j <= n; ++j)
            largest = std::fmax(largest, std::fabs(a[i][j]));
        if (largest == 0.0)
        {
            std::printf("Singular matrix in routine ludcmp\n");
            return false;
        }
        // Pivot candidates are compared relative to their row's largest entry, so a row written in
        // larger units gains no advantage.
        row_scale[i] = 1.0 / largest;
    }
    for (int j = 1; j <= n; ++j)
    {
        for (int i = 1; i < j; ++i)
        {
            double sum = a[i][j];
            for (int k = 1; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double largest = 0.0;
        int pivot_row = j;
        for (int i = j; i <= n; ++i)
        {
            double sum = a[i][j];
            for (int k = 1; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const double scaled = row_scale[i] * std::fabs(sum);
            if (scaled >= largest)  // the last row wins among equals
            {
                largest = scaled;
                pivot_row = i;
            }
        }
        if (pivot_row != j)
        {
            // Whole rows are exchanged, the multipliers of earlier columns included, so the
            // factors belong to one consistently permuted matrix.
            std::swap_ranges(a[pivot_row] + 1, a[pivot_row] + n + 1, a[j] + 1);
            *parity = -*parity;
            // row_scale[j] is not read again after this column, so only the displaced row's factor
            // is kept.
            row_scale[pivot_row] = row_scale[j];
        }
        index[j] = pivot_row;
        if (a[j][j] == 0.0)
            a[j][j] = kZeroPivot;
        if (j != n)
        {
            const double inverse = 1.0 / a[j][j];
            for (int i = j + 1; i <= n; ++i)
                a[i][j] *= inverse;
        }
    }
    return true;
}

void LUBackSubstitution(double** a, int n, const int* index, double* b)
{
    // Leading zeros of b add nothing to the sums: for b = (0, 0, 5, 1) the subtraction starts at
    // row 4.
    int first_nonzero = 0;
    for (int i = 1; i <= n; ++i)
    {
        // The interchanges are replayed on b in the order ludcmp made them.
        const int p = index[i];
        double sum = b[p];
        b[p] = b[i];
        if (first_nonzero != 0)
        {
            for (int j = first_nonzero; j < i; ++j)
                sum -= a[i][j] * b[j];
        }
        else if (sum != 0.0)
        {
            first_nonzero = i;
        }
        b[i] = sum;
    }
    for (int i = n; i >= 1; --i)
    {
        double sum = b[i];
        for (int j = i + 1; j <= n; ++j)
            sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}
