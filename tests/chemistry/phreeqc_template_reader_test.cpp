// The reaction template's species list and settings (ReadInputPhreeqc).

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "chemistry/phreeqc_coupling.h"
#include "tests/chemistry/phreeqc_test_model.h"

namespace trx::test
{
namespace
{
// Small reaction templates are written to disk, read through ReadInputPhreeqc, and the resulting
// species list, settings and printed text are checked. The transport processes come first, because
// the reader looks the marked species up among them. Read then writes the template as m.pqc, runs
// the reader under Capture and hands back output and exit code, while the parsed state is
// inspected on the registered coupling through c(). Templates that cannot be used are run the same
// way and judged by exit code and message.
const std::string kSummaryOne =
    " Found in *.pqc file: 2 master species (excluding pH, H+ and pe), 1 equilibrium phases,  0 "
    "ion exchangers, 0 (exclusively) kinetic species, 0 gas species and 0 secondary species, 0 "
    "additional punch commands.\n";

// Ca and C are the two master species that kSummaryOne counts; pH and pe are left out of that
// count. The block closes with its own end line, so tests can append further blocks directly to
// the string.
const std::string kSolution =
    "SOLUTION 1\n"
    " units mol/kgw\n"
    " temp 25 # temp\n"
    " Ca 1e-3 # comp\n"
    " C 2e-3 # comp\n"
    " pH 7 # comp\n"
    " pe 4 # comp\n"
    "#ende\n";

// Ca, C, pH and pe transported over two nodes.
struct ReaderModel : PhreeqcTestModel
{
    // The order of these calls fixes the process indices: Ca 0, C 1, pH 2, pe 3. Components that a
    // test adds later start at 4, and the expected pqc_process values rely on that.
    ReaderModel() : PhreeqcTestModel(2)
    {
        for (const char* name : {"Ca", "C", "pH", "pe"})
            Component(name, {0.0, 0.0});
    }
    // Reads `text` as the template: what it printed and how it ended.
    CallResult Read(const std::string& text)
    {
        // Components must be registered before this point, since the lookup runs against the
        // processes that exist when the template is read.
        CPhreeqcCoupling& c = Coupling(text);
        return Capture(
            [&]
            {
                std::ifstream in(c.pqc_file);
                // Reached only when the reader returns. A template that ends the run shows up in
                // the exit code instead.
                EXPECT_EQ(c.ReadInputPhreeqc(in), 1);
            });
    }
    // Call this after Read, which registers the coupling that is looked up here.
    CPhreeqcCoupling& c() { return *GetPhreeqcCoupling(); }
};

TEST(PhreeqcTemplateReader, ListsTheSpeciesInColumnOrderWithTheirProcessesAndNewLevels)
{
    ReaderModel m;
    m.Component("Calcite", {0.0, 0.0}, 1);
    // The EXCHANGE block after #STOP must not be read: X is no component here, so reading it would
    // end the run, and the summary counts 0 ion exchangers. The semicolon in the database path
    // must survive as part of the name.
    const CallResult r = m.Read("DATABASE /data/my;db.dat\n#ende\nTITLE ignored\n" + kSolution +
                                "EQUILIBRIUM_PHASES 1\n Calcite 0.0 0.1 # comp\n#ende\n"
                                "SELECTED_OUTPUT\n -file out.sel\n -reset false\n#ende\n"
                                "#STOP\nEXCHANGE\n X 1 # comp\n#ende\n");
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(r.out, kSummaryOne);
    const CPhreeqcCoupling& c = m.c();
    EXPECT_EQ(c.pqc_names, (std::vector<std::string>{"Ca", "C", "pH", "H+", "pe", "Calcite"}));
    // H+ gets a column after pH although the template does not list it. No process carries it
    // here, so its entry is -1 and gamma_Hplus is -1.0; pe and Calcite still map to processes 3
    // and 4.
    EXPECT_EQ(c.pqc_process, (std::vector<int>{0, 1, 2, -1, 3, 4}));
    EXPECT_EQ(c.gamma_Hplus, -1.0);
    EXPECT_EQ(c.database_file, "/data/my;db.dat");
    EXPECT_EQ(c.selected_output_file, "out.sel");
}

TEST(PhreeqcTemplateReader, ReadsSpeciesOfEveryBlockAndItsSettings)
{
    ReaderModel m;
    for (const char* name : {"Calcite", "X", "CO2(g)", "Dolomite", "CO2"})
        m.Component(name, {0.0, 0.0}, 1);
    // Registered last on purpose: four processes from ReaderModel and five from the loop take 0 to
    // 8, so H+ has index 9 while its column stays directly after pH.
    m.Component("H+", {1e-7, 1e-7});
    // Calcite appears under both EQUILIBRIUM_PHASES and KINETICS and must be listed once, as a
    // phase. That leaves Dolomite as the one kinetic species. The option lines between the species
    // carry no component mark and add no column.
    const CallResult r = m.Read(
        "DATABASE\n#ende\nSOLUTION 1\n Ca 1 # comp\n C 1 # comp\n pH 7 charge # comp\n"
        " pe 4 # comp\n#ende\n"
        "EQUILIBRIUM_PHASES 1\n Calcite 0 1 # comp\n#ende\n"
        "EXCHANGE 1\n X 1 # comp\n#ende\n"
        "GAS_PHASE 1\n -pressure 1\n CO2(g) 0.1 # comp\n#ende\n"
        "KINETICS 1\n Calcite # comp\n -m0 1\n -m 1\n -steps 10 in 2 steps\n"
        " Dolomite # comp\n#ende\n"
        "ADDITIONAL_OUTPUT\n CO2 # comp\n#ende\n"
        "ADDITIONAL_PUNCH\n10 PUNCH MOL(\"CO2\")\n#ende\n");
    ASSERT_FALSE(r.exit_code) << r.out;
    const CPhreeqcCoupling& c = m.c();
    EXPECT_EQ(c.pqc_names, (std::vector<std::string>{"Ca", "C", "pH", "H+", "pe", "Calcite", "X",
                                                     "CO2(g)", "Dolomite", "CO2"}));
    // H+ is the ninth process; every slot is the new level.
    EXPECT_EQ(c.pqc_process[3], 9);
    EXPECT_EQ(c.pqc_slot, std::vector<int>(10, 1));
    EXPECT_EQ(c.master_count, 2);
    EXPECT_EQ(c.phase_count, 1);
    EXPECT_EQ(c.exchange_count, 1);
    EXPECT_EQ(c.gas_count, 1);
    EXPECT_EQ(c.kinetic_count, 1);  // Calcite is a phase already
    EXPECT_EQ(c.additional_count, 1);
    EXPECT_EQ(c.additional_punch, (std::vector<std::string>{"10 PUNCH MOL(\"CO2\")"}));
    // Set by the word "charge" on the pH line; kSolution has no such word and gives 0.
    EXPECT_EQ(c.ph_charge, 1);
    // With H+ transported the coefficient starts at 1.0, in contrast to -1.0 when no process
    // carries H+.
    EXPECT_EQ(c.gamma_Hplus, 1.0);
    EXPECT_EQ(c.database_file, "");  // a DATABASE line without its path
    // The name in use when the template has no SELECTED_OUTPUT block.
    EXPECT_EQ(c.selected_output_file, "phout_sel.dat");
    EXPECT_EQ(r.out,
              " pH found and H+ found, pH for PHREEQC input is calculated using gamma_H+ and [H+] "
              "1\n Found in *.pqc file: 2 master species (excluding pH, H+ and pe), 1 equilibrium "
              "phases,  1 ion exchangers, 1 (exclusively) kinetic species, 1 gas species and 1 "
              "secondary species, 1 additional punch commands.\n");
}

TEST(PhreeqcTemplateReader, TakesTheTemperatureFromTheTemplateOnlyWithoutHeatTransport)
{
    for (const bool heat : {false, true})
    {
        SCOPED_TRACE(heat);
        ReaderModel m;
        // The heat process has to exist before the template is read, because its presence decides
        // whether the temp line counts.
        if (heat)
            m.Process(ProcessType::HEAT_TRANSPORT, "TEMPERATURE1", {298.15, 298.15});
        ASSERT_FALSE(m.Read(kSolution).exit_code);
        // Without heat transport the 25 of the temp line in kSolution is taken; with it the value
        // is -1 and the flag is set.
        EXPECT_EQ(m.c().pqc_temperature, heat ? -1.0 : 25.0);
        EXPECT_EQ(m.c().temperature_from_heat, heat ? 1 : 0);
        EXPECT_EQ(m.c().ph_charge, 0);
    }
}

TEST(PhreeqcTemplateReader, WarnsWhenThePunchLinesAndTheAdditionalSpeciesDiffer)
{
    // Three additional species face two PUNCH lines. The mismatch is reported but the reading goes
    // on, so no exit code is expected.
    ReaderModel m;
    for (const char* name : {"A", "B", "D"})
        m.Component(name, {0.0, 0.0});
    const CallResult r =
        m.Read(kSolution +
               "ADDITIONAL_OUTPUT\n A # comp\n B # comp\n D # comp\n#ende\n"
               "ADDITIONAL_PUNCH\n10 PUNCH MOL(\"A\")\n20 PUNCH SI(\"B\")\n#ende\n");
    ASSERT_FALSE(r.exit_code);
    // The searched text begins with the end of the summary line, which also pins the warning to
    // the place right after it.
    EXPECT_NE(r.out.find(" 3 secondary species, 2 additional punch commands.\n Warning in "
                         "PhreeqC-Interface: \n No. of additional output species is different "
                         "from \n No. of additional PUNCH commands. \n Check Keywords "
                         "ADDITIONAL_OUTPUT and ADDITIONAL_PUNCH!\n"),
              std::string::npos)
        << r.out;
}

// One template that must end the run, with a part of the message it must print.
struct StopCase
{
    // Also used as the suffix of the test's name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    std::string text;
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StopCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

class PhreeqcTemplateStop : public testing::TestWithParam<StopCase>
{
};

// Every species must be a component that a transport process carries; a
// template must be readable as one.
TEST_P(PhreeqcTemplateStop, EndsTheRunNamingWhatIsWrong)
{
    ReaderModel m;
    const CallResult r = m.Read(GetParam().text);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
    // The message must also name the template file.
    EXPECT_NE(r.out.find("m.pqc"), std::string::npos) << r.out;
}

// Joined between the block's name and the species, for example " PHREEQC KINETICS", this text,
// then Quartz and the closing quote.
const std::string kNotComponent = " SPECIES not in Tarnix components - Stopping\n species \"";

// The first three cases name a species without a process, one per kind of block. The others break
// the layout: a block left open, no SOLUTION, blocks out of order, and a temperature that is no
// number. A repeated SOLUTION is caught with the same wording as a wrong order, since a block may
// not follow itself.
INSTANTIATE_TEST_SUITE_P(
    Template, PhreeqcTemplateStop,
    testing::Values(
        StopCase{"SolutionSpecies", "SOLUTION\n Mg 1 # comp\n#ende\n",
                 " PHREEQC SOLUTION" + kNotComponent + "Mg\""},
        StopCase{"PhaseSpecies", kSolution + "EQUILIBRIUM_PHASES\n Gypsum 0 1 # comp\n#ende\n",
                 " PHREEQC EQUILIBRIUM_PHASES" + kNotComponent + "Gypsum\""},
        StopCase{"KineticSpecies", kSolution + "KINETICS\n Quartz # comp\n#ende\n",
                 " PHREEQC KINETICS" + kNotComponent + "Quartz\""},
        StopCase{"BlockWithoutItsEnd", "SOLUTION\n Ca 1 # comp\n",
                 "Error: the SOLUTION block of the PHREEQC template has no \"#ende\" line"},
        StopCase{"NoSolution", "EQUILIBRIUM_PHASES\n#ende\n",
                 "Error: the PHREEQC template has no SOLUTION block"},
        StopCase{"BlocksOutOfOrder", kSolution + "EXCHANGE\n#ende\nEQUILIBRIUM_PHASES\n#ende\n",
                 "Error: the PHREEQC template gives its EQUILIBRIUM_PHASES block after its "
                 "EXCHANGE block"},
        StopCase{"SecondSolution", kSolution + kSolution,
                 "gives its SOLUTION block after its SOLUTION block"},
        StopCase{"TemperatureNoNumber", "SOLUTION\n temp warm\n#ende\n",
                 "Error: SOLUTION temp value \"warm\""}),
    [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// pH and pe are looked up like the master species.
TEST(PhreeqcTemplateReader, StopsForAPhOrPeThatNoProcessTransports)
{
    for (const char* missing : {"pH", "pe"})
    {
        SCOPED_TRACE(missing);
        // The plain base model is used because ReaderModel would register all four components,
        // including the one that has to be absent.
        PhreeqcTestModel m(1);
        for (const char* name : {"Ca", "C", "pH", "pe"})
            if (std::string(name) != missing)
                m.Component(name, {0.0});
        CPhreeqcCoupling& c = m.Coupling(kSolution);
        std::ifstream in(c.pqc_file);
        const CallResult r = Capture([&] { c.ReadInputPhreeqc(in); });
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.out.find(" PHREEQC SOLUTION" + kNotComponent + missing + "\""),
                  std::string::npos)
            << r.out;
    }
}
}  // namespace
}  // namespace trx::test
