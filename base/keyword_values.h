#pragma once
// Small helpers of the keyword-file readers: keyword tests by containment,
// values read from a content line that leave their field alone when the line
// does not hold them, and the file-level loop over the blocks of a file.

#include <functional>
#include <istream>
#include <string>

// True when the line contains the keyword anywhere.
inline bool ContainsKeyword(const std::string& line, const char* keyword)
{
    return line.find(keyword) != std::string::npos;
}

// Reads the next value of `values` into `field`; a value missing from the
// line (or not of the field's type) leaves the field unchanged and every
// later read of the line fails too.
template <typename T>
void ReadInto(std::istream& values, T& field)
{
    T v;
    if (values >> v)
        field = v;
}

// Reads a keyword file at file level: raw lines until the end of input or a
// line that contains "#STOP". `on_line` (when given) sees every other line
// first; a line that contains `block_keyword` then calls `read_block` with
// the stream after it, and reading goes on at the position it returns.
void ReadKeywordBlocks(std::istream& in, const char* block_keyword,
                       const std::function<std::streampos(std::istream&)>& read_block,
                       const std::function<void(const std::string&)>& on_line = nullptr);
