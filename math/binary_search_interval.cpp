/*
 * Halves the range until an interval fits, closed below and open above; a NaN value ends at -1.
 */
#include "math/binary_search_interval.h"

long BinarySearchInterval(double value, long lo, long hi, const double* table)
{
    while (lo < hi)
    {
        const long mid = (lo + hi) / 2;
        if (table[mid] <= value && table[mid + 1] > value)
            return mid;
        if (value < table[mid])
            hi = mid;
        else
            lo = mid + 1;
    }
    return -1;
}
