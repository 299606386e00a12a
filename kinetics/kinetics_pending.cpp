// The parts of the kinetics that are not built yet: mineral kinetics, the
// NAPL phase after reactions and NAPL dissolution, reaction deactivation
// and the concentration copies. Each ends the run naming itself when a
// model asks for it; the units that build them replace these.

#include "base/not_built.h"
#include "kinetics/kinetic_reactions.h"

namespace
{
[[noreturn]] void KineticsNotBuilt(const std::string& where)
{
    trx::NotBuiltYet("kinetic reactions (" + where + ")");
}
}  // namespace

double MechanismTerm::Evaluate(const double*, long) const
{
    KineticsNotBuilt("MechanismTerm::Evaluate");
}

double CKinReact::GetSaturationState(const double*, long) const
{
    KineticsNotBuilt("CKinReact::GetSaturationState");
}

double CKinReact::MineralKineticsRate(const double*, long, double, double)
{
    KineticsNotBuilt("CKinReact::MineralKineticsRate");
}

void CKinReact::NAPLDissolutionPreprocessing()
{
    KineticsNotBuilt("CKinReact::NAPLDissolutionPreprocessing");
}

void CKinReactData::PreprocessMinkin()
{
    KineticsNotBuilt("CKinReactData::PreprocessMinkin");
}

void CKinReactData::PrepareNaplMassTransfer(long, const double*)
{
    KineticsNotBuilt("the NAPL mass transfer of the blob classes");
}

void CKinReactData::UpdateBlobInterfacialAreas(long, const double*)
{
    KineticsNotBuilt("the interfacial areas of the blob classes");
}

void CKinReactData::CopyConcentrations()
{
    KineticsNotBuilt("CKinReactData::CopyConcentrations");
}

void CKinReactData::WriteReactiveSurfaceAreas()
{
    KineticsNotBuilt("CKinReactData::WriteReactiveSurfaceAreas");
}

void CalcPhaseTransitionAfterReactions()
{
    KineticsNotBuilt("CalcPhaseTransitionAfterReactions");
}
