// CSolidProperties: the ".msp" reader, the solid registry, density, the
// table lookup, the reactive-system constants, the dense-matrix helpers the
// reader needs (tensor rotation, bedding transform, inverse), and the
// plasticity work storage. The elastic moduli and matrices are in
// mechanics/solid_elasticity.cpp.

#include "mechanics/solid_properties.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/run_warnings.h"
#include "base/text_tools.h"
#include "materials/material_process_access.h"
#include "mechanics/gauss_stress.h"

// Owns the solids as raw pointers. The index is the material group, so the order of the
// #SOLID_PROPERTIES blocks in the file numbers the groups from 0. MSPRead appends, so reading a
// second file without MSPDelete in between goes on counting from the last group.
std::vector<CSolidProperties*> solid_registry;

namespace
{
// ---------------------------------------------------------------------------
// Vocabularies and tables of the reader.

struct ReactiveSystemWord
{
    const char* word;
    int code;
};

// Words are compared whole and case-sensitively by convertSolidReactiveSystem, so "CaOH2" is found
// and "CAOH2" is not.
constexpr ReactiveSystemWord kReactiveSystems[] = {
    {"INERT", kInert}, {"SINUSOIDAL", kSinusoidal}, {"CaOH2", kCaOH2}, {"Mn3O4", kMn3O4}};

// Constants that SetReactiveSystemConstants copies into the solid when the name equals the input
// word exactly. A system without a row here, such as SINUSOIDAL, keeps the values it already has.
struct ReactiveConstants
{
    const char* name;
    double density_low;
    double density_high;
    double enthalpy;  // J per kg of the reacting gas
    double entropy;   // J/(kg K)
};

constexpr ReactiveConstants kReactiveConstants[] = {
    {"CaOH2", 1656.0, 2200.0, -112000.0 / 0.018, -143.5 / 0.018},
    {"Mn3O4", 4500.0, 4860.0, -137600.0 / 0.032, -114.1 / 0.032},
};

// Plasticity models by the words of the model word: every `required` word
// present, `excluded` absent; the first row that fits decides.
struct PlasticityRow
{
    // Unused places are null and are skipped by the search.
    const char* required[3];
    const char* excluded;
    int model;
    // Also the number of lines that ReadPlasticityModel takes from the input after the model word,
    // one value to a line.
    int parameter_count;
};

// The excluded words keep the three DRUCKER-PRAGER rows apart. A word with NORETURNMAPPING fails
// the first row and lands on model 10, or on model 11 if it also holds TENSIONCUTOFF. A new
// variant whose word contains that of an existing row needs an exclusion there, or a place before
// it.
constexpr PlasticityRow kPlasticityModels[] = {
    {{"DRUCKER-PRAGER", nullptr, nullptr}, "NORETURNMAPPING", 1, 5},
    {{"DRUCKER-PRAGER", "NORETURNMAPPING", nullptr}, "TENSIONCUTOFF", 10, 5},
    {{"DRUCKER-PRAGER", "NORETURNMAPPING", "TENSIONCUTOFF"}, nullptr, 11, 6},
    {{"SINGLE_YIELD_SURFACE", nullptr, nullptr}, nullptr, 2, 23},
    {{"CAM-CLAY", nullptr, nullptr}, nullptr, 3, 10},
    {{"MOHR-COULOMB", nullptr, nullptr}, nullptr, 4, 6},
    {{"HOEK-BROWN", nullptr, nullptr}, nullptr, 5, 4},
};

// Returns a pointer into the constant table, which the caller must not free, or null if no row
// fits.
const PlasticityRow* FindPlasticityModel(const std::string& word)
{
    for (const PlasticityRow& row : kPlasticityModels)
    {
        bool fits = !row.excluded || !ContainsKeyword(word, row.excluded);
        for (const char* required : row.required)
            if (required && !ContainsKeyword(word, required))
                fits = false;
        if (fits)
            return &row;
    }
    return nullptr;
}

// Creep models by their word on the $CREEP line, tested in this order.
struct CreepRow
{
    const char* word;
    int model;
    // The matrix is rows x columns, but the reader fills only column 0, so `rows` is also the
    // count of values expected on the line. LUBBY2 takes 7 values into a 7 x 2 matrix.
    int rows;
    int columns;
};

constexpr CreepRow kCreepModels[] = {
    {"NORTON", 1, 2, 1}, {"QZDA", 2, 3, 1}, {"QZDB", 3, 6, 1}, {"QZDSF", 4, 4, 1},
    {"LUBBY2", 1000, 7, 2},
};

constexpr const char* kTemperature1 = "TEMPERATURE1";
constexpr const char* kSaturation1 = "SATURATION1";

// Data of one dimension is kept as an n x 1 matrix, so that columns and two-column tables fit the
// same pointer type. The entries are then reached with a single index.
std::unique_ptr<Math_Group::Matrix> Column(int entries)
{
    return std::make_unique<Math_Group::Matrix>(entries, 1);
}

// A column of `count` entries read from the value line.
std::unique_ptr<Math_Group::Matrix> ReadColumn(trx::ValueLine& values, int count)
{
    auto column = Column(count);
    for (int k = 0; k < count; ++k)
        values.Read((*column)(k));
    return column;
}

// A table of `rows` (argument, value) lines after the current one. The rows
// are collected before the matrix is made, so the size follows the lines
// that are there; a table with fewer lines than its count is fatal.
std::unique_ptr<Math_Group::Matrix> ReadTable(std::istream& in, const char* keyword, int rows)
{
    std::vector<double> entries;
    for (int r = 0; r < rows; ++r)
    {
        // Each ValueLine takes a line of its own from the stream, so the table uses up exactly
        // `rows` lines and the block reader goes on behind them.
        trx::ValueLine line(in, keyword);
        if (line.Missing())
            trx::FatalError("Error: ", keyword, " table of ", rows, " rows holds only ", r,
                            " rows\n");
        double argument = 0.0;
        double value = 0.0;
        line.Read(argument);
        line.Read(value);
        entries.push_back(argument);
        entries.push_back(value);
    }
    auto table = std::make_unique<Math_Group::Matrix>(rows, 2);
    for (int r = 0; r < rows; ++r)
    {
        (*table)(r, 0) = entries[2 * r];
        (*table)(r, 1) = entries[2 * r + 1];
    }
    return table;
}

// The count of a table on its value line, then the table.
std::unique_ptr<Math_Group::Matrix> ReadCountedTable(std::istream& in, trx::ValueLine& values,
                                                     const char* keyword)
{
    // The count stands on the same line as the mode that was read before it. A density line "0 3"
    // means mode 0 with a table of three rows on the next three lines. A count of 0 is allowed,
    // and TableInterpolate then gives 0.
    int rows = 0;
    values.Read(rows, trx::kAtLeastZero);
    return ReadTable(in, keyword, rows);
}

// Keyword tests of a block line: containment, except "CONDUCTIVITY", which
// must be the whole line.
enum class SolidKeyword
{
    kSwellingPressureType,
    kDensity,
    kThermal,
    kCapacity,
    kConductivity,
    kConductivityTensor,
    kElasticity,
    kExcavation,
    kYoungsModulus,
    kEFunction,
    kTimeDependentYoungsPoisson,
    kCreep,
    kThresholdDevStr,
    kBiotConstant,
    kSolidBulkModulus,
    kBishopCoefficient,
    kStressIntegrationTolerance,
    kStressUnit,
    kGravityConstant,
    kPlasticity,
    kReactiveSystem,
    kNonReactiveFraction,
    kSpecificHeatSource,
    kMicroStructurePlas,
};

struct SolidKeywordEntry
{
    const char* word;
    SolidKeyword keyword;
    // True for CONDUCTIVITY alone: by containment it would also match a CONDUCTIVITY_TENSOR line
    // and read the tensor's values as a conductivity mode.
    bool whole_line;
};

// Read tests a line against all the entries and does not stop at the first match. A new word that
// contains an existing one, or is contained in one, would therefore run both branches and take
// value lines twice, unless the shorter one is marked whole_line.
constexpr SolidKeywordEntry kSolidKeywords[] = {
    {"$SWELLING_PRESSURE_TYPE", SolidKeyword::kSwellingPressureType, false},
    {"$DENSITY", SolidKeyword::kDensity, false},
    {"$THERMAL", SolidKeyword::kThermal, false},
    {"CAPACITY", SolidKeyword::kCapacity, false},
    {"CONDUCTIVITY", SolidKeyword::kConductivity, true},
    {"CONDUCTIVITY_TENSOR", SolidKeyword::kConductivityTensor, false},
    {"$ELASTICITY", SolidKeyword::kElasticity, false},
    {"$EXCAVATION", SolidKeyword::kExcavation, false},
    {"YOUNGS_MODULUS", SolidKeyword::kYoungsModulus, false},
    {"$E_Function", SolidKeyword::kEFunction, false},
    {"$TIME_DEPENDENT_YOUNGS_POISSON", SolidKeyword::kTimeDependentYoungsPoisson, false},
    {"$CREEP", SolidKeyword::kCreep, false},
    {"$THRESHOLD_DEV_STR", SolidKeyword::kThresholdDevStr, false},
    {"$BIOT_CONSTANT", SolidKeyword::kBiotConstant, false},
    {"$SOLID_BULK_MODULUS", SolidKeyword::kSolidBulkModulus, false},
    {"BISHOP_COEFFICIENT", SolidKeyword::kBishopCoefficient, false},
    {"$STRESS_INTEGRATION_TOLERANCE", SolidKeyword::kStressIntegrationTolerance, false},
    {"$STRESS_UNIT", SolidKeyword::kStressUnit, false},
    {"$GRAVITY_CONSTANT", SolidKeyword::kGravityConstant, false},
    {"$PLASTICITY", SolidKeyword::kPlasticity, false},
    {"$REACTIVE_SYSTEM", SolidKeyword::kReactiveSystem, false},
    {"$NON_REACTIVE_FRACTION", SolidKeyword::kNonReactiveFraction, false},
    {"$SPECIFIC_HEAT_SOURCE", SolidKeyword::kSpecificHeatSource, false},
    {"$MICRO_STRUCTURE_PLAS", SolidKeyword::kMicroStructurePlas, false},
};

bool Matches(const SolidKeywordEntry& entry, const std::string& line)
{
    return entry.whole_line ? line == entry.word : ContainsKeyword(line, entry.word);
}

// Either of the two processes is enough. The model is asked while the solid is being read, so its
// processes must have been set up before the .msp file is opened.
void RequireMultiphaseOrRichardsFlow()
{
    if (material_access::Model().ProcessOfType(ProcessType::MULTI_PHASE_FLOW) ||
        material_access::Model().ProcessOfType(ProcessType::RICHARDS_FLOW))
        return;
    trx::FatalError("No multi-phase flow coupled. The thermal elatic model can only be used in "
                    "H2 coupled proccess.\n",
                    "Quit the simulation now!\n");
}

// The numbers after the word of a micro-structure curve line: the count n,
// then n + 1 values (the line must hold them all).
void ReadCurve(trx::ValueLine& values, const char* word, int& length, std::vector<double>& curve)
{
    values.Read(length, trx::kAtLeastZero);
    curve.clear();
    double v;
    // Takes whatever numbers the line holds and checks the count afterwards. With n = 3, four
    // values are needed: three are fatal, while a fifth is read and then cut off by the resize.
    // The curve therefore has exactly length + 1 entries on return.
    while (values.Read(v))
        curve.push_back(v);
    if (curve.size() < static_cast<std::size_t>(length) + 1)
        trx::FatalError("Error: ", word, " of ", length, " intervals needs ", length + 1,
                        " values, the line holds ", curve.size(), "\n");
    curve.resize(static_cast<std::size_t>(length) + 1);
}
}  // namespace

// ---------------------------------------------------------------------------

CSolidProperties::CSolidProperties() = default;
CSolidProperties::~CSolidProperties() = default;

// Reads one block up to the next line with "#" or the end of the input, and returns the position
// before that line. The caller can then read the header of the next block again. A line that
// matches no keyword is passed over, which is also how leftover value lines of an unknown model
// are skipped.
std::streampos CSolidProperties::Read(std::istream& in)
{
    std::string line;
    while (true)
    {
        // Taken before the line is read, since it must point at the line that ends the block and
        // not behind it.
        const std::streampos position = in.tellg();
        if (!ReadRawContentLine(line, in))
            return position;
        // Trimming lets a line such as "CONDUCTIVITY:" equal its table word, which the whole-line
        // test needs.
        trimCharacter(line, ' ');
        trimCharacter(line, ':');
        if (ContainsKeyword(line, "#"))
            return position;
        if (ContainsKeyword(line, "$NAME"))
        {
            trx::ValueLine values(in, "$NAME");
            values.Read(name);
            continue;
        }
        for (const SolidKeywordEntry& entry : kSolidKeywords)
        {
            if (!Matches(entry, line))
                continue;
            // Creep, micro structure and conductivity tensor are handled before the shared
            // ValueLine below is made, because making one takes a line from the stream. These
            // three open their own lines, and a shared one would swallow their first.
            if (entry.keyword == SolidKeyword::kCreep)
            {
                // The model word stands on the keyword line itself and the parameters on the next.
                // If no model word is found, no line is taken and the creep model stays as it was.
                for (const CreepRow& row : kCreepModels)
                {
                    if (!ContainsKeyword(line, row.word))
                        continue;
                    creep_model = row.model;
                    creep_parameters = std::make_unique<Math_Group::Matrix>(row.rows, row.columns);
                    trx::ValueLine values(in, entry.word);
                    for (int k = 0; k < row.rows; ++k)
                        values.Read((*creep_parameters)(k, 0));
                }
                continue;
            }
            if (entry.keyword == SolidKeyword::kMicroStructurePlas)
            {
                ReadMicroStructure(in, line, entry.word);
                continue;
            }
            if (entry.keyword == SolidKeyword::kConductivityTensor)
            {
                ReadConductivityTensor(in, entry.word);
                continue;
            }
            trx::ValueLine values(in, entry.word);
            switch (entry.keyword)
            {
            case SolidKeyword::kSwellingPressureType:
                values.Read(swelling_pressure_type);
                if (swelling_pressure_type == 1 || swelling_pressure_type == 2)
                    values.Read(swelling_pressure_parameter);
                else if (swelling_pressure_type == 3 || swelling_pressure_type == 4)
                {
                    // Types 3 and 4 keep their parameters in the Young's modulus data, with nine
                    // entries made but only six or three read. A later YOUNGS_MODULUS of a known
                    // type in the same block replaces this matrix, so the order of the two
                    // keywords matters.
                    youngs_modulus_data = Column(9);
                    const int count = swelling_pressure_type == 3 ? 6 : 3;
                    for (int k = 0; k < count; ++k)
                        values.Read((*youngs_modulus_data)(k));
                    RequireMultiphaseOrRichardsFlow();
                }
                break;
            case SolidKeyword::kDensity:
                values.Read(density_mode);
                if (density_mode == 0)
                    density_data = ReadCountedTable(in, values, entry.word);
                else if (density_mode == 1)
                    density_data = ReadColumn(values, 1);
                break;
            case SolidKeyword::kThermal:
                // The value follows a label word on the line, which has to be taken off first.
                // $ELASTICITY does the same before Poisson's ratio.
                values.Word();
                values.Read(thermal_expansion);
                break;
            case SolidKeyword::kCapacity:
                values.Read(capacity_mode);
                switch (capacity_mode)
                {
                case 0:
                    capacity_data = ReadCountedTable(in, values, entry.word);
                    break;
                case 1:
                    capacity_data = ReadColumn(values, 1);
                    break;
                case 2:
                    capacity_data = ReadColumn(values, 5);
                    break;
                case 3:
                    // This mode takes no data, so what an earlier CAPACITY line may have left is
                    // dropped.
                    capacity_data.reset();
                    break;
                case 4:
                    // Five entries are made but only four come from the input. The fifth is not
                    // set here.
                    capacity_data = Column(5);
                    for (int k = 0; k < 4; ++k)
                        values.Read((*capacity_data)(k));
                    break;
                default:
                    break;
                }
                break;
            case SolidKeyword::kConductivity:
                values.Read(conductivity_mode);
                // Besides the data, most modes set the names of the variables that the
                // conductivity depends on. The list must agree in content and order with what the
                // mode's evaluation expects. Mode 1 is a constant and leaves the list alone.
                switch (conductivity_mode)
                {
                case 0:
                    conductivity_data = ReadCountedTable(in, values, entry.word);
                    conductivity_variables = {kTemperature1};
                    break;
                case 1:
                    conductivity_data = ReadColumn(values, 1);
                    break;
                case 2:
                    conductivity_data = ReadColumn(values, 4);
                    conductivity_variables = {kTemperature1, kSaturation1};
                    break;
                case 3:
                    conductivity_data.reset();
                    conductivity_variables = {kTemperature1, kSaturation1};
                    break;
                case 4:
                    // The table takes the temperature, as in mode 0, so that
                    // the conductivity tensor can evaluate it.
                    conductivity_data = ReadCountedTable(in, values, entry.word);
                    conductivity_variables = {kTemperature1};
                    break;
                case 5:
                    conductivity_data.reset();
                    values.Read(conductivity_temperature_offset);
                    conductivity_variables = {kTemperature1, kSaturation1};
                    break;
                case 30:
                    conductivity_data = ReadColumn(values, 3);
                    conductivity_variables = {kSaturation1};
                    break;
                default:
                    break;
                }
                break;
            case SolidKeyword::kElasticity:
                values.Word();
                values.Read(poisson_ratio);
                break;
            case SolidKeyword::kExcavation:
                values.Read(excavation_curve);
                break;
            case SolidKeyword::kYoungsModulus:
                values.Read(youngs_modulus_type);
                switch (youngs_modulus_type)
                {
                case 0:
                    youngs_modulus_data = ReadCountedTable(in, values, entry.word);
                    break;
                case 1:
                    youngs_modulus_data = ReadColumn(values, 1);
                    break;
                case 2:
                    youngs_modulus_data = ReadColumn(values, 3);
                    break;
                case 10:
                case 11:
                case 12:
                case 13:
                case 1000:
                    youngs_modulus_data = ReadColumn(values, 7);
                    break;
                default:
                    break;
                }
                break;
            case SolidKeyword::kEFunction:
                values.Read(e_function_type);
                values.Read(e_function_curve);
                break;
            case SolidKeyword::kTimeDependentYoungsPoisson:
                values.Read(time_dependent_mode);
                // Mode 1 reads two curve numbers and mode 2 reads five. With another mode the
                // message is printed, the mode stays stored and reading goes on.
                if (time_dependent_mode == 1 || time_dependent_mode == 2)
                    for (int k = 0; k < (time_dependent_mode == 1 ? 2 : 5); ++k)
                        values.Read(time_dependent_curves[k]);
                else
                    std::fputs("!ERROR in msp file, no valid TIME_DEPENDENT_YOUNG_POISSON mode!\n",
                               stdout);
                break;
            case SolidKeyword::kThresholdDevStr:
                values.Read(threshold_deviatoric_stress);
                break;
            case SolidKeyword::kBiotConstant:
                values.Read(biot_constant);
                break;
            case SolidKeyword::kSolidBulkModulus:
                values.Read(solid_bulk_modulus);
                break;
            case SolidKeyword::kBishopCoefficient:
                values.Read(bishop_model);
                if (bishop_model >= 1 && bishop_model <= 3)
                    values.Read(bishop_parameter);
                break;
            case SolidKeyword::kStressIntegrationTolerance:
                values.Read(stress_integration_tolerance);
                values.Read(stress_integration_tolerance_2);
                break;
            case SolidKeyword::kStressUnit:
            {
                const std::string unit = values.Word();
                // Gravity is scaled so that density times gravity comes out in the chosen stress
                // unit per metre. For 1000 kg/m3, 9.81e-6 gives 0.00981 MPa/m and 0.00981 gives
                // 9.81 kPa/m. Other words leave the constant unchanged. $GRAVITY_CONSTANT writes
                // the same field, so the later of the two keywords decides.
                if (unit == "MegaPascal")
                    gravity_constant = 9.81e-6;
                else if (unit.compare(0, 10, "KiloPascal") == 0)
                    gravity_constant = 0.00981;
                break;
            }
            case SolidKeyword::kGravityConstant:
                values.Read(gravity_constant);
                break;
            case SolidKeyword::kPlasticity:
                // The word comes from the current line. The stream is passed on as well, because
                // the parameters stand on the lines after it.
                ReadPlasticityModel(in, values.Word());
                break;
            case SolidKeyword::kReactiveSystem:
                values.Read(reactive_system_name);
                reactive_system = convertSolidReactiveSystem(reactive_system_name);
                // SINUSOIDAL has its enthalpy on one more line. The call below does not overwrite
                // it, since the constants table has no row of that name.
                if (reactive_system_name == "SINUSOIDAL")
                {
                    trx::ValueLine enthalpy(in, entry.word);
                    enthalpy.Read(reaction_enthalpy);
                }
                SetReactiveSystemConstants();
                break;
            case SolidKeyword::kNonReactiveFraction:
                values.Read(non_reactive_fraction);
                values.Read(non_reactive_density);
                break;
            case SolidKeyword::kSpecificHeatSource:
                values.Read(specific_heat_source);
                break;
            default:
                break;
            }
        }
    }
}

// Sets the model, makes the work storage that the model needs, and then reads the parameters, one
// to a line. For an unknown word it returns with the former model in place and takes no parameter
// lines.
void CSolidProperties::ReadPlasticityModel(std::istream& in, const std::string& word)
{
    const PlasticityRow* row = FindPlasticityModel(word);
    if (!row)
        return;
    plasticity_model = row->model;
    // The storage is made once here for the later stress integration. Model 3 needs none of it and
    // falls to the default.
    switch (plasticity_model)
    {
    case 1:
    case 10:
    case 11:
        stress_work.assign(6, 0.0);
        // Model 1 works with stress_work alone. Models 10 and 11 also need the gradient vectors,
        // and only 11 needs the tension cut-off vectors and a stored tangent.
        if (plasticity_model != 1)
            for (std::vector<double>& g : gradient_vectors)
                g.assign(6, 0.0);
        if (plasticity_model == 11)
        {
            for (std::vector<double>& t : tension_cutoff_vectors)
                t.assign(6, 0.0);
            stored_tangent = std::make_unique<Math_Group::Matrix>(6, 6);
        }
        break;
    case 2:
        AllocateSingleYieldSurfaceWork();
        break;
    case 4:
        stress_work.assign(6, 0.0);
        // Cleared first, so that a second $PLASTICITY line does not append to the old set. Users
        // rely on the positions: 0 to 9 are 6 x 6 and 10 to 11 are 3 x 3.
        mohr_coulomb_work.clear();
        mohr_coulomb_work.reserve(12);
        for (int k = 0; k < 10; ++k)
            mohr_coulomb_work.emplace_back(6, 6);
        for (int k = 0; k < 2; ++k)
            mohr_coulomb_work.emplace_back(3, 3);
        stored_tangent = std::make_unique<Math_Group::Matrix>(6, 6);
        break;
    case 5:
        stress_work.assign(6, 0.0);
        stored_tangent = std::make_unique<Math_Group::Matrix>(6, 6);
        break;
    default:
        break;
    }
    plasticity_parameters = Column(row->parameter_count);
    for (int k = 0; k < row->parameter_count; ++k)
    {
        trx::ValueLine values(in, "$PLASTICITY");
        values.Read((*plasticity_parameters)(k));
    }
}

// Takes exactly four lines after the keyword, which may come in any order because the first word
// of each decides where its numbers go. A line with another word still counts as one of the four.
// The transformation matrices are built last, since they need the bedding normal.
void CSolidProperties::ReadMicroStructure(std::istream& in, const std::string& line,
                                          const std::string& keyword)
{
    if (ContainsKeyword(line, "NORETURNMAPPING"))
    {
        // The model integrates with the Mohr-Coulomb strengths and work
        // storage, which $PLASTICITY MOHR-COULOMB must have made before.
        if (plasticity_model != 4)
            trx::FatalError("Error: ", keyword, " NORETURNMAPPING of the solid ", Describe(),
                            " needs $PLASTICITY MOHR-COULOMB with its six parameters before it\n");
        // From here on the model number is 44 and no longer 4, while the Mohr-Coulomb parameters
        // and work matrices made for model 4 stay in use.
        plasticity_model = 44;
    }
    micro_structure = true;
    for (int k = 0; k < 4; ++k)
    {
        trx::ValueLine values(in, keyword);
        const std::string word = values.Word();
        if (ContainsKeyword(word, "MICRO_STRUCTURE_TENSOR"))
            for (double& t : micro_structure_tensor)
                values.Read(t);
        else if (ContainsKeyword(word, "BEDDING_NORM"))
            for (double& b : bedding_normal)
                values.Read(b);
        else if (ContainsKeyword(word, "UNIAXI_COMP_CURVE"))
            ReadCurve(values, "UNIAXI_COMP_CURVE", uniaxial_compression_curve_length,
                      uniaxial_compression_curve);
        else if (ContainsKeyword(word, "TENSION_CURVE"))
            ReadCurve(values, "TENSION_CURVE", tension_curve_length, tension_curve);
    }
    // Entry 0 is the transformation T of the bedding normal, entry 1 its transpose and entry 2 the
    // inverse of that transpose. T acts on strains with engineering shear, so entry 2 is the
    // matching transformation for stresses. Each is made from the one before, so the order is
    // fixed.
    micro_structure_matrices.clear();
    micro_structure_matrices.reserve(3);
    for (int k = 0; k < 3; ++k)
        micro_structure_matrices.emplace_back(6, 6);
    BeddingNormTransform(micro_structure_matrices[0], bedding_normal);
    micro_structure_matrices[0].GetTranspose(micro_structure_matrices[1]);
    InvertMatrix(6, micro_structure_matrices[1], micro_structure_matrices[2]);
}

void CSolidProperties::ReadConductivityTensor(std::istream& in, const std::string& keyword)
{
    trx::ValueLine values(in, keyword);
    const std::string word = values.Word();
    const char letter = word.empty() ? '\0' : word[0];
    if (letter != 'I' && letter != 'O' && letter != 'A')
    {
        std::fputs("Error in CSolidProperties::Read: no valid thermal conductivity tensor type\n",
                   stdout);
        return;
    }
    conductivity_tensor_word = word;
    if (letter == 'I')
    {
        conductivity_tensor_type = 0;
        conductivity_tensor_dimension = 0;
        // Starts from the current entry, so k is defined whatever the line holds, and then goes to
        // all three directions.
        double k = conductivity_tensor[0];
        values.Read(k);
        for (int i = 0; i < 3; ++i)
            conductivity_tensor[i] = k;
        return;
    }
    conductivity_tensor_type = letter == 'O' ? 1 : 2;
    // The range 0 to 3 bounds the values read below to nine. Dimension 0 is let through here but
    // gets a message, and no values are read.
    values.Read(conductivity_tensor_dimension, trx::Between(0, 3));
    const int d = conductivity_tensor_dimension;
    if (d == 0)
    {
        std::fputs("Error in CSolidProperties::Read: no tensor dimension\n", stdout);
        return;
    }
    // For d = 2, type O reads two values and type A four; for d = 3 they read three and nine.
    const int count = letter == 'O' ? d : d * d;
    for (int i = 0; i < count; ++i)
        values.Read(conductivity_tensor[i]);
}

// In mode 0, x is the argument of the density table, held at the end values outside it. Mode 1
// ignores x. Any other mode gives 0, as does a mode whose data was never read.
double CSolidProperties::Density(double x) const
{
    if (density_mode == 0)
        return TableInterpolate(density_data.get(), x);
    if (density_mode == 1)
        return DataEntry(density_data, 0);
    return 0.0;
}

void CSolidProperties::SetReactiveSystemConstants()
{
    for (const ReactiveConstants& c : kReactiveConstants)
    {
        if (reactive_system_name != c.name)
            continue;
        reactive_density_low = c.density_low;
        reactive_density_high = c.density_high;
        reaction_enthalpy = c.enthalpy;
        reaction_entropy = c.entropy;
    }
}

// All the storage is made at its three-dimensional size, the largest needed.
// SizePlasticityMatrices sets the matrices to the size of the problem later, while the vectors
// stay at 19 entries.
void CSolidProperties::AllocateSingleYieldSurfaceWork()
{
    potential_hessian = std::make_unique<Math_Group::Matrix>(6, 6);
    potential_mixed_derivatives = std::make_unique<Math_Group::Matrix>(6, 4);
    local_jacobian = std::make_unique<Math_Group::Matrix>(19, 19);
    inverse_block = std::make_unique<Math_Group::Matrix>(18, 18);
    tangent_chain = std::make_unique<Math_Group::Matrix>(18, 6);
    local_residual.assign(19, 0.0);
    local_solution.assign(19, 0.0);
    local_scale.assign(19, 0.0);
    pivot_index.assign(19, 0);
}

void CSolidProperties::SizePlasticityMatrices(int dimension)
{
    // The single yield surface model allocates all five matrices together, so this one pointer
    // tells for all of them. For other models the call does nothing.
    if (!potential_hessian)
        return;
    // b is the number of stress components, four in two dimensions and six in three. The local
    // system has c + 1 unknowns, that is 15 or 19, and the inverse block leaves out one of them.
    const int b = dimension == 2 ? 4 : 6;
    const int c = dimension == 2 ? 14 : 18;
    potential_hessian->LimitSize(b, b);
    potential_mixed_derivatives->LimitSize(b, 4);
    local_jacobian->LimitSize(c + 1, c + 1);
    inverse_block->LimitSize(c, c);
    tangent_chain->LimitSize(c, b);
}

// Builds the matrix that takes a strain vector with engineering shear into the frame whose axes
// are the columns of A, stored row by row. The components are ordered xx, yy, zz, xy, xz, yz. If A
// is the identity, T is the identity too.
void CSolidProperties::TensorTransformationMatrix(const double* A, Math_Group::Matrix& T,
                                                  int size)
{
    // Columns a, b, c of A.
    const double a[3] = {A[0], A[3], A[6]};
    const double b[3] = {A[1], A[4], A[7]};
    const double c[3] = {A[2], A[5], A[8]};
    const double* axes[3] = {a, b, c};
    // Rows 0-2: squares and products of one axis; rows 3-5: the mixed
    // products of the axis pairs (a, b), (a, c), (b, c).
    constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    double full[6][6];
    for (int r = 0; r < 3; ++r)
    {
        const double* u = axes[r];
        for (int j = 0; j < 3; ++j)
            full[r][j] = u[j] * u[j];
        for (int q = 0; q < 3; ++q)
            full[r][3 + q] = u[kPairs[q][0]] * u[kPairs[q][1]];
    }
    for (int r = 0; r < 3; ++r)
    {
        const double* u = axes[kPairs[r][0]];
        const double* v = axes[kPairs[r][1]];
        // The factor 2 stands only in the shear rows, because engineering shear is twice the
        // tensor component. The normal rows above have none. Moving it to the other block would
        // give the transformation for stresses instead.
        for (int j = 0; j < 3; ++j)
            full[3 + r][j] = 2.0 * u[j] * v[j];
        for (int q = 0; q < 3; ++q)
        {
            const int i = kPairs[q][0];
            const int k = kPairs[q][1];
            full[3 + r][3 + q] = u[i] * v[k] + u[k] * v[i];
        }
    }
    // Size 4 keeps the upper left part, xx, yy, zz and xy, for two dimensions. Any other size
    // gives the full six.
    const int n = size == 4 ? 4 : 6;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            T(i, j) = full[i][j];
}

// Builds axes whose third one, the last column of A, is the bedding normal n, and passes them on
// as the transformation T. The normal should have unit length. It is not scaled here.
void CSolidProperties::BeddingNormTransform(Math_Group::Matrix& T, const double* n)
{
    const double x = n[0];
    const double y = n[1];
    const double z = n[2];
    double A[9];
    // If the normal lies along a coordinate axis, the frame is written down directly. A normal of
    // -1 gets the same frame as +1, since it describes the same bedding plane.
    if (std::fabs(x) == 1.0)
    {
        const double rows[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
        std::copy(rows, rows + 9, A);
    }
    else if (std::fabs(y) == 1.0)
    {
        const double rows[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
        std::copy(rows, rows + 9, A);
    }
    else if (std::fabs(z) == 1.0)
    {
        // This case cannot go through the general formula, where z = 1 or -1 makes f zero and
        // divides by it.
        const double rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::copy(rows, rows + 9, A);
    }
    else
    {
        // For a unit normal f is the length of its horizontal part. With n = (0.6, 0, 0.8), f is
        // 0.6 and the columns of A are (0, -1, 0), (0.8, 0, -0.6) and (0.6, 0, 0.8), which are
        // perpendicular and of unit length.
        const double f = std::sqrt(1.0 - z * z);
        const double rows[9] = {y / f, z * x / f, x, -x / f, z * y / f, y,
                                0.0,   -(x * x + y * y) / f, z};
        std::copy(rows, rows + 9, A);
    }
    // A[0] is y / f, which cannot exceed 1 for a unit normal. A larger value means y * y + z * z
    // is above 1, so the normal is too long. This only warns, and the matrix is still built.
    if (std::fabs(A[0]) > 1.0)
        trx::Warning("WARNING: Please check the input value for $BEDDING_NORM !\n");
    TensorTransformationMatrix(A, T, 6);
}

// LU decomposition with scaled row pivoting, then one solve for each column of the unit matrix.
// The work arrays hold six rows, so n must not exceed 6. M is copied first and not changed.
void CSolidProperties::InvertMatrix(int n, const Math_Group::Matrix& M,
                                    Math_Group::Matrix& M_inverse) const
{
    double W[6][6];
    int p[6];
    double s[6];
    for (int i = 0; i < n; ++i)
    {
        // Rows are never moved in W. p[k] names the row that serves as the k-th, while s holds the
        // largest magnitude of each original row and is also reached through p.
        p[i] = i;
        s[i] = 0.0;
        for (int j = 0; j < n; ++j)
        {
            W[i][j] = M(i, j);
            s[i] = std::max(s[i], std::fabs(W[i][j]));
        }
    }
    // A pivot at or below the rounding of its row's scale leaves no finite
    // inverse worth the name.
    const auto singular = [&](int k) {
        // Written as a negated comparison so that a pivot that is not a number counts as singular
        // too.
        return !(std::fabs(W[p[k]][k]) > std::numeric_limits<double>::epsilon() * s[p[k]]);
    };
    const auto refuse = [&] {
        trx::FatalError("Error in CSolidProperties::InvertMatrix: the ", n, " x ", n,
                        " matrix of the solid ", Describe(), " is singular\n");
    };
    // A row of zeros must be refused before the elimination, which divides by the row scales.
    for (int i = 0; i < n; ++i)
        if (s[i] == 0.0)
            refuse();
    for (int k = 0; k < n - 1; ++k)
    {
        int best = k;
        // Candidates are compared relative to their row's scale. Between the rows (1, 1000) and
        // (1, 1) the ratios are 0.001 and 1, so the second becomes the pivot row although the
        // leading entries are equal.
        double largest = std::fabs(W[p[k]][k]) / s[p[k]];
        for (int i = k + 1; i < n; ++i)
        {
            const double ratio = std::fabs(W[p[i]][k]) / s[p[i]];
            if (ratio > largest)
            {
                largest = ratio;
                best = i;
            }
        }
        std::swap(p[k], p[best]);
        if (singular(k))
            refuse();
        for (int i = k + 1; i < n; ++i)
        {
            const double m = W[p[i]][k] / W[p[k]][k];
            for (int j = k + 1; j < n; ++j)
                W[p[i]][j] -= m * W[p[k]][j];
            // The multiplier is kept in the place that the elimination would make zero. The
            // forward substitution below needs it again for each column.
            W[p[i]][k] = m;
        }
    }
    // The loop above stops before the last pivot, but the back substitution divides by it as well,
    // so it is tested here.
    if (n > 0 && singular(n - 1))
        refuse();
    for (int c = 0; c < n; ++c)
    {
        double b[6];
        for (int i = 0; i < n; ++i)
            b[i] = i == c ? 1.0 : 0.0;
        // Forward substitution in place. b is indexed by original rows through p, like W, whereas
        // x below is in the order of the unknowns and needs no permutation.
        for (int i = 1; i < n; ++i)
            for (int k = 0; k < i; ++k)
                b[p[i]] -= W[p[i]][k] * b[p[k]];
        double x[6];
        for (int i = n - 1; i >= 0; --i)
        {
            double sum = b[p[i]];
            for (int j = i + 1; j < n; ++j)
                sum -= W[p[i]][j] * x[j];
            x[i] = sum / W[p[i]][i];
        }
        for (int i = 0; i < n; ++i)
            M_inverse(i, c) = x[i];
    }
}

// Common form of the fatal message for a state at a Gauss point that a routine cannot go on with.
// It names the routine, the reason, the place and the solid.
void CSolidProperties::RefuseGaussPointState(const char* routine, const std::string& reason,
                                             const CElementGaussStress& record,
                                             int gauss_point) const
{
    trx::FatalError("Error in CSolidProperties::", routine, ": ", reason, " at ",
                    GaussPointLocation(record, gauss_point), " of the solid ", Describe(), "\n");
}

std::string CSolidProperties::Describe() const
{
    // The solid is looked up by address, and its position is the material group. MSPRead registers
    // a solid only after its Read has returned, so an error raised during reading says "being
    // read". Afterwards a third block named clay gives: of material group 2 ("clay").
    const auto it = std::find(solid_registry.begin(), solid_registry.end(), this);
    std::string text = it == solid_registry.end()
                           ? std::string("being read")
                           : "of material group " + std::to_string(it - solid_registry.begin());
    if (!name.empty())
        text += " (\"" + name + "\")";
    return text;
}

// ---------------------------------------------------------------------------

bool MSPRead(const std::string& base_name)
{
    const std::string file_name = base_name + ".msp";
    std::unique_ptr<std::istream> in = trx::OpenInputFile(file_name);
    // False means that the file could not be opened. Errors in its content do not come back this
    // way but are fatal.
    if (!in)
        return false;
    trx::InputFileScope scope(file_name, *in);
    std::fputs("MSPRead\n", stdout);
    ReadKeywordBlocks(*in, "#SOLID_PROPERTIES", [](std::istream& block) {
        // The solid belongs to the local pointer until its block has been read. It then passes to
        // the registry, which MSPDelete empties. The position returned tells the block reader
        // where to go on.
        auto solid = std::make_unique<CSolidProperties>();
        const std::streampos end = solid->Read(block);
        solid_registry.push_back(solid.release());
        return end;
    });
    return true;
}

void MSPDelete()
{
    // Pointers handed out by MSPGetForGroup are invalid after this. The registry is cleared as
    // well, so a second call does nothing and a new MSPRead starts again at group 0.
    for (CSolidProperties* solid : solid_registry)
        delete solid;
    solid_registry.clear();
}

CSolidProperties* MSPGetForGroup(int material_group)
{
    // A group without a solid ends in a fatal error, so callers never get an index outside the
    // registry. The solid returned still belongs to the registry.
    if (material_group < 0 || static_cast<std::size_t>(material_group) >= solid_registry.size())
        trx::FatalError("Error: no solid for material group ", material_group, "\n");
    return solid_registry[static_cast<std::size_t>(material_group)];
}

double TableInterpolate(const Math_Group::Matrix* table, double x)
{
    // Having no table and having an empty one both give 0.
    if (!table || table->Rows() == 0)
        return 0.0;
    const int n = table->Rows();
    const Math_Group::Matrix& t = *table;
    // Outside the table the end values are held and nothing is extrapolated. The arguments in
    // column 0 must ascend.
    if (x < t(0, 0))
        return t(0, 1);
    if (x >= t(n - 1, 0))
        return t(n - 1, 1);
    // With the rows (0, 10) and (10, 30), x = 4 gives 10 + 4 * 20 / 10 = 18. The intervals are
    // closed on the left and open on the right, so two rows with the same argument make an empty
    // one that is never divided by. At such a step the later row's value holds.
    for (int i = 0; i + 1 < n; ++i)
        if (t(i, 0) <= x && x < t(i + 1, 0))
            return t(i, 1) + (x - t(i, 0)) * (t(i + 1, 1) - t(i, 1)) / (t(i + 1, 0) - t(i, 0));
    // Reached only if a comparison with x or an argument fails because it is not a number.
    return 0.0;
}

double DataEntry(const std::unique_ptr<Math_Group::Matrix>& data, int k)
{
    // Data that was not read, or an index past its end, counts as 0. A caller cannot tell this
    // from a zero in the input.
    return data && k < data->Size() ? (*data)(k) : 0.0;
}

int convertSolidReactiveSystem(const std::string& word)
{
    for (const ReactiveSystemWord& r : kReactiveSystems)
        if (word == r.word)
            return r.code;
    // An unknown word is reported but not fatal. Reading goes on with kNoReactiveSystem as the
    // code.
    std::printf("Convert error: %s not found. \n", word.c_str());
    return kNoReactiveSystem;
}
