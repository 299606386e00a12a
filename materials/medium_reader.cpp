// The medium file "<base>.mmp": MMPRead and the block reader
// CMediumProperties::Read with its keyword table.

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>

#include "base/block_headers.h"
#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/model_paths.h"
#include "base/run_warnings.h"
#include "base/unknown_keywords.h"
#include "materials/medium_properties.h"
#include "materials/model_access.h"

namespace
{
using Medium = CMediumProperties;

// Every keyword of a medium needs its value line and the values its model
// names.
constexpr trx::ValueNeed kRequired = trx::ValueNeed::kRequired;

// Value ranges of the medium keywords.
constexpr trx::ValueRange kPorosity = trx::Between(0, 1);
constexpr trx::ValueRange kSaturation = trx::Between(0, 1);
constexpr trx::ValueRange kFraction = trx::Between(0, 1);
constexpr trx::ValueRange kCurve = trx::kAtLeastZero;
// A permeability or hydraulic conductivity of 0 is an impermeable medium
// (or one that no flow reads); a negative one has no meaning.
constexpr trx::ValueRange kPermeability = trx::kAtLeastZero;
// The upper bound of 3 matters beyond this keyword: ReadTensorOfDimension computes d * d from the
// stored dimension, and 3 * 3 = 9 is exactly the size of the tensor arrays.
constexpr trx::ValueRange kDimension = trx::Between(1, 3);
// ReadRanged takes its range as a reference template argument, so the ranges named in the keyword
// table must be objects with static storage, as these constants are; a local variable would not
// compile there.
constexpr trx::ValueRange kAtLeastZero = trx::kAtLeastZero;
constexpr trx::ValueRange kAboveZero = trx::kAboveZero;

// Reads the value line into the members, in order.
template <auto... kMembers>
void ReadFields(Medium& m, std::istream& in, const char* keyword)
{
    // The fold over the comma operator runs left to right, so the order of the template arguments
    // is the order of the numbers in the file. ReadFields<&Medium::rill_height,
    // &Medium::rill_epsilon> stores the first number as the height and the second as the epsilon.
    trx::ValueLine values(in, keyword, kRequired);
    (values.Need(m.*kMembers), ...);
}

// Reads the one number of the value line into the member, within `range`.
template <auto kMember, const trx::ValueRange& kRange>
void ReadRanged(Medium& m, std::istream& in, const char* keyword)
{
    // The line object is a temporary that lasts for this one statement, which is enough because a
    // single number is taken from it.
    trx::ValueLine(in, keyword, kRequired).Need(m.*kMember, kRange);
}

// Reads `count` values into entries first .. first + count - 1.
template <typename Array>
void ReadEntries(trx::ValueLine& values, Array& entries, int first, int count,
                 const trx::ValueRange& range = trx::kAnyValue)
{
    // The array size is not known here, so the caller must pick first and count to fit.
    // ReadEntries(values, v, 1, 7) fills v[1] to v[7] and leaves v[0] alone, which lets a caller
    // read entry 0 beforehand with a stricter range.
    for (int i = first; i < first + count; ++i)
        values.Need(entries[i], range);
}

// Prints and returns, so reading goes on after it. Use InvalidModel where the run must end.
void Message(const char* text)
{
    std::cout << text << '\n';
}

// A model number of no model: the reader's message ends the run.
[[noreturn]] void InvalidModel(const char* text)
{
    // Because this does not return, the callers' default branches need no break and the code after
    // a failed check can rely on a valid model number.
    trx::FatalError(text, "\n");
}

// The entries of an orthotropic (d values) or anisotropic (d * d) tensor of
// a medium of geometric dimension d; the diagonal entries (and all of an
// orthotropic tensor) within `diagonal`. The line must hold them all: a
// medium without its dimension (given before the tensor) cannot be read.
void ReadTensorOfDimension(trx::ValueLine& values, std::array<double, 9>& tensor,
                           unsigned dimension, bool anisotropic,
                           const trx::ValueRange& diagonal = trx::kAnyValue)
{
    // A dimension of 0 stands for a medium whose $GEOMETRY_DIMENSION has not been read yet.
    // Without this test the count below would be 0 and the tensor would silently keep its old
    // entries.
    if (dimension == 0)
        InvalidModel("Error in CMediumProperties::Read: no geometric dimension");
    // For dimension 2 this gives 2 orthotropic or 4 anisotropic values, for dimension 3 it gives 3
    // or 9.
    const std::size_t count = anisotropic ? dimension * dimension : dimension;
    // Tested before any value is taken, so that the message can report how many values the line
    // really holds and the tensor is not left half filled.
    if (values.TokensLeft() < count)
        trx::FatalError("Error: ", values.Label(), " ", anisotropic ? "ANISOTROPIC" : "ORTHOTROPIC",
                        " needs ", count, " values for a medium of dimension ", dimension,
                        ", the line \"", values.Text(), "\" holds ", values.TokensLeft(), "\n");
    for (std::size_t i = 0; i < count; ++i)
    {
        // The entries of an anisotropic tensor are stored row by row without gaps, so the diagonal
        // recurs every d + 1 places: entries 0 and 3 for dimension 2, entries 0, 4 and 8 for
        // dimension 3. An orthotropic tensor consists of diagonal entries alone.
        const bool on_diagonal = !anisotropic || i % (dimension + 1) == 0;
        // Off-diagonal entries may be negative even where the diagonal may not, so they get the
        // unrestricted range.
        values.Need(tensor[i], on_diagonal ? diagonal : trx::kAnyValue);
    }
}

// The words of the tensor keywords, read by their first letter.
constexpr const char* kTensorWords[] = {"ISOTROPIC", "ORTHOTROPIC", "ANISOTROPIC", "FILE"};

// The word of `kTensorWords` that the first letter of `word` takes; warns
// when `word` is none of them.
void WarnTensorWord(const trx::ValueLine& values, const std::string& word)
{
    // The four words start with different letters, so at most one can match. A word that matches
    // none, such as the digits $TORTUOSITY accepts, passes without a warning here and is left to
    // the caller's switch.
    for (const char* known : kTensorWords)
        if (!word.empty() && known[0] == word[0])
        {
            trx::WarnWordTakenByFirstLetter(values.Label(), word, trx::MakeKnownWords(kTensorWords),
                                            known);
            return;
        }
}

// A file named by the medium, relative to the model's directory; the file
// is opened once to test it.
void ReadDistributionFile(std::istream& in, const char* keyword, std::string& file,
                          const char* missing)
{
    trx::ValueLine values(in, keyword, kRequired);
    // The member keeps the full path with the model's directory in front, so later users must not
    // add the directory again.
    file = model_directory + values.NeedWord();
    if (!trx::OpenInputFile(file))
        trx::FatalError(missing, "\n");
}

// --- identity and geometry ---------------------------------------------

// The process type a medium group belongs to.
void ReadProcessType(Medium& m, std::istream& in, const char* keyword)
{
    // The word is stored as written and only tested by conversion; the medium keeps the text and
    // not the enum value.
    m.pcs_type_name = trx::ValueLine(in, keyword, kRequired).NeedWord();
    if (convertProcessType(m.pcs_type_name) == ProcessType::INVALID_PROCESS)
        trx::UnknownWord(keyword, m.pcs_type_name, "no process type", ProcessTypeWords());
}

// Lines of a type word and a name until a line whose first word holds "$"
// or "#"; that line is left for the block loop.
void ReadGeoType(Medium& m, std::istream& in, const char* keyword)
{
    while (true)
    {
        // The end of the list is known only after a line too many has been read, so the position
        // before each line is kept to give that line back.
        const std::streampos start = in.tellg();
        const std::string line = ReadContentLine(in);
        trx::ValueLine words = trx::ValueLine::Of(line, keyword);
        const std::string type = words.Word();
        // The test looks at the first word alone, so a "$" or "#" in the name that follows does
        // not end the list. An empty line counts as the end of the input.
        if (line.empty() || type.find_first_of("$#") != std::string::npos)
        {
            // The failure flags must go first, since seekg does not move a stream that has failed,
            // as it may have when the list was the last thing in the file.
            in.clear();
            in.seekg(start);
            trx::CancelInputLine(in);
            return;
        }
        // The type and geo_name are overwritten by each line, while geo_name_list grows. "POLYLINE
        // a" followed by "POLYLINE b" leaves geo_name "b" and the list {"a", "b"}.
        m.geo_type = GeoTypeFromString(type);
        if (m.geo_type == GeoType::INVALID)
            trx::UnknownWord(keyword, type, "no geometry type",
                             {"POINT", "POLYLINE", "SURFACE", "VOLUME", "DOMAIN", "GEODOMAIN"},
                             "the types are \"POINT\", \"POLYLINE\", \"SURFACE\", "
                             "\"VOLUME\", \"DOMAIN\", \"GEODOMAIN\"");
        // Read without a need for a value, so a type that stands alone on its line is accepted as
        // well.
        m.geo_name = words.Word();
        m.geo_name_list.push_back(m.geo_name);
    }
}

// The value line holds either a number or a word containing "FILE" followed by a file name. The
// first word is therefore taken as text and turned into a number only once the file form is ruled
// out.
void ReadGeometryArea(Medium& m, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword, kRequired);
    const std::string first = values.NeedWord();
    if (first.find("FILE") == std::string::npos)
    {
        // The area must be above 0 and the whole word has to be a number.
        m.geo_area = trx::StrictNumber<double>(keyword, first, trx::kAboveZero);
        return;
    }
    const std::string file = values.NeedWord();
    // Only the path is kept at this point; geo_area is not touched in the file form.
    m.geo_area_file = model_directory + file;
}

// --- porosity ------------------------------------------------------------

void ReadPorosity(Medium& m, std::istream& in, const char* keyword)
{
    // The model number and its parameters share one line, so the same line object serves the whole
    // switch. The parameters go into porosity_model_values, whose meaning depends on the model,
    // and models that depend on field variables also append the names of these variables.
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.porosity_model);
    auto& v = m.porosity_model_values;
    auto& names = m.porosity_dependent_variable_names;
    switch (m.porosity_model)
    {
        case 0:
        case 7:
            // Models 0 and 7 store a curve number in a member of its own instead of the value
            // array.
            values.Need(m.porosity_curve, kCurve);
            break;
        case 1:
        case 11:
        case 12:
        case 13:
            // In these models entry 0 is the porosity itself and has to lie between 0 and 1.
            values.Need(v[0], kPorosity);
            break;
        case 2:
            ReadEntries(values, v, 0, 4);
            names.push_back("PRESSURE1");
            break;
        case 3:
        case 5:
            ReadEntries(values, v, 0, 7);
            names.insert(names.end(), {"SATURATION2", "TEMPERATURE1"});
            break;
        case 4:
            // Entry 0 is checked as a porosity, and the seven values after it go to entries 1 to 7
            // without a range.
            values.Need(v[0], kPorosity);
            ReadEntries(values, v, 1, 7);
            names.insert(names.end(), {"SATURATION1", "TEMPERATURE1"});
            break;
        case 6:
            ReadEntries(values, v, 0, 8);
            names.insert(names.end(), {"SATURATION2", "TEMPERATURE1"});
            break;
        case 10:
        {
            // The line holds the porosity, the number of phases n and then n + 1 further values.
            // With n = 3 these go to entries 1 to 4. The count itself is not stored.
            values.Need(v[0], kPorosity);
            int phases = 0;
            // The count must not be negative, because it sets how many entries are read below.
            values.Need(phases, trx::kAtLeastZero);
            if (phases > 15)
            {
                std::cout << "Maximal number of solid phases is now limited to be 15!!!\n";
                // Lowering the count keeps the last entry written at 16, so the value array needs
                // 17 places. Values on the line beyond these are not read.
                phases = 15;
            }
            ReadEntries(values, v, 1, phases + 1);
            break;
        }
        default:
            trx::FatalErrorToStderr("Error in MMPRead: no valid porosity model\n");
    }
}

// Stores the path and selects model 11, replacing a model that an earlier $POROSITY of the same
// block set. If $POROSITY comes later, its model number wins.
void ReadPorosityDistribution(Medium& m, std::istream& in, const char* keyword)
{
    ReadDistributionFile(in, keyword, m.porosity_file,
                         "Fatal error in MMPRead: no POROSITY_DISTRIBUTION file");
    m.porosity_model = 11;
}

// --- permeability ----------------------------------------------------------

void ReadPermeabilityTensor(Medium& m, std::istream& in, const char* keyword)
{
    // The first letter of the word decides the tensor type: 0 for isotropic, 1 for orthotropic, 2
    // for anisotropic. The orthotropic and anisotropic forms need $GEOMETRY_DIMENSION earlier in
    // the block, because the number of values follows from it.
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.permeability_tensor_type_name);
    WarnTensorWord(values, m.permeability_tensor_type_name);
    auto& k = m.permeability_tensor;
    switch (m.permeability_tensor_type_name[0])
    {
        case 'I':
            m.permeability_tensor_type = 0;
            m.permeability_model = 1;
            values.Need(k[0], kPermeability);
            // One number fills the first three entries, so that "ISOTROPIC 1e-12" reads the same
            // as an orthotropic tensor with three equal values.
            k[1] = k[2] = k[0];
            break;
        case 'O':
            m.permeability_tensor_type = 1;
            ReadTensorOfDimension(values, k, m.geo_dimension, false, kPermeability);
            break;
        case 'A':
            m.permeability_tensor_type = 2;
            ReadTensorOfDimension(values, k, m.geo_dimension, true, kPermeability);
            break;
        case 'F':
            // Opened beside the model, as every file a model names.
            m.permeability_model = 2;
            // The path is stored without opening the file, unlike the path of
            // $PERMEABILITY_DISTRIBUTION, which is tested at once.
            m.permeability_file = model_directory + values.NeedWord();
            break;
        default:
            InvalidModel("Error in MMPRead: no valid permeability tensor type");
    }
}

// $PERMEABILITY_FUNCTION_DEFORMATION and $PERMEABILITY_FUNCTION_VELOCITY.
void ReadPermeabilityFunction(Medium& m, std::istream& in, const char* keyword)
{
    // Both keywords write permeability_model and permeability, so the later one in a block wins.
    // Model 0 takes no further value, model 1 takes the permeability.
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.permeability_model);
    if (m.permeability_model == 1)
        values.Need(m.permeability, kPermeability);
    else if (m.permeability_model != 0)
        InvalidModel("Error in MMPRead: no valid permeability model");
}

// Like its porosity counterpart this selects the file-based model, here 2, the same number that
// the "FILE" form of $PERMEABILITY_TENSOR sets. The file must exist when the keyword is read.
void ReadPermeabilityDistribution(Medium& m, std::istream& in, const char* keyword)
{
    ReadDistributionFile(in, keyword, m.permeability_file,
                         "Fatal error in MMPRead: no PERMEABILITY_DISTRIBUTION file");
    m.permeability_model = 2;
}

// The model number indexes a table that says how many curve numbers follow it: model 4 reads 2 and
// model 5 reads 6. A new model needs an entry in the table as well as a wider range check.
void ReadPermeabilityStrain(Medium& m, std::istream& in, const char* keyword)
{
    // Curve numbers read per model 0 to 5.
    constexpr int kCurveCounts[] = {0, 1, 1, 2, 2, 6};
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.permeability_strain_model);
    const int model = m.permeability_strain_model;
    // Must come before the table lookup, since a number outside 0 to 5 would index past the table.
    if (model < 0 || model > 5)
    {
        InvalidModel("Error in MMPRead: no valid permeability strain model");
        return;
    }
    ReadEntries(values, m.permeability_strain_model_values, 0, kCurveCounts[model], kCurve);
}

// Model 1 keeps its curve number in entry 3 of the strain model's array. Strain model 5 fills
// entries 0 to 5 and thus writes the same place, so of the two keywords the later one in the block
// determines entry 3.
void ReadPermeabilityEffStress(Medium& m, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.permeability_effstress_model);
    if (m.permeability_effstress_model == 1)
        values.Need(m.permeability_strain_model_values[3], kCurve);
    else if (m.permeability_effstress_model == 0)
        Message("Error in MMPRead: no valid permeability stress model");
    else
        InvalidModel("Error in MMPRead: no valid permeability stress model");
}

// Works like the strain reader with a table of value counts: model 7 takes 9 values and model 8
// takes 2. It also records the variables the model depends on, pressure for models 1 to 9 and
// temperature in addition for model 9.
void ReadPermeabilityPressure(Medium& m, std::istream& in, const char* keyword)
{
    // Values read per model 0 to 10.
    constexpr int kValueCounts[] = {0, 1, 4, 4, 3, 3, 4, 9, 2, 5, 1};
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.permeability_pressure_model);
    const int model = m.permeability_pressure_model;
    if (model < 0 || model > 10)
    {
        InvalidModel("Error in MMPRead: no valid permeability model");
        return;
    }
    ReadEntries(values, m.permeability_pressure_model_values, 0, kValueCounts[model]);
    // Names are appended without looking for duplicates, so a medium whose storage model also
    // depends on pressure holds "PRESSURE1" more than once.
    if (model >= 1 && model <= 9)
        m.dependent_variable_names.push_back("PRESSURE1");
    if (model == 9)
        m.dependent_variable_names.push_back("TEMPERATURE1");
}

// Models 3 to 8 also copy their number into permeability_model, so this keyword replaces the model
// an earlier permeability keyword chose. Models 0 to 2 leave that member alone.
void ReadPermeabilityPorosity(Medium& m, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.permeability_porosity_model);
    auto& v = m.permeability_porosity_model_values;
    const int model = m.permeability_porosity_model;
    switch (model)
    {
        case 0:
            break;
        case 1:
        {
            // Model 1 takes its value and then reads one more line, which it drops. The input must
            // therefore have a line to spare after the value, before the next keyword.
            values.Need(v[0]);
            std::string skipped;
            ReadKeywordLine(in, skipped);
            break;
        }
        case 2:
            ReadEntries(values, v, 0, 2);
            break;
        case 3:
        case 4:
            // These models work with a scalar permeability, so the tensor type is set back to
            // isotropic even if $PERMEABILITY_TENSOR chose another one before.
            m.permeability_model = model;
            m.permeability_tensor_type = 0;
            ReadEntries(values, v, 0, 2);
            // The two values are kept twice, in the array and under their own names; code that
            // changes one copy has to change the other.
            m.permeability_porosity_n0 = v[0];
            m.permeability_porosity_k0 = v[1];
            break;
        case 5:
        case 6:
        case 7:
            m.permeability_model = model;
            m.permeability_tensor_type = 0;
            // The number of values grows with the model: 2 for model 5, 3 for model 6 and 4 for
            // model 7.
            ReadEntries(values, v, 0, model - 3);
            break;
        case 8:
        {
            m.permeability_model = 8;
            // Model 8 is followed by a word judged by its first letter. "K" gives update type 0
            // without values, "V" gives type 1 and two values from the same line.
            values.Need(m.permeability_porosity_update_type_name);
            const std::string& word = m.permeability_porosity_update_type_name;
            if (word[0] == 'K')
                m.permeability_porosity_update_type = 0;
            else if (word[0] == 'V')
            {
                m.permeability_porosity_update_type = 1;
                ReadEntries(values, m.permeability_porosity_update_values, 0, 2);
            }
            else
                trx::UnknownWord(keyword, word, "no update type of model 8", {},
                                 "its first letter must be \"K\" or \"V\"");
            // This sees the tensor type as read so far, so the warning can appear only if
            // $PERMEABILITY_TENSOR stands before this keyword. Reading continues in either case.
            if (m.permeability_tensor_type == 2)
                Message(
                    "Warning in MMPRead: permeability_model 8 is not implemented for "
                    "permeability_tensor_type 2");
            break;
        }
        default:
            InvalidModel("Error in MMPRead: no valid permeability model");
    }
}

// One term of a linear expression "c+a*x+b*y+d*z": a plain number is the
// constant, "number*letter" the coefficient of that letter.
void AddExpressionTerm(const std::string& term, double coefficients[4])
{
    const std::size_t star = term.find('*');
    // strtod stops at the first character that is not part of a number, so for "2.5*y" it returns
    // 2.5 and the star needs no cutting off.
    const double value = std::strtod(term.c_str(), nullptr);
    if (star == std::string::npos)
    {
        // The coefficient is set and not added to, so of two constants in one expression the last
        // one counts.
        coefficients[0] = value;
        return;
    }
    // The blank stands in when the star ends the term, which keeps the index inside the text. It
    // fails the letter test below and so the term has no effect, as has a term with a letter other
    // than x, y or z.
    const char letter = star + 1 < term.size() ? term[star + 1] : ' ';
    // The letters map to places 1 to 3, so "2.5*y" sets coefficients[2] to 2.5.
    if (letter >= 'x' && letter <= 'z')
        coefficients[1 + (letter - 'x')] = value;
}

// The constant and the x, y, z coefficients of a linear expression; a "+"
// of an exponent ("1e+5") does not split the expression.
void ParseLinearExpression(const std::string& text, double coefficients[4])
{
    // Terms are split at "+" alone, so a negative coefficient is written as "1+-2*x", which yields
    // the constant 1 and the x coefficient -2.
    std::size_t begin = 0;
    // Starting at 1 keeps a leading "+" with the first term, and running to i == text.size()
    // closes the last term without extra code after the loop. An empty text gives no pass at all,
    // and the coefficients stay as the caller set them.
    for (std::size_t i = 1; i <= text.size(); ++i)
    {
        // In "1e+5+2*x" the "+" at index 2 follows an "e" with a digit before it and is kept,
        // while the one at index 4 splits. The terms are "1e+5" and "2*x". The cast is needed
        // because isdigit is undefined for negative char values.
        const bool exponent =
            i < text.size() && (text[i - 1] == 'e' || text[i - 1] == 'E') && i >= 2 &&
            (std::isdigit(static_cast<unsigned char>(text[i - 2])) || text[i - 2] == '.');
        if (i == text.size() || (text[i] == '+' && !exponent))
        {
            // Skips the empty term between two adjacent "+" signs or after a trailing one.
            if (i > begin)
                AddExpressionTerm(text.substr(begin, i - begin), coefficients);
            begin = i + 1;
        }
    }
}

// The three direction lines of stress models 2 and 3: a direction word
// ("..._XX", "_YY", "_ZZ") and a linear expression of x, y, z.
void ReadStressDirections(Medium& m, std::istream& in, const char* keyword, int first)
{
    int direction = -1;
    for (int line = 0; line < 3; ++line)
    {
        // A fresh line is read in each pass, and the word on it picks the direction, so the three
        // directions may come in any order.
        trx::ValueLine words(in, keyword, kRequired);
        const std::string word = words.Word();
        const std::string expression = words.Word();
        if (ContainsKeyword(word, "_XX"))
            direction = 0;
        else if (ContainsKeyword(word, "_YY"))
            direction = 1;
        else if (ContainsKeyword(word, "_ZZ"))
            direction = 2;
        if (direction < 0)
        {
            std::cout << "Warning in MMPRead: $PERMEABILITY_FUNCTION_STRESS line without "
                         "_XX, _YY or _ZZ ignored: "
                      << word << ' ' << expression << '\n';
            continue;
        }
        // The zeros are the values of terms that the expression leaves out.
        double coefficients[4] = {0.0, 0.0, 0.0, 0.0};
        ParseLinearExpression(expression, coefficients);
        // Each direction owns four consecutive places, the constant and then x, y and z. With
        // first = 6 the "_YY" line fills entries 10 to 13, and with first = 9 it fills entries 13
        // to 16.
        for (int k = 0; k < 4; ++k)
            m.stress_permeability_coefficients[first + 4 * direction + k] = coefficients[k];
    }
}

// The coefficients of models 2 and 3 are spread over four lines: the numbers next to the model
// number and then three direction lines, which ReadStressDirections takes from the stream itself.
void ReadPermeabilityStress(Medium& m, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.permeability_stress_model);
    auto& c = m.stress_permeability_coefficients;
    switch (m.permeability_stress_model)
    {
        case 0:
            break;
        case 1:
            values.Need(m.permeability);
            break;
        case 2:
            // Model 2 needs 6 numbers and 3 directions with 4 coefficients each, 18 in all. The
            // vector must have its full size before entries are read by index.
            c.assign(18, 0.0);
            ReadEntries(values, c, 0, 6);
            ReadStressDirections(m, in, keyword, 6);
            break;
        case 3:
            c.assign(24, 0.0);
            // The five numbers of the line go to places 0, 1, 2, 7 and 8. The direction lines fill
            // 9 to 20, and the remaining places are 0 when the parameters are set up below.
            for (int i : {0, 1, 2, 7, 8})
                values.Need(c[i]);
            ReadStressDirections(m, in, keyword, 9);
            // Has to come last, once the numbers and the direction lines are in their places.
            m.SetPermeabilityStressModel3Parameters();
            break;
        default:
            InvalidModel("Error in MMPRead: no valid permeability model");
    }
}

// --- relative permeability and capillary pressure ----------------------------

// One value line per fluid phase: two with a multiphase-flow process in the
// ".pcs" file, one with a flow process, none without.
int FluidPhaseCount()
{
    // The answer depends on which processes are already known, so the process file has to be read
    // before the media. The multiphase case is tested first and wins if both kinds are present.
    const material_access::ModelAccess& model = material_access::Model();
    return model.MultiphaseProcessRead() ? 2 : model.FlowProcessRead() ? 1 : 0;
}

// Each phase has a value line with its own model number, phase 0 first. With a phase count of 0
// nothing is read here, and the value lines fall to the block loop, which passes over lines
// without a keyword.
void ReadPermeabilitySaturation(Medium& m, std::istream& in, const char* keyword)
{
    const int phases = FluidPhaseCount();
    for (int i = 0; i < phases; ++i)
    {
        trx::ValueLine values(in, keyword, kRequired);
        // A reference, so the number read from the line lands directly in the medium's entry for
        // this phase.
        int& model = m.permeability_saturation_model[i];
        values.Need(model);
        // The three numbers that most models begin with, in the order of the line. The lambda
        // captures by reference and so works on the phase and the line of the current pass.
        auto read_limits = [&]
        {
            values.Need(m.residual_saturation[i], kSaturation);
            values.Need(m.maximum_saturation[i], kSaturation);
            values.Need(m.saturation_exponent[i]);
        };
        switch (model)
        {
            case 0:
            case 1:
                values.Need(m.permeability_saturation_value[i]);
                break;
            case 2:
                // Phase 0 is refused, so this model can appear only on the second line, which
                // exists only with a multiphase process.
                if (i == 0)
                    trx::FatalError(
                        "ERROR in MMPRead: Relative permeability model 2 is only valid for the "
                        "gas phase.\n");
                values.Need(m.minimum_relative_permeability);
                break;
            case 3:
            case 33:
                read_limits();
                // Models 3 and 33 have one number more than the group below, and it stands between
                // the limits and the minimum relative permeability.
                values.Need(m.permeability_saturation_value[i]);
                values.Need(m.minimum_relative_permeability);
                break;
            case 4:
            case 6:
            case 7:
            case 44:
            case 66:
            case 77:
                read_limits();
                values.Need(m.minimum_relative_permeability);
                break;
            case 61:
                read_limits();
                break;
            // Model 10 has no parameters. ReadStorage looks for this number in phase 0.
            case 10:
                break;
            default:
                trx::FatalError("Error in MMPRead: no valid permeability saturation model.\n");
        }
    }
}

// Capillary-pressure saturation limits taken from the phase-0 relative
// permeability; with `exponent` also its exponent and 1e10 as maximum.
void AdoptCapillaryParameters(Medium& m, bool exponent)
{
    // Copies the values as they are at this moment, so $PERMEABILITY_SATURATION must come before
    // $CAPILLARY_PRESSURE in the block; a later change to the phase-0 limits does not reach the
    // copies.
    auto& v = m.capillary_pressure_values;
    v[1] = m.residual_saturation[0];
    v[2] = m.maximum_saturation[0];
    if (exponent)
    {
        v[3] = m.saturation_exponent[0];
        v[4] = 1e10;
    }
    std::cout << "\n--\n Adopting capillary pressure saturation parameters from the\n"
              << " relative permeability function for phase 0. Alternatively, you\n"
              << " may enter capillary pressure specific parameters directly.\n--/n";
}

void ReadCapillaryPressure(Medium& m, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.capillary_pressure_model);
    auto& v = m.capillary_pressure_values;
    // Marks the saturation limit as not given. A negative value cannot be a real saturation, so
    // each model can tell after reading whether the line supplied one.
    v[2] = -1.0;
    // Entry 0 is needed; the saturation limits after it may be left to the
    // relative permeability (entry 2 below 0 or not given).
    const auto read_optional = [&](int first, int count)
    {
        for (int i = first; i < first + count; ++i)
            values.Read(v[i]);
    };
    switch (m.capillary_pressure_model)
    {
        case 0:
            values.Need(v[0], kCurve);
            read_optional(1, 2);
            // The limits can be left out by ending the line after the curve number or by giving a
            // negative second limit; both lead to the phase-0 values.
            if (v[2] < 0.0)
                AdoptCapillaryParameters(m, false);
            break;
        case 1:
            values.Need(v[0]);
            // A second number turns model 1 into model 2. For "1 500 0.8" the model becomes 2 and
            // entry 0 changes from 500 to 0.8.
            values.Read(v[2]);
            if (v[2] >= 0.0)
            {
                std::cout << "WARNING in MMPRead. Capillary pressure model 1 used for a constant "
                             "saturation. THIS IS NOW MODEL #2. PLEASE SWITCH TO MODEL #2.\n";
                m.capillary_pressure_model = 2;
                v[0] = v[2];
            }
            // The constant models still get a full saturation range of 0 to 1, which also replaces
            // the -1 marker.
            v[1] = 0.0;
            v[2] = 1.0;
            break;
        case 2:
            values.Need(v[0]);
            v[1] = 0.0;
            v[2] = 1.0;
            break;
        case 4:
        {
            values.Need(v[0]);
            read_optional(1, 4);
            // The flag is optional and follows the five values, so it can be given only on a full
            // line. The 0 is what counts when it is missing.
            int from_alpha = 0;
            values.Read(from_alpha);
            if (from_alpha > 0)
                m.capillary_pressure_entry_from_alpha = true;
            if (v[2] < 0.0)
            {
                // Adopting the limits also switches the flag on, whatever the line said. A line "4
                // 1000" thus ends with the phase-0 limits and exponent, 1e10 in entry 4 and the
                // flag set.
                m.capillary_pressure_entry_from_alpha = true;
                AdoptCapillaryParameters(m, true);
            }
            break;
        }
        case 6:
            values.Need(v[0]);
            read_optional(1, 4);
            // The same layout and fallback as model 4, without the flag.
            if (v[2] < 0.0)
                AdoptCapillaryParameters(m, true);
            break;
        case 10:
            // The line gives entry 1 before entry 0, the reverse of the other models, so these two
            // reads must not be swapped.
            values.Need(v[1]);
            values.Need(v[0]);
            break;
        default:
            trx::FatalError("Error in MMPRead: no valid capillary pressure model.\n");
    }
}

// --- storage and flow ------------------------------------------------------

void ReadStorage(Medium& m, std::istream& in, const char* keyword)
{
    // The values go to storage_model_values with a meaning set by the model number. Models 0, 4, 5
    // and 6 also register the pressure as a variable they depend on.
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.storage_model);
    auto& v = m.storage_model_values;
    auto depends_on_pressure = [&] { m.dependent_variable_names.push_back("PRESSURE1"); };
    switch (m.storage_model)
    {
        case 0:
            values.Need(v[0], trx::kAtLeastZero);
            depends_on_pressure();
            break;
        case 1:
            values.Need(v[0], trx::kAtLeastZero);
            // The value is still required on the line but is replaced if phase 0 uses relative
            // permeability model 10. This works only if $PERMEABILITY_SATURATION was read before
            // $STORAGE.
            if (m.permeability_saturation_model[0] == 10)
                v[0] = 0.00010193679918450561;  // 1/9810
            break;
        case 2:
            ReadEntries(values, v, 0, 4);
            break;
        case 3:
            ReadEntries(values, v, 0, 3);
            break;
        case 4:
        case 5:
            ReadEntries(values, v, 0, 4);
            depends_on_pressure();
            break;
        case 6:
            ReadEntries(values, v, 0, 9);
            depends_on_pressure();
            break;
        case 7:
            ReadEntries(values, v, 0, 3);
            // Entry 1 is replaced by a value derived from the three that were read: 0.5, 0.4 and 2
            // give (1 - 0.2) * 0.5 / 0.4 / 2 = 0.5. The right side still uses the old entry 1.
            // Entries 1 and 2 are divisors and must not be 0.
            v[1] = (1.0 - v[0] * v[1]) * v[0] / v[1] / v[2];
            break;
        default:
            InvalidModel("Error in MMPRead: no valid storativity model");
    }
}

void ReadStorageEffStress(Medium& m, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.storage_effstress_model);
    if (m.storage_effstress_model == 1)
        values.Need(m.storage_effstress_curve, kCurve);
    else if (m.storage_effstress_model == 0)
        Message("Error in MMPRead: no valid storage stress model");
    else
        InvalidModel("Error in MMPRead: no valid storage stress model");
}

// Model 1 is the constant conductivity and must be above 0. Models 0, 2 and 3 are accepted without
// further values.
void ReadConductivityModel(Medium& m, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.conductivity_model);
    if (m.conductivity_model == 1)
        values.Need(m.conductivity, trx::kAboveZero);
    else if (m.conductivity_model < 0 || m.conductivity_model > 3)
        InvalidModel("Error in MMPRead: no valid conductivity model");
}

// Models 3 to 6 store their coefficients in named members, models 1 and 2 in the value array.
// Model 2 also registers the pressure as a variable it depends on.
void ReadFlowLinearity(Medium& m, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.flowlinearity_model);
    switch (m.flowlinearity_model)
    {
        case 0:
            break;
        case 1:
            values.Need(m.flowlinearity_model_values[0]);
            break;
        case 2:
            ReadEntries(values, m.flowlinearity_model_values, 0, 3);
            m.dependent_variable_names.push_back("PRESSURE1");
            break;
        case 3:
            values.Need(m.forchheimer_coefficient);
            Message("->Forchheimer nonlinear flow for EE");
            break;
        case 4:
            values.Need(m.forchheimer_a1);
            values.Need(m.forchheimer_a2);
            Message("->Forchheimer nonlinear flow with given a1, a2");
            break;
        case 5:
            values.Need(m.forchheimer_a2);
            // Set explicitly so that a value from an earlier keyword of the block does not survive
            // when only a2 is given.
            m.forchheimer_a1 = 0.0;
            Message("->Forchheimer nonlinear flow assuming a1=1/K0");
            break;
        case 6:
            values.Need(m.forchheimer_cf);
            Message("->Forchheimer nonlinear flow for EE");
            break;
        default:
            InvalidModel("Error in MMPRead: no valid flow linearity model");
    }
}

// --- transport, heat and surface ------------------------------------------

void ReadVolumeFraction(std::istream& in, const char* keyword, int& model, double& value,
                        const char* invalid)
{
    // Shared by $VOL_MAT and $VOL_BIO, which pass their own members by reference. Both models 1
    // and 2 are followed by a fraction between 0 and 1.
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(model);
    if (model != 1 && model != 2)
        InvalidModel(invalid);
    values.Need(value, kFraction);
}

void ReadVolMat(Medium& m, std::istream& in, const char* keyword)
{
    ReadVolumeFraction(in, keyword, m.vol_mat_model, m.vol_mat,
                       "Error in MMPRead: no valid vol_mat_model");
}

void ReadVolBio(Medium& m, std::istream& in, const char* keyword)
{
    ReadVolumeFraction(in, keyword, m.vol_bio_model, m.vol_bio,
                       "Error in MMPRead: no valid vol_bio_model");
}

// Accepts a tensor word or a plain digit in the same place, so the model is read as text. As with
// the permeability, the orthotropic and anisotropic forms need the geometry dimension before them.
void ReadTortuosity(Medium& m, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.tortuosity_tensor_type_name);
    WarnTensorWord(values, m.tortuosity_tensor_type_name);
    auto& t = m.tortuosity_tensor;
    switch (m.tortuosity_tensor_type_name[0])
    {
        case '0':
            break;
        case '1':
        case '2':
            // Subtracting '0' turns the digit character into its number, so '2' gives model 2.
            // Only entry 0 of the tensor is set in this form.
            m.tortuosity_model = m.tortuosity_tensor_type_name[0] - '0';
            values.Need(t[0]);
            break;
        case 'I':
            m.tortuosity_model = 1;
            m.tortuosity_tensor_type = 0;
            values.Need(t[0]);
            // The single number is spread over the first three entries, as for an isotropic
            // permeability.
            t[1] = t[2] = t[0];
            break;
        case 'O':
            m.tortuosity_model = 1;
            m.tortuosity_tensor_type = 1;
            ReadTensorOfDimension(values, t, m.geo_dimension, false);
            break;
        case 'A':
            m.tortuosity_model = 1;
            m.tortuosity_tensor_type = 2;
            ReadTensorOfDimension(values, t, m.geo_dimension, true);
            break;
        case 'F':
            m.tortuosity_model = 2;
            values.Need(m.tortuosity_file);
            break;
        default:
            InvalidModel("Error in MMPRead: no valid tortuosity tensor type");
    }
}

void ReadMassDispersion(Medium& m, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.mass_dispersion_model);
    if (m.mass_dispersion_model == 1)
    {
        values.Need(m.mass_dispersion_longitudinal, trx::kAtLeastZero);
        values.Need(m.mass_dispersion_transverse, trx::kAtLeastZero);
        // The third number is optional, and a limit of 0 means that none is reported. Negative
        // limits are out of range.
        values.Read(m.grid_peclet_limit, trx::kAtLeastZero);
        if (m.grid_peclet_limit > 0.0)
            std::cout << "      Limiting Grid Peclet Numbers to " << m.grid_peclet_limit << "\n";
    }
    else if (m.mass_dispersion_model != 0)
        InvalidModel("Error in CMediumProperties::Read: no valid mass dispersion model");
}

// The three values are needed whatever the model number is.
void ReadCompoundDependentDt(Medium& m, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.compound_dependent_dt_model);
    ReadEntries(values, m.compound_dependent_dt_values, 0, 3);
}

void ReadHeatDispersion(Medium& m, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.heat_dispersion_model);
    if (m.heat_dispersion_model == 1)
    {
        values.Need(m.heat_dispersion_longitudinal, trx::kAtLeastZero);
        values.Need(m.heat_dispersion_transverse, trx::kAtLeastZero);
    }
    else if (m.heat_dispersion_model != 0)
        InvalidModel("Error in CMediumProperties::Read: no valid heat dispersion model");
}

// Model 1 reads the coefficient. The number 273 is stored as model 1 without reading one, so
// diffusion_coefficient keeps the value it had. Other numbers are stored as they are.
void ReadDiffusion(Medium& m, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.diffusion_model);
    if (m.diffusion_model == 1)
        values.Need(m.diffusion_coefficient, trx::kAtLeastZero);
    else if (m.diffusion_model == 273)
        m.diffusion_model = 1;
}

void ReadEvaporation(Medium& m, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.evaporation_model);
    ReadEntries(values, m.evaporation_values, 0, 2);
}

// The keyword alone is the setting, so no value line is read. The unused parameters are there to
// match the signature in the keyword table.
void ReadChannel(Medium& m, std::istream&, const char*)
{
    m.channel = true;
}

// Model 2 has a second model number on the same line, and only its variant 1 goes on to read a
// coefficient.
void ReadHeatTransfer(Medium& m, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.heat_transfer_model);
    switch (m.heat_transfer_model)
    {
        case 0:
            break;
        case 1:
            values.Need(m.heat_transfer_coefficient);
            break;
        case 2:
            values.Need(m.effective_heat_transfer_model);
            if (m.effective_heat_transfer_model == 1)
            {
                Message("-> Heat transfer model: Schaube11 with given h");
                values.Need(m.heat_transfer_coefficient);
            }
            else if (m.effective_heat_transfer_model == 2)
                Message("-> Heat transfer model: Schaube11 with h by Gnielinskl");
            else
                InvalidModel(
                    "Error in CMediumProperties::Read: no valid effective heat transfer model");
            break;
        default:
            InvalidModel("Error in CMediumProperties::Read: no valid heat transfer model");
    }
}

// Model 1 is followed by the diameter on the same line, model 0 by nothing.
void ReadParticleDiameter(Medium& m, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.particle_diameter_model);
    if (m.particle_diameter_model == 1)
    {
        Message("-> Particle dimaeter is set");
        values.Need(m.particle_diameter);
    }
    else if (m.particle_diameter_model != 0)
        InvalidModel("Error in CMediumProperties::Read: no valid heat transfer model");
}

void ReadInterphaseFriction(Medium& m, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword, kRequired);
    values.Need(m.friction_phase_name);
    // The word has to match in full, unlike the tensor words. The conversion prints its own
    // message for an unknown word before the error below ends the run.
    m.friction_phase = convertFrictionPhase(m.friction_phase_name);
    if (m.friction_phase == FrictionPhase::INVALID)
        trx::FatalError(
            "Error in CMediumProperties::Read: $INTERPHASE_FRICTION must be either "
            "SOLID or FLUID or NONE\n");
}

using KeywordReader = void (*)(Medium&, std::istream&, const char* keyword);

// A keyword counts if the line contains it, so a short one also hits longer ones that begin with
// it: "$POROSITY" is part of "$POROSITY_DISTRIBUTION". Such an entry needs an exclusion in
// `unless`, or has to stand after the longer one.
struct MediumKeyword
{
    // Also handed to the reader for its messages and listed as a known word when a line holds an
    // unknown keyword.
    const char* keyword;
    const char* unless;  // the keyword does not count on a line holding this
    // A plain function pointer, so hand-written readers and instances of the ReadFields and
    // ReadRanged templates fit the same table.
    KeywordReader read;
};

// The keywords in the order the lines are tested; the first hit reads.
constexpr MediumKeyword kMediumKeywords[] = {
    {"$PCS_TYPE", nullptr, ReadProcessType},
    {"$NAME", nullptr, ReadFields<&Medium::name>},
    {"$GEO_TYPE", nullptr, ReadGeoType},
    {"$GEOMETRY_DIMENSION", nullptr, ReadRanged<&Medium::geo_dimension, kDimension>},
    {"$GEOMETRY_INCLINATION", nullptr, ReadFields<&Medium::geo_inclination>},
    {"$GEOMETRY_AREA", nullptr, ReadGeometryArea},
    {"$POROSITY", "_DISTRIBUTION", ReadPorosity},
    {"$VOL_MAT", nullptr, ReadVolMat},
    {"$VOL_BIO", nullptr, ReadVolBio},
    {"$TORTUOSITY", nullptr, ReadTortuosity},
    {"$FLOWLINEARITY", nullptr, ReadFlowLinearity},
    {"$ORGANIC_CARBON", nullptr, ReadRanged<&Medium::organic_carbon, kAtLeastZero>},
    {"$STORAGE", "$STORAGE_FUNCTION_EFFSTRESS", ReadStorage},
    {"$CONDUCTIVITY_MODEL", nullptr, ReadConductivityModel},
    {"$UNCONFINED", nullptr, ReadFields<&Medium::unconfined_flow_group>},
    {"$PERMEABILITY_TENSOR", nullptr, ReadPermeabilityTensor},
    {"$PERMEABILITY_FUNCTION_DEFORMATION", nullptr, ReadPermeabilityFunction},
    {"$PERMEABILITY_FUNCTION_STRAIN", nullptr, ReadPermeabilityStrain},
    {"$PERMEABILITY_FUNCTION_PRESSURE", nullptr, ReadPermeabilityPressure},
    {"$PERMEABILITY_SATURATION", nullptr, ReadPermeabilitySaturation},
    {"$PERMEABILITY_FUNCTION_STRESS", nullptr, ReadPermeabilityStress},
    {"$PERMEABILITY_FUNCTION_EFFSTRESS", nullptr, ReadPermeabilityEffStress},
    {"$PERMEABILITY_FUNCTION_VELOCITY", nullptr, ReadPermeabilityFunction},
    {"$PERMEABILITY_FUNCTION_POROSITY", nullptr, ReadPermeabilityPorosity},
    {"$CAPILLARY_PRESSURE", nullptr, ReadCapillaryPressure},
    {"$TRANSFER_COEFFICIENT", nullptr, ReadFields<&Medium::transfer_coefficient>},
    {"$SPECIFIC_STORAGE", nullptr, ReadRanged<&Medium::specific_storage, kAtLeastZero>},
    {"$STORAGE_FUNCTION_EFFSTRESS", nullptr, ReadStorageEffStress},
    {"$MASS_DISPERSION", nullptr, ReadMassDispersion},
    {"$COMPOUND_DEPENDENT_DT", nullptr, ReadCompoundDependentDt},
    {"$HEAT_DISPERSION", nullptr, ReadHeatDispersion},
    {"$DIFFUSION", nullptr, ReadDiffusion},
    {"$EVAPORATION", nullptr, ReadEvaporation},
    {"$SURFACE_FRICTION", nullptr,
     ReadFields<&Medium::friction_coefficient, &Medium::friction_exp_slope,
                &Medium::friction_exp_depth>},
    {"$WIDTH", nullptr, ReadRanged<&Medium::overland_width, kAboveZero>},
    {"$RILL", nullptr, ReadFields<&Medium::rill_height, &Medium::rill_epsilon>},
    {"$CHANNEL", nullptr, ReadChannel},
    {"$PERMEABILITY_DISTRIBUTION", nullptr, ReadPermeabilityDistribution},
    {"$POROSITY_DISTRIBUTION", nullptr, ReadPorosityDistribution},
    {"$HEAT_TRANSFER", nullptr, ReadHeatTransfer},
    {"$PARTICLE_DIAMETER", nullptr, ReadParticleDiameter},
    {"$INTERPHASE_FRICTION", nullptr, ReadInterphaseFriction},
};
}  // namespace

// Compares the whole word, with case. NONE is a valid choice of its own; INVALID is returned,
// after a message, for a word that is not in the table.
FrictionPhase convertFrictionPhase(const std::string& word)
{
    constexpr struct
    {
        const char* word;
        FrictionPhase phase;
    } kPhases[] = {{"SOLID", FrictionPhase::SOLID},
                   {"FLUID", FrictionPhase::FLUID},
                   {"NONE", FrictionPhase::NONE}};
    for (const auto& p : kPhases)
        if (word == p.word)
            return p.phase;
    std::cout << "Convert error: " << word << " not found. \n";
    return FrictionPhase::INVALID;
}

// Reads keyword lines until the block ends and returns the position of the line that ended it, so
// that MMPRead can read that line again as the next block header. Keywords are handled in file
// order, and a repeated one overwrites or extends what the earlier one stored.
std::streampos CMediumProperties::Read(std::istream& in)
{
    while (true)
    {
        // Taken before the line is read, because the return value must point at the start of the
        // closing line and not behind it.
        const std::streampos start = in.tellg();
        const std::string line = ReadContentLine(in);
        if (line.empty() || ContainsKeyword(line, "#"))
            return start;
        bool known = false;
        for (const MediumKeyword& k : kMediumKeywords)
        {
            if (!ContainsKeyword(line, k.keyword) || (k.unless && ContainsKeyword(line, k.unless)))
                continue;
            // The reader takes its value lines from the same stream, so the next pass starts at
            // the line after them.
            k.read(*this, in, k.keyword);
            known = true;
            break;
        }
        // A line without a "$" is passed over silently, which covers value lines that no reader
        // took.
        if (!known && ContainsKeyword(line, "$"))
            trx::WarnUnknownKeyword(line, "#MEDIUM_PROPERTIES",
                                    trx::MakeKnownWords(kMediumKeywords, &MediumKeyword::keyword));
    }
}

// Returns false only if the file cannot be opened. A file without any medium block still gives
// true, after WarnIfNoRecords has had its look at the count. Media are appended to
// medium_registry, so entries already there stay.
bool MMPRead(const std::string& base_name)
{
    std::cout << "MMPRead ... " << std::flush;
    const std::string file_name = base_name + ".mmp";
    std::unique_ptr<std::istream> in = trx::OpenInputFile(file_name);
    if (!in)
    {
        std::cout << "! Error in MMPRead: No material data !\n";
        return false;
    }
    // Declared after the stream and therefore destroyed before it, and it lasts through the
    // reading of all blocks.
    trx::InputFileScope scope(file_name, *in);
    std::string line;
    while (ReadKeywordLine(*in, line))
    {
        // Ends the reading even if more lines follow. The summary is printed only here, so a file
        // that simply ends gives no "done" line.
        if (ContainsKeyword(line, "#STOP"))
        {
            std::cout << "done, read " << medium_registry.size() << " medium properties\n";
            break;
        }
        if (!ContainsKeyword(line, "#MEDIUM_PROPERTIES"))
        {
            // Lines between the blocks land here as well, not just unknown headers; the loop then
            // goes on with the next line.
            trx::CheckBlockHeader(*in, line, {"#MEDIUM_PROPERTIES"});
            continue;
        }
        auto medium = std::make_unique<CMediumProperties>();
        const std::streampos end = medium->Read(*in);
        // The number is the index the medium is about to get, so it has to be taken before the
        // push_back. In an empty registry the first medium gets 0.
        medium->number = static_cast<int>(medium_registry.size());
        // The registry holds raw pointers, and release() hands the object over to it; until then
        // the unique_ptr owns the medium.
        medium_registry.push_back(medium.release());
        // tellg returns -1 on a stream that has already failed, so the block ended with the input
        // and there is no line to go back to.
        if (end == std::streampos(-1))
            break;
        // Reading the last line may have set the end-of-file and failure flags. They must be
        // cleared before the seek, or the stream would not move and the closing line would be
        // lost.
        in->clear();
        in->seekg(end);
    }
    WarnIfNoRecords(*in, medium_registry.size(), "#MEDIUM_PROPERTIES block");
    return true;
}
