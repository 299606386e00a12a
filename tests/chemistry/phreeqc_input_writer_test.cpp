// One node's part of the PHREEQC input (WriteInputPhreeqc): a two-node
// template against a file written and checked by hand, and the blocks the
// golden file does not hold.

#include <gtest/gtest.h>

#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "chemistry/phreeqc_coupling.h"
#include "chemistry/reaction_interface.h"
#include "control/time_discretization.h"
#include "materials/fluid_properties.h"
#include "tests/chemistry/phreeqc_test_model.h"

namespace trx::test
{
namespace
{
std::string Fixture(const std::string& name)
{
    return ReadFile(std::filesystem::path(TRX_TEST_DATA_DIR) / "chemistry" / "phreeqc" / name);
}

// A number as the writer writes it.
std::string Sci(double value)
{
    std::ostringstream text;
    text << std::scientific << std::setprecision(12) << value;
    return text.str();
}

// Reads the template (the first reaction step does) and writes the parts
// of `nodes`, the first one leading.
CallResult WriteParts(CPhreeqcCoupling& c, const std::vector<long>& nodes, std::string& text)
{
    return Capture(
        [&]
        {
            {
                std::ifstream in(c.pqc_file);
                c.ReadInputPhreeqc(in);
            }
            std::ostringstream out;
            for (std::size_t i = 0; i < nodes.size(); ++i)
                EXPECT_EQ(c.WriteInputPhreeqc(nodes[i], out, i == 0), 1);
            text = out.str();
        });
}

// Two nodes: Ca, C, pH, pe, H+ (transported: pH follows from it), the
// mineral Calcite; TEMPERATURE1 in kelvin at node 0 and in Celsius at node
// 1; the step being computed is 3600 s long.
TEST(PhreeqcInputWriter, WritesTheTwoNodeTemplateAsCheckedByHand)
{
    PhreeqcTestModel m(2);
    m.Component("Ca", {1e-3, -2e-3});
    m.Component("C", {5e-20, 2e-3});
    m.Component("pH", {7.0, 7.0});
    m.Component("pe", {4.0, -1.5});
    m.Component("Calcite", {0.1, 5e-20}, 1);
    m.Component("H+", {1e-8, 1e-7});
    m.Process(ProcessType::HEAT_TRANSPORT, "TEMPERATURE1", {298.15, 25.0});
    time_registry.push_back(new CTimeDiscretization());
    time_registry.front()->step_size = 3600.0;
    current_time_step = 1;
    CPhreeqcCoupling& c = m.Coupling(Fixture("two_nodes.pqc"));

    std::string text;
    const CallResult r = WriteParts(c, {0, 1}, text);
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(text, Fixture("two_nodes_phinp.dat"));
    EXPECT_EQ(c.skipped_rows_per_node, 5);
}

// The gas of the node: P = (HEAD - z) rho g, V = (T + 273.15) n R / P with
// n the sum of the gas amounts, partial pressures P c / n; the exchanger's
// amount; the additional punch lines numbered from 90.
TEST(PhreeqcInputWriter, WritesTheGasPhaseExchangerAndAdditionalPunchLines)
{
    PhreeqcTestModel m(1, {10.0});
    m.Component("pH", {7.0});
    m.Component("pe", {4.0});
    m.Component("X", {0.02});
    m.Component("CO2(g)", {0.3});
    m.Component("N2(g)", {0.1});
    m.Component("A", {0.0});
    m.Component("B", {0.0});
    m.Process(ProcessType::GROUNDWATER_FLOW, "HEAD", {20.0});
    auto* water = new CFluidProperties();
    water->rho_0 = 1000.0;
    fluid_registry.push_back(water);
    CPhreeqcCoupling& c = m.Coupling(
        "SOLUTION\n temp 25\n pH 7 # comp\n pe 4 # comp\n#ende\n"
        "EXCHANGE\n X 1 # comp\n -equilibrate 1\n#ende\n"
        "GAS_PHASE\n -fixed_pressure\n -pressure 1\n -volume 1\n -temperature 25\n"
        " CO2(g) 0.1 # comp\n N2(g) 0.1 # comp\n#ende\n"
        "ADDITIONAL_OUTPUT\n A # comp\n B # comp\n#ende\n"
        "ADDITIONAL_PUNCH\n PUNCH SI(\"Calcite\")\n PUNCH MOL(\"CO2\")\n#ende\n"
        "USER_PUNCH\n#ende\n");

    std::string text;
    const CallResult r = WriteParts(c, {0}, text);
    ASSERT_FALSE(r.exit_code) << r.out;
    const double p = 10.0 * 1000.0 * 9.81;  // 98100 Pa
    const double n = 0.4;
    const double v = (25.0 + 273.15) * n * 8.314472 / p;
    const std::string expected =
        "SOLUTION 1 #New Version \n#GRID 1\n temp 25\n"
        "pH       " +
        Sci(7.0) + "       # comp \npe       " + Sci(4.0) +
        "       # comp \n#ende\n"
        "\nEXCHANGE   1\nX       " +
        Sci(0.02) +
        "       # comp \n -equilibrate 1\n#ende\n"
        "\nGAS_PHASE   1\n -fixed_pressure\n        -pressure       " +
        Sci(98100.0 / 101325.0) + "\n        -volume       " + Sci(v * 1000.0) +
        "\n        -temperature       " + Sci(25.0) + "\n        CO2(g)       " +
        Sci(p * 0.3 / n / 101325.0) + "       # comp \n        N2(g)       " +
        Sci(p * 0.1 / n / 101325.0) +
        "       # comp \n#ende\n"
        "\nUSER_PUNCH\n-head  pH  H+  pe  X CO2(g) N2(g) A B\n 10 PUNCH \n"
        " 20 PUNCH  -LA(\"H+\"),  MOL(\"H+\"),   -LA(\"e-\")\n"
        " 60 PUNCH  MOL(\"X\"),\n 70 PUNCH  GAS(\"CO2(g)\"), GAS(\"N2(g)\"),\n"
        " 90  PUNCH SI(\"Calcite\")\n 100  PUNCH MOL(\"CO2\")\nEND\n\n";
    EXPECT_EQ(text, expected);
}

// More additional species than punch lines: only the lines there are.
TEST(PhreeqcInputWriter, WritesOnlyThePunchLinesTheTemplateGives)
{
    PhreeqcTestModel m(1);
    for (const char* name : {"pH", "pe", "A", "B", "D"})
        m.Component(name, {1.0});
    CPhreeqcCoupling& c = m.Coupling(
        "SOLUTION\n pH 7 # comp\n pe 4 # comp\n#ende\n"
        "ADDITIONAL_OUTPUT\n A # comp\n B # comp\n D # comp\n#ende\n"
        "ADDITIONAL_PUNCH\n PUNCH 1\n#ende\nUSER_PUNCH\n#ende\n");
    std::string text;
    ASSERT_FALSE(WriteParts(c, {0}, text).exit_code);
    EXPECT_NE(text.find("-head  pH  H+  pe  A B D\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" 90  PUNCH 1\nEND\n"), std::string::npos) << text;
}

// With mol_per_volume the values go to PHREEQC per kilogram of water: a
// liquid species times 55.50843506 / cw, a solid one times (1 - n)
// 55.50843506 / (S n cw), here with S = 1, n = 0.25 and cw = 2 x
// 55.50843506: the factors 0.5 and 1.5. pH comes from the converted H+.
TEST(PhreeqcInputWriter, ConvertsPerVolumeValuesByTheReactionInterfacesFactors)
{
    PhreeqcTestModel m(1);
    m.Component("Ca", {2e-3});
    m.Component("pH", {7.0});
    m.Component("pe", {4.0});
    m.Component("Calcite", {0.2}, 1);
    m.Component("H+", {2e-8});
    auto* interface = new REACTINT();
    interface->mol_per_volume = true;
    interface->node_porosity = {0.25};
    interface->water_concentration = {2.0 * 55.50843506};
    reactint_registry.push_back(interface);
    CPhreeqcCoupling& c = m.Coupling(
        "SOLUTION\n Ca 1 # comp\n pH 7 # comp\n pe 4 # comp\n#ende\n"
        "EQUILIBRIUM_PHASES\n Calcite 0 1 # comp\n#ende\nKINETICS\nCalcite # comp\n -m 1\n#ende\n");
    std::string text;
    const CallResult r = WriteParts(c, {0}, text);
    delete interface;
    reactint_registry.clear();
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(text, "SOLUTION 1 #New Version \n#GRID 1\nCa       " + Sci(1e-3) +
                        "     # comp \npH       " + Sci(8.0) + "       # comp \npe       " +
                        Sci(4.0) + "       # comp \n#ende\n\nEQUILIBRIUM_PHASES   1\nCalcite " +
                        Sci(0.0) + "  " + Sci(0.3) +
                        "       # comp \n#ende\n\nKINETICS 1\n"
                        "Calcite # comp\n-m " +
                        Sci(0.3) + "\n#ende\nEND\n\n");
}

struct WriterStop
{
    const char* name;
    std::string text;
    bool flow;  // a GROUNDWATER_FLOW process with HEAD 10 m at z = 10 m
    std::string message;
};

void PrintTo(const WriterStop& c, std::ostream* os)
{
    *os << c.name;
}

class PhreeqcInputWriterStop : public testing::TestWithParam<WriterStop>
{
};

// A value the model cannot give ends the run instead of a division by 0
// or a default.
TEST_P(PhreeqcInputWriterStop, EndsTheRunNamingWhatIsMissing)
{
    PhreeqcTestModel m(1, {10.0});
    m.Component("pH", {7.0});
    m.Component("pe", {4.0});
    m.Component("CO2(g)", {0.3});
    if (GetParam().flow)
        m.Process(ProcessType::GROUNDWATER_FLOW, "HEAD", {10.0});
    auto* water = new CFluidProperties();
    water->rho_0 = 1000.0;
    fluid_registry.push_back(water);
    CPhreeqcCoupling& c =
        m.Coupling("SOLUTION\n pH 7 # comp\n pe 4 # comp\n#ende\n" + GetParam().text);
    std::string text;
    const CallResult r = WriteParts(c, {0}, text);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Writer, PhreeqcInputWriterStop,
    testing::Values(
        WriterStop{"GasWithoutFlow", "GAS_PHASE\n CO2(g) 1 # comp\n#ende\n", false,
                   "   Error - no flow process found!\nError: the GAS_PHASE block"},
        WriterStop{"GasPressureZero", "GAS_PHASE\n CO2(g) 1 # comp\n#ende\n", true,
                   "Error: the GAS_PHASE block of the PHREEQC template needs a pressure above 0 "
                   "at node 0, where HEAD 10 and the elevation 10 give 0 Pa"},
        WriterStop{"StepsWithoutTimeRecord", "-steps 10 in 2 steps\n", false,
                   "Error in WriteInputPhreeqc: no time discretization data !\n"},
        WriterStop{"SaturationIndexNoNumber", "EQUILIBRIUM_PHASES\n CO2(g) high 1 # comp\n#ende\n",
                   false, "Error: EQUILIBRIUM_PHASES saturation index value \"high\""}),
    [](const testing::TestParamInfo<WriterStop>& info) { return info.param.name; });

// The template is read again for every node: a KINETICS species that the
// list read at the first step does not hold is reported, not taken for
// another species.
TEST(PhreeqcInputWriter, StopsForAKineticSpeciesOutsideTheList)
{
    PhreeqcTestModel m(1);
    for (const char* name : {"pH", "pe", "Calcite"})
        m.Component(name, {1.0});
    CPhreeqcCoupling& c = m.Coupling(
        "SOLUTION\n pH 7 # comp\n pe 4 # comp\n#ende\nKINETICS\nCalcite # comp\n"
        " -m 1\n#ende\n");
    const CallResult r = Capture(
        [&]
        {
            std::ifstream in(c.pqc_file);
            c.ReadInputPhreeqc(in);
            m.dir.Write("m.pqc",
                        "SOLUTION\n pH 7 # comp\n pe 4 # comp\n#ende\nKINETICS\n"
                        "Quartz # comp\n -m 1\n#ende\n");
            std::ostringstream out;
            c.WriteInputPhreeqc(0, out, true);
        });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Error in WriteInputPhreeqc: the KINETICS species \"Quartz\" is not in "
                         "the species list of the template\n"),
              std::string::npos)
        << r.out;
}
}  // namespace
}  // namespace trx::test
