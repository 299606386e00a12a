// Whole-program runs of the gas processes: a TNEQ reactor whose CaOH2 solid
// takes up vapour held at its pressure, a closed TNEQ reactor whose solid
// releases water into its gas up to the equilibrium, an INERT solid bed
// through which heat is conducted, and a multi-componential gas column into
// which a second component diffuses. Each is checked against a solution
// computed here: the rate law integrated by a fine fixed-step Runge-Kutta,
// the energy balance of the reaction, the equilibrium that conserved water
// and heat reach, and the erfc profiles of diffusion.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/models/model_files.h"
#include "tests/models/model_results.h"

namespace trx::test
{
namespace
{
const std::string kTNEQ = "TNEQ";
const std::string kMCF = "MULTI_COMPONENTIAL_FLOW";

// Constant conditions (initial or boundary) of several variables of the
// process `type` on one geometry.
std::string Conditions(const char* kind, const std::string& type, const std::string& geometry,
                       const std::vector<std::pair<std::string, double>>& values)
{
    std::string text;
    for (const auto& [variable, value] : values)
        text += Condition(kind, type, variable, geometry, value);
    return text;
}

// One domain output of the variables (as Tecplot or another format), at
// every step or at the times.
std::string DomainOutput(const std::string& type, const std::vector<std::string>& variables,
                         const std::vector<std::string>& times, const char* format = "TECPLOT")
{
    std::vector<std::string> fields = {"$NOD_VALUES"};
    for (const std::string& v : variables)
        fields.push_back(" " + v);
    fields.insert(fields.end(), {"$GEO_TYPE", " DOMAIN", "$PCS_TYPE", " " + type, "$TIM_TYPE"});
    for (const std::string& t : times)
        fields.push_back(" " + t);
    fields.insert(fields.end(), {"$DAT_TYPE", std::string(" ") + format});
    return Block("#OUTPUT", fields);
}

// The output file of one Tecplot domain output.
std::string TecplotOutput(const std::string& type, const std::vector<std::string>& variables,
                          const std::vector<std::string>& times)
{
    return DomainOutput(type, variables, times) + "#STOP\n";
}

// The vapour (component 1, in nitrogen, component 0) of the TNEQ models.
const std::string kNitrogenAndVapour =
    Block("#COMPONENT_PROPERTIES",
          {"$NAME", " N2", "$MOL_MASS", " 0.028013", "$DIFFUSION", " 1 1.0e-5"}) +
    Block("#COMPONENT_PROPERTIES",
          {"$NAME", " H2O", "$MOL_MASS", " 0.018016", "$DIFFUSION", " 1 1.0e-5"}) +
    "#STOP\n";

// A gas of constant properties with heat capacity c (J/(kg K)).
std::string Gas(double heat_capacity, const std::vector<std::string>& more = {})
{
    std::vector<std::string> fields = {"$FLUID_TYPE",
                                       " GAS",
                                       "$DENSITY",
                                       " 1 0.4",
                                       "$VISCOSITY",
                                       " 1 2.0e-5",
                                       "$SPECIFIC_HEAT_CAPACITY",
                                       " 1 " + Number(heat_capacity),
                                       "$HEAT_CONDUCTIVITY",
                                       " 1 0.03"};
    fields.insert(fields.end(), more.begin(), more.end());
    return Block("#FLUID_PROPERTIES", fields) + "#STOP\n";
}

// A medium of porosity n along a line; no solid-gas heat transfer.
std::string Bed(double porosity)
{
    return Block("#MEDIUM_PROPERTIES",
                 {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0", "$POROSITY",
                  " 1 " + Number(porosity), "$PERMEABILITY_TENSOR", " ISOTROPIC 1.0e-10",
                  "$TORTUOSITY", " 1 1.0"}) +
           "#STOP\n";
}

// A solid of density rho, heat capacity c and conductivity lambda, with
// `extra` fields (its reactive system).
std::string Solid(double density, double capacity, double conductivity,
                  const std::vector<std::string>& extra)
{
    std::vector<std::string> fields = {"$DENSITY",
                                       " 1 " + Number(density),
                                       "$THERMAL",
                                       " EXPANSION",
                                       " 0.0",
                                       " CAPACITY",
                                       " 1 " + Number(capacity),
                                       " CONDUCTIVITY",
                                       " 1 " + Number(conductivity)};
    fields.insert(fields.end(), extra.begin(), extra.end());
    return Block("#SOLID_PROPERTIES", fields) + "#STOP\n";
}

// A TNEQ reactor of one element of 0.01 m: the conditions `held` at both
// ends, `start` everywhere; the material, numerics, time and output files
// are the caller's.
ModelFiles Reactor(const std::vector<std::pair<std::string, double>>& held,
                   const std::vector<std::pair<std::string, double>>& start)
{
    return {{".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + kTNEQ}) + "#STOP\n"},
            {".msh", LineMesh(1, 0.01)},
            {".gli", NamedPoints({{"LEFT", 0.0}, {"RIGHT", 0.01}})},
            {".bc", Conditions("#BOUNDARY_CONDITION", kTNEQ, "POINT LEFT", held) +
                        Conditions("#BOUNDARY_CONDITION", kTNEQ, "POINT RIGHT", held) + "#STOP\n"},
            {".ic", Conditions("#INITIAL_CONDITION", kTNEQ, "DOMAIN", start) + "#STOP\n"},
            {".num", Numerics(kTNEQ) + "#STOP\n"}};
}

// ---- Closed TNEQ reactor ------------------------------------------------------------

// Pure vapour (mass fraction 1) at 1 bar over CaOH2 at 600 K: 180 K below
// the equilibrium temperature, so the solid hydrates, from 1700 kg/m3 on.
constexpr double kReactorTemperature = 600.0;
constexpr double kStartDensity = 1700.0;
constexpr double kPorosity = 0.5;
// The solid's heat capacity is so large that the reaction heat warms it by
// a thousandth of a kelvin: the rate stays that of 600 K.
constexpr double kSolidCapacity = 1.0e9;
constexpr int kReactorSteps = 100;
constexpr double kReactorEnd = 20.0;

// The CaOH2 rate law at 600 K and p_V = 1 bar with its constants, written
// out here: d rho / dt of the solid density rho.
double HydrationRate(double rho)
{
    const double R = 8.31451, T = kReactorTemperature;
    const double low = 1656.0, high = 2200.0;
    const double dH = -112000.0, dS = -143.5;
    double X = (rho - high - 0.1) / (low - high - 0.2);
    X = X < 0.5 ? std::max(X, 1e-4) : std::min(X, 0.9999);
    const double p_eq = std::exp(dH / (R * T) - dS / R);  // 5.6e-3 bar
    const double T_eq = (dH / R) / (std::log(1.0) + dS / R);
    EXPECT_GE(T_eq - T, 50.0);
    const double q = std::pow(-std::log(X), 0.666) * std::pow(1.0 / p_eq - 1.0, 0.83) * 13945.0 *
                     std::exp(-89486.0 / (R * T)) * 3.0 * X;
    return (high - low) * q;
}

// rho(t) by classical Runge-Kutta steps of 1e-3 s from rho(0).
std::vector<double> HydrationDensities(const std::vector<double>& times)
{
    std::vector<double> out;
    double rho = kStartDensity, t = 0.0;
    const double h = 1e-3;
    for (double target : times)
    {
        for (; t < target - h / 2; t += h)
        {
            const double k1 = HydrationRate(rho);
            const double k2 = HydrationRate(rho + h / 2 * k1);
            const double k3 = HydrationRate(rho + h / 2 * k2);
            const double k4 = HydrationRate(rho + h * k3);
            rho += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
        }
        out.push_back(rho);
    }
    return out;
}

TEST(GasSolidModels, ClosedReactorHydratesAlongItsRateLawAndReleasesItsEnthalpy)
{
    // One element; pressure, gas temperature and mass fraction held at both
    // nodes, the solid temperature free.
    const std::vector<std::pair<std::string, double>> gas = {
        {"PRESSURE1", 1e5}, {"TEMPERATURE1", kReactorTemperature}, {"CONCENTRATION1", 1.0}};
    std::vector<std::pair<std::string, double>> start = gas;
    start.emplace_back("TEMPERATURE2", kReactorTemperature);
    ModelFiles files = Reactor(gas, start);
    files.insert(
        {{".mmp", Bed(kPorosity)},
         {".msp", Solid(kStartDensity, kSolidCapacity, 1.0, {"$REACTIVE_SYSTEM", " CaOH2"})},
         {".mfp", Gas(1.0)},
         {".mcp", kNitrogenAndVapour},
         {".tim", TimeSteps(kTNEQ, kReactorSteps, kReactorEnd) + "#STOP\n"},
         {".out",
          TecplotOutput(kTNEQ, {"TEMPERATURE2", "SOLID_DENSITY_N", "REACT_RATE_N"}, {"STEPS 1"})}});
    const ModelRun run("reactor", files);
    ExpectNormalEnd(run.result);
    const auto file = run.File("reactor_domain_TNEQ_line.tec");
    const auto density = ReadTecplotDomain(file, "SOLID_DENSITY_N");
    const auto temperature = ReadTecplotDomain(file, "TEMPERATURE2");
    ASSERT_EQ(density.size(), static_cast<std::size_t>(kReactorSteps + 1));
    ASSERT_EQ(temperature.size(), density.size());

    // The process steps its reaction after the step's solution, and the node
    // values are taken before that: the values output at t_k are those the
    // reaction reached at t_(k-1).
    const double dt = kReactorEnd / kReactorSteps;
    std::vector<double> reached = {0.0};
    for (int k = 1; k <= kReactorSteps; ++k)
        reached.push_back((k - 1) * dt);
    const std::vector<double> exact = HydrationDensities(reached);
    for (std::size_t k = 0; k < density.size(); ++k)
        for (const NodeValue& node : density[k].nodes)
            ASSERT_NEAR(node.value / exact[k], 1.0, 1e-6) << "t = " << density[k].time;
    EXPECT_GT(exact.back() - kStartDensity, 100.0);  // a fifth of the way to CaOH2

    // Energy: the solid's heat (1 - n) c_s rho dT, with the density of each
    // step's mass matrix, against the enthalpy -dH of the vapour taken up.
    double heat = 0.0;
    for (std::size_t k = 1; k < temperature.size(); ++k)
        heat += (1.0 - kPorosity) * kSolidCapacity * density[k].nodes[0].value *
                (temperature[k].nodes[0].value - temperature[k - 1].nodes[0].value);
    const double enthalpy = 112000.0 / 0.018;  // J per kg of vapour
    const double converted = (1.0 - kPorosity) * (density.back().nodes[0].value - kStartDensity);
    // The heat equation of a step takes the rate of the step before: the
    // balance holds to the first-order error of that staggering.
    EXPECT_NEAR(heat / (enthalpy * converted), 1.0, 0.01);
    EXPECT_LT(temperature.back().nodes[0].value - kReactorTemperature, 2e-3);
}

// ---- Closed reactor of a CaOH2 solid dehydrating into its gas --------------------

// Ca(OH)2 at 750 K in nitrogen with a little vapour: the vapour pressure is
// below the equilibrium pressure, so the solid releases water until the gas
// holds the equilibrium pressure of the solid's temperature. Nothing enters
// or leaves (no condition on pressure or mass fraction), and the gas
// temperature is held, so that the reaction's heat stays in the solid (no
// solid-gas heat transfer, and a gas heat capacity of 1 J/(kg K) makes the
// heat the released vapour carries negligible); the solid's small heat
// capacity makes its cooling shift the equilibrium pressure by a sixth.
namespace dehydration
{
constexpr double kTemperature = 750.0;    // K, gas and solid at the start
constexpr double kPressure = 1e5;         // Pa
constexpr double kVapourFraction = 0.01;  // kg/kg
constexpr double kSolidDensity = 2100.0;  // kg/m3: conversion 0.18
constexpr double kBedPorosity = 0.8;
constexpr double kSolidHeatCapacity = 200.0;                // J/(kg K)
constexpr double kNitrogen = 0.028013, kVapour = 0.018016;  // kg/mol
constexpr double kGasConstant = 8.31441;                    // J/(mol K), the ideal gas mixture
// The reaction: molar enthalpy and entropy of the equilibrium, and the heat
// per kg of water bound in the solid.
constexpr double kEnthalpy = -112000.0, kEntropy = -143.5;
constexpr double kKineticsGasConstant = 8.31451;
constexpr double kHeatPerKg = -112000.0 / 0.018;

// The nitrogen and vapour of the TNEQ models with the molar weights of the
// ideal gas mixture (density model 26).
const std::string kMixture =
    Block("#COMPONENT_PROPERTIES", {"$NAME", " N2", "$MOL_MASS", " 0.028013", "$MOLAR_WEIGHT",
                                    " 0.028013", "$DIFFUSION", " 1 1.0e-5"}) +
    Block("#COMPONENT_PROPERTIES", {"$NAME", " H2O", "$MOL_MASS", " 0.018016", "$MOLAR_WEIGHT",
                                    " 0.018016", "$DIFFUSION", " 1 1.0e-5"}) +
    "#STOP\n";

// Partial density (kg/m3) of the vapour of a gas at p, T of vapour mass fraction x.
double VapourDensity(double p, double T, double x)
{
    const double y = x * kNitrogen / ((1.0 - x) * kVapour + x * kNitrogen);
    return p * y * kVapour / (kGasConstant * T);
}

// p_eq (Pa) of CaO/Ca(OH)2 at T.
double EquilibriumPressure(double T)
{
    return 1e5 * std::exp(kEnthalpy / (kKineticsGasConstant * T) - kEntropy / kKineticsGasConstant);
}

// The solid's temperature when its density went from kSolidDensity to rho:
// c_s rho dT = -dH drho.
double SolidTemperature(double rho)
{
    return kTemperature - kHeatPerKg / kSolidHeatCapacity * std::log(rho / kSolidDensity);
}

// Water per m3 of bed: the vapour in the pores and the solid's mass (which
// changes by the water it binds or releases).
double Water(double rho_v, double rho_s)
{
    return kBedPorosity * rho_v + (1.0 - kBedPorosity) * rho_s;
}

// The end state: the solid density at which the vapour that the conserved
// water leaves in the gas has the equilibrium pressure of the solid's
// temperature; by bisection (the vapour pressure rises and the
// equilibrium pressure falls as the solid releases water).
double EquilibriumDensity()
{
    const double water =
        Water(VapourDensity(kPressure, kTemperature, kVapourFraction), kSolidDensity);
    const auto excess = [&](double rho)
    {
        const double rho_v = (water - (1.0 - kBedPorosity) * rho) / kBedPorosity;
        return rho_v * kGasConstant * kTemperature / kVapour -
               EquilibriumPressure(SolidTemperature(rho));
    };
    double low = kSolidDensity - 2.0, high = kSolidDensity;
    EXPECT_GT(excess(low), 0.0);
    EXPECT_LT(excess(high), 0.0);
    for (int i = 0; i < 100; ++i)
    {
        const double mid = 0.5 * (low + high);
        (excess(mid) > 0.0 ? low : high) = mid;
    }
    return 0.5 * (low + high);
}
}  // namespace dehydration

TEST(GasSolidModels, ClosedReactorDehydratesToTheEquilibriumOfItsVapourConservingWater)
{
    using namespace dehydration;
    const std::vector<std::pair<std::string, double>> start = {{"PRESSURE1", kPressure},
                                                               {"TEMPERATURE1", kTemperature},
                                                               {"TEMPERATURE2", kTemperature},
                                                               {"CONCENTRATION1", kVapourFraction}};
    const std::vector<std::pair<std::string, double>> gas_temperature = {
        {"TEMPERATURE1", kTemperature}};
    // Steps growing tenfold as the reaction slows near the equilibrium: the
    // reaction's rate enters the gas one step later, so the first steps
    // must be short against the time the reaction takes to fill the pores.
    const std::string steps =
        Block("#TIME_STEPPING",
              {"$PCS_TYPE", " " + kTNEQ, "$TIME_STEPS", " 200 0.001", " 100 0.01", " 100 0.1",
               " 100 1.0", " 100 10.0", "$TIME_START", " 0.0", "$TIME_END", " 1111.2"}) +
        "#STOP\n";
    const std::vector<std::string> variables = {"PRESSURE1", "TEMPERATURE1", "TEMPERATURE2",
                                                "CONCENTRATION1", "SOLID_DENSITY_N"};
    ModelFiles files = Reactor(gas_temperature, start);
    files.insert(
        {{".mmp", Bed(kBedPorosity)},
         {".msp", Solid(kSolidDensity, kSolidHeatCapacity, 1.0, {"$REACTIVE_SYSTEM", " CaOH2"})},
         {".mfp", Block("#FLUID_PROPERTIES",
                        {"$FLUID_TYPE", " GAS", "$DENSITY", " 26", "$VISCOSITY", " 1 2.0e-5",
                         "$SPECIFIC_HEAT_CAPACITY", " 1 1.0", "$HEAT_CONDUCTIVITY", " 1 0.03"}) +
                      "#STOP\n"},
         {".mcp", kMixture},
         {".tim", steps},
         {".out", DomainOutput(kTNEQ, variables, {"STEPS 1"}) +
                      DomainOutput(kTNEQ, variables, {"STEPS 100"}, "PVD") + "#STOP\n"}});
    const ModelRun run("calciner", files);
    ExpectNormalEnd(run.result);
    const auto file = run.File("calciner_domain_TNEQ_line.tec");
    std::map<std::string, std::vector<ResultZone>> tecplot;
    for (const std::string& v : variables)
        tecplot[v] = ReadTecplotDomain(file, v);
    const std::size_t outputs = tecplot["SOLID_DENSITY_N"].size();
    const auto value = [&](const std::string& v, std::size_t k)
    { return tecplot[v][k].nodes[0].value; };
    ASSERT_EQ(outputs, 601u);

    // The values of the solid output at t_k are those its reaction reached
    // at t_(k-1), and the gas and the solid's heat of step k take the rate
    // of that reaction: they pair with the gas and the solid temperature of
    // t_k. The rate of a step enters the next step times that step's size,
    // so where the step grows tenfold water and heat drift by the rate times
    // the growth: 0.5 % of the water released over the run, hence 1 %.
    const double water =
        Water(VapourDensity(kPressure, kTemperature, kVapourFraction), kSolidDensity);
    const double rho_end = EquilibriumDensity();
    const double released = (1.0 - kBedPorosity) * (kSolidDensity - rho_end);
    EXPECT_GT(released, 0.05);  // 25 times the vapour of the start
    for (std::size_t k = 0; k < outputs; ++k)
    {
        const double rho_s = value("SOLID_DENSITY_N", k);
        const double rho_v = VapourDensity(value("PRESSURE1", k), value("TEMPERATURE1", k),
                                           value("CONCENTRATION1", k));
        EXPECT_NEAR(Water(rho_v, rho_s), water, 1e-2 * released)
            << "t = " << tecplot["PRESSURE1"][k].time;
        EXPECT_NEAR(value("TEMPERATURE2", k), SolidTemperature(rho_s),
                    1e-2 * (kTemperature - SolidTemperature(rho_end)))
            << "t = " << tecplot["PRESSURE1"][k].time;
    }
    // The end: the hand-computed equilibrium, in the Tecplot and VTU output
    // (the drift above and the last 0.2 % of the approach apart).
    const double T_end = SolidTemperature(rho_end);
    EXPECT_GT(kTemperature - T_end, 5.0);
    const auto pvd_file = run.File("calciner_" + kTNEQ + ".pvd");
    for (const auto& [name, exact, tolerance] :
         std::vector<std::tuple<std::string, double, double>>{
             {"SOLID_DENSITY_N", rho_end, 1e-2 * (kSolidDensity - rho_end)},
             {"TEMPERATURE2", T_end, 1e-2 * (kTemperature - T_end)}})
    {
        EXPECT_NEAR(value(name, outputs - 1), exact, tolerance) << name;
        const ResultZone vtu = ReadPvdLastValues(pvd_file, name);
        ASSERT_EQ(vtu.nodes.size(), 2u) << name;
        for (const NodeValue& node : vtu.nodes)
            EXPECT_NEAR(node.value, exact, tolerance) << name;
    }
    const double p_V = VapourDensity(value("PRESSURE1", outputs - 1), kTemperature,
                                     value("CONCENTRATION1", outputs - 1)) *
                       kGasConstant * kTemperature / kVapour;
    EXPECT_NEAR(p_V / EquilibriumPressure(T_end), 1.0, 1e-2);
}

// ---- Heat conduction through an INERT solid ----------------------------------------

// A bed of [0, 0.5] m at 300 K; from t = 0 on 301 K on the solid at x = 0.
// Solid 2000 kg/m3, 1000 J/(kg K), 2 W/(m K), porosity 0.5, no heat transfer
// to the gas: the solid's diffusivity is 1e-6 m2/s and at t = 2500 s its
// temperature is 300 + erfc(x / (2 sqrt(1e-6 t))).
TEST(GasSolidModels, InertSolidKeepsItsDensityWhileConductingHeat)
{
    constexpr double kEnd = 2500.0;
    const std::vector<std::pair<std::string, double>> start = {{"PRESSURE1", 1e5},
                                                               {"TEMPERATURE1", 300.0},
                                                               {"TEMPERATURE2", 300.0},
                                                               {"CONCENTRATION1", 0.5}};
    const ModelRun run(
        "bed",
        {{".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + kTNEQ}) + "#STOP\n"},
         {".msh", LineMesh(40, 0.5)},
         {".gli", NamedPoints({{"LEFT", 0.0}})},
         {".bc",
          Condition("#BOUNDARY_CONDITION", kTNEQ, "TEMPERATURE2", "POINT LEFT", 301.0) + "#STOP\n"},
         {".ic", Conditions("#INITIAL_CONDITION", kTNEQ, "DOMAIN", start) + "#STOP\n"},
         {".mmp", Bed(0.5)},
         {".msp", Solid(2000.0, 1000.0, 2.0, {"$REACTIVE_SYSTEM", " INERT"})},
         {".mfp", Gas(1000.0)},
         {".mcp", kNitrogenAndVapour},
         {".num", Numerics(kTNEQ) + "#STOP\n"},
         {".tim", TimeSteps(kTNEQ, 200, kEnd) + "#STOP\n"},
         {".out",
          TecplotOutput(kTNEQ, {"TEMPERATURE2", "TEMPERATURE1", "SOLID_DENSITY_N", "REACT_RATE_N"},
                        {Number(kEnd)})}});
    ExpectNormalEnd(run.result);
    const auto file = run.File("bed_domain_TNEQ_line.tec");
    const auto solid = ReadTecplotDomain(file, "TEMPERATURE2");
    ASSERT_FALSE(solid.empty());
    EXPECT_EQ(solid.back().time, kEnd);
    ASSERT_EQ(solid.back().nodes.size(), 41u);
    const double error =
        MaxError(solid.back(),
                 [](double x) { return 300.0 + std::erfc(x / (2.0 * std::sqrt(1e-6 * kEnd))); });
    EXPECT_LT(error, 2e-3);
    // The gas keeps its temperature, the solid its density; nothing reacts.
    EXPECT_LT(
        MaxError(ReadTecplotDomain(file, "TEMPERATURE1").back(), [](double) { return 300.0; }),
        1e-6);
    EXPECT_EQ(
        MaxError(ReadTecplotDomain(file, "SOLID_DENSITY_N").back(), [](double) { return 2000.0; }),
        0.0);
    EXPECT_EQ(MaxError(ReadTecplotDomain(file, "REACT_RATE_N").back(), [](double) { return 0.0; }),
              0.0);
}

// ---- Diffusion in a multi-componential gas column -------------------------------------

// A column of [0, 0.5] m of nitrogen at 1 bar and 300 K; from t = 0 on the
// second component, carbon, has mass fraction 1 at x = 0. Porosity 0.4,
// tortuosity 0.5 and the gas's diffusion coefficient 2e-6 m2/s: the
// effective diffusivity is 1e-6 m2/s (the porosity and the constant density
// cancel) and at t = 2500 s the carbon fraction is erfc(x / (2 sqrt(1e-6 t))).
// The pressure is held at both ends, so that no gas flows.
TEST(GasSolidModels, SecondComponentDiffusesIntoTheColumnAlongErfc)
{
    constexpr double kEnd = 2500.0;
    const ModelRun run(
        "column",
        {{".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + kMCF}) + "#STOP\n"},
         {".msh", LineMesh(40, 0.5)},
         {".gli", NamedPoints({{"LEFT", 0.0}, {"RIGHT", 0.5}})},
         {".bc", Condition("#BOUNDARY_CONDITION", kMCF, "PRESSURE1", "POINT LEFT", 1e5) +
                     Condition("#BOUNDARY_CONDITION", kMCF, "PRESSURE1", "POINT RIGHT", 1e5) +
                     Condition("#BOUNDARY_CONDITION", kMCF, "CARBON1", "POINT LEFT", 1.0) +
                     "#STOP\n"},
         {".ic",
          Conditions(
              "#INITIAL_CONDITION", kMCF, "DOMAIN",
              {{"PRESSURE1", 1e5}, {"TEMPERATURE1", 300.0}, {"NITROGEN1", 1.0}, {"CARBON1", 0.0}}) +
              "#STOP\n"},
         {".mmp", Block("#MEDIUM_PROPERTIES",
                        {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0", "$POROSITY",
                         " 1 0.4", "$PERMEABILITY_TENSOR", " ISOTROPIC 1.0e-12", "$TORTUOSITY",
                         " 1 0.5", "$STORAGE", " 1 0.0"}) +
                      "#STOP\n"},
         {".msp", Solid(2000.0, 1000.0, 2.0, {})},
         {".mfp", Gas(1000.0, {"$COMPONENTS", " 2 NITROGEN1 CARBON1", "$DIFFUSION", " 1 2.0e-6"})},
         {".num", Numerics(kMCF) + "#STOP\n"},
         {".tim", TimeSteps(kMCF, 200, kEnd) + "#STOP\n"},
         {".out", TecplotOutput(kMCF, {"CARBON1", "NITROGEN1", "PRESSURE1", "TEMPERATURE1"},
                                {Number(kEnd)})}});
    ExpectNormalEnd(run.result);
    const auto file = run.File("column_domain_MULTI_COMPONENTIAL_FLOW_line.tec");
    const auto carbon = ReadTecplotDomain(file, "CARBON1");
    ASSERT_FALSE(carbon.empty());
    EXPECT_EQ(carbon.back().time, kEnd);
    ASSERT_EQ(carbon.back().nodes.size(), 41u);
    EXPECT_LT(MaxError(carbon.back(),
                       [](double x) { return std::erfc(x / (2.0 * std::sqrt(1e-6 * kEnd))); }),
              2e-3);
    // Each component has its own equation: the nitrogen, the pressure and
    // the temperature stay as they started.
    EXPECT_LT(MaxError(ReadTecplotDomain(file, "NITROGEN1").back(), [](double) { return 1.0; }),
              1e-12);
    EXPECT_LT(MaxError(ReadTecplotDomain(file, "PRESSURE1").back(), [](double) { return 1e5; }),
              1e-6);
    EXPECT_LT(
        MaxError(ReadTecplotDomain(file, "TEMPERATURE1").back(), [](double) { return 300.0; }),
        1e-9);
}
}  // namespace
}  // namespace trx::test
