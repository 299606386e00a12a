// The selected output of PHREEQC read back into the transport processes
// (ReadSelectedOutput, CountSelectedOutputLines).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "chemistry/phreeqc_coupling.h"
#include "chemistry/reaction_interface.h"
#include "control/time_discretization.h"
#include "tests/chemistry/phreeqc_test_model.h"

namespace trx::test
{
namespace
{
// One species of each kind over two nodes, all values 0 before the read:
// the columns Ca, pH, H+, pe, Calcite (phase), X (exchanger), CO2(g) (gas),
// Dolomite (kinetic), A and B (additional: A punched as a molality, B as a
// saturation index). Calcite and Dolomite are solids, the others liquid.
struct OutputModel : PhreeqcTestModel
{
    explicit OutputModel(bool hplus = false) : PhreeqcTestModel(2)
    {
        for (const char* name : {"Ca", "pH", "pe", "Calcite", "X", "CO2(g)", "Dolomite", "A", "B"})
        {
            const std::string n = name;
            processes.push_back(Component(name, {0.0, 0.0}, n == "Calcite" || n == "Dolomite"));
        }
        if (hplus)
            processes.insert(processes.begin() + 2, Component("H+", {0.0, 0.0}));
        time_registry.push_back(new CTimeDiscretization());
        CPhreeqcCoupling& c = Coupling(
            "SOLUTION\n Ca 1 # comp\n pH 7 # comp\n pe 4 # comp\n#ende\n"
            "EQUILIBRIUM_PHASES\n Calcite 0 1 # comp\n#ende\nEXCHANGE\n X 1 # comp\n#ende\n"
            "GAS_PHASE\n CO2(g) 1 # comp\n#ende\nKINETICS\n Dolomite # comp\n#ende\n"
            "ADDITIONAL_OUTPUT\n A # comp\n B # comp\n#ende\n"
            "ADDITIONAL_PUNCH\n10 PUNCH MOL(\"A\")\n20 PUNCH SI(\"B\")\n#ende\n");
        std::ifstream in(c.pqc_file);
        Capture([&] { c.ReadInputPhreeqc(in); });
    }
    CPhreeqcCoupling& c() { return *GetPhreeqcCoupling(); }
    // Reads `text` as the selected output at step `step` of the time record.
    CallResult Read(const std::string& text, int step, int& result)
    {
        dir.Write("phout_sel.dat", text);
        time_registry.front()->step_count = step;
        return Capture([&] { result = c().ReadSelectedOutput(); });
    }
    // The new level of every species at `node`, in column order.
    std::vector<double> NewValues(long node) const
    {
        std::vector<double> values;
        for (const CQVProcess* p : processes)
            values.push_back(New(p, node));
        return values;
    }
    // Without H+: Ca pH pe Calcite X CO2(g) Dolomite A B; with it H+ after pH.
    std::vector<CQVProcess*> processes;
};

const std::string kHeading = "Ca pH H+ pe Calcite X CO2(g) Dolomite A B\n";
// Three rows per node: the third is read.
const std::string kTwoNodes = kHeading +
                              "9 9 9 9 9 9 9 9 9 9\n8 8 8 8 8 8 8 8 8 8\n"
                              "1 7 1e-7 4 0.5 0.2 0.01 0.3 0.04 -1.5\n"
                              "9 9 9 9 9 9 9 9 9 9\n8 8 8 8 8 8 8 8 8 8\n"
                              "2 8 1e-8 5 0.6 0.1 0.02 0.4 0.05 -2.5\n";

TEST(PhreeqcSelectedOutput, StoresTheLastRowOfEachNodeAndTheAmountsAfterTheSetUpOnly)
{
    OutputModel m;
    m.dir.Write("phout_sel.dat", kTwoNodes);
    m.c().skipped_rows_per_node = m.c().CountSelectedOutputLines(2);
    EXPECT_EQ(m.c().skipped_rows_per_node, 2);
    int result = 0;
    // The set-up run stores the solution and the gas, not the amounts of
    // phases, exchangers, kinetic and additional species.
    const CallResult setup = m.Read(kTwoNodes, 0, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(m.NewValues(0), (std::vector<double>{1, 7, 4, 0, 0, 0.01, 0, 0, 0}));
    EXPECT_EQ(m.NewValues(1), (std::vector<double>{2, 8, 5, 0, 0, 0.02, 0, 0, 0}));
    EXPECT_EQ(setup.out, " Read gas phase for CO2(g) 0.01\n Read gas phase for CO2(g) 0.02\n");
    // Without mol_per_volume nothing is converted, and H+ (not transported)
    // is not stored.
    m.Read(kTwoNodes, 1, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(m.NewValues(0), (std::vector<double>{1, 7, 4, 0.5, 0.2, 0.01, 0.3, 0.04, -1.5}));
    EXPECT_EQ(m.NewValues(1), (std::vector<double>{2, 8, 5, 0.6, 0.1, 0.02, 0.4, 0.05, -2.5}));
    EXPECT_EQ(m.c().gamma_Hplus, -1.0);
}

TEST(PhreeqcSelectedOutput, SkipsTheRowsOfNodesThatDoNotReact)
{
    OutputModel m;
    m.c().reaction_node_flags = {0, 1};
    m.c().skipped_rows_per_node = 0;
    int result = 0;
    m.Read(kHeading + "3 6 1e-6 2 0 0 0.03 0 0 0\n", 1, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(m.NewValues(0), std::vector<double>(9, 0.0));
    EXPECT_EQ(m.NewValues(1), (std::vector<double>{3, 6, 2, 0, 0, 0.03, 0, 0, 0}));
}

TEST(PhreeqcSelectedOutput, StoresTransportedHPlusAndKeepsItsActivityCoefficientWithoutConversion)
{
    OutputModel m(true);
    EXPECT_EQ(m.c().gamma_Hplus, 1.0);
    m.c().skipped_rows_per_node = 2;
    int result = 0;
    m.Read(kTwoNodes, 1, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(m.NewValues(1),
              (std::vector<double>{2, 8, 1e-8, 5, 0.6, 0.1, 0.02, 0.4, 0.05, -2.5}));
    EXPECT_EQ(m.c().gamma_Hplus, 1.0);
}

// With mol_per_volume the values come back per volume: divided by the
// liquid factor 0.5 (species of the liquid, H+, an additional species
// punched as MOL) or by the solid factor 1.5 (solids); pH, pe, exchangers,
// gases and a saturation index stay as written. The activity coefficient of
// H+ follows from pH and H+; a node without H+ keeps it.
TEST(PhreeqcSelectedOutput, DividesByTheReactionInterfacesFactorsAndUpdatesTheHPlusCoefficient)
{
    OutputModel m(true);
    m.c().skipped_rows_per_node = 0;
    auto* interface = new REACTINT();
    interface->mol_per_volume = true;
    interface->node_porosity = {0.25, 0.25};
    interface->water_concentration = {2.0 * 55.50843506, 2.0 * 55.50843506};
    reactint_registry.push_back(interface);
    int result = 0;
    const CallResult r = m.Read(kHeading +
                                    "1 7 2e-7 4 0.6 0.1 0.01 0.3 0.05 -1.5\n"
                                    "2 8 0 5 0.6 0.1 0.02 0.3 0.05 -2.5\n",
                                1, result);
    delete interface;
    reactint_registry.clear();
    EXPECT_EQ(result, 1);
    const std::vector<double> expected = {2.0, 7.0, 4e-7, 4.0, 0.4, 0.1, 0.01, 0.2, 0.1, -1.5};
    const std::vector<double> node0 = m.NewValues(0);
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(node0[k], expected[k], 1e-15) << "column " << k;
    EXPECT_NEAR(m.c().gamma_Hplus, 1e-7 / (4e-7 * 0.5), 1e-12);
    EXPECT_EQ(r.out,
              " phreeqc concentration 0.4 1.5\n Read gas phase for CO2(g) 0.01\n phreeqc "
              "concentration 0.2 1.5\n phreeqc concentration 0.4 1.5\n Read gas phase for "
              "CO2(g) 0.02\n phreeqc concentration 0.2 1.5\n");
}

// A missing file or a number that cannot be read is reported; the values
// read before it are kept.
TEST(PhreeqcSelectedOutput, ReportsAMissingFileAndARowItCannotRead)
{
    OutputModel m;
    int result = 1;
    const CallResult missing = Capture([&] { result = m.c().ReadSelectedOutput(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(missing.out, "The selected output file doesn't exist!!!\n");

    const CallResult bad =
        m.Read(kHeading + "9 9 9 9 9 9 9 9 9 9\n1 7 1e-7 4 0.5 0.2 nan 0 0 0\n", 1, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(bad.out,
              "Error: the selected output phout_sel.dat holds no number at node 0, row 2 of the "
              "node, column 7 (CO2(g))\n");
    EXPECT_EQ(m.New(m.processes[4], 0), 0.2);
    EXPECT_EQ(m.New(m.processes[5], 0), 0.0);

    const CallResult short_file =
        m.Read(kHeading + "9 9 9 9 9 9 9 9 9 9\n1 7 1e-7 4 0.5 0.2 0.01 0 0 0\n9 9\n", 1, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(short_file.out,
              " Read gas phase for CO2(g) 0.01\nError: the selected output phout_sel.dat ends "
              "before node 1, row 1 of the node, column 3 (H+)\n");
}

// (lines + 1 - 2) / nodes - 1 rows before the one that is read.
TEST(PhreeqcSelectedOutput, CountsTheRowsPerNodeBeforeTheRowThatIsRead)
{
    OutputModel m;
    m.dir.Write("phout_sel.dat", kHeading + "1\n2\n");
    EXPECT_EQ(m.c().CountSelectedOutputLines(2), 0);
    // No node written: the rows stay as they are.
    m.c().skipped_rows_per_node = 4;
    EXPECT_EQ(m.c().CountSelectedOutputLines(0), 4);
    std::filesystem::remove(m.dir.path() / "phout_sel.dat");
    int rows = 0;
    const CallResult r = Capture([&] { rows = m.c().CountSelectedOutputLines(2); });
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(r.out, "The selected output file doesn't exist!!!\n");
}
}  // namespace
}  // namespace trx::test
