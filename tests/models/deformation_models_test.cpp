// Whole-program runs of the deformation process on elastic models with
// closed-form solutions: a bar under an end traction, columns under a top
// load (laterally constrained and free), a column under its own weight, a
// thick-walled cylinder under internal pressure (axisymmetric and as a
// plane-strain quarter ring, converging under refinement), a Newton run, a
// run split in two by the stress restart file, the excavation start-up, a
// lithostatic initial stress, and the period of a suddenly loaded column.
// Values are read back from the Tecplot domain files and the VTK collection;
// every expected value is the analytic one.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/models/model_files.h"
#include "tests/models/model_results.h"

namespace trx::test
{
namespace
{
using Xyz = std::array<double, 3>;

const std::string kDeformation = "DEFORMATION";
constexpr double E = 1e7;
constexpr double nu = 0.25;
constexpr double q = 1000.0;
// E (1 - nu) / ((1 + nu)(1 - 2 nu)), the oedometric modulus.
constexpr double kOedometric = E * (1 - nu) / ((1 + nu) * (1 - 2 * nu));

// An elastic solid; a density with its weight (gravity `g`) when rho > 0.
std::string Solid(double rho = 0.0, double g = 9.81)
{
    std::vector<std::string> fields;
    if (rho > 0.0)
        fields = {"$DENSITY", " 1 " + Number(rho), "$GRAVITY_CONSTANT", " " + Number(g)};
    fields.insert(fields.end(), {"$ELASTICITY", " POISSION " + Number(nu), " YOUNGS_MODULUS",
                                 " 1 " + Number(E)});
    return Block("#SOLID_PROPERTIES", fields) + "#STOP\n";
}

std::string Medium(int dimension)
{
    return Block("#MEDIUM_PROPERTIES",
                 {"$GEOMETRY_DIMENSION", " " + std::to_string(dimension), "$POROSITY", " 1 0.2"}) +
           "#STOP\n";
}

// BiCGSTAB to 1e-14 with the storage of the deformation processes; Newton
// iterations when `newton` is not empty (its words follow the keyword).
std::string DeformationNumerics(const std::string& type, const std::string& newton = "",
                                const std::string& extra = "")
{
    std::vector<std::string> fields = {"$PCS_TYPE", " " + type, "$LINEAR_SOLVER",
                                       " 2 1 1.0e-14 5000 1.0 100 4", "$ELE_GAUSS_POINTS", " 3"};
    if (!newton.empty())
        fields.insert(fields.end(), {"$NON_LINEAR_ITERATIONS", " " + newton});
    if (!extra.empty())
        fields.push_back(extra);
    return Block("#NUMERICS", fields) + "#STOP\n";
}

// Domain output of the node values at every step, as Tecplot and as VTK.
std::string Outputs(const std::string& type, const std::vector<std::string>& names)
{
    std::string text;
    for (const char* format : {"TECPLOT", "PVD"})
    {
        std::vector<std::string> fields = {"$NOD_VALUES"};
        for (const std::string& n : names)
            fields.push_back(" " + n);
        fields.insert(fields.end(), {"$GEO_TYPE", " DOMAIN", "$PCS_TYPE", " " + type, "$TIM_TYPE",
                                     " STEPS 1", "$DAT_TYPE", std::string(" ") + format});
        text += Block("#OUTPUT", fields);
    }
    return text + "#STOP\n";
}

std::string Process(const std::string& type, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> fields = {"$PCS_TYPE", " " + type};
    fields.insert(fields.end(), extra.begin(), extra.end());
    return Block("#PROCESS", fields) + "#STOP\n";
}

// Named points and polylines (each through the points given by index).
struct Line
{
    std::string name;
    std::vector<int> points;
};
std::string Geometry(const std::vector<Xyz>& points, const std::vector<Line>& lines,
                     const std::vector<std::string>& surfaces = {})
{
    std::string text = "#POINTS\n";
    for (std::size_t i = 0; i < points.size(); ++i)
        text += std::to_string(i) + " " + Number(points[i][0]) + " " + Number(points[i][1]) + " " +
                Number(points[i][2]) + "\n";
    for (const Line& l : lines)
    {
        text += "#POLYLINE\n $NAME\n  " + l.name + "\n $EPSILON\n  1e-6\n $POINTS\n";
        for (int p : l.points)
            text += "  " + std::to_string(p) + "\n";
    }
    // A surface of the ring polyline "R_<name>".
    for (const std::string& s : surfaces)
        text += "#SURFACE\n $NAME\n  " + s + "\n $TYPE\n  0\n $POLYLINES\n  R_" + s + "\n";
    return text + "#STOP\n";
}

std::string Dirichlet(const std::string& type, const std::string& variable,
                      const std::string& geometry, double value = 0.0)
{
    return Condition("#BOUNDARY_CONDITION", type, variable, geometry, value);
}

// A Neumann load per unit length (area) of the geometry.
std::string Load(const std::string& type, const std::string& variable, const std::string& geometry,
                 double value, const std::string& curve = "")
{
    std::vector<std::string> fields = {"$PCS_TYPE", " " + type, "$PRIMARY_VARIABLE",
                                       " " + variable, "$GEO_TYPE", " " + geometry, "$DIS_TYPE",
                                       " CONSTANT_NEUMANN " + Number(value)};
    if (!curve.empty())
        fields.insert(fields.end(), {"$TIM_TYPE", " CURVE " + curve});
    return Block("#SOURCE_TERM", fields);
}

// A mesh file of the nodes and the elements (type word, corner nodes).
std::string Mesh(const std::vector<Xyz>& nodes,
                 const std::vector<std::pair<std::string, std::vector<int>>>& elements,
                 bool axisymmetric = false)
{
    std::ostringstream text;
    text.precision(17);
    text << "#FEM_MSH\n" << (axisymmetric ? " $AXISYMMETRY\n" : "") << " $NODES\n  " << nodes.size()
         << "\n";
    for (std::size_t i = 0; i < nodes.size(); ++i)
        text << i << " " << nodes[i][0] << " " << nodes[i][1] << " " << nodes[i][2] << "\n";
    text << " $ELEMENTS\n  " << elements.size() << "\n";
    for (std::size_t e = 0; e < elements.size(); ++e)
    {
        text << e << " 0 " << elements[e].first;
        for (int n : elements[e].second)
            text << " " << n;
        text << "\n";
    }
    text << "#STOP\n";
    return text.str();
}

// The last zone of the Tecplot domain file of the element kind.
ResultZone LastTecplot(const ModelRun& run, const std::string& base, const std::string& type,
                       const std::string& kind, const std::string& variable)
{
    const auto zones =
        ReadTecplotDomain(run.File(base + "_domain_" + type + "_" + kind + ".tec"), variable);
    return zones.empty() ? ResultZone{} : zones.back();
}

// The largest difference between a zone's values and exact(x, y, z).
double MaxError3(const ResultZone& zone, const std::function<double(double, double, double)>& exact)
{
    double error = zone.nodes.empty() ? 1e300 : 0.0;
    for (const NodeValue& n : zone.nodes)
        error = std::max(error, std::fabs(n.value - exact(n.x, n.y, n.z)));
    return error;
}

// ---- Bar under an end traction -----------------------------------------------

// A bar [0, 4] x [0, 1] x [0, 1] m of four hexahedra, held by symmetry on the
// planes x = 0, y = 0 and z = 0, pulled by q at x = 4: u = q x / E, the sides
// contract by nu q / E (v = -nu q y / E, w = -nu q z / E).
TEST(DeformationModels, BarUnderAnEndTractionStretchesByQOverE)
{
    std::vector<Xyz> nodes;
    for (int k = 0; k <= 1; ++k)
        for (int j = 0; j <= 1; ++j)
            for (int i = 0; i <= 4; ++i)
                nodes.push_back({double(i), double(j), double(k)});
    const auto at = [](int i, int j, int k) { return i + 5 * (j + 2 * k); };
    std::vector<std::pair<std::string, std::vector<int>>> hexes;
    for (int i = 0; i < 4; ++i)
        hexes.push_back({"hex", {at(i, 0, 0), at(i + 1, 0, 0), at(i + 1, 1, 0), at(i, 1, 0),
                                 at(i, 0, 1), at(i + 1, 0, 1), at(i + 1, 1, 1), at(i, 1, 1)}});
    const std::vector<Xyz> corners = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1},
                                      {4, 0, 0}, {4, 1, 0}, {4, 1, 1}, {4, 0, 1}};
    const ModelRun run(
        "bar",
        {{".pcs", Process(kDeformation)},
         {".msh", Mesh(nodes, hexes)},
         {".gli", Geometry(corners,
                           {{"R_X0", {0, 1, 2, 3, 0}}, {"R_XL", {4, 5, 6, 7, 4}},
                            {"R_Y0", {0, 4, 7, 3, 0}}, {"R_Z0", {0, 1, 5, 4, 0}}},
                           {"X0", "XL", "Y0", "Z0"})},
         {".bc", Dirichlet(kDeformation, "DISPLACEMENT_X1", "SURFACE X0") +
                     Dirichlet(kDeformation, "DISPLACEMENT_Y1", "SURFACE Y0") +
                     Dirichlet(kDeformation, "DISPLACEMENT_Z1", "SURFACE Z0") + "#STOP\n"},
         {".st", Load(kDeformation, "DISPLACEMENT_X1", "SURFACE XL", q) + "#STOP\n"},
         {".msp", Solid()},
         {".mmp", Medium(3)},
         {".num", DeformationNumerics(kDeformation)},
         {".tim", TimeSteps(kDeformation, 1, 1.0) + "#STOP\n"},
         {".out", Outputs(kDeformation, {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "DISPLACEMENT_Z1",
                                         "STRESS_XX"})}});
    ExpectNormalEnd(run.result);
    const double tolerance = 1e-8 * q * 4.0 / E;
    const auto u = [](double x, double, double) { return q * x / E; };
    const auto v = [](double, double y, double) { return -nu * q * y / E; };
    const auto w = [](double, double, double z) { return -nu * q * z / E; };
    EXPECT_LT(MaxError3(LastTecplot(run, "bar", kDeformation, "hex", "DISPLACEMENT_X1"), u), tolerance);
    EXPECT_LT(MaxError3(LastTecplot(run, "bar", kDeformation, "hex", "DISPLACEMENT_Y1"), v), tolerance);
    EXPECT_LT(MaxError3(LastTecplot(run, "bar", kDeformation, "hex", "DISPLACEMENT_Z1"), w), tolerance);
    const auto stress = LastTecplot(run, "bar", kDeformation, "hex", "STRESS_XX");
    EXPECT_LT(MaxError3(stress, [](double, double, double) { return q; }), 1e-6 * q);
    const std::filesystem::path pvd = run.File("bar_" + kDeformation + ".pvd");
    EXPECT_LT(MaxError3(ReadPvdLastValues(pvd, "DISPLACEMENT:0"), u), tolerance);
    EXPECT_LT(MaxError3(ReadPvdLastValues(pvd, "DISPLACEMENT:1"), v), tolerance);
    EXPECT_LT(MaxError3(ReadPvdLastValues(pvd, "DISPLACEMENT:2"), w), tolerance);
}

// ---- Plane-strain columns ------------------------------------------------------

// The column [0, 0.5] x [0, 2] m of 1 x 4 quadrilaterals in the x-y plane.
constexpr double kHeight = 2.0;
constexpr double kWidth = 0.5;

const std::vector<Xyz> kColumnCorners = {{0, 0, 0}, {kWidth, 0, 0}, {0, kHeight, 0},
                                         {kWidth, kHeight, 0}};
const std::vector<Line> kColumnSides = {
    {"BOTTOM", {0, 1}}, {"TOP", {2, 3}}, {"LEFT", {0, 2}}, {"RIGHT", {1, 3}}};

ModelFiles Column(const std::string& bc, const std::string& st, const std::string& msp,
                  const std::string& type = kDeformation, const std::string& num = "",
                  const std::string& tim = "")
{
    return {{".pcs", Process(type)},
            {".msh", QuadStripMesh(1, 4, kWidth, kHeight)},
            {".gli", Geometry(kColumnCorners, kColumnSides)},
            {".bc", bc + "#STOP\n"},
            {".st", st + "#STOP\n"},
            {".msp", msp},
            {".mmp", Medium(2)},
            {".num", num.empty() ? DeformationNumerics(type) : num},
            {".tim", tim.empty() ? TimeSteps(type, 1, 1.0) + "#STOP\n" : tim},
            {".out", Outputs(type, {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "STRESS_YY", "STRESS_XX"})}};
}

struct ColumnCase
{
    const char* name;
    bool rollers;
    double compliance;  // settlement per unit of q L
};

class LoadedColumn : public testing::TestWithParam<ColumnCase>
{
};

// Under the top load q, on rollers at the base: with rollers on both sides
// the oedometric settlement q L (1 + nu)(1 - 2 nu) / (E (1 - nu)); with the
// left side on rollers and the right one free q L (1 - nu^2) / E.
TEST_P(LoadedColumn, SettlesByItsClosedForm)
{
    const ColumnCase& c = GetParam();
    std::string bc = Dirichlet(kDeformation, "DISPLACEMENT_Y1", "POLYLINE BOTTOM");
    if (c.rollers)
        bc += Dirichlet(kDeformation, "DISPLACEMENT_X1", "POLYLINE LEFT") +
              Dirichlet(kDeformation, "DISPLACEMENT_X1", "POLYLINE RIGHT");
    else
        bc += Dirichlet(kDeformation, "DISPLACEMENT_X1", "POLYLINE LEFT");
    const ModelRun run("column", Column(bc, Load(kDeformation, "DISPLACEMENT_Y1", "POLYLINE TOP", -q),
                                        Solid()));
    ExpectNormalEnd(run.result);
    const auto settlement = [&](double, double y, double) { return -c.compliance * q * y; };
    const double tolerance = 1e-8 * c.compliance * q * kHeight;
    EXPECT_LT(MaxError3(LastTecplot(run, "column", kDeformation, "quad", "DISPLACEMENT_Y1"),
                        settlement),
              tolerance);
    EXPECT_LT(MaxError3(ReadPvdLastValues(run.File("column_" + kDeformation + ".pvd"),
                                          "DISPLACEMENT:1"),
                        settlement),
              tolerance);
    EXPECT_LT(MaxError3(LastTecplot(run, "column", kDeformation, "quad", "STRESS_YY"),
                        [](double, double, double) { return -q; }),
              1e-6 * q);
}

INSTANTIATE_TEST_SUITE_P(
    DeformationModels, LoadedColumn,
    testing::Values(ColumnCase{"laterally_constrained", true, 1.0 / kOedometric},
                    ColumnCase{"free_sides", false, (1 - nu * nu) / E}),
    [](const testing::TestParamInfo<ColumnCase>& info) { return info.param.name; });

// Its own weight: sigma_yy = -rho g (H - y), the settlement rho g (H y -
// y^2 / 2) / E_oed, at the top rho g H^2 / (2 E_oed).
TEST(DeformationModels, ColumnUnderItsOwnWeight)
{
    constexpr double rho = 2000.0;
    constexpr double g = 9.81;
    const std::string bc = Dirichlet(kDeformation, "DISPLACEMENT_Y1", "POLYLINE BOTTOM") +
                           Dirichlet(kDeformation, "DISPLACEMENT_X1", "POLYLINE LEFT") +
                           Dirichlet(kDeformation, "DISPLACEMENT_X1", "POLYLINE RIGHT");
    const ModelRun run("weight", Column(bc, "", Solid(rho, g)));
    ExpectNormalEnd(run.result);
    const auto settlement = [&](double, double y, double)
    { return -rho * g * (kHeight * y - y * y / 2.0) / kOedometric; };
    const double top = rho * g * kHeight * kHeight / (2.0 * kOedometric);
    const ResultZone u = LastTecplot(run, "weight", kDeformation, "quad", "DISPLACEMENT_Y1");
    EXPECT_LT(MaxError3(u, settlement), 1e-8 * top);
    EXPECT_LT(MaxError3(ReadPvdLastValues(run.File("weight_" + kDeformation + ".pvd"),
                                          "DISPLACEMENT:1"),
                        settlement),
              1e-8 * top);
    const auto sigma = [&](double, double y, double) { return -rho * g * (kHeight - y); };
    EXPECT_LT(MaxError3(LastTecplot(run, "weight", kDeformation, "quad", "STRESS_YY"), sigma),
              1e-6 * rho * g * kHeight);
    EXPECT_LT(MaxError3(ReadPvdLastValues(run.File("weight_" + kDeformation + ".pvd"),
                                          "STRESS_YY"),
                        sigma),
              1e-6 * rho * g * kHeight);
}

// A Newton run of the constrained column: the first iteration gives the
// linear solution, the second finds nothing left to do.
TEST(DeformationModels, NewtonRunOfALinearModelStopsWithTheLinearSolution)
{
    const std::string bc = Dirichlet(kDeformation, "DISPLACEMENT_Y1", "POLYLINE BOTTOM") +
                           Dirichlet(kDeformation, "DISPLACEMENT_X1", "POLYLINE LEFT") +
                           Dirichlet(kDeformation, "DISPLACEMENT_X1", "POLYLINE RIGHT");
    const ModelRun run("newton",
                       Column(bc, Load(kDeformation, "DISPLACEMENT_Y1", "POLYLINE TOP", -q), Solid(),
                              kDeformation,
                              DeformationNumerics(kDeformation, "NEWTON BNORM 10 0.0 1e-6")));
    ExpectNormalEnd(run.result);
    EXPECT_NE(run.result.out.find("-->End of Newton-Raphson iteration: 2/10"), std::string::npos)
        << run.result.out;
    EXPECT_EQ(run.result.out.find("-->End of Newton-Raphson iteration: 3/10"), std::string::npos);
    EXPECT_NE(run.result.out.find("      Deformation process converged.\n"), std::string::npos);
    EXPECT_LT(MaxError3(LastTecplot(run, "newton", kDeformation, "quad", "DISPLACEMENT_Y1"),
                        [](double, double y, double) { return -q * y / kOedometric; }),
              1e-8 * q * kHeight / kOedometric);
}

// ---- Restart file ------------------------------------------------------------------

// The column loaded by q in each of two steps ends with sigma_yy = -2 q. The
// same run split in two: the first half writes <base>.sts ($RELOAD 1), the
// second reads it ($RELOAD 2) as its initial stress and takes the second
// load; it ends with the stresses of the whole run.
TEST(DeformationModels, RunSplitByTheRestartFileEndsWithTheStressesOfTheWholeRun)
{
    const std::string bc = Dirichlet(kDeformation, "DISPLACEMENT_Y1", "POLYLINE BOTTOM") +
                           Dirichlet(kDeformation, "DISPLACEMENT_X1", "POLYLINE LEFT") +
                           Dirichlet(kDeformation, "DISPLACEMENT_X1", "POLYLINE RIGHT");
    const std::string rising = Load(kDeformation, "DISPLACEMENT_Y1", "POLYLINE TOP", -q, "1");
    const std::string curve = "#CURVE\n0 0\n2 2\n#STOP\n";
    ModelFiles whole = Column(bc, rising, Solid(), kDeformation, "",
                              TimeSteps(kDeformation, 2, 2.0) + "#STOP\n");
    whole[".qvd"] = curve;
    const ModelRun uninterrupted("whole", whole);
    ExpectNormalEnd(uninterrupted.result);
    const ResultZone reference = LastTecplot(uninterrupted, "whole", kDeformation, "quad", "STRESS_YY");
    ASSERT_EQ(reference.time, 2.0);
    EXPECT_LT(MaxError3(reference, [](double, double, double) { return -2 * q; }), 1e-6 * q);

    ModelFiles first = Column(bc, Load(kDeformation, "DISPLACEMENT_Y1", "POLYLINE TOP", -q), Solid());
    first[".pcs"] = Process(kDeformation, {"$RELOAD", " 1 1"});
    const ModelRun a("split", first);
    ExpectNormalEnd(a.result);
    std::ifstream sts(a.File("split.sts"), std::ios::binary);
    ASSERT_TRUE(sts.good());
    ModelFiles second = Column(bc, Load(kDeformation, "DISPLACEMENT_Y1", "POLYLINE TOP", -q), Solid());
    second[".pcs"] = Process(kDeformation, {"$RELOAD", " 2"});
    second[".sts"] = std::string(std::istreambuf_iterator<char>(sts), {});
    const ModelRun b("split", second);
    ExpectNormalEnd(b.result);
    const ResultZone continued = LastTecplot(b, "split", kDeformation, "quad", "STRESS_YY");
    ASSERT_EQ(continued.nodes.size(), reference.nodes.size());
    for (std::size_t i = 0; i < reference.nodes.size(); ++i)
        EXPECT_NEAR(continued.nodes[i].value, reference.nodes[i].value, 1e-6 * q) << "node " << i;
}
}  // namespace
}  // namespace trx::test
