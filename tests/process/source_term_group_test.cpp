#include "process/source_term_group.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <numeric>

#include "geo/gl_surface.h"
#include "materials/component_properties.h"
#include "mesh/mesh_registry.h"
#include "tests/process/condition_fixture.h"

namespace
{
using trx::test::CallResult;
using trx::test::ElementNodes;
using trx::test::Xyz;

// The line x = 0..4 at y = 0 of four line elements (nodes 0..4).
std::unique_ptr<CFEMesh> MakeLineMesh()
{
    return trx::test::BuildLineMesh(5);
}

// Source terms placed by CSourceTermGroup::Set on a registered mesh.
class STPlacement : public trx::test::ConditionFixture
{
protected:
    void TearDown() override { mesh_registry.clear(); }  // the meshes are the test's

    CFEMesh* UseMesh(std::unique_ptr<CFEMesh> mesh)
    {
        mesh_ = std::move(mesh);
        mesh_registry.push_back(mesh_.get());
        return mesh_.get();
    }

    void ReadTerms(const std::string& blocks)
    {
        ReadFileWith("st", blocks + "#STOP\n",
                     [](const std::string& b, GEOLIB::GEOObjects& g, const std::string& n) {
                         STRead(b, g, n);
                     });
    }

    // A group of the type and variable set for the process.
    CallResult SetGroup(CQVProcess& process, const std::string& type, const std::string& variable,
                        long shift)
    {
        auto group = std::make_unique<CSourceTermGroup>();
        group->process_type_name = type;
        group->variable_name = variable;
        CSourceTermGroup* g = group.get();
        st_group_registry.push_back(group.release());
        return trx::test::Capture([&] { g->Set(&process, shift, ""); });
    }

    static std::vector<long> Nodes(const CQVProcess& p)
    {
        std::vector<long> nodes;
        for (const CSTNodeRecord* r : p.st_node_records)
            nodes.push_back(r->geo_node_number);
        return nodes;
    }
    static std::vector<double> Values(const CQVProcess& p)
    {
        std::vector<double> values;
        for (const CSTNodeRecord* r : p.st_node_records)
            values.push_back(r->node_value);
        return values;
    }

    std::unique_ptr<CFEMesh> mesh_;
};

const std::string kGroundwater = "#SOURCE_TERM\n $PCS_TYPE\n  GROUNDWATER_FLOW\n"
                                 " $PRIMARY_VARIABLE\n  HEAD\n";

TEST_F(STPlacement, PointPolylineAndSurfaceRecords)
{
    CFEMesh* mesh = UseMesh(trx::test::MakeStripMesh());
    mesh->min_edge_length = 0.1;
    CQVProcess& p = AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", mesh);
    ReadTerms(kGroundwater + " $GEO_TYPE\n  POINT P2\n $DIS_TYPE\n  CONSTANT -2\n"
                             " $TIM_TYPE\n  CURVE 3\n" +
              kGroundwater + " $GEO_TYPE\n  POLYLINE BOTTOM_REV\n $DIS_TYPE\n  CONSTANT_GEO 10\n" +
              kGroundwater + " $GEO_TYPE\n  SURFACE SQUARE\n $DIS_TYPE\n  CONSTANT 1\n");
    SetGroup(p, "GROUNDWATER_FLOW", "HEAD", 100);
    const std::vector<long> nodes = Nodes(p);
    ASSERT_EQ(nodes.size(), 1u + 5u + 10u);
    // The point's nearest node, the polyline in polyline order (from P1),
    // the surface nodes (every node of the square).
    EXPECT_EQ(std::vector<long>(nodes.begin(), nodes.begin() + 6),
              (std::vector<long>{10, 4, 3, 2, 1, 0}));
    std::vector<long> surface(nodes.begin() + 6, nodes.end());
    std::sort(surface.begin(), surface.end());
    EXPECT_EQ(surface, (std::vector<long>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10}));
    const CSTNodeRecord& point = *p.st_node_records[0];
    EXPECT_EQ(point.msh_node_number, 110);
    EXPECT_DOUBLE_EQ(point.node_value, -2);
    EXPECT_EQ(point.CurveIndex, 3);
    EXPECT_EQ(point.function_name, "CURVE");
    for (std::size_t i = 1; i < 6; ++i)
    {
        EXPECT_DOUBLE_EQ(p.st_node_records[i]->node_value, 2.0) << "10 over 5 nodes";
        EXPECT_EQ(p.st_node_records[i]->dis_type, DistributionType::CONSTANT_GEO);
        EXPECT_EQ(p.st_node_records[i]->msh_node_number, p.st_node_records[i]->geo_node_number + 100);
    }
    EXPECT_EQ(st_registry[1]->node_list, (std::vector<long>{4, 3, 2, 1, 0}));
    EXPECT_TRUE(st_registry[2]->node_list.empty());
    ASSERT_EQ(p.st_node_sources.size(), nodes.size());
    EXPECT_EQ(p.st_node_sources[0], st_registry[0]);
    EXPECT_EQ(p.st_node_sources[15], st_registry[2]);
    EXPECT_EQ(st_registry[0]->getOwnerProcess(), &p);
}

TEST_F(STPlacement, ProcessesVariablesComponentsAndMeshNodes)
{
    CFEMesh* mesh = UseMesh(trx::test::MakeStripMesh());
    CQVProcess& a = AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", mesh);
    CQVProcess& b = AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", mesh);
    CQVProcess& salt = AddProcess(ProcessType::MASS_TRANSPORT, "CONCENTRATION1", mesh);
    CQVProcess& tracer = AddProcess(ProcessType::MASS_TRANSPORT, "CONCENTRATION1", mesh);
    for (const auto& [name, process] : {std::pair<const char*, CQVProcess*>{"Salt", &salt},
                                        std::pair<const char*, CQVProcess*>{"Tracer", &tracer}})
    {
        const int number = static_cast<int>(component_name_index.size());
        component_name_index[name] = number;
        component_registry[number] = new CompProperties();
        component_registry[number]->setOwnerProcess(process);
    }
    ReadTerms(kGroundwater + " $GEO_TYPE\n  POINT P0\n $DIS_TYPE\n  CONSTANT 1\n"
                             " $MSH_TYPE\n  NODE 7\n" +
              "#SOURCE_TERM\n $PCS_TYPE\n  MASS_TRANSPORT\n $COMP_NAME\n  Tracer\n"
              " $GEO_TYPE\n  POINT P1\n $DIS_TYPE\n  CONSTANT 5\n" +
              "#SOURCE_TERM\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  PRESSURE1\n"
              " $GEO_TYPE\n  POINT P1\n $DIS_TYPE\n  CONSTANT 9\n");
    SetGroup(a, "GROUNDWATER_FLOW", "HEAD", 12);
    SetGroup(b, "GROUNDWATER_FLOW", "HEAD", 0);
    SetGroup(salt, "MASS_TRANSPORT", "Salt", 0);
    SetGroup(tracer, "MASS_TRANSPORT", "Tracer", 0);
    // Both GROUNDWATER_FLOW processes get the HEAD term (point and mesh node);
    // the PRESSURE1 term matches no group; the Tracer term only its process.
    EXPECT_EQ(Nodes(a), (std::vector<long>{0, 7}));
    EXPECT_EQ(Nodes(b), (std::vector<long>{0, 7}));
    EXPECT_EQ(a.st_node_records[0]->msh_node_number, 12);
    EXPECT_EQ(a.st_node_records[1]->msh_node_number, 7) << "a mesh-node record takes no offset";
    EXPECT_EQ(a.st_node_records[1]->coupled_node, 7);
    EXPECT_TRUE(salt.st_node_records.empty());
    EXPECT_EQ(Nodes(tracer), (std::vector<long>{4}));
    EXPECT_EQ(STGetGroup("MASS_TRANSPORT", "Tracer"), st_group_registry[3]);
    EXPECT_EQ(STGetGroup("MASS_TRANSPORT", "Salt "), nullptr);
}

TEST_F(STPlacement, DirectTermsArePlacedOnceByTheirOwnGroup)
{
    CFEMesh* mesh = UseMesh(trx::test::MakeStripMesh());
    dir_.Write("wells.txt", "3 -1.5\n8 -2.5\n");
    CQVProcess& p = AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", mesh);
    CQVProcess& heat = AddProcess(ProcessType::HEAT_TRANSPORT, "TEMPERATURE1", mesh);
    ReadTerms(kGroundwater + " $DIS_TYPE\n  DIRECT wells.txt\n $TIM_TYPE\n  CURVE 1\n");
    SetGroup(p, "GROUNDWATER_FLOW", "HEAD", 0);
    SetGroup(heat, "HEAT_TRANSPORT", "TEMPERATURE1", 0);
    SetGroup(p, "GROUNDWATER_FLOW", "PRESSURE1", 0);
    EXPECT_EQ(Nodes(p), (std::vector<long>{3, 8}));
    EXPECT_EQ(Values(p), (std::vector<double>{-1.5, -2.5}));
    EXPECT_EQ(p.st_node_records[1]->CurveIndex, 1);
    EXPECT_EQ(p.st_node_records[1]->dis_type, DistributionType::DIRECT);
    EXPECT_TRUE(heat.st_node_records.empty());
}

TEST_F(STPlacement, NothingWithoutMeshOrNearestNode)
{
    CQVProcess& p = AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", nullptr);
    ReadTerms(kGroundwater + " $GEO_TYPE\n  POINT P0\n $DIS_TYPE\n  CONSTANT 1\n");
    EXPECT_EQ(SetGroup(p, "GROUNDWATER_FLOW", "HEAD", 0).out,
              "Warning in CSourceTermGroup::Set - no MSH data\n");
    // A mesh without its search grid has no nearest node.
    UseMesh(trx::test::MakeMesh({{0, 0, 0}, {1, 0, 0}}, {{MshElemType::LINE, {0, 1}}}));
    p.mesh = mesh_.get();
    SetGroup(p, "GROUNDWATER_FLOW", "HEAD", 0);
    EXPECT_TRUE(p.st_node_records.empty());
}

// Node values of CONSTANT_NEUMANN q = 3 on the bottom line (length 4, four
// linear pieces): q L / (2 n) at the ends, q L / n inside, q L in total, by
// element integration on the line mesh and by edge integration on the strip.
TEST_F(STPlacement, NeumannFluxIntegratesToItsTotal)
{
    CQVProcess& p = AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", nullptr);
    for (bool line_mesh : {true, false})
    {
        ReleaseRecords(p);
        STDelete();
        mesh_registry.clear();
        CFEMesh* mesh = UseMesh(line_mesh ? MakeLineMesh() : trx::test::MakeStripMesh());
        mesh->min_edge_length = 0.1;
        p.mesh = mesh;
        ReadTerms(kGroundwater + " $GEO_TYPE\n  POLYLINE BOTTOM\n $DIS_TYPE\n  CONSTANT_NEUMANN 3\n");
        SetGroup(p, "GROUNDWATER_FLOW", "HEAD", 0);
        EXPECT_EQ(Nodes(p), (std::vector<long>{0, 1, 2, 3, 4})) << line_mesh;
        const std::vector<double> v = Values(p);
        const std::vector<double> expected{1.5, 3, 3, 3, 1.5};
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(v[i], expected[i], 1e-12) << line_mesh << " " << i;
        EXPECT_NEAR(std::accumulate(v.begin(), v.end(), 0.0), 12.0, 1e-12);
    }
}

TEST_F(STPlacement, PolylineDistributions)
{
    CFEMesh* mesh = UseMesh(trx::test::MakeStripMesh());
    mesh->min_edge_length = 0.1;
    CQVProcess& p = AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", mesh);
    ReadTerms(kGroundwater + " $GEO_TYPE\n  POLYLINE BOTTOM\n $DIS_TYPE\n  LINEAR 2\n 0 0\n 1 4\n" +
              kGroundwater + " $GEO_TYPE\n  POLYLINE BOTTOM\n $DIS_TYPE\n  FUNCTION\n 1+1*x\n" +
              kGroundwater + " $GEO_TYPE\n  POLYLINE BOTTOM\n $DIS_TYPE\n  CONSTANT_NEUMANN 3\n"
                             " $DISTRIBUTE_VOLUME_FLUX\n");
    SetGroup(p, "GROUNDWATER_FLOW", "HEAD", 0);
    const std::vector<double> v = Values(p);
    ASSERT_EQ(v.size(), 15u);
    // LINEAR: the values x along the line, 0 as 1e-20, not integrated;
    // FUNCTION: 1 + x, not integrated; volume flux: the flux 3 spread so that
    // the node values sum to it.
    const std::vector<double> expected{1e-20, 1, 2, 3, 4, 1, 2, 3, 4, 5, 0.375, 0.75, 0.75, 0.75, 0.375};
    for (std::size_t i = 0; i < v.size(); ++i)
        EXPECT_NEAR(v[i], expected[i], 1e-12) << i;
    EXPECT_EQ(v[0], 1e-20);
    EXPECT_DOUBLE_EQ(st_registry[2]->geo_node_value, 1.0);
    EXPECT_EQ(st_registry[0]->linear_point_values[0], 1e-20);

    CSourceTermGroup group;
    group.mesh = mesh;
    std::vector<double> values{4, 4};
    st_registry[0]->setGeometryType(GeoType::POINT);
    const CallResult r =
        trx::test::Capture([&] { group.DistributeVolumeFlux(st_registry[0], {0, 1}, values); });
    EXPECT_EQ(r.out, "GEO_TYPE not supported in CSourceTermGroup::DistributeVolumeFlux()\n");
    EXPECT_EQ(values, (std::vector<double>{4, 4})) << "no measure, no division";
}

TEST_F(STPlacement, AxisymmetricEdgeIntegrationWeightsByRadius)
{
    CFEMesh* mesh = UseMesh(trx::test::MakeStripMesh());
    mesh->min_edge_length = 0.1;
    mesh->axisymmetric = true;
    CQVProcess& p = AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", mesh);
    ReadTerms(kGroundwater + " $GEO_TYPE\n  POLYLINE BOTTOM\n $DIS_TYPE\n  CONSTANT_NEUMANN 6\n");
    SetGroup(p, "GROUNDWATER_FLOW", "HEAD", 0);
    // 6 times the integral of each hat function times r over [0, 4]:
    // 1/6, 1, 2, 3, 11/6 (sum 8, the integral of r).
    const std::vector<double> v = Values(p);
    const std::vector<double> expected{1, 6, 12, 18, 11};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(v[i], expected[i], 1e-12) << i;
}

// LINEAR_NEUMANN on the top face (z = 1) of the unit cube of 2 x 2 x 2 cells
// of tetrahedra, whose top triangles run along the diagonal x = y: the
// surface HALF covers x <= 0.5 with the point values x; nodes outside its fan
// take no value (were they loaded, the total would be 0.5). The face integral of the nodal field is sum f_n k_n / 24
// (k_n triangles of area 1/8 at node n): only the three nodes at x = 0.5
// carry a value, with k = 3, 6 and 3, so the total is 0.5 * 12 / 24.
TEST_F(STPlacement, LinearNeumannSurfaceUsesTheFanInterpolation)
{
    ReadGeometry("#POINTS\n0 0 0 1\n1 0.5 0 1\n2 0.5 1 1\n3 0 1 1\n"
                 "#POLYLINE\n $NAME\n  HALF_RING\n $POINTS\n  0\n  1\n  2\n  3\n"
                 "#SURFACE\n $NAME\n  HALF\n $TYPE\n  0\n $POLYLINES\n  HALF_RING\n#STOP\n");
    std::unique_ptr<CFEMesh> box = trx::test::MakeTetBox(2);
    trx::test::Construct(*box);
    CFEMesh* mesh = UseMesh(std::move(box));
    // The open ring makes no surface of the geometry library: the term names
    // the older surface only.
    ReadTerms("#SOURCE_TERM\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n"
              " $DIS_TYPE\n  LINEAR_NEUMANN 4\n 0 0\n 1 0.5\n 2 0.5\n 3 0\n");
    ASSERT_EQ(st_registry.size(), 1u);
    st_registry[0]->geometry_name = "HALF";
    std::vector<long> top;
    for (long j = 0; j < 3; ++j)
        for (long i = 0; i < 3; ++i)
            top.push_back(i + 3 * (j + 3 * 2));
    CSourceTermGroup group;
    group.mesh = mesh;
    std::vector<double> values;
    group.SetSurfaceNodeValues(st_registry[0], GEOFindSurfaceByName("HALF"), top, values);
    EXPECT_NEAR(std::accumulate(values.begin(), values.end(), 0.0), 0.25, 1e-12);
    // Node (1, 0) lies in one top triangle, whose only loaded corner is
    // (0.5, 0) with 0.5: the integral of N_j N_k over it is 1/8 / 12.
    EXPECT_NEAR(values[2], 0.5 / 96.0, 1e-12);
}
}  // namespace
