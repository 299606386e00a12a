#include "kinetics/krc_block_reading.h"

#include "base/input_context.h"
#include "base/keyword_line_reader.h"
#include "geo/geo_objects.h"

namespace
{
// Puts the stream back to `position`, the start of a line that was read.
void PutBack(std::istream& in, std::streampos position)
{
    in.clear();
    in.seekg(position);
}

// The one warning about a line that holds no keyword of its block.
void WarnPassedOverLine(const char* block, const std::string& line)
{
    trx::InputWarning("\"" + line + "\" is no keyword of " + block + "; the line is passed over");
}
}  // namespace

void ReadKrcBlock(std::istream& in, const char* block,
                  const std::function<KrcLine(const std::string&)>& on_line)
{
    for (;;)
    {
        const std::streampos position = in.tellg();
        const std::string line = ReadContentLine(in);
        if (line.empty())
            return;
        if (ContainsKeyword(line, "#"))
        {
            PutBack(in, position);
            return;
        }
        const KrcLine result = on_line(line);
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
        if (ContainsKeyword(line, "#") || ContainsKeyword(line, "$"))
        {
            PutBack(in, position);
            return;
        }
        on_entry(line);
    }
}

KrcGeometryKind KrcGeometryKindOf(const std::string& kind)
{
    if (ContainsKeyword(kind, "POINT"))
        return KrcGeometryKind::kPoint;
    if (ContainsKeyword(kind, "POLYLINE"))
        return KrcGeometryKind::kPolyline;
    return KrcGeometryKind::kOther;
}

namespace
{
template <typename Vec>
bool FindIn(const Vec* vec, const std::string& name, int& id)
{
    std::size_t position = 0;
    if (vec == nullptr || !vec->getElementIDByName(name, position))
        return false;
    id = static_cast<int>(position);
    return true;
}
}  // namespace

bool FindKrcGeometry(const KrcGeometry& geometry, KrcGeometryKind kind, const std::string& name,
                     int& id)
{
    switch (kind)
    {
        case KrcGeometryKind::kPoint:
            return FindIn(geometry.objects.getPointVecObj(geometry.name), name, id);
        case KrcGeometryKind::kPolyline:
            return FindIn(geometry.objects.getPolylineVecObj(geometry.name), name, id);
        case KrcGeometryKind::kOther:
            break;
    }
    return false;
}
