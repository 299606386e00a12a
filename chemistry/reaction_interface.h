#pragma once
// The reaction interface (REACTINT): the settings and the per-node state
// that link the transport processes to the chemistry, read from the
// optional "<base>.rei".
//
// Lifecycle: REIRead fills reactint_registry during model input (one record
// per "#REACTION_INTERFACE" block, or one of defaults) -> the set-up runs
// REACTINT::Initialize, and after the first equilibrium
// ReactionPostProcessing(true) -> every mass-transport step runs
// ReactionPreProcessing before the reactions -> every accepted step runs
// ReactionPostProcessing(false) -> PCSDestroyAll deletes the records
// (REIDelete). Every caller uses the first record; the driver calls nothing
// when the registry is empty.
//
// Units: with mol_per_volume the concentrations (the node values of the
// MASS_TRANSPORT processes) are moles per cubic metre of pore water,
// otherwise moles per kilogram of water; water has 55.50843506 moles per
// kilogram; pressures for the chemistry are in bar, temperatures in kelvin.
// Slot 1 of a process is the new time level of its first primary variable,
// slot 0 the old one.

#include <istream>
#include <string>
#include <vector>

class CQVProcess;

// Moles of water per kilogram.
inline constexpr double kWaterMolesPerKg = 55.50843506;

// The operator codes of the renaming expressions; any other code is a
// factor of its operand.
namespace rename_code
{
inline constexpr double kTimes = 999999.0;     // "*": sum = v * sum
inline constexpr double kDivide = -999999.0;   // "/": sum = sum / v
inline constexpr double kExp = -999998.0;      // "exp": sum += exp(v)
inline constexpr double kLog = -999997.0;      // "log": sum += ln(v)
inline constexpr double kLog10 = -999996.0;    // "log10": sum += log10(v)
inline constexpr double kPow = -999995.0;      // "pow<e>": sum += v^e
inline constexpr double kDelta = -999990.0;    // "delta": sum += v - old v
}  // namespace rename_code

// One line of $VLE or $P_VLE: a vapour and an aqueous process by name. The
// reader sets the names, the set-up the process numbers; the other fields
// are the working values of the ChemApp node loop.
struct VLEPair
{
    int aq_index = -1;  // process number of aq_name (-1: not resolved)
    int vp_index = -1;  // process number of vp_name
    double aq_amount = 0.0;
    double vp_amount = 0.0;
    std::string aq_name;  // second word of the line
    std::string vp_name;  // first word of the line
    int chem_index = -1;
    double transfer_amount = 0.0;
    double extra_amount = 0.0;
};

// The six tables of one renaming list (INIT, PRE or POST), as references to
// the members of a REACTINT. Entry k of the first five belongs to the k-th
// expression line; operands, operand process numbers and operator codes of
// one line run in parallel; the exponents hold one entry per "pow" term of
// the whole list, in input order.
struct RenameList
{
    const char* keyword;  // "$PCS_RENAME_INIT", ...
    bool& given;
    std::vector<std::string>& targets;
    std::vector<int>& target_pcs;
    std::vector<std::vector<std::string>>& operands;
    std::vector<std::vector<int>>& operand_pcs;
    std::vector<std::vector<double>>& operators;
    std::vector<double>& exponents;
};

class REACTINT
{
public:
    REACTINT() = default;
    REACTINT(const REACTINT&) = delete;
    REACTINT& operator=(const REACTINT&) = delete;

    // ---- Input (chemistry/reaction_interface_reader.cpp) ------------------
    // Reads the keywords of one block from the line after its
    // "#REACTION_INTERFACE"; the stream is left before the line that ended
    // the block ("#..."). Values must follow their keywords (exit code 1
    // otherwise, naming file, line and keyword); unknown words of the table
    // are warned about and leave their member unchanged. Returns true.
    bool Read(std::istream& in);

    // ---- Per-step services -------------------------------------------------
    // Before the reactions of a mass-transport step: the water concentration
    // (mol_per_volume), the dried-out flags (saturation limit above 0) and
    // the PRE renaming expressions.
    void ReactionPreProcessing();
    // With `copy_only` (end of the set-up): the component time levels, new
    // to old, and nothing else. Otherwise (after an accepted step), each
    // when set: porosity and permeability update, mineral-moles file,
    // process-value dumps, POST renaming expressions.
    void ReactionPostProcessing(bool copy_only);
    // Every component's transport process copies its primary variables
    // between the time levels: 1 new to old, 0 old to new.
    void CopyComponentTimeLevels(int direction);
    // water_concentration of every node of the first mesh: the liquid
    // density times kWaterMolesPerKg (constant), or the moles of water of
    // the brine of the node's composition (variable); written also into
    // slot 1 of the water component's process.
    void DetectWaterAndCO2Species();
    // From time step 2 on: a node is dried out when its water saturation
    // lies below water_saturation_limit.
    void UpdateDriedOutNodes();
    // Evaluates the renaming expressions of `list` at the node_count nodes:
    // the sum of the terms, in order, goes into slot 1 of the target
    // process. A "/" by 0 or the logarithm of a value not above 0 is left
    // out of the sum, with one warning per expression and evaluation.
    void EvaluateRenaming(const RenameList& list);
    RenameList InitRenaming();
    RenameList PreRenaming();
    RenameList PostRenaming();

    // ---- Node questions of the chemistry -----------------------------------
    // Conversion factors at the node, with n its porosity, S its water
    // saturation and cw its water concentration: to molality, liquid
    // 55.50843506 / cw and solid (1 - n) 55.50843506 / (S n cw); otherwise
    // liquid S n (n when S n is 0) and solid 1 - n. A node without water
    // (a divisor not above 0) gets the factor 1, with one warning per run.
    void GetConversionFactors(long node, double& liquid, double& solid, bool to_molality);
    // The pressure of the liquid at the node in bar, by flow_code (the
    // constant with constant_pressure). A value not above 0 or above 1000
    // bar is warned about and replaced by 1. A model without the flow
    // process, its variable or a LIQUID fluid that the code needs ends the
    // run (exit code 1). The only state it changes: flow_code 1 becomes 0
    // for good once it meets a LIQUID_FLOW process.
    double GetPressure(long node);
    // The node's temperature for the chemistry (K): the constant, or the
    // current level of TEMPERATURE1 of the first HEAT_TRANSPORT process
    // (the constant without one).
    double GetTemperature(long node) const;
    // The water saturation: the current level of SATURATION1 of the flow
    // process for flow_code 12, 22, 1212 and 1313; 1 otherwise.
    double GetSaturation(long node) const;
    // The CO2 solubility of the node in concentration units: the molality of
    // CO2 in the brine at the node's temperature, pressure and sodium
    // molality (the new level of the component named sodium_species_name, 0
    // without one), brought back by the water concentration with
    // mol_per_volume. Per volume a node without a water concentration above
    // 0 ends the run (exit code 1).
    double GetCO2Solubility(long node);
    // Moles of water per cubic metre of solution at the node: its entry of
    // water_concentration (which the set-up fills per volume only), else,
    // per weight, the LIQUID fluid's density times kWaterMolesPerKg. Per
    // volume a node outside the table ends the run, and so does a missing
    // LIQUID fluid per weight.
    double WaterConcentrationAt(long node) const;
    // Whether the node is dried out ($WATER_SATURATION_LIMIT given and the
    // node's flag set).
    bool IsDriedOut(long node) const;

    // ---- Set-up (chemistry/reaction_interface_setup.cpp) -------------------
    // Once, after the mesh, the processes, the media, the fluids, the
    // components and the kinetic settings exist, in this order: the initial
    // output (initial_condition_output), flow_code, the component time
    // levels old to new, the element values of porosity model 13, the node
    // porosities (and those of the restart file), the water concentration,
    // the component slots and element counts, the dried-out flags, the
    // process numbers of the VLE pairs and renaming lines (echoed; a name
    // that no process has ends the run, exit code 1), node_count and the
    // INIT expressions.
    void Initialize();
    // porosity_update when some element of the first mesh belongs to a medium
    // of porosity model 13; then, at step 0, both levels of the flow
    // process's POROSITY and PERMEABILITY (PERMEABILITY_YY, _ZZ of an
    // orthotropic medium in 2-D, 3-D) of those elements from the medium.
    // Solids without molar weight or mineral density, and element values
    // the flow process lacks, are warned about.
    void SettingInitialPorosityAndPermToElementValue();
    // The first number of each of the first n lines of porosity_restart_file
    // into node_porosity, and their element means into the new level of the
    // flow process's POROSITY. A missing file, a short one or a line without
    // a number ends the run naming it.
    void ReadRestartNodePoro(long n);
    // The porosity a node sees (phase 0): the inverse-distance mean over its
    // elements (distance to the element's centre) of their media's
    // porosity; 0.99 for a node without elements.
    static double GetPhaseVolumeAtNode(long node, double theta, int phase);

    // ---- Porosity, dumps, heat-pump mapping -----------------------------------
    // (chemistry/reaction_porosity.cpp) The porosity of every node falls by
    // the volume of the solids the step made (M / rho times the change of
    // their concentration, in the solid volume per volume, in the pore water
    // per weight) and stays within [1e-6, 1]; the concentrations are rescaled
    // to the new phase volumes (a solid at porosity 1 keeps its value), the
    // element porosities are the node means. $MORVANE_BENCHMARK changes the
    // porosity by the first immobile component alone (without one the run
    // ends); $DEBUG_OUTPUT dumps the node porosities.
    void PorosityVolumetricReactionUpdate();
    // Elements of media of permeability model 8 get their permeability
    // (each axis of an orthotropic medium) from the medium's input value and
    // porosity and the element's new porosity, Kozeny-Carman (K) or the
    // power law (V); the old level takes the last new one. Elements of other
    // media keep theirs, and an unknown law keeps them with a warning.
    void PermeabilityUpdate();
    // (chemistry/reaction_dumps.cpp) At step 1, every mineral_dump_interval
    // steps and the last step, one zone of "<base>_mineral_moles.tec": the
    // moles of every solid per bulk volume and the porosity at every node
    // (only for a mesh with a medium of porosity model 13).
    void WriteMineralMolesTec();
    // Every pcs_dump_interval steps and at the last step,
    // "<base>_<variable>.dump" of every primary variable of every process
    // (a variable name cannot leave the model's folder). An interval not
    // above 0 has no steps of its own.
    void DumpAllProcessValues();
    // (chemistry/heatpump_mapping.cpp) `after_solve` false: before the heat
    // solve, from step 2 on, the solver's field of the last solve comes back
    // into both levels; then, as after the solve, every node takes the new
    // temperature of the node of the row z = heatpump_row_z with its x (its
    // own without one). The map is built once. Nothing without a
    // HEAT_TRANSPORT process.
    void MapHeatpump2DHTo2DV(bool after_solve);

    // ======== Data (declaration order of the model) ==============================
    // Internal type code of the flow process (1 groundwater or liquid flow,
    // 12 two-phase, 14 and 22 Richards, 1212 multiphase, 1313 PS_GLOBAL);
    // set by the set-up.
    int flow_code = 0;
    // $MOL_PER VOLUME (true) or WEIGHT.
    bool mol_per_volume = false;
    // $WATER_CONCENTRATION CONSTANT (true) or VARIABLE.
    bool constant_water_concentration = true;
    // $TEMPERATURE and $PRESSURE CONSTANT: the chemistry uses `temperature`
    // (K) and `pressure` (bar) instead of the heat and flow processes.
    bool constant_temperature = true;
    bool constant_pressure = true;
    // $RESIDUAL RECORD (true) or REMOVE (false, also without the keyword).
    bool residual_record = false;
    double temperature = 298.15;
    double pressure = 1.0;
    // $SOLID_SPECIES_DUMP_MOLES and $ALL_PCS_DUMP: intervals in time steps
    // (not above 0: no interval) and their switches.
    int mineral_dump_interval = -1;
    int pcs_dump_interval = -1;
    bool write_mineral_moles = false;
    bool write_pcs_dumps = false;
    // $WATER_SATURATION_LIMIT: nodes of a lower water saturation are dried
    // out.
    bool saturation_limit_given = false;
    double water_saturation_limit = 0.0;
    // $WATER_SPECIES_NAME, $DISSOLVED_NEUTRAL_CO2_SPECIES_NAME,
    // $SODIUM_SPECIES_NAME.
    std::string water_species_name = "NULL";
    std::string co2_species_name = "NULL";
    std::string sodium_species_name = "NULL";
    // $INITIAL_CONDITION_OUTPUT, $UPDATE_INITIAL_SOLID_COMPOSITION.
    bool initial_condition_output = false;
    bool update_initial_solid_composition = false;
    // $POROSITY_RESTART: node porosities from the file named, as written.
    bool porosity_restart = false;
    std::string porosity_restart_file;
    // $VLE and $P_VLE pairs given.
    bool vle = false;
    bool p_vle = false;
    // $PCS_RENAME_INIT, $PCS_RENAME_PRE, $PCS_RENAME_POST given.
    bool rename_init = false;
    bool rename_pre = false;
    bool rename_post = false;
    // Some material group uses porosity model 13 (set-up).
    bool porosity_update = false;
    // $HEATPUMP_2DH_TO_2DV: the temperatures of the node row at z =
    // heatpump_row_z are spread over the node columns.
    bool heatpump_mapping = false;
    double heatpump_row_z = -9999.0;
    // One per node of the first mesh: the heat solver's last result, and the
    // row node whose temperature the node takes.
    std::vector<double> heatpump_saved_temperatures;
    std::vector<int> heatpump_node_map;
    // One per node of the first mesh (set-up): the current and the initial
    // porosity, and the moles of water per cubic metre of solution (only
    // with mol_per_volume).
    std::vector<double> node_porosity;
    std::vector<double> node_initial_porosity;
    std::vector<double> water_concentration;
    // $WATER_CONCENTRATION VARIABLE: the components whose composition enters
    // the water concentration.
    std::vector<std::string> water_relevant_species;
    // One per component by number (variable water concentration): the ten
    // counts of ParseMineralFormula.
    std::vector<std::vector<int>> component_element_counts;
    // One per component by number: the new-level slot of its concentration
    // in its transport process (-1 for a component without one).
    std::vector<int> component_value_slots;
    // One per node (saturation limit above 0): the node has dried out.
    std::vector<bool> dried_out_nodes;
    // Linear node count of the mesh of the MASS_TRANSPORT processes.
    int node_count = 0;
    // The renaming tables, kind by kind, each for INIT, PRE and POST
    // (RenameList). The process numbers are filled by the set-up, the rest by
    // the reader.
    std::vector<std::string> rename_init_targets;
    std::vector<std::string> rename_pre_targets;
    std::vector<std::string> rename_post_targets;
    std::vector<int> rename_init_target_pcs;
    std::vector<int> rename_pre_target_pcs;
    std::vector<int> rename_post_target_pcs;
    std::vector<std::vector<std::string>> rename_init_operands;
    std::vector<std::vector<std::string>> rename_pre_operands;
    std::vector<std::vector<std::string>> rename_post_operands;
    std::vector<std::vector<int>> rename_init_operand_pcs;
    std::vector<std::vector<int>> rename_pre_operand_pcs;
    std::vector<std::vector<int>> rename_post_operand_pcs;
    std::vector<std::vector<double>> rename_init_operators;
    std::vector<std::vector<double>> rename_pre_operators;
    std::vector<std::vector<double>> rename_post_operators;
    std::vector<double> rename_init_exponents;
    std::vector<double> rename_pre_exponents;
    std::vector<double> rename_post_exponents;
    // $VLE and $P_VLE lines.
    std::vector<VLEPair> vle_pairs;
    std::vector<VLEPair> p_vle_pairs;

private:
    // The conversion factors have warned about a node without water.
    bool warned_no_water_ = false;
};

// The reaction interfaces of the model (owned); every user takes the first.
extern std::vector<REACTINT*> reactint_registry;

// Reads "<base>.rei": false, silently, when the file cannot be opened.
// Otherwise prints "REIRead", appends one record per "#REACTION_INTERFACE"
// block (one of defaults, with a message, when the file has none) and
// returns true.
bool REIRead(const std::string& base_name);
// Deletes every record and empties reactint_registry.
void REIDelete();

// The liquid density of the linear model at temperature T (K), kg/m3:
// 998.203 (1 - (T - 293) 2.5e-4), a negative T taken as 0.
double LiquidDensityLinear(double T);
