#pragma once
// Arrays of doubles on 16-byte boundaries, so that vector instructions can
// process pairs of doubles: the plain allocation routines and two owning
// types built on them, a resizable array and a matrix over one block.
//
// A failed allocation throws AlignedAllocationFailure, a std::bad_alloc
// whose message is "bad allocation"; nothing is leaked when it is thrown.

#include <cstddef>
#include <new>

constexpr std::size_t kDoubleAlignment = 16;

// The out-of-memory exception of the aligned arrays.
class AlignedAllocationFailure : public std::bad_alloc
{
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

// `count` doubles, all 0, on a 16-byte boundary; release with FreeAligned.
double* AllocateAlignedDoubles(std::size_t count);
// Releases storage from AllocateAlignedDoubles; null is accepted.
void FreeAligned(double* storage);
// A new array of `new_length` doubles holding the first min(old, new) values
// of `old_array` and zeros after them; `old_array` is released. When the
// allocation fails, `old_array` is left as it was.
double* ResizeDoubleArray(double* old_array, std::size_t old_length, std::size_t new_length);
// Sets array[begin, end) to `value`; nothing when begin >= end.
void FillDoubleRange(double value, double* array, std::size_t begin, std::size_t end);
// Copies source[begin, end) to destination[begin, end); nothing when
// begin >= end.
void CopyDoubleRange(const double* source, double* destination, std::size_t begin,
                     std::size_t end);

// An owning, 16-byte aligned array of doubles (zero-filled when made).
class AlignedDoubleArray
{
public:
    AlignedDoubleArray() = default;
    explicit AlignedDoubleArray(std::size_t length);
    ~AlignedDoubleArray() { FreeAligned(data_); }
    AlignedDoubleArray(const AlignedDoubleArray&) = delete;
    AlignedDoubleArray& operator=(const AlignedDoubleArray&) = delete;
    AlignedDoubleArray(AlignedDoubleArray&& other) noexcept;
    AlignedDoubleArray& operator=(AlignedDoubleArray&& other) noexcept;

    double* data() { return data_; }
    const double* data() const { return data_; }
    std::size_t size() const { return length_; }
    double& operator[](std::size_t i) { return data_[i]; }
    double operator[](std::size_t i) const { return data_[i]; }
    // Keeps the first min(old, new) values; new entries are 0.
    void Resize(std::size_t length);

private:
    double* data_ = nullptr;
    std::size_t length_ = 0;
};

// rows x columns doubles, row by row in one 16-byte aligned block.
class AlignedDoubleMatrix
{
public:
    AlignedDoubleMatrix() = default;
    AlignedDoubleMatrix(std::size_t rows, std::size_t columns);

    std::size_t rows() const { return rows_; }
    std::size_t columns() const { return columns_; }
    double* data() { return block_.data(); }
    const double* data() const { return block_.data(); }
    double* Row(std::size_t i) { return block_.data() + i * columns_; }
    const double* Row(std::size_t i) const { return block_.data() + i * columns_; }
    double& operator()(std::size_t i, std::size_t j) { return block_[i * columns_ + j]; }
    double operator()(std::size_t i, std::size_t j) const { return block_[i * columns_ + j]; }

private:
    std::size_t rows_ = 0;
    std::size_t columns_ = 0;
    AlignedDoubleArray block_;
};
