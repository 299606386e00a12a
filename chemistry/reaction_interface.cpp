#include "chemistry/reaction_interface.h"

#include "base/fatal_error.h"
#include "base/not_built.h"
#include "base/run_warnings.h"
#include "control/time_discretization.h"
#include "materials/component_properties.h"
#include "materials/eos/co2_solubility.h"
#include "materials/fluid_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_node.h"
#include "process/process.h"
#include "process/process_lookup.h"

std::vector<REACTINT*> reactint_registry;

namespace
{
// Pressures outside (0, 1000] bar are taken as this.
constexpr double kFallbackPressure = 1.0;
constexpr double kLargestPressure = 1000.0;
constexpr double kPascalToBar = 1e-5;
// Pressure head (m) to bar with the liquid density: rho g / 1e5.
constexpr double kGravity = 9.81;
constexpr double kWaterMolesPerKilogram = 55.50843506;

[[noreturn]] void ReactionInterfaceNotBuilt(const std::string& where)
{
    trx::NotBuiltYet("the reaction interface (" + where + ")");
}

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
}  // namespace

bool REIRead(const std::string& base_name)
{
    trx::NotBuiltIfModelFileExists(base_name + ".rei", "the reaction interface");
    return false;
}

void REACTINT::Initialize()
{
    ReactionInterfaceNotBuilt("REACTINT::Initialize");
}

void REACTINT::ReactionPreProcessing()
{
    ReactionInterfaceNotBuilt("REACTINT::ReactionPreProcessing");
}

void REACTINT::ReactionPostProcessing(int)
{
    ReactionInterfaceNotBuilt("REACTINT::ReactionPostProcessing");
}

void REACTINT::MapHeatpump2DHTo2DV(int)
{
    ReactionInterfaceNotBuilt("REACTINT::MapHeatpump2DHTo2DV");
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
    const CQVProcess* flow = PCSGetFlowProcess();
    if (flow == nullptr)
        trx::FatalError("Error: ", kWhere,
                        ": the pressure of the reaction interface ($PRESSURE VARIABLE) needs a "
                        "flow process\n");
    if (flow_code == 1 && flow->getType() == ProcessType::LIQUID_FLOW)
        flow_code = 0;
    double value = 0.0;
    double factor = 1.0;
    switch (flow_code)
    {
        case 0:
        case 12:
        case 22:
        case 1313:
            value = CurrentLevelValue(*flow, "PRESSURE1", node, kWhere);
            factor = kPascalToBar;
            break;
        case 1:
        {
            CFluidProperties* liquid = MFPGet("LIQUID");
            if (liquid == nullptr || flow->mesh == nullptr)
                trx::FatalError("Error: ", kWhere,
                                ": the pressure from the head of the flow process needs a LIQUID "
                                "fluid and the flow process's mesh\n");
            value = CurrentLevelValue(*flow, "HEAD", node, kWhere) - flow->mesh->nodes[node]->z;
            factor = liquid->Density() * kGravity / 100000.0;
            break;
        }
        case 1212:
            value = CurrentLevelValue(*flow, "PRESSURE1", node, kWhere) +
                    CurrentLevelValue(*flow, "PRESSURE2", node, kWhere);
            factor = kPascalToBar;
            break;
        default:
            value = flow->NodeValueAt(node, 0);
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
        f = kWaterMolesPerKilogram / water_concentration[static_cast<std::size_t>(node)];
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

bool REACTINT::IsDriedOut(long node) const
{
    return saturation_limit_given && node >= 0 &&
           static_cast<std::size_t>(node) < dried_out_nodes.size() && dried_out_nodes[node];
}

double LiquidDensityLinear(double T)
{
    const double t = T < 0.0 ? 0.0 : T;
    return (1.0 - (t - 293.0) * 2.5e-4) * 998.203;
}
