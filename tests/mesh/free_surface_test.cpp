#include "mesh/free_surface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mesh/fem_mesh.h"
#include "process/process_lookup.h"
#include "tests/mesh/mesh_test_support.h"

namespace
{
using trx::test::Capture;

// A process record as the mesh sees it.
struct StandInProcess
{
    CFEMesh* mesh = nullptr;
    std::string type = "GROUNDWATER_FLOW";
    std::vector<std::string> node_variables = {"HEAD", "HEAD"};
    std::vector<std::vector<double>> node_values;  // per slot, per node
    int free_surface = -1;
    std::string geo_type;
    std::string geo_name;
};

StandInProcess* overland = nullptr;

const StandInProcess& Of(const CQVProcess* p)
{
    return *reinterpret_cast<const StandInProcess*>(p);
}

CQVProcess* AsProcess(StandInProcess& p)
{
    return reinterpret_cast<CQVProcess*>(&p);
}

class FreeSurface : public testing::Test
{
protected:
    void SetUp() override
    {
        ProcessRecordStandIn record;
        record.mesh = [](const CQVProcess* p) { return Of(p).mesh; };
        record.type_name = [](const CQVProcess* p) { return Of(p).type; };
        record.find_node_value_slot = [](const CQVProcess* p, const std::string& name, bool)
        {
            const auto& names = Of(p).node_variables;
            for (std::size_t s = 0; s < names.size(); ++s)
                if (names[s] == name)
                    return static_cast<int>(s);
            return -2;
        };
        record.node_value_at = [](const CQVProcess* p, long node, int slot)
        { return Of(p).node_values.at(slot).at(node); };
        record.set_free_surface_state = [](CQVProcess* p, int state)
        { reinterpret_cast<StandInProcess*>(p)->free_surface = state; };
        record.mobile_node_geometry = [](const CQVProcess* p, std::string& type, std::string& name)
        {
            type = Of(p).geo_type;
            name = Of(p).geo_name;
        };
        SetProcessRecordStandIn(record);
        SetProcessLookupStandIn(
            [](const std::string& type) -> CQVProcess* {
                return type == "OVERLAND_FLOW" && overland != nullptr ? AsProcess(*overland)
                                                                      : nullptr;
            },
            nullptr);
    }
    void TearDown() override
    {
        SetProcessRecordStandIn(ProcessRecordStandIn());
        SetProcessLookupStandIn(nullptr, nullptr);
        overland = nullptr;
    }

    // planes of 4 nodes, the top plane first at z = planes - 1, the bottom
    // plane at z = 0.
    std::unique_ptr<CFEMesh> Layers(int planes)
    {
        std::vector<trx::test::Xyz> xyz;
        for (int p = 0; p < planes; ++p)
            for (int j = 0; j < 4; ++j)
                xyz.push_back({double(j % 2), double(j / 2), double(planes - 1 - p)});
        auto mesh = trx::test::MakeMesh(xyz, {});
        mesh->SetLayerCount(planes - 1);
        process.mesh = mesh.get();
        return mesh;
    }
    std::vector<int> Flags(const CFEMesh& mesh) const
    {
        std::vector<int> flags;
        for (const MeshLib::CNode* n : mesh.nodes)
            flags.push_back(n->free_surface_flag);
        return flags;
    }

    StandInProcess process;
};

TEST_F(FreeSurface, WholeDomainIsMobile)
{
    const auto mesh = Layers(3);
    process.geo_type = "DOMAIN";
    mesh->DefineMobileNodes(AsProcess(process));
    EXPECT_EQ(Flags(*mesh), (std::vector<int>{1, 1, 1, 1, 4, 4, 4, 4, 2, 2, 2, 2}));
    EXPECT_EQ(process.free_surface, 1);
    EXPECT_EQ(MSHGetNodeColumn(3, 2, mesh.get()), (std::vector<long>{3, 7, 11}));
}

TEST_F(FreeSurface, LayersByNumberOrRange)
{
    const struct
    {
        const char* name;
        std::vector<int> flags;
    } cases[] = {
        // Planes 1 to 3: the top plane is not mobile, so no column ends.
        {"2-3", {-1, -1, -1, -1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
        // Planes 0 and 1: top and lowest mobile node of each column.
        {"1", {1, 1, 1, 1, 2, 2, 2, 2, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"0x1", {1, 1, 1, 1, 2, 2, 2, 2, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases)
    {
        const auto mesh = Layers(4);
        process.geo_type = "LAYER";
        process.geo_name = c.name;
        mesh->DefineMobileNodes(AsProcess(process));
        EXPECT_EQ(Flags(*mesh), c.flags) << c.name;
    }
}

TEST_F(FreeSurface, LayersOutsideTheMeshEndTheProgram)
{
    for (const char* name : {"0", "2-9", "3-2", "x", "1-", ""})
    {
        const auto mesh = Layers(4);
        process.geo_type = "LAYER";
        process.geo_name = name;
        const auto r = Capture([&] { mesh->DefineMobileNodes(AsProcess(process)); });
        EXPECT_EQ(r.exit_code, 1) << name;
        EXPECT_NE(r.out.find("LAYER \"" + std::string(name) + "\""), std::string::npos) << r.out;
    }
}

TEST_F(FreeSurface, UnknownSurfaceMarksNothing)
{
    const auto mesh = Layers(2);
    mesh->nodes[0]->free_surface_flag = 4;
    process.geo_type = "SURFACE";
    process.geo_name = "TOP";
    const auto r = Capture([&] { mesh->DefineMobileNodes(AsProcess(process)); });
    EXPECT_EQ(r.out, "Warning in CFEMesh::DefineMobileNodes - no GEO data\n");
    EXPECT_EQ(Flags(*mesh), std::vector<int>(8, -1));
    EXPECT_EQ(process.free_surface, -1);
}

TEST_F(FreeSurface, MediaMakeTheDomainMobile)
{
    const MediumFreeSurface surface{1, GeoType::SURFACE};
    const MediumFreeSurface domain{1, GeoType::DOMAIN};
    const MediumFreeSurface confined{0, GeoType::DOMAIN};
    const struct
    {
        const char* what;
        int dimension;
        bool cross_section;
        std::vector<MediumFreeSurface> media;
        bool mobile;
    } cases[] = {
        {"unconfined domain in 3-D", 3, false, {surface, domain}, true},
        {"confined in 3-D", 3, false, {confined}, false},
        {"unconfined in 2-D", 2, false, {domain}, false},
        {"cross section", 2, true, {confined}, true},
    };
    for (const auto& c : cases)
    {
        const auto mesh = Layers(2);
        mesh->max_element_dimension = c.dimension;
        mesh->cross_section = c.cross_section;
        process.free_surface = -1;
        MSHDefineFreeSurfaceNodes(AsProcess(process), c.media);
        EXPECT_EQ(Flags(*mesh)[0], c.mobile ? 1 : -1) << c.what;
        EXPECT_EQ(Flags(*mesh)[4], c.mobile ? 2 : -1) << c.what;
        EXPECT_EQ(process.free_surface, c.mobile ? 1 : -1) << c.what;
    }
}

TEST_F(FreeSurface, ColumnsFollowTheNewHead)
{
    const auto mesh = Layers(3);
    trx::test::Construct(*mesh);
    process.geo_type = "DOMAIN";
    mesh->DefineMobileNodes(AsProcess(process));
    // Old level, then new level.
    process.node_values = {std::vector<double>(12, 9.0), std::vector<double>(12, 0.0)};
    process.node_values[1][0] = 5.0;
    process.node_values[1][1] = 0.05;
    process.node_values[1][2] = 2.0;
    process.node_values[1][3] = 1.0;
    // Column 3 has no lowest node: it stays.
    mesh->nodes[11]->free_surface_flag = 4;
    MSHMoveFreeSurfaceNodes(AsProcess(process));

    EXPECT_DOUBLE_EQ(mesh->nodes[0]->z, 5.0);
    EXPECT_DOUBLE_EQ(mesh->nodes[4]->z, 2.5);
    EXPECT_DOUBLE_EQ(mesh->nodes[8]->z, 0.0);
    // At least 0.1 above the bottom.
    EXPECT_DOUBLE_EQ(mesh->nodes[1]->z, 0.1);
    EXPECT_DOUBLE_EQ(mesh->nodes[5]->z, 0.05);
    EXPECT_DOUBLE_EQ(mesh->nodes[2]->z, 2.0);
    EXPECT_DOUBLE_EQ(mesh->nodes[3]->z, 2.0);
    EXPECT_DOUBLE_EQ(mesh->nodes[7]->z, 1.0);
    // The search grid measures the moved nodes.
    EXPECT_EQ(mesh->GetNearestNode(GEOLIB::Point(0, 0, 4.9)), 0);
}

TEST_F(FreeSurface, OverlandFlowCapsTheHead)
{
    const auto mesh = Layers(3);
    process.geo_type = "DOMAIN";
    mesh->DefineMobileNodes(AsProcess(process));
    process.node_values = {std::vector<double>(12, 0.0), std::vector<double>(12, 5.0)};

    auto surface_mesh = trx::test::MakeMesh({{0, 0, 3.0}}, {});
    StandInProcess surface;
    surface.type = "OVERLAND_FLOW";
    surface.mesh = surface_mesh.get();
    overland = &surface;
    MSHMoveFreeSurfaceNodes(AsProcess(process));
    EXPECT_DOUBLE_EQ(mesh->nodes[0]->z, 3.0);
    EXPECT_DOUBLE_EQ(mesh->nodes[4]->z, 1.5);
    // Nodes the overland mesh lacks are not capped.
    EXPECT_DOUBLE_EQ(mesh->nodes[1]->z, 5.0);
}

TEST_F(FreeSurface, ProcessWithoutHeadIsRefused)
{
    const auto mesh = Layers(3);
    process.geo_type = "DOMAIN";
    mesh->DefineMobileNodes(AsProcess(process));
    process.type = "LIQUID_FLOW";
    process.node_variables = {"PRESSURE1", "PRESSURE1"};
    const auto r = Capture([&] { MSHMoveFreeSurfaceNodes(AsProcess(process)); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error: MSHMoveFreeSurfaceNodes: the LIQUID_FLOW process has no node "
              "variable HEAD\n");
    EXPECT_DOUBLE_EQ(mesh->nodes[0]->z, 2.0);
}
}  // namespace
