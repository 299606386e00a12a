// How whole runs end: a model that cannot give its result ends with exit
// code 1 and its message as the last line of standard output; one that runs
// to its end writes the termination line only then, after a summary of what
// it reported. The models are the quickstart column changed in one point
// each, and some are run with several linear solvers.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/models/model_files.h"

extern char** environ;

namespace trx::test
{
namespace
{
constexpr const char* kNormalEnd = "\n^O^: Your simulation is terminated normally ^O^ \n";
const std::string kFlow = "GROUNDWATER_FLOW";

// The quickstart's linear solver line with another solver code, iteration
// limit, preconditioner or storage model.
std::string SolverLine(int code, int limit = 1000, int preconditioner = 1, int storage = 2)
{
    return "  " + std::to_string(code) + " 1 1.0e-12 " + std::to_string(limit) + " 1.0 " +
           std::to_string(preconditioner) + " " + std::to_string(storage);
}

void SetSolver(ModelFiles& f, const std::string& line)
{
    Replace(f[".num"], "  2 1 1.0e-12 1000 1.0 1 2", line);
}

// A steady column without fixed heads and with a pumping well: its matrix is
// singular, and a solver that breaks down or finds a zero pivot gives no
// solution.
void SingularColumn(ModelFiles& f)
{
    f.erase(".bc");
    Replace(f[".pcs"], "  GROUNDWATER_FLOW\n", "  GROUNDWATER_FLOW\n $TIM_TYPE\n  STEADY\n");
    f[".st"] = Condition("#SOURCE_TERM", kFlow, "HEAD", "POINT RIGHT", -1.0e-4) + "#STOP\n";
    Replace(f[".num"], "PICARD LMAX 1 0.0 10.0", "PICARD LMAX 10 0.0 1.0e-6");
}

// The column as liquid flow in pascals, with a viscosity of 0: the
// conductances are not finite.
void ViscosityZero(ModelFiles& f)
{
    for (const char* extension : {".pcs", ".msh", ".num", ".tim", ".bc", ".ic", ".out"})
    {
        std::string& text = f[extension];
        for (std::size_t at = text.find(kFlow); at != std::string::npos; at = text.find(kFlow))
            text.replace(at, kFlow.size(), "LIQUID_FLOW");
        for (std::size_t at = text.find("HEAD"); at != std::string::npos; at = text.find("HEAD"))
            text.replace(at, 4, "PRESSURE1");
    }
    // A permeability that the viscosity turns into an infinite coefficient
    // (a viscosity of 0 is refused where it is read).
    Replace(f[".mmp"], "ISOTROPIC 1.0e-4", "ISOTROPIC 1.0e308");
    Replace(f[".num"], "LMAX 1 0.0 10.0", "LMAX 1 0.0 1.0e6");
}

// Self-adaptive steps from 1 s, at most 20 s, to the end at 100 s: doubled
// after at most 5 solver iterations, halved after 8 or more.
void SelfAdaptive(ModelFiles& f)
{
    Replace(f[".out"], "  200.0\n", "");  // an output time after the end is refused
    f[".tim"] = Block("#TIME_STEPPING",
                      {"$PCS_TYPE", " " + kFlow, "$TIME_START", " 0.0", "$TIME_END", " 100.0",
                       "$TIME_CONTROL", " SELF_ADAPTIVE", " MAX_TIME_STEP", " 20.0",
                       " MIN_TIME_STEP", " 1.0", " MULTIPLIER", " 5 2.0", " 8 0.5"}) +
                "#STOP\n";
}

// Error-based steps from 10 s to the end at 200 s, relative tolerance 0.1.
void PIControl(ModelFiles& f)
{
    f[".tim"] = Block("#TIME_STEPPING",
                      {"$PCS_TYPE", " " + kFlow, "$TIME_START", " 0.0", "$TIME_END", " 200.0",
                       "$TIME_CONTROL", " PI_AUTO_STEP_SIZE", " 1 0.1 1.0e-10 10.0"}) +
                "#STOP\n";
}

// The numbers that follow `label` in the step headers, in order.
std::vector<double> HeaderNumbers(const std::string& out, const std::string& label)
{
    std::vector<double> numbers;
    for (std::size_t at = out.find("Time step: "); at != std::string::npos;
         at = out.find("Time step: ", at + 1))
    {
        const std::size_t value = out.find(label, at) + label.size();
        numbers.push_back(std::stod(out.substr(value, out.find_first_of("|\n", value) - value)));
    }
    return numbers;
}

std::vector<double> StepSizes(const std::string& out)
{
    return HeaderNumbers(out, "Time step size: ");
}

std::vector<double> StepTimes(const std::string& out)
{
    return HeaderNumbers(out, "|  Time: ");
}

std::string LastLine(const std::string& out)
{
    const std::size_t end = out.find_last_not_of('\n');
    if (end == std::string::npos)
        return std::string();
    const std::size_t start = out.rfind('\n', end);
    return out.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

// One row: the change to the quickstart and how the run must end.
struct Outcome
{
    using Change = std::function<void(ModelFiles&)>;
    using Prepare = std::function<void(const std::filesystem::path&)>;
    using Check = std::function<void(const ProgramResult&, const std::filesystem::path&)>;

    std::string name;
    Change change;
    // Solver lines to run the model with; none: the model's own.
    std::vector<std::string> solvers;
    int exit_code = 1;
    // Pieces of the last line of standard output (exit 1), or of standard
    // output (exit 0).
    std::vector<std::string> says;
    // Whether the domain Tecplot file holds the start values alone (a failed
    // solve never reaches a result file).
    bool start_values_only = false;
    // Entries made in the working directory before the run.
    Prepare prepare;
    // Further checks of the run.
    Check check;

    Outcome(std::string row, Change c) : name(std::move(row)), change(std::move(c)) {}
    Outcome& With(std::vector<std::string> lines) { return solvers = std::move(lines), *this; }
    Outcome& Exits(int code) { return exit_code = code, *this; }
    Outcome& Says(std::string piece) { return says.push_back(std::move(piece)), *this; }
    Outcome& StartValuesOnly() { return start_values_only = true, *this; }
    Outcome& Before(Prepare p) { return prepare = std::move(p), *this; }
    Outcome& Then(Check c) { return check = std::move(c), *this; }
};

void PrintTo(const Outcome& o, std::ostream* os)
{
    *os << o.name;
}

class RunOutcome : public testing::TestWithParam<Outcome>
{
};

void RunOne(const Outcome& o, const std::string& solver)
{
    ModelFiles files = Quickstart();
    o.change(files);
    if (!solver.empty())
        SetSolver(files, solver);
    TempDir dir;
    for (const auto& [extension, text] : files)
        dir.Write("quickstart" + extension, text);
    if (o.prepare)
        o.prepare(dir.path());
    const ProgramResult r = RunTrx({"quickstart"}, "", dir.path());

    EXPECT_EQ(r.exit_code, o.exit_code) << r.out << r.err;
    if (o.exit_code == 0)
    {
        EXPECT_NE(r.out.find(kNormalEnd), std::string::npos) << r.out;
        for (const std::string& piece : o.says)
            EXPECT_NE(r.out.find(piece), std::string::npos) << "missing: " << piece << "\n"
                                                            << r.out;
    }
    else
    {
        // Only a normal end says so; the error is the last line.
        EXPECT_EQ(r.out.find(kNormalEnd), std::string::npos) << r.out;
        const std::string last = LastLine(r.out);
        for (const std::string& piece : o.says)
            EXPECT_NE(last.find(piece), std::string::npos)
                << "last line: " << last << "\nmissing: " << piece;
    }
    if (o.start_values_only)
    {
        const auto zones =
            ReadTecplotDomain(dir.path() / "quickstart_domain_GROUNDWATER_FLOW_line.tec", "HEAD");
        EXPECT_EQ(zones.size(), 1u);
        for (const ResultZone& zone : zones)
            for (const NodeValue& node : zone.nodes)
                EXPECT_DOUBLE_EQ(node.value, 10.0) << "t = " << zone.time;
    }
    if (o.check)
        o.check(r, dir.path());
}

TEST_P(RunOutcome, EndsAsTheModelDeserves)
{
    const Outcome& o = GetParam();
    if (o.solvers.empty())
        RunOne(o, "");
    for (const std::string& solver : o.solvers)
    {
        SCOPED_TRACE(solver);
        RunOne(o, solver);
    }
}

const Outcome kOutcomes[] = {
    // A solve that fails is no solution: the step is redone and, with the
    // same size each time, the run ends; only the start values were written.
    Outcome("FailedSolveIsNoSolution", SingularColumn)
        .With({SolverLine(1), SolverLine(2), SolverLine(3), SolverLine(4), SolverLine(7)})
        .Says("The last try: the GROUNDWATER_FLOW process got no solution from its linear solver.")
        .StartValuesOnly(),
    Outcome("ViscosityZeroGivesNoSolution", ViscosityZero)
        .With({SolverLine(1), SolverLine(2), SolverLine(5)})
        .Says("The last try: the LIQUID_FLOW process got no solution from its linear solver."),
    Outcome("NonFiniteBoundaryValueGivesNoSolution",
            [](ModelFiles& f) { Replace(f[".bc"], "CONSTANT 9.0", "CONSTANT 1.0e300"); })
        .With({SolverLine(2)})
        .Says("got no solution from its linear solver.")
        .StartValuesOnly(),
    // CG at its limit on the singular column: an unconverged solution,
    // reported once per step and counted. Under its Jacobi scaling the
    // matrix stays symmetric and CG settles within a few dozen iterations,
    // so the limit is ten; the Picard errors then no longer fall, and the
    // iteration ends at its limit of ten, a non-converged step that the
    // prescribed steps keep.
    Outcome("SolverAtItsLimitIsReportedAndCounted", SingularColumn)
        .With({SolverLine(5, 10)})
        .Exits(0)
        .Says("Reported during the run: 1 warnings, 1 non-converged non-linear iterations, 0 "
              "stagnated non-linear iterations, 10 linear solves stopped at their iteration "
              "limit, 0 rejected time steps\n" +
              std::string(kNormalEnd))
        .Then(
            [](const ProgramResult& r, const std::filesystem::path&)
            {
                const std::string limit = "Maximum iteration number reached";
                EXPECT_EQ(r.out.find(limit), r.out.rfind(limit)) << "reported once per step";
            }),
    // The failed solve under error-based control: each try takes the
    // strongest reduction, a fifth of the step.
    Outcome("FailedSolveUnderPIControlShrinksTheStep",
            [](ModelFiles& f)
            {
                SingularColumn(f);
                PIControl(f);
            })
        .With({SolverLine(2)})
        .Then(
            [](const ProgramResult& r, const std::filesystem::path&)
            {
                const std::vector<double> sizes = StepSizes(r.out);
                ASSERT_GE(sizes.size(), 3u);
                EXPECT_DOUBLE_EQ(sizes[0], 10.0);
                EXPECT_DOUBLE_EQ(sizes[1], 2.0);
                EXPECT_DOUBLE_EQ(sizes[2], 0.4);
            }),
    // A solver stopped at its limit never lets the step grow: CG with two
    // iterations.
    Outcome("SolverAtItsLimitNeverGrowsTheStep",
            [](ModelFiles& f)
            {
                SelfAdaptive(f);
                SetSolver(f, SolverLine(5, 2));
            })
        .Exits(0)
        .Says(" linear solves stopped at their iteration limit")
        .Then(
            [](const ProgramResult& r, const std::filesystem::path&)
            {
                // Each step after one whose solve stopped at the limit is no
                // larger.
                const std::string limit = "Maximum iteration number reached";
                std::vector<bool> stopped;
                for (std::size_t at = r.out.find("Time step: "); at != std::string::npos;)
                {
                    const std::size_t next = r.out.find("Time step: ", at + 1);
                    stopped.push_back(r.out.substr(at, next - at).find(limit) != std::string::npos);
                    at = next;
                }
                const std::vector<double> sizes = StepSizes(r.out);
                ASSERT_EQ(sizes.size(), stopped.size());
                ASSERT_TRUE(stopped.front());
                for (std::size_t k = 1; k < sizes.size(); ++k)
                {
                    if (stopped[k - 1])
                    {
                        EXPECT_LE(sizes[k], sizes[k - 1]) << "step " << k + 1;
                    }
                }
            }),
    // Adaptive controls land on the end time.
    Outcome("SelfAdaptiveStepsEndAtTheEndTime", SelfAdaptive)
        .Exits(0)
        .Then([](const ProgramResult& r, const std::filesystem::path&)
              { EXPECT_EQ(StepTimes(r.out).back(), 100.0); }),
    Outcome("PIStepsEndAtTheEndTime", PIControl)
        .Exits(0)
        .Then([](const ProgramResult& r, const std::filesystem::path&)
              { EXPECT_EQ(StepTimes(r.out).back(), 200.0); }),
    // Errors after which the result would be wrong end the run.
    Outcome("MisspeltProcessType",
            [](ModelFiles& f) { Replace(f[".pcs"], "GROUNDWATER_FLOW", "GROUNDWATER_FLOWW"); })
        // The reader's message, followed by the line that names the place.
        .Says("  file \"quickstart.pcs\", line 10, word \"GROUNDWATER_FLOWW\""),
    Outcome("WithoutNumericsThereIsNoErrorMethod", [](ModelFiles& f) { f.erase(".num"); })
        .Says("ERROR: Invalid error method for Iteration or Coupling Node error."),
    Outcome(
        "UnknownSimulator", [](ModelFiles& f)
        { Replace(f[".pcs"], "  GROUNDWATER_FLOW\n", "  GROUNDWATER_FLOW\n $SIMULATOR\n  FOO\n"); })
        .Says("names $SIMULATOR FOO"),
    Outcome("EmptyProcessFile", [](ModelFiles& f) { f[".pcs"] = ""; })
        .Says("Error: no process is defined in quickstart.pcs"),
    Outcome("StepLimitBeforeTheEndTime",
            [](ModelFiles& f) { Replace(f[".tim"], "  20 10.0", "  5 10.0"); })
        .Says("Error: the run reached its limit of 5 time steps at time 50, before the end time "
              "200"),
    Outcome("MissingMedia", [](ModelFiles& f) { f.erase(".mmp"); })
        .Says("Error: not enough MMP data"),
    // A step rejected again and again says why, and which keyword to set.
    Outcome("DefaultToleranceIsNamed",
            [](ModelFiles& f)
            {
                Replace(f[".bc"], "CONSTANT 9.0", "CONSTANT 8.0");
                Replace(f[".num"], " $NON_LINEAR_ITERATIONS\n  PICARD LMAX 1 0.0 10.0\n", "");
            })
        .Says("The last try: the GROUNDWATER_FLOW process has the error 2 against its tolerance "
              "1, the default of a numerics block without $NON_LINEAR_ITERATIONS: set "
              "$NON_LINEAR_ITERATIONS"),
    // Results that cannot be written end the run naming the file.
    Outcome("ResultFileThatCannotBeOpened", [](ModelFiles&) {})
        .Says("Error: the result file quickstart_domain_GROUNDWATER_FLOW_line.tec could not be "
              "written: it cannot be opened")
        .Before(
            [](const std::filesystem::path& dir)
            {
                std::filesystem::create_directories(
                    dir / "quickstart_domain_GROUNDWATER_FLOW_line.tec" / "taken");
            }),
    Outcome("ResultFileOnAFullDisk",
            [](ModelFiles& f)
            {
                Replace(f[".out"], "#STOP", "");
                f[".out"] += DomainOutputs(kFlow, "HEAD", {100.0});
            })
        .Says("Error: the result file quickstart_GROUNDWATER_FLOW.pvd could not be written: No "
              "space left on device")
        .Before(
            [](const std::filesystem::path& dir) {
                std::filesystem::create_symlink("/dev/full",
                                                dir / "quickstart_GROUNDWATER_FLOW.pvd");
            }),
    // The model as shipped: a normal end without a summary, and standard
    // output holds what went to standard error.
    Outcome("QuickstartEndsNormally", [](ModelFiles&) {})
        .Exits(0)
        .Says("tag #SURFACE not found or input stream error in GEOObjects\n")
        .Then(
            [](const ProgramResult& r, const std::filesystem::path&)
            {
                EXPECT_EQ(r.out.find("Reported during the run"), std::string::npos) << r.out;
                EXPECT_NE(r.err.find("tag #SURFACE not found"), std::string::npos);
            }),
};

INSTANTIATE_TEST_SUITE_P(Models, RunOutcome, testing::ValuesIn(kOutcomes),
                         [](const testing::TestParamInfo<Outcome>& info)
                         { return info.param.name; });

// Newton with BNORM takes its first right-hand-side norm before the solver
// may scale the system: the same for every storage model and
// preconditioner. In the first step only the fixed head of 9 m at the right
// end differs from the start (10 m): b holds -A(10,10) there and -A(9,10)
// at its neighbour, A = K/dx [1 -1; -1 1] + S0 dx/dt [1/3 1/6; 1/6 1/3] with
// K = S0 = 1e-4, dx = 1 m, dt = 10 s.
TEST(RunOutcome, FirstNewtonNormIsTheAssembledOne)
{
    const double diagonal = 1e-4 + 1e-5 / 3.0;
    const double neighbour = -1e-4 + 1e-5 / 6.0;
    const double norm = std::sqrt(diagonal * diagonal + neighbour * neighbour);
    char expected[32];
    std::snprintf(expected, sizeof expected, "|  %9.3e|", norm);
    for (int storage : {2, 3, 4})
        for (int preconditioner : {0, 1, 100, 101})
        {
            ModelFiles files = Quickstart();
            SetSolver(files, SolverLine(2, 1000, preconditioner, storage));
            Replace(files[".num"], "PICARD LMAX 1 0.0 10.0", "NEWTON BNORM 5 0.0 1.0e-6");
            ModelRun run("quickstart", files);
            EXPECT_EQ(run.result.exit_code, 0) << run.result.out;
            const std::size_t table = run.result.out.find("RHS Norm|");
            ASSERT_NE(table, std::string::npos) << run.result.out;
            const std::size_t row = run.result.out.find('\n', table) + 1;
            EXPECT_EQ(
                run.result.out.substr(row, run.result.out.find('\n', row) - row).find(expected) !=
                    std::string::npos,
                true)
                << "storage " << storage << ", preconditioner " << preconditioner << ": "
                << run.result.out.substr(row, 60) << " not " << expected;
        }
}
// Mass transport under Newton takes its Dirichlet values in increment form
// from the component's variable: a tracer entering a steady flow at its inlet
// value of 1 follows the Ogata-Banks profile, as it does under Picard.
TEST(RunOutcome, NewtonTransportTakesItsInletValue)
{
    const std::string transport = "MASS_TRANSPORT";
    constexpr double kEnd = 400.0;
    constexpr double kVelocity = 4e-4;  // pore velocity: K 1e-4 x gradient 1 / porosity 0.25
    constexpr double kDispersion = 0.02 * kVelocity;
    ModelFiles files =
        TracerColumn(50, 100, kEnd,
                     Block("#NUMERICS", {"$PCS_TYPE", " " + transport, "$LINEAR_SOLVER",
                                         " 2 1 1.0e-14 1000 1.0 1 2", "$NON_LINEAR_ITERATIONS",
                                         " NEWTON LMAX 1 0.0 10.0"}));
    files[".out"] = DomainOutputs(transport, "Tracer", {kEnd});
    ModelRun run("tracer", files);
    ExpectNormalEnd(run.result);
    const auto zones =
        ReadTecplotDomain(run.File("tracer_domain_MASS_TRANSPORT_line.tec"), "Tracer");
    ASSERT_EQ(zones.size(), 2u);
    const ResultZone& last = zones.back();
    ASSERT_EQ(last.nodes.size(), 51u);
    EXPECT_DOUBLE_EQ(last.nodes.front().value, 1.0);
    const double spread = 2.0 * std::sqrt(kDispersion * kEnd);
    const auto profile = [&](double x)
    {
        return 0.5 *
               (std::erfc((x - kVelocity * kEnd) / spread) +
                std::exp(kVelocity * x / kDispersion) * std::erfc((x + kVelocity * kEnd) / spread));
    };
    EXPECT_LT(MaxError(last, profile), 0.02);
}
// Standard output is flushed at the end of every step: a run killed from
// outside leaves its log ending on the rule of the last step it finished,
// never in the middle of a step.
TEST(RunOutcome, KilledRunKeepsItsLogUpToTheLastStep)
{
    ModelFiles files = Quickstart();
    files.erase(".out");
    Replace(files[".tim"], "  20 10.0", "  1000000 0.001");
    Replace(files[".tim"], "  200.0", "  1000.0");
    TempDir dir;
    for (const auto& [extension, text] : files)
        dir.Write("quickstart" + extension, text);
    const std::string log = (dir.path() / "log.txt").string();
    const std::string base = (dir.path() / "quickstart").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* const argv[] = {const_cast<char*>("trx"), const_cast<char*>(base.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, TRX_EXECUTABLE, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // The third step's header reaches the file once that step has ended.
    bool third = false;
    for (int k = 0; k < 6000 && !third; ++k)
    {
        third = ReadFile(log).find("Time step: 3|") != std::string::npos;
        if (!third)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(third);
    const std::string out = ReadFile(log);
    const std::string rule = "\n#############################################################\n";
    ASSERT_GE(out.size(), rule.size());
    EXPECT_EQ(out.substr(out.size() - rule.size()), rule) << out.substr(out.size() - 300);
}
}  // namespace
}  // namespace trx::test
