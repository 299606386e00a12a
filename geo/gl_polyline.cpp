/*
 * Reads polyline blocks into a registry and derives from their points the directed segments that
 * polylines share. Read goes by the first keyword of each line and leaves id lists to
 * ReadPointList, while ReadPointVector loads points that the polyline owns itself. ComputeSegments
 * runs after reading and finds existing segments through SegmentIndex, a map kept in step with the
 * segment registry. The registries own their objects through raw pointers until GEORemovePolylines
 * deletes them.
 */
#include "geo/gl_polyline.h"

#include <cstdlib>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <utility>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/keyword_line_reader.h"
#include "base/model_paths.h"
#include "base/run_warnings.h"
#include "base/text_tools.h"
#include "base/unknown_keywords.h"
#include "geo/gli_values.h"

std::vector<CGLPolyline*> cglpolyline_registry;
std::vector<CGLSegment*> cglsegment_registry;

namespace
{
// Goes on counting after GEORemovePolylines: if a first read made polylines 0, 1 and 2, the next
// read starts at 3. A polyline with its own $ID uses up a number too.
long polyline_counter = 0;

// The block keywords in the order they are tested; the first one a line
// holds is the line's keyword.
enum class PolylineKey
{
    Id,
    Name,
    Type,
    Epsilon,
    MatGroup,
    Points,
    PointVector,
    None,
};
// Must keep the order of PolylineKey, because FirstKeyword casts the position of the found keyword
// to the enum: $POINTS at position 5 gives Points.
constexpr const char* kPolylineKeywords[] = {"$ID",        "$NAME",   "$TYPE",        "$EPSILON",
                                             "$MAT_GROUP", "$POINTS", "$POINT_VECTOR"};

PolylineKey FirstKeyword(const std::string& line)
{
    return static_cast<PolylineKey>(FirstKeywordOf(line, kPolylineKeywords));
}

// Registered segments by (first id, second id), the first of each pair kept;
// rebuilt whenever it and the registry differ in size.
std::map<std::pair<long, long>, CGLSegment*>& SegmentIndex()
{
    static std::map<std::pair<long, long>, CGLSegment*> index;
    // ComputeSegments adds to both containers, so the sizes stay equal; a registry changed in size
    // elsewhere leads to a rebuild here.
    if (index.size() != cglsegment_registry.size())
    {
        index.clear();
        for (CGLSegment* s : cglsegment_registry)
            index.emplace(std::make_pair(s->first_id, s->second_id), s);
    }
    return index;
}
}  // namespace

CGLPolyline::CGLPolyline() : id(polyline_counter++) {}

std::streampos CGLPolyline::Read(std::istream& in, const std::string& directory)
{
    std::string line;
    std::string value;
    std::streampos block_end;
    while (true)
    {
        const std::streampos start = in.tellg();
        if (!ReadBlockLine(in, line, block_end))
            return block_end;
        const PolylineKey key = FirstKeyword(line);
        if (key == PolylineKey::None)
        {
            if (Holds(line, "$"))
                trx::WarnUnknownKeyword(line, "#POLYLINE", trx::MakeKnownWords(kPolylineKeywords));
            continue;
        }
        // The point list ends the reading of this block, so $ID, $NAME and the other values count
        // only when they stand before $POINTS.
        if (key == PolylineKey::Points)
            return ReadPointList(in, start, directory);
        if (!ReadBlockLine(in, value, block_end))
            return block_end;
        switch (key)
        {
            case PolylineKey::Id:
                id = StrToLongAutoBase(RemoveBlanks(value));
                break;
            case PolylineKey::Name:
                name = GliName(value, "$NAME");
                break;
            case PolylineKey::Type:
                type = StrToIntAutoBase(value);
                break;
            case PolylineKey::Epsilon:
                epsilon = StrToDoubleLeading(RemoveBlanks(value));
                break;
            case PolylineKey::MatGroup:
                mat_group = StrToIntAutoBase(value);
                break;
            default:
                ReadPointVector(directory + RemoveBlanks(value));
                // Surfaces compute no segments for such a polyline and take its points as they
                // stand.
                data_type = 1;
                break;
        }
    }
}

std::streampos CGLPolyline::ReadPointList(std::istream& in, std::streampos points_line,
                                          const std::string& directory)
{
    std::string line;
    bool have_line = ReadKeywordLine(in, line);
    while (have_line && !Holds(line, "#") && !Holds(line, "$"))
    {
        // One point number per line; blank and comment lines are no entry.
        const std::vector<std::string> words = GliWords(line);
        if (!words.empty())
        {
            const long point_id = GliPointNumber(words.front(), "#POLYLINE " + name + " $POINTS");
            if (words.size() > 1)
            {
                trx::NoteInputWord(words[1]);
                trx::FatalError("Error: #POLYLINE ", name, " $POINTS: the line of point ", point_id,
                                " holds more: one point number stands on each line\n");
            }
            CGLGeoPoint* pnt = GEOGetPointById(point_id);
            if (pnt == nullptr)
                trx::FatalError("Error: point ", point_id, " not found\n");
            point_vector.push_back(pnt);
        }
        have_line = ReadKeywordLine(in, line);
    }
    // Overrides the 1 set by a $POINT_VECTOR earlier in the block, whose points stay in front of
    // the listed ones.
    data_type = 0;
    if (have_line && Holds(line, "$POINT_VECTOR"))
    {
        std::string value;
        std::streampos block_end;
        if (ReadBlockLine(in, value, block_end))
        {
            ReadPointVector(directory + RemoveBlanks(value));
            data_type = 1;
        }
    }
    // The line that ended the list is already consumed. Going on from the $POINTS line lets the
    // caller still meet a block header that stood there.
    return points_line;
}

void CGLPolyline::ReadPointVector(const std::string& file_name)
{
    const std::unique_ptr<std::istream> in = OpenGeometryFile(file_name);
    if (!in)
    {
        trx::Warning("*** Warning in CGLPolyline::ReadPointVector: File ", file_name,
                     " not found\n");
        return;
    }
    trx::InputFileScope scope(file_name, *in);
    std::string line;
    while (ReadKeywordLine(*in, line))
    {
        if (line.empty())
            continue;
        std::string rest;
        // Each call cuts off one item and leaves the remainder in rest: "1.5 2 3" gives x = 1.5
        // and "2 3" for the next call.
        const double x = StrToDoubleLeading(SplitAtFirstDelimiter(line, " ", rest));
        line = rest;
        const double y = StrToDoubleLeading(SplitAtFirstDelimiter(line, " ", rest));
        line = rest;
        const double z = StrToDoubleLeading(SplitAtFirstDelimiter(line, " ", rest));
        // Held by unique_ptr, so the raw pointers in point_vector stay valid while own_points_
        // grows, and the points are freed with the polyline.
        own_points_.push_back(std::make_unique<CGLGeoPoint>(x, y, z));
        point_vector.push_back(own_points_.back().get());
    }
}

// Points with the ids 4, 7, 9 give the segments (4,7) and (7,9); fewer than two points give none.
// A second polyline through 4 and 7 gets the same CGLSegment object, but one running from 7 to 4
// gets a new one, since the key is ordered. Points added after the first call get no segments.
void CGLPolyline::ComputeSegments()
{
    if (segments_computed)
        return;
    segments_computed = true;
    auto& index = SegmentIndex();
    for (std::size_t i = 1; i < point_vector.size(); ++i)
    {
        const auto key = std::make_pair(point_vector[i - 1]->id, point_vector[i]->id);
        const auto found = index.find(key);
        if (found != index.end())
        {
            segment_vector.push_back(found->second);
            continue;
        }
        auto segment = std::make_unique<CGLSegment>();
        segment->first_point = point_vector[i - 1];
        segment->second_point = point_vector[i];
        segment->first_id = key.first;
        segment->second_id = key.second;
        // The unique_ptr lets go only after the registry holds the pointer, so a failing push_back
        // does not leak the segment. The size after the push is the number, which makes the first
        // segment 1.
        cglsegment_registry.push_back(segment.get());
        CGLSegment* registered = segment.release();
        registered->number = static_cast<long>(cglsegment_registry.size());
        index.emplace(key, registered);
        segment_vector.push_back(registered);
    }
}

void GEOReadPolylines(const std::string& base_name)
{
    const std::string file_name = base_name + ".gli";
    const std::unique_ptr<std::istream> in = OpenGeometryFile(file_name);
    if (!in)
    {
        trx::NoticeToStderr("stream error GEOReadPolylines \n");
        return;
    }
    trx::InputFileScope scope(file_name, *in);
    const std::string directory = ModelDirectoryOf(base_name);
    ReadGliBlocks(*in, "#POLYLINE",
                  [&](std::istream& block)
                  {
                      auto ply = std::make_unique<CGLPolyline>();
                      const std::streampos pos = ply->Read(block, directory);
                      cglpolyline_registry.push_back(ply.get());
                      ply.release();
                      return pos;
                  });
}

CGLPolyline* GEOFindPolylineByName(const std::string& name)
{
    for (CGLPolyline* ply : cglpolyline_registry)
        if (ply->name == name)
            return ply;
    // Looking for "RIVER" finds "RIVER_EAST" but not "RIV", because a shorter name is compared as
    // a whole.
    for (CGLPolyline* ply : cglpolyline_registry)
        if (ply->name.compare(0, name.size(), name) == 0)
            return ply;
    return nullptr;
}

CGLSegment* GEOFindEqualSegment(const CGLSegment& segment)
{
    const auto& index = SegmentIndex();
    const auto it = index.find(std::make_pair(segment.first_id, segment.second_id));
    return it == index.end() ? nullptr : it->second;
}

// Surfaces keep raw pointers to polylines, so their polyline lists must not be used after this
// call.
void GEORemovePolylines()
{
    for (CGLPolyline* ply : cglpolyline_registry)
        delete ply;
    cglpolyline_registry.clear();
    for (CGLSegment* s : cglsegment_registry)
        delete s;
    cglsegment_registry.clear();
    SegmentIndex().clear();
}
