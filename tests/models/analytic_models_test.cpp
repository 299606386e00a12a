// Whole-program runs on models with analytic solutions: a steady
// groundwater column, transient heat conduction (erfc), advection and
// dispersion of a tracer in groundwater flow (Ogata-Banks; also sorbing and
// decaying), heat carried by groundwater, and transient liquid flow on
// quadrilaterals (the corner of two fixed sides). Each result is read back
// from the Tecplot domain file (and on one level from the VTK collection);
// the transient ones converge at second order when the mesh is refined (the
// time step with the square of the element size, so that the first-order
// implicit time steps keep pace).
// The values that a finer level must reach are the analytic ones: no number
// here comes from an earlier run.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/models/model_files.h"
#include "tests/models/model_results.h"

namespace trx::test
{
namespace
{
const std::string kGroundwater = "GROUNDWATER_FLOW";
const std::string kHeat = "HEAT_TRANSPORT";
const std::string kTransport = "MASS_TRANSPORT";
const std::string kLiquid = "LIQUID_FLOW";

// The results of one run: the last zone of the Tecplot domain file and,
// when asked for, the last time of the VTK collection.
struct Results
{
    ResultZone tecplot;
    ResultZone vtu;
};

// Runs the model and reads its results of `variable` (of the process `type`,
// on elements of the kind `element`) after a normal end.
Results RunModel(const std::string& base, const ModelFiles& files, const std::string& type,
                 const std::string& element, const std::string& variable, bool with_vtu)
{
    const ModelRun run(base, files);
    ExpectNormalEnd(run.result);
    Results r;
    const auto zones =
        ReadTecplotDomain(run.File(base + "_domain_" + type + "_" + element + ".tec"), variable);
    if (!zones.empty())
        r.tecplot = zones.back();
    if (with_vtu)
        r.vtu = ReadPvdLastValues(run.File(base + "_" + type + ".pvd"), variable);
    return r;
}

// A refinement of a transient model: level k has elements x 2^k elements
// and steps x 4^k time steps up to `end`.
struct Refinement
{
    int levels = 2;
    int elements = 20;
    int steps = 50;
    double end = 0.0;
    double coarse_bound = 0.0;  // the largest error the coarsest level may have
};

// Runs every level with run(elements, steps, with_vtu), the VTK collection
// read on the coarsest level only, and checks on each: the output time, the
// node count node_count(elements), the same error in the VTK collection as in
// the Tecplot file, and `also` (when given). The coarsest error is within the
// bound, and each finer level reduces the error by at least 2^1.8.
void ExpectSecondOrder(const Refinement& refinement,
                       const std::function<Results(int, int, bool)>& run,
                       const std::function<std::size_t(int)>& node_count,
                       const std::function<double(const ResultZone&)>& error,
                       const std::function<void(const ResultZone&)>& also = {})
{
    std::vector<double> errors;
    for (int level = 0; level < refinement.levels; ++level)
    {
        SCOPED_TRACE("level " + std::to_string(level));
        const int n = refinement.elements << level;
        const Results r = run(n, refinement.steps << (2 * level), level == 0);
        EXPECT_EQ(r.tecplot.time, refinement.end);
        ASSERT_EQ(r.tecplot.nodes.size(), node_count(n));
        errors.push_back(error(r.tecplot));
        testing::Test::RecordProperty("error_" + std::to_string(level), Number(errors.back()));
        if (also)
            also(r.tecplot);
        if (level == 0)
        {
            EXPECT_EQ(r.vtu.time, refinement.end);
            ASSERT_EQ(r.vtu.nodes.size(), node_count(n));
            EXPECT_NEAR(error(r.vtu), errors[0], 1e-12);
        }
    }
    EXPECT_LT(errors[0], refinement.coarse_bound);
    for (std::size_t level = 1; level < errors.size(); ++level)
    {
        const double order = Order(errors[level - 1], errors[level]);
        testing::Test::RecordProperty("order_" + std::to_string(level), std::to_string(order));
        EXPECT_GT(order, 1.8) << "level " << level << ": errors " << errors[level - 1] << " -> "
                              << errors[level];
    }
}

// Node counts of line meshes of n elements.
std::size_t LineNodes(int n)
{
    return static_cast<std::size_t>(n + 1);
}

// The largest node error against a profile along x.
std::function<double(const ResultZone&)> ErrorAgainst(double (*exact)(double))
{
    return [exact](const ResultZone& zone) { return MaxError(zone, exact); };
}

// ---- Steady groundwater column ------------------------------------------------

// Ten line elements of [0, 1] m, head 1 m at x = 0 and 0 at x = 1: the head
// is the straight line 1 - x, which linear elements reproduce exactly. No
// initial conditions (the head starts at 0), no source terms, solids or
// components. The model's files with the outputs given.
ModelFiles SteadyColumn(const std::string& outputs)
{
    return {{".pcs",
             Block("#PROCESS", {"$PCS_TYPE", " " + kGroundwater, "$TIM_TYPE", " STEADY"}) +
                 "#STOP\n"},
            {".msh", LineMesh(10, 1.0)},
            {".gli", NamedPoints({{"LEFT", 0.0}, {"RIGHT", 1.0}})},
            {".bc", Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT LEFT", 1.0) +
                        Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT RIGHT", 0.0) +
                        "#STOP\n"},
            {".mmp", Block("#MEDIUM_PROPERTIES",
                           {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0", "$STORAGE",
                            " 1 0.0", "$PERMEABILITY_TENSOR", " ISOTROPIC 1.0e-4"}) +
                         "#STOP\n"},
            {".mfp", kWater},
            {".tim", TimeSteps(kGroundwater, 1, 1.0) + "#STOP\n"},
            {".num", Numerics(kGroundwater) + "#STOP\n"},
            {".out", outputs}};
}

TEST(AnalyticModels, SteadyGroundwaterColumnIsLinear)
{
    ModelRun run("column", SteadyColumn(DomainOutputs(kGroundwater, "HEAD", {1.0})));
    ExpectNormalEnd(run.result);
    const auto line = [](double x) { return 1.0 - x; };
    const std::string tecplot = "column_domain_GROUNDWATER_FLOW_line.tec";
    ASSERT_TRUE(std::filesystem::exists(run.File(tecplot)));
    ASSERT_TRUE(std::filesystem::exists(run.File("column_GROUNDWATER_FLOW.pvd")));
    const auto zones = ReadTecplotDomain(run.File(tecplot), "HEAD");
    // The initial state and the end.
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones.front().time, 0.0);
    EXPECT_EQ(MaxError(zones.front(), [](double) { return 0.0; }), 0.0);
    EXPECT_EQ(zones.back().time, 1.0);
    ASSERT_EQ(zones.back().nodes.size(), 11u);
    EXPECT_LE(MaxError(zones.back(), line), 1e-10);
    const ResultZone vtu = ReadPvdLastValues(run.File("column_GROUNDWATER_FLOW.pvd"), "HEAD");
    EXPECT_EQ(vtu.time, 1.0);
    ASSERT_EQ(vtu.nodes.size(), 11u);
    EXPECT_LE(MaxError(vtu, line), 1e-10);
}

// The column's Darcy velocity is -K dh/dx = 1e-4 m/s everywhere. The velocity step runs when an
// output names the velocity, and not at all when nothing reads it.
TEST(AnalyticModels, SteadyColumnVelocitiesAreComputedOnlyWhenRead)
{
    constexpr const char* kVelocityStep = "->Calculate velocity";
    ModelRun unread("column", SteadyColumn(DomainOutputs(kGroundwater, "HEAD", {1.0})));
    ExpectNormalEnd(unread.result);
    EXPECT_EQ(unread.result.out.find(kVelocityStep), std::string::npos);

    ModelRun read("column", SteadyColumn(DomainOutputs(kGroundwater, "VELOCITY_X1", {1.0})));
    ExpectNormalEnd(read.result);
    EXPECT_NE(read.result.out.find(kVelocityStep), std::string::npos);
    const auto zones =
        ReadTecplotDomain(read.File("column_domain_GROUNDWATER_FLOW_line.tec"), "VELOCITY_X1");
    ASSERT_EQ(zones.size(), 2u);
    ASSERT_EQ(zones.back().nodes.size(), 11u);
    EXPECT_LE(MaxError(zones.back(), [](double) { return 1e-4; }), 1e-12);
}

// ---- Transient heat conduction --------------------------------------------------

// A bar of [0, 0.5] m at 0 °C; from t = 0 on 1 °C at x = 0. Solid only
// (porosity 0): density 2000 kg/m3, heat capacity 1000 J/(kg K), conductivity
// 2 W/(m K), so the diffusivity is 1e-6 m2/s; at t = 2500 s the profile is
// erfc(x / (2 sqrt(1e-6 t))), whose width 0.1 m keeps the far end cold
// (erfc(5) = 1.5e-12): the bar is semi-infinite for this time.
constexpr double kHeatEnd = 2500.0;

// The solid of both heat models: 2000 kg/m3, 1000 J/(kg K), 2 W/(m K).
const std::string kRock =
    Block("#SOLID_PROPERTIES", {"$DENSITY", " 1 2000.0", "$THERMAL", " EXPANSION 0.0", " CAPACITY",
                                " 1 1000.0", " CONDUCTIVITY", " 1 2.0"}) +
    "#STOP\n";

double HeatProfile(double x)
{
    return std::erfc(x / (2.0 * std::sqrt(1e-6 * kHeatEnd)));
}

Results RunHeatConduction(int n, int steps, bool with_vtu)
{
    return RunModel(
        "bar",
        {{".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + kHeat}) + "#STOP\n"},
         {".msh", LineMesh(n, 0.5)},
         {".gli", NamedPoints({{"LEFT", 0.0}})},
         {".bc",
          Condition("#BOUNDARY_CONDITION", kHeat, "TEMPERATURE1", "POINT LEFT", 1.0) + "#STOP\n"},
         {".ic", Condition("#INITIAL_CONDITION", kHeat, "TEMPERATURE1", "DOMAIN", 0.0) + "#STOP\n"},
         {".mmp", Block("#MEDIUM_PROPERTIES", {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA",
                                               " 1.0", "$POROSITY", " 1 0.0"}) +
                      "#STOP\n"},
         {".msp", kRock},
         {".mfp", kWater},
         {".num", Numerics(kHeat) + "#STOP\n"},
         {".tim", TimeSteps(kHeat, steps, kHeatEnd) + "#STOP\n"},
         {".out", DomainOutputs(kHeat, "TEMPERATURE1", {kHeatEnd})}},
        kHeat, "line", "TEMPERATURE1", with_vtu);
}

TEST(AnalyticModels, HeatConductionFollowsErfcAtSecondOrder)
{
    ExpectSecondOrder({3, 20, 50, kHeatEnd, 5e-3}, RunHeatConduction, LineNodes,
                      ErrorAgainst(HeatProfile));
}

// ---- Heating through a phase change -------------------------------------------

// A bar of one element [0, 1] m (porosity 0.3, saturated with water of 1000
// kg/m3) heated evenly from -2 °C by 5e5 W at each end, 1e6 W per m3; the
// solid of 2000 kg/m3 has capacity mode 2 with 1000 J/(kg K) below 0 °C,
// 2000 above 1 °C, linear in between, and the latent heat 3e5 J/kg of the
// pore water over that interval. Per m3 the capacity is 2e6 J/K below, 4e6
// above and 2e6 (1 + T) + 9e7 inside: heating takes 4e6 J to 0 °C, 9.3e7 J
// through the interval (to t = 97 s) and 4e6 J per kelvin after it. The
// steps are 0.1 s, and 1e-3 s where the temperature crosses the ends of the
// interval: a step that crosses one takes the capacity of its end, which
// costs at most the energy of a step (2.5e-4 K above the interval); inside
// it the capacity of the step's end costs 1e-5 K.
TEST(AnalyticModels, BarHeatedThroughZeroTakesTheEnergyOfItsPhaseChange)
{
    const std::string heat_numerics =
        Block("#NUMERICS", {"$PCS_TYPE", " " + kHeat, "$LINEAR_SOLVER", " 2 1 1.0e-14 1000 1.0 1 2",
                            "$NON_LINEAR_ITERATIONS", " PICARD LMAX 50 0.0 1e-11"});
    const std::string steps =
        Block("#TIME_STEPPING",
              {"$PCS_TYPE", " " + kHeat, "$TIME_STEPS", " 39 0.1", " 200 0.001", " 928 0.1",
               " 200 0.001", " 79 0.1", "$TIME_START", " 0.0", "$TIME_END", " 105.0"});
    const auto source = [](const char* point)
    {
        return Block("#SOURCE_TERM",
                     {"$PCS_TYPE", " " + kHeat, "$PRIMARY_VARIABLE", " TEMPERATURE1", "$GEO_TYPE",
                      std::string(" POINT ") + point, "$DIS_TYPE", " CONSTANT_NEUMANN 5e5"});
    };
    const ModelRun run(
        "thaw",
        {{".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + kHeat}) + "#STOP\n"},
         {".msh", LineMesh(1, 1.0)},
         {".gli", NamedPoints({{"LEFT", 0.0}, {"RIGHT", 1.0}})},
         {".bc", "#STOP\n"},
         {".st", source("LEFT") + source("RIGHT") + "#STOP\n"},
         {".ic",
          Condition("#INITIAL_CONDITION", kHeat, "TEMPERATURE1", "DOMAIN", -2.0) + "#STOP\n"},
         {".mmp", Block("#MEDIUM_PROPERTIES", {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA",
                                               " 1.0", "$POROSITY", " 1 0.3"}) +
                      "#STOP\n"},
         {".msp", Block("#SOLID_PROPERTIES",
                        {"$DENSITY", " 1 2000.0", "$THERMAL", " EXPANSION 0.0", " CAPACITY",
                         " 2 1000 2000 0 1 3e5", " CONDUCTIVITY", " 1 2.0"}) +
                      "#STOP\n"},
         {".mfp", kWater},
         {".num", heat_numerics + "#STOP\n"},
         {".tim", steps + "#STOP\n"},
         {".out", DomainOutputs(kHeat, "TEMPERATURE1", {2.0, 50.0, 105.0})}});
    ExpectNormalEnd(run.result);
    const auto zones =
        ReadTecplotDomain(run.File("thaw_domain_" + kHeat + "_line.tec"), "TEMPERATURE1");
    // Below: 2e6 T; inside: the energy 5e7 - 4e6 = 9.2e7 T + 1e6 T^2; above:
    // 4e6 per kelvin beyond 1 °C from t = 97 s on.
    const double inside = (-9.2e7 + std::sqrt(9.2e7 * 9.2e7 + 4.0 * 1e6 * 4.6e7)) / 2e6;
    struct Expected
    {
        double time;
        double temperature;
        double tolerance;
    };
    const Expected expected[] = {{2.0, -1.0, 1e-9}, {50.0, inside, 1e-4}, {105.0, 3.0, 1e-3}};
    ASSERT_EQ(zones.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        const ResultZone& zone = zones[i + 1];
        EXPECT_EQ(zone.time, expected[i].time);
        EXPECT_LT(MaxError(zone, [&](double) { return expected[i].temperature; }),
                  expected[i].tolerance)
            << "t = " << zone.time;
    }
}

// ---- Advection and dispersion in groundwater flow ---------------------------------

// A column of [0, 0.5] m with head 0.5 m at x = 0 and 0 at x = 0.5 (steady),
// hydraulic conductivity 1e-4 m/s and porosity 0.25: pore velocity
// v = 4e-4 m/s. A tracer enters at x = 0 with concentration 1; longitudinal
// dispersivity 0.02 m, no diffusion: D = 8e-6 m2/s. At t = 400 s the front
// stands at x = 0.16 m, 3 widths before the outlet (the column is
// semi-infinite to 2e-5).
constexpr double kPoreVelocity = 4e-4;
constexpr double kDispersion = 0.02 * kPoreVelocity;
constexpr double kTransportEnd = 400.0;

// A tracer that may sorb (linear isotherm with distribution coefficient Kd
// on a solid of density 2000 kg/m3) and decay (first order, rate k, in the
// water and on the solid alike). The decay is the component's own, or done
// by the kinetic reactions: Monod degradation by a constant immobile biomass
// X far in its first-order range (half-saturation K = 10^6 C0, so that
// mu X S / (K + S) = k S to 1e-6).
struct Tracer
{
    double kd = 0.0;     // m3/kg
    double decay = 0.0;  // 1/s
    bool kinetic = false;
    double end = kTransportEnd;

    double Retardation() const { return 1.0 + (1.0 - 0.25) * 2000.0 * kd / 0.25; }

    // The profile at the end time: velocity and dispersion divided by the
    // retardation, and with decay the front speed u = v sqrt(1 + 4 k D / v^2)
    // (Ogata-Banks when k = 0).
    double Profile(double x) const
    {
        const double t = end;
        const double v = kPoreVelocity / Retardation();
        const double d = kDispersion / Retardation();
        const double u = v * std::sqrt(1.0 + 4.0 * decay * d / (v * v));
        const double spread = 2.0 * std::sqrt(d * t);
        return 0.5 * (std::exp((v - u) * x / (2.0 * d)) * std::erfc((x - u * t) / spread) +
                      std::exp((v + u) * x / (2.0 * d)) * std::erfc((x + u * t) / spread));
    }
};

// The biomass and the Monod reaction that degrade the tracer at `decay`.
void AddKineticDecay(ModelFiles& files, double decay)
{
    constexpr double kHalfSaturation = 1e6;  // 10^6 C0
    constexpr double kBiomass = 1.0;
    std::string& processes = files[".pcs"];
    processes.insert(processes.rfind("#STOP"), Block("#PROCESS", {"$PCS_TYPE", " " + kTransport}));
    std::string& components = files[".mcp"];
    components.insert(components.rfind("#STOP"),
                      Block("#COMPONENT_PROPERTIES",
                            {"$NAME", " Biomass", "$MOBILE", " 0", "$DIFFUSION", " 1 0.0"}));
    std::string& ic = files[".ic"];
    ic.insert(ic.rfind("#STOP"),
              Condition("#INITIAL_CONDITION", kTransport, "Biomass", "DOMAIN", kBiomass));
    files[".krc"] =
        "#REACTION\n $NAME\n  DEGRADATION\n $TYPE\n  monod\n $BACTERIANAME\n  Biomass\n"
        " $EQUATION\n  Tracer = Biomass\n $RATECONSTANT\n  " +
        Number(decay * kHalfSaturation / kBiomass) + " 1\n $GROWTH\n  0\n $MONODTERMS\n  Tracer " +
        Number(kHalfSaturation) +
        " 1\n $PRODUCTIONSTOCH\n  Tracer -1\n"
        "#KINREACTIONDATA\n $SOLVER_TYPE\n  1\n $RELATIVE_ERROR\n  1e-10\n"
        " $INITIAL_TIMESTEP\n  1e-3\n#STOP\n";
}

Results RunTracerColumn(const Tracer& tracer, int n, int steps, bool with_vtu)
{
    ModelFiles files = TracerColumn(n, steps, tracer.end, Numerics(kTransport));
    files[".out"] = DomainOutputs(kTransport, "Tracer", {tracer.end});
    if (tracer.kinetic)
        AddKineticDecay(files, tracer.decay);
    else if (tracer.kd > 0.0 || tracer.decay > 0.0)
    {
        std::string& component = files[".mcp"];
        component.erase(component.rfind("#STOP"));
        if (tracer.kd > 0.0)
            component += " $ISOTHERM\n  1 " + Number(tracer.kd) + "\n";
        if (tracer.decay > 0.0)
            component += " $DECAY\n  1 " + Number(tracer.decay) + " 1.0\n";
        component += "#STOP\n";
        files[".msp"] = "#SOLID_PROPERTIES\n $DENSITY\n  1 2000.0\n#STOP\n";
    }
    return RunModel("tracer", files, kTransport, "line", "Tracer", with_vtu);
}

// The tracer's column on every level of the refinement against `exact`.
void ExpectTracerAtSecondOrder(const Tracer& tracer, const Refinement& refinement,
                               const std::function<double(double)>& exact)
{
    ExpectSecondOrder(
        refinement,
        [&tracer](int n, int steps, bool with_vtu)
        { return RunTracerColumn(tracer, n, steps, with_vtu); },
        LineNodes, [&exact](const ResultZone& zone) { return MaxError(zone, exact); });
}

double OgataBanks(double x)
{
    return Tracer().Profile(x);
}

// The tracer mass per unit cross-section of the analytic solution, by the
// midpoint rule on a fine grid.
double OgataBanksMass()
{
    constexpr int kIntervals = 20000;
    double sum = 0.0;
    for (int i = 0; i < kIntervals; ++i)
        sum += OgataBanks(0.5 * (i + 0.5) / kIntervals);
    return 0.25 * 0.5 * sum / kIntervals;
}

TEST(AnalyticModels, TracerFollowsOgataBanksAtSecondOrder)
{
    // The elements keep the tracer that came in: the mass in the column is the
    // analytic one on every mesh.
    const double exact_mass = OgataBanksMass();
    ExpectSecondOrder(
        {3, 20, 40, kTransportEnd, 2e-2},
        [](int n, int steps, bool with_vtu) { return RunTracerColumn({}, n, steps, with_vtu); },
        LineNodes, ErrorAgainst(OgataBanks),
        [exact_mass](const ResultZone& zone)
        { EXPECT_NEAR(LineIntegral(zone, 0.25), exact_mass, 1e-4 * exact_mass); });
}

// Sorption with Kd = 1e-4 m3/kg (retardation 1.6) and decay at 1e-3 1/s: the
// front slows to 0.1 m at 400 s and its height falls.
TEST(AnalyticModels, SorbingDecayingTracerFollowsItsProfileAtSecondOrder)
{
    const Tracer tracer{1e-4, 1e-3};
    ASSERT_DOUBLE_EQ(tracer.Retardation(), 1.6);
    ExpectTracerAtSecondOrder(tracer, {2, 20, 40, kTransportEnd, 1e-2},
                              [&tracer](double x) { return tracer.Profile(x); });
}

// The same decay at 1e-3 1/s done by the kinetic reactions after the
// transport of every step: the splitting adds an error of the order of the
// time step, which falls with the square of the element size here.
TEST(AnalyticModels, TracerDegradedByKineticsFollowsTheDecayProfileAtSecondOrder)
{
    const Tracer tracer{0.0, 1e-3, true};
    ExpectTracerAtSecondOrder(tracer, {2, 20, 40, kTransportEnd, 2e-2},
                              [&tracer](double x) { return tracer.Profile(x); });
}

// Degraded at 1e-2 1/s, the column reaches its steady profile
// C0 exp((v - sqrt(v^2 + 4 D k)) x / (2 D)) by 2000 s (the front passed the
// outlet 1300 s before); at the outlet it is 1e-4 C0, so that the column is
// semi-infinite for it.
TEST(AnalyticModels, TracerDegradedByKineticsReachesTheSteadyProfileAtSecondOrder)
{
    constexpr double k = 1e-2;
    constexpr double end = 2000.0;
    const Tracer tracer{0.0, k, true, end};
    const auto steady = [](double x)
    {
        const double v = kPoreVelocity;
        const double d = kDispersion;
        return std::exp((v - std::sqrt(v * v + 4.0 * d * k)) * x / (2.0 * d));
    };
    ExpectTracerAtSecondOrder(tracer, {2, 20, 1000, end, 3e-2}, steady);
}

// ---- Heat carried by groundwater --------------------------------------------------

// The column of [0, 1] m carries water at the Darcy flux q = 1e-5 m/s (head
// 0.1 m at x = 0, 0 at x = 1, conductivity 1e-4 m/s); porosity 0.25. Water:
// 1000 kg/m3, 4000 J/(kg K), 0.6 W/(m K); solid: 2000 kg/m3, 1000 J/(kg K),
// 2 W/(m K). From t = 0 on 1 °C at the inlet. The medium's heat capacity
// C = 0.75 x 2e6 + 0.25 x 4e6 J/(m3 K) and conductivity 0.75 x 2 + 0.25 x 0.6
// W/(m K) give the thermal front speed q x 4e6 / C = 1.6e-5 m/s and the
// diffusivity 6.6e-7 m2/s: at t = 1e4 s the Ogata-Banks profile of these two.
constexpr double kHeatFlowEnd = 1e4;

double ThermalFront(double x)
{
    const double capacity = 0.75 * 2000.0 * 1000.0 + 0.25 * 1000.0 * 4000.0;
    const double v = 1e-5 * 1000.0 * 4000.0 / capacity;
    const double d = (0.75 * 2.0 + 0.25 * 0.6) / capacity;
    const double spread = 2.0 * std::sqrt(d * kHeatFlowEnd);
    return 0.5 * (std::erfc((x - v * kHeatFlowEnd) / spread) +
                  std::exp(v * x / d) * std::erfc((x + v * kHeatFlowEnd) / spread));
}

Results RunHeatInGroundwater(int n, int steps, bool with_vtu)
{
    return RunModel(
        "warm",
        {{".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + kGroundwater, "$TIM_TYPE", " STEADY"}) +
                      Block("#PROCESS", {"$PCS_TYPE", " " + kHeat}) + "#STOP\n"},
         {".msh", LineMesh(n, 1.0)},
         {".gli", NamedPoints({{"LEFT", 0.0}, {"RIGHT", 1.0}})},
         {".bc", Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT LEFT", 0.1) +
                     Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT RIGHT", 0.0) +
                     Condition("#BOUNDARY_CONDITION", kHeat, "TEMPERATURE1", "POINT LEFT", 1.0) +
                     "#STOP\n"},
         {".ic", Condition("#INITIAL_CONDITION", kHeat, "TEMPERATURE1", "DOMAIN", 0.0) + "#STOP\n"},
         {".mmp", Block("#MEDIUM_PROPERTIES",
                        {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0", "$POROSITY",
                         " 1 0.25", "$STORAGE", " 1 0.0", "$PERMEABILITY_TENSOR",
                         " ISOTROPIC 1.0e-4", "$HEAT_DISPERSION", " 1 0.0 0.0"}) +
                      "#STOP\n"},
         {".msp", kRock},
         {".mfp", Block("#FLUID_PROPERTIES", {"$FLUID_TYPE", " LIQUID", "$DENSITY", " 1 1000.0",
                                              "$VISCOSITY", " 1 1.0e-3", "$SPECIFIC_HEAT_CAPACITY",
                                              " 1 4000.0", "$HEAT_CONDUCTIVITY", " 1 0.6"}) +
                      "#STOP\n"},
         {".num", Numerics(kGroundwater) + Numerics(kHeat) + "#STOP\n"},
         {".tim", TimeSteps(kGroundwater, steps, kHeatFlowEnd) +
                      TimeSteps(kHeat, steps, kHeatFlowEnd) + "#STOP\n"},
         {".out", DomainOutputs(kHeat, "TEMPERATURE1", {kHeatFlowEnd})}},
        kHeat, "line", "TEMPERATURE1", with_vtu);
}

TEST(AnalyticModels, HeatCarriedByGroundwaterFollowsOgataBanksAtSecondOrder)
{
    ExpectSecondOrder({2, 40, 25, kHeatFlowEnd, 2e-2}, RunHeatInGroundwater, LineNodes,
                      ErrorAgainst(ThermalFront));
}

// ---- Transient liquid flow on quadrilaterals --------------------------------------

// A square of [0, 0.3] x [0, 0.3] m of n x n quadrilaterals at pressure 0;
// from t = 0 on 1 Pa along its sides x = 0 and y = 0 (one polyline of three
// points). Permeability 1e-12 m2, viscosity 1e-3 Pa s and storage 1e-6 1/Pa
// make the diffusivity 1e-3 m2/s: 1 - p is the product of the two 1-D
// profiles, p = 1 - erf(x / w) erf(y / w) with w = 2 sqrt(1e-3 t) = 0.1 m at
// t = 2.5 s (the far sides see 2e-5 of the change). The polyline's epsilon
// keeps the condition on the two sides alone (its default of 0.01 m would
// reach the next row of nodes of meshes finer than 1 cm).
constexpr double kCornerEnd = 2.5;
constexpr double kCornerSide = 0.3;

double CornerPressure(double x, double y)
{
    const double w = 2.0 * std::sqrt(1e-3 * kCornerEnd);
    return 1.0 - std::erf(x / w) * std::erf(y / w);
}

Results RunLiquidCorner(int n, int steps, bool with_vtu)
{
    const std::string side = Number(kCornerSide);
    return RunModel(
        "corner",
        {{".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + kLiquid}) + "#STOP\n"},
         {".msh", QuadStripMesh(n, n, kCornerSide, kCornerSide)},
         {".gli", "#POINTS\n0 " + side + " 0.0 0.0\n1 0.0 0.0 0.0\n2 0.0 " + side +
                      " 0.0\n#POLYLINE\n $NAME\n  SIDES\n $EPSILON\n  1e-6\n $POINTS\n  0\n  1\n"
                      "  2\n#STOP\n"},
         {".bc", Condition("#BOUNDARY_CONDITION", kLiquid, "PRESSURE1", "POLYLINE SIDES", 1.0) +
                     "#STOP\n"},
         {".ic", Condition("#INITIAL_CONDITION", kLiquid, "PRESSURE1", "DOMAIN", 0.0) + "#STOP\n"},
         {".mmp",
          Block("#MEDIUM_PROPERTIES",
                {"$GEOMETRY_DIMENSION", " 2", "$GEOMETRY_AREA", " 1.0", "$POROSITY", " 1 0.2",
                 "$STORAGE", " 1 1.0e-6", "$PERMEABILITY_TENSOR", " ISOTROPIC 1.0e-12"}) +
              "#STOP\n"},
         {".mfp", kWater},
         {".num", Numerics(kLiquid) + "#STOP\n"},
         {".tim", TimeSteps(kLiquid, steps, kCornerEnd) + "#STOP\n"},
         {".out", DomainOutputs(kLiquid, "PRESSURE1", {kCornerEnd})}},
        kLiquid, "quad", "PRESSURE1", with_vtu);
}

// The largest difference between the nodes' values and the corner pressure.
double CornerError(const ResultZone& zone)
{
    double error = 0.0;
    for (const NodeValue& node : zone.nodes)
        error = std::max(error, std::fabs(node.value - CornerPressure(node.x, node.y)));
    return error;
}

TEST(AnalyticModels, LiquidFlowOnQuadrilateralsFollowsTheCornerSolutionAtSecondOrder)
{
    // Symmetric about the diagonal: node (i, j) and node (j, i).
    const auto symmetric = [](const ResultZone& zone)
    {
        const int n = static_cast<int>(std::lround(std::sqrt(zone.nodes.size()))) - 1;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i < j; ++i)
                EXPECT_NEAR(zone.nodes[j * (n + 1) + i].value, zone.nodes[i * (n + 1) + j].value,
                            1e-9)
                    << "node " << i << ", " << j;
    };
    ExpectSecondOrder(
        {2, 6, 10, kCornerEnd, 3e-2}, RunLiquidCorner,
        [](int n) { return static_cast<std::size_t>((n + 1) * (n + 1)); }, CornerError, symmetric);
}
}  // namespace
}  // namespace trx::test
