// Whole-program runs on models with analytic solutions: a steady
// groundwater column, transient heat conduction (erfc), advection and
// dispersion of a tracer in groundwater flow (Ogata-Banks), and transient
// liquid flow on quadrilaterals. Each result is read back from the Tecplot
// domain file and from the VTK collection; the transient ones converge at
// second order when the mesh is refined (the time step with the square of
// the element size, so that the first-order implicit time steps keep pace).
// The values that a finer level must reach are the analytic ones: no number
// here comes from an earlier run.

#include <gtest/gtest.h>

#include <cmath>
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

Results ReadResults(const ModelRun& run, const std::string& base, const std::string& type,
                    const std::string& element, const std::string& variable, bool with_vtu)
{
    Results r;
    const auto zones =
        ReadTecplotDomain(run.File(base + "_domain_" + type + "_" + element + ".tec"), variable);
    if (!zones.empty())
        r.tecplot = zones.back();
    if (with_vtu)
        r.vtu = ReadPvdLastValues(run.File(base + "_" + type + ".pvd"), variable);
    return r;
}

// Errors of the levels of a refinement: the first level is within
// `coarse_bound`, and each finer level (element size halved) reduces the
// error by at least 2^1.8.
void ExpectSecondOrder(const std::vector<double>& errors, double coarse_bound)
{
    ASSERT_FALSE(errors.empty());
    EXPECT_LT(errors[0], coarse_bound);
    for (std::size_t level = 1; level < errors.size(); ++level)
    {
        testing::Test::RecordProperty("order_" + std::to_string(level),
                                      std::to_string(Order(errors[level - 1], errors[level])));
        EXPECT_GT(Order(errors[level - 1], errors[level]), 1.8)
            << "level " << level << ": errors " << errors[level - 1] << " -> " << errors[level];
    }
}

// ---- Steady groundwater column ------------------------------------------------

// Ten line elements of [0, 1] m, head 1 m at x = 0 and 0 at x = 1: the head
// is the straight line 1 - x, which linear elements reproduce exactly. No
// initial conditions (the head starts at 0), no numerics (the process's
// defaults: BiCGSTAB to 1e-12), no source terms, solids or components.
TEST(AnalyticModels, SteadyGroundwaterColumnIsLinear)
{
    ModelRun run(
        "column",
        {{".pcs",
          Block("#PROCESS", {"$PCS_TYPE", " " + kGroundwater, "$TIM_TYPE", " STEADY"}) + "#STOP\n"},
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
         {".out", DomainOutputs(kGroundwater, "HEAD", {1.0})}});
    ExpectNormalEnd(run.result);
    EXPECT_NE(run.result.out.find("Warning in CQVProcess::Create() - no NUM data\n"),
              std::string::npos);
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

// ---- Transient heat conduction --------------------------------------------------

// A bar of [0, 0.5] m at 0 °C; from t = 0 on 1 °C at x = 0. Solid only
// (porosity 0): density 2000 kg/m3, heat capacity 1000 J/(kg K), conductivity
// 2 W/(m K), so the diffusivity is 1e-6 m2/s; at t = 2500 s the profile is
// erfc(x / (2 sqrt(1e-6 t))), whose width 0.1 m keeps the far end cold
// (erfc(5) = 1.5e-12): the bar is semi-infinite for this time.
constexpr double kHeatEnd = 2500.0;

double HeatProfile(double x)
{
    return std::erfc(x / (2.0 * std::sqrt(1e-6 * kHeatEnd)));
}

Results RunHeatConduction(int n, int steps, bool with_vtu)
{
    ModelRun run(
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
         {".msp",
          Block("#SOLID_PROPERTIES", {"$DENSITY", " 1 2000.0", "$THERMAL", " EXPANSION 0.0",
                                      " CAPACITY", " 1 1000.0", " CONDUCTIVITY", " 1 2.0"}) +
              "#STOP\n"},
         {".mfp", kWater},
         {".num", Numerics(kHeat) + "#STOP\n"},
         {".tim", TimeSteps(kHeat, steps, kHeatEnd) + "#STOP\n"},
         {".out", DomainOutputs(kHeat, "TEMPERATURE1", {kHeatEnd})}});
    ExpectNormalEnd(run.result);
    return ReadResults(run, "bar", kHeat, "line", "TEMPERATURE1", with_vtu);
}

TEST(AnalyticModels, HeatConductionFollowsErfcAtSecondOrder)
{
    std::vector<double> errors;
    for (int level = 0; level < 3; ++level)
    {
        const int n = 20 << level;
        const Results r = RunHeatConduction(n, 50 << (2 * level), level == 0);
        EXPECT_EQ(r.tecplot.time, kHeatEnd);
        ASSERT_EQ(r.tecplot.nodes.size(), static_cast<std::size_t>(n + 1));
        errors.push_back(MaxError(r.tecplot, HeatProfile));
        if (level == 0)
        {
            // The VTK collection holds the same values.
            EXPECT_EQ(r.vtu.time, kHeatEnd);
            ASSERT_EQ(r.vtu.nodes.size(), 21u);
            EXPECT_NEAR(MaxError(r.vtu, HeatProfile), errors[0], 1e-12);
        }
    }
    ExpectSecondOrder(errors, 5e-3);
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

double OgataBanks(double x)
{
    const double t = kTransportEnd;
    const double spread = 2.0 * std::sqrt(kDispersion * t);
    return 0.5 * (std::erfc((x - kPoreVelocity * t) / spread) +
                  std::exp(kPoreVelocity * x / kDispersion) *
                      std::erfc((x + kPoreVelocity * t) / spread));
}

Results RunTracerColumn(int n, int steps, bool with_vtu)
{
    ModelRun run(
        "tracer",
        {{".pcs", SteadyFlowAndTransport()},
         {".mcp", TracerComponent()},
         {".msh", LineMesh(n, 0.5)},
         {".gli", NamedPoints({{"LEFT", 0.0}, {"RIGHT", 0.5}})},
         {".bc", Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT LEFT", 0.5) +
                     Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT RIGHT", 0.0) +
                     Condition("#BOUNDARY_CONDITION", kTransport, "Tracer", "POINT LEFT", 1.0) +
                     "#STOP\n"},
         {".ic", Condition("#INITIAL_CONDITION", kGroundwater, "HEAD", "DOMAIN", 0.0) +
                     Condition("#INITIAL_CONDITION", kTransport, "Tracer", "DOMAIN", 0.0) +
                     "#STOP\n"},
         {".mmp",
          Block("#MEDIUM_PROPERTIES",
                {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0", "$POROSITY", " 1 0.25",
                 "$STORAGE", " 1 0.0", "$TORTUOSITY", " 1 1.0", "$PERMEABILITY_TENSOR",
                 " ISOTROPIC 1.0e-4", "$MASS_DISPERSION", " 1 0.02 0.002"}) +
              "#STOP\n"},
         {".mfp", kWater},
         {".num", Numerics(kGroundwater) + Numerics(kTransport) + "#STOP\n"},
         {".tim", TimeSteps(kGroundwater, steps, kTransportEnd) +
                      TimeSteps(kTransport, steps, kTransportEnd) + "#STOP\n"},
         {".out", DomainOutputs(kTransport, "Tracer", {kTransportEnd})}});
    ExpectNormalEnd(run.result);
    return ReadResults(run, "tracer", kTransport, "line", "Tracer", with_vtu);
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
    std::vector<double> errors;
    const double exact_mass = OgataBanksMass();
    for (int level = 0; level < 3; ++level)
    {
        const int n = 20 << level;
        const Results r = RunTracerColumn(n, 40 << (2 * level), level == 0);
        EXPECT_EQ(r.tecplot.time, kTransportEnd);
        ASSERT_EQ(r.tecplot.nodes.size(), static_cast<std::size_t>(n + 1));
        errors.push_back(MaxError(r.tecplot, OgataBanks));
        // The elements keep the tracer that came in: the mass in the column is
        // the analytic one on every mesh.
        EXPECT_NEAR(LineIntegral(r.tecplot, 0.25), exact_mass, 1e-4 * exact_mass)
            << "level " << level;
        if (level == 0)
        {
            ASSERT_EQ(r.vtu.nodes.size(), 21u);
            EXPECT_NEAR(MaxError(r.vtu, OgataBanks), errors[0], 1e-12);
        }
    }
    ExpectSecondOrder(errors, 2e-2);
}

// ---- Transient liquid flow on quadrilaterals --------------------------------------

// A strip of [0, 0.5] x [0, 0.1] m of n x 2 quadrilaterals at pressure 0;
// from t = 0 on 1 Pa along its left side. Permeability 1e-12 m2, viscosity
// 1e-3 Pa s and storage 1e-6 1/Pa make the diffusivity 1e-3 m2/s: at
// t = 2.5 s the pressure is erfc(x / (2 sqrt(1e-3 t))) across the strip's
// whole height. The polyline's epsilon keeps the condition on the left side
// alone (its default of 0.01 m would reach the next column of nodes of the
// finer meshes).
constexpr double kStripEnd = 2.5;

double PressureFront(double x)
{
    return std::erfc(x / (2.0 * std::sqrt(1e-3 * kStripEnd)));
}

Results RunLiquidStrip(int n, int steps, bool with_vtu)
{
    ModelRun run(
        "strip",
        {{".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + kLiquid}) + "#STOP\n"},
         {".msh", QuadStripMesh(n, 2, 0.5, 0.1)},
         {".gli",
          "#POINTS\n0 0.0 0.0 0.0\n1 0.0 0.1 0.0\n#POLYLINE\n $NAME\n  LEFT\n"
          " $EPSILON\n  1e-6\n $POINTS\n  0\n  1\n#STOP\n"},
         {".bc",
          Condition("#BOUNDARY_CONDITION", kLiquid, "PRESSURE1", "POLYLINE LEFT", 1.0) + "#STOP\n"},
         {".ic", Condition("#INITIAL_CONDITION", kLiquid, "PRESSURE1", "DOMAIN", 0.0) + "#STOP\n"},
         {".mmp",
          Block("#MEDIUM_PROPERTIES",
                {"$GEOMETRY_DIMENSION", " 2", "$GEOMETRY_AREA", " 1.0", "$POROSITY", " 1 0.2",
                 "$STORAGE", " 1 1.0e-6", "$PERMEABILITY_TENSOR", " ISOTROPIC 1.0e-12"}) +
              "#STOP\n"},
         {".mfp", kWater},
         {".num", Numerics(kLiquid) + "#STOP\n"},
         {".tim", TimeSteps(kLiquid, steps, kStripEnd) + "#STOP\n"},
         {".out", DomainOutputs(kLiquid, "PRESSURE1", {kStripEnd})}});
    ExpectNormalEnd(run.result);
    return ReadResults(run, "strip", kLiquid, "quad", "PRESSURE1", with_vtu);
}

TEST(AnalyticModels, LiquidFlowOnQuadrilateralsFollowsErfcAtSecondOrder)
{
    std::vector<double> errors;
    for (int level = 0; level < 2; ++level)
    {
        const int n = 20 << level;
        const Results r = RunLiquidStrip(n, 50 << (2 * level), level == 0);
        EXPECT_EQ(r.tecplot.time, kStripEnd);
        ASSERT_EQ(r.tecplot.nodes.size(), static_cast<std::size_t>(3 * (n + 1)));
        errors.push_back(MaxError(r.tecplot, PressureFront));
        // The same value across the strip.
        for (int i = 0; i <= n; ++i)
            for (int row = 1; row <= 2; ++row)
                EXPECT_NEAR(r.tecplot.nodes[i].value, r.tecplot.nodes[row * (n + 1) + i].value,
                            1e-9)
                    << "node " << i << ", row " << row;
        if (level == 0)
        {
            ASSERT_EQ(r.vtu.nodes.size(), 63u);
            EXPECT_NEAR(MaxError(r.vtu, PressureFront), errors[0], 1e-12);
        }
    }
    ExpectSecondOrder(errors, 5e-3);
}
}  // namespace
}  // namespace trx::test
