// The bandwidth-reducing order of a node graph (equation_order.h): reverse Cuthill-McKee on small
// graphs whose best numbering is known by hand.

#include "math/equation_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "math/matrix_interface.h"

namespace
{
// The graph of node lists (each ascending, with its node), as a row size source hands it over.
MXNodeConnections Graph(const std::vector<std::vector<int>>& lists)
{
    MXNodeConnections graph;
    graph.node_count = static_cast<int>(lists.size());
    graph.connected_nodes = [&lists](int v, int& count)
    {
        count = static_cast<int>(lists[v].size());
        return lists[v].data();
    };
    return graph;
}

// The node lists of paths through the given nodes, n nodes in all (a node on no path stands
// alone).
std::vector<std::vector<int>> Paths(int n, const std::vector<std::vector<int>>& paths)
{
    std::vector<std::vector<int>> lists(n);
    for (int v = 0; v < n; ++v)
        lists[v] = {v};
    for (const std::vector<int>& path : paths)
        for (std::size_t k = 0; k + 1 < path.size(); ++k)
        {
            lists[path[k]].push_back(path[k + 1]);
            lists[path[k + 1]].push_back(path[k]);
        }
    for (std::vector<int>& list : lists)
        std::sort(list.begin(), list.end());
    return lists;
}

struct OrderCase
{
    std::string name;
    std::vector<std::vector<int>> lists;
    int bandwidth_before;  // of the graph's own numbering, by hand
    int bandwidth_after;   // of the reverse Cuthill-McKee order, by hand
};

class ReverseCuthillMcKee : public testing::TestWithParam<OrderCase>
{
};

TEST_P(ReverseCuthillMcKee, IsAPermutationThatNarrowsTheBand)
{
    const OrderCase& c = GetParam();
    const MXNodeConnections graph = Graph(c.lists);
    const MXNodeOrder order = MXReverseCuthillMcKee(graph);
    const int n = graph.node_count;
    ASSERT_EQ(order.node_count(), n);
    ASSERT_EQ(static_cast<int>(order.node_of_row.size()), n);
    std::vector<int> sorted = order.node_of_row;
    std::sort(sorted.begin(), sorted.end());
    for (int v = 0; v < n; ++v)
    {
        EXPECT_EQ(sorted[v], v) << "node_of_row is no permutation";
        EXPECT_EQ(order.node_of_row[order.row_of_node[v]], v) << "row_of_node is not its inverse";
    }
    EXPECT_EQ(MXGraphBandwidth(graph, nullptr), c.bandwidth_before);
    EXPECT_EQ(MXGraphBandwidth(graph, &order), c.bandwidth_after);
    EXPECT_EQ(MXBandwidthReducingOrder(graph).empty(), c.bandwidth_after >= c.bandwidth_before);
}

INSTANTIATE_TEST_SUITE_P(
    Graphs, ReverseCuthillMcKee,
    testing::Values(
        // The path 5-2-7-0-3-6-1-4: its steps span up to 7 numbers; taken along the path, 1.
        OrderCase{"ScrambledPath", Paths(8, {{5, 2, 7, 0, 3, 6, 1, 4}}), 7, 1},
        // Two paths and a node alone: each part is numbered as a whole.
        OrderCase{"TwoPartsAndALonelyNode", Paths(7, {{0, 4, 2}, {5, 1, 6}}), 5, 1},
        // A path in order is as narrow as it gets: the order is not taken.
        OrderCase{"PathInOrder", Paths(5, {{0, 1, 2, 3, 4}}), 1, 1},
        // The 2 x 3 grid numbered across its long side (0 1 2 / 3 4 5) has band 3; along its
        // short side, 2.
        OrderCase{"GridAcrossItsLongSide", Paths(6, {{0, 1, 2}, {3, 4, 5}, {0, 3}, {1, 4}, {2, 5}}),
                  3, 2}),
    [](const testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

TEST(ReverseCuthillMcKeeOrder, RunsAlongAPathFromItsEnd)
{
    // The path's nodes by row: the order of the path itself (its end of least number first in
    // the Cuthill-McKee numbering, reversed).
    const std::vector<std::vector<int>> lists = Paths(8, {{5, 2, 7, 0, 3, 6, 1, 4}});
    EXPECT_EQ(MXReverseCuthillMcKee(Graph(lists)).node_of_row,
              (std::vector<int>{5, 2, 7, 0, 3, 6, 1, 4}));
    EXPECT_TRUE(MXReverseCuthillMcKee(MXNodeConnections()).empty());
}
}  // namespace
