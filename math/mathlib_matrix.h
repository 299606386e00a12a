#pragma once
// MathLib::Matrix: a small dense row-major matrix for the direct solvers of
// the geometry helpers.
//
// Element access checks both indices and raises std::out_of_range with
// "Matrix: op() const range error" on a bad one. Matrices of up to
// kInlineEntries entries keep their data inside the object, so the 2 x 2 and
// 3 x 3 systems of the geometric predicates allocate nothing.

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace MathLib
{
template <typename T>
class Matrix
{
public:
    // A rows x columns matrix of zeros.
    Matrix(unsigned rows, unsigned columns) : rows_(rows), columns_(columns) { allocate(); }

    Matrix(const Matrix& other) : rows_(other.rows_), columns_(other.columns_)
    {
        allocate();
        std::copy(other.data_, other.data_ + size(), data_);
    }

    Matrix& operator=(const Matrix& other)
    {
        if (this == &other)
            return *this;
        rows_ = other.rows_;
        columns_ = other.columns_;
        allocate();
        std::copy(other.data_, other.data_ + size(), data_);
        return *this;
    }

    unsigned getNRows() const { return rows_; }
    unsigned getNCols() const { return columns_; }

    T& operator()(unsigned row, unsigned column)
    {
        checkIndices(row, column);
        return data_[static_cast<std::size_t>(row) * columns_ + column];
    }
    const T& operator()(unsigned row, unsigned column) const
    {
        checkIndices(row, column);
        return data_[static_cast<std::size_t>(row) * columns_ + column];
    }

    // Row-major entries, rows * columns of them.
    T* data() { return data_; }
    const T* data() const { return data_; }

    // A new vector of rows entries: entry i is the sum over j of A(i, j) v[j].
    std::vector<T> multiplyVector(const T* v) const
    {
        std::vector<T> result(rows_);
        for (unsigned i = 0; i < rows_; ++i)
        {
            const T* row = data_ + static_cast<std::size_t>(i) * columns_;
            T sum = T();
            for (unsigned j = 0; j < columns_; ++j)
                sum += row[j] * v[j];
            result[i] = sum;
        }
        return result;
    }

    static constexpr std::size_t kInlineEntries = 16;

private:
    std::size_t size() const { return static_cast<std::size_t>(rows_) * columns_; }

    void checkIndices(unsigned row, unsigned column) const
    {
        if (row >= rows_ || column >= columns_)
            throw std::out_of_range("Matrix: op() const range error");
    }

    void allocate()
    {
        heap_.reset();
        if (size() <= kInlineEntries)
        {
            data_ = inline_;
            std::fill(inline_, inline_ + kInlineEntries, T());
        }
        else
        {
            heap_ = std::make_unique<T[]>(size());
            data_ = heap_.get();
        }
    }

    unsigned rows_;
    unsigned columns_;
    T inline_[kInlineEntries];
    std::unique_ptr<T[]> heap_;
    T* data_ = nullptr;
};
}  // namespace MathLib
