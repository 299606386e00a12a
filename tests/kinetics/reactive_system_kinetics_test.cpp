#include "kinetics/reactive_system_kinetics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int kCaOH2 = CReactiveSystemKinetics::kCaOH2;
constexpr int kMn3O4 = CReactiveSystemKinetics::kMn3O4;

// A kinetics object of `system` at solid temperature T (K), pressure p (bar),
// mass fraction x of the reacting gas and solid density rho, rate updated.
CReactiveSystemKinetics At(int system, double T, double p, double x, double rho)
{
    CReactiveSystemKinetics k(T, T, p, x, rho, 0.6, 1.0, system);
    k.UpdateRate();
    return k;
}

TEST(ReactiveSystemKinetics, EquilibriumOfCalciumHydroxide)
{
    // Pure vapour (x = 1) at 1 bar: p_V = 1, T_eq = dH / dS = 112000 / 143.5.
    const CReactiveSystemKinetics k = At(kCaOH2, 800.0, 1.0, 1.0, 1928.0);
    EXPECT_NEAR(k.partial_pressure, 1.0, 1e-15);
    EXPECT_NEAR(k.equilibrium_temperature, 780.49, 0.005);
    EXPECT_NEAR(k.equilibrium_pressure, 1.523, 0.0005);
    // Above the equilibrium temperature the hydrate gives off vapour.
    EXPECT_LT(k.reaction_rate, 0.0);
    EXPECT_DOUBLE_EQ(k.density_rate, (2200.0 - 1656.0) * k.reaction_rate);
}

TEST(ReactiveSystemKinetics, ConversionFromDensity)
{
    struct Case
    {
        double rho;
        double conversion;
        double tolerance;
    };
    // X = (rho - 2200 - 0.1) / (1656 - 2200 - 0.2), kept inside [1e-4, 0.9999].
    const Case cases[] = {{1928.0, 0.5, 1e-12},
                          {2200.0, 1.84e-4, 0.005e-4},
                          {1656.0, 1.0 - 1.84e-4, 0.005e-4},
                          {2300.0, 1e-4, 0.0},
                          {1500.0, 0.9999, 0.0}};
    for (const Case& c : cases)
    {
        const CReactiveSystemKinetics k = At(kCaOH2, 700.0, 1.0, 0.5, c.rho);
        EXPECT_NEAR(k.conversion, c.conversion, c.tolerance) << c.rho;
        EXPECT_DOUBLE_EQ(k.remaining_fraction, 1.0 - k.conversion) << c.rho;
    }
}

TEST(ReactiveSystemKinetics, PartialPressureOfTheReactingGas)
{
    // Vapour in nitrogen at x = 0.5: y = M_N2 / (M_H2O + M_N2) = 0.609.
    EXPECT_NEAR(At(kCaOH2, 700.0, 1.0, 0.5, 1928.0).partial_pressure, 0.609, 0.0005);
    EXPECT_NEAR(At(kCaOH2, 700.0, 2.0, 0.5, 1928.0).partial_pressure, 2.0 * 0.6086, 0.0005);
    // No vapour, or no pressure: the floor of 0.001 bar.
    EXPECT_EQ(At(kCaOH2, 700.0, 1.0, 0.0, 1928.0).partial_pressure, 0.001);
    EXPECT_EQ(At(kMn3O4, 700.0, 0.0, 0.3, 4700.0).partial_pressure, 0.001);
}

TEST(ReactiveSystemKinetics, RatesByDirectionAndAtTheBounds)
{
    struct Case
    {
        const char* what;
        int system;
        double T, p, x, rho;
        int sign;  // of the rate: +1, -1 or 0
    };
    const Case cases[] = {
        // CaOH2: hydration far below T_eq (T_eq - T >= 50), near T_eq, and
        // dehydration above T_eq at both conversion branches.
        {"hydration far below equilibrium", kCaOH2, 600.0, 1.0, 1.0, 1928.0, +1},
        {"hydration near equilibrium", kCaOH2, 760.0, 1.0, 1.0, 1928.0, +1},
        {"dehydration", kCaOH2, 850.0, 1.0, 1.0, 1928.0, -1},
        {"dehydration at small conversion", kCaOH2, 850.0, 1.0, 1.0, 2150.0, -1},
        {"hydrated solid takes up no more", kCaOH2, 600.0, 1.0, 1.0, 2200.0, 0},
        {"dry solid gives off no more", kCaOH2, 850.0, 1.0, 1.0, 1656.0, 0},
        {"fully converted solid gives off no more", kCaOH2, 850.0, 1.0, 1.0, 1500.0, 0},
        // Mn3O4: oxidation below its equilibrium temperature only.
        {"oxidation", kMn3O4, 1000.0, 1.0, 1.0, 4700.0, +1},
        {"above equilibrium", kMn3O4, 1300.0, 1.0, 1.0, 4700.0, 0},
        {"oxidised solid", kMn3O4, 1000.0, 1.0, 1.0, 4860.0, 0},
        {"no oxygen", kMn3O4, 1000.0, 1.0, 0.0, 4700.0, 0},
    };
    for (const Case& c : cases)
    {
        const CReactiveSystemKinetics k = At(c.system, c.T, c.p, c.x, c.rho);
        ASSERT_TRUE(std::isfinite(k.reaction_rate)) << c.what;
        if (c.sign == 0)
            EXPECT_EQ(k.reaction_rate, 0.0) << c.what;
        else
            EXPECT_GT(c.sign * k.reaction_rate, 0.0) << c.what;
        EXPECT_DOUBLE_EQ(k.density_rate, (k.density_high - k.density_low) * k.reaction_rate)
            << c.what;
    }
    // Mn3O4 at p_V = 1 bar: T_eq = dH / dS.
    EXPECT_NEAR(At(kMn3O4, 1000.0, 1.0, 1.0, 4700.0).equilibrium_temperature, 137600.0 / 114.1,
                1e-9);
}

TEST(ReactiveSystemKinetics, SetStateAndTheSystemFunction)
{
    CReactiveSystemKinetics k(576.0, 576.0, 0.0, 0.0, 2000.0, 0.6, 1.0, kCaOH2);
    EXPECT_EQ(k.state.size(), 1u);
    EXPECT_EQ(k.equilibrium_pressure, 1.0);
    EXPECT_EQ(k.density_low, 1656.0);
    k.SetState(600.0, 610.0, 1.0, 1.0, 1928.0, 0.55, 2.5, kCaOH2);
    EXPECT_EQ(k.state[0], 1928.0);
    EXPECT_EQ(k.gas_temperature, 610.0);
    EXPECT_EQ(k.step_size, 2.5);
    EXPECT_EQ(k.solid_volume_fraction, 0.55);

    // The system function takes the density from y and leaves the state.
    const double y = 2000.0;
    double dydt = 0.0;
    k(0.0, &y, &dydt);
    EXPECT_EQ(k.solid_density, 2000.0);
    EXPECT_EQ(k.state[0], 1928.0);
    EXPECT_EQ(dydt, k.density_rate);
    EXPECT_GT(dydt, 0.0);

    // A system without kinetics keeps its rate and has no constants.
    CReactiveSystemKinetics inert(576.0, 576.0, 1.0, 0.5, 2000.0, 0.6, 1.0, 1);
    inert.UpdateRate();
    EXPECT_EQ(inert.density_high, 0.0);
    EXPECT_EQ(inert.reaction_rate, 0.0);
    EXPECT_EQ(inert.density_rate, 0.0);
}
}  // namespace
