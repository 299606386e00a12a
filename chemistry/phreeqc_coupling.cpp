#include "chemistry/phreeqc_coupling.h"

#include "base/not_built.h"

std::vector<CPhreeqcCoupling*> phreeqc_registry;
std::string pqc_file_name;

namespace
{
[[noreturn]] void PhreeqcNotBuilt(const std::string& where)
{
    trx::NotBuiltYet("the PHREEQC coupling (" + where + ")");
}
}  // namespace

void PQCRead(const std::string& base_name)
{
    trx::NotBuiltIfModelFileExists(base_name + ".pqc", "the PHREEQC coupling");
}

CPhreeqcCoupling* GetPhreeqcCoupling()
{
    return phreeqc_registry.empty() ? nullptr : phreeqc_registry.front();
}

void CPhreeqcCoupling::InitComponentArrays()
{
    PhreeqcNotBuilt("CPhreeqcCoupling::InitComponentArrays");
}

void CPhreeqcCoupling::GetTransportResults()
{
    PhreeqcNotBuilt("CPhreeqcCoupling::GetTransportResults");
}

void CPhreeqcCoupling::ExecuteReactionsPHREEQCNew()
{
    PhreeqcNotBuilt("CPhreeqcCoupling::ExecuteReactionsPHREEQCNew");
}
