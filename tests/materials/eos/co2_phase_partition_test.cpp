// The CO2 phase partition and its pressure search: a fixed volume of CO2,
// water and salt splits into the phases of the equilibrium (a brine
// saturated with CO2 beside a gas holding its share of water) and conserves
// every substance; the one-phase ends, salt above the solubility's range,
// the dry-gas modes and the uncapped salt, and the search that keeps the
// volume at once or cannot keep it.

#include "materials/eos/co2_phase_partition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "materials/eos/brine_density.h"
#include "materials/eos/co2_solubility.h"
#include "materials/eos/dmw_pure_fluid.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;

constexpr double T = 323.15;
constexpr double kWaterKgPerMol = 18.0148e-3;

struct Phases
{
    VLEPhase gas, liquid, solid;

    Phases(double p, double gas_co2, double gas_h2o, double liquid_co2, double liquid_h2o,
           double nacl)
    {
        for (VLEPhase* r : {&gas, &liquid, &solid})
        {
            r->temperature = T;
            r->pressure = p;
        }
        gas.co2 = gas_co2;
        gas.h2o = gas_h2o;
        liquid.co2 = liquid_co2;
        liquid.h2o = liquid_h2o;
        liquid.nacl = nacl;
    }
    double CO2() const { return gas.co2 + liquid.co2 + solid.co2; }
    double H2O() const { return gas.h2o + liquid.h2o + solid.h2o; }
    double NaCl() const { return gas.nacl + liquid.nacl + solid.nacl; }
    double Volume() const { return gas.volume + liquid.volume; }
};

// Each substance keeps its amount to 1e-12 relative.
void ExpectConserved(const Phases& after, double co2, double h2o, double nacl)
{
    EXPECT_NEAR(after.CO2(), co2, 1e-12 * co2);
    EXPECT_NEAR(after.H2O(), h2o, 1e-12 * h2o);
    EXPECT_NEAR(after.NaCl(), nacl, 1e-12 * nacl);
}

// The split of the equilibrium: a brine saturated with CO2 at its salt
// molality (at most 4.5 in the solubility) and a gas whose water fraction
// is H2OMoleFractionInGas; densities of the brine and of CO2 at p.
void ExpectEquilibrium(const Phases& s, double p)
{
    const double water_kg = s.liquid.h2o * kWaterKgPerMol;
    const double salt = std::fmin(s.liquid.nacl / water_kg, 4.5);
    const double solubility = CO2SolubilityMolality(T, p, salt);
    // The partition closes the water balance to 1e-6 mol of 55.5 mol.
    EXPECT_NEAR(s.liquid.co2 / water_kg, solubility, 5e-8 * solubility);
    const double y = H2OMoleFractionInGas(T, p, 1.0);
    EXPECT_NEAR(s.gas.h2o / (s.gas.h2o + s.gas.co2), y, 1e-12);
    EXPECT_DOUBLE_EQ(s.gas.density, CO2Density(T, p));
    EXPECT_NEAR(s.liquid.density, BrineCO2Density(T, p, salt, s.liquid.co2 / water_kg), 1e-9);
    EXPECT_DOUBLE_EQ(s.gas.volume, (18.0148 * s.gas.h2o + 44.009 * s.gas.co2) / s.gas.density);
    EXPECT_EQ(s.gas.viscosity, -1.0);
    EXPECT_EQ(s.liquid.viscosity, -1.0);
    // The gas pressure comes back from its density.
    EXPECT_NEAR(CO2Density(T, s.gas.pressure), s.gas.density, 1e-4);
}

TEST(CO2PhasePartition, TwoPhaseStateSplitsIntoTheEquilibriumAndConserves)
{
    Phases s(100.0, 20.0, 0.0, 0.5, 55.51, 1.0);
    CO2PhasePartition(T, 100.0, s.gas, s.liquid, s.solid, 1);
    ExpectConserved(s, 20.5, 55.51, 1.0);
    ExpectEquilibrium(s, 100.0);
    EXPECT_EQ(s.solid.nacl, 0.0);
    EXPECT_EQ(s.gas.nacl, 0.0);
}

TEST(CO2PhasePartition, LittleCO2DissolvesCompletely)
{
    Phases s(100.0, 0.05, 0.01, 0.0, 55.51, 1.0);
    CO2PhasePartition(T, 100.0, s.gas, s.liquid, s.solid, 1);
    ExpectConserved(s, 0.05, 55.52, 1.0);
    EXPECT_EQ(s.gas.co2, 0.0);
    EXPECT_EQ(s.gas.h2o, 0.0);
    EXPECT_EQ(s.gas.volume, 0.0);
    EXPECT_EQ(s.gas.density, -1.0);
    EXPECT_EQ(s.liquid.co2, 0.05);
    const double water_kg = 55.52 * kWaterKgPerMol;
    EXPECT_NEAR(s.liquid.density, BrineCO2Density(T, 100.0, 1.0 / water_kg, 0.05 / water_kg),
                1e-12);
}

TEST(CO2PhasePartition, LittleWaterGoesToTheGasAndTheSaltPrecipitates)
{
    // The gas holds y/(1 - y) of its CO2 as water, 0.025 mol for 5 mol at
    // 100 bar: more than the 0.01 mol there are.
    Phases s(100.0, 5.0, 0.0, 0.0, 0.01, 2.0);
    s.liquid.density = 1.1;
    CO2PhasePartition(T, 100.0, s.gas, s.liquid, s.solid, 1);
    ExpectConserved(s, 5.0, 0.01, 2.0);
    EXPECT_EQ(s.gas.co2, 5.0);
    EXPECT_EQ(s.gas.h2o, 0.01);
    EXPECT_EQ(s.liquid.co2, 0.0);
    EXPECT_EQ(s.liquid.volume, 0.0);
    EXPECT_EQ(s.liquid.mass, 0.0);
    EXPECT_EQ(s.liquid.density, 1.1);  // kept
    EXPECT_EQ(s.solid.nacl, 2.0);
    EXPECT_DOUBLE_EQ(s.gas.density, CO2Density(T, 100.0));
}

TEST(CO2PhasePartition, SaltAboveTheSolubilityRangeStaysInTheBrine)
{
    // 6 mol/kg NaCl: the solubility is taken at 4.5 mol/kg, and all 6 mol
    // stay dissolved (the precipitated salt of an earlier partition too).
    Phases s(100.0, 20.0, 0.0, 0.5, 55.51, 3.0);
    s.solid.nacl = 6.0 * 55.51 * kWaterKgPerMol - 3.0;
    CO2PhasePartition(T, 100.0, s.gas, s.liquid, s.solid, 1);
    ExpectConserved(s, 20.5, 55.51, 6.0 * 55.51 * kWaterKgPerMol);
    EXPECT_EQ(s.solid.nacl, 0.0);
    ExpectEquilibrium(s, 100.0);
}

TEST(CO2PhasePartition, OtherModesChangeNothing)
{
    for (const int mode : {0, 5})
    {
        Phases s(100.0, 1.0, 0.0, 0.1, 55.51, 0.0);
        CO2PhasePartition(T, 100.0, s.gas, s.liquid, s.solid, mode);
        EXPECT_EQ(s.gas.co2, 1.0) << mode;
        EXPECT_EQ(s.liquid.co2, 0.1) << mode;
        EXPECT_EQ(s.gas.density, 0.0) << mode;
    }
}

// Modes 3 and 4 keep the gas dry: the brine of all the water dissolves
// CO2 up to its solubility (at the salt molality, capped at 4.5 in mode 3
// only), the gas holds the rest; with little CO2 the gas is empty.
TEST(CO2PhasePartition, DryGasModesDissolveUpToTheSolubility)
{
    const double p = 100.0;
    const double water_kg = 55.51 * kWaterKgPerMol;
    const struct
    {
        int mode;
        double co2, salt_molality, solubility_molality;
    } cases[] = {
        {3, 20.0, 1.0, 1.0}, {4, 20.0, 1.0, 1.0}, {3, 20.0, 5.0, 4.5},
        {4, 20.0, 5.0, 5.0}, {3, 0.05, 1.0, 1.0}, {4, 0.05, 5.0, 5.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", CO2 " << c.co2 << ", salt "
                                        << c.salt_molality);
        const double nacl = c.salt_molality * water_kg;
        Phases s(p, 0.9 * c.co2, 0.2, 0.1 * c.co2, 55.51 - 0.2, nacl);
        CO2PhasePartition(T, p, s.gas, s.liquid, s.solid, c.mode);
        ExpectConserved(s, c.co2, 55.51, nacl);
        const double u = CO2SolubilityMolality(T, p, c.solubility_molality);
        EXPECT_EQ(s.gas.h2o, 0.0);
        EXPECT_EQ(s.liquid.h2o, 55.51);
        EXPECT_EQ(s.liquid.nacl, nacl);
        EXPECT_EQ(s.solid.nacl, 0.0);
        EXPECT_EQ(s.liquid.viscosity, -1.0);
        if (water_kg * u > c.co2)
        {
            EXPECT_EQ(s.gas.co2, 0.0);
            EXPECT_EQ(s.gas.volume, 0.0);
            EXPECT_EQ(s.gas.density, -1.0);
            EXPECT_EQ(s.liquid.co2, c.co2);
            EXPECT_DOUBLE_EQ(s.liquid.density, BrineCO2Density(T, p, c.solubility_molality,
                                                               c.co2 / water_kg));
            continue;
        }
        EXPECT_NEAR(s.liquid.co2, water_kg * u, 1e-12);
        EXPECT_DOUBLE_EQ(s.gas.density, CO2Density(T, p));
        EXPECT_DOUBLE_EQ(s.gas.volume, 44.009 * s.gas.co2 / s.gas.density);
        EXPECT_NEAR(CO2Density(T, s.gas.pressure), s.gas.density, 1e-4);
        EXPECT_DOUBLE_EQ(s.liquid.density, BrineCO2Density(T, p, c.solubility_molality, u));
        EXPECT_DOUBLE_EQ(s.liquid.volume, s.liquid.mass / s.liquid.density);
    }
}

TEST(CO2PhasePartition, DryGasWithoutWaterTakesTheCO2AndTheSaltPrecipitates)
{
    for (const int mode : {3, 4})
    {
        Phases s(100.0, 5.0, 0.0, 0.0, 0.0, 2.0);
        CO2PhasePartition(T, 100.0, s.gas, s.liquid, s.solid, mode);
        ExpectConserved(s, 5.0, 0.0, 2.0);
        EXPECT_EQ(s.gas.co2, 5.0) << mode;
        EXPECT_EQ(s.liquid.volume, 0.0) << mode;
        EXPECT_EQ(s.solid.nacl, 2.0) << mode;
    }
}

// Mode 2 is mode 1 with the salt molality of the solubility uncapped.
TEST(CO2PhasePartition, WetGasModeTwoTakesTheSaltAsItIs)
{
    const double nacl = 5.0 * 55.51 * kWaterKgPerMol;
    Phases capped(100.0, 20.0, 0.0, 0.5, 55.51, nacl);
    Phases uncapped = capped;
    CO2PhasePartition(T, 100.0, capped.gas, capped.liquid, capped.solid, 1);
    CO2PhasePartition(T, 100.0, uncapped.gas, uncapped.liquid, uncapped.solid, 2);
    ExpectConserved(uncapped, 20.5, 55.51, nacl);
    ExpectEquilibrium(capped, 100.0);
    const double water_kg = uncapped.liquid.h2o * kWaterKgPerMol;
    const double salt = uncapped.liquid.nacl / water_kg;
    EXPECT_GT(salt, 4.5);
    const double solubility = CO2SolubilityMolality(T, 100.0, salt);
    EXPECT_NEAR(uncapped.liquid.co2 / water_kg, solubility, 5e-8 * solubility);
    EXPECT_LT(uncapped.liquid.co2, capped.liquid.co2);
}

TEST(CO2PhasePartition, BrineOutsideItsRangeEndsTheRun)
{
    const auto r = Capture(
        []
        {
            Phases s(100.0, 20.0, 0.0, 0.5, 55.51, 1.0);
            CO2PhasePartition(600.0, 100.0, s.gas, s.liquid, s.solid, 1);
        });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out.rfind("Error in CO2PhasePartition: no brine density at T = 600 K", 0), 0u)
        << r.out;
}

// A fixed volume: the volume of the equilibrium at 100 bar, then 3 mol CO2
// more in the gas.
Phases FixedVolumeWithAddedCO2()
{
    Phases s(100.0, 20.0, 0.0, 0.5, 55.51, 1.0);
    CO2PhasePartition(T, 100.0, s.gas, s.liquid, s.solid, 1);
    s.gas.co2 += 3.0;
    s.gas.pressure = 100.0;
    return s;
}

TEST(CO2PhaseEquilibriumBisection, FixedVolumeSplitsIntoTheEquilibriumAtItsPressure)
{
    Phases s = FixedVolumeWithAddedCO2();
    const double V0 = s.Volume();
    const double co2 = s.CO2();
    const double h2o = s.H2O();
    double p = 0.0;
    const auto r = Capture(
        [&]
        {
            CO2PhaseEquilibriumBisection(s.gas, s.liquid, s.solid, 1);
            p = s.liquid.pressure;  // the pressure of the last partition
        });
    EXPECT_EQ(r.out, "");
    EXPECT_GT(p, 100.0);
    EXPECT_LT(p, 500.0);
    EXPECT_NEAR(s.Volume(), V0, 1e-4);
    ExpectConserved(s, co2, h2o, 1.0);
    ExpectEquilibrium(s, p);
}

TEST(CO2PhaseEquilibriumBisection, AVolumeThatIsKeptTakesOnePartition)
{
    // The records of the equilibrium at 100 bar keep their volume there: no
    // other pressure is tried.
    Phases s(100.0, 20.0, 0.0, 0.5, 55.51, 1.0);
    CO2PhasePartition(T, 100.0, s.gas, s.liquid, s.solid, 1);
    s.gas.pressure = 100.0;
    const double V0 = s.Volume();
    const auto r = Capture([&] { CO2PhaseEquilibriumBisection(s.gas, s.liquid, s.solid, 1); });
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(s.liquid.pressure, 100.0);
    EXPECT_NEAR(s.Volume(), V0, 1e-4);
}

TEST(CO2PhaseEquilibriumBisection, VolumeOutOfReachEndsAtTheBoundWithAMessage)
{
    // A tenth of the volume of the equilibrium at 10 bar: far more than five
    // times the pressure would be needed.
    Phases s(10.0, 20.0, 0.0, 0.0, 55.51, 0.0);
    CO2PhasePartition(T, 10.0, s.gas, s.liquid, s.solid, 1);
    s.gas.pressure = 10.0;
    s.gas.volume *= 0.1;
    s.liquid.volume *= 0.1;
    const auto r = Capture([&] { CO2PhaseEquilibriumBisection(s.gas, s.liquid, s.solid, 1); });
    const std::string prefix = "PhaseEquilibriumBisection() max.it.=100 reached, dV=";
    EXPECT_EQ(r.out.compare(0, prefix.size(), prefix), 0) << r.out;
    EXPECT_NEAR(s.liquid.pressure, 50.0, 1e-6);
    ExpectConserved(s, 20.0, 55.51, 0.0);
}
}  // namespace
