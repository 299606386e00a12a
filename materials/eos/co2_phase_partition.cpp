#include "materials/eos/co2_phase_partition.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "base/fatal_error.h"
#include "base/not_built.h"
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

double CappedSaltMolality(double nacl, double water_kg)
{
    return std::min(nacl / water_kg, kPartitionMaxSaltMolality);
}
}  // namespace

void CO2PhasePartition(double T, double p, VLEPhase& gas, VLEPhase& liquid, VLEPhase& solid,
                       int mode)
{
    if (mode >= 2 && mode <= 4)
        trx::NotBuiltYet("the CO2 phase partition of mode " + std::to_string(mode));
    if (mode != 1)
        return;
    const double C = gas.co2 + liquid.co2 + solid.co2;
    const double W = gas.h2o + liquid.h2o + solid.h2o;
    const double N = gas.nacl + liquid.nacl + solid.nacl;
    const double y = H2OMoleFractionInGas(T, p, 1.0);

    // Bisection on the CO2 of the gas.
    double low = 0.0;
    double high = C;
    double B = 0.0;
    double A = 0.0;  // water in the gas
    double v = 0.0;  // salt molality of the liquid (capped)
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
        v = CappedSaltMolality(N, water_kg);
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

    SetState(gas, T, p);
    gas.nacl = 0.0;
    solid.co2 = 0.0;
    solid.h2o = 0.0;
    if (B == 0.0 && W > 0.0)
    {
        // All CO2 dissolves.
        Empty(gas);
        gas.density = -1.0;
        gas.viscosity = -1.0;
        const double water_kg = W * kPartitionWaterMolarMass / 1000.0;
        SetAmounts(liquid, C, W, N);
        solid.nacl = 0.0;
        SetState(liquid, T, p);
        SetLiquidDensity(liquid, T, p, CappedSaltMolality(N, water_kg), C / water_kg);
    }
    else if (B == 0.0 || B == C)
    {
        // All CO2 and water in the gas (or nothing at all); the salt
        // precipitates.
        SetAmounts(gas, C, W, 0.0);
        SetDensity(gas, CO2Density(T, p));
        Empty(liquid);
        solid.nacl = N;
    }
    else
    {
        SetAmounts(gas, B, A, 0.0);
        SetDensity(gas, CO2Density(T, p));
        gas.pressure = CO2PressureFromDensity(T, gas.density);
        SetAmounts(liquid, C - B, W - A, N);
        solid.nacl = 0.0;
        SetState(liquid, T, p);
        SetLiquidDensity(liquid, T, p, v, u);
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
