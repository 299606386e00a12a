#include "chemistry/reaction_interface.h"

#include <algorithm>
#include <cmath>

#include "base/fatal_error.h"
#include "base/not_built.h"
#include "base/run_warnings.h"
#include "control/time_discretization.h"
#include "materials/component_properties.h"
#include "materials/eos/co2_solubility.h"
#include "materials/fluid_properties.h"
#include "mesh/fem_mesh.h"
#include "process/process.h"
#include "process/process_lookup.h"

std::vector<REACTINT*> reactint_registry;

namespace
{
[[noreturn]] void ReactionInterfaceNotBuilt(const std::string& where)
{
    trx::NotBuiltYet("the reaction interface (" + where + ")");
}

// Moles of pure water per kilogram.
constexpr double kWaterMolesPerKilogram = 55.50843506;

// The current level of the process's node variable `name` at the node: the
// variable's first slot before the first step, the slot after it (the new
// level) from then on. A process without the variable ends the run.
double CurrentLevel(const CQVProcess& process, const std::string& name, long node,
                    const char* where)
{
    const int slot =
        process.RequireNodeValueSlot(name, false, where) + (current_time_step > 0 ? 1 : 0);
    return process.NodeValueAt(node, slot);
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

double REACTINT::GetPressure(long node)
{
    constexpr const char* kWhere = "REACTINT::GetPressure";
    const CQVProcess* flow = PCSGetFlowProcess();
    if (constant_pressure || !flow)
        return pressure;
    if (flow_code == 1 && flow->getType() == ProcessType::LIQUID_FLOW)
        flow_code = 0;
    double value = 0.0;
    double factor = 1e-5;
    switch (flow_code)
    {
        case 0:
        case 12:
        case 22:
        case 1313:
            value = CurrentLevel(*flow, "PRESSURE1", node, kWhere);
            break;
        case 1:
        {
            CFluidProperties* liquid = MFPGet("LIQUID");
            if (!liquid)
                trx::FatalError("Error: ", kWhere,
                                ": no fluid LIQUID for the pressure of a head\n");
            value = CurrentLevel(*flow, "HEAD", node, kWhere) -
                    flow->mesh->nodes[static_cast<std::size_t>(node)]->z;
            factor = liquid->Density() * 9.81 / 100000.0;
            break;
        }
        case 1212:
            value = CurrentLevel(*flow, "PRESSURE1", node, kWhere) +
                    CurrentLevel(*flow, "PRESSURE2", node, kWhere);
            break;
        default:
            value = flow->NodeValueAt(node, 0);
            factor = 1.0;
    }
    const double P = value * factor;
    if (P <= 0.0 || P > 1000.0)
    {
        trx::Warning("Warning in REACTINT::GetPressure(): unreasonable P: ", P,
                     " bar; limiting to P = 1 bar\n");
        return 1.0;
    }
    return P;
}

double REACTINT::GetTemperature(long node) const
{
    if (constant_temperature)
        return temperature;
    const CQVProcess* heat = PCSFindByTypeName("HEAT_TRANSPORT");
    if (!heat)
        return temperature;
    return CurrentLevel(*heat, "TEMPERATURE1", node, "REACTINT::GetTemperature");
}

double REACTINT::GetSaturation(long node) const
{
    if (flow_code != 12 && flow_code != 22 && flow_code != 1212 && flow_code != 1313)
        return 1.0;
    const CQVProcess* flow = PCSGetFlowProcess();
    if (!flow)
        return 1.0;
    return CurrentLevel(*flow, "SATURATION1", node, "REACTINT::GetSaturation");
}

double REACTINT::GetCO2Solubility(long node)
{
    const double T = GetTemperature(node);
    const double p = GetPressure(node);
    const double f = kWaterMolesPerKilogram / water_concentration[static_cast<std::size_t>(node)];
    double sodium = 0.0;
    for (const auto& [number, component] : component_registry)
    {
        if (component->name != sodium_species_name)
            continue;
        const CQVProcess* owner = component->getOwnerProcess();
        if (owner && static_cast<std::size_t>(number) < component_value_slots.size())
            sodium =
                owner->NodeValueAt(node, component_value_slots[static_cast<std::size_t>(number)]);
        break;
    }
    return CO2SolubilityMolality(T, p, f * sodium) / f;
}

double LiquidDensityLinear(double T)
{
    T = std::max(T, 0.0);
    return (1.0 - (T - 293.0) * 2.5e-4) * 998.203;
}
