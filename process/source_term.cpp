/*
 * Turns the "#SOURCE_TERM" blocks of an ".st" file into CSourceTerm objects and hands them to
 * st_registry, which owns them until STDelete. STRead walks from block header to block header and
 * lets CSourceTerm::Read consume one block; Read picks a branch by keyword and leaves components,
 * geometry and distributions to helpers, which may open further files for precipitation lists and
 * stations. Members set by one keyword steer how later ones are parsed, so the order of keywords
 * inside a block matters. Once "#STOP" has been seen, a closing pass gives the terms the totals
 * that ANALYTICAL evaluation needs.
 */
#include "process/source_term.h"

#include <algorithm>
#include <iostream>
#include <optional>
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
#include "geo/geo_io.h"
#include "geo/xml_stn_interface.h"
#include "process/condition_component.h"
#include "process/process_lookup.h"

std::vector<CSourceTerm*> st_registry;
std::vector<std::string> analytical_variable_names;
// Filled only for ANALYTICAL terms on a polyline, so it can be shorter than
// analytical_variable_names; the same index in both lists need not mean the same term.
std::vector<std::string> analytical_geometry_names;

namespace
{
constexpr const char* kUnknownComponent =
    "Error: In reading ST file, the input component names are not found in MCP file!!!\n";

// The file name in messages of the reader.
std::string st_file_name = ".st";

constexpr trx::ValueNeed kRequired = trx::ValueNeed::kRequired;

// The keywords of a block, in the order they are tested.
constexpr const char* kKeywords[] = {"$PCS_TYPE",
                                     "$PRIMARY_VARIABLE",
                                     "$COMP_NAME",
                                     "$GEO_TYPE",
                                     "$DIS_TYPE",
                                     "$NODE_AVERAGING",
                                     "$DISTRIBUTE_VOLUME_FLUX",
                                     "$NEGLECT_SURFACE_WATER_PRESSURE",
                                     "$EXPLICIT_SURFACE_WATER_PRESSURE",
                                     "$CHANNEL",
                                     "$AIR_BREAKING",
                                     "$TIM_TYPE",
                                     "$TIME_INTERPOLATION",
                                     "$FCT_TYPE",
                                     "$MSH_TYPE"};

// Offered only as the known words of the error message. Read tests the words itself, so a new
// interpolation has to be added in both places.
constexpr const char* kInterpolations[] = {"LINEAR", "PIECEWISE_CONSTANT"};

// Removes space characters only; tabs stay. "$ DIS_TYPE" becomes "$DIS_TYPE", so blanks inside a
// keyword line do not stop it from matching.
std::string WithoutBlanks(std::string line)
{
    line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
    return line;
}

}  // namespace

double ClimateInterpolation::GetIndexedValueOrMinusOne(std::size_t k) const
{
    // Covers the time before the weights are built as well as an index past the last target, so
    // the weight table is queried only with an index that has a target.
    if (weights == nullptr || k >= targets.size())
        return -1.0;
    return weights->getSumOfWeights(static_cast<unsigned>(k));
}

CSourceTerm::CSourceTerm() : DistributionInfo(DistributionType::INVALID_DIS_TYPE) {}

CSourceTerm::~CSourceTerm()
{
    // The history registry is common to all terms, so destroying any single term, even a temporary
    // copy, drops the past values of every other term too.
    FreeNodeHistory();
}

// Handles one keyword per pass; a branch that needs values takes its own following lines from the
// stream, so the next pass starts behind them. "$PCS_TYPE" has to precede "$PRIMARY_VARIABLE",
// whose word is read as a component name under MASS_TRANSPORT, and "$PRIMARY_VARIABLE" has to
// precede "$GEO_TYPE" and "$DIS_TYPE", which use the variable. Lines without a "$" that no branch
// consumed are passed over without a message.
std::streampos CSourceTerm::Read(std::istream& in, const GEOLIB::GEOObjects& geo_obj,
                                 const std::string& unique_geo_name)
{
    read_at = trx::CurrentInputPlace();
    node_averaging = false;
    distribute_volume_flux = false;
    neglect_surface_water_pressure = false;
    explicit_surface_water_pressure = false;
    channel = false;
    air_breaking_active = false;
    for (;;)
    {
        // Taken before the line is read, so that the line ending the block is not lost: the caller
        // seeks back here and reads it again as the next header.
        const std::streampos position = in.tellg();
        std::string raw;
        if (!ReadRawContentLine(raw, in) || ContainsKeyword(raw, "#"))
            return position;
        // Keyword tests use the blank-free text; the raw line is kept for the warning about
        // unknown keywords.
        const std::string line = WithoutBlanks(raw);

        if (ContainsKeyword(line, "$PCS_TYPE"))
            process_type_ = PCSTypeOfModelWord(
                "$PCS_TYPE", trx::ValueLine(in, "$PCS_TYPE", kRequired).NeedWord());
        else if (ContainsKeyword(line, "$PRIMARY_VARIABLE"))
        {
            const std::string word = trx::ValueLine(in, "$PRIMARY_VARIABLE", kRequired).NeedWord();
            if (process_type_ == ProcessType::MASS_TRANSPORT)
                ReadComponent(word);
            else
            {
                owner_process_ = PCSFindByType(process_type_);
                primary_variable_ = PCSVariableOfModelWord("$PRIMARY_VARIABLE", word);
            }
        }
        else if (ContainsKeyword(line, "$COMP_NAME"))
            ReadComponent(trx::ValueLine(in, "$COMP_NAME", kRequired).NeedWord());
        else if (ContainsKeyword(line, "$GEO_TYPE"))
            ReadGeoType(in, geo_obj, unique_geo_name);
        else if (ContainsKeyword(line, "$DIS_TYPE"))
        {
            ReadDistributionType(in);
            // The coupled form first reads an ordinary distribution, then three more lines: the
            // partner process, its variable, and four numbers. The first word of the partner line
            // is consumed and dropped; the second is the process type name.
            if (ContainsKeyword(line, "CONDITION"))
            {
                coupled = true;
                trx::ValueLine partner(in, "$DIS_TYPE_CONDITION", kRequired);
                partner.NeedWord();
                partner.Need(coupled_process_type_name);
                coupled_variable_name =
                    trx::ValueLine(in, "$DIS_TYPE_CONDITION", kRequired).NeedWord();
                trx::ValueLine values(in, "$DIS_TYPE_CONDITION", kRequired);
                values.Need(coupling_coefficient);
                values.Need(rill_depth);
                values.Need(given_coupling_value);
                values.Need(residual_leakance_fraction);
            }
        }
        else if (ContainsKeyword(line, "$NODE_AVERAGING"))
            node_averaging = true;
        else if (ContainsKeyword(line, "$DISTRIBUTE_VOLUME_FLUX"))
            distribute_volume_flux = true;
        else if (ContainsKeyword(line, "$NEGLECT_SURFACE_WATER_PRESSURE"))
            neglect_surface_water_pressure = true;
        else if (ContainsKeyword(line, "$EXPLICIT_SURFACE_WATER_PRESSURE"))
            explicit_surface_water_pressure = true;
        else if (ContainsKeyword(line, "$CHANNEL"))
        {
            // The keyword alone sets channel, while the number sets channel_value: "$CHANNEL"
            // followed by 0 leaves channel true and channel_value false.
            channel = true;
            int value = 0;
            trx::ValueLine(in, "$CHANNEL", kRequired).Need(value, trx::Between(0, 1));
            channel_value = value != 0;
        }
        else if (ContainsKeyword(line, "$AIR_BREAKING"))
        {
            trx::ValueLine values(in, "$AIR_BREAKING", kRequired);
            // The upper pressure comes before the lower one in the file.
            values.Need(air_breaking_factor);
            values.Need(air_breaking_upper_pressure);
            values.Need(air_breaking_lower_pressure);
        }
        else if (ContainsKeyword(line, "$TIM_TYPE"))
        {
            trx::ValueLine values(in, "$TIM_TYPE", kRequired);
            values.Need(tim_type_name);
            // A curve number is expected only with CURVE; otherwise curve_index keeps its -1.
            if (ContainsKeyword(tim_type_name, "CURVE"))
                values.Need(curve_index, trx::kAtLeastZero);
        }
        else if (ContainsKeyword(line, "$TIME_INTERPOLATION"))
        {
            interpolation_name = trx::ValueLine(in, "$TIME_INTERPOLATION", kRequired).NeedWord();
            if (ContainsKeyword(interpolation_name, "LINEAR"))
                interpolation_method = 0;
            else if (ContainsKeyword(interpolation_name, "PIECEWISE_CONSTANT"))
                interpolation_method = 1;
            else
                trx::UnknownWord("$TIME_INTERPOLATION", interpolation_name, "no interpolation",
                                 trx::MakeKnownWords(kInterpolations),
                                 "the interpolations are \"LINEAR\", \"PIECEWISE_CONSTANT\"");
        }
        else if (ContainsKeyword(line, "$FCT_TYPE"))
        {
            trx::ValueLine values(in, "$FCT_TYPE", kRequired);
            values.Need(function_name);
            if (ContainsKeyword(function_name, "METHOD"))
                values.Need(function_method);
        }
        else if (ContainsKeyword(line, "$MSH_TYPE"))
        {
            trx::ValueLine values(in, "$MSH_TYPE", kRequired);
            const std::string word = values.NeedWord();
            if (!ContainsKeyword(word, "NODE"))
                trx::UnknownWord("$MSH_TYPE", word, "no mesh type of a source term", {"NODE"},
                                 "the one mesh type is \"NODE\"");
            msh_type_name = "NODE";
            values.Need(mesh_node, trx::kAtLeastZero);
        }
        else if (ContainsKeyword(line, "$"))
            trx::WarnUnknownKeyword(CutCommentAndTrim(raw), "#SOURCE_TERM",
                                    trx::MakeKnownWords(kKeywords));
    }
}

// Reached from "$COMP_NAME" and, for MASS_TRANSPORT, from "$PRIMARY_VARIABLE". The variable
// becomes CONCENTRATION1 for every component; what tells components apart is owner_process_, which
// the lookup fills, and component_name.
void CSourceTerm::ReadComponent(const std::string& name)
{
    if (!FindComponentProcess(name, owner_process_))
        trx::FatalError(kUnknownComponent, ComponentNotFoundText(name), "\n");
    component_name = name;
    primary_variable_ = PrimaryVariable::CONCENTRATION1;
}

void CSourceTerm::ReadGeoType(std::istream& in, const GEOLIB::GEOObjects& geo_obj,
                              const std::string& unique_geo_name)
{
    GeoIO::readRequiredGeoInfo(this, in, geometry_name, geo_obj, unique_geo_name);
    // Depends on the variable read so far. If "$PRIMARY_VARIABLE" came later in the block, the
    // extra line would not be consumed here and excavation_number would stay -1. The first word of
    // that line is skipped.
    if (primary_variable_ == PrimaryVariable::EXCAVATION)
    {
        trx::ValueLine values(in, "$GEO_TYPE EXCAVATION", kRequired);
        values.NeedWord();
        values.Need(excavation_number);
    }
}

// Takes the distribution word and the values behind it from one line; some distributions then read
// further lines from the stream. The order of the Need calls is the order of the numbers in the
// file.
void CSourceTerm::ReadDistributionType(std::istream& in)
{
    trx::ValueLine values(in, "$DIS_TYPE", kRequired);
    const std::string word = values.NeedWord();
    dis_type_ = convertDisType(word);
    const std::string converted = convertDisTypeToString(dis_type_);
    // Converting the word to the enum and back must give the same text, so a word that maps to
    // some other distribution ends the run instead of being taken for it.
    if (converted != word)
        trx::FatalErrorToStderr("Error in CSourceTerm::ReadDistributionType (): dist_type_name #",
                                word, "#, new: ", converted, "\n");
    switch (dis_type_)
    {
    case DistributionType::CONSTANT:
    case DistributionType::CONSTANT_GEO:
    case DistributionType::CONSTANT_NEUMANN:
        values.Need(geo_node_value);
        // Only an exact zero triggers the message; the term is still kept and reading goes on.
        if (geo_node_value == 0.0)
            trx::Warning(
                "Warning in CSourceTerm::ReadDistributionType (): Zero is set to the "
                "distribution type ",
                word,
                ", which actually does nothing. There might be a mistake in yoru ST "
                "file. \n");
        break;
    case DistributionType::TRANSFER_SURROUNDING:
        values.Need(transfer_coefficient);
        values.Need(surrounding_value);
        break;
    case DistributionType::ANALYTICAL:
        values.Need(analytical_material_group);
        values.Need(analytical_s);
        values.Need(analytical_b);
        values.Need(analytical_r);
        values.Need(analytical_q);
        values.Need(analytical_p);
        // At least 2, because GetAnalyticalNodeValue ends the run for a term with fewer past
        // values.
        values.Need(analytical_term_count, trx::Between(2, trx::kNoBound));
        values.Need(analytical_update_interval, trx::kAtLeastOne);
        values.Need(analytical_factor);
        analytical = true;
        // Records the variable and geometry as known at this moment, so both "$PRIMARY_VARIABLE"
        // and "$GEO_TYPE" must already have been read.
        analytical_variable_names.push_back(convertPrimaryVariableToString(primary_variable_));
        if (geo_type_ == GeoType::POLYLINE)
            analytical_geometry_names.push_back(geometry_name);
        break;
    case DistributionType::FUNCTION:
        // Receives the stream itself, not the rest of the "$DIS_TYPE" line held in `values`.
        distribution_function = std::make_shared<CLinearDistributionFunction>(in, -1);
        break;
    case DistributionType::LINEAR:
    case DistributionType::LINEAR_NEUMANN:
    {
        long count = 0;
        values.Need(count, trx::kAtLeastOne);
        ReadLinearPoints(in, count);
        break;
    }
    case DistributionType::CRITICALDEPTH:
    {
        values.Need(geo_node_value);
        // The CONDITION form writes rill_depth as well, and does so after this method returns, so
        // its value replaces this one.
        trx::ValueLine(in, "$DIS_TYPE CRITICALDEPTH", kRequired).Need(rill_depth);
        break;
    }
    case DistributionType::NORMALDEPTH:
    {
        values.Need(geo_node_value);
        trx::ValueLine second(in, "$DIS_TYPE NORMALDEPTH", kRequired);
        second.Need(normal_depth_slope);
        second.Need(rill_depth);
        break;
    }
    case DistributionType::GREEN_AMPT:
    {
        values.Need(geo_node_value);
        trx::ValueLine second(in, "$DIS_TYPE GREEN_AMPT", kRequired);
        second.Need(green_ampt_suction_head);
        second.Need(green_ampt_conductivity);
        second.Need(green_ampt_max_rate);
        second.Need(green_ampt_moisture_deficit);
        break;
    }
    case DistributionType::DIRECT:
    case DistributionType::RECHARGE_DIRECT:
    {
        // Only the path is stored here; the file is not opened yet. The directory is joined by
        // plain concatenation, so model_directory has to bring its own trailing separator.
        file_name = model_directory + values.NeedWord();
        break;
    }
    case DistributionType::PRECIPITATION:
    {
        ReadPrecipitationList(values.NeedWord());
        break;
    }
    case DistributionType::CLIMATE:
    {
        ReadStations(values.NeedWord());
        break;
    }
    case DistributionType::RECHARGE:
        values.Need(geo_node_value);
        break;
    // The remaining distributions need nothing beyond their word.
    default:
        break;
    }
}

// Appends to two parallel lists, where entry i of each belongs to the same point. A count of 2
// with the lines "0 1.5" and "3 2.0" gives ids {0, 3} and values {1.5, 2.0}.
void CSourceTerm::ReadLinearPoints(std::istream& in, long count)
{
    for (long i = 0; i < count; ++i)
    {
        const std::string label = "$DIS_TYPE " + convertDisTypeToString(dis_type_);
        // Not marked as required, so that a missing line reaches the check below, whose message
        // gives the expected count and the number of the failing line.
        trx::ValueLine values(in, label);
        int id = 0;
        double value = 0.0;
        if (values.Missing() || !values.Read(id) || !values.Read(value))
            trx::FatalError("Error in ", st_file_name, ": ", label, " ", count,
                            " expects that many lines of a point id and a value; line ", i + 1,
                            " is \"", values.Text(), "\"\n");
        linear_point_ids.push_back(id);
        linear_point_values.push_back(value);
    }
}

// Expects six header lines, then one line per node file with a time and a name. file_times and
// file_names grow together, so an index means the same entry in both, in file order.
void CSourceTerm::ReadPrecipitationList(const std::string& name)
{
    file_name = model_directory + name;
    std::unique_ptr<std::istream> list = trx::OpenInputFile(file_name);
    if (!list)
        trx::FatalError("Could not find file ", file_name, "\n");
    trx::InputFileScope scope(file_name, *list);
    precipitation_header = std::make_shared<std::array<double, 6>>();
    precipitation_header->fill(0.0);
    // The label at the start of each line is skipped without being compared, so the position of a
    // line alone decides which header entry it fills.
    for (double& entry : *precipitation_header)
    {
        trx::ValueLine values(*list, "raster header");
        values.Word();
        values.Read(entry);
    }
    // An empty result from ReadContentLine ends the list just as "#STOP" does.
    for (std::string line = ReadContentLine(*list);
         !line.empty() && !ContainsKeyword(line, "#STOP"); line = ReadContentLine(*list))
    {
        trx::ValueLine values = trx::ValueLine::Of(line, "precipitation file list");
        double time = 0.0;
        std::string node_file;
        if (!values.Read(time) || !values.Read(node_file))
            trx::FatalError("Error in ", file_name, ": line \"", line,
                            "\" holds no time and node file name\n");
        file_times.push_back(time);
        file_names.push_back(node_file);
    }
}

void CSourceTerm::ReadStations(const std::string& name)
{
    file_name = name;
    std::optional<GEOLIB::StationList> read = XmlStnInterface::rapidReadFile(model_directory + name);
    // Each station moves from its unique owner into a shared pointer, which lets a copied term
    // hold the same stations.
    if (read)
        for (std::unique_ptr<GEOLIB::Station>& station : *read)
            stations.emplace_back(std::move(station));
    // One test covers both a failed read and a file that holds no stations, since either leaves
    // the list empty.
    if (stations.empty())
        trx::FatalError("Error in ", st_file_name, ": $DIS_TYPE CLIMATE ", name,
                        ": no station could be read from ", model_directory + name, "\n");
}

bool STRead(const std::string& base_name, const GEOLIB::GEOObjects& geo_obj,
            const std::string& unique_geo_name)
{
    // Set before anything is parsed, because the error messages of the reading helpers quote it.
    st_file_name = base_name + ".st";
    std::unique_ptr<std::istream> file = trx::OpenInputFile(st_file_name);
    // A model may have no source terms, so a missing file gives a message and false, not the end
    // of the run.
    if (!file)
    {
        std::cout << "! Warning in STRead: No source terms !\n";
        return false;
    }
    std::istream& in = *file;
    trx::InputFileScope scope(st_file_name, in);
    std::cout << "STRead ... " << std::flush;
    std::string line;
    bool stopped = false;
    while (ReadKeywordLine(in, line))
    {
        if (ContainsKeyword(line, "#STOP"))
        {
            stopped = true;
            break;
        }
        if (!ContainsKeyword(line, "#SOURCE_TERM"))
        {
            trx::CheckBlockHeader(in, line, {"#SOURCE_TERM"});
            continue;
        }
        auto st = std::make_unique<CSourceTerm>();
        const std::streampos start = in.tellg();
        const std::streampos end = st->Read(in, geo_obj, unique_geo_name);
        // Equal positions mean that the first line after the header already ended the block, as
        // when "#STOP" directly follows "#SOURCE_TERM". Such an empty block ends the run.
        if (end == start)
            trx::FatalErrorToStderr("WARNING: in STRead: could not read source term\n");
        else
        {
            // A DISPLACEMENT_N term becomes two registry entries, the X1 part first and the Y1
            // part second. The flag is set before copying so that both parts carry it.
            if (st->getVariable() == PrimaryVariable::DISPLACEMENT_N)
            {
                st->split_displacement = true;
                auto x_part = std::make_unique<CSourceTerm>(*st);
                x_part->setVariable(PrimaryVariable::DISPLACEMENT_X1);
                st_registry.push_back(x_part.release());
                st->setVariable(PrimaryVariable::DISPLACEMENT_Y1);
            }
            st_registry.push_back(st.release());
        }
        // A block that runs to the end of the input can leave the stream in a failed state, in
        // which seekg does nothing; clearing first makes the seek work.
        in.clear();
        in.seekg(end);
    }
    // Without "#STOP" the indices stay -1 and the counts 0, and evaluating an ANALYTICAL term then
    // ends the run.
    if (stopped)
    {
        int count = 0;
        unsigned max_terms = 0;
        // Numbers the ANALYTICAL terms in registry order and finds their largest term count. With
        // three terms, the first and third ANALYTICAL with 5 and 8 past values, these get indices
        // 0 and 1.
        for (CSourceTerm* st : st_registry)
            if (st->analytical)
            {
                st->analytical_index = count++;
                if (st->analytical_term_count > max_terms)
                    max_terms = st->analytical_term_count;
            }
        // A second pass is needed because the totals are known only after the first. Every term
        // receives them, ANALYTICAL or not; in the example above all three get count 2 and maximum
        // 8.
        if (count > 0)
            for (CSourceTerm* st : st_registry)
            {
                st->analytical_source_count = count;
                st->analytical_max_terms = max_terms;
            }
    }
    // A split DISPLACEMENT_N term counts twice here.
    std::cout << "done, read " << st_registry.size() << " source terms\n";
    WarnIfNoRecords(in, st_registry.size(), "#SOURCE_TERM block");
    return true;
}

// Pointers taken from st_registry are invalid afterwards. The two name lists are emptied as well
// because reading only appends to them; a later STRead would otherwise continue behind the old
// names.
void STDelete()
{
    for (CSourceTerm* st : st_registry)
        delete st;
    st_registry.clear();
    analytical_variable_names.clear();
    analytical_geometry_names.clear();
}
