/*
 * Checks how a process refreshes its time-dependent conditions: precipitation source terms, which
 * load a file of node values and write pressure and flux rasters of the mesh surface, and boundary
 * values scaled by functions of time. The raster tests give the process a pressure and a velocity
 * with known values, so the expected files can be worked out by hand and compared as text. The
 * input has to be read before the update runs, since the update works on the conditions read from
 * it. Input files, grids and registries are shared through the fixture's model directory and the
 * global lists.
 */
#include "process/transient_conditions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "control/functions.h"
#include "control/time_discretization.h"
#include "tests/process/condition_fixture.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;
using trx::test::NodeFile;
using trx::test::ReadFile;

// n must not be negative: the cast would turn it into a huge length.
std::string Blanks(int n)
{
    return std::string(static_cast<std::size_t>(n), ' ');
}

// The header lines of a raster of 2 x 2 unit cells at the origin, NODATA -9999.
std::string HeaderOf(int ncols, int nrows, const char* xll)
{
    // The numbers end in column 24, except the NODATA value, which ends in column 23. The fixed 18
    // blanks fit counts of one digit, and xll may have at most 15 characters, or the count of
    // blanks becomes negative.
    return "ncols" + Blanks(18) + std::to_string(ncols) + "\n" + "nrows" + Blanks(18) +
           std::to_string(nrows) + "\n" + "xllcorner" +
           Blanks(15 - static_cast<int>(std::strlen(xll))) + xll + "\n" + "yllcorner" + Blanks(12) +
           "0.0\n" + "cellsize" + Blanks(15) + "1\n" + "NODATA_value" + Blanks(6) + "-9999\n";
}

class TransientConditions : public trx::test::ConditionFixture
{
protected:
    // The cube [0,2]^3 of six tetrahedra; its top is two triangles.
    static std::unique_ptr<CFEMesh> Cube()
    {
        std::unique_ptr<CFEMesh> mesh = trx::test::MakeTetBox(1);
        for (MeshLib::CNode* n : mesh->nodes)
        {
            n->x *= 2.0;
            n->y *= 2.0;
            n->z *= 2.0;
        }
        // Construct comes after the stretching, so that whatever it derives from the coordinates
        // belongs to the cube of side 2.
        trx::test::Construct(*mesh);
        return mesh;
    }

    // A RICHARDS_FLOW process whose new PRESSURE1 is x + y at every node and
    // whose velocity is (0, 0, 2).
    CQVProcess& Surface(CFEMesh* mesh)
    {
        CQVProcess& p = AddProcess(ProcessType::RICHARDS_FLOW, "PRESSURE1", mesh, 14,
                                   {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"});
        for (std::size_t j = 0; j < mesh->nodes.size(); ++j)
        {
            // Index 1 is the new pressure and index 4 the z velocity, after the old pressure at 0
            // and the x and y velocities at 2 and 3. Because x + y is linear, interpolation inside
            // a triangle gives it exactly, whichever way the faces are divided.
            p.SetNodeValueAt(static_cast<long>(j), 1, mesh->nodes[j]->x + mesh->nodes[j]->y);
            p.SetNodeValueAt(static_cast<long>(j), 4, 2.0);
        }
        return p;
    }

    // The list file is the raster header followed by one line of time and node file name. The
    // grids take their name from that node file, rain.day.bin, and so start with "rain". The two
    // records of the node file, 1.5 and 2.5, are what the tests find again in st_node_records.
    void ReadPrecipitation(const std::string& header)
    {
        dir_.Write("rain.lst", header + "0 rain.day.bin\n");
        dir_.Write("rain.day.bin", NodeFile({{0, 1.5}, {1, 2.5}}));
        ReadFileWith("st",
                     "#SOURCE_TERM\n $PCS_TYPE\n  RICHARDS_FLOW\n $PRIMARY_VARIABLE\n  PRESSURE1\n"
                     " $DIS_TYPE\n  PRECIPITATION rain.lst\n#STOP\n",
                     [](const std::string& b, GEOLIB::GEOObjects& g, const std::string& n)
                     { STRead(b, g, n); });
    }

    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        // The newline at the end of the text adds no empty line, so the count of lines is the
        // header's six plus the rows.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

// At most two endings are cut: "a.b.c.d" keeps "a.b". A dot at the start of the name is not an
// ending, so ".rain" stays whole. Dots in a directory part are not cut either, as "x.y/rain"
// shows. Each "/" becomes "_", and so does "..": "../up/r.bin" gives "__up_r", which cannot lead
// out of the model directory.
TEST_F(TransientConditions, GridNamesStayInTheModelDirectory)
{
    const struct
    {
        const char* word;
        const char* name;
    } cases[] = {
        {"rain.day1.bin", "rain"},     {"rain.bin", "rain"},       {"rain", "rain"},
        {".rain", ".rain"},            {".rain.bin", ".rain"},     {"a.b.c.d", "a.b"},
        {"sub/rain.bin", "sub_rain"},  {"../up/r.bin", "__up_r"},  {"x.y/rain", "x.y_rain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrecipitationGridName(model_directory + c.word), model_directory + c.name)
            << c.word;
}

TEST_F(TransientConditions, GridsSampleTheUpwardFacesAtTheCellCentres)
{
    std::unique_ptr<CFEMesh> mesh = Cube();
    // Grids are written for three-dimensional meshes only, so a wrong dimension would make the
    // file comparisons below fail for another reason.
    ASSERT_EQ(mesh->coordinate_system / 10, 3);
    ReadPrecipitation(
        "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n");
    CQVProcess& p = Surface(mesh.get());
    // The update orients the face normals itself; tests that call WritePrecipitationGrids directly
    // on faces they sample have to do so first.
    p.UpdateTransientConditions();
    EXPECT_TRUE(mesh->face_normals_oriented);
    ASSERT_EQ(p.st_node_records.size(), 2u);  // the node file is loaded
    EXPECT_EQ(p.st_node_records[1]->node_value, 2.5);

    // Rows from the top: centres (0.5, 1.5), (1.5, 1.5), then y = 0.5.
    EXPECT_EQ(ReadFile(model_directory + "rain.pri.asc"),
              HeaderOf(2, 2, "0.0") + "       2.00       3.00\n       1.00       2.00\n");
    // The normal of the top is (0, 0, 1), so the flux is the z velocity 2 times 1000 in each cell.
    EXPECT_EQ(ReadFile(model_directory + "rain.flx.asc"),
              HeaderOf(2, 2, "0.0") + " 2000.0000 2000.0000\n 2000.0000 2000.0000\n");
}

TEST_F(TransientConditions, FractionalCellSizesKeepTheirDigits)
{
    // Whole cell sizes are written as integers; 0.5 truncated would read back
    // as a raster of cell size 0.
    std::unique_ptr<CFEMesh> mesh = Cube();
    ReadPrecipitation(
        "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 0.5\nNODATA_value -9999\n");
    // Only the cell size line is compared. The values would differ from the test above, since
    // these cells cover just the corner [0,1] x [0,1] of the top.
    CQVProcess& p = Surface(mesh.get());
    p.UpdateTransientConditions();
    const std::string grid = ReadFile(model_directory + "rain.pri.asc");
    EXPECT_NE(grid.find("\ncellsize" + Blanks(13) + "0.5\n"), std::string::npos) << grid;
}

TEST_F(TransientConditions, CellsOutsideEveryFaceKeepNoDataAndTheFluxIsNormal)
{
    // One tetrahedron: its only upward face is the slanted x + y + z = 2 with
    // the normal (1, 1, 1) / sqrt(3); seen from above the triangle (0,0),
    // (2,0), (0,2).
    std::unique_ptr<CFEMesh> mesh = trx::test::BuildMesh(
        {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}}, {{MshElemType::TETRAHEDRON, {0, 1, 2, 3}}});
    mesh->OrientFaceNormals();
    CQVProcess& p = Surface(mesh.get());
    // The header fields are columns, rows, lower left x and y, cell size and the NODATA value.
    WritePrecipitationGrids(p, {2, 2, 0.0, 0.0, 1.0, -9999.0}, model_directory + "t", "rain.lst");
    // The centre (1.5, 1.5) lies beyond the face: NODATA. The others lie in
    // it (two on its edge): x + y, and 2 / sqrt(3) x 1000.
    EXPECT_EQ(ReadFile(model_directory + "t.pri.asc"),
              HeaderOf(2, 2, "0.0") + "       2.00   -9999.00\n       1.00       2.00\n");
    EXPECT_EQ(ReadFile(model_directory + "t.flx.asc"),
              HeaderOf(2, 2, "0.0") + " 1154.7005 -9999.0000\n 1154.7005 1154.7005\n");
}

TEST_F(TransientConditions, FacesOutsideTheRasterAreClampedToTheBorderCells)
{
    std::unique_ptr<CFEMesh> mesh = Cube();
    mesh->OrientFaceNormals();
    CQVProcess& p = Surface(mesh.get());
    // Raster x from 10 to 13: the faces lie left of it.
    WritePrecipitationGrids(p, {3, 2, 10.0, 0.0, 1.0, -9999.0}, model_directory + "g", "rain.lst");
    // Six header lines and two rows. Each value takes 11 characters, which is the width the
    // substrings below rely on.
    const std::vector<std::string> lines = Lines(ReadFile(model_directory + "g.pri.asc"));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2], "xllcorner" + Blanks(11) + "10.0");
    for (int r = 6; r < 8; ++r)
    {
        // Column 0 takes a top corner with the largest x, (2, 0) or (2, 2).
        const std::string first = lines[r].substr(0, 11);
        // The pressure is 2 at (2, 0) and 4 at (2, 2). Both are accepted, because which corner
        // ends up in the border cell depends on how the top is divided into triangles.
        EXPECT_TRUE(first == "       2.00" || first == "       4.00") << lines[r];
        EXPECT_EQ(lines[r].substr(11), "   -9999.00   -9999.00");
    }
}

// The header holds its counts as doubles, so a fraction, a negative number or 1e300 can reach this
// check. They have to be refused before they are used as integer sizes. The normals are not
// oriented here, as the run ends before any face is sampled.
TEST_F(TransientConditions, BadRasterHeadersEndTheRun)
{
    std::unique_ptr<CFEMesh> mesh = Cube();
    CQVProcess& p = Surface(mesh.get());
    const struct
    {
        RasterHeader header;
        const char* message;
    } cases[] = {
        {{0.5, 2, 0, 0, 1, -9}, "ncols 0.5 is not a whole number from 1 on\n"},
        {{2, -3, 0, 0, 1, -9}, "nrows -3 is not a whole number from 1 on\n"},
        {{2, 1e300, 0, 0, 1, -9}, "nrows 1e+300 is not a whole number from 1 on\n"},
        {{2, 2, 0, 0, 0, -9}, "cellsize 0 is not above 0\n"},
    };
    for (const auto& c : cases)
    {
        const CallResult r = Capture(
            [&] { WritePrecipitationGrids(p, c.header, model_directory + "g", "rain.lst"); });
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, std::string("Error in the precipitation raster of rain.lst: ") + c.message);
    }
}

// The dimension decides only about the grids: the node values are loaded and the normals oriented
// as for a solid mesh.
TEST_F(TransientConditions, TwoDimensionalMeshLoadsTheNodeFileButWritesNoGrid)
{
    std::unique_ptr<CFEMesh> mesh = trx::test::MakeStripMesh();
    ReadPrecipitation(
        "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n");
    CQVProcess& p = Surface(mesh.get());
    p.UpdateTransientConditions();
    EXPECT_EQ(p.st_node_records.size(), 2u);
    EXPECT_TRUE(mesh->face_normals_oriented);
    EXPECT_FALSE(std::filesystem::exists(model_directory + "rain.flx.asc"));
    EXPECT_FALSE(std::filesystem::exists(model_directory + "rain.pri.asc"));
}

TEST_F(TransientConditions, PointFunctionsScaleThePolylineValues)
{
    std::unique_ptr<CFEMesh> mesh = trx::test::MakeStripMesh();
    CQVProcess& p = AddProcess(ProcessType::LIQUID_FLOW, "PRESSURE1", mesh.get());
    // Point 2 is not on BOTTOM: skipped. Point 0 names no function: it keeps
    // the start factor and validity (none), its 0 stands as 1e-20.
    ReadFileWith("bc",
                 "#BOUNDARY_CONDITION\n $PCS_TYPE\n  LIQUID_FLOW\n $PRIMARY_VARIABLE\n  PRESSURE1\n"
                 " $GEO_TYPE\n  POLYLINE BOTTOM\n $DIS_TYPE\n  LINEAR 3\n 0 0\n 2 100 F_A\n"
                 " 1 1 F_A\n#STOP\n",
                 [](const std::string& b, GEOLIB::GEOObjects& g, const std::string& n)
                 { BCRead(b, g, n); });
    CBoundaryConditionsGroup group;
    group.process_type_name = "LIQUID_FLOW";
    // The group is set up before F_A exists. The function is looked up by name during the update,
    // so it only has to be registered before that.
    Capture([&] { group.Set(&p, 0, "PRESSURE1"); });
    ASSERT_EQ(p.bc_function_group_starts, std::vector<long>{0});
    ASSERT_EQ(p.bc_node_records.size(), 5u);  // nodes 0 to 4 at distances 0 to 4

    auto* f = new CFunction();
    f->name = "F_A";
    f->data_points = {{0.0, 2.0}, {10.0, 4.0}};
    function_registry.push_back(f);
    // At time 5 the function gives 2 + (4 - 2) * 5 / 10 = 3, which makes the value at point 1, the
    // far end of the line, 3 and the middle node 1.5. Time 20 is past the last data point, so the
    // factor is 1 and the middle node gets 0.5.
    const struct
    {
        double time;
        double factor;  // 1: outside the function's range, the plain values
    } cases[] = {{5.0, 3.0}, {20.0, 1.0}};
    for (const auto& c : cases)
    {
        // The second pass shows that each update starts from the values given in the input: the
        // factor 3 of the first pass leaves no trace.
        current_time = c.time;
        const CallResult r = Capture([&] { p.UpdateTransientConditions(); });
        // The warning comes from point 0, which names no function. Here it is only a notice, and
        // the run goes on.
        EXPECT_EQ(r.out, "Warning in CBoundaryConditionsGroup - no FCT data\n");
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(p.bc_node_records[k]->node_value, 1e-20 + (c.factor - 1e-20) * k / 4.0,
                        1e-15)
                << c.time << " node " << k;
        EXPECT_EQ(p.bc_node_records[0]->node_value, 1e-20);
        EXPECT_EQ(p.bc_node_records[4]->node_value, c.factor);
    }
    EXPECT_EQ(bc_registry[0]->linear_point_values[0], 1e-20);  // stored in the condition

    // A function named but not defined would keep a factor the model never
    // gave: the run ends.
    bc_registry[0]->point_function_names[0] = "F_B";
    const CallResult missing = Capture([&] { p.UpdateTransientConditions(); });
    EXPECT_EQ(missing.exit_code, 1);
    // The text is the same as for a point without a function; only the exit code tells the two
    // apart.
    EXPECT_EQ(missing.out, "Warning in CBoundaryConditionsGroup - no FCT data\n");

    // Just the point off the polyline is left, so there is nothing to interpolate between. The
    // first function name is still the undefined F_B, yet the message is about the polyline: a
    // point that is not on the line is passed over before its function is looked up.
    bc_registry[0]->linear_point_ids = {2};
    const CallResult r = Capture([&] { p.UpdateTransientConditions(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Error in the boundary conditions: $DIS_TYPE LINEAR on polyline BOTTOM: none "
                     "of its points lies on the polyline\n");
}
}  // namespace
