/*
 * Allocates zeroed vectors and matrices that are indexed directly from a lower bound, by also
 * reserving the unused slots below it instead of shifting the pointer. Each allocator computes its
 * size through SlotCount, where 0 means the range cannot be stored, and turns that or a failed
 * allocation into a fatal exit. The release functions rely on this layout, so the two sides must
 * change together.
 */
#include "math/ode_arrays.h"

#include <cstdio>
#include <limits>
#include <new>

#include "base/fatal_error.h"

namespace
{
constexpr const char* kVectorFailure = "allocation failure in dvector()";
constexpr const char* kRowFailure = "allocation failure 1 in matrix()";
constexpr const char* kBlockFailure = "allocation failure 2 in matrix()";

// Because this never returns, the allocators can use their pointers after the null check without
// another branch.
[[noreturn]] void AllocationFailure(const char* message)
{
    std::printf("%s\n", message);
    NumericalError(message);
}

// Number of slots 0..upper for a range lower..upper, or 0 when the range
// cannot be stored (negative lower bound, too large).
std::size_t SlotCount(long lower, long upper)
{
    if (lower < 0)
        return 0;
    // An empty range (upper = lower - 1) still gets one slot.
    const long last = upper < lower ? lower : upper;
    // The cap keeps the slot count times the size of a double or a pointer far from overflowing.
    if (static_cast<unsigned long>(last) >= std::numeric_limits<std::size_t>::max() / 16)
        return 0;
    return static_cast<std::size_t>(last) + 1;
}
}  // namespace

void NumericalError(const char* message)
{
    // Pushes out pending standard output, including the allocation message, before the error text
    // goes to the other stream.
    std::fflush(stdout);
    trx::FatalErrorToStderr("\n \n Numerical Recipes run-time error...\n", message,
                            "\n...now exiting to system...\n");
}

double* dvector(long lower, long upper)
{
    const std::size_t slots = SlotCount(lower, upper);
    double* v = slots == 0 ? nullptr : new (std::nothrow) double[slots]();
    if (v == nullptr)
        AllocationFailure(kVectorFailure);
    return v;
}

void FreeDVector(double* vector, long /*lower*/)
{
    delete[] vector;
}

double** matrix(long row_lower, long row_upper, long column_lower, long column_upper)
{
    const std::size_t row_slots = SlotCount(row_lower, row_upper);
    double** m = row_slots == 0 ? nullptr : new (std::nothrow) double*[row_slots]();
    if (m == nullptr)
        AllocationFailure(kRowFailure);
    const std::size_t row_length = SlotCount(column_lower, column_upper);
    // SlotCount returned at least row_lower + 1, so this is 1 or more and cannot wrap around.
    const std::size_t rows = row_slots - static_cast<std::size_t>(row_lower);
    double* block = nullptr;
    // Dividing the limit tests rows * row_length without overflowing; the zero test comes first to
    // avoid dividing by 0.
    if (row_length != 0 && rows <= std::numeric_limits<std::size_t>::max() / 16 / row_length)
        block = new (std::nothrow) double[rows * row_length]();
    if (block == nullptr)
    {
        delete[] m;
        AllocationFailure(kBlockFailure);
    }
    // For 1..3 x 1..3 each row has 4 slots, so m[1], m[2] and m[3] point to block, block + 4 and
    // block + 8. m[0] stays null.
    for (std::size_t i = 0; i < rows; ++i)
        m[static_cast<std::size_t>(row_lower) + i] = block + i * row_length;
    return m;
}

void FreeMatrix(double** m, long row_lower, long /*column_lower*/)
{
    if (m == nullptr)
        return;
    // The first row's pointer is the start of the block, so row_lower must be the value given to
    // matrix(). The block goes first because its address is read from m.
    delete[] m[row_lower];
    delete[] m;
}
