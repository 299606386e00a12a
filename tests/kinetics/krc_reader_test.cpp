// KRRead: the kinetics file as a whole, the reaction database, the removal
// of faulty reactions, and what bad input gives.

#include <gtest/gtest.h>

#include "tests/kinetics/krc_fixture.h"

namespace trx::test
{
namespace
{
// Runs KRRead on small inputs and checks the records, the exact messages and the exit code it
// leaves. The fixture writes "m.krc", and some tests add a "reactions.dbf" beside it, from which
// reactions without a type are completed. The outcomes range from a full read of all keywords,
// through warnings that let the reading go on, to faulty reactions that are removed before the run
// ends and bad values that stop it at once. Records end up in the kinetic registries, where their
// order has to follow the input even after removals.
class KrcRead : public KrcFixture
{
protected:
    // `  file "<m.krc>", line <line>` at the start of the location line.
    std::string At(int line) const
    {
        // The text ends at the line number, so it serves as the start of a location line; what
        // follows on that line is not compared.
        return "  file \"" + KrcFile() + "\", line " + std::to_string(line);
    }
};

TEST_F(KrcRead, EveryKeywordOfEveryBlock)
{
    // Has to be there before the reading, or the dissolution reaction R3 would lack the component
    // it refers to.
    AddNaplComponent();
    const CallResult r = Read(kEveryKeywordKrc);
    EXPECT_FALSE(r.exit_code);
    // 14 is the length of "KinReact Read" with its line end.
    EXPECT_EQ(r.out.substr(0, 14), "KinReact Read\n");
    // The input names a surface S1 that the geometry does not have; this gives the id -1 further
    // down but no warning.
    EXPECT_EQ(r.out.find("Warning"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" Checking reaction data consistency for 4 specified reactions \n"),
              std::string::npos)
        << r.out;
    // The sizes are asserted because the checks below index the registries directly.
    ASSERT_EQ(kinreact_registry.size(), 4u);
    ASSERT_EQ(kinreactdata_registry.size(), 1u);
    ASSERT_EQ(kinblob_registry.size(), 1u);
    ASSERT_EQ(microbe_registry.size(), 1u);

    const CKinReact& monod = *kinreact_registry[0];
    EXPECT_EQ(monod.name, "R1");
    EXPECT_EQ(monod.type, "monod");
    EXPECT_EQ(monod.bacteria_name, "Bac");
    EXPECT_EQ(monod.partner_names, (std::vector<std::string>{"A", "B", "C"}));
    // Partners on the left side get negative coefficients and those on the right positive ones, so
    // "2 A + B = C" gives -2, -1 and 1.
    EXPECT_EQ(monod.stoich_coefficients, (std::vector<double>{-2, -1, 1}));
    EXPECT_EQ(monod.rate_constant, 1.5e-5);
    EXPECT_EQ(monod.rate_order, 2.0);
    EXPECT_EQ(monod.grow, 1);
    EXPECT_EQ(monod.monod_term_count, 2);
    // "$THRESHHOLDTERMS" names the species B, and the threshold is attached to the monod term of
    // B, which is the second one.
    EXPECT_TRUE(monod.monod_terms.at(1).threshold_active);
    EXPECT_EQ(monod.monod_terms.at(1).threshold_concentration, 0.001);
    EXPECT_EQ(monod.inhibition_terms.at(0).species, "C");
    EXPECT_EQ(monod.production_terms.at(0).order, 3.0);
    EXPECT_EQ(monod.production_stoich_terms.at(1).species, "Bac");
    EXPECT_EQ(monod.bacterial_yield, 0.4);
    EXPECT_EQ(monod.isotope_couple_count, 1);
    EXPECT_EQ(monod.isotope_model, "isotope_fractionation");
    EXPECT_EQ(monod.light_isotope_name, "A_light");
    EXPECT_EQ(monod.heavy_isotope_name, "A_heavy");
    EXPECT_EQ(monod.isotope_enrichment_factor, -5.5);
    EXPECT_EQ(monod.specific_bacteria_capacity, 2.5);
    EXPECT_TRUE(monod.temperature_dependent);
    EXPECT_EQ(monod.temperature_model, 1);
    // The first number of the line, 1, is the model; only the four after it are parameters.
    EXPECT_EQ(monod.temperature_parameters, (std::vector<double>{10, 20, 30, 40}));
    EXPECT_TRUE(monod.drmc_active);
    EXPECT_EQ(monod.microbe_name, "Mic");
    EXPECT_EQ(monod.drmc_reaction_type, "GROWTH");
    EXPECT_EQ(monod.standard_gibbs_energy, -120.5);
    // P1 is point 1 and LINE is polyline 0 in the geometry of the fixture; S1 is not found there
    // and gets -1.
    EXPECT_EQ(monod.switch_off_geometry_ids, (std::vector<int>{1, 0, -1}));

    const CKinReact& exchange = *kinreact_registry[1];
    EXPECT_EQ(exchange.sorption_type, "freundlich");
    // The input gives three parameters; the reader adds the fourth, 1.0.
    EXPECT_EQ(exchange.exchange_parameters, (std::vector<double>{0.001, 0.5, 0.9, 1.0}));

    const CKinReact& napl = *kinreact_registry[2];
    EXPECT_EQ(napl.blob_name, "Blob1");
    EXPECT_EQ(napl.rate_order, 0.8);
    EXPECT_EQ(napl.temperature_model, 2);
    EXPECT_EQ(napl.temperature_parameters, (std::vector<double>{1, 2, 3}));

    const CKinReact& mineral = *kinreact_registry[3];
    EXPECT_EQ(mineral.number_reactionpartner, 3);
    EXPECT_EQ(mineral.mineral_name, "Calcite");
    EXPECT_EQ(mineral.chemapp_name, "CaCO3_s");
    EXPECT_TRUE(mineral.equilibrium_constant_hkf);
    EXPECT_FALSE(mineral.equilibrium_constant_uniform || mineral.equilibrium_constant_chemapp);
    EXPECT_EQ(mineral.log_equilibrium_constant, -2.0);
    // The input gives the decimal logarithm: -2 is kept as it stands and also converted to 10^-2 =
    // 0.01.
    EXPECT_EQ(mineral.equilibrium_constants, (std::vector<double>{0.01}));
    EXPECT_EQ(mineral.theta, 0.5);
    EXPECT_EQ(mineral.eta, 2.0);
    EXPECT_FALSE(mineral.surface_area_constant);
    // In "2 0.0015" the first number selects the model and the second is the area, so the area
    // does not count as constant.
    EXPECT_EQ(mineral.surface_area_model, 2);
    EXPECT_EQ(mineral.reactive_surface_areas, (std::vector<double>{0.0015}));
    EXPECT_TRUE(mineral.precipitation_by_baseterm_only);
    EXPECT_EQ(mineral.precipitation_factor, 0.1);
    EXPECT_EQ(mineral.precipitation_exponent, 3.0);
    // The base term and the one mechanism term share a list, with the base term first.
    ASSERT_EQ(mineral.mechanism_term_count, 2);
    // Given as the logarithm -5, stored as 1e-5.
    EXPECT_EQ(mineral.mechanism_terms.at(0).rate_constant, 1e-5);
    EXPECT_EQ(mineral.mechanism_terms.at(0).activation_energy, 23.5);
    EXPECT_EQ(mineral.mechanism_terms.at(1).species_names, (std::vector<std::string>{"H+", "CO2"}));

    const CKinReactData& d = *kinreactdata_registry.front();
    EXPECT_EQ(d.solver_type, 2);
    EXPECT_EQ(d.relative_error, 1e-6);
    EXPECT_EQ(d.min_timestep, 1e-4);
    EXPECT_EQ(d.initial_timestep, 1e-3);
    // The step in use starts from "$INITIAL_TIMESTEP", not from the smaller minimum of 1e-4.
    EXPECT_EQ(d.usedt, 1e-3);
    EXPECT_EQ(d.max_bacteria_capacity, 100.0);
    EXPECT_EQ(d.min_bacteria_concentration, 1e-12);
    EXPECT_EQ(d.min_concentration_mode, 1);
    EXPECT_EQ(d.min_concentration, 1e-20);
    EXPECT_EQ(d.replacement_concentration, 1e-18);
    EXPECT_EQ(d.surface_capacities, (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(d.allow_geometry_ids, (std::vector<int>{0}));
    // LINE is polyline 0 and P2 is point 2; ids count within their own kind, so the 0 here is not
    // the point P0 of the line above.
    EXPECT_EQ(d.no_reaction_geometry_ids, (std::vector<int>{0, 2}));
    EXPECT_TRUE(d.copy_concentrations && d.copy_mode_batch);
    EXPECT_TRUE(d.benchmark_mode && d.scale_dcdt && d.sort_nodes && d.debug_output);
    EXPECT_EQ(d.omega_threshold, 1e-8);
    EXPECT_EQ(d.deactivation_mode, 2);
    EXPECT_EQ(d.activity_model, 1);

    const CKinBlob& b = *kinblob_registry.front();
    EXPECT_EQ(b.name, "Blob1");
    EXPECT_EQ(
        (std::vector<double>{b.d50, b.dM, b.DS, b.UI, b.NAPL_CONTENT_INI, b.NAPL_CONTENT_RESIDUAL,
                             b.GRAIN_SPHERE_RATIO, b.TORTUOSITY, b.LENGTH}),
        (std::vector<double>{0.00025, 1e-9, 1e-10, 3.5, 0.12, 0.02, 0.8, 0.6, 0.05}));
    // Model 7 overwrites what "$CALC_SHERWOOD" and the modified correlation set.
    EXPECT_EQ((std::vector<double>{b.Sh_factor, b.Re_expo, b.Sc_expo, b.NContent_expo,
                                   b.NCont_ini_expo, b.n_expo, b.model7_parameter, b.Pe_expo}),
              (std::vector<double>{1.3, 0.7, 0.5, 0.8, 0.9, 1.1, 1.4, 1.0}));
    // The first number of "$SHERWOOD_MODEL" is the model. The six after it replace Sh_factor,
    // Re_expo, NContent_expo, NCont_ini_expo and n_expo and set model7_parameter, while Sc_expo
    // keeps 0.5 from "$CALC_SHERWOOD" and Pe_expo keeps 1 from the modified correlation.
    EXPECT_EQ(b.sherwood_model, 7);
    EXPECT_TRUE(b.modified_sherwood_given && b.coefficient_over_d50_squared && b.gas_dissolution);
    EXPECT_EQ(b.Geometry_expo, 0.66);
    // The surface that is not in the geometry and the DOMAIN entry both get -1, so the id alone
    // does not tell them apart.
    EXPECT_EQ(b.interfacial_area_ids, (std::vector<int>{1, 0, -1, -1}));

    EXPECT_EQ(microbe_registry.front()->name, "Mic");
}

TEST_F(KrcRead, FileWithoutSettingsGetsTheDefaultRecord)
{
    const CallResult r = Read("#BLOB_PROPERTIES\n $NAME\n  B\n#STOP\n");
    // Comparing the whole output also shows that the defaults cause no warning and that the check
    // runs with 0 reactions.
    EXPECT_EQ(r.out,
              "KinReact Read\n"
              " No keyword #KINREACTIONDATA specified - setting defaults\n"
              " Checking reaction data consistency for 0 specified reactions \n");
    ASSERT_EQ(kinreactdata_registry.size(), 1u);
    EXPECT_EQ(kinreactdata_registry.front()->solver_type, 1);
    // With no initial step given, the step in use is the default 1e-10.
    EXPECT_EQ(kinreactdata_registry.front()->usedt, 1e-10);
    EXPECT_EQ(kinblob_registry.size(), 1u);
}

// A monod reaction "A = B" named `name`, complete or (type "NULL") to be
// taken from the database.
std::string Reaction(const std::string& name, const std::string& type = "monod")
{
    // The block has no "#STOP", so that several can be joined and the caller ends the file.
    std::string text = "#REACTION\n $NAME\n  " + name + "\n";
    // With "NULL" only the name is written. The reader then has no type for the reaction and looks
    // it up by name in the database.
    if (type != "NULL")
        text += " $TYPE\n  " + type + "\n $EQUATION\n  A = B\n $RATECONSTANT\n  1 1\n";
    return text;
}

TEST_F(KrcRead, ReactionsWithoutTypeAreTakenFromTheDatabaseBesideTheModel)
{
    // FROM_DB stands between two other reactions, so the search has to pass over a wrong name and
    // stop at the right one.
    dir_.Write("reactions.dbf", "; database\n" + Reaction("DB1") + Reaction("FROM_DB", "exchange") +
                                    Reaction("DB3") + "#STOP\n");
    // MISSING comes before FROM_DB, which shows that a failed search does not keep the next
    // reaction from being found.
    const CallResult r = Read(Reaction("FIRST") + Reaction("MISSING", "NULL") +
                              Reaction("FROM_DB", "NULL") + Reaction("LAST") + "#STOP\n");
    // The run does not go on without the missing reaction.
    EXPECT_EQ(r.exit_code, 1);
    // The removal comes before the consistency check, so that check counts 3 of the 4 reactions.
    // The closing error counts the one that was lost.
    EXPECT_EQ(r.out,
              "KinReact Read\n"
              " No keyword #KINREACTIONDATA specified - setting defaults\n"
              " ERROR! Reaction MISSING  not found in database file\n"
              " Reaction removed from set of reaction \n"
              " Checking reaction data consistency for 3 specified reactions \n"
              "Error: " +
                  KrcFile() +
                  ": 1 reaction, term or microbe definitions cannot be used (see above)\n");
    ASSERT_EQ(kinreact_registry.size(), 3u);
    EXPECT_EQ(kinreact_registry[0]->name, "FIRST");
    EXPECT_EQ(kinreact_registry[1]->name, "FROM_DB");
    // The model file gives no type for FROM_DB, so "exchange" can only come from the database. The
    // reaction also keeps its place between FIRST and LAST.
    EXPECT_EQ(kinreact_registry[1]->type, "exchange");
    EXPECT_EQ(kinreact_registry[2]->name, "LAST");
}

TEST_F(KrcRead, FaultyReactionsAreRemovedAndTheOthersKeepTheirOrder)
{
    // BAD1 fails in its equation, because "A - B = C" does not separate the partners with "+".
    // BAD2 has a valid equation but the unknown type "decay". They stand next to each other, so
    // removing one must not make the check skip the next.
    const CallResult r = Read(Reaction("R1") +
                              "#REACTION\n $NAME\n  BAD1\n $TYPE\n  monod\n $RATECONSTANT\n  1\n"
                              " $EQUATION\n  A - B = C\n" +
                              Reaction("BAD2", "decay") + Reaction("R4") + "#STOP\n");
    // The parser complains while the block is read, before the line about the defaults. The
    // removals come later, in the consistency check, which therefore still counts 4 reactions.
    EXPECT_EQ(r.out,
              "KinReact Read\n"
              "Error: Parser for kinetic equations found varying number of reaction partners\n"
              " No keyword #KINREACTIONDATA specified - setting defaults\n"
              " Checking reaction data consistency for 4 specified reactions \n"
              " Not enough reaction partners\nA  B  C  \n"
              " ERROR! Reaction BAD1  removed from set of reactions due to data inconsistency\n"
              "Unknown reaction type\n"
              " ERROR! Reaction BAD2  removed from set of reactions due to data inconsistency\n"
              "Error: " +
                  KrcFile() +
                  ": 2 reaction, term or microbe definitions cannot be used (see above)\n");
    EXPECT_EQ(r.exit_code, 1);
    ASSERT_EQ(kinreact_registry.size(), 2u);
    EXPECT_EQ(kinreact_registry[0]->name, "R1");
    EXPECT_EQ(kinreact_registry[1]->name, "R4");
}

TEST_F(KrcRead, ListsEndAtTheEndOfTheInput)
{
    // No "#STOP" and no line end after the last entry.
    CKinReact reaction;
    // ReadBlock hands the text straight to the Read method of the record, so the end of the stream
    // is the only thing that can end the list.
    ReadBlock(reaction, " $MONODTERMS\n  A 1 1\n  B 1 1");
    EXPECT_EQ(reaction.monod_term_count, 2);
    CKinReactData settings;
    ReadBlock(settings, " $NO_REACTIONS\n  POINT P0\n  POINT P1");
    EXPECT_EQ(settings.no_reaction_geometry_ids, (std::vector<int>{0, 1}));
    CKinBlob blob;
    ReadBlock(blob, " $INTERFACIAL_AREA\n  DOMAIN 1");
    EXPECT_EQ(blob.interfacial_area_values, (std::vector<double>{1.0}));

    // The same through KRRead, with the list as the last thing in the file.
    const CallResult r = Read(
        "#REACTION\n $NAME\n  R\n $TYPE\n  exchange\n $EQUATION\n  A = B\n"
        " $SWITCH_OFF_GEOMETRY\n  POINT P2");
    EXPECT_FALSE(r.exit_code);
    ASSERT_EQ(kinreact_registry.size(), 1u);
    // P2 is point 2, so the last entry was read in full although no line end follows it.
    EXPECT_EQ(kinreact_registry.front()->switch_off_geometry_ids, (std::vector<int>{2}));
}

TEST_F(KrcRead, BadValuesEndTheRunNamingFileLineAndKeyword)
{
    const struct
    {
        const char* file;
        int line;
        const char* message;
    } cases[] = {
        {"#REACTION\n $RATECONSTANT\n  fast 1\n", 3,
         "Error: $RATECONSTANT value \"fast\" is not a finite number\n"},
        {"#REACTION\n $EQUATION\n  2x A = B\n", 3,
         "Error: $EQUATION value \"2x\" is not a finite number\n"},
        {"#REACTION\n $MONODTERMS\n  A 1 1\n  B 0.5 one\n", 4,
         "Error: $MONODTERMS value \"one\" is not a finite number\n"},
        {"#REACTION\n $GROWTH\n  1.5\n", 3, "Error: $GROWTH value \"1.5\" is not an integer\n"},
        {"#KINREACTIONDATA\n $MIN_TIMESTEP\n  0\n", 3,
         "Error: $MIN_TIMESTEP value \"0\" must be greater than 0\n"},
        {"#KINREACTIONDATA\n $SURFACES\n  0 1\n  x 2\n", 4,
         "Error: $SURFACES value \"x\" is not an integer\n"},
        {"#BLOB_PROPERTIES\n $SHERWOOD_MODEL\n  4 1 nan\n", 3,
         "Error: $SHERWOOD_MODEL value \"nan\" is not a finite number\n"},
        {"#MICROBE_PROPERTIES\n $_drmc__PARAMETERS\n  0.1 0.2 0.3 inf 1\n", 3,
         "Error: $_drmc__PARAMETERS value \"inf\" is not a finite number\n"},
    };
    // The cases cover text in place of a number, a number with letters attached, a fraction where
    // an integer is needed, a value outside its range, and nan and inf, which parse as floating
    // point but are not finite.
    for (const auto& c : cases)
    {
        const CallResult r = Read(c.file);
        EXPECT_EQ(r.exit_code, 1) << c.file;
        const std::string expected = "KinReact Read\n" + std::string(c.message) + At(c.line);
        // Only the start is compared, since more output follows the line number.
        EXPECT_EQ(r.out.substr(0, expected.size()), expected) << r.out;
        // The fixture cleans up only after the whole test, so each case has to remove its own
        // records before the next one reads.
        KRDelete();
    }
}

TEST_F(KrcRead, DatabaseValuesAreNamedByTheDatabaseFile)
{
    dir_.Write("reactions.dbf", "#REACTION\n $NAME\n  R\n $RATECONSTANT\n  1 x\n");
    const CallResult r = Read(Reaction("R", "NULL") + "#STOP\n");
    EXPECT_EQ(r.exit_code, 1);
    // The location has to name the file in which the value stands, although the reading began with
    // "m.krc".
    EXPECT_NE(r.out.find("Error: $RATECONSTANT value \"x\" is not a finite number\n  file \"" +
                         (dir_.path() / "reactions.dbf").string() + "\", line 5"),
              std::string::npos)
        << r.out;
}

TEST_F(KrcRead, UnknownKeywordsAndMissingValuesAreWarnedAbout)
{
    // "$RATE_CONSTANT" is unknown, so its value line is taken for a keyword too and gets a warning
    // of its own. "$TYPE" is followed at once by the next block heading.
    const CallResult r = Read(
        "#REACTION\n $NAME\n  R\n $RATE_CONSTANT\n  1\n $TYPE\n#KINREACTIONDATA\n"
        " $SOLVER\n#STOP\n");
    // Each warning is searched for separately, so their order and the other output are left open.
    for (const std::string& warning : std::vector<std::string>{
             "Warning: \"$RATE_CONSTANT\" is no keyword of #REACTION; the line is passed over\n" +
                 At(4),
             "Warning: \"1\" is no keyword of #REACTION; the line is passed over\n" + At(5),
             "Warning: $TYPE has no value; the line in its place is read as the next keyword "
             "line\n",
             "Warning: \"$SOLVER\" is no keyword of #KINREACTIONDATA; the line is passed over\n" +
                 At(8)})
        EXPECT_NE(r.out.find(warning), std::string::npos) << warning << "\n" << r.out;
    // Shows that the heading after "$TYPE" was not used up as its value but still opened a
    // settings block.
    ASSERT_EQ(kinreactdata_registry.size(), 1u);
    // Without a type the reaction is looked for in the (missing) database,
    // and the run ends after the reading.
    EXPECT_TRUE(kinreact_registry.empty());
    EXPECT_EQ(r.exit_code, 1);
}
}  // namespace
}  // namespace trx::test
