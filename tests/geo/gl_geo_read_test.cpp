/*
 * Reads one model text through both geometry layers, the older global registries and the GEOLIB
 * objects, and checks that they agree. ReadAndCompare writes the file, runs both readers and
 * matches polylines by name and point by point. The tests then go on with the registries and geo_
 * as it left them, for a complete model, a truncated one and the final clean-up.
 */
#include "geo/gl_geo_read.h"

#include <gtest/gtest.h>

#include <sstream>

#include "geo/geo_io.h"
#include "geo/gl_polyline.h"
#include "geo/gl_surface.h"
#include "geo/gl_volume_region.h"
#include "geo/gli_reader.h"
#include "tests/geo/gl_fixture.h"

namespace
{
using trx::test::Capture;

class BothGeometryLayers : public trx::test::OlderGeometryTest
{
protected:
    // Reads the model with both layers and checks that every older polyline
    // has a library polyline of its name through the same points.
    void ReadAndCompare(const std::string& gli, std::size_t polylines)
    {
        const std::string base = Model(gli);
        Capture(
            [&]
            {
                // GEORead takes the base path, whereas the library reader wants the full file name
                // with its extension.
                GEORead(base);
                std::vector<std::string> errors;
                GEOLIB::readGLIFile(base + ".gli", geo_, name_, errors);
                EXPECT_TRUE(errors.empty());
            });
        // A failed ASSERT leaves only this helper, not the test that called it. The sizes are
        // checked first because the loops below index by them.
        ASSERT_EQ(cglpolyline_registry.size(), polylines);
        const GEOLIB::PolylineVec* plys = geo_.getPolylineVecObj(name_);
        ASSERT_NE(plys, nullptr);
        ASSERT_EQ(plys->size(), polylines);
        for (const CGLPolyline* old : cglpolyline_registry)
        {
            SCOPED_TRACE(old->name);
            // Looked up by name, so the two layers may store their polylines in a different order.
            const GEOLIB::Polyline* ply = plys->getElementByName(old->name);
            ASSERT_NE(ply, nullptr);
            ASSERT_EQ(ply->getNumberOfPoints(), old->point_vector.size());
            for (std::size_t k = 0; k < old->point_vector.size(); ++k)
            {
                const GEOLIB::Point& p = *ply->getPoint(k);
                // Exact comparison is intended: both layers parse the same text and must arrive at
                // the same double.
                EXPECT_EQ(p[0], old->point_vector[k]->x);
                EXPECT_EQ(p[1], old->point_vector[k]->y);
                EXPECT_EQ(p[2], old->point_vector[k]->z);
            }
        }
    }

    GEOLIB::GEOObjects geo_;
    std::string name_;
};

// LEFT is open and BOX is closed by repeating point 0; the surface is bounded by BOX alone.
constexpr const char* kModel =
    "#POINTS\n"
    "0 0 0 0 $NAME P0\n"
    "1 10 0 0\n"
    "2 10 10 0\n"
    "3 0 10 0\n"
    "#POLYLINE\n"
    " $NAME\n"
    "  LEFT\n"
    " $POINTS\n"
    "  0\n"
    "  3\n"
    "#POLYLINE\n"
    " $NAME\n"
    "  BOX\n"
    " $POINTS\n"
    "  0\n"
    "  1\n"
    "  2\n"
    "  3\n"
    "  0\n"
    "#SURFACE\n"
    " $NAME\n"
    "  AREA\n"
    " $POLYLINES\n"
    "  BOX\n"
    "#STOP\n";

TEST_F(BothGeometryLayers, ReadTheSameModelAlike)
{
    ReadAndCompare(kModel, 2);
    const Surface* area = GEOFindSurfaceByName("AREA");
    ASSERT_NE(area, nullptr);
    // BOX contributes 0, 1, 2, 3 and its own closing 0; the polygon then ends with the start point
    // once more.
    EXPECT_EQ(trx::test::IdsOf(area->polygon_point_vector), (std::vector<long>{0, 1, 2, 3, 0, 0}));
    ASSERT_NE(geo_.getSurfaceVecObj(name_)->getElementByName("AREA"), nullptr);

    // A condition names the polyline of both layers by the same word.
    std::istringstream line("POLYLINE LEFT\n");
    GeoInfo info;
    std::string object;
    EXPECT_TRUE(GeoIO::readGeoInfo(&info, line, object, geo_, name_));
    EXPECT_EQ(info.getGeometryObject(), geo_.getPolylineVecObj(name_)->getElementByName("LEFT"));
    // The name that readGeoInfo extracted for the library object also has to work as a key in the
    // older registry.
    EXPECT_EQ(GEOFindPolylineByName(object)->name, "LEFT");
}

TEST_F(BothGeometryLayers, ReadATruncatedModelAlike)
{
    const std::string model(kModel);
    // The first line consisting of two blanks and a 2 is in the point list of BOX. The text
    // therefore stops after points 0 and 1, without a surface or a #STOP. BOX still has two
    // points, so both layers keep two polylines.
    ReadAndCompare(model.substr(0, model.find("  2\n")), 2);
    EXPECT_TRUE(surface_registry.empty());
}

TEST_F(BothGeometryLayers, RemoveAllEmptiesEveryRegistry)
{
    ReadModel(std::string(kModel) + "#VOLUME\n$SURFACES\nAREA\n");
    GEOArrangeSurfaces();
    // Makes sure there are segments to remove; otherwise the check after GEORemoveAll would prove
    // nothing about them.
    EXPECT_FALSE(cglsegment_registry.empty());
    // The fixture calls this again after the test, so it must also work on registries that are
    // already empty.
    GEORemoveAll();
    EXPECT_TRUE(cglgeopoint_registry.empty());
    EXPECT_TRUE(cglsegment_registry.empty());
    EXPECT_TRUE(cglpolyline_registry.empty());
    EXPECT_TRUE(surface_registry.empty());
    EXPECT_TRUE(cglvolume_registry.empty());
}
}  // namespace
