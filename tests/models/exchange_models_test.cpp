// Whole-program runs of source terms that exchange water with another
// process or with a medium that is not meshed: overland flow coupled to the
// groundwater beneath it at fixed heads (the leakance times the head
// difference at every coupled node), rain on an overland plane that
// infiltrates a Richards column (the water balance of both processes closes
// to the solvers' tolerance), and the ANALYTICAL history term of a node
// whose value steps (the flux into a medium without end).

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
const std::string kOverland = "OVERLAND_FLOW";
const std::string kGroundwater = "GROUNDWATER_FLOW";
const std::string kRichards = "RICHARDS_FLOW";

// A source term block of the lines given after its $PCS_TYPE and
// $PRIMARY_VARIABLE.
std::string Source(const std::string& type, const std::string& variable,
                   const std::vector<std::string>& fields)
{
    std::vector<std::string> all = {"$PCS_TYPE", " " + type, "$PRIMARY_VARIABLE", " " + variable};
    all.insert(all.end(), fields.begin(), fields.end());
    return Block("#SOURCE_TERM", all);
}

// The coupled term's lines: the distribution (the node's area), the partner
// and its variable, the leakance, the rill depth.
std::vector<std::string> Coupled(const std::string& distribution, const std::string& partner,
                                 const std::string& variable, double leakance, double rill_depth)
{
    return {"$DIS_TYPE_CONDITION", " " + distribution, " PCS " + partner, " " + variable,
            " " + Number(leakance) + " " + Number(rill_depth) + " 0 0"};
}

std::string Numerics(const std::string& type, const std::string& iteration, double tolerance,
                     const std::string& more = "")
{
    return Block("#NUMERICS", {"$PCS_TYPE", " " + type, "$LINEAR_SOLVER",
                               " 2 1 1.0e-14 1000 1.0 1 2", "$NON_LINEAR_ITERATIONS",
                               " " + iteration + " LMAX 50 0.0 " + Number(tolerance)}) +
           more;
}

std::string Steps(const std::string& type, int steps, double dt)
{
    return TimeSteps(type, steps, steps * dt);
}

// The Tecplot domain output of `variable` of `type` at time t.
std::string DomainOutput(const std::string& type, const std::string& variable, double t)
{
    return Block("#OUTPUT", {"$NOD_VALUES", " " + variable, "$GEO_TYPE", " DOMAIN", "$PCS_TYPE",
                             " " + type, "$TIM_TYPE", " " + Number(t), "$DAT_TYPE", " TECPLOT"});
}

// ---- Overland flow over the groundwater at fixed heads --------------------------------

// Both processes on a line of three nodes, x = 0, 1, 2, at z = 0; each
// fixes its head on the whole line and couples to the other there with the
// leakance K = 2e-3 1/s and a rill depth of 0.1 m. The overland side's
// COUPLING is the exchange per area out of the surface, K f (h_o - h_g), f
// the reduction of a surface shallower than the rill depth: at a depth d
// below it s = d / 0.1 and f = s^(2 (1 - s)), 0.5 at half of it. The
// groundwater side's FLUX is its leakance K v, v the node's length (0.5 at
// the ends, 1 in the middle), reduced alike when the surface lies higher.
TEST(ExchangeModels, LeakanceTimesHeadDifferenceAtEveryCoupledNode)
{
    constexpr double kLeakance = 2e-3;
    struct Case
    {
        double surface, ground, reduction;
    };
    const Case cases[] = {{0.5, 0.5, 1.0}, {0.5, 0.3, 1.0}, {0.5, 0.8, 1.0}, {0.05, 0.0, 0.5}};
    std::string mesh;
    for (const std::string& type : {kOverland, kGroundwater})
        mesh += "#FEM_MSH\n $PCS_TYPE\n  " + type +
                "\n $NODES\n  3\n0 0.0 0.0 0.0\n1 1.0 0.0 0.0\n2 2.0 0.0 0.0\n $ELEMENTS\n  2\n"
                "0 0 line 0 1\n1 0 line 1 2\n";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.surface << " over " << c.ground);
        const double heads[2] = {c.surface, c.ground};
        std::string bc, ic, st, num, tim;
        const std::string types[2] = {kOverland, kGroundwater};
        for (int k = 0; k < 2; ++k)
        {
            bc += Condition("#BOUNDARY_CONDITION", types[k], "HEAD", "POLYLINE LINE", heads[k]);
            ic += Condition("#INITIAL_CONDITION", types[k], "HEAD", "DOMAIN", heads[k]);
            std::vector<std::string> fields = {"$GEO_TYPE", " POLYLINE LINE"};
            const auto coupled =
                Coupled("CONSTANT_NEUMANN 1.0", types[1 - k], "HEAD", kLeakance, 0.1);
            fields.insert(fields.end(), coupled.begin(), coupled.end());
            st += Source(types[k], "HEAD", fields);
            num += Numerics(types[k], "PICARD", 1e-10);
            tim += Steps(types[k], 1, 1.0);
        }
        ModelRun run(
            "leak",
            {{".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + kOverland}) +
                          Block("#PROCESS", {"$PCS_TYPE", " " + kGroundwater}) + "#STOP\n"},
             {".msh", mesh + "#STOP\n"},
             {".gli",
              "#POINTS\n0 0.0 0.0 0.0\n1 2.0 0.0 0.0\n#POLYLINE\n $NAME\n  LINE\n"
              " $EPSILON\n  1e-3\n $POINTS\n  0\n  1\n#STOP\n"},
             {".bc", bc + "#STOP\n"},
             {".ic", ic + "#STOP\n"},
             {".st", st + "#STOP\n"},
             {".mmp", Block("#MEDIUM_PROPERTIES",
                            {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0", "$STORAGE",
                             " 1 1e-4", "$PERMEABILITY_TENSOR", " ISOTROPIC 1e-4"}) +
                          "#STOP\n"},
             {".mfp", kWater},
             {".num", num + "#STOP\n"},
             {".tim", tim + "#STOP\n"},
             {".out", DomainOutput(kOverland, "COUPLING", 1.0) +
                          DomainOutput(kGroundwater, "FLUX", 1.0) + "#STOP\n"}});
        ExpectNormalEnd(run.result);
        const auto coupling =
            ReadTecplotDomain(run.File("leak_domain_OVERLAND_FLOW_line.tec"), "COUPLING");
        const auto leakance =
            ReadTecplotDomain(run.File("leak_domain_GROUNDWATER_FLOW_line.tec"), "FLUX");
        ASSERT_EQ(coupling.size(), 2u);
        ASSERT_EQ(leakance.size(), 2u);
        ASSERT_EQ(coupling.back().nodes.size(), 3u);
        const double exchange = kLeakance * c.reduction * (c.surface - c.ground);
        for (const NodeValue& node : coupling.back().nodes)
            EXPECT_NEAR(node.value, exchange, 1e-15) << node.x;
        for (const NodeValue& node : leakance.back().nodes)
            EXPECT_NEAR(node.value, kLeakance * c.reduction * (node.x == 1.0 ? 1.0 : 0.5), 1e-15)
                << node.x;
    }
}
// ---- Rain on an overland plane over a Richards column ----------------------------------

// An overland plane of 1 m (bed from z = 0.01 to 0, width 1) takes rain of
// 1e-5 m/s and lets it out at its lower end by normal depth. Its upper node
// is coupled (leakance 1e-2 1/s, rill depth 1 mm, area 0.5 m2) to the top
// node of a saturated Richards column of 1 m below it (cross-section 0.5 m2,
// storage 1e-3 1/Pa, hydrostatic at the start and closed at its bottom).
// Over 100 steps of 10 s the water balance of both processes closes: the
// change of the surface's storage (its depths over the plane, as its
// element stores them) and of the column's (storage times the pressure rise
// over the column) is the rain on the plane less the outflow (the outlet's
// FLUX times each step). Under Newton iteration some 4 % of the rain
// infiltrates; under Picard iteration the surface's own friction law drains
// its upper node a little below the bed, and the column gives some 3 % of
// the rain to the surface instead.
constexpr double kRainRate = 1e-5;
constexpr double kColumnArea = 0.5;
constexpr double kColumnStorage = 1e-3;

std::string PlaneOverColumnMesh()
{
    std::string text = "#FEM_MSH\n $PCS_TYPE\n  " + kOverland +
                       "\n $NODES\n  2\n0 0.0 0.0 0.01\n1 1.0 0.0 0.0\n $ELEMENTS\n  1\n"
                       "0 0 line 0 1\n#FEM_MSH\n $PCS_TYPE\n  " +
                       kRichards + "\n $NODES\n  11\n";
    for (int i = 0; i <= 10; ++i)
        text += std::to_string(i) + " 0.0 0.0 " + Number(0.01 - 0.1 * i) + "\n";
    text += " $ELEMENTS\n  10\n";
    for (int i = 0; i < 10; ++i)
        text +=
            std::to_string(i) + " 1 line " + std::to_string(i) + " " + std::to_string(i + 1) + "\n";
    return text + "#STOP\n";
}

// The trapezoidal sum of f(node) over the segments of a line of nodes.
template <class F>
double AlongTheLine(const ResultZone& zone, F f)
{
    double sum = 0.0;
    for (std::size_t i = 1; i < zone.nodes.size(); ++i)
    {
        const NodeValue& a = zone.nodes[i - 1];
        const NodeValue& b = zone.nodes[i];
        const double length = std::hypot(b.x - a.x, b.z - a.z);
        sum += 0.5 * (f(a) + f(b)) * length;
    }
    return sum;
}

TEST(ExchangeModels, RainOverARichardsColumnKeepsTheWaterBalance)
{
    for (const char* iteration : {"NEWTON", "PICARD"})
    {
        SCOPED_TRACE(iteration);
        const auto coupled = [](const std::string& type, const std::string& variable,
                                const std::string& partner, const std::string& partner_variable)
        {
            std::vector<std::string> fields = {"$MSH_TYPE", " NODE 0"};
            const auto c = Coupled("CONSTANT 0.5", partner, partner_variable, 1e-2, 0.001);
            fields.insert(fields.end(), c.begin(), c.end());
            return Source(type, variable, fields);
        };
        const std::string coupling_control = " $COUPLING_CONTROL\n  LMAX 1e-9\n";
        ModelRun run(
            "column",
            {{".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + kOverland}) +
                          Block("#PROCESS", {"$PCS_TYPE", " " + kRichards}) + "#STOP\n"},
             {".msh", PlaneOverColumnMesh()},
             {".gli",
              "#POINTS\n0 0.0 0.0 0.01\n1 1.0 0.0 0.0 $NAME OUTLET\n#POLYLINE\n"
              " $NAME\n  PLANE\n $EPSILON\n  1e-3\n $POINTS\n  0\n  1\n#STOP\n"},
             {".bc", "#STOP\n"},
             {".ic", Condition("#INITIAL_CONDITION", kOverland, "HEAD", "DOMAIN", 0.0) +
                         Block("#INITIAL_CONDITION",
                               {"$PCS_TYPE", " " + kRichards, "$PRIMARY_VARIABLE", " PRESSURE1",
                                "$GEO_TYPE", " DOMAIN", "$DIS_TYPE", " GRADIENT 0.01 0.0 9810.0"}) +
                         "#STOP\n"},
             {".st", Source(kOverland, "HEAD",
                            {"$GEO_TYPE", " POLYLINE PLANE", "$DIS_TYPE",
                             " CONSTANT_NEUMANN " + Number(kRainRate)}) +
                         Source(kOverland, "HEAD",
                                {"$GEO_TYPE", " POINT OUTLET", "$DIS_TYPE", " NORMALDEPTH 1",
                                 " 0.01 0.0"}) +
                         coupled(kOverland, "HEAD", kRichards, "PRESSURE1") +
                         coupled(kRichards, "PRESSURE1", kOverland, "HEAD") + "#STOP\n"},
             {".mmp",
              Block("#MEDIUM_PROPERTIES",
                    {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0", "$PERMEABILITY_TENSOR",
                     " ISOTROPIC 9.28", "$CONDUCTIVITY_MODEL", " 3", "$SURFACE_FRICTION",
                     " 20.0 0.5 " + Number(2.0 / 3.0), "$WIDTH", " 1.0"}) +
                  Block("#MEDIUM_PROPERTIES",
                        {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " " + Number(kColumnArea),
                         "$POROSITY", " 1 0.3", "$STORAGE", " 1 " + Number(kColumnStorage),
                         "$PERMEABILITY_TENSOR", " ISOTROPIC 1e-10", "$CAPILLARY_PRESSURE",
                         " 4 2e-4 0.05 1.0 0.6 1e7 1", "$PERMEABILITY_SATURATION",
                         " 4 0.05 1.0 0.6 1e-6"}) +
                  "#STOP\n"},
             {".mfp", kWater},
             {".num", Numerics(kOverland, iteration, 1e-12, coupling_control) +
                          Numerics(kRichards, "PICARD", 1e-9, coupling_control) +
                          "$OVERALL_COUPLING\n  2 50\n#STOP\n"},
             {".tim", Steps(kOverland, 100, 10.0) + Steps(kRichards, 100, 10.0) + "#STOP\n"},
             {".out", Block("#OUTPUT", {"$NOD_VALUES", " FLUX", "$GEO_TYPE", " POINT OUTLET",
                                        "$PCS_TYPE", " " + kOverland, "$TIM_TYPE", " STEPS 1"}) +
                          DomainOutput(kOverland, "HEAD", 1000.0) +
                          DomainOutput(kRichards, "PRESSURE1", 1000.0) + "#STOP\n"}});
        ExpectNormalEnd(run.result);
        const auto surface =
            ReadTecplotDomain(run.File("column_domain_OVERLAND_FLOW_line.tec"), "HEAD");
        const auto column =
            ReadTecplotDomain(run.File("column_domain_RICHARDS_FLOW_line.tec"), "PRESSURE1");
        const auto outflow =
            ReadTimeCurve(run.File("column_time_OUTLET_OVERLAND_FLOW.tec"), "FLUX");
        ASSERT_EQ(surface.size(), 2u);
        ASSERT_EQ(column.size(), 2u);
        ASSERT_EQ(outflow.size(), 101u);
        EXPECT_EQ(outflow.back().time, 1000.0);
        // Each node of the surface stores its depth over half the element's
        // horizontal length.
        const auto stored_on_surface = [](const ResultZone& z)
        { return 0.5 * ((z.nodes[0].value - z.nodes[0].z) + (z.nodes[1].value - z.nodes[1].z)); };
        const auto stored_in_column = [](const ResultZone& z)
        {
            return kColumnArea * kColumnStorage *
                   AlongTheLine(z, [](const NodeValue& n) { return n.value; });
        };
        const double surface_change = stored_on_surface(surface[1]) - stored_on_surface(surface[0]);
        const double column_change = stored_in_column(column[1]) - stored_in_column(column[0]);
        double out = 0.0;
        for (std::size_t k = 1; k < outflow.size(); ++k)
            out += outflow[k].value * (outflow[k].time - outflow[k - 1].time);
        const double rain = kRainRate * std::hypot(1.0, 0.01) * 1000.0;
        EXPECT_NEAR(surface_change + column_change, rain - out, 1e-8 * rain)
            << surface_change << " + " << column_change << " vs " << rain << " - " << out;
        EXPECT_GT(std::fabs(column_change), 0.01 * rain);
    }
}

// ---- The analytical history term -----------------------------------------------------

// A groundwater line of two nodes (1 m, cross-section 1 m2, storage 1,
// lumped, no conductance) keeps each node to itself: the change of a
// node's head times its storage M = 0.5 m3/m over a step is what the
// sources put in. A source at the left node fills it by 1 m in the first
// step of 1 s, then stops; the ANALYTICAL term on the line (S = 2, b = 1,
// R = 4, Q = 3, P = 1: F = b S / R = 0.5, kappa = b S / ((P Q + b) R) =
// 0.125; factor 1e-6; the node's length 0.5 as its weight A) then draws the
// flux of a medium without end whose boundary stepped by 1 m at t1 = 1 s,
// -F factor A / sqrt(pi kappa (t - t1)), so little that the head stays
// within 1e-4 of 1 m. Read back from the head's steps at chosen times.
TEST(ExchangeModels, AnalyticalHistoryTermFollowsTheStepResponse)
{
    ModelRun run(
        "history",
        {{".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + kGroundwater}) + "#STOP\n"},
         {".msh", LineMesh(1, 1.0)},
         {".gli",
          "#POINTS\n0 0.0 0.0 0.0 $NAME LEFT\n1 1.0 0.0 0.0\n#POLYLINE\n $NAME\n  LINE\n"
          " $EPSILON\n  1e-6\n $POINTS\n  0\n  1\n#STOP\n"},
         {".bc", "#STOP\n"},
         {".ic", Condition("#INITIAL_CONDITION", kGroundwater, "HEAD", "DOMAIN", 0.0) + "#STOP\n"},
         {".qvd", "#CURVE\n0 1\n1 1\n1.000001 0\n1000 0\n#STOP\n"},
         {".st", Source(kGroundwater, "HEAD",
                        {"$GEO_TYPE", " POINT LEFT", "$DIS_TYPE", " CONSTANT 0.5", "$TIM_TYPE",
                         " CURVE 1"}) +
                     Source(kGroundwater, "HEAD",
                            {"$GEO_TYPE", " POLYLINE LINE", "$DIS_TYPE",
                             " ANALYTICAL 0 2 1 4 3 1 200 1 1e-6"}) +
                     "#STOP\n"},
         {".mmp", Block("#MEDIUM_PROPERTIES",
                        {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0", "$STORAGE",
                         " 1 1.0", "$PERMEABILITY_TENSOR", " ISOTROPIC 0.0"}) +
                      "#STOP\n"},
         {".mfp", kWater},
         {".num", Numerics(kGroundwater, "PICARD", 1e-12, " $ELE_MASS_LUMPING\n  1\n") + "#STOP\n"},
         {".tim", Steps(kGroundwater, 100, 1.0) + "#STOP\n"},
         {".out", Block("#OUTPUT", {"$NOD_VALUES", " HEAD", "$GEO_TYPE", " POINT LEFT", "$PCS_TYPE",
                                    " " + kGroundwater, "$TIM_TYPE", " STEPS 1"}) +
                      "#STOP\n"}});
    ExpectNormalEnd(run.result);
    const auto head = ReadTimeCurve(run.File("history_time_LEFT_GROUNDWATER_FLOW.tec"), "HEAD");
    ASSERT_EQ(head.size(), 101u);
    EXPECT_NEAR(head[1].value, 1.0, 1e-12);
    for (const int n : {2, 3, 10, 40, 100})
    {
        const double flux = 0.5 * (head[n].value - head[n - 1].value) / 1.0;
        const double expect = -0.5 * 1e-6 * 0.5 / std::sqrt(M_PI * 0.125 * (head[n].time - 1.0));
        EXPECT_NEAR(flux, expect, 1e-3 * std::fabs(expect)) << "t = " << head[n].time;
    }
}
}  // namespace
}  // namespace trx::test
