// CO2-brine equilibrium at fixed volume: unchanged amounts keep the
// pressure, added or removed gas CO2 moves it within its five-fold bracket
// while the volume stays, a change beyond that bracket ends at the bound with
// the message, and a brine outside its equation's range ends the run.

#include "materials/eos/vle_isochoric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "materials/eos/brine_density.h"
#include "materials/eos/dmw_pure_fluid.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;

constexpr double T = 323.15;

struct State
{
    double gas_co2, liquid_co2, water;  // mol
};

// Gas and liquid volume of a state at pressure p, cm3.
double TotalVolume(const State& s, double p)
{
    const double w = s.water / 55.51;
    const double liquid =
        (18.01528 * s.water + 44.009 * s.liquid_co2) / BrineCO2Density(T, p, 0.0, s.liquid_co2 / w);
    return 44.009 * s.gas_co2 / CO2Density(T, p) + liquid;
}

struct Result
{
    double p, gas_volume, liquid_volume, gas_density;
    trx::test::CallResult call;
};

Result PhaseVolumes(double p, const State& before, const State& after)
{
    Result r{p, 0.0, 0.0, 0.0, {}};
    r.call = Capture(
        [&]
        {
            VLE_isochoric_phase_volumes(T, r.p, r.gas_volume, r.liquid_volume, before.gas_co2,
                                        after.gas_co2, before.liquid_co2, after.liquid_co2,
                                        before.water, after.water, r.gas_density);
        });
    return r;
}

TEST(VLEIsochoric, UnchangedAmountsKeepThePressure)
{
    const State s{10.0, 1.0, 55.51};
    const Result r = PhaseVolumes(100.0, s, s);
    EXPECT_EQ(r.p, 100.0);
    EXPECT_EQ(r.call.out, "");
    EXPECT_NEAR(r.gas_volume + r.liquid_volume, TotalVolume(s, 100.0), 1e-8);
    EXPECT_DOUBLE_EQ(r.gas_density, CO2Density(T, 100.0));
}

TEST(VLEIsochoric, MovedCO2ShiftsThePressureWithinItsBracketAndKeepsTheVolume)
{
    const State before{10.0, 1.0, 55.51};
    const struct
    {
        State after;
        double low, high;  // the bracket of the search, bar
    } cases[] = {
        {{12.0, 1.0, 55.51}, 100.0, 500.0},  // more gas CO2: more pressure
        {{10.0, 1.5, 55.51}, 100.0, 500.0},  // more dissolved CO2: more pressure
        {{8.0, 1.0, 55.51}, 20.0, 100.0},    // less gas CO2: less pressure
    };
    const double V0 = TotalVolume(before, 100.0);
    for (const auto& c : cases)
    {
        const Result r = PhaseVolumes(100.0, before, c.after);
        EXPECT_GT(r.p, c.low);
        EXPECT_LT(r.p, c.high);
        // Kept to 1e-8 of the volume.
        EXPECT_NEAR(r.gas_volume + r.liquid_volume, V0, 1e-8 * V0);
        EXPECT_NEAR(r.gas_volume + r.liquid_volume, TotalVolume(c.after, r.p), 1e-12 * V0);
        EXPECT_DOUBLE_EQ(r.gas_density, CO2Density(T, r.p));
        EXPECT_EQ(r.call.out, "");
    }
}

TEST(VLEIsochoric, ChangeBeyondAFiveFoldPressureEndsAtTheBoundAfter31Steps)
{
    // Twenty times the gas CO2 at 10 bar would need far more than 50 bar.
    const Result r = PhaseVolumes(10.0, {1.0, 0.01, 55.51}, {20.0, 0.01, 55.51});
    EXPECT_GT(r.p, 50.0 * (1.0 - 1e-8));
    EXPECT_LT(r.p, 50.0);
    const std::string prefix = "VLE_isochoric_fixphase() max.it.=31 reached, dV=";
    ASSERT_EQ(r.call.out.compare(0, prefix.size(), prefix), 0) << r.call.out;
    EXPECT_NE(r.call.out.find(" rho="), std::string::npos);
}

TEST(VLEIsochoric, BrineOutsideItsRangeEndsTheRun)
{
    // 600 K is beyond the brine equation (-1): no negative volume enters
    // the pressure search.
    double p = 100.0;
    double Vg = 0.0;
    double Vl = 0.0;
    double rho = 0.0;
    const auto r = Capture(
        [&]
        { VLE_isochoric_phase_volumes(600.0, p, Vg, Vl, 1.0, 1.0, 0.1, 0.1, 55.51, 55.51, rho); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out.rfind("Error in VLE_isochoric_set_phases: no brine density at T = 600 K, p = "
                          "100 bar",
                          0),
              0u)
        << r.out;
}
}  // namespace
