#pragma once
// Equation-system record: the global matrix, right-hand side and solution of one process (or one
// sub-domain), its dimension and storage model, work vectors and the solver routine chosen from
// the process's numerics settings (handed in as a LinearSolverChoice; control/numerics.h has the
// overloads that take the numerics record itself).
//
// Life cycle: Create (or CreateMultiUnknown) -> Configure (solver routine, matrix, vectors) -> per
// non-linear iteration Reset, assembly through MXInc and MXRandbed on the selected matrix, and the
// solve -> Destroy. The solve is the caller's: Select, copy the numerics' iteration limit,
// tolerance, preconditioner code and norm type into the solver settings (linear_solvers.h), call
// `solver`(b, x, dimension) and store the result in `iterations` (-1 is a failed solve).
//
// eqs_registry holds every process's record in creation order; process creation fills it and
// EQSDelete destroys every record at shutdown. A record may be shared by processes; the registry
// holds it once.

#include <array>
#include <vector>

#include "math/equation_order.h"
#include "math/linear_solvers.h"
#include "math/matrix_interface.h"
#include "math/zeroed_table.h"

// What the record needs of a process's numerics settings: its storage model (1 to 6) and
// linear-solver code (1 to 12).
struct LinearSolverChoice
{
    int storage_model = 2;
    int solver_code = 2;
};

struct EQSRecord
{
    MXMatrix* matrix = nullptr;  // null until Init
    std::vector<double> b;       // right-hand side, dimension entries after Init
    std::vector<double> x;       // solution; holds the start vector before a solve
    int dimension = 0;
    int storage_model = 0;  // 1 to 6
    // Work vectors 1 to 3 are made by Init (zeros taking no memory until written); vector 0 is
    // only released.
    std::array<trx::ZeroedTable, 4> work;
    int extra_work_count = 0;  // 0 in this system
    std::vector<std::vector<double>> extra_work;
    LinearSolverRoutine solver = nullptr;  // set by SetLinearSolverType
    int iterations = 0;                    // result of the last solve
    int unknowns_per_node = 1;
    // N when the system holds one block of N equations per unknown, unknown u of the mesh node
    // numbered v at u N + v (set before Init); 0 for any other layout. Only such a system of a
    // row-list storage model (2, 3, 4, 6) gets its own order.
    int block_nodes = 0;
    // The system's own order of the N nodes (equation_order.h), made by Init from the row size
    // source's graph while equation_order_enabled is set, where it narrows the band of the
    // mesh's order; empty: the mesh's order. b, x and the
    // matrix are in the system's order: every access by mesh node goes through NodeRow or Row.
    MXNodeOrder order;

    // Row within a block of the mesh node numbered v (v itself outside 0 .. N-1 or without an
    // order).
    int NodeRow(int v) const
    {
        return static_cast<unsigned>(v) < order.row_of_node.size() ? order.row_of_node[v] : v;
    }
    // Row of the mesh's equation e = u N + v (e itself outside the system or without an order).
    long Row(long e) const { return Renumbered(e, order.row_of_node); }
    // The mesh's equation of row r: the inverse of Row.
    long EquationOfRow(long r) const { return Renumbered(r, order.node_of_row); }

    // A record of the storage model and dimension, one unknown per node, without matrix, vectors
    // or solver routine; null when it cannot be allocated.
    static EQSRecord* Create(int storage_model, int dimension);
    // The same with the given number of unknowns per node (deformation processes).
    static EQSRecord* CreateMultiUnknown(int storage_model, int unknowns_per_node, int dimension);
    // Replaces the matrix by a new zero one of the record's dimension and storage model (which
    // becomes current), laid out in the system's own order (made here, see `order`), and, for a
    // dimension other than 0, makes b, x and work vectors 1 to 3. Returns the record (null for
    // null).
    static EQSRecord* Init(EQSRecord* record);
    // Makes `count` extra work vectors of the dimension; null (and nothing done) for a null
    // record, a count or dimension of 0 or below.
    static EQSRecord* AllocateWorkVectors(EQSRecord* record, int count);
    static void FreeWorkVectors(EQSRecord* record);
    // SetLinearSolverType, Init, the extra work vectors, and work vector 1 zeroed.
    static void Configure(EQSRecord* record, const LinearSolverChoice& numerics);
    // Makes the record's matrix current (with its storage model's operations); returns the record.
    static EQSRecord* Select(EQSRecord* record);
    // Selects the record and zeroes its matrix, b and x.
    static void Reset(EQSRecord* record);
    // Releases the vectors, destroys the matrix and the record; returns 0. MXCurrentMatrix is
    // null afterwards when the record had a matrix.
    static int Destroy(EQSRecord* record);

private:
    // e with its place within its block of N renumbered by `within_block` (N entries).
    long Renumbered(long e, const std::vector<int>& within_block) const
    {
        if (within_block.empty() || e < 0 || e >= dimension)
            return e;
        const long n = static_cast<long>(within_block.size());
        return e - e % n + within_block[static_cast<std::size_t>(e % n)];
    }
};

// The record's NodeRow(v) and Row(e); v and e themselves without a record.
inline int EQSNodeRow(const EQSRecord* record, int v)
{
    return record != nullptr ? record->NodeRow(v) : v;
}
inline long EQSRow(const EQSRecord* record, long e)
{
    return record != nullptr ? record->Row(e) : e;
}

// Storage model := the numerics' storage model; solver routine := the routine of the numerics'
// solver code (linear_solvers.h). A code outside 1 to 12 writes "***ERROR in
// SetLinearSolverType(): Specified linear solver type (<code>) is not supported. " and ends the
// program (exit 1). A null record: nothing.
void SetLinearSolverType(EQSRecord* record, const LinearSolverChoice& numerics);

extern std::vector<EQSRecord*> eqs_registry;
// Destroys every record of eqs_registry and empties it.
void EQSDelete();
