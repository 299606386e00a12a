/*
 * Turns the #INITIAL_CONDITION blocks of a model's .ic file into records in ic_registry. ICRead
 * searches for the block headers and lets a new record read its own lines through Read, which
 * passes the geometry line on to ReadGeometry. Read hands back the stream position where the block
 * ended, and ICRead resumes from there. Keywords are applied as they are met, so some depend on
 * earlier ones: the process type decides how the variable is read, and the variable and
 * distribution decide the form of the sub-domain entries.
 */
#include "process/initial_condition.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <sstream>

#include "base/block_headers.h"
#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/model_paths.h"
#include "base/unknown_keywords.h"
#include "geo/geo_objects.h"
#include "process/condition_component.h"
#include "process/process_lookup.h"

// Owns its records: ICRead releases each finished one into it, and ICDelete frees them.
std::vector<CInitialCondition*> ic_registry;

namespace
{
constexpr const char* kUnknownComponent =
    "Error: In reading IC file, the input component names are not found in MCP file!!!";

// The keywords of a block, in the order they are tested.
constexpr const char* kKeywords[] = {"$PCS_TYPE", "$PRIMARY_VARIABLE", "$COMP_NAME", "$DIS_TYPE",
                                     "$GEO_TYPE"};

// The distributions an initial condition takes.
constexpr const char* kDistributions[] = {"CONSTANT", "GRADIENT", "RESTART", "DIRECT", "FUNCTION"};

// The geometry words, tested by containment in this order; the first three
// name an object.
constexpr const char* kGeometries[] = {"POINT", "POLYLINE", "SURFACE", "VOLUME", "DOMAIN"};

// The object of that name in `vec`, or null when the vector or the name is
// missing.
template <typename Vec>
const GEOLIB::GeoObject* FindByName(const Vec* vec, const std::string& name)
{
    return vec == nullptr ? nullptr : vec->getElementByName(name);
}
}  // namespace

// A block without $DIS_TYPE therefore stays CONSTANT.
CInitialCondition::CInitialCondition() : DistributionInfo(DistributionType::CONSTANT) {}

CInitialCondition::~CInitialCondition() = default;

// Reads keyword lines until an empty result or a line containing "#", and returns the position
// before that line, so that the caller can read the next block header again.
std::streampos CInitialCondition::Read(std::istream& in, const GEOLIB::GEOObjects& geo_obj,
                                       const std::string& unique_geo_name,
                                       const std::string& file_name)
{
    read_at = trx::CurrentInputPlace();
    constexpr trx::ValueNeed kRequired = trx::ValueNeed::kRequired;
    for (;;)
    {
        // Taken before the line is read; afterwards the header that ends the block would already
        // be consumed.
        const std::streampos position = in.tellg();
        const std::string line = ReadContentLine(in);
        if (line.empty() || ContainsKeyword(line, "#"))
            return position;

        if (ContainsKeyword(line, "$PCS_TYPE"))
            process_type_ = PCSTypeOfModelWord(
                "$PCS_TYPE", trx::ValueLine(in, "$PCS_TYPE", kRequired).NeedWord());
        else if (ContainsKeyword(line, "$PRIMARY_VARIABLE"))
        {
            const std::string word = trx::ValueLine(in, "$PRIMARY_VARIABLE", kRequired).NeedWord();
            // Tests the type read so far, so $PCS_TYPE has to come before $PRIMARY_VARIABLE. For
            // mass transport the word names a component rather than a variable: it selects the
            // owning process, and the variable becomes CONCENTRATION1.
            if (process_type_ == ProcessType::MASS_TRANSPORT)
            {
                if (!FindComponentProcess(word, owner_process_))
                    trx::FatalLogError(kUnknownComponent, "\n", ComponentNotFoundText(word));
                primary_variable_ = PrimaryVariable::CONCENTRATION1;
            }
            else
            {
                owner_process_ = PCSFindByType(process_type_);
                primary_variable_ = PCSVariableOfModelWord("$PRIMARY_VARIABLE", word);
            }
        }
        else if (ContainsKeyword(line, "$COMP_NAME"))
        {
            const std::string word = trx::ValueLine(in, "$COMP_NAME", kRequired).NeedWord();
            // Works without a look at the process type, and replaces the owner and variable that
            // an earlier $PRIMARY_VARIABLE set.
            if (!FindComponentProcess(word, owner_process_))
                trx::FatalLogError(kUnknownComponent, "\n", ComponentNotFoundText(word));
            primary_variable_ = PrimaryVariable::CONCENTRATION1;
        }
        else if (ContainsKeyword(line, "$DIS_TYPE"))
        {
            trx::ValueLine values(in, "$DIS_TYPE", kRequired);
            const std::string word = values.NeedWord();
            // The distribution decides which values must follow on the same line. FUNCTION takes
            // none here; its data come with the sub-domain entries of $GEO_TYPE.
            dis_type_ = convertDisType(word);
            if (dis_type_ == DistributionType::CONSTANT)
                values.Need(geo_node_value);
            else if (dis_type_ == DistributionType::GRADIENT)
            {
                // The order on the line is fixed: "GRADIENT 5 100 2" gives reference depth 5,
                // reference value 100 and gradient 2.
                values.Need(gradient_ref_depth);
                values.Need(gradient_ref_value);
                values.Need(gradient);
            }
            else if (dis_type_ == DistributionType::RESTART)
                values.Need(restart_file_name);
            else if (dis_type_ == DistributionType::DIRECT)
                direct_file_path = model_directory + values.NeedWord();
            else if (dis_type_ != DistributionType::FUNCTION)
                trx::UnknownWord(
                    "$DIS_TYPE", word, "no distribution of an initial condition",
                    trx::MakeKnownWords(kDistributions),
                    "the distributions are " +
                        trx::QuotedList({std::begin(kDistributions), std::end(kDistributions)}));
        }
        else if (ContainsKeyword(line, "$GEO_TYPE"))
            ReadGeometry(in, trx::ValueLine(in, "$GEO_TYPE", kRequired).Text(), geo_obj,
                         unique_geo_name, file_name);
        else if (ContainsKeyword(line, "$"))
            trx::WarnUnknownKeyword(line, "#INITIAL_CONDITION", trx::MakeKnownWords(kKeywords));
    }
}

// `line` is the text after the keyword, already taken from the stream; `in` is read further only
// for the entries of a sub-domain list.
void CInitialCondition::ReadGeometry(std::istream& in, const std::string& line,
                                     const GEOLIB::GEOObjects& geo_obj,
                                     const std::string& unique_geo_name,
                                     const std::string& file_name)
{
    trx::ValueLine words = trx::ValueLine::Of(line, "$GEO_TYPE");
    const std::string word = words.NeedWord();
    const char* const* kind = std::find_if(std::begin(kGeometries), std::end(kGeometries),
                                           [&](const char* w) { return ContainsKeyword(word, w); });
    if (kind == std::end(kGeometries))
        trx::UnknownWord(
            "$GEO_TYPE", word, "no geometry type", trx::MakeKnownWords(kGeometries),
            "the types are " + trx::QuotedList({std::begin(kGeometries), std::end(kGeometries)}));
    // The position in kGeometries decides whether a name is compulsory: POLYLINE is at 1, below 3,
    // and needs one, while DOMAIN at 4 goes through the optional Word().
    const std::string name = kind - std::begin(kGeometries) < 3 ? words.NeedWord() : words.Word();
    if (ContainsKeyword(word, "POINT"))
    {
        const GEOLIB::GeoObject* point = FindByName(geo_obj.getPointVecObj(unique_geo_name), name);
        if (point == nullptr)
            trx::FatalErrorToStderr("error in CInitialCondition::Read: point name \"", name,
                                    "\" not found!\n");
        geo_type_ = GeoType::POINT;
        geo_obj_ = point;
        // A point is identified by geo_obj_ alone, so a name left from an earlier geometry line is
        // dropped.
        geometry_name.clear();
    }
    else if (ContainsKeyword(word, "POLYLINE"))
    {
        const GEOLIB::GeoObject* polyline =
            FindByName(geo_obj.getPolylineVecObj(unique_geo_name), name);
        if (polyline == nullptr)
            trx::FatalErrorToStderr("error in CInitialCondition::Read: polyline name \"", name,
                                    "\" not found!\n");
        geo_type_ = GeoType::POLYLINE;
        geo_obj_ = polyline;
        geometry_name = name;
    }
    else if (ContainsKeyword(word, "SURFACE"))
    {
        geo_type_ = GeoType::SURFACE;
        // Unlike points and polylines, a surface is not looked up here: only its name is stored
        // and geo_obj_ is not set.
        geometry_name = name;
    }
    else if (ContainsKeyword(word, "VOLUME"))
        geo_type_ = GeoType::VOLUME;
    else if (ContainsKeyword(word, "DOMAIN"))
    {
        geo_type_ = GeoType::DOMAIN;
        // "DOMAIN SUB" or a word such as "SUB_DOMAIN": the line names sub-domains.
        if (!ContainsKeyword(line, "SUB"))
            return;
        const std::string label = "$GEO_TYPE " + line;
        std::string token;
        long count = 0;
        // Without a count word the count stays 0, no entries are read and the size check below
        // still holds. The kAtLeastZero bound matters because the count is then cast to unsigned.
        if (trx::ReadValueWord(in, label, token))
            count = trx::StrictNumber<long>(label, token, trx::kAtLeastZero);
        subdomain_count = static_cast<unsigned>(count);
        // Uses the variable and distribution known at this moment, so $PRIMARY_VARIABLE and
        // $DIS_TYPE must precede $GEO_TYPE in the block for the function form to be chosen.
        const bool function_form =
            ContainsKeyword(convertPrimaryVariableToString(primary_variable_), "STRESS") ||
            dis_type_ == DistributionType::FUNCTION;
        if (function_form)
        {
            // The function object reads its entries from the stream itself; only the sub-domain
            // numbers are copied out, and subdomain_values is not filled in this form.
            distribution_function = std::make_unique<CLinearDistributionFunction>(in, count);
            subdomain_numbers = distribution_function->getSubdomainNumbers();
        }
        else
        {
            // Pairs are appended as read: the count sizes nothing.
            std::string number;
            std::string value;
            // A number is stored only once its value has been read too, so both lists grow
            // together and entry k of one belongs to entry k of the other.
            for (long k = 0; k < count && trx::ReadValueWord(in, label, number) &&
                             trx::ReadValueWord(in, label, value);
                 ++k)
            {
                subdomain_numbers.push_back(trx::StrictNumber<int>(label, number));
                subdomain_values.push_back(trx::StrictNumber<double>(label, value));
            }
        }
        // Catches lists that end early in either form: a count of 3 followed by two pairs leaves
        // two numbers and ends the program.
        if (subdomain_numbers.size() != subdomain_count)
            trx::FatalError("Error in ", file_name, ": ", label, " ", count,
                            " is followed by ", subdomain_numbers.size(), " sub-domain entries\n");
        in >> std::ws;
    }
}

// Returns false only when the file cannot be opened, which is a warning and not an error; a file
// without any block still returns true.
bool ICRead(const std::string& base_name, const GEOLIB::GEOObjects& geo_obj,
            const std::string& unique_geo_name)
{
    const std::string file_name = base_name + ".ic";
    std::unique_ptr<std::istream> file = trx::OpenInputFile(file_name);
    if (!file)
    {
        std::cout << "WARNING: ICRead: No initial conditions !\n";
        return false;
    }
    std::istream& in = *file;
    trx::InputFileScope scope(file_name, in);
    std::cout << "ICRead\n";
    std::string line;
    while (ReadKeywordLine(in, line))
    {
        if (ContainsKeyword(line, "#STOP"))
            break;
        if (!ContainsKeyword(line, "#INITIAL_CONDITION"))
        {
            trx::CheckBlockHeader(in, line, {"#INITIAL_CONDITION"});
            continue;
        }
        auto ic = std::make_unique<CInitialCondition>();
        const std::streampos start = in.tellg();
        const std::streampos end = ic->Read(in, geo_obj, unique_geo_name, file_name);
        // Equal positions mean that Read met the end or another header at once, as with two
        // #INITIAL_CONDITION lines in a row. Despite the word WARNING in its text, this ends the
        // program.
        if (end == start)
            trx::FatalErrorToStderr("WARNING: in ICRead: could not read initial condition\n");
        else
            ic_registry.push_back(ic.release());
        // Reading up to the end of the file can leave the stream in a failed state, in which seekg
        // would do nothing, so the flags are cleared first.
        in.clear();
        in.seekg(end);
    }
    WarnIfNoRecords(in, ic_registry.size(), "#INITIAL_CONDITION block");
    return true;
}

void ICDelete()
{
    for (CInitialCondition* ic : ic_registry)
        delete ic;
    // Emptying the list leaves no dangling pointers, so a second call does nothing and ICRead can
    // fill it again.
    ic_registry.clear();
}
