/*
 * Checks how the nodes of a layered mesh are marked as moving with the free surface, and how
 * marked columns then follow the head. A test builds a mesh with Layers, sets the mobile-node
 * geometry on the shared process or passes media, runs the marking and compares the flag of each
 * node. The flags are 1 for the top of a mobile column, 4 for a mobile node that ends no column, 2
 * for its lowest node and -1 for a node that stays. Moving the columns relies on these flags, so
 * the marking has to come first.
 */
#include "mesh/free_surface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mesh/fem_mesh.h"
#include "process/process.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::Capture;

// GoogleTest creates a new fixture for each test, so the registry and the process start fresh.
// Within one test they persist, and loops must set again whatever the previous pass changed.
class FreeSurface : public testing::Test
{
protected:
    // A GROUNDWATER_FLOW process with the two HEAD slots (old, new).
    void SetUp() override
    {
        process = registry.Add(ProcessType::GROUNDWATER_FLOW, {"HEAD", "HEAD"});
    }

    // planes of 4 nodes, the top plane first at z = planes - 1, the bottom
    // plane at z = 0.
    std::unique_ptr<CFEMesh> Layers(int planes)
    {
        auto mesh = trx::test::MakeNodePlanes(planes);
        // The process only borrows the mesh. The caller must keep the returned pointer alive for
        // as long as process->mesh is used, and a further call to Layers redirects the process to
        // the new mesh.
        process->mesh = mesh.get();
        return mesh;
    }
    // The marking from the process's mobile-node geometry.
    void DefineMobileNodes(CFEMesh& mesh)
    {
        mesh.DefineMobileNodes(process->mobile_node_geometry_type,
                               process->mobile_node_geometry_name, process->free_surface);
    }
    // Lists the flags in node order, four per plane from the top down, so node 4 * plane + column
    // belongs to that column: node 6 lies in plane 1, column 2.
    std::vector<int> Flags(const CFEMesh& mesh) const
    {
        std::vector<int> flags;
        for (const MeshLib::CNode* n : mesh.nodes)
            flags.push_back(n->free_surface_flag);
        return flags;
    }

    trx::test::FreshModel registry;
    CQVProcess* process = nullptr;
};

TEST_F(FreeSurface, WholeDomainIsMobile)
{
    const auto mesh = Layers(3);
    process->mobile_node_geometry_type = "DOMAIN";
    DefineMobileNodes(*mesh);
    EXPECT_EQ(Flags(*mesh), (std::vector<int>{1, 1, 1, 1, 4, 4, 4, 4, 2, 2, 2, 2}));
    EXPECT_EQ(process->free_surface, 1);
    // Each plane holds 4 nodes, so the column below node 3 continues with 7 and 11.
    EXPECT_EQ(MSHGetNodeColumn(3, 2, mesh.get()), (std::vector<long>{3, 7, 11}));
}

TEST_F(FreeSurface, LayersByNumberOrRange)
{
    // Layer n lies between planes n - 1 and n, so layers 2-3 of a mesh with 4 planes cover planes
    // 1 to 3. A single layer covers two planes and leaves no node in between, hence no 4 in its
    // flags. "0x1" must give the same marking as "1".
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
        process->mobile_node_geometry_type = "LAYER";
        process->mobile_node_geometry_name = c.name;
        DefineMobileNodes(*mesh);
        EXPECT_EQ(Flags(*mesh), c.flags) << c.name;
    }
}

TEST_F(FreeSurface, LayersOutsideTheMeshEndTheProgram)
{
    // Four planes form layers 1 to 3. So "0" lies before the first layer, "2-9" runs past the
    // last, "3-2" is reversed, and "x" and "1-" are not complete numbers or ranges.
    for (const char* name : {"0", "2-9", "3-2", "x", "1-", ""})
    {
        const auto mesh = Layers(4);
        process->mobile_node_geometry_type = "LAYER";
        process->mobile_node_geometry_name = name;
        const auto r = Capture([&] { DefineMobileNodes(*mesh); });
        EXPECT_EQ(r.exit_code, 1) << name;
        EXPECT_NE(r.out.find("LAYER \"" + std::string(name) + "\""), std::string::npos) << r.out;
    }
}

TEST_F(FreeSurface, UnknownSurfaceEndsTheRun)
{
    // No node would move with the head.
    const auto mesh = Layers(2);
    process->mobile_node_geometry_type = "SURFACE";
    process->mobile_node_geometry_name = "TOP";
    const auto r = Capture([&] { DefineMobileNodes(*mesh); });
    EXPECT_EQ(r.exit_code, 1);
    // The comparison covers the whole output: this line is all that is printed, although the run
    // ends with exit code 1.
    EXPECT_EQ(r.out, "Warning in CFEMesh::DefineMobileNodes - no GEO data\n");
}

TEST_F(FreeSurface, MediaMakeTheDomainMobile)
{
    const MediumFreeSurface surface{1, GeoType::SURFACE};
    const MediumFreeSurface domain{1, GeoType::DOMAIN};
    const MediumFreeSurface confined{0, GeoType::DOMAIN};
    // In 3-D an unconfined medium on the domain is enough, even when a surface medium comes before
    // it in the list. In 2-D the same medium marks nothing. A cross section is marked even when
    // its medium is confined.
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
        // The process is shared by all passes, so the value is reset; otherwise a 1 from an
        // earlier case could hide a call that sets nothing.
        process->free_surface = -1;
        MSHDefineFreeSurfaceNodes(process->mesh, c.media, process->free_surface);
        // With two planes, nodes 0 and 4 are the top and the bottom of the first column.
        EXPECT_EQ(Flags(*mesh)[0], c.mobile ? 1 : -1) << c.what;
        EXPECT_EQ(Flags(*mesh)[4], c.mobile ? 2 : -1) << c.what;
        EXPECT_EQ(process->free_surface, c.mobile ? 1 : -1) << c.what;
    }
}

TEST_F(FreeSurface, ColumnsFollowTheNewHead)
{
    const auto mesh = Layers(3);
    trx::test::Construct(*mesh);
    process->mobile_node_geometry_type = "DOMAIN";
    DefineMobileNodes(*mesh);
    std::vector<double> heads(12, 0.0);
    heads[0] = 5.0;
    heads[1] = 0.05;
    heads[2] = 2.0;
    heads[3] = 1.0;
    // Column 3 has no lowest node: it stays.
    mesh->nodes[11]->free_surface_flag = 4;
    MSHMoveNodeColumns(*mesh, heads.data(), nullptr);

    // The top takes the head, the bottom stays, and the node between them is spaced evenly: head 5
    // over a bottom at 0 puts the middle at 2.5. In the next column the head 0.05 is raised to
    // 0.1, and the middle follows to 0.05.
    EXPECT_DOUBLE_EQ(mesh->nodes[0]->z, 5.0);
    EXPECT_DOUBLE_EQ(mesh->nodes[4]->z, 2.5);
    EXPECT_DOUBLE_EQ(mesh->nodes[8]->z, 0.0);
    // At least 0.1 above the bottom.
    EXPECT_DOUBLE_EQ(mesh->nodes[1]->z, 0.1);
    EXPECT_DOUBLE_EQ(mesh->nodes[5]->z, 0.05);
    EXPECT_DOUBLE_EQ(mesh->nodes[2]->z, 2.0);
    // Following the head of 1.0 would have put this column at 1 and 0.5. The values 2 and 1 show
    // that a column without a lowest node is left alone.
    EXPECT_DOUBLE_EQ(mesh->nodes[3]->z, 2.0);
    EXPECT_DOUBLE_EQ(mesh->nodes[7]->z, 1.0);
    // The search grid measures the moved nodes.
    EXPECT_EQ(mesh->GetNearestNode(GEOLIB::Point(0, 0, 4.9)), 0);
}
}  // namespace
