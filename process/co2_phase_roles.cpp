/*
 * Resolves, by scanning process_registry, which transport process plays each part in the CO2
 * model, and where node temperatures come from. The results hold a process pointer and its
 * old-level slot, so callers can loop over nodes without further name lookups. A role that is not
 * found stays empty, whereas a missing temperature source ends the run.
 */
#include "process/co2_phase_roles.h"

#include "base/fatal_error.h"
#include "materials/fluid_properties.h"
#include "process/process_lookup.h"

namespace
{
CO2PhaseRole FindRole(const char* name, const char* where)
{
    CO2PhaseRole role;
    for (CQVProcess* p : process_registry)
        if (p->getType() == ProcessType::MASS_TRANSPORT && p->primary_variable_count > 0 &&
            p->primary_variable_names[0] == name)
        {
            role.process = p;
            role.old_slot = p->RequireNodeValueSlot(name, false, where);
        }
    return role;
}
}  // namespace

CO2PhaseRoles FindCO2PhaseRoles(const char* where)
{
    CO2PhaseRoles r;
    r.liquid_water = FindRole("H2O", where);
    r.liquid_co2 = FindRole("C(4)", where);
    r.gas_co2 = FindRole("CO2", where);
    // Without "C(4)" the "CO2" process serves the liquid, and the test below then empties gas_co2,
    // so one process never fills both roles.
    if (!r.liquid_co2)
        r.liquid_co2 = r.gas_co2;
    if (r.gas_co2.process == r.liquid_co2.process)
        r.gas_co2 = CO2PhaseRole{};
    r.salt = FindRole("NaCl", where);
    r.gas_water = FindRole("H2O_gas", where);
    r.old_liquid_co2 = FindRole("oldC(4)", where);
    return r;
}

void RequireCO2PhaseRole(const CO2PhaseRole& role, const char* what, const char* where)
{
    if (!role)
        trx::FatalError("Error: ", where, ": no MASS_TRANSPORT process for ", what, "\n");
}

CO2PhaseTemperature FindCO2PhaseTemperature(const char* where)
{
    CO2PhaseTemperature t;
    // The heat branch returns early, so such a model needs no LIQUID fluid here.
    if (has_heat_process)
    {
        t.heat = PCSFindByTypeName("HEAT_TRANSPORT");
        if (!t.heat)
            trx::FatalError("Error: ", where, ": no HEAT_TRANSPORT process\n");
        t.old_slot = t.heat->RequireNodeValueSlot("TEMPERATURE1", false, where);
        return t;
    }
    const CFluidProperties* liquid = MFPGet("LIQUID");
    if (!liquid)
        trx::FatalError("Error: ", where, ": no fluid LIQUID for the temperature\n");
    t.reference = liquid->T_0;
    return t;
}
