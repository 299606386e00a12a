#pragma once
// process::CQVProcessDeformation: the process of the solid skeleton
// (displacements, strains, stresses) of the four deformation types.
//
// Lifecycle: the .pcs reader replaces a process read with a deformation type
// by one of these (CQVProcess::ReplaceByDeformationProcess), which then
// carries every read setting; process_registry owns it and deletes it
// through the virtual destructor of CQVProcess.

#include <string>
#include <vector>

#include "process/process.h"

class CSubDomain;
namespace FiniteElement
{
class CFiniteElementVec;
}

namespace process
{
class CQVProcessDeformation : public CQVProcess
{
public:
    // The CQVProcess defaults and the own members below.
    CQVProcessDeformation() = default;
    // Frees the saved solution, the element and the Gauss-point stress
    // records.
    ~CQVProcessDeformation() override;

    // ---- Set-up and the step (process/deformation_process.cpp) ----------
    // One-time set-up at the end of CQVProcess::Create: the element objects,
    // the tolerances, the solids' elasticity, the Gauss-point stresses with
    // their initial state and the initial pore pressure. Without solids
    // "***ERROR: MSP data not found!" ends the run (exit code 1); so do the
    // non-linear iteration type JFNK, which has no equation system here,
    // and "$NUM_TYPE" STRONG_DISCONTINUITY on a three-dimensional mesh or
    // with a plastic solid that is not of the Drucker-Prager family (the
    // localisation works in the x-y plane and reads the Drucker-Prager
    // coefficients).
    void SetUp();
    // One step or coupling iteration: the banner with `loop_process_number`,
    // one linear solve or the damped Newton-Raphson iteration, the stress
    // update, the folding of the increments into the totals. A failed linear
    // solve rejects the step (the node values keep those of the step start,
    // `accepted` is cleared); a Newton iteration that reaches its limit is
    // reported and counted as not converged. Returns the step value (the
    // relative change of the displacement norm in the first coupling
    // iteration, the norm itself later; the last increment error for the
    // monolithic codes).
    double SolveTimeStep(int loop_process_number);
    // The equation system of one iteration: every element, the monolithic
    // flow part, source terms and Dirichlet values (by sub-domain when there
    // are sub-domains).
    void GlobalAssembly() override;
    // Every active element into the process's system.
    void AssembleElements() override;
    // The active elements of one sub-domain into its own system.
    void AssembleDomain(CSubDomain* domain);
    // Every active element in stress-update mode.
    void UpdateGaussPointStress();
    // Euclidean norm over the displacement blocks (every primary block for a
    // static process) of b, or of x with `of_solution`.
    double VectorNorm(bool of_solution) const;
    // mode 0: the increments gain damping x (the pressures of the monolithic
    // codes their new level); mode 1: the totals gain the increments.
    void UpdateDisplacements(double damping, int mode);
    // The increments := 0 (and the totals with `totals_too`).
    void ZeroIncrements(bool totals_too);
    // saved_solution := every primary variable at its new level minus
    // `level_shift`.
    void SaveSolution(int level_shift);
    // Stresses, the internal variables of the solid models and new levels
    // (and the node strains) back to the values of the step start.
    void RestoreLastStep();
    // After a rejected step: the node values (totals, increments, the
    // pressures of the monolithic codes, the node strains) and every
    // Gauss-point record back to the start of the step, so that the redone
    // step starts where the rejected one did. Nothing when the process did
    // not run in the rejected attempt (its first-run flag is still set).
    void RestoreStepStart();
    // x := the increments of the displacements, 0 for the other unknowns.
    void InitialGuessFromLastStep();
    // mode 0: old levels := saved_solution; 1 and 2: the two exchanged; from
    // the pressure variables on for the monolithic solution codes 11 and 110
    // with mode > 0, else from the first variable.
    void ExchangeSavedSolution(int mode);

    // ---- Initial stress, pore pressure, excavation ---------------------------
    // (process/deformation_initial_state.cpp, deformation_excavation.cpp)
    // The records' initial stresses from stress initial conditions, solid
    // parameters or <base>.sts; the node strains := 0. A stress component
    // the problem dimension lacks is ignored with a warning naming the
    // condition.
    void InitStressStrainVariables();
    // PRESSURE1_Ini (and PRESSURE2_Ini) of the flow process := its pressures.
    void StoreInitialPressures();
    // sigma0 of every active element loses the Biot-scaled mean effective
    // pore pressure of the element in its normal components.
    void ApplyPorePressureToStress();
    // The excavation start-up ("$NUM_TYPE" beginning with "EXCAVATION"): the
    // gravity step that establishes the initial stress (unless stresses come
    // from initial conditions or <base>.sts), then the release forces of the
    // excavated material groups as source terms; displacements := 0 and
    // sigma0 := sigma afterwards.
    void RunExcavation();
    // The release forces of the EXCAVATION source terms' material groups as
    // node source terms; their elements are switched off. Groups without an
    // element end the run.
    void ExcavateElements();
    // End of a step: elements of excavated groups and of the excavation front
    // are switched off with their stresses, sigma0 := sigma.
    void UpdateExcavatedElements();
    // End of a step ("$UPDATE_INI_STATE" 1): sigma0 := sigma and the initial
    // pore pressures anew.
    void ResetStressAndInitialPressures();

    // ---- Dynamics and extrapolation -------------------------------------------
    // (process/deformation_dynamics.cpp, deformation_extrapolation.cpp)
    // Dirichlet conditions of displacement, velocity and PRESSURE1 of a
    // dynamic process: into the equations (`into_equations`: the increments
    // are fixed) or into the node values, with the Newmark update of
    // displacements, velocities and pressure. A condition on another
    // variable ends the run.
    void CalcBC_or_SecondaryVariable_Dynamics(bool into_equations);
    // The node stresses, STRAIN_PLS, principal stresses and their directions
    // from every record.
    void ExtrapolateStressStrain();

    // At the end of the run: <base>.sts when the restart mode is 1 or 3, and
    // for code 41 the primary values. A file that cannot be written ends the
    // run (exit code 1).
    void WriteRestartFiles();

    // ---- Gauss-point stress records (process/deformation_stress_records.cpp)
    // Appends one CElementGaussStress per mesh element, in element order, to
    // gauss_stress_registry: the numerics record's Gauss points per axis,
    // the working stress for internal code 4 with a flow process, the
    // optional arrays of the solid of the element's material group. Unless
    // the non-linear iteration is JFNK, saved_solution becomes that many
    // zeros: code 4 all nodes x primary variables, code 41 (primary
    // variables - 1) x all nodes + linear nodes, code 42 (primary variables
    // - 2) x all nodes + 2 x linear nodes. Without solids "No .msp file.   "
    // ends the run (exit code 1); so does an element whose material group
    // has no solid.
    void CreateGaussPointStress();
    // Keeps the stress of the step for every active element
    // (CElementGaussStress::SwapStress(false)).
    void StoreGaussPointStress();
    // sigma0 := 0 (zero) or the current stress, for every active element.
    void ResetGaussPointStress(bool zero);
    // Replaces <base>.sts: the record count (int32), then per written
    // element its number (int32) and its record (CElementGaussStress::Write)
    // with sigma0 := the kept stress. Written are the active elements, or
    // every element when the process has time-controlled excavation. A file
    // that cannot be opened or written ends the run naming the file and the
    // reason (exit code 1): trx::ProgramExit is thrown, so a destructor that
    // writes the file must let exceptions pass (noexcept(false)).
    void WriteGaussPointStress();
    // Reads <base>.sts into the records made at set-up, which give the
    // fields and sizes of each record; then sigma0 := the current stress,
    // and the working stress too where there is one. Before any value
    // enters a record the whole file is checked: it opens, its count lies
    // between 0 and the element count, every element number lies in the
    // mesh, and it holds exactly the bytes of the records it names; a bad
    // file ends the run naming the file and the value (exit code 1).
    void ReadGaussPointStress();
    // <base>.sts: model_base_name followed by ".sts".
    static std::string StressRestartFileName();

    // ---- Strong discontinuities (process/deformation_localization.cpp) ------
    // After a step ("$NUM_TYPE" STRONG_DISCONTINUITY): the localisation test
    // of every active element (CFiniteElementVec::CheckLocalization); in the
    // first step in which elements localise they are the seeding
    // candidates, in mesh order; once seeded, the tips are propagated in
    // every step. The elements newly crossed are reported on standard
    // output.
    void UpdateLocalizedElements();
    // Seeds a discontinuity at each localised candidate (in order) that has
    // exactly one face on another material group: its entry point is that
    // face's midpoint, its normal the candidate angle more nearly parallel
    // to the face; the exit comes from DiscontinuityCrossingFace, and a tip
    // is left at the exit face. A candidate with no such face, or more than
    // one, loses its angles and its mark. Afterwards discontinuity_seeded is
    // set, whether a seed was made or not.
    void SeedDiscontinuities(const std::vector<long>& candidates);
    // Moves tip `tip` into the localised neighbour across its exit face (of
    // the same material group, not crossed before), which continues with the
    // candidate normal nearer to the one it comes from: the new element, or
    // -1 where the tip stops.
    long CheckDiscontinuityCrossing(std::size_t tip);
    // Every tip as far as it goes, the elements reached appended to
    // discontinuity_elements; then every localised active element that no
    // discontinuity reached loses its angles and its mark.
    void PropagateDiscontinuities();

    // A tip: the element that holds it and the face it leaves through.
    struct DiscontinuityTip
    {
        long element = -1;
        int exit_face = -1;
    };
    bool discontinuity_seeded = false;
    std::vector<DiscontinuityTip> discontinuity_tips;
    // The elements crossed by a discontinuity, in the order reached.
    std::vector<long> discontinuity_elements;

    // The one element object of the process (owned; made at set-up).
    FiniteElement::CFiniteElementVec* deformation_element = nullptr;
    // One block per primary variable, each as long as the variable's node
    // count; empty until set-up.
    std::vector<double> saved_solution;
    // Calls of the time step so far.
    int step_call_count = 0;
    // Norms of the first Newton iteration (of the current step, of the run).
    double initial_rhs_norm = 0.0;
    double first_unknowns_norm = 0.0;
    double initial_unknowns_norm = 0.0;
    // Stress restart file <base>.sts: 1 read and write, 2 read, 3 write.
    int stress_restart_mode = 0;
    // Value returned by the previous time step.
    double last_step_value = 1e10;

private:
    // Every active element of the whole mesh through AssembleElement(mode):
    // 0 assembly, 1 stress update.
    void RunActiveElements(int mode);

    // The new-level slot of every primary variable, and the total
    // displacements by component (set-up).
    std::vector<int> new_level_slots_;
    std::vector<int> displacement_slots_;
    // The node strains of the step start (restored with the step).
    std::vector<std::vector<double>> saved_strains_;
    // The records and the counters of the step start are kept (by the first
    // call of the step).
    bool step_start_kept_ = false;
    int step_start_calls_ = 0;
    double step_start_value_ = 0.0;
    // The new levels of every primary variable := saved_solution.
    void RestoreSavedSolution();
    // Slots of the strain components and STRAIN_PLS (set-up).
    std::vector<int> strain_slots_;
    // The Newton iteration of the last step ended at its limit.
    bool newton_not_converged_ = false;
};
}  // namespace process
