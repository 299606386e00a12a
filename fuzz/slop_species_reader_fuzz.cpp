// Fuzz target of the species database reader: the input is "slop98.dat",
// held in memory, searched with ReadSlopSpecies for a few names in every
// match mode and in several sections; the formulas of the entries found go
// through the formula parser.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/input_files.h"
#include "base/program_exit.h"
#include "chemistry/hkf_species.h"
#include "chemistry/mineral_formula.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    trx::PutMemoryFile(kSpeciesDatabaseFile, std::string(reinterpret_cast<const char*>(data), size));
    const char* names[] = {"CALCITE", "QUARTZ", "CO2,g", "NA+", "Na(+1)", "END", "min"};
    const int modes[] = {0, 1, 2, 3, -1, 7};
    const int sections[] = {-1, 0, 1, 2, 3, 4, 5, 6};
    std::vector<HKFSpecies> species;
    std::vector<int> match_modes;
    std::vector<int> section_of;
    std::size_t k = 0;
    for (const char* name : names)
        for (int mode : modes)
        {
            species.emplace_back().name = name;
            match_modes.push_back(mode);
            section_of.push_back(sections[k++ % std::size(sections)]);
        }
    try
    {
        ReadSlopSpecies(species, match_modes, section_of);
        for (const HKFSpecies& s : species)
        {
            ParseMineralFormula(s.formula);
            ParseMineralFormula(s.elements);
        }
        int type = -1;
        double charge = 0.0;
        HKFParams params{};
        LoadHKFSpeciesParams("NA+", type, charge, params);
    }
    catch (const trx::ProgramExit&)
    {
    }
    return 0;
}
