/*
 * Implements row-major matrix arithmetic on one flat array, plus a diagonal variant that stores
 * only its n diagonal entries. Scalar and elementwise operations run over the first `size_` stored
 * entries without looking at the shape. The product methods add into a result supplied by the
 * caller, and they use raw array loops for plain matrices but element access when a diagonal one
 * takes part. Shapes can shrink within the allocated capacity without moving data, and
 * preconditions are checked by assertions only.
 */
#include "math/dense_matrix.h"

#include <algorithm>
#include <cassert>
#include <ios>
#include <istream>
#include <ostream>
#include <typeinfo>

namespace Math_Group
{
namespace
{
// A plain Matrix keeps every entry of its shape in its array; any other
// matrix (a diagonal one) is read through its element access.
bool IsPlain(const Matrix& m)
{
    // Compares the exact dynamic type, so an object of any derived class takes the element-access
    // path.
    return typeid(m) == typeid(Matrix);
}
}  // namespace

Matrix::Matrix() = default;

Matrix::Matrix(int rows, int columns)
{
    Allocate(rows, columns, static_cast<long>(rows) * columns);
}

Matrix::Matrix(const Matrix& other)
{
    // The copy gets full storage for the current shape, whatever the source stores: a diagonal
    // source with n = 3 yields 9 entries, its off-diagonal zeros written out.
    Allocate(other.rows_, other.columns_, static_cast<long>(other.rows_) * other.columns_);
    if (IsPlain(other))
        std::copy(other.Data(), other.Data() + size_, Data());
    else
        for (int i = 0; i < rows_; ++i)
            for (int j = 0; j < columns_; ++j)
                data_[static_cast<long>(i) * columns_ + j] = other(i, j);
}

Matrix::~Matrix() = default;

// Discards the old contents and makes the new shape the capacity as well. `entries` is separate
// from the shape because a diagonal matrix stores fewer values than rows times columns; with zero
// entries the array pointer stays null.
void Matrix::Allocate(int rows, int columns, long entries)
{
    assert(rows >= 0 && columns >= 0);
    rows_ = row_capacity_ = rows;
    columns_ = column_capacity_ = columns;
    size_ = rows * columns;
    data_.reset();
    if (entries > 0)
        data_ = std::make_unique<double[]>(entries);  // zero-filled
}

Matrix& Matrix::operator=(const Matrix& other)
{
    // std::copy does not allow a destination that begins inside its source range, so
    // self-assignment has to leave here.
    if (this == &other)
        return *this;
    assert(other.size_ >= size_);
    // Entries are matched by array position and the target keeps its own shape. A larger source is
    // cut off after `size_` entries.
    std::copy(other.Data(), other.Data() + std::min(size_, other.size_), Data());
    return *this;
}

void Matrix::operator=(double value)
{
    // On a diagonal matrix this sets the diagonal alone, since `size_` counts stored entries
    // there.
    std::fill(Data(), Data() + size_, value);
}

void Matrix::operator*=(double factor)
{
    for (int k = 0; k < size_; ++k)
        data_[k] *= factor;
}

void Matrix::operator/=(double divisor)
{
    for (int k = 0; k < size_; ++k)
        data_[k] /= divisor;
}

void Matrix::operator+=(const Matrix& other)
{
    assert(other.size_ >= size_);
    const int n = std::min(size_, other.size_);
    for (int k = 0; k < n; ++k)
        data_[k] += other.data_[k];
}

void Matrix::operator+=(double value)
{
    for (int k = 0; k < size_; ++k)
        data_[k] += value;
}

void Matrix::operator-=(const Matrix& other)
{
    assert(other.size_ >= size_);
    const int n = std::min(size_, other.size_);
    for (int k = 0; k < n; ++k)
        data_[k] -= other.data_[k];
}

// Adds this * A * B to R. R's shape decides how many rows and columns are computed, so it may be
// smaller than the full product. R must not share storage with a factor, because it is updated
// while the factors are still being read.
void Matrix::AddTripleProduct(const Matrix& A, const Matrix& B, Matrix& R) const
{
    assert(R.rows_ <= rows_ && columns_ <= A.rows_ && B.rows_ <= A.columns_ &&
           R.columns_ <= B.columns_);
    // For each R(i, k) the terms are added in the order (j, l), each formed as
    // (this(i, j) * A(j, l)) * B(l, k).
    if (IsPlain(*this) && IsPlain(A) && IsPlain(B) && IsPlain(R))
    {
        const double* a = A.Data();
        const double* b = B.Data();
        for (int i = 0; i < R.rows_; ++i)
        {
            double* r_row = R.Data() + static_cast<long>(i) * R.columns_;
            const double* this_row = Data() + static_cast<long>(i) * columns_;
            for (int j = 0; j < columns_; ++j)
                for (int l = 0; l < B.rows_; ++l)
                {
                    const double t = this_row[j] * a[static_cast<long>(j) * A.columns_ + l];
                    const double* b_row = b + static_cast<long>(l) * B.columns_;
                    // Running over k innermost walks both rows contiguously. The general path
                    // below keeps the same loop order, so the terms are accumulated in the same
                    // sequence.
                    for (int k = 0; k < R.columns_; ++k)
                        r_row[k] += t * b_row[k];
                }
        }
        return;
    }
    for (int i = 0; i < R.rows_; ++i)
        for (int j = 0; j < columns_; ++j)
            for (int l = 0; l < B.rows_; ++l)
            {
                const double t = (*this)(i, j) * A(j, l);
                for (int k = 0; k < R.columns_; ++k)
                    R(i, k) += t * B(l, k);
            }
}

void Matrix::AddProduct(const Matrix& M, Matrix& R, double factor) const
{
    assert(R.rows_ <= rows_ && columns_ <= M.rows_ && R.columns_ <= M.columns_);
    if (IsPlain(*this) && IsPlain(M) && IsPlain(R))
    {
        for (int i = 0; i < R.rows_; ++i)
        {
            const double* this_row = Data() + static_cast<long>(i) * columns_;
            double* r_row = R.Data() + static_cast<long>(i) * R.columns_;
            for (int k = 0; k < R.columns_; ++k)
            {
                double sum = 0.0;
                for (int j = 0; j < columns_; ++j)
                    sum += this_row[j] * M.data_[static_cast<long>(j) * M.columns_ + k];
                // The factor is applied once to the finished sum, not to each term; a factor of -1
                // subtracts the product.
                r_row[k] += factor * sum;
            }
        }
        return;
    }
    for (int i = 0; i < R.rows_; ++i)
        for (int k = 0; k < R.columns_; ++k)
        {
            double sum = 0.0;
            for (int j = 0; j < columns_; ++j)
                sum += (*this)(i, j) * M(j, k);
            R(i, k) += factor * sum;
        }
}

// Reads `columns_` values from v and updates `rows_` values of r. The two must not overlap, since
// r[i] is written before later rows read v again.
void Matrix::AddVectorProduct(const double* v, double* r, double factor) const
{
    const bool plain = IsPlain(*this);
    for (int i = 0; i < rows_; ++i)
    {
        double sum = 0.0;
        if (plain)
        {
            const double* row = Data() + static_cast<long>(i) * columns_;
            for (int j = 0; j < columns_; ++j)
                sum += row[j] * v[j];
        }
        else
        {
            for (int j = 0; j < columns_; ++j)
                sum += (*this)(i, j) * v[j];
        }
        r[i] += factor * sum;
    }
}

double& Matrix::operator()(int i, int j)
{
    assert(i >= 0 && i < rows_ && j >= 0 && j < columns_);
    // The stride is the current column count: in a 2 x 3 matrix, (1, 2) is entry 1 * 3 + 2 = 5.
    return data_[static_cast<long>(i) * columns_ + j];
}

const double& Matrix::operator()(int i, int j) const
{
    assert(i >= 0 && i < rows_ && j >= 0 && j < columns_);
    return data_[static_cast<long>(i) * columns_ + j];
}

// The shape of `out` selects the part to transpose. It must be another matrix, as writing in place
// would overwrite entries still to be read.
void Matrix::GetTranspose(Matrix& out) const
{
    assert(out.rows_ <= columns_ && out.columns_ <= rows_);
    for (int i = 0; i < out.rows_; ++i)
        for (int j = 0; j < out.columns_; ++j)
            out(i, j) = data_[static_cast<long>(j) * columns_ + i];
}

// Changes the shape without moving entries, so a new column count reassigns them: after 3 x 3
// becomes 2 x 2, (1, 0) is entry 2, formerly (0, 2). The capacity stays, which lets a later call
// enlarge the shape again.
void Matrix::LimitSize(int rows, int columns)
{
    assert(rows >= 0 && columns >= 0 && static_cast<long>(rows) * columns <= Capacity());
    rows_ = rows;
    columns_ = columns;
    size_ = rows * columns;
}

void Matrix::Resize(int rows, int columns)
{
    // Allocates anew even for an unchanged shape, so the entries become zero and earlier entry
    // addresses are invalid.
    Allocate(rows, columns, static_cast<long>(rows) * columns);
}

void Matrix::Write(std::ostream& os) const
{
    // The number format and precision stay set on the caller's stream afterwards.
    os.setf(std::ios::scientific, std::ios::floatfield);
    os.precision(12);
    os.width(0);
    for (int i = 0; i < rows_; ++i)
    {
        os << "| ";
        for (int j = 0; j < columns_; ++j)
            os << (*this)(i, j) << " ";
        os << "| \n";
    }
    os << "\n";
}

void Matrix::WriteBinary(std::ostream& os) const
{
    // Raw doubles in the machine's own representation, with no shape in front; the reading matrix
    // must already have the matching size.
    os.write(reinterpret_cast<const char*>(Data()),
             static_cast<std::streamsize>(size_) * sizeof(double));
}

void Matrix::ReadBinary(std::istream& is)
{
    is.read(reinterpret_cast<char*>(Data()), static_cast<std::streamsize>(size_) * sizeof(double));
}

double* Matrix::EntryAddress(int k)
{
    // Checked against the capacity, not `size_`, so entries outside a reduced shape can still be
    // addressed.
    assert(k >= 0 && k < Capacity());
    return &data_[k];
}

DiagonalMatrix::DiagonalMatrix(int n)
{
    Allocate(n, n, n);
    // Allocate has set the size to n * n. For n = 4 it drops from 16 to 4 here, which stops the
    // inherited array loops at the last stored entry.
    size_ = n;
    column_capacity_ = 1;  // n stored entries
}

DiagonalMatrix::DiagonalMatrix(const DiagonalMatrix& other) : DiagonalMatrix(other.rows_)
{
    std::copy(other.Data(), other.Data() + size_, Data());
}

DiagonalMatrix& DiagonalMatrix::operator=(const DiagonalMatrix& other)
{
    Matrix::operator=(other);
    return *this;
}

double& DiagonalMatrix::operator()(int i, int j)
{
    assert(i >= 0 && i < rows_ && j >= 0 && j < columns_);
    if (i == j)
        return data_[i];
    // Off-diagonal positions share this one member. Resetting it at each access keeps a value
    // written through an earlier reference from being read back as an entry.
    zero_entry_ = 0.0;
    return zero_entry_;
}

const double& DiagonalMatrix::operator()(int i, int j) const
{
    assert(i >= 0 && i < rows_ && j >= 0 && j < columns_);
    if (i == j)
        return data_[i];
    zero_entry_ = 0.0;
    return zero_entry_;
}

void DiagonalMatrix::LimitSize(int n)
{
    assert(n >= 0 && n <= Capacity());
    // Diagonal entry i is stored at index i for every n, so the remaining entries keep their
    // meaning, unlike in the full matrix.
    rows_ = columns_ = size_ = n;
}
}  // namespace Math_Group
