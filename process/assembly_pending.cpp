// Placeholders for the assembly members that the virtual operations of
// CQVProcess reach (a virtual member is always linked): each ends the run
// with a message until its own unit replaces it. The unit that defines one
// of them removes it from this file.

#include "base/not_built.h"
#include "process/process.h"

namespace
{
[[noreturn]] void NotAvailable(const char* member)
{
    trx::NotBuiltYet(member);
}
}  // namespace

void CQVProcess::CalcDensityViscosityCO2H2ONaCl()
{
    NotAvailable("CQVProcess::CalcDensityViscosityCO2H2ONaCl");
}
