#pragma once
// The reference of assembly speed: a compressed-row pattern known in advance (each row's columns
// sorted, the diagonal among them) and its fill, which adds each element-matrix entry to its place
// found by a scan of the sorted row. Also such a pattern handed to the row-list storage models as
// a mesh hands them its node connections before assembly.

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

// Installs the pattern's rows as the node connections of the row size source for matrices of its
// dimension (the pattern of a mesh's node-node connectivity, one unknown per node).
inline void InstallRowSizes(const CsrPattern& p)
{
    MXSetRowSizeSource(
        [&p](int dimension, MXNodeConnections& out)
        {
            if (dimension != p.rows)
                return false;
            out.node_count = p.rows;
            out.connected_nodes = [&p](int v, int& count)
            {
                count = static_cast<int>(p.start[v + 1] - p.start[v]);
                return p.columns.data() + p.start[v];
            };
            return true;
        });
}
}  // namespace trx::bench
