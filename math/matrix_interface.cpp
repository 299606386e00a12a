/*
 * Directs matrix operations to the storage model of the current matrix and works out the row
 * layout of new row-list matrices. Selecting a matrix copies its model's row of kModelOperations
 * into mx_operations, so the matrix pointer and the table have to change together. MXNewMatrix
 * installs the table first, creates the matrix through it and then resets it. While the creation
 * runs, MXRowPattern can turn the mesh connectivity of the row size source, optionally renumbered
 * by the node order, into column lists. The remaining functions are operations built on other MX
 * calls, and error exits.
 */
#include "math/matrix_interface.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "base/fatal_error.h"
#include "base/message_log.h"
#include "math/preconditioners.h"
#include "math/storage_model1.h"
#include "math/storage_model2.h"
#include "math/storage_model34.h"
#include "math/storage_model5.h"
#include "math/storage_model6.h"

namespace
{
constexpr const char* kReasonTexts[] = {
    "Negative Dimension", "Keine Wurzel eingetragen",   "Feldgrenzenueberschreitung",
    "Nullzeiger",         "Unbekanntes Speichermodell", "Argumente falsch",
};

// The operations of storage models 1 to 6, in slot order.
constexpr MXOperations kModelOperations[] = {
    {M1CreateMatrix, M1DestroyMatrix, M1ResizeMatrix, M1ResetMatrix, M1Set, M1Inc, MXDecViaInc,
     M1Mul, MXDivViaMul, M1Get, MXCopyViaGetSet, M1MatVek, M1MatTVek, M1Vorkond, MXToCSRViaGet},
    {M2CreateMatrix, M2DestroyMatrix, M2ResizeMatrix, M2ResetMatrix, M2Set, M2Inc, MXDecViaInc,
     M2Mul, MXDivViaMul, M2Get, MXCopyViaGetSet, M2MatVek, M2MatTVek, M2Vorkond, M2ToCSR},
    {M34CreateMatrix, M34DestroyMatrix, M34ResizeMatrix, M34ResetMatrix, M34Set, M34Inc,
     MXDecViaInc, M34Mul, MXDivViaMul, M34Get, MXCopyViaGetSet, M34MatVek, M34MatTVek, M34Vorkond,
     MXToCSRViaGet},
    {M34CreateMatrix, M34DestroyMatrix, M34ResizeMatrix, M34ResetMatrix, M34Set, M34Inc,
     MXDecViaInc, M34Mul, MXDivViaMul, M34Get, MXCopyViaGetSet, M34MatVek, M34MatTVek, M34Vorkond,
     MXToCSRViaGet},
    {M5CreateMatrix, M5DestroyMatrix, M5ResizeMatrix, M5ResetMatrix, M5Set, M5Inc, MXDecViaInc,
     M5Mul, MXDivViaMul, M5Get, MXCopyViaGetSet, M5MatVek, M5MatTVek, M5Vorkond, M5ToCSR},
    {M2CreateMatrix, M2DestroyMatrix, M2ResizeMatrix, M2ResetMatrix, M2Set, M2Inc, MXDecViaInc,
     M2Mul, MXDivViaMul, M2Get, MXCopyViaGetSet, M6MatVek, M2MatTVek, M2Vorkond, M2ToCSR},
};
}  // namespace

MXMatrix* MXCurrentMatrix = nullptr;
MXOperations mx_operations = kModelOperations[1];

int m2_row_capacity = 33;
int m2_row_increment = 6;

namespace
{
MXRowSizeSource row_size_source;
// The order MXNewMatrix lays the rows of the matrix it creates out in; null outside it.
const MXNodeOrder* laying_order = nullptr;
}  // namespace

void MXSetRowSizeSource(MXRowSizeSource source)
{
    row_size_source = std::move(source);
}

bool MXAskRowSizeSource(int dimension, MXNodeConnections& out)
{
    out = MXNodeConnections();
    if (!row_size_source || dimension <= 0 || !row_size_source(dimension, out))
        return false;
    // The dimension must be a whole number of unknowns per node: with 4 nodes, 12 equations pass
    // as 3 unknowns each, while 10 are refused.
    return out.node_count > 0 && dimension % out.node_count == 0 && out.connected_nodes;
}

bool MXRowPattern::Take(int dimension, bool lower_only)
{
    if (!MXAskRowSizeSource(dimension, nodes_))
        return false;
    const int n = nodes_.node_count;
    // An order made for another number of nodes is ignored without a message, and the rows then
    // follow the source's own numbering.
    order_ = laying_order != nullptr && laying_order->node_count() == n ? laying_order : nullptr;
    unknowns_ = dimension / n;
    lower_only_ = lower_only;
    connections_.resize(n);
    below_.assign(lower_only ? n : 0, 0);
    if (order_ == nullptr)
    {
        for (int v = 0; v < n; ++v)
        {
            int count = 0;
            const int* nodes = nodes_.connected_nodes(v, count);
            connections_[v] = count;
            // The list is ascending, so this position is the number of connected nodes before v,
            // which Length needs for the diagonal block of the lower triangle.
            if (lower_only)
                below_[v] = static_cast<int>(std::lower_bound(nodes, nodes + count, v) - nodes);
        }
        return true;
    }
    // In an order the rows' lists are renumbered and sorted here, once, into one block: the
    // source's nodes are visited in its own order, in which its lists lie, and Lay then reads the
    // block row after row.
    const int* row_of_node = order_->row_of_node.data();
    for (int w = 0; w < n; ++w)
    {
        int count = 0;
        const int* nodes = nodes_.connected_nodes(w, count);
        // Nodes outside the mesh are left out of the count. The filling loop below applies the
        // same test, and the two must agree or a row would run into its neighbour's places.
        connections_[row_of_node[w]] = static_cast<int>(
            std::count_if(nodes, nodes + count, [n](int node) { return node >= 0 && node < n; }));
    }
    row_start_.assign(static_cast<std::size_t>(n) + 1, 0);
    // Running sums give each row its place in the block: connection counts 2, 3, 1 give the starts
    // 0, 2, 5, 6.
    for (int v = 0; v < n; ++v)
        row_start_[v + 1] = row_start_[v] + static_cast<std::size_t>(connections_[v]);
    row_nodes_.assign_to_fill(row_start_[n]);
    // The rows' places lie far apart: each is asked for ahead, its start first.
    constexpr int kAhead = 16;
    for (int w = 0; w < n; ++w)
    {
        // The start is requested 32 nodes ahead and the block only 16 ahead, because computing the
        // block's address already reads that start.
        if (w + 2 * kAhead < n)
            __builtin_prefetch(row_start_.data() + row_of_node[w + 2 * kAhead]);
        if (w + kAhead < n)
            __builtin_prefetch(row_nodes_.data() + row_start_[row_of_node[w + kAhead]], 1);
        int listed = 0;
        const int* nodes = nodes_.connected_nodes(w, listed);
        const int count = listed;
        int* row = row_nodes_.data() + row_start_[row_of_node[w]];
        for (int k = 0; k < count; ++k)
            if (nodes[k] >= 0 && nodes[k] < n)
                *row++ = row_of_node[nodes[k]];
    }
    for (int v = 0; v < n; ++v)
    {
        int* first = row_nodes_.data() + row_start_[v];
        int* last = row_nodes_.data() + row_start_[v + 1];
        // A few nodes each: sorted by insertion, without a call.
        for (int* p = first + 1; p < last; ++p)
        {
            const int node = *p;
            int* q = p;
            for (; q > first && q[-1] > node; --q)
                *q = q[-1];
            *q = node;
        }
        // This search relies on the insertion sort just done, since renumbering destroys the
        // source's ascending order.
        if (lower_only)
            below_[v] = static_cast<int>(std::lower_bound(first, last, v) - first);
    }
    return true;
}

const int* MXRowPattern::RowNodes(int v, int& count) const
{
    // The source is asked again here because its array is valid only until the next call, so the
    // returned list must be used before another row is requested.
    if (order_ == nullptr)
        return nodes_.connected_nodes(v, count);
    count = connections_[v];
    return row_nodes_.data() + row_start_[v];
}

int MXRowPattern::Length(int r) const
{
    const int n = nodes_.node_count;
    const int v = r % n;
    const int u = r / n;
    // Each of the u earlier blocks lies wholly below row r, and the row's own block adds only the
    // nodes before v. With n = 4, r = 6 and node 2 connected to 1, 2 and 3, this is 1 * 3 + 1 = 4,
    // for the columns 1, 2, 3 and 5.
    if (lower_only_)
        return u * connections_[v] + below_[v];
    // The diagonal has its place also where the node has no connections.
    return std::max(unknowns_ * connections_[v], 1);
}

void MXRowPattern::Lay(int r, int* columns) const
{
    const int n = nodes_.node_count;
    const int v = r % n;
    const int u = r / n;
    const int length = Length(r);
    int count = 0;
    const int* nodes = RowNodes(v, count);
    int k = 0;
    if (!lower_only_)
        columns[k++] = r;
    // In the lower form, blocks after the row's own hold only columns above r, so the loop stops
    // at block u.
    const int last_unknown = lower_only_ ? u : unknowns_ - 1;
    for (int other = 0; other <= last_unknown; ++other)
    {
        const int first = other * n;
        // The bound on k keeps the writes inside the row when a node's list lacks the node itself:
        // the diagonal is then an extra column that Length did not count.
        for (int e = 0; e < count && k < length; ++e)
        {
            const int c = first + nodes[e];
            if (lower_only_ ? c < r : c != r)
                columns[k++] = c;
        }
    }
    // Only a source that repeats the node itself in its list leaves places over.
    while (k < length)
        columns[k++] = kMXFreeColumn;
}

void mx_detail::Abort(const char* function, const char* reason)
{
    trx::FatalLogError(function, ": ", reason, " -> Abbruch!");
}

void MXError(const char* function, int reason)
{
    const bool known = reason >= 0 && reason < static_cast<int>(std::size(kReasonTexts));
    // A code outside the table still ends the program, with an empty reason text.
    mx_detail::Abort(function, known ? kReasonTexts[reason] : "");
}

MXMatrix& mx_detail::Current(const char* function, int model, int other_model)
{
    MXMatrix* m = MXCurrentMatrix;
    // MXError does not return, so m is not null in the next test.
    if (m == nullptr)
        MXError(function, kMXNoCurrentMatrix);
    if (m->storage_model != model && m->storage_model != other_model)
        MXError(function, kMXUnknownStorageModel);
    return *m;
}

void mx_detail::CopyExportVectors(int n, const double* in1, double* out1, const double* in2,
                                  double* out2)
{
    if (in1 != nullptr && out1 != nullptr)
        std::copy(in1, in1 + n, out1);
    if (in2 != nullptr && out2 != nullptr)
        std::copy(in2, in2 + n, out2);
}

int MXSetFunctionPointers(int storage_model)
{
    if (storage_model < 1 || storage_model > 6)
        return 0;
    mx_operations = kModelOperations[storage_model - 1];
    return 1;
}

void MXSetMatrixPointer(MXMatrix* matrix)
{
    MXCurrentMatrix = matrix;
    // A null matrix leaves the previous model's table installed; only the pointer is cleared.
    if (matrix != nullptr)
        MXSetFunctionPointers(matrix->storage_model);
}

MXMatrix* MXNewMatrix(int dimension, int storage_model, int spare, const MXNodeOrder* order)
{
    if (MXSetFunctionPointers(storage_model) == 0)
        MXError("MXNewMatrix", kMXUnknownStorageModel);
    // The order is visible to MXRowPattern::Take only during the creation call. Clearing it
    // afterwards keeps a later matrix from being laid out in an order that was not meant for it
    // and may no longer exist.
    laying_order = order;
    MXMatrix* matrix = MXCreateMatrix(dimension, storage_model, spare);
    laying_order = nullptr;
    // The matrix must be current before the reset, which acts on MXCurrentMatrix and takes no
    // matrix argument.
    MXSetMatrixPointer(matrix);
    MXResetMatrix();
    return matrix;
}

void MXDecViaInc(int i, int j, double value)
{
    MXInc(i, j, -value);
}

void MXDivViaMul(int i, int j, double divisor)
{
    // Multiplying by the reciprocal can differ from a direct division in the last bit.
    MXMul(i, j, 1.0 / divisor);
}

void MXCopyViaGetSet(int i1, int j1, int i2, int j2)
{
    // The source is read before the target is written; an entry that is not stored reads as 0, so
    // 0 is what gets set.
    MXSet(i1, j1, MXGet(i2, j2));
}

int MXToCSRViaGet(double* values, int* row_starts, int* columns, int /*spare1*/, int /*spare2*/,
                  int /*spare3*/, const double* in1, double* out1, const double* in2, double* out2)
{
    MXMatrix* m = MXCurrentMatrix;
    if (m == nullptr)
        MXError("MXToCSR", kMXNoCurrentMatrix);
    const int n = m->dimension;
    int p = 0;
    for (int j = 0; j < n; ++j)
    {
        // Positions and columns are 1-based while p is 0-based. The rows (4, 1) and (0, 3) give
        // the values 4, 1, 3, the columns 1, 2, 2 and the row starts 1, 3, 4.
        row_starts[j] = p + 1;
        // The diagonal is written even when it is zero, so each row has at least one entry and its
        // first entry is the diagonal.
        values[p] = MXGet(j, j);
        columns[p] = j + 1;
        ++p;
        // Every column is read through the table, so an export costs n * n reads whatever the
        // number of stored entries. The caller's arrays must have room for all the entries found,
        // as no size is checked here.
        for (int k = 0; k < n; ++k)
        {
            if (k == j)
                continue;
            const double v = MXGet(j, k);
            // Every stored non-zero value is exported, however small.
            if (v != 0.0)
            {
                values[p] = v;
                columns[p] = k + 1;
                ++p;
            }
        }
    }
    // The closing position lets a reader take the length of the last row as a difference, like
    // that of the others.
    row_starts[n] = p + 1;
    mx_detail::CopyExportVectors(n, in1, out1, in2, out2);
    return 0;
}

bool M2SetStorageConstants(int mesh_max_dim)
{
    struct RowConstants
    {
        int capacity;
        int increment;
    };
    constexpr RowConstants kByDimension[] = {{3, 1}, {11, 2}, {33, 6}};
    // The code is used as an index into the table, so it is checked before either constant
    // changes.
    if (mesh_max_dim < 0 || mesh_max_dim > 2)
        return false;
    m2_row_capacity = kByDimension[mesh_max_dim].capacity;
    m2_row_increment = kByDimension[mesh_max_dim].increment;
    return true;
}
