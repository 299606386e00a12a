/*
 * Checks how #VOLUME blocks become entries of cglvolume_registry. Surfaces are named in the block
 * and resolved to surface objects, so the #SURFACE blocks come first in the text; NamesOf turns
 * the resolved pointers back into names for comparison.
 */
#include "geo/gl_volume_region.h"

#include <gtest/gtest.h>

#include "tests/geo/gl_fixture.h"

namespace
{
class GlVolumeRegion : public trx::test::OlderGeometryTest
{
};

std::vector<std::string> NamesOf(const std::vector<Surface*>& surfaces)
{
    std::vector<std::string> names;
    for (const Surface* s : surfaces)
        names.push_back(s->name);
    return names;
}

TEST_F(GlVolumeRegion, ReadsNamesTypesSurfacesAndLayers)
{
    // In the surface list the first word of a line counts. Text after it, blank lines and comment
    // lines are passed over, and the unknown name MISSING is left out without ending the list.
    ReadModel(
        "#SURFACE\n$NAME\nTOP\n"
        "#SURFACE\n$NAME\nBOTTOM\n"
        "#VOLUME\n"
        "$NAME\n V 1\n"
        "$TYPE\n 12\n"
        "$SURFACES\n"
        "TOP  ; upper\n"
        "   \n"
        "; a comment line\n"
        "MISSING\n"
        "BOTTOM extra words\n"
        "$LAYER\n2\n"
        "#VOLUME\n"
        "$SURFACES\nTOP\n"
        "$NAME\nLOST\n"
        "#VOLUME\n"
        "$SURFACES\nBOTTOM\n"
        "$MAT_GROUP\n sand stone\n"
        "#STOP\n");
    ASSERT_EQ(cglvolume_registry.size(), 3u);
    const CGLVolumeRegion& v1 = *cglvolume_registry[0];
    EXPECT_EQ(v1.name, "V1");
    EXPECT_EQ(v1.type, 12);
    EXPECT_EQ(v1.type_name, "LAYER");
    // $LAYER is still read right after the list, as is $MAT_GROUP in the third block; $NAME there
    // is not.
    EXPECT_EQ(v1.layer, 2);
    EXPECT_EQ(NamesOf(v1.surface_vector), (std::vector<std::string>{"TOP", "BOTTOM"}));
    // A "$NAME" right after the surface list is not read.
    EXPECT_EQ(cglvolume_registry[1]->name, "VOLUME");
    EXPECT_EQ(NamesOf(cglvolume_registry[1]->surface_vector), (std::vector<std::string>{"TOP"}));
    EXPECT_EQ(cglvolume_registry[2]->mat_group_name, "sandstone");
    EXPECT_EQ(cglvolume_registry[2]->type_name, "");
}

TEST_F(GlVolumeRegion, AFileEndingInsideABlockEndsTheReading)
{
    ReadModel("#VOLUME\n$NAME\nV\n$SURFACES\n");
    // The block is registered with what was read before the end of the file.
    ASSERT_EQ(cglvolume_registry.size(), 1u);
    EXPECT_EQ(cglvolume_registry[0]->name, "V");
    EXPECT_TRUE(cglvolume_registry[0]->surface_vector.empty());
}
}  // namespace
