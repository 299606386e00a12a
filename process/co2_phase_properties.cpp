// The CO2-H2O-NaCl phase properties of a multiphase process: the node
// densities and viscosities of the brine and of the gas, and the phase
// partition with its pressure search as members of the process (they need
// nothing of it: materials/eos/co2_phase_partition.h).

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iostream>

#include "base/key_wait.h"
#include "base/program_exit.h"
#include "control/time_discretization.h"
#include "materials/eos/brine_density.h"
#include "materials/eos/co2_phase_partition.h"
#include "materials/eos/dmw_mixture_density.h"
#include "mesh/mesh_registry.h"
#include "process/co2_phase_roles.h"
#include "process/process.h"

namespace
{
constexpr const char* kWhere = "CQVProcess::CalcDensityViscosityCO2H2ONaCl";
constexpr int kDensitySteps = 100;
// The viscosities the phases are given, Pa s.
constexpr double kBrineViscosity = 0.00051;
constexpr double kGasViscosity = 0.000055;

[[noreturn]] void DensityFailed(const char* message)
{
    std::cout << message << "\n";
    trx::WaitForKey();
    trx::ExitProgram(1);
}

// The density ρ, kg/m3, that makes `density_at`(ρ) give it back: bisection
// of the start bracket (at most 100 steps, each halving the bracket on the
// side where the density computed from the midpoint lies) until the two
// differ by less than `tolerance`; the last density computed. A density
// that is not positive ends the run with `failure`.
template <typename DensityAt>
double ConsistentDensity(double low, double high, double tolerance, DensityAt density_at,
                         const char* failure)
{
    double rho = 0.0;
    for (int step = 0; step < kDensitySteps; ++step)
    {
        const double rho_m = 0.5 * (low + high);
        rho = density_at(rho_m);
        if (!(rho > 0.0))
            DensityFailed(failure);
        if (std::fabs(rho - rho_m) < tolerance)
            break;
        if (rho < rho_m)
            high = rho_m;
        else
            low = rho_m;
    }
    return rho;
}

// Brine holding c_co2 and c_nacl mol per m3: its molalities follow from the
// density, whose kilogram holds x kg of water.
double BrineDensity(double T, double p, double c_co2, double c_nacl)
{
    return ConsistentDensity(
        800.0, 1800.0, 0.01,
        [&](double rho_m)
        {
            const double x = 1.0 - c_co2 / rho_m * kPartitionCarbonDioxideMolarMass / 1000.0 -
                             c_nacl / rho_m * kPartitionSodiumChlorideMolarMass / 1000.0;
            return 1000.0 * BrineCO2Density(T, p, c_nacl / rho_m / x, c_co2 / rho_m / x);
        },
        "Density calculation of water was not possible");
}

// Gas of CO2 holding c_h2o mol of water per m3, as a CO2-water mixture of
// the CO2 mass fraction of that water content. (The mass of gas that both
// masses of the fraction scale with cancels, so that a node without pore
// volume has a density too.)
double GasDensity(double T, double p, double c_h2o)
{
    return ConsistentDensity(
        0.1, 1000.0, 0.001,
        [&](double rho_m)
        {
            const double w = c_h2o / rho_m * kPartitionWaterMolarMass / 1000.0;
            const double water = w * kPartitionWaterMolarMass / 1000.0;
            const double co2 = (1.0 - w) * kPartitionCarbonDioxideMolarMass / 1000.0;
            return BinaryMixtureDensity(T, p * 100000.0, co2 / (water + co2), 0, 1);
        },
        "Density calculation of gas was not possible");
}
}  // namespace

void CQVProcess::CalcDensityViscosityCO2H2ONaCl()
{
    const std::clock_t start = std::clock();
    // The first step reads the old level, every later one the new level.
    const bool new_level = !(time_record && time_record->step_count == 1);
    const int offset = new_level ? 1 : 0;
    const int pressure = RequireNodeValueSlot("PRESSURE2", false, kWhere) + offset;
    const int saturation = RequireNodeValueSlot("SATURATION1", false, kWhere) + offset;
    const int liquid_density = RequireNodeValueSlot("DENSITY1", false, kWhere);
    const int liquid_viscosity = RequireNodeValueSlot("VISCOSITY1", false, kWhere);
    const int gas_density = RequireNodeValueSlot("DENSITY2", false, kWhere);
    const int gas_viscosity = RequireNodeValueSlot("VISCOSITY2", false, kWhere);
    const CO2PhaseRoles roles = FindCO2PhaseRoles(kWhere);
    RequireCO2PhaseRole(roles.liquid_co2, "the CO2 of the liquid (C(4) or CO2)", kWhere);
    const CO2PhaseTemperature temperature = FindCO2PhaseTemperature(kWhere);

    const CFEMesh* first = mesh_registry.empty() ? nullptr : mesh_registry.front();
    const std::size_t nodes =
        first ? std::min(first->nodes.size(), node_values[pressure].size()) : 0;
    for (std::size_t n = 0; n < nodes; ++n)
    {
        const long node = static_cast<long>(n);
        const double p = NodeValueAt(node, pressure) / 100000.0;  // bar
        const double T = temperature.At(node, new_level);
        const double S = NodeValueAt(node, saturation);
        if (S > 0.0)
        {
            SetNodeValueAt(node, liquid_density,
                           BrineDensity(T, p, roles.liquid_co2.Read(node, new_level),
                                        roles.salt.Read(node, new_level)));
            SetNodeValueAt(node, liquid_viscosity, kBrineViscosity);
        }
        if (1.0 - S > 0.0)
        {
            SetNodeValueAt(node, gas_density,
                           GasDensity(T, p, roles.gas_water.Read(node, new_level)));
            SetNodeValueAt(node, gas_viscosity, kGasViscosity);
        }
    }
    std::cout << "        Calculating Density and Viscosity "
              << static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC << " seconds."
              << "\n\n";
}

void CQVProcess::PhasePartition(double temperature, double pressure, PhaseRecord& gas,
                                PhaseRecord& liquid, PhaseRecord& solid, int mode)
{
    CO2PhasePartition(temperature, pressure, gas, liquid, solid, mode);
}

void CQVProcess::PhaseEquilibriumBisection(PhaseRecord& gas, PhaseRecord& liquid,
                                           PhaseRecord& solid, int mode)
{
    CO2PhaseEquilibriumBisection(gas, liquid, solid, mode);
}
