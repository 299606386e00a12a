#pragma once
// MicrobeData: one microbe population of "<base>.krc" (a
// "#MICROBE_PROPERTIES" block) for the _drmc_ activity model, used by the
// Monod reactions that name it with "$_drmc_".
//
// Lifecycle: KRRead makes one record per block and keeps it when Read
// accepts its parameters -> MicrobeDataConfig sizes the node values -> the
// rate laws update the energies and activities.

#include <istream>
#include <string>
#include <vector>

class MicrobeData
{
public:
    // Reads one "#MICROBE_PROPERTIES" block up to the line that ends it
    // (left for KRRead). False, at once after the "$_drmc__PARAMETERS" line,
    // when the steepness is -1 or a growth or decay coefficient is 0 (logged).
    bool Read(std::istream& in);
    // -(rate constant x Monod product x Gibbs energy of the reaction) of the
    // microbe's Monod reaction at the node, from the node values of the
    // components (kinetics/microbe_activity.cpp).
    double EnergyTerm(long node) const;
    // The switching function of an energy term, at most 1:
    // 1 / (exp((threshold energy - energy) / (steepness * threshold energy)) + 1).
    double ActivitySwitch(double energy) const;

    std::string name = "Blupp";                 // "$MICROBENAME"
    std::string monod_reaction_name = "Bluxx";  // the Monod reaction that drives it
    std::vector<double> node_energies;          // one per node (configuration)
    std::vector<double> node_activities;        // one per node (configuration)
    // Width factor of the switching function (ActivitySwitch).
    double steepness = -1.0;
    double activity_growth_coefficient = 0.0;
    double activity_decay_coefficient = 0.0;
    double threshold_energy = 0.0;
    double last_step_size = 0.0;  // step of the last activity update
    double decay_rate = 0.0;      // rate of the DECAY-type reactions
    bool parameters_given = false;
    int monod_reaction_number = -1;  // position in kinreact_registry (configuration)
};
