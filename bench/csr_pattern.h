#pragma once
// The reference of assembly speed: a compressed-row pattern known in advance (each row's columns
// sorted, the diagonal among them) and its fill, which adds each element-matrix entry to its place
// found by a scan of the sorted row. Also the node connections of such a pattern, the row sizes
// that a mesh hands the row-list storage models before assembly.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "math/matrix_interface.h"

namespace trx::bench
{
struct CsrPattern
{
    int rows = 0;
    std::vector<std::size_t> start;  // rows + 1 positions
    std::vector<int> columns;        // ascending within each row
};

// The pattern of the entries that `assemble` hands to its callback add(i, j, v), the diagonal
// of every row included.
template <class Assemble>
CsrPattern PatternOf(int rows, Assemble assemble)
{
    std::vector<std::vector<int>> lists(rows);
    for (int r = 0; r < rows; ++r)
        lists[r].push_back(r);
    assemble(
        [&lists](int i, int j, double)
        {
            std::vector<int>& row = lists[i];
            if (std::find(row.begin(), row.end(), j) == row.end())
                row.push_back(j);
        });
    CsrPattern p;
    p.rows = rows;
    p.start.assign(rows + 1, 0);
    for (int r = 0; r < rows; ++r)
        p.start[r + 1] = p.start[r] + lists[r].size();
    p.columns.reserve(p.start[rows]);
    for (auto& row : lists)
    {
        std::sort(row.begin(), row.end());
        p.columns.insert(p.columns.end(), row.begin(), row.end());
        std::vector<int>().swap(row);
    }
    return p;
}

// The values of a pattern, filled entry by entry.
class CsrFill
{
public:
    explicit CsrFill(const CsrPattern& pattern) : p_(pattern), values_(pattern.columns.size(), 0.0)
    {
    }
    void Add(int i, int j, double v)
    {
        const int* c = p_.columns.data() + p_.start[i];
        int k = 0;
        while (c[k] != j)
            ++k;
        values_[p_.start[i] + k] += v;
    }
    const std::vector<double>& values() const { return values_; }

private:
    const CsrPattern& p_;
    std::vector<double> values_;
};

// Connections and lower connections of every row of a (structurally symmetric) pattern.
inline MXNodeConnections ConnectionsOf(const CsrPattern& p)
{
    MXNodeConnections out;
    out.connections.resize(p.rows);
    out.below.resize(p.rows);
    for (int r = 0; r < p.rows; ++r)
    {
        out.connections[r] = static_cast<int>(p.start[r + 1] - p.start[r]);
        out.below[r] = static_cast<int>(
            std::lower_bound(p.columns.begin() + p.start[r], p.columns.begin() + p.start[r + 1], r) -
            (p.columns.begin() + p.start[r]));
    }
    return out;
}

// Installs the pattern's connections as the row size source for matrices of its dimension.
inline void InstallRowSizes(const CsrPattern& p)
{
    MXSetRowSizeSource(
        [&p](int dimension, MXNodeConnections& out)
        {
            if (dimension != p.rows)
                return false;
            out = ConnectionsOf(p);
            return true;
        });
}
}  // namespace trx::bench
