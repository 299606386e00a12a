// CQVProcess::CO2PhaseTransition: the phase equilibrium of CO2, water and salt
// of a multiphase model restored node by node (process/co2_phase_transition.h).

#include "process/co2_phase_transition.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "base/fatal_error.h"
#include "base/key_wait.h"
#include "base/program_exit.h"
#include "control/numerics.h"
#include "control/time_discretization.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "process/co2_phase_roles.h"
#include "process/process.h"

namespace
{
constexpr const char* kWhere = "CQVProcess::CO2PhaseTransition";
constexpr double kResidualSaturation = 1e-5;
// 1 - 1e-5 - 1e-5 as evaluated in double precision: 0.9999800000000001.
constexpr double kNormalising = 1.0 - kResidualSaturation - kResidualSaturation;
constexpr double kFractionFloor = 1e-10;
constexpr double kVolumeTolerance = 0.001;  // relative

// Molar masses of the transition, kg/mol.
constexpr double kCO2 = 44.009 * 0.001;
constexpr double kNaCl = 58.443 * 0.001;
constexpr double kH2O = 18.0148 * 0.001;

CO2PhaseRoles FindRoles(int mode)
{
    const CO2PhaseRoles r = FindCO2PhaseRoles(kWhere);
    RequireCO2PhaseRole(r.liquid_co2, "the CO2 of the liquid (C(4) or CO2)", kWhere);
    if (mode == 1)
    {
        RequireCO2PhaseRole(r.liquid_water, "the water of the liquid (H2O)", kWhere);
        RequireCO2PhaseRole(r.gas_co2, "the CO2 of the gas (CO2)", kWhere);
    }
    return r;
}

CMediumProperties& Medium(int group)
{
    if (group < 0 || static_cast<std::size_t>(group) >= medium_registry.size() ||
        medium_registry[static_cast<std::size_t>(group)] == nullptr)
        trx::FatalError("Error: ", kWhere, ": no medium for material group ", group, "\n");
    return *medium_registry[static_cast<std::size_t>(group)];
}

// A record at (T, p) whose densities and viscosity are unknown (-1), so
// that nothing the partition leaves uncomputed reaches the node values.
PhaseRecord Record(double T, double p)
{
    PhaseRecord r;
    r.temperature = T;
    r.pressure = p;
    r.density = -1.0;
    r.viscosity = -1.0;
    return r;
}

double PerVolume(double amount, double volume)
{
    return volume > 0.0 ? amount / volume : 0.0;
}
}  // namespace

bool CO2PhaseVolumeKept(double before, double after)
{
    return !(std::fabs(after - before) / before > kVolumeTolerance);
}

void CQVProcess::CO2PhaseTransition(CQVProcess* m, int mode)
{
    if (m->mesh == nullptr)
        return;
    const int pc_slot = m->RequireNodeValueSlot("PRESSURE1", false, kWhere);
    const int pg_slot = m->RequireNodeValueSlot("PRESSURE2", false, kWhere);
    const int s_old = m->RequireNodeValueSlot("SATURATION1", false, kWhere);
    const int s_new = m->RequireNodeValueSlot("SATURATION1", true, kWhere);
    const int rho_l_slot = m->RequireNodeValueSlot("DENSITY1", false, kWhere);
    const int rho_g_slot = m->RequireNodeValueSlot("DENSITY2", false, kWhere);
    const int mu_l_slot = m->RequireNodeValueSlot("VISCOSITY1", false, kWhere);
    const int mu_g_slot = m->RequireNodeValueSlot("VISCOSITY2", false, kWhere);
    const CO2PhaseRoles roles = FindRoles(mode);
    const CO2PhaseTemperature temperature = FindCO2PhaseTemperature(kWhere);
    const double theta = m->numerics ? m->numerics->linear_time_weighting : 1.0;
    // Transport concentrations come from the old level in the first step.
    const bool new_level = !(m->time_record && m->time_record->step_count == 1);
    // Mode 1 writes the old level of the flow variables, mode 0 the new one.
    const int write_offset = mode == 1 ? 0 : 1;
    const int s_write = mode == 1 ? s_old : s_new;

    const CFEMesh& mesh = *m->mesh;
    for (std::size_t n = 0; n < mesh.nodes.size(); ++n)
    {
        const long node = static_cast<long>(n);
        // Pore volume of the node's share of its elements.
        double pore = 0.0;
        int group = -1;
        for (const int e : mesh.nodes[n]->connected_elements)
        {
            const MeshLib::CElem& element = *mesh.elements[static_cast<std::size_t>(e)];
            group = element.patch_index;
            pore += element.volume / element.node_count * Medium(group).Porosity(e, theta);
        }
        if (!(pore > 0.0))
            continue;
        // State and phase volumes.
        const double p = m->NodeValueAt(node, pg_slot + 1) / 1e5;
        const double T = temperature.At(node, true);
        const double S = m->NodeValueAt(node, s_old);
        double k = (S - kResidualSaturation) / kNormalising;
        double g = (1.0 - S - kResidualSaturation) / kNormalising;
        if (k < kFractionFloor)
        {
            k = 0.0;
            g = 1.0;
        }
        else if (g < kFractionFloor)
        {
            g = 0.0;
            k = 1.0;
        }
        const double node_pore = pore;
        pore *= kNormalising;
        const double V_l = pore * k;
        const double V_g = pore * g;
        // Amounts, mol.
        PhaseRecord gas = Record(T, p);
        PhaseRecord liquid = Record(T, p);
        PhaseRecord solid = Record(T, p);
        liquid.co2 = roles.liquid_co2.Read(node, new_level) * V_l;
        liquid.nacl = roles.salt.Read(node, new_level) * V_l;
        gas.h2o = roles.gas_water.Read(node, new_level) * V_g;
        if (mode == 1)
        {
            liquid.h2o = roles.liquid_water.Read(node, true) * V_l;
            gas.co2 = roles.gas_co2.Read(node, true) * V_g;
        }
        else
        {
            liquid.h2o =
                (m->NodeValueAt(node, rho_l_slot) * V_l - liquid.co2 * kCO2 - liquid.nacl * kNaCl) /
                kH2O;
            gas.co2 = (m->NodeValueAt(node, rho_g_slot) * V_g - gas.h2o * kH2O) / kCO2;
        }
        // The partition's units: cm3 (densities and masses are unknown).
        liquid.volume = V_l * 1e6;
        gas.volume = V_g * 1e6;
        m->PhaseEquilibriumBisection(gas, liquid, solid, 1);
        // Back to SI.
        const double V_l_new = liquid.volume / 1e6;
        const double V_g_new = gas.volume / 1e6;
        const double rho_l = liquid.density * 1000.0;
        const double rho_g = gas.density * 1000.0;
        const double p_g = gas.pressure * 1e5;
        // Volume check.
        if (!CO2PhaseVolumeKept(pore, V_g_new + V_l_new))
        {
            std::cout << "The volume is not equal before and after the calculation of CO2 phase "
                         "transition! \n"
                      << "Before: " << pore << " After: " << V_g_new + V_l_new << "\n";
            trx::WaitForKey();
            trx::ExitProgram(1);
        }
        // Densities and viscosities the partition computed.
        if (rho_l >= 0.0)
            m->SetNodeValueAt(node, rho_l_slot, rho_l);
        if (rho_g >= 0.0)
            m->SetNodeValueAt(node, rho_g_slot, rho_g);
        if (liquid.viscosity >= 0.0)
            m->SetNodeValueAt(node, mu_l_slot, liquid.viscosity);
        if (gas.viscosity >= 0.0)
            m->SetNodeValueAt(node, mu_g_slot, gas.viscosity);
        // Saturation and pressures. The saturation is the one whose gas
        // fraction above gives back V_g_new (and V_l_new with it), so that
        // the next call reads the amounts written here; 1 - V_g_new / pore
        // would lose or gain some 1e-5 of each phase's contents per call.
        const double S_new = std::clamp(1.0 - kResidualSaturation - V_g_new / node_pore,
                                        kResidualSaturation, 1.0 - kResidualSaturation);
        m->SetNodeValueAt(node, s_write, S_new);
        m->SetNodeValueAt(node, pc_slot + write_offset, Medium(group).CapillaryPressure(S_new));
        m->SetNodeValueAt(node, pg_slot + write_offset, p_g);
        // Concentrations, mol per m3 of the phase.
        const double c_co2_liquid = PerVolume(liquid.co2, V_l_new);
        roles.liquid_water.Write(node, PerVolume(liquid.h2o, V_l_new));
        roles.liquid_co2.Write(node, c_co2_liquid);
        roles.salt.Write(node, PerVolume(liquid.nacl, V_l_new));
        roles.gas_co2.Write(node, PerVolume(gas.co2, V_g_new));
        roles.gas_water.Write(node, PerVolume(gas.h2o, V_g_new));
        roles.old_liquid_co2.Write(node, c_co2_liquid);
    }
}
