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

#include "math/linear_solvers.h"
#include "math/matrix_interface.h"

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
    // Work vectors 1 to 3 are made by Init; vector 0 is only released.
    std::array<std::vector<double>, 4> work;
    int extra_work_count = 0;  // 0 in this system
    std::vector<std::vector<double>> extra_work;
    LinearSolverRoutine solver = nullptr;  // set by SetLinearSolverType
    int iterations = 0;                    // result of the last solve
    int unknowns_per_node = 1;

    // A record of the storage model and dimension, one unknown per node, without matrix, vectors
    // or solver routine; null when it cannot be allocated.
    static EQSRecord* Create(int storage_model, int dimension);
    // The same with the given number of unknowns per node (deformation processes).
    static EQSRecord* CreateMultiUnknown(int storage_model, int unknowns_per_node, int dimension);
    // Replaces the matrix by a new zero one of the record's dimension and storage model (which
    // becomes current) and, for a dimension other than 0, makes b, x and work vectors 1 to 3.
    // Returns the record (null for null).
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
};

// Storage model := the numerics' storage model; solver routine := the routine of the numerics'
// solver code (linear_solvers.h). A code outside 1 to 12 writes "***ERROR in
// SetLinearSolverType(): Specified linear solver type (<code>) is not supported. " and ends the
// program (exit 1). A null record: nothing.
void SetLinearSolverType(EQSRecord* record, const LinearSolverChoice& numerics);

extern std::vector<EQSRecord*> eqs_registry;
// Destroys every record of eqs_registry and empties it.
void EQSDelete();
