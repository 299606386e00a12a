#include <gtest/gtest.h>

#include <fstream>

#include "output/output.h"
#include "tests/output/output_fixture.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;
using trx::test::Lines;

constexpr const char* kGeometry =
    "#POINTS\n"
    "0 1 1 1 $NAME CORNER\n"
    "1 0 0 0\n"
    "2 1 0 0\n"
    "3 1 1 0\n"
    "4 1 0 1\n"
    "#POLYLINE\n $NAME\n  EDGE\n $POINTS\n  1\n  2\n"
    "#POLYLINE\n $NAME\n  RIGHT\n $POINTS\n  2\n  3\n  0\n  4\n  2\n"
    "#SURFACE\n $NAME\n  OUTLET\n $POLYLINES\n  RIGHT\n"
    "#STOP\n";

// The unit cube as two hexahedra split at x = 0.5; node (i, j, k) at
// (i / 2, j, k) is i + 3 (j + 2 k).
class WaterBalance : public trx::test::OutputTest
{
protected:
    void SetUp() override
    {
        ReadGeometry(kGeometry);
        std::vector<trx::test::Xyz> xyz;
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 3; ++i)
                    xyz.push_back({0.5 * i, double(j), double(k)});
        auto hex = [](int i)
        {
            const int a = i;
            return trx::test::ElementNodes{
                MshElemType::HEXAHEDRON, {a, a + 1, a + 4, a + 3, a + 6, a + 7, a + 10, a + 9}};
        };
        mesh_ = AddMesh(xyz, {hex(0), hex(1)}, "GROUNDWATER_FLOW");
        flow_ = AddProcess(ProcessType::GROUNDWATER_FLOW,
                           {"HEAD", "HEAD", "FLUX", "WDEPTH", "COUPLING", "COUPLING", "STORE",
                            "VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"},
                           12);
        Velocity(1.0, 0.0, 0.0);
    }

    void Velocity(double vx, double vy, double vz)
    {
        for (long n = 0; n < 12; ++n)
        {
            flow_->SetNodeValueAt(n, 7, vx);
            flow_->SetNodeValueAt(n, 8, vy);
            flow_->SetNodeValueAt(n, 9, vz);
        }
    }

    // The integrated |v . n| over the faces of these nodes.
    double SurfaceSum(const std::vector<long>& nodes)
    {
        COutput out(0);
        out.setType(ProcessType::GROUNDWATER_FLOW);
        std::vector<double> values(nodes.size(), 0.0);
        out.FaceIntegration(mesh_, nodes, values);
        double sum = 0.0;
        for (const double v : values)
            sum += v;
        return sum;
    }

    static std::string Block(const std::string& geometry)
    {
        return "#OUTPUT\n $GEO_TYPE\n  " + geometry +
               "\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $DAT_TYPE\n  WATER_BALANCE\n";
    }

    CFEMesh* mesh_ = nullptr;
    CQVProcess* flow_ = nullptr;
};

TEST_F(WaterBalance, FaceIntegrationGivesTheFlowThroughTheFaces)
{
    // The outer face x = 1, one side only: its area times |v . n|.
    EXPECT_NEAR(SurfaceSum({2, 5, 8, 11}), 1.0, 1e-12);
    // A steady column: what enters at x = 0 leaves at x = 1.
    EXPECT_NEAR(SurfaceSum({0, 3, 6, 9}) - SurfaceSum({2, 5, 8, 11}), 0.0, 1e-14);
    // The inner face x = 0.5 of both hexahedra: half from each side.
    EXPECT_NEAR(SurfaceSum({1, 4, 7, 10}), 1.0, 1e-12);
    // Flow out of the surface counts as much as flow into it.
    Velocity(-1.0, 0.0, 0.0);
    EXPECT_NEAR(SurfaceSum({2, 5, 8, 11}), 1.0, 1e-12);
    // No flow across the face: only the components along its normal count.
    Velocity(0.0, 3.0, -2.0);
    EXPECT_NEAR(SurfaceSum({2, 5, 8, 11}), 0.0, 1e-12);
    // The bottom z = 0 with v = (0, 3, -2): |-2| over an area of 1.
    EXPECT_NEAR(SurfaceSum({0, 1, 2, 3, 4, 5}), 2.0, 1e-12);
}

TEST_F(WaterBalance, FaceIntegrationWithoutProcess)
{
    COutput out(0);
    out.setType(ProcessType::LIQUID_FLOW);
    std::vector<double> values = {5.0};
    const CallResult r = Capture([&] { out.FaceIntegration(mesh_, {2}, values); });
    EXPECT_EQ(r.out,
              "Warning in COutput::FaceIntegration: no MSH and / or PCS  data for water balance");
    EXPECT_EQ(values, std::vector<double>{5.0});
}

TEST_F(WaterBalance, PointPolylineAndSurfaceRecords)
{
    for (long n = 0; n < 12; ++n)
    {
        flow_->SetNodeValueAt(n, 1, 5.0);                            // H
        flow_->SetNodeValueAt(n, 2, 2.0);                            // F
        flow_->SetNodeValueAt(n, 3, 99.0);                           // WDEPTH: not read
    }
    {
        std::ofstream stale(dir_.path() / "GROUNDWATER_FLOW_pnt_CORNER_water_balance.txt");
        stale << "left by an earlier run\n";
    }
    ReadOutputs(Block("POINT CORNER") + Block("POLYLINE EDGE") + Block("SURFACE OUTLET") + "#STOP\n");
    Data(0, 0, true);
    EXPECT_FALSE(Exists("GROUNDWATER_FLOW_pnt_CORNER_water_balance.txt"));
    const CallResult r = Data(3, 1);
    // F (H - z) = 2 (5 - 1) at the corner (1, 1, 1).
    EXPECT_EQ(Read("GROUNDWATER_FLOW_pnt_CORNER_water_balance.txt"),
              "time: 3.000000000000e+00 groundwater discharge (m^3/s): 8.000000000000e+00\n");
    EXPECT_EQ(Lines(Read("GROUNDWATER_FLOW_ply_EDGE_water_balance.txt")),
              (std::vector<std::string>{
                  "time: 3.000000000000e+00",
                  " mesh node: 0 x: 0.000000000000e+00 y: 0.000000000000e+00 z: 0.000000000000e+00 "
                  "groundwater discharge (m^3/s): 1.000000000000e+01",
                  " mesh node: 1 x: 5.000000000000e-01 y: 0.000000000000e+00 z: 0.000000000000e+00 "
                  "groundwater discharge (m^3/s): 1.000000000000e+01",
                  " mesh node: 2 x: 1.000000000000e+00 y: 0.000000000000e+00 z: 0.000000000000e+00 "
                  "groundwater discharge (m^3/s): 1.000000000000e+01",
                  " total groundwater discharge (m^3/s): 3.000000000000e+01",
              }));
    EXPECT_EQ(Read("GROUNDWATER_FLOW_sfc_OUTLET_water_balance.txt"),
              "3.000000000000e+00 1.000000000000e+00\n");
    EXPECT_NE(r.out.find("2.500000000000e-01 2.500000000000e-01 2.500000000000e-01 2.500000000000e-01 "),
              std::string::npos);
}
}  // namespace
