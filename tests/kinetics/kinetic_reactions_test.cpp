// The kinetics entry points for models without kinetic reactions, and the
// configuration without a mesh.

#include "kinetics/kinetic_reactions.h"

#include <gtest/gtest.h>

#include <functional>

#include "geo/geo_objects.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "tests/support/capture.h"

namespace trx::test
{
namespace
{
// Calls the kinetics entry points with little or nothing set up: reading and writing without a
// reaction file, configuring without a mesh or without settings, and the queries on a settings
// record. All of them work on global registries, so each test has to leave these as empty as it
// found them.
TEST(KineticReactions, ModelWithoutReactionFileHasNoKinetics)
{
    TempDir dir;
    GEOLIB::GEOObjects geo;
    const std::string base = (dir.path() / "m").string();
    const CallResult r = Capture(
        [&]
        {
            EXPECT_FALSE(KRRead(base, geo, "m"));
            EXPECT_TRUE(KRWrite(base));
        });
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(kinreact_registry.empty() && kinreactdata_registry.empty() &&
                kinblob_registry.empty() && microbe_registry.empty());
    EXPECT_FALSE(AnyNAPLDissolutionReactions());
    EXPECT_FALSE(AnyMineralKineticReactions());
    EXPECT_FALSE(std::filesystem::exists(base + "_echo"));
}

TEST(KineticReactions, ConfigurationNeedsAMeshAndReturnsWithoutSettings)
{
    GEOLIB::GEOObjects geo;
    // Each of the three entry points checks for the mesh itself, so none relies on another having
    // been called first.
    const std::function<void()> calls[] = {
        [&] { KRConfig(geo, "m"); },
        [&] { ConfigBlobInterfacialAreas(geo, "m"); },
        [] { MicrobeDataConfig(); },
    };
    for (const auto& call : calls)
    {
        const CallResult no_mesh = Capture(call);
        EXPECT_EQ(no_mesh.exit_code, 1);
        EXPECT_EQ(no_mesh.out, "No mesh in KRConfig\n");
    }

    // With an empty mesh present but no settings record, KRConfig returns silently instead of
    // ending the run.
    mesh_registry.push_back(new CFEMesh());
    const CallResult with_mesh = Capture([&] { KRConfig(geo, "m"); });
    MSHDelete();
    EXPECT_FALSE(with_mesh.exit_code);
    EXPECT_EQ(with_mesh.out, "");
}

TEST(KineticReactions, QueriesReadTheFirstSettings)
{
    CKinReactData settings;
    settings.napl_dissolution_count = 1;
    // The registry holds the address of a local object here. It must be emptied by clear() before
    // the test returns, and the object must not be deleted through it.
    kinreactdata_registry.push_back(&settings);
    EXPECT_TRUE(AnyNAPLDissolutionReactions());
    EXPECT_FALSE(AnyMineralKineticReactions());
    kinreactdata_registry.clear();
}
}  // namespace
}  // namespace trx::test
