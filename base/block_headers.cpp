/*
 * Stops the run when a line that its reader did not take carries an unknown block header and the
 * block below it has content. The header is cut out of the line and compared with the known names,
 * and only then are the lines after it read ahead. That look-ahead puts back the stream and the
 * noted input line, so the error names the header's own line.
 */
#include "base/block_headers.h"

#include "base/input_context.h"
#include "base/keyword_line_reader.h"

namespace trx
{
namespace
{
constexpr std::string_view kStop = "#STOP";

bool NamesKnownHeader(const std::string& line, const KnownWords& known)
{
    if (line.find(kStop) != std::string::npos)
        return true;
    for (const std::string_view header : known)
        if (line.find(header) != std::string::npos)
            return true;
    return false;
}

// True when a content line follows before the next line that holds a "#"
// (where the readers see the next block) or the end of input; `in` is put
// back where it was.
bool BlockHasContent(std::istream& in)
{
    const InputLineMark mark = MarkInputLine(in);
    const std::ios::iostate state = in.rdstate();
    // A last line without a line end may have left eofbit set, and tellg on such a stream fails
    // with -1.
    in.clear();
    const std::streampos back = in.tellg();
    bool content = false;
    std::string line;
    // A header followed by "; note", a blank line and "#STOP" gives false: the first two are empty
    // once cut, the third ends the loop.
    while (!content && back != std::streampos(-1) && ReadKeywordLine(in, line) &&
           line.find('#') == std::string::npos)
        content = !CutCommentAndTrim(line).empty();
    // Reading ahead may have hit the end of input, and seekg does nothing while failbit is set.
    in.clear();
    if (back != std::streampos(-1))
        in.seekg(back);
    in.setstate(state);
    // This comes last because the lines read ahead may have been noted as current ones.
    ReturnToInputLine(in, mark);
    return content;
}
}  // namespace

std::string BlockHeaderOfLine(std::string_view line)
{
    const std::string content = CutCommentAndTrim(std::string(line));
    const std::size_t begin = content.find('#');
    if (begin == std::string::npos)
        return std::string();
    // The search starts at the "#", so blanks before it do not matter: "run #FOO 3 ; x" gives
    // "#FOO".
    const std::size_t end = content.find_first_of(" \t", begin);
    return content.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

void CheckBlockHeader(std::istream& in, const std::string& line, const KnownWords& known)
{
    const std::string header = BlockHeaderOfLine(line);
    // The look-ahead stands last, so the stream is moved only for a header that is not known.
    if (header.empty() || NamesKnownHeader(line, known) || !BlockHasContent(in))
        return;
    KnownWords headers = known;
    headers.push_back(kStop);
    const std::vector<std::string> names(headers.begin(), headers.end());
    UnknownWord("block header", header, "no block of this file", headers,
                "its block would be skipped; the blocks of this file are " + QuotedList(names));
}
}  // namespace trx
