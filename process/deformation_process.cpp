// The deformation process: set-up, the step (one linear solve or the damped
// Newton-Raphson iteration on the displacement increment), the bookkeeping of
// increments, totals and the saved solution, and the end of the process.

#include "process/deformation_process.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <utility>

#include "base/fatal_error.h"
#include "base/program_exit.h"
#include "control/numerics.h"
#include "control/time_discretization.h"
#include "fem/deformation_element.h"
#include "fem/element_std.h"
#include "math/eqs_record.h"
#include "math/linear_solvers.h"
#include "mechanics/deformation_globals.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"

namespace process
{
namespace
{
constexpr const char* kBannerRule = "      ================================================";
constexpr const char* kDashedRule = "      ------------------------------------------------";
// The fall of the right-hand-side norm that ends a Newton iteration early.
constexpr double kResidualFall = 0.001;
constexpr const char* kDiverged =
    "\n  Attention: Newton-Raphson step is diverged. Programme halt!\n";
constexpr const char* kStrainNames[] = {"STRAIN_XX", "STRAIN_YY", "STRAIN_ZZ", "STRAIN_XY",
                                        "STRAIN_XZ", "STRAIN_YZ", "STRAIN_PLS"};

// For these codes the equation system carries further unknowns, the pressures, behind the
// displacement blocks. Their increments, updates and error measures are handled differently
// throughout.
bool Monolithic(int code)
{
    return code == 41 || code == 42;
}

bool Jfnk(const CQVProcess& p)
{
    return p.numerics != nullptr &&
           p.numerics->nonlinear_iteration_type == NonlinearIterationType::JFNK;
}

// Strain localisation works in the x-y plane and reads the Drucker-Prager
// coefficients of the solids: a three-dimensional mesh, or a plastic solid
// of another model, ends the run.
void CheckStrongDiscontinuityModel(const CQVProcess& p)
{
    constexpr const char* kKeyword = "\"$NUM_TYPE\" STRONG_DISCONTINUITY";
    if (deformation_dimension == 3)
        trx::FatalError("Error: ", kKeyword, " of the ", p.TypeName(),
                        " process tracks strain localisation in the x-y plane: the mesh is "
                        "three-dimensional\n");
    // Null entries of the registry are passed over, and the first solid with an unsuitable model
    // ends the run.
    for (const CSolidProperties* solid : solid_registry)
    {
        if (solid == nullptr)
            continue;
        const int model = solid->plasticity_model;
        if (model != -1 && model != 1 && model != 10 && model != 11)
            trx::FatalError("Error: ", kKeyword, " of the ", p.TypeName(),
                            " process reads the Drucker-Prager coefficients of the solids, but "
                            "the solid ",
                            solid->Describe(), " has plasticity model ", model,
                            "; use an elastic or a DRUCKER-PRAGER solid\n");
    }
}

// Keeps the console's number format of a report and restores it.
class StreamFormat
{
public:
    explicit StreamFormat(std::ostream& os)
        : os_(os), flags_(os.flags()), precision_(os.precision())
    {
    }
    // Runs at the end of the block that prints the iteration report, so its scientific format with
    // two decimals does not reach later output such as the CPU time.
    ~StreamFormat()
    {
        os_.flags(flags_);
        os_.precision(precision_);
    }
    StreamFormat(const StreamFormat&) = delete;
    StreamFormat& operator=(const StreamFormat&) = delete;

private:
    std::ostream& os_;
    std::ios::fmtflags flags_;
    std::streamsize precision_;
};
}  // namespace

CQVProcessDeformation::~CQVProcessDeformation()
{
    saved_solution.clear();
    delete deformation_element;
    deformation_element = nullptr;
    // Taken by reference, so that the registry's own pointer is nulled after its record is
    // deleted, before the registry is emptied.
    for (CElementGaussStress*& r : gauss_stress_registry)
    {
        delete r;
        r = nullptr;
    }
    gauss_stress_registry.clear();
}

// Writes for stress_restart_mode 1 and 3, which SetUp derives from reload_mode 3 and 1. With
// reload_mode 2, or any other value, nothing is written.
void CQVProcessDeformation::WriteRestartFiles()
{
    if (gauss_stress_registry.empty() || (stress_restart_mode != 1 && stress_restart_mode != 3))
        return;
    WriteGaussPointStress();
    if (type_code == 41)
        WritePrimaryValueFile();
}

void CQVProcessDeformation::SetUp()
{
    constexpr const char* kWhere = "CQVProcessDeformation::SetUp";
    // The two numberings are not the same: 1 becomes 3, 3 becomes 1, 2 stays 2 and everything else
    // becomes 0.
    switch (reload_mode)
    {
        case 1:
            stress_restart_mode = 3;
            break;
        case 2:
            stress_restart_mode = 2;
            break;
        case 3:
            stress_restart_mode = 1;
            break;
        default:
            stress_restart_mode = 0;
            break;
    }
    if (strong_discontinuity)
        CheckStrongDiscontinuityModel(*this);
    if (numerics == nullptr)
        trx::FatalError("Error: ", kWhere, ": the ", TypeName(), " process has no NUM data\n");
    if (Jfnk(*this))
        trx::FatalError("Error: ", kWhere, ": the non-linear iteration type JFNK of the ",
                        TypeName(),
                        " process (\"$NON_LINEAR_ITERATIONS\" of its numerics) has no equation "
                        "system of its own; use PICARD or NEWTON\n");

    // Each unknown takes two neighbouring slots, the old level and right behind it the new one.
    // Only the new one is kept: a name found at slot 4 is stored as 5, and the rest of the class
    // reaches the old level as 5 - 1. During a step the old displacement slots hold the increment
    // and the new ones the total.
    for (int k = 0; k < primary_variable_count; ++k)
        new_level_slots_.push_back(RequireNodeValueSlot(primary_variable_names[k], false, kWhere) +
                                   1);
    static constexpr const char* kDisplacementNames[3] = {"DISPLACEMENT_X1", "DISPLACEMENT_Y1",
                                                          "DISPLACEMENT_Z1"};
    for (int k = 0; k < deformation_dimension && k < 3; ++k)
        displacement_slots_.push_back(RequireNodeValueSlot(kDisplacementNames[k], true, kWhere));
    // A strain without a slot is left out, so saved_strains_ follows the order of strain_slots_
    // and not that of the names.
    for (const char* name : kStrainNames)
    {
        const int slot = FindNodeValueSlot(name, false);
        if (slot >= 0)
            strain_slots_.push_back(slot);
    }
    // Every node knows its elements, the quadratic nodes too.
    mesh->ConnectNodesToElements(true);

    // The sign carries the axial symmetry: an axisymmetric mesh passes its coordinate system as a
    // negative code.
    const int code = mesh->axisymmetric ? -mesh->coordinate_system : mesh->coordinate_system;
    deformation_element = new FiniteElement::CFiniteElementVec(this, code, 2);
    // The element gets a pointer to the member, not a copy, so it sees whatever SaveSolution
    // stores later.
    deformation_element->saved_solution = &saved_solution;
    if (Monolithic(type_code))
    {
        EnsureElementObject();
        element_object->saved_solution = &saved_solution;
    }
    plasticity_tolerance = numerics->plasticity_tolerance;
    deformation_tolerance = numerics->nonlinear_tolerances[0];
    for (CSolidProperties* solid : solid_registry)
        if (solid != nullptr)
            solid->AnisotropicElasticityMatrix(deformation_dimension);
    if (solid_registry.empty())
        trx::FatalError("***ERROR: MSP data not found!\n");

    CreateGaussPointStress();
    InitStressStrainVariables();
    // Only 2 and 1 have an effect here: 2 stores the initial pressures, 1 applies the pore
    // pressure to the stress.
    if (neglect_initial_head_effect == 2)
        StoreInitialPressures();
    else if (neglect_initial_head_effect == 1)
        ApplyPorePressureToStress();
    if (deformation_element->dynamic)
        CalcBC_or_SecondaryVariable_Dynamics(false);
}

// Runs one call of the step. A linear process assembles and solves once; otherwise each load step
// iterates, adding the damped solutions to the increments in the old slots. At the end of a load
// step the increments are added to the totals in the new slots. Calls with first_run_of_step false
// repeat the step and are measured against the norms of its first run.
double CQVProcessDeformation::SolveTimeStep(int loop_process_number)
{
    std::cout << "\n"
              << kBannerRule << "\n"
              << "    ->Process " << loop_process_number << ": " << TypeName() << "\n"
              << kBannerRule << "\n";
    int max_iterations = numerics->nonlinear_max_iterations;
    const std::clock_t start = std::clock();
    mesh->quadratic = true;
    if (any_deactivated_subdomains || deactivated_subdomain_count > 0 ||
        numerics_type.find("EXCAVATION") != std::string::npos)
        MarkDeactivatedElements();
    if (excavation_material_group >= 0)
        MarkExcavatedElements();

    ++step_call_count;
    linear_solve_failed = false;
    load_factor = 1.0;
    const bool dynamic = deformation_element->dynamic;
    // With a coupling mode up to 100 and no dynamics there is nothing to iterate: one solve is
    // enough, and convergence is taken as given from the start.
    const bool linear = deformation_coupling_mode <= 100 && !dynamic;
    if (linear)
        max_iterations = 1;
    EQSRecord::Reset(eqs);
    // The first run keeps the totals, strains and stress records of the step start, which
    // RestoreLastStep and RestoreStepStart later go back to.
    if (first_run_of_step)
    {
        SaveSolution(0);
        for (CElementGaussStress* record : gauss_stress_registry)
            record->KeepStepStart();
        step_start_kept_ = true;
        // The counter has already been raised for this call, so one is taken off to get its value
        // before the step.
        step_start_calls_ = step_call_count - 1;
        step_start_value_ = last_step_value;
    }
    // A repeated run with a flow process starts again from the kept state; otherwise its increment
    // would be added on top of that of the run before.
    if (has_flow_process && !Monolithic(type_code))
        RestoreLastStep();

    const double tolerance = deformation_tolerance;
    double error = 0.0;
    double increment_error = 0.0;
    bool converged = linear;
    accepted = true;
    load_step_count = 1;
    for (int load_step = 1; load_step <= load_step_count; ++load_step)
    {
        // Between steps the old slots hold the saved solution, put there by
        // ExchangeSavedSolution(0) below, so they must be emptied before they can collect
        // increments. From the second load step on, this also drops the increment already added to
        // the totals.
        ZeroIncrements(false);
        // Large enough that the first iteration of a load step is not damped in practice.
        double previous_error = 1e8;
        if (!linear)
            std::cout << "      Starting loading step " << load_step << "/" << load_step_count
                      << ".  Load factor: " << load_factor << "\n"
                      << kDashedRule << "\n";
        newton_step = 0;
        while (newton_step < max_iterations)
        {
            ++newton_step;
            EQSRecord::Reset(eqs);
            std::cout << "      Assembling equation system...\n";
            GlobalAssembly();
            // The guess must come after the assembly and before the solver, which starts from it.
            if (type_code != 41)
                InitialGuessFromLastStep();
            // The norm of the assembled right-hand side: a solver may scale b.
            const double r = linear ? 0.0 : VectorNorm(false);
            std::cout << "      Calling linear solver...\n";
            ExecuteLinearSolver();
            // A single NaN or infinite entry makes the whole norm non-finite, so this one test
            // also catches a solver that reports success with a useless solution.
            if (eqs->iterations == kLinearSolverFailed || !std::isfinite(VectorNorm(true)))
            {
                RestoreSavedSolution();
                ZeroIncrements(false);
                ExchangeSavedSolution(0);
                return RejectFailedSolve(
                    "the linear solver found no solution for the " + TypeName() + " process",
                    "CQVProcessDeformation::SolveTimeStep");
            }
            // The increments were zeroed above, so the solution is added in full, and the break
            // passes over all the error measures.
            if (linear)
            {
                UpdateDisplacements(1.0, 0);
                break;
            }
            const double u = VectorNorm(true);
            // The reference norms come from the first iteration of the first run, so repeated runs
            // do not reset their own scale. first_unknowns_norm is set in the first call of all
            // and stays the scale for later steps.
            if (newton_step == 1 && first_run_of_step)
            {
                initial_rhs_norm = r;
                initial_unknowns_norm = u;
                if (step_call_count == 1)
                    first_unknowns_norm = u;
            }
            // The error ends as the smaller of a residual measure and the relative increment, so
            // it is enough that one of them is small. In the first iteration of a first run both
            // ratios are 1. Later, with r = 5 against 100 and u = 0.001 against 2, they are 0.05
            // and 0.0005, and 0.0005 counts.
            error = r / initial_rhs_norm;
            increment_error = u / initial_unknowns_norm;
            if (r < tolerance && r < error)
                error = r;
            // Measured against the very first solution as well, so a step that hardly moves the
            // body can converge although its own reference norm is tiny.
            if (u / first_unknowns_norm <= tolerance)
                error = u / first_unknowns_norm;
            if (error > increment_error)
                error = increment_error;
            // Damped after an iteration whose error grew, full again after
            // one whose error fell: a damping that stays once engaged would
            // keep a consistent tangent from converging quadratically.
            const double damping = error > previous_error ? 0.5 : 1.0;
            // Must follow the choice of the damping, or the error would be compared with itself.
            previous_error = error;

            iteration_error_count = 1;
            // The first iteration reports the norm of its solution, the later ones the combined
            // error. The entries of iteration_errors are divided by the tolerance, so a value up
            // to 1 meets it.
            if (newton_step == 1)
            {
                iteration_absolute_errors[0] = u;
                iteration_errors[0] = u / tolerance;
                // Against the coupling tolerance, as every process's coupling
                // error: the Newton tolerance would fail the coupling test of
                // every step of a process that runs alone.
                coupling_error = u / numerics->coupling_tolerances[0];
                coupling_error_count = 1;
            }
            else
            {
                iteration_absolute_errors[0] = error;
                iteration_errors[0] = error / tolerance;
            }
            {
                const StreamFormat keep(std::cout);
                std::cout << "      -->End of Newton-Raphson iteration: " << newton_step << "/"
                          << max_iterations << "\n"
                          << std::scientific << std::setprecision(2) << "         NR-Error"
                          << "  "
                          << "RHS Norm 0"
                          << "  "
                          << "RHS Norm  "
                          << "  "
                          << "Unknowns Norm"
                          << "  "
                          << "Damping"
                          << "\n"
                          << "         " << error << "  " << initial_rhs_norm << "  " << r << "   "
                          << u << "   "
                          << "   " << damping << "\n"
                          << kDashedRule << "\n";
            }
            // As the smaller measure counts, the residual and the increment must both have grown
            // beyond a hundredfold: ratios of 250 and 200 give an error of 200 and end the
            // program. The first iteration is exempt.
            if (error > 100.0 && newton_step > 1)
            {
                std::cout << kDiverged;
                trx::ExitProgram(1);
            }
            // The fall of the residual by 1e3 stops the iteration only where
            // it is a tighter bound than the tolerance the model sets.
            if (initial_rhs_norm < 10.0 * tolerance ||
                (kResidualFall < tolerance && kResidualFall * initial_rhs_norm > r))
            {
                converged = true;
                break;
            }
            if (error <= tolerance)
            {
                // After a first iteration the increments are still zero, so its solution has to be
                // added. In later iterations the last solution is within the tolerance and is left
                // out.
                if (newton_step == 1)
                    UpdateDisplacements(damping, 0);
                converged = true;
                break;
            }
            UpdateDisplacements(damping, 0);
        }
        // The stresses are updated before the totals take in the increment of this load step.
        UpdateGaussPointStress();
        if (dynamic)
            CalcBC_or_SecondaryVariable_Dynamics(false);
        // Mode 1 adds the finished increments to the totals; the damping of 1.0 plays no part in
        // it.
        UpdateDisplacements(1.0, 1);
    }

    newton_not_converged_ = !converged;
    // A linear step leaves the flag of the time record as it is.
    if (time_record != nullptr && !linear)
        time_record->last_iteration_unconverged = !converged;
    if (converged)
        std::cout << "      Deformation process converged.\n";
    else
    {
        // A step that does not converge is counted and kept; the run goes on with its last
        // iterate.
        ++nonconverged_count;
        std::cout << "      Deformation process did not converge in " << max_iterations
                  << " Newton-Raphson iterations.\n";
    }

    double norm = 0.0;
    if (!Monolithic(type_code))
    {
        const long nodes = mesh->all_node_count;
        for (long j = 0; j < nodes; ++j)
            for (const int slot : displacement_slots_)
            {
                const double v = NodeValueAt(j, slot);
                norm += v * v;
            }
        norm = std::sqrt(norm);
    }
    // Comes after the last stress update, and also runs for a step that did not converge.
    if (strong_discontinuity)
        UpdateLocalizedElements();
    std::cout << "      CPU time elapsed in deformation: "
              << static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC << "s\n"
              << kDashedRule << "\n";
    // From here on the old slots stop being increments and hold the solution saved at the step
    // start, if one is kept.
    ExchangeSavedSolution(0);

    double value = 0.0;
    if (Monolithic(type_code))
    {
        last_step_value = 0.0;
        // A monolithic process reports the relative increment of its last iteration, or 0 when it
        // is linear.
        value = linear ? 0.0 : increment_error;
    }
    else if (first_run_of_step)
    {
        value = std::fabs(norm - last_step_value) / last_step_value;
        last_step_value = value;
    }
    else
    {
        last_step_value = norm;
        value = norm;
    }
    return value;
}

// Euclidean norm of the solution or the right-hand side, taken block by block: a block that starts
// at dof_shift 100 and has 50 nodes adds entries 100 to 149. In a dynamic run only the
// displacement blocks count.
double CQVProcessDeformation::VectorNorm(bool of_solution) const
{
    const std::vector<double>& v = of_solution ? eqs->x : eqs->b;
    const int blocks =
        deformation_element->dynamic ? deformation_dimension : primary_variable_count;
    double sum = 0.0;
    for (int k = 0; k < blocks; ++k)
    {
        const long begin = dof_shift[k];
        const long end = begin + primary_node_counts[static_cast<std::size_t>(k)];
        for (long j = begin; j < end; ++j)
            sum += v[static_cast<std::size_t>(j)] * v[static_cast<std::size_t>(j)];
    }
    return std::sqrt(sum);
}

// Mode 0 adds the damped solution, mode 1 adds the old slots to the new ones. The solution vector
// itself is only read.
void CQVProcessDeformation::UpdateDisplacements(double damping, int mode)
{
    const std::vector<double>& x = eqs->x;
    const bool dynamic = deformation_element->dynamic;
    const auto update = [&](int k, bool into_new_level)
    {
        const int new_slot = new_level_slots_[static_cast<std::size_t>(k)];
        double* old_values = NodeValueArray(new_slot - 1);
        double* new_values = NodeValueArray(new_slot);
        const long block = dof_shift[k];
        const int count = primary_node_counts[static_cast<std::size_t>(k)];
        // The old values are left in place, so they must be zeroed before the next load step, or
        // they would be added twice.
        if (mode == 1)
        {
            for (int j = 0; j < count; ++j)
                new_values[j] += old_values[j];
            return;
        }
        double* target = into_new_level ? new_values : old_values;
        for (int j = 0; j < count; ++j)
            target[j] += damping * x[static_cast<std::size_t>(block + j)];
    };
    // In the dynamic case all unknowns, the pressures too, are treated as increments and added to
    // the new level in mode 1.
    if (type_code == 41 && dynamic)
    {
        for (int k = 0; k < primary_variable_count; ++k)
            update(k, false);
        return;
    }
    for (int k = 0; k < deformation_dimension; ++k)
        update(k, false);
    // Pressures go straight into the new level, not through increments. The test for mode 0 is
    // needed because in mode 1 the old pressures would be added to the new ones.
    if (Monolithic(type_code) && mode == 0)
        for (int k = deformation_dimension; k < primary_variable_count; ++k)
            update(k, true);
}

// Clears the old slots that collect increments in the coming iterations; which ones these are must
// agree with UpdateDisplacements.
void CQVProcessDeformation::ZeroIncrements(bool totals_too)
{
    const auto clear = [&](int slot, int count)
    {
        double* values = NodeValueArray(slot);
        std::fill(values, values + count, 0.0);
    };
    const auto count_of = [&](int k) { return primary_node_counts[static_cast<std::size_t>(k)]; };
    const auto new_slot = [&](int k) { return new_level_slots_[static_cast<std::size_t>(k)]; };
    if (type_code == 41 && !deformation_element->dynamic)
    {
        const auto type = numerics->nonlinear_iteration_type;
        // UpdateDisplacements adds the solved pressures to the new slots, so this decides what
        // they are added to: zero for Picard or when no type is given, the present pressures for
        // the other types.
        const bool picard =
            type == NonlinearIterationType::PICARD || type == NonlinearIterationType::NOT_GIVEN;
        for (int k = 0; k < primary_variable_count; ++k)
        {
            if (k < deformation_dimension)
                clear(new_slot(k) - 1, count_of(k));
            else if (picard)
                clear(new_slot(k), count_of(k));
        }
    }
    else
    {
        // For code 42 the old pressures are no increments and must survive, so only the
        // displacement blocks are cleared.
        const int n = type_code == 42 ? deformation_dimension : primary_variable_count;
        for (int k = 0; k < n; ++k)
            clear(new_slot(k) - 1, count_of(k));
    }
    if (totals_too)
        for (int k = 0; k < deformation_dimension; ++k)
            clear(new_slot(k), count_of(k));
}

// Copies one level of the unknowns into saved_solution, laid out by dof_shift like the equation
// system: shift 0 takes the new level, shift 1 the old one. If saved_solution is empty, nothing is
// kept, the strains included.
void CQVProcessDeformation::SaveSolution(int level_shift)
{
    if (saved_solution.empty())
        return;
    for (int k = 0; k < primary_variable_count; ++k)
    {
        const double* values =
            NodeValueArray(new_level_slots_[static_cast<std::size_t>(k)] - level_shift);
        const long block = dof_shift[k];
        for (int j = 0; j < primary_node_counts[static_cast<std::size_t>(k)]; ++j)
            saved_solution[static_cast<std::size_t>(block + j)] = values[j];
    }
    saved_strains_.resize(strain_slots_.size());
    // Copies the whole node array of each strain slot found in SetUp, not just a reference to it.
    for (std::size_t c = 0; c < strain_slots_.size(); ++c)
        saved_strains_[c] = node_values[static_cast<std::size_t>(strain_slots_[c])];
}

// Writes to the new level whichever level was saved. The strains are not touched; callers that
// need them copy them back themselves.
void CQVProcessDeformation::RestoreSavedSolution()
{
    if (saved_solution.empty())
        return;
    for (int k = 0; k < primary_variable_count; ++k)
    {
        double* values = NodeValueArray(new_level_slots_[static_cast<std::size_t>(k)]);
        const long block = dof_shift[k];
        for (int j = 0; j < primary_node_counts[static_cast<std::size_t>(k)]; ++j)
            values[j] = saved_solution[static_cast<std::size_t>(block + j)];
    }
}

// Prepares a repeated run within the step. The stress records go back for marked elements only,
// and do so even when no solution is saved; the totals and strains need the saved solution.
void CQVProcessDeformation::RestoreLastStep()
{
    // The kept stress of the step start, and with it the internal
    // variables, which a coupling iteration would otherwise grow again.
    for (std::size_t i = 0; i < mesh->elements.size(); ++i)
        if (mesh->elements[i]->marked)
        {
            gauss_stress_registry[i]->SwapStress(true);
            gauss_stress_registry[i]->RestoreStepStart();
        }
    if (saved_solution.empty())
        return;
    RestoreSavedSolution();
    // Runs over the saved strains, not the slots, so before the first SaveSolution it does
    // nothing.
    for (std::size_t c = 0; c < saved_strains_.size(); ++c)
        node_values[static_cast<std::size_t>(strain_slots_[c])] = saved_strains_[c];
}

// Takes back the whole step, in contrast to RestoreLastStep: all stress records, both levels of
// the unknowns, the strains and the counters.
void CQVProcessDeformation::RestoreStepStart()
{
    // There is nothing to take back before the first run of a step has kept its start, or once
    // that start has been used.
    if (first_run_of_step || !step_start_kept_)
        return;
    for (CElementGaussStress* record : gauss_stress_registry)
        record->RestoreStepStart();
    RestoreSavedSolution();
    ExchangeSavedSolution(0);
    for (std::size_t c = 0; c < saved_strains_.size(); ++c)
        node_values[static_cast<std::size_t>(strain_slots_[c])] = saved_strains_[c];
    // With the counter back at its old value the repeated step looks like the first attempt: after
    // a failed very first step it falls from 1 to 0, and the next call sets first_unknowns_norm
    // again.
    step_call_count = step_start_calls_;
    last_step_value = step_start_value_;
    // A second call in a row then does nothing until a new first run keeps its start.
    step_start_kept_ = false;
}

// Starts the solver from the increments reached so far for the displacements and from zero for the
// other unknowns. In the first iteration of a load step the increments are zero too.
void CQVProcessDeformation::InitialGuessFromLastStep()
{
    std::vector<double>& x = eqs->x;
    for (int k = 0; k < primary_variable_count; ++k)
    {
        const long block = dof_shift[k];
        const int count = primary_node_counts[static_cast<std::size_t>(k)];
        const double* increments =
            k < deformation_dimension
                ? NodeValueArray(new_level_slots_[static_cast<std::size_t>(k)] - 1)
                : nullptr;
        for (int j = 0; j < count; ++j)
            x[static_cast<std::size_t>(block + j)] = increments != nullptr ? increments[j] : 0.0;
    }
}

// Mode 0 copies the saved solution into the old level and leaves it saved. Modes 1 and 2 swap the
// two, so a second call with the same mode brings both back. Other modes do nothing.
void CQVProcessDeformation::ExchangeSavedSolution(int mode)
{
    if (saved_solution.empty() || mode < 0 || mode > 2)
        return;
    // For coupling modes divisible by 11, such as 11 or 110, a swap leaves the displacements alone
    // and begins with the pressures. Mode 0 covers all unknowns in every case.
    const bool from_pressures = deformation_coupling_mode % 11 == 0 && mode > 0;
    const int first = from_pressures ? deformation_dimension : 0;
    for (int k = first; k < primary_variable_count; ++k)
    {
        double* old_values = NodeValueArray(new_level_slots_[static_cast<std::size_t>(k)] - 1);
        const long block = dof_shift[k];
        for (int j = 0; j < primary_node_counts[static_cast<std::size_t>(k)]; ++j)
        {
            double& saved = saved_solution[static_cast<std::size_t>(block + j)];
            if (mode == 0)
                old_values[j] = saved;
            else
                std::swap(saved, old_values[j]);
        }
    }
}
}  // namespace process
