// CPhreeqcCoupling::ReadInputPhreeqc: the species list and the settings of
// the reaction template (format in chemistry/phreeqc_coupling.h and
// chemistry/phreeqc_template.h).

#include <algorithm>
#include <iostream>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "chemistry/phreeqc_coupling.h"
#include "chemistry/phreeqc_template.h"
#include "materials/component_properties.h"
#include "process/process.h"
#include "process/process_lookup.h"

using phreeqc_template::Holds;
using phreeqc_template::kBlockEnd;
using phreeqc_template::kSpeciesMark;

namespace
{
// The blocks that give species, in the order of the species list: a
// template gives them in this order, SOLUTION once.
constexpr const char* kSpeciesBlocks[] = {"SOLUTION",  "EQUILIBRIUM_PHASES", "EXCHANGE",
                                          "GAS_PHASE", "KINETICS",           "ADDITIONAL_OUTPUT"};
constexpr int kSolutionBlock = 0;

// Position of `p` in process_registry.
int RegistryPosition(const CQVProcess* p)
{
    return static_cast<int>(std::find(process_registry.begin(), process_registry.end(), p) -
                            process_registry.begin());
}

class TemplateReader
{
public:
    TemplateReader(CPhreeqcCoupling& coupling, std::istream& in) : c_(coupling), in_(in) {}

    void Read()
    {
        std::string line;
        while (phreeqc_template::ReadLine(in_, line) && !Holds(line, phreeqc_template::kStop))
        {
            // A handler leaves `line` at its block's "#ende" line, which the
            // tests after it see too.
            if (Holds(line, "DATABASE"))
                Database(line);
            if (Holds(line, "SOLUTION"))
                Solution(line);
            if (Holds(line, "EQUILIBRIUM_PHASES"))
                CountedSpecies(line, 1, c_.phase_count);
            if (Holds(line, "EXCHANGE"))
                CountedSpecies(line, 2, c_.exchange_count);
            if (Holds(line, "GAS_PHASE"))
                CountedSpecies(line, 3, c_.gas_count);
            if (Holds(line, "KINETICS"))
                Kinetics(line);
            if (Holds(line, "ADDITIONAL_OUTPUT"))
                CountedSpecies(line, 5, c_.additional_count);
            if (Holds(line, "ADDITIONAL_PUNCH"))
                AdditionalPunch(line);
            if (Holds(line, "SELECTED_OUTPUT"))
                SelectedOutput(line);
        }
        trx::ForgetInputLine();
        if (!seen_solution_)
            trx::FatalError("Error: the PHREEQC template has no SOLUTION block\n");
    }

private:
    // A species block may not come before one that gives earlier species.
    void EnterSpeciesBlock(int block)
    {
        if (block < last_species_block_ || (block == kSolutionBlock && seen_solution_))
            trx::FatalError("Error: the PHREEQC template gives its ", kSpeciesBlocks[block],
                            " block after its ", kSpeciesBlocks[last_species_block_],
                            " block; the species blocks come once each in the order SOLUTION, "
                            "EQUILIBRIUM_PHASES, EXCHANGE, GAS_PHASE, KINETICS, "
                            "ADDITIONAL_OUTPUT (SOLUTION once)\n");
        last_species_block_ = block;
        seen_solution_ = seen_solution_ || block == kSolutionBlock;
    }

    // Appends `name` with its transport process and the slot of its new
    // level; a name that no transport process carries ends the run.
    void AddSpecies(const std::string& name, int block)
    {
        const auto number = component_name_index.find(name);
        const auto component = number == component_name_index.end()
                                   ? component_registry.end()
                                   : component_registry.find(number->second);
        CQVProcess* p = component == component_registry.end() || component->second == nullptr
                            ? nullptr
                            : component->second->getOwnerProcess();
        if (p == nullptr)
            trx::FatalError(" PHREEQC ", kSpeciesBlocks[block],
                            " SPECIES not in Tarnix components - Stopping\n", " species \"", name,
                            "\": no MASS_TRANSPORT process transports a component of that name\n");
        c_.pqc_names.push_back(name);
        c_.pqc_process.push_back(RegistryPosition(p));
        c_.pqc_slot.push_back(p->RequireNodeValueSlot(name, false, "the PHREEQC template") + 1);
    }

    void Database(std::string& line)
    {
        const std::vector<std::string> words = phreeqc_template::Words(line);
        if (words.size() > 1)
            c_.database_file = words[1];
        phreeqc_template::ReadBlock(in_, line, "DATABASE", [](const std::string&) {});
    }

    void Solution(std::string& line)
    {
        EnterSpeciesBlock(kSolutionBlock);
        phreeqc_template::ReadBlock(
            in_, line, "SOLUTION",
            [this](const std::string& l)
            {
                const bool species = Holds(l, kSpeciesMark);
                if (species && !Holds(l, "pH") && !Holds(l, "pe"))
                {
                    AddSpecies(phreeqc_template::FirstWord(l), kSolutionBlock);
                    ++c_.master_count;
                }
                if (species && Holds(l, "pH") && Holds(l, "charge"))
                    c_.ph_charge = 1;
                if (Holds(l, phreeqc_template::kTemperatureMark) &&
                    PCSFindByType(ProcessType::HEAT_TRANSPORT) != nullptr)
                    c_.temperature_from_heat = 1;
                if (Holds(l, "temp") && c_.temperature_from_heat < 1)
                    phreeqc_template::OptionalNumber(phreeqc_template::Words(l), 1,
                                                     c_.pqc_temperature, "SOLUTION temp");
            });
        AddSpecies("pH", kSolutionBlock);
        const int hplus_position = static_cast<int>(c_.pqc_names.size());
        c_.pqc_names.push_back("H+");
        c_.pqc_process.push_back(-1);
        c_.pqc_slot.push_back(-1);
        if (CQVProcess* hplus = PCSFindByTypeNameAndVariable("MASS_TRANSPORT", "H+"))
        {
            c_.pqc_process[hplus_position] = RegistryPosition(hplus);
            c_.pqc_slot[hplus_position] =
                hplus->RequireNodeValueSlot("H+", false, "the PHREEQC template") + 1;
            c_.gamma_Hplus = 1.0;
        }
        AddSpecies("pe", kSolutionBlock);
    }

    // EQUILIBRIUM_PHASES, EXCHANGE, GAS_PHASE and ADDITIONAL_OUTPUT: every
    // "# comp" line adds its species.
    void CountedSpecies(std::string& line, int block, int& count)
    {
        EnterSpeciesBlock(block);
        phreeqc_template::ReadBlock(in_, line, kSpeciesBlocks[block],
                                    [&](const std::string& l)
                                    {
                                        if (!Holds(l, kSpeciesMark))
                                            return;
                                        AddSpecies(phreeqc_template::FirstWord(l), block);
                                        ++count;
                                    });
    }

    // A kinetic mineral that is also an equilibrium phase is listed once.
    void Kinetics(std::string& line)
    {
        constexpr int kKinetics = 4;
        EnterSpeciesBlock(kKinetics);
        phreeqc_template::ReadBlock(
            in_, line, "KINETICS",
            [this](const std::string& l)
            {
                if (!Holds(l, kSpeciesMark))
                    return;
                const std::string name = phreeqc_template::FirstWord(l);
                if (std::find(c_.pqc_names.begin(), c_.pqc_names.end(), name) != c_.pqc_names.end())
                    return;
                AddSpecies(name, kKinetics);
                ++c_.kinetic_count;
            });
    }

    void AdditionalPunch(std::string& line)
    {
        phreeqc_template::ReadBlock(in_, line, "ADDITIONAL_PUNCH",
                                    [this](const std::string& l)
                                    {
                                        if (!Holds(l, kBlockEnd))
                                            c_.additional_punch.push_back(l);
                                    });
    }

    void SelectedOutput(std::string& line)
    {
        phreeqc_template::ReadBlock(in_, line, "SELECTED_OUTPUT",
                                    [this](const std::string& l)
                                    {
                                        if (!Holds(l, "-file"))
                                            return;
                                        const std::vector<std::string> words =
                                            phreeqc_template::Words(l);
                                        if (words.size() > 1)
                                            c_.selected_output_file = words[1];
                                    });
    }

    CPhreeqcCoupling& c_;
    std::istream& in_;
    int last_species_block_ = -1;
    bool seen_solution_ = false;
};
}  // namespace

int CPhreeqcCoupling::ReadInputPhreeqc(std::istream& in)
{
    in.clear();
    in.seekg(0);
    {
        trx::InputFileScope scope(pqc_file, in);
        TemplateReader(*this, in).Read();
    }
    if (gamma_Hplus > 0.0)
        std::cout << " pH found and H+ found, pH for PHREEQC input is calculated using gamma_H+ "
                     "and [H+] "
                  << gamma_Hplus << "\n";
    std::cout << " Found in *.pqc file: " << master_count
              << " master species (excluding pH, H+ and pe), " << phase_count
              << " equilibrium phases,  " << exchange_count << " ion exchangers, " << kinetic_count
              << " (exclusively) kinetic species, " << gas_count << " gas species and "
              << additional_count << " secondary species, " << additional_punch.size()
              << " additional punch commands.\n";
    if (static_cast<int>(additional_punch.size()) != additional_count)
        std::cout << " Warning in PhreeqC-Interface: \n"
                  << " No. of additional output species is different from \n"
                  << " No. of additional PUNCH commands. \n"
                  << " Check Keywords ADDITIONAL_OUTPUT and ADDITIONAL_PUNCH!\n";
    return 1;
}
