/*
 * Reads a reaction block into a CKinReact, parses its equation and tests the result. Read hands
 * the lines of the block to kReactionKeywords, whose handlers fill scalars, append to lists and
 * count unusable lines through SkipLine. Some handlers depend on what earlier lines have set:
 * thresholds attach to Monod terms already read, temperature parameters depend on the reaction
 * type, and exchange parameters on the sorption type. CheckConsistency comes afterwards, since it
 * needs the finished record and, for NAPL dissolution, the filled blob and component registries.
 */
#include "kinetics/kinetic_reaction.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "base/fatal_error.h"
#include "base/keyword_values.h"
#include "base/message_log.h"
#include "base/run_warnings.h"
#include "kinetics/kinetic_blob.h"
#include "kinetics/kinetic_reactions.h"
#include "kinetics/krc_block_reading.h"
#include "materials/component_properties.h"

namespace
{
// Double-precision machine epsilon, used in the consistency tests as an absolute tolerance around
// zero: a value such as 1e-17 counts as zero.
constexpr double kEpsilon = 2.220446049250313e-16;

// The exact comparison works because the markers are assigned, not computed, and stay in place
// when the line has no value. An input that spells out -99 as the order or -1e9 as the
// concentration is therefore treated as missing too.
bool IsUnread(const MonodTerm& term)
{
    return term.order == MonodTerm::kUnreadOrder ||
           term.concentration == MonodTerm::kUnreadConcentration;
}

// One term line of a Monod-type list: name, concentration, order.
MonodTerm ReadTermLine(const std::string& entry, const char* keyword)
{
    trx::ValueLine values = trx::ValueLine::Of(entry, keyword);
    MonodTerm term;
    values.Read(term.species);
    values.Read(term.concentration);
    values.Read(term.order);
    return term;
}

// Logs a line of the block that cannot be used; the reaction counts it.
void SkipLine(CKinReact& r, const char* message)
{
    LogLine(message);
    ++r.input_errors;
}

// The log line of a term list for a term with a value missing.
const char* TermSkipMessage(const std::string& keyword)
{
    if (keyword == "$INHIBITIONTERMS")
        return " ERROR reading Inhibition Terms  - skipping";
    if (keyword == "$PRODUCTIONTERMS")
        return " ERROR reading Production Terms  - skipping";
    // "$MONODTERMS" ends up here, being the third keyword that uses ReadTermList.
    return " ERROR reading Monod Terms  - skipping";
}

// A Monod, inhibition or production list: a term with a value missing is
// logged and dropped, the others are appended and counted.
void ReadTermList(CKinReact& r, const KrcInput& input, std::vector<MonodTerm>& terms, int& count)
{
    const char* skip_message = TermSkipMessage(input.keyword);
    ReadKrcList(input.in,
                [&](const std::string& entry)
                {
                    MonodTerm term = ReadTermLine(entry, input.keyword);
                    if (IsUnread(term))
                    {
                        SkipLine(r, skip_message);
                        return;
                    }
                    // The list and its count grow together and a dropped term leaves no gap: of
                    // three lines with the second incomplete, the list holds the first and the
                    // third, and the count rises by 2.
                    terms.push_back(std::move(term));
                    ++count;
                });
}

void ReadThresholds(CKinReact& r, const KrcInput& input)
{
    ReadKrcList(input.in,
                [&](const std::string& entry)
                {
                    const MonodTerm threshold = ReadTermLine(entry, input.keyword);
                    if (IsUnread(threshold))
                    {
                        SkipLine(r, " ERROR reading Threshhold Terms  - skipping");
                        return;
                    }
                    // Terms can match only once they have been read, so "$THRESHHOLDTERMS" has to
                    // follow "$MONODTERMS" in the block. Taking the smaller of count and list
                    // length keeps the index valid if the two differ.
                    const int count =
                        std::min(r.monod_term_count, static_cast<int>(r.monod_terms.size()));
                    for (int i = 0; i < count; ++i)
                    {
                        MonodTerm& term = r.monod_terms[i];
                        if (term.species != threshold.species)
                            continue;
                        term.threshold_active = true;
                        term.threshold_concentration = threshold.concentration;
                        term.threshold_order = threshold.order;
                        // Ends this line, not the whole list. The first Monod term of the species
                        // takes the threshold; a second term with the same species stays without
                        // one.
                        return;
                    }
                    // A threshold without a matching term is a warning and is not added to
                    // input_errors, unlike an incomplete line.
                    trx::Warning(" WARNING: no matching MONOD SPECIES found in reaction ", r.name,
                                 " for THRESHHOLD TERM SPECIES ", threshold.species, "\n");
                });
}

void ReadProductionStoich(CKinReact& r, const KrcInput& input)
{
    ReadKrcList(input.in,
                [&](const std::string& entry)
                {
                    trx::ValueLine values = trx::ValueLine::Of(entry, input.keyword);
                    // The order keeps its unread marker because these lines have none. IsUnread
                    // would therefore reject every such term and is not applied here.
                    MonodTerm term;
                    values.Read(term.species);
                    values.Read(term.concentration);
                    r.production_stoich_terms.push_back(std::move(term));
                });
}

void ReadIsotopeFractionation(CKinReact& r, const KrcInput& input)
{
    trx::ValueLine values(input.in, input.keyword);
    values.Read(r.light_isotope_name);
    values.Read(r.heavy_isotope_name);
    values.Read(r.isotope_enrichment_factor);
    ++r.isotope_couple_count;
    r.isotope_model = "isotope_fractionation";
}

[[noreturn]] void UnknownTemperatureModel(const CKinReact& r)
{
    trx::FatalError(" Unknown model for Temperature Dependence of Reaction ", r.name,
                    " in CKinReact::Read(). ", "\n", " Aborting now!", "\n");
}

// The temperature-dependence parameters of the model: `count` values, those
// missing from the line 0.
void ReadTemperatureParameters(CKinReact& r, trx::ValueLine& values, std::size_t count)
{
    // Replaces earlier parameters, so a repeated keyword does not lengthen the list. For a Monod
    // line "1 20 5" the 1 has already been read as the model, and the list becomes {20, 5, 0, 0}.
    r.temperature_parameters.assign(count, 0.0);
    for (double& p : r.temperature_parameters)
        values.Read(p);
}

void ReadTemperatureDependence(CKinReact& r, const KrcInput& input)
{
    trx::ValueLine values(input.in, input.keyword);
    // Set before the model is known; model 0 takes it back below. A line without a number leaves
    // the model at its default 0 and ends up there as well.
    r.temperature_dependent = true;
    values.Read(r.temperature_model);
    const int model = r.temperature_model;
    if (model == 0)
    {
        r.temperature_dependent = false;
        trx::Warning(" Warning - Model 0: Reaction assumed independent of Temperature. \n");
        return;
    }
    if (model != 1 && model != 2)
        UnknownTemperatureModel(r);
    // The branch depends on the type, so "$TYPE" has to stand above this keyword. With the default
    // type "NULL" the parameters would stay unread and the last warning would be printed.
    if (r.type == "monod")
    {
        // A Monod reaction accepts model 1 alone, with four parameters; NAPL dissolution accepts
        // models 1 and 2, with three.
        if (model == 2)
            UnknownTemperatureModel(r);
        ReadTemperatureParameters(r, values, 4);
        return;
    }
    if (r.type == "NAPLdissolution")
    {
        ReadTemperatureParameters(r, values, 3);
        return;
    }
    // For the remaining types the model number and the flag are kept, but no parameters are read.
    constexpr const char* kIgnored =
        " Input values for $TEMPERATURE_DEPENDENCE keyword will be ignored. \n";
    if (r.type == "Mineralkinetics")
        trx::Warning(
            " Warning in CKinReact::Read() - Arrhenius-Equation is used for Temperature "
            "correction of Mineral Reaction ",
            r.name, "\n", kIgnored);
    else
        trx::Warning(" Warning in CKinReact::Read() - Temperature correction of ", r.type,
                     " Reaction ", r.name, " is not implemented. \n", kIgnored);
}

void ReadDrmc(CKinReact& r, const KrcInput& input)
{
    trx::ValueLine values(input.in, input.keyword);
    values.Read(r.microbe_name);
    values.Read(r.drmc_reaction_type);
    r.drmc_active = true;
}

// The next value of the line appended to `list`; `absent` when none is left.
void AppendValue(trx::ValueLine& values, std::vector<double>& list, double absent)
{
    double v = absent;
    values.Read(v);
    list.push_back(v);
}

// Needs "$SORPTION_TYPE" above it in the block; while the type is unset, just the first two values
// are taken. For "freundlich" the line "0.001 0.5" gives {0.001, 0.5, 0, 1}, the last two being
// the defaults for absent values. "langmuir" puts its third value into exchange_surface_id and not
// into the list.
void ReadExchangeParameters(CKinReact& r, const KrcInput& input)
{
    trx::ValueLine values(input.in, input.keyword);
    AppendValue(values, r.exchange_parameters, 0.0);
    AppendValue(values, r.exchange_parameters, 0.0);
    if (r.sorption_type == "langmuir")
        values.Read(r.exchange_surface_id);
    else if (r.sorption_type == "freundlich")
    {
        AppendValue(values, r.exchange_parameters, 0.0);
        AppendValue(values, r.exchange_parameters, 1.0);
    }
    else if (r.sorption_type == "linear")
        AppendValue(values, r.exchange_parameters, 1.0);
}

void ReadEquilibriumConstant(CKinReact& r, const KrcInput& input)
{
    trx::ValueLine values(input.in, input.keyword);
    const std::string model = values.Word();
    values.Read(r.log_equilibrium_constant);
    if (model == "UNIFORM")
    {
        r.equilibrium_constant_uniform = true;
        r.equilibrium_constant_chemapp = false;
    }
    else if (model == "CHEMAPP")
    {
        r.equilibrium_constant_uniform = false;
        r.equilibrium_constant_chemapp = true;
    }
    else if (model == "HKF")
    {
        r.equilibrium_constant_uniform = false;
        r.equilibrium_constant_chemapp = false;
        r.equilibrium_constant_hkf = true;
    }
    else
        trx::Warning(
            " Warning in CKinReact::Read - No valid model for Mineralkinetics "
            "equilibrium constant Km.\n");
    // The input holds a base-10 logarithm: "UNIFORM -2" appends 0.01. This happens for each model
    // word, also after the warning about an unknown one.
    r.equilibrium_constants.push_back(std::pow(10.0, r.log_equilibrium_constant));
}

void ReadReactiveSurfaceArea(CKinReact& r, const KrcInput& input)
{
    trx::ValueLine values(input.in, input.keyword);
    values.Read(r.surface_area_model);
    values.Read(r.surface_area_value);
    // Model 0 marks the area as constant and models 1 to 5 as varying. A model above 5 leaves the
    // flag as it was, and its value is still appended.
    if (r.surface_area_model == 0)
        r.surface_area_constant = true;
    else if (r.surface_area_model <= 5)
        r.surface_area_constant = false;
    else
        trx::Warning(
            " Warning in CKinReact::Read - No valid model for Mineralkinetics reactive "
            "surface area Am.\n");
    r.reactive_surface_areas.push_back(r.surface_area_value);
}

// The term line of "$BASETERM" and "$MECHANISMTERM": log10 of the rate
// constant and the activation energy.
MechanismTerm ReadMechanismTermLine(const KrcInput& input)
{
    trx::ValueLine values(input.in, input.keyword);
    MechanismTerm term;
    double log_rate = 0.0;
    // A first value of -10 becomes 1e-10. Without a number the rate constant keeps its default
    // -1.0 and does not become 10^0 = 1.
    if (values.Read(log_rate))
        term.rate_constant = std::pow(10.0, log_rate);
    values.Read(term.activation_energy);
    return term;
}

// The species lists stay empty, which tells a base term from the other mechanisms; both keywords
// append to the same list and share one count.
void ReadBaseTerm(CKinReact& r, const KrcInput& input)
{
    r.mechanism_terms.push_back(ReadMechanismTermLine(input));
    ++r.mechanism_term_count;
}

void ReadMechanismTerm(CKinReact& r, const KrcInput& input)
{
    MechanismTerm term = ReadMechanismTermLine(input);
    if (term.rate_constant == 0.0)
    {
        SkipLine(r, " ERROR reading Mechanism Terms  - skipping");
        return;
    }
    ReadKrcList(input.in,
                [&](const std::string& entry)
                {
                    trx::ValueLine values = trx::ValueLine::Of(entry, input.keyword);
                    // Markers for a missing name or exponent; 0 could not serve for the exponent,
                    // since it is a usable value. A species called "NIX" or an exponent of -99 in
                    // the input is skipped too.
                    std::string species = "NIX";
                    double exponent = -99.0;
                    values.Read(species);
                    values.Read(exponent);
                    if (species == "NIX" || exponent == -99.0)
                    {
                        SkipLine(r, " ERROR reading Mechanism Species  - skipping");
                        // Drops this species line alone; the mechanism is kept with its remaining
                        // species.
                        return;
                    }
                    term.species_names.push_back(species);
                    term.exponents.push_back(exponent);
                    ++term.species_count;
                });
    // Comes after the species lines, because the lambda fills the local term by reference and the
    // move hands its lists over.
    r.mechanism_terms.push_back(std::move(term));
    ++r.mechanism_term_count;
}

// Callback for a switch-off name that is not found. It ends the run, so no entry without a valid
// point or polyline index gets into the lists; the names it receives do not appear in the message.
[[noreturn]] void MissingSwitchOffGeometry(KrcGeometryKind kind, const std::string&,
                                           const std::string&)
{
    trx::FatalErrorToStderr(
        "error in CKinReact::Read: ", kind == KrcGeometryKind::kPoint ? "point" : "polyline",
        " name not found!\n");
}

void ReadSwitchOffGeometry(CKinReact& r, const KrcInput& input)
{
    ReadKrcGeometryList(input, r.switch_off_geometry_kinds, r.switch_off_geometry_names,
                        r.switch_off_geometry_ids, MissingSwitchOffGeometry);
}

// A Monod, inhibition or production list.
template <std::vector<MonodTerm> CKinReact::*terms, int CKinReact::*count>
void ReadTerms(CKinReact& r, const KrcInput& input)
{
    // The list and its count are template arguments, so each pair gives a function with the same
    // parameters as the other handlers, which can stand in the table directly.
    ReadTermList(r, input, r.*terms, r.*count);
}

// No keyword here is the beginning of another, so no entry carries an exclusion. A new keyword
// that extends an existing one would need it on the shorter entry, as "$CALC_SHERWOOD" has in the
// blob table.
constexpr KrcKeyword<CKinReact> kReactionKeywords[] = {
    {"$NAME", ReadKrcValue<&CKinReact::name>},
    {"$TYPE", ReadKrcValue<&CKinReact::type>},
    {"$BACTERIANAME", ReadKrcValue<&CKinReact::bacteria_name>},
    {"$EQUATION",
     [](CKinReact& r, const KrcInput& i)
     {
         const trx::ValueLine values(i.in, i.keyword);
         // A keyword without text leaves the partners and the announced count untouched. Parsing
         // an empty text would instead clear the lists and count two errors, one for the absent "
         // = " and one for 0 partners against 2.
         if (!values.Missing())
             r.ReadReactionEquation(values.Text());
     }},
    {"$RATECONSTANT",
     [](CKinReact& r, const KrcInput& i)
     {
         trx::ValueLine values(i.in, i.keyword);
         values.Read(r.rate_constant);
         // The order may be left out and then keeps its value, 1.0 by default. "$REACTION_ORDER"
         // writes the same member, so the later of the two lines wins.
         values.Read(r.rate_order);
     }},
    {"$GROWTH", ReadKrcValue<&CKinReact::grow>},
    {"$MONODTERMS", ReadTerms<&CKinReact::monod_terms, &CKinReact::monod_term_count>},
    {"$THRESHHOLDTERMS", ReadThresholds},
    {"$INHIBITIONTERMS",
     ReadTerms<&CKinReact::inhibition_terms, &CKinReact::inhibition_term_count>},
    {"$PRODUCTIONTERMS",
     ReadTerms<&CKinReact::production_terms, &CKinReact::production_term_count>},
    {"$PRODUCTIONSTOCH", ReadProductionStoich},
    {"$BACTERIAL_YIELD", ReadKrcValue<&CKinReact::bacterial_yield>},
    {"$ISOTOPE_FRACTIONATION", ReadIsotopeFractionation},
    {"$BACTERIA_SPECIFIC_CAPACITY", ReadKrcValue<&CKinReact::specific_bacteria_capacity>},
    {"$TEMPERATURE_DEPENDENCE", ReadTemperatureDependence},
    {"$_drmc_", ReadDrmc},
    {"$STANDARD_GIBBS_ENERGY", ReadKrcValue<&CKinReact::standard_gibbs_energy>},
    {"$EXCHANGE_PARAMETERS", ReadExchangeParameters},
    {"$SORPTION_TYPE", ReadKrcValue<&CKinReact::sorption_type>},
    {"$NAPL_PROPERTIES", ReadKrcValue<&CKinReact::blob_name>},
    {"$REACTION_ORDER", ReadKrcValue<&CKinReact::rate_order>},
    {"$MINERALNAME", ReadKrcValue<&CKinReact::mineral_name>},
    {"$CHEMAPPNAME", ReadKrcValue<&CKinReact::chemapp_name>},
    {"$EQUILIBRIUM_CONSTANT", ReadEquilibriumConstant},
    {"$RATE_EXPONENTS",
     [](CKinReact& r, const KrcInput& i)
     {
         trx::ValueLine values(i.in, i.keyword);
         values.Read(r.theta);
         values.Read(r.eta);
     }},
    {"$REACTIVE_SURFACE_AREA", ReadReactiveSurfaceArea},
    {"$PRECIPITATION_BY_BASETERM_ONLY", SetKrcFlag<&CKinReact::precipitation_by_baseterm_only>},
    {"$PRECIPITATION_FACTOR", ReadKrcValue<&CKinReact::precipitation_factor>},
    {"$PRECIPITATION_EXPONENT", ReadKrcValue<&CKinReact::precipitation_exponent>},
    {"$BASETERM", ReadBaseTerm},
    {"$MECHANISMTERM", ReadMechanismTerm},
    {"$SWITCH_OFF_GEOMETRY", ReadSwitchOffGeometry},
};
}  // namespace

bool CKinReact::Read(std::istream& in, const KrcGeometry& geometry)
{
    // The handlers append, so entries from an earlier use of the record would mix with the new
    // ones. Scalars, the term counts among them, are not reset here.
    partner_names.clear();
    stoich_coefficients.clear();
    monod_terms.clear();
    inhibition_terms.clear();
    production_terms.clear();
    temperature_parameters.clear();
    mechanism_terms.clear();
    mineral_partner_numbers.clear();
    ReadKrcBlock(in, "#REACTION",
                 [&](const std::string& line)
                 {
                     return ReadKrcKeywords(kReactionKeywords, *this, in, geometry, line)
                                ? KrcLine::kRead
                                : KrcLine::kUnknown;
                 });
    return true;
}

namespace
{
// The equation text as the parser reads it: from the first non-blank
// character to the first ";" after it, tabs as blanks, runs of blanks as one,
// without a leading and one trailing blank.
std::string NormalisedEquation(const std::string& equation)
{
    // Blanks alone are skipped, so a leading tab survives as the first character; it becomes a
    // blank in the loop and is erased afterwards.
    const std::size_t begin = equation.find_first_not_of(' ');
    if (begin == std::string::npos)
        return std::string();
    // Searching from the first non-blank character makes a text that starts with ";" come out
    // empty.
    const std::size_t comment = equation.find(';', begin);
    const std::string raw =
        equation.substr(begin, comment == std::string::npos ? std::string::npos : comment - begin);
    std::string text;
    for (char c : raw)
    {
        if (c == '\t')
            c = ' ';
        // The separators are matched with exactly one blank on each side, so longer runs have to
        // shrink first: "2 A  +   B = C ; note" comes out as "2 A + B = C".
        if (c == ' ' && !text.empty() && text.back() == ' ')
            continue;
        text.push_back(c);
    }
    if (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    if (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The first of " + ", " - " and " = " at or after `from`; npos when none.
std::size_t NextSeparator(const std::string& text, std::size_t from)
{
    // npos is the largest size_t, so a separator that is absent cannot win the minimum against one
    // that is found. The blanks belong to the separators, which keeps a name such as "Ca+2" in one
    // piece.
    std::size_t first = std::string::npos;
    for (const char* separator : {" + ", " - ", " = "})
        first = std::min(first, text.find(separator, from));
    return first;
}
}  // namespace

void CKinReact::ReadReactionEquation(const std::string& equation)
{
    stoich_coefficients.clear();
    partner_names.clear();
    const std::string text = NormalisedEquation(equation);
    // This position decides the signs below. Without it the error is counted but parsing goes on,
    // with each partner taken as a product.
    const std::size_t equals = text.find(" = ");
    if (equals == std::string::npos)
        SkipLine(*this, " Error in keyword REACTION");

    int plus_count = 0;
    for (std::size_t at = text.find(" + "); at != std::string::npos; at = text.find(" + ", at + 3))
        if (at > 0)
            ++plus_count;
    // One " = " and n times " + " separate n + 2 partners. The number is worked out apart from the
    // splitting so that the two can be compared at the end.
    number_reactionpartner = plus_count + 2;

    double sign = -1.0;
    int pieces = 0;
    for (std::size_t from = 0; from < text.size();)
    {
        // In "2 A + B = C" the separators start at 3 and 7, so the pieces are "2 A", "B" and "C"
        // with the coefficients -2, -1 and 1.
        const std::size_t separator = NextSeparator(text, from);
        const std::size_t end = separator == std::string::npos ? text.size() : separator;
        // The last reactant ends exactly at the equals position ("B" at 7), so the comparison has
        // to be strict. "C" ends at 11 and turns the sign, which then stays positive.
        if (equals == std::string::npos || end > equals)
            sign = 1.0;
        const std::string piece = text.substr(from, end - from);
        const std::size_t blank = piece.find(' ');
        // The text before the first blank is taken as a number, so a name that contains a blank
        // needs a coefficient in front: "1 Fe II" gives the partner "Fe II" with factor 1.
        if (blank != std::string::npos && blank > 0)
        {
            const double coefficient =
                trx::StrictNumber<double>("$EQUATION", piece.substr(0, blank));
            stoich_coefficients.push_back(coefficient * sign);
            partner_names.push_back(piece.substr(blank + 1));
        }
        else
        {
            stoich_coefficients.push_back(sign);
            partner_names.push_back(piece);
        }
        ++pieces;
        if (separator == std::string::npos)
            break;
        // The separators are all three characters long, blanks included; one of another length
        // would need its own step.
        from = separator + 3;
    }
    // " - " splits the text but is not counted above, so "A - B = C" gives 3 pieces against 2
    // expected and is reported here. A second " = " has the same effect.
    if (pieces != number_reactionpartner)
    {
        std::cout << "Error: Parser for kinetic equations found varying number of reaction "
                     "partners\n";
        ++input_errors;
    }
}

namespace
{
// Lowers a term count above the length of its list.
void LimitCount(int& count, const std::vector<MonodTerm>& terms)
{
    // Read empties the lists but not the counts, so two terms read twice into one record would
    // leave a count of 4 for a list of 2; it is lowered to 2 here. A count below the list length
    // is left alone.
    if (count > static_cast<int>(terms.size()))
        count = static_cast<int>(terms.size());
}

// The NAPL dissolution tests: the blob class exists, and the component of the
// first partner has a usable solubility and NAPL density.
bool NaplDissolutionConsistent(const CKinReact& r)
{
    // Collects the faults so that one check reports the blob class, the solubility and the density
    // together. A missing component returns at once, because the tests after it read that
    // component.
    bool ok = true;
    bool blob_found = false;
    // The blob class is matched by name in the registry, so the blob blocks have to be registered
    // before this check runs.
    for (const CKinBlob* blob : kinblob_registry)
        blob_found = blob_found || blob->name == r.blob_name;
    if (!blob_found)
    {
        std::cout << " Blob_Name " << r.blob_name << " defined in Reaction " << r.name
                  << " does not exist \n";
        ok = false;
    }
    // The lookup goes from name to component number to component. An empty partner list or an
    // unknown name turns into an end iterator at each stage, so these cases meet in the one test
    // below and nothing is dereferenced before it.
    const auto number = r.partner_names.empty()
                            ? component_name_index.end()
                            : component_name_index.find(r.partner_names.front());
    const auto component = number == component_name_index.end()
                               ? component_registry.end()
                               : component_registry.find(number->second);
    if (component == component_registry.end() || component->second == nullptr)
    {
        std::cout << " First reaction partner "
                  << (r.partner_names.empty() ? std::string() : r.partner_names.front())
                  << " of Reaction " << r.name << " is no component of the model \n";
        return false;
    }
    const CompProperties& c = *component->second;
    // The two limits lie on different sides of zero: a solubility of 0 passes and a negative one
    // fails, whereas a density of 0 fails because it has to be positive.
    if (c.max_solubility < -kEpsilon)
    {
        std::cout << " Invalid maximum solubility Csat_pure: " << c.max_solubility
                  << " in Reaction " << r.name << "\n";
        ok = false;
    }
    if (c.molar_density < kEpsilon)
    {
        std::cout << " Invalid NAPL density Density_NAPL: " << c.molar_density << " in Reaction "
                  << r.name << "\n";
        ok = false;
    }
    return ok;
}
}  // namespace

bool CKinReact::CheckConsistency()
{
    bool ok = true;
    // Applies to Monod reactions alone. A rate constant left at its default 0.0 fails, while a
    // negative one passes because of fabs.
    if (type == "monod" && std::fabs(rate_constant) < kEpsilon)
    {
        std::cout << " Rateconstant is zero\n";
        ok = false;
    }
    // Catches an equation whose pieces did not match its announced count. A record that had no
    // equation has 0 on both sides and passes.
    if (static_cast<int>(partner_names.size()) != number_reactionpartner)
    {
        std::cout << " Not enough reaction partners\n";
        for (const std::string& partner : partner_names)
            std::cout << partner << "  ";
        std::cout << "\n";
        ok = false;
    }
    if (stoich_coefficients.size() != partner_names.size())
    {
        std::cout << " Not enough stochieometric coefficients for reaction partners\n";
        for (double c : stoich_coefficients)
            std::cout << c << "  ";
        std::cout << "\n";
        ok = false;
    }
    // The default "NULL" fails as well, so a reaction defined by the database has to be replaced
    // before this check.
    if (type != "monod" && type != "exchange" && type != "NAPLdissolution" &&
        type != "Mineralkinetics")
    {
        std::cout << "Unknown reaction type\n";
        ok = false;
    }
    // Has to come before the loops below, which index the lists up to these counts.
    LimitCount(monod_term_count, monod_terms);
    LimitCount(inhibition_term_count, inhibition_terms);
    LimitCount(production_term_count, production_terms);
    // A concentration of exactly 0 fails too, since the limit is the epsilon. Each faulty term
    // prints its own message.
    for (int i = 0; i < monod_term_count; ++i)
        if (monod_terms[i].concentration < kEpsilon)
        {
            std::cout << " Monod Concentration of reaction " << name << " smaller than 0.0  \n";
            ok = false;
        }
    for (int i = 0; i < inhibition_term_count; ++i)
        if (inhibition_terms[i].concentration < kEpsilon)
        {
            std::cout << " Inhibition Concentration of reaction " << name
                      << " smaller than 0.0  \n";
            ok = false;
        }
    // Limited to this type, because the other types need neither a blob class nor a first partner
    // with a solubility and a NAPL density.
    if (type == "NAPLdissolution" && !NaplDissolutionConsistent(*this))
        ok = false;
    return ok;
}
