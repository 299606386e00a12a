#pragma once
// CColumnFileReader: a text file of columns whose first line names them, as
// the external flow simulator writes its results. The first line with words
// is the header; every later line is one row of words, which must hold as
// many words as the header. A line without words ends the table.
//
//   CColumnFileReader reader;
//   if (reader.Read(name, " ")) ...  // failed (message printed)
//   reader.header, reader.rows, reader.row_count

#include <string>
#include <vector>

class CColumnFileReader
{
public:
    // Reads `file_name`, words separated by any of the `separators`
    // characters. True on failure: a file that cannot be opened ("The file
    // <name> can not be opened!"), or a row whose word count differs from the
    // header's ("The number of columns in the textfile is not constant!",
    // printed for each such row, which is left out while the reading goes on).
    bool Read(const std::string& file_name, const std::string& separators);
    // `words` := the maximal runs of characters that are no separators, in
    // line order.
    void SplitLine(const std::string& line, const std::string& separators);
    // Empties the four vectors, freeing their storage, and row_count.
    void Clear();

    std::vector<std::string> lines;  // not used by the reader
    // One entry per row read, in file order; each as long as `header`.
    std::vector<std::vector<std::string>> rows;
    int row_count = 0;               // the number of entries of `rows`
    std::vector<std::string> words;  // the words of the last line split
    std::vector<std::string> header;
};
