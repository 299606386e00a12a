#include "materials/eos/co2_phase_partition.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "base/fatal_error.h"
#include "materials/eos/brine_density.h"
#include "materials/eos/co2_solubility.h"
#include "materials/eos/dmw_pure_fluid.h"
#include "materials/eos/isochoric_pressure_search.h"

namespace
{
constexpr int kPartitionSteps = 100;
constexpr double kAmountTolerance = 1e-6;  // mol
// Moles of water in one kilogram, at the partition's molar mass.
constexpr double kWaterMolesPerKilogram = 55.50991407065302;

constexpr int kSearchSteps = 100;
constexpr double kVolumeTolerance = 1e-4;  // cm3

void SetState(VLEPhase& phase, double T, double p)
{
    phase.temperature = T;
    phase.pressure = p;
}

void SetAmounts(VLEPhase& phase, double co2, double h2o, double nacl)
{
    phase.co2 = co2;
    phase.h2o = h2o;
    phase.nacl = nacl;
}

void Empty(VLEPhase& phase)
{
    SetAmounts(phase, 0.0, 0.0, 0.0);
    phase.mass = 0.0;
    phase.volume = 0.0;
}

double Mass(const VLEPhase& phase)
{
    return kPartitionWaterMolarMass * phase.h2o + kPartitionCarbonDioxideMolarMass * phase.co2 +
           kPartitionSodiumChlorideMolarMass * phase.nacl;
}

void SetDensity(VLEPhase& phase, double density)
{
    phase.density = density;
    phase.viscosity = -1.0;
    phase.mass = Mass(phase);
    phase.volume = phase.mass / density;
}

void SetLiquidDensity(VLEPhase& liquid, double T, double p, double m_nacl, double m_co2)
{
    const double rho = BrineCO2Density(T, p, m_nacl, m_co2);
    if (!(rho > 0.0))
        trx::FatalError("Error in CO2PhasePartition: no brine density at T = ", T, " K, p = ", p,
                        " bar, NaCl ", m_nacl, " mol/kg, CO2 ", m_co2, " mol/kg\n");
    SetDensity(liquid, rho);
}

// The salt molality of `water_kg` of water holding `nacl`, at most 4.5 when
// `capped`.
double SaltMolality(double nacl, double water_kg, bool capped)
{
    const double m = nacl / water_kg;
    return capped ? std::min(m, kPartitionMaxSaltMolality) : m;
}

// Where the CO2 goes.
enum class Split
{
    kAllDissolved,  // the gas is empty
    kAllInGas,      // the liquid is empty, the salt precipitates
    kTwoPhases
};

// The outcome of a mode: the gas's CO2 and water (kTwoPhases), and the salt
// and CO2 molalities of the liquid's density (kAllDissolved, kTwoPhases).
struct SplitOf
{
    Split split;
    double gas_co2;
    double gas_h2o;
    double salt;
    double co2_molality;
};

// Modes 1 and 2: the gas carries water (the mole fraction y of
// H2OMoleFractionInGas); the CO2 of the gas is bisected.
SplitOf SplitWithWetGas(double T, double p, double C, double W, double N, bool capped)
{
    const double y = H2OMoleFractionInGas(T, p, 1.0);
    double low = 0.0;
    double high = C;
    double B = 0.0;
    double A = 0.0;  // water in the gas
    double v = 0.0;  // salt molality of the liquid
    double u = 0.0;  // CO2 molality of the liquid
    for (int step = 0; step < kPartitionSteps; ++step)
    {
        B = 0.5 * (low + high);
        A = y * B / (1.0 - y);
        if (!(W - A > 0.0))
        {
            // The gas takes all the water, no brine is left (its salt
            // molality would be undefined): more CO2 goes to the gas.
            if (C - B < kAmountTolerance)
            {
                B = C;
                break;
            }
            low = B;
            continue;
        }
        const double water_kg = (W - A) * kPartitionWaterMolarMass / 1000.0;
        v = SaltMolality(N, water_kg, capped);
        u = CO2SolubilityMolality(T, p, v);
        const double x = u / (u + kWaterMolesPerKilogram);
        const double W_implied = (1.0 - x) * (C - B) / x + A;
        if (std::fabs(W_implied - W) < kAmountTolerance)
            break;
        if (B < kAmountTolerance)
        {
            B = 0.0;
            break;
        }
        if (C - B < kAmountTolerance)
        {
            B = C;
            break;
        }
        if (W_implied > W)
            low = B;
        else
            high = B;
    }
    if (B == 0.0 && W > 0.0)
    {
        const double water_kg = W * kPartitionWaterMolarMass / 1000.0;
        return {Split::kAllDissolved, 0.0, 0.0, SaltMolality(N, water_kg, capped), C / water_kg};
    }
    if (B == 0.0 || B == C)
        return {Split::kAllInGas, C, W, 0.0, 0.0};
    return {Split::kTwoPhases, B, A, v, u};
}

// Modes 3 and 4: the gas is dry; the brine takes CO2 up to its solubility
// at its salt molality.
SplitOf SplitWithDryGas(double T, double p, double C, double W, double N, bool capped)
{
    if (!(W > 0.0))
        return {Split::kAllInGas, C, W, 0.0, 0.0};
    const double r = W * kPartitionWaterMolarMass / 1000.0;  // kg of water
    const double t = SaltMolality(N, r, capped);
    const double u = CO2SolubilityMolality(T, p, t);
    if (r * u > C)
        return {Split::kAllDissolved, 0.0, 0.0, t, C / r};
    return {Split::kTwoPhases, C - r * u, 0.0, t, u};
}
}  // namespace

void CO2PhasePartition(double T, double p, VLEPhase& gas, VLEPhase& liquid, VLEPhase& solid,
                       int mode)
{
    if (mode < 1 || mode > 4)
        return;
    const double C = gas.co2 + liquid.co2 + solid.co2;
    const double W = gas.h2o + liquid.h2o + solid.h2o;
    const double N = gas.nacl + liquid.nacl + solid.nacl;
    const bool capped = mode == 1 || mode == 3;
    const SplitOf s =
        mode <= 2 ? SplitWithWetGas(T, p, C, W, N, capped) : SplitWithDryGas(T, p, C, W, N, capped);

    SetState(gas, T, p);
    gas.nacl = 0.0;
    solid.co2 = 0.0;
    solid.h2o = 0.0;
    switch (s.split)
    {
        case Split::kAllDissolved:
            Empty(gas);
            gas.density = -1.0;
            gas.viscosity = -1.0;
            SetAmounts(liquid, C, W, N);
            solid.nacl = 0.0;
            SetState(liquid, T, p);
            SetLiquidDensity(liquid, T, p, s.salt, s.co2_molality);
            break;
        case Split::kAllInGas:
            SetAmounts(gas, C, W, 0.0);
            SetDensity(gas, CO2Density(T, p));
            Empty(liquid);
            solid.nacl = N;
            break;
        case Split::kTwoPhases:
            SetAmounts(gas, s.gas_co2, s.gas_h2o, 0.0);
            SetDensity(gas, CO2Density(T, p));
            gas.pressure = CO2PressureFromDensity(T, gas.density);
            SetAmounts(liquid, C - s.gas_co2, W - s.gas_h2o, N);
            solid.nacl = 0.0;
            SetState(liquid, T, p);
            SetLiquidDensity(liquid, T, p, s.salt, s.co2_molality);
            break;
    }
}

void CO2PhaseEquilibriumBisection(VLEPhase& gas, VLEPhase& liquid, VLEPhase& solid, int mode)
{
    const double V0 = liquid.volume + gas.volume;
    const double T = gas.temperature;
    const IsochoricSearchResult r = IsochoricPressureSearch(
        gas.pressure, V0,
        [&](double p)
        {
            CO2PhasePartition(T, p, gas, liquid, solid, mode);
            return liquid.volume + gas.volume;
        },
        kVolumeTolerance, kSearchSteps);
    if (!r.converged)
        std::cout << "PhaseEquilibriumBisection() max.it.=" << kSearchSteps
                  << " reached, dV=" << std::fabs(r.volume - V0) << "\n";
}
