// The part of the kinetics that is not built yet: reaction deactivation.
// Each function ends the run naming itself when a model asks for it; the
// unit that builds them replaces these.

#include "base/not_built.h"
#include "kinetics/kinetic_reactions.h"

namespace
{
[[noreturn]] void KineticsNotBuilt(const std::string& where)
{
    trx::NotBuiltYet("kinetic reactions (" + where + ")");
}
}  // namespace

void CKinReactData::ReactionDeactivation(long)
{
    KineticsNotBuilt("CKinReactData::ReactionDeactivation");
}

void CKinReactData::ResetDeactivatedNodes(long)
{
    KineticsNotBuilt("CKinReactData::ResetDeactivatedNodes");
}

void CKinReactData::WriteDeactivatedNodesTec()
{
    KineticsNotBuilt("CKinReactData::WriteDeactivatedNodesTec");
}
