// REACTINT::Initialize: the set-up of the reaction interface once the mesh,
// the processes, the media, the fluids, the components and the kinetic
// settings exist.

#include <cmath>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>

#include "base/fatal_error.h"
#include "base/input_files.h"
#include "base/keyword_values.h"
#include "base/run_warnings.h"
#include "chemistry/mineral_formula.h"
#include "chemistry/reaction_interface.h"
#include "chemistry/reaction_interface_model.h"
#include "control/time_discretization.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_node.h"
#include "mesh/mesh_registry.h"
#include "output/output.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
using reaction_interface_model::FirstMesh;
using reaction_interface_model::FlowProcess;
using reaction_interface_model::kReactionPorosityModel;
using reaction_interface_model::MediumOf;

// Porosity of a node that no element touches, where GetPhaseVolumeAtNode has nothing to average.
constexpr double kNoElementPorosity = 0.99;

// The first primary variable's name of a process, empty without one.
std::string FirstVariable(const CQVProcess& p)
{
    return p.primary_variable_count > 0 ? p.primary_variable_names[0] : std::string();
}

// The number of the last process whose first primary variable is `name`,
// each match echoed; the run ends when none is.
int ResolveName(const std::string& name, const char* label, const char* which)
{
    int index = -1;
    for (std::size_t p = 0; p < process_registry.size(); ++p)
        if (FirstVariable(*process_registry[p]) == name)
        {
            index = static_cast<int>(p);
            std::cout << " " << name;
        }
    // Index -1 can only mean that no process matched, since positions in process_registry start at
    // 0.
    if (index < 0)
        trx::FatalError(" ", label, " ", which, " is not a pcs name \n");
    return index;
}

// Resolves the process numbers of the pairs' names.
void ResolvePairs(std::vector<VLEPair>& pairs, const char* label)
{
    std::cout << " " << label << " \n";
    for (VLEPair& pair : pairs)
    {
        pair.aq_index = ResolveName(pair.aq_name, label, "aq_name");
        pair.vp_index = ResolveName(pair.vp_name, label, "vp_name");
        std::cout << "\n";
    }
}

// Resolves the process numbers of a renaming list and echoes its lines.
void ResolveRenaming(const RenameList& list)
{
    // Adding 1 to the keyword pointer leaves out its first character in the echo.
    std::cout << "\n " << (list.keyword + 1) << " \n";
    // The list is const, yet its number vectors are written here, so they refer to storage outside
    // the list. All numbers restart at -1 so that the check further down can tell an unresolved
    // name from process 0.
    for (int& number : list.target_pcs)
        number = -1;
    for (std::vector<int>& numbers : list.operand_pcs)
        for (int& number : numbers)
            number = -1;
    // One pass over the processes fills targets and operands together. There is no break, so of
    // two processes with the same first variable the later one wins, as in ResolveName.
    for (std::size_t p = 0; p < process_registry.size(); ++p)
    {
        const std::string name = FirstVariable(*process_registry[p]);
        for (std::size_t k = 0; k < list.targets.size(); ++k)
        {
            if (list.targets[k] == name)
                list.target_pcs[k] = static_cast<int>(p);
            for (std::size_t t = 0; t < list.operands[k].size(); ++t)
                if (list.operands[k][t] == name)
                    list.operand_pcs[k][t] = static_cast<int>(p);
        }
    }
    for (std::size_t k = 0; k < list.targets.size(); ++k)
    {
        bool resolved = list.target_pcs[k] >= 0;
        for (int number : list.operand_pcs[k])
            resolved = resolved && number >= 0;
        if (!resolved)
            trx::FatalError(" Warning!!!, line ", k + 1, " can not be found in PCS list ! \n");
        std::cout << " " << std::setw(12) << list.targets[k] << " <--- ";
        for (std::size_t t = 0; t < list.operands[k].size(); ++t)
            std::cout << "    " << list.operators[k][t] << "  " << list.operands[k][t];
        std::cout << "\n";
    }
    std::cout.flush();
}
}  // namespace

// Runs once, in a fixed order: element start values come first, then the node porosities, which a
// restart file may replace, then the water concentration and the lookup tables, and last the
// renaming, which needs resolved process numbers. The two node porosity vectors are appended to,
// so they must be empty on entry for an index to equal its node number.
void REACTINT::Initialize()
{
    // Written before anything below touches the process values, so this output shows them as they
    // stood before the initial renaming.
    if (initial_condition_output)
        OUTData(0.0, current_time_step, true);
    const CFEMesh& mesh = FirstMesh("REACTINT::Initialize");
    const long n = static_cast<long>(mesh.nodes.size());
    if (const CQVProcess* flow = PCSGetFlowProcess())
        flow_code = flow->type_code;
    CopyComponentTimeLevels(0);
    SettingInitialPorosityAndPermToElementValue();
    for (long node = 0; node < n; ++node)
    {
        const double p = GetPhaseVolumeAtNode(node, 0.0, 0);
        node_porosity.push_back(p);
        node_initial_porosity.push_back(p);
    }
    // The restart replaces node_porosity only; node_initial_porosity keeps the averages taken from
    // the media.
    if (porosity_restart)
        ReadRestartNodePoro(n);

    // The density is evaluated once, with the pressure and temperature of node 0, and the
    // resulting concentration is given to all n nodes.
    if (mol_per_volume)
    {
        CFluidProperties* liquid = &reaction_interface_model::Liquid("REACTINT::Initialize");
        // Pressure (Pa), temperature and concentration as the density model
        // reads them.
        double variables[3] = {0.0, 0.0, 0.0};
        const int model = liquid->density_model;
        // Only the inputs that the density model reads are filled, and the others stay 0. The
        // factor 1e5 turns bar into Pa.
        if (model == 2 || model == 6 || model == 8)
            variables[0] = GetPressure(0) * 1e5;
        if (model == 4 || model == 5 || model == 6 || model == 8)
            variables[1] = GetTemperature(0);
        // A model number above 8 only gets this message; the density is still evaluated, with all
        // three inputs at 0.
        if (model > 8)
            std::cout << "Density in ReactInt: no valid model\n";
        const double rho = liquid->Density(variables);
        water_concentration.assign(static_cast<std::size_t>(n), rho * kWaterMolesPerKg);
    }

    // Entries are appended in registry order, while PorosityVolumetricReactionUpdate indexes them
    // by component number. The two agree only as long as the numbers run from 0 without gaps.
    component_value_slots.clear();
    for (const auto& [number, c] : component_registry)
    {
        const CQVProcess* p = c ? c->getOwnerProcess() : nullptr;
        // The entry is the slot of the new time level, one past the slot found for the old level.
        // For a component without a process it is -1.
        component_value_slots.push_back(p ? p->FindNodeValueSlot(c->name, false) + 1 : -1);
    }

    if (mol_per_volume && !constant_water_concentration)
    {
        component_element_counts.clear();
        for (const auto& [number, c] : component_registry)
        {
            // Each component gets a row, so rows stay in step with the registry. The row stays all
            // zero unless the component is in transport phase 0 and its name is listed in
            // water_relevant_species.
            std::vector<int> counts(kFormulaElements.size(), 0);
            // A component without a formula has its name parsed as one, so such a name must itself
            // read as a chemical formula.
            const std::string& formula = c->formula.empty() ? c->name : c->formula;
            for (const std::string& name : water_relevant_species)
                if (name == c->name && c->transport_phase == 0)
                {
                    counts = ParseMineralFormula(formula);
                    break;
                }
            std::cout << formula << ": \n";
            for (std::size_t e = 0; e < counts.size(); ++e)
                std::cout << " " << e;
            std::cout << "\n";
            for (int count : counts)
                std::cout << " " << count;
            std::cout << "\n";
            component_element_counts.push_back(std::move(counts));
        }
        // Called after the loop, when the element counts of all components are in place.
        DetectWaterAndCO2Species();
    }

    if (saturation_limit_given && water_saturation_limit > 0.0)
        dried_out_nodes.assign(static_cast<std::size_t>(n), false);
    if (vle)
        ResolvePairs(vle_pairs, "VLE");
    if (p_vle)
        ResolvePairs(p_vle_pairs, "VLE_P");
    // The three lists are temporaries copied into the loop, but the process numbers are written
    // through to the storage they refer to and so outlast it.
    for (const RenameList& list : {InitRenaming(), PreRenaming(), PostRenaming()})
        if (list.given)
            ResolveRenaming(list);

    // The last mass transport process that has a mesh sets the count; without one, node_count
    // keeps its value.
    for (const CQVProcess* p : process_registry)
        if (p->getType() == ProcessType::MASS_TRANSPORT && p->mesh != nullptr)
            node_count = static_cast<int>(p->mesh->GetNodeCount(false));
    // Has to follow the resolution above, which fills in the process numbers of this list.
    if (rename_init)
        EvaluateRenaming(InitRenaming());
    std::cout.flush();
}

// Decides whether porosity follows the reactions at all, then warns about missing inputs and, at
// step 0, writes the start porosity and permeability of the media concerned. Without a medium of
// the reaction porosity model it only clears porosity_update.
void REACTINT::SettingInitialPorosityAndPermToElementValue()
{
    constexpr const char* kWhere = "REACTINT::SettingInitialPorosityAndPermToElementValue";
    const CFEMesh& mesh = FirstMesh(kWhere);
    porosity_update = false;
    for (const MeshLib::CElem* element : mesh.elements)
        if (MediumOf(*element, kWhere).porosity_model == kReactionPorosityModel)
        {
            porosity_update = true;
            break;
        }
    if (!porosity_update)
        return;
    std::cout << "SettingInitialPorosityAndPermToElementValue.\n";

    // Solids with a positive molar weight and with a positive density are counted separately. One
    // of each is enough to silence the warnings, even if other solids lack the value.
    int with_weight = 0;
    int with_density = 0;
    for (const auto& [number, c] : component_registry)
        if (c->transport_phase == 1)
        {
            with_weight += c->molar_weight > 0.0 ? 1 : 0;
            with_density += c->mineral_density > 0.0 ? 1 : 0;
        }
    if (component_registry.empty() || with_weight == 0)
        trx::Warning(" Warning in REACINT: molar_weight has not been defined for ANY solid phase "
                     "species.\n  No porosity update possible.\n");
    if (with_density == 0)
        trx::Warning(" Warning in REACINT: mineral_density has not been defined for ANY solid "
                     "phase species.\n  No porosity update possible. \n");

    CQVProcess& flow = FlowProcess(kWhere);
    constexpr const char* kNames[] = {"POROSITY", "PERMEABILITY", "PERMEABILITY_YY",
                                      "PERMEABILITY_ZZ"};
    // The index into slots matches kNames and the second argument of write below. A slot that is
    // not found only causes a warning, and write then passes over that quantity.
    int slots[4];
    for (int i = 0; i < 4; ++i)
    {
        slots[i] = flow.FindElementValueSlot(kNames[i], false);
        if (slots[i] < 0)
            trx::Warning(" Warning in REACINT: No ", kNames[i], " ele index found with PCS ",
                         static_cast<int>(flow.getType()), ".\n");
    }
    // The checks above run at any step, but values are written only at step 0, so a set-up at a
    // later step keeps the element values it finds.
    if (current_time_step != 0)
        return;
    // Stores a value at both time levels, the old one at the slot and the new one right after it,
    // so that the first step starts without a change. With slot 4, a porosity of 0.3 goes into
    // slots 4 and 5.
    auto write = [&](long e, int which, double value)
    {
        if (slots[which] < 0)
            return;
        flow.SetElementValueAt(e, slots[which], value);
        flow.SetElementValueAt(e, slots[which] + 1, value);
    };
    for (std::size_t e = 0; e < mesh.elements.size(); ++e)
    {
        const CMediumProperties& m = MediumOf(*mesh.elements[e], kWhere);
        if (m.porosity_model != kReactionPorosityModel)
            continue;
        const long element = static_cast<long>(e);
        // The first porosity model value is the start porosity; PermeabilityUpdate takes the same
        // value as its reference.
        write(element, 0, m.porosity_model_values[0]);
        // Tensor type 0 has one value and fills PERMEABILITY alone. Type 1 has one value per axis,
        // two in 2D and three in 3D. With other types or dimensions no permeability is written.
        if (m.permeability_tensor_type == 0)
            write(element, 1, m.permeability_tensor[0]);
        else if (m.permeability_tensor_type == 1 &&
                 (m.geo_dimension == 2 || m.geo_dimension == 3))
        {
            write(element, 1, m.permeability_tensor[0]);
            write(element, 2, m.permeability_tensor[1]);
            if (m.geo_dimension == 3)
                write(element, 3, m.permeability_tensor[2]);
        }
    }
}

// Replaces the node porosities by n values from the restart file, one per line in node order, and
// then derives the element porosities from them. The dump written by
// PorosityVolumetricReactionUpdate has this layout.
void REACTINT::ReadRestartNodePoro(long n)
{
    const std::unique_ptr<std::istream> in = trx::OpenInputFile(porosity_restart_file);
    if (!in)
        trx::FatalError(" Input file not found in ReadRestartNodePoro\n");
    // A negative n is raised to 0 before the cast, which would otherwise turn it into a huge size.
    node_porosity.resize(static_cast<std::size_t>(std::max(n, 0L)));
    std::string line;
    long line_number = 0;
    for (long i = 0; i < n; ++i)
    {
        // The first word of the next line that has one (blank lines are
        // passed by, as a number read from the stream would pass them).
        std::string word;
        while (word.empty())
        {
            if (!std::getline(*in, line))
                trx::FatalError("Error in ReadRestartNodePoro: the porosity restart file \"",
                                porosity_restart_file, "\" ends after ", i, " of the ", n,
                                " node porosities\n");
            ++line_number;
            // Only the first word of a line is taken; whatever follows it is ignored.
            std::istringstream(line) >> word;
        }
        double value = 0.0;
        if (!trx::ParseNumber(word, value))
            trx::FatalError("Error in ReadRestartNodePoro: line ", line_number,
                            " of the porosity restart file \"", porosity_restart_file,
                            "\" starts with \"", word, "\", which is no porosity\n");
        node_porosity[static_cast<std::size_t>(i)] = value;
    }
    reaction_interface_model::SetElementPorosities(node_porosity, "ReadRestartNodePoro");
}

// Averages the porosities of the connected elements, weighted by the inverse distance from the
// node to each element's centre. Porosities 0.2 and 0.4 at distances 1 and 3 give (0.2 + 0.1333) /
// (1 + 0.3333) = 0.25, nearer to the closer element.
double REACTINT::GetPhaseVolumeAtNode(long node, double theta, int)
{
    const CFEMesh& mesh = FirstMesh("REACTINT::GetPhaseVolumeAtNode");
    const MeshLib::CNode& n = *mesh.nodes.at(static_cast<std::size_t>(node));
    double sum = 0.0;
    double weights = 0.0;
    for (int e : n.GetConnectedElements())
    {
        const MeshLib::CElem& element = *mesh.elements.at(static_cast<std::size_t>(e));
        const double* c = element.gravity_centre;
        const double d = std::sqrt((n.x - c[0]) * (n.x - c[0]) + (n.y - c[1]) * (n.y - c[1]) +
                                   (n.z - c[2]) * (n.z - c[2]));
        const double p = MediumOf(element, "REACTINT::GetPhaseVolumeAtNode").Porosity(e, theta);
        // A node at an element's centre sees that element alone.
        if (d == 0.0)
            return p;
        sum += p / d;
        weights += 1.0 / d;
    }
    // The weights are 0 only when the node has no connected element, and the division must then be
    // avoided.
    return weights > 0.0 ? sum / weights : kNoElementPorosity;
}
