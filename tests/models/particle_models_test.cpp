// Whole-program runs of the velocity reconstruction and the particle
// tracker on models of the test's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/models/model_files.h"
#include "tests/output/result_checker.h"

namespace trx::test
{
namespace
{
const std::string kFlow = "GROUNDWATER_FLOW";
const std::string kMomentum = "FLUID_MOMENTUM";
// The plumes: conductivity, pore velocity (K 0.025 / 0.25), pore diffusion
// (1e-7 m2/s, tortuosity 1, porosity 0.25) and dispersion lengths.
constexpr double kConductivity = 1e-4;
constexpr double kSpeed = 1e-5;
constexpr double kDm = 4e-7;
constexpr double kAL = 0.5;
constexpr double kAT = 0.05;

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
// A seeded plume of `count` particles released at (x0, y0, z0) in a steady
// groundwater flow of the mesh `msh` (UniformFlow's boundary heads with the
// gradient (gx, gy)) over `steps` driver steps of `dt`, tracked by a
// RANDOM_WALK process with the extra keyword lines `walk`; the flow process
// takes the lines `flow` (the removal and exit tests follow its $APP_TYPE
// and $COUNT). Component 0 diffuses with 1e-7 m2/s (pore diffusion 4e-7
// m2/s) and decays with `decay`. The particle file of the last step is
// written.
ModelFiles Plume(const std::string& msh, double length, double height, double gx, double gy,
                 int count, double x0, double y0, int steps, double dt,
                 const std::vector<std::string>& walk, const std::vector<std::string>& flow,
                 double decay, double z0 = 0.0)
{
    ModelFiles files = UniformFlow(1, 1, length, height, kConductivity, gx, gy);
    files[".msh"] = msh;
    std::vector<std::string> walk_fields = {"$PCS_TYPE", " RANDOM_WALK"};
    walk_fields.insert(walk_fields.end(), walk.begin(), walk.end());
    std::vector<std::string> flow_fields = {"$PCS_TYPE", " " + kFlow, "$TIM_TYPE", " STEADY"};
    flow_fields.insert(flow_fields.end(), flow.begin(), flow.end());
    files[".pcs"] = Block("#PROCESS", flow_fields) + Block("#PROCESS", walk_fields) + "#STOP\n";
    files[".mcp"] =
        Block("#COMPONENT_PROPERTIES", {"$NAME", " Tracer", "$MOBILE", " 1", "$DIFFUSION",
                                        " 1 1.0e-7", "$DECAY", " 1 " + Number(decay) + " 1.0"}) +
        "#STOP\n";
    files[".num"] = Numerics(kFlow, 1.0) + "#STOP\n";
    const double end = steps * dt;
    files[".tim"] = TimeSteps(kFlow, steps, end) + TimeSteps("RANDOM_WALK", steps, end) + "#STOP\n";
    files[".out"] =
        Block("#OUTPUT", {"$PCS_TYPE", " RANDOM_WALK", "$GEO_TYPE", " DOMAIN", "$RWPT_VALUES",
                          " PARTICLES", "$TIM_TYPE", " " + Number(end), "$DAT_TYPE", " TECPLOT"}) +
        "#STOP\n";
    std::ostringstream pct;
    pct.precision(17);
    pct << "1 seed\n" << count << " particles\n";
    for (int i = 0; i < count; ++i)
        pct << i << " " << x0 << " " << y0 << " " << z0 << " 0 0.0 0.0 0.0 0.0 0.0\n";
    files[".pct"] = pct.str();
    return files;
}

// The particles of a particle file: positions and states.
struct ParticleFile
{
    std::vector<std::array<double, 3>> points;
    std::vector<int> identity;
};

ParticleFile ReadParticleFile(const std::filesystem::path& file)
{
    ParticleFile read;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
    {
        int n = 0;
        if (std::sscanf(line.c_str(), "POINTS %d double", &n) == 1)
            for (int i = 0; i < n; ++i)
            {
                std::array<double, 3> p{};
                in >> p[0] >> p[1] >> p[2];
                read.points.push_back(p);
            }
        if (line == "SCALARS identity float 1")
        {
            std::getline(in, line);  // LOOKUP_TABLE
            read.identity.resize(read.points.size());
            for (int& id : read.identity)
                in >> id;
        }
    }
    return read;
}

// Mean and variance of the particles' positions along the unit vector e,
// over the particles that were not removed; and their number.
struct Moments
{
    double mean = 0.0;
    double variance = 0.0;
    int count = 0;
};

Moments MomentsAlong(const ParticleFile& f, const std::array<double, 3>& e)
{
    Moments m;
    double sum = 0.0, squares = 0.0;
    for (std::size_t i = 0; i < f.points.size(); ++i)
        if (f.identity.at(i) != 2)
        {
            const double s = f.points[i][0] * e[0] + f.points[i][1] * e[1] + f.points[i][2] * e[2];
            sum += s;
            squares += s * s;
            ++m.count;
        }
    m.mean = sum / m.count;
    m.variance = (squares - sum * sum / m.count) / (m.count - 1);
    return m;
}

// Within `n` standard errors of the mean of `count` values of that variance.
void ExpectMean(const Moments& m, double expected, double n = 3.0)
{
    EXPECT_NEAR(m.mean, expected, n * std::sqrt(m.variance / m.count));
}

TEST(ParticleModels, APlumeHasTheMomentsOfAdvectionDispersionAndDecayOnEveryMesh)
{
    // v = K 0.025 / 0.25 = 1e-5 m/s along x for t = 1e6 s in 20 sub-steps
    // from (15, 10): the mean moves 10 m; the variances are 2 (aL v + Dm) t
    // = 10.8 m2 along the flow and 2 (aT v + Dm) t = 1.8 m2 across it;
    // decay 0.05 * v * t = 0.5 leaves exp(-0.5) of the particles. On the
    // fine meshes every particle crosses tens of sides.
    constexpr int kParticles = 10000;
    constexpr double t = 1e6;
    struct Case
    {
        const char* name;
        std::string msh;
    };
    const Case cases[] = {
        {"quadrilaterals of 5 m", QuadStripMesh(8, 4, 40.0, 20.0)},
        {"triangles of 5 m", TriangleStripMesh(8, 4, 40.0, 20.0)},
        {"quadrilaterals of 0.5 m", QuadStripMesh(80, 40, 40.0, 20.0)},
        {"triangles of 0.5 m", TriangleStripMesh(80, 40, 40.0, 20.0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ModelRun run("plume", Plume(c.msh, 40.0, 20.0, 0.025, 0.0, kParticles, 15.0, 10.0, 2,
                                          5e5, {}, {"$APP_TYPE", " 2"}, 0.05));
        ExpectNormalEnd(run.result);
        const ParticleFile file = ReadParticleFile(run.File("plume_RWPT_2.particles.vtk"));
        ASSERT_EQ(file.points.size(), std::size_t(kParticles));
        const Moments along = MomentsAlong(file, {1.0, 0.0, 0.0});
        const Moments across = MomentsAlong(file, {0.0, 1.0, 0.0});
        const double survived = std::exp(-0.5);
        EXPECT_NEAR(double(along.count) / kParticles, survived,
                    3.0 * std::sqrt(survived * (1.0 - survived) / kParticles));
        ExpectMean(along, 15.0 + kSpeed * t);
        ExpectMean(across, 10.0);
        EXPECT_NEAR(along.variance, 2.0 * (kAL * kSpeed + kDm) * t,
                    0.05 * 2.0 * (kAL * kSpeed + kDm) * t);
        EXPECT_NEAR(across.variance, 2.0 * (kAT * kSpeed + kDm) * t,
                    0.05 * 2.0 * (kAT * kSpeed + kDm) * t);
    }
}

TEST(ParticleModels, AnObliquePlumeSpreadsAlongAndAcrossItsFlow)
{
    // The same flow along the diagonal: the tensor's off-diagonal part
    // turns the spread with it.
    constexpr int kParticles = 10000;
    constexpr double t = 1e6;
    const double g = 0.025 / std::sqrt(2.0);
    const ModelRun run("oblique", Plume(QuadStripMesh(9, 9, 45.0, 45.0), 45.0, 45.0, g, g,
                                        kParticles, 15.0, 15.0, 2, 5e5, {}, {}, 0.0));
    ExpectNormalEnd(run.result);
    const ParticleFile file = ReadParticleFile(run.File("oblique_RWPT_2.particles.vtk"));
    const double e = 1.0 / std::sqrt(2.0);
    const Moments along = MomentsAlong(file, {e, e, 0.0});
    const Moments across = MomentsAlong(file, {-e, e, 0.0});
    EXPECT_EQ(along.count, kParticles);
    ExpectMean(along, (15.0 + 15.0) * e + kSpeed * t);
    ExpectMean(across, 0.0);
    EXPECT_NEAR(along.variance, 2.0 * (kAL * kSpeed + kDm) * t,
                0.05 * 2.0 * (kAL * kSpeed + kDm) * t);
    EXPECT_NEAR(across.variance, 2.0 * (kAT * kSpeed + kDm) * t,
                0.05 * 2.0 * (kAT * kSpeed + kDm) * t);
}

TEST(ParticleModels, ASeededParticleRunRepeatsExactly)
{
    const ModelFiles files = Plume(QuadStripMesh(8, 4, 40.0, 20.0), 40.0, 20.0, 0.025, 0.0, 100,
                                   15.0, 10.0, 2, 5e5, {}, {"$APP_TYPE", " 2"}, 0.05);
    const ModelRun first("seeded", files);
    const ModelRun second("seeded", files);
    ExpectNormalEnd(first.result);
    for (const char* name : {"seeded_RWPT_0.particles.vtk", "seeded_RWPT_1.particles.vtk",
                             "seeded_RWPT_2.particles.vtk"})
        EXPECT_EQ(ReadFile(first.File(name)), ReadFile(second.File(name))) << name;
    EXPECT_NE(ReadFile(first.File("seeded_RWPT_0.particles.vtk")),
              ReadFile(first.File("seeded_RWPT_2.particles.vtk")));
    EXPECT_EQ(CheckResultFile("polydata", first.File("seeded_RWPT_2.particles.vtk"),
                              R"({"points": 100, "cells": 100})"),
              "");
    // Ten sub-steps per step without $TIME_SPLITS, in the default mode.
    int loops = 0;
    const std::string& out = first.result.out;
    for (std::size_t at = out.find("[RandomWalk::AdvanceToNextTimeStep] loop ... ");
         at != std::string::npos; at = out.find("[RandomWalk::AdvanceToNextTimeStep] loop", at + 1))
        ++loops;
    EXPECT_EQ(loops, 20);
    EXPECT_NE(out.find("RWPT is on HOMO_ADVECTION_DISPERSION mode.\n"), std::string::npos);
}

TEST(ParticleModels, ParticlesReachingTheCountingPointAreCounted)
{
    // Pure advection at 1e-5 m/s: in the first sub-step of 4e3 s the
    // particles released at (0.06, 0) reach the counting point (0.1, 0, 0).
    ModelFiles files = Plume(QuadStripMesh(4, 4, 1.0, 1.0), 1.0, 1.0, 0.025, 0.0, 0, 0.0, 0.0, 2,
                             4e4, {"$NUM_TYPE", " HOMO_ADVECTION"}, {"$COUNT", " 1"}, 0.0);
    files[".pct"] =
        "1\n5\n0 0.06 0 0 0 0 0 0 0 0\n1 0.06 0 0 0 0 0 0 0 0\n"
        "2 0.06 0 0 0 0 0 0 0 0\n3 0.06 0.5 0 0 0 0 0 0 0\n4 0.5 0.5 0 0 0 0 0 0 0\n";
    Replace(files[".gli"], "#POLYLINE", "4 0.5 0.5 0.0 $NAME P0\n#POLYLINE");
    files[".out"] = Block("#OUTPUT", {"$PCS_TYPE", " RANDOM_WALK", "$GEO_TYPE", " POINT P0",
                                      "$TIM_TYPE", " STEPS 1", "$DAT_TYPE", " TECPLOT"}) +
                    "#STOP\n";
    const ModelRun run("count", files);
    ExpectNormalEnd(run.result);
    EXPECT_NE(run.result.out.find("RWPT is on HOMO_ADVECTION mode.\n"), std::string::npos);
    const std::vector<TimeValue> curve =
        ReadTimeCurve(run.File("count_time_P0_RANDOM_WALK.tec"), "leavingParticles");
    ASSERT_EQ(curve.size(), 3u);
    EXPECT_EQ(curve[0].value, 0.0);
    EXPECT_EQ(curve[1].value, 3.0);
    EXPECT_EQ(curve[2].value, 0.0);
}

TEST(ParticleModels, APlumeInAVerticalSectionSpreadsAlongAndAcrossItsFlow)
{
    // The x-z section [0, 20] x [0, 40] of 1 m squares, heads 1 at the
    // bottom and 0 at the top: v = 1e-5 m/s upwards; the moments of the
    // plume released at (10, 0, 15) after 1e6 s as in the horizontal one.
    constexpr int kParticles = 10000;
    constexpr double t = 1e6;
    std::ostringstream msh;
    msh << "#FEM_MSH\n $NODES\n  " << 21 * 41 << "\n";
    for (int j = 0; j <= 40; ++j)
        for (int i = 0; i <= 20; ++i)
            msh << j * 21 + i << " " << i << " 0.0 " << j << "\n";
    msh << " $ELEMENTS\n  " << 20 * 40 << "\n";
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 20; ++i)
        {
            const int a = j * 21 + i;
            msh << j * 20 + i << " 0 quad " << a << " " << a + 1 << " " << a + 22 << " " << a + 21
                << "\n";
        }
    msh << "#STOP\n";
    ModelFiles files =
        Plume(msh.str(), 20.0, 40.0, 0.0, 0.0, kParticles, 10.0, 0.0, 2, 5e5, {}, {}, 0.0, 15.0);
    files[".gli"] =
        "#POINTS\n0 0 0 0\n1 20 0 0\n2 0 0 40\n3 20 0 40\n"
        "#POLYLINE\n $NAME\n  BOTTOM\n $EPSILON\n  1e-6\n $POINTS\n  0\n  1\n"
        "#POLYLINE\n $NAME\n  TOP\n $EPSILON\n  1e-6\n $POINTS\n  2\n  3\n#STOP\n";
    files[".bc"] = Condition("#BOUNDARY_CONDITION", kFlow, "HEAD", "POLYLINE BOTTOM", 1.0) +
                   Condition("#BOUNDARY_CONDITION", kFlow, "HEAD", "POLYLINE TOP", 0.0) + "#STOP\n";
    const ModelRun run("section", files);
    ExpectNormalEnd(run.result);
    const ParticleFile file = ReadParticleFile(run.File("section_RWPT_2.particles.vtk"));
    ASSERT_EQ(file.points.size(), std::size_t(kParticles));
    for (const auto& p : file.points)
        EXPECT_EQ(p[1], 0.0);
    const Moments up = MomentsAlong(file, {0.0, 0.0, 1.0});
    const Moments across = MomentsAlong(file, {1.0, 0.0, 0.0});
    ExpectMean(up, 15.0 + kSpeed * t);
    ExpectMean(across, 10.0);
    EXPECT_NEAR(up.variance, 2.0 * (kAL * kSpeed + kDm) * t, 0.05 * 2.0 * (kAL * kSpeed + kDm) * t);
    EXPECT_NEAR(across.variance, 2.0 * (kAT * kSpeed + kDm) * t,
                0.05 * 2.0 * (kAT * kSpeed + kDm) * t);
}

TEST(ParticleModels, ParticlesMoveWithTheReconstructedVelocities)
{
    // Pure advection in the oblique uniform flow through the FLUID_MOMENTUM
    // velocities: after 1e6 s every particle has moved by (q / n) t.
    const double g = 0.025 / std::sqrt(2.0);
    ModelFiles files = Plume(QuadStripMesh(9, 9, 45.0, 45.0), 45.0, 45.0, g, g, 3, 15.0, 15.0, 2,
                             5e5, {"$NUM_TYPE", " HOMO_ADVECTION"}, {}, 0.0);
    Replace(files[".pcs"], "#PROCESS\n $PCS_TYPE\n  RANDOM_WALK",
            "#PROCESS\n $PCS_TYPE\n  " + kMomentum + "\n#PROCESS\n $PCS_TYPE\n  RANDOM_WALK");
    Replace(files[".num"], "#STOP\n", Numerics(kMomentum, 1.0) + "#STOP\n");
    const ModelRun run("reconstructed", files);
    ExpectNormalEnd(run.result);
    const ParticleFile file = ReadParticleFile(run.File("reconstructed_RWPT_2.particles.vtk"));
    ASSERT_EQ(file.points.size(), 3u);
    const double moved = kSpeed * 1e6 / std::sqrt(2.0);
    for (const auto& p : file.points)
    {
        EXPECT_NEAR(p[0], 15.0 + moved, 1e-9);
        EXPECT_NEAR(p[1], 15.0 + moved, 1e-9);
    }
}

TEST(ParticleModels, APureRandomWalkTakesTheVelocitiesOfTheVelocityFile)
{
    // No flow process: the reconstruction and the walk read <base>.vel (a
    // Darcy velocity of 1e-5 m/s along x at every node); with porosity 0.25
    // a particle advances 4e-5 m/s.
    ModelFiles files =
        Plume(QuadStripMesh(4, 2, 4.0, 2.0), 4.0, 2.0, 0.0, 0.0, 2, 0.5, 1.0, 1, 5e4, {}, {}, 0.0);
    files[".pcs"] = Block("#PROCESS", {"$PCS_TYPE", " " + kMomentum}) +
                    Block("#PROCESS", {"$PCS_TYPE", " RANDOM_WALK", "$NUM_TYPE", " HOMO_ADVECTION",
                                       "$TIM_TYPE", " PURERWPT"}) +
                    "#STOP\n";
    files[".num"] = Numerics(kMomentum, 1.0) + "#STOP\n";
    files[".tim"] = TimeSteps(kMomentum, 1, 5e4) + TimeSteps("RANDOM_WALK", 1, 5e4) + "#STOP\n";
    files[".bc"] = "#STOP\n";
    files[".ic"] = "#STOP\n";
    std::string vel;
    for (int node = 0; node < 15; ++node)
        vel += "1e-5 0 0\n";
    files[".vel"] = vel;
    const ModelRun run("pure", files);
    ExpectNormalEnd(run.result);
    const ParticleFile file = ReadParticleFile(run.File("pure_RWPT_1.particles.vtk"));
    ASSERT_EQ(file.points.size(), 2u);
    EXPECT_NEAR(file.points[0][0], 2.5, 1e-12);
    EXPECT_NEAR(file.points[0][1], 1.0, 1e-12);
    // A short velocity file ends the run.
    files[".vel"] = "1e-5 0 0\n";
    const ModelRun short_file("pure", files);
    EXPECT_EQ(short_file.result.exit_code, 1);
    EXPECT_NE(short_file.result.out.find("pure.vel ends after 3 numbers"), std::string::npos)
        << short_file.result.out;
}
}  // namespace
}  // namespace trx::test
