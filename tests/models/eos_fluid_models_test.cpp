// Whole-program run of a fluid after an equation of state: a column of hot
// water at rest whose density follows the Redlich-Kwong equation of its
// substance data (density model 11). The pressure the run writes at every
// node is the hydrostatic profile that this test integrates itself, from
// its own solution of the equation.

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
const std::string kLiquid = "LIQUID_FLOW";

constexpr double kTemperature = 350.0;  // K, T_0 of the fluid
constexpr double kTopPressure = 1e7;    // Pa
constexpr double kHeight = 1000.0;      // m
constexpr double kGravity = 9.81;       // m/s2
constexpr int kElements = 20;

// Redlich-Kwong water: R' = 83.14472 cm3 bar/(mol K), Tc 647.096 K,
// pc 220.64 bar, M 18.01528 g/mol, a = 27 R'^2 Tc^2.5 / (64 pc),
// b = 0.0866 R' Tc / pc; the molar volume is the root of
// V^3 - (R'T/p) V^2 - (b^2 + b R'T/p - a/(p sqrt T)) V - a b/(p sqrt T), here
// the only one (a liquid above its vapour branch), found by bisection.
double RedlichKwongWaterDensity(double p_pa)
{
    const double R = 83.14472;
    const double Tc = 647.096;
    const double pc = 220.64;
    const double a = 27.0 * R * R * std::pow(Tc, 2.5) / (64.0 * pc);
    const double b = 0.0866 * R * Tc / pc;
    const double p = p_pa / 1e5;
    const double rt = R * kTemperature / p;
    const double ap = a / (p * std::sqrt(kTemperature));
    const auto f = [&](double V) { return ((V - rt) * V - (b * b + b * rt - ap)) * V - ap * b; };
    double low = 0.0;
    double high = 2.0 * rt + 2.0 * b;
    for (int k = 0; k < 200; ++k)
    {
        const double mid = 0.5 * (low + high);
        (f(mid) < 0.0 ? low : high) = mid;
    }
    return 1000.0 * 18.01528 / (0.5 * (low + high));
}

// The hydrostatic pressure at the node heights kHeight i / kElements:
// dp/dz = -rho(p) g from the top, fourth-order Runge-Kutta in 500 steps per
// element.
std::vector<double> HydrostaticPressures()
{
    const int steps = 500;
    const double h = kHeight / kElements / steps;
    const auto slope = [](double p) { return RedlichKwongWaterDensity(p) * kGravity; };
    std::vector<double> pressures(kElements + 1);
    double p = kTopPressure;
    pressures[kElements] = p;
    for (int i = kElements - 1; i >= 0; --i)
    {
        for (int k = 0; k < steps; ++k)
        {
            const double k1 = slope(p);
            const double k2 = slope(p + 0.5 * h * k1);
            const double k3 = slope(p + 0.5 * h * k2);
            const double k4 = slope(p + h * k3);
            p += h * (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0;
        }
        pressures[static_cast<std::size_t>(i)] = p;
    }
    return pressures;
}

// kElements line elements along z from 0 to kHeight.
std::string VerticalLineMesh()
{
    std::string text = "#FEM_MSH\n $NODES\n  " + std::to_string(kElements + 1) + "\n";
    for (int i = 0; i <= kElements; ++i)
        text += std::to_string(i) + " 0.0 0.0 " + Number(kHeight * i / kElements) + "\n";
    text += " $ELEMENTS\n  " + std::to_string(kElements) + "\n";
    for (int i = 0; i < kElements; ++i)
        text +=
            std::to_string(i) + " 0 line " + std::to_string(i) + " " + std::to_string(i + 1) + "\n";
    return text + "#STOP\n";
}

TEST(EosFluidModels, HotWaterColumnIsHydrostaticUnderItsCubicEquation)
{
    const ModelRun run(
        "column",
        {{".pcs",
          Block("#PROCESS", {"$PCS_TYPE", " " + kLiquid, "$TIM_TYPE", " STEADY"}) + "#STOP\n"},
         {".msh", VerticalLineMesh()},
         {".gli", "#POINTS\n0 0.0 0.0 " + Number(kHeight) + " $NAME TOP\n#STOP\n"},
         {".bc", Condition("#BOUNDARY_CONDITION", kLiquid, "PRESSURE1", "POINT TOP", kTopPressure) +
                     "#STOP\n"},
         {".ic", Condition("#INITIAL_CONDITION", kLiquid, "PRESSURE1", "DOMAIN", kTopPressure) +
                     "#STOP\n"},
         {".mmp", Block("#MEDIUM_PROPERTIES", {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA",
                                               " 1.0", "$POROSITY", " 1 0.2", "$STORAGE", " 1 0.0",
                                               "$PERMEABILITY_TENSOR", " ISOTROPIC 1.0e-12"}) +
                      "#STOP\n"},
         {".mfp",
          Block("#FLUID_PROPERTIES", {"$FLUID_TYPE", " LIQUID", "$FLUID_NAME", " WATER", "$DENSITY",
                                      " 11 " + Number(kTemperature), "$VISCOSITY", " 1 1.0e-3"}) +
              "#STOP\n"},
         {".num", Block("#NUMERICS",
                        {"$PCS_TYPE", " " + kLiquid, "$LINEAR_SOLVER", " 2 1 1.0e-15 1000 1.0 1 2",
                         "$NON_LINEAR_ITERATIONS", " PICARD LMAX 30 0.0 1.0e-6"}) +
                      "#STOP\n"},
         {".tim", TimeSteps(kLiquid, 1, 1.0) + "#STOP\n"},
         {".out", DomainOutputs(kLiquid, "PRESSURE1", {1.0})}});
    ExpectNormalEnd(run.result);
    const auto zones =
        ReadTecplotDomain(run.File("column_domain_LIQUID_FLOW_line.tec"), "PRESSURE1");
    ASSERT_FALSE(zones.empty());
    const ResultZone& end = zones.back();
    EXPECT_EQ(end.time, 1.0);
    ASSERT_EQ(end.nodes.size(), static_cast<std::size_t>(kElements + 1));
    // The density rises by 0.3 % down the column: the profile is not the
    // straight line of the top density.
    const std::vector<double> exact = HydrostaticPressures();
    const double rise = exact[0] - kTopPressure;
    const double straight = RedlichKwongWaterDensity(kTopPressure) * kGravity * kHeight;
    ASSERT_GT(rise - straight, 5e3);
    // The linear elements take the density at the straight interpolation of
    // the pressure, a few pascal off the curved profile inside an element of
    // 50 m: the nodes hold the profile to 2e-9 of the rise.
    for (std::size_t i = 0; i < end.nodes.size(); ++i)
    {
        const std::size_t level =
            static_cast<std::size_t>(std::lround(end.nodes[i].z / (kHeight / kElements)));
        ASSERT_LE(level, static_cast<std::size_t>(kElements));
        EXPECT_NEAR(end.nodes[i].value, exact[level], 2e-9 * rise) << "z = " << end.nodes[i].z;
    }
}
}  // namespace
}  // namespace trx::test
