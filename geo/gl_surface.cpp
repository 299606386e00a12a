/*
 * Reads surface blocks and turns the polylines of each surface into one list of polygon points.
 * Read stores the polylines in file order; GEOArrangeSurfaces then computes their segments, lets
 * ArrangePolylines chain them end to end and ComputePolylineOrientations give each a direction.
 * BuildPolygonPointList finally walks the chain in these directions, so the steps must run in this
 * order. Surfaces refer to registered points and polylines without owning them, while a surface of
 * type 100 gets its polygon points directly from its block.
 */
#include "geo/gl_surface.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/keyword_line_reader.h"
#include "base/model_paths.h"
#include "base/run_warnings.h"
#include "base/text_tools.h"
#include "base/unknown_keywords.h"
#include "geo/gli_values.h"

std::vector<Surface*> surface_registry;

namespace
{
long surface_counter = 0;

// The block keywords in the order they are tested; the first one a line
// holds is the line's keyword.
enum class SurfaceKey
{
    Id,
    Name,
    Epsilon,
    Type,
    Tin,
    MatGroup,
    Polylines,
    None,
};
// Must keep the order of SurfaceKey, because FirstKeyword casts the position of the found keyword
// to the enum: $TIN at position 4 gives Tin.
constexpr const char* kSurfaceKeywords[] = {"$ID",  "$NAME",      "$EPSILON",  "$TYPE",
                                            "$TIN", "$MAT_GROUP", "$POLYLINES"};

SurfaceKey FirstKeyword(const std::string& line)
{
    return static_cast<SurfaceKey>(FirstKeywordOf(line, kSurfaceKeywords));
}

// First and last point id of a polyline's segments (by absolute value);
// false for a polyline without segments.
bool EndIds(const CGLPolyline& ply, long& start, long& end)
{
    if (ply.segment_vector.empty())
        return false;
    start = std::labs(ply.segment_vector.front()->first_id);
    end = std::labs(ply.segment_vector.back()->second_id);
    return true;
}

// An id without a registered point is passed over, which makes the polygon one point shorter.
void AppendPointById(std::vector<CGLGeoPoint*>& points, long id)
{
    if (CGLGeoPoint* p = GEOGetPointById(id))
        points.push_back(p);
}
}  // namespace

Surface::Surface() : id(surface_counter++) {}

void Surface::DrawColour()
{
    // The divisor is a double one above the largest random number, so the quotient stays below 1
    // and the result within 0 to 255; a quotient of 0.5 gives 128. Each call moves the
    // program-wide std::rand sequence on.
    for (int& c : colour)
        c = static_cast<int>(std::rand() / (RAND_MAX + 1.0) * 256);
}

// Takes up to four words after the type value: two point ids, the radius and epsilon. If the input
// ends early, the values not reached keep what they had. An unknown point only gives a warning, so
// the polygon list can hold fewer than two points. The epsilon replaces one from an earlier
// $EPSILON.
void Surface::ReadCylinderAxis(std::istream& in)
{
    polygon_point_vector.clear();
    for (int k = 0; k < 2; ++k)
    {
        const std::string word = NextWord(in);
        if (word.empty())
            return;
        const long point_id = StrToLongAutoBase(word);
        CGLGeoPoint* p = GEOGetPointById(point_id);
        if (p != nullptr)
            polygon_point_vector.push_back(p);
        else
            trx::Warning("Warning in Surface::Read, cylinder axis point not found: ", point_id,
                         "\n");
    }
    const std::string r = NextWord(in);
    if (!r.empty())
        radius = StrToDoubleLeading(r);
    const std::string e = NextWord(in);
    if (!e.empty())
        epsilon = StrToDoubleLeading(e);
    // Drops the rest of the line, so that the next block line is read from its beginning.
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

std::streampos Surface::Read(std::istream& in, const std::string& directory)
{
    std::string line;
    std::string value;
    std::streampos block_end;
    bool pending = false;  // `line` ended a polyline list and is read already
    while (true)
    {
        if (!pending && !ReadBlockLine(in, line, block_end))
            return block_end;
        pending = false;
        const SurfaceKey key = FirstKeyword(line);
        if (key == SurfaceKey::None)
        {
            if (Holds(line, "$"))
                trx::WarnUnknownKeyword(line, "#SURFACE", trx::MakeKnownWords(kSurfaceKeywords));
            continue;
        }

        if (key == SurfaceKey::Tin)
        {
            const std::streampos before = in.tellg();
            const std::string word = NextWord(in);
            if (word.empty())
                return EndOfInputPosition();
            if (Holds(word, "#"))
            {
                // No file name: the next block's header follows.
                in.clear();
                // Goes back before the "#" word, so that the next ReadBlockLine meets the header
                // and ends this block. The stream state is cleared first because reading the last
                // word of the input can set the end flag.
                in.seekg(before);
                continue;
            }
            type = 1;
            data_type_name = "TIN";
            data_name = word;
            ReadTIN(word, directory);
            continue;
        }
        if (key == SurfaceKey::Polylines)
        {
            while (true)
            {
                const bool in_block = ReadBlockLine(in, line, block_end);
                // A $TYPE given before the list is thereby replaced by 0, while one after the list
                // stands. If the input ends directly after $POLYLINES, the type is left alone.
                if (in_block || block_end != EndOfInputPosition())
                    type = 0;  // every line of the list, also the one ending it
                if (!in_block)
                    return block_end;
                if (Holds(line, "$"))
                {
                    // The line already holds the next keyword; the outer loop must use it instead
                    // of reading another, or that keyword would be lost.
                    pending = true;
                    break;
                }
                if (GliWords(line).empty())
                    continue;
                // A surface made without one of its polylines would cover
                // another area than the one the user drew.
                const std::string ply_name = GliName(line, "$POLYLINES");
                if (CGLPolyline* ply = GEOFindPolylineByName(ply_name))
                    polyline_of_surface_vector.push_back(ply);
                else
                {
                    trx::NoteInputWord(ply_name);
                    trx::FatalError("Error in Surface::Read: polyline not found: ", ply_name, "\n");
                }
            }
            continue;
        }

        if (!ReadBlockLine(in, value, block_end))
            return block_end;
        switch (key)
        {
            case SurfaceKey::Id:
                id = StrToLongAutoBase(RemoveBlanks(value));
                break;
            case SurfaceKey::Name:
                name = GliName(value, "$NAME");
                break;
            case SurfaceKey::Epsilon:
                epsilon = StrToDoubleLeading(RemoveBlanks(value));
                break;
            case SurfaceKey::Type:
                type = StrToIntAutoBase(RemoveBlanks(value));
                if (type == 100)
                    ReadCylinderAxis(in);
                break;
            default:
                mat_group = StrToIntAutoBase(value);
                break;
        }
    }
}

// Replaces an earlier TIN of the surface. The name is the file name up to its first dot, so
// "hill.v2.tin" gives "hill". If the file cannot be opened, the TIN keeps its name and has no
// triangles.
void Surface::ReadTIN(const std::string& file_name, const std::string& directory)
{
    TIN = std::make_unique<SurfaceTIN>();
    std::string rest;
    TIN->name = SplitAtFirstDelimiter(file_name, ".", rest);
    const std::string path = directory + file_name;
    const std::unique_ptr<std::istream> in = OpenGeometryFile(path);
    if (!in)
        return;
    trx::InputFileScope scope(path, *in);
    std::string line;
    while (ReadKeywordLine(*in, line))
    {
        if (line.empty())
            continue;
        CTriangle t;
        // A line holds the number and then x y z of three corners: "7 0 0 5 1 0 5 0 1 5" gives
        // triangle 7 with the corners (0,0,5), (1,0,5) and (0,1,5).
        t.number = StrToLongAutoBase(SplitAtFirstDelimiter(line, " ", rest));
        line = rest;
        for (int k = 0; k < 3; ++k)
        {
            t.x[k] = StrToDoubleLeading(SplitAtFirstDelimiter(line, " ", rest));
            line = rest;
            t.y[k] = StrToDoubleLeading(SplitAtFirstDelimiter(line, " ", rest));
            line = rest;
            t.z[k] = StrToDoubleLeading(SplitAtFirstDelimiter(line, " ", rest));
            line = rest;
        }
        TIN->Triangles.push_back(t);
    }
}

// Builds the chain greedily from the first polyline, each time taking the first remaining one that
// touches the last one taken. With A from point 1 to 2, B from 3 to 2 and C from 3 to 1, B joins A
// at 2 and C joins B at 3, in whatever order B and C were listed. Needs the segments to be
// computed.
void Surface::ArrangePolylines()
{
    std::vector<CGLPolyline*>& plys = polyline_of_surface_vector;
    if (plys.empty() || plys.front()->data_type == 1)
        return;
    // Only polylines with segments have end points to connect.
    std::vector<CGLPolyline*> remaining;
    std::vector<CGLPolyline*> left_out;
    for (CGLPolyline* ply : plys)
        (ply->segment_vector.empty() ? left_out : remaining).push_back(ply);
    // The list stays as it is, and BuildPolygonPointList then uses the polylines' own points.
    if (remaining.empty())
        return;

    std::vector<CGLPolyline*> chain{remaining.front()};
    remaining.erase(remaining.begin());
    std::size_t accepted = 0;
    while (!remaining.empty())
    {
        long chain_start = 0;
        long chain_end = 0;
        EndIds(*chain.back(), chain_start, chain_end);
        auto it = remaining.begin();
        for (; it != remaining.end(); ++it)
        {
            long start = 0;
            long end = 0;
            EndIds(**it, start, end);
            if (start == chain_end || end == chain_end)
                break;
            // A later polyline may be walked backwards and go on from its start. The first one is
            // always walked forwards, so only its end may connect.
            if (accepted > 0 && (start == chain_start || end == chain_start))
                break;
        }
        // A full scan without a connection ends the chain.
        if (it == remaining.end())
            break;
        chain.push_back(*it);
        remaining.erase(it);
        ++accepted;
    }
    left_out.insert(left_out.end(), remaining.begin(), remaining.end());
    // Goes through the original list, so that the warnings come in file order.
    for (const CGLPolyline* ply : plys)
        if (std::find(left_out.begin(), left_out.end(), ply) != left_out.end())
            trx::Warning("Warning in Surface::ArrangePolylines: polyline ", ply->name,
                         " does not connect to the ring of surface ", name, " and is left out\n");
    plys = chain;
}

// Gives each polyline 1 (walked as drawn) or -1 (walked backwards), relying on the order made by
// ArrangePolylines. For A 1-2, B 3-2, C 3-1, each a single segment, B starts at 3, which is no end
// of A's segment, and gets -1; C starts at 3, an end of B's segment, and gets 1.
void Surface::ComputePolylineOrientations()
{
    const std::vector<CGLPolyline*>& plys = polyline_of_surface_vector;
    if (plys.empty() || plys.front()->data_type == 1)
        return;
    polyline_of_surface_orient.assign(1, 1);
    const CGLSegment* reference =
        plys.front()->segment_vector.empty() ? nullptr : plys.front()->segment_vector.back();
    for (std::size_t i = 1; i < plys.size(); ++i)
    {
        const std::vector<CGLSegment*>& segments = plys[i]->segment_vector;
        if (segments.empty())
        {
            // Keeps the orientations at the same indices as the polylines.
            polyline_of_surface_orient.push_back(1);
            continue;
        }
        const long start = std::labs(segments.front()->first_id);
        const bool forward = reference == nullptr || start == std::labs(reference->first_id) ||
                             start == std::labs(reference->second_id);
        polyline_of_surface_orient.push_back(forward ? 1 : -1);
        // The segment walked last, where the next polyline has to connect: the first segment when
        // this polyline runs backwards.
        reference = forward ? segments.back() : segments.front();
    }
}

void Surface::BuildPolygonPointList()
{
    // The list holds the axis points from ReadCylinderAxis, which clearing would lose.
    if (type == 100)
        return;
    polygon_point_vector.clear();
    const std::vector<CGLPolyline*>& plys = polyline_of_surface_vector;
    if (plys.size() == 1)
    {
        const std::vector<CGLGeoPoint*>& points = plys.front()->point_vector;
        polygon_point_vector = points;
        // A single polyline is closed by repeating its first point: 1, 2, 3, 4 becomes 1, 2, 3, 4,
        // 1.
        if (!points.empty())
            polygon_point_vector.push_back(points.front());
        return;
    }
    for (std::size_t i = 0; i < plys.size(); ++i)
    {
        const std::vector<CGLSegment*>& segments = plys[i]->segment_vector;
        if (segments.empty())
        {
            const std::vector<CGLGeoPoint*>& points = plys[i]->point_vector;
            polygon_point_vector.insert(polygon_point_vector.end(), points.begin(), points.end());
            continue;
        }
        // No orientations exist when the first polyline comes from a point file; the polylines are
        // then walked as drawn.
        const int orientation =
            i < polyline_of_surface_orient.size() ? polyline_of_surface_orient[i] : 1;
        // Each segment adds only the point it leads to, so a corner shared by two polylines
        // appears once. For A 1-2, B 3-2, C 3-1 with the orientations 1, -1, 1 this gives 2, 3, 1,
        // and the first point is not repeated at the end.
        if (orientation == 1)
            for (const CGLSegment* s : segments)
                AppendPointById(polygon_point_vector, s->second_id);
        else
            for (auto it = segments.rbegin(); it != segments.rend(); ++it)
                AppendPointById(polygon_point_vector, (*it)->first_id);
    }
}

// The polylines must be registered by now, since a name in a $POLYLINES list that finds none is a
// fatal error.
void GEOReadSurfaces(const std::string& base_name)
{
    const std::string file_name = base_name + ".gli";
    const std::unique_ptr<std::istream> in = OpenGeometryFile(file_name);
    if (!in)
        return;
    trx::InputFileScope scope(file_name, *in);
    const std::string directory = ModelDirectoryOf(base_name);
    ReadGliBlocks(*in, "#SURFACE",
                  [&](std::istream& block)
                  {
                      auto sfc = std::make_unique<Surface>();
                      sfc->DrawColour();
                      const std::streampos pos = sfc->Read(block, directory);
                      surface_registry.push_back(sfc.get());
                      sfc.release();
                      return pos;
                  });
}

// Only an exact match counts here, unlike the search for polylines.
Surface* GEOFindSurfaceByName(const std::string& name)
{
    for (Surface* sfc : surface_registry)
        if (sfc->name == name)
            return sfc;
    return nullptr;
}

void GEORemoveSurfaces()
{
    for (Surface* sfc : surface_registry)
        delete sfc;
    surface_registry.clear();
}

void GEOArrangeSurfaces()
{
    for (Surface* sfc : surface_registry)
    {
        if (sfc->polyline_of_surface_vector.empty())
            continue;
        // Surfaces may share a polyline; its segments are computed once, and later calls return at
        // once. Polylines from a point file get none, so ArrangePolylines leaves them out of a
        // chain that starts with a polyline given by ids.
        for (CGLPolyline* ply : sfc->polyline_of_surface_vector)
            if (ply->data_type != 1)
                ply->ComputeSegments();
        sfc->ArrangePolylines();
        sfc->ComputePolylineOrientations();
    }
}

void GEOBuildSurfacePolygons()
{
    for (Surface* sfc : surface_registry)
        sfc->BuildPolygonPointList();
}
