/*
 * Exercises the MX matrix functions, which act on the matrix in MXCurrentMatrix through the
 * function pointers in mx_operations. A ScopedMatrix of given size and storage model becomes
 * current when built, and Select makes an earlier one current again. The current matrix and the
 * table have to agree on the model, so one test sets them apart on purpose and expects a refusal.
 * Calls that end the program run inside Capture, which hands back exit code and output. Table,
 * current matrix and the m2_row constants are globals shared by the tests.
 */
#include "math/matrix_interface.h"

#include <gtest/gtest.h>

#include "math/storage_model1.h"
#include "math/storage_model2.h"
#include "tests/math/matrix_fixture.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;
using trx::test::ScopedMatrix;

TEST(MatrixInterface, UnknownModelCodesLeaveTheTableAlone)
{
    // Fills the table with model 1 first, so that the refused codes 0 and 7 have a known state to
    // leave alone: inc must still be M1Inc afterwards.
    ASSERT_EQ(MXSetFunctionPointers(1), 1);
    EXPECT_EQ(MXSetFunctionPointers(0), 0);
    EXPECT_EQ(MXSetFunctionPointers(7), 0);
    EXPECT_EQ(mx_operations.inc, &M1Inc);
    EXPECT_EQ(MXSetFunctionPointers(6), 1);
    EXPECT_EQ(mx_operations.inc, &M2Inc);
    // Model 6 shares M2Inc with model 2 but brings its own matrix-vector product.
    EXPECT_NE(mx_operations.mat_vek, &M2MatVek);
}

TEST(MatrixInterface, NewRowListMatrixHoldsOnlyItsZeroDiagonals)
{
    ScopedMatrix a(4, 2);
    EXPECT_EQ(MXCurrentMatrix, a.get());
    const auto& m = static_cast<M2Matrix&>(*a.get());
    for (int r = 0; r < 4; ++r)
    {
        // A fresh row already stores one entry, its diagonal, in slot 0. Code that walks a row can
        // therefore count on at least one column.
        EXPECT_EQ(m.rows[r].count, 1);
        EXPECT_EQ(m.rows[r].columns[0], r);
        EXPECT_EQ(MXGet(r, r), 0.0);
    }
}

TEST(MatrixInterface, SelectingAMatrixSwitchesTheOperations)
{
    // Both matrices are alive at once. The one built last is current, hence the Select before the
    // first write. Writing 5 and 7 to the same position shows up any write that lands in the wrong
    // matrix.
    ScopedMatrix dense(3, 1);
    ScopedMatrix lists(3, 2);
    dense.Select();
    MXInc(0, 2, 5.0);
    EXPECT_EQ(mx_operations.get, &M1Get);
    lists.Select();
    MXInc(0, 2, 7.0);
    EXPECT_EQ(mx_operations.get, &M2Get);
    EXPECT_EQ(MXGet(0, 2), 7.0);
    dense.Select();
    EXPECT_EQ(MXGet(0, 2), 5.0);
}

TEST(MatrixInterface, DerivedOperationsActThroughTheTable)
{
    ScopedMatrix a(2, 2);
    MXSet(0, 1, 8.0);
    MXDec(0, 1, 2.0);
    EXPECT_EQ(MXGet(0, 1), 6.0);
    MXDiv(0, 1, 4.0);
    EXPECT_EQ(MXGet(0, 1), 1.5);
    // The target position comes first and the source second: (1, 0) receives the 1.5 left at (0,
    // 1) by (8 - 2) / 4.
    MXCopy(1, 0, 0, 1);
    EXPECT_EQ(MXGet(1, 0), 1.5);
}

TEST(MatrixInterface, MisuseReportsTheFunctionAndReason)
{
    struct Case
    {
        int model;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*call)();
        const char* line;
    };
    const Case cases[] = {
        {1, [] { MXGet(3, 0); }, "M1Get: Feldgrenzenueberschreitung -> Abbruch!"},
        {2, [] { MXInc(0, -1, 1.0); }, "M2Inc: Feldgrenzenueberschreitung -> Abbruch!"},
        {1, [] { MXResizeMatrix(-1); }, "M1ResizeMatrix: Negative Dimension -> Abbruch!"},
        {2, [] { MXMatVek(nullptr, nullptr); }, "M2MatVek: Nullzeiger -> Abbruch!"},
        {4, [] { MXSet(0, 3, 1.0); }, "M34Set: Feldgrenzenueberschreitung -> Abbruch!"},
    };
    for (const Case& c : cases)
    {
        // With dimension 3 the valid indices are 0 to 2, so index 3 is the first one out of range.
        ScopedMatrix a(3, c.model);
        const auto r = Capture(c.call);
        EXPECT_EQ(r.exit_code, 1) << c.line;
        EXPECT_EQ(r.out, std::string("\n!!!!!!!!  ") + c.line + "\n\n            ");
    }
}

TEST(MatrixInterface, OperationsWithoutACurrentMatrixOrOfAnotherModelAreRefused)
{
    MXCurrentMatrix = nullptr;
    MXSetFunctionPointers(2);
    auto r = Capture([] { MXResizeMatrix(4); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("M2ResizeMatrix: Keine Wurzel eingetragen -> Abbruch!"),
              std::string::npos);

    ScopedMatrix dense(2, 1);
    // The table now holds model 2 operations while the current matrix is of model 1, so M2Inc has
    // to notice the mismatch from the matrix itself.
    MXSetFunctionPointers(2);
    r = Capture([] { MXInc(0, 0, 1.0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("M2Inc: Unbekanntes Speichermodell -> Abbruch!"), std::string::npos);

    r = Capture([] { MXNewMatrix(2, 9, 0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("MXNewMatrix: Unbekanntes Speichermodell"), std::string::npos);
}

TEST(MatrixInterface, StorageConstantsFollowTheMeshDimension)
{
    // Saved here and put back at the end, since later row-list matrices take their row size from
    // these globals.
    const int capacity = m2_row_capacity;
    const int increment = m2_row_increment;
    const struct
    {
        int dim, capacity, increment;
    } table[] = {{0, 3, 1}, {1, 11, 2}, {2, 33, 6}};
    for (const auto& row : table)
    {
        ASSERT_TRUE(M2SetStorageConstants(row.dim));
        EXPECT_EQ(m2_row_capacity, row.capacity);
        EXPECT_EQ(m2_row_increment, row.increment);
    }
    EXPECT_FALSE(M2SetStorageConstants(-1));
    // The refused dimension -1 keeps the values of the last accepted one, dimension 2, and the
    // matrix built next gets rows of capacity 33.
    EXPECT_EQ(m2_row_capacity, 33);
    ScopedMatrix a(2, 2);
    EXPECT_EQ(static_cast<M2Matrix&>(*a.get()).rows[1].capacity, 33);
    m2_row_capacity = capacity;
    m2_row_increment = increment;
}

// [[4, 0, 1e-17], [2, 5, 0], [0, 0, 6]]: per row the diagonal first, 1-based positions and columns.
TEST(MatrixInterface, CompressedRowExportPutsTheDiagonalFirst)
{
    for (int model : {1, 2, 4})
    {
        ScopedMatrix a(3, model);
        MXInc(1, 0, 2.0);
        MXInc(0, 0, 4.0);
        // An entry this small must still be exported: only unstored or exactly zero positions,
        // such as (0, 1), are left out.
        MXInc(0, 2, 1e-17);
        MXInc(1, 1, 5.0);
        MXInc(2, 2, 6.0);
        double values[8] = {};
        int starts[4] = {};
        int columns[8] = {};
        const double in1[3] = {1, 2, 3};
        double out1[3] = {};
        EXPECT_EQ(MXToCSR(values, starts, columns, 0, 0, 0, in1, out1, nullptr, nullptr), 0);
        // Rows 0 and 1 hold two entries each and row 2 one, so the 1-based starts run 1, 3, 5, and
        // the final 6 is one past the last entry.
        const int want_starts[] = {1, 3, 5, 6};
        const int want_columns[] = {1, 3, 2, 1, 3};
        const double want_values[] = {4, 1e-17, 5, 2, 6};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(starts[k], want_starts[k]) << "model " << model;
        for (int k = 0; k < 5; ++k)
        {
            EXPECT_EQ(columns[k], want_columns[k]) << "model " << model;
            EXPECT_EQ(values[k], want_values[k]) << "model " << model;
        }
        // The vector passed as in1 is carried over to out1, here checked by its last component.
        EXPECT_EQ(out1[2], 3.0);
    }
}
}  // namespace
