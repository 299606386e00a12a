/*
 * Manages the life of linear equation systems, each a record that owns one global matrix together
 * with its right-hand side, solution and work vectors. A new record holds only its settings;
 * Configure then picks the solver, builds the matrix and sizes the vectors. The matrix calls work
 * on one global current matrix, so a record has to be selected before its matrix is used. Creating
 * a record does not enter it in the registry, and EQSDelete destroys only what is listed there.
 */
#include "math/eqs_record.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "base/fatal_error.h"

std::vector<EQSRecord*> eqs_registry;

EQSRecord* EQSRecord::Create(int storage_model, int dimension)
{
    return CreateMultiUnknown(storage_model, 1, dimension);
}

EQSRecord* EQSRecord::CreateMultiUnknown(int storage_model, int unknowns_per_node, int dimension)
{
    EQSRecord* record = new (std::nothrow) EQSRecord;
    if (record == nullptr)
        return nullptr;
    record->storage_model = storage_model;
    record->dimension = dimension;
    record->unknowns_per_node = unknowns_per_node;
    return record;
}

EQSRecord* EQSRecord::Init(EQSRecord* record)
{
    if (record == nullptr)
        return nullptr;
    // A repeated Init replaces the matrix; the old one must be made current first, because
    // MXDestroyMatrix takes no argument.
    if (record->matrix != nullptr)
    {
        MXSetMatrixPointer(record->matrix);
        MXDestroyMatrix();
        record->matrix = nullptr;
    }
    record->order = MXNodeOrder();
    const int model = record->storage_model;
    MXNodeConnections graph;
    // Only models 2, 3, 4 and 6 get a reducing order, and only if the graph has exactly
    // block_nodes nodes. Otherwise the order stays empty and MXNewMatrix receives null.
    if (equation_order_enabled && record->block_nodes > 0 && model >= 2 && model != 5 &&
        model <= 6 && MXAskRowSizeSource(record->dimension, graph) &&
        graph.node_count == record->block_nodes)
        record->order = MXBandwidthReducingOrder(graph);
    record->matrix =
        MXNewMatrix(record->dimension, model, 0, record->order.empty() ? nullptr : &record->order);
    if (record->dimension != 0)
    {
        const std::size_t n = record->dimension;
        record->b.assign(n, 0.0);
        record->x.assign(n, 0.0);
        // No solver of the system reads the work vectors: zeroed, they take no memory until
        // something writes them.
        for (int k = 1; k <= 3; ++k)
            record->work[k].assign(n, 0.0);
    }
    return record;
}

EQSRecord* EQSRecord::AllocateWorkVectors(EQSRecord* record, int count)
{
    if (record == nullptr || count <= 0 || record->dimension <= 0)
        return nullptr;
    Select(record);
    record->extra_work.assign(count, std::vector<double>(record->dimension, 0.0));
    record->extra_work_count = count;
    return record;
}

// The count in extra_work_count survives, so a later Configure allocates as many vectors again.
void EQSRecord::FreeWorkVectors(EQSRecord* record)
{
    if (record == nullptr)
        return;
    Select(record);
    record->extra_work.clear();
    record->extra_work.shrink_to_fit();
}

void EQSRecord::Configure(EQSRecord* record, const LinearSolverChoice& numerics)
{
    if (record == nullptr)
        return;
    // Must precede Init, which reads the storage model set here.
    SetLinearSolverType(record, numerics);
    Init(record);
    AllocateWorkVectors(record, record->extra_work_count);
    // Init has zeroed work vector 1.
    Select(record);
}

EQSRecord* EQSRecord::Select(EQSRecord* record)
{
    if (record != nullptr && record->matrix != nullptr)
        MXSetMatrixPointer(record->matrix);
    return record;
}

void EQSRecord::Reset(EQSRecord* record)
{
    if (record == nullptr)
        return;
    Select(record);
    if (record->matrix != nullptr)
        MXResetMatrix();
    std::fill(record->b.begin(), record->b.end(), 0.0);
    std::fill(record->x.begin(), record->x.end(), 0.0);
}

int EQSRecord::Destroy(EQSRecord* record)
{
    if (record == nullptr)
        return 0;
    if (record->matrix != nullptr)
    {
        MXSetMatrixPointer(record->matrix);
        MXDestroyMatrix();
        // Leaves no dangling current matrix. Even if another record was selected before, it must
        // be selected again.
        MXCurrentMatrix = nullptr;
    }
    delete record;
    return 0;
}

void SetLinearSolverType(EQSRecord* record, const LinearSolverChoice& numerics)
{
    if (record == nullptr)
        return;
    // An existing matrix keeps its old model until the next Init.
    record->storage_model = numerics.storage_model;
    const LinearSolverRoutine routine = LinearSolverOfCode(numerics.solver_code);
    if (routine == nullptr)
    {
        trx::FatalError("***ERROR in SetLinearSolverType(): Specified linear solver type (",
                        numerics.solver_code, ") is not supported. \n");
    }
    record->solver = routine;
}

void EQSDelete()
{
    for (EQSRecord* record : eqs_registry)
        EQSRecord::Destroy(record);
    // The pointers dangle after the loop, so a second call must find the list empty.
    eqs_registry.clear();
}
