#include "base/keyword_values.h"

#include "base/keyword_line_reader.h"

void ReadKeywordBlocks(std::istream& in, const char* block_keyword,
                       const std::function<std::streampos(std::istream&)>& read_block,
                       const std::function<void(const std::string&)>& on_line)
{
    std::string line;
    while (ReadKeywordLine(in, line))
    {
        if (ContainsKeyword(line, "#STOP"))
            break;
        if (on_line)
            on_line(line);
        if (!ContainsKeyword(line, block_keyword))
            continue;
        const std::streampos end = read_block(in);
        in.clear();
        in.seekg(end);
    }
}
