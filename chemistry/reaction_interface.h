#pragma once
// The reaction interface: the link between the transport processes and the
// chemistry (porosity, volumes and pressure from reactions), read from
// "<base>.rei".
//
// Lifecycle: REIRead fills reactint_registry during model input ->
// REACTINT::Initialize and ReactionPostProcessing(1) at set-up ->
// ReactionPreProcessing and ReactionPostProcessing(0) around the chemistry
// of every step. Every user takes the first record of the registry.
//
// The reading and the set-up are not built yet: without "<base>.rei" the
// registry stays empty and nothing runs; a model that has the file ends at
// REIRead with a message naming it (exit code 1). The per-node questions the
// chemistry and the kinetics ask (pressure, temperature, saturation, CO2
// solubility) are answered from the members below, which the set-up fills.

#include <string>
#include <vector>

class REACTINT
{
public:
    // Internal type code of the flow process (1 groundwater or liquid flow,
    // 12 two-phase, 14 and 22 Richards, 1212 multiphase, 1313 PS_GLOBAL).
    int flow_code = 0;
    // "$MOL_PER": amounts per volume of water (VOLUME) rather than per weight.
    bool moles_per_volume = false;
    // The chemistry's temperature (K) and pressure (bar) are the constants
    // below rather than the heat and flow processes' values.
    bool constant_temperature = true;
    bool constant_pressure = true;
    double temperature = 298.15;
    double pressure = 1.0;
    // "$WATER_SATURATION_LIMIT": nodes below the limit dry out.
    bool saturation_limit_given = false;
    double water_saturation_limit = 0.0;
    // Name of the sodium component of the CO2 solubility ("NULL": none).
    std::string sodium_species_name = "NULL";
    // "$HEATPUMP_2DH_TO_2DV": heat-pump temperatures are mapped between the
    // two heat meshes.
    bool heatpump_2dh_to_2dv = false;
    // One per mesh node: the current and the initial porosity, the moles of
    // water per cubic metre of solution (with moles_per_volume) and whether
    // the node has dried out.
    std::vector<double> node_porosity;
    std::vector<double> node_initial_porosity;
    std::vector<double> water_concentration;
    std::vector<bool> dried_out_nodes;
    // By component number: the node-value slot of the component's
    // concentration in its transport process.
    std::vector<int> component_value_slots;

    void Initialize();
    void ReactionPreProcessing();
    // `at_setup`: 1 at set-up, 0 after a step.
    void ReactionPostProcessing(int at_setup);
    // `after_solve`: 0 before the heat solve, 1 after it.
    void MapHeatpump2DHTo2DV(int after_solve);

    // Pressure of the liquid at the node in bar: `pressure` when constant
    // (or without a flow process), else the flow process's value by
    // flow_code. A code-1 model whose flow process is LIQUID_FLOW switches
    // flow_code to 0 for good. A value not in (0, 1000] bar is reported and
    // replaced by 1 bar. A flow process without the variable ends the run.
    double GetPressure(long node);
    // Temperature at the node (K): `temperature` when constant or without a
    // HEAT_TRANSPORT process, else the heat process's TEMPERATURE1.
    double GetTemperature(long node) const;
    // Water saturation at the node: the flow process's SATURATION1 for the
    // flow codes 12, 22, 1212 and 1313, else 1.
    double GetSaturation(long node) const;
    // CO2 solubility of the node's brine in the concentration units of the
    // model (needs water_concentration).
    double GetCO2Solubility(long node);
};

extern std::vector<REACTINT*> reactint_registry;

// Reads "<base>.rei": false, silently, when the file cannot be opened.
bool REIRead(const std::string& base_name);

// Linear liquid density (kg/m3) at temperature T (K):
// (1 - (T - 293) 2.5e-4) 998.203, a negative T taken as 0.
double LiquidDensityLinear(double T);
