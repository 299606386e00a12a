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

// Assembles both elements into the current matrix after a reset, at equations eq[node] + shift:
// through the table `positions` (null: MXInc entry by entry).
void Assemble(const std::vector<int>& eq, int step, MXElementPositions* positions)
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
        if (positions != nullptr)
            MXAddElementMatrix(rows, 4, 0, rows, 4, 0, k.data(), 4, positions->Of(e));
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
        const int* places = positions.Of(e);
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
            {
                const M2Row& row = m.rows[eq[static_cast<std::size_t>(kElements[e][a])]];
                const int p = places[a * 4 + b];
                // The exact zero is never written: its place stays unknown.
                const bool zero = a == 1 && b == 3;
                if (zero ? p != -1
                         : p < 0 || p >= row.count ||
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
            MXElementPositions positions;
            for (int step = 0; step < 4; ++step)
            {
                by_search.Select();
                Assemble(mesh_order, step, nullptr);
                by_places.Select();
                Assemble(mesh_order, step, &positions);
                EXPECT_EQ(StoredRows(*by_places.get()), StoredRows(*by_search.get()))
                    << "step " << step;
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
    EXPECT_EQ(positions.Of(2)[8], -1);
    positions.Of(2)[8] = 4;
    positions.BeginAssembly(3, entries);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(positions.Of(2)[8], 4);
    // Another element count: made again, all places unknown.
    positions.BeginAssembly(5, entries);
    EXPECT_EQ(made, 2);
    ASSERT_NE(positions.Of(4), nullptr);
    EXPECT_EQ(positions.Of(2)[8], -1);
}
}  // namespace
