// Whole-program runs of overland flow: rain on an inclined plane against the
// kinematic wave (the rising limb of the outflow, the time to equilibrium
// and the outflow at equilibrium) at two refinements, a basin filled to a
// level that stays at rest, and the iterations of Newton and Picard
// iteration on the plane. The outflow is read from the point curve of the
// outlet, the heads from the Tecplot domain file.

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
const std::string kOverland = "OVERLAND_FLOW";

// ---- Rain on an inclined plane --------------------------------------------------

// A plane of 100 m falling 1 in 100 to its outlet, one metre wide, rain of
// r = 1e-5 m/s (36 mm/h) from t = 0 on a dry plane. Manning's law with the
// roughness n = 0.05 ($SURFACE_FRICTION 20 0.5 2/3: q = d^(5/3) S^(1/2) / n per
// metre of width), and at the outlet the outflow of normal depth on the same
// slope. The kinematic wave: with alpha = S^(1/2) / n and the rain r_h per
// metre of the plane's horizontal projection, the outlet depth grows as r_h t
// until t_e = (L / (alpha r_h^(2/3)))^(3/5) = 1046 s, the outflow as
// alpha (r_h t)^(5/3) until it equals the rain r_h L.
constexpr double kLength = 100.0;
constexpr double kSlope = 0.01;
constexpr double kRain = 1e-5;
constexpr double kInverseRoughness = 20.0;
// The rain falls on the plane's surface, sqrt(1 + S^2) times its projection.
const double kRainPerMetre = kRain * std::sqrt(1.0 + kSlope * kSlope);
const double kAlpha = std::sqrt(kSlope) * kInverseRoughness;
const double kEquilibriumOutflow = kRainPerMetre * kLength;
const double kEquilibriumTime =
    std::pow(kLength / (kAlpha * std::pow(kRainPerMetre, 2.0 / 3.0)), 0.6);
// The rising limb is checked up to this time.
constexpr double kRisingEnd = 2000.0;

double KinematicOutflow(double t)
{
    return kAlpha * std::pow(kRainPerMetre * std::min(t, kEquilibriumTime), 5.0 / 3.0);
}

// The time at which the outflow reaches the share s of its equilibrium.
double KinematicTimeTo(double share)
{
    return kEquilibriumTime * std::pow(share, 0.6);
}

// One run of the plane: n line elements, steps of dt up to small_end, then,
// when `settle`, 20 steps of 500 s towards equilibrium; the outlet's source
// term and the bed's height above the outlet's datum.
struct Plane
{
    int elements = 80;
    double dt = 2.5;
    std::string iteration = "NEWTON";
    double small_end = kRisingEnd;
    bool settle = true;
    std::string outlet = "NORMALDEPTH 1\n  " + Number(kSlope) + " 0.0";
    double bed = 0.0;
};

// The plane's bed at z = bed + S (L - x), the point TOP and the OUTLET
// joined by the polyline PLANE.
std::string PlaneMesh(const Plane& plane)
{
    const int n = plane.elements;
    std::string text = "#FEM_MSH\n $NODES\n  " + std::to_string(n + 1) + "\n";
    for (int i = 0; i <= n; ++i)
    {
        const double x = kLength * i / n;
        text += std::to_string(i) + " " + Number(x) + " 0.0 " +
                Number(plane.bed + kSlope * (kLength - x)) + "\n";
    }
    text += " $ELEMENTS\n  " + std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i)
        text +=
            std::to_string(i) + " 0 line " + std::to_string(i) + " " + std::to_string(i + 1) + "\n";
    return text + "#STOP\n";
}

// BiCGSTAB (solver 2) to 1e-14, or the direct solver (1); the iteration to
// changes of 1e-10 m.
std::string OverlandNumerics(const std::string& iteration, int solver = 2)
{
    return Block("#NUMERICS", {"$PCS_TYPE", " " + kOverland, "$LINEAR_SOLVER",
                               " " + std::to_string(solver) + " 1 1.0e-14 1000 1.0 1 2",
                               "$NON_LINEAR_ITERATIONS", " " + iteration + " LMAX 50 0.0 1e-10"}) +
           "#STOP\n";
}

// The medium of both iterations: Manning's law for Newton iteration; for
// Picard iteration the friction of conductivity model 3 with the
// coefficient that carries the same flow at the equilibrium depth of the
// outlet (0.01 m).
const std::string kPlaneMedium =
    Block("#MEDIUM_PROPERTIES",
          {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0", "$PERMEABILITY_TENSOR",
           " ISOTROPIC 9.28", "$CONDUCTIVITY_MODEL", " 3", "$SURFACE_FRICTION",
           " " + Number(kInverseRoughness) + " 0.5 " + Number(2.0 / 3.0), "$WIDTH", " 1.0"}) +
    "#STOP\n";

struct PlaneRun
{
    // At the outlet, every step.
    std::vector<TimeValue> outflow;
    std::vector<TimeValue> head;
    int iterations = 0;
    std::string out;
};

PlaneRun RunPlane(const Plane& plane)
{
    const int steps = static_cast<int>(std::lround(plane.small_end / plane.dt));
    std::vector<std::string> time = {"$PCS_TYPE", " " + kOverland, "$TIME_STEPS",
                                     " " + std::to_string(steps) + " " + Number(plane.dt)};
    if (plane.settle)
        time.push_back(" 20 500.0");
    time.insert(time.end(), {"$TIME_START", " 0.0", "$TIME_END",
                             " " + Number(plane.small_end + (plane.settle ? 10000.0 : 0.0))});
    ModelRun run(
        "plane",
        {{".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + kOverland}) + "#STOP\n"},
         {".msh", PlaneMesh(plane)},
         {".bc", "#STOP\n"},
         {".gli", "#POINTS\n0 0.0 0.0 " + Number(plane.bed + kSlope * kLength) + " $NAME TOP\n1 " +
                      Number(kLength) + " 0.0 " + Number(plane.bed) +
                      " $NAME OUTLET\n#POLYLINE\n $NAME\n  PLANE\n $EPSILON\n  1e-3\n"
                      " $POINTS\n  0\n  1\n#STOP\n"},
         {".st", Block("#SOURCE_TERM",
                       {"$PCS_TYPE", " " + kOverland, "$PRIMARY_VARIABLE", " HEAD", "$GEO_TYPE",
                        " POLYLINE PLANE", "$DIS_TYPE", " CONSTANT_NEUMANN " + Number(kRain)}) +
                     Block("#SOURCE_TERM",
                           {"$PCS_TYPE", " " + kOverland, "$PRIMARY_VARIABLE", " HEAD", "$GEO_TYPE",
                            " POINT OUTLET", "$DIS_TYPE", " " + plane.outlet}) +
                     "#STOP\n"},
         {".ic", Condition("#INITIAL_CONDITION", kOverland, "HEAD", "DOMAIN", 0.0) + "#STOP\n"},
         {".mmp", kPlaneMedium},
         {".mfp", kWater},
         {".num", OverlandNumerics(plane.iteration)},
         {".tim", Block("#TIME_STEPPING", time) + "#STOP\n"},
         {".out", Block("#OUTPUT", {"$NOD_VALUES", " HEAD", " FLUX", "$GEO_TYPE", " POINT OUTLET",
                                    "$PCS_TYPE", " " + kOverland, "$TIM_TYPE", " STEPS 1"}) +
                      "#STOP\n"}});
    ExpectNormalEnd(run.result);
    PlaneRun r;
    const auto curves = run.File("plane_time_OUTLET_OVERLAND_FLOW.tec");
    r.outflow = ReadTimeCurve(curves, "FLUX");
    r.head = ReadTimeCurve(curves, "HEAD");
    r.out = run.result.out;
    for (std::size_t at = r.out.find("PCS non-linear iteration:"); at != std::string::npos;
         at = r.out.find("PCS non-linear iteration:", at + 1))
        ++r.iterations;
    return r;
}

// How far a run's outflow lies from the kinematic wave over the rising
// limb, relative to the equilibrium outflow: the largest difference, its
// mean over the time, and how much later than the closed form the outflow
// reaches 95 % of the rain (relative to the closed form's time).
struct LimbErrors
{
    double largest = 0.0;
    double mean = 0.0;
    double time_to_95 = 0.0;
};

LimbErrors RisingLimbErrors(const std::vector<TimeValue>& outflow)
{
    LimbErrors e;
    double previous = 0.0;
    double reached = -1.0;
    for (const TimeValue& p : outflow)
    {
        if (reached < 0.0 && p.value >= 0.95 * kEquilibriumOutflow)
            reached = p.time;
        if (p.time > kRisingEnd)
            continue;
        const double d = std::fabs(p.value - KinematicOutflow(p.time)) / kEquilibriumOutflow;
        e.largest = std::max(e.largest, d);
        e.mean += d * (p.time - previous) / kRisingEnd;
        previous = p.time;
    }
    e.time_to_95 = reached / KinematicTimeTo(0.95) - 1.0;
    return e;
}

// The outflow follows the kinematic wave within the discretisation error
// (upwind depths and implicit steps smooth the corner of the hydrograph at
// t_e: the largest error, 6.6 % and 5.1 % of the equilibrium outflow on 80
// and 160 elements, lies there, the mean error is 0.46 % and 0.27 %), it
// reaches 95 % of the rain 5.8 % and 3.4 % later than the kinematic wave,
// and at equilibrium it is the rain on the plane.
TEST(OverlandModels, RainOnAPlaneFollowsTheKinematicWave)
{
    LimbErrors errors[2];
    for (int level = 0; level < 2; ++level)
    {
        const int n = 80 << level;
        SCOPED_TRACE(n);
        Plane plane;
        plane.elements = n;
        plane.dt = 2.5 / (1 << level);
        const PlaneRun run = RunPlane(plane);
        ASSERT_FALSE(run.outflow.empty());
        EXPECT_EQ(run.outflow.back().time, kRisingEnd + 10000.0);
        EXPECT_NEAR(run.outflow.back().value, kEquilibriumOutflow, 1e-6 * kEquilibriumOutflow);
        errors[level] = RisingLimbErrors(run.outflow);
    }
    EXPECT_LT(errors[0].largest, 0.07);
    EXPECT_LT(errors[0].mean, 0.005);
    EXPECT_GT(Order(errors[0].largest, errors[1].largest), 0.3)
        << errors[0].largest << " -> " << errors[1].largest;
    EXPECT_GT(Order(errors[0].mean, errors[1].mean), 0.7)
        << errors[0].mean << " -> " << errors[1].mean;
    EXPECT_LT(std::fabs(errors[1].time_to_95), 0.05) << errors[1].time_to_95;
    EXPECT_LT(errors[1].time_to_95, errors[0].time_to_95);
}

// Both iterations carry the plane of 80 elements to 3000 s in steps of
// 2.5 s, every step converged to 1e-10 m; Newton iteration needs 2 to 3 per
// step, Picard iteration about 5.
TEST(OverlandModels, NewtonIterationNeedsFewerIterationsThanPicard)
{
    Plane plane;
    plane.small_end = 3000.0;
    plane.settle = false;
    const PlaneRun newton = RunPlane(plane);
    plane.iteration = "PICARD";
    const PlaneRun picard = RunPlane(plane);
    for (const PlaneRun* run : {&newton, &picard})
    {
        EXPECT_EQ(run->out.find("Max number of non-linear iterations reached"), std::string::npos);
        EXPECT_NEAR(run->outflow.back().value, kEquilibriumOutflow, 1e-3 * kEquilibriumOutflow);
    }
    EXPECT_LT(newton.iterations, picard.iterations);
    EXPECT_LT(newton.iterations, 3 * 1200);
    EXPECT_GT(picard.iterations, 4 * 1200);
}

// The outlet's critical-depth or normal-depth outflow at equilibrium under
// either iteration: 20 elements, steps of 10 s to 4000 s, the plane raised
// by 10 m. The outflow is the rain on the plane, and the outlet's water
// depth is the depth at which the outlet's law passes it: (Q / (S^(1/2)
// n_f w))^(3/5) for normal depth, (Q / w)^(2/3) / g^(1/3) for critical
// depth.
TEST(OverlandModels, OutletOutflowAtEquilibriumIsTheRainOnThePlane)
{
    struct Case
    {
        const char* outlet;
        double depth;
    };
    const Case cases[] = {
        {"NORMALDEPTH", std::pow(kEquilibriumOutflow / kAlpha, 0.6)},
        {"CRITICALDEPTH", std::pow(kEquilibriumOutflow, 2.0 / 3.0) / std::cbrt(9.81)},
    };
    for (const Case& c : cases)
        for (const char* iteration : {"PICARD", "NEWTON"})
        {
            SCOPED_TRACE(std::string(c.outlet) + " " + iteration);
            Plane plane;
            plane.elements = 20;
            plane.dt = 10.0;
            plane.small_end = 4000.0;
            plane.settle = false;
            plane.iteration = iteration;
            plane.bed = 10.0;
            plane.outlet = std::string(c.outlet) == "NORMALDEPTH"
                               ? "NORMALDEPTH 1\n  " + Number(kSlope) + " 0.0"
                               : "CRITICALDEPTH 1\n  0.0";
            const PlaneRun run = RunPlane(plane);
            ASSERT_FALSE(run.outflow.empty());
            EXPECT_NEAR(run.outflow.back().value, kEquilibriumOutflow, 1e-6 * kEquilibriumOutflow);
            EXPECT_NEAR(run.head.back().value - plane.bed, c.depth, 1e-6 * c.depth);
        }
}

// ---- A basin at rest ------------------------------------------------------------------

// A basin of 4 x 2 m, quadrilaterals on its left half and triangles on its
// right, whose bed dips to a trough (z = 0.1 (x - 2)^2 / 4 + 0.02 y), filled
// to the level 0.5 m. Without rain or outflow the water surface stays level.
// Under Newton iteration no head moves; under Picard iteration the heads
// themselves are solved for, and the conductance of a flat surface (its
// slope raised to 1e-7) is about 10^11 times the storage: the rounding of the
// solve leaves them within a few micrometres.
TEST(OverlandModels, PicardStepsThatDoNotConvergeAreCounted)
{
    // The plane under Picard iteration with its 500 s steps towards
    // equilibrium: some steps end at the iteration limit with errors far
    // above the tolerance (their errors no longer fall). Every such step is
    // reported and counted in the summary line; every other step converged.
    Plane plane;
    plane.iteration = "PICARD";
    const PlaneRun r = RunPlane(plane);
    const IterationEnds ends = ReadIterationEnds(r.out);
    EXPECT_GT(ends.above_tolerance, 0);
    EXPECT_EQ(ends.unreported, 0);
    EXPECT_EQ(ends.reported, ends.above_tolerance);
    EXPECT_NE(r.out.find(", " + std::to_string(ends.above_tolerance) +
                         " non-converged non-linear iterations, 0 stagnated"),
              std::string::npos);
}

TEST(OverlandModels, BasinFilledToALevelStaysAtRest)
{
    std::string mesh = "#FEM_MSH\n $NODES\n  15\n";
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 4; ++i)
        {
            const double x = i;
            const double y = j;
            mesh += std::to_string(j * 5 + i) + " " + Number(x) + " " + Number(y) + " " +
                    Number(0.1 * (x - 2) * (x - 2) / 4 + 0.02 * y) + "\n";
        }
    mesh += " $ELEMENTS\n  12\n";
    int e = 0;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i)
        {
            const int a = j * 5 + i;
            const std::string n0 = std::to_string(a), n1 = std::to_string(a + 1),
                              n2 = std::to_string(a + 6), n3 = std::to_string(a + 5);
            if (i < 2)
                mesh +=
                    std::to_string(e++) + " 0 quad " + n0 + " " + n1 + " " + n2 + " " + n3 + "\n";
            else
            {
                mesh += std::to_string(e++) + " 0 tri " + n0 + " " + n1 + " " + n2 + "\n";
                mesh += std::to_string(e++) + " 0 tri " + n0 + " " + n2 + " " + n3 + "\n";
            }
        }
    mesh += "#STOP\n";
    constexpr double kLevel = 0.5;
    for (const char* iteration : {"NEWTON", "PICARD"})
    {
        SCOPED_TRACE(iteration);
        ModelRun run(
            "basin",
            {{".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + kOverland}) + "#STOP\n"},
             {".msh", mesh},
             {".bc", "#STOP\n"},
             {".ic", Block("#INITIAL_CONDITION",
                           {"$PCS_TYPE", " " + kOverland, "$PRIMARY_VARIABLE", " HEAD", "$GEO_TYPE",
                            " DOMAIN", "$DIS_TYPE", " GRADIENT 0.0 " + Number(kLevel) + " 0.0"}) +
                         "#STOP\n"},
             {".mmp", Block("#MEDIUM_PROPERTIES",
                            {"$GEOMETRY_DIMENSION", " 2", "$PERMEABILITY_TENSOR", " ISOTROPIC 9.28",
                             "$CONDUCTIVITY_MODEL", " 3", "$SURFACE_FRICTION",
                             " " + Number(kInverseRoughness) + " 0.5 " + Number(2.0 / 3.0)}) +
                          "#STOP\n"},
             {".mfp", kWater},
             {".num", OverlandNumerics(iteration, 1)},
             {".tim", TimeSteps(kOverland, 10, 1000.0) + "#STOP\n"},
             {".out", DomainOutputs(kOverland, "HEAD", {1000.0})}});
        ExpectNormalEnd(run.result);
        const auto zones =
            ReadTecplotDomain(run.File("basin_domain_OVERLAND_FLOW_tri.tec"), "HEAD");
        ASSERT_EQ(zones.size(), 2u);
        EXPECT_EQ(zones.back().time, 1000.0);
        ASSERT_EQ(zones.back().nodes.size(), 15u);
        EXPECT_LE(MaxError(zones.back(), [](double) { return kLevel; }),
                  std::string(iteration) == "NEWTON" ? 0.0 : 1e-5);
    }
}
}  // namespace
}  // namespace trx::test
