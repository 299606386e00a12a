#pragma once
// Compressed rows of the current matrix, read from the storage model's own arrays in one pass over
// its stored entries (the dense model: every non-zero value). For the solvers that sweep row by
// row (SpSOR), where the entry access of the operation table would cost a search per entry.
//
// Each row holds its stored entries, the diagonal among them, with no fixed order of the columns.
// The rows describe the matrix as it is when they are read; a later change is not seen.

#include <vector>

struct CompressedRows
{
    std::vector<long> row_start;  // dimension + 1 positions
    std::vector<int> columns;
    std::vector<double> values;
};

// Fills `rows` from MXCurrentMatrix (storage models 1 to 6). No current matrix ends the program
// ("CompressedRows: Keine Wurzel eingetragen -> Abbruch!").
void ReadCompressedRows(CompressedRows& rows);
