// CPhreeqcCoupling::WriteInputPhreeqc: one node's part of "phinp.dat", the
// template with the node's values in its marked lines.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <memory>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "chemistry/phreeqc_coupling.h"
#include "chemistry/phreeqc_template.h"
#include "chemistry/phreeqc_units.h"
#include "control/time_discretization.h"
#include "materials/fluid_properties.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"
#include "process/process_lookup.h"

using phreeqc_template::Holds;
using phreeqc_template::kBlockEnd;
using phreeqc_template::kSpeciesMark;

namespace
{
// Amounts below this are written as 0.
constexpr double kSmallestAmount = 1e-19;
// SI units: density in kg/m3 times g times a height in metres gives the Pa that GasPressure
// returns.
constexpr double kGravity = 9.81;
constexpr double kPascalPerAtmosphere = 101325.0;
// In J/(mol K), so temperatures have kCelsiusZero added before they are multiplied by it.
constexpr double kGasConstant = 8.314472;
constexpr double kCelsiusZero = 273.15;
// Node temperatures below this are taken as degrees Celsius.
constexpr double kKelvinThreshold = 273.0;
// Shared by the range check in Species and the count check at the end of Solution; both mean that
// template and species list disagree.
constexpr const char* kIndexError = "Error in index of pqc_vectors !\n";

// Copies the template to the output in a single forward pass for one node, replacing the marked
// lines. Its handlers share the cursor k_, which is advanced by species lines and never searched
// for, so the blocks must come in the order of the species list: SOLUTION, EQUILIBRIUM_PHASES,
// EXCHANGE, GAS_PHASE. Kinetics is the exception and looks its species up by name. An object
// serves one node and one pass.
class InputWriter
{
public:
    // The unit factors are fetched once, for this node. Coupling and streams are held by reference
    // and must outlive the writer.
    InputWriter(CPhreeqcCoupling& coupling, long node, std::istream& in, std::ostream& out,
                bool leading)
        : c_(coupling),
          node_(node),
          in_(in),
          out_(out),
          leading_(leading),
          factors_(PhreeqcFactorsAt(node))
    {
    }

    void Write()
    {
        // The format stays set on the stream, so every number written after this has 12 digits
        // behind the point.
        out_ << std::scientific << std::setprecision(12);
        std::string line;
        while (phreeqc_template::ReadLine(in_, line) && !Holds(line, phreeqc_template::kStop))
        {
            // A handler leaves `line` at the end of its block, which the tests
            // after it see too; a line no test takes is not written.
            if (Holds(line, "SOLUTION"))
                Solution(line);
            if (Holds(line, "EQUILIBRIUM_PHASES"))
                EquilibriumPhases(line);
            if (Holds(line, "EXCHANGE"))
                Exchange(line);
            if (Holds(line, "GAS_PHASE"))
                GasPhase(line);
            // In later parts the block is not consumed here. Its lines pass through this loop one
            // by one and are dropped, provided none holds a keyword tested here.
            if (Holds(line, "SELECTED_OUTPUT") && leading_)
                SelectedOutput(line);
            if (Holds(line, "PRINT") && leading_)
                CopyBlock(line, "PRINT");
            // Called for later parts too, although only the leading part writes punch lines: the
            // handler also has to read past the template's own lines.
            if (Holds(line, "USER_PUNCH"))
                UserPunch(line);
            // Reached for a "-steps" line outside a KINETICS block; inside one, Kinetics consumes
            // the line itself.
            if (Holds(line, "-steps"))
                Steps(line);
            if (Holds(line, "KNOBS") && leading_)
                CopyBlock(line, "KNOBS");
            if (Holds(line, "KINETICS"))
                Kinetics(line);
            if (Holds(line, "RATES"))
                Rates(line);
        }
        // END closes the simulation for PHREEQC, so each node's part is calculated separately from
        // the next.
        out_ << "END\n\n";
    }

private:
    void Copy(const std::string& line) { out_ << line << "\n"; }
    // Writes the bare keyword in place of the template's opening line, then the block's lines
    // unchanged.
    void CopyBlock(std::string& line, const char* block)
    {
        out_ << "\n" << block << "\n";
        phreeqc_template::ReadBlock(in_, line, block, [this](const std::string& l) { Copy(l); });
    }

    // The species list entry k; an index outside it (a template that no
    // longer matches the list read at the first step) ends the run.
    std::size_t Species(int k) const
    {
        // The negative test has to come before the cast, which would turn -1 into a huge index.
        if (k < 0 || static_cast<std::size_t>(k) >= c_.pqc_names.size())
            trx::FatalError(kIndexError);
        return static_cast<std::size_t>(k);
    }
    // The new-level node value of species k.
    double Value(int k) const
    {
        const std::size_t s = Species(k);
        // A species without a process has slot -1 as well, so it must not reach the registry; it
        // counts as 0.
        if (c_.pqc_process[s] < 0)
            return 0.0;
        return process_registry[static_cast<std::size_t>(c_.pqc_process[s])]->NodeValueAt(
            node_, c_.pqc_slot[s]);
    }
    // The factor depends on the transport phase of the species. ReadSelectedOutput divides by the
    // same factor, so the two sides must be changed together.
    double Converted(int k, double value) const
    {
        return value * factors_.Of(ComponentTransportPhase(c_.pqc_names[Species(k)]));
    }
    // Negative values become 0 too: -1e-12 gives 0, while 1e-18 is kept.
    static double Clipped(double value) { return value < kSmallestAmount ? 0.0 : value; }

    // Writes the master species in place, but holds pH, pe and the block's closing line back until
    // the block has been read. PHREEQC numbers are node index + 1, so node 0 becomes SOLUTION 1.
    void Solution(std::string& line)
    {
        out_ << "SOLUTION " << node_ + 1 << " #New Version \n#GRID " << node_ + 1 << "\n";
        phreeqc_template::ReadBlock(
            in_, line, "SOLUTION",
            [this](const std::string& l)
            {
                if (Holds(l, kSpeciesMark))
                {
                    // pH and pe have fixed places behind the master species, so their lines must
                    // not advance k_.
                    if (Holds(l, "pH") || Holds(l, "pe"))
                        return;
                    ++k_;
                    double value = Converted(k_, Value(k_));
                    if (value < kSmallestAmount && c_.pqc_names[Species(k_)] != "pe")
                        value = 0.0;
                    out_ << c_.pqc_names[Species(k_)] << "       " << value << "     # comp \n";
                }
                else if (Holds(l, phreeqc_template::kTemperatureMark))
                {
                    if (c_.temperature_from_heat)
                        NodeTemperature();
                }
                else if (!Holds(l, "pH") && !Holds(l, "pe") && !Holds(l, kBlockEnd))
                    Copy(l);
            });
        // After n species lines k_ stands at n - 1, so this step makes it the number read. With
        // three master species it goes from 2 to 3, which must equal master_count and is also the
        // index of pH.
        ++k_;
        if (k_ != c_.master_count)
            trx::FatalError(kIndexError);
        double pH = Value(k_);
        if (c_.gamma_Hplus > 0.0)
        {
            // With H+ transported pH comes from its activity; a node without
            // H+ keeps the pH it carries.
            const double activity =
                c_.gamma_Hplus * std::fabs(Value(c_.master_count + 1)) * factors_.Of(0);
            // Guards the logarithm against 0. An activity of 1e-7 gives pH 7.
            if (activity > 0.0)
                pH = -std::log10(activity);
        }
        // The word "charge" tells PHREEQC to adjust pH until the solution is electrically neutral.
        out_ << "pH"
             << "       " << pH << (c_.ph_charge ? " charge " : "") << "       # comp \n";
        out_ << "pe"
             << "       " << Value(c_.master_count + 2) << "       # comp \n";
        // The closing line held back above, written now that pH and pe stand inside the block.
        Copy(line);
        // Moves the cursor to pe, the last fixed entry. With three master species that is 5, and
        // the next species line takes 6, the first phase.
        k_ = c_.master_count + 2;
    }

    // TEMPERATURE1 of the first HEAT_TRANSPORT process (its old level), in
    // degrees Celsius: a value below 273 is taken as Celsius already.
    void NodeTemperature()
    {
        CQVProcess* heat = PCSFindByType(ProcessType::HEAT_TRANSPORT);
        if (heat == nullptr)
            trx::FatalError(
                "Error: the PHREEQC template takes its temperature from "
                "HEAT_TRANSPORT, but the model has no HEAT_TRANSPORT process\n");
        double t = heat->NodeValueAt(
            node_, heat->RequireNodeValueSlot("TEMPERATURE1", false, "the PHREEQC input"));
        // 298.15 becomes 25, while 25 is left alone.
        if (t >= kKelvinThreshold)
            t -= kCelsiusZero;
        out_ << "temp " << t << "  # temp \n";
        // Kept for GasPhase, which therefore relies on the SOLUTION block coming first.
        gas_temperature_ = t;
    }

    void EquilibriumPhases(std::string& line)
    {
        out_ << "\nEQUILIBRIUM_PHASES   " << node_ + 1 << "\n";
        phreeqc_template::ReadBlock(
            in_, line, "EQUILIBRIUM_PHASES",
            [this](const std::string& l)
            {
                if (!Holds(l, kSpeciesMark))
                    return Copy(l);
                ++k_;
                // The second word of the line is the target saturation index. The member starts at
                // 0 and is not reset between lines.
                phreeqc_template::OptionalNumber(phreeqc_template::Words(l), 1, saturation_index_,
                                                 "EQUILIBRIUM_PHASES saturation index");
                // The small-amount limit applies to the transported value before conversion; in
                // Solution it applies to the converted one.
                const double value = Converted(k_, Clipped(Value(k_)));
                out_ << c_.pqc_names[Species(k_)] << " " << saturation_index_ << "  " << value
                     << "       # comp \n";
            });
    }

    // Exchanger amounts go out without unit conversion, and ReadSelectedOutput stores them as
    // written.
    void Exchange(std::string& line)
    {
        out_ << "\nEXCHANGE   " << node_ + 1 << "\n";
        phreeqc_template::ReadBlock(in_, line, "EXCHANGE",
                                    [this](const std::string& l)
                                    {
                                        if (!Holds(l, kSpeciesMark))
                                            return Copy(l);
                                        ++k_;
                                        out_ << c_.pqc_names[Species(k_)] << "       "
                                             << Clipped(Value(k_)) << "       # comp \n";
                                    });
    }

    // The gas pressure of the node, Pa: (HEAD - z) rho g of the first
    // GROUNDWATER_FLOW process and the first fluid.
    double GasPressure() const
    {
        CQVProcess* flow = PCSFindByType(ProcessType::GROUNDWATER_FLOW);
        if (flow == nullptr)
            trx::FatalError("   Error - no flow process found!\n",
                            "Error: the GAS_PHASE block of the PHREEQC template takes its "
                            "pressure from the HEAD of a GROUNDWATER_FLOW process\n");
        if (fluid_registry.empty() || mesh_registry.empty())
            trx::FatalError(
                "Error: the GAS_PHASE block of the PHREEQC template takes its "
                "pressure from the density of a fluid and the node's elevation\n");
        // The slot asked for is that of the old level; the value is read from the slot after it.
        const double head = flow->NodeValueAt(
            node_, flow->RequireNodeValueSlot("HEAD", false, "the PHREEQC input") + 1);
        const double z = mesh_registry.front()->nodes[static_cast<std::size_t>(node_)]->z;
        // HEAD 20 m at elevation 10 m with density 1000 gives 98100 Pa, about 0.97 atm.
        const double p = (head - z) * fluid_registry.front()->Density() * kGravity;
        // Written as a negation so that a NaN pressure ends the run as well.
        if (!(p > 0.0))
            trx::FatalError(
                "Error: the GAS_PHASE block of the PHREEQC template needs a pressure "
                "above 0 at node ",
                node_, ", where HEAD ", head, " and the elevation ", z, " give ", p, " Pa\n");
        return p;
    }

    // Pressure, temperature and total amount are worked out before the block is read, because its
    // lines may need them in any order.
    void GasPhase(std::string& line)
    {
        out_ << "\nGAS_PHASE   " << node_ + 1 << "\n";
        const double p = GasPressure();
        // The SOLUTION block's node temperature when it wrote one.
        const double t = c_.temperature_from_heat ? gas_temperature_ : c_.pqc_temperature;
        double n = 0.0;
        // Skips the master species, the three fixed entries, the phases and the exchangers: 3 + 3
        // + 2 + 1 gives index 9.
        const int first = c_.master_count + 3 + c_.phase_count + c_.exchange_count;
        for (int g = 0; g < c_.gas_count; ++g)
            n += Value(first + g);
        // Ideal gas law, V = nRT/p in m3; the "-volume" line multiplies by 1000 for litres. One
        // mole at 25 degrees and 101325 Pa gives about 0.02447 m3, or 24.47 litres.
        const double v = (t + kCelsiusZero) * n * kGasConstant / p;
        phreeqc_template::ReadBlock(
            in_, line, "GAS_PHASE",
            [&](const std::string& l)
            {
                if (Holds(l, "-pressure"))
                    out_ << "        -pressure       " << p / kPascalPerAtmosphere << "\n";
                else if (Holds(l, "-volume"))
                    out_ << "        -volume       " << v * 1000.0 << "\n";
                else if (Holds(l, "-temperature"))
                    out_ << "        -temperature       " << t << "\n";
                else if (Holds(l, kSpeciesMark))
                {
                    ++k_;
                    // Partial pressure by mole fraction: amounts 1 and 3 at 1 atm give 0.25 and
                    // 0.75 atm. Without any gas the division is avoided and 0 is written.
                    const double partial = n > 0.0 ? p * Clipped(Value(k_)) / n : 0.0;
                    out_ << "        " << c_.pqc_names[Species(k_)] << "       "
                         << partial / kPascalPerAtmosphere << "       # comp \n";
                }
                else
                    Copy(l);
            });
    }

    void SelectedOutput(std::string& line)
    {
        out_ << "\nSELECTED_OUTPUT\n";
        phreeqc_template::ReadBlock(in_, line, "SELECTED_OUTPUT",
                                    [this](const std::string& l)
                                    {
                                        // Writes the name ReadSelectedOutput will open, so that
                                        // PHREEQC and the reader use the same file.
                                        if (Holds(l, "-file"))
                                            out_ << "-file " << c_.selected_output_file << "\n";
                                        else
                                            Copy(l);
                                    });
    }

    // One punch item: ` F("name"),`.
    void Item(const char* function, const std::string& name, bool comma = true)
    {
        out_ << " " << function << "(\"" << name << "\")" << (comma ? "," : "");
    }
    // A numbered PUNCH line of one item per species from `first` on.
    void PunchLine(const char* number, const char* function, int first, int count)
    {
        // An empty group gets no PUNCH line and so adds no column.
        if (count <= 0)
            return;
        out_ << " " << number << " PUNCH ";
        for (int i = 0; i < count; ++i)
            Item(function, c_.pqc_names[Species(first + i)]);
        out_ << "\n";
    }

    // Generates the punch program from the species list instead of copying the template's. Its
    // column order is the contract with ReadSelectedOutput, which tells columns apart by position
    // alone; a change to the order here needs the same change there.
    void UserPunch(std::string& line)
    {
        if (leading_)
        {
            const int m = c_.master_count;
            out_ << "\nUSER_PUNCH\n-head ";
            for (int i = 0; i < m; ++i)
                out_ << " " << c_.pqc_names[Species(i)];
            out_ << " pH "
                 << " H+ "
                 << " pe ";
            for (std::size_t i = static_cast<std::size_t>(m) + 3; i < c_.pqc_names.size(); ++i)
                out_ << " " << c_.pqc_names[i];
            out_ << "\n 10 PUNCH ";
            for (int i = 0; i < m; ++i)
            {
                const std::string& name = c_.pqc_names[Species(i)];
                // TOT takes an element or master species total, whereas H+ is a single aqueous
                // species and needs its molality.
                Item(name == "H+" ? "MOL" : "TOT", name);
            }
            out_ << "\n 20 PUNCH ";
            Item("-LA", "H+");
            out_ << " ";
            Item("MOL", "H+");
            out_ << "  ";
            Item("-LA", "e-", false);
            out_ << "\n";
            // From here the groups follow list order, with first moved on by each count even when
            // the group is empty.
            int first = m + 3;
            PunchLine("40", "EQUI", first, c_.phase_count);
            first += c_.phase_count;
            PunchLine("60", "MOL", first, c_.exchange_count);
            first += c_.exchange_count;
            PunchLine("70", "GAS", first, c_.gas_count);
            first += c_.gas_count;
            PunchLine("80", "KIN", first, c_.kinetic_count);
            // Only the punch lines the template gives can be written.
            const std::size_t punch_lines =
                std::min(static_cast<std::size_t>(std::max(c_.additional_count, 0)),
                         c_.additional_punch.size());
            // BASIC line numbers run 90, 100, 110 and so on, behind the fixed lines.
            for (std::size_t i = 0; i < punch_lines; ++i)
                out_ << " " << 90 + 10 * i << " " << c_.additional_punch[i] << "\n";
        }
        // Reads past the template's own punch lines without writing them, so that Write does not
        // meet them as ordinary lines.
        while (!Holds(line, kBlockEnd) && !Holds(line, "END"))
            phreeqc_template::ReadBlockLine(in_, line, "USER_PUNCH");
    }

    // The kinetic step: "-steps <step length> in <rows per node> steps"; the
    // third word of the template's line, when it is an integer, sets the
    // rows per node.
    void Steps(const std::string& line)
    {
        const std::vector<std::string> words = phreeqc_template::Words(line);
        int rows = 0;
        // The count is stored in the coupling, where ReadSelectedOutput uses it to skip rows: with
        // 2, it passes two rows of the node and takes the third. A line "-steps 100 2" sets 2; a
        // third word that is no integer leaves the earlier count.
        if (words.size() > 2 && trx::ParseNumber(words[2], rows))
            c_.skipped_rows_per_node = rows;
        if (time_registry.empty())
            trx::FatalError("Error in WriteInputPhreeqc: no time discretization data !\n");
        out_ << "-steps " << StepLength() << " in " << c_.skipped_rows_per_node << " steps\n";
    }
    // The size of the step the chemistry follows: the first time record's
    // current step; before the first step, the size its first step will
    // have (asked of a copy, so that the record itself is left as it is).
    static double StepLength()
    {
        if (current_time_step > 0)
            return FirstRecordStepSize();
        CTimeDiscretization first_step = *time_registry.front();
        return first_step.CalcTimeStep(0.0);
    }

    // Does not use k_, because a kinetic species may already stand in the list as, say, a phase.
    // The latest species line decides which species a following "-m" line belongs to.
    void Kinetics(std::string& line)
    {
        out_ << "\nKINETICS " << node_ + 1 << "\n";
        int species = -1;
        bool steps_written = false;
        phreeqc_template::ReadBlock(
            in_, line, "KINETICS",
            [&](const std::string& l)
            {
                if (Holds(l, kSpeciesMark))
                {
                    const std::string name = phreeqc_template::FirstWord(l);
                    const auto at = std::find(c_.pqc_names.begin(), c_.pqc_names.end(), name);
                    if (at == c_.pqc_names.end())
                        trx::FatalError("Error in WriteInputPhreeqc: the KINETICS species \"", name,
                                        "\" is not in the species list of the template\n");
                    species = static_cast<int>(at - c_.pqc_names.begin());
                    Copy(l);
                }
                else if (Holds(l, "-m0"))
                    Copy(l);
                else if (Holds(l, "-m"))
                {
                    // Lines with "-m0" were taken by the test above, which must stay first because
                    // "-m0" also contains "-m".
                    if (species < 0)
                        trx::FatalError(
                            "Error in WriteInputPhreeqc: a \"-m\" line of the "
                            "KINETICS block comes before its species line\n");
                    out_ << "-m " << Converted(species, Clipped(Value(species))) << "\n";
                }
                else if (Holds(l, "-steps"))
                {
                    // Only the first "-steps" line of the block is written; later ones are
                    // dropped.
                    if (!steps_written)
                        Steps(l);
                    steps_written = true;
                }
                else
                    Copy(l);
            });
    }

    // Written in every node's part, unlike PRINT and KNOBS, which are confined to the leading one.
    void Rates(std::string& line)
    {
        out_ << "\nRATES " << node_ + 1 << "\n";
        phreeqc_template::ReadBlock(in_, line, "RATES", [this](const std::string& l) { Copy(l); });
    }

    // Not const, since Steps changes skipped_rows_per_node.
    CPhreeqcCoupling& c_;
    const long node_;
    std::istream& in_;
    std::ostream& out_;
    const bool leading_;
    const PhreeqcUnitFactors factors_;
    // The species index, advanced by every species line.
    int k_ = -1;
    double saturation_index_ = 0.0;
    // The temperature the SOLUTION block wrote (-1 while none).
    double gas_temperature_ = -1.0;
};
}  // namespace

// Opens the template anew for each node, so that the pass starts at the top and a fresh writer
// starts with its cursor at -1.
int CPhreeqcCoupling::WriteInputPhreeqc(long node, std::ostream& out, bool leading_part)
{
    std::fflush(stdout);
    const std::unique_ptr<std::istream> in = trx::OpenInputFile(pqc_file);
    // This call must not return, since the stream is dereferenced right after it.
    if (in == nullptr)
        phreeqc_template::TemplateMissing(pqc_file);
    trx::InputFileScope scope(pqc_file, *in);
    InputWriter(*this, node, *in, out, leading_part).Write();
    return 1;
}
