// Whole-program runs of a water flood: water injected at the rate q into a
// horizontal column of 1 m that holds a second phase (a NAPL whose viscosity
// is M times the water's) at the residual water saturation; both phases
// incompressible, no capillary pressure, Corey relative permeabilities
// (exponent 2, residual saturations 0.2 and 0.15); the far end is held at
// pressure 0 and at the column's start saturation. PS_GLOBAL and the
// TWO_PHASE_FLOW pair, at viscosity ratios 1, 2 and 5 on 50, 100 and 200
// elements, against the fractional-flow solution, whose shock is the Welge
// tangent's: the saturations stay in their bounds, the front is within a
// few elements of the shock and nearer on a finer mesh, the L1 error falls
// as the mesh is refined, the water gained is the water injected, and every
// step converges.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "tests/models/model_files.h"
#include "tests/models/model_results.h"

namespace trx::test
{
namespace
{
constexpr double kLength = 1.0;
constexpr double kRate = 1.0e-5;  // m/s
constexpr double kPorosity = 0.2;
constexpr double kPermeability = 1.0e-12;
constexpr double kWaterViscosity = 1.0e-3;
constexpr double kResidualWater = 0.2;
constexpr double kResidualNapl = 0.15;
constexpr double kEndTime = 4000.0;
// The time step: a tenth of the time the injected water takes to fill the
// pore volume of one element.
constexpr double kCourant = 0.1;

// The fractional flow of the water and its solution behind the front.
class FractionalFlow
{
public:
    explicit FractionalFlow(double ratio) : napl_viscosity_(ratio * kWaterViscosity)
    {
        // The Welge tangent from the start state touches f at the shock:
        // f'(S) (S - Swr) - f(S) falls from above 0 to below it there.
        double low = kResidualWater + 1e-9, high = 1.0 - kResidualNapl;
        for (int i = 0; i < 200; ++i)
        {
            const double mid = 0.5 * (low + high);
            (Slope(mid) * (mid - kResidualWater) - Value(mid) > 0.0 ? low : high) = mid;
        }
        shock_ = 0.5 * (low + high);
    }
    double Value(double s) const
    {
        const double w = Effective(s) * Effective(s) / kWaterViscosity;
        const double n = (1.0 - Effective(s)) * (1.0 - Effective(s)) / napl_viscosity_;
        return w / (w + n);
    }
    double Slope(double s) const
    {
        const double e = Effective(s);
        const double c = 1.0 / (1.0 - kResidualWater - kResidualNapl);
        const double w = e * e / kWaterViscosity, dw = 2.0 * e * c / kWaterViscosity;
        const double n = (1.0 - e) * (1.0 - e) / napl_viscosity_;
        const double dn = -2.0 * (1.0 - e) * c / napl_viscosity_;
        return (dw * n - w * dn) / ((w + n) * (w + n));
    }
    double Shock() const { return shock_; }
    double Front(double t) const
    {
        return kRate * t / kPorosity * Value(shock_) / (shock_ - kResidualWater);
    }
    // The water saturation at x and t: behind the front the saturation whose
    // speed f'(S) q / n reaches x (f' falls on [S*, 1 - Snr]), ahead of it
    // the start state.
    double Saturation(double x, double t) const
    {
        if (x >= Front(t))
            return kResidualWater;
        const double slope = x * kPorosity / (kRate * t);
        double low = shock_, high = 1.0 - kResidualNapl;
        for (int i = 0; i < 200; ++i)
        {
            const double mid = 0.5 * (low + high);
            (Slope(mid) > slope ? low : high) = mid;
        }
        return 0.5 * (low + high);
    }

private:
    static double Effective(double s)
    {
        const double e = (s - kResidualWater) / (1.0 - kResidualWater - kResidualNapl);
        return e < 0.0 ? 0.0 : e > 1.0 ? 1.0 : e;
    }
    double napl_viscosity_;
    double shock_ = 0.0;
};

const std::string kPair = "TWO_PHASE_FLOW";
const std::string kGlobal = "PS_GLOBAL";

std::string Fluids(double ratio)
{
    return Block("#FLUID_PROPERTIES", {"$FLUID_TYPE", " LIQUID", "$DENSITY", " 1 1000.0",
                                       "$VISCOSITY", " 1 " + Number(kWaterViscosity)}) +
           Block("#FLUID_PROPERTIES", {"$FLUID_TYPE", " GAS", "$DENSITY", " 1 800.0", "$VISCOSITY",
                                       " 1 " + Number(ratio * kWaterViscosity)}) +
           "#STOP\n";
}

// The column's medium: Corey permeabilities of each phase over the mobile
// range [Swr, 1 - Snr], at least 1e-9; no capillary pressure.
std::string Medium()
{
    const std::string range = Number(kResidualWater) + " " + Number(1.0 - kResidualNapl);
    const std::string napl_range = Number(kResidualNapl) + " " + Number(1.0 - kResidualWater);
    return Block("#MEDIUM_PROPERTIES",
                 {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0", "$POROSITY",
                  " 1 " + Number(kPorosity), "$PERMEABILITY_TENSOR",
                  " ISOTROPIC " + Number(kPermeability), "$CAPILLARY_PRESSURE", " 1 0.0",
                  "$PERMEABILITY_SATURATION", " 3 " + range + " 2.0 1.0 1.0e-9",
                  " 33 " + napl_range + " 2.0 1.0 1.0e-9"}) +
           "#STOP\n";
}

// Picard to `tolerance` (one per unknown), each phase's mobility taken at
// its upstream node and the mass lumped; BiCGSTAB, for PS_GLOBAL with the
// incomplete factorisation of storage model 4, for the pair with the
// diagonal scaling.
std::string Numerics(const std::string& type, const std::string& tolerance)
{
    const std::string solver =
        type == kGlobal ? " 2 1 1.0e-14 2000 1.0 100 4" : " 2 1 1.0e-14 2000 1.0 1 2";
    return Block("#NUMERICS", {"$PCS_TYPE", " " + type, "$LINEAR_SOLVER", solver,
                               "$NON_LINEAR_ITERATIONS",
                               " PICARD LMAX 50 0.0 " + tolerance, "$ELE_UPWINDING", " 1.0 1",
                               "$ELE_MASS_LUMPING", " 1"});
}

ModelFiles Flood(const std::string& type, double ratio, int elements)
{
    const double dt = kCourant * kPorosity * (kLength / elements) / kRate;
    const int steps = static_cast<int>(std::lround(kEndTime / dt));
    const bool pair = type == kPair;
    const std::string process = Block("#PROCESS", {"$PCS_TYPE", " " + type});
    const std::string times = TimeSteps(type, steps, kEndTime);
    const std::string start = Number(1.0 - kResidualWater);
    return {
        {".pcs", process + (pair ? process : "") + "#STOP\n"},
        {".msh", LineMesh(elements, kLength)},
        {".gli", NamedPoints({{"LEFT", 0.0}, {"RIGHT", kLength}})},
        {".ic", Condition("#INITIAL_CONDITION", type, "PRESSURE1", "DOMAIN", 0.0) +
                    Condition("#INITIAL_CONDITION", type, "SATURATION2", "DOMAIN",
                              1.0 - kResidualWater) +
                    "#STOP\n"},
        {".bc", Condition("#BOUNDARY_CONDITION", type, "PRESSURE1", "POINT RIGHT", 0.0) +
                    Condition("#BOUNDARY_CONDITION", type, "SATURATION2", "POINT RIGHT",
                              1.0 - kResidualWater) +
                    "#STOP\n"},
        {".st", Condition("#SOURCE_TERM", type, "PRESSURE1", "POINT LEFT", kRate) + "#STOP\n"},
        {".mmp", Medium()},
        {".mfp", Fluids(ratio)},
        {".num", (pair ? Numerics(type, "1.0e-2") + Numerics(type, "1.0e-6")
                       : Numerics(type, "1.0e-2 1.0e-6")) +
                     "#STOP\n"},
        {".tim", times + (pair ? times : "") + "#STOP\n"},
        {".out", Block("#OUTPUT", {"$NOD_VALUES", " SATURATION1", "$GEO_TYPE", " DOMAIN",
                                   "$TIM_TYPE", " " + Number(kEndTime / 2), " " + Number(kEndTime),
                                   "$DAT_TYPE", " TECPLOT"}) +
                     "#STOP\n"}};
}

struct FloodErrors
{
    double l1 = 0.0;
    double front = 0.0;  // front position less the shock's
};

// The errors of one profile: L1 over the column (the trapezoidal rule on
// the node errors) and the front, where the saturation falls through the
// middle of the shock.
FloodErrors Errors(const FractionalFlow& f, const ResultZone& zone)
{
    FloodErrors e;
    const double t = zone.time;
    const double middle = 0.5 * (f.Shock() + kResidualWater);
    double front = -1.0;
    for (std::size_t i = 1; i < zone.nodes.size(); ++i)
    {
        const NodeValue& a = zone.nodes[i - 1];
        const NodeValue& b = zone.nodes[i];
        e.l1 += 0.5 * (std::fabs(a.value - f.Saturation(a.x, t)) +
                       std::fabs(b.value - f.Saturation(b.x, t))) *
                (b.x - a.x);
        if (a.value >= middle && b.value < middle)
            front = a.x + (a.value - middle) / (a.value - b.value) * (b.x - a.x);
    }
    e.front = front - f.Front(t);
    return e;
}

// The front of the first-order scheme (upstream mobilities, lumped mass)
// lies ahead of the shock by a few elements: the smeared fan behind it holds
// less water than the exact one. Its distance falls with the element size
// (about as dx^0.7), but in elements it is two at the viscosity ratio 1 and
// grows with the ratio, whose shock is lower beside its fan.
struct FloodCase
{
    std::string type;
    double ratio;
    double front_elements;  // the largest front error, in elements
};

class WaterFlood : public testing::TestWithParam<FloodCase>
{
};

TEST_P(WaterFlood, FollowsTheFractionalFlowSolution)
{
    const FloodCase& c = GetParam();
    const FractionalFlow f(c.ratio);
    const std::vector<int> levels = {50, 100, 200};
    std::vector<std::vector<FloodErrors>> errors;  // by level, then output time
    for (int elements : levels)
    {
        SCOPED_TRACE(std::to_string(elements) + " elements");
        const ModelRun run("flood", Flood(c.type, c.ratio, elements));
        ExpectNormalEnd(run.result);
        // Every step converged within its iterations: none kept at the
        // limit, stagnated or out of bounds, and no solve at its limit.
        const std::string& out = run.result.out;
        for (const char* unconverged :
             {"Max number of non-linear iterations reached.", "Non-linear iteration stabilized.",
              "outside [0, 1]", "Maximum iteration number reached"})
            EXPECT_EQ(out.find(unconverged), std::string::npos) << unconverged;
        const auto zones = ReadTecplotDomain(run.File("flood_domain_line.tec"), "SATURATION1");
        ASSERT_EQ(zones.size(), 3u);
        std::vector<FloodErrors> at_times;
        for (std::size_t k = 1; k < zones.size(); ++k)
        {
            const ResultZone& zone = zones[k];
            ASSERT_EQ(zone.nodes.size(), static_cast<std::size_t>(elements + 1));
            for (const NodeValue& node : zone.nodes)
            {
                EXPECT_GE(node.value, kResidualWater - 1e-6) << "x = " << node.x;
                EXPECT_LE(node.value, 1.0 - kResidualNapl + 1e-6) << "x = " << node.x;
            }
            // The water gained is the water injected (the front is far from
            // the outlet).
            const double gained =
                LineIntegral(zone, kPorosity) - kPorosity * kResidualWater * kLength;
            EXPECT_NEAR(gained / (kRate * zone.time), 1.0, 1e-8);
            const FloodErrors e = Errors(f, zone);
            EXPECT_LE(std::fabs(e.front), c.front_elements * kLength / elements)
                << "t = " << zone.time;
            at_times.push_back(e);
        }
        errors.push_back(at_times);
    }
    for (std::size_t k = 0; k < errors.front().size(); ++k)
        for (std::size_t level = 1; level < levels.size(); ++level)
        {
            EXPECT_LT(errors[level][k].l1, errors[level - 1][k].l1);
            EXPECT_LT(std::fabs(errors[level][k].front), std::fabs(errors[level - 1][k].front));
            std::cout << c.type << " M = " << c.ratio << ", " << levels[level] << " elements, t = "
                      << (k + 1) * kEndTime / 2 << ": L1 " << errors[level][k].l1 << " (order "
                      << Order(errors[level - 1][k].l1, errors[level][k].l1) << "), front "
                      << errors[level][k].front << "\n";
        }
}

// The two flood examples (viscosity ratio 2, 100 elements) give what their
// READMEs say: every step converges, the saturations stay in their bounds,
// the water gained is the water injected, the profile is within an L1 error
// of 0.013 and the front within 2.5 elements of the shock.
TEST(TwoPhaseModels, FloodExamplesGiveWhatTheirReadmesSay)
{
    const FractionalFlow f(2.0);
    for (const auto& [name, type] :
         {std::pair<std::string, std::string>{"water_flood_ps_global", kGlobal},
          std::pair<std::string, std::string>{"water_flood_two_phase", kPair}})
    {
        SCOPED_TRACE(name);
        const ModelFiles files = ExampleFiles(name, "flood");
        ASSERT_EQ(files.count(".pcs"), 1u);
        const ModelRun run("flood", files);
        ExpectNormalEnd(run.result);
        EXPECT_EQ(run.result.out.find("Reported during the run"), std::string::npos);
        const auto zones =
            ReadTecplotDomain(run.File("flood_domain_" + type + "_line.tec"), "SATURATION1");
        ASSERT_EQ(zones.size(), 3u);
        const ResultZone& last = zones.back();
        EXPECT_EQ(last.time, 4000.0);
        for (const NodeValue& node : last.nodes)
        {
            EXPECT_GE(node.value, kResidualWater - 1e-6);
            EXPECT_LE(node.value, 1.0 - kResidualNapl + 1e-6);
        }
        const double gained = LineIntegral(last, kPorosity) - kPorosity * kResidualWater * kLength;
        EXPECT_NEAR(gained / (kRate * last.time), 1.0, 1e-8);
        const FloodErrors e = Errors(f, last);
        EXPECT_LE(e.l1, 0.013);
        EXPECT_NEAR(f.Front(4000.0), 0.420, 5e-4);
        EXPECT_GT(e.front, 0.0);
        EXPECT_LE(e.front, 0.025);
    }
}

INSTANTIATE_TEST_SUITE_P(TwoPhaseModels, WaterFlood,
                         testing::Values(FloodCase{kGlobal, 1.0, 2.0}, FloodCase{kGlobal, 2.0, 3.0},
                                         FloodCase{kGlobal, 5.0, 4.0}, FloodCase{kPair, 1.0, 2.0},
                                         FloodCase{kPair, 2.0, 3.0}, FloodCase{kPair, 5.0, 4.0}),
                         [](const testing::TestParamInfo<FloodCase>& info)
                         {
                             return (info.param.type == kPair ? std::string("Pair")
                                                              : std::string("Global")) +
                                    "Ratio" + std::to_string(static_cast<int>(info.param.ratio));
                         });
}  // namespace
}  // namespace trx::test
