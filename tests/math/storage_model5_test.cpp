/*
 * Checks the jagged diagonal model, whose pattern is fixed by the mesh when the matrix is created.
 * Rows are ordered by falling length, and the k-th entries of all rows long enough form diagonal
 * k, stored one diagonal after the other. The connectivity therefore has to exist before the
 * matrix, and a non-zero value outside the pattern ends the program.
 */
#include "math/storage_model5.h"

#include <gtest/gtest.h>

#include "tests/math/matrix_fixture.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;
using trx::test::ScopedConnectivity;
using trx::test::ScopedMatrix;

const M5Matrix& Record(const ScopedMatrix& a)
{
    return static_cast<M5Matrix&>(*a.get());
}

// Three nodes in a line: 0 - 1 - 2.
const std::vector<std::vector<int>> kLine = {{0, 1}, {0, 1, 2}, {1, 2}};

TEST(StorageModel5, LineOfThreeNodes)
{
    ScopedConnectivity mesh(kLine);
    // Dimension 0 takes the size from the mesh, three nodes here.
    ScopedMatrix a(0, 5);
    const M5Matrix& m = Record(a);
    EXPECT_EQ(m.dimension, 3);
    // The rows have 2, 3 and 2 entries: row 1 comes first, and 0 and 2 keep their order.
    EXPECT_EQ(m.row_order, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(m.diagonal_count, (std::vector<int>{3, 3, 1}));
    // Running sums of the counts 3, 3, 1; the last one is the number of stored entries.
    EXPECT_EQ(m.diagonal_start, (std::vector<int>{0, 3, 6, 7}));
    EXPECT_EQ(m.columns.size(), 7u);
    // Row 1's connections 0, 1, 2 go to diagonals 0, 1, 2 at its place 0.
    EXPECT_EQ(m.columns[0], 0);
    EXPECT_EQ(m.columns[3], 1);
    EXPECT_EQ(m.columns[6], 2);
    // Where each row's diagonal entry lies: row 2 is at place 2 and node 2 is its second
    // connection, so 3 + 2 = 5.
    EXPECT_EQ(m.diagonal_position, (std::vector<int>{1, 3, 5}));
}

TEST(StorageModel5, SortKeepsTheOrderOfEqualLengths)
{
    std::vector<int> lengths = {2, 5, 2, 5, 1, 2};
    std::vector<int> rows = {0, 1, 2, 3, 4, 5};
    M5SortRowsByLength(lengths, rows);
    EXPECT_EQ(rows, (std::vector<int>{1, 3, 0, 2, 5, 4}));
    EXPECT_EQ(lengths, (std::vector<int>{5, 5, 2, 2, 2, 1}));
}

TEST(StorageModel5, EntriesAreStoredAtTheirJaggedPlace)
{
    // Equations numbered in another order than the nodes.
    ScopedConnectivity mesh(kLine, {2, 0, 1});
    ScopedMatrix a(3, 5);
    MXInc(1, 2, 4.0);
    MXInc(2, 2, 1e-17);
    MXSet(0, 1, -2.0);
    MXMul(0, 1, 3.0);
    MXSet(0, 2, 0.0);
    EXPECT_EQ(MXGet(1, 2), 4.0);
    EXPECT_EQ(MXGet(2, 2), 1e-17);
    EXPECT_EQ(MXGet(0, 1), -6.0);
    EXPECT_EQ(MXGet(0, 2), 0.0);
    // Starts at 9 to show that the product overwrites y instead of adding to it.
    std::vector<double> y(3, 9.0);
    const std::vector<double> x = {1.0, 10.0, 100.0};
    MXMatVek(x.data(), y.data());
    EXPECT_EQ(y[0], -60.0);
    EXPECT_EQ(y[1], 400.0);
    EXPECT_DOUBLE_EQ(y[2], 1e-15);
    MXResetMatrix();
    MXMatVek(x.data(), y.data());
    EXPECT_EQ(y, (std::vector<double>{0.0, 0.0, 0.0}));
}

TEST(StorageModel5, WritesOutsideThePatternAndMissingMeshesAreRefused)
{
    {
        ScopedConnectivity mesh(kLine);
        ScopedMatrix a(3, 5);
        // Nodes 0 and 2 are not connected, so (0, 2) has no place in the arrays.
        auto r = Capture([] { MXInc(0, 2, 1.0); });
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.out.find("M5Inc: Feldgrenzenueberschreitung -> Abbruch!"), std::string::npos);
        r = Capture([] { MXSet(3, 0, 1.0); });
        EXPECT_NE(r.out.find("M5Get: Feldgrenzenueberschreitung -> Abbruch!"), std::string::npos);
        // The mesh has three nodes, so a dimension of 4 cannot be served.
        r = Capture([] { MXResizeMatrix(4); });
        EXPECT_EQ(r.exit_code, 1);
    }
    MXCurrentMatrix = nullptr;
    auto r = Capture([] { MXNewMatrix(3, 5, 0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("M5CreateMatrix: Kein Netz fuer GROUNDWATER_FLOW -> Abbruch!"),
              std::string::npos);
    // A node missing from its own connections.
    ScopedConnectivity broken(std::vector<std::vector<int>>{{1}, {0, 1}});
    r = Capture([] { MXNewMatrix(2, 5, 0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("M5CreateMatrix: Feldgrenzenueberschreitung"), std::string::npos);
}
}  // namespace
