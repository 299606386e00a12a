// KRWrite: the layout of the echo file, the blobs also on standard output,
// and an echo that, read back, gives the records it was written from.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "base/result_file.h"
#include "tests/kinetics/krc_fixture.h"

namespace trx::test
{
namespace
{
// Checks the text that KRWrite and WriteKineticsEcho produce from the kinetic registries. The
// records get into the registries either through KRRead from a short input or by hand, and the
// result is compared with literal text, so spaces, tabs and blank lines count. The last test goes
// the other way: EchoReader turns the written file back into records, which are compared member by
// member with the registries. The order is fixed by the data flow: fill the registries, write the
// echo, then build the reader on the text of the finished file.
constexpr const char* kEchoHeader =
    "\n; Reactions ----------------------------------------------------------------- \n";

class KineticsEcho : public KrcFixture
{
protected:
    // KRWrite gets only the base path and adds the suffix itself, so the tests look for "m_echo"
    // beside "m.krc".
    std::string EchoFile() const { return base() + "_echo"; }
};

TEST_F(KineticsEcho, OnlySettingsAppendTheHeaderAndTheSettings)
{
    // The file exists before the echo is written, so the "kept" line in the expected text shows
    // that KRWrite appends instead of truncating.
    dir_.Write("m_echo", "kept\n");
    // Only some settings are given, so that the echo has to show defaults for the others, such as
    // 1e-10 for the relative error and -1 for the bacteria capacity.
    Read(
        "#KINREACTIONDATA\n $SOLVER_TYPE\n  2\n $SURFACES\n  0 1.5\n  1 2\n  2 3\n"
        " $NO_REACTIONS\n  POINT P1\n  SURFACE S1\n $REACTION_DEACTIVATION\n  1 0.5 1\n#STOP\n");
    const CallResult r = Capture([&] { EXPECT_TRUE(KRWrite(base())); });
    // Without blob records nothing goes to standard output; the settings are written to the file
    // only.
    EXPECT_EQ(r.out, "");
    // The surface positions count from 0 in the input and from 1 in the echo, so "0 1.5" becomes
    // "1  1.5". NO_REACTIONS has no "$" in the echo, and two of the headings end in a tab;
    // EchoReader depends on both.
    EXPECT_EQ(ReadFile(EchoFile()), std::string("kept\n") + kEchoHeader +
                                        "\n#KINREACTIONDATA\n"
                                        "$SOLVER_TYPE\n2\n"
                                        "$RELATIVE_ERROR\n1e-10\n"
                                        "$MIN_TIMESTEP\n1e-10\n"
                                        "$INITIAL_TIMESTEP\n1e-10\n"
                                        "$BACTERIACAPACITY\n-1\n"
                                        "$SURFACES\n1  1.5\n2  2\n3  3\n"
                                        "NO_REACTIONS\nPOINT  P1\nSURFACE  S1\n"
                                        "$REACTION_DEACTIVATION\t\n1 0.5 1\n"
                                        "$DEBUG_OUTPUT\t\n0\n"
                                        "\n");
}

TEST_F(KineticsEcho, ReactionsByType)
{
    // The record is built by hand, which sets exactly the members under test without the
    // consistency check of KRRead. It is not deleted here because it goes into the registry, which
    // the fixture empties after the test.
    auto* monod = new CKinReact();
    monod->name = "R1";
    monod->type = "monod";
    monod->bacteria_name = "Bac";
    // Fills the partner names and the signed coefficients from the text. The coefficient left out
    // before B counts as 1, and the echo writes it out: "2 A + 1 B = 1 C".
    monod->ReadReactionEquation("2 A + B = C");
    monod->rate_constant = 1.5e-5;
    monod->rate_order = 2;
    monod->grow = 1;
    MonodTerm term;
    term.species = "A";
    term.concentration = 0.25;
    term.order = 1;
    monod->monod_terms = {term, term};
    monod->monod_term_count = 1;  // only the counted terms are echoed
    monod->inhibition_terms = {term};
    monod->inhibition_term_count = 1;
    // This list has no count member beside it, so the echo goes by its size. Its entries are
    // written without the order, which is why the expected line ends after 0.25.
    monod->production_stoich_terms = {term};
    monod->isotope_model = "isotope_fractionation";
    monod->light_isotope_name = "L";
    monod->heavy_isotope_name = "H";
    monod->isotope_enrichment_factor = -5.5;
    kinreact_registry.push_back(monod);

    auto* exchange = new CKinReact();
    exchange->name = "R2";
    exchange->type = "exchange";
    exchange->sorption_type = "linear";
    // Set by hand together with the names and coefficients, since no equation is parsed for this
    // record; the three have to agree in length.
    exchange->number_reactionpartner = 3;
    exchange->partner_names = {"S", "Z", "T"};
    exchange->stoich_coefficients = {1, 0, 2};  // starts on the right side; 0 is left out
    exchange->exchange_parameters = {0.001, 0.5, 1};
    kinreact_registry.push_back(exchange);

    // The function is called with two string streams, so the test needs neither a file nor
    // captured output and can check both targets separately.
    std::ostringstream echo;
    std::ostringstream console;
    WriteKineticsEcho(echo, console);
    // The exchange reaction has no rate, growth or term sections, and the monod reaction has no
    // exchange parameters. No settings section follows because the test puts no settings record
    // into the registry.
    EXPECT_EQ(echo.str(), std::string(kEchoHeader) +
                              "#REACTION\n$NAME\nR1\n$TYPE\nmonod\n$BACTERIANAME\nBac\n"
                              "$EQUATION\n 2 A + 1 B = 1 C\n"
                              "$RATECONSTANT\n1.5e-05   2\n"
                              "$GROWTH\n1\n"
                              "$MONODTERMS\nA  0.25  1\n"
                              "$INHIBITIONTERMS\nA  0.25  1\n"
                              "$PRODUCTIONSTOCH\nA  0.25  \n"
                              "$ISOTOPE_FRACTIONATION\nL  H  -5.5\n"
                              "\n"
                              "#REACTION\n$NAME\nR2\n$TYPE\nexchange\n$SORPTION_TYPE\nlinear\n"
                              "$EQUATION\n = 1 S + 2 T\n"
                              "EXCHANGE_PARAMETERS\n0.001  0.5  1  \n"
                              "\n");
    EXPECT_EQ(console.str(), "");
}

TEST_F(KineticsEcho, EachBlobGoesToTheFileAndToStandardOutput)
{
    // B1 tests the list of areas, where DOMAIN comes without a name. B2 tests the modified
    // correlation, whose 13 numbers are all different so that a swapped pair would show in the
    // echo.
    Read(
        "#BLOB_PROPERTIES\n $NAME\n  B1\n $D50\n  0.00025\n $INTERFACIAL_AREA\n  DOMAIN 0.5\n"
        "  POINT P1 1.5\n"
        "#BLOB_PROPERTIES\n $NAME\n  B2\n $UI\n  3.5\n $CALC_SHERWOOD_MODIFIED\n"
        "  1 2 3 4 5 6 7 8 9 10 11 12 13\n#STOP\n");
    // The echo puts "domain" where the input has no name for DOMAIN. Values that were not given
    // appear as -1, and the modified section is left out because B1 does not have that keyword.
    const std::string b1 =
        "\n#BLOB_PROPERTIES\n$NAME\nB1\n$D50\n0.00025\n"
        "$CALC_SHERWOOD\n Sh_factor : -1\n Re_expo   : -1\n Sc_expo   : -1\n"
        "$GEOMETRY\n-1\n"
        "$INTERFACIAL_AREA\n"
        " Geotype : DOMAIN   Geoname : domain   Value   : 0.5\n"
        " Geotype : POINT   Geoname : P1   Value   : 1.5\n"
        "\n";
    // The 13 numbers of the input fill the lines from Pe_expo to Pfannkuch_constant in order. The
    // lines before them come from keywords of their own, so UI is 3.5 from "$UI" and the others
    // stay at -1. The heading of the areas is written even though the list is empty.
    const std::string b2 =
        "\n#BLOB_PROPERTIES\n$NAME\nB2\n$D50\n-1\n"
        "$CALC_SHERWOOD\n Sh_factor : -1\n Re_expo   : -1\n Sc_expo   : -1\n"
        "$GEOMETRY\n-1\n"
        "$INTERFACIAL_AREA\n"
        "$CALC_SHERWOOD_MODIFIED \n"
        " UI                   : 3.5\n"
        " dM                   : -1\n"
        " NAPL_CONTENT_INI     : -1\n"
        " NAPL_CONTENT_RESIDUAL: -1\n"
        " GRAIN_SPHERE_RATIO   : -1\n"
        " TORTUOSITY           : -1\n"
        " LENGTH               : -1\n"
        " Pe_expo           : 1\n"
        " NContent_expo     : 2\n"
        " WContent_expo     : 3\n"
        " d50_expo          : 4\n"
        " n_expo            : 5\n"
        " delta_expo        : 6\n"
        " UI_expo           : 7\n"
        " NCont_ini_expo    : 8\n"
        " NCont_res_expo    : 9\n"
        " GSR_expo          : 10\n"
        " Tort_expo         : 11\n"
        " Length_expo       : 12\n"
        " Pfannkuch_constant: 13\n"
        "\n";
    const CallResult r = Capture([&] { KRWrite(base()); });
    // Standard output gets the blob sections alone, without the header line that starts the file.
    EXPECT_EQ(r.out, b1 + b2);
    const std::string echo = ReadFile(EchoFile());
    // Only the start of the file is compared. The input has no #KINREACTIONDATA, so KRRead adds a
    // default settings record, and its section follows the blobs.
    EXPECT_EQ(echo.substr(0, std::string(kEchoHeader).size() + b1.size() + b2.size()),
              kEchoHeader + b1 + b2);
}

TEST_F(KineticsEcho, FileThatCannotBeWrittenEndsTheRun)
{
    Read("#KINREACTIONDATA\n#STOP\n");
    // The directory does not exist, so opening the file fails no matter what rights the test runs
    // with.
    const std::string missing = (dir_.path() / "no_such_dir" / "m").string();
    const CallResult r = Capture(
        [&]
        {
            // KRWrite reports the failure by its return value. It shares one Capture with
            // CheckResultFiles, so the exit code and the message below are those of the two calls
            // together.
            EXPECT_FALSE(KRWrite(missing));
            trx::CheckResultFiles();
        });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Error: the result file " + missing +
                         "_echo could not be written: it cannot be opened (No such file or "
                         "directory)\n");
}

// The members that the echo of a blob class with the modified Sherwood
// correlation lists after "$CALC_SHERWOOD_MODIFIED ", in its order.
const std::vector<double CKinBlob::*> kModifiedSherwoodEcho = {&CKinBlob::UI,
                                                               &CKinBlob::dM,
                                                               &CKinBlob::NAPL_CONTENT_INI,
                                                               &CKinBlob::NAPL_CONTENT_RESIDUAL,
                                                               &CKinBlob::GRAIN_SPHERE_RATIO,
                                                               &CKinBlob::TORTUOSITY,
                                                               &CKinBlob::LENGTH,
                                                               &CKinBlob::Pe_expo,
                                                               &CKinBlob::NContent_expo,
                                                               &CKinBlob::WContent_expo,
                                                               &CKinBlob::d50_expo,
                                                               &CKinBlob::n_expo,
                                                               &CKinBlob::delta_expo,
                                                               &CKinBlob::UI_expo,
                                                               &CKinBlob::NCont_ini_expo,
                                                               &CKinBlob::NCont_res_expo,
                                                               &CKinBlob::GSR_expo,
                                                               &CKinBlob::Tort_expo,
                                                               &CKinBlob::Length_expo,
                                                               &CKinBlob::Pfannkuch_constant};

// Reads an echo file back: each section into a record of its own, with the
// members that the echo holds.
class EchoReader
{
public:
    // Splits the whole text at once; getline drops the line ends, so the blank line that closes a
    // section becomes an empty string.
    explicit EchoReader(const std::string& text)
    {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines_.push_back(line);
    }

    // Each list keeps the order of the file, so that entry i can be compared with entry i of the
    // matching registry.
    std::vector<CKinReact> reactions;
    std::vector<CKinBlob> blobs;
    std::vector<CKinReactData> settings;

    // Walks forward through the lines once. A section reader takes its lines up to and including
    // the closing blank line; lines between sections, such as the header, match no heading and are
    // skipped.
    void ReadAll()
    {
        while (at_ < lines_.size())
        {
            // The position moves on before the section reader is called, so that it starts at the
            // line after the heading. The reference stays valid because lines_ is not changed
            // after construction.
            const std::string& line = lines_[at_++];
            if (line == "#REACTION")
                reactions.push_back(Reaction());
            else if (line == "#BLOB_PROPERTIES")
                blobs.push_back(Blob());
            else if (line == "#KINREACTIONDATA")
                Settings(settings.emplace_back());
        }
    }

private:
    // Past the last line it gives an empty string and stays where it is, so a text that ends early
    // fails the keyword comparisons instead of being indexed out of range.
    std::string Next() { return at_ < lines_.size() ? lines_[at_++] : std::string(); }
    // Looks at the line without taking it, which lets the callers test for optional sections.
    bool NextIs(const std::string& keyword) const
    {
        return at_ < lines_.size() && lines_[at_] == keyword;
    }
    // The value line after `keyword`.
    std::istringstream After(const std::string& keyword)
    {
        // Takes the line even if it differs from the keyword. EXPECT is needed here, since the
        // ASSERT macros return without a value and cannot be used in a function that returns one.
        EXPECT_EQ(Next(), keyword);
        return std::istringstream(Next());
    }
    // The lines up to the next keyword line or the empty line.
    std::vector<std::string> List()
    {
        std::vector<std::string> entries;
        // The line that ends the list is not taken, so the caller can still check it. The two
        // names are listed because the echo writes these headings without "$"; the emptiness test
        // keeps the blank line for the end-of-section check.
        while (at_ < lines_.size() && !lines_[at_].empty() && lines_[at_][0] != '$' &&
               lines_[at_] != "NO_REACTIONS" && lines_[at_] != "EXCHANGE_PARAMETERS")
            entries.push_back(lines_[at_++]);
        return entries;
    }
    std::vector<MonodTerm> Terms(const std::string& keyword)
    {
        EXPECT_EQ(Next(), keyword);
        std::vector<MonodTerm> terms;
        for (const std::string& entry : List())
        {
            std::istringstream values(entry);
            MonodTerm t;
            // For "$PRODUCTIONSTOCH" the line holds two values only. The third extraction then
            // fails at the end of the line and leaves the order as MonodTerm initialised it.
            values >> t.species >> t.concentration >> t.order;
            terms.push_back(t);
        }
        return terms;
    }
    // " label : value" -> value.
    double Labelled()
    {
        const std::string line = Next();
        // Takes what follows the first colon, so " UI                   : 3.5" gives 3.5. The
        // label itself is not checked here. In a line without a colon, npos + 1 wraps to 0 and
        // stod gets the whole line, throwing if no number starts it.
        return std::stod(line.substr(line.find(':') + 1));
    }

    // Follows the fixed order of the sections in the echo. Optional ones are looked for with
    // NextIs, and for the rest a different heading fails the test.
    CKinReact Reaction()
    {
        CKinReact r;
        After("$NAME") >> r.name;
        After("$TYPE") >> r.type;
        if (NextIs("$BACTERIANAME"))
            After("$BACTERIANAME") >> r.bacteria_name;
        if (NextIs("$SORPTION_TYPE"))
            After("$SORPTION_TYPE") >> r.sorption_type;
        // The whole line goes through the same parser as the input, which also restores the number
        // of partners and the signs: " 2 A + 1 B = 1 C" gives -2, -1 and 1.
        r.ReadReactionEquation(After("$EQUATION").str());
        // This heading announces a whole group: growth and the three term lists have to follow it,
        // even if a list is empty.
        if (NextIs("$RATECONSTANT"))
        {
            After("$RATECONSTANT") >> r.rate_constant >> r.rate_order;
            After("$GROWTH") >> r.grow;
            r.monod_terms = Terms("$MONODTERMS");
            r.inhibition_terms = Terms("$INHIBITIONTERMS");
            r.production_stoich_terms = Terms("$PRODUCTIONSTOCH");
            r.monod_term_count = static_cast<int>(r.monod_terms.size());
            r.inhibition_term_count = static_cast<int>(r.inhibition_terms.size());
            if (NextIs("$ISOTOPE_FRACTIONATION"))
            {
                After("$ISOTOPE_FRACTIONATION") >> r.light_isotope_name >> r.heavy_isotope_name >>
                    r.isotope_enrichment_factor;
                // The echo holds no model name; the presence of the section stands for it.
                r.isotope_model = "isotope_fractionation";
            }
        }
        if (NextIs("EXCHANGE_PARAMETERS"))
        {
            // Kept in a variable because the loop reads one line to its end; calling After in the
            // loop would take a new line each time. The number of parameters is not written, so
            // reading stops at the first failed extraction.
            std::istringstream values = After("EXCHANGE_PARAMETERS");
            for (double p; values >> p;)
                r.exchange_parameters.push_back(p);
        }
        // The closing blank line is taken here, which also makes any section that the reader does
        // not know fail the test.
        EXPECT_EQ(Next(), "");
        return r;
    }

    CKinBlob Blob()
    {
        CKinBlob b;
        After("$NAME") >> b.name;
        After("$D50") >> b.d50;
        // Three labelled lines follow this heading instead of one plain value line, so Next is
        // used and not After.
        EXPECT_EQ(Next(), "$CALC_SHERWOOD");
        b.Sh_factor = Labelled();
        b.Re_expo = Labelled();
        b.Sc_expo = Labelled();
        After("$GEOMETRY") >> b.Geometry_expo;
        EXPECT_EQ(Next(), "$INTERFACIAL_AREA");
        for (const std::string& entry : List())
        {
            std::istringstream words(entry);
            std::string label, colon, kind, name;
            double value = 0.0;
            // The words come in groups of label, colon and value; label and colon are overwritten
            // each time and only kind, name and value are kept. " Geotype : POINT   Geoname : P1
            // Value   : 1.5" gives POINT, P1 and 1.5.
            words >> label >> colon >> kind >> label >> colon >> name >> label >> colon >> value;
            b.interfacial_area_kinds.push_back(kind);
            b.interfacial_area_names.push_back(name);
            b.interfacial_area_values.push_back(value);
        }
        // The space at the end belongs to the heading as written; without it the section would not
        // be recognised and the blank-line check below would fail.
        if (NextIs("$CALC_SHERWOOD_MODIFIED "))
        {
            Next();
            b.modified_sherwood_given = true;
            // The values are assigned purely by position, so kModifiedSherwoodEcho has to keep the
            // order in which the echo writes the lines.
            for (double CKinBlob::*field : kModifiedSherwoodEcho)
                b.*field = Labelled();
        }
        EXPECT_EQ(Next(), "");
        return b;
    }

    // Fills the new element of settings in place; no other element is added meanwhile, so the
    // reference stays valid.
    void Settings(CKinReactData& d)
    {
        After("$SOLVER_TYPE") >> d.solver_type;
        After("$RELATIVE_ERROR") >> d.relative_error;
        After("$MIN_TIMESTEP") >> d.min_timestep;
        After("$INITIAL_TIMESTEP") >> d.initial_timestep;
        After("$BACTERIACAPACITY") >> d.max_bacteria_capacity;
        EXPECT_EQ(Next(), "$SURFACES");
        // The position check below counts from the size of the list, so it has to start empty
        // whatever a new record holds.
        d.surface_capacities.clear();
        for (const std::string& entry : List())
        {
            std::istringstream values(entry);
            int position = 0;
            double capacity = 0.0;
            values >> position >> capacity;
            // Positions in the echo start at 1. Before the first entry is stored the size is 0, so
            // 1 is expected, then 2, and so on without gaps.
            EXPECT_EQ(position, static_cast<int>(d.surface_capacities.size()) + 1);
            d.surface_capacities.push_back(capacity);
        }
        EXPECT_EQ(Next(), "NO_REACTIONS");
        for (const std::string& entry : List())
        {
            std::istringstream words(entry);
            std::string kind, name;
            words >> kind >> name;
            d.no_reaction_geometry_kinds.push_back(kind);
            d.no_reaction_geometry_names.push_back(name);
        }
        // The tab is part of the heading line and has to be in the keyword. Three values follow it
        // in the echo; further words of the input line, such as RELATIVE and its number, are not
        // in it.
        After("$REACTION_DEACTIVATION\t") >> d.deactivation_mode >> d.deactivation_threshold >>
            d.deactivated_nodes_output;
        After("$DEBUG_OUTPUT\t") >> d.debug_output;
        EXPECT_EQ(Next(), "");
    }

    std::vector<std::string> lines_;
    // Index of the next line to be taken; it only grows and never passes the size of lines_.
    std::size_t at_ = 0;
};

void ExpectSameTerms(const std::vector<MonodTerm>& echoed, const std::vector<MonodTerm>& read,
                     int count, const std::string& what)
{
    // A differing size ends this function before the loop can index past the shorter list; the
    // calling test itself goes on. The list that was read may be longer than count, since only the
    // counted terms are echoed.
    ASSERT_EQ(echoed.size(), static_cast<std::size_t>(count)) << what;
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ(echoed[i].species, read[i].species) << what;
        EXPECT_EQ(echoed[i].concentration, read[i].concentration) << what;
        // The echo leaves out the order for this list, so there is nothing to compare it with.
        if (what != "$PRODUCTIONSTOCH")
        {
            EXPECT_EQ(echoed[i].order, read[i].order) << what;
        }
    }
}

TEST_F(KineticsEcho, EchoReadBackGivesTheRecordsItWasWrittenFrom)
{
    // Comes before Read because reaction R3 depends on this component when the input is checked.
    AddNaplComponent();
    Read(kEveryKeywordKrc);
    // Capture keeps the blob sections, which also go to standard output, out of the output of the
    // test.
    Capture([&] { KRWrite(base()); });
    EchoReader reader(ReadFile(EchoFile()));
    reader.ReadAll();

    // Stops the test on a different size, since the loop uses one index for both lists.
    ASSERT_EQ(reader.reactions.size(), kinreact_registry.size());
    for (std::size_t i = 0; i < kinreact_registry.size(); ++i)
    {
        const CKinReact& read = *kinreact_registry[i];
        const CKinReact& echoed = reader.reactions[i];
        EXPECT_EQ(echoed.name, read.name);
        EXPECT_EQ(echoed.type, read.type);
        EXPECT_EQ(echoed.number_reactionpartner, read.number_reactionpartner) << read.name;
        EXPECT_EQ(echoed.partner_names, read.partner_names) << read.name;
        EXPECT_EQ(echoed.stoich_coefficients, read.stoich_coefficients) << read.name;
        // The equation is compared for every type, but the rate, growth, terms and isotope data
        // for monod reactions only. EXPECT_EQ on doubles is exact, so the input has to use numbers
        // that survive being written as text, such as 1.5e-5.
        if (read.type == "monod")
        {
            EXPECT_EQ(echoed.bacteria_name, read.bacteria_name);
            EXPECT_EQ(echoed.rate_constant, read.rate_constant);
            EXPECT_EQ(echoed.rate_order, read.rate_order);
            EXPECT_EQ(echoed.grow, read.grow);
            ExpectSameTerms(echoed.monod_terms, read.monod_terms, read.monod_term_count,
                            "$MONODTERMS");
            ExpectSameTerms(echoed.inhibition_terms, read.inhibition_terms,
                            read.inhibition_term_count, "$INHIBITIONTERMS");
            ExpectSameTerms(echoed.production_stoich_terms, read.production_stoich_terms,
                            static_cast<int>(read.production_stoich_terms.size()),
                            "$PRODUCTIONSTOCH");
            EXPECT_EQ(echoed.isotope_model, read.isotope_model);
            EXPECT_EQ(echoed.light_isotope_name, read.light_isotope_name);
            EXPECT_EQ(echoed.heavy_isotope_name, read.heavy_isotope_name);
            EXPECT_EQ(echoed.isotope_enrichment_factor, read.isotope_enrichment_factor);
        }
        if (read.type == "exchange")
        {
            EXPECT_EQ(echoed.sorption_type, read.sorption_type);
            EXPECT_EQ(echoed.exchange_parameters, read.exchange_parameters);
        }
    }

    ASSERT_EQ(reader.blobs.size(), kinblob_registry.size());
    for (std::size_t i = 0; i < kinblob_registry.size(); ++i)
    {
        const CKinBlob& read = *kinblob_registry[i];
        const CKinBlob& echoed = reader.blobs[i];
        EXPECT_EQ(echoed.name, read.name);
        EXPECT_EQ(echoed.interfacial_area_kinds, read.interfacial_area_kinds);
        EXPECT_EQ(echoed.interfacial_area_names, read.interfacial_area_names);
        EXPECT_EQ(echoed.interfacial_area_values, read.interfacial_area_values);
        EXPECT_EQ(echoed.modified_sherwood_given, read.modified_sherwood_given);
        std::vector<double CKinBlob::*> fields = {&CKinBlob::d50, &CKinBlob::Sh_factor,
                                                  &CKinBlob::Re_expo, &CKinBlob::Sc_expo,
                                                  &CKinBlob::Geometry_expo};
        // Adds the members of the modified section to the five that each blob echoes, so that one
        // loop compares them all and names the blob on failure.
        fields.insert(fields.end(), kModifiedSherwoodEcho.begin(), kModifiedSherwoodEcho.end());
        for (double CKinBlob::*field : fields)
            EXPECT_EQ(echoed.*field, read.*field) << read.name;
    }

    // The input has one settings block, and front() below needs at least one record.
    ASSERT_EQ(reader.settings.size(), 1u);
    const CKinReactData& read = *kinreactdata_registry.front();
    const CKinReactData& echoed = reader.settings.front();
    EXPECT_EQ(echoed.solver_type, read.solver_type);
    EXPECT_EQ(echoed.relative_error, read.relative_error);
    EXPECT_EQ(echoed.min_timestep, read.min_timestep);
    EXPECT_EQ(echoed.initial_timestep, read.initial_timestep);
    EXPECT_EQ(echoed.max_bacteria_capacity, read.max_bacteria_capacity);
    EXPECT_EQ(echoed.surface_capacities, read.surface_capacities);
    // Kinds and names are what the echo holds; the geometry ids are not in it and are therefore
    // not compared.
    EXPECT_EQ(echoed.no_reaction_geometry_kinds, read.no_reaction_geometry_kinds);
    EXPECT_EQ(echoed.no_reaction_geometry_names, read.no_reaction_geometry_names);
    EXPECT_EQ(echoed.deactivation_mode, read.deactivation_mode);
    EXPECT_EQ(echoed.deactivation_threshold, read.deactivation_threshold);
    EXPECT_EQ(echoed.deactivated_nodes_output, read.deactivated_nodes_output);
    EXPECT_EQ(echoed.debug_output, read.debug_output);
}
}  // namespace
}  // namespace trx::test
