// Mistakes a user makes in the model files, one row each: the quickstart
// column changed in one point, run as a whole. A mistake that would give a
// result the user never wrote ends the run (exit code 1) with a message that
// names the file, the line and the word; one after which the run gives what
// the user wrote is a warning and the run ends normally.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/models/model_files.h"

namespace trx::test
{
namespace
{
// The four string constants of this file, kFlow, kHeat, kSolid and kComponent, are built at
// program start in the order of their definitions. The table kMistakes uses kFlow, kSolid and
// kComponent while it is itself being built, so they must stay above it.
const std::string kFlow = "GROUNDWATER_FLOW";
const std::string kHeat = "HEAT_TRANSPORT";
// Looked for in standard output as exact text. The test demands it when a row expects exit code 0
// and forbids it for any other code.
constexpr const char* kNormalEnd = "^O^: Your simulation is terminated normally ^O^";
// Named after the model, the geometry type, the process and the element type, and relative to the
// folder of the model: a row that calls In must put its folder in front. Being a plain character
// pointer, it has to be turned into a std::string before it can be joined to a literal.
constexpr const char* kDomainFile = "quickstart_domain_GROUNDWATER_FLOW_line.tec";

// One row: the change to the quickstart and what the run must give.
struct Mistake
{
    using Change = std::function<void(ModelFiles&)>;
    using Check = std::function<void(const ModelRun&)>;

    // Becomes the last part of the GoogleTest name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    std::string name;
    // Runs in the test body on a fresh quickstart, not when the table is built, so a row cannot
    // affect the files of another row.
    Change change;
    // A row that does not call Exits expects the run to stop with an error.
    int exit_code = 1;
    // Each piece is searched for on its own: their order in the output is not checked, and text
    // between two pieces may vary. An empty list asks for no message, which leaves the exit code,
    // the normal-end text and the check to decide.
    std::vector<std::string> says;  // pieces of standard output
    // Path of the model without extension, as handed to ModelRun. The keys of ModelFiles complete
    // it: ".bc" stands for quickstart.bc and "_k.dat" for quickstart_k.dat.
    std::string base = "quickstart";
    // Optional. Left empty unless the row calls Then, and the test asks for that before calling
    // it.
    Check check;

    // Takes what no row can do without; the setters below add the rest. Both arguments come by
    // value and are moved in, so a row can pass temporaries without a second copy of the strings.
    Mistake(std::string row, Change c) : name(std::move(row)), change(std::move(c)) {}
    // The comma operator does the assignment first and then yields *this, which lets calls be
    // chained. The result is a reference to the temporary of the row, and the table copies from it
    // before the temporary dies at the end of the initializer. Mistake must therefore stay
    // copyable.
    Mistake& Exits(int code) { return exit_code = code, *this; }
    // Appends, so a row may call it several times, as MisspeltPrimaryVariable does for a warning
    // followed by an error. The other setters overwrite what an earlier call stored.
    Mistake& Says(std::string piece) { return says.push_back(std::move(piece)), *this; }
    // Moves the model into a subfolder and keeps its name: In("column") gives "column/quickstart".
    // The messages and result files of such a row are then to be sought with that folder in mind.
    Mistake& In(std::string folder) { return base = folder + "/quickstart", *this; }
    // For what a piece of output cannot express: values in result files, files that must or must
    // not exist, or a text that must be absent.
    Mistake& Then(Check c) { return check = std::move(c), *this; }
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Mistake. Without it a failing row would be shown as a dump of the object's bytes instead of
// its name.
void PrintTo(const Mistake& m, std::ostream* os)
{
    *os << m.name;
}

// Holds no state and no set-up: the test body builds its own files and its own run, so rows can
// run alone or in any order.
class ModelMistakes : public testing::TestWithParam<Mistake>
{
};

// The heads of the last zone of the domain file: between the fixed heads 9
// and 10 m, as a column of positive conductivity gives them.
void HeadsBetweenTheFixedHeads(const ModelRun& run)
{
    // Shared by rows whose change must leave the flow solution sound. It tests bounds and not a
    // profile, so it holds whatever the storage or the time steps make of the values in between.
    const auto zones = ReadTecplotDomain(run.File(kDomainFile), "HEAD");
    // Guards zones.back(), which is undefined on an empty vector. A failed ASSERT leaves this
    // function only: a check that calls it goes on with its next statement, so it must guard its
    // own reads as well.
    ASSERT_FALSE(zones.empty());
    for (const NodeValue& node : zones.back().nodes)
    {
        // The bounds are inclusive because the end nodes carry the fixed heads themselves. EXPECT
        // rather than ASSERT lets one run list every node that lies outside, each with its place
        // on the column.
        EXPECT_GE(node.value, 9.0) << "x = " << node.x;
        EXPECT_LE(node.value, 10.0) << "x = " << node.x;
    }
}

// `size` bytes that hold no keyword.
std::string Junk(std::size_t size)
{
    // A fixed seed, and a generator whose sequence the C++ standard prescribes: the same size
    // gives the same bytes on each run and platform, so a failure can be repeated. The junk rows,
    // all of 4096 bytes, therefore share one text.
    std::mt19937 bytes(40);
    std::string text(size, '\0');
    for (char& c : text)
    {
        // Keeps the lowest 8 of the 32 random bits, so zero bytes, line ends and bytes above 127
        // can occur, as in a binary file that was given a model's extension.
        c = static_cast<char>(bytes() & 0xff);
        // '#' starts a block header and '$' a keyword. A chance match would turn the expected
        // warning about a file without blocks into an error about an unknown header. Putting '?'
        // in their place keeps the size as asked.
        if (c == '#' || c == '$')
            c = '?';
    }
    return text;
}

// Replaces `from` by `to` in the file of extension `extension`.
Mistake::Change Edit(const std::string& extension, const std::string& from, const std::string& to)
{
    // The lambda runs long after Edit has returned, when the test body calls it. Capturing with
    // [=] copies the strings behind the three references; capturing by reference would leave it
    // with dangling ones. Since `from` is matched as text, its leading blanks and line ends count:
    // "  1\n" is not " 1\n".
    return [=](ModelFiles& f) { Replace(f[extension], from, to); };
}

Mistake::Change Write(const std::string& extension, const std::string& text)
{
    // Sets the whole file and so needs no text to match, unlike Edit. It serves both to add a file
    // and to replace one, and with "" it gives a file that exists but is empty. Leaving a file out
    // altogether takes erase, as in NoInitialConditionFile.
    return [=](ModelFiles& f) { f[extension] = text; };
}

const std::string kSolid =
    Block("#SOLID_PROPERTIES", {"$DENSITY", " 1 2000.0", "$THERMAL", " EXPANSION", " 1.0e-5",
                                " CAPACITY", " 1 800.0", " CONDUCTIVITY", " 1 2.0"}) +
    "#STOP\n";
const std::string kComponent =
    Block("#COMPONENT_PROPERTIES",
          {"$NAME", " Tracer", "$MOBILE", " 1", "$DIFFUSION", " 1 0.0", "$DECAY", " 1 1.0e-3"}) +
    "#STOP\n";

// The quickstart with a HEAT_TRANSPORT process at 20 degrees everywhere and
// no heat condition: the temperature stays 20.
void WithHeat(ModelFiles& f)
{
    // The new block takes the place of the end mark and brings the mark back behind itself, so the
    // file still ends with #STOP. The same pattern serves the edits of the other files below.
    Replace(f[".pcs"], "#STOP", Block("#PROCESS", {"$PCS_TYPE", " " + kHeat}) + "#STOP");
    // The variable is TEMPERATURE1 with its number; the row VariableWithoutItsNumber shows that
    // plain TEMPERATURE is refused. Setting it on the whole domain gives every node the same start
    // value, so there is no gradient to conduct heat and nothing for the flow to carry along.
    Replace(f[".ic"], "#STOP",
            Condition("#INITIAL_CONDITION", kHeat, "TEMPERATURE1", "DOMAIN", 20.0) + "#STOP");
    // These lines start with '$' and not with '#', so they extend the fluid block that is still
    // open in front of #STOP instead of starting a second fluid.
    Replace(f[".mfp"], "#STOP",
            " $SPECIFIC_HEAT_CAPACITY\n  1 4000.0\n $HEAT_CONDUCTIVITY\n  1 0.6\n#STOP");
    // Heat transport also needs the capacity and conductivity of the solid, which kSolid supplies.
    // This sets the whole file, so an earlier change to ".msp" would be lost: call WithHeat before
    // other edits, as DomainOutputOfAnotherProcessValue does.
    f[".msp"] = kSolid;
    // Numerics and time steps are given per process, so the heat process needs blocks of its own
    // beside those of the flow.
    Replace(f[".num"], "#STOP", Numerics(kHeat) + "#STOP");
    // Matches the flow, whose 20 steps of 10 s also end at 200 s, so both processes cover the same
    // time.
    Replace(f[".tim"], "#STOP", TimeSteps(kHeat, 20, 200.0) + "#STOP");
}

// A distributed permeability of the column's ten elements: 1e-4 m/s each.
std::string PermeabilityFile()
{
    // The header ties the values to the flow process, to the permeability and to elements; the
    // pairs of element number and value follow $DATA.
    std::string text =
        "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\n GROUNDWATER_FLOW\n$MMP_TYPE\n PERMEABILITY\n"
        "$DIS_TYPE\n ELEMENT\n$DATA\n";
    // Writes "0 1.0e-4" to "9 1.0e-4". The bound 10 is the number of elements in the quickstart
    // mesh and must change with it. The value equals the ISOTROPIC one of the quickstart, so
    // reading the file describes the same uniform column.
    for (int e = 0; e < 10; ++e)
        text += std::to_string(e) + " 1.0e-4\n";
    // Closes the file with the end mark that the model files use too.
    return text + "#STOP\n";
}

// One row per test: change a fresh quickstart, run the program on it, then compare exit code,
// normal-end text, messages and, where given, results. The checks before the row's own one are
// EXPECTs, so a wrong exit code still shows which messages are missing.
TEST_P(ModelMistakes, AreNamedWhereTheyStand)
{
    const Mistake& m = GetParam();
    // A new set of files for each row. The change has to be applied before ModelRun is made,
    // because the run takes the files as they are then.
    ModelFiles files = Quickstart();
    m.change(files);
    // The result is held by `run`, and `r` only refers to it, so `run` must live to the end of the
    // test. The row's check needs it as well, to find the result files.
    const ModelRun run(m.base, files);
    const ProgramResult& r = run.result;

    // Compares the exact code and not just zero against non-zero, so a crash with another code
    // does not pass for a reported mistake. Both output streams are printed on failure, though
    // messages are sought in standard output only.
    EXPECT_EQ(r.exit_code, m.exit_code) << r.out << r.err;
    // Two truth values are compared, so it fails both ways: a run that stops with code 1 but still
    // prints the normal end, and a run that returns 0 without printing it.
    EXPECT_EQ(r.out.find(kNormalEnd) != std::string::npos, m.exit_code == 0) << r.out;
    for (const std::string& piece : m.says)
        EXPECT_NE(r.out.find(piece), std::string::npos) << "missing: " << piece << "\n" << r.out;
    // Calling an empty std::function would throw std::bad_function_call, so rows without a check
    // are skipped here.
    if (m.check)
        m.check(run);
}

const Mistake kMistakes[] = {
    // ---- The mesh ------------------------------------------------------------
    Mistake("NodeNumberOutsideTheMesh", Edit(".msh", "10 10.0 0.0 0.0", "77 10.0 0.0 0.0"))
        .Says("Error: mesh file quickstart.msh, line 16: node record 11 has number 77, but the "
              "nodes of a mesh are numbered 0, 1, 2 ... in the order of their records (this "
              "mesh: 0 to 10)"),
    Mistake("ElementNumberNotItsPosition", Edit(".msh", "9 0 line 9 10", "77777 0 line 9 10"))
        .Says("Error: mesh file quickstart.msh, line 28: element record 10 has number 77777, but "
              "the elements of a mesh are numbered 0, 1, 2 ... in the order of their records "
              "(this record: 9)"),
    Mistake("ElementCountOneShort", Edit(".msh", " $ELEMENTS\n  10", " $ELEMENTS\n  9"))
        .Says("Error: mesh file quickstart.msh, line 28: $ELEMENTS gives 9 element records, but a "
              "further record follows them (\"9\"): the count must match its records"),
    Mistake("RepeatedElementLine", Edit(".msh", "9 0 line 9 10", "8 0 line 8 9"))
        .Says("Error: mesh file quickstart.msh, line 28: element record 10 has number 8"),
    Mistake("ElementLineOfAnotherType", Edit(".msh", "9 0 line 9 10", "9 0 line 8 9 10"))
        .Says("Error: mesh file quickstart.msh, line 28: element 9 (line, 2 nodes): the line "
              "holds more than its 2 node indices: \"10\" follows them (is the type word "
              "right?)"),
    Mistake("ElementWithARepeatedNode", Edit(".msh", "9 0 line 9 10", "9 0 line 9 9"))
        .Says("Error: mesh file quickstart.msh, line 28: element 9 names node 9 twice (as its "
              "nodes 1 and 2): an element's nodes must differ"),
    Mistake("DegenerateElement", Edit(".msh", "10 10.0 0.0 0.0", "10 9.0 0.0 0.0"))
        .Says("\n*** Jacobian: Det == 0 0\n  element 9 (material group 0, nodes 9 10) of the mesh "
              "file \"quickstart.msh\" has no area or volume"),
    Mistake("MeshCutBeforeItsElements",
            [](ModelFiles& f) { f[".msh"] = f[".msh"].substr(0, f[".msh"].find(" $ELEMENTS")); })
        .Says("Error: mesh file quickstart.msh: mesh 1 of 1 has no elements ($ELEMENTS)"),

    // ---- Keywords without their values -----------------------------------------
    Mistake("IsotropicWithoutValue", Edit(".mmp", "ISOTROPIC 1.0e-4", "ISOTROPIC"))
        .Says("Error: $PERMEABILITY_TENSOR has too few values: value 2 is missing from "
              "\"ISOTROPIC\"\n  file \"quickstart.mmp\", line 13\n"),
    Mistake("StorageModelWithoutValue", Edit(".mmp", "  1 1.0e-4\n", "  1\n"))
        .Says("Error: $STORAGE has too few values: value 2 is missing from \"1\"\n  file "
              "\"quickstart.mmp\", line 11\n"),
    Mistake("DensityModelWithoutValue", Edit(".mfp", "  1 1000.0\n", "  1\n"))
        .Says("Error: $DENSITY has too few values: value 2 is missing from \"1\"\n  file "
              "\"quickstart.mfp\", line 6\n"),
    Mistake("PorosityWithoutValueLine", Edit(".mmp", "$POROSITY\n  1 0.2\n", "$POROSITY\n"))
        .Says("Error: $POROSITY has no value\n  file \"quickstart.mmp\", line 8\n"),
    Mistake("HeatCapacityWithoutValue",
            [](ModelFiles& f)
            {
                // The solid file is put in place first, since the line removed next is one of its
                // own.
                f[".msp"] = kSolid;
                Replace(f[".msp"], "  1 800.0\n", "");
            })
        .Says("Error: CAPACITY has no value\n  file \"quickstart.msp\", line 7\n"),
    // A line medium takes one value of each tensor form.
    Mistake("OrthotropicTensorOnALine", Edit(".mmp", "ISOTROPIC 1.0e-4", "ORTHOTROPIC 1.0e-4"))
        .Exits(0)
        .Then(HeadsBetweenTheFixedHeads),

    // ---- Unknown and misspelt keywords ------------------------------------------
    Mistake("MisspeltTensorKeyword", Edit(".mmp", "$PERMEABILITY_TENSOR", "$PERMEABILITY_TENSR"))
        .Exits(0)
        .Says("Warning: unknown keyword \"$PERMEABILITY_TENSR\" in #MEDIUM_PROPERTIES is "
              "skipped; did you mean \"$PERMEABILITY_TENSOR\"?\n  file \"quickstart.mmp\", line "
              "12, word \"$PERMEABILITY_TENSR\"\n"),
    Mistake("MisspeltViscosity", Edit(".mfp", "$VISCOSITY", "$VISCOSTY"))
        .Exits(0)
        .Says("Warning: unknown keyword \"$VISCOSTY\" in #FLUID_PROPERTIES is skipped; did you "
              "mean \"$VISCOSITY\"?\n  file \"quickstart.mfp\", line 7, word \"$VISCOSTY\"\n"),
    Mistake("MisspeltTimeSteps", Edit(".tim", "$TIME_STEPS", "$TIME_STEP"))
        .Exits(0)
        .Says("Warning: unknown keyword \"$TIME_STEP\" in #TIME_STEPPING is skipped; did you "
              "mean \"$TIME_STEPS\"?\n  file \"quickstart.tim\", line 7, word \"$TIME_STEP\"\n"),
    // The condition without its variable is not dropped.
    Mistake("MisspeltPrimaryVariable", Edit(".bc", "$PRIMARY_VARIABLE", "$PRIMARY_VARIABEL"))
        .Says("Warning: unknown keyword \"$PRIMARY_VARIABEL\" in #BOUNDARY_CONDITION is "
              "skipped; did you mean \"$PRIMARY_VARIABLE\"?\n  file \"quickstart.bc\", line 5, "
              "word \"$PRIMARY_VARIABEL\"\n")
        .Says("Error: the #BOUNDARY_CONDITION block of file \"quickstart.bc\", line 2 has no "
              "$PRIMARY_VARIABLE"),
    Mistake("MisspeltIsotherm",
            Write(".mcp", Block("#COMPONENT_PROPERTIES", {"$NAME", " Tracer", "$MOBILE", " 1",
                                                          "$ISOTHRM", " 1 1.0e-3"}) +
                              "#STOP\n"))
        .Exits(0)
        .Says("Warning: unknown keyword \"$ISOTHRM\" in #COMPONENT_PROPERTIES is skipped; did "
              "you mean \"$ISOTHERM\"?\n  file \"quickstart.mcp\", line 6, word \"$ISOTHRM\"\n"),
    Mistake("UnknownSolidKeyword",
            Write(".msp", Block("#SOLID_PROPERTIES", {"$DENSITY", " 1 2000.0",
                                                      "$HEAT_CONDUCTIVITY", " 1 2.0"}) +
                              "#STOP\n"))
        .Exits(0)
        .Says("Warning: unknown keyword \"$HEAT_CONDUCTIVITY\" in #SOLID_PROPERTIES is skipped\n"
              "  file \"quickstart.msp\", line 4, word \"$HEAT_CONDUCTIVITY\"\n"),
    // A tensor word is taken by its first letter, with a warning.
    Mistake("MisspeltTensorWord", Edit(".mmp", "ISOTROPIC", "ISOTROPC"))
        .Exits(0)
        .Says("Warning: $PERMEABILITY_TENSOR word \"ISOTROPC\" is none of \"ISOTROPIC\", "
              "\"ORTHOTROPIC\", \"ANISOTROPIC\", \"FILE\"; it is read as \"ISOTROPIC\" by its "
              "first letter\n  file \"quickstart.mmp\", line 13, word \"ISOTROPC\"\n")
        .Then(HeadsBetweenTheFixedHeads),

    // ---- Conditions that match nothing -------------------------------------------
    Mistake("MisspeltVariable", Edit(".bc", "  HEAD", "  HAED"))
        .Says("Error: $PRIMARY_VARIABLE \"HAED\" is no primary variable (did you mean "
              "\"HEAD\"?)\n  file \"quickstart.bc\", line 6, word \"HAED\"\n"),
    Mistake("VariableWithoutItsNumber", Edit(".bc", "  HEAD", "  TEMPERATURE"))
        .Says("Error: $PRIMARY_VARIABLE \"TEMPERATURE\" is no primary variable (did you mean "
              "\"TEMPERATURE1\"?)\n  file \"quickstart.bc\", line 6, word \"TEMPERATURE\"\n"),
    Mistake("VariableTheProcessLacks", Edit(".bc", "  HEAD", "  TEMPERATURE1"))
        .Says("Error: the #BOUNDARY_CONDITION block of file \"quickstart.bc\", line 2 names the "
              "variable \"TEMPERATURE1\", which the GROUNDWATER_FLOW process lacks; its primary "
              "variables are \"HEAD\""),
    Mistake("MisspeltProcessType", Edit(".bc", "GROUNDWATER_FLOW", "GROUNDWATER_FLOWW"))
        .Says("Error: $PCS_TYPE \"GROUNDWATER_FLOWW\" is no process type (did you mean "
              "\"GROUNDWATER_FLOW\"?); the model's processes are \"GROUNDWATER_FLOW\"\n  file "
              "\"quickstart.bc\", line 4, word \"GROUNDWATER_FLOWW\"\n"),
    Mistake("UnknownGeometryType", Edit(".bc", "POINT LEFT", "CIRCLE LEFT"))
        .Says("Error: $GEO_TYPE \"CIRCLE\" is no geometry type; the types are \"POINT\", "
              "\"POLYLINE\", \"SURFACE\", \"VOLUME\", \"DOMAIN\"\n  file \"quickstart.bc\", line "
              "8, word \"CIRCLE\"\n"),
    Mistake("LinearPointOffThePolyline",
            Edit(".bc", "  POINT LEFT\n $DIS_TYPE\n  CONSTANT 10.0",
                 "  POLYLINE AXIS\n $DIS_TYPE\n  LINEAR 2\n  0 10.0\n  99 10.0"))
        .Says("Error in the boundary conditions: $DIS_TYPE LINEAR on polyline AXIS: point 99 "
              "does not lie on the polyline, whose points are 0, 1"),
    Mistake("CopyFromAPointTheGeometryLacks",
            Edit(".bc", "  CONSTANT 9.0\n", "  CONSTANT 9.0\n $COPY_VALUE\n  POLYLINE NOPE\n"))
        .Says("Error: $COPY_VALUE \"NOPE\" is no point of the geometry; the named points are "
              "\"LEFT\", \"RIGHT\"\n  file \"quickstart.bc\", line 21, word \"NOPE\"\n"),
    Mistake("MisspeltSourceVariable",
            Write(".st", Condition("#SOURCE_TERM", kFlow, "HEADD", "POINT RIGHT", -1.0e-5) +
                             "#STOP\n"))
        .Says("Error: $PRIMARY_VARIABLE \"HEADD\" is no primary variable (did you mean "
              "\"HEAD\"?)\n  file \"quickstart.st\", line 5, word \"HEADD\"\n"),
    // 100 m beyond the end of a column of 10 m: the condition is set at the
    // nearest node, as the user may have meant, and named.
    Mistake("PointFarOffTheMesh",
            Edit(".gli", "1 10.0 0.0 0.0 $NAME RIGHT", "1 110.0 0.0 0.0 $NAME RIGHT"))
        .Exits(0)
        .Says("Warning: the #BOUNDARY_CONDITION block of file \"quickstart.bc\", line 11 is on "
              "the point \"RIGHT\", 100 from the nearest mesh node 10, farther than the mesh's "
              "extent 10; the condition is set at that node")
        .Then(HeadsBetweenTheFixedHeads),
    // Both ends fixed on the left end: the later value holds there.
    Mistake("TwoValuesOnOnePoint", Edit(".bc", "POINT RIGHT", "POINT LEFT"))
        .Exits(0)
        .Says("Warning: the #BOUNDARY_CONDITION blocks of file \"quickstart.bc\", line 2 and of "
              "file \"quickstart.bc\", line 11 both fix HEAD of the GROUNDWATER_FLOW process at "
              "node 0, at 10 and at 9; the later value is used\n")
        .Then(
            [](const ModelRun& run)
            {
                // The warning alone does not prove which value was used, so the result file is
                // read too.
                const auto zones = ReadTecplotDomain(run.File(kDomainFile), "HEAD");
                // Stops this check before back() is called on an empty list. ASSERT needs a
                // function that returns void, which this lambda is.
                ASSERT_FALSE(zones.empty());
                // The first node is node 0 at the left end, the one both conditions name. The
                // first block gives it 10 and the second 9, so 9 shows that the later one won.
                EXPECT_EQ(zones.back().nodes.front().value, 9.0);
            }),
    // The same value twice is no conflict.
    Mistake("OneValueTwiceOnOnePoint",
            [](ModelFiles& f)
            {
                // The quickstart already fixes the head at LEFT to 10, so this block repeats the
                // same point, variable and value. Says can only require a text; that the conflict
                // warning is absent has to be tested in Then.
                Replace(f[".bc"], "#STOP",
                        Condition("#BOUNDARY_CONDITION", kFlow, "HEAD", "POINT LEFT", 10.0) +
                            "#STOP");
            })
        .Exits(0)
        .Then([](const ModelRun& run)
              { EXPECT_EQ(run.result.out.find("both fix"), std::string::npos) << run.result.out; }),
    Mistake("UnknownDistributionType", Edit(".bc", "CONSTANT 9.0", "FOO 9.0"))
        .Says("convertDisType #FOO# not found\n  file \"quickstart.bc\", line 19\n"),

    // ---- Misspelt block headers: the block would be dropped ----------------------
    Mistake("MisspeltBoundaryConditionHeader",
            [](ModelFiles& f)
            {
                const std::size_t second = f[".bc"].rfind("#BOUNDARY_CONDITION");
                f[".bc"].replace(second, 19, "#BOUNDARY_CONDITON");
            })
        .Says("Error: block header \"#BOUNDARY_CONDITON\" is no block of this file (did you mean "
              "\"#BOUNDARY_CONDITION\"?); its block would be skipped; the blocks of this file are "
              "\"#BOUNDARY_CONDITION\", \"#STOP\"\n  file \"quickstart.bc\", line 11, word "
              "\"#BOUNDARY_CONDITON\"\n"),
    Mistake("MisspeltInitialConditionHeader",
            Edit(".ic", "#INITIAL_CONDITION", "#INITIAL_CONDITON"))
        .Says("Error: block header \"#INITIAL_CONDITON\" is no block of this file (did you mean "
              "\"#INITIAL_CONDITION\"?)")
        .Says("  file \"quickstart.ic\", line 2, word \"#INITIAL_CONDITON\"\n"),
    Mistake("MisspeltSourceTermHeader",
            Write(".st", Condition("#SOURCE_TERN", kFlow, "HEAD", "POINT RIGHT", -1.0e-5) +
                             "#STOP\n"))
        .Says("(did you mean \"#SOURCE_TERM\"?)")
        .Says("  file \"quickstart.st\", line 1, word \"#SOURCE_TERN\"\n"),
    Mistake("MisspeltOutputHeader",
            [](ModelFiles& f)
            {
                const std::size_t second = f[".out"].rfind("#OUTPUT");
                // 7 is the length of "#OUTPUT"; a smaller count would leave its tail behind the
                // misspelt word.
                f[".out"].replace(second, 7, "#OUTPT");
            })
        .Says("(did you mean \"#OUTPUT\"?)")
        .Says("  file \"quickstart.out\", line 14, word \"#OUTPT\"\n"),
    Mistake("MisspeltNumericsHeader", Edit(".num", "#NUMERICS", "#NUMERIC"))
        .Says("(did you mean \"#NUMERICS\"?)")
        .Says("  file \"quickstart.num\", line 7, word \"#NUMERIC\"\n"),
    Mistake("MisspeltTimeSteppingHeader", Edit(".tim", "#TIME_STEPPING", "#TIME_STEPING"))
        .Says("(did you mean \"#TIME_STEPPING\"?)"),
    Mistake("MisspeltMediumHeader", Edit(".mmp", "#MEDIUM_PROPERTIES", "#MEDIUM_PROPERTIE"))
        .Says("(did you mean \"#MEDIUM_PROPERTIES\"?)"),
    Mistake("MisspeltPolylineHeader", Edit(".gli", "#POLYLINE", "#POLYLNE"))
        .Says("(did you mean \"#POLYLINE\"?)")
        .Says("  file \"quickstart.gli\", line 5, word \"#POLYLNE\"\n"),
    Mistake("MisspeltMeshHeader", Edit(".msh", "#STOP", "#STPO"))
        .Says("Error: mesh file quickstart.msh, line 29: \"#STPO\" is no block of a mesh file (did "
              "you mean \"#STOP\"?)"),
    // A header whose block holds only comments drops nothing.
    Mistake("UnknownHeaderOfCommentsOnly",
            Edit(".bc", "#STOP", "#NOTES\n; the heads are those of the field survey\n#STOP"))
        .Exits(0)
        .Then(HeadsBetweenTheFixedHeads),

    // ---- The geometry ---------------------------------------------------------------
    Mistake("PointCoordinateNotANumber", Edit(".gli", "1 10.0 0.0 0.0", "1 10.0 0.0 nan"))
        .Says("Error: #POINTS point 1 coordinate z value \"nan\" is not a finite number\n  file "
              "\"quickstart.gli\", line 4, word \"nan\"\n"),
    Mistake("PointLineWithoutZ", Edit(".gli", "1 10.0 0.0 0.0", "1 10.0 0.0"))
        .Says("Error: #POINTS point 1 coordinate z value \"$NAME\" is not a finite number"),
    Mistake("PointLineWithTrailingWords",
            Edit(".gli", "$NAME RIGHT", "$NAME RIGHT end"))
        .Says("Error: the line of point 1 holds \"end\" after its coordinates"),
    Mistake("PolylinePointThatIsNoNumber", Edit(".gli", "  0\n  1\n", "  0\n  abc\n"))
        .Says("Error: #POLYLINE AXIS $POINTS value \"abc\" is not an integer\n  file "
              "\"quickstart.gli\", line 10, word \"abc\"\n"),
    Mistake("PolylinePointThatDoesNotExist", Edit(".gli", "  0\n  1\n", "  0\n  7\n"))
        .Says("Error: point 7 not found\n  file \"quickstart.gli\", line 10, word \"7\"\n"),
    // A tab before the name: the profile along the axis is still written.
    Mistake("TabBeforeThePolylineName", Edit(".gli", "  AXIS", "\tAXIS"))
        .Exits(0)
        .Then([](const ModelRun& run)
              {
                  // The name of the polyline is part of this file name, so the file is found only
                  // if the tab was dropped as a blank and did not become part of the name.
                  EXPECT_TRUE(std::filesystem::exists(
                      run.File("quickstart_ply_AXIS_t1_GROUNDWATER_FLOW.tec")));
              }),

    // ---- Truncated and junk files --------------------------------------------------
    Mistake("ConditionsCutInTheSecondBlock",
            [](ModelFiles& f) { f[".bc"] = f[".bc"].substr(0, f[".bc"].rfind(" $DIS_TYPE")); })
        .Says("Error: the #BOUNDARY_CONDITION block of file \"quickstart.bc\", line 11 has no "
              "$DIS_TYPE"),
    Mistake("JunkOutputFile", Write(".out", Junk(4096)))
        .Exits(0)
        .Says("Warning: the file has content, but no #OUTPUT block was read from it\n  file "
              "\"quickstart.out\"\n"),
    Mistake("JunkSourceTermFile", Write(".st", Junk(4096)))
        .Exits(0)
        .Says("Warning: the file has content, but no #SOURCE_TERM block was read from it\n  "
              "file \"quickstart.st\"\n")
        .Then(HeadsBetweenTheFixedHeads),
    // Without initial heads the column starts at 0, and says so.
    Mistake("JunkInitialConditionFile", Write(".ic", Junk(4096)))
        .Exits(0)
        .Says("Warning: the file has content, but no #INITIAL_CONDITION block was read from "
              "it\n  file \"quickstart.ic\"\n")
        .Says("Warning: no initial condition sets HEAD of the GROUNDWATER_FLOW process; it "
              "starts at 0"),
    Mistake("EmptyInitialConditionFile", Write(".ic", ""))
        .Exits(0)
        .Says("Warning: no initial condition sets HEAD of the GROUNDWATER_FLOW process; it "
              "starts at 0"),
    Mistake("NoInitialConditionFile", [](ModelFiles& f) { f.erase(".ic"); })
        .Exits(0)
        .Says("Warning: no initial condition sets HEAD of the GROUNDWATER_FLOW process; it "
              "starts at 0"),

    // ---- Output and time options -----------------------------------------------------
    Mistake("UnknownOutputType", Edit(".out", "  TECPLOT", "  FOO"))
        .Says("Error: $DAT_TYPE \"FOO\" is no output type; the types are \"TECPLOT\", "
              "\"MATLAB\", \"GNUPLOT\", \"BINARY\", \"VTK\", \"PVD\", \"PVD_A\", "
              "\"WATER_BALANCE\", \"COMBINE_POINTS\"\n  file \"quickstart.out\", line 13, word "
              "\"FOO\"\n"),
    Mistake("OutputTypeNearAType", Edit(".out", "  TECPLOT", "  VTU"))
        .Says("Error: $DAT_TYPE \"VTU\" is no output type (did you mean \"VTK\"?)"),
    Mistake("CsvOutput", Edit(".out", "  TECPLOT", "  CSV"))
        .Says("Error: $DAT_TYPE \"CSV\" is no output type;"),
    Mistake("NoStepsBetweenOutputs", Edit(".out", "STEPS 5", "STEPS 0"))
        .Says("Error: $TIM_TYPE STEPS value \"0\" must be at least 1\n  file \"quickstart.out\", "
              "line 11, word \"STEPS\"\n"),
    Mistake("NegativeStepsBetweenOutputs", Edit(".out", "STEPS 5", "STEPS -1"))
        .Says("Error: $TIM_TYPE STEPS value \"-1\" must be at least 1"),
    Mistake("OutputTimeAWord", Edit(".out", "  200.0", "  later"))
        .Says("Error: $TIM_TYPE value \"later\" is not a finite number\n  file \"quickstart.out\", "
              "line 23, word \"later\"\n"),
    Mistake("OutputTimeNotANumber", Edit(".out", "  200.0", "  nan"))
        .Says("Error: $TIM_TYPE value \"nan\" is not a finite number"),
    Mistake("OutputTimeBeforeTheStart", Edit(".out", "  200.0", "  -5"))
        .Says("Error: the #OUTPUT block of file \"quickstart.out\", line 14 lists the output time "
              "-5, outside the run from 0 to 200 ($TIME_START, $TIME_END)"),
    Mistake("NegativeStepCount", Edit(".tim", "  20 10.0", "  -20 10.0"))
        .Says("Error: $TIME_STEPS value \"-20\" must be at least 0\n  file \"quickstart.tim\", "
              "line 8\n"),
    Mistake("UnknownTimeUnit", Edit(".tim", "  SECOND", "  FORTNIGHT"))
        .Says("Error: $TIME_UNIT \"FORTNIGHT\" is no time unit; the units are \"MINUTE\", "
              "\"HOUR\", \"DAY\", \"MONTH\", \"YEAR\", \"SECOND\"\n  file \"quickstart.tim\", line "
              "6, word \"FORTNIGHT\"\n"),
    Mistake("TimeSteppingOfAnAbsentProcess", Edit(".tim", "  GROUNDWATER_FLOW", "  HEAT_TRANSPORT"))
        .Says("Error: the #TIME_STEPPING block of file \"quickstart.tim\", line 2 is for the "
              "process \"HEAT_TRANSPORT\", which the model lacks; the model's processes are "
              "\"GROUNDWATER_FLOW\""),

    // ---- Impossible values and unknown model numbers ------------------------------------
    Mistake("NegativePorosity", Edit(".mmp", "  1 0.2", "  1 -0.5"))
        .Says("Error: $POROSITY value \"-0.5\" must be from 0 to 1\n  file \"quickstart.mmp\", "
              "line 9\n"),
    Mistake("PorosityAboveOne", Edit(".mmp", "  1 0.2", "  1 2"))
        .Says("Error: $POROSITY value \"2\" must be from 0 to 1"),
    Mistake("NegativeArea", Edit(".mmp", "  1.0\n $POROSITY", "  -1\n $POROSITY"))
        .Says("Error: $GEOMETRY_AREA value \"-1\" must be greater than 0\n  file "
              "\"quickstart.mmp\", line 7\n"),
    Mistake("ZeroArea", Edit(".mmp", "  1.0\n $POROSITY", "  0\n $POROSITY"))
        .Says("Error: $GEOMETRY_AREA value \"0\" must be greater than 0"),
    Mistake("FourDimensions", Edit(".mmp", "$GEOMETRY_DIMENSION\n  1", "$GEOMETRY_DIMENSION\n  4"))
        .Says("Error: $GEOMETRY_DIMENSION value \"4\" must be from 1 to 3\n  file "
              "\"quickstart.mmp\", line 5\n"),
    Mistake("NegativeViscosity", Edit(".mfp", "  1 1.0e-3", "  1 -1.0e-3"))
        .Says("Error: $VISCOSITY value \"-1.0e-3\" must be greater than 0\n  file "
              "\"quickstart.mfp\", line 8\n"),
    Mistake("ZeroViscosity", Edit(".mfp", "  1 1.0e-3", "  1 0"))
        .Says("Error: $VISCOSITY value \"0\" must be greater than 0"),
    Mistake("NegativeFluidConductivity",
            Edit(".mfp", "#STOP", " $HEAT_CONDUCTIVITY\n  1 -0.6\n#STOP"))
        .Says("Error: $HEAT_CONDUCTIVITY value \"-0.6\" must be greater than 0\n  file "
              "\"quickstart.mfp\", line 10\n"),
    Mistake("NegativeSolidConductivity",
            [](ModelFiles& f)
            {
                f[".msp"] = kSolid;
                // "  1 2.0" cannot hit the density line "  1 2000.0", where a 0 and not a point
                // follows the 2. The edit therefore reaches the conductivity.
                Replace(f[".msp"], "  1 2.0", "  1 -2");
            })
        .Says("Error: CONDUCTIVITY value \"-2\" must be greater than 0\n  file "
              "\"quickstart.msp\", line 10\n"),
    Mistake("NegativeDecay",
            [](ModelFiles& f)
            {
                // Supplies a complete component, so the changed decay value is the one thing wrong
                // with it.
                f[".mcp"] = kComponent;
                // "1 1.0e-3" occurs once in this text, on the $DECAY line; the diffusion line
                // reads "1 0.0". The message quotes the number as written, "-1.0e-3", and not a
                // reformatted -0.001.
                Replace(f[".mcp"], "1 1.0e-3", "1 -1.0e-3");
            })
        .Says("Error: $DECAY value \"-1.0e-3\" must be at least 0\n  file \"quickstart.mcp\", "
              "line 9\n"),
    Mistake("MobileFlagTwo",
            [](ModelFiles& f)
            {
                // As in NegativeDecay, a complete component in which one value is then spoiled.
                f[".mcp"] = kComponent;
                // The keyword is part of the matched text because "  1" alone also begins the
                // value lines of $DIFFUSION and $DECAY.
                Replace(f[".mcp"], "$MOBILE\n  1", "$MOBILE\n  2");
            })
        .Says("Error: $MOBILE value \"2\" must be from 0 to 1\n  file \"quickstart.mcp\", line "
              "5\n"),
    Mistake("UnknownPorosityModel", Edit(".mmp", "  1 0.2", "  99 0.2"))
        .Says("Error in MMPRead: no valid porosity model\n  file \"quickstart.mmp\", line 9\n"),
    Mistake("UnknownHeatCapacityModel",
            [](ModelFiles& f)
            {
                f[".msp"] = kSolid;
                // Only the model number changes, from 1 to 99; the value 800.0 stays valid. The
                // error must thus come from the unknown model and not from the value.
                Replace(f[".msp"], "  1 800.0", "  99 800.0");
            })
        .Says("Error: CAPACITY model 99 is not a model of this keyword\n  file "
              "\"quickstart.msp\", line 8\n"),
    Mistake("UnknownDensityModel", Edit(".mfp", "  1 1000.0", "  16 1000.0"))
        .Says("Error: $DENSITY model 16 is not a model of this keyword\n  file \"quickstart.mfp\", "
              "line 6\n"),
    Mistake("UnknownPreconditioner",
            Edit(".num", "  2 1 1.0e-12 1000 1.0 1 2", "  2 1 1.0e-12 1000 1.0 99 2"))
        .Says("Error: $LINEAR_SOLVER preconditioner 99 is no preconditioner: its code is made of "
              "the digits 0 and 1")
        .Says("  file \"quickstart.num\", line 11\n"),
    Mistake("UnknownStorageModel",
            Edit(".num", "  2 1 1.0e-12 1000 1.0 1 2", "  2 1 1.0e-12 1000 1.0 1 99"))
        .Says("Error: $LINEAR_SOLVER value \"99\" must be from 1 to 6\n  file \"quickstart.num\", "
              "line 11\n"),

    // ---- Messages that give their cause --------------------------------------------------
    Mistake("EveryElementDeactivated",
            Edit(".pcs", "  GROUNDWATER_FLOW\n",
                 "  GROUNDWATER_FLOW\n $DEACTIVATED_SUBDOMAIN\n  1\n  0\n"))
        .Says("!!! Diagonal near zero! Disable diagonal preconditioner!\n            "
              "  equation 1: node 1 (HEAD) of the GROUNDWATER_FLOW process"),
    // A GMSH mesh numbers its groups from 1: one medium is too few.
    Mistake("TooFewMedia", Edit(".msh", "9 0 line 9 10", "9 1 line 9 10"))
        .Says("Error: not enough MMP data: the elements of the mesh belong to the material "
              "groups 0, 1, which need 2 #MEDIUM_PROPERTIES blocks (one per group from 0 on, in "
              "the order of the groups); the medium file gives 1"),
    Mistake("NoMediumFile", [](ModelFiles& f) { f.erase(".mmp"); })
        .Says("Error: not enough MMP data: the elements of the mesh belong to the material "
              "groups 0, which need 1 #MEDIUM_PROPERTIES blocks"),

    // ---- Output ---------------------------------------------------------------------------
    Mistake("OutputOfAValueNoProcessHolds",
            Edit(".out", "  HEAD\n $GEO_TYPE\n  DOMAIN", "  HEAD\n  TEMPERATURE1\n $GEO_TYPE\n  DOMAIN"))
        .Says("Error: the #OUTPUT block of file \"quickstart.out\", line 3 names the node value "
              "\"TEMPERATURE1\", which no process holds; the processes hold \"HEAD\""),
    // The flow's domain file holds the temperature of the heat process.
    Mistake("DomainOutputOfAnotherProcessValue",
            [](ModelFiles& f)
            {
                // Without the second process the same output request is an error, as the row
                // OutputOfAValueNoProcessHolds shows.
                WithHeat(f);
                // The text to match spans three lines so that it hits the output block of the
                // whole domain and not another block that also lists HEAD.
                Replace(f[".out"], "  HEAD\n $GEO_TYPE\n  DOMAIN",
                        "  HEAD\n  TEMPERATURE1\n $GEO_TYPE\n  DOMAIN");
            })
        .Exits(0)
        .Then(
            [](const ModelRun& run)
            {
                // Adding heat must leave the flow solution within its bounds.
                HeadsBetweenTheFixedHeads(run);
                // Read from the domain file of the flow, not from one of the heat process: that a
                // value of another process appears there is the point of this row.
                const auto zones = ReadTecplotDomain(run.File(kDomainFile), "TEMPERATURE1");
                // Needed here although the helper above has the same guard, since its ASSERT does
                // not end this lambda.
                ASSERT_FALSE(zones.empty());
                // The start value is 20 at every node and no heat condition changes it.
                // EXPECT_DOUBLE_EQ allows a few units in the last place, which leaves room for the
                // rounding of the solver but not for a real drift.
                for (const NodeValue& node : zones.back().nodes)
                    EXPECT_DOUBLE_EQ(node.value, 20.0) << "x = " << node.x;
            }),
    // Two collections of one process: the later one carries its number.
    Mistake("TwoCollectionsOfOneProcess",
            [](ModelFiles& f)
            {
                // Turns the domain output of the quickstart into the first collection. It writes
                // at every fifth step, so its last entry is step 20 at 20 * 10 = 200 s.
                Replace(f[".out"], "  STEPS 5\n $DAT_TYPE\n  TECPLOT", "  STEPS 5\n $DAT_TYPE\n  PVD");
                // The added output asks for the time 200, which is also the last entry of the
                // first collection, so the last values of both belong to the same moment and can
                // be compared.
                Replace(f[".out"], "#STOP", DomainOutputs(kFlow, "HEAD", {200.0}));
            })
        .Exits(0)
        .Says("Note: the #OUTPUT block of file \"quickstart.out\", line 37 would write the "
              "files of an earlier output; its file names carry \"_3\"\n")
        .Then(
            [](const ModelRun& run)
            {
                // The earlier output keeps the plain name; only the later one is renamed.
                const ResultZone first =
                    ReadPvdLastValues(run.File("quickstart_GROUNDWATER_FLOW.pvd"), "HEAD");
                // The 3 must agree with the "_3" in the expected note. Adding output blocks to the
                // quickstart may change both.
                const ResultZone last =
                    ReadPvdLastValues(run.File("quickstart_3_GROUNDWATER_FLOW.pvd"), "HEAD");
                // Ten elements in a line have 11 nodes. This and the next line also keep the loop
                // below from reading past the end of either list.
                ASSERT_EQ(first.nodes.size(), 11u);
                ASSERT_EQ(last.nodes.size(), 11u);
                // Compares the two collections with each other and not with fixed numbers. Had the
                // later output overwritten or mixed with the files of the first, the two would not
                // both be complete.
                for (std::size_t k = 0; k < 11; ++k)
                    EXPECT_DOUBLE_EQ(first.nodes[k].value, last.nodes[k].value);
            }),
    // A model in a folder of its own reads and writes beside its files.
    Mistake("DistributedPermeabilityBesideTheModel",
            [](ModelFiles& f)
            {
                // Keeps the tensor line and adds the distribution after it. The data file is named
                // without a folder, although the model lies in "column", so it must be looked for
                // beside the model and not in the folder the program was started from.
                Replace(f[".mmp"], " $PERMEABILITY_TENSOR\n  ISOTROPIC 1.0e-4\n",
                        " $PERMEABILITY_TENSOR\n  ISOTROPIC 1.0e-4\n $PERMEABILITY_DISTRIBUTION\n"
                        "  quickstart_k.dat\n");
                // The key is the part after "quickstart", so the file lands in the same folder as
                // the other model files, under the name used above.
                f["_k.dat"] = PermeabilityFile();
            })
        .In("column")
        .Exits(0)
        .Then(
            [](const ModelRun& run)
            {
                // A file the program names by itself, without the name of the model. It is the one
                // most easily written to the wrong folder.
                EXPECT_TRUE(std::filesystem::exists(
                    run.File("column/DEFAULT_GROUNDWATER_FLOW_PROPERTIES.tec")));
                // The counterpart of the line above: a copy in the starting folder would also be
                // wrong, and existence in "column" alone would not reveal it.
                EXPECT_FALSE(
                    std::filesystem::exists(run.File("DEFAULT_GROUNDWATER_FLOW_PROPERTIES.tec")));
                // The ordinary result file must lie in the model's folder too.
                EXPECT_TRUE(std::filesystem::exists(run.File("column/" + std::string(kDomainFile))));
            }),
    Mistake("PermeabilityTensorFileBesideTheModel",
            [](ModelFiles& f)
            {
                // Here the word FILE takes the place of the tensor form and the file name that of
                // the value, a second way to reach a data file that must also be resolved beside
                // the model.
                Replace(f[".mmp"], "ISOTROPIC 1.0e-4", "FILE quickstart_k.dat");
                // The same data as in the row before. This row has no check of its own: exit code
                // 0 and the normal-end text are what it asks for.
                f["_k.dat"] = PermeabilityFile();
            })
        .In("column")
        .Exits(0),

    // ---- A groundwater model needs no fluid ------------------------------------------------
    Mistake("GroundwaterWithoutFluid", [](ModelFiles& f) { f.erase(".mfp"); })
        .Exits(0)
        .Then(
            [](const ModelRun& run)
            {
                // A second full run, of the unchanged quickstart, serves as the reference. This
                // avoids stored numbers that would have to be renewed whenever the quickstart
                // changes.
                const ModelRun with_fluid("quickstart", Quickstart());
                const auto zones = ReadTecplotDomain(run.File(kDomainFile), "HEAD");
                const auto expected =
                    ReadTecplotDomain(with_fluid.File(kDomainFile), "HEAD");
                // Together with the next line this makes back() valid on both lists: equal in
                // number, and not empty.
                ASSERT_EQ(zones.size(), expected.size());
                ASSERT_FALSE(zones.empty());
                // Compares with EXPECT_EQ and no tolerance: the fluid must not enter the heads at
                // all, not even through rounding. Both runs use the same mesh, so one index k
                // stands for the same node in each.
                for (std::size_t k = 0; k < zones.back().nodes.size(); ++k)
                    EXPECT_EQ(zones.back().nodes[k].value, expected.back().nodes[k].value);
            }),
};

// The name function turns a row into a test such as
// Models/ModelMistakes.AreNamedWhereTheyStand/NegativePorosity, which can be picked with
// --gtest_filter. Without it the rows would be numbered, and inserting one would rename those
// after it.
INSTANTIATE_TEST_SUITE_P(Models, ModelMistakes, testing::ValuesIn(kMistakes),
                         [](const testing::TestParamInfo<Mistake>& info)
                         { return info.param.name; });
}  // namespace
}  // namespace trx::test
