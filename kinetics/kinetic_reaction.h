#pragma once
// CKinReact: one kinetic reaction of "<base>.krc" (a "#REACTION" block), with
// its Monod-type terms (MonodTerm) and the rate mechanisms of a mineral
// reaction (MechanismTerm).
//
// Lifecycle: KRRead makes one record per block and calls Read; a reaction
// without "$TYPE" is then replaced by its definition in "reactions.dbf";
// CheckConsistency drops the faulty ones -> KRConfig fills the members marked
// "configuration" below -> the node-wise kinetic step reads them.
//
// Types: "monod" (biodegradation with Monod, inhibition and production
// terms), "exchange" (sorption kinetics), "NAPLdissolution" and
// "Mineralkinetics"; "NULL" marks a reaction that the database defines.

#include <istream>
#include <string>
#include <vector>

struct KrcGeometry;

// One term of a Monod-type reaction: a Monod, inhibition, production or
// production-stoichiometry term. -1e9 and -99 mark values that were not read.
struct MonodTerm
{
    static constexpr double kUnreadConcentration = -1e9;
    static constexpr double kUnreadOrder = -99.0;

    std::string species = "blubb";  // component name
    int species_number = -1;        // component number (configuration)
    // Half-saturation or inhibition concentration; the stoichiometric factor
    // of a production-stoichiometry term.
    double concentration = kUnreadConcentration;
    double order = kUnreadOrder;  // exponent of the term
    // A Monod term of an isotope-fractionation reaction: the component number
    // of the other isotope of the couple (configuration).
    int isotope_partner_number = -1;
    bool threshold_active = false;  // set by "$THRESHHOLDTERMS"
    double threshold_concentration = kUnreadConcentration;
    double threshold_order = kUnreadOrder;
};

// One rate mechanism of a "Mineralkinetics" reaction ("$BASETERM" or
// "$MECHANISMTERM").
struct MechanismTerm
{
    // The term at the node for the concentrations c (1-based: c[i + 1] is
    // component i): k25 with the Arrhenius factor of the node's temperature
    // (298.15 K without a reaction interface) times the activity of each
    // species raised to its exponent; a species named "pH" enters as
    // 10^-(its value).
    double Evaluate(const double* c, long node) const;

    int species_count = 0;             // entries of species_names and exponents
    std::vector<int> species_numbers;  // component numbers of the names (configuration)
    std::vector<std::string> species_names;
    std::vector<double> exponents;    // one per species
    double activation_energy = -1.0;  // J/mol
    double rate_constant = -1.0;      // 10^(first value of the term line): the rate at 298.15 K
};

class CKinReact
{
public:
    // Reads the rest of one "#REACTION" block; the stream is left at the
    // start of the line that ended it. Unknown points or polylines of
    // "$SWITCH_OFF_GEOMETRY" and an unknown temperature-dependence model end
    // the run (exit code 1); a term line that cannot be used is logged,
    // skipped and counted in input_errors. Returns true.
    bool Read(std::istream& in, const KrcGeometry& geometry);
    // Fills number_reactionpartner, partner_names and stoich_coefficients
    // from an equation such as "2 A + B = C" (reactants negative). An
    // equation without " = " or whose partner count differs from the
    // announced one is reported and counted in input_errors (the consistency
    // check then removes a reaction with the wrong count).
    void ReadReactionEquation(const std::string& equation);
    // True when the reaction is usable; lowers term counts above the length
    // of their lists. Reports each fault on standard output.
    bool CheckConsistency();

    // ---- Rate laws (kinetics/monod_growth.cpp, kinetics/node_quantities.cpp)
    // The Monod growth term of the reaction at the node for the
    // concentrations c[1..n] (component i at c[i + 1]): biomass times the
    // rate constant (or the temperature model's rate), the _drmc_ activity
    // factor, the capacity limit of `total_biomass` (0: none) or of the
    // specific capacity, the Monod and threshold terms except the one at
    // `excluded_term` (-1: none) and the inhibition terms. `r` is not used.
    // An unknown temperature model of growth ends the run (exit code 1).
    double BacteriaGrowth(int r, const double* c, double total_biomass, int excluded_term,
                          long node) const;
    // The volume fraction that the concentration of `component` refers to
    // at the node, by its phase: 0 the water-filled pores (porosity times
    // the flow process's water saturation), 1 the solid, 2 the bio phase, 3
    // a phase of volume 1. Any other phase is warned about and gives 0.
    static double GetReferenceVolume(int component, long node);
    // The volume fraction of `phase` at the node: the reaction interface's
    // node porosity (phases 0 and 1) when it exists, else the
    // inverse-distance weighted mean over the elements around the node of
    // the porosity at `theta` (0), VOL_MAT (1), VOL_BIO (2) or 1 (3) of the
    // element's medium. Any other phase is reported and counts 0.
    static double GetPhaseVolumeAtNode(long node, double theta, int phase);

    // ---- Mineral kinetics (kinetics/mineral_kinetics.cpp) -------------------
    // Concentration vectors are 1-based: c[i + 1] holds component i.
    // Omega = (product of the partners' activities raised to -nu) / Km at
    // the node; 0 for a reaction without partners.
    double GetSaturationState(const double* c, long node) const;
    // Sum of the mechanism terms; with d = 1 - Omega^theta below 0 and
    // precipitation_by_baseterm_only, only the terms without species.
    double MineralRateCoefficient(const double* c, long node, double d) const;
    // Rate of the mineral (mol per reference volume and second; negative
    // while it dissolves), with the limit of scale_dcdt over a step dt.
    double MineralKineticsRate(const double* c, long node, double dt, double omega) const;
    // Km and the reactive surface area at the node (the one value when
    // uniform or constant). A reaction without "$EQUILIBRIUM_CONSTANT" or
    // "$REACTIVE_SURFACE_AREA" ends the run naming it (exit code 1).
    double EquilibriumConstantAt(long node) const;
    double SurfaceAreaAt(long node) const;

    // ---- NAPL dissolution (kinetics/napl_dissolution.cpp) ---------------------
    // Once per kinetic step with NAPL dissolution reactions: the flow
    // process's nodal velocities, the time levels of the NAPL components and
    // the flow process, the switch-off bits of every such reaction.
    static void NAPLDissolutionPreprocessing();
    // Maximum solubility of the NAPL (or gas) component at the node, with the
    // liquid density rho_w. An unknown temperature model ends the run.
    double GetMaxSolubility(long node, double rho_w) const;

    // True when the reaction acts at the node (no switch-off bit set there).
    bool IsActiveAt(long node) const
    {
        return switched_off_nodes.empty() || !switched_off_nodes[static_cast<std::size_t>(node)];
    }

    std::string name = "NULL";
    std::string type = "NULL";
    int number_reactionpartner = 0;           // announced by "$EQUATION": its " + " count + 2
    std::vector<std::string> partner_names;   // left side first, in equation order
    std::vector<double> stoich_coefficients;  // one per partner; reactants negative
    // Rate constant; configuration multiplies it once by (enrichment factor /
    // 1000 + 1) for a Monod reaction with isotope fractionation.
    double rate_constant = 0.0;
    double rate_order = 1.0;
    int monod_term_count = 0;  // at most monod_terms.size() after CheckConsistency
    int inhibition_term_count = 0;
    int production_term_count = 0;
    int isotope_couple_count = 0;
    std::vector<MonodTerm> monod_terms;
    std::vector<MonodTerm> inhibition_terms;
    std::vector<MonodTerm> production_terms;
    int grow = -1;  // non-zero: the growth feeds the biomass component
    std::string bacteria_name = "NULL";
    int bacteria_number = -1;  // configuration
    // One factor per component number, 0 where no term names it (configuration).
    std::vector<double> ProductionStoch;
    // "$PRODUCTIONSTOCH": species name and factor (kept as the concentration).
    std::vector<MonodTerm> production_stoich_terms;
    double specific_bacteria_capacity = -1.0;
    std::string light_isotope_name;
    std::string heavy_isotope_name;
    std::string isotope_model = "NULL";      // "isotope_fractionation" once given
    double isotope_enrichment_factor = 0.0;  // per mil
    bool temperature_dependent = false;
    int temperature_model = 0;
    std::vector<double> temperature_parameters;  // as many as the model reads
    bool drmc_active = false;                    // "$_drmc_" given
    std::string microbe_name;                    // a MicrobeData of microbe_registry
    std::string drmc_reaction_type = "NULL";     // GROWTH, DEACTIVATION, REACTIVATION or DECAY
    int drmc_reaction_type_code = -1;            // 0 to 3 in that order (configuration)
    int microbe_number = -1;                     // position in microbe_registry (configuration)
    double standard_gibbs_energy = 0.0;
    double bacterial_yield = 1.0;
    // "$SWITCH_OFF_GEOMETRY", one entry per line in the three lists: the
    // kind word, the name, and the index of a point or polyline in the
    // model's vectors (-1 for other kinds).
    std::vector<std::string> switch_off_geometry_kinds;
    std::vector<std::string> switch_off_geometry_names;
    std::vector<int> switch_off_geometry_ids;
    std::vector<bool> switched_off_nodes;  // one per mesh node (configuration)
    int current_node = 0;                  // the node whose rates are evaluated (node-wise step)
    // Partner names of an exchange or NAPL dissolution reaction and their
    // component numbers (configuration).
    std::vector<std::string> exchange_species_names;
    std::vector<int> exSpecies;
    // "$EXCHANGE_PARAMETERS": two values, a third for "linear", a third and a
    // fourth for "freundlich".
    std::vector<double> exchange_parameters;
    int exchange_surface_id = -1;        // "langmuir": the sorption surface of the settings
    std::string sorption_type = "NULL";  // "linear", "langmuir" or "freundlich"
    std::string blob_name = "NULL";      // a CKinBlob of a NAPL dissolution reaction
    int blob_number = -1;                // position in kinblob_registry (configuration)
    // Kinds of the reaction (configuration): 1 when it is of that kind.
    int is_monod = 0;
    int is_exchange = 0;
    int is_exchange_linear = 0;
    int is_exchange_langmuir = 0;
    int is_exchange_freundlich = 0;
    int is_napl_dissolution = 0;
    int is_monod_isotope_fractionation = 0;
    int is_mineral_kinetics = 0;
    int is_napl_gas_dissolution = 0;            // NAPL dissolution into a gas-dissolving blob class
    std::vector<double> node_max_solubilities;  // one per node (configuration, then the NAPL step)
    std::vector<MechanismTerm> mechanism_terms;  // in file order
    std::vector<int> mineral_partner_numbers;    // configuration
    // "$REACTIVE_SURFACE_AREA" values; one per node when the area is not
    // constant (configuration).
    std::vector<double> reactive_surface_areas;
    // 10^"$EQUILIBRIUM_CONSTANT"; one per node when not uniform (configuration).
    std::vector<double> equilibrium_constants;
    std::vector<double> mineral_node_values;  // working values of the mineral kinetics
    int mechanism_term_count = 0;
    bool equilibrium_constant_uniform = true;
    bool equilibrium_constant_chemapp = false;
    bool equilibrium_constant_hkf = false;
    bool scale_dcdt = false;                // copy of the setting (configuration)
    bool benchmark_mode = false;            // copy of the setting (configuration)
    double log_equilibrium_constant = 0.0;  // base-10 logarithm as read
    bool surface_area_constant = true;      // surface area model 0
    int surface_area_model = 0;             // 0 to 5
    double surface_area_value = 0.0;
    double theta = 1.0;  // "$RATE_EXPONENTS"
    double eta = 1.0;
    bool precipitation_by_baseterm_only = false;
    double precipitation_factor = 1.0;
    double precipitation_exponent = 1.0;
    std::string mineral_name;
    std::string chemapp_name;
    // The component named like the mineral, and the first named "H2O",
    // "H2O_liquid" or "water_liquid"; -1 while none is found (configuration).
    int mineral_component_number = -1;
    int water_component_number = -1;
    double omega_threshold = 1e-10;  // copy of the setting (configuration)
    // Lines of the block that could not be used and were reported (term
    // lines with a value missing, a malformed equation): KRRead ends the run
    // after reading when a reaction it keeps has any.
    int input_errors = 0;
};
