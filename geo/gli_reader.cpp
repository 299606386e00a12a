/*
 * Loads a geometry file in one forward pass: points, then polylines, then surfaces. Each stage
 * returns the line or word that ended it, and that tag decides whether the next stage runs, so the
 * order of blocks in the file matters. The points are registered before any polyline or surface is
 * read, because the registered vector supplies the id map that turns point numbers into positions.
 * Polylines and surfaces are collected locally and registered at the end under the same name.
 * Recoverable problems go to the shared error list, while a bad reference in a polyline or surface
 * list goes to FatalError.
 */
#include "geo/gli_reader.h"

#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/run_warnings.h"
#include "base/text_tools.h"
#include "geo/gli_values.h"

namespace GEOLIB
{
namespace
{
// A geometry file may leave its polylines and surfaces out.
constexpr const char* kNoPolylineTag =
    "tag #POLYLINE not found or input stream error in GEOObjects\n";
constexpr const char* kNoSurfaceTag =
    "tag #SURFACE not found or input stream error in GEOObjects\n";

bool ReadLine(std::istream& in, std::string& line)
{
    return ReadKeywordLine(in, line);
}

// The next word of a polyline or surface block; a ";" comment runs to the
// end of its line. The word's line becomes the current line of the file's
// messages. Empty when none can be read.
std::string BlockWord(std::istream& in)
{
    // Loops because several comment lines may follow each other. Only a ";" at the start of a word
    // opens a comment: "12;note" is read as one word.
    for (;;)
    {
        in >> std::ws;
        if (in.peek() != ';')
            break;
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    trx::NoteInputLine(in);
    std::string w;
    if (!(in >> w))
        w.clear();
    return w;
}

// Appends a new point and returns its position.
std::size_t AppendPoint(std::vector<Point*>& pnt_vec, double x, double y, double z)
{
    auto pnt = std::make_unique<Point>(x, y, z);
    // The vector takes over the point only once push_back has succeeded; until then the smart
    // pointer would free it.
    pnt_vec.push_back(pnt.get());
    pnt.release();
    return pnt_vec.size() - 1;
}

void ReportError(std::vector<std::string>& errors, const std::string& text)
{
    trx::WarningToStderr(text, "\n");
    errors.push_back(text);
}

// The merged position of point number k of the file, or false when the
// number names no point that was read.
bool ResolvePointNumber(std::size_t k, const GliBlockContext& ctx, std::size_t& pos)
{
    if (!ctx.zero_based && k == 0)
        return false;
    // With three points counted from 1, the numbers 1 to 3 become indexes 0 to 2; counted from 0,
    // the numbers 0 to 2 are used as they are and 3 is refused.
    const std::size_t idx = ctx.zero_based ? k : k - 1;
    // The limit is the size of the id map and not of the point vector, because points appended
    // from point-vector and TIN files lengthen the vector without getting an entry in the map.
    // Those points cannot be named by number.
    if (idx >= ctx.id_map.size())
        return false;
    pos = ctx.id_map[idx];
    return true;
}

std::string OutOfRangeText(const std::string& where, std::size_t k, const GliBlockContext& ctx)
{
    return where + " point id " + std::to_string(k) + " in " + ctx.path + " names no point (" +
           std::to_string(ctx.id_map.size()) + " points read, counted from " +
           (ctx.zero_based ? "0" : "1") + ")";
}

// Turns the ids written on the point lines into merged positions; names
// whose id names no point are reported and dropped.
void ResolvePointNames(NameIdMap& names, const GliBlockContext& ctx)
{
    // Must run once per map: it overwrites each id with a position, and a second pass would take
    // those positions for ids.
    for (auto it = names.begin(); it != names.end();)
    {
        std::size_t pos = 0;
        if (ResolvePointNumber(it->second, ctx, pos))
        {
            it->second = pos;
            ++it;
            continue;
        }
        // The message uses the entry, so it is built before the erase. The erase returns the next
        // entry, which is why the loop header does not advance.
        ReportError(ctx.errors,
                    OutOfRangeText("[readGLIFile] name " + it->first + ":", it->second, ctx));
        it = names.erase(it);
    }
}

// The keywords that open every pass over a polyline or surface block, tested in this order on the
// current word `w`: "$ID" and "$EPSILON" skip their value, "$NAME" and "$TYPE" read theirs.
void ReadLeadingKeywords(std::istream& in, std::string& w, std::string& name, int& type)
{
    // These are separate tests, not an else chain: after a value is read, `w` holds that value and
    // the later tests see it. An "$ID" without a value directly before "$NAME" therefore still
    // gets its name read. The caller's loop steps past the last value.
    if (Holds(w, "$ID"))
        w = BlockWord(in);
    if (Holds(w, "$NAME"))
    {
        w = BlockWord(in);
        name = w;
    }
    if (Holds(w, "$TYPE"))
    {
        w = BlockWord(in);
        type = StrToIntAutoBase(w);
    }
    if (Holds(w, "$EPSILON"))
        w = BlockWord(in);
}
}  // namespace

// Reading stops at the first character that is no digit, so "12ab" gives 12, while "-5" and " 5"
// give 0.
std::size_t StringToSizeT(const std::string& text)
{
    std::size_t value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            break;
        const std::size_t digit = static_cast<std::size_t>(c - '0');
        // Tests before multiplying, because unsigned arithmetic would wrap unnoticed. With a
        // largest value of 4294967295, 429496729 followed by 5 still fits, since (4294967295 - 5)
        // / 10 is 429496729; followed by 6 the bound drops to 429496728 and the largest value is
        // returned.
        if (value > (std::numeric_limits<std::size_t>::max() - digit) / 10)
            return std::numeric_limits<std::size_t>::max();
        value = value * 10 + digit;
    }
    return value;
}

std::string readPoints(std::istream& in, std::vector<Point*>& pnt_vec, bool& zero_based,
                       NameIdMap& pnt_names)
{
    std::string line;
    while (ReadLine(in, line))
    {
        if (Holds(line, "#"))
            return line;
        GliPointLine point;
        // A line that does not parse takes no position, so later points count as if it were
        // absent.
        if (!ParseGliPointLine(line, point))
            continue;
        const auto id = static_cast<std::size_t>(point.id);
        // Only the first point read decides the counting. With ids 10, 20, 30 the file counts from
        // 1, and a polyline's number 2 means the second point, not an id written in the file.
        if (pnt_vec.empty())
            zero_based = id == 0;
        AppendPoint(pnt_vec, point.xyz[0], point.xyz[1], point.xyz[2]);
        // Holds the id as written, because the final position is known only after registration;
        // ResolvePointNames translates it then. When a name occurs twice, the later point wins.
        if (!point.name.empty())
            pnt_names[point.name] = id;
        // Only a warning: nothing is added to an error list, so the result of the whole read is
        // unaffected. The number shown is the point's position counted from 0.
        if (!point.id_word.empty())
            trx::Warning(
                "WARNING / ERROR: found tag $ID - please use tag $NAME for reading point "
                "names",
                pnt_vec.size() - 1, "\n");
    }
    return std::string();
}

void readPolylinePointVector(const std::string& fname, std::vector<Point*>& pnt_vec, Polyline& ply,
                             std::vector<std::string>& errors)
{
    const std::unique_ptr<std::istream> in = OpenGeometryFile(fname);
    if (!in)
    {
        trx::WarningToStderr("error opening stream from ", fname, "\n");
        errors.push_back("[readPolylinePointVector] error opening stream from " + fname);
        return;
    }
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Stops at the first incomplete triple: "1 2 3 4 5" gives one point. The positions come
    // straight from the append and bypass the id map.
    while (*in >> x >> y >> z)
        ply.addPoint(AppendPoint(pnt_vec, x, y, z));
}

// Reads one block whose opening "#POLYLINE" is already consumed and returns the word that ended
// it, empty at the end of the input. Keywords are handled in a loop with `w` as the current word;
// a word that matches no keyword is stepped over.
std::string readPolyline(std::istream& in, std::vector<Polyline*>& ply_vec, NameIdMap& ply_names,
                         GliBlockContext& ctx)
{
    auto ply = std::make_unique<Polyline>(ctx.pnt_vec);
    int type = 2;
    std::string name;

    std::string w = BlockWord(in);
    while (true)
    {
        ReadLeadingKeywords(in, w, name, type);
        if (Holds(w, "$MAT_GROUP"))
            w = BlockWord(in);
        if (Holds(w, "$POINTS"))
        {
            w = BlockWord(in);
            // The type counts only if "$TYPE" stands before "$POINTS". For an arc the ids are not
            // read as points; the outer loop passes over them word by word.
            if (type == 100)
            {
                trx::WarningToStderr("*** polyline is an arc *** reading not implemented", "\n");
                ctx.errors.push_back(
                    "[readPolyline] reading polyline as an arc is not implemented");
            }
            else
            {
                // Ends at a keyword or at the end of the input; a last id
                // without a line end still counts.
                // Each word a point number of the file: a word that is no
                // number, or a number that names no point, ends the run.
                while (!w.empty() && !Holds(w, "#") && !Holds(w, "$"))
                {
                    const auto k = static_cast<std::size_t>(
                        GliPointNumber(w, "#POLYLINE " + name + " $POINTS"));
                    std::size_t pos = 0;
                    if (!ResolvePointNumber(k, ctx, pos))
                        trx::FatalError(
                            "Error: ", OutOfRangeText("#POLYLINE " + name + " $POINTS:", k, ctx),
                            "\n");
                    // Compares merged positions, not the numbers in the file, so two different
                    // numbers merged into one position do not make a segment of zero length. Only
                    // the direct predecessor is compared: "1 2 3 1" keeps its last point, which is
                    // what closes a polyline.
                    if (ply->getNumberOfPoints() == 0 ||
                        ply->getPointID(ply->getNumberOfPoints() - 1) != pos)
                        ply->addPoint(pos);
                    w = BlockWord(in);
                }
            }
        }
        if (Holds(w, "$POINT_VECTOR"))
        {
            w = BlockWord(in);
            // A missing file name is passed on empty, so that the directory alone is not opened as
            // a file.
            readPolylinePointVector(w.empty() ? w : ctx.directory + w, ctx.pnt_vec, *ply,
                                    ctx.errors);
        }
        if (Holds(w, "#") || w.empty() || in.fail())
            break;
        w = BlockWord(in);
    }

    // An arc is dropped here: it gets neither a position nor a name, and the smart pointer frees
    // it.
    if (type != 100)
    {
        // The size before push_back is the position this polyline takes. emplace keeps the first
        // entry, so a repeated name goes on meaning the earlier polyline.
        ply_names.emplace(name, ply_vec.size());
        ply_vec.push_back(ply.get());
        ply.release();
    }
    return w;
}

std::string readPolylines(std::istream& in, std::vector<Polyline*>& ply_vec, NameIdMap& ply_names,
                          GliBlockContext& ctx)
{
    if (in.fail())
    {
        trx::WarningToStderr("*** readPolylines input stream error \n");
        return std::string();
    }
    // The caller has already consumed the first "#POLYLINE", so the loop starts with that tag in
    // hand.
    std::string tag("#POLYLINE");
    // The end-of-input test also stops on a closing "#POLYLINE" that is the very last word of the
    // file, so no empty polyline is made from it.
    while (!in.eof() && Holds(tag, "#POLYLINE"))
        tag = readPolyline(in, ply_vec, ply_names, ctx);
    return tag;
}

void readTINFile(const std::string& fname, Surface& sfc, std::vector<Point*>& pnt_vec,
                 std::vector<std::string>& errors)
{
    const std::unique_ptr<std::istream> in = OpenGeometryFile(fname);
    if (!in)
    {
        ReportError(errors, "readTINFile error opening stream from " + fname);
        return;
    }
    std::string line;
    while (ReadLine(*in, line))
    {
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        std::istringstream fields(line);
        // The triangle's number has to be present but is not used; it only keeps the nine
        // coordinates aligned.
        double number = 0.0;
        double c[9];
        if (!(fields >> number >> c[0] >> c[1] >> c[2] >> c[3] >> c[4] >> c[5] >> c[6] >> c[7] >>
              c[8]))
            return;
        // Corners are not shared: two triangles with a common edge still add six points. Triangles
        // read before an incomplete line stay in the surface.
        const std::size_t a = AppendPoint(pnt_vec, c[0], c[1], c[2]);
        const std::size_t b = AppendPoint(pnt_vec, c[3], c[4], c[5]);
        const std::size_t d = AppendPoint(pnt_vec, c[6], c[7], c[8]);
        sfc.appendTriangle(a, b, d);
    }
}

// Reads one block and yields at most one result: a TIN surface appended to `sfc_vec`, or a polygon
// appended to `polygons` for readSurfaces to triangulate. The polylines must have been read
// before, since they are looked up by name.
std::string readSurface(std::istream& in, std::vector<std::unique_ptr<Polygon>>& polygons,
                        std::vector<Surface*>& sfc_vec, NameIdMap& sfc_names,
                        const std::vector<Polyline*>& ply_vec, const NameIdMap& ply_names,
                        GliBlockContext& ctx)
{
    std::string name;
    int type = -1;
    const Polyline* ply = nullptr;
    std::unique_ptr<Surface> tin;

    std::string w = BlockWord(in);
    while (true)
    {
        ReadLeadingKeywords(in, w, name, type);
        if (Holds(w, "$TIN"))
        {
            w = BlockWord(in);
            auto sfc = std::make_unique<Surface>(ctx.pnt_vec);
            readTINFile(w.empty() ? w : ctx.directory + w, *sfc, ctx.pnt_vec, ctx.errors);
            // A TIN without triangles counts as none, so the block can still make its surface from
            // a polyline.
            tin = sfc->getNTriangles() > 0 ? std::move(sfc) : nullptr;
        }
        if (Holds(w, "$MAT_GROUP"))
            w = BlockWord(in);
        if (Holds(w, "$POLYLINES"))
        {
            w = BlockWord(in);
            while (!w.empty() && !Holds(w, "#") && !Holds(w, "$"))
            {
                const auto it = ply_names.find(w);
                if (it == ply_names.end() || it->second >= ply_vec.size())
                {
                    trx::NoteInputWord(w);
                    trx::FatalError("Error: #SURFACE ", name,
                                    " $POLYLINES: polyline for surface not found!\n");
                }
                else
                {
                    // Each name replaces the one before, so the polygon is made from the last
                    // polyline listed.
                    ply = ply_vec[it->second];
                    if (type == 3)
                    {
                        trx::WarningToStderr(
                            "surface type 3: flat surface with any normal direction - - "
                            "reading not implemented",
                            "\n");
                        ctx.errors.push_back(
                            "[readSurface] surface type 3: flat surface with any normal "
                            "direction - - reading not implemented");
                    }
                    if (type == 2)
                    {
                        trx::WarningToStderr("vertical surface - reading not implemented", "\n");
                        ctx.errors.push_back(
                            "[readSurface] vertical surface - reading not implemented");
                    }
                }
                w = BlockWord(in);
            }
        }
        if (Holds(w, "#") || w.empty() || in.fail())
            break;
        w = BlockWord(in);
    }

    // A TIN takes precedence over a polyline given in the same block.
    if (tin)
    {
        sfc_vec.push_back(tin.get());
        tin.release();
        if (!name.empty())
            sfc_names.emplace(name, sfc_vec.size() - 1);
    }
    else if (ply != nullptr)
    {
        if (ply->isClosed())
        {
            polygons.push_back(std::make_unique<Polygon>(*ply, true));
            // The surface does not exist yet; the name gets the position it will take. With two
            // surfaces in the vector that is 2, which holds only because readSurfaces triangulates
            // the polygon before reading another block.
            if (!name.empty())
                sfc_names.emplace(name, sfc_vec.size());
        }
        else
            trx::WarningToStderr("\n\tcannot create surface ", name,
                                 " from polyline: ", " polyline is not closed.", "\n");
    }
    return w;
}

std::string readSurfaces(std::istream& in, std::vector<Surface*>& sfc_vec, NameIdMap& sfc_names,
                         const std::vector<Polyline*>& ply_vec, const NameIdMap& ply_names,
                         GliBlockContext& ctx)
{
    if (!in.good())
    {
        trx::WarningToStderr("*** readSurfaces input stream error \n");
        return std::string();
    }
    std::string tag("#SURFACE");
    std::vector<std::unique_ptr<Polygon>> polygons;
    while (!in.eof() && Holds(tag, "#SURFACE"))
    {
        const std::size_t n_polygons = polygons.size();
        tag = readSurface(in, polygons, sfc_vec, sfc_names, ply_vec, ply_names, ctx);
        // No new polygon means the block gave a TIN, which is already stored, or no surface at
        // all.
        if (polygons.size() == n_polygons)
            continue;
        std::unique_ptr<Surface> sfc = Surface::createSurface(*polygons.back());
        if (sfc)
        {
            sfc_vec.push_back(sfc.get());
            sfc.release();
            continue;
        }
        // No surface takes the position the name was given.
        for (auto it = sfc_names.begin(); it != sfc_names.end();)
            it = it->second == sfc_vec.size() ? sfc_names.erase(it) : std::next(it);
    }
    return tag;
}

bool readGLIFile(const std::string& fname, GEOObjects& geo, std::string& unique_name,
                 std::vector<std::string>& errors)
{
    std::cout << "GEOLIB::readGLIFile open stream from file " << fname << " ... " << std::flush;
    std::unique_ptr<std::istream> file = trx::OpenInputFile(fname);
    if (!file)
    {
        // Nothing has been registered at this point, and `unique_name` is still as the caller
        // passed it.
        trx::NoticeToStderr("error opening stream from ", fname, "\n");
        errors.push_back("[readGLIFileV4] error opening stream from " + fname);
        return false;
    }
    std::istream& in = *file;
    trx::InputFileScope scope(fname, in);
    std::cout << "done" << std::endl;

    std::string tag;
    // Everything before the "#POINTS" line is passed over, including polyline or surface blocks
    // that stand there.
    while (ReadLine(in, tag) && !Holds(tag, "#POINTS"))
    {
    }

    std::cout << "read points from stream ... " << std::flush;
    OwnedObjects<Point> pnt_vec;
    auto pnt_names = std::make_unique<NameIdMap>();
    bool zero_based = false;
    tag = readPoints(in, *pnt_vec, zero_based, *pnt_names);
    std::cout << " ok, " << pnt_vec->size() << " points read" << std::endl;

    unique_name = fileNameFromPath(fname, true);
    const std::string directory = extractDirectory(fname);

    // Polyline and surface blocks need a registered point vector (for the
    // id map and for the points of point-vector and TIN files), also when
    // the points block is empty.
    const bool blocks_follow = !in.fail() && (Holds(tag, "#POLYLINE") || Holds(tag, "#SURFACE"));
    OwnedObjects<Polyline> ply_vec;
    auto ply_names = std::make_unique<NameIdMap>();
    OwnedObjects<Surface> sfc_vec;
    auto sfc_names = std::make_unique<NameIdMap>();
    if (!pnt_vec->empty() || blocks_follow)
    {
        if (pnt_names->empty())
            pnt_names.reset();
        // Noted before the move below, which leaves `pnt_names` null in either case.
        const bool has_names = pnt_names != nullptr;
        // The name goes in by reference and may come back changed to be unique, so the lookup
        // below and the later registrations must use it as it is after this call.
        geo.addPointVec(pnt_vec.release(), unique_name, std::move(pnt_names));
        PointVec& pv = *geo.getPointVecObj(unique_name);
        // From here on the context refers to the registered vector and its id map, so points
        // appended by point-vector and TIN files land in the registry directly.
        GliBlockContext ctx{*pv.getVector(), pv.getIDMap(), zero_based, fname, directory, errors};
        if (has_names)
            ResolvePointNames(*pv.getNameIDMap(), ctx);

        // A missing block gives a notice, not an error. If surfaces stand before polylines, the
        // tag is already "#SURFACE": the polylines are not read, and a surface naming one ends in
        // FatalError.
        if (Holds(tag, "#POLYLINE") && !in.fail())
        {
            std::cout << "read polylines from stream ... " << std::flush;
            tag = readPolylines(in, *ply_vec, *ply_names, ctx);
            std::cout << " ok, " << ply_vec->size() << " polylines read" << std::endl;
        }
        else
            trx::NoticeToStderr(kNoPolylineTag);

        if (Holds(tag, "#SURFACE") && !in.fail())
        {
            std::cout << "read surfaces from stream ... " << std::flush;
            readSurfaces(in, *sfc_vec, *sfc_names, *ply_vec, *ply_names, ctx);
            std::cout << " ok, " << sfc_vec->size() << " surfaces read" << std::endl;
        }
        else
            trx::NoticeToStderr(kNoSurfaceTag);
    }
    else
    {
        trx::NoticeToStderr(kNoPolylineTag);
        trx::NoticeToStderr(kNoSurfaceTag);
    }
    file.reset();

    if (!ply_vec->empty())
        geo.addPolylineVec(ply_vec.release(), unique_name, std::move(ply_names));
    if (sfc_names->empty())
        sfc_names.reset();
    if (!sfc_vec->empty())
        geo.addSurfaceVec(sfc_vec.release(), unique_name, std::move(sfc_names));
    // Entries that the caller's list held before the call count too. A false result here does not
    // mean that nothing was loaded: what could be read is already registered.
    return errors.empty();
}
}  // namespace GEOLIB
