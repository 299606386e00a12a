/*
 * Cuts the kinetics input into lines, passes each one to a callback, and turns geometry names into
 * positions. Both readers note the stream position before a read, so that the line that ends a
 * block or list can be handed back to the next reader. A block's callback may read on from the
 * same stream, for instance a list through ReadKrcList, and the block loop resumes where that
 * stopped. ReadKrcGeometryList builds on this and resolves each entry with KrcGeometryIndex.
 */
#include "kinetics/krc_block_reading.h"

#include "base/input_context.h"
#include "base/keyword_line_reader.h"
#include "base/run_warnings.h"
#include "geo/geo_objects.h"

namespace
{
// Puts the stream back to `position`, the start of a line that was read.
void PutBack(std::istream& in, std::streampos position)
{
    // The clear has to come first: reading up to the end of the input can leave the stream failed,
    // and seekg does not move a failed stream.
    in.clear();
    in.seekg(position);
}

// The one warning about a line that holds no keyword of its block.
void WarnPassedOverLine(const char* block, const std::string& line)
{
    trx::InputWarning("\"" + line + "\" is no keyword of " + block + "; the line is passed over");
    trx::CountWarning();
}
}  // namespace

void ReadKrcBlock(std::istream& in, const char* block,
                  const std::function<KrcLine(const std::string&)>& on_line)
{
    for (;;)
    {
        // Taken anew on each pass, since on_line may have moved the stream by reading values.
        const std::streampos position = in.tellg();
        const std::string line = ReadContentLine(in);
        if (line.empty())
            return;
        // Tested before on_line is called, so a handler never sees the "#" line that starts the
        // next block.
        if (ContainsKeyword(line, "#"))
        {
            PutBack(in, position);
            return;
        }
        const KrcLine result = on_line(line);
        // Nothing is put back here: the stream stays where the handler left it.
        if (result == KrcLine::kEndBlock)
            return;
        if (result == KrcLine::kUnknown)
            WarnPassedOverLine(block, line);
    }
}

void ReadKrcList(std::istream& in, const std::function<void(const std::string&)>& on_entry)
{
    for (;;)
    {
        const std::streampos position = in.tellg();
        const std::string line = ReadContentLine(in);
        if (line.empty())
            return;
        // "$" ends a list too, and putting that line back lets ReadKrcBlock pass it to on_line as
        // the next keyword line.
        if (ContainsKeyword(line, "#") || ContainsKeyword(line, "$"))
        {
            PutBack(in, position);
            return;
        }
        on_entry(line);
    }
}

namespace
{
// "POINT" is tested first, so a word that contains both texts counts as a point.
KrcGeometryKind KindOf(const std::string& kind_word)
{
    if (ContainsKeyword(kind_word, "POINT"))
        return KrcGeometryKind::kPoint;
    if (ContainsKeyword(kind_word, "POLYLINE"))
        return KrcGeometryKind::kPolyline;
    return KrcGeometryKind::kOther;
}

// A null vector gives the same answer as an unknown name. `position` is meaningful only when the
// result is true.
template <typename Vec>
bool FindIn(const Vec* vec, const std::string& name, std::size_t& position)
{
    return vec != nullptr && vec->getElementIDByName(name, position);
}
}  // namespace

int KrcGeometryIndex(const KrcGeometry& geometry, const std::string& kind_word,
                     const std::string& name, KrcMissingGeometry missing)
{
    const KrcGeometryKind kind = KindOf(kind_word);
    std::size_t position = 0;
    switch (kind)
    {
        case KrcGeometryKind::kPoint:
            if (FindIn(geometry.objects.getPointVecObj(geometry.name), name, position))
                return static_cast<int>(position);
            break;
        case KrcGeometryKind::kPolyline:
            if (FindIn(geometry.objects.getPolylineVecObj(geometry.name), name, position))
                return static_cast<int>(position);
            break;
        case KrcGeometryKind::kOther:
            return -1;
    }
    // Reached by the two breaks above, when a point or polyline was not found; other kinds have
    // already returned -1 without a call to `missing`.
    missing(kind, kind_word, name);
    return -1;
}

void ReadKrcGeometryList(const KrcInput& input, std::vector<std::string>& kinds,
                         std::vector<std::string>& names, std::vector<int>& ids,
                         KrcMissingGeometry missing)
{
    ReadKrcList(
        input.in,
        [&](const std::string& entry)
        {
            // The words are taken in order, kind then name, and each entry adds one element to all
            // three lists, so they stay aligned by index. "SURFACE top" adds "SURFACE", "top" and
            // -1.
            trx::ValueLine values = trx::ValueLine::Of(entry, input.keyword);
            kinds.push_back(values.Word());
            names.push_back(values.Word());
            ids.push_back(KrcGeometryIndex(input.geometry, kinds.back(), names.back(), missing));
        });
}
