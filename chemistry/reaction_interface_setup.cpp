// The set-up of the reaction interface, its porosity and permeability
// update, its dump files and the heat-pump mapping: not built yet.

#include <string>

#include "base/not_built.h"
#include "chemistry/reaction_interface.h"

namespace
{
[[noreturn]] void NotBuilt(const char* where)
{
    trx::NotBuiltYet(std::string("the reaction interface set-up (") + where + ")");
}
}  // namespace

void REACTINT::Initialize()
{
    NotBuilt("REACTINT::Initialize");
}

void REACTINT::PorosityVolumetricReactionUpdate()
{
    NotBuilt("REACTINT::PorosityVolumetricReactionUpdate");
}

void REACTINT::PermeabilityUpdate()
{
    NotBuilt("REACTINT::PermeabilityUpdate");
}

void REACTINT::WriteMineralMolesTec()
{
    NotBuilt("REACTINT::WriteMineralMolesTec");
}

void REACTINT::DumpAllProcessValues()
{
    NotBuilt("REACTINT::DumpAllProcessValues");
}

void REACTINT::MapHeatpump2DHTo2DV(bool)
{
    NotBuilt("REACTINT::MapHeatpump2DHTo2DV");
}
