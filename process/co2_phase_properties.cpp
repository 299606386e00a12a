// The CO2 phase partition and its pressure search as members of the process
// (they need nothing of it: materials/eos/co2_phase_partition.h).

#include "materials/eos/co2_phase_partition.h"
#include "process/process.h"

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
