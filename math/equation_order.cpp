#include "math/equation_order.h"

#include <algorithm>
#include <cstdlib>

#include "math/matrix_interface.h"

bool equation_order_enabled = true;

namespace
{
// How many nodes of a search's queue ahead their neighbour lists are fetched.
constexpr std::size_t kFetchAhead = 8;

// The graph as the breadth-first searches read it: the valid neighbours of every node (itself left
// out), taken from the source once into one block, as the searches read every list several times.
class NodeGraph
{
public:
    explicit NodeGraph(const MXNodeConnections& graph) : start_(graph.node_count + 1, 0)
    {
        const int n = graph.node_count;
        for (int v = 0; v < n; ++v)
        {
            int count = 0;
            const int* nodes = graph.connected_nodes(v, count);
            for (int k = 0; k < count; ++k)
                if (nodes[k] != v && nodes[k] >= 0 && nodes[k] < n)
                    entries_.push_back(nodes[k]);
            start_[v + 1] = entries_.size();
        }
    }

    // The neighbours of one node, in the source's order.
    struct Range
    {
        const int* first;
        const int* last;
        const int* begin() const { return first; }
        const int* end() const { return last; }
    };

    // Asks for node v's neighbours ahead of their use (a search visits the
    // nodes far from their numbering order).
    void Fetch(int v) const { __builtin_prefetch(entries_.data() + start_[v]); }

    int size() const { return static_cast<int>(start_.size()) - 1; }
    int Degree(int v) const { return static_cast<int>(start_[v + 1] - start_[v]); }
    Range Neighbours(int v) const
    {
        return {entries_.data() + start_[v], entries_.data() + start_[v + 1]};
    }

private:
    std::vector<std::size_t> start_;
    std::vector<int> entries_;
};

// Breadth-first searches over one connected part, marked by a search number per node so that
// no search clears the marks of the one before.
class LevelSearch
{
public:
    explicit LevelSearch(const NodeGraph& graph) : graph_(graph), mark_(graph.size(), 0) {}

    // The levels from `root`: order_ holds the part's nodes level by level, the last level from
    // last_level_; returns the number of levels.
    int Run(int root)
    {
        ++search_;
        order_.clear();
        order_.push_back(root);
        mark_[root] = search_;
        int levels = 0;
        std::size_t begin = 0;
        while (begin < order_.size())
        {
            const std::size_t end = order_.size();
            last_level_ = begin;
            ++levels;
            for (std::size_t k = begin; k < end; ++k)
            {
                if (k + kFetchAhead < order_.size())
                    graph_.Fetch(order_[k + kFetchAhead]);
                for (const int w : graph_.Neighbours(order_[k]))
                    if (mark_[w] != search_)
                    {
                        mark_[w] = search_;
                        order_.push_back(w);
                    }
            }
            begin = end;
        }
        return levels;
    }

    // A node of least degree in the last level of the last search.
    int NarrowestOfLastLevel() const
    {
        int best = order_[last_level_];
        for (std::size_t k = last_level_ + 1; k < order_.size(); ++k)
            if (graph_.Degree(order_[k]) < graph_.Degree(best))
                best = order_[k];
        return best;
    }

private:
    const NodeGraph& graph_;
    std::vector<int> mark_;
    int search_ = 0;
    std::vector<int> order_;
    std::size_t last_level_ = 0;
};

// The end of a longest shortest path through `start`'s part: from a node of least degree of the
// farthest level again, as long as that reaches farther. The level count grows at every pass and
// is bounded by the part's size, so the search ends.
int PseudoPeripheralNode(LevelSearch& search, int start)
{
    int node = start;
    int levels = search.Run(node);
    for (;;)
    {
        const int candidate = search.NarrowestOfLastLevel();
        const int reach = search.Run(candidate);
        if (reach <= levels)
            return node;
        node = candidate;
        levels = reach;
    }
}
}  // namespace

MXNodeOrder MXReverseCuthillMcKee(const MXNodeConnections& graph)
{
    MXNodeOrder order;
    const int n = graph.node_count;
    if (n <= 0 || !graph.connected_nodes)
        return order;
    const NodeGraph nodes(graph);
    LevelSearch search(nodes);

    // Cuthill-McKee numbering into node_of_row, part by part, each from the pseudo-peripheral
    // node reached from its first node of least degree.
    std::vector<int> by_degree(n);
    for (int v = 0; v < n; ++v)
        by_degree[v] = v;
    std::stable_sort(by_degree.begin(), by_degree.end(),
                     [&nodes](int a, int b) { return nodes.Degree(a) < nodes.Degree(b); });
    std::vector<char> numbered(n, 0);
    order.node_of_row.reserve(n);
    for (const int first : by_degree)
    {
        if (numbered[first] != 0)
            continue;
        const int root = PseudoPeripheralNode(search, first);
        std::size_t next = order.node_of_row.size();
        order.node_of_row.push_back(root);
        numbered[root] = 1;
        while (next < order.node_of_row.size())
        {
            if (next + kFetchAhead < order.node_of_row.size())
                nodes.Fetch(order.node_of_row[next + kFetchAhead]);
            const int v = order.node_of_row[next++];
            const std::size_t begin = order.node_of_row.size();
            for (const int w : nodes.Neighbours(v))
                if (numbered[w] == 0)
                {
                    numbered[w] = 1;
                    order.node_of_row.push_back(w);
                }
            // The few new nodes by ascending degree, in place (stable: no buffer per node).
            int* numbered_now = order.node_of_row.data();
            for (std::size_t k = begin + 1; k < order.node_of_row.size(); ++k)
            {
                const int w = numbered_now[k];
                std::size_t q = k;
                for (; q > begin && nodes.Degree(numbered_now[q - 1]) > nodes.Degree(w); --q)
                    numbered_now[q] = numbered_now[q - 1];
                numbered_now[q] = w;
            }
        }
    }
    std::reverse(order.node_of_row.begin(), order.node_of_row.end());
    order.row_of_node.resize(n);
    for (int r = 0; r < n; ++r)
        order.row_of_node[order.node_of_row[r]] = r;
    return order;
}

int MXGraphBandwidth(const MXNodeConnections& graph, const MXNodeOrder* order)
{
    const bool renumbered =
        order != nullptr && order->node_count() == graph.node_count && !order->empty();
    const auto row = [&](int v) { return renumbered ? order->row_of_node[v] : v; };
    int bandwidth = 0;
    for (int v = 0; graph.connected_nodes && v < graph.node_count; ++v)
    {
        int count = 0;
        const int* nodes = graph.connected_nodes(v, count);
        for (int k = 0; k < count; ++k)
            if (nodes[k] >= 0 && nodes[k] < graph.node_count)
                bandwidth = std::max(bandwidth, std::abs(row(v) - row(nodes[k])));
    }
    return bandwidth;
}

MXNodeOrder MXBandwidthReducingOrder(const MXNodeConnections& graph)
{
    MXNodeOrder order = MXReverseCuthillMcKee(graph);
    if (!order.empty() && MXGraphBandwidth(graph, &order) >= MXGraphBandwidth(graph, nullptr))
        order = MXNodeOrder();
    return order;
}
