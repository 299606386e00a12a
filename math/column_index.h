#pragma once
// Column index of a row-list pattern: for every column, the rows whose list holds it, in ascending
// row order. MXRandbed reads it to visit only the equations that refer to a fixed unknown.
//
// The index describes the pattern of one generation: the storage models count a generation up at
// every change of their pattern (a new entry, a reset, a resize), and the index is built again
// when it is asked for under another generation than the one it was built for. Values may change
// freely in between.

#include <cstddef>
#include <vector>

class ColumnIndex
{
public:
    // True when the index was built for this pattern generation.
    bool IsFor(unsigned long generation) const { return built_ && generation_ == generation; }

    // Builds the index over rows 0 .. n-1; columns(r, count) returns the columns of row r and sets
    // count. Columns outside 0 .. n-1 are left out.
    template <class Columns>
    void Build(int n, unsigned long generation, Columns columns);

    // The rows holding column c: [first, last).
    const int* RowsBegin(int c) const { return rows_.data() + start_[c]; }
    const int* RowsEnd(int c) const { return rows_.data() + start_[c + 1]; }

    // Releases the arrays (a pattern that no longer needs them).
    void Clear()
    {
        built_ = false;
        std::vector<std::size_t>().swap(start_);
        std::vector<int>().swap(rows_);
    }

private:
    bool built_ = false;
    unsigned long generation_ = 0;
    std::vector<std::size_t> start_;  // n + 1 positions into rows_
    std::vector<int> rows_;
};

template <class Columns>
void ColumnIndex::Build(int n, unsigned long generation, Columns columns)
{
    start_.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int r = 0; r < n; ++r)
    {
        int count = 0;
        const int* c = columns(r, count);
        for (int e = 0; e < count; ++e)
        {
            if (c[e] >= 0 && c[e] < n)
                ++start_[c[e] + 1];
        }
    }
    for (int c = 0; c < n; ++c)
        start_[c + 1] += start_[c];
    rows_.resize(start_[n]);
    std::vector<std::size_t> next(start_.begin(), start_.end() - 1);
    for (int r = 0; r < n; ++r)
    {
        int count = 0;
        const int* c = columns(r, count);
        for (int e = 0; e < count; ++e)
        {
            if (c[e] >= 0 && c[e] < n)
                rows_[next[c[e]]++] = r;
        }
    }
    generation_ = generation;
    built_ = true;
}
