/*
 * Checks the row-wise copy that ReadCompressedRows takes of the current matrix, for storage models
 * 1 to 6, and the exit when no matrix is current. The main test fills a 4 x 4 matrix, rebuilds a
 * dense picture from row_start, columns and values, and compares it with both the matrix's own
 * reading and the input.
 */
#include "math/compressed_rows.h"

#include <gtest/gtest.h>

#include <vector>

#include "math/matrix_interface.h"
#include "tests/math/matrix_fixture.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Dense;
using trx::test::DenseOfCurrent;
using trx::test::IncFromDense;
using trx::test::ScopedConnectivity;
using trx::test::ScopedMatrix;

TEST(CompressedRows, RowsOfEveryStorageModelGiveTheMatrixBack)
{
    const std::vector<double> unsymmetric =
        Dense({{4, 0, -1, 0}, {2, 5, 0, 0}, {0, 3, 6, 1}, {-2, 0, 0, 7}});
    const std::vector<double> symmetric =
        Dense({{4, 2, -1, 0}, {2, 5, 3, 0}, {-1, 3, 6, 1}, {0, 0, 1, 7}});
    const std::vector<std::vector<int>> mesh_connections = {
        {0, 1, 2, 3}, {0, 1, 2}, {0, 1, 2, 3}, {0, 2, 3}};
    for (int model = 1; model <= 6; ++model)
    {
        // Model 3 gets values with a(i, j) = a(j, i), such as 2 at (0, 1) and (1, 0); the other
        // input has 0 and 2 there.
        const std::vector<double>& a = model == 3 ? symmetric : unsymmetric;
        ScopedConnectivity mesh(mesh_connections);
        ScopedMatrix m(4, model);
        IncFromDense(a);
        CompressedRows rows;
        ReadCompressedRows(rows);
        ASSERT_EQ(rows.row_start.size(), 5u) << "model " << model;
        std::vector<double> dense(16, 0.0);
        for (int i = 0; i < 4; ++i)
        {
            bool diagonal = false;
            for (long e = rows.row_start[i]; e < rows.row_start[i + 1]; ++e)
            {
                // The assignment below would overwrite an earlier non-zero entry of the same
                // column, and the final comparison could miss it.
                EXPECT_EQ(dense[i * 4 + rows.columns[e]], 0.0) << "model " << model << " twice";
                dense[i * 4 + rows.columns[e]] = rows.values[e];
                diagonal = diagonal || rows.columns[e] == i;
            }
            EXPECT_TRUE(diagonal) << "model " << model << " row " << i;
        }
        EXPECT_EQ(dense, DenseOfCurrent()) << "model " << model;
        EXPECT_EQ(dense, a) << "model " << model;
    }
}

TEST(CompressedRows, NoCurrentMatrixEndsTheProgram)
{
    MXCurrentMatrix = nullptr;
    CompressedRows rows;
    const auto r = trx::test::Capture([&] { ReadCompressedRows(rows); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("CompressedRows: Keine Wurzel eingetragen -> Abbruch!"),
              std::string::npos);
}
}  // namespace
