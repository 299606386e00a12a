// Rows laid out from a row size source (matrix_interface.h): a laid matrix stores exactly what the
// same operations store in a matrix without the layout, in every row-list model.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "math/dirichlet_residual.h"
#include "math/equation_order.h"
#include "math/matrix_interface.h"
#include "math/storage_model2.h"
#include "math/storage_model34.h"
#include "tests/math/matrix_fixture.h"

namespace
{
using trx::test::DenseOfCurrent;
using trx::test::ScopedMatrix;
using trx::test::ScopedRowSource;

// What the storage model stores, read from its record: per row the count, the stored columns and
// values, and the written column range (models 2, 6) or the largest partner (models 3, 4); then
// the bandwidth or the diagonal and state.
struct Stored
{
    std::vector<std::vector<int>> columns;
    std::vector<std::vector<double>> values;
    std::vector<int> row_fields;
    std::vector<double> diagonal;
    int bandwidth_or_state = 0;
    bool operator==(const Stored& o) const
    {
        return columns == o.columns && values == o.values && row_fields == o.row_fields &&
               diagonal == o.diagonal && bandwidth_or_state == o.bandwidth_or_state;
    }
};

Stored StoredOf(const MXMatrix& matrix)
{
    Stored s;
    if (matrix.storage_model == 2 || matrix.storage_model == 6)
    {
        const auto& m = static_cast<const M2Matrix&>(matrix);
        for (int r = 0; r < m.capacity; ++r)
        {
            const M2Row& row = m.rows[r];
            s.columns.emplace_back(row.columns, row.columns + row.count);
            s.values.emplace_back(row.values, row.values + row.count);
            s.row_fields.insert(s.row_fields.end(), {row.smallest_column, row.largest_column});
        }
        s.bandwidth_or_state = m.bandwidth;
        return s;
    }
    const auto& m = static_cast<const M34Matrix&>(matrix);
    for (int r = 0; r < m.capacity; ++r)
    {
        const M34Row& row = m.rows[r];
        s.columns.emplace_back(row.columns, row.columns + row.count);
        s.values.emplace_back(row.values, row.values + row.count * m.width());
        s.row_fields.push_back(row.largest_partner);
    }
    s.diagonal = m.diagonal;
    s.bandwidth_or_state = m.state;
    return s;
}

// The compressed-row export of the current matrix: values, 1-based row starts and columns.
struct Export
{
    std::vector<double> values;
    std::vector<int> starts;
    std::vector<int> columns;
    bool operator==(const Export& o) const
    {
        return values == o.values && starts == o.starts && columns == o.columns;
    }
};

Export ExportOfCurrent()
{
    const int n = MXCurrentMatrix->dimension;
    Export e;
    e.values.assign(static_cast<std::size_t>(n) * n + 1, 0.0);
    e.columns.assign(e.values.size(), 0);
    e.starts.assign(n + 1, 0);
    MXToCSR(e.values.data(), e.starts.data(), e.columns.data(), 0, 0, 0, nullptr, nullptr, nullptr,
            nullptr);
    const std::size_t used = static_cast<std::size_t>(e.starts[n] - 1);
    e.values.resize(used);
    e.columns.resize(used);
    return e;
}

// The node lists of a small random mesh-like connectivity: each node with itself and `links`
// random others, mirrored when `symmetric`.
std::vector<std::vector<int>> RandomNodes(int n, int links, bool symmetric, std::mt19937& random)
{
    std::vector<std::vector<char>> linked(n, std::vector<char>(n, 0));
    for (int v = 0; v < n; ++v)
    {
        linked[v][v] = 1;
        for (int k = 0; k < links; ++k)
        {
            const int w = static_cast<int>(random() % n);
            linked[v][w] = 1;
            if (symmetric)
                linked[w][v] = 1;
        }
    }
    std::vector<std::vector<int>> nodes(n);
    for (int v = 0; v < n; ++v)
        for (int w = 0; w < n; ++w)
            if (linked[v][w] != 0)
                nodes[v].push_back(w);
    return nodes;
}

// The same random operations on a matrix laid out from node lists and on one made without a
// source, every row-list model, one and two unknowns per node: the lists the assembly follows, a
// part of them (entries outside the layout), and more than it writes (laid entries never written).
// Both store the same entries in the same order with the same values, read, multiply and export
// alike, and take the same Dirichlet values, through resets and resizes.
TEST(LaidRows, StoreExactlyWhatUnlaidRowsStore)
{
    constexpr int kNodes = 12;
    for (int seed = 0; seed < 4; ++seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> uniform(-1.0, 1.0);
        const bool symmetric = seed % 2 == 0;
        const std::vector<std::vector<int>> assembled = RandomNodes(kNodes, 3, symmetric, random);
        std::vector<std::vector<int>> part(kNodes);
        std::vector<std::vector<int>> more = assembled;
        for (int v = 0; v < kNodes; ++v)
        {
            for (std::size_t e = 0; e < assembled[v].size(); ++e)
                if (e % 2 == 0 || assembled[v][e] == v)
                    part[v].push_back(assembled[v][e]);
            more[v].clear();
            for (int w = 0; w < kNodes; ++w)
                if (w % 3 == v % 3 || std::find(assembled[v].begin(), assembled[v].end(), w) !=
                                          assembled[v].end())
                    more[v].push_back(w);
        }
        const std::vector<std::vector<int>>* layouts[] = {&assembled, &part, &more};
        for (const auto* layout : layouts)
        {
            for (int unknowns : {1, 2})
            {
                for (int model : {2, 3, 4, 6})
                {
                    const std::string where = "seed " + std::to_string(seed) + " layout " +
                                              std::to_string(layout == &assembled ? 0 : layout == &part ? 1 : 2) + " unknowns " +
                                              std::to_string(unknowns) + " model " +
                                              std::to_string(model);
                    const int n = unknowns * kNodes;
                    ScopedMatrix plain(n, model);
                    std::unique_ptr<ScopedMatrix> laid;
                    {
                        ScopedRowSource source(*layout);
                        laid = std::make_unique<ScopedMatrix>(n, model);
                    }
                    ASSERT_TRUE(laid->get()->laid_rows) << where;
                    ASSERT_FALSE(plain.get()->laid_rows) << where;
                    std::vector<double> b_plain(n);
                    for (double& v : b_plain)
                        v = uniform(random);
                    std::vector<double> b_laid = b_plain;
                    // An entry of the assembled lists (most of the time) or any entry.
                    const auto entry = [&]
                    {
                        const int u = static_cast<int>(random() % unknowns);
                        const int w = static_cast<int>(random() % unknowns);
                        const int v = static_cast<int>(random() % kNodes);
                        int c = static_cast<int>(random() % kNodes);
                        if (random() % 5 != 0)
                            c = assembled[v][random() % assembled[v].size()];
                        return std::make_pair(u * kNodes + v, w * kNodes + c);
                    };
                    const auto both = [&](const auto& operation)
                    {
                        for (ScopedMatrix* m : {&plain, laid.get()})
                        {
                            m->Select();
                            operation(m == &plain ? b_plain : b_laid);
                        }
                    };
                    const auto compare = [&](const char* after)
                    {
                        plain.Select();
                        const Stored s_plain = StoredOf(*plain.get());
                        const std::vector<double> a_plain = DenseOfCurrent();
                        const Export e_plain = ExportOfCurrent();
                        const int d = plain.get()->dimension;
                        std::vector<double> x(d);
                        for (int i = 0; i < d; ++i)
                            x[i] = std::sin(1.0 + i);
                        std::vector<double> y_plain(d), t_plain(d), y_laid(d), t_laid(d);
                        MXMatVek(x.data(), y_plain.data());
                        MXMatTVek(x.data(), t_plain.data());
                        laid->Select();
                        EXPECT_TRUE(StoredOf(*laid->get()) == s_plain) << where << " after " << after;
                        EXPECT_EQ(DenseOfCurrent(), a_plain) << where << " after " << after;
                        EXPECT_TRUE(ExportOfCurrent() == e_plain) << where << " after " << after;
                        MXMatVek(x.data(), y_laid.data());
                        MXMatTVek(x.data(), t_laid.data());
                        EXPECT_EQ(y_laid, y_plain) << where << " after " << after;
                        EXPECT_EQ(t_laid, t_plain) << where << " after " << after;
                        EXPECT_EQ(b_laid, b_plain) << where << " after " << after;
                    };
                    const auto assemble = [&](int count)
                    {
                        for (int k = 0; k < count; ++k)
                        {
                            const auto [i, j] = entry();
                            const int kind = static_cast<int>(random() % 10);
                            const double v = kind == 0 ? 0.0 : kind == 1 ? 1e-300 : uniform(random);
                            both(
                                [&, i = i, j = j](std::vector<double>&)
                                {
                                    if (kind == 2)
                                        MXSet(i, j, v);
                                    else if (kind == 3)
                                        MXMul(i, j, 0.5);
                                    else
                                        MXInc(i, j, v + (i == j ? 4.0 : 0.0));
                                });
                        }
                    };
                    const auto fix = [&](int count)
                    {
                        for (int k = 0; k < count; ++k)
                        {
                            const int i = static_cast<int>(random() % n);
                            const double value = uniform(random);
                            both([&](std::vector<double>& b) { MXRandbed(i, value, b.data()); });
                        }
                    };
                    assemble(6 * n);
                    compare("the first assembly");
                    fix(n / 3);
                    assemble(2 * n);
                    fix(n / 4);
                    compare("Dirichlet values");
                    both([](std::vector<double>&) { MXResetMatrix(); });
                    assemble(6 * n);
                    fix(n / 3);
                    compare("a reset");
                    both(
                        [n](std::vector<double>&)
                        {
                            MXResizeMatrix(n - 3);
                            MXResetMatrix();
                            MXResizeMatrix(n + 2);
                        });
                    b_plain.resize(n + 2, 0.5);
                    b_laid.resize(n + 2, 0.5);
                    assemble(4 * n);
                    for (int k = 0; k < 8; ++k)
                    {
                        // Rows beyond the first capacity.
                        const int i = n + static_cast<int>(random() % 2);
                        const int j = static_cast<int>(random() % (n + 2));
                        both([&](std::vector<double>&) { MXInc(i, j, 1.0 + k); });
                    }
                    fix(n / 4);
                    compare("a resize");
                    both([](std::vector<double>&) { MXResetMatrix(); });
                    assemble(6 * n);
                    fix(n / 3);
                    compare("a reset after the resize");
                }
            }
        }
    }
}

// The room of every row of a row-list matrix, then the columns in all its places, sorted (free
// places left out).
std::vector<std::vector<int>> LaidColumnsOf(const MXMatrix& matrix)
{
    std::vector<std::vector<int>> rows;
    const auto add = [&rows](const int* columns, int capacity)
    {
        std::vector<int> row;
        rows.push_back({capacity});
        for (int k = 0; k < capacity; ++k)
            if (columns[k] != kMXFreeColumn)
                row.push_back(columns[k]);
        std::sort(row.begin(), row.end());
        rows.push_back(row);
    };
    if (matrix.storage_model == 2 || matrix.storage_model == 6)
        for (const M2Row& row : static_cast<const M2Matrix&>(matrix).rows)
            add(row.columns, row.capacity);
    else
        for (const M34Row& row : static_cast<const M34Matrix&>(matrix).rows)
            add(row.columns, row.capacity);
    return rows;
}

// Assembling, resetting and assembling again the entries the layout has room for, in random
// order, moves columns between the stored part and the reserve only: every row keeps its room and
// exactly its laid columns, and MXRandbed's pattern stays the laid one.
TEST(LaidRows, AssemblyWithinTheLayoutKeepsEveryColumnInItsRow)
{
    std::mt19937 random(3);
    constexpr int kNodes = 10;
    const std::vector<std::vector<int>> nodes = RandomNodes(kNodes, 3, true, random);
    for (int model : {2, 4})
    {
        std::unique_ptr<ScopedMatrix> a;
        {
            ScopedRowSource source(nodes);
            a = std::make_unique<ScopedMatrix>(2 * kNodes, model);
        }
        const std::vector<std::vector<int>> laid = LaidColumnsOf(*a->get());
        std::vector<std::pair<int, int>> entries;
        for (int u = 0; u < 2; ++u)
            for (int w = 0; w < 2; ++w)
                for (int v = 0; v < kNodes; ++v)
                    for (int c : nodes[v])
                        entries.emplace_back(u * kNodes + v, w * kNodes + c);
        std::vector<double> b(2 * kNodes, 1.0);
        for (int pass = 0; pass < 3; ++pass)
        {
            std::shuffle(entries.begin(), entries.end(), random);
            for (const auto& [i, j] : entries)
                MXInc(i, j, i == j ? 8.0 : -0.25);
            MXRandbed(pass, 1.0, b.data());
            EXPECT_EQ(LaidColumnsOf(*a->get()), laid) << "model " << model << " pass " << pass;
            MXResetMatrix();
        }
        if (model == 2)
        {
            EXPECT_FALSE(static_cast<const M2Matrix&>(*a->get()).pattern_extended);
        }
    }
}

// Three nodes on a line, one unknown each: row r is laid out as r, then its neighbours in order;
// a new matrix stores only its diagonals, and an entry laid out but never written is absent: it
// reads 0, is not exported and does not enter a product, also with an infinite component.
TEST(LaidRows, LaidEntriesNeverWrittenAreAbsent)
{
    for (int model : {2, 4})
    {
        std::unique_ptr<ScopedMatrix> a;
        {
            ScopedRowSource source({{0, 1}, {0, 1, 2}, {1, 2}});
            a = std::make_unique<ScopedMatrix>(3, model);
        }
        if (model == 2)
        {
            const auto& m = static_cast<const M2Matrix&>(*a->get());
            EXPECT_EQ(m.rows[1].capacity, 3);
            EXPECT_EQ(std::vector<int>(m.rows[1].columns, m.rows[1].columns + 3),
                      (std::vector<int>{1, 0, 2}));
            EXPECT_EQ(m.rows[1].count, 1);
        }
        else
        {
            const auto& m = static_cast<const M34Matrix&>(*a->get());
            EXPECT_EQ(m.rows[2].capacity, 1);
            EXPECT_EQ(m.rows[2].columns[0], 1);
            EXPECT_EQ(m.rows[2].count, 0);
        }
        MXInc(0, 0, 2.0);
        MXInc(0, 1, -1.0);
        MXInc(1, 1, 2.0);
        MXInc(2, 2, 2.0);
        EXPECT_EQ(MXGet(1, 2), 0.0);
        EXPECT_EQ(MXGet(2, 1), 0.0);
        const Export e = ExportOfCurrent();
        EXPECT_EQ(e.starts, (std::vector<int>{1, 3, 4, 5})) << "model " << model;
        EXPECT_EQ(e.columns, (std::vector<int>{1, 2, 2, 3})) << "model " << model;
        const double inf = std::numeric_limits<double>::infinity();
        const std::vector<double> x = {1.0, 1.0, inf};
        std::vector<double> y(3);
        MXMatVek(x.data(), y.data());
        EXPECT_EQ(y[0], 1.0) << "model " << model;
        EXPECT_EQ(y[1], 2.0) << "model " << model;
    }
}

// The path of nodes 0-1-2 laid out in the order that puts node 1 in row 0, node 2 in row 1 and
// node 0 in row 2, two unknowns per node (row u 3 + v), node 2's list with a node outside the mesh
// (ignored). The columns of every row by hand: models 2 and 6 the row itself, then the others
// ascending by their rows; models 3 and 4 the columns below the row, ascending.
TEST(LaidRows, RowsInAnOrderHoldTheirNodesByTheirRows)
{
    MXNodeOrder order;
    order.row_of_node = {2, 0, 1};
    order.node_of_row = {1, 2, 0};
    const std::vector<std::vector<int>> full = {{0, 1, 2, 3, 4, 5}, {1, 0, 3, 4}, {2, 0, 3, 5},
                                                {3, 0, 1, 2, 4, 5}, {4, 0, 1, 3}, {5, 0, 2, 3}};
    const std::vector<std::vector<int>> lower = {{}, {0}, {0}, {0, 1, 2}, {0, 1, 3}, {0, 2, 3}};
    for (const int model : {2, 4})
    {
        ScopedRowSource source({{0, 1}, {0, 1, 2}, {1, 2, 7}});
        MXMatrix* matrix = MXNewMatrix(6, model, 0, &order);
        std::vector<std::vector<int>> laid;
        for (int r = 0; r < 6; ++r)
        {
            if (model == 2)
            {
                const M2Row& row = static_cast<const M2Matrix&>(*matrix).rows[r];
                laid.emplace_back(row.columns, row.columns + row.capacity);
            }
            else
            {
                const M34Row& row = static_cast<const M34Matrix&>(*matrix).rows[r];
                laid.emplace_back(row.columns, row.columns + row.capacity);
            }
        }
        EXPECT_EQ(laid, model == 2 ? full : lower) << "model " << model;
        MXDestroyMatrix();
        MXCurrentMatrix = nullptr;
    }
}
}  // namespace
