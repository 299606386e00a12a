#include "process/initial_condition.h"

#include <iostream>
#include <sstream>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/model_paths.h"
#include "geo/geo_objects.h"
#include "process/condition_component.h"
#include "process/process_lookup.h"

std::vector<CInitialCondition*> ic_registry;

namespace
{
constexpr const char* kUnknownComponent =
    "Error: In reading IC file, the input component names are not found in MCP file!!!";

// The object of that name in `vec`, or null when the vector or the name is
// missing.
template <typename Vec>
const GEOLIB::GeoObject* FindByName(const Vec* vec, const std::string& name)
{
    return vec == nullptr ? nullptr : vec->getElementByName(name);
}
}  // namespace

CInitialCondition::CInitialCondition() : DistributionInfo(DistributionType::CONSTANT) {}

CInitialCondition::~CInitialCondition() = default;

std::streampos CInitialCondition::Read(std::istream& in, const GEOLIB::GEOObjects& geo_obj,
                                       const std::string& unique_geo_name,
                                       const std::string& file_name)
{
    for (;;)
    {
        const std::streampos position = in.tellg();
        const std::string line = ReadContentLine(in);
        if (line.empty() || ContainsKeyword(line, "#"))
            return position;

        if (ContainsKeyword(line, "$PCS_TYPE"))
            process_type_ = convertProcessType(trx::ValueLine(in, "$PCS_TYPE").Word());
        else if (ContainsKeyword(line, "$PRIMARY_VARIABLE"))
        {
            const std::string word = trx::ValueLine(in, "$PRIMARY_VARIABLE").Word();
            if (process_type_ == ProcessType::MASS_TRANSPORT)
            {
                if (!FindComponentProcess(word, owner_process_))
                    trx::FatalLogError(kUnknownComponent);
                primary_variable_ = PrimaryVariable::CONCENTRATION1;
            }
            else
            {
                owner_process_ = PCSFindByType(process_type_);
                primary_variable_ = convertPrimaryVariable(word);
            }
        }
        else if (ContainsKeyword(line, "$COMP_NAME"))
        {
            if (!FindComponentProcess(trx::ValueLine(in, "$COMP_NAME").Word(), owner_process_))
                trx::FatalLogError(kUnknownComponent);
            primary_variable_ = PrimaryVariable::CONCENTRATION1;
        }
        else if (ContainsKeyword(line, "$DIS_TYPE"))
        {
            trx::ValueLine values(in, "$DIS_TYPE");
            dis_type_ = convertDisType(values.Word());
            if (dis_type_ == DistributionType::CONSTANT)
                values.Read(geo_node_value);
            else if (dis_type_ == DistributionType::GRADIENT)
            {
                values.Read(gradient_ref_depth);
                values.Read(gradient_ref_value);
                values.Read(gradient);
            }
            else if (dis_type_ == DistributionType::RESTART)
                values.Read(restart_file_name);
            else if (dis_type_ == DistributionType::DIRECT)
                direct_file_path = model_directory + values.Word();
        }
        else if (ContainsKeyword(line, "$GEO_TYPE"))
            ReadGeometry(in, trx::ValueLine(in, "$GEO_TYPE").Text(), geo_obj, unique_geo_name,
                         file_name);
    }
}

void CInitialCondition::ReadGeometry(std::istream& in, const std::string& line,
                                     const GEOLIB::GEOObjects& geo_obj,
                                     const std::string& unique_geo_name,
                                     const std::string& file_name)
{
    std::istringstream words(line);
    std::string word;
    std::string name;
    words >> word >> name;
    if (ContainsKeyword(word, "POINT"))
    {
        const GEOLIB::GeoObject* point = FindByName(geo_obj.getPointVecObj(unique_geo_name), name);
        if (point == nullptr)
            trx::FatalErrorToStderr("error in CInitialCondition::Read: point name \"", name,
                                    "\" not found!\n");
        geo_type_ = GeoType::POINT;
        geo_obj_ = point;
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
        if (trx::ReadValueWord(in, label, token))
            count = trx::StrictNumber<long>(label, token, trx::kAtLeastZero);
        subdomain_count = static_cast<unsigned>(count);
        const bool function_form =
            ContainsKeyword(convertPrimaryVariableToString(primary_variable_), "STRESS") ||
            dis_type_ == DistributionType::FUNCTION;
        if (function_form)
        {
            distribution_function = std::make_unique<CLinearDistributionFunction>(in, count);
            subdomain_numbers = distribution_function->getSubdomainNumbers();
        }
        else
        {
            // Pairs are appended as read: the count sizes nothing.
            std::string number;
            std::string value;
            for (long k = 0; k < count && trx::ReadValueWord(in, label, number) &&
                             trx::ReadValueWord(in, label, value);
                 ++k)
            {
                subdomain_numbers.push_back(trx::StrictNumber<int>(label, number));
                subdomain_values.push_back(trx::StrictNumber<double>(label, value));
            }
        }
        if (subdomain_numbers.size() != subdomain_count)
            trx::FatalError("Error in ", file_name, ": ", label, " ", count,
                            " is followed by ", subdomain_numbers.size(), " sub-domain entries\n");
        in >> std::ws;
    }
}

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
            continue;
        auto ic = std::make_unique<CInitialCondition>();
        const std::streampos start = in.tellg();
        const std::streampos end = ic->Read(in, geo_obj, unique_geo_name, file_name);
        if (end == start)
            trx::FatalErrorToStderr("WARNING: in ICRead: could not read initial condition\n");
        else
            ic_registry.push_back(ic.release());
        in.clear();
        in.seekg(end);
    }
    return true;
}

void ICDelete()
{
    for (CInitialCondition* ic : ic_registry)
        delete ic;
    ic_registry.clear();
}
