#pragma once
// The reaction interface: the link between the transport processes and the
// chemistry (porosity, volumes and pressure from reactions), read from
// "<base>.rei".
//
// Lifecycle: REIRead fills reactint_registry during model input ->
// REACTINT::Initialize and ReactionPostProcessing(1) at set-up ->
// ReactionPreProcessing and ReactionPostProcessing(0) around the chemistry
// of every step. Every caller uses the first record.
//
// Built so far: the node questions the chemistry asks (temperature,
// pressure, the CO2 solubility, the linear liquid density) and the members
// the kinetic reactions read. The rest is not built yet: without "<base>.rei" the registry stays
// empty and nothing runs; a model that has the file ends at REIRead with a
// message naming it (exit code 1).

#include <string>
#include <vector>

class REACTINT
{
public:
    // Internal type code of the flow process (1 groundwater or liquid flow,
    // 12 two-phase, 14 and 22 Richards, 1212 multiphase, 1313 PS_GLOBAL);
    // the set-up sets it. GetPressure turns 1 into 0 for good once it meets
    // a LIQUID_FLOW process.
    int flow_code = 0;
    // "$MOL_PER": concentrations per volume of water (VOLUME) rather than
    // per weight (WEIGHT).
    bool mol_per_volume = false;
    // "$TEMPERATURE" and "$PRESSURE" CONSTANT: the chemistry uses these
    // values (K, bar) instead of the heat and flow processes.
    bool constant_temperature = true;
    bool constant_pressure = true;
    double temperature = 298.15;
    double pressure = 1.0;
    // "$WATER_SATURATION_LIMIT": nodes whose water saturation falls below
    // the limit are dried out (dried_out_nodes, set by the pre-processing).
    bool saturation_limit_given = false;
    double water_saturation_limit = 0.0;
    // "$SODIUM_SPECIES_NAME": the sodium component of the CO2 solubility.
    std::string sodium_species_name = "NULL";
    // "$HEATPUMP_2DH_TO_2DV": heat-pump temperatures are mapped between the
    // two heat meshes.
    bool heatpump_2dh_to_2dv = false;
    // One per mesh node (set-up): the current and the initial porosity, the
    // moles of water per cubic metre of solution (with mol_per_volume), the
    // dried-out flag.
    std::vector<double> node_porosity;
    std::vector<double> node_initial_porosity;
    std::vector<double> water_concentration;
    std::vector<bool> dried_out_nodes;

    void Initialize();
    void ReactionPreProcessing();
    // `at_setup`: 1 at set-up, 0 after a step.
    void ReactionPostProcessing(int at_setup);
    // `after_solve`: 0 before the heat solve, 1 after it.
    void MapHeatpump2DHTo2DV(int after_solve);

    // The node's temperature for the chemistry (K): the constant, or the
    // current level of TEMPERATURE1 of the first HEAT_TRANSPORT process
    // (the constant without one).
    double GetTemperature(long node) const;
    // The pressure of the liquid at the node in bar, by flow_code (the
    // constant with constant_pressure). A value not above 0 or above 1000
    // bar is warned about and replaced by 1. A model without the flow
    // process, its variable or a LIQUID fluid that the code needs ends the
    // run (exit code 1).
    double GetPressure(long node);
    // The CO2 solubility of the node in concentration units: the molality of
    // CO2 in the brine at the node's temperature, pressure and sodium
    // molality (the new level of the component named sodium_species_name, 0
    // without one), brought back by the water concentration with
    // mol_per_volume. Per volume a node without a water concentration above
    // 0 ends the run (exit code 1).
    double GetCO2Solubility(long node);
    // Whether the node is dried out ($WATER_SATURATION_LIMIT given and the
    // node's flag set).
    bool IsDriedOut(long node) const;
};

extern std::vector<REACTINT*> reactint_registry;

// Reads "<base>.rei": false, silently, when the file cannot be opened.
bool REIRead(const std::string& base_name);

// The liquid density of the linear model at temperature T (K), kg/m3:
// 998.203 (1 - (T - 293) 2.5e-4), a negative T taken as 0.
double LiquidDensityLinear(double T);
