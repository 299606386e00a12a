// Whole-program runs of the deformation process on models with closed-form
// solutions: a bar under an end traction (elastic, with Norton and LUBBY2
// creep, and hardening von Mises plasticity), columns under a top
// load (laterally constrained and free), a column under its own weight, a
// thick-walled cylinder under internal pressure (axisymmetric and as a
// plane-strain quarter ring, converging under refinement), a Newton run, a
// run split in two by the stress restart file, the excavation start-up, a
// lithostatic initial stress, the period of a suddenly loaded column, and
// Terzaghi's consolidation column (monolithic, partitioned and restarted);
// plastic solids: a Mohr-Coulomb cube compressed under a confining
// pressure, Drucker-Prager cubes in triaxial compression to failure, and a
// single-yield-surface cube on its hydrostatic cap; a sheared Drucker-Prager
// block that localises along one band.
// Values are read back from the Tecplot domain files and the VTK collection;
// every expected value is the analytic one.

#include <gtest/gtest.h>

#include <algorithm>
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
// Further fields (creep, plasticity) follow the elasticity.
std::string Solid(double rho = 0.0, double g = 9.81, const std::vector<std::string>& more = {})
{
    std::vector<std::string> fields;
    if (rho > 0.0)
        fields = {"$DENSITY", " 1 " + Number(rho), "$GRAVITY_CONSTANT", " " + Number(g)};
    fields.insert(fields.end(),
                  {"$ELASTICITY", " POISSION " + Number(nu), " YOUNGS_MODULUS", " 1 " + Number(E)});
    fields.insert(fields.end(), more.begin(), more.end());
    return Block("#SOLID_PROPERTIES", fields) + "#STOP\n";
}

std::string Medium(int dimension)
{
    return Block("#MEDIUM_PROPERTIES",
                 {"$GEOMETRY_DIMENSION", " " + std::to_string(dimension), "$POROSITY", " 1 0.2"}) +
           "#STOP\n";
}

// BiCGSTAB to 1e-14 with the storage of the deformation processes; Newton
// iterations when `newton` is not empty (its words follow the keyword);
// further fields after them.
std::string DeformationNumerics(const std::string& type, const std::string& newton = "",
                                const std::vector<std::string>& extra = {})
{
    std::vector<std::string> fields = {"$PCS_TYPE",         " " + type,
                                       "$LINEAR_SOLVER",    " 2 1 1.0e-14 5000 1.0 100 4",
                                       "$ELE_GAUSS_POINTS", " 3"};
    if (!newton.empty())
        fields.insert(fields.end(), {"$NON_LINEAR_ITERATIONS", " " + newton});
    fields.insert(fields.end(), extra.begin(), extra.end());
    return Block("#NUMERICS", fields) + "#STOP\n";
}

// Domain output of the node values at every step, as Tecplot and (with
// `vtk`) as VTK.
std::string Outputs(const std::string& type, const std::vector<std::string>& names, bool vtk = true)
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
        if (!vtk)
            break;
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
    std::vector<std::string> fields = {
        "$PCS_TYPE", " " + type,     "$PRIMARY_VARIABLE", " " + variable,
        "$GEO_TYPE", " " + geometry, "$DIS_TYPE",         " CONSTANT_NEUMANN " + Number(value)};
    if (!curve.empty())
        fields.insert(fields.end(), {"$TIM_TYPE", " CURVE " + curve});
    return Block("#SOURCE_TERM", fields);
}

// An element of a mesh file: type word, corner nodes, material group.
struct Cell
{
    std::string type;
    std::vector<int> nodes;
    int group = 0;
};

// A mesh file of the nodes and the elements.
std::string Mesh(const std::vector<Xyz>& nodes, const std::vector<Cell>& elements,
                 bool axisymmetric = false)
{
    std::ostringstream text;
    text.precision(17);
    text << "#FEM_MSH\n"
         << (axisymmetric ? " $AXISYMMETRY\n" : "") << " $NODES\n  " << nodes.size() << "\n";
    for (std::size_t i = 0; i < nodes.size(); ++i)
        text << i << " " << nodes[i][0] << " " << nodes[i][1] << " " << nodes[i][2] << "\n";
    text << " $ELEMENTS\n  " << elements.size() << "\n";
    for (std::size_t e = 0; e < elements.size(); ++e)
    {
        text << e << " " << elements[e].group << " " << elements[e].type;
        for (int n : elements[e].nodes)
            text << " " << n;
        text << "\n";
    }
    text << "#STOP\n";
    return text.str();
}

// The n x m quadrilaterals of a mapped grid: node (i, j) at at(i, j),
// element (i, j) in group(i, j).
std::string GridMesh(int n, int m, const std::function<Xyz(int, int)>& at,
                     const std::function<int(int, int)>& group = {}, bool axisymmetric = false)
{
    std::vector<Xyz> nodes;
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i <= n; ++i)
            nodes.push_back(at(i, j));
    std::vector<Cell> cells;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i)
        {
            const int a = j * (n + 1) + i;
            cells.push_back({"quad", {a, a + 1, a + n + 2, a + n + 1}, group ? group(i, j) : 0});
        }
    return Mesh(nodes, cells, axisymmetric);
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
// planes x = 0, y = 0 and z = 0, pulled by q at x = 4, of the solid `msp`;
// `tim` empty: one step of 1 s.
ModelFiles Bar(const std::string& msp, const std::string& num = DeformationNumerics(kDeformation),
               const std::string& tim = "")
{
    std::vector<Xyz> nodes;
    for (int k = 0; k <= 1; ++k)
        for (int j = 0; j <= 1; ++j)
            for (int i = 0; i <= 4; ++i)
                nodes.push_back({double(i), double(j), double(k)});
    const auto at = [](int i, int j, int k) { return i + 5 * (j + 2 * k); };
    std::vector<Cell> hexes;
    for (int i = 0; i < 4; ++i)
        hexes.push_back({"hex",
                         {at(i, 0, 0), at(i + 1, 0, 0), at(i + 1, 1, 0), at(i, 1, 0), at(i, 0, 1),
                          at(i + 1, 0, 1), at(i + 1, 1, 1), at(i, 1, 1)}});
    const std::vector<Xyz> corners = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1},
                                      {4, 0, 0}, {4, 1, 0}, {4, 1, 1}, {4, 0, 1}};
    return {{".pcs", Process(kDeformation)},
            {".msh", Mesh(nodes, hexes)},
            {".gli", Geometry(corners,
                              {{"R_X0", {0, 1, 2, 3, 0}},
                               {"R_XL", {4, 5, 6, 7, 4}},
                               {"R_Y0", {0, 4, 7, 3, 0}},
                               {"R_Z0", {0, 1, 5, 4, 0}}},
                              {"X0", "XL", "Y0", "Z0"})},
            {".bc", Dirichlet(kDeformation, "DISPLACEMENT_X1", "SURFACE X0") +
                        Dirichlet(kDeformation, "DISPLACEMENT_Y1", "SURFACE Y0") +
                        Dirichlet(kDeformation, "DISPLACEMENT_Z1", "SURFACE Z0") + "#STOP\n"},
            {".st", Load(kDeformation, "DISPLACEMENT_X1", "SURFACE XL", q) + "#STOP\n"},
            {".msp", msp},
            {".mmp", Medium(3)},
            {".num", num},
            {".tim", tim.empty() ? TimeSteps(kDeformation, 1, 1.0) + "#STOP\n" : tim},
            {".out", Outputs(kDeformation, {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "DISPLACEMENT_Z1",
                                            "STRESS_XX"})}};
}

// The elastic bar: u = q x / E, the sides contract by nu q / E (v = -nu q y /
// E, w = -nu q z / E).
TEST(DeformationModels, BarUnderAnEndTractionStretchesByQOverE)
{
    const ModelRun run("bar", Bar(Solid()));
    ExpectNormalEnd(run.result);
    const double tolerance = 1e-8 * q * 4.0 / E;
    const auto u = [](double x, double, double) { return q * x / E; };
    const auto v = [](double, double y, double) { return -nu * q * y / E; };
    const auto w = [](double, double, double z) { return -nu * q * z / E; };
    EXPECT_LT(MaxError3(LastTecplot(run, "bar", kDeformation, "hex", "DISPLACEMENT_X1"), u),
              tolerance);
    EXPECT_LT(MaxError3(LastTecplot(run, "bar", kDeformation, "hex", "DISPLACEMENT_Y1"), v),
              tolerance);
    EXPECT_LT(MaxError3(LastTecplot(run, "bar", kDeformation, "hex", "DISPLACEMENT_Z1"), w),
              tolerance);
    const auto stress = LastTecplot(run, "bar", kDeformation, "hex", "STRESS_XX");
    EXPECT_LT(MaxError3(stress, [](double, double, double) { return q; }), 1e-6 * q);
    const std::filesystem::path pvd = run.File("bar_" + kDeformation + ".pvd");
    EXPECT_LT(MaxError3(ReadPvdLastValues(pvd, "DISPLACEMENT:0"), u), tolerance);
    EXPECT_LT(MaxError3(ReadPvdLastValues(pvd, "DISPLACEMENT:1"), v), tolerance);
    EXPECT_LT(MaxError3(ReadPvdLastValues(pvd, "DISPLACEMENT:2"), w), tolerance);
}

// ---- Creep and plasticity of the bar -------------------------------------------

// The Tecplot zones of the bar's axial displacement.
std::vector<ResultZone> BarDisplacements(const ModelRun& run, const std::string& base)
{
    return ReadTecplotDomain(run.File(base + "_domain_" + kDeformation + "_hex.tec"),
                             "DISPLACEMENT_X1");
}

// The axial strain of the bar (u at x = 4 over 4) in the zone.
double BarStrain(const ResultZone& zone)
{
    for (const NodeValue& n : zone.nodes)
        if (n.x == 4.0 && n.y == 0.0 && n.z == 0.0)
            return n.value / 4.0;
    return 0.0;
}

// Norton creep, P0 = 1.5e-10, n = 2: the axial creep strain grows by (2/3)
// P0 q^n = 1e-4 per second. The creep of a step is that of the stress at its
// start, so it begins in the step after the one that loads the bar; from
// there it is exact at every step.
TEST(DeformationModels, NortonBarCreepsAtTheRateOfItsTraction)
{
    const ModelRun run("norton", Bar(Solid(0.0, 9.81, {"$CREEP NORTON", " 1.5e-10 2"}),
                                     DeformationNumerics(kDeformation),
                                     TimeSteps(kDeformation, 4, 4.0) + "#STOP\n"));
    ExpectNormalEnd(run.result);
    int steps = 0;
    for (const ResultZone& zone : BarDisplacements(run, "norton"))
    {
        if (zone.time <= 0.0)
            continue;
        ++steps;
        const double strain = q / E + (zone.time - 1.0) * 1e-4;
        EXPECT_LT(MaxError3(zone, [&](double x, double, double) { return strain * x; }),
                  1e-8 * strain * 4.0)
            << zone.time;
    }
    EXPECT_EQ(steps, 4);
}

// LUBBY2 with G_K = 1e7 Pa, eta_K = 1e7 Pa s and eta_M = 1e8 Pa s under the
// traction q: the creep strain follows the Burgers closed form (q / G_K) (1 -
// exp(-G_K t / eta_K)) + q t / eta_M at first order in the step. A Newton
// run takes two iterations per step and ends with the displacements of a
// linear run: the Kelvin strain grows once per step.
TEST(DeformationModels, Lubby2BarFollowsTheBurgersClosedFormAlsoWithNewtonIterations)
{
    const double GK = 1e7;
    const double etaK = 1e7;
    const double etaM = 1e8;
    const double t_end = 2.0;
    const double exact = q / E + q / GK * (1.0 - std::exp(-GK * t_end / etaK)) + q * t_end / etaM;
    const std::string solid = Solid(0.0, 9.81, {"$CREEP LUBBY2", " 1e8 0 0 1e7 0 0 1e7"});
    const auto strain_at_end = [&](const std::string& name, int steps, const std::string& newton)
    {
        const ModelRun run(name, Bar(solid, DeformationNumerics(kDeformation, newton),
                                     TimeSteps(kDeformation, steps, t_end) + "#STOP\n"));
        ExpectNormalEnd(run.result);
        if (!newton.empty())
        {
            EXPECT_NE(run.result.out.find("-->End of Newton-Raphson iteration: 2/10"),
                      std::string::npos)
                << run.result.out;
        }
        const std::vector<ResultZone> zones = BarDisplacements(run, name);
        return zones.empty() ? 0.0 : BarStrain(zones.back());
    };
    const std::string newton = "NEWTON BNORM 10 0.0 1e-6";
    const double coarse = strain_at_end("coarse", 20, newton);
    const double fine = strain_at_end("fine", 40, newton);
    EXPECT_NEAR(strain_at_end("linear", 20, ""), coarse, 1e-9 * exact);
    EXPECT_LT(std::fabs(fine - exact), 0.05 * exact);
    EXPECT_NEAR((coarse - exact) / (fine - exact), 2.0, 0.2);
}

// A von Mises solid (Drucker-Prager without friction and dilatancy) with
// Y0 = 600 Pa and H = 1e6 Pa, pulled by q = 1000 Pa in one Newton step: the
// axial stress q lies on the surface q = Y0 + H kappa, the plastic axial
// strain is sqrt(2/3) kappa, and the plastic flow keeps the volume. Both the
// return mapping and the model without it.
TEST(DeformationModels, DruckerPragerBarHardensToItsTraction)
{
    constexpr double Y0 = 600.0;
    constexpr double H = 1e6;
    const double plastic = std::sqrt(2.0 / 3.0) * (q - Y0) / H;
    for (const char* word : {"DRUCKER-PRAGER", "DRUCKER-PRAGER_NORETURNMAPPING"})
    {
        const ModelRun run("plastic",
                           Bar(Solid(0.0, 9.81,
                                     {"$PLASTICITY", " " + std::string(word), " " + Number(Y0),
                                      " " + Number(H), " 0", " 0", " 0"}),
                               DeformationNumerics(kDeformation, "NEWTON BNORM 20 0.0 1e-10",
                                                   {"$PLASTICITY_TOLERANCE", " 1e-12"})));
        ExpectNormalEnd(run.result);
        const double axial = q / E + plastic;
        const double lateral = -nu * q / E - 0.5 * plastic;
        EXPECT_LT(MaxError3(LastTecplot(run, "plastic", kDeformation, "hex", "DISPLACEMENT_X1"),
                            [&](double x, double, double) { return axial * x; }),
                  1e-8 * axial * 4.0)
            << word;
        EXPECT_LT(MaxError3(LastTecplot(run, "plastic", kDeformation, "hex", "DISPLACEMENT_Y1"),
                            [&](double, double y, double) { return lateral * y; }),
                  1e-8 * std::fabs(lateral))
            << word;
        EXPECT_LT(MaxError3(LastTecplot(run, "plastic", kDeformation, "hex", "STRESS_XX"),
                            [](double, double, double) { return q; }),
                  1e-8 * q)
            << word;
    }
}

// ---- Plane-strain columns ------------------------------------------------------

// The column [0, 0.5] x [0, 2] m of 1 x 4 quadrilaterals in the x-y plane.
constexpr double kHeight = 2.0;
constexpr double kWidth = 0.5;

const std::vector<Xyz> kColumnCorners = {
    {0, 0, 0}, {kWidth, 0, 0}, {0, kHeight, 0}, {kWidth, kHeight, 0}};
const std::vector<Line> kColumnSides = {
    {"BOTTOM", {0, 1}}, {"TOP", {2, 3}}, {"LEFT", {0, 2}}, {"RIGHT", {1, 3}}};

ModelFiles Column(const std::string& bc, const std::string& st, const std::string& msp,
                  const std::string& type = kDeformation, const std::string& num = "",
                  const std::string& tim = "")
{
    return {
        {".pcs", Process(type)},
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
    const ModelRun run(
        "column", Column(bc, Load(kDeformation, "DISPLACEMENT_Y1", "POLYLINE TOP", -q), Solid()));
    ExpectNormalEnd(run.result);
    const auto settlement = [&](double, double y, double) { return -c.compliance * q * y; };
    const double tolerance = 1e-8 * c.compliance * q * kHeight;
    EXPECT_LT(
        MaxError3(LastTecplot(run, "column", kDeformation, "quad", "DISPLACEMENT_Y1"), settlement),
        tolerance);
    EXPECT_LT(
        MaxError3(ReadPvdLastValues(run.File("column_" + kDeformation + ".pvd"), "DISPLACEMENT:1"),
                  settlement),
        tolerance);
    EXPECT_LT(MaxError3(LastTecplot(run, "column", kDeformation, "quad", "STRESS_YY"),
                        [](double, double, double) { return -q; }),
              1e-6 * q);
}

INSTANTIATE_TEST_SUITE_P(DeformationModels, LoadedColumn,
                         testing::Values(ColumnCase{"laterally_constrained", true,
                                                    1.0 / kOedometric},
                                         ColumnCase{"free_sides", false, (1 - nu * nu) / E}),
                         [](const testing::TestParamInfo<ColumnCase>& info)
                         { return info.param.name; });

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
    EXPECT_LT(
        MaxError3(ReadPvdLastValues(run.File("weight_" + kDeformation + ".pvd"), "DISPLACEMENT:1"),
                  settlement),
        1e-8 * top);
    const auto sigma = [&](double, double y, double) { return -rho * g * (kHeight - y); };
    EXPECT_LT(MaxError3(LastTecplot(run, "weight", kDeformation, "quad", "STRESS_YY"), sigma),
              1e-6 * rho * g * kHeight);
    EXPECT_LT(MaxError3(ReadPvdLastValues(run.File("weight_" + kDeformation + ".pvd"), "STRESS_YY"),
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
    const ModelRun run(
        "newton",
        Column(bc, Load(kDeformation, "DISPLACEMENT_Y1", "POLYLINE TOP", -q), Solid(), kDeformation,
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
    ModelFiles whole =
        Column(bc, rising, Solid(), kDeformation, "", TimeSteps(kDeformation, 2, 2.0) + "#STOP\n");
    whole[".qvd"] = curve;
    const ModelRun uninterrupted("whole", whole);
    ExpectNormalEnd(uninterrupted.result);
    const ResultZone reference =
        LastTecplot(uninterrupted, "whole", kDeformation, "quad", "STRESS_YY");
    ASSERT_EQ(reference.time, 2.0);
    EXPECT_LT(MaxError3(reference, [](double, double, double) { return -2 * q; }), 1e-6 * q);

    ModelFiles first =
        Column(bc, Load(kDeformation, "DISPLACEMENT_Y1", "POLYLINE TOP", -q), Solid());
    first[".pcs"] = Process(kDeformation, {"$RELOAD", " 1 1"});
    const ModelRun a("split", first);
    ExpectNormalEnd(a.result);
    std::ifstream sts(a.File("split.sts"), std::ios::binary);
    ASSERT_TRUE(sts.good());
    ModelFiles second =
        Column(bc, Load(kDeformation, "DISPLACEMENT_Y1", "POLYLINE TOP", -q), Solid());
    second[".pcs"] = Process(kDeformation, {"$RELOAD", " 2"});
    second[".sts"] = std::string(std::istreambuf_iterator<char>(sts), {});
    const ModelRun b("split", second);
    ExpectNormalEnd(b.result);
    const ResultZone continued = LastTecplot(b, "split", kDeformation, "quad", "STRESS_YY");
    ASSERT_EQ(continued.nodes.size(), reference.nodes.size());
    for (std::size_t i = 0; i < reference.nodes.size(); ++i)
        EXPECT_NEAR(continued.nodes[i].value, reference.nodes[i].value, 1e-6 * q) << "node " << i;
}

// ---- Thick-walled cylinder -----------------------------------------------------

// Radii a = 1 m and b = 2 m, internal pressure p = q, no axial strain:
// Lame's solution.
constexpr double kInner = 1.0;
constexpr double kOuter = 2.0;
constexpr double kLameA = q * kInner * kInner / (kOuter * kOuter - kInner * kInner);
constexpr double kLameB = kLameA * kOuter * kOuter;

double RadialDisplacement(double r)
{
    return (1 + nu) / E * ((1 - 2 * nu) * kLameA * r + kLameB / r);
}
double RadialStress(double r)
{
    return kLameA - kLameB / (r * r);
}
double HoopStress(double r)
{
    return kLameA + kLameB / (r * r);
}

// The largest displacement and stress errors of a run, relative to u_r(a)
// and p.
struct CylinderErrors
{
    double displacement = 1e300;
    double stress = 1e300;
};

// The axisymmetric cylinder: n elements across the wall, one of the same
// height along the axis, held axially at both ends, the pressure on the
// inner face (hoop stress in STRESS_ZZ).
CylinderErrors AxisymmetricCylinder(int n)
{
    const double h = (kOuter - kInner) / n;
    const ModelRun run(
        "cylinder",
        {{".pcs", Process(kDeformation)},
         {".msh", GridMesh(
                      n, 1,
                      [&](int i, int j) {
                          return Xyz{kInner + i * h, j * h, 0.0};
                      },
                      {}, true)},
         {".gli", Geometry({{kInner, 0, 0}, {kOuter, 0, 0}, {kInner, h, 0}, {kOuter, h, 0}},
                           {{"BOTTOM", {0, 1}}, {"TOP", {2, 3}}, {"INNER", {0, 2}}})},
         {".bc", Dirichlet(kDeformation, "DISPLACEMENT_Y1", "POLYLINE BOTTOM") +
                     Dirichlet(kDeformation, "DISPLACEMENT_Y1", "POLYLINE TOP") + "#STOP\n"},
         {".st", Load(kDeformation, "DISPLACEMENT_X1", "POLYLINE INNER", q) + "#STOP\n"},
         {".msp", Solid()},
         {".mmp", Medium(2)},
         {".num", DeformationNumerics(kDeformation)},
         {".tim", TimeSteps(kDeformation, 1, 1.0) + "#STOP\n"},
         {".out", Outputs(kDeformation, {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "STRESS_XX",
                                         "STRESS_YY", "STRESS_ZZ"})}});
    ExpectNormalEnd(run.result);
    const auto u = [](double x, double, double) { return RadialDisplacement(x); };
    CylinderErrors errors;
    errors.displacement =
        std::max(
            MaxError3(LastTecplot(run, "cylinder", kDeformation, "quad", "DISPLACEMENT_X1"), u),
            MaxError3(
                ReadPvdLastValues(run.File("cylinder_" + kDeformation + ".pvd"), "DISPLACEMENT:0"),
                u)) /
        RadialDisplacement(kInner);
    errors.stress =
        std::max(MaxError3(LastTecplot(run, "cylinder", kDeformation, "quad", "STRESS_XX"),
                           [](double x, double, double) { return RadialStress(x); }),
                 MaxError3(LastTecplot(run, "cylinder", kDeformation, "quad", "STRESS_ZZ"),
                           [](double x, double, double) { return HoopStress(x); })) /
        q;
    // No axial displacement; the axial stress of plane strain, nu (s_r + s_t).
    EXPECT_LT(MaxError3(LastTecplot(run, "cylinder", kDeformation, "quad", "DISPLACEMENT_Y1"),
                        [](double, double, double) { return 0.0; }),
              1e-12);
    EXPECT_LT(MaxError3(LastTecplot(run, "cylinder", kDeformation, "quad", "STRESS_YY"),
                        [](double, double, double) { return 2 * nu * kLameA; }),
              0.05 * q);
    return errors;
}

// The plane-strain quarter ring: n elements across the wall and 2n around
// the quarter (straight edges between nodes on the circles), held by
// symmetry on the axes, the pressure normal to the inner boundary.
CylinderErrors QuarterRing(int n)
{
    const int around = 2 * n;
    const double pi = std::acos(-1.0);
    const auto at = [&](int i, int j)
    {
        const double r = kInner + (kOuter - kInner) * i / n;
        const double t = 0.5 * pi * j / around;
        return Xyz{r * std::cos(t), r * std::sin(t), 0.0};
    };
    // Points 0 to `around`: the inner nodes; then the ends of the axes.
    std::vector<Xyz> points;
    Line inner{"INNER", {}};
    for (int j = 0; j <= around; ++j)
    {
        points.push_back(at(0, j));
        inner.points.push_back(j);
    }
    points.push_back(at(n, 0));
    points.push_back(at(n, around));
    const int outer_x = around + 1, outer_y = around + 2;
    const ModelRun run(
        "ring",
        {{".pcs", Process(kDeformation)},
         {".msh", GridMesh(n, around, at)},
         {".gli",
          Geometry(points, {inner, {"X_AXIS", {0, outer_x}}, {"Y_AXIS", {around, outer_y}}})},
         {".bc", Dirichlet(kDeformation, "DISPLACEMENT_Y1", "POLYLINE X_AXIS") +
                     Dirichlet(kDeformation, "DISPLACEMENT_X1", "POLYLINE Y_AXIS") + "#STOP\n"},
         // The traction along the outward normal of the counter-clockwise
         // elements' edges: -p.
         {".st", Load(kDeformation, "DISPLACEMENT_N", "POLYLINE INNER", -q) + "#STOP\n"},
         {".msp", Solid()},
         {".mmp", Medium(2)},
         {".num", DeformationNumerics(kDeformation)},
         {".tim", TimeSteps(kDeformation, 1, 1.0) + "#STOP\n"},
         {".out", Outputs(kDeformation, {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "STRESS_XX",
                                         "STRESS_YY", "STRESS_XY"})}});
    ExpectNormalEnd(run.result);
    const auto polar = [](double x, double y, double& r, double& c, double& s)
    {
        r = std::hypot(x, y);
        c = x / r;
        s = y / r;
    };
    const auto ux = [&](double x, double y, double)
    {
        double r, c, s;
        polar(x, y, r, c, s);
        return RadialDisplacement(r) * c;
    };
    const auto uy = [&](double x, double y, double)
    {
        double r, c, s;
        polar(x, y, r, c, s);
        return RadialDisplacement(r) * s;
    };
    const auto sxx = [&](double x, double y, double)
    {
        double r, c, s;
        polar(x, y, r, c, s);
        return RadialStress(r) * c * c + HoopStress(r) * s * s;
    };
    const auto syy = [&](double x, double y, double)
    {
        double r, c, s;
        polar(x, y, r, c, s);
        return RadialStress(r) * s * s + HoopStress(r) * c * c;
    };
    const auto sxy = [&](double x, double y, double)
    {
        double r, c, s;
        polar(x, y, r, c, s);
        return (RadialStress(r) - HoopStress(r)) * s * c;
    };
    const auto tec = [&](const char* name)
    { return LastTecplot(run, "ring", kDeformation, "quad", name); };
    const std::filesystem::path pvd = run.File("ring_" + kDeformation + ".pvd");
    CylinderErrors errors;
    errors.displacement =
        std::max({MaxError3(tec("DISPLACEMENT_X1"), ux), MaxError3(tec("DISPLACEMENT_Y1"), uy),
                  MaxError3(ReadPvdLastValues(pvd, "DISPLACEMENT:0"), ux),
                  MaxError3(ReadPvdLastValues(pvd, "DISPLACEMENT:1"), uy)}) /
        RadialDisplacement(kInner);
    errors.stress = std::max({MaxError3(tec("STRESS_XX"), sxx), MaxError3(tec("STRESS_YY"), syy),
                              MaxError3(tec("STRESS_XY"), sxy)}) /
                    q;
    return errors;
}

struct CylinderCase
{
    const char* name;
    CylinderErrors (*run)(int);
    int coarse;
    double displacement_order;  // at least
    double stress_order;
};

class ThickWalledCylinder : public testing::TestWithParam<CylinderCase>
{
};

// The errors against Lame's solution on two meshes, the second refined
// twice: small on the coarse mesh already and falling at the order of
// quadratic elements: the node displacements of the cylinder at fourth
// order (quadratic elements are superconvergent at their nodes), the node
// stresses (averaged from the Gauss points) at second order, the whole ring
// at second order (its straight edges approximate the circles to second
// order).
TEST_P(ThickWalledCylinder, ConvergesToLamesSolution)
{
    const CylinderCase& c = GetParam();
    const CylinderErrors coarse = c.run(c.coarse);
    const CylinderErrors fine = c.run(2 * c.coarse);
    EXPECT_LT(coarse.displacement, 0.02);
    EXPECT_LT(coarse.stress, 0.1);
    EXPECT_GE(std::log2(coarse.displacement / fine.displacement), c.displacement_order)
        << coarse.displacement << " " << fine.displacement;
    EXPECT_GE(std::log2(coarse.stress / fine.stress), c.stress_order)
        << coarse.stress << " " << fine.stress;
}

INSTANTIATE_TEST_SUITE_P(
    DeformationModels, ThickWalledCylinder,
    testing::Values(CylinderCase{"axisymmetric", AxisymmetricCylinder, 4, 3.5, 1.7},
                    CylinderCase{"plane_strain_quarter_ring", QuarterRing, 4, 1.8, 1.7}),
    [](const testing::TestParamInfo<CylinderCase>& info) { return info.param.name; });

// ---- Excavation start-up and initial stresses ------------------------------

constexpr double kRho = 2000.0;
constexpr double kG = 9.81;

// The column on rollers (sides and base) under its own weight with the
// process's $NUM_TYPE EXCAVATION; its top element in material group
// `top_group` (0 or 1, of the same solid and medium).
ModelFiles ExcavationColumn(int top_group)
{
    const std::string solid = Solid(kRho, kG);
    const std::string medium = Medium(2);
    const auto twice = [&](const std::string& block)
    { return top_group == 0 ? block : block.substr(0, block.rfind("#STOP")) + block; };
    ModelFiles files = Column(Dirichlet(kDeformation, "DISPLACEMENT_Y1", "POLYLINE BOTTOM") +
                                  Dirichlet(kDeformation, "DISPLACEMENT_X1", "POLYLINE LEFT") +
                                  Dirichlet(kDeformation, "DISPLACEMENT_X1", "POLYLINE RIGHT"),
                              "", twice(solid));
    files[".mmp"] = twice(medium);
    files[".pcs"] = Process(kDeformation, {"$NUM_TYPE", " EXCAVATION"});
    files[".msh"] = GridMesh(
        1, 4,
        [](int i, int j) {
            return Xyz{kWidth * i, kHeight * j / 4.0, 0.0};
        },
        [&](int, int j) { return j == 3 ? top_group : 0; });
    return files;
}

// The start-up runs the gravity step, keeps its stress as the initial one
// and excavates group 1 along the floor y = 1.5: the first output (time 0)
// has every displacement 0 and the gravity profile sigma_yy = -rho g (H -
// y) below the excavated element.
TEST(DeformationModels, ExcavationStartUpEstablishesTheGravityStressWithoutDisplacement)
{
    ModelFiles files = ExcavationColumn(1);
    files[".gli"] = Geometry({{0, 0, 0},
                              {kWidth, 0, 0},
                              {0, kHeight, 0},
                              {kWidth, kHeight, 0},
                              {0, 1.5, 0},
                              {kWidth, 1.5, 0}},
                             {{"BOTTOM", {0, 1}},
                              {"TOP", {2, 3}},
                              {"LEFT", {0, 2}},
                              {"RIGHT", {1, 3}},
                              {"FLOOR", {4, 5}}});
    files[".st"] = Block("#SOURCE_TERM", {"$PCS_TYPE", " " + kDeformation, "$PRIMARY_VARIABLE",
                                          " EXCAVATION", "$GEO_TYPE", " POLYLINE FLOOR", " GROUP 1",
                                          "$DIS_TYPE", " CONSTANT 1.0"}) +
                   "#STOP\n";
    const ModelRun run("excavation", files);
    ExpectNormalEnd(run.result);
    const std::string& out = run.result.out;
    const std::size_t first =
        out.find("\n ***Excavation simulation: 1. Establish initial stress profile...\n");
    const std::size_t second = out.find("\n ***Excavation simulation: 2. Excavating...\n");
    ASSERT_NE(first, std::string::npos) << out;
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    for (const char* name : {"DISPLACEMENT_X1", "DISPLACEMENT_Y1"})
    {
        const auto zones =
            ReadTecplotDomain(run.File("excavation_domain_" + kDeformation + "_quad.tec"), name);
        ASSERT_FALSE(zones.empty());
        ASSERT_EQ(zones.front().time, 0.0);
        EXPECT_EQ(MaxError3(zones.front(), [](double, double, double) { return 0.0; }), 0.0)
            << name;
    }
    const auto stress =
        ReadTecplotDomain(run.File("excavation_domain_" + kDeformation + "_quad.tec"), "STRESS_YY");
    ResultZone below;
    for (const NodeValue& n : stress.front().nodes)
        if (n.y < 1.25)
            below.nodes.push_back(n);
    ASSERT_EQ(below.nodes.size(), 6u);
    EXPECT_LT(MaxError3(below, [](double, double y, double) { return -kRho * kG * (kHeight - y); }),
              1e-6 * kRho * kG * kHeight);
}

// Stress initial conditions of the lithostatic profile (sigma_xx = K0
// sigma_yy, K0 = nu / (1 - nu)) skip the gravity step: the first step keeps
// every displacement at 0 and the stresses of the profile.
TEST(DeformationModels, LithostaticInitialStressGivesNoDisplacement)
{
    ModelFiles files = ExcavationColumn(0);
    const double weight = kRho * kG;
    const double k0 = nu / (1 - nu);
    const auto condition = [](const char* variable, double base, double gradient)
    {
        return Block("#INITIAL_CONDITION",
                     {"$PCS_TYPE", " " + kDeformation, "$PRIMARY_VARIABLE",
                      std::string(" ") + variable, "$GEO_TYPE", " DOMAIN SUB", " 1",
                      " 0 " + Number(base) + "+" + Number(gradient) + "*y"});
    };
    files[".ic"] = condition("STRESS_YY", -weight * kHeight, weight) +
                   condition("STRESS_XX", -k0 * weight * kHeight, k0 * weight) + "#STOP\n";
    const ModelRun run("lithostatic", files);
    ExpectNormalEnd(run.result);
    EXPECT_EQ(run.result.out.find("1. Establish initial stress profile"), std::string::npos);
    EXPECT_NE(run.result.out.find("2. Excavating..."), std::string::npos);
    const auto last = [&](const char* name)
    { return LastTecplot(run, "lithostatic", kDeformation, "quad", name); };
    ASSERT_EQ(last("DISPLACEMENT_Y1").time, 1.0);
    for (const char* name : {"DISPLACEMENT_X1", "DISPLACEMENT_Y1"})
        EXPECT_LT(MaxError3(last(name), [](double, double, double) { return 0.0; }), 1e-15) << name;
    EXPECT_LT(MaxError3(last("STRESS_YY"),
                        [&](double, double y, double) { return -weight * (kHeight - y); }),
              1e-6 * weight * kHeight);
    EXPECT_LT(MaxError3(last("STRESS_XX"),
                        [&](double, double y, double) { return -k0 * weight * (kHeight - y); }),
              1e-6 * weight * kHeight);
}

// An axisymmetric ring [0.5, 1] x [0, 2] m in the r-z plane with named
// initial stresses (radial STRESS_XX, axial STRESS_YY, hoop STRESS_ZZ, each
// of its own value) and no load: the initial output and the first step hold
// each stress in its own name, without displacement.
TEST(DeformationModels, AxisymmetricInSituStressesStartInTheirNamedComponents)
{
    const auto condition = [](const char* variable, double value)
    {
        return Block("#INITIAL_CONDITION", {"$PCS_TYPE", " " + kDeformation, "$PRIMARY_VARIABLE",
                                            std::string(" ") + variable, "$GEO_TYPE", " DOMAIN SUB",
                                            " 1", " 0 " + Number(value)});
    };
    ModelFiles files = Column(Dirichlet(kDeformation, "DISPLACEMENT_Y1", "POLYLINE BOTTOM") +
                                  Dirichlet(kDeformation, "DISPLACEMENT_X1", "POLYLINE LEFT") +
                                  Dirichlet(kDeformation, "DISPLACEMENT_X1", "POLYLINE RIGHT"),
                              "", Solid());
    const std::vector<Xyz> corners = {{0.5, 0, 0}, {1, 0, 0}, {0.5, kHeight, 0}, {1, kHeight, 0}};
    files[".gli"] = Geometry(corners, kColumnSides);
    files[".msh"] = GridMesh(
        1, 4,
        [](int i, int j) {
            return Xyz{0.5 + 0.5 * i, kHeight * j / 4.0, 0.0};
        },
        {}, true);
    files[".ic"] = condition("STRESS_XX", -1e5) + condition("STRESS_YY", -2e5) +
                   condition("STRESS_ZZ", -3e5) + "#STOP\n";
    files[".out"] = Outputs(
        kDeformation, {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "STRESS_XX", "STRESS_YY", "STRESS_ZZ"},
        false);
    const ModelRun run("ring", files);
    ExpectNormalEnd(run.result);
    const std::string file = "ring_domain_" + kDeformation + "_quad.tec";
    for (const auto& [variable, value] :
         std::vector<std::pair<const char*, double>>{{"STRESS_XX", -1e5},
                                                     {"STRESS_YY", -2e5},
                                                     {"STRESS_ZZ", -3e5},
                                                     {"DISPLACEMENT_X1", 0.0},
                                                     {"DISPLACEMENT_Y1", 0.0}})
    {
        const auto zones = ReadTecplotDomain(run.File(file), variable);
        ASSERT_EQ(zones.size(), 2u) << variable;
        for (const ResultZone& zone : zones)
            EXPECT_LT(MaxError3(zone, [value = value](double, double, double) { return value; }),
                      1e-9 * 3e5)
                << variable << " at t = " << zone.time;
    }
}

// ---- Dynamics ----------------------------------------------------------------

// The laterally constrained column of 1 x 8 elements suddenly loaded by q at
// its top (DEFORMATION_DYNAMIC, Newmark 0.5 0.5 0.5, pore pressure held at 0,
// no gravity) over two periods T = 4 H sqrt(rho / E_oed) of its first mode,
// 200 steps each: the top oscillates between 0 and twice the static
// settlement u_s = q H / E_oed, about u_s, reaching 2 u_s at T / 2 and 3T / 2
// and coming back to 0 at T and 2T. The corners of that saw-tooth excite the
// higher modes of the eight elements: they ripple by a few percent of u_s.
TEST(DeformationModels, SuddenlyLoadedColumnOscillatesWithThePeriodOfItsFirstMode)
{
    const std::string type = "DEFORMATION_DYNAMIC";
    const double period = 4.0 * kHeight * std::sqrt(kRho / kOedometric);
    const double settlement = q * kHeight / kOedometric;
    constexpr int kStepsPerPeriod = 200;
    ModelFiles files = Column(
        Dirichlet(type, "DISPLACEMENT_Y1", "POLYLINE BOTTOM") +
            Dirichlet(type, "DISPLACEMENT_X1", "POLYLINE LEFT") +
            Dirichlet(type, "DISPLACEMENT_X1", "POLYLINE RIGHT") +
            Dirichlet(type, "PRESSURE1", "DOMAIN"),
        Load(type, "DISPLACEMENT_Y1", "POLYLINE TOP", -q), Solid(kRho, 0.0), type,
        DeformationNumerics(type, "NEWTON BNORM 5 0.0 1e-8", {"$DYNAMIC_DAMPING", " 0.5 0.5 0.5"}),
        TimeSteps(type, 2 * kStepsPerPeriod, 2.0 * period) + "#STOP\n");
    files[".msh"] = QuadStripMesh(1, 8, kWidth, kHeight);
    files[".out"] = Outputs(type, {"DISPLACEMENT_Y1"}, false);
    const ModelRun run("dynamic", files);
    ExpectNormalEnd(run.result);
    const auto zones =
        ReadTecplotDomain(run.File("dynamic_domain_" + type + "_quad.tec"), "DISPLACEMENT_Y1");
    ASSERT_EQ(zones.size(), 2u * kStepsPerPeriod + 1);
    // The top settlement (the mean of the two top nodes) of every output.
    std::vector<double> top;
    for (const ResultZone& zone : zones)
    {
        double sum = 0.0;
        int count = 0;
        for (const NodeValue& n : zone.nodes)
            if (std::fabs(n.y - kHeight) < 1e-9)
            {
                sum -= n.value;
                ++count;
            }
        ASSERT_EQ(count, 2);
        top.push_back(sum / count / settlement);
    }
    double mean = 0.0;
    for (std::size_t i = 1; i < top.size(); ++i)
        mean += top[i] / (top.size() - 1);
    EXPECT_NEAR(mean, 1.0, 0.02);
    constexpr int half = kStepsPerPeriod / 2;
    for (const int step : {half, 3 * half})
    {
        EXPECT_NEAR(top[step], 2.0, 0.05) << "step " << step;
        // The largest value of the half period around it.
        const auto from = top.begin() + step - half / 2;
        EXPECT_LE(std::abs(std::max_element(from, from + half) - top.begin() - step), 2) << step;
    }
    for (const int step : {kStepsPerPeriod, 2 * kStepsPerPeriod})
        EXPECT_NEAR(top[step], 0.0, 0.05) << "step " << step;
}

// ---- Terzaghi's consolidation column -------------------------------------------

// The column of the plane-strain models as a saturated porous medium: drained
// at the top (p = 0), loaded there by q from t = 0 on, impermeable at the
// base, on rollers at the base and the sides. Biot coefficient 1, storage S,
// permeability k, water of viscosity mu. The load is first carried by the
// pore pressure p0 = alpha q / (alpha^2 + S E_oed), which then drains with
// the consolidation coefficient c_v = k / (mu (S + alpha^2 / E_oed)).
const std::string kLiquid = "LIQUID_FLOW";
const std::string kDeformationFlow = "DEFORMATION_FLOW";
constexpr double kBiot = 1.0;
constexpr double kStorage = 1e-6;
constexpr double kPermeability = 1e-11;
constexpr double kViscosity = 1e-3;
constexpr double kInitialPressure = kBiot * q / (kBiot * kBiot + kStorage * kOedometric);
constexpr double kConsolidation =
    kPermeability / (kViscosity * (kStorage + kBiot * kBiot / kOedometric));
constexpr double kConsolidationEnd = 100.0;  // c_v t / H^2 = 0.23 at the end

// Terzaghi's series at depth z below the drained top: the pore pressure
// p0 sum 2/M sin(M z/H) exp(-M^2 T) and its integral over the column
// p0 H sum 2/M^2 exp(-M^2 T), M = (2m + 1) pi / 2 and T = c_v t / H^2, summed
// until the terms left are below 1e-10 of p0.
double TerzaghiSeries(double z, double t, bool integral)
{
    const double T = kConsolidation * t / (kHeight * kHeight);
    double sum = 0.0;
    for (int m = 0;; ++m)
    {
        const double M = M_PI * (2 * m + 1) / 2.0;
        const double decay = 2.0 / M * std::exp(-M * M * T);
        if (decay < 1e-10)
            break;
        sum += integral ? decay / M * kHeight : decay * std::sin(M * z / kHeight);
    }
    return kInitialPressure * sum;
}

double TerzaghiPressure(double y, double t)
{
    return TerzaghiSeries(kHeight - y, t, false);
}

// The settlement of the top: the effective stress -q + alpha p over E_oed,
// integrated over the column.
double TerzaghiSettlement(double t)
{
    return (-q * kHeight + kBiot * TerzaghiSeries(0.0, t, true)) / kOedometric;
}

std::string WithoutStop(std::string text)
{
    const std::string stop = "#STOP\n";
    if (text.size() >= stop.size() &&
        text.compare(text.size() - stop.size(), stop.size(), stop) == 0)
        text.erase(text.size() - stop.size());
    return text;
}

// Time steps from `start` to `end`.
std::string TimeSpan(const std::string& type, int steps, double start, double end)
{
    return Block("#TIME_STEPPING",
                 {"$PCS_TYPE", " " + type, "$TIME_STEPS",
                  " " + std::to_string(steps) + " " + Number((end - start) / steps), "$TIME_START",
                  " " + Number(start), "$TIME_END", " " + Number(end)});
}

// The consolidation column of n elements over its height in `steps` steps
// from `start` to `end`: monolithic (one DEFORMATION_FLOW process, `reload`
// its $RELOAD words when not empty) or partitioned (LIQUID_FLOW, then
// DEFORMATION with Newton iterations, in coupling iterations until the
// pressure changes by less than `coupling` Pa).
struct ConsolidationRun
{
    bool monolithic = true;
    int elements = 8;
    int steps = 20;
    double start = 0.0;
    double end = kConsolidationEnd;
    std::string reload;
    double coupling = 1e-6;
    // Partitioned runs: the passes of $OVERALL_COUPLING (minimum, maximum),
    // the step sizes in place of `steps` equal ones when not empty, and a
    // time curve of the load when not empty (its points, t and factor).
    std::string passes = "2 50";
    std::vector<double> step_sizes;
    std::vector<std::pair<double, double>> load_curve;
};

ModelFiles ConsolidationColumn(const ConsolidationRun& c)
{
    const std::string solid = c.monolithic ? kDeformationFlow : kDeformation;
    const std::string flow = c.monolithic ? kDeformationFlow : kLiquid;
    std::vector<std::string> reload;
    if (!c.reload.empty())
        reload = {"$RELOAD", " " + c.reload};
    ModelFiles files = {
        {".msh", QuadStripMesh(1, c.elements, kWidth, kHeight)},
        {".gli", Geometry(kColumnCorners, kColumnSides)},
        {".bc", Dirichlet(solid, "DISPLACEMENT_Y1", "POLYLINE BOTTOM") +
                    Dirichlet(solid, "DISPLACEMENT_X1", "POLYLINE LEFT") +
                    Dirichlet(solid, "DISPLACEMENT_X1", "POLYLINE RIGHT") +
                    Dirichlet(flow, "PRESSURE1", "POLYLINE TOP") + "#STOP\n"},
        {".st",
         Load(solid, "DISPLACEMENT_Y1", "POLYLINE TOP", -q, c.load_curve.empty() ? "" : "1") +
             "#STOP\n"},
        {".ic", Condition("#INITIAL_CONDITION", flow, "PRESSURE1", "DOMAIN", 0.0) + "#STOP\n"},
        {".msp", WithoutStop(Solid()) + " $BIOT_CONSTANT\n  " + Number(kBiot) + "\n#STOP\n"},
        {".mmp", Block("#MEDIUM_PROPERTIES",
                       {"$GEOMETRY_DIMENSION", " 2", "$GEOMETRY_AREA", " 1.0", "$POROSITY",
                        " 1 0.2", "$STORAGE", " 1 " + Number(kStorage), "$PERMEABILITY_TENSOR",
                        " ISOTROPIC " + Number(kPermeability)}) +
                     "#STOP\n"},
        {".mfp", kWater}};
    const std::vector<std::string> displacement = {"DISPLACEMENT_Y1", "STRESS_YY"};
    if (c.monolithic)
    {
        files[".pcs"] = Process(kDeformation,
                                [&]
                                {
                                    std::vector<std::string> words = {" " + kLiquid};
                                    words.insert(words.end(), reload.begin(), reload.end());
                                    return words;
                                }());
        files[".num"] = DeformationNumerics(kDeformationFlow);
        files[".tim"] = TimeSpan(kDeformationFlow, c.steps, c.start, c.end) + "#STOP\n";
        files[".out"] = Outputs(kDeformationFlow, {"PRESSURE1", "DISPLACEMENT_Y1", "STRESS_YY"});
        return files;
    }
    if (!c.load_curve.empty())
    {
        files[".qvd"] = "#CURVE\n";
        for (const auto& [t, factor] : c.load_curve)
            files[".qvd"] += Number(t) + " " + Number(factor) + "\n";
        files[".qvd"] += "#STOP\n";
    }
    files[".pcs"] = WithoutStop(Process(kLiquid)) + Process(kDeformation);
    files[".num"] = Block("#NUMERICS", {"$OVERALL_COUPLING", " " + c.passes}) +
                    Block("#NUMERICS", {"$PCS_TYPE", " " + kLiquid, "$LINEAR_SOLVER",
                                        " 2 1 1.0e-14 5000 1.0 100 4", "$NON_LINEAR_ITERATIONS",
                                        " PICARD LMAX 1 0.0 1.0", "$COUPLING_CONTROL",
                                        " LMAX " + Number(c.coupling)}) +
                    // The deformation's coupling error is its whole step increment, which
                    // this tolerance lets pass: the pressure change decides.
                    WithoutStop(DeformationNumerics(kDeformation, "NEWTON BNORM 10 0.0 1e-10",
                                                    {"$COUPLING_CONTROL", " LMAX 1.0"}));
    files[".num"] += "#STOP\n";
    const auto span = [&](const std::string& type)
    {
        if (c.step_sizes.empty())
            return TimeSpan(type, c.steps, c.start, c.end);
        std::vector<std::string> fields = {"$PCS_TYPE", " " + type, "$TIME_STEPS"};
        for (const double dt : c.step_sizes)
            fields.push_back(" 1 " + Number(dt));
        fields.insert(fields.end(),
                      {"$TIME_START", " " + Number(c.start), "$TIME_END", " " + Number(c.end)});
        return Block("#TIME_STEPPING", fields);
    };
    files[".tim"] = span(kLiquid) + span(kDeformation) + "#STOP\n";
    files[".out"] = WithoutStop(Outputs(kLiquid, {"PRESSURE1"}, false)) +
                    Outputs(kDeformation, displacement, false);
    return files;
}

// The zone of the output time t.
ResultZone ZoneAt(const std::vector<ResultZone>& zones, double t)
{
    for (const ResultZone& z : zones)
        if (std::fabs(z.time - t) < 1e-9 * kConsolidationEnd)
            return z;
    ADD_FAILURE() << "no output at t = " << t;
    return {};
}

// The mean value of the nodes of a zone at height y.
double ValueAtHeight(const ResultZone& zone, double y)
{
    double sum = 0.0;
    int count = 0;
    for (const NodeValue& n : zone.nodes)
        if (std::fabs(n.y - y) < 1e-9)
        {
            sum += n.value;
            ++count;
        }
    EXPECT_GT(count, 0) << "no node at y = " << y;
    return count > 0 ? sum / count : 0.0;
}

constexpr double kConsolidationTimes[] = {20.0, 50.0, kConsolidationEnd};

// The largest error of a run against Terzaghi, relative to p0 for the
// pressures (all nodes, every time of kConsolidationTimes) and to the final
// settlement for the settlement of the top.
struct ConsolidationErrors
{
    double pressure = 0.0;
    double settlement = 0.0;
};

ConsolidationErrors AgainstTerzaghi(const std::vector<ResultZone>& pressures,
                                    const std::vector<ResultZone>& displacements)
{
    ConsolidationErrors e;
    const double final_settlement = q * kHeight / kOedometric;
    for (const double t : kConsolidationTimes)
    {
        const ResultZone p = ZoneAt(pressures, t);
        for (const NodeValue& n : p.nodes)
            e.pressure = std::max(e.pressure,
                                  std::fabs(n.value - TerzaghiPressure(n.y, t)) / kInitialPressure);
        const double top = ValueAtHeight(ZoneAt(displacements, t), kHeight);
        e.settlement =
            std::max(e.settlement, std::fabs(top - TerzaghiSettlement(t)) / final_settlement);
    }
    return e;
}

// The consolidation runs are all named "consolidation".
std::vector<ResultZone> Tecplot(const ModelRun& run, const std::string& type,
                                const std::string& variable)
{
    return ReadTecplotDomain(run.File("consolidation_domain_" + type + "_quad.tec"), variable);
}

// The monolithic column on two meshes, the second with twice the elements
// and four times the steps (implicit Euler: first order in time, the
// pressure second order in space): the pressures at every node at three
// times and the settlement follow Terzaghi, the errors fall by at least 3,
// and the VTK collection holds the values of the Tecplot file.
TEST(ConsolidationModels, MonolithicColumnFollowsTerzaghiAndConvergesUnderRefinement)
{
    std::vector<ConsolidationErrors> errors;
    for (const int level : {0, 1})
    {
        SCOPED_TRACE("level " + std::to_string(level));
        ConsolidationRun c;
        c.elements <<= level;
        c.steps <<= 2 * level;
        const ModelRun run("consolidation", ConsolidationColumn(c));
        ExpectNormalEnd(run.result);
        const auto pressures = Tecplot(run, kDeformationFlow, "PRESSURE1");
        ASSERT_FALSE(pressures.empty());
        errors.push_back(
            AgainstTerzaghi(pressures, Tecplot(run, kDeformationFlow, "DISPLACEMENT_Y1")));
        // The effective stress and the pore pressure carry the load:
        // sigma'_yy - alpha p = -q.
        const ResultZone stress = Tecplot(run, kDeformationFlow, "STRESS_YY").back();
        const ResultZone pressure = pressures.back();
        ASSERT_EQ(stress.nodes.size(), pressure.nodes.size());
        double total = 0.0;
        for (std::size_t i = 0; i < stress.nodes.size(); ++i)
            total = std::max(
                total, std::fabs(stress.nodes[i].value - kBiot * pressure.nodes[i].value + q));
        RecordProperty("total_stress_error_" + std::to_string(level), Number(total));
        EXPECT_LT(total, 1e-6 * q);
        const ResultZone vtu =
            ReadPvdLastValues(run.File("consolidation_" + kDeformationFlow + ".pvd"), "PRESSURE1");
        EXPECT_EQ(vtu.time, kConsolidationEnd);
        EXPECT_LT(MaxError3(vtu, [](double, double y, double)
                            { return TerzaghiPressure(y, kConsolidationEnd); }),
                  errors.back().pressure * kInitialPressure + 1e-9);
    }
    RecordProperty("pressure_errors",
                   Number(errors[0].pressure) + " " + Number(errors[1].pressure));
    RecordProperty("settlement_errors",
                   Number(errors[0].settlement) + " " + Number(errors[1].settlement));
    EXPECT_LT(errors[0].pressure, 0.05);
    EXPECT_LT(errors[0].settlement, 1e-3);
    EXPECT_LT(errors[1].pressure, errors[0].pressure / 3);
    EXPECT_LT(errors[1].settlement, errors[0].settlement / 3);
}

// The partitioned column (coupling iterations until the pressure changes by
// less than 1e-6 Pa) follows Terzaghi as the monolithic one does, and the
// two agree at every node and time within a few coupling tolerances.
TEST(ConsolidationModels, PartitionedColumnAgreesWithTheMonolithicOne)
{
    ConsolidationRun c;
    const ModelRun monolithic("consolidation", ConsolidationColumn(c));
    ExpectNormalEnd(monolithic.result);
    c.monolithic = false;
    const ModelRun partitioned("consolidation", ConsolidationColumn(c));
    ExpectNormalEnd(partitioned.result);
    EXPECT_NE(partitioned.result.out.find("Outer coupling loop 3/50 complete."), std::string::npos);

    const auto pressures = Tecplot(partitioned, kLiquid, "PRESSURE1");
    const auto settlements = Tecplot(partitioned, kDeformation, "DISPLACEMENT_Y1");
    ASSERT_FALSE(pressures.empty());
    const ConsolidationErrors e = AgainstTerzaghi(pressures, settlements);
    EXPECT_LT(e.pressure, 0.05);
    EXPECT_LT(e.settlement, 1e-3);

    const auto reference = Tecplot(monolithic, kDeformationFlow, "PRESSURE1");
    const auto reference_settlements = Tecplot(monolithic, kDeformationFlow, "DISPLACEMENT_Y1");
    double pressure_difference = 0.0;
    double settlement_difference = 0.0;
    for (const double t : kConsolidationTimes)
    {
        const ResultZone a = ZoneAt(pressures, t);
        const ResultZone b = ZoneAt(reference, t);
        ASSERT_EQ(a.nodes.size(), b.nodes.size());
        for (std::size_t i = 0; i < a.nodes.size(); ++i)
            pressure_difference =
                std::max(pressure_difference, std::fabs(a.nodes[i].value - b.nodes[i].value));
        settlement_difference =
            std::max(settlement_difference,
                     std::fabs(ValueAtHeight(ZoneAt(settlements, t), kHeight) -
                               ValueAtHeight(ZoneAt(reference_settlements, t), kHeight)));
    }
    RecordProperty("pressure_difference", Number(pressure_difference));
    RecordProperty("settlement_difference", Number(settlement_difference));
    EXPECT_LT(pressure_difference, 10 * c.coupling);
    // A pressure change of the coupling tolerance moves the top by at most
    // alpha H tol / E_oed.
    EXPECT_LT(settlement_difference, 10 * kBiot * kHeight * c.coupling / kOedometric);
}

// The partitioned column under a load that rises with time (q t / t_end),
// in exactly two passes per step ($OVERALL_COUPLING 2 2) with a pressure
// coupling tolerance of 8 Pa: steps of 5 s pass (the second pass changes
// the pressure by 4.2 Pa), a step of 20 s does not (16 Pa) and is rejected.
// With a step of 20 s before the 6th and the 13th step, each rejected and
// redone with the next 5 s of the list, the run passes through the times of
// the run of 5 s steps alone, with its displacements, stresses and
// pressures: the rejected attempts leave nothing behind.
TEST(ConsolidationModels, RejectedStepsOfAPartitionedColumnLeaveNothingBehind)
{
    ConsolidationRun c;
    c.monolithic = false;
    c.passes = "2 2";
    c.coupling = 8.0;
    c.load_curve = {{0.0, 0.0}, {kConsolidationEnd, 1.0}};
    c.step_sizes = std::vector<double>(20, 5.0);
    const ModelRun reference("consolidation", ConsolidationColumn(c));
    ExpectNormalEnd(reference.result);
    EXPECT_EQ(reference.result.out.find("This step is rejected"), std::string::npos);
    c.step_sizes.insert(c.step_sizes.begin() + 12, 20.0);
    c.step_sizes.insert(c.step_sizes.begin() + 5, 20.0);
    const ModelRun rejecting("consolidation", ConsolidationColumn(c));
    ExpectNormalEnd(rejecting.result);
    std::size_t rejections = 0;
    const std::string& out = rejecting.result.out;
    for (std::size_t at = out.find("This step is rejected"); at != std::string::npos;
         at = out.find("This step is rejected", at + 1))
        ++rejections;
    EXPECT_EQ(rejections, 2u);

    struct Compared
    {
        const std::string type;
        const char* variable;
        double scale;
    };
    for (const Compared& v :
         {Compared{kDeformation, "DISPLACEMENT_Y1", q * kHeight / kOedometric},
          Compared{kDeformation, "STRESS_YY", q}, Compared{kLiquid, "PRESSURE1", kInitialPressure}})
    {
        const auto a = Tecplot(reference, v.type, v.variable);
        const auto b = Tecplot(rejecting, v.type, v.variable);
        ASSERT_EQ(a.size(), 21u) << v.variable;
        ASSERT_EQ(b.size(), a.size()) << v.variable;
        for (std::size_t z = 0; z < a.size(); ++z)
        {
            EXPECT_EQ(b[z].time, a[z].time);
            ASSERT_EQ(b[z].nodes.size(), a[z].nodes.size());
            for (std::size_t i = 0; i < a[z].nodes.size(); ++i)
                EXPECT_NEAR(b[z].nodes[i].value, a[z].nodes[i].value, 1e-8 * v.scale)
                    << v.variable << " at t = " << a[z].time << ", node " << i;
        }
    }
}

// A partitioned pair in one outer pass ($OVERALL_COUPLING 1 1): the flow
// names the deformation as its coupled process, and their inner loop
// iterates (at least twice, so that the flow sees the strain of the
// deformation) until the pressure changes by less than 1e-6 Pa. The first
// inner iteration of a step changes the pressure by far more than that; the
// step passes with the error its inner loop ends with, and the column
// follows Terzaghi as the monolithic one does.
TEST(ConsolidationModels, PartitionedPairInOnePassIsAcceptedWhenItsInnerLoopConverges)
{
    ConsolidationRun c;
    c.monolithic = false;
    c.passes = "1 1";
    ModelFiles files = ConsolidationColumn(c);
    Replace(files[".num"], "$COUPLING_CONTROL\n  LMAX " + Number(c.coupling),
            "$COUPLING_CONTROL\n  LMAX " + Number(c.coupling) +
                "\n $COUPLED_PROCESS\n  DEFORMATION 2 20");
    const ModelRun run("consolidation", files);
    ExpectNormalEnd(run.result);
    EXPECT_EQ(run.result.out.find("This step is rejected"), std::string::npos);
    EXPECT_NE(run.result.out.find("Inner coupling loop 3/20 complete."), std::string::npos);
    const ConsolidationErrors e = AgainstTerzaghi(Tecplot(run, kLiquid, "PRESSURE1"),
                                                  Tecplot(run, kDeformation, "DISPLACEMENT_Y1"));
    EXPECT_LT(e.pressure, 0.05);
    EXPECT_LT(e.settlement, 1e-3);
}

// The monolithic column run to t_end in one go, and split at t_end / 2: the
// first half writes <base>.sts and the primary values ($RELOAD 1), the
// second reads them ($RELOAD 2) with the pore pressure taken into the
// initial stress ($NEGLECT_H_INI_EFFECT 1), since the stress file holds
// effective stresses, and carries no load of its own (the load of the first
// half is held by the stresses it reads). It ends with the displacements
// and pressures of the uninterrupted run, and with its stresses up to the
// element means of the pressure that the initial stress takes.
TEST(ConsolidationModels, RestartedColumnEndsWithTheStateOfTheUninterruptedRun)
{
    ConsolidationRun c;
    const ModelRun whole("consolidation", ConsolidationColumn(c));
    ExpectNormalEnd(whole.result);

    c.steps /= 2;
    c.end = kConsolidationEnd / 2;
    c.reload = "1 1";
    const ModelRun first("consolidation", ConsolidationColumn(c));
    ExpectNormalEnd(first.result);
    const std::string primary =
        "consolidation_" + kDeformationFlow + "_DISPLACEMENT_X1_primary_value.asc";
    const auto read = [&](const std::string& name)
    {
        std::ifstream in(first.File(name), std::ios::binary);
        EXPECT_TRUE(in.good()) << name;
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    c.start = c.end;
    c.end = kConsolidationEnd;
    c.reload = "2\n $NEGLECT_H_INI_EFFECT\n  1";
    ModelFiles files = ConsolidationColumn(c);
    files[".st"] = "#STOP\n";
    files[".sts"] = read("consolidation.sts");
    files[primary.substr(std::string("consolidation").size())] = read(primary);
    const ModelRun second("consolidation", files);
    ExpectNormalEnd(second.result);

    struct Compared
    {
        const char* variable;
        double tolerance;
    };
    for (const Compared& v :
         {Compared{"DISPLACEMENT_Y1", 1e-4 * q * kHeight / kOedometric},
          Compared{"PRESSURE1", 1e-3 * kInitialPressure}, Compared{"STRESS_YY", 0.02 * q}})
    {
        const ResultZone a = Tecplot(whole, kDeformationFlow, v.variable).back();
        const ResultZone b = Tecplot(second, kDeformationFlow, v.variable).back();
        EXPECT_EQ(b.time, kConsolidationEnd);
        ASSERT_EQ(a.nodes.size(), b.nodes.size());
        for (std::size_t i = 0; i < a.nodes.size(); ++i)
            EXPECT_NEAR(b.nodes[i].value, a.nodes[i].value, v.tolerance)
                << v.variable << " at node " << i;
    }
}

// ---- Plastic solids ------------------------------------------------------------

// The unit cube as one hexahedron, held by symmetry on x = 0, y = 0 and
// z = 0; the faces x = 1, y = 1, z = 1 take the given conditions and loads;
// Newton iterations with the given "$PLASTICITY_TOLERANCE"; `steps` equal
// steps of 1 s.
ModelFiles PlasticCube(const std::string& bc, const std::string& st, const std::string& msp,
                       const std::string& plasticity_tolerance, int steps = 1)
{
    std::vector<Xyz> nodes;
    for (int k = 0; k <= 1; ++k)
        for (int j = 0; j <= 1; ++j)
            for (int i = 0; i <= 1; ++i)
                nodes.push_back({double(i), double(j), double(k)});
    const std::vector<Cell> hex = {{"hex", {0, 1, 3, 2, 4, 5, 7, 6}}};
    const std::vector<Xyz> corners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                      {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    const std::string fixed = Dirichlet(kDeformation, "DISPLACEMENT_X1", "SURFACE X0") +
                              Dirichlet(kDeformation, "DISPLACEMENT_Y1", "SURFACE Y0") +
                              Dirichlet(kDeformation, "DISPLACEMENT_Z1", "SURFACE Z0");
    return {{".pcs", Process(kDeformation)},
            {".msh", Mesh(nodes, hex)},
            {".gli", Geometry(corners,
                              {{"R_X0", {0, 2, 6, 4, 0}},
                               {"R_X1", {1, 3, 7, 5, 1}},
                               {"R_Y0", {0, 1, 5, 4, 0}},
                               {"R_Y1", {2, 3, 7, 6, 2}},
                               {"R_Z0", {0, 1, 3, 2, 0}},
                               {"R_Z1", {4, 5, 7, 6, 4}}},
                              {"X0", "X1", "Y0", "Y1", "Z0", "Z1"})},
            {".bc", fixed + bc + "#STOP\n"},
            {".st", st + "#STOP\n"},
            {".msp", msp},
            {".mmp", Medium(3)},
            {".num", DeformationNumerics(kDeformation, "NEWTON BNORM 25 0.0 1e-10",
                                         {"$PLASTICITY_TOLERANCE", " " + plasticity_tolerance})},
            {".tim", TimeSteps(kDeformation, steps, steps) + "#STOP\n"},
            {".out", Outputs(kDeformation, {"STRESS_XX", "STRESS_YY", "STRESS_ZZ"}, false)}};
}

// Compression (compression positive in the words, tension positive in the
// files) of a Mohr-Coulomb solid (c, phi = 30 degrees: N_phi = 3): the side
// x = 1 under the confining pressure p, the side z = 1 held (plane strain),
// the top y = 1 pressed down far beyond the elastic limit. Every node holds
// the axial stress at N_phi p + 2 c sqrt(N_phi) of the lateral stress p, to
// the tolerance of the Newton iteration, and s_z lies between the two.
TEST(DeformationModels, MohrCoulombSolidHoldsTheStrengthOfItsConfinement)
{
    constexpr double c = 1e4;
    constexpr double p = 1e4;
    const double sigma_c = 2.0 * c * std::sqrt(3.0);
    const std::string solid =
        Block("#SOLID_PROPERTIES",
              {"$ELASTICITY", " POISSION 0.25", " YOUNGS_MODULUS", " 1 1e7", "$PLASTICITY",
               " MOHR-COULOMB", " " + Number(c), " 30", " 10", " -1", " 0", " 0"}) +
        "#STOP\n";
    const ModelRun run(
        "compression",
        PlasticCube(Dirichlet(kDeformation, "DISPLACEMENT_Y1", "SURFACE Y1", -0.02) +
                        Dirichlet(kDeformation, "DISPLACEMENT_Z1", "SURFACE Z1"),
                    Load(kDeformation, "DISPLACEMENT_X1", "SURFACE X1", -p), solid, "1e-10"));
    ExpectNormalEnd(run.result);
    const ResultZone xx = LastTecplot(run, "compression", kDeformation, "hex", "STRESS_XX");
    const ResultZone yy = LastTecplot(run, "compression", kDeformation, "hex", "STRESS_YY");
    const ResultZone zz = LastTecplot(run, "compression", kDeformation, "hex", "STRESS_ZZ");
    ASSERT_EQ(xx.nodes.size(), 8u);
    ASSERT_EQ(yy.nodes.size(), 8u);
    ASSERT_EQ(zz.nodes.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
    {
        const double lateral = -xx.nodes[i].value;
        const double axial = -yy.nodes[i].value;
        EXPECT_NEAR(lateral, p, 1e-8 * p) << "node " << i;
        EXPECT_NEAR(axial, 3.0 * p + sigma_c, 1e-8 * sigma_c) << "node " << i;
        EXPECT_GT(-zz.nodes[i].value, lateral) << "node " << i;
        EXPECT_LT(-zz.nodes[i].value, axial) << "node " << i;
    }
}

// Triaxial compression of a Drucker-Prager solid without hardening (Y0, phi
// = 30 degrees, psi = 10 degrees) in each of its three forms: the sides x =
// 1 and z = 1 under the confining pressure p, the top y = 1 pressed down by
// 1e-3 per step. With sigma_x = sigma_z = -p the deviator norm is sqrt(2/3)
// (s_a - p) of the axial compression s_a, so the yield condition alpha I1 +
// |s| = d Y0 gives the strength s_a = (d Y0 + (sqrt(2/3) + 2 alpha) p) /
// (sqrt(2/3) - alpha), with alpha = 2 sqrt(2/3) sin(phi) / (3 + sin(phi)) and
// d = 6 sqrt(2/3) cos(phi) / (3 + sin(phi)). Before it, Hooke's law with the
// lateral stresses gives s_a = E u / H + 2 nu p (p / 2 + 1e4 per step): the
// first three steps stay elastic, the fourth would reach 4.5e4 and fails.
// From then on every node holds the strength of the confinement p, to the
// tolerance of the Newton iteration.
TEST(DeformationModels, DruckerPragerSolidsFailAtTheirTriaxialStrength)
{
    constexpr double Y0 = 1e4;
    constexpr double p = 1e4;
    constexpr double step_strain = 1e-3;
    constexpr int steps = 6;
    const double sin_phi = 0.5;
    const double cos_phi = std::sqrt(3.0) / 2.0;
    const double root = std::sqrt(2.0 / 3.0);
    const double alpha = 2.0 * root * sin_phi / (3.0 + sin_phi);
    const double d = 6.0 * root * cos_phi / (3.0 + sin_phi);
    const auto strength = [&](double confining)
    { return (d * Y0 + (root + 2.0 * alpha) * confining) / (root - alpha); };
    ASSERT_GT(strength(p), E * 3 * step_strain + 2 * nu * p);
    ASSERT_LT(strength(p), E * 4 * step_strain + 2 * nu * p);

    const std::string top =
        Block("#BOUNDARY_CONDITION", {"$PCS_TYPE", " " + kDeformation, "$PRIMARY_VARIABLE",
                                      " DISPLACEMENT_Y1", "$GEO_TYPE", " SURFACE Y1", "$DIS_TYPE",
                                      " CONSTANT " + Number(-step_strain), "$TIM_TYPE",
                                      " CURVE 1"});
    const std::string confined = Load(kDeformation, "DISPLACEMENT_X1", "SURFACE X1", -p) +
                                 Load(kDeformation, "DISPLACEMENT_Z1", "SURFACE Z1", -p);
    // The tension cutoff (T = 0) plays no part under compression.
    for (const char* word : {"DRUCKER-PRAGER", "DRUCKER-PRAGER_NORETURNMAPPING",
                             "DRUCKER-PRAGER_TENSIONCUTOFF"})
    {
        const std::string solid =
            Block("#SOLID_PROPERTIES",
                  {"$ELASTICITY", " POISSION " + Number(nu), " YOUNGS_MODULUS", " 1 " + Number(E),
                   "$PLASTICITY", " " + std::string(word), " " + Number(Y0), " 0", " 30", " 10",
                   " 0", " 0"}) +
            "#STOP\n";
        ModelFiles files = PlasticCube(top, confined, solid, "1e-10", steps);
        files[".qvd"] = "#CURVE\n0 0\n" + std::to_string(steps) + " " + std::to_string(steps) +
                        "\n#STOP\n";
        const ModelRun run("triaxial", files);
        ExpectNormalEnd(run.result);
        const auto zones = [&](const char* variable)
        { return ReadTecplotDomain(run.File("triaxial_domain_DEFORMATION_hex.tec"), variable); };
        const auto xx = zones("STRESS_XX");
        const auto yy = zones("STRESS_YY");
        const auto zz = zones("STRESS_ZZ");
        ASSERT_EQ(yy.size(), steps + 1u) << word;
        ASSERT_EQ(xx.size(), yy.size()) << word;
        ASSERT_EQ(zz.size(), yy.size()) << word;
        for (int step = 1; step <= steps; ++step)
        {
            ASSERT_EQ(xx[step].nodes.size(), 8u) << word;
            ASSERT_EQ(yy[step].nodes.size(), 8u) << word;
            ASSERT_EQ(zz[step].nodes.size(), 8u) << word;
            for (std::size_t i = 0; i < 8; ++i)
            {
                const double lateral = -0.5 * (xx[step].nodes[i].value + zz[step].nodes[i].value);
                const double expected =
                    step < 4 ? E * step * step_strain + 2 * nu * p : strength(p);
                EXPECT_NEAR(lateral, p, 1e-8 * p) << word << ", step " << step << ", node " << i;
                EXPECT_NEAR(xx[step].nodes[i].value, zz[step].nodes[i].value, 1e-8 * p)
                    << word << ", step " << step << ", node " << i;
                EXPECT_NEAR(-yy[step].nodes[i].value, expected, 1e-8 * expected)
                    << word << ", step " << step << ", node " << i;
            }
        }
    }
}

// Hydrostatic compression of a single-yield-surface solid (E = 1e4, nu =
// 0.25) with the cap alpha = 0.5, beta = 0.1, epsilon = 0.001, kappa = 3 and
// no hardening: on the hydrostatic axis F = 0.001 I1^2 - 0.4 I1 - 3 = 0 at
// I1 = (0.4 - sqrt(0.172)) / 0.002. Pressed by 3e-4 on each face (elastic
// I1 = -18), the cube holds the mean stress I1 / 3.
TEST(DeformationModels, SingleYieldSurfaceCapHoldsTheHydrostaticMeanStress)
{
    std::string block =
        "$ELASTICITY\n  POISSION 0.25\n YOUNGS_MODULUS\n  1 1e4\n"
        " $PLASTICITY\n  SINGLE_YIELD_SURFACE\n";
    for (int round = 0; round < 2; ++round)
        for (double v : {0.5, 0.1, 0.0, 0.001, 3.0, 0.0, 0.0})
            block += "  " + Number(v) + "\n";
    for (double v : {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0})
        block += "  " + Number(v) + "\n";
    const double mean = (0.4 - std::sqrt(0.172)) / 0.002 / 3.0;
    const ModelRun run(
        "cap", PlasticCube(Dirichlet(kDeformation, "DISPLACEMENT_X1", "SURFACE X1", -3e-4) +
                               Dirichlet(kDeformation, "DISPLACEMENT_Y1", "SURFACE Y1", -3e-4) +
                               Dirichlet(kDeformation, "DISPLACEMENT_Z1", "SURFACE Z1", -3e-4),
                           "", Block("#SOLID_PROPERTIES", {block}) + "#STOP\n", "1e-12"));
    ExpectNormalEnd(run.result);
    for (const char* component : {"STRESS_XX", "STRESS_YY", "STRESS_ZZ"})
        EXPECT_LT(MaxError3(LastTecplot(run, "cap", kDeformation, "hex", component),
                            [mean](double, double, double) { return mean; }),
                  1e-8 * std::fabs(mean))
            << component;
}

// ---- Plastic paths with closed forms -------------------------------------------

// The Newton iterations of each time step of a run, in step order: the last
// "-->End of Newton-Raphson iteration: i/m" of the step.
std::vector<int> NewtonIterationsPerStep(const std::string& out)
{
    const std::string step = "\nTime step: ";
    const std::string iteration = "-->End of Newton-Raphson iteration: ";
    std::vector<int> counts;
    for (std::size_t at = out.find(step); at != std::string::npos;)
    {
        const std::size_t next = out.find(step, at + 1);
        int last = 0;
        for (std::size_t i = out.find(iteration, at); i < next; i = out.find(iteration, i + 1))
            last = std::stoi(out.substr(i + iteration.size()));
        counts.push_back(last);
        at = next;
    }
    return counts;
}

std::string Counts(const std::vector<int>& counts)
{
    std::string text;
    for (const int c : counts)
        text += (text.empty() ? "" : " ") + std::to_string(c);
    return text;
}

// The unit square as one plane-strain quadrilateral, held by symmetry on x =
// 0 and y = 0; the sides x = 1 and y = 1 take the given conditions and
// loads, as PlasticCube does for the cube.
ModelFiles PlasticSquare(const std::string& bc, const std::string& st, const std::string& msp,
                         int steps)
{
    ModelFiles files = PlasticCube(bc, st, msp, "1e-10", steps);
    files[".msh"] = GridMesh(1, 1, [](int i, int j) { return Xyz{double(i), double(j), 0.0}; });
    files[".gli"] = Geometry({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                             {{"X0", {0, 2}}, {"X1", {1, 3}}, {"Y0", {0, 1}}, {"Y1", {2, 3}}});
    files[".bc"] = Dirichlet(kDeformation, "DISPLACEMENT_X1", "POLYLINE X0") +
                   Dirichlet(kDeformation, "DISPLACEMENT_Y1", "POLYLINE Y0") + bc + "#STOP\n";
    files[".mmp"] = Medium(2);
    return files;
}

// Drucker-Prager (model 1) and Mohr-Coulomb parameters of the paths: E =
// 1e7, nu = 0.25, friction angle 30 and dilatancy angle 10 degrees.
std::string DruckerPragerSolid(double Y0, double H)
{
    return Block("#SOLID_PROPERTIES", {"$ELASTICITY", " POISSION " + Number(nu), " YOUNGS_MODULUS",
                                       " 1 " + Number(E), "$PLASTICITY", " DRUCKER-PRAGER",
                                       " " + Number(Y0), " " + Number(H), " 30", " 10", " 0"}) +
           "#STOP\n";
}

// A Mohr-Coulomb solid of cohesion c; with a bedding normal, the
// micro-structure model on it with the isotropic tensor (1, 1, 1) and
// constant strengths: the compressive strength 2 c sqrt(N_phi) and a
// tension cutoff above the apex of the cone.
std::string MohrCoulombSolid(double c, const std::string& bedding = "")
{
    std::vector<std::string> fields = {"$ELASTICITY",
                                       " POISSION " + Number(nu),
                                       " YOUNGS_MODULUS",
                                       " 1 " + Number(E),
                                       "$PLASTICITY",
                                       " MOHR-COULOMB",
                                       " " + Number(c),
                                       " 30",
                                       " 10",
                                       " -1",
                                       " 0",
                                       " 0"};
    if (!bedding.empty())
        fields.insert(fields.end(), {"$MICRO_STRUCTURE_PLAS NORETURNMAPPING",
                                     " MICRO_STRUCTURE_TENSOR 1 1 1", " BEDDING_NORM " + bedding,
                                     " UNIAXI_COMP_CURVE 0 " + Number(2.0 * c * std::sqrt(3.0)),
                                     " TENSION_CURVE 0 1e10"});
    return Block("#SOLID_PROPERTIES", fields) + "#STOP\n";
}

// A closed-form plastic path: the top y = 1 pressed down by 1e-3 per step,
// the sides x = 1 (and z = 1 of the cube) under the confining pressure p,
// or held in z for the plane-strain square. From the first plastic step on,
// the axial compression is the strength of the confinement.
struct PlasticPath
{
    const char* name;
    std::string msp;
    double confinement;
    bool square;
    int steps;
    int first_plastic_step;
    double strength;  // axial compression at yield
};

// alpha I1 + |s| = d Y0 with alpha = 2 sqrt(2/3) sin(phi) / (3 + sin(phi)),
// d = 6 sqrt(2/3) cos(phi) / (3 + sin(phi)); under the axial compression s_a
// and the lateral stresses -p, |s| = sqrt(2/3) (s_a - p) and I1 = -s_a - 2 p.
double DruckerPragerStrength(double Y0, double p)
{
    const double root = std::sqrt(2.0 / 3.0);
    const double alpha = 2.0 * root * 0.5 / 3.5;
    const double d = 6.0 * root * std::sqrt(3.0) / 2.0 / 3.5;
    return (d * Y0 + (root + 2.0 * alpha) * p) / (root - alpha);
}

// N_phi sigma_1 - sigma_3 = sigma_c with N_phi = 3 and sigma_c = 2 c sqrt(3).
double MohrCoulombStrength(double c, double p)
{
    return 3.0 * p + 2.0 * c * std::sqrt(3.0);
}

ModelRun RunPlasticPath(const PlasticPath& c)
{
    const std::string top =
        Block("#BOUNDARY_CONDITION",
              {"$PCS_TYPE", " " + kDeformation, "$PRIMARY_VARIABLE", " DISPLACEMENT_Y1",
               "$GEO_TYPE", std::string(c.square ? " POLYLINE" : " SURFACE") + " Y1", "$DIS_TYPE",
               " CONSTANT -1e-3", "$TIM_TYPE", " CURVE 1"});
    std::string st;
    if (c.confinement > 0.0)
    {
        st = Load(kDeformation, "DISPLACEMENT_X1", c.square ? "POLYLINE X1" : "SURFACE X1",
                  -c.confinement);
        if (!c.square)
            st += Load(kDeformation, "DISPLACEMENT_Z1", "SURFACE Z1", -c.confinement);
    }
    ModelFiles files = c.square ? PlasticSquare(top, st, c.msp, c.steps)
                                : PlasticCube(top, st, c.msp, "1e-10", c.steps);
    files[".qvd"] =
        "#CURVE\n0 0\n" + std::to_string(c.steps) + " " + std::to_string(c.steps) + "\n#STOP\n";
    return ModelRun("path", files);
}

class PlasticPaths : public testing::TestWithParam<PlasticPath>
{
};

// Every node of every plastic step holds the strength to 1e-8, the lateral
// stresses equal the confinement to 1e-8 of the strength, and each plastic
// step takes at most 6 Newton iterations.
TEST_P(PlasticPaths, ReachTheClosedFormStrengthInFewNewtonIterations)
{
    const PlasticPath& c = GetParam();
    const ModelRun run = RunPlasticPath(c);
    ExpectNormalEnd(run.result);
    const std::vector<int> iterations = NewtonIterationsPerStep(run.result.out);
    RecordProperty("newton_iterations", Counts(iterations));
    ASSERT_EQ(iterations.size(), static_cast<std::size_t>(c.steps));
    for (int step = c.first_plastic_step; step <= c.steps; ++step)
        EXPECT_LE(iterations[step - 1], 6) << "step " << step;
    const std::string file =
        std::string("path_domain_") + kDeformation + (c.square ? "_quad" : "_hex") + ".tec";
    const auto xx = ReadTecplotDomain(run.File(file), "STRESS_XX");
    const auto yy = ReadTecplotDomain(run.File(file), "STRESS_YY");
    const auto zz = ReadTecplotDomain(run.File(file), "STRESS_ZZ");
    ASSERT_EQ(yy.size(), c.steps + 1u);
    ASSERT_EQ(xx.size(), yy.size());
    ASSERT_EQ(zz.size(), yy.size());
    const double tolerance = 1e-8 * c.strength;
    for (int step = c.first_plastic_step; step <= c.steps; ++step)
    {
        ASSERT_EQ(yy[step].nodes.size(), c.square ? 4u : 8u);
        for (std::size_t i = 0; i < yy[step].nodes.size(); ++i)
        {
            EXPECT_NEAR(-yy[step].nodes[i].value, c.strength, tolerance)
                << "step " << step << ", node " << i;
            EXPECT_NEAR(-xx[step].nodes[i].value, c.confinement, tolerance)
                << "step " << step << ", node " << i;
            if (!c.square)
            {
                EXPECT_NEAR(-zz[step].nodes[i].value, c.confinement, tolerance)
                    << "step " << step << ", node " << i;
            }
        }
    }
    // The step before the first plastic one is elastic.
    EXPECT_LT(-yy[c.first_plastic_step - 1].nodes[0].value, c.strength);
}

// Uniaxial: E 1e-3 per step, yield in step 3 at 2.08e4 Pa. Triaxial under p
// = 1e4: E 1e-3 k + 2 nu p, Drucker-Prager yields in step 4 at 4.3e4,
// Mohr-Coulomb (c = 1e4) in step 6 at 6.46e4; the plane-strain square
// carries nu (s_x + s_y) in z, which stays the intermediate stress.
INSTANTIATE_TEST_SUITE_P(
    DeformationModels, PlasticPaths,
    testing::Values(PlasticPath{"drucker_prager_uniaxial", DruckerPragerSolid(1e4, 0.0), 0.0, false,
                                5, 3, DruckerPragerStrength(1e4, 0.0)},
                    PlasticPath{"drucker_prager_triaxial", DruckerPragerSolid(1e4, 0.0), 1e4, false,
                                6, 4, DruckerPragerStrength(1e4, 1e4)},
                    PlasticPath{"mohr_coulomb_triaxial", MohrCoulombSolid(1e4), 1e4, false, 8, 6,
                                MohrCoulombStrength(1e4, 1e4)},
                    PlasticPath{"mohr_coulomb_plane_strain", MohrCoulombSolid(1e4), 1e4, true, 8, 6,
                                MohrCoulombStrength(1e4, 1e4)},
                    PlasticPath{"micro_structure_bedding_z", MohrCoulombSolid(1e4, "0 0 1"), 1e4,
                                false, 8, 6, MohrCoulombStrength(1e4, 1e4)},
                    PlasticPath{"micro_structure_bedding_turned",
                                MohrCoulombSolid(1e4, "0.36 0.48 0.8"), 1e4, false, 8, 6,
                                MohrCoulombStrength(1e4, 1e4)}),
    [](const testing::TestParamInfo<PlasticPath>& info) { return info.param.name; });

// Uniaxial compression of a hardening Drucker-Prager solid (Y0 = 1e4, H =
// 1e6) by 1e-3 per step, in five steps, and split by the stress restart
// file after the third: the first part writes <base>.sts ($RELOAD 1), the
// second reads its stresses and plastic strains ($RELOAD 2) and presses on
// by 1e-3 per step from there. The flow keeps its direction, so the return
// is exact: with the axial compression s = d (Y0 + H kappa) / (sqrt(2/3) -
// alpha) and the plastic axial strain (beta - sqrt(2/3)) kappa / sqrt(1 + 3
// beta^2), the axial strain n 1e-3 of step n fixes kappa. Both runs end with
// that stress and plastic strain, and with each other's to 1e-8.
TEST(DeformationModels, PlasticRunSplitByTheRestartFileEqualsTheContinuousRun)
{
    constexpr double Y0 = 1e4;
    constexpr double H = 1e6;
    const double root = std::sqrt(2.0 / 3.0);
    const auto cone = [&](double degrees)
    {
        const double s = std::sin(degrees * M_PI / 180.0);
        return 2.0 * root * s / (3.0 + s);
    };
    const double alpha = cone(30.0);
    const double beta = cone(10.0);
    const double d = 6.0 * root * std::cos(M_PI / 6.0) / (3.0 + 0.5);
    const double flow = (root - beta) / std::sqrt(1.0 + 3.0 * beta * beta);
    const double kappa =
        (5e-3 - d * Y0 / ((root - alpha) * E)) / (d * H / ((root - alpha) * E) + flow);
    const double axial = d * (Y0 + H * kappa) / (root - alpha);

    const auto path = [&](int steps, const std::string& reload)
    {
        PlasticPath c{"hardening", DruckerPragerSolid(Y0, H), 0.0, false, steps, 0, 0.0};
        const std::string top =
            Block("#BOUNDARY_CONDITION", {"$PCS_TYPE", " " + kDeformation, "$PRIMARY_VARIABLE",
                                          " DISPLACEMENT_Y1", "$GEO_TYPE", " SURFACE Y1",
                                          "$DIS_TYPE", " CONSTANT -1e-3", "$TIM_TYPE", " CURVE 1"});
        ModelFiles files = PlasticCube(top, "", c.msp, "1e-10", steps);
        files[".qvd"] =
            "#CURVE\n0 0\n" + std::to_string(steps) + " " + std::to_string(steps) + "\n#STOP\n";
        files[".out"] =
            Outputs(kDeformation, {"STRESS_XX", "STRESS_YY", "STRESS_ZZ", "STRAIN_PLS"}, false);
        if (!reload.empty())
            files[".pcs"] = Process(kDeformation, {"$RELOAD", " " + reload});
        return files;
    };
    const ModelRun whole("whole", path(5, ""));
    ExpectNormalEnd(whole.result);
    RecordProperty("newton_iterations", Counts(NewtonIterationsPerStep(whole.result.out)));
    const ModelRun first("split", path(3, "1 1"));
    ExpectNormalEnd(first.result);
    std::ifstream sts(first.File("split.sts"), std::ios::binary);
    ASSERT_TRUE(sts.good());
    ModelFiles rest = path(2, "2");
    rest[".sts"] = std::string(std::istreambuf_iterator<char>(sts), {});
    const ModelRun second("split", rest);
    ExpectNormalEnd(second.result);

    struct Expected
    {
        const char* variable;
        double value;
        double scale;
    };
    for (const Expected& v :
         {Expected{"STRESS_YY", -axial, axial}, Expected{"STRESS_XX", 0.0, axial},
          Expected{"STRESS_ZZ", 0.0, axial}, Expected{"STRAIN_PLS", kappa, kappa}})
    {
        const ResultZone a = LastTecplot(whole, "whole", kDeformation, "hex", v.variable);
        const ResultZone b = LastTecplot(second, "split", kDeformation, "hex", v.variable);
        ASSERT_EQ(a.nodes.size(), 8u) << v.variable;
        ASSERT_EQ(b.nodes.size(), 8u) << v.variable;
        for (std::size_t i = 0; i < 8; ++i)
        {
            EXPECT_NEAR(a.nodes[i].value, v.value, 1e-8 * v.scale) << v.variable << ", node " << i;
            EXPECT_NEAR(b.nodes[i].value, a.nodes[i].value, 1e-8 * v.scale)
                << v.variable << ", node " << i;
        }
    }
}

// ---- Strain localisation ---------------------------------------------------------

// A block [0, 5] x [0, 3] m of 5 x 3 squares (elements 5 j + i) of a
// Drucker-Prager solid (friction angle 30 degrees, no dilatancy, no
// hardening, softening k_s of its discontinuities), with an elastic tab [-1,
// 0] x [1, 2] (element 15) on the left face. The block's boundary takes the
// simple shear u_x = gamma(t) y, u_y = 0, gamma = 1e-3 t, in ten steps of
// 1 s; the tab turns along without strain. The shear is uniform: the block
// is elastic up to tau_y = G gamma at t = 2.5, and in step 3 every element
// yields in pure shear (no mean stress, no plastic change of volume). The
// principal stress s1 = tau acts at pi/4; with alpha = 2 sqrt(2/3) sin 30 /
// (3 + sin 30), c = alpha (1 + nu)/2 sqrt 2 tau, A = tau + c and B = -tau +
// c the band angle is o = atan sqrt(-A/B) = 0.8892, the acoustic tensor of
// the cone is singular for both normals pi/4 -+ o + pi/2, and every
// element localises. Only element 5 has a face on another material (the
// tab): the seed enters it at (0, 1.5) with the normal pi/4 - o + pi/2,
// the one nearer to the face's normal, that is along the line y = 1.5 -
// tan(o - pi/4) x, which stays in the middle row up to x = 4.80 and leaves
// it through the bottom face of element 9. The other elements are dropped
// as seeds, localise again in the next step, and the tip runs through 6 to
// 9; element 4 below, which the line reaches next, is the only other one it
// may enter later.
TEST(DeformationModels, ShearedDruckerPragerBlockLocalisesAlongOneBand)
{
    constexpr double tau_y = 1e4;
    const double G = E / (2 * (1 + nu));
    std::vector<Xyz> nodes;
    for (int j = 0; j <= 3; ++j)
        for (int i = 0; i <= 5; ++i)
            nodes.push_back({double(i), double(j), 0});
    nodes.push_back({-1, 1, 0});  // 24
    nodes.push_back({-1, 2, 0});  // 25
    std::vector<Cell> cells;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i)
        {
            const int a = 6 * j + i;
            cells.push_back({"quad", {a, a + 1, a + 7, a + 6}, 1});
        }
    cells.push_back({"quad", {24, 6, 12, 25}, 0});

    const auto shear = [](const std::string& geometry, const std::string& distribution)
    {
        return Block(
            "#BOUNDARY_CONDITION",
            {"$PCS_TYPE", " " + kDeformation, "$PRIMARY_VARIABLE", " DISPLACEMENT_X1", "$GEO_TYPE",
             " " + geometry, "$DIS_TYPE", " " + distribution, "$TIM_TYPE", " CURVE 1"});
    };
    std::string bc;
    for (const char* side : {"BOTTOM", "TOP", "LEFT", "RIGHT"})
        bc += Dirichlet(kDeformation, "DISPLACEMENT_Y1", std::string("POLYLINE ") + side);
    bc += Dirichlet(kDeformation, "DISPLACEMENT_X1", "POLYLINE BOTTOM") +
          shear("POLYLINE TOP", "CONSTANT 3e-3") +
          shear("POLYLINE LEFT", "LINEAR 2\n  0 0\n  2 3e-3") +
          shear("POLYLINE RIGHT", "LINEAR 2\n  1 0\n  3 3e-3");
    // d = sqrt(2/3) 6 cos 30 / (3 + sin 30): the pure shear tau has |s| =
    // sqrt 2 tau and no mean stress, so it yields at tau_y = d Y0 / sqrt 2.
    const double d = std::sqrt(2.0 / 3.0) * 6.0 * std::cos(M_PI / 6) / 3.5;
    const std::string plastic = "$PLASTICITY\n  DRUCKER-PRAGER\n  " +
                                Number(std::sqrt(2.0) * tau_y / d) + "\n  0\n  30\n  0\n  -1e5\n";
    const std::vector<std::string> elasticity = {"$ELASTICITY", " POISSION " + Number(nu),
                                                 " YOUNGS_MODULUS", " 1 " + Number(E)};
    std::vector<std::string> plastic_fields = elasticity;
    plastic_fields.push_back(plastic);
    const std::string msp = Block("#SOLID_PROPERTIES", elasticity) +
                            Block("#SOLID_PROPERTIES", plastic_fields) + "#STOP\n";
    std::string mmp = Medium(2);
    mmp = mmp.substr(0, mmp.rfind("#STOP")) + mmp;
    const ModelRun run(
        "band",
        {{".pcs", Process(kDeformation, {"$NUM_TYPE", " STRONG_DISCONTINUITY"})},
         {".msh", Mesh(nodes, cells)},
         {".gli",
          Geometry({{0, 0, 0}, {5, 0, 0}, {0, 3, 0}, {5, 3, 0}},
                   {{"BOTTOM", {0, 1}}, {"TOP", {2, 3}}, {"LEFT", {0, 2}}, {"RIGHT", {1, 3}}})},
         {".bc", bc + "#STOP\n"},
         {".st", "#STOP\n"},
         {".msp", msp},
         {".mmp", mmp},
         {".num", DeformationNumerics(kDeformation, "NEWTON BNORM 25 0.0 1e-10",
                                      {"$PLASTICITY_TOLERANCE", " 1e-12"})},
         {".tim", TimeSteps(kDeformation, 10, 10.0) + "#STOP\n"},
         {".qvd", "#CURVE\n0 0\n10 10\n#STOP\n"},
         {".out", Outputs(kDeformation, {"DISPLACEMENT_X1", "STRESS_XY"}, false)}});
    ExpectNormalEnd(run.result);
    const std::string& out = run.result.out;
    const std::string report = "      Strong discontinuity: elements";
    std::vector<std::string> reports;
    for (std::size_t at = out.find(report); at != std::string::npos; at = out.find(report, at + 1))
        reports.push_back(out.substr(at + report.size(), out.find('\n', at) - at - report.size()));
    ASSERT_GE(reports.size(), 2u) << out;
    EXPECT_EQ(reports[0], " 5 crossed in this step, 1 in all");
    EXPECT_EQ(reports[1], " 6 7 8 9 crossed in this step, 5 in all");
    if (reports.size() > 2)
    {
        EXPECT_EQ(reports[2], " 4 crossed in this step, 6 in all");
    }
    EXPECT_LE(reports.size(), 3u);

    // Elastic at t = 2: tau = G gamma in the block (the nodes shared with the
    // tab are left out).
    const auto zones =
        ReadTecplotDomain(run.File("band_domain_" + kDeformation + "_quad.tec"), "STRESS_XY");
    const auto at_two =
        std::find_if(zones.begin(), zones.end(), [](const ResultZone& z) { return z.time == 2.0; });
    ASSERT_NE(at_two, zones.end());
    for (const NodeValue& n : at_two->nodes)
    {
        if (n.x <= 0.0)
            continue;
        EXPECT_NEAR(n.value, G * 2e-3, 1e-6 * tau_y) << n.x << ", " << n.y;
    }
    EXPECT_EQ(zones.back().time, 10.0);
}
}  // namespace
}  // namespace trx::test
