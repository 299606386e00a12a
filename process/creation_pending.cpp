// Placeholders for the members that process creation calls and whose units
// are not in this build yet: each ends the run with a message. The unit that
// defines one of them removes it from this file.

#include "base/fatal_error.h"
#include "process/process.h"

namespace
{
[[noreturn]] void NotAvailable(const char* member)
{
    trx::FatalError("Error: ", member, " is not available in this build\n");
}
}  // namespace

void CQVProcess::ApplyInitialConditions()
{
    NotAvailable("CQVProcess::ApplyInitialConditions");
}

void CQVProcess::ReadPrimaryValueFile()
{
    NotAvailable("CQVProcess::ReadPrimaryValueFile");
}

void CQVProcess::ReadEqsBCFile()
{
    NotAvailable("CQVProcess::ReadEqsBCFile");
}

void CQVProcess::WriteEqsBCFile() const
{
    NotAvailable("CQVProcess::WriteEqsBCFile");
}

void CQVProcess::ReadSTRHSFile()
{
    NotAvailable("CQVProcess::ReadSTRHSFile");
}

void CQVProcess::WriteSTRHSFile() const
{
    NotAvailable("CQVProcess::WriteSTRHSFile");
}

void CQVProcess::WriteBCSTNodeList() const
{
    NotAvailable("CQVProcess::WriteBCSTNodeList");
}

void CQVProcess::CreateBCGroupsDynamic()
{
    NotAvailable("CQVProcess::CreateBCGroupsDynamic");
}

void CQVProcess::CreateSTGroupsDynamic()
{
    NotAvailable("CQVProcess::CreateSTGroupsDynamic");
}

void CQVProcess::SetICDynamic()
{
    NotAvailable("CQVProcess::SetICDynamic");
}
