#pragma once
// CSimulation: the run driver. Exactly one exists per run; main makes it,
// runs its time loop and deletes it, and every process keeps a pointer back
// to it.
//
// Lifecycle:
//   constructor    ReadModelInput (driver/model_input.h), sub-domains, media
//                  checks, CreateProcesses, BuildProcessStepTable, the
//                  kinetics and chemistry set-up, the overall coupling limits
//                  of "<base>.num" and the time frame of the time records
//   RunTimeLoop    step sizes, RunCouplingLoop per attempted step, accept
//                  (FinishTimeStep, output) or reject (time and solutions
//                  taken back), the step report at the end
//   destructor     the model torn down (main prints the summary of what the
//                  run reported, RunSummary, and the termination line)
//
// A set-up that cannot go on (more material groups than media, no
// process) ends the run with its message and exit code 1; the model torn
// down on the way out.
//
// The process step table: fifteen slots, each with a step function of this
// class that runs its kind of process (the slots and types are listed in
// driver/process_step_table.cpp). The step functions return a double that
// no caller uses; a process's success travels through its accepted flag.
//
// Every call into the readers, processes and outputs goes through the
// SimulationServices given at construction (driver/simulation_services.h).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/simulation_services.h"
#include "process/solution_buffers.h"

class CQVProcess;
namespace GEOLIB
{
class GEOObjects;
}

class CSimulation
{
public:
    // A step function of the process step table.
    using StepFunction = double (CSimulation::*)();

    static constexpr int kSlotCount = 15;
    // The deformation slot and the slots of the two-phase and multiphase
    // flows, which the set-up and the step bookkeeping look at.
    static constexpr int kTwoPhaseSlot = 3;
    static constexpr int kMultiPhaseSlot = 4;
    static constexpr int kDeformationSlot = 12;
    // The step limit that means "no limit".
    static constexpr std::uint32_t kNoStepLimit = 4294967294u;
    // A rejected step redone with the same size this many times in a row
    // ends the run.
    static constexpr int kMaxRepeatedRejections = 10;

    // Reads and sets up the model of `base_name` with the real services.
    explicit CSimulation(const std::string& base_name);
    // The same with the given services (tests).
    CSimulation(const std::string& base_name, std::unique_ptr<SimulationServices> services);
    ~CSimulation();
    CSimulation(const CSimulation&) = delete;
    CSimulation& operator=(const CSimulation&) = delete;

    // ---- Set-up (driver/simulation.cpp) --------------------------------
    // Configures and creates every process, gives the media their process,
    // sets the element flags and binds the outputs to the processes.
    void CreateProcesses();
    // True once the constructor ran every step of the set-up.
    bool SetUpComplete() const { return set_up_complete_; }

    // ---- Process step table and coupling loop --------------------------
    // Fills the slots, partners, active slots and the process lists
    // (driver/process_step_table.cpp).
    void BuildProcessStepTable();
    // Computes one time step; true when the coupling converged
    // (driver/coupling_loop.cpp).
    bool RunCouplingLoop();

    // ---- Time loop (driver/time_loop.cpp) --------------------------------
    void RunTimeLoop();
    // The line before the termination line of a normal end that counts what
    // the run reported: warnings, non-converged non-linear iterations, linear
    // solves stopped at their limit and rejected steps; empty when nothing
    // was reported.
    std::string RunSummary() const;
    // Switches independent records that are not due off for the step and
    // adjusts current_dt to land on the nearest of their next times.
    void SelectProcessesForTimeStep();
    // The bookkeeping after an accepted step.
    void FinishTimeStep();
    // Element velocities of the selected flow (and particle) processes.
    void CalcVelocitiesAfterStep();

    // ---- Step functions of the flow slots (driver/flow_steps.cpp) ------
    double RunOverlandFlow();
    double RunGroundwaterFlow();
    double RunRichardsFlow();
    double RunTwoPhaseFlow();
    double RunPSGlobal();
    double RunMultiPhaseFlow();
    double RunMultiComponentialFlow();
    double RunLiquidFlow();
    double RunAirFlow();
    double RunTNEQ();
    // The solve of a RICHARDS_FLOW process on a "REGIONAL" mesh: columns of
    // the mesh's $LAYER line elements each, stored column after column
    // (column m: elements L m to L m + L - 1, nodes (L + 1) m to (L + 1) m +
    // L). One column process on a line mesh of the first column's geometry
    // (both made at the first call and appended to the registries) is solved
    // for every column in turn, from the regional process's state of that
    // column (its old level the state at the start of the step), with the
    // column's material groups; its new PRESSURE1 and SATURATION1 and its
    // VELOCITY_Z1 go back. A column that is not accepted clears the regional
    // process's accepted flag and ends the pass; the largest coupling error
    // of the columns becomes the regional process's. A mesh that is not
    // such columns ends the run.
    void RunRegionalRichardsFlow(CQVProcess& regional, int loop_number);
    // After a flow step: the two-phase partner update of every TWO_PHASE_FLOW
    // process and the water depth of every OVERLAND_FLOW process.
    void UpdateAfterFlowStep();
    // WDEPTH := max(0, new-level HEAD - z) at every node; the old level of
    // COUPLING takes its new level.
    void SetWaterDepthFromHead(CQVProcess& process);

    // ---- Mass-balance files (driver/mass_balance_files.cpp) --------------
    // Each appends the line of this call to its CSV file in the model's
    // directory (the header alone starts the file in the process's first
    // step) over the nodes of the first mesh; the time of a line is the sum
    // of the process's prescribed steps up to its step index.
    // "Mass_<component>_nodes.csv" (the component name made safe as a file
    // name): the time, the component's mass in the pore water (saturation 1
    // under GROUNDWATER_FLOW, else SATURATION1 of the flow process) and the
    // pore volume. The first process of `flow_list` (GROUNDWATER_FLOW or
    // LIQUID_FLOW) gives the directory and the saturation; without one the
    // run ends.
    static void WriteComponentMassCSV(const std::vector<CQVProcess*>& flow_list,
                                      CQVProcess& transport);
    // "Sum_Gas_nodes.csv" of a PS_GLOBAL or MULTI_PHASE_FLOW process: the
    // time, the gas mass in the gas phase, dissolved as H2 (0 without an "H2"
    // process) and their sum, a porosity, the pore volume, and the gas
    // pressure and density at the second node.
    static void WriteGasMassCSV(CQVProcess& process);

    // ---- Step functions of slots 8 to 12 (driver/transport_steps.cpp) ----
    double RunHeatTransport();
    double RunFluidMomentum();
    double RunRandomWalk();
    double RunMassTransport();
    double RunDeformation();

    // ---- Members, in the order of the run driver's record -----------------
    // Smallest $TIME_START and largest $TIME_END of the time records.
    double start_time = 0.0;
    double end_time = 0.0;
    // Model time at the end of the step being computed.
    double model_time = 0.0;
    // Work arrays of the PI automatic time stepping, each as long as the
    // largest equation dimension of the processes; empty unless a time
    // record has a PI mode above 0. Every process points to them.
    PrimarySolutionBuffers solution_buffers;
    bool last_step_accepted = false;
    int outer_coupling_max = 1;
    int outer_coupling_min = 1;
    // Position in the active slots of the process being run.
    int loop_process_number = 0;
    std::uint32_t step_limit = kNoStepLimit;
    // When clear, the time loop writes no output after a step.
    bool output_enabled = true;
    // The process step table.
    std::array<CQVProcess*, kSlotCount> process_slots{};
    std::vector<CQVProcess*> transport_processes;  // MASS_TRANSPORT, registry order
    std::vector<CQVProcess*> two_phase_processes;  // TWO_PHASE_FLOW, MULTI_PHASE_FLOW
    std::vector<CQVProcess*> flow_processes;       // GROUNDWATER_FLOW, LIQUID_FLOW
    std::array<StepFunction, kSlotCount> step_functions{};
    std::vector<int> active_slots;  // the filled slots, ascending
    std::array<int, kSlotCount> coupling_partners{};  // partner slot, -1 none
    std::array<bool, kSlotCount> run_flags{};         // slots running in this step
    // The geometry library objects of the model (owned) and the name they
    // are registered under (the base name until the geometry file names it).
    std::unique_ptr<GEOLIB::GEOObjects> geo_objects;
    std::string geo_name;

private:
    void SetUp(const std::string& base_name);
    // Set-up steps 20 to 22: coupling limits, time frame, PI buffers.
    void ReadOverallCoupling(const std::string& base_name);
    void SetTimeFrame();
    // The solve of a flow process, then its Gauss-point velocities when it
    // was accepted.
    double SolveWithVelocities(CQVProcess& process);
    // Runs the step function of `slot` with the loop process number.
    void RunSlot(int slot, int loop_number);
    // The column process of regional Richards flow on its column mesh:
    // configured and created like the regional process, sharing its
    // source-term records; appended to process_registry.
    CQVProcess& CreateColumnProcess(const CQVProcess& regional, int layers);
    // The rejection of a step: time, step number and the new time levels
    // taken back.
    void RejectTimeStep();
    // Decision on steps rejected again and again with the same size.
    void CountRejection(double dt);
    void ReportTimeSteps() const;

    // Tears the model down when the run ends on an error (a constructor or
    // a step that ends the run unwinds through it), so that every exit
    // leaves the registries empty; the destructor does it itself on a normal
    // end.
    class ModelTeardown
    {
    public:
        explicit ModelTeardown(SimulationServices& services) : services_(services) {}
        ~ModelTeardown() { DestroyOnce(); }
        ModelTeardown(const ModelTeardown&) = delete;
        ModelTeardown& operator=(const ModelTeardown&) = delete;
        // The model's shutdown, the first time only.
        void DestroyOnce()
        {
            if (!done_)
                services_.DestroyModel();
            done_ = true;
        }

    private:
        SimulationServices& services_;
        bool done_ = false;
    };

    std::unique_ptr<SimulationServices> services_;
    ModelTeardown teardown_;
    bool set_up_complete_ = false;
    // Rejections in a row with the same step size, and that size.
    int repeated_rejections_ = 0;
    double rejected_dt_ = 0.0;
    // Rejected steps of the whole run.
    long rejected_step_count_ = 0;
    // The process whose run or coupling error made the last attempt of a
    // step fail (null before the first failure).
    const CQVProcess* rejecting_process_ = nullptr;
    // The column process of regional Richards flow, once made (owned by
    // process_registry).
    CQVProcess* column_process_ = nullptr;
};
