#include "chemistry/reaction_interface.h"

#include <cmath>

#include "base/fatal_error.h"
#include "base/run_warnings.h"
#include "chemistry/reaction_interface_model.h"
#include "control/time_discretization.h"
#include "materials/component_properties.h"
#include "materials/eos/brine_density.h"
#include "materials/eos/co2_solubility.h"
#include "materials/fluid_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_node.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"
#include "process/process_lookup.h"

std::vector<REACTINT*> reactint_registry;

namespace
{
using reaction_interface_model::FirstMesh;
using reaction_interface_model::FlowProcess;
using reaction_interface_model::Liquid;

// Pressures outside (0, 1000] bar are taken as this.
constexpr double kFallbackPressure = 1.0;
constexpr double kLargestPressure = 1000.0;
constexpr double kPascalToBar = 1e-5;
// Pressure head (m) to bar with the liquid density: rho g / 1e5.
constexpr double kGravity = 9.81;
// The names that make a component the water or the CO2 component besides
// the interface's own.
constexpr const char* kWaterNames[] = {"H2O", "H2O_liquid", "water_liquid"};
constexpr const char* kCO2Names[] = {"CO2_w", "CO2"};

// The slot of the current level of a node variable of `p`: its first slot
// while current_time_step is 0 (the initial values), the one after it from
// step 1 on. A missing variable ends the run.
int CurrentLevelSlot(const CQVProcess& p, const std::string& name, const char* where)
{
    const int slot = p.RequireNodeValueSlot(name, false, where);
    return current_time_step > 0 ? slot + 1 : slot;
}

double CurrentLevelValue(const CQVProcess& p, const std::string& name, long node, const char* where)
{
    return p.NodeValueAt(node, CurrentLevelSlot(p, name, where));
}

CQVProcess* RequireProcess(int number, const char* keyword, std::size_t line)
{
    if (number < 0 || static_cast<std::size_t>(number) >= process_registry.size())
        trx::FatalError("Error in REACTINT: line ", line + 1, " of ", keyword,
                        " names a process that the set-up has not found\n");
    return process_registry[static_cast<std::size_t>(number)];
}

// The first component, by number, whose name is `own` or one of `names`.
template <std::size_t N>
const CompProperties* FirstComponentNamed(const std::string& own, const char* const (&names)[N])
{
    for (const auto& [number, c] : component_registry)
    {
        if (c == nullptr)
            continue;
        if (c->name == own)
            return c;
        for (const char* name : names)
            if (c->name == name)
                return c;
    }
    return nullptr;
}
}  // namespace

RenameList REACTINT::InitRenaming()
{
    return {"$PCS_RENAME_INIT",      rename_init,            rename_init_targets,
            rename_init_target_pcs,  rename_init_operands,   rename_init_operand_pcs,
            rename_init_operators,   rename_init_exponents};
}

RenameList REACTINT::PreRenaming()
{
    return {"$PCS_RENAME_PRE",      rename_pre,            rename_pre_targets,
            rename_pre_target_pcs,  rename_pre_operands,   rename_pre_operand_pcs,
            rename_pre_operators,   rename_pre_exponents};
}

RenameList REACTINT::PostRenaming()
{
    return {"$PCS_RENAME_POST",      rename_post,            rename_post_targets,
            rename_post_target_pcs,  rename_post_operands,   rename_post_operand_pcs,
            rename_post_operators,   rename_post_exponents};
}

void REACTINT::ReactionPreProcessing()
{
    if (mol_per_volume)
        DetectWaterAndCO2Species();
    if (saturation_limit_given && water_saturation_limit > 0.0)
        UpdateDriedOutNodes();
    if (rename_pre)
        EvaluateRenaming(PreRenaming());
}

void REACTINT::ReactionPostProcessing(bool copy_only)
{
    if (copy_only)
    {
        CopyComponentTimeLevels(1);
        return;
    }
    if (porosity_update)
    {
        PorosityVolumetricReactionUpdate();
        PermeabilityUpdate();
    }
    if (write_mineral_moles)
        WriteMineralMolesTec();
    if (write_pcs_dumps)
        DumpAllProcessValues();
    if (rename_post)
        EvaluateRenaming(PostRenaming());
}

void REACTINT::CopyComponentTimeLevels(int direction)
{
    for (const auto& [number, c] : component_registry)
        if (c != nullptr)
            if (CQVProcess* p = c->getOwnerProcess())
                p->CopyNodeValuesBetweenTimeLevels(direction == 1);
}

void REACTINT::EvaluateRenaming(const RenameList& list)
{
    using namespace rename_code;
    const std::size_t lines = list.targets.size();
    std::vector<CQVProcess*> targets(lines);
    std::vector<std::vector<CQVProcess*>> operands(lines);
    for (std::size_t k = 0; k < lines; ++k)
    {
        targets[k] = RequireProcess(list.target_pcs.at(k), list.keyword, k);
        for (int number : list.operand_pcs.at(k))
            operands[k].push_back(RequireProcess(number, list.keyword, k));
    }
    std::vector<bool> warned(lines, false);
    auto warn = [&](std::size_t k, const char* what, long node)
    {
        if (warned[k])
            return;
        warned[k] = true;
        trx::Warning(" Warning in REACTINT: line ", k + 1, " of ", list.keyword, " (",
                     list.targets[k], "): ", what, " at node ", node,
                     "; the term is left out (further nodes are not reported)\n");
    };
    for (long i = 0; i < node_count; ++i)
    {
        std::size_t exponent = 0;
        for (std::size_t k = 0; k < lines; ++k)
        {
            double sum = 0.0;
            const std::vector<double>& codes = list.operators[k];
            for (std::size_t t = 0; t < codes.size() && t < operands[k].size(); ++t)
            {
                const double v = operands[k][t]->NodeValueAt(i, 1);
                const double code = codes[t];
                if (code == kTimes)
                    sum = v * sum;
                else if (code == kDivide)
                {
                    if (v == 0.0)
                        warn(k, "\"/\" by 0", i);
                    else
                        sum = sum / v;
                }
                else if (code == kExp)
                    sum += std::exp(v);
                else if (code == kLog || code == kLog10)
                {
                    if (v <= 0.0)
                        warn(k, "the logarithm of a value not above 0", i);
                    else
                        sum += code == kLog ? std::log(v) : std::log10(v);
                }
                else if (code == kDelta)
                    sum += v - operands[k][t]->NodeValueAt(i, 0);
                else if (code == kPow)
                {
                    const double e =
                        exponent < list.exponents.size() ? list.exponents[exponent] : 0.0;
                    ++exponent;
                    sum += std::pow(v, e);
                }
                else
                    sum += v * code;
            }
            targets[k]->SetNodeValueAt(i, 1, sum);
        }
    }
}

void REACTINT::DetectWaterAndCO2Species()
{
    constexpr const char* kWhere = "REACTINT::DetectWaterAndCO2Species";
    const long n = static_cast<long>(FirstMesh(kWhere).nodes.size());
    CFluidProperties& liquid = Liquid(kWhere);
    const CompProperties* water = FirstComponentNamed(water_species_name, kWaterNames);
    CQVProcess* water_process = water ? water->getOwnerProcess() : nullptr;
    water_concentration.resize(static_cast<std::size_t>(n));
    auto store = [&](long node, double value)
    {
        water_concentration[static_cast<std::size_t>(node)] = value;
        if (water_process)
            water_process->SetNodeValueAt(node, 1, value);
    };
    if (constant_water_concentration)
    {
        const double cw = liquid.Density() * kWaterMolesPerKg;
        for (long node = 0; node < n; ++node)
            store(node, cw);
        return;
    }
    // The concentration of a component at the node (its value slot in its
    // transport process); 0 for a component without one.
    auto concentration = [&](const CompProperties& c, long node)
    {
        const std::size_t k = static_cast<std::size_t>(c.number);
        const CQVProcess* p = c.getOwnerProcess();
        if (p == nullptr || k >= component_value_slots.size() || component_value_slots[k] < 0)
            return 0.0;
        return p->NodeValueAt(node, component_value_slots[k]);
    };
    const CompProperties* co2 = FirstComponentNamed(co2_species_name, kCO2Names);
    for (long node = 0; node < n; ++node)
    {
        const double T = GetTemperature(node);
        const double p = GetPressure(node);
        double ions[kBrineIonCount] = {};
        for (const auto& [number, c] : component_registry)
        {
            if (c == nullptr || number < 0 ||
                static_cast<std::size_t>(number) >= component_element_counts.size())
                continue;
            const double v = std::max(0.0, concentration(*c, node));
            const std::vector<int>& counts = component_element_counts[static_cast<std::size_t>(number)];
            for (int e = 0; e < kBrineIonCount && static_cast<std::size_t>(e) < counts.size(); ++e)
                ions[e] += counts[static_cast<std::size_t>(e)] * v;
        }
        const double co2_amount = co2 ? concentration(*co2, node) : 0.0;
        store(node, BrineWaterMoles(T, p, ions, co2_amount));
    }
}

void REACTINT::UpdateDriedOutNodes()
{
    if (current_time_step < 2)
        return;
    const std::size_t n = FirstMesh("REACTINT::UpdateDriedOutNodes").nodes.size();
    dried_out_nodes.resize(n, false);
    for (std::size_t node = 0; node < n; ++node)
        dried_out_nodes[node] = water_saturation_limit > GetSaturation(static_cast<long>(node));
}

void REACTINT::GetConversionFactors(long node, double& liquid, double& solid, bool to_molality)
{
    constexpr const char* kWhere = "REACTINT::GetConversionFactors";
    if (node < 0 || static_cast<std::size_t>(node) >= node_porosity.size())
        trx::FatalError("Error: ", kWhere, ": the reaction interface has no porosity of node ",
                        node, "\n");
    const double n = node_porosity[static_cast<std::size_t>(node)];
    const double S = GetSaturation(node);
    if (!to_molality)
    {
        liquid = S * n == 0.0 ? n : S * n;
        solid = 1.0 - n;
        return;
    }
    const double cw = WaterConcentrationAt(node);
    const double water = S * n * cw;
    liquid = cw > 0.0 ? kWaterMolesPerKg / cw : 1.0;
    solid = water > 0.0 ? (1.0 - n) * kWaterMolesPerKg / water : 1.0;
    if ((cw > 0.0 && water > 0.0) || warned_no_water_)
        return;
    warned_no_water_ = true;
    trx::Warning(" Warning in ", kWhere, ": node ", node,
                 " holds no water (saturation ", S, ", porosity ", n, ", water concentration ", cw,
                 "); the factors of such nodes are 1 (not reported again)\n");
}

double REACTINT::GetTemperature(long node) const
{
    if (constant_temperature)
        return temperature;
    const CQVProcess* heat = PCSFindByTypeName("HEAT_TRANSPORT");
    if (heat == nullptr)
        return temperature;
    return CurrentLevelValue(*heat, "TEMPERATURE1", node, "REACTINT::GetTemperature");
}

double REACTINT::GetPressure(long node)
{
    if (constant_pressure)
        return pressure;
    constexpr const char* kWhere = "REACTINT::GetPressure";
    const CQVProcess& flow = FlowProcess(kWhere);
    if (flow_code == 1 && flow.getType() == ProcessType::LIQUID_FLOW)
        flow_code = 0;
    double value = 0.0;
    double factor = 1.0;
    switch (flow_code)
    {
        case 0:
        case 12:
        case 22:
        case 1313:
            value = CurrentLevelValue(flow, "PRESSURE1", node, kWhere);
            factor = kPascalToBar;
            break;
        case 1:
        {
            CFluidProperties& liquid = Liquid(kWhere);
            if (flow.mesh == nullptr)
                trx::FatalError("Error: ", kWhere,
                                ": the pressure from the head needs the flow process's mesh\n");
            value = CurrentLevelValue(flow, "HEAD", node, kWhere) - flow.mesh->nodes[node]->z;
            factor = liquid.Density() * kGravity / 100000.0;
            break;
        }
        case 1212:
            value = CurrentLevelValue(flow, "PRESSURE1", node, kWhere) +
                    CurrentLevelValue(flow, "PRESSURE2", node, kWhere);
            factor = kPascalToBar;
            break;
        default:
            value = flow.NodeValueAt(node, 0);
            break;
    }
    const double p = value * factor;
    if (p <= 0.0 || p > kLargestPressure)
    {
        trx::Warning("Warning in REACTINT::GetPressure(): unreasonable P: ", p,
                     " bar; limiting to P = 1 bar\n");
        return kFallbackPressure;
    }
    return p;
}

double REACTINT::GetSaturation(long node) const
{
    switch (flow_code)
    {
        case 12:
        case 22:
        case 1212:
        case 1313:
            return CurrentLevelValue(FlowProcess("REACTINT::GetSaturation"), "SATURATION1",
                                     node, "REACTINT::GetSaturation");
        default:
            return 1.0;
    }
}

double REACTINT::GetCO2Solubility(long node)
{
    constexpr const char* kWhere = "REACTINT::GetCO2Solubility";
    const double T = GetTemperature(node);
    const double p = GetPressure(node);
    // Concentrations per volume of water become molalities by f; per weight
    // they are molalities already.
    double f = 1.0;
    if (mol_per_volume)
    {
        if (node < 0 || static_cast<std::size_t>(node) >= water_concentration.size() ||
            !(water_concentration[static_cast<std::size_t>(node)] > 0.0))
            trx::FatalError("Error: ", kWhere,
                            ": the reaction interface has no water concentration above 0 at node ",
                            node, "\n");
        f = kWaterMolesPerKg / water_concentration[static_cast<std::size_t>(node)];
    }
    double sodium = 0.0;
    for (const auto& [number, component] : component_registry)
        if (component != nullptr && component->name == sodium_species_name)
        {
            const CQVProcess* owner = component->getOwnerProcess();
            if (owner != nullptr)
                sodium = owner->NodeValueAt(
                    node, 1 + owner->RequireNodeValueSlot(component->name, false, kWhere));
            break;
        }
    return CO2SolubilityMolality(T, p, f * sodium) / f;
}

double REACTINT::WaterConcentrationAt(long node) const
{
    constexpr const char* kWhere = "REACTINT::WaterConcentrationAt";
    const bool held = node >= 0 && static_cast<std::size_t>(node) < water_concentration.size();
    if (held)
        return water_concentration[static_cast<std::size_t>(node)];
    if (!mol_per_volume)
        return Liquid(kWhere).Density() * kWaterMolesPerKg;
    trx::FatalError("Error: ", kWhere,
                    ": the reaction interface has no water concentration of node ", node, "\n");
}

bool REACTINT::IsDriedOut(long node) const
{
    return saturation_limit_given && node >= 0 &&
           static_cast<std::size_t>(node) < dried_out_nodes.size() && dried_out_nodes[node];
}

void REIDelete()
{
    for (REACTINT* rei : reactint_registry)
        delete rei;
    reactint_registry.clear();
}

double LiquidDensityLinear(double T)
{
    const double t = T < 0.0 ? 0.0 : T;
    return (1.0 - (t - 293.0) * 2.5e-4) * 998.203;
}
