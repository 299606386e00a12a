#pragma once
// Math_Group::Matrix and Math_Group::DiagonalMatrix: the small dense
// containers of element work (element matrices, material tensors, transform
// tensors).
//
// A matrix is a row-major heap array with a virtual interface and no growth:
// its capacity is fixed by construction or Resize, and LimitSize only changes
// the shape inside it. A diagonal matrix stores its n diagonal entries and
// hands out one shared zero for every entry off the diagonal; the whole-matrix
// operations act on the stored entries only.
//
// Indices and shapes are the caller's responsibility; debug builds check them
// with assertions. The products read through the element access when an
// operand is not a plain Matrix (a diagonal matrix has no full array), and on
// the raw arrays otherwise, with the same order of operations.

#include <iosfwd>
#include <memory>

namespace Math_Group
{
class Matrix
{
public:
    Matrix();
    // rows x columns zeros; the capacity equals the shape.
    Matrix(int rows, int columns);
    // Same shape and entries; the capacity equals the other's shape.
    Matrix(const Matrix& other);
    virtual ~Matrix();

    // Copies the first Size() entries of the other's data; the shape stays.
    virtual Matrix& operator=(const Matrix& other);
    // Every stored entry becomes `value`.
    virtual void operator=(double value);
    virtual void operator*=(double factor);
    virtual void operator/=(double divisor);
    // Entry-wise sum and difference over the stored entries.
    virtual void operator+=(const Matrix& other);
    virtual void operator+=(double value);
    virtual void operator-=(const Matrix& other);

    // R(i, k) += this(i, j) * A(j, l) * B(l, k) for i, k over R's shape, j over
    // this matrix's columns and l over B's rows.
    virtual void AddTripleProduct(const Matrix& A, const Matrix& B, Matrix& R) const;
    // R(i, k) += factor * sum over j of this(i, j) * M(j, k) over R's shape.
    virtual void AddProduct(const Matrix& M, Matrix& R, double factor = 1.0) const;
    // r[i] += factor * sum over j of this(i, j) * v[j] for every row.
    virtual void AddVectorProduct(const double* v, double* r, double factor = 1.0) const;

    virtual double& operator()(int i, int j = 0);
    virtual const double& operator()(int i, int j = 0) const;

    // out(i, j) = this(j, i) over out's shape; out must have the transposed shape.
    void GetTranspose(Matrix& out) const;
    // New shape within the allocation (rows * columns must fit); the entries
    // are not moved, the row stride becomes the new column count.
    void LimitSize(int rows, int columns);
    // New shape and capacity, all entries 0.
    void Resize(int rows, int columns);
    // Rows as "| " + entries (scientific, precision 12) each followed by " "
    // + "| " and a newline, then one more newline; the stream keeps the format.
    void Write(std::ostream& os) const;
    // The Size() entries as raw 8-byte doubles.
    void WriteBinary(std::ostream& os) const;
    void ReadBinary(std::istream& is);
    // Entry k of the flat data array.
    double* EntryAddress(int k);

    int Rows() const { return rows_; }
    int Cols() const { return columns_; }
    int Size() const { return size_; }

protected:
    // Stored entries, Size() of them.
    double* Data() { return data_.get(); }
    const double* Data() const { return data_.get(); }
    // Capacity in entries.
    long Capacity() const { return static_cast<long>(row_capacity_) * column_capacity_; }
    void Allocate(int rows, int columns, long entries);

    int rows_ = 0;
    int row_capacity_ = 0;
    int columns_ = 0;
    int column_capacity_ = 0;
    int size_ = 0;
    std::unique_ptr<double[]> data_;
};

class DiagonalMatrix : public Matrix
{
public:
    // n zero diagonal entries.
    explicit DiagonalMatrix(int n);
    DiagonalMatrix(const DiagonalMatrix& other);
    using Matrix::operator=;
    DiagonalMatrix& operator=(const DiagonalMatrix& other);

    // Entry i for i == j; the shared zero entry otherwise (it reads 0 on every
    // access, whatever was written into it).
    double& operator()(int i, int j = 0) override;
    const double& operator()(int i, int j = 0) const override;

    // rows = columns = size = n, within the allocation.
    void LimitSize(int n);

private:
    mutable double zero_entry_ = 0.0;
};
}  // namespace Math_Group
