// The pieces of the DuMux coupling that the whole-program runs do not reach
// one by one: the number texts of the file names, where the files go for
// short and long model paths, the folder warning, the column reader, and a
// result file of a step beyond 9999.

#include "coupling/dumux_coupling.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "coupling/column_file_reader.h"
#include "materials/medium_properties.h"
#include "mesh/mesh_registry.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
namespace fs = std::filesystem;
using trx::test::Capture;
using trx::test::ReadFile;
using trx::test::TempDir;
using Words = std::vector<std::string>;

// The width is a minimum: a longer text such as 86400 at width 3 is not cut. With leading zeros
// the filling goes in front and a sign counts towards the width, so -5 at width 3 gives "-05".
// Without them a point and zeros go behind: 7 gives "7.0" and 1.5 at width 4 gives "1.50". Numbers
// are written with at most six significant digits, so 172800 stays whole while 1234567 turns into
// "1.23457e+06".
TEST(DumuxCoupling, NumberTextsArePaddedToTheirWidth)
{
    const struct
    {
        double value;
        int width;
        bool leading_zeros;
        const char* text;
    } cases[] = {
        {0, 4, true, "0000"},    {0, 3, false, "0.0"},      {86400, 3, false, "86400"},
        {-5, 3, true, "-05"},    {7, 3, false, "7.0"},      {1.5, 4, false, "1.50"},
        {12, 4, true, "0012"},   {10000, 4, true, "10000"}, {172800, 3, false, "172800"},
        {0.25, 3, true, "0.25"}, {1e-5, 3, false, "1e-05"}, {1234567, 3, false, "1.23457e+06"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDumuxCoupling::NumberToString(c.value, c.width, c.leading_zeros), c.text)
            << c.value << " " << c.width << " " << c.leading_zeros;
}

TEST(DumuxCoupling, TheResultFileOfAStepIsNamedByThePreviousStep)
{
    // The number is the step less one, filled to four digits: step 1 gives 0000 and step 13 gives
    // 0012.
    EXPECT_EQ(CDumuxCoupling::ResultFileName("dumux/", 1), "dumux/dataForTarnix0000.dat");
    EXPECT_EQ(CDumuxCoupling::ResultFileName("/m/", 13), "/m/dataForTarnix0012.dat");
    // Beyond 9999 the number grows; reader and writer share the one name.
    EXPECT_EQ(CDumuxCoupling::ResultFileName("/m/", 10001), "/m/dataForTarnix10000.dat");
}

// The check folder is the parent of the DuMux folder, without a closing separator. Where no parent
// is named, or the parent would be the root as for "/dumux/", it is "." instead.
TEST(DumuxCoupling, CheckFilesGoAboveTheDuMuxFolderAndNeverToTheRoot)
{
    const struct
    {
        bool windows;
        const char* model_path;
        const char* folder;
        const char* check_folder;
    } cases[] = {
        {false, "/data/run/dumux/model", "/data/run/dumux/", "/data/run"},
        {false, "run/dumux/model", "run/dumux/", "run"},
        {false, "dumux/model", "dumux/", "."},
        {false, "model", "", "."},
        {false, "/dumux/model", "/dumux/", "."},
        {true, "C:\\data\\dumux\\model", "C:\\data\\dumux\\", "C:\\data"},
        {true, "dumux\\model", "dumux\\", "."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.model_path);
        CDumuxCoupling coupling;
        // Has to be set before Folder is called, since it decides which separator the path is
        // split at.
        coupling.windows_paths = c.windows;
        const std::string folder = coupling.Folder(c.model_path);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(coupling.CheckFileFolder(folder), c.check_folder);
        // A file name inside the folder must lead to the same place as the folder itself, because
        // callers may pass either.
        EXPECT_EQ(coupling.CheckFileFolder(CDumuxCoupling::ResultFileName(folder, 3)),
                  c.check_folder);
    }
}

// What is compared is the parent of the DuMux folder and the folder of the model's base name.
// "/data/run/dumux/" and "/data/run/model" both lead to /data/run, so nothing is printed;
// "/data/other" differs and both folders are listed in the warning. Relative paths work too:
// "dumux/model" and "model" share the current folder.
TEST(DumuxCoupling, ADuMuxFolderBesideTheModelIsWarnedAbout)
{
    const struct
    {
        const char* model_path;
        const char* base_name;
        const char* out;
    } cases[] = {
        {"/data/run/dumux/", "/data/run/model", ""},
        {"/data/run/dumux/model", "/data/run/model", ""},
        {"/data/other/dumux/", "/data/run/model",
         "Warning: The DuMux simulator model path is not part of the Tarnix model path!!!\n"
         "/data/other\n/data/run\n"},
        {"dumux/model", "model", ""},
    };
    for (const auto& c : cases)
    {
        const CDumuxCoupling coupling;
        EXPECT_EQ(Capture([&] { coupling.CheckModelFolder(c.model_path, c.base_name); }).out, c.out)
            << c.model_path;
    }
}

TEST(ColumnFileReader, ReadsAHeaderAndRowsOfTheSameWidth)
{
    TempDir dir;
    CColumnFileReader reader;
    // The empty line at the top is skipped, while the later one ends the reading, so "11 12 13" is
    // not reached. The header has three columns. The first row splits into 1, 2, "3\t4" and 5,
    // four columns, and "9 10" has two; both are left out.
    const std::string name =
        dir.Write("table.dat", "\n  a b\tc  d\n1  2 3\t4 5\n6 7 8\n9 10\n\n11 12 13\n").string();
    std::string out;
    bool failed = false;
    // The result of Read is true on failure, the reverse of what many readers do.
    out = Capture([&] { failed = reader.Read(name, " "); }).out;
    // A tab is no separator; a row of another width is reported, left out,
    // and the reading goes on to the empty line, which ends it.
    EXPECT_TRUE(failed);
    EXPECT_EQ(out,
              "The number of columns in the textfile is not constant!\n"
              "The number of columns in the textfile is not constant!\n");
    EXPECT_EQ(reader.header, (Words{"a", "b\tc", "d"}));
    EXPECT_EQ(reader.rows, (std::vector<Words>{{"6", "7", "8"}}));
    // Counts the rows kept, not the rows found in the file.
    EXPECT_EQ(reader.row_count, 1);

    CColumnFileReader good;
    // Spaces at the start or end of a row and repeated spaces between values make no empty
    // columns.
    EXPECT_FALSE(good.Read(dir.Write("good.dat", "x y\n1 2\n 3  4 \n").string(), " "));
    EXPECT_EQ(good.rows, (std::vector<Words>{{"1", "2"}, {"3", "4"}}));
    good.Clear();
    EXPECT_TRUE(good.rows.empty() && good.header.empty() && good.row_count == 0);

    CColumnFileReader missing;
    const std::string gone = (dir.path() / "gone.dat").string();
    out = Capture([&] { failed = missing.Read(gone, " "); }).out;
    EXPECT_TRUE(failed);
    EXPECT_EQ(out, "The file " + gone + " can not be opened!\n");
}

// A run beyond step 9999 reads the file its own name gives: the check file
// of step 10001 is made from dataForTarnix10000.dat.
class DumuxResults : public testing::Test
{
protected:
    // The members are built before this body runs, so the model exists by the time the registries
    // are filled. The mesh has nodes at x = 0, 0.5 and 2, the points used in the result files
    // below. It is released from its smart pointer because the registry takes a raw pointer.
    DumuxResults()
    {
        CFEMesh* mesh =
            BuildMesh(trx::test::PointsAlongX({0.0, 0.5, 2.0}), trx::test::LineChain(3)).release();
        mesh_registry.push_back(mesh);
        auto* medium = new CMediumProperties();
        medium->porosity_model = 1;
        medium->porosity_model_values[0] = 0.2;
        medium_registry.push_back(medium);
        fs::create_directories(dir.path() / "dumux");
        // A single phase goes with the short column set of the files below: one pressure and one
        // velocity of three components.
        coupling.phase_names = {"Water"};
    }
    trx::test::FreshModel model;
    TempDir dir;
    CDumuxCoupling coupling;
};

TEST_F(DumuxResults, AStepBeyond9999ReadsTheFileOfItsName)
{
    const std::string folder = (dir.path() / "dumux").string() + "/";
    const std::string path = CDumuxCoupling::ResultFileName(folder, 10001);
    dir.Write("dumux/dataForTarnix10000.dat",
              "index x y z p qx qy qz\n0 0 0 0 100 1e-6 0 0\n1 0.5 0 0 200 2e-6 0 0\n"
              "2 2 0 0 300 3e-6 0 0\n");
    const trx::test::CallResult r = Capture([&] { coupling.ReadDuMuxData(nullptr, path, 10001); });
    // Ends the test here on a failed read, since the points indexed below would not be there.
    ASSERT_FALSE(r.exit_code) << r.out;
    ASSERT_EQ(coupling.points.size(), 3u);
    EXPECT_EQ(coupling.points[2]->pressures, std::vector<double>{300});
    EXPECT_EQ(coupling.points[1]->velocities[0], (std::vector<double>{2e-6, 0, 0}));
    // One phase: nothing but pressure and velocity is delivered.
    EXPECT_EQ(coupling.points[1]->densities[0], PointDuMux::kNotDelivered);
    EXPECT_EQ(coupling.dimension, 1);
    // The check file lies above the dumux folder and carries the step itself, 10001, not the 10000
    // of the result file.
    const std::string check = ReadFile(dir.path() / "CheckDataRedIn_10001.csv");
    // The line break in front ties the match to the start of a row, so the "1" is the whole index
    // and not the end of a longer number.
    EXPECT_NE(
        check.find("\n1; 0.5; 0; 0; 200; -1e+99; -1e+99; -1e+99; -1e+99; -1e+99; -1e+99; 0; 0\n"),
        std::string::npos)
        << check;
}

TEST_F(DumuxResults, ANumberThatIsNoneEndsTheRun)
{
    const std::string folder = (dir.path() / "dumux").string() + "/";
    const std::string path = CDumuxCoupling::ResultFileName(folder, 1);
    // "nan" is a text that common number parsers accept, yet it has to be refused. Rows are
    // counted from 1 below the header and columns from 1 with the index, so the p value of the
    // second row is row 2, column 5.
    dir.Write("dumux/dataForTarnix0000.dat",
              "index x y z p qx qy qz\n0 0 0 0 100 1e-6 0 0\n1 0.5 0 0 nan 2e-6 0 0\n"
              "2 2 0 0 300 3e-6x 0 0\n");
    const trx::test::CallResult r = Capture([&] { coupling.ReadDuMuxData(nullptr, path, 1); });
    EXPECT_EQ(r.exit_code, 1);
    // Searches within the output because other text may stand around the message.
    EXPECT_NE(
        r.out.find("Error: " + path + ": the value \"nan\" in row 2, column 5 is not a number\n"),
        std::string::npos)
        << r.out;
}
}  // namespace
