#pragma once
// Test helpers for the run driver: services that record every call the
// driver makes and play back scripted process results, and a fixture that
// builds a CSimulation over processes and time records of the test's own.
//
//   SimulationFixture f;
//   CQVProcess* gw = f.AddProcess(ProcessType::GROUNDWATER_FLOW, f.AddRecord("GROUNDWATER_FLOW"));
//   f.Script(gw, {{true, 3.0}, {true, 0.5}});   // two solves: accepted, coupling errors
//   f.Build();                                   // the whole set-up over the fakes
//   f.sim->RunCouplingLoop();  f.Calls()        // "Solve GROUNDWATER_FLOW", ...

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/clock_times.h"
#include "control/numerics.h"
#include "control/time_discretization.h"
#include "driver/simulation.h"
#include "driver/simulation_services.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
// What one scripted solve of a process leaves.
struct SolveOutcome
{
    bool accepted = true;
    double coupling_error = 0.0;
};

class ScriptedServices : public SimulationServices
{
public:
    // Every call is appended to `log`, in order: "<Member>" or "<Member>
    // <process type>". The log outlives the services (a set-up that ends the
    // run deletes them).
    explicit ScriptedServices(std::vector<std::string>& log) : calls(log) {}
    std::vector<std::string>& calls;
    // Solve outcomes per process, used in order; a process without a
    // script left is accepted with coupling error 0.
    std::map<const CQVProcess*, std::deque<SolveOutcome>> scripts;
    // Runs at the first of the named calls (to change state mid-run).
    std::map<std::string, std::function<void()>> on_call;
    // Run at every creation and every solve of a process (when set): what
    // the real ones would leave in its tables.
    std::function<void(CQVProcess&)> on_create;
    std::function<void(CQVProcess&)> on_solve;
    // The geometry name the geometry reader registers.
    std::string registered_geo_name;
    // Geometry names the readers after it were given.
    std::vector<std::string> geo_names_seen;

    void Note(const std::string& call)
    {
        calls.push_back(call);
        const auto hook = on_call.find(call);
        if (hook != on_call.end())
        {
            auto run = hook->second;
            on_call.erase(hook);
            run();
        }
    }
    void Note(const std::string& call, const CQVProcess& p) { Note(call + " " + p.TypeName()); }

    void ReadOlderGeometry(const std::string&) override { Note("GEORead"); }
    void ReadGeometry(const std::string&, GEOLIB::GEOObjects&, std::string& geo_name) override
    {
        Note("readGLIFile");
        if (!registered_geo_name.empty())
            geo_name = registered_geo_name;
    }
    void ReadProcesses(const std::string&) override { Note("PCSRead"); }
    void ReadFluids(const std::string&) override { Note("MFPRead"); }
    void ReadComponents(const std::string&) override { Note("CPRead"); }
    void ReadBoundaryConditions(const std::string&, const GEOLIB::GEOObjects&,
                                const std::string& geo_name) override
    {
        Note("BCRead");
        geo_names_seen.push_back(geo_name);
    }
    void ReadSourceTerms(const std::string&, const GEOLIB::GEOObjects&,
                         const std::string& geo_name) override
    {
        Note("STRead");
        geo_names_seen.push_back(geo_name);
    }
    void ReadInitialConditions(const std::string&, const GEOLIB::GEOObjects&,
                               const std::string& geo_name) override
    {
        Note("ICRead");
        geo_names_seen.push_back(geo_name);
    }
    void ReadOutputs(const std::string&, const GEOLIB::GEOObjects&,
                     const std::string& geo_name) override
    {
        Note("OUTRead");
        geo_names_seen.push_back(geo_name);
    }
    void ReadTimeStepping(const std::string&) override { Note("TIMRead"); }
    void ReadSolids(const std::string&) override { Note("MSPRead"); }
    void ReadMedia(const std::string&) override { Note("MMPRead"); }
    void ReadReactionInterface(const std::string&) override { Note("REIRead"); }
    void ReadPhreeqc(const std::string&) override { Note("PQCRead"); }
    void ReadChemApp(const std::string&, const GEOLIB::GEOObjects&,
                     const std::string& geo_name) override
    {
        Note("ChemApp_Read");
        geo_names_seen.push_back(geo_name);
    }
    void ReadKineticReactions(const std::string&, const GEOLIB::GEOObjects&,
                              const std::string& geo_name) override
    {
        Note("KRRead");
        geo_names_seen.push_back(geo_name);
    }
    void WriteKineticReactions(const std::string&) override { Note("KRWrite"); }
    void ReadNumerics(const std::string&) override { Note("NUMRead"); }
    void ReadMeshes(const std::string&, GEOLIB::GEOObjects&, const std::string& geo_name) override
    {
        Note("FEMRead");
        geo_names_seen.push_back(geo_name);
    }
    void ReadParticles(const std::string&) override { Note("PCTRead"); }
    void CreateFluidMomentum(const std::string&) override { Note("CreateFluidMomentumProcess"); }
    void ReadFunctions(const std::string&) override { Note("FCTRead"); }
    void ReadCurves(const std::string&) override { Note("CURRead"); }

    void ReadSubDomains(const std::string&) override { Note("DOMRead"); }
    void ConfigureProcess(CQVProcess& p) override { Note("Config", p); }
    void CreateProcess(CQVProcess& p) override
    {
        Note("Create", p);
        if (on_create)
            on_create(p);
    }
    void SetElementDynamicFlag(CQVProcess& p) override { Note("SetElementDynamicFlag", p); }
    void CreateSubDomains() override { Note("CreateSubDomains"); }
    void UpdateSecondaryVariables(CQVProcess& p, bool copy) override
    {
        Note(std::string("UpdateSecondaryVariables(") + (copy ? "1" : "0") + ")", p);
    }
    void SetMediumNodeValues(CQVProcess& p) override { Note("SetMediumNodeValues", p); }
    void UpdateTransientConditions(CQVProcess& p) override
    {
        Note("UpdateTransientConditions", p);
    }
    void WriteBCSTNodeList(CQVProcess& p) override { Note("WriteBCSTNodeList", p); }

    double SolveNonLinear(CQVProcess& p, int loop_process_number, bool) override
    {
        Note("Solve", p);
        solve_loop_numbers.push_back(loop_process_number);
        SolveOutcome outcome;
        auto& script = scripts[&p];
        if (!script.empty())
        {
            outcome = script.front();
            script.pop_front();
        }
        p.accepted = outcome.accepted;
        p.coupling_error = outcome.coupling_error;
        if (on_solve)
            on_solve(p);
        return outcome.coupling_error;
    }
    // The deformation step takes the scripts of the solves.
    double SolveDeformationStep(CQVProcess& p, int loop_process_number) override
    {
        const double result = SolveNonLinear(p, loop_process_number, true);
        calls.back() = "SolveDeformationStep " + p.TypeName();
        return result;
    }
    void RunExcavation(CQVProcess& p) override { Note("RunExcavation", p); }
    void WriteDeformationRestart(CQVProcess& p) override { Note("WriteDeformationRestart", p); }
    void FinishDeformationStep(CQVProcess& p) override { Note("FinishDeformationStep", p); }
    void RestoreDeformationStep(CQVProcess& p) override { Note("RestoreDeformationStep", p); }
    void CalcGaussPointVelocities(CQVProcess& p) override { Note("CalcGaussPointVelocities", p); }
    void CalcELEVelocities(CQVProcess& p) override { Note("CalcELEVelocities", p); }
    void UpdateSaturationVariables(CQVProcess& p, bool) override
    {
        Note("UpdateSaturationVariables", p);
    }
    void UpdateRichardsSaturations(CQVProcess& p, int, bool) override
    {
        Note("UpdateRichardsSaturations", p);
    }
    void CopyCouplingNodeValues(CQVProcess& p) override { Note("CopyCouplingNodeValues", p); }
    void UpdateTwoPhasePartner(CQVProcess& p, bool) override { Note("UpdateTwoPhasePartner", p); }
    void CO2PhaseTransition(CQVProcess& p, int mode) override
    {
        Note("CO2PhaseTransition(" + std::to_string(mode) + ")", p);
    }
    void CalcDensityViscosityCO2H2ONaCl(CQVProcess& p) override
    {
        Note("CalcDensityViscosityCO2H2ONaCl", p);
    }
    void CopyNodeValuesBetweenTimeLevels(CQVProcess& p, bool forward) override
    {
        Note(std::string("CopyNodeValues(") + (forward ? "1" : "0") + ")", p);
    }
    void CopyElementValuesBetweenTimeLevels(CQVProcess& p, bool forward) override
    {
        Note(std::string("CopyElementValues(") + (forward ? "1" : "0") + ")", p);
    }
    void MarkDeactivatedElements(CQVProcess& p) override { Note("MarkDeactivatedElements", p); }
    void WritePrimaryValueFile(CQVProcess& p) override { Note("WritePrimaryValueFile", p); }
    void AverageNodalVelocities(CQVProcess& p) override { Note("AverageNodalVelocities", p); }
    void WriteOutput(double time, int step, bool force) override
    {
        std::ostringstream text;
        text << "OUTData " << time << " " << step << (force ? " forced" : "");
        Note(text.str());
    }
    void DestroyModel() override { Note("DestroyModel"); }

    std::vector<int> solve_loop_numbers;
};

// Processes, time records, numerics and the clock record of one test; all
// released when the fixture goes away.
class SimulationFixture
{
public:
    SimulationFixture() { DeleteClockTimes(); }
    ~SimulationFixture()
    {
        Capture([&] { sim.reset(); });
        DeleteClockTimes();
    }
    SimulationFixture(const SimulationFixture&) = delete;
    SimulationFixture& operator=(const SimulationFixture&) = delete;

    // A time record of the type name with prescribed steps (empty: none).
    CTimeDiscretization* AddRecord(const std::string& type_name, std::vector<double> steps = {},
                                   double start = 0.0, double end = 1.0)
    {
        auto* tim = new CTimeDiscretization();
        tim->pcs_type_name = type_name;
        tim->start_time = tim->record_time = start;
        tim->end_time = end;
        for (double s : steps)
            tim->step_history.push_back(s);
        time_registry.push_back(tim);
        return tim;
    }
    // A process of the type with that time record and a numerics record of
    // its own.
    CQVProcess* AddProcess(ProcessType type, CTimeDiscretization* tim = nullptr,
                           std::initializer_list<const char*> node_value_names = {})
    {
        CQVProcess* p = processes.Add(type, node_value_names);
        p->time_record = tim;
        p->owned_numerics = std::make_unique<CNumerics>(convertProcessTypeToString(type));
        p->numerics = p->owned_numerics.get();
        return p;
    }
    // Appends solve outcomes of the process (before or after Build).
    void Script(const CQVProcess* p, std::vector<SolveOutcome> outcomes)
    {
        if (services)
        {
            auto& script = services->scripts[p];
            script.insert(script.end(), outcomes.begin(), outcomes.end());
            return;
        }
        auto& script = pending_scripts[p];
        script.insert(script.end(), outcomes.begin(), outcomes.end());
    }
    // Builds the simulation (the whole set-up over the scripted services)
    // with the base name in the fixture's directory; captures its output.
    CallResult Build()
    {
        auto services = std::make_unique<ScriptedServices>(calls);
        this->services = services.get();
        for (auto& [p, script] : pending_scripts)
            this->services->scripts[p].assign(script.begin(), script.end());
        pending_scripts.clear();
        return Capture([&] { sim = std::make_unique<CSimulation>(base(), std::move(services)); });
    }
    std::string base() const { return (dir.path() / "m").string(); }
    // The calls made since the last ClearCalls (all when none).
    const std::vector<std::string>& Calls() const { return calls; }
    void ClearCalls() { calls.clear(); }

    FreshModel processes;
    std::vector<std::string> calls;
    TempDir dir;
    ScriptedServices* services = nullptr;  // owned by sim; gone when Build ended the run
    std::unique_ptr<CSimulation> sim;

private:
    std::map<const CQVProcess*, std::vector<SolveOutcome>> pending_scripts;
};

// A mesh without nodes whose elements have these material groups.
inline void AddMeshWithGroups(std::initializer_list<int> groups)
{
    auto* mesh = new CFEMesh();
    int index = 0;
    for (int g : groups)
    {
        auto* e = new MeshLib::CElem(index++);
        e->patch_index = g;
        mesh->elements.push_back(e);
    }
    mesh_registry.push_back(mesh);
}

inline void AddMedia(int count, int porosity_model = -1)
{
    for (int i = 0; i < count; ++i)
    {
        auto* m = new CMediumProperties();
        m->porosity_model = porosity_model;
        medium_registry.push_back(m);
    }
}

// A mesh without nodes and elements (enough for the kinetics set-up of a
// mass-transport model).
inline void AddEmptyMesh()
{
    mesh_registry.push_back(new CFEMesh());
}

// The calls of `calls` that start with `prefix`, in order.
inline std::vector<std::string> CallsStartingWith(const std::vector<std::string>& calls,
                                                  const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind(prefix, 0) == 0)
            out.push_back(c);
    return out;
}
}  // namespace trx::test
