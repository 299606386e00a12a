/*
 * Exercises full and diagonal matrices: whole-matrix arithmetic, reshaping, transposing, text and
 * binary output, and products that add to a result. The products are compared with plain loops
 * over operands drawn from generators with fixed seeds. Diagonal operands are passed as pointers
 * to Matrix, so the products have to work through the base type for either kind.
 */
#include "math/dense_matrix.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace
{
using Math_Group::DiagonalMatrix;
using Math_Group::Matrix;

Matrix Filled(int rows, int columns, std::mt19937& gen)
{
    // Entries are drawn row by row from the caller's generator, so they depend on what was drawn
    // before; reordering the calls in a test changes its numbers.
    std::uniform_real_distribution<double> dist(-2.0, 2.0);
    Matrix m(rows, columns);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            m(i, j) = dist(gen);
    return m;
}

DiagonalMatrix FilledDiagonal(int n, std::mt19937& gen)
{
    std::uniform_real_distribution<double> dist(-2.0, 2.0);
    DiagonalMatrix d(n);
    for (int i = 0; i < n; ++i)
        d(i, i) = dist(gen);
    return d;
}

TEST(DenseMatrix, ConstructionShapeAndWholeMatrixOperations)
{
    Matrix m(2, 3);
    EXPECT_EQ(m.Rows(), 2);
    EXPECT_EQ(m.Cols(), 3);
    EXPECT_EQ(m.Size(), 6);
    EXPECT_EQ(m(1, 2), 0.0);
    m = 2.0;
    m *= 3.0;
    m /= 2.0;
    m += 1.0;
    // From the initial 0 the steps give 2, 6, 3 and then 4.
    EXPECT_EQ(m(1, 1), 4.0);
    Matrix other(2, 3);
    other(0, 1) = 10.0;
    m += other;
    EXPECT_EQ(m(0, 1), 14.0);
    m -= other;
    // The second subtraction takes entry (0, 1) from 4 to -6, so the result differs from a mere
    // undoing of the addition.
    m -= other;
    EXPECT_EQ(m(0, 1), -6.0);
    EXPECT_EQ(m(0, 0), 4.0);

    // Assignment copies the other's data into this shape.
    Matrix row(1, 6);
    // Both shapes hold 6 entries and the data goes over by position: m(0, 1) at index 1 becomes
    // row(0, 1).
    row = m;
    EXPECT_EQ(row.Rows(), 1);
    EXPECT_EQ(row(0, 1), -6.0);
    EXPECT_EQ(Matrix().Size(), 0);
}

TEST(DenseMatrix, LimitSizeUsesNewColumnCountAsStride)
{
    Matrix m(3, 3);
    for (int k = 0; k < 9; ++k)
        *m.EntryAddress(k) = k;
    // The stored values stay in place and only the indexing changes: with 2 columns, (1, 0) is
    // index 2 and (1, 1) is index 3, where 3 columns gave 3 and 4.
    m.LimitSize(2, 2);
    EXPECT_EQ(m.Size(), 4);
    EXPECT_EQ(m(1, 0), 2.0);
    EXPECT_EQ(m(1, 1), 3.0);
    // Going back to 9 entries finds the 8 at the end, so the smaller shape did not discard the
    // values behind it.
    m.LimitSize(1, 9);
    EXPECT_EQ(m(0, 8), 8.0);

    // In contrast to LimitSize the old values are gone: index 1 * 4 + 3 = 7 held 7 before and now
    // reads 0.
    m.Resize(2, 4);
    EXPECT_EQ(m.Size(), 8);
    EXPECT_EQ(m(1, 3), 0.0);
}

TEST(DenseMatrix, TransposeAndBinaryRoundTrip)
{
    Matrix m(2, 3);
    for (int k = 0; k < 6; ++k)
        *m.EntryAddress(k) = k + 1;
    Matrix t(3, 2);
    m.GetTranspose(t);
    EXPECT_EQ(t(2, 0), 3.0);
    EXPECT_EQ(t(0, 1), 4.0);

    std::stringstream buffer;
    m.WriteBinary(buffer);
    // The stream holds the six doubles and no shape, so the reading matrix must already have the
    // right size.
    EXPECT_EQ(buffer.str().size(), 6 * sizeof(double));
    Matrix back(2, 3);
    back.ReadBinary(buffer);
    EXPECT_EQ(back(1, 2), 6.0);
}

TEST(DenseMatrix, WriteFormat)
{
    Matrix m(1, 2);
    m(0, 0) = 1.5;
    m(0, 1) = -2.0;
    std::ostringstream os;
    m.Write(os);
    EXPECT_EQ(os.str(), "| 1.500000000000e+00 -2.000000000000e+00 | \n\n");
    os << 0.25;  // the stream keeps the format
    EXPECT_EQ(os.str().substr(os.str().size() - 18), "2.500000000000e-01");
}

TEST(DiagonalMatrix, SharedZeroOffTheDiagonal)
{
    DiagonalMatrix d(3);
    EXPECT_EQ(d.Rows(), 3);
    EXPECT_EQ(d.Cols(), 3);
    EXPECT_EQ(d.Size(), 3);
    // Off-diagonal positions share one address, so a reference to one of them is no storage of its
    // own; the write below must not show up at another position.
    EXPECT_EQ(&d(0, 1), &d(2, 0));
    d(0, 1) = 5.0;  // cannot make an off-diagonal entry non-zero
    EXPECT_EQ(d(1, 0), 0.0);

    d = 2.0;  // changes only the diagonal
    EXPECT_EQ(d(1, 1), 2.0);
    EXPECT_EQ(d(1, 2), 0.0);
    d *= 3.0;
    EXPECT_EQ(d(2, 2), 6.0);

    DiagonalMatrix two(2);
    two(0, 0) = 1.0;
    two(1, 1) = 2.0;
    std::ostringstream os;
    two.Write(os);
    EXPECT_EQ(os.str(),
              "| 1.000000000000e+00 0.000000000000e+00 | \n"
              "| 0.000000000000e+00 2.000000000000e+00 | \n\n");

    // A full copy of a diagonal matrix has its zeros.
    const Matrix full(two);
    EXPECT_EQ(full.Size(), 4);
    EXPECT_EQ(full(0, 1), 0.0);
    EXPECT_EQ(full(1, 1), 2.0);
    const DiagonalMatrix copy(two);
    EXPECT_EQ(copy(1, 1), 2.0);
    EXPECT_EQ(copy.Size(), 2);

    two.LimitSize(1);
    EXPECT_EQ(two.Rows(), 1);
    EXPECT_EQ(two.Size(), 1);
}

// R(i, k) += this(i, j) * A(j, l) * B(l, k), in the plain loop order.
void NaiveTriple(const Matrix& t, const Matrix& a, const Matrix& b, Matrix& r)
{
    // Each term is added straight to r, with j outside l. The caller compares without tolerance,
    // so another loop order or a sum collected first could differ in the last bits.
    for (int i = 0; i < r.Rows(); ++i)
        for (int k = 0; k < r.Cols(); ++k)
            for (int j = 0; j < t.Cols(); ++j)
                for (int l = 0; l < b.Rows(); ++l)
                    r(i, k) += t(i, j) * a(j, l) * b(l, k);
}

TEST(DenseMatrix, TripleProductEqualsNaiveReference)
{
    std::mt19937 gen(11);
    // B^T D B of a deformation element: 4 x 3, 3 x 3 (full or diagonal), 3 x 4.
    const Matrix bt = Filled(4, 3, gen);
    const Matrix b = Filled(3, 4, gen);
    const Matrix full_d = Filled(3, 3, gen);
    const DiagonalMatrix diag_d = FilledDiagonal(3, gen);
    for (const Matrix* d :
         {static_cast<const Matrix*>(&full_d), static_cast<const Matrix*>(&diag_d)})
    {
        // A non-zero start shows that the product is added to r and does not replace it.
        Matrix start = Filled(4, 4, gen);
        Matrix r(start), expected(start);
        bt.AddTripleProduct(*d, b, r);
        NaiveTriple(bt, *d, b, expected);
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(r(i, k), expected(i, k)) << i << "," << k;
    }
}

TEST(DenseMatrix, ProductsWithFactorAndDiagonalOperands)
{
    std::mt19937 gen(5);
    const Matrix a = Filled(3, 3, gen);
    const DiagonalMatrix d = FilledDiagonal(3, gen);
    // The two loops cover all four pairings of a full and a diagonal operand.
    for (const Matrix* left : {static_cast<const Matrix*>(&a), static_cast<const Matrix*>(&d)})
        for (const Matrix* right : {static_cast<const Matrix*>(&a), static_cast<const Matrix*>(&d)})
        {
            Matrix r(3, 3);
            r = 1.0;
            left->AddProduct(*right, r, 0.5);
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k)
                {
                    double sum = 0.0;
                    for (int j = 0; j < 3; ++j)
                        sum += (*left)(i, j) * (*right)(j, k);
                    // The reference collects the sum before scaling it, which may round
                    // differently from the product, so a few units in the last place are allowed
                    // here.
                    EXPECT_DOUBLE_EQ(r(i, k), 1.0 + 0.5 * sum);
                }
            const double v[3] = {1.0, -2.0, 0.5};
            double out[3] = {1.0, 1.0, 1.0};
            left->AddVectorProduct(v, out, 2.0);
            for (int i = 0; i < 3; ++i)
            {
                double sum = 0.0;
                for (int j = 0; j < 3; ++j)
                    sum += (*left)(i, j) * v[j];
                EXPECT_DOUBLE_EQ(out[i], 1.0 + 2.0 * sum);
            }
        }
}
}  // namespace
