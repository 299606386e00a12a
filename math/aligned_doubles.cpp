/*
 * Implements the aligned storage and its two owners. Memory comes from AllocateAlignedDoubles and
 * must go back through FreeAligned, since the aligned form of delete has to match the aligned new.
 * The array class owns one such block, and the matrix delegates its storage to an array.
 */
#include "math/aligned_doubles.h"

#include <algorithm>
#include <limits>
#include <utility>

double* AllocateAlignedDoubles(std::size_t count)
{
    // Without this test the byte count could wrap around and yield a block that is too small.
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(double))
        throw AlignedAllocationFailure();
    // At least one double, so that every array has storage of its own.
    const std::size_t bytes = std::max<std::size_t>(count, 1) * sizeof(double);
    // The nothrow form returns null, so the failure can be reported with this module's own
    // exception.
    void* storage = ::operator new (bytes, std::align_val_t{kDoubleAlignment}, std::nothrow);
    if (storage == nullptr)
        throw AlignedAllocationFailure();
    double* values = static_cast<double*>(storage);
    std::fill(values, values + count, 0.0);
    return values;
}

void FreeAligned(double* storage)
{
    if (storage != nullptr)
        ::operator delete (storage, std::align_val_t{kDoubleAlignment});
}

double* ResizeDoubleArray(double* old_array, std::size_t old_length, std::size_t new_length)
{
    // Allocated before the old array is touched, so a throw leaves the caller's data intact.
    double* values = AllocateAlignedDoubles(new_length);
    if (old_array != nullptr)
        std::copy(old_array, old_array + std::min(old_length, new_length), values);
    FreeAligned(old_array);
    return values;
}

void FillDoubleRange(double value, double* array, std::size_t begin, std::size_t end)
{
    if (begin < end)
        std::fill(array + begin, array + end, value);
}

void CopyDoubleRange(const double* source, double* destination, std::size_t begin,
                     std::size_t end)
{
    if (begin < end)
        std::copy(source + begin, source + end, destination + begin);
}

AlignedDoubleArray::AlignedDoubleArray(std::size_t length)
    : data_(AllocateAlignedDoubles(length)), length_(length)
{
}

// The source is left null with length 0, so its destructor frees nothing.
AlignedDoubleArray::AlignedDoubleArray(AlignedDoubleArray&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), length_(std::exchange(other.length_, 0))
{
}

AlignedDoubleArray& AlignedDoubleArray::operator=(AlignedDoubleArray&& other) noexcept
{
    // Self-assignment would otherwise free the block and then lose it.
    if (this != &other)
    {
        FreeAligned(data_);
        data_ = std::exchange(other.data_, nullptr);
        length_ = std::exchange(other.length_, 0);
    }
    return *this;
}

void AlignedDoubleArray::Resize(std::size_t length)
{
    data_ = ResizeDoubleArray(data_, length_, length);
    length_ = length;
}

AlignedDoubleMatrix::AlignedDoubleMatrix(std::size_t rows, std::size_t columns)
    : rows_(rows), columns_(columns)
{
    // Guards the product of rows and columns against wrapping; the first condition avoids a
    // division by zero.
    if (columns != 0 && rows > std::numeric_limits<std::size_t>::max() / columns)
        throw AlignedAllocationFailure();
    block_ = AlignedDoubleArray(rows * columns);
}
