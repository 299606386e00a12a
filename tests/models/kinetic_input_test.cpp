// Whole-program runs of a tracer column with kinetic reactions: the ".krc"
// is read and echoed, a reaction comes from the database beside the model,
// and the run goes to its end; a bad ".krc" ends the run at reading, naming
// the file.

#include <gtest/gtest.h>

#include <string>

#include "tests/models/model_files.h"

namespace trx::test
{
namespace
{
// Both tests build the same five-node model through TracerColumn and vary only the text of its
// ".krc". The first writes the files itself, adds a reaction database, and compares the program's
// output and its echo file with exact pieces of text. The second loops over a table of faulty
// inputs, letting ModelRun write and run each one. Expected strings carry node counts and line
// numbers, so a change to the mesh or to an input text must be carried into them.
const std::string kGroundwater = "GROUNDWATER_FLOW";
const std::string kTransport = "MASS_TRANSPORT";

// Four elements give five nodes, with LEFT and RIGHT as the only named points, so a ".krc" can
// refer to no other point name.
ModelFiles TracerColumn(const std::string& krc)
{
    return {{".pcs", SteadyFlowAndTransport()},
            {".mcp", TracerComponent()},
            {".msh", LineMesh(4, 1.0)},
            {".gli", NamedPoints({{"LEFT", 0.0}, {"RIGHT", 1.0}})},
            {".bc", Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT LEFT", 1.0) +
                        Condition("#BOUNDARY_CONDITION", kGroundwater, "HEAD", "POINT RIGHT", 0.0) +
                        Condition("#BOUNDARY_CONDITION", kTransport, "Tracer", "POINT LEFT", 1.0) +
                        "#STOP\n"},
            {".mmp", Block("#MEDIUM_PROPERTIES",
                           {"$GEOMETRY_DIMENSION", " 1", "$POROSITY", " 1 0.25", "$STORAGE",
                            " 1 0.0", "$PERMEABILITY_TENSOR", " ISOTROPIC 1.0e-4"}) +
                         "#STOP\n"},
            {".mfp", kWater},
            {".num", Numerics(kGroundwater) + Numerics(kTransport) + "#STOP\n"},
            {".tim", TimeSteps(kGroundwater, 2, 1.0) + TimeSteps(kTransport, 2, 1.0) + "#STOP\n"},
            {".krc", krc}};
}

TEST(KineticInputModels, ReadEchoedAndRunToTheEnd)
{
    // ModelRun starts the program in its constructor, which leaves no moment to add a file with
    // another base name such as reactions.dbf; hence the directory is filled by hand here.
    TempDir dir;
    // DECAY is complete, while SORPTION gives only its name and takes the rest from the database.
    // DECAY is switched off at RIGHT, whereas $NO_REACTIONS takes LEFT out altogether: 5 - 1 = 4
    // nodes remain, RIGHT still among them.
    const ModelFiles files = TracerColumn(
        "#REACTION\n $NAME\n  DECAY\n $TYPE\n  monod\n $BACTERIANAME\n  Tracer\n"
        " $EQUATION\n  Tracer = Tracer\n $RATECONSTANT\n  1e-3 1\n"
        " $SWITCH_OFF_GEOMETRY\n  POINT RIGHT\n"
        "#REACTION\n $NAME\n  SORPTION\n"
        "#KINREACTIONDATA\n $SOLVER_TYPE\n  1\n $NO_REACTIONS\n  POINT LEFT\n"
        "#STOP\n");
    for (const auto& [extension, text] : files)
        dir.Write("column" + extension, text);
    dir.Write("reactions.dbf",
              "#REACTION\n $NAME\n  SORPTION\n $TYPE\n  exchange\n $SORPTION_TYPE\n  linear\n"
              " $EQUATION\n  Tracer = Tracer\n $EXCHANGE_PARAMETERS\n  0.5 0\n#STOP\n");
    const ProgramResult r = RunTrx({"column"}, "", dir.path());

    ExpectNormalEnd(r);
    EXPECT_NE(r.out.find("KinReact Read\n"
                         " Checking reaction data consistency for 2 specified reactions \n"),
              std::string::npos)
        << r.out;
    // The no-reaction node (LEFT) is not integrated.
    EXPECT_NE(r.out.find("    Kinetic reactions executed at 4 of 5 nodes.\n"), std::string::npos)
        << r.out;

    const std::string echo = ReadFile(dir.path() / "column_echo");
    // The echo is not a copy of the input: indentation is gone and the unwritten coefficients of
    // "Tracer = Tracer" appear as 1.
    EXPECT_NE(echo.find("#REACTION\n$NAME\nDECAY\n$TYPE\nmonod\n$BACTERIANAME\nTracer\n"
                        "$EQUATION\n 1 Tracer = 1 Tracer\n"),
              std::string::npos)
        << echo;
    // The ".krc" holds none of these values, so finding them shows that the database entry was
    // merged. The input gives two exchange parameters, "0.5 0"; the echo shows a third, 1.
    EXPECT_NE(echo.find("#REACTION\n$NAME\nSORPTION\n$TYPE\nexchange\n$SORPTION_TYPE\nlinear\n"
                        "$EQUATION\n 1 Tracer = 1 Tracer\nEXCHANGE_PARAMETERS\n0.5  0  1  \n"),
              std::string::npos)
        << echo;
    EXPECT_NE(echo.find("NO_REACTIONS\nPOINT  LEFT\n"), std::string::npos) << echo;
}

TEST(KineticInputModels, BadKineticInputEndsTheRunAtReading)
{
    const struct
    {
        const char* krc;
        const char* message;
        bool on_stderr;
    } cases[] = {
        {"#KINREACTIONDATA\n $RELATIVE_ERROR\n  small\n#STOP\n",
         "Error: $RELATIVE_ERROR value \"small\" is not a finite number\n  file \"column.krc\", "
         "line 3",
         false},
        {"#REACTION\n $NAME\n  R\n $SWITCH_OFF_GEOMETRY\n  POINT MIDDLE\n#STOP\n",
         "error in CKinReact::Read: point name not found!\n  file \"column.krc\", line 5", true},
        {"#REACTION\n $NAME\n  R\n $TYPE\n  monod\n $TEMPERATURE_DEPENDENCE\n  5\n#STOP\n",
         " Unknown model for Temperature Dependence of Reaction R in CKinReact::Read(). \n"
         " Aborting now!\n",
         false},
    };
    for (const auto& c : cases)
    {
        // Each case gets a directory of its own, so an echo file found below could come only from
        // this run.
        ModelRun run("column", TracerColumn(c.krc));
        EXPECT_EQ(run.result.exit_code, 1) << c.krc;
        const std::string& stream = c.on_stderr ? run.result.err : run.result.out;
        EXPECT_NE(stream.find(c.message), std::string::npos) << stream;
        EXPECT_EQ(run.result.out.find("Time step"), std::string::npos) << run.result.out;
        EXPECT_FALSE(std::filesystem::exists(run.File("column_echo")));
    }
}
}  // namespace
}  // namespace trx::test
