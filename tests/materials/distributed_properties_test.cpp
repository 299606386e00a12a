// Distributed medium properties: per-element and point files, the sorted
// copies and the Tecplot file of a medium.

#include "materials/distributed_properties.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iomanip>
#include <sstream>

#include "materials/medium_properties.h"
#include "mesh/mesh_registry.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;

// Three triangles: (0,1,2), (1,3,2), (1,4,3) on the nodes (0,0), (1,0),
// (0,1), (1,1), (2,0).
class DistributedProperties : public ::testing::Test
{
protected:
    // The code under test writes its sorted copies and Tecplot file under relative names, so each
    // test runs inside its own temporary directory.
    void SetUp() override
    {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        auto m = trx::test::MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}},
                                     {{MshElemType::TRIANGLE, {0, 1, 2}},
                                      {MshElemType::TRIANGLE, {1, 3, 2}},
                                      {MshElemType::TRIANGLE, {1, 4, 3}}});
        Capture([&] { m->ConstructGrid(); });
        // This is the name that $MSH_TYPE in the property file must match.
        m->pcs_type_name = "GROUNDWATER_FLOW";
        // From here on the registry holds the mesh, and the fixture keeps a plain pointer for its
        // checks.
        mesh = m.release();
        mesh_registry.push_back(mesh);
        medium = new CMediumProperties();
        medium_registry.push_back(medium);
    }
    // Runs before the members are destroyed, so the process has left the temporary directory by
    // the time dir goes away.
    void TearDown() override { std::filesystem::current_path(previous); }

    // Whatever the property is, its file is reached through permeability_file of the registered
    // medium. This member hides trx::test::ReadFile, which is why the tests qualify that name when
    // they read an output file.
    CallResult ReadFile(const std::string& text)
    {
        dir.Write("dist.txt", text);
        medium->permeability_file = (dir.path() / "dist.txt").string();
        return Capture([] { MMPSetDistributedProperties(); });
    }
    // k is the position of a property in the order in which the properties were added to the mesh.
    // at() throws if an element lacks that value.
    std::vector<double> Values(std::size_t k = 0) const
    {
        std::vector<double> v;
        for (const MeshLib::CElem* e : mesh->elements)
            v.push_back(e->PropertyValues().at(k));
        return v;
    }
    // A point line at element e's gravity centre, moved by dz.
    std::string PointAtCentre(int e, double dz, double value) const
    {
        const double* c = mesh->elements[e]->gravity_centre;
        std::ostringstream line;
        // Seventeen significant digits bring a double back unchanged, so points written for +dz
        // and -dz are equally far from the centre.
        line << std::setprecision(17) << c[0] << " " << c[1] << " " << c[2] + dz << " " << value
             << "\n";
        return line.str();
    }

    trx::test::FreshModel model;
    trx::test::TempDir dir;
    std::filesystem::path previous;
    CFEMesh* mesh = nullptr;
    CMediumProperties* medium = nullptr;
};

// There is deliberately no newline after the last value: the caller decides whether #STOP follows
// or the file ends right after its data, and the two cases behave differently.
constexpr const char* kPerElement =
    "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\n GROUNDWATER_FLOW\n"
    "$MMP_TYPE\n PERMEABILITY\n$DIS_TYPE\n ELEMENT\n$DATA\n"
    "0 1e-12\n1 2e-12\n2 3e-12";

TEST_F(DistributedProperties, PerElementFileEndedByStop)
{
    const CallResult r = ReadFile(std::string(kPerElement) + "\n#STOP\n");
    EXPECT_EQ(r.out, " SetDistributedELEProperties: PERMEABILITY\n");
    EXPECT_EQ(Values(), (std::vector<double>{1e-12, 2e-12, 3e-12}));
    EXPECT_EQ(medium->mesh, mesh);
    // A file closed by #STOP gets no sorted copy.
    EXPECT_FALSE(std::filesystem::exists("PERMEABILITY_sorted"));

    const std::string tec = trx::test::ReadFile("DEFAULT_GROUNDWATER_FLOW_PROPERTIES.tec");
    std::istringstream lines(tec);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line))
        all.push_back(line);
    // Two header lines, one line per node and one per element: node i is at all[2 + i] and element
    // e at all[7 + e].
    ASSERT_EQ(all.size(), 2u + 5u + 3u);
    EXPECT_EQ(all[0], "VARIABLES = X,Y,Z,PERMEABILITY");
    EXPECT_EQ(all[1], "ZONE T = DEFAULT, N = 5, E = 3, F = FEPOINT, ET = TRIANGLE");
    // Node 1 lies in all three elements, node 4 only in the last.
    EXPECT_EQ(all[3],
              "1.000000000000e+00 0.000000000000e+00 0.000000000000e+00 2.000000000000e-12");
    EXPECT_EQ(all[6],
              "2.000000000000e+00 0.000000000000e+00 0.000000000000e+00 3.000000000000e-12");
    // Node numbers in the Tecplot file start at 1, so the last element (1, 4, 3) is written as 2 5
    // 4.
    EXPECT_EQ(all[9], "2 5 4");
}

TEST_F(DistributedProperties, FileEndingAfterItsDataWritesTheSortedCopy)
{
    ReadFile(kPerElement);
    // The copy keeps the values and adds the closing #STOP that the input lacked.
    EXPECT_EQ(trx::test::ReadFile("PERMEABILITY_sorted"),
              "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\n  GROUNDWATER_FLOW\n$MMP_TYPE\n"
              "  PERMEABILITY\n$DIS_TYPE\n  ELEMENT\n$DATA\n0  1e-12\n1  2e-12\n2  3e-12\n#STOP\n");
}

// The property name becomes part of a file name. Each ".." and each "/" turns into "_", so
// "../up/K" gives "__up_K" and the copy cannot land in another directory. The name stored in the
// mesh stays as it was read.
TEST_F(DistributedProperties, SortedCopyNamesStayInTheDirectory)
{
    ReadFile(
        "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\n GROUNDWATER_FLOW\n$MMP_TYPE\n ../up/K\n"
        "$DIS_TYPE\n E\n$DATA\n0 1\n1 2\n2 3");
    EXPECT_TRUE(std::filesystem::exists("__up_K_sorted"));
    EXPECT_EQ(mesh->element_property_names, (std::vector<std::string>{"../up/K"}));
}

// Each value is multiplied by the conversion factor: 5 becomes 10 in element 0 and 1 becomes 2 in
// element 2. The centre of element 1 is (2/3, 2/3), at a squared distance of about 0.44 from the
// first point and 0.91 from the second, so it takes 10.
TEST_F(DistributedProperties, AveragePointsInsideElseNearest)
{
    ReadFile(
        "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\n GROUNDWATER_FLOW\n$MMP_TYPE\n POROSITY\n"
        "$DIS_TYPE\n GEOMETRIC\n$CONVERSION_FACTOR\n 2\n$DATA\n"
        "0.2 0.2 0 5\n1.5 0.2 0 1\n#STOP\n");
    // Element 1 holds no point; of the two, (0.2, 0.2) is nearer its centre.
    EXPECT_EQ(Values(), (std::vector<double>{10.0, 10.0, 2.0}));
}

// The points lie 1 above and 1 below the centre of element 0. On such a tie the earlier line wins,
// so a later point has to be strictly nearer to replace it.
TEST_F(DistributedProperties, NearestPointFirstOfEquals)
{
    ReadFile(
        "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\n GROUNDWATER_FLOW\n$MMP_TYPE\n POROSITY\n"
        "$DIS_TYPE\n NEAREST\n$DATA\n" +
        PointAtCentre(0, 1.0, 7.0) + PointAtCentre(0, -1.0, 8.0) + "#STOP\n");
    EXPECT_EQ(Values()[0], 7.0);
}

// The search for the nearest point has a limited reach: a lone point at x = 5000 is not accepted
// for these elements, and the run ends instead of using it.
TEST_F(DistributedProperties, NoPointNearAnElementEndsTheRun)
{
    const CallResult r = ReadFile(
        "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\n GROUNDWATER_FLOW\n$MMP_TYPE\n "
        "POROSITY\n$DIS_TYPE\n N\n$DATA\n5000 0 0 1\n#STOP\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(" Error getting nearest het_value location\n"), std::string::npos);
    EXPECT_NE(r.out.find("no point of "), std::string::npos);
}

// GEOMETRY_AREA is also written to the area member of each element, not just to its list of
// property values.
TEST_F(DistributedProperties, AreaValuesBecomeElementAreas)
{
    ReadFile(
        "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\n GROUNDWATER_FLOW\n$MMP_TYPE\n "
        "GEOMETRY_AREA\n$DIS_TYPE\n E\n$DATA\n0 0.5\n1 0.25\n2 2\n#STOP\n");
    EXPECT_EQ(mesh->elements[1]->area, 0.25);
    EXPECT_EQ(mesh->elements[2]->area, 2.0);
}

// Reading POROSITY with these two models set adds two more properties: VOL_BIO from the constant
// of the medium, and VOL_MAT as the remainder. For element 1 that is 1 - 0.4 - 0.1 = 0.5. Since
// the file ends without #STOP, the derived VOL_MAT gets a sorted copy too.
TEST_F(DistributedProperties, PorosityCompletesVolumeFractions)
{
    medium->vol_bio_model = 2;
    medium->vol_bio = 0.1;
    medium->vol_mat_model = 2;
    ReadFile(
        "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\n GROUNDWATER_FLOW\n$MMP_TYPE\n POROSITY\n"
        "$DIS_TYPE\n E\n$DATA\n0 0.3\n1 0.4\n2 0.5");
    EXPECT_EQ(mesh->element_property_names,
              (std::vector<std::string>{"POROSITY", "VOL_BIO", "VOL_MAT"}));
    EXPECT_EQ(Values(1), (std::vector<double>{0.1, 0.1, 0.1}));
    EXPECT_DOUBLE_EQ(Values(2)[1], 0.5);
    EXPECT_TRUE(std::filesystem::exists("VOL_MAT_sorted"));
}

// These failures print a message and give up the file without ending the run, so one test can go
// through them in turn.
TEST_F(DistributedProperties, FailuresAbandonTheFile)
{
    // With two meshes registered and neither named OVERLAND_FLOW, the lookup finds no mesh and the
    // medium stays without one.
    auto* other = new CFEMesh();
    other->pcs_type_name = "HEAT_TRANSPORT";
    mesh_registry.push_back(other);
    CallResult r = ReadFile("#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\n OVERLAND_FLOW\n");
    EXPECT_EQ(r.out,
              " SetDistributedELEProperties: "
              "CMediumProperties::SetDistributedELEProperties: no MSH data\n");
    EXPECT_EQ(medium->mesh, nullptr);

    r = ReadFile("$MSH_TYPE\n GROUNDWATER_FLOW\n");
    EXPECT_EQ(r.out,
              " SetDistributedELEProperties: Keyword #MEDIUM_PROPERTIES_DISTRIBUTED not "
              "found\n");

    // Two data lines for three elements.
    r = ReadFile(
        "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\n GROUNDWATER_FLOW\n$MMP_TYPE\n K\n"
        "$DIS_TYPE\n E\n$DATA\n0 1\n1 2\n");
    EXPECT_NE(r.out.find("Error in CMediumProperties::SetDistributedELEProperties - no enough data "
                         "sets\n"),
              std::string::npos);
    // Giving up does not undo what was stored: elements that had their line keep the value.
    EXPECT_EQ(mesh->elements[1]->PropertyValues(), (std::vector<double>{2.0}));

    medium->permeability_file = (dir.path() / "absent.txt").string();
    // Calls the method on the medium directly instead of going through
    // MMPSetDistributedProperties, so the message for a file that cannot be opened comes from the
    // method itself.
    r = Capture([&] { medium->SetDistributedELEProperties(medium->permeability_file); });
    EXPECT_EQ(r.out,
              " SetDistributedELEProperties: Warning in "
              "CMediumProperties::SetDistributedELEProperties: no MMP property data\n");
}
}  // namespace
