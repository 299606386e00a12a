#pragma once
// The current matrix of the MX layer as a row-major Eigen SparseMatrix with the same stored
// entries (the zeros a storage model keeps included), with a right-hand side, for the benchmarks
// that run Eigen on trx's own system. Only where Eigen is found (TRX_HAVE_EIGEN).

#ifdef TRX_HAVE_EIGEN
#include <Eigen/SparseCore>

#include <vector>

#include "math/compressed_rows.h"

namespace trx::bench
{
using EigenRowMatrix = Eigen::SparseMatrix<double, Eigen::RowMajor, int>;

struct EigenSystem
{
    EigenRowMatrix a;
    Eigen::VectorXd b;
};

inline EigenSystem EigenSystemOfCurrent(const std::vector<double>& b)
{
    CompressedRows rows;
    ReadCompressedRows(rows);
    const int n = static_cast<int>(rows.row_start.size()) - 1;
    std::vector<Eigen::Triplet<double, int>> triplets;
    triplets.reserve(rows.values.size());
    for (int i = 0; i < n; ++i)
    {
        for (long e = rows.row_start[i]; e < rows.row_start[i + 1]; ++e)
            triplets.emplace_back(i, rows.columns[e], rows.values[e]);
    }
    EigenSystem s;
    s.a.resize(n, n);
    s.a.setFromTriplets(triplets.begin(), triplets.end());
    s.b = Eigen::Map<const Eigen::VectorXd>(b.data(), static_cast<long>(b.size()));
    return s;
}
}  // namespace trx::bench
#endif
