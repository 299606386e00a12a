// One "#REACTION" block: the equation parser, the term lists, the keywords
// whose meaning depends on what was read before them, the geometry lookups
// and the consistency check.

#include "kinetics/kinetic_reaction.h"

#include <gtest/gtest.h>

#include "tests/kinetics/krc_fixture.h"

namespace trx::test
{
namespace
{
// Feeds single "#REACTION" blocks, equations and hand-built reactions to CKinReact and compares
// the resulting fields and the exact text it prints. Equations go straight to the equation parser,
// keyword tests go through ReadBlock, and one test reads a whole file to see the line number in
// the message. The consistency tests skip reading and damage a usable reaction in one place at a
// time. Skipped lines raise input_errors, plain warnings do not, and an unknown model or geometry
// name ends the run.
constexpr const char* kPartnerMismatch =
    "Error: Parser for kinetic equations found varying number of reaction partners\n";

// In every case the announced count is the number of " + " plus two, whatever else the text holds.
// "A - B = C" has no " + ", so 2 are announced but 3 partners found, which is the mismatch. "A +
// B" announces 3 and finds 2, and the missing " = " is an error of its own, so it counts two.
TEST(ReactionEquation, PartnersCoefficientsAndSigns)
{
    const struct
    {
        const char* equation;
        std::vector<std::string> partners;
        std::vector<double> coefficients;
        int announced;
        std::string out;
        int errors;
    } cases[] = {
        {"2 A + B = C", {"A", "B", "C"}, {-2, -1, 1}, 3, "", 0},
        {"2.5 A + 0.5 B = C", {"A", "B", "C"}, {-2.5, -0.5, 1}, 3, "", 0},
        {"A = B", {"A", "B"}, {-1, 1}, 2, "", 0},
        {"A + B = 2 C + D", {"A", "B", "C", "D"}, {-1, -1, 2, 1}, 4, "", 0},
        // " - " only separates: B keeps the sign of the left side.
        {"A - B = C", {"A", "B", "C"}, {-1, -1, 1}, 2, kPartnerMismatch, 1},
        {"\t2  A +\t\tB   =  C\t; B is the oxidant", {"A", "B", "C"}, {-2, -1, 1}, 3, "", 0},
        // Without " = " every partner is a product.
        {"A + B",
         {"A", "B"},
         {1, 1},
         3,
         Logged(" Error in keyword REACTION") + kPartnerMismatch,
         2},
        {"A + B - C", {"A", "B", "C"}, {1, 1, 1}, 3, Logged(" Error in keyword REACTION"), 1},
    };
    for (const auto& c : cases)
    {
        CKinReact r;
        // A leftover partner shows that the parser replaces the list; if it appended, "old" would
        // come first in every result.
        r.partner_names = {"old"};
        const CallResult out = Capture([&] { r.ReadReactionEquation(c.equation); });
        EXPECT_EQ(out.out, c.out) << c.equation;
        EXPECT_EQ(r.partner_names, c.partners) << c.equation;
        EXPECT_EQ(r.stoich_coefficients, c.coefficients) << c.equation;
        EXPECT_EQ(r.number_reactionpartner, c.announced) << c.equation;
        EXPECT_EQ(r.input_errors, c.errors) << c.equation;
    }
}

class ReactionBlock : public KrcFixture
{
protected:
    CallResult ReadReaction(const std::string& text) { return ReadBlock(reaction_, text); }
    CKinReact reaction_;
};

TEST_F(ReactionBlock, TermListsDropIncompleteLinesAndThresholdsFindTheirMonodTerm)
{
    // Four lines lack a number and are dropped: Monod "B", threshold "A 2", inhibition "C 0.75"
    // and production "D 3". The text after ";" is not read. Threshold X is complete but has no
    // Monod term to attach to, so it only draws a warning.
    const CallResult r = ReadReaction(
        " $NAME\n  R1\n"
        " $MONODTERMS\n  A 0.25 1\n  B\n  B 0.5 2 ; comment\n"
        " $THRESHHOLDTERMS\n  B 1e-3 1.5\n  X 1 1\n  A 2\n"
        " $INHIBITIONTERMS\n  C 0.75\n  C 0.75 1\n"
        " $PRODUCTIONTERMS\n  D 3\n"
        " $PRODUCTIONSTOCH\n  C 0.5\n  D\n"
        "#STOP\n");
    EXPECT_EQ(r.out, Logged(" ERROR reading Monod Terms  - skipping") +
                         " WARNING: no matching MONOD SPECIES found in reaction R1 for THRESHHOLD "
                         "TERM SPECIES X\n" +
                         Logged(" ERROR reading Threshhold Terms  - skipping") +
                         Logged(" ERROR reading Inhibition Terms  - skipping") +
                         Logged(" ERROR reading Production Terms  - skipping"));
    // The warning about a threshold without its Monod term is no input error.
    EXPECT_EQ(reaction_.input_errors, 4);
    // The count follows the terms that were kept, not the lines of the block: three Monod lines
    // give two terms.
    ASSERT_EQ(reaction_.monod_term_count, 2);
    ASSERT_EQ(reaction_.monod_terms.size(), 2u);
    // A threshold is stored inside the Monod term of the same species. B gets 1e-3 and 1.5, while
    // A stays inactive because its own threshold line was incomplete.
    const MonodTerm& a = reaction_.monod_terms[0];
    const MonodTerm& b = reaction_.monod_terms[1];
    EXPECT_EQ(a.species, "A");
    EXPECT_EQ(a.concentration, 0.25);
    EXPECT_EQ(a.order, 1.0);
    EXPECT_FALSE(a.threshold_active);
    EXPECT_EQ(b.species, "B");
    EXPECT_TRUE(b.threshold_active);
    EXPECT_EQ(b.threshold_concentration, 1e-3);
    EXPECT_EQ(b.threshold_order, 1.5);
    EXPECT_EQ(reaction_.inhibition_term_count, 1);
    EXPECT_EQ(reaction_.inhibition_terms.at(0).order, 1.0);
    EXPECT_EQ(reaction_.production_term_count, 0);
    EXPECT_TRUE(reaction_.production_terms.empty());
    // Production-stoichiometry lines are kept as they are.
    ASSERT_EQ(reaction_.production_stoich_terms.size(), 2u);
    EXPECT_EQ(reaction_.production_stoich_terms[0].concentration, 0.5);
    // The line "D" has no number, yet it is neither dropped nor counted as an error; the marker
    // kUnreadConcentration tells that its value was not given.
    EXPECT_EQ(reaction_.production_stoich_terms[1].concentration, MonodTerm::kUnreadConcentration);
}

TEST_F(ReactionBlock, TemperatureDependenceByTypeAndModel)
{
    const char* const kIgnored =
        " Input values for $TEMPERATURE_DEPENDENCE keyword will be ignored. \n";
    // A monod reaction stores exactly four parameters: a fifth is ignored, and missing ones become
    // 0, so "1 10 20" gives 10, 20, 0, 0. NAPLdissolution stores three for model 1 as well as
    // model 2. Model 0 switches the dependence off. For the other types shown the reaction is
    // still marked dependent, but the values are not stored.
    const struct
    {
        const char* type;
        const char* values;
        bool dependent;
        std::vector<double> parameters;
        std::string out;
    } cases[] = {
        {"monod", "1 10 20 30 40 50", true, {10, 20, 30, 40}, ""},
        {"monod", "1 10 20", true, {10, 20, 0, 0}, ""},
        {"NAPLdissolution", "2 1 2 3 4", true, {1, 2, 3}, ""},
        {"NAPLdissolution", "1 1 2 3", true, {1, 2, 3}, ""},
        {"exchange",
         "0 1 2",
         false,
         {},
         " Warning - Model 0: Reaction assumed independent of Temperature. \n"},
        {"Mineralkinetics",
         "1 7",
         true,
         {},
         std::string(" Warning in CKinReact::Read() - Arrhenius-Equation is used for Temperature "
                     "correction of Mineral Reaction R\n") +
             kIgnored},
        {"exchange",
         "2 7",
         true,
         {},
         std::string(" Warning in CKinReact::Read() - Temperature correction of exchange Reaction "
                     "R is not implemented. \n") +
             kIgnored},
    };
    for (const auto& c : cases)
    {
        // $TYPE has to stand before $TEMPERATURE_DEPENDENCE in the block, since the type decides
        // how the values are read.
        CKinReact r;
        const CallResult out = ReadBlock(r, std::string(" $NAME\n R\n $TYPE\n ") + c.type +
                                                "\n $TEMPERATURE_DEPENDENCE\n " + c.values + "\n");
        EXPECT_EQ(out.out, c.out) << c.type << " " << c.values;
        EXPECT_EQ(r.temperature_dependent, c.dependent) << c.type << " " << c.values;
        EXPECT_EQ(r.temperature_parameters, c.parameters) << c.type << " " << c.values;
    }
}

TEST_F(ReactionBlock, UnknownTemperatureModelEndsTheRun)
{
    // Model 2 is known to NAPLdissolution and exchange but not to monod, and exchange does not
    // know 3. The valid range thus depends on the type, and a wrong model is fatal rather than a
    // warning.
    for (const char* block : {" $NAME\n R\n $TYPE\n monod\n $TEMPERATURE_DEPENDENCE\n 2 1 2 3\n",
                              " $NAME\n R\n $TYPE\n exchange\n $TEMPERATURE_DEPENDENCE\n 3\n"})
    {
        CKinReact r;
        const CallResult out = ReadBlock(r, block);
        EXPECT_EQ(out.exit_code, 1) << block;
        EXPECT_EQ(out.out,
                  " Unknown model for Temperature Dependence of Reaction R in CKinReact::Read(). \n"
                  " Aborting now!\n")
            << block;
    }
}

TEST_F(ReactionBlock, ExchangeParametersFollowTheSorptionTypeReadBefore)
{
    // Linear sorption takes three parameters and freundlich four, and the last one becomes 1 when
    // left out. Langmuir takes two parameters, and its third number is the surface id, not a
    // parameter. With the type "NULL" two values are kept and the third is ignored. Except for
    // langmuir the surface id stays -1.
    const struct
    {
        const char* sorption;
        const char* values;
        std::vector<double> parameters;
        int surface;
    } cases[] = {
        {"linear", "1 2", {1, 2, 1}, -1},          {"linear", "1 2 3", {1, 2, 3}, -1},
        {"freundlich", "1 2 3", {1, 2, 3, 1}, -1}, {"freundlich", "1 2 3 4", {1, 2, 3, 4}, -1},
        {"langmuir", "1 2 1", {1, 2}, 1},          {"NULL", "1 2 3", {1, 2}, -1},
    };
    for (const auto& c : cases)
    {
        CKinReact r;
        ReadBlock(r, std::string(" $SORPTION_TYPE\n ") + c.sorption + "\n $EXCHANGE_PARAMETERS\n " +
                         c.values + "\n");
        EXPECT_EQ(r.exchange_parameters, c.parameters) << c.sorption << " " << c.values;
        EXPECT_EQ(r.exchange_surface_id, c.surface) << c.sorption << " " << c.values;
    }
}

TEST_F(ReactionBlock, MineralModelsAndMechanismTerms)
{
    // Constants are given as powers of ten: -2 is stored as 0.01, 1 as 10 and the base term's -3
    // as 1e-3. The species lines "NIX 2" and "Ca -99" are dropped, and the lines after them are
    // still read.
    const CallResult out = ReadReaction(
        " $EQUILIBRIUM_CONSTANT\n  CHEMAPP -2\n"
        " $EQUILIBRIUM_CONSTANT\n  OTHER 1\n"
        " $REACTIVE_SURFACE_AREA\n  3 0.5\n"
        " $REACTIVE_SURFACE_AREA\n  6 0.25\n"
        " $BASETERM\n  -3 1000\n"
        " $MECHANISMTERM\n  -400 5\n"  // 10^-400 is 0: the term is dropped
        " $MECHANISMTERM\n  -1 20\n  H+ 1\n  NIX 2\n  Ca -99\n  CO2 0.5\n"
        " $SWITCH_OFF_GEOMETRY\n  POINT P2\n  POLYLINE LINE\n  SURFACE S1\n"
        "#STOP\n");
    EXPECT_EQ(out.out,
              " Warning in CKinReact::Read - No valid model for Mineralkinetics equilibrium "
              "constant Km.\n"
              " Warning in CKinReact::Read - No valid model for Mineralkinetics reactive surface "
              "area Am.\n" +
                  Logged(" ERROR reading Mechanism Terms  - skipping") +
                  Logged(" ERROR reading Mechanism Species  - skipping") +
                  Logged(" ERROR reading Mechanism Species  - skipping"));
    const CKinReact& r = reaction_;
    // Five messages but three errors: the dropped mechanism term and the two dropped species
    // count, the two warnings about models do not.
    EXPECT_EQ(r.input_errors, 3);
    // "OTHER" keeps the flags of "CHEMAPP"; both values are appended.
    EXPECT_FALSE(r.equilibrium_constant_uniform);
    EXPECT_TRUE(r.equilibrium_constant_chemapp);
    EXPECT_EQ(r.equilibrium_constants, (std::vector<double>{0.01, 10.0}));
    // Model 6 keeps the "not constant" of model 3.
    EXPECT_FALSE(r.surface_area_constant);
    EXPECT_EQ(r.surface_area_model, 6);
    EXPECT_EQ(r.reactive_surface_areas, (std::vector<double>{0.5, 0.25}));

    // The base term is stored as a mechanism term without species, ahead of the real ones. The
    // term with -400 leaves no entry, so the list holds the base term and the one with -1.
    ASSERT_EQ(r.mechanism_term_count, 2);
    ASSERT_EQ(r.mechanism_terms.size(), 2u);
    EXPECT_EQ(r.mechanism_terms[0].rate_constant, 1e-3);
    EXPECT_EQ(r.mechanism_terms[0].activation_energy, 1000.0);
    EXPECT_EQ(r.mechanism_terms[0].species_count, 0);
    const MechanismTerm& m = r.mechanism_terms[1];
    EXPECT_EQ(m.rate_constant, 0.1);
    // Names and exponents stay in step when lines are dropped: CO2 moves up to the second place
    // and takes its 0.5 along.
    EXPECT_EQ(m.species_count, 2);
    EXPECT_EQ(m.species_names, (std::vector<std::string>{"H+", "CO2"}));
    EXPECT_EQ(m.exponents, (std::vector<double>{1.0, 0.5}));

    // Only points and polylines get an id from their name here; the surface keeps its name with id
    // -1.
    EXPECT_EQ(r.switch_off_geometry_kinds,
              (std::vector<std::string>{"POINT", "POLYLINE", "SURFACE"}));
    EXPECT_EQ(r.switch_off_geometry_names, (std::vector<std::string>{"P2", "LINE", "S1"}));
    EXPECT_EQ(r.switch_off_geometry_ids, (std::vector<int>{2, 0, -1}));
}

TEST_F(ReactionBlock, UnknownSwitchOffGeometryEndsTheRun)
{
    const struct
    {
        const char* entry;
        const char* message;
    } cases[] = {
        {"POINT P9", "error in CKinReact::Read: point name not found!\n"},
        {"POLYLINE NONE", "error in CKinReact::Read: polyline name not found!\n"},
    };
    for (const auto& c : cases)
    {
        const CallResult r =
            Read(std::string("#REACTION\n $SWITCH_OFF_GEOMETRY\n  ") + c.entry + "\n#STOP\n");
        EXPECT_EQ(r.exit_code, 1) << c.entry;
        // Only the start is compared, because the location follows the message.
        EXPECT_EQ(r.err.substr(0, std::string(c.message).size()), c.message) << r.err;
        EXPECT_NE(r.err.find("m.krc\", line 3"), std::string::npos) << r.err;
        // The read was cut short, so the kinetic data is cleared before the next case reads the
        // same registries.
        KRDelete();
    }
}

// Every test starts from a reaction that passes the check, so a message can only come from the one
// thing the test changed.
class Consistency : public KrcFixture
{
protected:
    // A monod reaction "A = B" with rate 1 and a Monod and an inhibition term.
    static CKinReact Usable()
    {
        CKinReact r;
        r.name = "R";
        r.type = "monod";
        r.rate_constant = 1.0;
        r.number_reactionpartner = 2;
        r.partner_names = {"A", "B"};
        r.stoich_coefficients = {-1, 1};
        // The same term serves both lists, and its concentration has to be above zero, as the
        // check rejects 0 for a Monod term. The counts set below match the lists, so the check has
        // nothing to lower.
        MonodTerm term;
        term.concentration = 0.5;
        r.monod_terms = {term};
        r.inhibition_terms = {term};
        r.monod_term_count = 1;
        r.inhibition_term_count = 1;
        return r;
    }
};

TEST_F(Consistency, EachFaultIsReported)
{
    // The rate is compared with a small limit rather than with 0 itself, as 1e-17 already counts
    // as zero. An exchange reaction may have a zero rate. For a wrong number of partners or
    // coefficients the message also lists those that are there.
    const struct
    {
        const char* fault;
        void (*apply)(CKinReact&);
        std::string out;
    } cases[] = {
        {"none", [](CKinReact&) {}, ""},
        {"zero rate", [](CKinReact& r) { r.rate_constant = 1e-17; }, " Rateconstant is zero\n"},
        {"zero rate of an exchange",
         [](CKinReact& r)
         {
             r.rate_constant = 0.0;
             r.type = "exchange";
         },
         ""},
        {"partner count", [](CKinReact& r) { r.number_reactionpartner = 3; },
         " Not enough reaction partners\nA  B  \n"},
        {"coefficient count", [](CKinReact& r) { r.stoich_coefficients = {-1}; },
         " Not enough stochieometric coefficients for reaction partners\n-1  \n"},
        {"type", [](CKinReact& r) { r.type = "NULL"; }, "Unknown reaction type\n"},
        {"Monod concentration", [](CKinReact& r) { r.monod_terms[0].concentration = 0.0; },
         " Monod Concentration of reaction R smaller than 0.0  \n"},
        {"inhibition concentration",
         [](CKinReact& r) { r.inhibition_terms[0].concentration = -1.0; },
         " Inhibition Concentration of reaction R smaller than 0.0  \n"},
    };
    for (const auto& c : cases)
    {
        CKinReact r = Usable();
        c.apply(r);
        bool ok = false;
        const CallResult out = Capture([&] { ok = r.CheckConsistency(); });
        // The return value and the output are tied together: the check succeeds exactly when it
        // prints nothing.
        EXPECT_EQ(ok, c.out.empty()) << c.fault;
        EXPECT_EQ(out.out, c.out) << c.fault;
    }
}

// A count above the length of its list is corrected silently and is no fault: 4 Monod terms become
// 1, 2 production terms become 0, and the check still succeeds. Code that loops up to the count
// would otherwise run past the end of the list.
TEST_F(Consistency, TermCountsAreLoweredToTheirLists)
{
    CKinReact r = Usable();
    r.monod_term_count = 4;
    r.production_term_count = 2;
    EXPECT_TRUE(r.CheckConsistency());
    EXPECT_EQ(r.monod_term_count, 1);
    EXPECT_EQ(r.inhibition_term_count, 1);
    EXPECT_EQ(r.production_term_count, 0);
}

TEST_F(Consistency, NaplDissolutionNeedsItsBlobAndAUsableComponent)
{
    auto* blob = new CKinBlob();
    blob->name = "Blob1";
    kinblob_registry.push_back(blob);
    // Component A must be registered, because the check looks up the first reaction partner by
    // name. The reference lets each case change the solubility and density of that registered
    // component.
    CompProperties& napl = AddComponent("A");
    // The limits differ: a solubility of 0 is accepted and only a negative one refused, whereas a
    // density of 0 is already invalid.
    const struct
    {
        const char* blob;
        const char* partner;
        double solubility;
        double density;
        std::string out;
    } cases[] = {
        {"Blob1", "A", 0.0, 5000.0, ""},
        {"Other", "A", 0.0, 5000.0, " Blob_Name Other defined in Reaction R does not exist \n"},
        {"Blob1", "A", -1e-3, 5000.0,
         " Invalid maximum solubility Csat_pure: -0.001 in Reaction R\n"},
        {"Blob1", "A", 0.0, 0.0, " Invalid NAPL density Density_NAPL: 0 in Reaction R\n"},
        {"Blob1", "Z", 0.0, 5000.0,
         " First reaction partner Z of Reaction R is no component of the model \n"},
    };
    for (const auto& c : cases)
    {
        // Only the type, the blob name and the first partner differ from the usable reaction, so
        // the blob and component checks are the ones that can speak up.
        CKinReact r = Usable();
        r.type = "NAPLdissolution";
        r.blob_name = c.blob;
        r.partner_names[0] = c.partner;
        napl.max_solubility = c.solubility;
        napl.molar_density = c.density;
        bool ok = false;
        const CallResult out = Capture([&] { ok = r.CheckConsistency(); });
        EXPECT_EQ(ok, c.out.empty()) << c.out;
        EXPECT_EQ(out.out, c.out);
    }
}
}  // namespace
}  // namespace trx::test
