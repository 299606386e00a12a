#include "chemistry/reaction_interface.h"

#include "base/not_built.h"

std::vector<REACTINT*> reactint_registry;

namespace
{
[[noreturn]] void ReactionInterfaceNotBuilt(const std::string& where)
{
    trx::NotBuiltYet("the reaction interface (" + where + ")");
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
