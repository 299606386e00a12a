// Medium registry functions: processes given to media, medium groups and
// the material-group check against the meshes.

#include "materials/medium_properties.h"

#include <gtest/gtest.h>

#include "mesh/mesh_registry.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::Capture;

// The tests fill the global registries by hand, with no file read, and check what the registry
// functions make of them. `Mesh` and `Medium` append to mesh_registry and medium_registry, and an
// element refers to a medium by its `patch_index`, so the order in which a test creates its media
// decides which elements they belong to. Processes come from `processes`, and a mesh reaches one
// only when the test assigns it.
class MediumRegistry : public ::testing::Test
{
protected:
    // A mesh in mesh_registry whose elements have these material groups.
    static CFEMesh* Mesh(std::initializer_list<int> groups)
    {
        auto* mesh = new CFEMesh();
        mesh_registry.push_back(mesh);
        for (const int g : groups)
        {
            mesh->elements.push_back(new MeshLib::CElem(static_cast<int>(mesh->elements.size())));
            mesh->elements.back()->patch_index = g;
        }
        return mesh;
    }
    static CMediumProperties* Medium(const std::string& pcs_type = "")
    {
        auto* m = new CMediumProperties();
        // Taken before the push_back, so the number equals the position in the registry, which is
        // what the material groups are compared with.
        m->number = static_cast<int>(medium_registry.size());
        m->pcs_type_name = pcs_type;
        medium_registry.push_back(m);
        return m;
    }

    trx::test::FreshModel processes;
};

TEST_F(MediumRegistry, MediaBelongToTheLastProcessWhoseMeshUsesThem)
{
    CMediumProperties* m0 = Medium();
    CMediumProperties* m1 = Medium();
    CMediumProperties* m2 = Medium();
    CQVProcess* flow = processes.Add(ProcessType::LIQUID_FLOW);
    CQVProcess* heat = processes.Add(ProcessType::HEAT_TRANSPORT);
    CQVProcess* bare = processes.Add(ProcessType::MASS_TRANSPORT);
    flow->mesh = Mesh({0, 1, 1, 7});  // group 7 has no medium
    heat->mesh = Mesh({1});

    // The order of the three calls matters, as a later one overwrites an earlier one: `bare` takes
    // all media, `flow` then takes 0 and 1, and `heat` takes 1. No element has group 2, so m2
    // stays with `bare`.
    MMPSetProcess(bare);
    EXPECT_EQ(m2->process, bare);  // without a mesh every medium
    MMPSetProcess(flow);
    MMPSetProcess(heat);
    EXPECT_EQ(m0->process, flow);
    EXPECT_EQ(m1->process, heat);
    EXPECT_EQ(m2->process, bare);
}

TEST_F(MediumRegistry, GroupGivesTheWholeMeshToTheLastMatchingMedium)
{
    Medium("LIQUID_FLOW");
    Medium("HEAT_TRANSPORT");
    Medium("LIQUID_FLOW");
    Medium("LIQUID_FLOW_2");  // exact names only
    CQVProcess* flow = processes.Add(ProcessType::LIQUID_FLOW);
    // Group 2 is left out on purpose: media 0 and 2 both match the name, and a 2 found afterwards
    // can only come from `Set`.
    flow->mesh = Mesh({0, 1, 3});

    auto* group = new CMediumGroup();
    group->process_type_name = "LIQUID_FLOW";
    medium_group_registry.push_back(group);
    group->Set(flow);
    for (const MeshLib::CElem* e : flow->mesh->elements)
        EXPECT_EQ(e->patch_index, 2);
    EXPECT_EQ(MMPGetGroup("LIQUID_FLOW"), group);
    EXPECT_EQ(MMPGetGroup("LIQUID"), nullptr);

    CQVProcess* without_mesh = processes.Add(ProcessType::HEAT_TRANSPORT);
    const auto r = Capture([&] { group->Set(without_mesh); });
    EXPECT_EQ(r.out, "Warning in CSourceTermGroup::Set - no MSH data\n");
}

TEST_F(MediumRegistry, MaterialGroupsMustHaveMedia)
{
    EXPECT_TRUE(MSHTestMMPGroups());
    // The highest group counts, not how many different groups there are: group 2 needs media 0, 1
    // and 2, so two media fail and the third passes.
    Mesh({0, 2});
    Medium();
    Medium();
    bool ok = true;
    auto r = Capture([&] { ok = MSHTestMMPGroups(); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(r.out, "Error: not enough MMP data");
    Medium();
    r = Capture([&] { ok = MSHTestMMPGroups(); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(r.out, "");
}

TEST_F(MediumRegistry, FreeSurfaceSettingsOfEveryMedium)
{
    // Each call of `Medium` makes a new medium, so the two settings land on media 0 and 1 and the
    // other field of each shows its default.
    Medium()->unconfined_flow_group = 1;
    Medium()->geo_type = GeoType::SURFACE;
    const std::vector<MediumFreeSurface> s = MMPFreeSurfaceSettings();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].unconfined, 1);
    EXPECT_EQ(s[0].geo_type, GeoType::DOMAIN);
    EXPECT_EQ(s[1].unconfined, -1);
    EXPECT_EQ(s[1].geo_type, GeoType::SURFACE);
}

TEST(FrictionPhaseWords, ExactWordsOnly)
{
    EXPECT_EQ(convertFrictionPhase("SOLID"), FrictionPhase::SOLID);
    EXPECT_EQ(convertFrictionPhase("NONE"), FrictionPhase::NONE);
    // Starts from a valid value, so INVALID must come from the call.
    FrictionPhase phase = FrictionPhase::SOLID;
    const auto r = Capture([&] { phase = convertFrictionPhase("fluid"); });
    EXPECT_EQ(phase, FrictionPhase::INVALID);
    EXPECT_EQ(r.out, "Convert error: fluid not found. \n");
}
}  // namespace
