// Whole-program runs of flows computed by DuMux: the stand-in simulator
// (tests/standins/dumux_standin.cpp) computes each step by its documented
// rule, and the node values trx holds after each step are the rule's values;
// a tracer carried by the velocities DuMux delivered moves as the flux says;
// every broken exchange ends the run with its message and exit code 1.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/models/model_files.h"
#include "tests/models/model_results.h"
#include "tests/support/standin_scope.h"

namespace trx::test
{
namespace
{
namespace fs = std::filesystem;

const std::string kLiquid = "LIQUID_FLOW";
const std::string kMultiPhase = "MULTI_PHASE_FLOW";
const std::string kTransport = "MASS_TRANSPORT";
const std::string kDumux = "dumux";

// The stand-in's rule for the pressure of node i in step s (from 0).
double RulePressure(std::size_t i, int s)
{
    return 1e5 + 10.0 * static_cast<double>(i) + s;
}

// A DuMux model: the model files, the DuMux folder `folder` with its grid
// file, and the stand-in's control text. The run happens in `Run`.
struct DumuxModel
{
    ModelFiles files;
    std::string folder = "dumux/";
    std::string grid;
    std::string control;
};

struct DumuxRun
{
    TempDir dir;
    ProgramResult result;
    std::vector<standin::Call> calls;

    fs::path File(const std::string& name) const { return dir.path() / name; }
    std::string Input(int call) const
    {
        return ReadFile(dir.path() / ("dumux.input." + std::to_string(call)));
    }
};

void RunDumuxModel(const DumuxModel& model, DumuxRun& run)
{
    for (const auto& [extension, text] : model.files)
        run.dir.Write("model" + extension, text);
    fs::create_directories(run.dir.path() / model.folder);
    run.dir.Write(model.folder + "DuMux.dgf", model.grid);
    StandInScope standins(run.dir.path());
    standins.Control(kDumux, model.control);
    run.result = RunTrx({"model"}, "", run.dir.path());
    run.calls = standins.Calls(kDumux);
}

// The grid file of the stand-in for LineMesh(n, length): the coordinates
// written as the mesh file writes them.
std::string LineGrid(int phases, int n, double length)
{
    std::string text = "phases " + std::to_string(phases) + "\n";
    for (int i = 0; i <= n; ++i)
        text += Number(length * i / n) + " 0.0 0.0\n";
    return text;
}

std::string DumuxProcess(const std::string& type, const std::string& model_path,
                         const std::vector<std::string>& more = {})
{
    std::vector<std::string> fields = {"$PCS_TYPE",
                                       " " + type,
                                       "$SIMULATOR",
                                       " DUMUX",
                                       "$SIMULATOR_PATH",
                                       " " + StandInScope::Program(kDumux).string(),
                                       "$SIMULATOR_MODEL_PATH",
                                       " " + model_path};
    fields.insert(fields.end(), more.begin(), more.end());
    return Block("#PROCESS", fields);
}

std::string Steps(const std::string& type, int steps, double size, const std::string& unit)
{
    return Block("#TIME_STEPPING",
                 {"$PCS_TYPE", " " + type, "$TIME_UNIT", " " + unit, "$TIME_STEPS",
                  " " + std::to_string(steps) + " " + Number(size), "$TIME_START", " 0.0",
                  "$TIME_END", " " + Number(steps * size)});
}

// A medium along a line; `more` adds fields.
std::string LineMedium(const std::vector<std::string>& more = {})
{
    std::vector<std::string> fields = {"$GEOMETRY_DIMENSION",
                                       " 1",
                                       "$GEOMETRY_AREA",
                                       " 1.0",
                                       "$POROSITY",
                                       " 1 0.25",
                                       "$TORTUOSITY",
                                       " 1 1.0",
                                       "$PERMEABILITY_TENSOR",
                                       " ISOTROPIC 1.0e-12",
                                       "$MASS_DISPERSION",
                                       " 1 0.0 0.0"};
    fields.insert(fields.end(), more.begin(), more.end());
    return Block("#MEDIUM_PROPERTIES", fields) + "#STOP\n";
}

// Node values of every output step.
std::string StepOutputs(const std::string& type, const std::vector<std::string>& variables)
{
    std::vector<std::string> fields = {"$NOD_VALUES"};
    for (const std::string& v : variables)
        fields.push_back(" " + v);
    fields.insert(fields.end(), {"$GEO_TYPE", " DOMAIN", "$PCS_TYPE", " " + type, "$TIM_TYPE",
                                 " STEPS 1", "$DAT_TYPE", " TECPLOT"});
    return Block("#OUTPUT", fields);
}

// LIQUID_FLOW by DuMux on 3 line elements of [0, 1] m, three steps of one
// day, with a tracer transport beside it.
DumuxModel LiquidModel(const std::string& model_path = "dumux/model",
                       const std::string& unit = "DAY")
{
    DumuxModel m;
    m.files = {
        {".pcs", DumuxProcess(kLiquid, model_path) +
                     Block("#PROCESS", {"$PCS_TYPE", " " + kTransport}) + "#STOP\n"},
        {".mcp", TracerComponent()},
        {".msh", LineMesh(3, 1.0)},
        {".gli", NamedPoints({{"LEFT", 0.0}})},
        {".bc",
         Condition("#BOUNDARY_CONDITION", kTransport, "Tracer", "POINT LEFT", 1.0) + "#STOP\n"},
        {".ic", Condition("#INITIAL_CONDITION", kTransport, "Tracer", "DOMAIN", 0.0) + "#STOP\n"},
        {".mmp", LineMedium()},
        {".mfp", kWater},
        {".num", Numerics(kLiquid) + Numerics(kTransport) + "#STOP\n"},
        {".tim", Steps(kLiquid, 3, 1.0, unit) + Steps(kTransport, 3, 1.0, unit) + "#STOP\n"},
        {".out", StepOutputs(kLiquid, {"PRESSURE1", "VELOCITY_X1"}) + "#STOP\n"}};
    m.grid = LineGrid(1, 3, 1.0);
    return m;
}

TEST(DumuxModels, LiquidFlowTakesEveryStepFromDuMux)
{
    const DumuxModel model = LiquidModel();
    DumuxRun run;
    RunDumuxModel(model, run);
    ExpectNormalEnd(run.result);

    // One start per step, with the argument vector of the exchange.
    const std::string exe = StandInScope::Program(kDumux).string();
    ASSERT_EQ(run.calls.size(), 3u);
    for (const auto& call : run.calls)
    {
        EXPECT_EQ(call.args,
                  (std::vector<std::string>{exe, "dumux/DuMux.dgf", "dumux/dataForDumux.dat"}));
        EXPECT_EQ(fs::path(call.working_directory), fs::canonical(run.dir.path()));
    }
    // Step 1 sends one line without a line break; later steps name the
    // restart file at the model time and send the node table.
    EXPECT_EQ(run.Input(1), "0 86400");
    const std::string table_head = "\nNode X Y Z X_CO2 X_NaCl rho_liquid rho_gas\n0 0 0 0 0 ";
    EXPECT_EQ(run.Input(2).rfind("1 86400 " + exe + "_time=86400_rank=00000.drs" + table_head, 0),
              0u)
        << run.Input(2);
    EXPECT_EQ(run.Input(3).rfind("2 86400 " + exe + "_time=172800_rank=00000.drs" + table_head, 0),
              0u)
        << run.Input(3);

    // The node values of each step are the rule's.
    const auto pressures =
        ReadTecplotDomain(run.File("model_domain_LIQUID_FLOW_line.tec"), "PRESSURE1");
    const auto velocities =
        ReadTecplotDomain(run.File("model_domain_LIQUID_FLOW_line.tec"), "VELOCITY_X1");
    ASSERT_EQ(pressures.size(), 4u);
    for (int step = 1; step <= 3; ++step)
    {
        const auto& zone = pressures[static_cast<std::size_t>(step)];
        ASSERT_EQ(zone.nodes.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_DOUBLE_EQ(zone.nodes[i].value, RulePressure(i, step - 1)) << step << " " << i;
            // Node velocities are given per time unit (m/day).
            EXPECT_NEAR(velocities[static_cast<std::size_t>(step)].nodes[i].value, 1e-5 * 86400,
                        1e-15);
        }
    }
    // The check files lie in the folder above the DuMux folder; the last
    // result file stays, the earlier ones were removed before each run.
    for (const char* prefix : {"CheckDataWroteIn_", "CheckDataRedIn_"})
        for (const char* step : {"0001", "0002", "0003"})
            EXPECT_TRUE(fs::exists(run.File(std::string(prefix) + step + ".csv")))
                << prefix << step;
    EXPECT_TRUE(fs::exists(run.File("dumux/dataForTarnix0002.dat")));
    EXPECT_FALSE(fs::exists(run.File("dumux/dataForTarnix0001.dat")));
    EXPECT_FALSE(fs::exists(run.File("dumux/dataForTarnix0000.dat")));
    EXPECT_EQ(ReadFile(run.File("CheckDataWroteIn_0001.csv")),
              "Knoten; X; Y; Z; P1; P2; S1; S2; rho1; rho2; xCO2_liq; mCO2_gas; mCO2_liq\n");
}

// ---- A tracer carried by the velocities DuMux delivered --------------------------

// The tracer column of the groundwater tests with its flow from DuMux: flux
// q = 1e-4 m/s through [0, 0.5] m of porosity 0.25, so the pore velocity is
// v = q / n = 4e-4 m/s; dispersivity 0.02 m. At t = 400 s the front stands at
// q t / n = 0.16 m and the profile is Ogata-Banks'.
double OgataBanks(double x, double t)
{
    constexpr double v = 1e-4 / 0.25;
    constexpr double d = 0.02 * v;
    const double spread = 2.0 * std::sqrt(d * t);
    return 0.5 * (std::erfc((x - v * t) / spread) +
                  std::exp(v * x / d) * std::erfc((x + v * t) / spread));
}

TEST(DumuxModels, ATracerMovesWithTheFluxDuMuxDelivered)
{
    constexpr int kElements = 20;
    constexpr int kSteps = 40;
    constexpr double kEnd = 400.0;
    DumuxModel model;
    model.files = TracerColumn(kElements, kSteps, kEnd, Numerics(kTransport));
    model.files[".pcs"] = DumuxProcess(kLiquid, "dumux/model") +
                          Block("#PROCESS", {"$PCS_TYPE", " " + kTransport}) + "#STOP\n";
    model.files[".bc"] =
        Condition("#BOUNDARY_CONDITION", kTransport, "Tracer", "POINT LEFT", 1.0) + "#STOP\n";
    model.files[".ic"] =
        Condition("#INITIAL_CONDITION", kTransport, "Tracer", "DOMAIN", 0.0) + "#STOP\n";
    model.files[".num"] = Numerics(kLiquid) + Numerics(kTransport) + "#STOP\n";
    model.files[".tim"] =
        TimeSteps(kLiquid, kSteps, kEnd) + TimeSteps(kTransport, kSteps, kEnd) + "#STOP\n";
    model.files[".out"] = DomainOutputs(kTransport, "Tracer", {kEnd});
    model.grid = LineGrid(1, kElements, 0.5);
    model.control = "qx 1e-4\n";
    DumuxRun run;
    RunDumuxModel(model, run);
    ExpectNormalEnd(run.result);
    EXPECT_EQ(run.calls.size(), static_cast<std::size_t>(kSteps));

    const auto zones =
        ReadTecplotDomain(run.File("model_domain_MASS_TRANSPORT_line.tec"), "Tracer");
    ASSERT_FALSE(zones.empty());
    const ResultZone& last = zones.back();
    EXPECT_EQ(last.time, kEnd);
    ASSERT_EQ(last.nodes.size(), static_cast<std::size_t>(kElements + 1));
    // The bound of the groundwater tracer on this mesh and step.
    EXPECT_LT(MaxError(last, [](double x) { return OgataBanks(x, kEnd); }), 2e-2);
}

// ---- Two phases -------------------------------------------------------------------

// MULTI_PHASE_FLOW by DuMux on 3 line elements, three steps of 10 s, with the
// dissolved CO2 as an immobile component (the values DuMux delivered stay as
// they are). The stand-in sends back X_CO2 = 0.044009 (1 + 0.1 s): with the
// liquid density 1000 kg/m3 and 44.009 g/mol the concentration is
// 1000 (1 + 0.1 s) mol/m3.
DumuxModel MultiPhaseModel(bool with_co2 = true)
{
    DumuxModel m;
    std::string processes =
        DumuxProcess(kMultiPhase, "dumux/model", {"$DISSOLVED_CO2_PCS_NAME", " CO2"});
    if (with_co2)
        processes += Block("#PROCESS", {"$PCS_TYPE", " " + kTransport});
    m.files = {
        {".pcs", processes + "#STOP\n"},
        {".mcp", Block("#COMPONENT_PROPERTIES",
                       {"$NAME", " CO2", "$MOBILE", " 0", "$DIFFUSION", " 1 0.0"}) +
                     "#STOP\n"},
        {".msh", LineMesh(3, 1.0)},
        {".gli", NamedPoints({{"LEFT", 0.0}})},
        {".bc",
         Condition("#BOUNDARY_CONDITION", kMultiPhase, "PRESSURE2", "POINT LEFT", 1e5) + "#STOP\n"},
        {".ic",
         Condition("#INITIAL_CONDITION", kMultiPhase, "PRESSURE1", "DOMAIN", 0.0) +
             Condition("#INITIAL_CONDITION", kMultiPhase, "PRESSURE2", "DOMAIN", 1e5) +
             (with_co2 ? Condition("#INITIAL_CONDITION", kTransport, "CO2", "DOMAIN", 0.0) : "") +
             "#STOP\n"},
        // Brooks-Corey capillary pressure, quadratic relative permeabilities.
        {".mmp", LineMedium({"$CAPILLARY_PRESSURE", " 6 1000.0 0.0 1.0 2.0 1.0e9",
                             "$PERMEABILITY_SATURATION", " 3 0.0 1.0 2.0 1.0 0.0",
                             " 33 0.0 1.0 2.0 1.0 0.0"})},
        {".mfp", Block("#FLUID_PROPERTIES", {"$FLUID_TYPE", " LIQUID", "$DENSITY", " 1 1000.0",
                                             "$VISCOSITY", " 1 1.0e-3"}) +
                     Block("#FLUID_PROPERTIES", {"$FLUID_TYPE", " GAS", "$DENSITY", " 1 600.0",
                                                 "$VISCOSITY", " 1 1.8e-5"}) +
                     "#STOP\n"},
        {".num", Numerics(kMultiPhase) + (with_co2 ? Numerics(kTransport) : "") + "#STOP\n"},
        {".tim", Steps(kMultiPhase, 3, 10.0, "SECOND") +
                     (with_co2 ? Steps(kTransport, 3, 10.0, "SECOND") : "") + "#STOP\n"},
        {".out", StepOutputs(kMultiPhase,
                             {"PRESSURE1", "PRESSURE2", "SATURATION1", "DENSITY1", "DENSITY2"}) +
                     (with_co2 ? StepOutputs(kTransport, {"CO2"}) : "") + "#STOP\n"}};
    if (!with_co2)
        m.files.erase(".mcp");
    m.grid = LineGrid(2, 3, 1.0);
    m.control = "x_co2 0.044009\nco2_increment 0.0044009\n";
    return m;
}

TEST(DumuxModels, MultiPhaseFlowTakesPressuresSaturationsAndDissolvedCO2FromDuMux)
{
    DumuxRun run;
    RunDumuxModel(MultiPhaseModel(), run);
    ExpectNormalEnd(run.result);
    ASSERT_EQ(run.calls.size(), 3u);

    const fs::path flow = run.File("model_domain_MULTI_PHASE_FLOW_line.tec");
    const auto capillary = ReadTecplotDomain(flow, "PRESSURE1");
    const auto gas = ReadTecplotDomain(flow, "PRESSURE2");
    const auto saturation = ReadTecplotDomain(flow, "SATURATION1");
    const auto liquid_density = ReadTecplotDomain(flow, "DENSITY1");
    const auto gas_density = ReadTecplotDomain(flow, "DENSITY2");
    const auto co2 = ReadTecplotDomain(run.File("model_domain_MASS_TRANSPORT_line.tec"), "CO2");
    ASSERT_EQ(capillary.size(), 4u);
    ASSERT_EQ(co2.size(), 4u);
    for (int step = 1; step <= 3; ++step)
        for (std::size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(testing::Message() << "step " << step << " node " << i);
            const std::size_t k = static_cast<std::size_t>(step);
            // PRESSURE1 is p2 - p1, PRESSURE2 is p2.
            EXPECT_DOUBLE_EQ(capillary[k].nodes[i].value, 1000.0);
            EXPECT_DOUBLE_EQ(gas[k].nodes[i].value, RulePressure(i, step - 1) + 1000.0);
            EXPECT_DOUBLE_EQ(saturation[k].nodes[i].value, 0.8);
            EXPECT_DOUBLE_EQ(liquid_density[k].nodes[i].value, 1000.0);
            EXPECT_DOUBLE_EQ(gas_density[k].nodes[i].value, 600.0);
            EXPECT_NEAR(co2[k].nodes[i].value, 1000.0 * (1.0 + 0.1 * (step - 1)), 1e-9);
        }
    // The values read, with the pore volume of each node's share of its
    // elements (1/3 m x 0.25 / 2 per element): S2 V rho2 of gas and
    // S1 V c M of dissolved CO2.
    const std::string read = ReadFile(run.File("CheckDataRedIn_0001.csv"));
    EXPECT_NE(read.find("\n0; 0; 0; 0; 100000; 101000; 0.8; 0.2; 1000; 600; 0.044009; 5; "
                        "1.46696666667\n1; 0.333333333333; 0; 0; 100010; 101010; 0.8; 0.2; 1000; "
                        "600; 0.044009; 10; 2.93393333333\n"),
              std::string::npos)
        << read;
    // What trx sends back is the mass fraction of the concentration it holds.
    EXPECT_NE(run.Input(2).find("\n0 0 0 0 0.044009 0.05 1000 600\n"), std::string::npos)
        << run.Input(2);
    EXPECT_NE(run.Input(3).find("\n3 1 0 0 0.0484099 0.05 1000 600"), std::string::npos)
        << run.Input(3);
}

// ---- Exchanges that fail ---------------------------------------------------------

struct Failure
{
    const char* name;
    DumuxModel model;
    std::vector<std::string> says;  // pieces of the output, in order
    std::size_t calls;              // starts of the stand-in
};

DumuxModel With(DumuxModel model, const std::string& control)
{
    model.control = control;
    return model;
}

DumuxModel WithExecutable(DumuxModel model, const std::string& executable)
{
    Replace(model.files[".pcs"], StandInScope::Program(kDumux).string(), executable);
    return model;
}

TEST(DumuxModels, ABrokenExchangeEndsTheRunWithItsMessage)
{
    const std::string missing = "/nonexistent/dumux";
    const Failure failures[] = {
        {"header",
         With(MultiPhaseModel(), "wrong_header 1\n"),
         {"The header of the DUMUX result file does not fit to the definition!\n"},
         1},
        {"row count",
         With(LiquidModel(), "extra_row 1\n"),
         {"The number of nodes is not equal between TRX and DUMUX! 4, 5\n"},
         1},
        {"rounded coordinate",
         With(LiquidModel(), "rounded_coordinate 1\n"),
         {"The node coordinates are not equal between TRX and DUMUX!\n"},
         1},
        {"extra word",
         With(LiquidModel(), "extra_word 1\n"),
         {"The number of columns in the textfile is not constant!\nThe program is canceled\n"},
         1},
        {"simulator fails",
         With(LiquidModel(), "exit_on_call 1 3\n"),
         {"Warnung: DuMux doesn't run properly!!! \n"},
         1},
        {"no result",
         With(LiquidModel(), "silent_calls 11\n"),
         {"1. trial\n", "11. trial\n", "The DuMux execution does not work after 11 trials!\n"},
         11},
        {"missing executable",
         WithExecutable(LiquidModel(), missing),
         {"The DuMux executable could not be found! (" + missing + ")\n"},
         0},
        // With backslashes the simulator is never started; its results do not
        // come, and a missing executable is found all the same.
        {"backslash path",
         LiquidModel("dumux\\\\model"),
         {"11. trial\n", "The DuMux execution does not work after 11 trials!\n"},
         0},
        {"backslash path, no executable",
         WithExecutable(LiquidModel("dumux\\\\model"), missing),
         {"The DuMux executable could not be found! (" + missing + ")\n"},
         0},
        {"hours",
         LiquidModel("dumux/model", "HOUR"),
         {"This time unit was not considered yet\n"},
         0},
        {"no CO2 process",
         MultiPhaseModel(false),
         {"In the model exists dissolved gas but there is no dissolved C in water defined. Please "
          "ad the mass transport for dissolved CO2!\n"},
         1},
    };
    for (const Failure& f : failures)
    {
        SCOPED_TRACE(f.name);
        DumuxRun run;
        RunDumuxModel(f.model, run);
        EXPECT_EQ(run.result.exit_code, 1);
        std::size_t at = 0;
        for (const std::string& piece : f.says)
        {
            at = run.result.out.find(piece, at);
            ASSERT_NE(at, std::string::npos) << "missing: " << piece << "\n" << run.result.out;
        }
        EXPECT_EQ(run.calls.size(), f.calls);
        EXPECT_EQ(run.result.out.find("This step is accepted"), std::string::npos);
    }
}

TEST(DumuxModels, AResultThatComesAtTheLastTrialIsTaken)
{
    DumuxRun run;
    RunDumuxModel(With(LiquidModel(), "silent_calls 10\n"), run);
    ExpectNormalEnd(run.result);
    EXPECT_NE(run.result.out.find("11. trial\n"), std::string::npos);
    EXPECT_EQ(run.result.out.find("12. trial\n"), std::string::npos);
    // Steps 2 and 3 take one start each.
    EXPECT_EQ(run.calls.size(), 13u);
}

TEST(DumuxModels, ADuMuxFolderOutsideTheModelFolderIsWarnedAbout)
{
    DumuxModel model = LiquidModel("other/dumux/model");
    model.folder = "other/dumux/";
    DumuxRun run;
    RunDumuxModel(model, run);
    EXPECT_EQ(run.result.exit_code, 0) << run.result.out;
    EXPECT_NE(
        run.result.out.find(
            "Warning: The DuMux simulator model path is not part of the Tarnix model path!!!\n"
            "other\n\n"),
        std::string::npos)
        << run.result.out;
    // Once, in the first step; the check files go above the DuMux folder.
    EXPECT_EQ(run.result.out.find("Warning: The DuMux", run.result.out.find("Time step: 2")),
              std::string::npos);
    EXPECT_TRUE(fs::exists(run.File("other/CheckDataRedIn_0003.csv")));
}
}  // namespace
}  // namespace trx::test
