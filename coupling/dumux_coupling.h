#pragma once
// CDumuxCoupling: a LIQUID_FLOW or MULTI_PHASE_FLOW process whose
// $SIMULATOR is DUMUX hands each of its steps to the external DuMux
// simulator, through files in the DuMux model folder ($SIMULATOR_MODEL_PATH
// up to its last separator):
//   dataForDumux.dat            written: "<s> <dt>[ <exe>_time=<t>_rank=00000.drs]"
//                               (s = step - 1, dt in seconds), from the second
//                               step on followed by the node table
//   dataForTarnix<ssss>.dat     read: the results of the step, one row per node
//   ../CheckDataWroteIn_<nnnn>.csv, ../CheckDataRedIn_<nnnn>.csv
//                               the values sent and read, in the folder
//                               above the DuMux folder
// The simulator is started as {$SIMULATOR_PATH, <folder>DuMux.dgf,
// <folder>dataForDumux.dat} (an argument vector, no shell), up to 11 times
// until the result file of the step exists.
//
// Lifecycle: the flow step function (driver/flow_steps.cpp) creates the
// coupling at the process's first DuMux step and calls RunDuMux in every
// step; the process owns it and deletes it with itself. A failed exchange
// ends the run with exit code 1.

#include <memory>
#include <string>
#include <vector>

#include "geo/point.h"

class CQVProcess;

// The values DuMux delivered for one mesh node; kNotDelivered until it has.
class PointDuMux : public GEOLIB::TemplatePoint<double>
{
public:
    static constexpr double kNotDelivered = -1e99;

    // A point at (x, y, z) with one pressure, saturation and velocity (three
    // components) per phase and two densities, all not delivered.
    PointDuMux(double x, double y, double z, std::size_t phase_count);
    ~PointDuMux() override = default;

    std::vector<double>& getPressures() { return pressures; }
    std::vector<double>& getSaturations() { return saturations; }
    std::vector<double>& getDensities() { return densities; }
    double getDissolvedCO2() const { return dissolved_co2; }

    double temperature = kNotDelivered;     // "T"
    double dissolved_co2 = kNotDelivered;   // "X_CO2inBrine", mass fraction
    double dissolved_nacl = kNotDelivered;  // "X_NaClInBrine", mass fraction
    std::vector<double> pressures;          // one per phase, in phase order
    std::vector<double> saturations;        // one per phase
    std::vector<double> densities;          // liquid, then gas (kg/m3)
    // One (x, y, z) per phase, as the result file gives it.
    std::vector<std::vector<double>> velocities;
};

class CDumuxCoupling
{
public:
    CDumuxCoupling() = default;
    CDumuxCoupling(const CDumuxCoupling&) = delete;
    CDumuxCoupling& operator=(const CDumuxCoupling&) = delete;

    // One flow step of `process` computed by DuMux; `step` is the step
    // counter of the process's time record (1 in its first step). Returns 1.
    int RunDuMux(int step, CQVProcess* process);
    // Writes dataForDumux.dat into `folder` and the check file of the
    // values sent; returns 1. A time unit other than DAY, MINUTE and SECOND
    // ends the run.
    int WriteInputForDuMux(CQVProcess* process, const std::string& folder, int step);
    // Runs the simulator once and waits for it (not with windows_paths). A
    // missing executable, or a run that fails, ends the run.
    void ExecuteDuMux(CQVProcess* process, const std::string& folder);
    // Fills `points` from the first mesh when it is empty; returns true.
    bool CreatePointList();
    // The value in the stream's default form (six significant digits),
    // padded to `width`: with leading zeros after any "-" ("-5" -> "-05"),
    // else by "." and then "0"s at the end ("7" -> "7.0").
    static std::string NumberToString(double value, int width, bool leading_zeros);
    // Reads the result file at `path` into `points`: the header must be the
    // one of the phase count; the rows must be one per mesh node, and at the
    // first read their coordinates must equal the nodes' exactly. Every
    // failure ends the run.
    void ReadDuMuxData(CQVProcess* process, const std::string& path, int step);
    // The point values into the node values of `process` (and, with two
    // phases, the dissolved CO2 into its MASS_TRANSPORT process) and the
    // Gauss-point velocities of its elements.
    void WriteDataToProcesses(CQVProcess* process);

    // The DuMux folder of a model path: up to and including its last
    // separator ("\" with windows_paths, else "/"); empty without one.
    std::string Folder(const std::string& model_path) const;
    // folder + "dataForTarnix" + the number of the previous step (four digits
    // or more) + ".dat": the result file of `step`.
    static std::string ResultFileName(const std::string& folder, int step);
    // The folder of the check files for `path` (a DuMux folder or a result
    // file): the path cut before its last separator twice; "." when nothing
    // is left.
    std::string CheckFileFolder(const std::string& path) const;
    // The warning when the folder above the DuMux folder is not the model's
    // folder (both cut before their last separator).
    void CheckModelFolder(const std::string& model_path, const std::string& base_name) const;

    // One per node of the first mesh, in node order; empty until the first
    // result file is read.
    std::vector<std::unique_ptr<PointDuMux>> points;
    // "Water" (LIQUID_FLOW) or "WATER", "GAS" (MULTI_PHASE_FLOW): its size
    // selects the one- or two-phase files. Filled at the first step.
    std::vector<std::string> phase_names;
    int dimension = 0;  // of the first element of the first mesh
    // Position in process_registry of the dissolved-CO2 process; -1 until
    // found (two phases only).
    int dissolved_co2_process_index = -1;
    // The model path holds a backslash: "\" separators, and the simulator is
    // not started (its results must appear by themselves).
    bool windows_paths = false;
    double molar_mass_co2 = 44.009;  // g/mol
    // Sum of the step lengths written (s): the model time at the start of
    // the step whose input is written.
    double total_time = 0.0;
    // $DISSOLVED_CO2_PCS_NAME of a MULTI_PHASE_FLOW process; empty otherwise.
    std::string dissolved_co2_pcs_name;

private:
    // The first time the coupling runs: the separator style, the phases,
    // the folder check.
    bool started_ = false;
    // Writes a check file (values sent or read) with the dissolved-CO2
    // concentration c of each point.
    void WriteCheckFile(const std::string& name, const std::vector<double>& concentrations,
                        bool values_read) const;
};
