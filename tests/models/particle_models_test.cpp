// Whole-program runs of the velocity reconstruction and the particle
// tracker on models of the test's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/models/model_files.h"

namespace trx::test
{
namespace
{
const std::string kFlow = "GROUNDWATER_FLOW";
const std::string kMomentum = "FLUID_MOMENTUM";

// A head boundary condition of `side` (a polyline of two points) linear
// from `first` to `second`.
std::string LinearHead(const std::string& side, int a, double first, int b, double second)
{
    return Block("#BOUNDARY_CONDITION", {"$PCS_TYPE", " " + kFlow, "$PRIMARY_VARIABLE", " HEAD",
                                         "$GEO_TYPE", " POLYLINE " + side, "$DIS_TYPE", " LINEAR 2",
                                         " " + std::to_string(a) + " " + Number(first),
                                         " " + std::to_string(b) + " " + Number(second)});
}

// Steady groundwater flow through the rectangle [0, length] x [0, height]
// of n x m quadrilaterals with the head 1 - gx x - gy y on its sides:
// conductivity `k`, porosity 0.25, dispersion lengths 0.5 and 0.05 m. The
// processes, numerics, time steps and outputs are the caller's.
ModelFiles UniformFlow(int n, int m, double length, double height, double k, double gx, double gy)
{
    const std::string l = Number(length);
    const std::string h = Number(height);
    const auto head = [&](double x, double y) { return 1.0 - gx * x - gy * y; };
    std::string gli = "#POINTS\n0 0.0 0.0 0.0\n1 0.0 " + h + " 0.0\n2 " + l + " 0.0 0.0\n3 " + l +
                      " " + h + " 0.0\n";
    const char* sides[4][3] = {
        {"LEFT", "0", "1"}, {"RIGHT", "2", "3"}, {"BOTTOM", "0", "2"}, {"TOP", "1", "3"}};
    for (const auto& side : sides)
        gli += std::string("#POLYLINE\n $NAME\n  ") + side[0] +
               "\n $EPSILON\n  1e-6\n $POINTS\n  " + side[1] + "\n  " + side[2] + "\n";
    const double xy[4][2] = {{0.0, 0.0}, {0.0, height}, {length, 0.0}, {length, height}};
    std::string bc;
    for (const auto& side : sides)
    {
        const int a = std::stoi(side[1]);
        const int b = std::stoi(side[2]);
        bc += LinearHead(side[0], a, head(xy[a][0], xy[a][1]), b, head(xy[b][0], xy[b][1]));
    }
    return {
        {".msh", QuadStripMesh(n, m, length, height)},
        {".gli", gli + "#STOP\n"},
        {".bc", bc + "#STOP\n"},
        {".ic", Condition("#INITIAL_CONDITION", kFlow, "HEAD", "DOMAIN", 0.0) + "#STOP\n"},
        {".mmp",
         Block("#MEDIUM_PROPERTIES",
               {"$GEOMETRY_DIMENSION", " 2", "$GEOMETRY_AREA", " 1.0", "$POROSITY", " 1 0.25",
                "$STORAGE", " 1 0.0", "$TORTUOSITY", " 1 1.0", "$PERMEABILITY_TENSOR",
                " ISOTROPIC " + Number(k), "$MASS_DISPERSION", " 1 0.5 0.05"}) +
             "#STOP\n"},
        {".mfp", kWater},
    };
}

// A domain output of the variables at the end of the first step.
std::string DomainOutput(const std::string& type, const std::vector<std::string>& variables)
{
    std::vector<std::string> fields = {"$NOD_VALUES"};
    for (const std::string& v : variables)
        fields.push_back(" " + v);
    fields.insert(fields.end(), {"$GEO_TYPE", " DOMAIN", "$PCS_TYPE", " " + type, "$TIM_TYPE",
                                 " 1.0", "$DAT_TYPE", " TECPLOT"});
    return Block("#OUTPUT", fields) + "#STOP\n";
}

TEST(ParticleModels, FluidMomentumOfAUniformFlowIsTheDarcyVelocityAtEveryNode)
{
    // h = 1 - 0.1 x - 0.05 y: q = K (0.1, 0.05).
    ModelFiles files = UniformFlow(8, 4, 8.0, 4.0, 1e-4, 0.1, 0.05);
    files[".pcs"] = Block("#PROCESS", {"$PCS_TYPE", " " + kFlow, "$TIM_TYPE", " STEADY"}) +
                    Block("#PROCESS", {"$PCS_TYPE", " " + kMomentum}) + "#STOP\n";
    files[".num"] = Numerics(kFlow, 1.0) + Numerics(kMomentum, 1.0) + "#STOP\n";
    files[".tim"] = TimeSteps(kFlow, 1, 1.0) + TimeSteps(kMomentum, 1, 1.0) + "#STOP\n";
    files[".out"] = DomainOutput(kMomentum, {"VELOCITY1_X", "VELOCITY1_Y"});
    const ModelRun run("plane", files);
    ExpectNormalEnd(run.result);
    const std::filesystem::path result = run.File("plane_domain_" + kMomentum + "_quad.tec");
    const double q[2] = {1e-5, 5e-6};
    const char* names[2] = {"VELOCITY1_X", "VELOCITY1_Y"};
    for (int c = 0; c < 2; ++c)
    {
        const auto zones = ReadTecplotDomain(result, names[c]);
        ASSERT_FALSE(zones.empty()) << run.result.out;
        ASSERT_EQ(zones.back().nodes.size(), 45u);
        for (const NodeValue& node : zones.back().nodes)
            EXPECT_NEAR(node.value, q[c], q[c] * 1e-10)
                << names[c] << " " << node.x << " " << node.y;
    }
}
TEST(ParticleModels, ASteadyReconstructionStopsWithItsFlowAfterTheSecondStep)
{
    ModelFiles files = UniformFlow(4, 2, 8.0, 4.0, 1e-4, 0.1, 0.0);
    files[".pcs"] = Block("#PROCESS", {"$PCS_TYPE", " " + kFlow}) +
                    Block("#PROCESS", {"$PCS_TYPE", " " + kMomentum, "$NUM_TYPE", " STEADY"}) +
                    "#STOP\n";
    files[".num"] = Numerics(kFlow, 1.0) + Numerics(kMomentum, 1.0) + "#STOP\n";
    files[".tim"] = TimeSteps(kFlow, 4, 4.0) + TimeSteps(kMomentum, 4, 4.0) + "#STOP\n";
    const ModelRun run("steady", files);
    ExpectNormalEnd(run.result);
    const auto count = [&](const std::string& banner)
    {
        int n = 0;
        for (std::size_t at = run.result.out.find(banner); at != std::string::npos;
             at = run.result.out.find(banner, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("    ->Process 1: FLUID_MOMENTUM\n"), 2) << run.result.out;
    EXPECT_EQ(count("    ->Process 0: GROUNDWATER_FLOW\n"), 2);
}

// A quarter of the annulus r1 <= r <= r2 in the first quadrant: n x n
// quadrilaterals, rings of radii growing by a constant factor, node (i, k)
// (ring i, angle k) numbered i (n + 1) + k. The inner ring is the polyline
// WELL, the outer one OUTER.
struct QuarterAnnulus
{
    std::string msh;
    std::string gli;
};

QuarterAnnulus MakeQuarterAnnulus(int n, double r1, double r2)
{
    constexpr double kQuarter = 1.5707963267948966;
    std::ostringstream msh;
    msh.precision(17);
    msh << "#FEM_MSH\n $NODES\n  " << (n + 1) * (n + 1) << "\n";
    std::vector<std::array<double, 2>> xy;
    for (int i = 0; i <= n; ++i)
        for (int k = 0; k <= n; ++k)
        {
            const double r = r1 * std::pow(r2 / r1, double(i) / n);
            const double a = kQuarter * k / n;
            xy.push_back({r * std::cos(a), r * std::sin(a)});
            msh << i * (n + 1) + k << " " << xy.back()[0] << " " << xy.back()[1] << " 0.0\n";
        }
    msh << " $ELEMENTS\n  " << n * n << "\n";
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k)
        {
            const int a = i * (n + 1) + k;
            msh << i * n + k << " 0 quad " << a << " " << a + n + 1 << " " << a + n + 2 << " "
                << a + 1 << "\n";
        }
    msh << "#STOP\n";
    std::ostringstream gli;
    gli.precision(17);
    gli << "#POINTS\n";
    for (int ring : {0, n})
        for (int k = 0; k <= n; ++k)
        {
            const auto& p = xy[static_cast<std::size_t>(ring * (n + 1) + k)];
            gli << (ring == 0 ? k : n + 1 + k) << " " << p[0] << " " << p[1] << " 0.0\n";
        }
    for (int ring = 0; ring < 2; ++ring)
    {
        gli << "#POLYLINE\n $NAME\n  " << (ring == 0 ? "WELL" : "OUTER")
            << "\n $EPSILON\n  1e-9\n $POINTS\n";
        for (int k = 0; k <= n; ++k)
            gli << "  " << ring * (n + 1) + k << "\n";
    }
    gli << "#STOP\n";
    return {msh.str(), gli.str()};
}

TEST(ParticleModels, FluidMomentumOfARadialFlowConvergesToTheClosedForm)
{
    // Head 1 at the well r1 = 1, 0 at r2 = 10: h = ln(r2 / r) / ln(r2 / r1)
    // and the Darcy velocity K / (r ln(r2 / r1)), directed outwards.
    constexpr double kK = 1e-4;
    constexpr double r1 = 1.0;
    constexpr double r2 = 10.0;
    const auto radial_error = [&](int n)
    {
        const QuarterAnnulus annulus = MakeQuarterAnnulus(n, r1, r2);
        ModelFiles files = {
            {".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + kFlow, "$TIM_TYPE", " STEADY"}) +
                         Block("#PROCESS", {"$PCS_TYPE", " " + kMomentum}) + "#STOP\n"},
            {".msh", annulus.msh},
            {".gli", annulus.gli},
            {".bc", Condition("#BOUNDARY_CONDITION", kFlow, "HEAD", "POLYLINE WELL", 1.0) +
                        Condition("#BOUNDARY_CONDITION", kFlow, "HEAD", "POLYLINE OUTER", 0.0) +
                        "#STOP\n"},
            {".ic", Condition("#INITIAL_CONDITION", kFlow, "HEAD", "DOMAIN", 0.0) + "#STOP\n"},
            {".mmp",
             Block("#MEDIUM_PROPERTIES",
                   {"$GEOMETRY_DIMENSION", " 2", "$GEOMETRY_AREA", " 1.0", "$POROSITY", " 1 0.25",
                    "$STORAGE", " 1 0.0", "$PERMEABILITY_TENSOR", " ISOTROPIC " + Number(kK)}) +
                 "#STOP\n"},
            {".mfp", kWater},
            {".num", Numerics(kFlow, 1.0) + Numerics(kMomentum, 1.0) + "#STOP\n"},
            {".tim", TimeSteps(kFlow, 1, 1.0) + TimeSteps(kMomentum, 1, 1.0) + "#STOP\n"},
            {".out", DomainOutput(kMomentum, {"VELOCITY1_X", "VELOCITY1_Y"})}};
        const ModelRun run("well", files);
        ExpectNormalEnd(run.result);
        const std::filesystem::path result = run.File("well_domain_" + kMomentum + "_quad.tec");
        const auto vx = ReadTecplotDomain(result, "VELOCITY1_X");
        const auto vy = ReadTecplotDomain(result, "VELOCITY1_Y");
        double error = 0.0;
        if (vx.empty() || vy.empty())
        {
            ADD_FAILURE() << run.result.out;
            return error;
        }
        for (std::size_t j = 0; j < vx.back().nodes.size(); ++j)
        {
            const NodeValue& a = vx.back().nodes[j];
            const double r = std::hypot(a.x, a.y);
            const double q = kK / (r * std::log(r2 / r1));
            error = std::max(
                error,
                std::hypot(a.value - q * a.x / r, vy.back().nodes[j].value - q * a.y / r) / q);
        }
        return error;
    };
    const double coarse = radial_error(8);
    const double middle = radial_error(16);
    const double fine = radial_error(32);
    // The largest error (at the boundary nodes) halves with the element size.
    EXPECT_LT(coarse, 0.15);
    EXPECT_LT(middle, coarse / 1.8);
    EXPECT_LT(fine, middle / 1.8);
}
}  // namespace
}  // namespace trx::test
