#pragma once
// Test fixture for the older geometry classes: writes a model's .gli (and
// files beside it) into a fresh directory and empties the older geometry
// registries afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geo/gl_geo_point.h"
#include "geo/gl_geo_read.h"
#include "tests/support/capture.h"

namespace trx::test
{
class OlderGeometryTest : public testing::Test
{
protected:
    void TearDown() override { GEORemoveAll(); }

    // Writes <dir>/<name>.gli and returns the base path <dir>/<name>.
    std::string Model(const std::string& gli, const std::string& name = "m")
    {
        dir_.Write(name + ".gli", gli);
        return (dir_.path() / name).string();
    }
    // Runs GEORead on the text, capturing what it writes.
    CallResult ReadModel(const std::string& gli)
    {
        const std::string base = Model(gli);
        return Capture([&] { GEORead(base); });
    }

    TempDir dir_;
};

inline std::vector<long> IdsOf(const std::vector<CGLGeoPoint*>& points)
{
    std::vector<long> ids;
    for (const CGLGeoPoint* p : points)
        ids.push_back(p->id);
    return ids;
}
}  // namespace trx::test
