#pragma once
// Bisection search for the interval of an ascending table that holds a value.

// The index i in [lo, hi) with table[i] <= value < table[i + 1], or -1 when
// there is none (also when lo >= hi). The caller passes hi at most the last
// index of the table, so that table[i + 1] exists.
long BinarySearchInterval(double value, long lo, long hi, const double* table);
