#include "mesh/mesh_storage_connectivity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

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
        Capture([] { MSHConstructGrids(); });
    }
    void TearDown() override
    {
        M5SetConnectivitySource(nullptr);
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
        EXPECT_EQ(c.connected_nodes[v], mesh->nodes[v]->connected_nodes);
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

TEST_F(StorageConnectivity, NoGroundwaterMeshNoSource)
{
    mesh->pcs_type_name = "LIQUID_FLOW";
    M5Connectivity c;
    EXPECT_FALSE(MSHGroundwaterConnectivity(c));
}
}  // namespace
