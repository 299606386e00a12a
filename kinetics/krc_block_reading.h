#pragma once
// The reading that the four block kinds of "<base>.krc" share: the lines of
// one block, the lists of a list keyword, the keyword tables and the lookup
// of the points and polylines that the lists name.
//
// A block runs from the line after its "#" line to the next content line
// that holds "#" (put back, so that KRRead sees it) or the end of the input.
// Keyword lines are matched by substring search after the ";" comment is cut
// off; a line may hold several keywords, and each is handled, in table order.
// A line that holds no keyword of its block is warned about and passed over.

#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "base/keyword_values.h"

namespace GEOLIB
{
class GEOObjects;
}

// The model's geometry that the names of a block are looked up in.
struct KrcGeometry
{
    const GEOLIB::GEOObjects& objects;
    const std::string& name;  // the name of the model's point and polyline vectors
};

// What a block reader's line handler made of a line.
enum class KrcLine
{
    kRead,      // it held a keyword of the block
    kUnknown,   // it held none: warned about and passed over
    kEndBlock,  // the record is finished; the rest of the block is left unread
};

// Calls `on_line` with each content line of the block (cut at ";" and
// trimmed) until a line that holds "#", which is put back, or the end of the
// input, or until `on_line` answers kEndBlock.
void ReadKrcBlock(std::istream& in, const char* block,
                  const std::function<KrcLine(const std::string&)>& on_line);

// Calls `on_entry` with each line of a list (cut at ";" and trimmed) until a
// line whose content holds "#" or "$", which is put back, or the end of the
// input.
void ReadKrcList(std::istream& in, const std::function<void(const std::string&)>& on_entry);

// A keyword line and where its values come from, for the keyword handlers.
struct KrcInput
{
    std::istream& in;
    const KrcGeometry& geometry;
    const std::string& line;  // the keyword line at hand
    const char* keyword;      // the keyword being handled: the label of its values
};

// One keyword of a block: its handler reads the keyword's values. With
// `unless`, a line that also holds that text does not count for this keyword.
template <typename Record>
struct KrcKeyword
{
    const char* keyword;
    void (*read)(Record&, const KrcInput&);
    const char* unless = nullptr;
};

// Handles every keyword of `table` that the line holds, in table order;
// false when it holds none.
template <typename Record, std::size_t N>
bool ReadKrcKeywords(const KrcKeyword<Record> (&table)[N], Record& record, std::istream& in,
                     const KrcGeometry& geometry, const std::string& line)
{
    bool any = false;
    for (const KrcKeyword<Record>& k : table)
    {
        if (!ContainsKeyword(line, k.keyword) ||
            (k.unless != nullptr && ContainsKeyword(line, k.unless)))
            continue;
        any = true;
        k.read(record, KrcInput{in, geometry, line, k.keyword});
    }
    return any;
}

// Handlers of the keywords whose value line holds one value of the record
// (within `range` for a number), and of those that only set a flag.
template <auto field, typename Record>
void ReadKrcValue(Record& record, const KrcInput& input)
{
    trx::ValueLine(input.in, input.keyword).Read(record.*field);
}
template <auto field, const trx::ValueRange& range, typename Record>
void ReadKrcValueIn(Record& record, const KrcInput& input)
{
    trx::ValueLine(input.in, input.keyword).Read(record.*field, range);
}
template <auto flag, typename Record>
void SetKrcFlag(Record& record, const KrcInput&)
{
    record.*flag = true;
}

// The kinds of geometry a list line names. A kind word that contains "POINT"
// names a point, one that contains "POLYLINE" a polyline; other kinds
// ("SURFACE", "DOMAIN", ...) are resolved by name at configuration.
enum class KrcGeometryKind
{
    kPoint,
    kPolyline,
    kOther,
};

// Ends the run for a point or polyline that the model's geometry does not
// have, with the message of the reader that asked.
using KrcMissingGeometry = void (*)(KrcGeometryKind kind, const std::string& kind_word,
                                    const std::string& name);

// The position of the named point or polyline of `kind_word` in the model's
// point or polyline vector, -1 for other kinds; `missing` when the vector or
// the name is missing.
int KrcGeometryIndex(const KrcGeometry& geometry, const std::string& kind_word,
                     const std::string& name, KrcMissingGeometry missing);

// A list of "kind name" lines into three lists, one entry per line: the kind
// word, the name and its KrcGeometryIndex.
void ReadKrcGeometryList(const KrcInput& input, std::vector<std::string>& kinds,
                         std::vector<std::string>& names, std::vector<int>& ids,
                         KrcMissingGeometry missing);
