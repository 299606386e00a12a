/*
 * The tests take equation-system records through their whole life: creation, configuration,
 * assembly, solving, reset and deletion. Two globals tie the steps together: eqs_registry, which
 * lists the records to destroy, and the current matrix, on which MXInc, MXGet and the solvers work
 * without being told the record. A record therefore has to be selected before its matrix is
 * assembled or solved, while Init and Configure leave the new matrix current. The last test checks
 * how a record renumbers its equations to narrow the band of its matrix.
 */
#include "math/eqs_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "math/linear_solvers.h"
#include "math/matrix_interface.h"
#include "math/preconditioners.h"
#include "math/storage_model2.h"
#include "math/storage_model34.h"
#include "tests/math/matrix_fixture.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;

// The arguments come in the opposite order to the fields: Numerics(5, 4) is solver code 5 with
// storage model 4.
LinearSolverChoice Numerics(int solver_code, int storage_model)
{
    return LinearSolverChoice{storage_model, solver_code};
}

// Records made by a test are destroyed with it.
class EQSRecordTest : public testing::Test
{
protected:
    // The destructor also runs when an ASSERT leaves a test early, so no record or current matrix
    // reaches the next test.
    ~EQSRecordTest() override { EQSDelete(); }
    EQSRecord* Configured(int solver_code, int storage_model, int dimension)
    {
        // Model 0 is only a placeholder here; Configure replaces it by the model of the numerics.
        EQSRecord* record = EQSRecord::Create(0, dimension);
        // Registered before Configure, so the fixture destroys the record even if configuring it
        // ends early.
        eqs_registry.push_back(record);
        // The new matrix is current afterwards, which is why tests may call MXInc directly on the
        // record they configured last.
        EQSRecord::Configure(record, Numerics(solver_code, storage_model));
        return record;
    }
};

// The caller's part of a solve, with the settings restored afterwards; returns what it wrote.
trx::test::CallResult SolveRecord(EQSRecord* record)
{
    // The solver settings are globals. Capture returns even when the solver ends the program, so
    // the lines that restore them are reached in that case too.
    const int saved[3] = {linear_solver_max_iterations, linear_solver_norm, linear_solver_precond};
    const double saved_tolerance = linear_solver_tolerance;
    // The solver gets only b, x and the dimension; it finds the matrix through the current one, so
    // the record must be selected first.
    EQSRecord::Select(record);
    linear_solver_max_iterations = 100;
    // Tighter than the 1e-13 and 1e-12 the tests allow, so the stopping rule does not decide
    // whether they pass.
    linear_solver_tolerance = 1e-14;
    linear_solver_norm = 1;
    linear_solver_precond = 0;
    const auto r = Capture(
        [&] {
            record->iterations =
                record->solver(record->b.data(), record->x.data(), record->dimension);
        });
    linear_solver_max_iterations = saved[0];
    linear_solver_norm = saved[1];
    linear_solver_precond = saved[2];
    linear_solver_tolerance = saved_tolerance;
    return r;
}

TEST_F(EQSRecordTest, CreateMakesAnEmptyRecord)
{
    EQSRecord* record = EQSRecord::CreateMultiUnknown(4, 3, 12);
    eqs_registry.push_back(record);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->storage_model, 4);
    EXPECT_EQ(record->dimension, 12);
    EXPECT_EQ(record->unknowns_per_node, 3);
    EXPECT_EQ(record->matrix, nullptr);
    EXPECT_TRUE(record->b.empty());
    EXPECT_EQ(record->solver, nullptr);
    // The short form of Create stands for one unknown per node.
    eqs_registry.push_back(EQSRecord::Create(2, 5));
    EXPECT_EQ(eqs_registry.back()->unknowns_per_node, 1);
    eqs_registry.push_back(nullptr);  // Destroy accepts null
}

TEST_F(EQSRecordTest, InitOfDimensionZeroMakesAMatrixAndNoVectors)
{
    EQSRecord* record = EQSRecord::Create(2, 0);
    eqs_registry.push_back(record);
    EXPECT_EQ(EQSRecord::Init(record), record);
    ASSERT_NE(record->matrix, nullptr);
    // Init makes its matrix the current one, even with no equations.
    EXPECT_EQ(MXCurrentMatrix, record->matrix);
    EXPECT_TRUE(record->b.empty());
    EXPECT_TRUE(record->x.empty());
    EXPECT_TRUE(record->work[1].empty());
    // Null means that nothing was allocated: here because the dimension is 0, in the next test
    // because the count is 0.
    EXPECT_EQ(EQSRecord::AllocateWorkVectors(record, 2), nullptr);
    EXPECT_EQ(EQSRecord::Init(nullptr), nullptr);
}

TEST_F(EQSRecordTest, ConfigureChoosesTheModelAndTheSolverOfTheNumerics)
{
    EQSRecord* record = Configured(5, 4, 3);
    EXPECT_EQ(record->storage_model, 4);
    EXPECT_EQ(record->matrix->storage_model, 4);
    EXPECT_EQ(record->solver, &SpCG);
    EXPECT_EQ(record->b.size(), 3u);
    EXPECT_EQ(record->x.size(), 3u);
    // The work vectors 1 to 3 are in use for this solver and start as zeros of the system's size;
    // number 0 stays empty.
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(std::vector<double>(record->work[k].begin(), record->work[k].end()),
                  std::vector<double>(3, 0.0));
    EXPECT_TRUE(record->work[0].empty());
    EXPECT_EQ(record->extra_work_count, 0);

    EXPECT_EQ(EQSRecord::AllocateWorkVectors(record, 0), nullptr);
    // Extra work vectors are counted by the argument and each has the record's dimension, here two
    // of length 3.
    EXPECT_EQ(EQSRecord::AllocateWorkVectors(record, 2), record);
    EXPECT_EQ(record->extra_work.size(), 2u);
    EXPECT_EQ(record->extra_work[1].size(), 3u);
    EQSRecord::FreeWorkVectors(record);
    EXPECT_TRUE(record->extra_work.empty());
}

TEST_F(EQSRecordTest, ResetClearsMatrixRightHandSideAndSolution)
{
    EQSRecord* record = Configured(2, 2, 2);
    MXInc(0, 0, 2.0);
    MXInc(0, 1, 1.0);
    MXInc(1, 1, 4.0);
    // The rows read 2 x0 + x1 = 3 and 4 x1 = 4, so x = (1, 1). The solution is nonzero, which
    // gives Reset something to clear.
    record->b = {3.0, 4.0};
    SolveRecord(record);
    EXPECT_NEAR(record->x[0], 1.0, 1e-13);
    EXPECT_NEAR(record->x[1], 1.0, 1e-13);
    EQSRecord::Reset(record);
    EXPECT_EQ(record->b, (std::vector<double>{0, 0}));
    EXPECT_EQ(record->x, (std::vector<double>{0, 0}));
    for (int i = 0; i < 2; ++i)
    {
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(MXGet(i, j), 0.0);
    }
    // A second Init replaces the matrix by a new zero one.
    MXInc(1, 0, 5.0);
    EQSRecord::Init(record);
    EXPECT_EQ(MXGet(1, 0), 0.0);
}

TEST_F(EQSRecordTest, TwoRecordsOfDifferentModelsAlternate)
{
    EQSRecord* first = Configured(2, 2, 2);
    EQSRecord* second = Configured(3, 4, 2);
    // Assembly alternates between the two records as two processes would.
    const double a[2][2][2] = {{{4, 1}, {1, 3}}, {{2, -1}, {1, 2}}};
    EQSRecord* records[2] = {first, second};
    // Rows are written in turn, so each matrix is left half assembled and taken up again. An entry
    // that went to the wrong record would spoil the solutions below.
    for (int i = 0; i < 2; ++i)
    {
        for (int r = 0; r < 2; ++r)
        {
            EQSRecord::Select(records[r]);
            for (int j = 0; j < 2; ++j)
                MXInc(i, j, a[r][i][j]);
        }
    }
    EQSRecord::Select(first);
    // Selecting a record also switches the table of matrix operations to its storage model, here
    // from model 2 to model 4.
    EXPECT_EQ(mx_operations.mat_vek, &M2MatVek);
    EQSRecord::Select(second);
    EXPECT_EQ(mx_operations.mat_vek, &M34MatVek);
    first->b = {5.0, 4.0};   // x = (1, 1)
    second->b = {0.0, 5.0};  // x = (1, 2)
    // Solved in the opposite order to their creation: each solve has to select its own matrix and
    // leave the other record's solution alone.
    SolveRecord(second);
    SolveRecord(first);
    EXPECT_NEAR(first->x[0], 1.0, 1e-12);
    EXPECT_NEAR(first->x[1], 1.0, 1e-12);
    EXPECT_NEAR(second->x[0], 1.0, 1e-12);
    EXPECT_NEAR(second->x[1], 2.0, 1e-12);
}

TEST_F(EQSRecordTest, AnUnsupportedSolverCodeEndsTheProgram)
{
    EQSRecord* record = EQSRecord::Create(2, 2);
    eqs_registry.push_back(record);
    const auto r = Capture([&] { SetLinearSolverType(record, Numerics(13, 2)); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "***ERROR in SetLinearSolverType(): Specified linear solver type (13) is not "
              "supported. \n");
    SetLinearSolverType(nullptr, Numerics(13, 2));  // a null record: nothing
}

TEST_F(EQSRecordTest, TheMissingAlgebraicMultigridSolverStopsAtTheFirstSolve)
{
    // Assigned inside the lambda, so it would stay null if Configure ended the program.
    EQSRecord* record = nullptr;
    const auto configure = Capture([&] { record = Configured(11, 2, 2); });
    EXPECT_FALSE(configure.exit_code);
    const auto solve = SolveRecord(record);
    EXPECT_EQ(solve.exit_code, 1);
    EXPECT_EQ(solve.out, "!!!! Error: AMG1R5-Solver not included in this version! \n            ");
}

TEST_F(EQSRecordTest, DeleteDestroysEveryRecord)
{
    Configured(2, 2, 3);
    Configured(2, 4, 3);
    // The fixture calls EQSDelete once more afterwards, so it must also work on an empty registry.
    EQSDelete();
    EXPECT_TRUE(eqs_registry.empty());
    EXPECT_EQ(MXCurrentMatrix, nullptr);
}
// The path 5-2-7-0-3-6-1-4 of eight nodes, as a row size source hands it over: its steps span up
// to 7 numbers.
const std::vector<std::vector<int>> kScrambledPath = {{0, 3, 7}, {1, 4, 6}, {2, 5, 7}, {0, 3, 6},
                                                      {1, 4},    {2, 5},    {1, 3, 6}, {0, 2, 7}};
// The links of the same path, each listed once; they must agree with kScrambledPath, from which
// the order is computed.
const int kPathSteps[7][2] = {{5, 2}, {2, 7}, {7, 0}, {0, 3}, {3, 6}, {6, 1}, {1, 4}};

TEST_F(EQSRecordTest, ASystemOfTheMeshsBlocksNumbersItsUnknownsInItsOwnOrder)
{
    // In place before any Configure, since the order is computed from these node lists.
    trx::test::ScopedRowSource source(kScrambledPath);
    // Only the row-list models take an order (model 5 keeps the pattern of its mesh), and only
    // for a system of one block per unknown.
    struct Case
    {
        int storage_model;
        int block_nodes;
        bool enabled;
        bool ordered;
    };
    for (const Case c : {Case{2, 8, true, true}, Case{3, 8, true, true}, Case{4, 8, true, true},
                         Case{6, 8, true, true}, Case{1, 8, true, false}, Case{2, 0, true, false},
                         Case{2, 8, false, false}})
    {
        SCOPED_TRACE(testing::Message() << "model " << c.storage_model << ", block "
                                        << c.block_nodes << (c.enabled ? "" : ", switched off"));
        // The switch is a global that matters while Configure runs; it is turned on again right
        // after, so that a switched-off case does not affect later cases or tests.
        equation_order_enabled = c.enabled;
        // 16 equations are two unknowns on each of the eight nodes.
        EQSRecord* record = EQSRecord::Create(0, 16);
        eqs_registry.push_back(record);
        // Set before Configure, which decides on the order; 0 means the system has no node blocks
        // and keeps its numbering.
        record->block_nodes = c.block_nodes;
        EQSRecord::Configure(record, Numerics(1, c.storage_model));
        equation_order_enabled = true;
        EXPECT_EQ(!record->order.empty(), c.ordered);
        if (!c.ordered)
        {
            // Without an order every equation keeps its own number as its row.
            for (long e = 0; e < 16; ++e)
                EXPECT_EQ(record->Row(e), e);
            continue;
        }
        // Two blocks of the same order; Row and EquationOfRow undo each other.
        for (int u = 0; u < 2; ++u)
            for (int v = 0; v < 8; ++v)
            {
                // The order permutes nodes within a block and the block's offset is added back. If
                // node 5 has row 0, equation 13 (u = 1, v = 5) goes to row 8.
                const long e = u * 8 + v;
                EXPECT_EQ(record->Row(e), u * 8 + record->order.row_of_node[v]);
                EXPECT_EQ(record->NodeRow(v), record->order.row_of_node[v]);
                EXPECT_EQ(record->EquationOfRow(record->Row(e)), e);
            }
        // The path's matrix, written through Row, lies on the band next to the diagonal.
        if (c.storage_model == 2)
        {
            // No entry couples the two blocks; one that did would lie about 8 off the diagonal and
            // hide the narrow band.
            for (int u = 0; u < 2; ++u)
                for (const auto& step : kPathSteps)
                {
                    const int a = static_cast<int>(record->Row(u * 8 + step[0]));
                    const int b = static_cast<int>(record->Row(u * 8 + step[1]));
                    MXInc(a, b, -1.0);
                    MXInc(b, a, -1.0);
                }
            // Neighbours on the path get adjacent rows, hence 1. In the mesh's own numbering the
            // step from 7 to 0 alone would make it 7.
            EXPECT_EQ(record->matrix->bandwidth, 1);
        }
    }
}

}  // namespace
