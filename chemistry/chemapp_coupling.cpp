/*
 * Holds the place of the ChemApp coupling: model input goes on while no ".cap" file exists, and
 * both REACT_CAP methods end in a function that never returns, so no caller continues with
 * unreacted values.
 */
#include "chemistry/chemapp_coupling.h"

#include "base/not_built.h"

std::vector<REACT_CAP*> react_cap_registry;

namespace
{
[[noreturn]] void ChemAppNotBuilt(const std::string& where)
{
    trx::NotBuiltYet("the ChemApp coupling (" + where + ")");
}
}  // namespace

bool ChemApp_Read(const std::string& base_name, const GEOLIB::GEOObjects&, const std::string&)
{
    trx::NotBuiltIfModelFileExists(base_name + ".cap", "the ChemApp coupling");
    return true;
}

void REACT_CAP::ExecuteReactionsChemApp(int, int)
{
    ChemAppNotBuilt("REACT_CAP::ExecuteReactionsChemApp");
}

void REACT_CAP::ConvertIC2BC(const GEOLIB::GEOObjects&, const std::string&)
{
    ChemAppNotBuilt("REACT_CAP::ConvertIC2BC");
}
