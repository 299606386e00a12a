#include "math/equation_order.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "math/matrix_interface.h"
#include "math/zeroed_table.h"

bool equation_order_enabled = true;

namespace
{
// How many nodes of a search's queue ahead their neighbour lists are fetched.
constexpr std::size_t kFetchAhead = 8;

// The graph as the breadth-first searches read it: the valid neighbours of every node (itself left
// out), taken from the source once into one block of the counted size, as the searches read every
// list several times.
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
            std::size_t kept = 0;
            for (int k = 0; k < count; ++k)
                kept += IsNeighbour(nodes[k], v, n) ? 1 : 0;
            start_[v + 1] = start_[v] + kept;
        }
        entries_.assign_to_fill(start_[n]);
        for (int v = 0; v < n; ++v)
        {
            int count = 0;
            const int* nodes = graph.connected_nodes(v, count);
            int* entry = entries_.data() + start_[v];
            for (int k = 0; k < count; ++k)
                if (IsNeighbour(nodes[k], v, n))
                    *entry++ = nodes[k];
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
    static bool IsNeighbour(int w, int v, int n) { return w != v && w >= 0 && w < n; }

    std::vector<std::size_t> start_;
    // Pages of its own, so that they go back to the system whole with the graph.
    trx::ZeroedArray<int> entries_;
};

// Breadth-first searches over one connected part, marked by a search number per node so that
// no search clears the marks of the one before.
class LevelSearch
{
public:
    explicit LevelSearch(const NodeGraph& graph) : graph_(graph), mark_(graph.size(), 0)
    {
        order_.reserve(graph.size());
    }

    // The levels from `root`: order_ holds the part's nodes level by level, the last level from
    // last_level_; returns the number of levels.
    int Run(int root)
    {
        if (++search_ == 0)
        {
            // The numbers have gone round: no mark may be taken for one of this search.
            std::fill(mark_.begin(), mark_.end(), 0);
            search_ = 1;
        }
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
    // Marks of two bytes, so that those of a large graph stay in the processor's nearer caches.
    std::vector<std::uint16_t> mark_;
    std::uint16_t search_ = 0;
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

// The nodes by ascending degree, those of equal degree in their own order (a counting sort).
std::vector<int> NodesByDegree(const NodeGraph& nodes)
{
    const int n = nodes.size();
    int widest = 0;
    for (int v = 0; v < n; ++v)
        widest = std::max(widest, nodes.Degree(v));
    std::vector<int> place(static_cast<std::size_t>(widest) + 2, 0);
    for (int v = 0; v < n; ++v)
        ++place[nodes.Degree(v) + 1];
    for (int d = 1; d <= widest; ++d)
        place[d] += place[d - 1];
    std::vector<int> by_degree(n);
    for (int v = 0; v < n; ++v)
        by_degree[place[nodes.Degree(v)]++] = v;
    return by_degree;
}

MXNodeOrder ReverseCuthillMcKee(const NodeGraph& nodes)
{
    MXNodeOrder order;
    const int n = nodes.size();
    LevelSearch search(nodes);

    // Cuthill-McKee numbering into node_of_row, part by part, each from the pseudo-peripheral
    // node reached from its first node of least degree.
    const std::vector<int> by_degree = NodesByDegree(nodes);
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

// Whether the order's band is narrower than that of the graph's own numbering (both the largest
// |row(v) - row(w)| over the connections v-w).
bool NarrowsTheBand(const NodeGraph& nodes, const MXNodeOrder& order)
{
    int own = 0;
    int ordered = 0;
    for (int v = 0; v < nodes.size(); ++v)
    {
        const int row = order.row_of_node[v];
        for (const int w : nodes.Neighbours(v))
        {
            own = std::max(own, std::abs(v - w));
            ordered = std::max(ordered, std::abs(row - order.row_of_node[w]));
        }
    }
    return ordered < own;
}
}  // namespace

MXNodeOrder MXReverseCuthillMcKee(const MXNodeConnections& graph)
{
    if (graph.node_count <= 0 || !graph.connected_nodes)
        return MXNodeOrder();
    return ReverseCuthillMcKee(NodeGraph(graph));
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
    if (graph.node_count <= 0 || !graph.connected_nodes)
        return MXNodeOrder();
    const NodeGraph nodes(graph);
    MXNodeOrder order = ReverseCuthillMcKee(nodes);
    if (!NarrowsTheBand(nodes, order))
        order = MXNodeOrder();
    return order;
}
