#pragma once
// Time-stepping settings of one process type: start and end time, the
// prescribed steps, the critical times that steps must hit, the time unit,
// the kind of time control with its parameters, and the state that the
// step-size controllers, the process's non-linear loop and the driver's time
// loop keep between steps.
//
// TIMRead fills time_registry from the "#TIME_STEPPING" blocks of
// "<base>.tim"; a process finds its record with TIMGet by its type name.
// TIMDelete empties the registry. A DYNAMIC_COURANT, STEPS or unknown control
// entry, BNORM under DYNAMIC_VARIABLE, an unknown error-method word, a list
// line without its numbers, a bad value (base/keyword_values.h: steps,
// tolerances and step factors above 0), more than kMaxPrescribedSteps steps
// in one file and an end time not after the start time are fatal (message on
// standard output with the file's name, exit code 1).

#include <array>
#include <cfloat>
#include <istream>
#include <string>
#include <vector>

#include "base/input_context.h"
#include "base/keyword_vocabularies.h"
#include "control/prescribed_steps.h"

class CQVProcess;

class CTimeDiscretization
{
public:
    // Reads one block after its "#TIME_STEPPING" line; returns the position
    // of the start of the line that ended it. `file_steps` counts the
    // prescribed steps of the whole file, which kMaxPrescribedSteps bounds.
    std::streampos Read(std::istream& in, long& file_steps);

    // Adds the output times of every output definition (OUTOutputTimes) to
    // the critical times (times equal to one already there are not added
    // twice) and sorts them.
    void AddOutputTimesToCriticalTimes(const std::vector<double>& output_times);

    // ---- Time-step control (process/time_step_control.cpp) ---------------
    // The controllers read the processes (their iterations, errors, value
    // tables and media) and are defined with them, above the records.
    // The size of the step that starts at model time `t`: the prescribed
    // step at step_count (the first one beyond the list), then the
    // controller of time_control_type, raised to min_step_size; stored as
    // recommended_step; then cut to land on the first critical time after t
    // when it lies within the step (or halved when it lies within two
    // steps). Sets next_time = t + step. Without prescribed steps and
    // without a controller that sets one, the largest finite double.
    double CalcTimeStep(double t);
    // The controllers: each sets step_size and returns it. They walk over
    // every process of the model and print on standard output.
    double FirstTimeStepEstimate();
    double NeumannTimeControl();
    double SelfAdaptiveTimeControl();
    double SelfAdaptiveCouplingTimeControl();
    double ErrorControlAdaptiveTimeControl();
    double ErrorSelfAdaptiveTimeControl();
    // DYNAMIC_VARIABLE control, in the first non-linear iteration of a step
    // (the process's nonlinear_iteration at most 0): true when an error of
    // that iteration, divided by its dynamic-control tolerance, exceeds the
    // dynamic-control threshold. The errors are the process's non-linear or
    // coupling errors when the control's error method is one of those, else
    // the process computes them as time-control errors. False under any
    // other control (process/dynamic_time_failure.cpp).
    bool isDynamicTimeFailure(CQVProcess* process);
    // Whether the controller sizes the steps (NEUMANN, SELF_ADAPTIVE,
    // ERROR_CONTROL_ADAPTIVE, PI_AUTO_STEP_SIZE): a step whose non-linear
    // iteration does not converge is then rejected and tried again smaller.
    bool SizesSteps() const;

    double error_control_factor = 0.0;  // 5.0 once the error-controlled first step ran
    double next_step_size = 0.0;        // PI step: initial, then proposed
    double relative_tolerance = 1e-4;   // PI
    double absolute_tolerance = 1e-10;  // PI
    double min_step_ratio = 0.2;        // first step-factor limit
    double max_step_ratio = 6.0;        // second step-factor limit
    double previous_step_size = 0.0;    // previous PI step
    double previous_error = 0.0;        // previous PI error
    std::array<double, 6> dynamic_tolerances{-1.0, -1.0, -1.0, -1.0, -1.0, -1.0};
    double dynamic_parameter = -1.0;
    std::string dynamic_error_method_word;
    double dynamic_threshold = 0.0;
    int pi_control_mode = -1;  // above 0: the process proposes PI steps
    std::vector<double> critical_times;
    PrescribedSteps step_history;              // prescribed steps ("$TIME_STEPS", PI proposals)
    std::vector<int> adaptive_thresholds;      // SELF_ADAPTIVE iteration counts
    std::vector<double> adaptive_multipliers;  // SELF_ADAPTIVE step factors
    double start_time = 0.0;
    double end_time = 1.0;
    double next_time = 0.0;  // current time plus the step
    double record_time = 0.0;
    double recommended_step = 0.0;  // the step before the critical-time cut
    int step_count = 0;             // position in the prescribed steps
    bool last_iteration_unconverged = false;
    // Set by a process's non-linear loop when it starts a step; cleared when
    // the step is rejected during the iteration.
    bool iteration_started = false;
    bool active = true;
    bool independent = false;
    int accepted_steps = 0;
    int rejected_steps = 0;
    std::string pcs_type_name;
    // The file and the line of the block's "#TIME_STEPPING" line.
    trx::InputPlace read_at;
    // One entry per "$TIME_CONTROL" ERROR_CONTROL_ADAPTIVE of the block: the
    // type name of the process whose time-control backup it asks for (the
    // "$PCS_TYPE" read before it, else GROUNDWATER_FLOW). The processes take
    // these after reading (PCSSetTimeControlBackups).
    std::vector<std::string> backup_process_types;
    TimeControlType time_control_type = TimeControlType::INVALID_TIME_CONTROL;
    std::string time_unit = "SECOND";
    double max_step_size = 1e10;
    double min_step_size = DBL_EPSILON;
    double initial_step_size = 1.0;
    bool coupled = false;
    double last_converged_error = 0.0;
    double neumann_step_bound = 1e10;  // lowered by the assembly under NEUMANN control
    double step_size = 0.0;            // the current step
};

extern std::vector<CTimeDiscretization*> time_registry;

// More prescribed steps than this in one file end the run: a broken count.
constexpr long kMaxPrescribedSteps = 100000000;

// Particle-tracking sub-step count of "$TIME_SPLITS"; -1 until read.
extern int rwpt_substeps;

// The step being computed: model time at its end, its size and its number
// (0 before the time loop, 1 in the first step). The time loop sets them.
extern double current_time;
extern double current_dt;
extern int current_time_step;

// The size of the step being computed as the first time record gives it:
// its step_size, which the time loop sets for the step at hand;
// current_dt when there is no time record. Changes nothing (the kinetic
// reactions ask it at every rate evaluation, where CalcTimeStep would move
// the record's next time).
double FirstRecordStepSize();

// Reads "<base>.tim"; false, without a message, when the file cannot be
// opened.
bool TIMRead(const std::string& base_name);
// The first record whose process-type name equals the argument, or null.
CTimeDiscretization* TIMGet(const std::string& type_name);


// Seconds per unit of a $TIME_UNIT word: the first of MINUTE, HOUR, DAY,
// MONTH and YEAR that the word contains, else 1 (SECOND).
double TimeUnitSeconds(const std::string& unit);
void TIMDelete();
