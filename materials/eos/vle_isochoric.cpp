/*
 * Finds the pressure at which changed amounts of CO2 and water fill the volume the two phases had
 * before. VLE_isochoric_phase_volumes computes the old state, replaces the amounts and leaves the
 * old volumes in the records; VLE_isochoric_fixphase adds these up as its target and has
 * VLE_isochoric_set_phases recompute both records at each trial pressure. The two VLEPhase records
 * carry everything between these steps, so their order matters.
 */
#include "materials/eos/vle_isochoric.h"

#include <cmath>
#include <iostream>

#include "base/fatal_error.h"
#include "materials/eos/brine_density.h"
#include "materials/eos/dmw_pure_fluid.h"
#include "materials/eos/isochoric_pressure_search.h"

namespace
{
// Of the total volume: the bisection's 31 midpoints resolve the pressure to
// 2e-9 of the bracket, and the equations of state hold volumes to 1e-10.
constexpr double kVolumeTolerance = 1e-8;
constexpr int kMaxSteps = 31;

// Divides the mass already in the record, so the caller must assign phase.mass first.
void Recomputed(VLEPhase& phase, double T, double p, double density)
{
    phase.temperature = T;
    phase.pressure = p;
    phase.density = density;
    phase.viscosity = -1.0;
    phase.volume = phase.mass / density;
}
}  // namespace

void VLE_isochoric_set_phases(double T, double p, VLEPhase& gas, VLEPhase& liquid)
{
    // Moles become mol per kg of water: 111.02 mol of water is 2 kg, so 1 mol of CO2 gives 0.5
    // mol/kg.
    const double water_kg = liquid.h2o / kVLEWaterMolesPerKilogram;
    const double m_nacl = liquid.nacl / water_kg;
    const double m_co2 = liquid.co2 / water_kg;
    const double rho_l = BrineCO2Density(T, p, m_nacl, m_co2);
    // -1 (outside the brine equation's range) or NaN (no water) would give
    // the pressure search a negative or undefined volume.
    if (!(rho_l > 0.0))
        trx::FatalError("Error in VLE_isochoric_set_phases: no brine density at T = ", T,
                        " K, p = ", p, " bar, NaCl ", m_nacl, " mol/kg, CO2 ", m_co2, " mol/kg\n");
    liquid.mass = kVLEWaterMolarMass * liquid.h2o + kVLECarbonDioxideMolarMass * liquid.co2 +
                  kVLESodiumChlorideMolarMass * liquid.nacl;
    Recomputed(liquid, T, p, rho_l);
    gas.mass = kVLEWaterMolarMass * gas.h2o + kVLECarbonDioxideMolarMass * gas.co2;
    Recomputed(gas, T, p, CO2Density(T, p));
}

void VLE_isochoric_fixphase(double T, double& p, VLEPhase& gas, VLEPhase& liquid)
{
    // Must be read before the search, whose trial evaluations overwrite both volumes.
    const double V0 = liquid.volume + gas.volume;
    const IsochoricSearchResult r = IsochoricPressureSearch(
        p, V0,
        [&](double pressure)
        {
            // Writes through the references, so the records always hold the phases of the pressure
            // tried last.
            VLE_isochoric_set_phases(T, pressure, gas, liquid);
            return liquid.volume + gas.volume;
        },
        kVolumeTolerance * V0, kMaxSteps);
    p = r.pressure;
    if (!r.converged)
        std::cout << "VLE_isochoric_fixphase() max.it.=" << kMaxSteps
                  << " reached, dV=" << std::fabs(r.volume - V0) << " rho=" << gas.density * 1000.0
                  << "\n";
}

void VLE_isochoric_phase_volumes(double T, double& p, double& gas_volume, double& liquid_volume,
                                 double co2_gas_old, double co2_gas_new, double co2_liquid_old,
                                 double co2_liquid_new, double h2o_liquid_old,
                                 double h2o_liquid_new, double& gas_density)
{
    // Amounts not set below keep their default 0: the gas holds no water and the liquid no salt.
    VLEPhase gas;
    VLEPhase liquid;
    gas.co2 = co2_gas_old;
    liquid.co2 = co2_liquid_old;
    liquid.h2o = h2o_liquid_old;
    VLE_isochoric_set_phases(T, p, gas, liquid);
    // Only the amounts change here; the volumes still belong to the old state when
    // VLE_isochoric_fixphase sums them.
    gas.co2 = co2_gas_new;
    liquid.co2 = co2_liquid_new;
    liquid.h2o = h2o_liquid_new;
    VLE_isochoric_fixphase(T, p, gas, liquid);
    gas_volume = gas.volume;
    liquid_volume = liquid.volume;
    gas_density = gas.density;  // CO2Density at the new pressure
}
