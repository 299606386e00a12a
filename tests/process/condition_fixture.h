#pragma once
// A model directory with a small geometry for the condition and source-term
// tests: the .gli is read into both geometry layers, the model paths point
// into the directory, and every registry the tests fill is emptied again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/model_paths.h"
#include "geo/geo_objects.h"
#include "geo/gl_geo_read.h"
#include "geo/gli_reader.h"
#include "process/boundary_condition.h"
#include "process/initial_condition.h"
#include "process/source_term.h"
#include "process/source_term_group.h"
#include "tests/support/capture.h"

namespace trx::test
{
// Points 0..3 of the square [0,4] x [0,1] at z = 0 (P0 (0,0), P1 (4,0), P2
// (4,1), P3 (0,1)), the bottom polyline BOTTOM (P0 P1), the polyline RING
// around the square and the polygon surface SQUARE bounded by RING.
constexpr const char* kSquareGli =
    "#POINTS\n"
    "0 0 0 0 $NAME P0\n"
    "1 4 0 0 $NAME P1\n"
    "2 4 1 0 $NAME P2\n"
    "3 0 1 0 $NAME P3\n"
    "#POLYLINE\n $NAME\n  BOTTOM\n $POINTS\n  0\n  1\n"
    "#POLYLINE\n $NAME\n  RING\n $POINTS\n  0\n  1\n  2\n  3\n  0\n"
    "#SURFACE\n $NAME\n  SQUARE\n $TYPE\n  0\n $POLYLINES\n  RING\n"
    "#STOP\n";

class ConditionFixture : public testing::Test
{
protected:
    void SetUp() override { ReadGeometry(kSquareGli); }
    void TearDown() override
    {
        BCDelete();
        BCGroupDeleteAll();
        ICDelete();
        STDelete();
        STGroupDelete();
        GEORemoveAll();
        SetModelPaths("");
    }

    void ReadGeometry(const std::string& gli)
    {
        dir_.Write("m.gli", gli);
        SetModelPaths(base());
        Capture([&] {
            GEORead(base());
            std::vector<std::string> errors;
            GEOLIB::readGLIFile(base() + ".gli", geo_, geo_name_, errors);
        });
    }

    std::string base() const { return (dir_.path() / "m").string(); }

    // Writes "m.<extension>" and runs `read` on it, capturing its output.
    template <typename Reader>
    CallResult ReadFileWith(const std::string& extension, const std::string& text, Reader read)
    {
        dir_.Write("m." + extension, text);
        return Capture([&] { read(base(), geo_, geo_name_); });
    }

    TempDir dir_;
    GEOLIB::GEOObjects geo_;
    std::string geo_name_;
};
}  // namespace trx::test
