// Whole-program runs of the flow of water and gas together: a vertical
// multiphase column at capillary-gravity equilibrium that stays at rest (the
// displacements of one phase by the other are in
// water_flood_models_test.cpp). Every expected number comes from the
// analytic solutions written out here.

#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
}  // namespace trx::test
