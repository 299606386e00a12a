#include "mesh/topology_matching.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "math/large_block.h"

namespace MeshLib::topology
{
namespace
{
// How many nodes ahead the node-by-node passes fetch element rows.
constexpr std::size_t kFetchAhead = 2;
// Set in a bucket entry of a marked element, and in an edge entry that runs
// from its smaller end node.
constexpr std::uint32_t kFlag = 0x80000000u;

// Writes into a large table at far-apart places, each carried out a few
// writes after it is asked for: its memory line is fetched when it is asked
// for, so that the writes do not wait for the memory one after the other.
// The table must not be read before Flush (or the writer's end); later
// writes to one place win.
template <typename T>
class ScatterWriter
{
public:
    explicit ScatterWriter(T* table) : table_(table) {}
    ScatterWriter(const ScatterWriter&) = delete;
    ScatterWriter& operator=(const ScatterWriter&) = delete;
    ~ScatterWriter() { Flush(); }

    void Write(std::size_t at, const T& value)
    {
        __builtin_prefetch(table_ + at, 1);
        Pending& p = ring_[asked_ & (kDepth - 1)];
        if (asked_ >= kDepth)
            table_[p.at] = p.value;
        p = {at, value};
        ++asked_;
    }
    void Flush()
    {
        for (std::size_t i = asked_ > kDepth ? asked_ - kDepth : 0; i < asked_; ++i)
            table_[ring_[i & (kDepth - 1)].at] = ring_[i & (kDepth - 1)].value;
        asked_ = 0;
    }

private:
    static constexpr std::size_t kDepth = 32;
    struct Pending
    {
        std::size_t at;
        T value;
    };
    T* table_;
    Pending ring_[kDepth];
    std::size_t asked_ = 0;
};

// Memory for the entries of one filing after another: a block taken as huge
// pages where it is large (the filling writes land all over it), not zeroed,
// and kept for the next filing where that fits in it, so that its pages are
// touched for the first time only once.
class Scratch
{
public:
    template <typename Entry>
    Entry* Room(std::size_t n)
    {
        static_assert(std::is_trivially_copyable_v<Entry> && alignof(Entry) <= alignof(double));
        const std::size_t words = (n * sizeof(Entry) + sizeof(double) - 1) / sizeof(double);
        if (words > words_)
        {
            block_ = trx::NewLargeArray<double>(words);
            words_ = words;
        }
        return static_cast<Entry*>(static_cast<void*>(block_.get()));
    }
    // Gives the memory back (the entries in it are gone).
    void Release()
    {
        block_.reset();
        words_ = 0;
    }

private:
    trx::LargeArray<double> block_;
    std::size_t words_ = 0;
};

// Room for n entries in a kept block (not zeroed), or in scratch memory.
template <typename Entry>
Entry* MakeRoom(trx::LargeArray<Entry>& kept, std::size_t n)
{
    kept = trx::NewLargeArray<Entry>(n);
    return kept.get();
}
template <typename Entry>
Entry* MakeRoom(Scratch* scratch, std::size_t n)
{
    return scratch->Room<Entry>(n);
}

// Groups of numbers filed under a node, in the order they were filed: a
// counting pass, then a filling pass, both in element order. The entries are
// kept in a block of their own (Store), or lie in the scratch memory given
// (Store = Scratch*) while it serves no other filing.
template <typename Entry, typename Store = Scratch*>
struct Buckets
{
    std::vector<std::uint32_t> start;
    Store entries;
    Entry* room = nullptr;

    template <typename Each>
    Buckets(std::size_t node_count, const Each& each, Store store = Store())
        : entries(std::move(store))
    {
        start.assign(node_count + 1, 0);
        each([&](int v, const Entry&) { ++start[static_cast<std::size_t>(v) + 1]; });
        for (std::size_t v = 0; v < node_count; ++v)
            start[v + 1] += start[v];
        room = MakeRoom<Entry>(entries, start.back());
        std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
        ScatterWriter<Entry> write(room);
        each([&](int v, const Entry& entry)
             { write.Write(fill[static_cast<std::size_t>(v)]++, entry); });
    }
};

// A face without its smallest corner (the bucket): N of the other corners
// ascending, -1 padded, and its slot with kFlag for a marked element. Faces
// of at most three corners are filed with N = 2, larger ones with N = 3.
template <std::size_t N>
struct FaceEntry
{
    int key[N];
    std::uint32_t slot;
};

// A local edge without its smaller end (the bucket): the larger end with
// kFlag when the edge runs from the smaller end, and its slot with kFlag for
// a marked element.
struct EdgeEntry
{
    std::uint32_t larger;
    std::uint32_t slot;
};

template <std::size_t N>
bool SameFace(const FaceEntry<N>& a, const FaceEntry<N>& b)
{
    for (std::size_t i = 0; i < N; ++i)
        if (a.key[i] != b.key[i])
            return false;
    return true;
}

// The entries of one bucket that have the same key, found through a small
// open-addressing table (the bucket's entries are few; the table stays in
// the nearest cache).
class RunTable
{
public:
    // Empty, with room for the keys of `entries` entries.
    void Reset(std::size_t entries)
    {
        std::size_t room = 8;
        while (room < 2 * entries)
            room *= 2;
        slots_.assign(room, kNone);
        mask_ = static_cast<std::uint32_t>(room - 1);
    }
    // The first entry with the key of entry i (i itself when the key is new).
    template <typename Equal>
    std::uint32_t FirstOf(std::uint32_t i, std::uint32_t hash, const Equal& equal)
    {
        for (std::uint32_t h = hash & mask_;; h = (h + 1) & mask_)
        {
            const std::uint32_t s = slots_[h];
            if (s == kNone)
            {
                slots_[h] = i;
                return i;
            }
            if (equal(s, i))
                return s;
        }
    }

private:
    std::vector<std::uint32_t> slots_;
    std::uint32_t mask_ = 0;
};

std::uint32_t Mix(std::uint32_t a)
{
    return a * 0x9E3779B1u;
}

// Sorts four values, a face's corners padded with kNone (which sorts last).
[[gnu::always_inline]] inline void SortCorners(std::uint32_t* c)
{
    const auto order = [c](int i, int j)
    {
        const std::uint32_t lo = std::min(c[i], c[j]);
        c[j] = std::max(c[i], c[j]);
        c[i] = lo;
    };
    order(0, 1);
    order(2, 3);
    order(0, 2);
    order(1, 3);
    order(1, 2);
}
}  // namespace

ElementRows::ElementRows(const std::vector<CElem*>& elements, bool with_quadratic,
                         bool every_marked, std::size_t checked_node_count)
    : unfit(elements.size()), count_(elements.size())
{
    // The counted nodes of element e and the counts the matching uses.
    const auto counted = [with_quadratic](const CElem& e)
    {
        const std::size_t held = e.node_indices.Size();
        const int wanted = e.GetNodeCount(with_quadratic && e.quadratic);
        return std::min(static_cast<std::size_t>(std::max(wanted, 0)), held);
    };
    // The counts of every type and the most corners of a face of it, looked
    // up once.
    const ElementTypeProperties* properties[MshElemType::PYRAMID + 1] = {};
    int corners_of[MshElemType::PYRAMID + 1] = {};
    for (int t = MshElemType::LINE; t <= MshElemType::PYRAMID; ++t)
    {
        properties[t] = PropertiesOf(static_cast<MshElemType::type>(t));
        for (const LocalFace* face : Local().faces[t])
            if (face != nullptr)
                corners_of[t] = std::max(corners_of[t], face->corner_count);
    }
    const auto properties_of = [&](const CElem& e) -> const ElementTypeProperties*
    {
        return e.elem_type >= MshElemType::LINE && e.elem_type <= MshElemType::PYRAMID
                   ? properties[e.elem_type]
                   : nullptr;
    };
    const auto typed = [&](const CElem& e) { return properties_of(e) != nullptr; };
    const auto faces = [&](const CElem& e)
    { return typed(e) ? std::clamp(e.face_count, 0, kMaxFacesPerElement) : 0; };
    const auto edges = [&](const CElem& e)
    { return typed(e) ? std::clamp(e.edge_count, 0, kMaxEdgesPerElement) : 0; };
    std::size_t widest = 0;
    for (const CElem* e : elements)
    {
        widest = std::max(widest, counted(*e));
        face_stride = std::max(face_stride, static_cast<std::size_t>(faces(*e)));
        edge_stride = std::max(edge_stride, static_cast<std::size_t>(edges(*e)));
        if (faces(*e) > 0)
            face_corners = std::max(face_corners, corners_of[e->elem_type]);
    }
    stride_ = widest + 1;
    words_ = trx::NewLargeArray<int>(count_ * stride_);
    for (std::size_t i = 0; i < count_; ++i)
    {
        const CElem& e = *elements[i];
        const std::size_t n = counted(e);
        int* row = &words_[i * stride_];
        const bool marked = every_marked || e.marked;
        all_marked = all_marked && marked;
        const bool simplex = e.elem_type == MshElemType::LINE ||
                             e.elem_type == MshElemType::TRIANGLE ||
                             e.elem_type == MshElemType::TETRAHEDRON;
        simplices = simplices && simplex && static_cast<int>(n) == properties_of(e)->node_count &&
                    edges(e) == properties_of(e)->edge_count;
        row[0] = (typed(e) ? e.elem_type : 0) | (marked ? kMarkedBit : 0) | faces(e) << 5 |
                 edges(e) << 8 | static_cast<int>(n) << 12;
        // Rows are short: an entry by entry copy beats calls to copy and fill.
        const int* node = n > 0 ? &e.node_indices[0] : nullptr;
        for (std::size_t k = 0; k + 1 < stride_; ++k)
            row[1 + k] = k < n ? node[k] : -1;
        if (checked_node_count != kUnchecked && unfit == count_)
        {
            bool fits = e.node_indices.Size() >= static_cast<std::size_t>(e.node_count);
            for (int k = 0; fits && k < e.node_count; ++k)
                fits = e.node_indices[k] >= 0 &&
                       static_cast<std::size_t>(e.node_indices[k]) < checked_node_count;
            if (!fits)
                unfit = i;
        }
    }
}

LocalTopology::LocalTopology()
{
    for (int t = MshElemType::LINE; t <= MshElemType::PYRAMID; ++t)
    {
        const auto type = static_cast<MshElemType::type>(t);
        for (int e = 0; e < PropertiesOf(type)->edge_count; ++e)
            LocalEdgeNodes(type, e, ends[t][e]);
        for (int f = 0; f < kMaxFacesPerElement; ++f)
            faces[t][f] = LocalFaceOf(type, type == MshElemType::LINE ? 0 : f);
    }
}

const LocalTopology& Local()
{
    static const LocalTopology local;
    return local;
}

ElementLists ElementsAroundNodes(const ElementRows& rows, std::size_t node_count, bool marked_only)
{
    Buckets<int, trx::LargeArray<int>> buckets(
        node_count,
        [&](const auto& file)
        {
            for (std::size_t e = 0; e < rows.size(); ++e)
            {
                if (marked_only && !rows.Marked(e))
                    continue;
                const int* node = rows.Nodes(e);
                for (int k = 0; k < rows.NodeCount(e); ++k)
                    if (node[k] >= 0 && static_cast<std::size_t>(node[k]) < node_count)
                        file(node[k], static_cast<int>(e));
            }
        });
    return {std::move(buckets.start), std::move(buckets.entries)};
}

namespace
{
// Links the faces of one bucket (in element order): the runs of equal faces
// as chains in bucket order (first face of the run, next and last face),
// then for each run the elements of its faces and whether each face is
// linked yet (only its run links it).
class FaceBucket
{
public:
    template <std::size_t N>
    void Link(const FaceEntry<N>* entry, std::uint32_t size, std::size_t stride,
              ScatterWriter<std::uint32_t>& link)
    {
        if (size < 2)
            return;
        table_.Reset(size);
        first_of_.resize(size);
        next_.assign(size, kNone);
        last_.resize(size);
        for (std::uint32_t i = 0; i < size; ++i)
        {
            std::uint32_t hash = Mix(static_cast<std::uint32_t>(entry[i].key[N - 1]));
            for (std::size_t k = N - 1; k-- > 0;)
                hash = Mix(static_cast<std::uint32_t>(entry[i].key[k]) ^ hash);
            const std::uint32_t head = table_.FirstOf(i, hash,
                                                      [&](std::uint32_t a, std::uint32_t b)
                                                      { return SameFace(entry[a], entry[b]); });
            first_of_[i] = head;
            if (head != i)
                next_[last_[head]] = i;
            last_[head] = i;
        }
        for (std::uint32_t i = 0; i < size; ++i)
        {
            if (first_of_[i] != i || next_[i] == kNone)
                continue;
            if (next_[next_[i]] == kNone)
            {
                // Two faces, as in every mesh without overlaps: linked where
                // they are of two elements and one of them is marked.
                const std::uint32_t a = entry[i].slot;
                const std::uint32_t b = entry[next_[i]].slot;
                const auto element_a = static_cast<std::uint32_t>((a & ~kFlag) / stride);
                const auto element_b = static_cast<std::uint32_t>((b & ~kFlag) / stride);
                if (element_a != element_b && ((a | b) & kFlag) != 0)
                {
                    link.Write(a & ~kFlag, element_b);
                    link.Write(b & ~kFlag, element_a);
                }
                continue;
            }
            run_.clear();
            element_.clear();
            for (std::uint32_t j = i; j != kNone; j = next_[j])
            {
                run_.push_back(entry[j].slot);
                element_.push_back(static_cast<std::uint32_t>((entry[j].slot & ~kFlag) / stride));
            }
            linked_.assign(run_.size(), false);
            for (std::size_t m = 0; m < run_.size(); ++m)
            {
                if (linked_[m])
                    continue;
                for (std::size_t k = 0; k < run_.size(); ++k)
                {
                    if ((run_[k] & kFlag) == 0 || element_[k] == element_[m])
                        continue;
                    link.Write(run_[m] & ~kFlag, element_[k]);
                    link.Write(run_[k] & ~kFlag, element_[m]);
                    linked_[m] = linked_[k] = true;
                    break;
                }
            }
        }
    }

private:
    RunTable table_;
    std::vector<std::uint32_t> first_of_;
    std::vector<std::uint32_t> next_;
    std::vector<std::uint32_t> last_;
    std::vector<std::uint32_t> run_;
    std::vector<std::uint32_t> element_;
    std::vector<bool> linked_;
};

// Gives every edge of one bucket (in element order, all running from node
// `here` or ending there) its source: per run of equal edges the slot that
// made the shared object (kFlag when it runs from the smaller end) with its
// element, or kNone. With `larger_ends`, appends there the larger end
// (below `node_count`) of every run with a marked element, once, in bucket
// order.
class EdgeBucket
{
public:
    void Match(const EdgeEntry* entry, std::uint32_t size, std::uint32_t here, std::size_t stride,
               ScatterWriter<std::uint32_t>& write, std::size_t& new_edges,
               std::vector<int>* larger_ends, std::size_t node_count)
    {
        table_.Reset(size);
        maker_.resize(size);
        maker_element_.resize(size);
        listed_.resize(size);
        for (std::uint32_t i = 0; i < size; ++i)
        {
            const std::uint32_t larger = entry[i].larger & ~kFlag;
            const std::uint32_t slot = entry[i].slot & ~kFlag;
            const auto element = static_cast<std::uint32_t>(slot / stride);
            const std::uint32_t head =
                table_.FirstOf(i, Mix(larger),
                               [&](std::uint32_t a, std::uint32_t b)
                               { return ((entry[a].larger ^ entry[b].larger) & ~kFlag) == 0; });
            if (head == i)
            {
                maker_[i] = kNone;
                listed_[i] = false;
            }
            if (larger_ends != nullptr && (entry[i].slot & kFlag) != 0 && !listed_[head] &&
                larger < node_count)
            {
                listed_[head] = true;
                larger_ends->push_back(static_cast<int>(larger));
            }
            const std::uint32_t made = maker_[head];
            if (made != kNone && maker_element_[head] != element)
            {
                // A node joined to itself always runs against the object.
                const bool reversed = larger == here || ((made ^ entry[i].larger) & kFlag) != 0;
                write.Write(slot, (made & ~kFlag) | (reversed ? kReversed : 0));
                continue;
            }
            write.Write(slot, slot);
            ++new_edges;
            if (made == kNone && (entry[i].slot & kFlag) != 0)
            {
                maker_[head] = slot | (entry[i].larger & kFlag);
                maker_element_[head] = element;
            }
        }
    }

private:
    RunTable table_;
    std::vector<std::uint32_t> maker_;
    std::vector<std::uint32_t> maker_element_;
    std::vector<char> listed_;
};

// The node lists of simplices from the larger ends of every node's marked
// edges (`upper`, node v's at upper.entries[upper.start[v]] ..): node v's
// list is the smaller ends of its edges (ascending, as the nodes are
// visited in order), v itself where a marked edge ends there, then its
// larger ends, sorted. A node joined to itself is among its larger ends.
Lists NodeListsFromEdges(Lists& upper, std::size_t node_count)
{
    std::vector<char> present(node_count, 0);
    std::vector<std::uint32_t> lower(node_count + 1, 0);
    for (std::size_t v = 0; v < node_count; ++v)
    {
        int* first = upper.entries.data() + upper.start[v];
        int* last = upper.entries.data() + upper.start[v + 1];
        std::sort(first, last);
        for (const int* w = first; w != last; ++w)
        {
            present[static_cast<std::size_t>(*w)] = 1;
            if (static_cast<std::size_t>(*w) != v)
                ++lower[static_cast<std::size_t>(*w) + 1];
        }
        present[v] = present[v] || first != last;
    }
    Lists lists;
    lists.start.assign(node_count + 1, 0);
    for (std::size_t v = 0; v < node_count; ++v)
    {
        const std::uint32_t larger = upper.start[v + 1] - upper.start[v];
        lists.start[v + 1] = lists.start[v] + lower[v + 1] + larger;
        // A node joined to itself is counted among its larger ends already.
        const bool self = larger > 0 && upper.entries[upper.start[v]] == static_cast<int>(v);
        if (present[v] && !self)
            ++lists.start[v + 1];
    }
    lists.entries.resize(lists.start.back());
    // Where the next smaller end of each node goes.
    for (std::size_t v = 0; v < node_count; ++v)
        lower[v] = lists.start[v];
    for (std::size_t v = 0; v < node_count; ++v)
    {
        for (std::uint32_t k = upper.start[v]; k < upper.start[v + 1]; ++k)
        {
            const auto w = static_cast<std::size_t>(upper.entries[k]);
            if (w != v)
                lists.entries[lower[w]++] = static_cast<int>(v);
        }
    }
    for (std::size_t v = 0; v < node_count; ++v)
    {
        const std::uint32_t larger = upper.start[v + 1] - upper.start[v];
        std::uint32_t at = lists.start[v + 1] - larger;
        const bool self = larger > 0 && upper.entries[upper.start[v]] == static_cast<int>(v);
        if (present[v] && !self)
            lists.entries[--at] = static_cast<int>(v);
        std::copy(upper.entries.begin() + upper.start[v], upper.entries.begin() + upper.start[v + 1],
                  lists.entries.begin() + lists.start[v + 1] - larger);
    }
    return lists;
}

// A slot table of n entries, each kNone.
trx::LargeArray<std::uint32_t> FilledTable(std::size_t n)
{
    trx::LargeArray<std::uint32_t> table = trx::NewLargeArray<std::uint32_t>(n);
    std::fill(table.get(), table.get() + n, kNone);
    return table;
}

// Calls visit(e, type, nodes, mark) for every element row in order; mark is the flag of a marked
// row, else 0.
template <class Visit>
void ForEachRow(const ElementRows& rows, Visit visit)
{
    for (std::size_t e = 0; e < rows.size(); ++e)
        visit(e, rows.Type(e), rows.Nodes(e), rows.Marked(e) ? kFlag : std::uint32_t{0});
}

// Links every face slot whose smallest corner is one of the first
// `node_count` nodes with the element across it (`neighbour`), the faces
// filed with N corners besides the smallest (FaceEntry).
template <std::size_t N>
void LinkFaces(const ElementRows& rows, std::size_t node_count, Scratch& scratch,
               std::uint32_t* neighbour)
{
    const LocalTopology& local = Local();
    const std::size_t face_stride = rows.face_stride;
    // Every face under its smallest corner, in element order.
    const Buckets<FaceEntry<N>> faces(
        node_count,
        [&](const auto& file)
        {
            ForEachRow(rows,
                       [&](std::size_t e, int type, const int* node, std::uint32_t mark)
                       {
                           for (int f = 0; f < rows.Faces(e); ++f)
                           {
                               const LocalFace* face = local.faces[type][f];
                               if (face == nullptr)
                                   continue;
                               std::uint32_t corner[4] = {kNone, kNone, kNone, kNone};
                               const int corners = std::min(face->corner_count, 4);
                               for (int i = 0; i < corners; ++i)
                                   corner[i] = static_cast<std::uint32_t>(node[face->corners[i]]);
                               SortCorners(corner);
                               if (corner[0] >= node_count)
                                   continue;
                               FaceEntry<N> entry;
                               for (std::size_t i = 0; i < N; ++i)
                                   entry.key[i] = static_cast<int>(corner[i + 1]);
                               entry.slot = static_cast<std::uint32_t>(
                                                e * face_stride + static_cast<std::size_t>(f)) |
                                            mark;
                               file(static_cast<int>(corner[0]), entry);
                           }
                       });
        },
        &scratch);
    ScatterWriter<std::uint32_t> link(neighbour);
    FaceBucket bucket;
    for (std::size_t v = 0; v < node_count; ++v)
        bucket.Link(faces.room + faces.start[v], faces.start[v + 1] - faces.start[v], face_stride,
                    link);
}
}  // namespace

Matches MatchFacesAndEdges(const ElementRows& rows, std::size_t node_count, bool with_faces,
                           bool with_node_lists)
{
    const LocalTopology& local = Local();
    const std::size_t edge_stride = rows.edge_stride;
    Matches out;
    Scratch scratch;
    if (with_faces)
    {
        out.neighbour = FilledTable(rows.size() * rows.face_stride);
        if (rows.face_corners <= 3)
            LinkFaces<2>(rows, node_count, scratch, out.neighbour.get());
        else
            LinkFaces<3>(rows, node_count, scratch, out.neighbour.get());
    }
    out.edges.source = FilledTable(rows.size() * edge_stride);
    // Every local edge under its smaller end node, in element order.
    const Buckets<EdgeEntry> edges(
        node_count,
        [&](const auto& file)
        {
            ForEachRow(
                rows,
                [&](std::size_t e, int type, const int* node, std::uint32_t mark)
                {
                    for (int k = 0; k < rows.Edges(e); ++k)
                    {
                        const int a = node[local.ends[type][k][0]];
                        const int b = node[local.ends[type][k][1]];
                        const int smaller = std::min(a, b);
                        if (smaller < 0 || static_cast<std::size_t>(smaller) >= node_count)
                            continue;
                        const std::uint32_t forward = a <= b ? kFlag : 0;
                        file(smaller,
                             EdgeEntry{static_cast<std::uint32_t>(std::max(a, b)) | forward,
                                       static_cast<std::uint32_t>(e * edge_stride + k) | mark});
                    }
                });
        },
        &scratch);
    ScatterWriter<std::uint32_t> write(out.edges.source.get());
    EdgeBucket bucket;
    const bool node_lists = with_node_lists && rows.simplices;
    Lists upper;
    if (node_lists)
    {
        upper.start.assign(node_count + 1, 0);
        // Room for an end of every edge, taken only as far as it is written.
        upper.entries.reserve(edges.start.back());
    }
    for (std::size_t v = 0; v < node_count; ++v)
    {
        bucket.Match(edges.room + edges.start[v], edges.start[v + 1] - edges.start[v],
                     static_cast<std::uint32_t>(v), edge_stride, write, out.edges.new_edges,
                     node_lists ? &upper.entries : nullptr, node_count);
        if (node_lists)
            upper.start[v + 1] = static_cast<std::uint32_t>(upper.entries.size());
    }
    write.Flush();
    scratch.Release();
    if (node_lists)
        out.around_nodes = NodeListsFromEdges(upper, node_count);
    return out;
}

Lists NodesAroundNodes(const ElementRows& rows, const std::vector<CNode*>& nodes,
                       const std::uint32_t* element_start, const int* element_entries,
                       const Lists* existing)
{
    const std::size_t n = nodes.size();
    Lists lists;
    lists.start.assign(n + 1, 0);
    // stamp[v] == i + 1 while node v is already in node i's list.
    std::vector<std::uint32_t> stamp(n, 0);
    std::vector<int> found;
    // The elements around node i, from the lists given or the node's own.
    const auto elements_of = [&](std::size_t i)
    {
        if (element_start != nullptr)
            return std::make_pair(element_entries + element_start[i],
                                  element_entries + element_start[i + 1]);
        const IndexList& list = nodes[i]->connected_elements;
        return std::make_pair(list.begin(), list.end());
    };
    const auto fetch_rows = [&](std::size_t i)
    {
        const auto [first, last] = elements_of(i);
        for (const int* e = first; e != last; ++e)
            if (*e >= 0 && static_cast<std::size_t>(*e) < rows.size())
                rows.Fetch(static_cast<std::size_t>(*e));
    };
    for (std::size_t i = 0; i < n; ++i)
    {
        if (i + kFetchAhead < n)
            fetch_rows(i + kFetchAhead);
        const auto mark = static_cast<std::uint32_t>(i + 1);
        found.clear();
        if (existing != nullptr && i + 1 < existing->start.size())
            found.assign(existing->entries.begin() + existing->start[i],
                         existing->entries.begin() + existing->start[i + 1]);
        for (const int v : found)
            if (v >= 0 && static_cast<std::size_t>(v) < n)
                stamp[v] = mark;
        const auto [first, last] = elements_of(i);
        for (const int* element = first; element != last; ++element)
        {
            const int e = *element;
            if (e < 0 || static_cast<std::size_t>(e) >= rows.size())
                continue;
            const int* node = rows.Nodes(static_cast<std::size_t>(e));
            for (int k = 0; k < rows.NodeCount(static_cast<std::size_t>(e)); ++k)
            {
                const int v = node[k];
                if (v < 0 || static_cast<std::size_t>(v) >= n || stamp[v] == mark)
                    continue;
                stamp[v] = mark;
                found.push_back(v);
            }
        }
        std::sort(found.begin(), found.end());
        lists.entries.insert(lists.entries.end(), found.begin(), found.end());
        lists.start[i + 1] = static_cast<std::uint32_t>(lists.entries.size());
    }
    return lists;
}
}  // namespace MeshLib::topology
