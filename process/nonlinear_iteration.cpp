// The non-linear iteration of one process for one time step: the loop
// (SolveNonLinear), one iteration (ExecuteIteration), the linear solve
// (ExecuteLinearSolver), the report (PrintIterationReport) and the restore
// of backed-up primary values (RestorePrimaryVariables).

#include <cfloat>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "base/fatal_error.h"
#include "base/program_exit.h"
#include "control/numerics.h"
#include "control/time_discretization.h"
#include "math/eqs_record.h"
#include "math/linear_solvers.h"
#include "math/matrix_interface.h"
#include "math/preconditioners.h"
#include "math/vector_helpers.h"
#include "mesh/fem_mesh.h"
#include "process/free_surface_nodes.h"
#include "process/primary_unknowns.h"
#include "process/process.h"
#include "process/solution_buffers.h"

namespace
{
constexpr const char* kBannerRule = "      ================================================";
constexpr const char* kDivergedMessage =
    "Attention: Newton-Raphson step is diverged. Programme halt!\n";
constexpr const char* kSolverLimitMessage =
    "Warning in CQVProcess::ExecuteLinearSolver() - Maximum iteration number reached\n";
// Picard updates relaxed by a factor above this are plain exchanges.
constexpr double kUnrelaxed = 0.9999999999999998;

// 1 - nonlinear_relaxation, or 1.0 when that is below the double epsilon.
double RelaxationBase(const CNumerics& num)
{
    // A factor of 0 would throw every new solution away. A relaxation of 0.3 gives 0.7; one of 1.0
    // gives 0 and so falls back to the full update, as does anything larger.
    const double base = 1.0 - num.nonlinear_relaxation;
    return base < DBL_EPSILON ? 1.0 : base;
}

// The sign steers the whole iteration: negative means one linear pass, 0 Picard, positive
// Newton-Raphson. Only in the positive case does the loop add the solution vector to the node
// values as an increment.
int IterationType(const CNumerics& num)
{
    return static_cast<int>(num.nonlinear_iteration_type);
}

CNumerics& RequireNumerics(const CQVProcess& p, const char* where)
{
    if (p.numerics == nullptr)
        trx::FatalError("Error: ", where, ": the ", p.TypeName(), " process has no NUM data\n");
    return *p.numerics;
}

CTimeDiscretization& RequireTime(const CQVProcess& p, const char* where)
{
    if (p.time_record == nullptr)
        trx::FatalError("Error: ", where, ": the ", p.TypeName(), " process has no TIM data\n");
    return *p.time_record;
}

// Returns the buffers only after asking for room for every unknown of the layout, because the
// caller writes that many values through a raw pointer.
PrimarySolutionBuffers& RequireBuffers(CQVProcess& p, const PrimaryUnknownLayout& layout,
                                       const char* where)
{
    if (p.solution_buffers == nullptr)
        trx::FatalError("Error: ", where, ": the ", p.TypeName(),
                        " process has no solution buffers for PI_AUTO_STEP_SIZE\n");
    p.solution_buffers->Reserve(static_cast<std::size_t>(layout.size()));
    return *p.solution_buffers;
}

// PS_GLOBAL: the water balance of every equation node takes the gas balance
// of the node added, which makes it the node's total volume balance. Its
// pressure coefficients are those of the total mobility, so the row keeps
// its diagonal where the water is immobile (ahead of a water front a
// relative permeability of 1e-9 leaves a diagonal near 1e-15 in the water
// balance, on which the diagonal scaling and the incomplete factorisation
// fail); the solution is the same. Storage model 3 keeps one triangle of a
// symmetric matrix and is left alone.
void AddGasBalancesToWaterBalances(CQVProcess& p, const PrimaryUnknownLayout& layout)
{
    if (layout.variables != 2 || MXCurrentMatrix == nullptr || MXCurrentMatrix->storage_model == 3)
        return;
    const CFEMesh& mesh = *p.mesh;
    const long n = layout.n;
    // Maps a mesh node to its position in the layout. Nodes without an equation keep -1, and their
    // columns are skipped below.
    std::vector<long> equation_of(mesh.nodes.size(), -1);
    for (long j = 0; j < n; ++j)
        equation_of[static_cast<std::size_t>(layout.nodes[j])] = j;
    std::vector<double>& b = p.eqs->b;
    for (long j = 0; j < n; ++j)
    {
        // The unknowns are stacked by variable: with n = 100, position 7 has its water balance in
        // row 7 and its gas balance in row 107. Columns follow the same pattern, hence k and n + k
        // below.
        const int water = static_cast<int>(j);
        const int gas = static_cast<int>(n + j);
        for (const int node : mesh.ConnectedNodes(static_cast<std::size_t>(layout.nodes[j])))
        {
            const long k = static_cast<std::size_t>(node) < equation_of.size()
                               ? equation_of[static_cast<std::size_t>(node)]
                               : -1;
            if (k < 0)
                continue;
            for (const long column : {k, n + k})
            {
                // MXGet and MXInc work on the current matrix, so the caller has to select this
                // process's system first.
                const double v = MXGet(gas, static_cast<int>(column));
                if (v != 0.0)
                    MXInc(water, static_cast<int>(column), v);
            }
        }
        // The right-hand side takes the same row addition as the matrix. Without it the two would
        // no longer describe the same equations; the gas row itself stays as assembled.
        b[static_cast<std::size_t>(water)] += b[static_cast<std::size_t>(gas)];
    }
}

// Checks the first `count` entries for NaN and infinity. The vector must hold at least that many.
bool AllFinite(const std::vector<double>& v, long count)
{
    for (long k = 0; k < count; ++k)
        if (!std::isfinite(v[static_cast<std::size_t>(k)]))
            return false;
    return true;
}

// State of the Newton-norm (BNORM) convergence test within one step.
struct NewtonNorms
{
    // The norms of unknowns and right-hand side from the first iteration, the reference for the
    // later ratios.
    double a0 = 0.0;
    double b0 = 0.0;
    // Starting at the largest double makes the first quotient of ratios practically 0, so the
    // second iteration cannot trigger the damping.
    double previous_ra = std::numeric_limits<double>::max();
    double previous_rb = std::numeric_limits<double>::max();
    // Stays 1.0 through the first iteration, which has no ratio yet; there only the tests on the
    // reference norms can lower it.
    double error = 1.0;
};

}  // namespace

// Repeats ExecuteIteration until the error test passes, the error stagnates, the iteration limit
// is reached or the step is rejected. The verdict on the step is left in `accepted`, not in the
// returned error, which is infinite after a failed solve. A Picard pass has already stored its
// values when ExecuteIteration returns, whereas a Newton increment is added here, after the
// convergence test has chosen its damping.
double CQVProcess::SolveNonLinear(int loop_process_number, bool print_banner)
{
    constexpr const char* kWhere = "CQVProcess::SolveNonLinear";
    CNumerics& num = RequireNumerics(*this, kWhere);
    CTimeDiscretization& tim = RequireTime(*this, kWhere);
    const double base = RelaxationBase(num);
    const int iteration_type = IterationType(num);

    if (tim.pi_control_mode > 0)
        SavePrimaryVariables();
    if (any_deactivated_subdomains)
        MarkDeactivatedElements();
    if (excavation_material_group >= 0)
        MarkExcavatedElements();
    tim.iteration_started = true;
    // Both flags hold for one call. The first is raised by RejectFailedSolve; the second keeps the
    // warning about the solver's limit to one per call, however many iterations run into it.
    linear_solve_failed = false;
    solver_limit_reported = false;

    if (print_banner)
    {
        std::cout << "\n" << kBannerRule << "\n";
        if (getType() == ProcessType::MASS_TRANSPORT)
            std::cout << "    ->Process   " << loop_process_number << ": " << TypeName() << "\n"
                      << "    ->Component " << component_index << ": " << primary_variable_names[0]
                      << "\n";
        else
            std::cout << "    ->Process " << loop_process_number << ": " << TypeName() << "\n";
        std::cout << kBannerRule << "\n";
    }

    accepted = true;
    nonlinear_iteration = 0;
    bool converged = false;
    bool stabilized = false;
    double previous_error = 1.0;
    int stagnation = 0;
    double damping = 1.0;
    NewtonNorms newton;
    double error = 0.0;

    const int max_iterations = num.nonlinear_max_iterations;
    // With a limit below 1 nothing is solved: the step stays accepted and the error 0.
    if (max_iterations >= 1)
    {
        const PrimaryUnknownLayout layout(*this, kWhere);
        // The Newton-norm test below uses this first tolerance alone, for both norms.
        const double tolerance = num.nonlinear_tolerances[0];
        for (int k = 0;;)
        {
            std::cout << "    PCS non-linear iteration: " << k << "/" << max_iterations << "\n";
            error = ExecuteIteration();

            if (!accepted)
            {
                // The iteration rejected the step (a failed solve or a
                // solution that is not finite): no convergence test.
            }
            else if (iteration_type < 0)
            {
                // A linear process needs no error test; its single pass counts as converged.
                PrintIterationReport(true);
                converged = true;
            }
            else if (num.nonlinear_error_method != ErrorMethod::BNORM)
            {
                damping = base;
                PrintIterationReport(true);
                // Only an error that fell, by less than 1 %, stagnates: a
                // growing one diverges.
                if (error <= 1.0)
                    converged = true;
                else if (k > 0 && error < previous_error &&
                         (previous_error - error) / previous_error * 100.0 < 1.0)
                {
                    // Two such small drops in a row end the loop. Errors of 2.00, 1.99 and 1.98
                    // fall by about 0.5 % each time: the first drop sets the counter to 1, the
                    // second to 2, which marks the iteration as stabilized. Any other unconverged
                    // result in between starts the count again.
                    if (++stagnation > 1)
                        stabilized = true;
                }
                else
                    stagnation = 0;
                previous_error = error;
            }
            else
            {
                PrintIterationReport(false);
                // This branch judges the iteration by two norms relative to their first values.
                // The right-hand side norm is the one ExecuteIteration took before the solver ran.
                const double a = unknowns_norm;
                const double b = rhs_norm;
                if (k == 0)
                {
                    newton.a0 = a;
                    newton.b0 = b;
                    newton.previous_ra = newton.previous_rb = std::numeric_limits<double>::max();
                }
                else
                {
                    // Ratios to the first iteration: a norm that fell from 50 to 0.5 gives 0.01.
                    double ra = a / newton.a0;
                    double rb = b / newton.b0;
                    // Where the first norm was below 1, the ratio exceeds the norm itself. With a
                    // first norm of 0.01, a current one of 1e-6 and a tolerance of 1e-5, the ratio
                    // is 1e-4, but 1e-6 is taken, so a tiny start does not prevent convergence.
                    if (a < tolerance && a < ra)
                        ra = a;
                    if (b < tolerance && b < rb)
                        rb = b;
                    // Halves the update when either ratio shrank by less than a factor of ten.
                    // Going from 0.1 to 0.05 gives a quotient of 0.5, above 0.1. The value is
                    // assigned, not multiplied, so further slow iterations do not reduce it again.
                    if (ra / newton.previous_ra > 0.1 || rb / newton.previous_rb > 0.1)
                        damping = base * 0.5;
                    newton.previous_ra = ra;
                    newton.previous_rb = rb;
                    newton.error = std::max(ra, rb);
                }
                // Divergence is judged from the third pass on, when the larger ratio exceeds 10.
                if (newton.error > 10.0 && k > 1)
                {
                    if (tim.pi_control_mode > 0)
                    {
                        // With step control the step is given up at once and a new size proposed.
                        // The return comes before the Newton update below, so the diverged
                        // increment is not added to the node values.
                        accepted = false;
                        ProposeTimeStep();
                        return newton.error;
                    }
                    std::cout << kDivergedMessage;
                    trx::ExitProgram(1);
                }
                // A first norm already below the tolerance leaves nothing to reduce, and ratios to
                // it would mean little. These tests run in order, and the last one that holds sets
                // the reported error.
                if (newton.a0 < tolerance)
                {
                    newton.error = newton.a0;
                    converged = true;
                }
                if (newton.b0 < 10.0 * tolerance)
                {
                    newton.error = newton.b0;
                    converged = true;
                }
                // Cannot hold in the first iteration, where b equals its own reference.
                if (b < 0.001 * newton.b0)
                {
                    newton.error = b;
                    converged = true;
                }
                if (newton.error <= tolerance)
                    converged = true;
                std::cout << std::scientific << std::setprecision(3)
                          << "         NR-Error  |    RHS Norm|  Unknowns Norm| Damping\n"
                          << "         " << std::setw(10) << newton.error << "|  " << std::setw(9)
                          << b << "| " << std::setw(14) << a << "| " << std::setw(9) << damping
                          << "\n";
                error = newton.error;
            }

            // Leaves before the node update, so a Newton increment of a rejected pass is not
            // applied.
            if (!accepted || tim.isDynamicTimeFailure(this))
            {
                accepted = false;
                tim.iteration_started = false;
                break;
            }
            if (iteration_type > 0)
            {
                // The last increment is taken in full, even if earlier ones were damped.
                if (converged)
                    damping = 1.0;
                const std::vector<double>& x = eqs->x;
                for (int i = 0; i < layout.variables; ++i)
                {
                    std::vector<double>& values = node_values[static_cast<std::size_t>(
                        layout.new_slots[static_cast<std::size_t>(i)])];
                    // The entries of variable i start at i * n in the solution vector; each is
                    // added to the new level of its mesh node.
                    const double* block = x.data() + static_cast<long>(i) * layout.n;
                    for (long j = 0; j < layout.n; ++j)
                        values[static_cast<std::size_t>(layout.nodes[j])] += damping * block[j];
                }
            }
            if (free_surface == 1)
            {
                if (type_code != 1)
                    trx::FatalLogText("PCSMoveNOD: no valid process\n", "            ");
                MSHMoveFreeSurfaceNodes(this);
            }
            // Set before the exits below, so an iteration that stabilizes or runs into the limit
            // leaves it true; only convergence clears it.
            tim.last_iteration_unconverged = true;
            if (converged)
            {
                tim.last_iteration_unconverged = false;
                tim.last_converged_error = iteration_absolute_errors[0];
                break;
            }
            if (stabilized)
                break;
            // Counts finished passes: with a limit of 1 the first pass raises it to 1 and the loop
            // ends.
            nonlinear_iteration = ++k;
            if (nonlinear_iteration >= max_iterations)
                break;
        }
    }

    // A saturation outside [0, 1] is no result, however small the last
    // change was.
    const bool out_of_bounds =
        accepted && max_iterations >= 1 && SaturationOutOfBounds(PrimaryUnknownLayout(*this, kWhere));
    // Not converged: the iteration limit reached with the error above the
    // tolerance (an error that grew never stagnates), or a saturation out of
    // bounds. A controller that sizes the steps tries the step again smaller;
    // with prescribed steps it is kept and counted.
    const bool nonconverged =
        accepted && ((max_iterations > 1 && !converged && !stabilized) || out_of_bounds);
    // With a limit of 1 a missed tolerance does not make the step nonconverged; only a saturation
    // out of bounds does.
    const bool rejected_nonconverged = nonconverged && tim.SizesSteps();
    if (rejected_nonconverged)
    {
        accepted = false;
        tim.last_iteration_unconverged = true;
    }
    // A failed solve asks the proposal for its strongest reduction.
    if ((accepted || linear_solve_failed || rejected_nonconverged) && tim.pi_control_mode > 0)
        ProposeTimeStep();
    if (max_iterations > 1)
    {
        // A stabilized iteration passes as a result although its error is above 1, unless a
        // saturation is out of bounds. The count takes accepted steps only.
        if (stabilized && !out_of_bounds)
        {
            if (accepted)
                ++stagnation_count;
            std::cout << "\nNon-linear iteration stabilized.";
        }
        else if (!converged && !stabilized && !linear_solve_failed && tim.pi_control_mode < 1)
            std::cout << "\nMax number of non-linear iterations reached.";
    }
    if (nonconverged)
    {
        if (accepted)
            ++nonconverged_count;
        else
            std::cout << "\nThe non-linear iteration of the " << TypeName()
                      << " process did not converge: the step is rejected.";
    }
    // Secondary variables follow the new primary values, so they are not recomputed for a rejected
    // step.
    if (accepted)
        UpdateSecondaryVariables(false);
    return error;
}

// Looks through the variables whose name starts with SATURATION and stops at the first node out of
// bounds, so one message is printed even if many nodes fail.
bool CQVProcess::SaturationOutOfBounds(const PrimaryUnknownLayout& layout) const
{
    const CNumerics& num = *numerics;
    const bool per_variable = ErrorMethodToleranceCount(num.nonlinear_error_method) > 1;
    for (int i = 0; i < layout.variables; ++i)
    {
        const std::string& name = primary_variable_names[static_cast<std::size_t>(i)];
        if (name.rfind("SATURATION", 0) != 0)
            continue;
        // Methods with one tolerance per variable use entry i; the others, and variables past the
        // fixed maximum, use entry 0.
        const double tolerance =
            num.nonlinear_tolerances[static_cast<std::size_t>(per_variable && i < kMaxErrorDofs ? i : 0)];
        const std::vector<double>& values =
            node_values[static_cast<std::size_t>(layout.new_slots[static_cast<std::size_t>(i)])];
        for (long j = 0; j < layout.n; ++j)
        {
            const int node = layout.nodes[j];
            const double s = values[static_cast<std::size_t>(node)];
            // With a tolerance of 0.001 a value of 1.0005 passes and 1.002 is reported. NaN fails
            // both comparisons and so is reported as well.
            if (s >= -tolerance && s <= 1.0 + tolerance)
                continue;
            std::ostringstream text;
            text.precision(12);
            text << "\nThe " << name << " of the " << TypeName() << " process at node " << node
                 << " is " << s << ", outside [0, 1] by more than its tolerance " << tolerance
                 << ".";
            std::cout << text.str();
            return true;
        }
    }
    return false;
}

// Assembles and solves the system once, measures the error and, for Picard, stores the result.
// Afterwards the solution vector holds the previous node values for Picard but the increments for
// Newton, which SolveNonLinear still has to add. A failed or non-finite solve returns through
// RejectFailedSolve before the error and the Picard update.
double CQVProcess::ExecuteIteration()
{
    constexpr const char* kWhere = "CQVProcess::ExecuteIteration";
    CNumerics& num = RequireNumerics(*this, kWhere);
    const PrimaryUnknownLayout layout(*this, kWhere);
    RequireSystemSize(*this, layout, kWhere);
    std::vector<double>& x = eqs->x;

    SetLinearSolverType(eqs, num);
    EQSRecord::Reset(eqs);
    const double relax = RelaxationBase(num);
    if (any_deactivated_subdomains)
        MarkDeactivatedElements();
    mesh->quadratic = false;
    // Linear and Picard passes solve for the values themselves, so the vector starts from the
    // current new level. A Newton pass solves for increments and skips this.
    if (IterationType(num) < 1)
        GatherNewLevels(*this, layout, x.data());

    std::cout << "      Assembling equation system...\n";
    GlobalAssembly();
    std::cout << "      Calling linear solver...\n";
    // The solver may scale b in place: the BNORM test takes the norm now.
    if (num.nonlinear_error_method == ErrorMethod::BNORM)
        rhs_norm = MVecNorm(eqs->b.data(), layout.size());
    // Comes after the norm is taken, so the BNORM test sees the balances as assembled, and before
    // the solve. Select makes this system's matrix the one the row additions work on.
    if (getType() == ProcessType::PS_GLOBAL)
    {
        EQSRecord::Select(eqs);
        AddGasBalancesToWaterBalances(*this, layout);
    }
    linear_solver_iterations = ExecuteLinearSolver();
    // Tests the stored count, not the returned value. ExecuteLinearSolver returns the failure code
    // for a reached iteration limit too, but then the record keeps the real count and the
    // iteration goes on with what the solver left.
    if (eqs->iterations == kLinearSolverFailed)
        return RejectFailedSolve("the linear solver found no solution for the " + TypeName() +
                                 " process");

    if (num.fem_fct > 0)
    {
        const double e = ComputeIterationError(num.nonlinear_error_method, true, false);
        std::cout << "    Relative PCS error: " << e << "\n"
                  << "    Start FCT calculation\n";
        // The second FCT pass builds on the first solution: it is stored as the new level,
        // gathered again after the reset, and the system is assembled and solved once more with
        // fct_pass raised for that assembly alone.
        ScatterNewLevels(*this, layout, x.data());
        EQSRecord::Reset(eqs);
        GatherNewLevels(*this, layout, x.data());
        fct_pass = true;
        GlobalAssembly();
        fct_pass = false;
        ExecuteLinearSolver();
        if (eqs->iterations == kLinearSolverFailed)
            return RejectFailedSolve("the linear solver found no solution for the " + TypeName() +
                                     " process");
    }

    // A solution that is not finite must not reach the node values either.
    if (!AllFinite(x, layout.size()))
        return RejectFailedSolve("the linear solution of the " + TypeName() +
                                 " process is not finite");

    // Has to come before the Picard update below, which overwrites the new levels that are kept
    // here.
    if (time_record != nullptr && time_record->pi_control_mode > 0)
        GatherNewLevels(*this, layout, RequireBuffers(*this, layout, kWhere).iterate.data());

    double error = 0.0;
    if (nonlinear_iteration == 0)
    {
        // The first pass also measures the coupling error. If both methods agree, that one value
        // serves for both; otherwise the second call supplies the non-linear error, which is what
        // the function returns.
        error = ComputeIterationError(num.coupling_error_method, true, true);
        if (num.nonlinear_error_method != num.coupling_error_method)
            error = ComputeIterationError(num.nonlinear_error_method, true, false);
    }
    else
        error = ComputeIterationError(num.nonlinear_error_method, true, false);

    if (num.nonlinear_type_word.find("PICARD") != std::string::npos)
    {
        // An error below 1 already counts as converged, so the solution is then taken unrelaxed.
        // The error has to be known before this loop, because the loop replaces the solution by
        // the old values.
        const bool exchange = error < 1.0 || relax > kUnrelaxed;
        for (int i = 0; i < layout.variables; ++i)
        {
            std::vector<double>& values = node_values[static_cast<std::size_t>(
                layout.new_slots[static_cast<std::size_t>(i)])];
            double* block = x.data() + static_cast<long>(i) * layout.n;
            for (long j = 0; j < layout.n; ++j)
            {
                double& level = values[static_cast<std::size_t>(layout.nodes[j])];
                const double previous = level;
                // With a factor of 0.7, a previous value of 1.0 and a solution of 2.0 the node
                // gets 0.7 * 2.0 + 0.3 * 1.0 = 1.7, and the solution vector takes back 1.0.
                level = exchange ? block[j] : relax * block[j] + (1.0 - relax) * previous;
                block[j] = previous;
            }
        }
    }
    return error;
}

// Marks the step as rejected and as a failed solve; SolveNonLinear then skips the convergence test
// and, under step control, asks for a smaller step. The infinite error cannot pass a tolerance
// test.
double CQVProcess::RejectFailedSolve(const std::string& reason, const char* where)
{
    std::cout << "Error in " << where << " - " << reason << ": the step is rejected\n";
    linear_solve_failed = true;
    accepted = false;
    return std::numeric_limits<double>::infinity();
}

int CQVProcess::ExecuteLinearSolver()
{
    return ExecuteLinearSolver(eqs);
}

// Hands the solver its limits through members of the process and runs it on the given record. The
// raw result goes into the record, while the return value also reports a reached iteration limit
// as a failure.
int CQVProcess::ExecuteLinearSolver(EQSRecord* record)
{
    constexpr const char* kWhere = "CQVProcess::ExecuteLinearSolver";
    const CNumerics& num = RequireNumerics(*this, kWhere);
    if (record == nullptr || record->solver == nullptr)
        trx::FatalError("Error: ", kWhere, ": the ", TypeName(),
                        " process has no equation system with a linear solver\n");
    // The solver call passes only b, x and the dimension, so the matrix must be made current
    // first.
    EQSRecord::Select(record);
    linear_solver_max_iterations = num.ls_max_iterations;
    linear_solver_tolerance = num.ls_error_tolerance;
    linear_solver_precond = num.ls_precond;
    linear_solver_norm = num.ls_error_method;
    // Messages name the mesh's equations, whatever order the system keeps.
    linear_solver_row_name = [this, record](int row)
    { return DescribeEquationRow(record->EquationOfRow(row)); };
    linear_solver_row_number = [record](int row) { return record->EquationOfRow(row); };
    const int result = record->solver(record->b.data(), record->x.data(), record->dimension);
    // The two callbacks capture this record, so they are cleared before it can go out of use.
    linear_solver_row_name = nullptr;
    linear_solver_row_number = nullptr;
    record->iterations = result;
    // A failed solve (-1) has been reported by the solver itself.
    if (result < 0)
        return kLinearSolverFailed;
    // The limit itself no longer counts as success: with a maximum of 500, a result of 499 is
    // returned, and 500 is counted and warned about.
    if (result < linear_solver_max_iterations)
        return result;
    ++solver_limit_count;
    if (!solver_limit_reported)
        std::cout << kSolverLimitMessage;
    solver_limit_reported = true;
    return kLinearSolverFailed;
}

void CQVProcess::PrintIterationReport(bool detailed)
{
    // A process without numerics is reported as linear, which returns before the numerics are read
    // further down.
    const int type = numerics == nullptr ? -1 : IterationType(*numerics);
    const auto print_dofs = [&]
    {
        for (int i = 0; i < primary_variable_count && i < kMaxErrorDofs; ++i)
            std::cout << "         PCS error DOF[" << i << "]: " << iteration_errors[i] << "\n";
    };
    if (type < 0)
    {
        std::cout << "      -->LINEAR solution complete. \n";
        if (detailed)
            print_dofs();
        return;
    }
    std::cout << (type == 0 ? "      -->End of PICARD iteration: "
                            : "      -->End of NEWTON-RAPHSON iteration: ")
              << nonlinear_iteration << "/" << numerics->nonlinear_max_iterations << "\n";
    if (detailed)
    {
        if (iteration_error_count == 1)
            std::cout << "         PCS error: " << iteration_errors[0] << "\n";
        else
            print_dofs();
    }
    std::cout << "         ->Euclidian norm of unknowns: " << unknowns_norm << "\n";
}

// Puts the backed-up values of a transport or Richards process back into its primary variable;
// other process types are left unchanged. A missing backup slot is left to RequireNodeValueSlot.
void CQVProcess::RestorePrimaryVariables()
{
    std::string backup;
    if (getType() == ProcessType::MASS_TRANSPORT)
        backup = "CONC_BACK_" + std::to_string(component_index);
    else if (getType() == ProcessType::RICHARDS_FLOW)
        backup = "STORAGE_P";
    else
        return;
    constexpr const char* kWhere = "CQVProcess::RestorePrimaryVariables";
    const int from = RequireNodeValueSlot(backup, false, kWhere);
    const int old_slot = RequireNodeValueSlot(primary_variable_names[0], false, kWhere);
    const long n = mesh == nullptr ? 0 : mesh->linear_node_count;
    for (long k = 0; k < n; ++k)
    {
        const double value = NodeValueAt(k, from);
        // The new level sits one slot after the old one. Both get the backup, so the rejected
        // solution does not survive as the starting point of the next attempt.
        SetNodeValueAt(k, old_slot, value);
        SetNodeValueAt(k, old_slot + 1, value);
    }
    // Both levels of the primary variable have changed, so the secondary variables are updated in
    // both modes, after the whole node loop.
    UpdateSecondaryVariables(false);
    UpdateSecondaryVariables(true);
}
