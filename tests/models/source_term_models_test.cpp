// Whole-program runs on models with source terms: a pumping well in a
// groundwater column against its piecewise-linear head, a Neumann inflow
// along a polyline against the linear pressure it drives, and a tracer
// injected into flowing groundwater, whose mass in the column is the mass
// injected (the balance closes) and whose plume follows the analytic
// solution of a continuous point injection.

#include <gtest/gtest.h>

#include <algorithm>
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
const std::string kTransport = "MASS_TRANSPORT";

// Hydraulic conductivity (m/s) and cross-section (m2) of both columns.
constexpr double kConductivity = 1e-4;
constexpr double kArea = 1.0;

std::string ColumnMedium(const std::string& transport_fields)
{
    return "#MEDIUM_PROPERTIES\n $GEOMETRY_DIMENSION\n  1\n $GEOMETRY_AREA\n  " + Number(kArea) +
           "\n $STORAGE\n  1 0.0\n $PERMEABILITY_TENSOR\n  ISOTROPIC " + Number(kConductivity) +
           "\n" + transport_fields + "#STOP\n";
}

// ---- Pumping well ----------------------------------------------------------------

// A column of [0, 1] m, ten line elements, head 1 m at x = 0 and 0 at x = 1,
// and a well at x = 0.3 that pumps Q = 1e-5 m3/s. The steady head solves
// -K A h'' = -Q delta(x - 0.3): the straight line between the fixed heads
// lowered by the Green's function of the column, Q / (K A) x (1 - 0.3) left of
// the well and Q / (K A) 0.3 (1 - x) right of it. Both pieces are linear, so
// the elements reproduce them exactly at the nodes. No initial conditions and
// no time stepping: the defaults run one step to t = 1.
constexpr double kWell = 0.3;
constexpr double kPumping = 1e-5;

double WellHead(double x)
{
    const double drawdown = kPumping / (kConductivity * kArea);
    return 1.0 - x - drawdown * (x < kWell ? x * (1.0 - kWell) : kWell * (1.0 - x));
}

TEST(SourceTermModels, PumpingWellGivesPiecewiseLinearHead)
{
    ModelRun run(
        "well",
        {{".pcs",
          Block("#PROCESS", {"$PCS_TYPE", " " + kGroundwater, "$TIM_TYPE", " STEADY"}) + "#STOP\n"},
         {".msh", LineMesh(10, 1.0)},
         {".gli", NamedPoints({{"LEFT", 0.0}, {"RIGHT", 1.0}, {"WELL", kWell}})},
         {".bc", Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT LEFT", 1.0) +
                     Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT RIGHT", 0.0) +
                     "#STOP\n"},
         {".st",
          Condition("#SOURCE_TERM", kGroundwater, "HEAD", "POINT WELL", -kPumping) + "#STOP\n"},
         {".mmp", ColumnMedium("")},
         {".mfp", kWater},
         {".num", Numerics(kGroundwater) + "#STOP\n"},
         {".out", DomainOutputs(kGroundwater, "HEAD", {1.0})}});
    ExpectNormalEnd(run.result);
    const auto zones = ReadTecplotDomain(run.File("well_domain_GROUNDWATER_FLOW_line.tec"), "HEAD");
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones.back().time, 1.0);
    ASSERT_EQ(zones.back().nodes.size(), 11u);
    EXPECT_LE(MaxError(zones.back(), WellHead), 1e-10);
    // The well lowers the head at x = 0.3 from 0.7 m by 0.021 m.
    EXPECT_NEAR(zones.back().nodes[3].value, 0.679, 1e-10);
    const ResultZone vtu = ReadPvdLastValues(run.File("well_GROUNDWATER_FLOW.pvd"), "HEAD");
    ASSERT_EQ(vtu.nodes.size(), 11u);
    EXPECT_LE(MaxError(vtu, WellHead), 1e-10);
}

// ---- Neumann inflow along a polyline ------------------------------------------------

// Steady liquid flow through a strip of [0, 1] x [0, 0.2] m of 10 x 2
// quadrilaterals: a Darcy flux of q = 1e-6 m/s enters along the left side
// (CONSTANT_NEUMANN on its polyline, spread over the side's nodes by the
// length they stand for) and the right side is held at 0 Pa. With
// permeability 1e-12 m2 and viscosity 1e-3 Pa s the pressure falls linearly,
// p = q mu (1 - x) / k, from 1000 Pa, the same across the strip: bilinear
// elements reproduce it exactly when the side's nodes receive q x 0.2 m in
// all and in the right shares. The iteration's change may be as large as
// the pressures.
TEST(SourceTermModels, NeumannInflowAlongAPolylineGivesLinearPressure)
{
    const std::string liquid = "LIQUID_FLOW";
    constexpr double kFlux = 1e-6;
    ModelRun run(
        "strip",
        {{".pcs",
          Block("#PROCESS", {"$PCS_TYPE", " " + liquid, "$TIM_TYPE", " STEADY"}) + "#STOP\n"},
         {".msh", QuadStripMesh(10, 2, 1.0, 0.2)},
         {".gli",
          "#POINTS\n0 0.0 0.0 0.0\n1 0.0 0.2 0.0\n2 1.0 0.0 0.0\n3 1.0 0.2 0.0\n"
          "#POLYLINE\n $NAME\n  LEFT\n $EPSILON\n  1e-6\n $POINTS\n  0\n  1\n"
          "#POLYLINE\n $NAME\n  RIGHT\n $EPSILON\n  1e-6\n $POINTS\n  2\n  3\n#STOP\n"},
         {".bc",
          Condition("#BOUNDARY_CONDITION", liquid, "PRESSURE1", "POLYLINE RIGHT", 0.0) + "#STOP\n"},
         {".st", Block("#SOURCE_TERM",
                       {"$PCS_TYPE", " " + liquid, "$PRIMARY_VARIABLE", " PRESSURE1", "$GEO_TYPE",
                        " POLYLINE LEFT", "$DIS_TYPE", " CONSTANT_NEUMANN " + Number(kFlux)}) +
                     "#STOP\n"},
         {".mmp", Block("#MEDIUM_PROPERTIES",
                        {"$GEOMETRY_DIMENSION", " 2", "$GEOMETRY_AREA", " 1.0", "$STORAGE",
                         " 1 0.0", "$PERMEABILITY_TENSOR", " ISOTROPIC 1.0e-12"}) +
                      "#STOP\n"},
         {".mfp", kWater},
         {".num", Numerics(liquid, 1e4) + "#STOP\n"},
         {".out", DomainOutputs(liquid, "PRESSURE1", {1.0})}});
    ExpectNormalEnd(run.result);
    const auto zones =
        ReadTecplotDomain(run.File("strip_domain_LIQUID_FLOW_quad.tec"), "PRESSURE1");
    ASSERT_EQ(zones.size(), 2u);
    ASSERT_EQ(zones.back().nodes.size(), 33u);
    EXPECT_LE(MaxError(zones.back(), [](double x) { return kFlux * 1e-3 * (1.0 - x) / 1e-12; }),
              1e-9);
}

// ---- Tracer injection and its mass balance ------------------------------------------

// The column of [0, 1] m with head 1 m at x = 0 and 0 at x = 1 carries water
// at the Darcy flux q = 1e-4 m/s; porosity 0.25 (pore velocity 4e-4 m/s),
// dispersivity 0.02 m (D = 8e-6 m2/s). From t = 0 on a tracer enters at
// x = 0.4 at F = 1e-6 kg/s. The tracer has no boundary condition and no
// initial condition (it starts at 0). Up to t = 250 s the plume stays 20
// dispersion lengths from the inlet and 5 spreads from the outlet, so no
// tracer leaves: the mass in the column, porosity x area x the integral of
// the concentration, is F t.
constexpr double kSource = 0.4;
constexpr double kRate = 1e-6;
constexpr double kPorosity = 0.25;
constexpr double kVelocity = kConductivity / kPorosity;
constexpr double kDispersion = 0.02 * kVelocity;

// The concentration of a continuous point injection into a line without
// ends: F / (n A) times the integral over the release times of the Gaussian
// of each release, exp(-(x - x0 - v s)^2 / (4 D s)) / sqrt(4 pi D s). With
// s = u^2 the integrand is smooth; Simpson's rule on 2000 intervals.
double InjectedPlume(double x, double t)
{
    constexpr int kIntervals = 2000;
    const double xi = x - kSource;
    const double du = std::sqrt(t) / kIntervals;
    const double scale = 2.0 / std::sqrt(4.0 * M_PI * kDispersion);
    double sum = 0.0;
    for (int k = 0; k <= kIntervals; ++k)
    {
        const double u = k * du;
        double f = 0.0;
        if (k == 0)
            f = std::fabs(xi) < 1e-300 ? scale : 0.0;
        else
            f = scale *
                std::exp(-std::pow(xi - kVelocity * u * u, 2) / (4.0 * kDispersion * u * u));
        sum += f * (k == 0 || k == kIntervals ? 1.0 : (k % 2 ? 4.0 : 2.0));
    }
    return kRate / (kPorosity * kArea) * sum * du / 3.0;
}

// One run on n elements with steps of 250 s / steps: the zones of the
// Tecplot file (0, 100 and 250 s); the VTK collection's last values into
// `vtu` when it is given.
std::vector<ResultZone> RunInjection(int n, int steps, ResultZone* vtu)
{
    ModelRun run(
        "inject",
        {{".pcs", SteadyFlowAndTransport()},
         {".mcp", TracerComponent()},
         {".msh", LineMesh(n, 1.0)},
         {".gli", NamedPoints({{"LEFT", 0.0}, {"RIGHT", 1.0}, {"SOURCE", kSource}})},
         {".bc", Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT LEFT", 1.0) +
                     Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT RIGHT", 0.0) +
                     "#STOP\n"},
         {".st",
          Condition("#SOURCE_TERM", kTransport, "Tracer", "POINT SOURCE", kRate) + "#STOP\n"},
         {".mmp", ColumnMedium(" $POROSITY\n  1 " + Number(kPorosity) +
                               "\n $TORTUOSITY\n  1 1.0\n $MASS_DISPERSION\n  1 0.02 0.002\n")},
         {".mfp", kWater},
         {".num", Numerics(kGroundwater) + Numerics(kTransport) + "#STOP\n"},
         {".tim",
          TimeSteps(kGroundwater, steps, 250.0) + TimeSteps(kTransport, steps, 250.0) + "#STOP\n"},
         {".out", DomainOutputs(kTransport, "Tracer", {100.0, 250.0})}});
    ExpectNormalEnd(run.result);
    if (vtu != nullptr)
        *vtu = ReadPvdLastValues(run.File("inject_MASS_TRANSPORT.pvd"), "Tracer");
    return ReadTecplotDomain(run.File("inject_domain_MASS_TRANSPORT_line.tec"), "Tracer");
}

TEST(SourceTermModels, InjectedTracerMassBalanceCloses)
{
    double errors[2][2] = {};  // [level][output]
    double peaks[2] = {};
    ResultZone vtu;
    for (int level = 0; level < 2; ++level)
    {
        const int n = 40 << level;
        const auto zones = RunInjection(n, 25 << (2 * level), level == 0 ? &vtu : nullptr);
        ASSERT_EQ(zones.size(), 3u);
        EXPECT_EQ(LineIntegral(zones[0], kPorosity), 0.0);
        for (int z = 1; z <= 2; ++z)
        {
            const double t = zones[z].time;
            SCOPED_TRACE("level " + std::to_string(level) + ", t = " + Number(t));
            EXPECT_EQ(t, z == 1 ? 100.0 : 250.0);
            ASSERT_EQ(zones[z].nodes.size(), static_cast<std::size_t>(n + 1));
            // The balance: what was injected is in the column.
            EXPECT_NEAR(LineIntegral(zones[z], kPorosity) * kArea, kRate * t, 1e-9 * kRate * t);
            errors[level][z - 1] =
                MaxError(zones[z], [t](double x) { return InjectedPlume(x, t); });
            for (const NodeValue& node : zones[z].nodes)
                peaks[z - 1] = std::max(peaks[z - 1], InjectedPlume(node.x, t));
        }
    }
    // The plume: within 8 % of its peak (about 0.007 and 0.009) on the coarse
    // mesh, and second order under refinement.
    for (int z = 0; z < 2; ++z)
        EXPECT_LT(errors[0][z], 0.08 * peaks[z]) << "output " << z;
    for (int z = 0; z < 2; ++z)
        EXPECT_GT(Order(errors[0][z], errors[1][z]), 1.8)
            << "output " << z << ": " << errors[0][z] << " -> " << errors[1][z];
    EXPECT_EQ(vtu.time, 250.0);
    ASSERT_EQ(vtu.nodes.size(), 41u);
    EXPECT_NEAR(LineIntegral(vtu, kPorosity) * kArea, kRate * 250.0, 1e-9 * kRate * 250.0);
}
}  // namespace
}  // namespace trx::test
