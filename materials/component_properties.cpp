/*
 * Reads chemical components from a ".mcp" file into a registry and computes their diffusion, decay
 * and mean concentration in a mesh element. CPRead drives the reading: for each block it builds a
 * component, whose Read matches lines against kComponentKeywords and calls the reader stored
 * there. It then ties components to MASS_TRANSPORT processes by order, so the process list has to
 * exist before. The Calc methods pick a formula by the stored model number, take parameters from
 * the vectors the readers filled, and fetch node values through Model().
 */
#include "materials/component_properties.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <memory>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/message_log.h"
#include "base/program_exit.h"
#include "control/time_curves.h"
#include "materials/fluid_properties.h"
#include "materials/material_process_access.h"
#include "materials/medium_internal.h"
#include "mesh/fem_mesh.h"

std::map<int, CompProperties*> component_registry;
std::map<std::string, int> component_name_index;

namespace
{
using Component = CompProperties;
// About 2.2e-16, so an exponent counts as 1, or a concentration as 0, only when it matches to
// within rounding.
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// Writes the text to the message log and ends the run.
[[noreturn]] void LogAndExit(const char* text)
{
    LogLine(text);
    trx::ExitProgram(1);
}

// A value that must be positive: a value <= 0 is replaced by 1 with the
// message.
void ReadPositive(std::istream& in, const char* keyword, double& field, const char* replaced)
{
    trx::ValueLine values(in, keyword);
    if (values.Read(field) && field <= 0.0)
    {
        LogLine(replaced);
        field = 1.0;
    }
}

// Reads the value line into the member.
template <auto kMember>
void ReadField(Component& c, std::istream& in, const char* keyword)
{
    // The member is a template argument, so that each instance has the plain signature the keyword
    // table stores.
    trx::ValueLine values(in, keyword);
    values.Read(c.*kMember);
}

// The fluid at the position read takes the component into its list.
void ReadFluidPhase(Component& c, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword);
    if (!values.Read(c.fluid_phase))
        return;
    // The number is an index below: with two fluids, 0 and 1 pass and 2 ends the run. Fluids
    // therefore have to be read before components.
    if (c.fluid_phase < 0 || c.fluid_phase >= static_cast<int>(fluid_registry.size()))
        trx::FatalError("Error! Corresponding fluid phase not found!!! Terminate program...\n");
    // The list gets a plain pointer. It stays valid after Read because CPRead builds the component
    // on the heap and hands that same object to component_registry.
    fluid_registry[c.fluid_phase]->phase_components.push_back(&c);
}

// The values of a diffusion, decay or isotherm model: `count` values of a
// positive model.
void ReadModelValues(trx::ValueLine& values, int model, int count, std::vector<double>& out)
{
    if (model <= 0)
        return;
    out.assign(static_cast<std::size_t>(count), 0.0);
    for (double& v : out)
        values.Read(v);
}

// The first number selects what follows on the line: a curve number for model 0, or as many
// parameters as GetNumberDiffusionValues tells. A model outside -1 to 10 ends the run.
void ReadDiffusion(Component& c, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword);
    values.Read(c.diffusion_model);
    if (c.diffusion_model == 0)
    {
        values.Read(c.diffusion_curve);
        return;
    }
    c.diffusion_value_count = CompProperties::GetNumberDiffusionValues(c.diffusion_model);
    if (c.diffusion_value_count < 0)
        LogAndExit(" Unknown Diffusion model - program stops !");
    // Only -1 gets this far, since its count is 0 and not negative; the run goes on without
    // parameters.
    if (c.diffusion_model < 0)
    {
        LogLine("Error: Diffusion model must be larger than or 0");
        return;
    }
    c.diffusion_model_values.assign(static_cast<std::size_t>(c.diffusion_value_count), 0.0);
    for (int i = 0; i < c.diffusion_value_count; ++i)
    {
        // A short line is no error: each absent value is reported and keeps the 0.0 from the
        // assign above.
        if (values.AtEnd())
        {
            std::cout << "Warning: Missing diffusion model values for component " << c.name << "\n";
            continue;
        }
        values.Read(c.diffusion_model_values[i]);
        if (c.diffusion_model == 1 && i == 0 &&
            (c.diffusion_model_values[0] < 0.0 || c.diffusion_model_values[0] > 100000.0))
            std::cout << "Warning: Funny diffusion model values specified\n";
    }
}

// Model 0 takes a curve number and stops there. Models 1 and 2 take two parameters each, -1 takes
// none, and others end the run through the negative count.
void ReadDecay(Component& c, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword);
    values.Read(c.decay_model);
    if (c.decay_model == 0)
    {
        values.Read(c.decay_curve);
        return;
    }
    c.decay_value_count = CompProperties::GetNumberDecayValues(c.decay_model);
    if (c.decay_value_count < 0)
        LogAndExit(" Unknown Aqueous Decay model - program stops !");
    ReadModelValues(values, c.decay_model, c.decay_value_count, c.decay_model_values);
    if (c.decay_model < -1)
        LogLine("Error: Aqueous decay model must be larger than or 0");
}

// Model 0 takes a curve number, models 1 to 5 take one, two, two, one and three parameters. A
// model above 5 gets the count 0, so the run goes on with an empty value list.
void ReadIsotherm(Component& c, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword);
    values.Read(c.isotherm_model);
    if (c.isotherm_model == 0)
    {
        values.Read(c.isotherm_curve);
        return;
    }
    c.isotherm_value_count = CompProperties::GetNumberIsothermValues(c.isotherm_model);
    if (c.isotherm_value_count < 0)
        LogAndExit(" Unknown Isotherm model - program stops !");
    ReadModelValues(values, c.isotherm_model, c.isotherm_value_count, c.isotherm_model_values);
    if (c.isotherm_model < 0)
        LogLine("Error: Isotherm model must be larger than or 0");
}

void ReadBubbleVelocity(Component& c, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword);
    values.Read(c.bubble_velocity_model);
    if (c.bubble_velocity_model == 1)
        for (double& v : c.bubble_velocity)
            values.Read(v);
}

void ReadMolarDensity(Component& c, std::istream& in, const char* keyword)
{
    ReadPositive(in, keyword, c.molar_density,
                 "Error in MOLAR_DENSITY - setting molar_density to 1.0!");
}

void ReadMolarWeight(Component& c, std::istream& in, const char* keyword)
{
    ReadPositive(in, keyword, c.molar_weight,
                 "Error in MOLAR_WEIGHT - setting molar_weight to 1.0!");
}

void ReadMaximumSolubility(Component& c, std::istream& in, const char* keyword)
{
    ReadPositive(in, keyword, c.max_solubility,
                 ": Error in MAXIMUM_AQUEOUS_SOLUBILITY - setting max_solubility to 1.0!");
}

void ReadOutputMass(Component& c, std::istream&, const char*)
{
    // The keyword is a flag without a value line, so nothing is taken from the stream and the
    // following line is the next one Read looks at.
    c.output_mass = true;
}

void ReadValence(Component& c, std::istream& in, const char* keyword)
{
    trx::ValueLine values(in, keyword);
    // Values from -6 to 6 are kept; 7 or -7 and beyond become 0.
    if (values.Read(c.valence) && std::abs(c.valence) >= 7)
    {
        LogLine("Error in VALENCE - setting valence to 0!");
        c.valence = 0;
    }
}

struct ComponentKeyword
{
    const char* keyword;
    void (*read)(Component&, std::istream&, const char* keyword);
};

// Every keyword a line contains reads, in this order.
constexpr ComponentKeyword kComponentKeywords[] = {
    {"$NAME", ReadField<&Component::name>},
    {"$FORMULA", ReadField<&Component::formula>},
    {"$MOBILE", ReadField<&Component::mobile>},
    {"$TRANSPORT_PHASE", ReadField<&Component::transport_phase>},
    {"$FLUID_PHASE", ReadFluidPhase},
    {"$MOL_MASS", ReadField<&Component::mol_mass>},
    {"$CRITICAL_PRESSURE", ReadField<&Component::critical_pressure>},
    {"$CRITICAL_TEMPERATURE", ReadField<&Component::critical_temperature>},
    {"$ACENTRIC_FACTOR", ReadField<&Component::acentric_factor>},
    {"$FLUID_ID", ReadField<&Component::fluid_id>},
    {"$MOLAR_VOLUME", ReadField<&Component::molar_volume>},
    {"$VOLUME_DIFFUSION", ReadField<&Component::volume_diffusion>},
    {"$MINERAL_DENSITY", ReadField<&Component::mineral_density>},
    {"$DIFFUSION", ReadDiffusion},
    {"$DECAY", ReadDecay},
    {"$ISOTHERM", ReadIsotherm},
    {"$BUBBLE_VELOCITY", ReadBubbleVelocity},
    {"$MOLAR_DENSITY", ReadMolarDensity},
    {"$MOLAR_WEIGHT", ReadMolarWeight},
    {"$MAXIMUM_AQUEOUS_SOLUBILITY", ReadMaximumSolubility},
    {"$OutputMassOfComponentInModel", ReadOutputMass},
    {"$VALENCE", ReadValence},
    {"$A_ZERO", ReadField<&Component::a_zero>},
};

using material_access::FirstProcessIsTNEQ;
using material_access::Model;

[[noreturn]] void TNEQNeedsComponents()
{
    LogAndExit("ERROR. TNEQ requires specification of inert and reactive components in mcp file.");
}

// Node mean over element e of `process` of the values in `slot` of
// `values_of` (the same mesh numbering).
double ElementNodeMean(const CQVProcess* process, long e, const CQVProcess* values_of, int slot)
{
    const material_access::ModelAccess& model = Model();
    // The element comes from the mesh of `process`, the values from `values_of`, which lets
    // CalcDiffusionCoefficient take temperatures from another process. The mean is unweighted:
    // node values 1, 2 and 6 give 3.
    const MeshLib::CElem* element = model.MeshOf(process)->elements[e];
    const int n = element->GetNodeCount(false);
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += model.NodeValue(values_of, element->node_indices[i], slot);
    return n > 0 ? sum / n : 0.0;
}

// ElementNodeMean indexes the mesh unchecked, so its callers run this first. A null process counts
// as having no mesh and ends the run with the same message.
void CheckElement(const CQVProcess* process, long e, const char* where)
{
    const CFEMesh* mesh = process ? Model().MeshOf(process) : nullptr;
    if (!mesh || e < 0 || e >= static_cast<long>(mesh->elements.size()))
        trx::FatalError("Error in CompProperties::", where, ": no element ", e,
                        " in the mesh of the transport process\n");
}
}  // namespace

CompProperties::CompProperties()
{
    setType(ProcessType::MASS_TRANSPORT);
    setVariable(PrimaryVariable::CONCENTRATION1);
}

int CompProperties::GetNumberDiffusionValues(int model)
{
    // Values of the models -1 to 10.
    constexpr int kCounts[] = {0, 1, 1, 1, 1, 1, 2, 1, 2, 2, 2, 2};
    // The table starts at model -1, hence the shift by one: model 5 reads kCounts[6], which is 2.
    // The range test has to come before the index.
    return model < -1 || model > 10 ? -1 : kCounts[model + 1];
}

int CompProperties::GetNumberDecayValues(int model)
{
    if (model < -1)
        return -1;
    constexpr int kCounts[] = {0, 1, 2, 2};  // models -1 to 2
    if (model > 2)
    {
        LogLine(" Error: Unknown model for decay  ");
        return -1;
    }
    return kCounts[model + 1];
}

int CompProperties::GetNumberIsothermValues(int model)
{
    if (model < -1)
        return -model;
    constexpr int kCounts[] = {1, 1, 1, 2, 2, 1, 3};  // models -1 to 5
    if (model > 5)
    {
        LogLine(" Error - this ISOTHERM model found ");
        return 0;
    }
    return kCounts[model + 1];
}

std::streampos CompProperties::Read(std::istream& in)
{
    while (true)
    {
        // Remembered before each line, because the line that ends the block belongs to the caller:
        // returning its start lets the next "#" keyword be read again.
        const std::streampos start = in.tellg();
        const std::string line = ReadContentLine(in);
        if (line.empty() || ContainsKeyword(line, "#"))
            return start;
        // A line that matches no keyword is passed over without a message.
        for (const ComponentKeyword& k : kComponentKeywords)
            if (ContainsKeyword(line, k.keyword))
                k.read(*this, in, k.keyword);
    }
}

bool CPRead(const std::string& base_name)
{
    const std::string file_name = base_name + ".mcp";
    std::unique_ptr<std::istream> in = trx::OpenInputFile(file_name);
    if (!in)
    {
        if (FirstProcessIsTNEQ())
            TNEQNeedsComponents();
        return false;
    }
    // Emptied only after the file has opened, so a failed open leaves the present components
    // alone. Numbers come from the registry size, which must start at 0.
    CPDelete();
    std::cout << "CPRead\n";
    {
        trx::InputFileScope scope(file_name, *in);
        ReadKeywordBlocks(*in, "#COMPONENT_PROPERTIES",
                          [&](std::istream& block)
                          {
                              auto c = std::make_unique<CompProperties>();
                              c->file_base_name = base_name;
                              const std::streampos end = c->Read(block);
                              // The size before insertion is the next free number: the third block
                              // gets 2. The name index has to wait for Read, which sets the name.
                              const int number = static_cast<int>(component_registry.size());
                              c->number = number;
                              component_name_index[c->name] = number;
                              // Ownership passes from the unique_ptr to the registry; CPDelete
                              // frees the object.
                              component_registry[number] = c.release();
                              return end;
                          });
    }
    const material_access::ModelAccess& model = Model();
    // With a RANDOM_WALK process the components are read, but none gets an owner process and the
    // TNEQ steps are skipped.
    if (model.ProcessOfType(ProcessType::RANDOM_WALK))
        return true;
    if (component_registry.size() < 2 && FirstProcessIsTNEQ())
        TNEQNeedsComponents();
    // The map runs by number, so the cursor follows file order: the first MASS_TRANSPORT process
    // gets component 0, the second component 1, whatever other processes lie between. Surplus
    // processes or components stay untied.
    auto cursor = component_registry.begin();
    for (std::size_t i = 0; i < model.ProcessCount(); ++i)
    {
        CQVProcess* p = model.ProcessAt(i);
        const ProcessType type = model.TypeOf(p);
        if (type == ProcessType::MASS_TRANSPORT && cursor != component_registry.end())
            (cursor++)->second->setOwnerProcess(p);
        if (type == ProcessType::TNEQ)
            std::cout
                << "Warning! For TNEQ, the component order in the mcp file needs to be INERT, "
                   "REACTIVE!\n";
    }
    // The names N2, H2O and O2 override a $FLUID_ID from the file; a component with another name
    // keeps what it read.
    if (FirstProcessIsTNEQ())
        for (auto& [number, c] : component_registry)
        {
            if (c->name == "N2")
                c->fluid_id = 3;
            else if (c->name == "H2O")
                c->fluid_id = 1;
            else if (c->name == "O2")
            {
                c->fluid_id = 5;
                std::cout << "Warning: The thermal conductivity critical enhancement model for "
                             "oxygen has not been implemented. Dilute and residual parts only.\n";
            }
            else
                std::cout << "Warning: Component name unknown to TNEQ.\n";
        }
    return true;
}

int CPGetComponentCount()
{
    return static_cast<int>(component_registry.size());
}

int CPGetMobile(int number)
{
    const auto found = component_registry.find(number);
    // A component without properties, or with a mobility that is no flag,
    // would not be transported: the run ends.
    if (found == component_registry.end())
        trx::FatalLogText("The requested component properties are not defined!\n", "            ");
    if (found->second->mobile < 0)
        trx::FatalLogText("Error getting component property\n", "            ");
    return found->second->mobile;
}

void CPDelete()
{
    // The registry holds owning raw pointers, so the objects go before the maps are cleared. With
    // empty maps this does nothing, so CPRead can call it on the first read too.
    for (auto& [number, c] : component_registry)
        delete c;
    component_registry.clear();
    component_name_index.clear();
}

double CompProperties::CalcElementMeanConcentration(long e, CQVProcess* process)
{
    CheckElement(process, e, "CalcElementMeanConcentration");
    // The slot holds the old value and slot + 1 the new one. With time weight 0.75, a new mean of
    // 4 and an old mean of 2 the result is 3.5.
    const int slot = medium_detail::NodeSlot(process, name.c_str(),
                                             "CompProperties::CalcElementMeanConcentration");
    const double theta = Model().TimeWeight(process);
    return theta * ElementNodeMean(process, e, process, slot + 1) +
           (1.0 - theta) * ElementNodeMean(process, e, process, slot);
}

double CompProperties::CalcDiffusionCoefficient(long e, double, CQVProcess* process)
{
    const std::vector<double>& v = diffusion_model_values;
    switch (diffusion_model)
    {
        case -1:
        case 0:
            return 0.0;
        case 1:
            return diffusion_value_count >= 1 && !v.empty() ? v[0] : 0.0;
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 10:
        {
            if (diffusion_value_count < 2 || v.size() < 2)
                return 0.0;
            // The temperature is the element mean of the heat process's new values, read with the
            // node numbers of the transport mesh. Without a heat process it stays 0, and the guard
            // below returns before the division.
            const CQVProcess* heat = Model().ProcessOfType(ProcessType::HEAT_TRANSPORT);
            double temperature = 0.0;
            if (heat)
            {
                CheckElement(process, e, "CalcDiffusionCoefficient");
                const int slot = medium_detail::NodeSlot(
                    heat, "TEMPERATURE1", "CompProperties::CalcDiffusionCoefficient");
                temperature = ElementNodeMean(process, e, heat, slot + 1);
            }
            if (temperature <= 0.0)
            {
                LogLine("Something wrong in diffusion model 10! T = 0.");
                return 0.0;
            }
            // With v[0] = -1, v[1] = -900 and a temperature of 300 the exponent is -4 and the
            // result 1e-8.
            return std::pow(10.0, v[1] / temperature + v[0]) / 10000.0;
        }
        // A model without a case gives -1 and the run goes on, so a caller can tell it from a
        // coefficient of 0.
        default:
            LogLine("Unknown diffusion model!");
            return -1.0;
    }
}

double CompProperties::CalcElementDecayRate(long e, CQVProcess* process)
{
    // The default model -1 leaves here, before node values are touched.
    if (decay_model != 0 && decay_model != 1 && decay_model != 2)
        return 0.0;
    const double c = CalcElementMeanConcentration(e, process);
    const std::vector<double>& v = decay_model_values;
    if (decay_model == 0)
    {
        int valid = 0;
        return GetCurveValue(decay_curve, 0, std::fabs(c), valid);
    }
    const double k = v.size() > 0 ? v[0] : 0.0;
    const double p = v.size() > 1 ? v[1] : 0.0;
    if (decay_model == 2)
        return k / (p + c);
    // From here the rate is k |c|^(p - 1), and the tests take out its special cases. An exponent p
    // of 1 makes the power 1, so the rate is k at any concentration.
    if (std::fabs(p - 1.0) < kEpsilon)
        return k;
    // Has to come before the division by c below and before pow, which is infinite at 0 for p < 1.
    if (std::fabs(c) < kEpsilon)
        return k;
    if (p < kEpsilon)
        return k / c;
    // For k = 2, p = 3 and c = 4 this gives 2 * 16 = 32. The absolute value keeps pow defined for
    // fractional p when c is negative.
    return k * std::pow(std::fabs(c), p - 1.0);
}
