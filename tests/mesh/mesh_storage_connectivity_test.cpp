#include "mesh/mesh_storage_connectivity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "math/storage_model2.h"
#include "math/storage_model34.h"
#include "math/matrix_interface.h"
#include "math/storage_model5.h"
#include "mesh/mesh_registry.h"
#include "tests/math/matrix_fixture.h"
#include "tests/mesh/mesh_test_support.h"

namespace
{
using trx::test::Capture;
using trx::test::ScopedMatrix;

class StorageConnectivity : public testing::Test
{
protected:
    void SetUp() override
    {
        auto box = trx::test::MakeTetBox(2);
        box->pcs_type_name = "GROUNDWATER_FLOW";
        mesh = box.release();
        mesh_registry.push_back(mesh);
        auto other = trx::test::MakeMesh({{0, 0, 0}, {1, 0, 0}}, {{MshElemType::LINE, {0, 1}}});
        other->pcs_type_name = "HEAT_TRANSPORT";
        mesh_registry.push_back(other.release());
        Capture([] { MSHConstructGrids(false); });
    }
    void TearDown() override
    {
        M5SetConnectivitySource(nullptr);
        MXSetRowSizeSource(nullptr);
        MSHDelete();
    }

    // The same element contributions in the current matrix: for every pair of
    // an element's nodes a value of the element and the pair.
    void Assemble() const
    {
        for (std::size_t e = 0; e < mesh->elements.size(); ++e)
        {
            const MeshLib::CElem& element = *mesh->elements[e];
            for (int a = 0; a < element.node_count; ++a)
                for (int b = 0; b < element.node_count; ++b)
                {
                    const int i = element.nodes[a]->eqs_index;
                    const int j = element.nodes[b]->eqs_index;
                    MXInc(i, j, a == b ? 4.0 + 0.01 * e : -0.5 - 0.001 * (a + 3 * b));
                }
        }
    }

    CFEMesh* mesh = nullptr;
};

TEST_F(StorageConnectivity, FilledFromTheNodeLists)
{
    M5Connectivity c;
    ASSERT_TRUE(MSHGroundwaterConnectivity(c));
    ASSERT_EQ(c.equation_node.size(), 27u);
    for (std::size_t v = 0; v < 27; ++v)
    {
        EXPECT_EQ(c.equation_node[v], static_cast<int>(v));
        EXPECT_EQ(c.node_equation[v], static_cast<int>(v));
        EXPECT_EQ(c.connected_nodes[v], mesh->ConnectedNodes(v));
    }
    // Split along the cube diagonals, an inner node shares tetrahedra with 14
    // others (6 along the axes, 6 face diagonals, 2 body diagonals); the
    // corner at the origin with the other 7 corners of its cube.
    EXPECT_EQ(c.connected_nodes[13].size(), 15u);
    EXPECT_EQ(c.connected_nodes[0], (std::vector<int>{0, 1, 3, 4, 9, 10, 12, 13}));
}

TEST_F(StorageConnectivity, ModelFiveMatrixOnTheMeshMultipliesLikeModelTwo)
{
    const int n = static_cast<int>(mesh->nodes.size());
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = std::sin(1.0 + i);

    // A x and A^T x of the assembled matrix of a storage model.
    const auto products = [&](const ScopedMatrix& a)
    {
        a.Select();
        Assemble();
        std::vector<double> y(n);
        std::vector<double> t(n);
        MXMatVek(x.data(), y.data());
        MXMatTVek(x.data(), t.data());
        return std::make_pair(y, t);
    };
    ScopedMatrix jagged(n, 5);
    ScopedMatrix rows(n, 2);
    const auto [y5, t5] = products(jagged);
    const auto [y2, t2] = products(rows);

    for (int i = 0; i < n; ++i)
    {
        EXPECT_NEAR(y5[i], y2[i], 1e-13) << i;
        EXPECT_NEAR(t5[i], t2[i], 1e-13) << i;
    }
    // Node 0 is local node 0 and node 13 local node 3 of the six
    // tetrahedra of the first cube; each adds -0.5 - 0.001 (0 + 3 * 3).
    jagged.Select();
    EXPECT_DOUBLE_EQ(MXGet(0, 13), -0.5 * 6 - 0.001 * (0 + 3 * 3) * 6);
}

// Rows of a matrix on a mesh are made with room for their node's connections (k of them per
// node for k unknowns), the lists of models 3 and 4 for the connections below the row; a dimension
// that no mesh's node count divides gets the fixed room.
TEST_F(StorageConnectivity, RowListsTakeTheirRoomFromTheMesh)
{
    {
        ScopedMatrix two(54, 2);
        const auto& rows = static_cast<M2Matrix&>(*two.get()).rows;
        EXPECT_EQ(rows[13].capacity, 30);
        EXPECT_EQ(rows[27 + 13].capacity, 30);
        EXPECT_EQ(rows[0].capacity, 16);
    }
    {
        ScopedMatrix four(54, 4);
        const auto& rows = static_cast<M34Matrix&>(*four.get()).rows;
        EXPECT_EQ(rows[0].capacity, 0);
        EXPECT_EQ(rows[13].capacity, 7);
        EXPECT_EQ(rows[27 + 13].capacity, 15 + 7);
    }
    {
        // The line mesh of two nodes.
        ScopedMatrix line(2, 2);
        EXPECT_EQ(static_cast<M2Matrix&>(*line.get()).rows[1].capacity, 2);
    }
    ScopedMatrix none(5, 2);
    EXPECT_EQ(static_cast<M2Matrix&>(*none.get()).rows[0].capacity, m2_row_capacity);

    // Assembly fills the rows exactly, and the matrix equals one with the fixed room.
    const int n = static_cast<int>(mesh->nodes.size());
    ScopedMatrix sized(n, 2);
    Assemble();
    for (int r = 0; r < n; ++r)
    {
        const M2Row& row = static_cast<M2Matrix&>(*sized.get()).rows[r];
        EXPECT_EQ(row.count, row.capacity) << r;
    }
    const std::vector<double> a = trx::test::DenseOfCurrent();
    MXSetRowSizeSource(nullptr);
    ScopedMatrix fixed(n, 2);
    Assemble();
    EXPECT_EQ(trx::test::DenseOfCurrent(), a);
}

// The row sizes read the lists in the mesh's block; once the mesh has released them, the row
// sizes of the next matrix make them again as they were.
TEST_F(StorageConnectivity, RowSizesReadTheListsMadeAgainAfterTheirRelease)
{
    const auto lists_of = [this]
    {
        MXNodeConnections c;
        EXPECT_TRUE(MSHFillRowSizes(*mesh, c));
        std::vector<std::vector<int>> lists;
        for (int v = 0; v < c.node_count; ++v)
        {
            int count = 0;
            const int* nodes = c.connected_nodes(v, count);
            lists.emplace_back(nodes, nodes + count);
        }
        return lists;
    };
    const int* entries = nullptr;
    const std::uint32_t* start = nullptr;
    ASSERT_TRUE(mesh->NodeConnectionBlock(entries, start));
    const std::vector<std::vector<int>> in_block = lists_of();
    ASSERT_EQ(in_block.size(), 27u);
    for (std::size_t v = 0; v < 27; ++v)
        EXPECT_EQ(in_block[v], mesh->ConnectedNodes(v)) << v;

    MSHReleaseNodeConnections();
    EXPECT_EQ(lists_of(), in_block);
    MSHReleaseNodeConnections();
    ScopedMatrix two(54, 2);
    EXPECT_EQ(static_cast<M2Matrix&>(*two.get()).rows[27 + 13].capacity, 30);
}

TEST_F(StorageConnectivity, NoGroundwaterMeshNoSource)
{
    mesh->pcs_type_name = "LIQUID_FLOW";
    M5Connectivity c;
    EXPECT_FALSE(MSHGroundwaterConnectivity(c));
}
}  // namespace
