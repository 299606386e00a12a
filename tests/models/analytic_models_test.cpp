// Whole-program runs on models with analytic solutions: a steady
// groundwater column, transient heat conduction (erfc), advection and
// dispersion of a tracer in groundwater flow (Ogata-Banks), and transient
// liquid flow on quadrilaterals. Each result is read back from the Tecplot
// domain file and from the VTK collection; the transient ones converge at
// second order when the mesh is refined (the time step with the square of
// the element size, so that the first-order implicit time steps keep pace).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "tests/models/model_results.h"
#include "tests/support/capture.h"
#include "tests/support/run_program.h"

namespace trx::test
{
namespace
{
using ModelFiles = std::map<std::string, std::string>;

constexpr const char* kWater =
    "#FLUID_PROPERTIES\n $FLUID_TYPE\n  LIQUID\n $DENSITY\n  1 1000.0\n $VISCOSITY\n  1 1.0e-3\n"
    "#STOP\n";
constexpr const char* kEnds = "#POINTS\n0 0.0 0.0 0.0 $NAME LEFT\n1 1.0 0.0 0.0 $NAME RIGHT\n#STOP\n";

std::string Block(const std::string& header, const std::vector<std::string>& fields)
{
    std::string text = header + "\n";
    for (const std::string& f : fields)
        text += " " + f + "\n";
    return text;
}

std::string Condition(const char* kind, const std::string& type, const std::string& variable,
                      const std::string& geometry, double value)
{
    return Block(kind, {"$PCS_TYPE", " " + type, "$PRIMARY_VARIABLE", " " + variable,
                        "$GEO_TYPE", " " + geometry, "$DIS_TYPE",
                        " CONSTANT " + std::to_string(value)});
}

// BiCGSTAB to 1e-14; one Picard iteration whose change may be as large as
// the model's values (without it the changes are measured against 1.0, and
// the consistent mass of the finest meshes overshoots the inlet value of 1 in
// the first steps).
std::string Numerics(const std::string& type)
{
    return Block("#NUMERICS", {"$PCS_TYPE", " " + type, "$LINEAR_SOLVER",
                               " 2 1 1.0e-14 1000 1.0 1 2", "$NON_LINEAR_ITERATIONS",
                               " PICARD LMAX 1 0.0 10.0"});
}

std::string TimeSteps(const std::string& type, int steps, double end)
{
    return Block("#TIME_STEPPING", {"$PCS_TYPE", " " + type, "$TIME_STEPS",
                                    " " + std::to_string(steps) + " " + std::to_string(end / steps),
                                    "$TIME_START", " 0.0", "$TIME_END", " " + std::to_string(end)});
}

// Domain output of one variable at the end time, as Tecplot and as VTK.
std::string DomainOutputs(const std::string& type, const std::string& variable, double end)
{
    std::string text;
    for (const char* format : {"TECPLOT", "PVD"})
        text += Block("#OUTPUT", {"$NOD_VALUES", " " + variable, "$GEO_TYPE", " DOMAIN",
                                  "$PCS_TYPE", " " + type, "$TIM_TYPE", " " + std::to_string(end),
                                  "$DAT_TYPE", std::string(" ") + format});
    return text + "#STOP\n";
}

// A model run in a directory of its own.
struct ModelRun
{
    TempDir dir;
    ProgramResult result;

    ModelRun(const std::string& base, const ModelFiles& files)
    {
        for (const auto& [extension, text] : files)
            dir.Write(base + extension, text);
        result = RunTrx({base}, "", dir.path());
    }
    std::filesystem::path File(const std::string& name) const { return dir.path() / name; }
};

// The largest difference between the nodes' values and `exact` at x.
double MaxError(const ResultZone& zone, const std::function<double(double)>& exact)
{
    double error = 0.0;
    for (const NodeValue& node : zone.nodes)
        error = std::max(error, std::fabs(node.value - exact(node.x)));
    return error;
}

void ExpectNormalEnd(const ProgramResult& r)
{
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("\n^O^: Your simulation is terminated normally ^O^ \n"),
              std::string::npos);
    EXPECT_NE(r.out.find("Simulation time: "), std::string::npos);
}

// ---- Steady groundwater column ------------------------------------------------

// Ten line elements of [0, 1] m, head 1 m at x = 0 and 0 at x = 1: the head
// is the straight line 1 - x, which linear elements reproduce exactly. No
// source terms, solids, components, reactions, functions or curves.
TEST(AnalyticModels, SteadyGroundwaterColumnIsLinear)
{
    const std::string gw = "GROUNDWATER_FLOW";
    ModelRun run("column",
                 {{".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + gw, "$TIM_TYPE", " STEADY"}) +
                               "#STOP\n"},
                  {".msh", LineMesh(10, 1.0)},
                  {".gli", kEnds},
                  {".bc", Condition("#BOUNDARY_CONDITION", gw, "HEAD", "POINT LEFT", 1.0) +
                              Condition("#BOUNDARY_CONDITION", gw, "HEAD", "POINT RIGHT", 0.0) +
                              "#STOP\n"},
                  {".ic", Condition("#INITIAL_CONDITION", gw, "HEAD", "DOMAIN", 0.5) + "#STOP\n"},
                  {".mmp", Block("#MEDIUM_PROPERTIES",
                                 {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0",
                                  "$STORAGE", " 1 0.0", "$PERMEABILITY_TENSOR",
                                  " ISOTROPIC 1.0e-4"}) +
                               "#STOP\n"},
                  {".mfp", kWater},
                  {".num", Numerics(gw) + "#STOP\n"},
                  {".tim", TimeSteps(gw, 1, 1.0) + "#STOP\n"},
                  {".out", DomainOutputs(gw, "HEAD", 1.0)}});
    ExpectNormalEnd(run.result);
    const auto line = [](double x) { return 1.0 - x; };
    const auto zones = ReadTecplotDomain(run.File("column_domain_GROUNDWATER_FLOW_line.tec"), "HEAD");
    // The initial state and the end.
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones.front().time, 0.0);
    EXPECT_EQ(zones.back().time, 1.0);
    ASSERT_EQ(zones.back().nodes.size(), 11u);
    EXPECT_LE(MaxError(zones.back(), line), 1e-10);
    const ResultZone vtu = ReadPvdLastValues(run.File("column_GROUNDWATER_FLOW.pvd"), "HEAD");
    EXPECT_EQ(vtu.time, 1.0);
    ASSERT_EQ(vtu.nodes.size(), 11u);
    EXPECT_LE(MaxError(vtu, line), 1e-10);
}

// ---- Transient heat conduction --------------------------------------------------

// A bar of [0, 1] m at 0 °C; from t = 0 on 1 °C at x = 0. Solid only
// (porosity 0): density 2000 kg/m3, heat capacity 1000 J/(kg K), conductivity
// 2 W/(m K), so the diffusivity is 1e-6 m2/s; at t = 2500 s the profile is
// erfc(x / (2 sqrt(1e-6 t))), whose width 0.05 m keeps the far end cold.
ResultZone RunHeatConduction(int n, int steps, const char* file_kind)
{
    const std::string heat = "HEAT_TRANSPORT";
    ModelRun run("bar",
                 {{".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + heat}) + "#STOP\n"},
                  {".msh", LineMesh(n, 1.0)},
                  {".gli", kEnds},
                  {".bc", Condition("#BOUNDARY_CONDITION", heat, "TEMPERATURE1", "POINT LEFT", 1.0) +
                              "#STOP\n"},
                  {".ic", Condition("#INITIAL_CONDITION", heat, "TEMPERATURE1", "DOMAIN", 0.0) +
                              "#STOP\n"},
                  {".mmp", Block("#MEDIUM_PROPERTIES", {"$GEOMETRY_DIMENSION", " 1",
                                                         "$GEOMETRY_AREA", " 1.0", "$POROSITY",
                                                         " 1 0.0"}) +
                               "#STOP\n"},
                  {".msp", Block("#SOLID_PROPERTIES",
                                 {"$DENSITY", " 1 2000.0", "$THERMAL", " EXPANSION 0.0",
                                  " CAPACITY", " 1 1000.0", " CONDUCTIVITY", " 1 2.0"}) +
                               "#STOP\n"},
                  {".mfp", kWater},
                  {".num", Numerics(heat) + "#STOP\n"},
                  {".tim", TimeSteps(heat, steps, 2500.0) + "#STOP\n"},
                  {".out", DomainOutputs(heat, "TEMPERATURE1", 2500.0)}});
    ExpectNormalEnd(run.result);
    if (std::string(file_kind) == "vtu")
        return ReadPvdLastValues(run.File("bar_HEAT_TRANSPORT.pvd"), "TEMPERATURE1");
    const auto zones =
        ReadTecplotDomain(run.File("bar_domain_HEAT_TRANSPORT_line.tec"), "TEMPERATURE1");
    return zones.empty() ? ResultZone() : zones.back();
}

double HeatProfile(double x)
{
    return std::erfc(x / (2.0 * std::sqrt(1e-6 * 2500.0)));
}

TEST(AnalyticModels, HeatConductionFollowsErfcAtSecondOrder)
{
    double errors[3] = {};
    for (int level = 0; level < 3; ++level)
    {
        const int n = 40 << level;
        const ResultZone zone = RunHeatConduction(n, 50 << (2 * level), "tecplot");
        EXPECT_EQ(zone.time, 2500.0);
        ASSERT_EQ(zone.nodes.size(), static_cast<std::size_t>(n + 1));
        errors[level] = MaxError(zone, HeatProfile);
    }
    EXPECT_LT(errors[0], 5e-3);
    for (int level = 1; level < 3; ++level)
        EXPECT_GT(errors[level - 1] / errors[level], 3.5) << "level " << level;
    // The VTK collection holds the same values.
    const ResultZone vtu = RunHeatConduction(40, 50, "vtu");
    EXPECT_EQ(vtu.time, 2500.0);
    ASSERT_EQ(vtu.nodes.size(), 41u);
    EXPECT_NEAR(MaxError(vtu, HeatProfile), errors[0], 1e-12);
}

// ---- Advection and dispersion in groundwater flow ---------------------------------

// A column of [0, 1] m with head 1 m at x = 0 and 0 at x = 1 (steady), hydraulic
// conductivity 1e-4 m/s and porosity 0.25: pore velocity v = 4e-4 m/s. A tracer
// enters at x = 0 with concentration 1; longitudinal dispersivity 0.02 m, no
// diffusion: D = 8e-6 m2/s. At t = 1000 s the front stands at x = 0.4 m.
constexpr double kPoreVelocity = 4e-4;
constexpr double kDispersion = 0.02 * kPoreVelocity;
constexpr double kTransportEnd = 1000.0;

double OgataBanks(double x)
{
    const double t = kTransportEnd;
    const double spread = 2.0 * std::sqrt(kDispersion * t);
    return 0.5 * (std::erfc((x - kPoreVelocity * t) / spread) +
                  std::exp(kPoreVelocity * x / kDispersion) *
                      std::erfc((x + kPoreVelocity * t) / spread));
}

ResultZone RunTracerColumn(int n, int steps, const char* file_kind)
{
    const std::string gw = "GROUNDWATER_FLOW";
    const std::string mt = "MASS_TRANSPORT";
    ModelRun run("tracer",
                 {{".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + gw, "$TIM_TYPE", " STEADY"}) +
                               Block("#PROCESS", {"$PCS_TYPE", " " + mt}) + "#STOP\n"},
                  {".mcp", Block("#COMPONENT_PROPERTIES", {"$NAME", " Tracer", "$MOBILE", " 1",
                                                            "$DIFFUSION", " 1 0.0"}) +
                               "#STOP\n"},
                  {".msh", LineMesh(n, 1.0)},
                  {".gli", kEnds},
                  {".bc", Condition("#BOUNDARY_CONDITION", gw, "HEAD", "POINT LEFT", 1.0) +
                              Condition("#BOUNDARY_CONDITION", gw, "HEAD", "POINT RIGHT", 0.0) +
                              Condition("#BOUNDARY_CONDITION", mt, "Tracer", "POINT LEFT", 1.0) +
                              "#STOP\n"},
                  {".ic", Condition("#INITIAL_CONDITION", gw, "HEAD", "DOMAIN", 0.0) +
                              Condition("#INITIAL_CONDITION", mt, "Tracer", "DOMAIN", 0.0) +
                              "#STOP\n"},
                  {".mmp", Block("#MEDIUM_PROPERTIES",
                                 {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0",
                                  "$POROSITY", " 1 0.25", "$STORAGE", " 1 0.0", "$TORTUOSITY",
                                  " 1 1.0", "$PERMEABILITY_TENSOR", " ISOTROPIC 1.0e-4",
                                  "$MASS_DISPERSION", " 1 0.02 0.002"}) +
                               "#STOP\n"},
                  {".mfp", kWater},
                  {".num", Numerics(gw) + Numerics(mt) + "#STOP\n"},
                  {".tim", TimeSteps(gw, steps, kTransportEnd) +
                               TimeSteps(mt, steps, kTransportEnd) + "#STOP\n"},
                  {".out", DomainOutputs(mt, "Tracer", kTransportEnd)}});
    ExpectNormalEnd(run.result);
    if (std::string(file_kind) == "vtu")
        return ReadPvdLastValues(run.File("tracer_MASS_TRANSPORT.pvd"), "Tracer");
    const auto zones = ReadTecplotDomain(run.File("tracer_domain_MASS_TRANSPORT_line.tec"), "Tracer");
    return zones.empty() ? ResultZone() : zones.back();
}

// The tracer mass per unit cross-section, porosity times the integral of the
// concentration: the trapezoidal rule is exact for the linear elements.
double TracerMass(const ResultZone& zone)
{
    double mass = 0.0;
    for (std::size_t i = 1; i < zone.nodes.size(); ++i)
        mass += 0.5 * (zone.nodes[i].value + zone.nodes[i - 1].value) *
                (zone.nodes[i].x - zone.nodes[i - 1].x);
    return 0.25 * mass;
}

double OgataBanksMass()
{
    constexpr int kIntervals = 20000;
    double sum = 0.0;
    for (int i = 0; i < kIntervals; ++i)
        sum += OgataBanks((i + 0.5) / kIntervals);
    return 0.25 * sum / kIntervals;
}

TEST(AnalyticModels, TracerFollowsOgataBanksAndItsMassBalanceCloses)
{
    double errors[3] = {};
    double mass_errors[3] = {};
    const double exact_mass = OgataBanksMass();
    for (int level = 0; level < 3; ++level)
    {
        const int n = 40 << level;
        const ResultZone zone = RunTracerColumn(n, 100 << (2 * level), "tecplot");
        EXPECT_EQ(zone.time, kTransportEnd);
        ASSERT_EQ(zone.nodes.size(), static_cast<std::size_t>(n + 1));
        errors[level] = MaxError(zone, OgataBanks);
        mass_errors[level] = std::fabs(TracerMass(zone) - exact_mass) / exact_mass;
    }
    EXPECT_LT(errors[0], 2e-2);
    for (int level = 1; level < 3; ++level)
        EXPECT_GT(errors[level - 1] / errors[level], 3.5) << "level " << level;
    // The elements conserve the tracer: the mass in the column is the mass
    // that entered, as in the analytic solution, on every mesh.
    for (int level = 0; level < 3; ++level)
        EXPECT_LT(mass_errors[level], 1e-5) << "level " << level;
    const ResultZone vtu = RunTracerColumn(40, 100, "vtu");
    ASSERT_EQ(vtu.nodes.size(), 41u);
    EXPECT_NEAR(MaxError(vtu, OgataBanks), errors[0], 1e-12);
}

// ---- Transient liquid flow on quadrilaterals --------------------------------------

// A strip of [0, 1] x [0, 0.1] m of 2 x n quadrilaterals at pressure 0; from
// t = 0 on 1 Pa along its left side. Permeability 1e-12 m2, viscosity 1e-3
// Pa s and storage 1e-6 1/Pa make the diffusivity 1e-3 m2/s: at t = 2.5 s
// the pressure is erfc(x / (2 sqrt(1e-3 t))) across the strip's whole height.
ResultZone RunLiquidStrip(int n, int steps, const char* file_kind)
{
    const std::string liquid = "LIQUID_FLOW";
    ModelRun run(
        "strip",
        {{".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + liquid}) + "#STOP\n"},
         {".msh", QuadStripMesh(n, 2, 1.0, 0.1)},
         {".gli", "#POINTS\n0 0.0 0.0 0.0\n1 0.0 0.1 0.0\n#POLYLINE\n $NAME\n  LEFT\n $POINTS\n"
                  "  0\n  1\n#STOP\n"},
         {".bc", Condition("#BOUNDARY_CONDITION", liquid, "PRESSURE1", "POLYLINE LEFT", 1.0) +
                     "#STOP\n"},
         {".ic", Condition("#INITIAL_CONDITION", liquid, "PRESSURE1", "DOMAIN", 0.0) + "#STOP\n"},
         {".mmp", Block("#MEDIUM_PROPERTIES",
                        {"$GEOMETRY_DIMENSION", " 2", "$GEOMETRY_AREA", " 1.0", "$POROSITY",
                         " 1 0.2", "$STORAGE", " 1 1.0e-6", "$PERMEABILITY_TENSOR",
                         " ISOTROPIC 1.0e-12"}) +
                      "#STOP\n"},
         {".mfp", kWater},
         {".num", Numerics(liquid) + "#STOP\n"},
         {".tim", TimeSteps(liquid, steps, 2.5) + "#STOP\n"},
         {".out", DomainOutputs(liquid, "PRESSURE1", 2.5)}});
    ExpectNormalEnd(run.result);
    if (std::string(file_kind) == "vtu")
        return ReadPvdLastValues(run.File("strip_LIQUID_FLOW.pvd"), "PRESSURE1");
    const auto zones = ReadTecplotDomain(run.File("strip_domain_LIQUID_FLOW_quad.tec"), "PRESSURE1");
    return zones.empty() ? ResultZone() : zones.back();
}

double PressureFront(double x)
{
    return std::erfc(x / (2.0 * std::sqrt(1e-3 * 2.5)));
}

TEST(AnalyticModels, LiquidFlowOnQuadrilateralsFollowsErfcAtSecondOrder)
{
    double errors[2] = {};
    for (int level = 0; level < 2; ++level)
    {
        const int n = 40 << level;
        const ResultZone zone = RunLiquidStrip(n, 50 << (2 * level), "tecplot");
        EXPECT_EQ(zone.time, 2.5);
        ASSERT_EQ(zone.nodes.size(), static_cast<std::size_t>(3 * (n + 1)));
        errors[level] = MaxError(zone, PressureFront);
        // The same value across the strip.
        for (int i = 0; i <= n; ++i)
            EXPECT_NEAR(zone.nodes[i].value, zone.nodes[2 * (n + 1) + i].value, 1e-9) << i;
    }
    EXPECT_LT(errors[0], 5e-3);
    EXPECT_GT(errors[0] / errors[1], 3.5);
    const ResultZone vtu = RunLiquidStrip(40, 50, "vtu");
    ASSERT_EQ(vtu.nodes.size(), 123u);
    EXPECT_NEAR(MaxError(vtu, PressureFront), errors[0], 1e-12);
}
}  // namespace
}  // namespace trx::test
