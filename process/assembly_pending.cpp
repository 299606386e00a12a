// Placeholders for the assembly members that the virtual operations of
// CQVProcess reach (a virtual member is always linked) and for the flux sums
// the output calls: each ends the run with a message until its own unit
// replaces it. The unit that defines one of them removes it from this file.

#include "base/fatal_error.h"
#include "process/process.h"

namespace
{
[[noreturn]] void NotAvailable(const char* member)
{
    trx::FatalError("Error: ", member, " is not available in this build\n");
}
}  // namespace

void CQVProcess::GlobalAssembly()
{
    NotAvailable("CQVProcess::GlobalAssembly");
}

void CQVProcess::IncorporateBoundaryConditions(int)
{
    NotAvailable("CQVProcess::IncorporateBoundaryConditions");
}

void CQVProcess::CalcPolylineElementFluxes(const GEOLIB::Polyline&, double*)
{
    NotAvailable("CQVProcess::CalcPolylineElementFluxes");
}

void CQVProcess::CalcPolylineMassFluxes(const GEOLIB::Polyline&, const std::string&, double*)
{
    NotAvailable("CQVProcess::CalcPolylineMassFluxes");
}

void CQVProcess::AssembleParabolicEquationRHSVector(MeshLib::CNode*)
{
    NotAvailable("CQVProcess::AssembleParabolicEquationRHSVector");
}

void CQVProcess::RestorePrimaryVariables()
{
    NotAvailable("CQVProcess::RestorePrimaryVariables");
}

void CQVProcess::Config()
{
    NotAvailable("CQVProcess::Config");
}

void CQVProcess::Create()
{
    NotAvailable("CQVProcess::Create");
}

void CQVProcess::SetElementDynamicFlag()
{
    NotAvailable("CQVProcess::SetElementDynamicFlag");
}

void CQVProcess::UpdateSecondaryVariables(bool)
{
    NotAvailable("CQVProcess::UpdateSecondaryVariables");
}

double CQVProcess::SolveNonLinear(int, bool)
{
    NotAvailable("CQVProcess::SolveNonLinear");
}

void CQVProcess::CalcGaussPointVelocities()
{
    NotAvailable("CQVProcess::CalcGaussPointVelocities");
}

void CQVProcess::CalcELEVelocities()
{
    NotAvailable("CQVProcess::CalcELEVelocities");
}

void CQVProcess::UpdateSaturationVariables(bool)
{
    NotAvailable("CQVProcess::UpdateSaturationVariables");
}

void CQVProcess::UpdateRichardsSaturations(int, bool)
{
    NotAvailable("CQVProcess::UpdateRichardsSaturations");
}

void CQVProcess::CopyCouplingNodeValues()
{
    NotAvailable("CQVProcess::CopyCouplingNodeValues");
}

void CQVProcess::CO2PhaseTransition(CQVProcess*, int)
{
    NotAvailable("CQVProcess::CO2PhaseTransition");
}

void CQVProcess::CalcDensityViscosityCO2H2ONaCl()
{
    NotAvailable("CQVProcess::CalcDensityViscosityCO2H2ONaCl");
}

void CQVProcess::CopyNodeValuesBetweenTimeLevels(bool)
{
    NotAvailable("CQVProcess::CopyNodeValuesBetweenTimeLevels");
}

void CQVProcess::CopyElementValuesBetweenTimeLevels(bool)
{
    NotAvailable("CQVProcess::CopyElementValuesBetweenTimeLevels");
}
