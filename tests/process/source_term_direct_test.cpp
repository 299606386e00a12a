// Direct, station and precipitation source terms: their records.

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "mesh/mesh_registry.h"
#include "tests/process/condition_fixture.h"

namespace
{
using trx::test::CallResult;
using trx::test::NodeFile;

// Fixture for source terms whose node values come from files named in the term itself. Each test
// writes its input files, reads one term for the OVERLAND_FLOW process and checks the records that
// land in that process's st_node_records.
class STFiles : public trx::test::ConditionFixture
{
protected:
    void SetUp() override
    {
        ConditionFixture::SetUp();
        mesh_ = trx::test::MakeStripMesh();
        process_ = &AddProcess(ProcessType::OVERLAND_FLOW, "HEAD", mesh_.get());
    }

    // Wraps the distribution line in a minimal term block and reads it with STRead. The result is
    // the registry's last entry, so it is the term just read even if others came before.
    CSourceTerm& ReadTerm(const std::string& distribution)
    {
        ReadFileWith("st",
                     "#SOURCE_TERM\n $PCS_TYPE\n  OVERLAND_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n"
                     " $DIS_TYPE\n  " + distribution + "\n#STOP\n",
                     [](const std::string& b, GEOLIB::GEOObjects& g, const std::string& n) {
                         STRead(b, g, n);
                     });
        return *st_registry.back();
    }

    // Owned here, while the process holds only the raw pointer.
    std::unique_ptr<CFEMesh> mesh_;
    CQVProcess* process_ = nullptr;
};

// A #STOP on the first line ends the reading before the pair "1 5", so no record appears. A
// missing file ends the run with code 1, which Capture turns into a result that can be checked.
TEST_F(STFiles, DirectFiles)
{
    dir_.Write("stop.txt", "#STOP\n1 5\n");
    CSourceTerm& st = ReadTerm("DIRECT stop.txt");
    st.SetDirectSurfaceNodeValues(0);
    EXPECT_TRUE(process_->st_node_records.empty());
    st.file_name = model_directory + "missing.txt";
    const CallResult r = trx::test::Capture([&] { st.SetDirectSurfaceNodeValues(0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "! Error in direct node source terms: Could not find file:!\n" + st.file_name +
                         "\n");
}

TEST_F(STFiles, PrecipitationFileValidAtTheTime)
{
    // Six grid header lines come first, then pairs of start time and file name. A file holds from
    // its time until the next one: 5 picks r0.bin, 10 already picks r10.bin, and 25, past the end,
    // stays with r20.bin. A time before the start, -1, falls back to the first file.
    dir_.Write("rain.lst", "ncols 1\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9\n"
                           "0 r0.bin\n10 r10.bin\n20 r20.bin\n");
    dir_.Write("r0.bin", NodeFile({{2, 0.5}, {7, 1.5}}));
    dir_.Write("r10.bin", NodeFile({{2, 10.5}, {7, 11.5}}));
    dir_.Write("r20.bin", NodeFile({{2, 20.5}, {7, 21.5}}));
    // Cut to 10 bytes, the file still announces one node but no longer has room for it.
    dir_.Write("short.bin", NodeFile({{2, 1.0}}).substr(0, 10));
    // The strip's nodes run from 0 to 11, so 12 is the first number out of range.
    dir_.Write("outside.bin", NodeFile({{12, 1.0}}));
    CSourceTerm& st = ReadTerm("PRECIPITATION rain.lst");
    // With one record ahead, the file's block has to start at 1. Every later read must overwrite
    // positions 1 and 2 and leave the size at 3, not append.
    process_->st_node_records.push_back(new CSTNodeRecord());  // an earlier record
    const struct
    {
        double t;
        const char* file;
        double first;
    } cases[] = {{5, "r0.bin", 0.5}, {10, "r10.bin", 10.5}, {25, "r20.bin", 20.5}, {-1, "r0.bin", 0.5}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(st.ReadNodeFileForTime(c.t), model_directory + c.file) << c.t;
        ASSERT_EQ(process_->st_node_records.size(), 3u) << "records keep their positions";
        EXPECT_EQ(st.file_record_start, 1);
        const CSTNodeRecord& r = *process_->st_node_records[1];
        EXPECT_EQ(r.geo_node_number, 2);
        EXPECT_EQ(r.msh_node_number, 2);
        EXPECT_DOUBLE_EQ(r.node_value, c.first);
        EXPECT_DOUBLE_EQ(process_->st_node_records[2]->node_value, c.first + 1.0);
        EXPECT_EQ(r.dis_type, DistributionType::PRECIPITATION);
    }
    // A time after the start and before the first listed time selects no
    // file; counts and nodes the file cannot hold are refused.
    st.file_times = {5, 10, 20, 30, 40};
    st.file_names = {"r0.bin", "r10.bin", "r20.bin", "short.bin", "outside.bin"};
    // For time 2 no name is chosen, so the message shows the bare model directory.
    const struct
    {
        double t;
        std::string message;
    } bad[] = {{2, "Could not find file " + model_directory + "\n"},
               {30, "the node count 1 does not fit the 10 bytes"},
               {40, "12 is not a node of the mesh"}};
    for (const auto& c : bad)
    {
        const CallResult r = trx::test::Capture([&] { st.ReadNodeFileForTime(c.t); });
        EXPECT_EQ(r.exit_code, 1) << c.t;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

TEST_F(STFiles, ClimateRecordsOnEverySurfaceNode)
{
    dir_.Write("climate.stn", trx::test::ReadFile(std::string(TRX_TEST_DATA_DIR) +
                                                   "/geo/data/stations/climate.stn"));
    CSourceTerm& st = ReadTerm("CLIMATE climate.stn");
    const CallResult r = trx::test::Capture([&] { st.SetDirectSurfaceNodeValues(0); });
    // Every node of the flat strip is the top of its own column.
    EXPECT_NE(r.out.find("12 nodes found on mesh surface. \n"), std::string::npos) << r.out;
    ASSERT_EQ(process_->st_node_records.size(), 12u);
    for (const CSTNodeRecord* rec : process_->st_node_records)
    {
        // The literal is DBL_MIN, the smallest positive normal double: a fixed value in every
        // record, not a station's rate.
        EXPECT_EQ(rec->node_value, 2.2250738585072014e-308);
        EXPECT_EQ(rec->dis_type, DistributionType::CLIMATE);
        EXPECT_GT(mesh_->nodes[static_cast<std::size_t>(rec->geo_node_number)]->patch_area, 0.0);
    }
    ASSERT_NE(st.station_interpolation, nullptr);
    EXPECT_EQ(st.station_interpolation->targets.size(), 12u);
    // Targets are indexed 0 to 11, so 12 is one past the end and gives -1.
    EXPECT_EQ(st.station_interpolation->GetIndexedValueOrMinusOne(12), -1.0);
    EXPECT_GT(st.station_interpolation->GetIndexedValueOrMinusOne(0), 0.0);
}
}  // namespace
