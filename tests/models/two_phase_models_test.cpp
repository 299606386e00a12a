// Whole-program runs of the flow of water and gas together: a vertical
// multiphase column at capillary-gravity equilibrium that stays at rest (the
// displacements of one phase by the other are in
// water_flood_models_test.cpp). Every expected number comes from the
// analytic solutions written out here.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/models/model_files.h"
#include "tests/models/model_results.h"

namespace trx::test
{
namespace
{
const std::string kMultiPhase = "MULTI_PHASE_FLOW";
const std::string kPSGlobal = "PS_GLOBAL";
const std::string kTwoPhase = "TWO_PHASE_FLOW";

constexpr double kGravity = 9.81;
constexpr double kWaterDensity = 1000.0;
constexpr double kGasDensity = 1.2;
constexpr double kWaterViscosity = 1.0e-3;

// Water and a gas of constant density and viscosity.
std::string WaterAndGas(double gas_viscosity)
{
    return Block("#FLUID_PROPERTIES", {"$FLUID_TYPE", " LIQUID", "$DENSITY",
                                       " 1 " + Number(kWaterDensity), "$VISCOSITY",
                                       " 1 " + Number(kWaterViscosity)}) +
           Block("#FLUID_PROPERTIES", {"$FLUID_TYPE", " GAS", "$DENSITY", " 1 " + Number(kGasDensity),
                                       "$VISCOSITY", " 1 " + Number(gas_viscosity)}) +
           "#STOP\n";
}

// Quadratic relative permeabilities kr_w = Sw^2, kr_g = (1 - Sw)^2.
const std::vector<std::string> kQuadraticPermeabilities = {
    "$PERMEABILITY_SATURATION", " 3 0.0 1.0 2.0 1.0 0.0", " 33 0.0 1.0 2.0 1.0 0.0"};

// A medium along a line of porosity n and permeability k with the quadratic
// relative permeabilities and `more` fields.
std::string Medium(double porosity, double permeability, const std::vector<std::string>& more)
{
    std::vector<std::string> fields = {"$GEOMETRY_DIMENSION", " 1",
                                       "$GEOMETRY_AREA",      " 1.0",
                                       "$POROSITY",           " 1 " + Number(porosity),
                                       "$PERMEABILITY_TENSOR", " ISOTROPIC " + Number(permeability)};
    fields.insert(fields.end(), kQuadraticPermeabilities.begin(), kQuadraticPermeabilities.end());
    fields.insert(fields.end(), more.begin(), more.end());
    return Block("#MEDIUM_PROPERTIES", fields) + "#STOP\n";
}

// A condition with a linear distribution: value v0 + slope (z0 - z).
std::string GradientCondition(const char* kind, const std::string& type,
                              const std::string& variable, double z0, double v0, double slope)
{
    return Block(kind, {"$PCS_TYPE", " " + type, "$PRIMARY_VARIABLE", " " + variable, "$GEO_TYPE",
                        " DOMAIN", "$DIS_TYPE",
                        " GRADIENT " + Number(z0) + " " + Number(v0) + " " + Number(slope)});
}

// Numerics of a two-unknown process: BiCGSTAB to 1e-14, Picard to `tolerance`
// in both unknowns.
std::string TwoUnknownNumerics(const std::string& type, int iterations, double tolerance,
                               const std::vector<std::string>& more = {})
{
    std::vector<std::string> fields = {
        "$PCS_TYPE", " " + type, "$LINEAR_SOLVER", " 1 1 1.0e-14 2000 1.0 1 2",
        "$NON_LINEAR_ITERATIONS",
        " PICARD LMAX " + std::to_string(iterations) + " 0.0 " + Number(tolerance) + " " +
            Number(tolerance)};
    fields.insert(fields.end(), more.begin(), more.end());
    return Block("#NUMERICS", fields);
}

// Domain output of the variables as Tecplot and VTK at the times.
std::string Outputs(const std::string& type, const std::vector<std::string>& variables,
                    const std::vector<std::string>& times)
{
    std::string text;
    for (const char* format : {"TECPLOT", "PVD"})
    {
        std::vector<std::string> fields = {"$NOD_VALUES"};
        for (const std::string& v : variables)
            fields.push_back(" " + v);
        fields.insert(fields.end(), {"$GEO_TYPE", " DOMAIN"});
        if (!type.empty())
            fields.insert(fields.end(), {"$PCS_TYPE", " " + type});
        fields.push_back("$TIM_TYPE");
        for (const std::string& t : times)
            fields.push_back(" " + t);
        fields.insert(fields.end(), {"$DAT_TYPE", std::string(" ") + format});
        text += Block("#OUTPUT", fields);
    }
    return text + "#STOP\n";
}

// ---- Multiphase column at capillary-gravity equilibrium --------------------------

// A 1 m column along z: gas pressure hydrostatic with the gas, water pressure
// hydrostatic with the water, so the capillary pressure rises with height by
// (rho_w - rho_g) g per metre. Brooks-Corey capillary pressure (entry 1000
// Pa, lambda 2): Sw = (pc / 1000)^-2 from 0.25 at the bottom to 0.0072 at the
// top.
constexpr double kColumnHeight = 1.0;
constexpr double kBottomCapillaryPressure = 2000.0;
// A gas pressure of 100 Pa at the bottom: the rounding of the pressures
// stays far below the 1e-12 of the velocity scale (at 1e5 Pa the last digit
// of the gas pressure alone drives 2e-12 of it).
constexpr double kBottomGasPressure = 100.0;
constexpr double kEntryPressure = 1000.0;
constexpr double kLambda = 2.0;

double ColumnCapillaryPressure(double z)
{
    return kBottomCapillaryPressure + (kWaterDensity - kGasDensity) * kGravity * z;
}

double ColumnSaturation(double z)
{
    return std::pow(ColumnCapillaryPressure(z) / kEntryPressure, -kLambda);
}

// n line elements along z on [0, height]; node i at height i / n is numbered number_of[i] (the
// nodes listed by number) when the numbers are given.
std::string VerticalLineMesh(int n, double height, const std::vector<int>& number_of = {})
{
    const auto number = [&](int i) { return number_of.empty() ? i : number_of[i]; };
    std::vector<int> height_of(n + 1);
    for (int i = 0; i <= n; ++i)
        height_of[number(i)] = i;
    std::ostringstream text;
    text.precision(17);
    text << "#FEM_MSH\n $NODES\n  " << n + 1 << "\n";
    for (int v = 0; v <= n; ++v)
        text << v << " 0.0 0.0 " << height * height_of[v] / n << "\n";
    text << " $ELEMENTS\n  " << n << "\n";
    for (int i = 0; i < n; ++i)
        text << i << " 0 line " << number(i) << " " << number(i + 1) << "\n";
    text << "#STOP\n";
    return text.str();
}

// The column's model files on the mesh `mesh`, `steps` steps to 1000 s.
ModelFiles MultiphaseColumn(const std::string& mesh, int steps)
{
    return {
        {".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + kMultiPhase}) + "#STOP\n"},
        {".msh", mesh},
        {".gli", "#POINTS\n0 0.0 0.0 " + Number(kColumnHeight) + " $NAME TOP\n#STOP\n"},
        {".ic",
         GradientCondition("#INITIAL_CONDITION", kMultiPhase, "PRESSURE1", 0.0,
                           kBottomCapillaryPressure, -(kWaterDensity - kGasDensity) * kGravity) +
             GradientCondition("#INITIAL_CONDITION", kMultiPhase, "PRESSURE2", 0.0,
                               kBottomGasPressure, kGasDensity * kGravity) +
             "#STOP\n"},
        {".bc", Condition("#BOUNDARY_CONDITION", kMultiPhase, "PRESSURE2", "POINT TOP",
                          kBottomGasPressure - kGasDensity * kGravity * kColumnHeight) +
                    "#STOP\n"},
        {".mmp", Medium(0.3, 1.0e-12,
                        {"$CAPILLARY_PRESSURE", " 6 " + Number(kEntryPressure) + " 0.0 1.0 " +
                                                    Number(kLambda) + " 1.0e9"})},
        {".mfp", WaterAndGas(1.8e-5)},
        {".num", TwoUnknownNumerics(kMultiPhase, 3, 1e-8) + "#STOP\n"},
        {".tim", TimeSteps(kMultiPhase, steps, 1000.0) + "#STOP\n"},
        {".out", Outputs(kMultiPhase,
                         {"PRESSURE1", "PRESSURE2", "SATURATION1", "VELOCITY_X1", "VELOCITY_X2"},
                         {"STEPS 1"})}};
}

TEST(TwoPhaseModels, MultiphaseColumnAtCapillaryGravityEquilibriumStaysAtRest)
{
    const int elements = 20;
    const int steps = 10;
    const ModelRun run("column",
                       MultiphaseColumn(VerticalLineMesh(elements, kColumnHeight), steps));
    ExpectNormalEnd(run.result);
    const auto file = run.File("column_domain_MULTI_PHASE_FLOW_line.tec");
    const auto saturation = ReadTecplotDomain(file, "SATURATION1");
    const auto capillary = ReadTecplotDomain(file, "PRESSURE1");
    ASSERT_EQ(saturation.size(), static_cast<std::size_t>(steps + 1));
    // The velocity scale: the water Darcy velocity that a pressure gradient
    // of rho_w g alone would drive at full saturation (the velocities of a
    // line element are along it, in their x components).
    const double scale = 1.0e-12 * kWaterDensity * kGravity / kWaterViscosity;
    // The node saturations are extrapolated from the Gauss points of the
    // elements around the node: within 3 % of Sw(pc(z)) on this mesh, and
    // the same at every step.
    const auto& first = saturation[1].nodes;
    for (std::size_t k = 1; k < saturation.size(); ++k)
    {
        ASSERT_EQ(saturation[k].nodes.size(), first.size());
        for (std::size_t i = 0; i < first.size(); ++i)
        {
            const NodeValue& node = saturation[k].nodes[i];
            EXPECT_NEAR(node.value, first[i].value, 1e-12) << "z = " << node.z;
            EXPECT_NEAR(node.value / ColumnSaturation(node.z), 1.0, 0.03) << "z = " << node.z;
        }
        for (const NodeValue& node : capillary[k].nodes)
            EXPECT_NEAR(node.value, ColumnCapillaryPressure(node.z), 1e-6) << "z = " << node.z;
    }
    for (const char* velocity : {"VELOCITY_X1", "VELOCITY_X2"})
    {
        const auto zones = ReadTecplotDomain(file, velocity);
        for (std::size_t k = 1; k < zones.size(); ++k)
            for (const NodeValue& node : zones[k].nodes)
                EXPECT_LE(std::fabs(node.value), 1e-12 * scale) << velocity << " z = " << node.z;
    }
    // The VTK collection holds the same state at the end.
    const ResultZone vtu = ReadPvdLastValues(run.File("column_MULTI_PHASE_FLOW.pvd"), "SATURATION1");
    EXPECT_EQ(vtu.time, 1000.0);
    ASSERT_EQ(vtu.nodes.size(), static_cast<std::size_t>(elements + 1));
    for (std::size_t i = 0; i < vtu.nodes.size(); ++i)
        EXPECT_NEAR(vtu.nodes[i].value, saturation.back().nodes[i].value, 1e-12);
}

// The same column on a mesh that lists its nodes in a scrambled order: the two-unknown system is
// solved in its own order (the scrambled line's band is wide), the files keep the mesh's order,
// and every node has the values of the column in order (whose system keeps the mesh's order).
TEST(TwoPhaseModels, MultiphaseColumnOnAScrambledMeshHasTheSameNodeValues)
{
    const int elements = 12;
    const int steps = 3;
    const std::vector<int> number_of = {7, 2, 11, 0, 5, 9, 3, 12, 1, 8, 4, 10, 6};
    const ModelRun in_order("column",
                            MultiphaseColumn(VerticalLineMesh(elements, kColumnHeight), steps));
    const ModelRun scrambled(
        "column", MultiphaseColumn(VerticalLineMesh(elements, kColumnHeight, number_of), steps));
    ExpectNormalEnd(in_order.result);
    ExpectNormalEnd(scrambled.result);
    const std::string file = "column_domain_MULTI_PHASE_FLOW_line.tec";
    for (const char* variable : {"PRESSURE1", "PRESSURE2", "SATURATION1"})
    {
        const auto expected = ReadTecplotDomain(in_order.File(file), variable);
        const auto zones = ReadTecplotDomain(scrambled.File(file), variable);
        ASSERT_EQ(zones.size(), static_cast<std::size_t>(steps + 1));
        ASSERT_EQ(expected.size(), zones.size());
        for (std::size_t t = 0; t < zones.size(); ++t)
            for (int i = 0; i <= elements; ++i)
            {
                const NodeValue& node = zones[t].nodes[static_cast<std::size_t>(number_of[i])];
                EXPECT_EQ(node.z, expected[t].nodes[static_cast<std::size_t>(i)].z);
                EXPECT_NEAR(node.value, expected[t].nodes[static_cast<std::size_t>(i)].value,
                            1e-9 * (1.0 + std::fabs(node.value)))
                    << variable << " at z = " << node.z;
            }
    }
}

// ---- Drainage of a closed column --------------------------------------------------

double BrooksCoreySaturation(double pc)
{
    return pc <= kEntryPressure ? 1.0 : std::pow(pc / kEntryPressure, -kLambda);
}

// The water in the column as the lumped storage counts it: each element
// holds the saturation of its centre, the mean capillary pressure of its
// nodes.
double ColumnWater(const ResultZone& zone)
{
    double water = 0.0;
    for (std::size_t i = 1; i < zone.nodes.size(); ++i)
        water += BrooksCoreySaturation(0.5 * (zone.nodes[i].value + zone.nodes[i - 1].value)) *
                 (zone.nodes[i].z - zone.nodes[i - 1].z);
    return water;
}

// The example examples/drainage_multi_phase: a closed column of 1 m along z
// with the Brooks-Corey medium (entry pressure 1000 Pa, lambda 2) at the
// uniform capillary pressure 1200 Pa (Sw = 0.694), the gas pressure held at
// the top. The water sinks; the lower part reaches full saturation (pc below
// the entry pressure), the column comes to the capillary-gravity
// equilibrium. 20 elements, lumped storage, the direct solver, 2000 steps to
// 2e5 s, here also 4000.
TEST(TwoPhaseModels, ClosedColumnDrainsToItsCapillaryGravityEquilibrium)
{
    // Saturated nodes store no water that their capped saturation does not
    // have: the column keeps its water to 1e-3 (a derivative of the capped
    // saturation that is not 0 lost 13 % of it) and ends at the equilibrium
    // S(pc(0) + (rho_w - rho_g) g z) of the medium's curve, saturated up to
    // 0.61 m, as the example's README says.
    for (int steps : {2000, 4000})
    {
        SCOPED_TRACE(std::to_string(steps) + " steps");
        ModelFiles files = ExampleFiles("drainage_multi_phase", "drain");
        ASSERT_EQ(files.count(".pcs"), 1u);
        if (steps != 2000)
        {
            Replace(files[".tim"], "2000 100.0", std::to_string(steps) + " " + Number(2.0e5 / steps));
            Replace(files[".out"], "STEPS 2000", "STEPS " + std::to_string(steps));
        }
        const ModelRun run("drain", files);
        ExpectNormalEnd(run.result);
        EXPECT_EQ(run.result.out.find("Reported during the run"), std::string::npos);
        const auto zones =
            ReadTecplotDomain(run.File("drain_domain_MULTI_PHASE_FLOW_line.tec"), "PRESSURE1");
        ASSERT_EQ(zones.size(), 2u);
        const double lost = 1.0 - ColumnWater(zones.back()) / ColumnWater(zones.front());
        EXPECT_LE(std::fabs(lost), 1e-3);
        const ResultZone& end = zones.back();
        ASSERT_EQ(end.time, 2.0e5);
        // Saturated up to where pc reaches the entry pressure, 0.61 m.
        const double saturated =
            (kEntryPressure - end.nodes.front().value) / ((kWaterDensity - kGasDensity) * kGravity);
        EXPECT_NEAR(saturated, 0.61, 0.01);
        for (const NodeValue& node : end.nodes)
        {
            const double pc = end.nodes.front().value +
                              (kWaterDensity - kGasDensity) * kGravity * node.z;
            EXPECT_NEAR(BrooksCoreySaturation(node.value), BrooksCoreySaturation(pc), 1e-3)
                << "z = " << node.z;
        }
        std::cout << steps << " steps: water lost " << lost << "\n";
    }
}
// ---- PS_GLOBAL columns --------------------------------------------------------------

// Nodes of a column of height 1 m along z: `columns` + 1 nodes across 0.2 m
// in x (a 2-D strip of quadrilaterals in the x-z plane), or a line of
// elements along z when `columns` is 0; the node positions in file order.
std::string ColumnMesh(int columns, int rows, std::vector<double>& heights)
{
    heights.clear();
    if (columns == 0)
    {
        for (int j = 0; j <= rows; ++j)
            heights.push_back(static_cast<double>(j) / rows);
        return VerticalLineMesh(rows, 1.0);
    }
    std::ostringstream text;
    text.precision(17);
    text << "#FEM_MSH\n $NODES\n  " << (columns + 1) * (rows + 1) << "\n";
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i)
        {
            text << j * (columns + 1) + i << " " << 0.2 * i / columns << " 0.0 "
                 << static_cast<double>(j) / rows << "\n";
            heights.push_back(static_cast<double>(j) / rows);
        }
    text << " $ELEMENTS\n  " << columns * rows << "\n";
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
        {
            const int a = j * (columns + 1) + i;
            text << j * columns + i << " 0 quad " << a << " " << a + 1 << " " << a + columns + 2
                 << " " << a + columns + 1 << "\n";
        }
    text << "#STOP\n";
    return text.str();
}

// A PS_GLOBAL column: the water pressure given by its value at the bottom and
// its fall per metre, SATURATION2 node by node (a DIRECT file of the node
// values at the heights), the top held at its water pressure; fully upwinded,
// lumped, BiCGSTAB with the incomplete factorisation.
ModelFiles PSGlobalColumn(int columns, const std::string& numerics_type, double bottom_pressure,
                          double pressure_fall, const std::function<double(double)>& saturation2,
                          double napl_density, const std::vector<std::string>& capillary,
                          double permeability, int steps, double end)
{
    std::vector<double> heights;
    const std::string mesh = ColumnMesh(columns, 20, heights);
    std::ostringstream nodes;
    nodes.precision(17);
    for (std::size_t k = 0; k < heights.size(); ++k)
        nodes << k << " " << saturation2(heights[k]) << "\n";
    nodes << "#STOP\n";
    std::vector<std::string> process = {"$PCS_TYPE", " " + kPSGlobal};
    if (!numerics_type.empty())
        process.insert(process.end(), {"$NUM_TYPE", " " + numerics_type});
    std::vector<std::string> medium = {"$GEOMETRY_DIMENSION", columns == 0 ? " 1" : " 2",
                                       "$GEOMETRY_AREA", " 1.0", "$POROSITY", " 1 0.3",
                                       "$PERMEABILITY_TENSOR", " ISOTROPIC " + Number(permeability),
                                       "$PERMEABILITY_SATURATION", " 3 0.0 1.0 2.0 1.0 1.0e-9",
                                       " 33 0.0 1.0 2.0 1.0 1.0e-9"};
    medium.insert(medium.end(), capillary.begin(), capillary.end());
    return {
        {".pcs", Block("#PROCESS", process) + "#STOP\n"},
        {".msh", mesh},
        {".snw", nodes.str()},
        {".gli", "#POINTS\n0 0.0 0.0 1.0 $NAME TOP\n#STOP\n"},
        {".ic", GradientCondition("#INITIAL_CONDITION", kPSGlobal, "PRESSURE1", 0.0,
                                  bottom_pressure, pressure_fall) +
                    Block("#INITIAL_CONDITION", {"$PCS_TYPE", " " + kPSGlobal, "$PRIMARY_VARIABLE",
                                                 " SATURATION2", "$GEO_TYPE", " DOMAIN",
                                                 "$DIS_TYPE", " DIRECT column.snw"}) +
                    "#STOP\n"},
        {".bc", Condition("#BOUNDARY_CONDITION", kPSGlobal, "PRESSURE1", "POINT TOP",
                          bottom_pressure - pressure_fall) +
                    "#STOP\n"},
        {".mmp", Block("#MEDIUM_PROPERTIES", medium) + "#STOP\n"},
        {".mfp",
         Block("#FLUID_PROPERTIES", {"$FLUID_TYPE", " LIQUID", "$DENSITY", " 1 1000.0",
                                     "$VISCOSITY", " 1 1.0e-3"}) +
             Block("#FLUID_PROPERTIES", {"$FLUID_TYPE", " GAS", "$DENSITY",
                                         " 1 " + Number(napl_density), "$VISCOSITY",
                                         " 1 1.8e-5"}) +
             "#STOP\n"},
        {".num", Block("#NUMERICS", {"$PCS_TYPE", " " + kPSGlobal, "$LINEAR_SOLVER",
                                     " 2 1 1.0e-14 2000 1.0 100 4", "$NON_LINEAR_ITERATIONS",
                                     " PICARD LMAX 50 0.0 1.0e-2 1.0e-6", "$ELE_UPWINDING",
                                     " 1.0 1", "$ELE_MASS_LUMPING", " 1"}) +
                     "#STOP\n"},
        {".tim", TimeSteps(kPSGlobal, steps, end) + "#STOP\n"},
        {".out", Outputs(kPSGlobal, {"SATURATION2"}, {"STEPS 1"})}};
}

TEST(TwoPhaseModels, PSGlobalGravitySegregationKeepsItsSaturationsInBounds)
{
    // Water over a lighter phase (800 kg/m3), no capillary pressure: the
    // phases change places, the lighter one gathering at the top. Upstream
    // mobilities keep every saturation within [0, 1], and the second phase,
    // which cannot leave, keeps its volume.
    const ModelRun run("column",
                       PSGlobalColumn(0, "", 1.0e5 + 9.0 * 9.81 * 100.0, 9.0 * 9.81 * 100.0,
                                      [](double z) { return z < 0.5 - 1e-9 ? 0.8 : 0.2; }, 800.0,
                                      {"$CAPILLARY_PRESSURE", " 1 0.0"}, 1.0e-11, 100, 2000.0));
    ExpectNormalEnd(run.result);
    const auto zones =
        ReadTecplotDomain(run.File("column_domain_PS_GLOBAL_line.tec"), "SATURATION2");
    ASSERT_EQ(zones.size(), 101u);
    const auto volume = [](const ResultZone& zone)
    {
        double sum = 0.0;
        for (std::size_t i = 1; i < zone.nodes.size(); ++i)
            sum += 0.5 * (zone.nodes[i].value + zone.nodes[i - 1].value) *
                   (zone.nodes[i].z - zone.nodes[i - 1].z);
        return sum;
    };
    for (const ResultZone& zone : zones)
        for (const NodeValue& node : zone.nodes)
        {
            EXPECT_GE(node.value, -1e-6) << "t = " << zone.time << ", z = " << node.z;
            EXPECT_LE(node.value, 1.0 + 1e-6) << "t = " << zone.time << ", z = " << node.z;
        }
    EXPECT_NEAR(volume(zones.back()) / volume(zones.front()), 1.0, 1e-7);
    // The second phase has risen: the bottom node holds less of it.
    EXPECT_LT(zones.back().nodes.front().value, 0.7);
}

TEST(TwoPhaseModels, PSGlobalColumnAtCapillaryEquilibriumStaysAtRestIn1DAnd2D)
{
    // Brooks-Corey (entry 1000 Pa, lambda 2): the water hydrostatic, the
    // capillary pressure rising from 2000 Pa at the bottom by (rho_w - rho_g)
    // g per metre, the gas saturation 1 - Sw(pc(z)). With the capillary
    // pressure as a right-hand side (DirectPc) the column stays exactly at
    // rest; with it as a saturation diffusion (dPcdSwGradSnw) it stays near
    // it, the chord of pc over an element differing from its tangent. The
    // 2-D strip solves as the 1-D column does (the incomplete factorisation
    // on the gas balance added to the water balance; before, its solve
    // failed in the first step).
    const double rise = (1000.0 - 1.2) * 9.81;
    const auto gas = [rise](double z)
    { return 1.0 - std::pow((2000.0 + rise * z) / 1000.0, -2.0); };
    const std::vector<std::string> capillary = {"$CAPILLARY_PRESSURE",
                                                " 6 1000.0 0.0 1.0 2.0 1.0e9"};
    for (const char* form : {"DirectPc", "dPcdSwGradSnw"})
    {
        SCOPED_TRACE(form);
        std::vector<std::vector<ResultZone>> runs;
        for (int columns : {0, 2})
        {
            const ModelRun run("column", PSGlobalColumn(columns, form, 1.0e5, 1000.0 * 9.81, gas,
                                                        1.2, capillary, 1.0e-12, 5, 1000.0));
            ExpectNormalEnd(run.result);
            runs.push_back(ReadTecplotDomain(
                run.File(std::string("column_domain_PS_GLOBAL_") + (columns ? "quad" : "line") +
                         ".tec"),
                "SATURATION2"));
            ASSERT_EQ(runs.back().size(), 6u);
        }
        const double allowed = std::string(form) == "DirectPc" ? 1e-10 : 0.02;
        for (const ResultZone& zone : runs[1])
            for (std::size_t k = 0; k < zone.nodes.size(); ++k)
            {
                const NodeValue& node = zone.nodes[k];
                EXPECT_NEAR(node.value, gas(node.z), allowed) << "z = " << node.z;
            }
        // The strip's nodes at a height have the line's value there (the
        // diffusion form only near it: its upstream node of a quadrilateral
        // is one of four).
        const ResultZone& line = runs[0].back();
        for (const NodeValue& node : runs[1].back().nodes)
        {
            const auto at = static_cast<std::size_t>(std::lround(node.z * 20.0));
            EXPECT_NEAR(node.value, line.nodes[at].value, allowed) << "z = " << node.z;
        }
    }
}
}  // namespace
}  // namespace trx::test
