#include "process/boundary_condition.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "base/fatal_error.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/model_paths.h"
#include "geo/geo_io.h"
#include "process/condition_component.h"
#include "process/process_lookup.h"

std::vector<CBoundaryCondition*> bc_registry;
std::vector<CBoundaryConditionsGroup*> bc_group_registry;

namespace
{
constexpr const char* kUnknownComponent =
    "Error: In reading BC file, the input component names are not found in MCP file!!!";

// The words of the next content line.
std::istringstream NextValueLine(std::istream& in)
{
    return std::istringstream(readNextTrimmedLine(in));
}

std::string FirstWord(std::istream& in)
{
    std::istringstream words = NextValueLine(in);
    std::string word;
    words >> word;
    return word;
}
}  // namespace

CBoundaryCondition::CBoundaryCondition() : DistributionInfo(DistributionType::INVALID_DIS_TYPE) {}

CBoundaryCondition::~CBoundaryCondition() = default;

std::streampos CBoundaryCondition::Read(std::istream& in, const GEOLIB::GEOObjects& geo_obj,
                                        const std::string& unique_geo_name, bool& valid,
                                        const std::string& file_name)
{
    for (;;)
    {
        const std::streampos position = in.tellg();
        const std::string line = readNextTrimmedLine(in);
        if (line.empty() || ContainsKeyword(line, "#"))
            return position;

        if (ContainsKeyword(line, "$PCS_TYPE"))
        {
            if (!readProcessTypeLine(in, process_type_))
                valid = false;
        }
        else if (ContainsKeyword(line, "$PRIMARY_VARIABLE") || ContainsKeyword(line, "$COMP_NAME"))
        {
            const bool component_line = ContainsKeyword(line, "$COMP_NAME");
            const std::string word = FirstWord(in);
            if (process_type_ == ProcessType::MASS_TRANSPORT)
            {
                if (!FindComponentProcess(word, owner_process_))
                    trx::FatalLogError(kUnknownComponent);
                primary_variable_ = PrimaryVariable::CONCENTRATION1;
            }
            else if (!component_line)
            {
                owner_process_ = PCSFindByTypeName(convertProcessTypeToString(process_type_));
                primary_variable_ = convertPrimaryVariable(word);
            }
        }
        else if (ContainsKeyword(line, "$GEO_TYPE"))
        {
            if (!GeoIO::readGeoInfo(this, in, geometry_name, geo_obj, unique_geo_name))
                valid = false;
        }
        else if (ContainsKeyword(line, "$DIS_TYPE"))
            ReadDistribution(in, file_name);
        else if (ContainsKeyword(line, "$TIM_TYPE"))
        {
            std::istringstream words = NextValueLine(in);
            std::string word;
            words >> word;
            if (ContainsKeyword(word, "CURVE"))
                ReadInto(words, curve_index);
        }
        else if (ContainsKeyword(line, "$FCT_TYPE"))
            function_name = FirstWord(in);
        else if (ContainsKeyword(line, "$MSH_TYPE"))
        {
            // Only "NODE <n>" means something; any other word is ignored.
            std::istringstream words = NextValueLine(in);
            std::string word;
            words >> word;
            if (ContainsKeyword(word, "NODE"))
            {
                msh_type_name = "NODE";
                ReadInto(words, mesh_node);
            }
        }
        else if (ContainsKeyword(line, "$EPSILON"))
        {
            std::istringstream words = NextValueLine(in);
            ReadInto(words, epsilon);
        }
        else if (ContainsKeyword(line, "$TIME_CONTROLLED_ACTIVE"))
        {
            std::istringstream words = NextValueLine(in);
            ReadInto(words, time_switch_curve);
        }
        else if (ContainsKeyword(line, "$EXCAVATION"))
        {
            std::istringstream words = NextValueLine(in);
            ReadInto(words, excavation_condition);
            ReadInto(words, excavated_material_group);
        }
        else if (ContainsKeyword(line, "$NO_DISP_INCREMENT"))
        {
            std::istringstream words = NextValueLine(in);
            ReadInto(words, zero_displacement);
        }
        else if (ContainsKeyword(line, "$COPY_VALUE"))
        {
            std::istringstream words = NextValueLine(in);
            ReadInto(words, copy_value_words[0]);
            ReadInto(words, copy_value_words[1]);
        }
        else if (ContainsKeyword(line, "$PRESSURE_AS_HEAD"))
            pressure_from_head = true;
    }
}

void CBoundaryCondition::ReadDistribution(std::istream& in, const std::string& file_name)
{
    std::istringstream words = NextValueLine(in);
    std::string word;
    words >> word;
    if (ContainsKeyword(word, "DIRECT"))
    {
        dis_type_ = DistributionType::DIRECT;
        std::string name;
        words >> name;
        direct_file_path = model_directory + name;
    }
    else if (ContainsKeyword(word, "CONSTANT"))
    {
        dis_type_ = DistributionType::CONSTANT;
        ReadInto(words, geo_node_value);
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
        ReadInto(words, count);
        ReadLinearPoints(in, count, file_name);
    }
    else if (ContainsKeyword(word, "GRADIENT"))
    {
        dis_type_ = DistributionType::GRADIENT;
        ReadInto(words, gradient_ref_depth);
        ReadInto(words, gradient_ref_value);
        ReadInto(words, gradient);
    }
}

void CBoundaryCondition::ReadLinearPoints(std::istream& in, long count, const std::string& file_name)
{
    std::string function;  // carries over to the later lines without one
    for (long i = 0; i < count; ++i)
    {
        const std::string line = readNextTrimmedLine(in);
        std::istringstream words(line);
        int id = 0;
        double value = 0.0;
        if (line.empty() || ContainsKeyword(line, "#") || ContainsKeyword(line, "$") ||
            !(words >> id >> value))
            trx::FatalError("Error in ", file_name, ": $DIS_TYPE LINEAR ", count,
                            " expects that many lines of a point id and a value; line ", i + 1,
                            " is \"", line, "\"\n");
        linear_point_ids.push_back(id);
        linear_point_values.push_back(value);
        std::string name;
        if (words >> name)
        {
            function = name;
            transient = true;
        }
        if (!function.empty())
        {
            // Lines before the first named function get an empty name, so
            // that name i belongs to point i.
            point_function_names.resize(linear_point_ids.size() - 1);
            point_function_names.push_back(function);
        }
    }
}

bool BCRead(const std::string& base_name, const GEOLIB::GEOObjects& geo_obj,
            const std::string& unique_geo_name)
{
    const std::string file_name = base_name + ".bc";
    std::ifstream in(file_name);
    if (!in)
    {
        std::cout << "! Error in BCRead: No boundary conditions !\n";
        return false;
    }
    std::cout << "BCRead ... " << std::flush;
    std::string line;
    while (ReadKeywordLine(in, line))
    {
        if (ContainsKeyword(line, "#STOP"))
        {
            std::cout << "done, read " << bc_registry.size() << " boundary conditions\n";
            break;
        }
        if (!ContainsKeyword(line, "#BOUNDARY_CONDITION"))
            continue;
        auto bc = std::make_unique<CBoundaryCondition>();
        bool valid = true;
        const std::streampos end = bc->Read(in, geo_obj, unique_geo_name, valid, file_name);
        if (valid)
            bc_registry.push_back(bc.release());
        in.clear();
        in.seekg(end);
    }
    return true;
}

void BCDelete()
{
    for (CBoundaryCondition* bc : bc_registry)
        delete bc;
    bc_registry.clear();
}

void CBCNodeRecord::Write(std::ostream& os) const
{
    os << geo_node_number << "  " << msh_node_number << "  " << CurveIndex << "  " << node_value
       << "  "
       << "\n";
}

void CBCNodeRecord::Read(std::istream& is)
{
    is >> geo_node_number >> msh_node_number >> CurveIndex >> node_value >> std::ws;
}

void BCGroupDelete(const std::string& process_type_name, const std::string& variable_name)
{
    for (auto it = bc_group_registry.begin(); it != bc_group_registry.end(); ++it)
        if ((*it)->process_type_name == process_type_name && (*it)->variable_name == variable_name)
        {
            delete *it;
            bc_group_registry.erase(it);
            return;
        }
}

void BCGroupDeleteAll()
{
    for (CBoundaryConditionsGroup* group : bc_group_registry)
        delete group;
    bc_group_registry.clear();
}
