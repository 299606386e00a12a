// The kinetic registries, and the configuration and kinetic step, which are
// not built yet.

#include "kinetics/kinetic_reactions.h"

#include "base/fatal_error.h"
#include "base/not_built.h"
#include "mesh/mesh_registry.h"

std::vector<CKinReact*> kinreact_registry;
std::vector<CKinReactData*> kinreactdata_registry;
std::vector<CKinBlob*> kinblob_registry;
std::vector<MicrobeData*> microbe_registry;

namespace
{
[[noreturn]] void KineticsNotBuilt(const std::string& where)
{
    trx::NotBuiltYet("kinetic reactions (" + where + ")");
}
}  // namespace

void KRConfig(const GEOLIB::GEOObjects&, const std::string&)
{
    if (mesh_registry.empty())
        trx::FatalError("No mesh in KRConfig\n");
    if (kinreactdata_registry.empty())
        return;
    KineticsNotBuilt("KRConfig");
}

void ConfigBlobInterfacialAreas(const GEOLIB::GEOObjects&, const std::string&)
{
    KineticsNotBuilt("ConfigBlobInterfacialAreas");
}

void CheckBlobClasses()
{
    KineticsNotBuilt("CheckBlobClasses");
}

void SetInitialNAPLDensity()
{
    KineticsNotBuilt("SetInitialNAPLDensity");
}

void MicrobeDataConfig()
{
    KineticsNotBuilt("MicrobeDataConfig");
}

void CalcPhaseTransitionAfterReactions()
{
    KineticsNotBuilt("CalcPhaseTransitionAfterReactions");
}

bool AnyNAPLDissolutionReactions()
{
    return !kinreactdata_registry.empty() &&
           kinreactdata_registry.front()->napl_dissolution_count > 0;
}

bool AnyMineralKineticReactions()
{
    return !kinreactdata_registry.empty() &&
           kinreactdata_registry.front()->mineral_kinetics_count > 0;
}

void CKinReactData::ExecuteKineticReactions()
{
    KineticsNotBuilt("CKinReactData::ExecuteKineticReactions");
}

void CKinReactData::CopyConcentrations()
{
    KineticsNotBuilt("CKinReactData::CopyConcentrations");
}

void CKinReactData::WriteReactiveSurfaceAreas()
{
    KineticsNotBuilt("CKinReactData::WriteReactiveSurfaceAreas");
}
