#pragma once
// The transport processes of a CO2-H2O-NaCl multiphase model, found by the
// name of their first primary variable, and the temperature of its nodes:
// what the CO2 phase transition (process/co2_phase_transition.h) and the
// phase densities (CQVProcess::CalcDensityViscosityCO2H2ONaCl) read.
//
// Roles by name: "H2O" water of the liquid, "C(4)" (or, without one, "CO2")
// CO2 of the liquid, "NaCl", "CO2" CO2 of the gas (not when it is the
// liquid's), "H2O_gas", "oldC(4)". Concentrations are mol per m3 of their
// phase.

#include "process/process.h"

// A transport process in one role and the slot of the old level of its
// first primary variable; without a process it reads 0 and writes nothing.
struct CO2PhaseRole
{
    CQVProcess* process = nullptr;
    int old_slot = kNoValueSlot;

    explicit operator bool() const { return process != nullptr; }
    double Read(long node, bool new_level) const
    {
        return process ? process->NodeValueAt(node, old_slot + (new_level ? 1 : 0)) : 0.0;
    }
    // Writes the new level.
    void Write(long node, double value) const
    {
        if (process)
            process->SetNodeValueAt(node, old_slot + 1, value);
    }
};

struct CO2PhaseRoles
{
    CO2PhaseRole liquid_water;
    CO2PhaseRole liquid_co2;
    CO2PhaseRole salt;
    CO2PhaseRole gas_co2;
    CO2PhaseRole gas_water;
    CO2PhaseRole old_liquid_co2;
};

// Each role is the last MASS_TRANSPORT process whose first variable has its
// name; `where` names the caller in the messages.
CO2PhaseRoles FindCO2PhaseRoles(const char* where);
// Ends the run with "Error: <where>: no MASS_TRANSPORT process for <what>"
// when the role has no process.
void RequireCO2PhaseRole(const CO2PhaseRole& role, const char* what, const char* where);

// The temperature of the nodes, K: TEMPERATURE1 of the HEAT_TRANSPORT
// process when the model has one, else T_0 of the fluid "LIQUID"; a model
// with neither ends the run naming it.
struct CO2PhaseTemperature
{
    const CQVProcess* heat = nullptr;
    int old_slot = kNoValueSlot;
    double reference = 0.0;

    double At(long node, bool new_level) const
    {
        return heat ? heat->NodeValueAt(node, old_slot + (new_level ? 1 : 0)) : reference;
    }
};
CO2PhaseTemperature FindCO2PhaseTemperature(const char* where);
