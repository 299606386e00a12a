#pragma once
// The places of element matrices in a row-list global matrix (storage models 2 and 6), so that an
// assembly adds each entry of an element matrix without searching its row.
//
// A table holds, per element and per entry of its element matrix, the place of the entry's column
// in the list of its row. It is a hint: every add checks that the place holds the column, and an
// entry whose place is unknown or no longer holds it (the pattern or the equation order changed,
// another matrix is current) is searched and its place kept. In a laid row (matrix_interface.h)
// the first write of an entry since the reset stores it at the place of its column, and the reserve
// columns before it with value 0 (they are the row's pattern, which the assembly writes): no column
// moves, so the places stay those of the row's layout, which the products keep in ascending column,
// from one assembly to the next. Those zeros are the only difference to MXInc's storing: the same
// columns hold the same values. The lists of models 3 and 4 insert in column order after each
// reset: they always take MXInc. The table is made (all places unknown) at the first assembly after
// one that asked for places, so a system assembled once costs no memory; that assembly fills it.
//
// A place is kept in 16 bits: the place within its row, which is short. A place the type cannot
// hold (a row of more than kMXUnknownPlace entries) is not kept: that entry is searched at every
// add and stored the same.
//
// Memory: two bytes per entry of the largest element matrix, per element.

#include <cstddef>
#include <cstdint>
#include <vector>

// The place of an element matrix entry in its row.
using MXPlace = std::uint16_t;
// A place not known (never a kept place: a row of that length keeps none beyond it).
constexpr MXPlace kMXUnknownPlace = 0xFFFF;

class MXElementPositions
{
public:
    // To be called at the start of each assembly of the owner's `elements` elements; `entries()`
    // gives the entries of its largest element matrix and is called only when the table is made:
    // at the first assembly after one that asked for places (Of), and again when the element count
    // changed since.
    template <class Entries>
    void BeginAssembly(std::size_t elements, Entries entries)
    {
        if (!asked_ || (stride_ > 0 && elements == elements_))
            return;
        Make(elements, entries());
    }
    // The places of element e's entries, row-major as its element matrix (Stride() of them); null
    // before the table is made or for an element outside it. Asks for the table.
    MXPlace* Of(std::size_t e)
    {
        asked_ = true;
        return e < elements_ && stride_ > 0 ? places_.data() + e * static_cast<std::size_t>(stride_)
                                            : nullptr;
    }
    // Entries per element (0 without a table).
    int Stride() const { return stride_; }
    std::size_t Bytes() const { return places_.capacity() * sizeof(MXPlace); }

private:
    void Make(std::size_t elements, int entries);

    bool asked_ = false;
    std::size_t elements_ = 0;
    int stride_ = 0;
    std::vector<MXPlace> places_;  // elements_ x stride_; kMXUnknownPlace: unknown
};

// Adds the element matrix k (rows x cols, row stride `stride`) to the current matrix at rows
// row_eqs[a] + row_shift and columns col_eqs[b] + col_shift, as MXInc does entry by entry (a zero
// adds nothing). With `places` (rows x cols, row-major, from MXElementPositions::Of) a
// model-2 or model-6 matrix takes each entry at its kept place and keeps the place of every entry
// it had to search. Without, a laid row stores each entry at the place the search finds, as with
// places (the row keeps its layout's order, so the products need not sort it), and an unlaid row
// takes it through MXInc, as does every entry on another model.
void MXAddElementMatrix(const int* row_eqs, int rows, int row_shift, const int* col_eqs, int cols,
                        int col_shift, const double* k, int stride, MXPlace* places);
