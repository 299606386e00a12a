// CFluidProperties: the ".mfp" reader, the fluid registry, the substance
// data of the equations of state, the fetching of process variables and the
// node-wise evaluation of MFPGetNodeValue.

#include "materials/fluid_properties.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "materials/eos/substance_data.h"
#include "materials/material_process_access.h"

// Turns the blocks of the fluid input file into heap-allocated fluids and later evaluates a
// property of one of them at a mesh node. MFPRead passes each block to CFluidProperties::Read,
// which matches a keyword and hands the value line to the reader of that property; the reader
// stores the model number, its parameters and the names of the variables the model depends on.
// Those name lists link reading to evaluation: MFPGetNodeValue looks up node values by them, and
// VariablesOrFetched fetches element values by them. Keyword order inside a block matters, because
// several readers test eos_name or density_model as set so far. The registry owns its fluids until
// MFPDelete.
std::vector<CFluidProperties*> fluid_registry;
double gravity_constant = 9.81;

namespace
{
// ---------------------------------------------------------------------------
void SetIfGiven(double& member, double value)
{
    // NaN marks a value the substance table does not give. The member then keeps what it had: its
    // default, a number from the input, or the value of a substance loaded earlier.
    if (!std::isnan(value))
        member = value;
}

// ---------------------------------------------------------------------------
// Keywords of a fluid block, tested by containment in this order; the first
// match decides.
enum class FluidKeyword
{
    kFluidType,
    kComponents,
    kFluidName,
    kEosType,
    kCompressibility,
    kJtc,
    kDatType,
    kNonGravity,
    kDrhoDtUnsaturated,
    kDensity,
    kTemperature,
    kViscosity,
    kSpecificHeatCapacity,
    kHeatConductivity,
    kPhaseDiffusion,
    kDiffusion,
    kDecay,
    kIsotherm,
    kGravity,
    kSpecificHeatSource,
};

struct FluidKeywordEntry
{
    const char* word;
    FluidKeyword keyword;
};

// The leading "$" keeps the containment test apart for words that end alike: "$GRAVITY" does not
// occur in "$NON_GRAVITY", nor "$DIFFUSION" in "$PHASE_DIFFUSION". A new word that contains an
// existing one has to stand above it.
constexpr FluidKeywordEntry kFluidKeywords[] = {
    {"$FLUID_TYPE", FluidKeyword::kFluidType},
    {"$COMPONENTS", FluidKeyword::kComponents},
    {"$FLUID_NAME", FluidKeyword::kFluidName},
    {"$EOS_TYPE", FluidKeyword::kEosType},
    {"$COMPRESSIBILITY", FluidKeyword::kCompressibility},
    {"$JTC", FluidKeyword::kJtc},
    {"$DAT_TYPE", FluidKeyword::kDatType},
    {"$NON_GRAVITY", FluidKeyword::kNonGravity},
    {"$DRHO_DT_UNSATURATED", FluidKeyword::kDrhoDtUnsaturated},
    {"$DENSITY", FluidKeyword::kDensity},
    {"$TEMPERATURE", FluidKeyword::kTemperature},
    {"$VISCOSITY", FluidKeyword::kViscosity},
    {"$SPECIFIC_HEAT_CAPACITY", FluidKeyword::kSpecificHeatCapacity},
    {"$HEAT_CONDUCTIVITY", FluidKeyword::kHeatConductivity},
    {"$PHASE_DIFFUSION", FluidKeyword::kPhaseDiffusion},
    {"$DIFFUSION", FluidKeyword::kDiffusion},
    {"$DECAY", FluidKeyword::kDecay},
    {"$ISOTHERM", FluidKeyword::kIsotherm},
    {"$GRAVITY", FluidKeyword::kGravity},
    {"$SPECIFIC_HEAT_SOURCE", FluidKeyword::kSpecificHeatSource},
};

const FluidKeywordEntry* FindFluidKeyword(const std::string& line)
{
    // The result points into the constant table, so it stays valid and nobody frees it. Null means
    // an unknown line, which Read skips.
    for (const FluidKeywordEntry& entry : kFluidKeywords)
        if (ContainsKeyword(line, entry.word))
            return &entry;
    return nullptr;
}

constexpr const char* kPressure1 = "PRESSURE1";
constexpr const char* kTemperature1 = "TEMPERATURE1";
constexpr const char* kConcentration1 = "CONCENTRATION1";
constexpr const char* kSaturation1 = "SATURATION1";

constexpr const char* kTwoComponentDensityWarning =
    "Warning: This density model requires two components and their molar masses defined in "
    "the mcp file!\n";
constexpr const char* kTwoComponentViscosityWarning =
    "Warning: This viscosity model requires two components and their molar masses defined in "
    "the mcp file!\n";
constexpr const char* kTwoComponentHeatCapacityWarning =
    "Warning: This heat capacity model requires two components and their molar masses defined "
    "in the mcp file!\n";
constexpr const char* kTwoComponentConductivityWarning =
    "Warning: This heat conductivity model requires two components and their molar masses "
    "defined in the mcp file!\n";

void WarnWithoutTNEQ(const char* warning)
{
    // The components come from the ".mcp" file, which is read after this one, so their presence
    // cannot be tested here. The message changes nothing: the model number is already stored and
    // reading goes on.
    if (!material_access::FirstProcessIsTNEQ())
        std::fputs(warning, stdout);
}

bool BeginsWithDigit(const std::string& word)
{
    // Only the first character counts, so a word with a leading sign or decimal point is taken as
    // a name. The cast is needed because std::isdigit is undefined for negative char values.
    return !word.empty() && std::isdigit(static_cast<unsigned char>(word[0])) != 0;
}

void ReadArray(trx::ValueLine& values, double* entries, int count)
{
    for (int k = 0; k < count; ++k)
        values.Read(entries[k]);
}

bool IsConstantEos(const CFluidProperties& fluid)
{
    return fluid.eos_name == "CONSTANT";
}

// The two variable words of viscosity model 9 and conductivity model 3: an
// empty first word gives PRESSURE1 and TEMPERATURE1, an empty second word
// TEMPERATURE1.
void DefaultPressureTemperatureWords(std::string& a, std::string& b)
{
    if (a.empty())
    {
        a = kPressure1;
        b = kTemperature1;
    }
    else if (b.empty())
        b = kTemperature1;
}

void ListPressureTemperature(std::vector<std::string>& list)
{
    list.emplace_back(kPressure1);
    list.emplace_back(kTemperature1);
}

// The models of a property whose value line holds only numbers: the members
// the numbers after the model number go to, in order, and the variables the
// model lists. Models with words or component values are read in code.
using FluidMember = double CFluidProperties::*;
struct ModelRow
{
    int model;
    // Slots a row leaves out are null member pointers, which ReadModelRow skips, so a row may give
    // fewer than five numbers. Only double members fit here; a model with an integer parameter has
    // to be read in code.
    FluidMember fields[5];
    const char* listed[3];
};

using F = CFluidProperties;
// Example: the value line "4 1000 293 -0.2" sets rho_0 = 1000, T_0 = 293 and drho_dT = -0.2, and
// appends TEMPERATURE1 to the density list. T_0 and C_0 are single members that other rows and
// keywords also write, so the last line read decides their value.
constexpr ModelRow kDensityRows[] = {
    {1, {&F::rho_0}, {}},
    {2, {&F::rho_0, &F::p_0, &F::drho_dp}, {kPressure1}},
    {3, {&F::rho_0, &F::C_0, &F::drho_dC}, {kConcentration1}},
    {4, {&F::rho_0, &F::T_0, &F::drho_dT}, {kTemperature1}},
    {5, {&F::rho_0, &F::C_0, &F::drho_dC, &F::T_0, &F::drho_dT}, {kConcentration1, kTemperature1}},
    {6, {&F::rho_0, &F::p_0, &F::drho_dp, &F::T_0, &F::drho_dT}, {kPressure1, kTemperature1}},
    {14, {&F::rho_0, &F::p_0, &F::drho_dp, &F::T_0, &F::drho_dT}, {kPressure1, kTemperature1}},
    {8, {&F::C_0}, {kPressure1, kTemperature1}},
    {9, {&F::molar_mass}, {}},
};
constexpr ModelRow kViscosityRows[] = {
    {1, {&F::mu_0}, {}},
    {2, {&F::mu_0, &F::p_0, &F::dmu_dp}, {kPressure1}},
    {4, {}, {kPressure1, kTemperature1}},
    {7, {&F::C_0}, {kPressure1, kTemperature1}},
};
constexpr ModelRow kHeatCapacityRows[] = {
    {1, {&F::specific_heat_capacity}, {kPressure1, kTemperature1}},
    {2, {&F::C_0}, {kPressure1, kTemperature1}},
    {4, {&F::T_latent_1, &F::T_latent_2, &F::specific_heat_capacity, &F::latent_heat},
     {kPressure1, kTemperature1, kSaturation1}},
    // The equation of state needs the state it is evaluated at.
    {9, {}, {kPressure1, kTemperature1}},
};
constexpr ModelRow kHeatConductivityRows[] = {
    {1, {&F::heat_conductivity}, {}},
    {2, {&F::C_0}, {kPressure1, kTemperature1}},
    {9, {}, {kPressure1, kTemperature1}},
};

// Reads the numbers of the row of `model` and lists its variables; false
// when the table has no row for the model.
template <std::size_t N>
bool ReadModelRow(const ModelRow (&rows)[N], int model, CFluidProperties& f, trx::ValueLine& v,
                  std::vector<std::string>& list)
{
    // Model numbers occur once per table, so the order of the rows has no effect. The order inside
    // a row does: the numbers are taken from the line in field order, and the names are appended
    // in the order in which the model later finds its variables.
    for (const ModelRow& row : rows)
    {
        if (row.model != model)
            continue;
        for (FluidMember field : row.fields)
            if (field)
                v.Read(f.*field);
        for (const char* name : row.listed)
            if (name)
                list.emplace_back(name);
        return true;
    }
    return false;
}

// The four per-component values that follow a model of $VISCOSITY,
// $SPECIFIC_HEAT_CAPACITY and $HEAT_CONDUCTIVITY in a "CONSTANT" mixture.
void ReadConstantMixtureValues(const CFluidProperties& f, trx::ValueLine& v, double* entries)
{
    // The test sees only what the block has set so far. $EOS_TYPE and $DENSITY therefore have to
    // stand above $VISCOSITY, $SPECIFIC_HEAT_CAPACITY and $HEAT_CONDUCTIVITY; otherwise the four
    // component values are not read.
    if (f.density_model == 15 && IsConstantEos(f))
        ReadArray(v, entries, kMaxFluidComponents);
}

// The two variable words a, b of density models 10 to 13, viscosity model 9
// and conductivity model 3 (defaults as DefaultPressureTemperatureWords); b
// is listed only with a heat process unless `list_b_always`.
void ListVariableWords(std::string a, std::string b, std::vector<std::string>& list,
                       bool list_b_always)
{
    // The words are taken by value, so filling in defaults leaves the caller's strings alone. The
    // question about a heat process is answered from the processes known at this moment, which is
    // why the process file has to be read before the fluids.
    DefaultPressureTemperatureWords(a, b);
    list.push_back(a);
    if (list_b_always || material_access::Model().HeatProcessRead())
        list.push_back(b);
}

// Words of density models 10 to 13: an optional temperature shift, then the
// pressure and temperature variables.
void ReadDensityWords(CFluidProperties& f, trx::ValueLine& v)
{
    // Three words are taken at once because the first may be a number, which moves the variable
    // names one place to the right. Example: "10 273.15 PRESSURE2 TEMPERATURE2" gives T_0 =
    // 273.15, a = PRESSURE2 and b = TEMPERATURE2, while "10 PRESSURE2" leaves T_0 as it was and b
    // falls back to TEMPERATURE1.
    std::string a = v.Word();
    std::string b = v.Word();
    const std::string c = v.Word();
    // A line with nothing after the model number sets the shift to 0. This differs from a line
    // that starts with a variable name, where T_0 keeps its default or an earlier $TEMPERATURE
    // value.
    if (a.empty())
        f.T_0 = 0.0;
    else if (BeginsWithDigit(a))
    {
        f.T_0 = trx::StrictNumber<double>("$DENSITY", a);
        a = b;
        b = c;
    }
    ListVariableWords(a, b, f.density_variables, false);
}

void ReadDensityModel(CFluidProperties& f, trx::ValueLine& v)
{
    if (!v.Read(f.density_model))
        return;
    const int model = f.density_model;
    // The table is tried first; what follows covers the models that need words, component arrays
    // or a warning. Any other number is stored as the model without reading parameters or listing
    // variables.
    if (ReadModelRow(kDensityRows, model, f, v, f.density_variables))
        return;
    if (model >= 10 && model <= 13)
        ReadDensityWords(f, v);
    else if (model == 15 && IsConstantEos(f))
        ReadArray(v, f.component_density, kMaxFluidComponents);
    else if (model == 26)
        WarnWithoutTNEQ(kTwoComponentDensityWarning);
}

void ReadViscosityModel(CFluidProperties& f, trx::ValueLine& v)
{
    if (!v.Read(f.viscosity_model))
        return;
    const int model = f.viscosity_model;
    std::vector<std::string>& list = f.viscosity_variables;
    // The table takes the purely numeric models. The branches below handle the rest, and both ways
    // meet again at the component values after them.
    if (!ReadModelRow(kViscosityRows, model, f, v, list))
    {
        if (model == 3)
        {
            // A word that is not a number is dropped here: unlike model 9, this model has fixed
            // variables, and the line can only change the temperature shift.
            const std::string word = v.Word();
            if (BeginsWithDigit(word))
                f.viscosity_temperature_shift = trx::StrictNumber<double>("$VISCOSITY", word);
            ListPressureTemperature(list);
        }
        else if (model == 9)
        {
            // The first word is read in a statement of its own because C++ does not fix the order
            // in which function arguments are evaluated. Two Word() calls in one argument list
            // could swap the pressure and temperature names.
            const std::string a = v.Word();
            ListVariableWords(a, v.Word(), list, false);
        }
        else if (model == 26)
            WarnWithoutTNEQ(kTwoComponentViscosityWarning);
    }
    // Runs after whatever the model itself consumed, so the component values come last on the
    // line. In a "CONSTANT" mixture with density model 15, "15 a b c d" fills the four entries
    // directly, while "1 0.001 a b c d" first sets mu_0.
    ReadConstantMixtureValues(f, v, f.component_viscosity);
}

void ReadHeatCapacityModel(CFluidProperties& f, trx::ValueLine& v)
{
    if (!v.Read(f.heat_capacity_model))
        return;
    const int model = f.heat_capacity_model;
    std::vector<std::string>& list = f.heat_capacity_variables;
    if (ReadModelRow(kHeatCapacityRows, model, f, v, list))
    {
        // Both phase-change models, 3 and 4, also need the variable list of the enthalpy, which
        // has no keyword of its own and is filled only here and in the branch below.
        if (model == 4)
            f.enthalpy_variables.emplace_back(kTemperature1);
    }
    else if (model == 3)
    {
        // Model 3 cannot be a table row because heat_capacity_curve is an int and the rows hold
        // only double members. The reading order is the order on the line: the two temperatures,
        // then the curve number.
        v.Read(f.T_latent_1);
        v.Read(f.T_latent_2);
        v.Read(f.heat_capacity_curve);
        ListPressureTemperature(list);
        list.emplace_back(kSaturation1);
        f.enthalpy_variables.emplace_back(kTemperature1);
    }
    else if (model == 11 || model == 12)
        WarnWithoutTNEQ(kTwoComponentHeatCapacityWarning);
    ReadConstantMixtureValues(f, v, f.component_heat_capacity);
}

void ReadHeatConductivityModel(CFluidProperties& f, trx::ValueLine& v)
{
    if (!v.Read(f.heat_conductivity_model))
        return;
    const int model = f.heat_conductivity_model;
    std::vector<std::string>& list = f.heat_conductivity_variables;
    if (!ReadModelRow(kHeatConductivityRows, model, f, v, list))
    {
        if (model == 3)
        {
            const std::string a = v.Word();
            // The temperature name is listed even without a heat process, in contrast to density
            // models 10 to 13 and viscosity model 9.
            ListVariableWords(a, v.Word(), list, true);
        }
        else if (model == 11)
            WarnWithoutTNEQ(kTwoComponentConductivityWarning);
    }
    ReadConstantMixtureValues(f, v, f.component_heat_conductivity);
}

// Model number then the value of the pressure or temperature line of
// $COMPRESSIBILITY: four component values for model 15 of a "CONSTANT"
// mixture, else one value.
void ReadCompressibilityLine(const CFluidProperties& f, std::istream& in, int& model,
                             double* components, double& value)
{
    // Each call builds its own ValueLine and so uses up one line of the input. The 15 tested below
    // is the compressibility model just read, not density_model, but eos_name must already be
    // "CONSTANT" for the component values to be read.
    trx::ValueLine v(in, "$COMPRESSIBILITY");
    v.Read(model);
    if (model == 15 && IsConstantEos(f))
        ReadArray(v, components, kMaxFluidComponents);
    else
        v.Read(value);
}

void ReadComponents(CFluidProperties& f, trx::ValueLine& v)
{
    // The count has no initial value and may be used only after a successful Read. The range check
    // keeps the loop inside component_names, and MFPGetNodeValue relies on the same limit for the
    // size of its value array.
    int count;
    if (!v.Read(count, trx::Between(0, kMaxFluidComponents)))
        return;
    f.component_count = count;
    for (int k = 0; k < count; ++k)
        v.Read(f.component_names[k]);
}
}  // namespace

// ---------------------------------------------------------------------------

std::streampos CFluidProperties::Read(std::istream& in)
{
    while (true)
    {
        // The position is taken before each line is read, so the value returned points at the
        // start of the line that ended the block. The caller can then read that line again as the
        // next header.
        const std::streampos position = in.tellg();
        const std::string line = ReadContentLine(in);
        // A "#" anywhere in the line ends the block, not just one at its start. An empty result
        // stands for the end of the input.
        if (line.empty() || ContainsKeyword(line, "#"))
            return position;
        const FluidKeywordEntry* entry = FindFluidKeyword(line);
        if (!entry)
            continue;
        // This keyword and the next are plain switches without a value line. They must be handled
        // before the ValueLine further down is built, or that would swallow the following keyword
        // line.
        if (entry->keyword == FluidKeyword::kNonGravity)
        {
            with_gravity = false;
            continue;
        }
        if (entry->keyword == FluidKeyword::kDrhoDtUnsaturated)
        {
            drho_dT_unsaturated = true;
            continue;
        }
        // Three value lines follow this keyword, in fixed order: pressure, temperature,
        // concentration. It is kept out of the switch because the ValueLine built for the switch
        // covers a single line.
        if (entry->keyword == FluidKeyword::kCompressibility)
        {
            ReadCompressibilityLine(*this, in, compressibility_model_pressure, component_drho_dp,
                                    drho_dp_value);
            ReadCompressibilityLine(*this, in, compressibility_model_temperature,
                                    component_drho_dT, drho_dT_value);
            trx::ValueLine v(in, entry->word);
            v.Read(compressibility_model_concentration);
            v.Read(drho_dC_value);
            continue;
        }
        trx::ValueLine v(in, entry->word);
        switch (entry->keyword)
        {
        // Both keywords write the same member, so the later one wins. This name is what MFPGet
        // compares and what MFPRead searches for "GAS" when there are two fluids.
        case FluidKeyword::kFluidType:
        case FluidKeyword::kDatType:
            v.Read(name);
            break;
        case FluidKeyword::kComponents:
            ReadComponents(*this, v);
            break;
        case FluidKeyword::kFluidName:
        {
            const std::string word = v.Word();
            if (!word.empty())
                fluid_name = word;
            // Called for an empty word too, which prints the error message but does not end the
            // reading; fluid_name then keeps its earlier value.
            LoadEOSParameters(word);
            break;
        }
        case FluidKeyword::kEosType:
            v.Read(eos_name);
            break;
        case FluidKeyword::kJtc:
            v.Read(jtc);
            break;
        case FluidKeyword::kDensity:
            ReadDensityModel(*this, v);
            break;
        case FluidKeyword::kTemperature:
            // Both reads go to the same member, so of the line "1 293" the 293 remains. Density
            // models with a reference temperature or shift write T_0 as well, and the later
            // keyword in the block decides.
            v.Read(T_0);
            v.Read(T_0);
            break;
        case FluidKeyword::kViscosity:
            ReadViscosityModel(*this, v);
            break;
        case FluidKeyword::kSpecificHeatCapacity:
            ReadHeatCapacityModel(*this, v);
            break;
        case FluidKeyword::kHeatConductivity:
            ReadHeatConductivityModel(*this, v);
            break;
        case FluidKeyword::kPhaseDiffusion:
            // Models other than 1 and 2 are stored without parameters. Only model 2 depends on a
            // process variable, hence the single entry in the variable list.
            v.Read(diffusion_model);
            if (diffusion_model == 1)
                v.Read(diffusion);
            else if (diffusion_model == 2)
            {
                v.Read(diffusion_a);
                v.Read(diffusion_b);
                diffusion_variables.emplace_back(kTemperature1);
            }
            break;
        case FluidKeyword::kDiffusion:
            v.Read(diffusion_model);
            // The component form needs $EOS_TYPE above this keyword. In every other case the line
            // supplies one coefficient, kept in mcf_diffusion and separate from the diffusion
            // member of $PHASE_DIFFUSION.
            if (diffusion_model == 15 && IsConstantEos(*this))
                ReadArray(v, component_diffusion, kMaxFluidComponents);
            else
                v.Read(mcf_diffusion);
            break;
        case FluidKeyword::kDecay:
            v.Read(decay_model);
            // Four values are asked for whatever the model number or component_count is; the same
            // holds for $ISOTHERM.
            ReadArray(v, component_decay, kMaxFluidComponents);
            break;
        case FluidKeyword::kIsotherm:
            v.Read(isotherm_model);
            ReadArray(v, component_isotherm, kMaxFluidComponents);
            break;
        case FluidKeyword::kGravity:
            // This is a global, not a member of the fluid: a value given in one block holds for
            // all fluids, and the last one read stays.
            v.Read(gravity_constant);
            break;
        case FluidKeyword::kSpecificHeatSource:
            v.Read(specific_heat_source);
            break;
        // Reached by no keyword of the table: the three without a case here have already left the
        // loop pass through continue.
        default:
            break;
        }
    }
}

void CFluidProperties::LoadEOSParameters(const std::string& substance_name)
{
    // Set before the lookup, so the fluid has its gas constant even when the substance is not
    // found.
    gas_constant = kSubstanceGasConstant;
    // Only the first character selects the row, so "WATER" and "W" load the same data. An empty
    // name is looked up as the null character instead of indexing into an empty string.
    const SubstanceData* row = SubstanceDataByLetter(substance_name.empty() ? '\0' : substance_name[0]);
    if (!row)
    {
        std::fputs("Error in eos.cpp: no fluid name specified!\n", stdout);
        return;
    }
    fluid_id = row->fluid_id;
    SetIfGiven(critical_density, row->critical_density);
    SetIfGiven(critical_temperature, row->critical_temperature);
    SetIfGiven(critical_pressure, row->critical_pressure);
    SetIfGiven(triple_point_temperature, row->triple_point_temperature);
    SetIfGiven(triple_point_pressure, row->triple_point_pressure);
    SetIfGiven(specific_gas_constant, row->specific_gas_constant);
    SetIfGiven(acentric_factor, row->acentric_factor);
    // $DENSITY model 9 writes this member too. If the row gives a molar mass, the later of
    // $FLUID_NAME and $DENSITY in the block decides which one is kept.
    SetIfGiven(molar_mass, row->molar_mass);
    SetIfGiven(diffusion_volume, row->diffusion_volume);
    SetIfGiven(critical_compressibility, row->critical_compressibility);
    SetIfGiven(eos_a, row->eos_a);
    SetIfGiven(eos_b, row->eos_b);
    for (int k = 0; k < 3; ++k)
        SetIfGiven(volume_translation[k], row->volume_translation[k]);
    for (int k = 0; k < 2; ++k)
        SetIfGiven(alpha_coefficients[k], row->alpha_coefficients[k]);
    // Hydrogen and oxygen have no fundamental equation and keep the one a
    // fluid had.
    if (const FundamentalEquation* eq = FundamentalEquationOf(row->fluid_id))
        free_energy_terms = eq;
}

double CFluidProperties::IdealFreeEnergyTauTau(double T) const
{
    if (!free_energy_terms)
        return 0.0;
    // The equation works with the inverse reduced temperature tau = T_reducing / T, so T must not
    // be 0; at twice the reducing temperature tau is 0.5. The leading "::" selects the free
    // function, since the bare name would find this member.
    return ::IdealFreeEnergyTauTau(*free_energy_terms, free_energy_terms->reducing_temperature / T);
}

ResidualDerivatives CFluidProperties::ResidualDerivativesAt(double rho, double T) const
{
    if (!free_energy_terms)
        return ResidualDerivatives{};
    // The density is passed as delta = rho / rho_reducing and the temperature as its inverse ratio
    // tau. The three second-derivative methods below each evaluate this whole set and return one
    // field, so code that needs several of them does the work once per call.
    return ResidualFreeEnergy(*free_energy_terms, rho / free_energy_terms->reducing_density,
                              free_energy_terms->reducing_temperature / T);
}

double CFluidProperties::ResidualFreeEnergyDelta(double rho, double T) const
{
    if (!free_energy_terms)
        return 0.0;
    return ::ResidualFreeEnergyDelta(*free_energy_terms, rho / free_energy_terms->reducing_density,
                                     free_energy_terms->reducing_temperature / T);
}

double CFluidProperties::ResidualFreeEnergyDeltaDelta(double rho, double T) const
{
    return ResidualDerivativesAt(rho, T).delta_delta;
}

double CFluidProperties::ResidualFreeEnergyDeltaTau(double rho, double T) const
{
    return ResidualDerivativesAt(rho, T).delta_tau;
}

double CFluidProperties::ResidualFreeEnergyTauTau(double rho, double T) const
{
    return ResidualDerivativesAt(rho, T).tau_tau;
}

void CFluidProperties::FetchPrimaryVariables(const std::vector<std::string>& names)
{
    // Returning here leaves primary_variable untouched, so it still holds the values of the
    // previous fetch.
    if (!AskedByElement())
        return;
    // A list may name fewer than three variables; clearing keeps values of an earlier evaluation
    // out of the entries it does not reach. Entries from 3 on are not cleared here.
    for (int k = 0; k < 3; ++k)
        primary_variable[k] = 0.0;
    material_access::ElementFetch kind = material_access::ElementFetch::kGaussPointWeighted;
    if (mode == 2)
        kind = material_access::ElementFetch::kElementAverageWeighted;
    else if (mode == 3)
        kind = material_access::ElementFetch::kGaussPointOld;
    material_access::FetchElementVariables(element, names, fetch_cache_, kind, primary_variable,
                                           primary_variable_t0, primary_variable_t1,
                                           kFluidVariableSlots);
}

double* CFluidProperties::VariablesOrFetched(double* variables,
                                              const std::vector<std::string>& names)
{
    // The pointer returned is either the caller's array or the fluid's own primary_variable. In
    // the second case the next fetch of this fluid overwrites the values, so they should not be
    // kept across evaluations.
    if (variables)
        return variables;
    FetchPrimaryVariables(names);
    return primary_variable;
}

// ---------------------------------------------------------------------------

bool MFPRead(const std::string& base_name)
{
    const std::string file_name = base_name + ".mfp";
    std::unique_ptr<std::istream> in = trx::OpenInputFile(file_name);
    if (!in)
        return false;
    trx::InputFileScope scope(file_name, *in);
    std::fputs("MFPRead\n", stdout);
    const bool stopped = ReadKeywordBlocks(*in, "#FLUID_PROPERTIES", [](std::istream& block) {
        // The unique_ptr owns the fluid while its block is read, so an exception thrown there
        // frees it. From release() on, the registry is the owner.
        auto fluid = std::make_unique<CFluidProperties>();
        const std::streampos end = fluid->Read(block);
        // Taken before the fluid is appended, so this is its own position: 0 for the first fluid,
        // 1 for the second.
        fluid->phase = static_cast<int>(fluid_registry.size());
        fluid_registry.push_back(fluid.release());
        return end;
    });
    // A stop leaves the phases at their registry positions, skips the two-fluid rule below and
    // accepts an empty registry.
    if (stopped)
        return true;
    if (fluid_registry.size() == 1)
        fluid_registry[0]->phase = 0;
    else if (fluid_registry.size() == 2)
        for (CFluidProperties* fluid : fluid_registry)
            fluid->phase = ContainsKeyword(fluid->name, "GAS") ? 0 : 1;
    if (fluid_registry.empty())
    {
        trx::ForgetInputLine();
        trx::FatalError("Error in MFPRead: no MFP data\n");
    }
    return true;
}

void MFPDelete()
{
    // Pointers obtained from MFPGet, MFPGetByPhase or the registry are invalid after this.
    // Emptying the registry afterwards makes a second call do nothing.
    for (CFluidProperties* fluid : fluid_registry)
        delete fluid;
    fluid_registry.clear();
}

CFluidProperties* MFPGet(const std::string& name)
{
    for (CFluidProperties* fluid : fluid_registry)
        if (fluid->name == name)
            return fluid;
    return nullptr;
}

int MFPGetCount()
{
    return static_cast<int>(fluid_registry.size());
}

CFluidProperties* MFPGetByPhase(int substance)
{
    // The comparison is with fluid_id, not with the member phase. A fluid that never loaded
    // substance data still has fluid_id 0 and therefore matches a search for 0.
    for (CFluidProperties* fluid : fluid_registry)
        if (fluid->fluid_id == substance)
            return fluid;
    return nullptr;
}

namespace
{
struct PropertyLetter
{
    char letter;
    FluidPropertyKind kind;
};

constexpr PropertyLetter kPropertyLetters[] = {
    {'V', FluidPropertyKind::kViscosity},
    {'D', FluidPropertyKind::kDensity},
    {'H', FluidPropertyKind::kHeatConductivity},
    {'S', FluidPropertyKind::kSpecificHeatCapacity},
};

FluidPropertyKind KindOfProperty(const std::string& property_name)
{
    // The comparison is case-sensitive, so "viscosity" gives kNone, as an empty name does.
    for (const PropertyLetter& p : kPropertyLetters)
        if (!property_name.empty() && property_name[0] == p.letter)
            return p.kind;
    return FluidPropertyKind::kNone;
}

const std::vector<std::string>* VariablesOfKind(const CFluidProperties& fluid,
                                                FluidPropertyKind kind)
{
    // The pointer refers to the fluid's own list and is null for kNone, in which case the caller
    // stays with its default names.
    switch (kind)
    {
    case FluidPropertyKind::kViscosity:
        return &fluid.viscosity_variables;
    case FluidPropertyKind::kDensity:
        return &fluid.density_variables;
    case FluidPropertyKind::kHeatConductivity:
        return &fluid.heat_conductivity_variables;
    case FluidPropertyKind::kSpecificHeatCapacity:
        return &fluid.heat_capacity_variables;
    default:
        return nullptr;
    }
}

// The new-level value of a variable at a node, 0 when no process holds it.
double NewLevelNodeValue(const std::string& name, long node)
{
    const CQVProcess* process = material_access::Model().ProcessOfVariable(name);
    if (!process)
        return 0.0;
    return material_access::Model().NodeValue(process, node,
                                              material_access::NewLevelSlot(process, name));
}

constexpr const char* kNoMfpData = "MFPGetNodeValue: no MFP data\n";
}  // namespace

double MFPGetNodeValue(long node, const std::string& property_name, int fluid_index)
{
    // The sign is tested before the cast, because a negative index converted to std::size_t would
    // become a huge position instead of the first fluid.
    const std::size_t position = fluid_index < 0 ? 0 : static_cast<std::size_t>(fluid_index);
    if (position >= fluid_registry.size())
    {
        std::fputs(kNoMfpData, stdout);
        return 0.0;
    }
    CFluidProperties& fluid = *fluid_registry[position];
    const FluidPropertyKind kind = KindOfProperty(property_name);
    const char* defaults[3] = {kPressure1, kTemperature1, kConcentration1};
    std::string names[3] = {defaults[0], defaults[1], defaults[2]};
    // Listed names replace the defaults from the front, by position and not by meaning. Density
    // model 4 lists only TEMPERATURE1, so the names become TEMPERATURE1, TEMPERATURE1,
    // CONCENTRATION1 and entry 0 holds the temperature. Names beyond the third are ignored.
    if (const std::vector<std::string>* list = VariablesOfKind(fluid, kind))
        for (std::size_t k = 0; k < 3 && k < list->size(); ++k)
            names[k] = (*list)[k];

    // The mode is working state shared with element evaluations, so it is restored before
    // returning; node keeps the new value.
    const int saved_mode = fluid.mode;
    fluid.node = static_cast<int>(node);
    fluid.mode = 0;
    // Pressure, temperature, concentration, or the component mass fractions
    // of the multi-component process (at most kMaxFluidComponents + 2).
    double values[kMaxFluidComponents + 2] = {};
    for (int k = 0; k < 3; ++k)
        values[k] = NewLevelNodeValue(names[k], node);
    if (fluid.component_count > 0)
    {
        const CQVProcess* mcf =
            material_access::Model().ProcessOfType(ProcessType::MULTI_COMPONENTIAL_FLOW);
        if (mcf)
        {
            // Overwrites the entries filled above, starting at 0, and takes the old time level
            // where the first loop took the new one. Two components give at most 2 + 2 = 4 values,
            // or 3 if the process has only three primary variables. Since component_count is at
            // most 4, the count never exceeds the six entries of the array.
            const int count = std::min(fluid.component_count + 2,
                                       material_access::Model().PrimaryVariableCount(mcf));
            for (int k = 0; k < count; ++k)
                values[k] = material_access::Model().NodeValue(
                    mcf, node,
                    material_access::OldLevelSlot(
                        mcf, material_access::Model().PrimaryVariableName(mcf, k)));
        }
    }

    // An unknown property keeps this 0 and prints the same message as a missing fluid. The
    // property functions get a non-null array and so use these node values instead of fetching
    // their own.
    double result = 0.0;
    switch (kind)
    {
    case FluidPropertyKind::kViscosity:
        result = fluid.Viscosity(values);
        break;
    case FluidPropertyKind::kDensity:
        result = fluid.Density(values);
        break;
    // This call and SpecificHeatCapacity also store their result in the fluid, so a query for one
    // node changes the member that other code may read.
    case FluidPropertyKind::kHeatConductivity:
        result = fluid.HeatConductivity(values);
        break;
    case FluidPropertyKind::kSpecificHeatCapacity:
        result = fluid.SpecificHeatCapacity(values);
        break;
    default:
        std::fputs(kNoMfpData, stdout);
        break;
    }
    fluid.mode = saved_mode;
    return result;
}
