// The reaction interface's dump files: the mineral-moles Tecplot file and
// the process-value dumps, their time steps and their layout.

#include "chemistry/reaction_interface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/model_paths.h"
#include "base/result_file.h"
#include "control/time_discretization.h"
#include "tests/chemistry/reaction_interface_fixture.h"
#include "tests/support/capture.h"

namespace trx::test
{
namespace
{
// Runs the reaction interface's two dump writers on tiny meshes and compares the files they leave
// in a temporary folder. SetUp directs the model paths there, Column builds the usual two-node
// model, and Steps adds a time record whose length tells the writers which step is the last. A
// test then sets the dump interval and the global current_time_step, changes concentrations where
// needed and calls a writer. The results are read back as whole text, as the list of zone steps,
// or merely as a file that exists or not.
class InterfaceDumps : public InterfaceModel
{
protected:
    // The base name "m" is the prefix of the output files, as in m_mineral_moles.tec and m_A.dump.
    void SetUp() override { SetModelPaths((dir_.path() / "m").string()); }

    // A first time record of `steps` prescribed steps.
    static void Steps(int steps)
    {
        // One history entry per step: with 12 entries, step 12 is the last one and is written
        // whatever the interval.
        auto* tim = new CTimeDiscretization();
        for (int i = 0; i < steps; ++i)
            tim->step_history.push_back(1.0);
        time_registry.push_back(tim);
    }
    // A line of two nodes with a medium of porosity model 13, a solid
    // Calcite and an aqueous A.
    REACTINT& Column()
    {
        UseMesh(BuildMesh({{0, 0, 0}, {2, 0, 0}}, {{MshElemType::LINE, {0, 1}}}));
        AddMedium(0.25, 13);
        AddComponent("Calcite", 1);
        AddComponent("A", 0);
        REACTINT& rei = Interface();
        // The two porosities differ so that a mix-up of nodes would show in the scaled values.
        rei.node_porosity = {0.25, 0.5};
        // One entry per component in the order of registration, Calcite then A; slot 1 is the new
        // time level.
        rei.component_value_slots = {1, 1};
        return rei;
    }
    // The zones written when the writer runs at steps 1 to `last`.
    static std::vector<long> ZoneSteps(const std::filesystem::path& file)
    {
        std::vector<long> steps;
        std::istringstream in(ReadFile(file));
        std::string line;
        const std::string mark = "ZONE T=\"aktueller_zeitschritt=";
        // Comparing at position 0 accepts the mark at the start of a line only. stol then stops at
        // the quote after the number, so "=12\", N=2" gives 12.
        while (std::getline(in, line))
            if (line.rfind(mark, 0) == 0)
                steps.push_back(std::stol(line.substr(mark.size())));
        return steps;
    }
    std::filesystem::path File(const std::string& name) const { return dir_.path() / name; }

    TempDir dir_;
};

TEST_F(InterfaceDumps, MineralMolesPerBulkVolumeAndTheNodePorosity)
{
    REACTINT& rei = Column();
    rei.mineral_dump_interval = 1;
    // Moles per solid volume become moles per bulk volume through the factor 1 - porosity: 8 * (1
    // - 0.25) = 6 at node 0 and 2 * (1 - 0.5) = 1 at node 1.
    Concentration("Calcite", 0) = 8.0;
    Concentration("Calcite", 1) = 2.0;
    // A is aqueous, so this striking value must not appear in the file.
    Concentration("A", 0) = 99.0;
    current_time_step = 1;
    rei.WriteMineralMolesTec();
    // The line element is written as a quadrilateral by repeating its nodes, with numbers counted
    // from 1: nodes 0 and 1 become "1  2  2  1".
    EXPECT_EQ(ReadFile(File("m_mineral_moles.tec")),
              "VARIABLES = \"x\" \"y\" \"z\" \"Calcite\" \"nodeporosity\" \n"
              "ZONE T=\"aktueller_zeitschritt=1\", N=2, E=1 F=FEPOINT, ET=QUADRILATERAL\n"
              "0.000000000000e+00 0.000000000000e+00 0.000000000000e+00 6.000000000000e+00 "
              "2.500000000000e-01\n"
              "2.000000000000e+00 0.000000000000e+00 0.000000000000e+00 1.000000000000e+00 "
              "5.000000000000e-01\n"
              "1  2  2  1\n");
}

TEST_F(InterfaceDumps, MineralMolesAtStepOneTheIntervalAndTheLastStep)
{
    REACTINT& rei = Column();
    Steps(12);
    // Interval 5 over 12 steps gives the first step, the multiples 5 and 10, and the last step.
    // Zero and negative intervals leave just the first and the last.
    for (const auto& [interval, steps] :
         {std::pair<int, std::vector<long>>{5, {1, 5, 10, 12}}, {0, {1, 12}}, {-1, {1, 12}}})
    {
        rei.mineral_dump_interval = interval;
        for (current_time_step = 1; current_time_step <= 12; ++current_time_step)
            rei.WriteMineralMolesTec();
        // The file is not removed between the passes, so the exact list also shows that step 1
        // starts it anew instead of appending to the zones of the pass before.
        EXPECT_EQ(ZoneSteps(File("m_mineral_moles.tec")), steps) << interval;
    }
}

TEST_F(InterfaceDumps, MineralMolesNeedAMediumOfModel13)
{
    REACTINT& rei = Column();
    // Step and interval would both call for output here; the porosity model alone has to prevent
    // it.
    medium_registry.front()->porosity_model = 1;
    rei.mineral_dump_interval = 1;
    current_time_step = 1;
    rei.WriteMineralMolesTec();
    EXPECT_FALSE(std::filesystem::exists(File("m_mineral_moles.tec")));
}

TEST_F(InterfaceDumps, TecplotElementTypeOfTheLastTypeThatHasElements)
{
    // The second mesh mixes a tetrahedron with a prism and must be named BRICK, while the
    // tetrahedron alone keeps its own type. A quadrilateral with a triangle stays QUADRILATERAL.
    const struct
    {
        std::vector<Xyz> nodes;
        std::vector<ElementNodes> elements;
        const char* type;
    } meshes[] = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}},
         {{MshElemType::QUAD, {0, 1, 2, 3}}, {MshElemType::TRIANGLE, {1, 4, 2}}},
         "QUADRILATERAL"},
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0, 1, 1}, {1, 0, 1}},
         {{MshElemType::TETRAHEDRON, {0, 1, 2, 3}}, {MshElemType::PRISM, {0, 1, 2, 3, 6, 5}}},
         "BRICK"},
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         {{MshElemType::TETRAHEDRON, {0, 1, 2, 3}}},
         "TETRAHEDRON"},
    };
    for (const auto& m : meshes)
    {
        // Mesh, medium and interface are registered globally, so each pass gets its own fresh
        // model and sets the paths and the mesh again.
        FreshModel fresh;
        SetModelPaths((dir_.path() / "m").string());
        UseMesh(BuildMesh(m.nodes, m.elements));
        AddMedium(0.3, 13);
        REACTINT& rei = Interface();
        rei.node_porosity.assign(m.nodes.size(), 0.3);
        // Step 1 is written whatever the interval, so none has to be set. With no component
        // registered, the porosity is the one value after the coordinates.
        current_time_step = 1;
        rei.WriteMineralMolesTec();
        const std::string text = ReadFile(File("m_mineral_moles.tec"));
        EXPECT_NE(text.find("ZONE T=\"aktueller_zeitschritt=1\", N=" +
                            std::to_string(m.nodes.size()) + ", E=" +
                            std::to_string(m.elements.size()) +
                            " F=FEPOINT, ET=" + m.type + "\n"),
                  std::string::npos)
            << text;
    }
}

TEST_F(InterfaceDumps, ProcessDumpsHoldTheLatestStepOfTheirInterval)
{
    REACTINT& rei = Column();
    rei.pcs_dump_interval = 3;
    Steps(7);
    for (current_time_step = 1; current_time_step <= 7; ++current_time_step)
    {
        Concentration("A", 1) = 10.0 * current_time_step;
        // Removing the file before each call makes its existence tell whether this very call wrote
        // it.
        std::filesystem::remove(File("m_A.dump"));
        rei.DumpAllProcessValues();
        // With interval 3 and 7 steps the dump is due at 3, 6 and, as the last step, 7.
        const bool due = current_time_step % 3 == 0 || current_time_step == 7;
        ASSERT_EQ(std::filesystem::exists(File("m_A.dump")), due) << current_time_step;
        if (current_time_step == 6)
        {
            // Node 1 holds 10 * 6 = 60 at step 6, and node 0 was never changed from 0. Unlike the
            // Tecplot file, nodes are numbered from 0 here.
            EXPECT_EQ(ReadFile(File("m_A.dump")),
                      "#0#0#0#1#100000#0#4.2.13 #########################################\n"
                      "1 1 4\n"
                      "1 1\n"
                      "A, [-]\n"
                      "0 0.000000000000e+00 \n"
                      "1 6.000000000000e+01 \n");
        }
    }
    // Solids are dumped too, each component in a file of its own.
    EXPECT_TRUE(std::filesystem::exists(File("m_Calcite.dump")));
}

TEST_F(InterfaceDumps, IntervalZeroWritesAtTheLastStepOnly)
{
    REACTINT& rei = Column();
    rei.pcs_dump_interval = 0;
    Steps(4);
    // Step 1 gets no dump here, in contrast to the mineral file. The loop leaves current_time_step
    // at 4, the last step, and the call after it relies on that.
    for (current_time_step = 1; current_time_step <= 3; ++current_time_step)
        rei.DumpAllProcessValues();
    EXPECT_FALSE(std::filesystem::exists(File("m_A.dump")));
    rei.DumpAllProcessValues();
    EXPECT_TRUE(std::filesystem::exists(File("m_A.dump")));
}

TEST_F(InterfaceDumps, DumpNamesStayInTheModelFolder)
{
    REACTINT& rei = Column();
    // After the prefix "m_" the leading "../" turns into two underscores and the later slash into
    // one, which gives m___up_x.dump.
    AddComponent("../up/x");
    rei.pcs_dump_interval = 1;
    current_time_step = 1;
    rei.DumpAllProcessValues();
    EXPECT_TRUE(std::filesystem::exists(File("m___up_x.dump")));
    // Used as a path, the name would have led to a folder "up" beside the temporary one.
    EXPECT_FALSE(std::filesystem::exists(dir_.path().parent_path() / "up"));
}

TEST_F(InterfaceDumps, AFileThatCannotBeWrittenEndsTheRun)
{
    REACTINT& rei = Column();
    // The folder "missing" is never created, so the output file cannot be opened.
    SetModelPaths((dir_.path() / "missing" / "m").string());
    rei.mineral_dump_interval = 1;
    current_time_step = 1;
    // Both calls run under Capture, because ending the run must be recorded as an exit code and
    // not stop the test program.
    const CallResult r = Capture(
        [&]
        {
            rei.WriteMineralMolesTec();
            trx::CheckResultFiles();
        });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("m_mineral_moles.tec could not be written"), std::string::npos)
        << r.out;
}
}  // namespace
}  // namespace trx::test
