// The places of element matrices in a row-list matrix: an assembly at the kept places stores what
// the search of MXInc stores, and places that no longer hold their entry are found again.

#include "math/element_matrix_positions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "math/storage_model2.h"
#include "tests/math/matrix_fixture.h"

namespace
{
using trx::test::ScopedMatrix;
using trx::test::ScopedRowSource;

// Two bilinear squares on a 3 x 2 grid of nodes (0 1 2 / 3 4 5), counter-clockwise.
const std::vector<std::vector<int>> kElements = {{0, 1, 4, 3}, {1, 2, 5, 4}};
const std::vector<std::vector<int>> kConnections = {{0, 1, 3, 4},       {0, 1, 2, 3, 4, 5},
                                                    {1, 2, 4, 5},       {0, 1, 3, 4},
                                                    {0, 1, 2, 3, 4, 5}, {1, 2, 4, 5}};

// An unsymmetric element matrix of element e in step `step`, with one exact zero.
std::vector<double> ElementMatrix(int e, int step)
{
    std::vector<double> k(16);
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            k[a * 4 + b] = (a == 1 && b == 3) ? 0.0 : 1.0 + a - 0.5 * b + 0.25 * e + step;
    return k;
}

// Per row the stored non-zero entries (column, value) by ascending column: what the products and
// reads see (the places may store a column of the row's layout with 0 before it is written).
std::vector<std::vector<std::pair<int, double>>> StoredRows(const MXMatrix& matrix)
{
    const auto& m = static_cast<const M2Matrix&>(matrix);
    std::vector<std::vector<std::pair<int, double>>> rows;
    for (int r = 0; r < m.dimension; ++r)
    {
        const M2Row& row = m.rows[r];
        std::vector<std::pair<int, double>> entries;
        for (int k = 0; k < row.count; ++k)
            if (row.values[k] != 0.0)
                entries.emplace_back(row.columns[k], row.values[k]);
        std::sort(entries.begin(), entries.end());
        rows.push_back(entries);
    }
    return rows;
}

// True when every row of the current matrix stores its entries after the diagonal in ascending
// column (what the products would otherwise sort them into).
bool RowsAscendAfterTheDiagonal()
{
    const auto& m = static_cast<const M2Matrix&>(*MXCurrentMatrix);
    for (int r = 0; r < m.dimension; ++r)
    {
        const M2Row& row = m.rows[r];
        if (row.count > 0 && !std::is_sorted(row.columns + 1, row.columns + row.count))
            return false;
    }
    return true;
}

// Assembles both elements into the current matrix after a reset, at equations eq[node] + shift:
// through the table `positions`, else (null) MXInc entry by entry or, with `without_table`,
// MXAddElementMatrix without places.
void Assemble(const std::vector<int>& eq, int step, MXElementPositions* positions,
              bool without_table = false)
{
    MXResetMatrix();
    if (positions != nullptr)
        positions->BeginAssembly(kElements.size(), [] { return 16; });
    for (std::size_t e = 0; e < kElements.size(); ++e)
    {
        int rows[4];
        for (int a = 0; a < 4; ++a)
            rows[a] = eq[static_cast<std::size_t>(kElements[e][a])];
        const std::vector<double> k = ElementMatrix(static_cast<int>(e), step);
        if (positions != nullptr || without_table)
            MXAddElementMatrix(rows, 4, 0, rows, 4, 0, k.data(), 4,
                               positions != nullptr ? positions->Of(e) : nullptr);
        else
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b)
                    MXInc(rows[a], rows[b], k[a * 4 + b]);
    }
}

// True when every place of the table holds its entry's column in the current matrix.
bool PlacesHoldTheirColumns(MXElementPositions& positions, const std::vector<int>& eq)
{
    const auto& m = static_cast<const M2Matrix&>(*MXCurrentMatrix);
    for (std::size_t e = 0; e < kElements.size(); ++e)
    {
        const MXPlace* places = positions.Of(e);
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
            {
                const M2Row& row = m.rows[eq[static_cast<std::size_t>(kElements[e][a])]];
                const int p = places[a * 4 + b];
                // The exact zero is never written: its place stays unknown.
                const bool zero = a == 1 && b == 3;
                if (zero ? p != kMXUnknownPlace
                         : p >= row.count ||
                               row.columns[p] != eq[static_cast<std::size_t>(kElements[e][b])])
                    return false;
            }
    }
    return true;
}

TEST(ElementMatrixPositions, AddingAtThePlacesStoresWhatTheSearchStores)
{
    const std::vector<int> mesh_order = {0, 1, 2, 3, 4, 5};
    // Laid rows (from the mesh's connections) and rows without a layout; models 2 and 6.
    for (const bool laid : {true, false})
        for (const int model : {2, 6})
        {
            SCOPED_TRACE(std::string(laid ? "laid" : "not laid") + ", model " +
                         std::to_string(model));
            std::unique_ptr<ScopedRowSource> source;
            if (laid)
                source = std::make_unique<ScopedRowSource>(kConnections);
            ScopedMatrix by_search(6, model);
            ScopedMatrix by_places(6, model);
            ScopedMatrix without_table(6, model);
            MXElementPositions positions;
            for (int step = 0; step < 4; ++step)
            {
                by_search.Select();
                Assemble(mesh_order, step, nullptr);
                by_places.Select();
                Assemble(mesh_order, step, &positions);
                EXPECT_EQ(StoredRows(*by_places.get()), StoredRows(*by_search.get()))
                    << "step " << step;
                if (laid)
                {
                    EXPECT_TRUE(RowsAscendAfterTheDiagonal()) << "step " << step;
                }
                // An assembly without a table (a system assembled once) stores the same; a laid
                // row keeps its layout's order there too.
                without_table.Select();
                Assemble(mesh_order, step, nullptr, true);
                EXPECT_EQ(StoredRows(*without_table.get()), StoredRows(*by_search.get()))
                    << "step " << step;
                if (laid)
                {
                    EXPECT_TRUE(RowsAscendAfterTheDiagonal()) << "step " << step;
                }
            }
            // No table in the first assembly; made in the second, which found the places.
            EXPECT_EQ(positions.Stride(), 16);
            EXPECT_TRUE(PlacesHoldTheirColumns(positions, mesh_order));
        }
}

TEST(ElementMatrixPositions, PlacesAreFoundAgainAfterTheOrderOrThePatternChanged)
{
    ScopedRowSource source(kConnections);
    const std::vector<int> mesh_order = {0, 1, 2, 3, 4, 5};
    const std::vector<int> other_order = {5, 3, 1, 4, 2, 0};
    ScopedMatrix by_search(6, 2);
    ScopedMatrix by_places(6, 2);
    MXElementPositions positions;
    for (int step = 0; step < 2; ++step)
    {
        by_places.Select();
        Assemble(mesh_order, step, &positions);
    }
    ASSERT_TRUE(PlacesHoldTheirColumns(positions, mesh_order));
    // Other equation numbers of the same nodes: every entry lands in another row.
    for (int step = 2; step < 4; ++step)
    {
        by_search.Select();
        Assemble(other_order, step, nullptr);
        by_places.Select();
        Assemble(other_order, step, &positions);
        EXPECT_EQ(StoredRows(*by_places.get()), StoredRows(*by_search.get())) << "step " << step;
        EXPECT_TRUE(PlacesHoldTheirColumns(positions, other_order));
    }
    // A new matrix of another pattern (an entry the elements do not have, written first).
    ScopedMatrix other_search(6, 2);
    ScopedMatrix other_places(6, 2);
    for (ScopedMatrix* m : {&other_search, &other_places})
    {
        m->Select();
        MXResetMatrix();
        MXInc(0, 5, 1.0);
    }
    other_search.Select();
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
        {
            const std::vector<double> k = ElementMatrix(0, 9);
            MXInc(kElements[0][a], kElements[0][b], k[a * 4 + b]);
        }
    other_places.Select();
    int rows[4];
    for (int a = 0; a < 4; ++a)
        rows[a] = kElements[0][a];
    const std::vector<double> k = ElementMatrix(0, 9);
    MXAddElementMatrix(rows, 4, 0, rows, 4, 0, k.data(), 4, positions.Of(0));
    EXPECT_EQ(StoredRows(*other_places.get()), StoredRows(*other_search.get()));
}

TEST(ElementMatrixPositions, TheTableIsMadeOnlyAfterAnAssemblyAskedAndAgainForOtherElements)
{
    MXElementPositions positions;
    int made = 0;
    const auto entries = [&made]
    {
        ++made;
        return 9;
    };
    // A system that never asks, or is assembled once, has none.
    positions.BeginAssembly(3, entries);
    positions.BeginAssembly(3, entries);
    EXPECT_EQ(positions.Stride(), 0);
    EXPECT_EQ(positions.Of(0), nullptr);
    positions.BeginAssembly(3, entries);
    EXPECT_EQ(positions.Stride(), 9);
    ASSERT_NE(positions.Of(2), nullptr);
    EXPECT_EQ(positions.Of(3), nullptr);
    EXPECT_EQ(positions.Of(2)[8], kMXUnknownPlace);
    positions.Of(2)[8] = 4;
    positions.BeginAssembly(3, entries);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(positions.Of(2)[8], 4);
    // Another element count: made again, all places unknown.
    positions.BeginAssembly(5, entries);
    EXPECT_EQ(made, 2);
    ASSERT_NE(positions.Of(4), nullptr);
    EXPECT_EQ(positions.Of(2)[8], kMXUnknownPlace);
}
TEST(ElementMatrixPositions, APlaceBeyondWhatThePlaceTypeHoldsIsSearchedAndStoresTheSame)
{
    // Node 0 is connected to every node, so its laid row holds column c at place c: the element's
    // columns 3 and n - 1 lie at places 3 and n - 1, the latter more than a place can hold.
    const int n = static_cast<int>(kMXUnknownPlace) + 8;
    std::vector<std::vector<int>> connections(static_cast<std::size_t>(n));
    for (int v = 0; v < n; ++v)
        connections[0].push_back(v);
    const std::vector<int> element = {0, 3, n - 2, n - 1};
    for (int v = 1; v < n; ++v)
    {
        const bool in_element = std::find(element.begin(), element.end(), v) != element.end();
        connections[static_cast<std::size_t>(v)] = in_element ? element : std::vector<int>{0, v};
    }
    ScopedRowSource source(connections);
    ScopedMatrix by_search(n, 2);
    ScopedMatrix by_places(n, 2);
    MXElementPositions positions;
    const double k[16] = {4, -1, -1, -2, -1, 4, -2, -1, -1, -2, 4, -1, -2, -1, -1, 4};
    // Without a table, then making it, then at its places.
    for (int step = 0; step < 3; ++step)
    {
        by_search.Select();
        MXResetMatrix();
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
                MXInc(element[a], element[b], k[a * 4 + b]);
        by_places.Select();
        MXResetMatrix();
        positions.BeginAssembly(1, [] { return 16; });
        MXAddElementMatrix(element.data(), 4, 0, element.data(), 4, 0, k, 4, positions.Of(0));
        EXPECT_EQ(StoredRows(*by_places.get()), StoredRows(*by_search.get())) << "step " << step;
    }
    // Row 0 keeps the place of column 3 and none for the columns beyond what a place holds.
    const MXPlace* row0 = positions.Of(0);
    EXPECT_EQ(row0[0], 0);
    EXPECT_EQ(row0[1], 3);
    EXPECT_EQ(row0[2], kMXUnknownPlace);
    EXPECT_EQ(row0[3], kMXUnknownPlace);
}
}  // namespace
