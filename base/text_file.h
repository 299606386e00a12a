#pragma once
// A whole text file as a vector of lines, in and out of memory: the external
// simulator couplings read their decks, grid and result files with
// CTextFileReader and rewrite decks with CTextFileWriter; the mass-balance
// files grow by one line per step by reading all lines, adding one and
// writing them back.
//
// The two keep a file byte for byte: lines are the pieces between "\n"
// characters (a file ending in "\n" gives a last, empty line; an empty file
// one empty line), and the writer puts "\n" between two lines and nothing
// after the last. Reading stops at a line that is exactly "#STOP", which is
// not stored.
//
//   CTextFileReader reader;
//   if (!reader.Read(name)) ...          // reader.lines holds the file
//   CTextFileWriter().Write(name, lines);

#include <string>
#include <vector>

// Lines of 2047 characters or more end the reading (the readers' limit).
constexpr std::size_t kTextFileLineLimit = 2047;

class CTextFileReader
{
public:
    CTextFileReader() = default;
    ~CTextFileReader() { Clear(); }
    CTextFileReader(const CTextFileReader&) = delete;
    CTextFileReader& operator=(const CTextFileReader&) = delete;

    // Appends the lines of `file_name` to `lines` and counts them in
    // line_count; false when read. A file that cannot be opened prints "The
    // file <name> can not be opened!" and returns true, leaving `lines` as
    // it was. A line of kTextFileLineLimit characters or more ends the run
    // with the limit's message (exit code 1).
    bool Read(const std::string& file_name);
    // Empties every member and frees its storage.
    void Clear();

    std::vector<std::string> lines;  // in file order, without line ends
    // Not filled by the reader; emptied by Clear.
    std::vector<std::vector<std::string>> rows;
    int line_count = 0;  // the number of entries of `lines`
    // Not filled by the reader; emptied by Clear.
    std::vector<std::string> words;
    std::vector<std::string> header;
};

class CTextFileWriter
{
public:
    // Replaces the contents of `file_name` with the lines, "\n" between two
    // of them. The file is a result file (base/result_file.h): one that
    // cannot be opened or written ends the run when the step ends.
    void Write(const std::string& file_name, const std::vector<std::string>& lines) const;
};
