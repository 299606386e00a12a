/*
 * Turns the #BOUNDARY_CONDITION blocks of a model's .bc input into condition objects held in a
 * global registry, and frees them again. BCRead finds the block headers and hands the stream to a
 * new condition, whose Read consumes keyword lines and passes distributions on to ReadDistribution
 * and, for point lists, ReadLinearPoints. Read returns the position of the line that ended its
 * block, and BCRead seeks back there before looking for the next header. Component processes and
 * geometry must be in place beforehand, because names are resolved while reading. The remaining
 * functions store node records as text and delete condition groups.
 */
#include "process/boundary_condition.h"

#include <iostream>
#include <sstream>

#include "base/block_headers.h"
#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/model_paths.h"
#include "base/unknown_keywords.h"
#include "geo/geo_io.h"
#include "geo/geo_objects.h"
#include "geo/point_vec.h"
#include "process/condition_component.h"
#include "process/process_lookup.h"

// Owns its conditions through raw pointers: BCRead releases each one into this list and BCDelete
// frees them. A pointer copied from here dangles after BCDelete.
std::vector<CBoundaryCondition*> bc_registry;
// The groups are owned as well: an entry taken out without BCGroupDelete or BCGroupDeleteAll has
// to be deleted by whoever removes it.
std::vector<CBoundaryConditionsGroup*> bc_group_registry;

namespace
{
constexpr const char* kUnknownComponent =
    "Error: In reading BC file, the input component names are not found in MCP file!!!";

// The keywords of a block, in the order they are tested.
constexpr const char* kKeywords[] = {"$PCS_TYPE",   "$PRIMARY_VARIABLE",
                                     "$COMP_NAME",  "$GEO_TYPE",
                                     "$DIS_TYPE",   "$TIM_TYPE",
                                     "$FCT_TYPE",   "$MSH_TYPE",
                                     "$EPSILON",    "$TIME_CONTROLLED_ACTIVE",
                                     "$EXCAVATION", "$NO_DISP_INCREMENT",
                                     "$COPY_VALUE", "$PRESSURE_AS_HEAD"};

// The value is copied from the node nearest to a named point of the model's
// geometry: a name the geometry lacks ends the run naming the points.
void CheckCopyPoint(const GEOLIB::GEOObjects& geo_obj, const std::string& unique_geo_name,
                    const std::string& name)
{
    const GEOLIB::PointVec* points = geo_obj.getPointVecObj(unique_geo_name);
    if (points != nullptr && points->getElementByName(name) != nullptr)
        return;
    // The names are gathered only for the message. Without a point vector or a name map the list
    // stays empty, and the run still ends through UnknownWord.
    std::vector<std::string> names;
    if (points != nullptr && points->getNameIDMap() != nullptr)
        for (const auto& [point_name, position] : *points->getNameIDMap())
            names.push_back(point_name);
    trx::UnknownWord("$COPY_VALUE", name, "no point of the geometry", {},
                     "the named points are " + trx::QuotedList(names));
}

// The distribution words, tested by containment in this order.
constexpr const char* kDistributions[] = {"DIRECT", "CONSTANT", "FUNCTION", "LINEAR", "GRADIENT"};
}  // namespace

// The distribution stays invalid until a $DIS_TYPE line is read, so a block without that keyword
// leaves the condition marked this way.
CBoundaryCondition::CBoundaryCondition() : DistributionInfo(DistributionType::INVALID_DIS_TYPE) {}

CBoundaryCondition::~CBoundaryCondition() = default;

// Each pass of the loop reads one keyword line, and the matching branch then takes the values that
// belong to it from the same stream. Keywords may come in any order, except that $PCS_TYPE has to
// precede $PRIMARY_VARIABLE and $COMP_NAME, which are interpreted by the process type known at
// that moment.
std::streampos CBoundaryCondition::Read(std::istream& in, const GEOLIB::GEOObjects& geo_obj,
                                        const std::string& unique_geo_name, bool& valid,
                                        const std::string& file_name)
{
    // Words outside their vocabularies end the run while reading, so `valid`
    // is no longer cleared here.
    static_cast<void>(valid);
    read_at = trx::CurrentInputPlace();
    constexpr trx::ValueNeed kRequired = trx::ValueNeed::kRequired;
    for (;;)
    {
        // Taken before the line is read, so that on return it marks the start of the line that
        // ended the block. A following "#" header is therefore still unread for the caller once it
        // seeks here.
        const std::streampos position = in.tellg();
        const std::string line = readNextTrimmedLine(in);
        if (line.empty() || ContainsKeyword(line, "#"))
            return position;

        if (ContainsKeyword(line, "$PCS_TYPE"))
            process_type_ = PCSTypeOfModelWord(
                "$PCS_TYPE", trx::ValueLine(in, "$PCS_TYPE", kRequired).NeedWord());
        else if (ContainsKeyword(line, "$PRIMARY_VARIABLE") || ContainsKeyword(line, "$COMP_NAME"))
        {
            const bool component_line = ContainsKeyword(line, "$COMP_NAME");
            const char* keyword = component_line ? "$COMP_NAME" : "$PRIMARY_VARIABLE";
            // The word is read before the process type is looked at, so the value line is consumed
            // even where it has no effect, as with $COMP_NAME outside mass transport.
            const std::string word = trx::ValueLine(in, keyword, kRequired).NeedWord();
            if (process_type_ == ProcessType::MASS_TRANSPORT)
            {
                // In mass transport the word names a component, under either keyword, and the
                // component's own process becomes the owner. A lookup by process type alone could
                // not tell several components apart.
                if (!FindComponentProcess(word, owner_process_))
                    trx::FatalLogError(kUnknownComponent, "\n", ComponentNotFoundText(word));
                // The variable is the same for each component; owner_process_ carries the
                // difference.
                primary_variable_ = PrimaryVariable::CONCENTRATION1;
            }
            else if (!component_line)
            {
                owner_process_ = PCSFindByType(process_type_);
                primary_variable_ = PCSVariableOfModelWord(keyword, word);
            }
        }
        else if (ContainsKeyword(line, "$GEO_TYPE"))
            GeoIO::readRequiredGeoInfo(this, in, geometry_name, geo_obj, unique_geo_name);
        else if (ContainsKeyword(line, "$DIS_TYPE"))
            ReadDistribution(in, file_name);
        else if (ContainsKeyword(line, "$TIM_TYPE"))
        {
            trx::ValueLine values(in, "$TIM_TYPE", kRequired);
            // A word without CURVE is accepted and leaves curve_index as it was.
            if (ContainsKeyword(values.NeedWord(), "CURVE"))
                values.Need(curve_index, trx::kAtLeastZero);
        }
        else if (ContainsKeyword(line, "$FCT_TYPE"))
            function_name = trx::ValueLine(in, "$FCT_TYPE", kRequired).NeedWord();
        else if (ContainsKeyword(line, "$MSH_TYPE"))
        {
            // "NODE <n>" is the one mesh type.
            trx::ValueLine values(in, "$MSH_TYPE", kRequired);
            const std::string word = values.NeedWord();
            if (!ContainsKeyword(word, "NODE"))
                trx::UnknownWord("$MSH_TYPE", word, "no mesh type of a boundary condition",
                                 {"NODE"}, "the one mesh type is \"NODE\"");
            // The plain word is stored even if the input only contains it, so later comparisons
            // with "NODE" hold.
            msh_type_name = "NODE";
            values.Need(mesh_node, trx::kAtLeastZero);
        }
        else if (ContainsKeyword(line, "$EPSILON"))
            trx::ValueLine(in, "$EPSILON", kRequired).Need(epsilon, trx::kAtLeastZero);
        else if (ContainsKeyword(line, "$TIME_CONTROLLED_ACTIVE"))
            trx::ValueLine(in, "$TIME_CONTROLLED_ACTIVE", kRequired).Need(time_switch_curve);
        else if (ContainsKeyword(line, "$EXCAVATION"))
        {
            trx::ValueLine values(in, "$EXCAVATION", kRequired);
            values.Need(excavation_condition);
            values.Need(excavated_material_group);
        }
        else if (ContainsKeyword(line, "$NO_DISP_INCREMENT"))
            trx::ValueLine(in, "$NO_DISP_INCREMENT", kRequired).Need(zero_displacement);
        else if (ContainsKeyword(line, "$COPY_VALUE"))
        {
            trx::ValueLine values(in, "$COPY_VALUE", kRequired);
            values.Need(copy_value_words[0]);
            values.Need(copy_value_words[1]);
            // Only the second word is checked against the geometry's points; the first is stored
            // as read.
            CheckCopyPoint(geo_obj, unique_geo_name, copy_value_words[1]);
        }
        else if (ContainsKeyword(line, "$PRESSURE_AS_HEAD"))
            pressure_from_head = true;
        else if (ContainsKeyword(line, "$"))
            trx::WarnUnknownKeyword(line, "#BOUNDARY_CONDITION", trx::MakeKnownWords(kKeywords));
    }
}

// The first word picks the distribution, and DIRECT, CONSTANT and GRADIENT take their values from
// the rest of that same line. FUNCTION and LINEAR go on reading from the stream itself, so their
// data must follow directly.
void CBoundaryCondition::ReadDistribution(std::istream& in, const std::string& file_name)
{
    trx::ValueLine values(in, "$DIS_TYPE", trx::ValueNeed::kRequired);
    const std::string word = values.NeedWord();
    // The tests work by containment and the first hit wins: a word such as LINEAR_GRADIENT would
    // be read as LINEAR. A new distribution whose name contains one of these words must be tested
    // before it.
    if (ContainsKeyword(word, "DIRECT"))
    {
        dis_type_ = DistributionType::DIRECT;
        // The two parts are joined without a separator, so model_directory has to bring its own at
        // the end.
        direct_file_path = model_directory + values.NeedWord();
    }
    else if (ContainsKeyword(word, "CONSTANT"))
    {
        dis_type_ = DistributionType::CONSTANT;
        values.Need(geo_node_value);
    }
    else if (ContainsKeyword(word, "FUNCTION"))
    {
        dis_type_ = DistributionType::FUNCTION;
        distribution_function = std::make_unique<CLinearDistributionFunction>(in, -1);
    }
    else if (ContainsKeyword(word, "LINEAR"))
    {
        dis_type_ = DistributionType::LINEAR;
        long count = 0;
        // A count below one is refused here, so the point loop runs at least once.
        values.Need(count, trx::kAtLeastOne);
        ReadLinearPoints(in, count, file_name);
    }
    else if (ContainsKeyword(word, "GRADIENT"))
    {
        dis_type_ = DistributionType::GRADIENT;
        values.Need(gradient_ref_depth);
        values.Need(gradient_ref_value);
        values.Need(gradient);
    }
    else
    {
        // A word of no distribution ends the run as in the other condition
        // readers; a distribution that boundary conditions lack as well.
        convertDisType(word);
        trx::UnknownWord("$DIS_TYPE", word, "no distribution of a boundary condition",
                         trx::MakeKnownWords(kDistributions),
                         "the distributions are " + trx::QuotedList({std::begin(kDistributions),
                                                                     std::end(kDistributions)}));
    }
}

// Fills parallel lists in which entry i of the ids, values and function names describes the same
// point. The lines "3 1.5", "7 2.0 F" and "9 0.5" give ids 3, 7, 9 and names "", "F", "F". If no
// line names a function, the name list stays empty and must not be indexed by point.
void CBoundaryCondition::ReadLinearPoints(std::istream& in, long count, const std::string& file_name)
{
    std::string function;  // carries over to the later lines without one
    for (long i = 0; i < count; ++i)
    {
        trx::ValueLine values(in, "$DIS_TYPE LINEAR");
        int id = 0;
        double value = 0.0;
        // Id and value are both mandatory and the checks run left to right, so an absent line is
        // caught before anything is read from it. The function name after them is optional.
        if (values.Missing() || !values.Read(id) || !values.Read(value))
            trx::FatalError("Error in ", file_name, ": $DIS_TYPE LINEAR ", count,
                            " expects that many lines of a point id and a value; line ", i + 1,
                            " is \"", values.Text(), "\"\n");
        linear_point_ids.push_back(id);
        linear_point_values.push_back(value);
        if (values.Read(function))
            transient = true;
        if (!function.empty())
        {
            // Lines before the first named function get an empty name, so
            // that name i belongs to point i.
            point_function_names.resize(linear_point_ids.size() - 1);
            // At the first named function the resize pads the gap: with three points stored it
            // makes two empty names, and this name becomes the third. On later lines the list
            // already has that length and the resize changes nothing.
            point_function_names.push_back(function);
        }
    }
}

// Returns false only when the file cannot be opened; a file without any condition block still
// gives true, after the check for missing records.
bool BCRead(const std::string& base_name, const GEOLIB::GEOObjects& geo_obj,
            const std::string& unique_geo_name)
{
    const std::string file_name = base_name + ".bc";
    std::unique_ptr<std::istream> file = trx::OpenInputFile(file_name);
    if (!file)
    {
        std::cout << "! Error in BCRead: No boundary conditions !\n";
        return false;
    }
    std::istream& in = *file;
    // Stays alive for the whole loop, so it is in force when Read asks for the current input
    // place. It is declared after the stream it refers to and so is destroyed before it.
    trx::InputFileScope scope(file_name, in);
    std::cout << "BCRead ... " << std::flush;
    std::string line;
    while (ReadKeywordLine(in, line))
    {
        if (ContainsKeyword(line, "#STOP"))
        {
            // This line is printed only on reaching #STOP; a file that simply ends leaves the loop
            // without it. The number is the size of the whole registry, including conditions that
            // were there before this call.
            std::cout << "done, read " << bc_registry.size() << " boundary conditions\n";
            break;
        }
        if (!ContainsKeyword(line, "#BOUNDARY_CONDITION"))
        {
            trx::CheckBlockHeader(in, line, {"#BOUNDARY_CONDITION"});
            continue;
        }
        // Held by a unique_ptr while reading, so an exception out of Read would not leak the
        // condition. Ownership passes to the registry only afterwards.
        auto bc = std::make_unique<CBoundaryCondition>();
        bool valid = true;
        const std::streampos end = bc->Read(in, geo_obj, unique_geo_name, valid, file_name);
        if (valid)
            bc_registry.push_back(bc.release());
        // The last block may have run into the end of the file. A fail state left on the stream
        // would make the seek below do nothing, so it is cleared first.
        in.clear();
        // Goes back to the line that ended the block, so that the loop sees a following
        // #BOUNDARY_CONDITION or #STOP itself.
        in.seekg(end);
    }
    WarnIfNoRecords(in, bc_registry.size(), "#BOUNDARY_CONDITION block");
    return true;
}

void BCDelete()
{
    for (CBoundaryCondition* bc : bc_registry)
        delete bc;
    // Dropping the freed pointers makes a second call harmless and lets BCRead fill the list anew.
    bc_registry.clear();
}

// Field order and blank separators must match CBCNodeRecord::Read. The precision set on the stream
// decides how many digits of node_value survive a round trip.
void CBCNodeRecord::Write(std::ostream& os) const
{
    os << geo_node_number << "  " << msh_node_number << "  " << CurveIndex << "  " << node_value
       << "  "
       << "\n";
}

// The final ws consumes the line end, so after the last record the stream already reports end of
// file to a reading loop. Malformed input leaves the stream in its fail state, which the caller
// has to test.
void CBCNodeRecord::Read(std::istream& is)
{
    is >> geo_node_number >> msh_node_number >> CurveIndex >> node_value >> std::ws;
}

// Removes at most one group, the first whose two names both match exactly; without a match nothing
// changes.
void BCGroupDelete(const std::string& process_type_name, const std::string& variable_name)
{
    for (auto it = bc_group_registry.begin(); it != bc_group_registry.end(); ++it)
        if ((*it)->process_type_name == process_type_name && (*it)->variable_name == variable_name)
        {
            // The group is deleted before its entry is erased, because afterwards the iterator no
            // longer refers to it. Returning at once also avoids advancing an iterator that erase
            // has invalidated.
            delete *it;
            bc_group_registry.erase(it);
            return;
        }
}

void BCGroupDeleteAll()
{
    for (CBoundaryConditionsGroup* group : bc_group_registry)
        delete group;
    // Without this the list would keep pointers to freed groups, and a later BCGroupDelete would
    // read through them.
    bc_group_registry.clear();
}
