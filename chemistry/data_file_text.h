#pragma once
// Word and data-file helpers of the chemistry readers: the words of a line,
// a data file as normalised lines closed by "END", the line-by-line
// comparison of two files and the removal of lines without words. Free
// functions without state; files are opened through trx::OpenInputFile
// (base/input_files.h), so that texts held in memory serve as files too.

#include <string>
#include <vector>

// The words of `line` in order: runs of blanks, tabs and line-break
// characters separate them and give no empty word; a blank or empty line
// gives no word.
std::vector<std::string> SplitIntoWords(std::string line);

// Appends the lines of the data file to `lines`: a line without words and a
// line whose first word begins with "*" (a comment) are skipped, every other
// line becomes its words, each followed by one blank; "END" closes the
// lines. A file that cannot be opened prints
// "\n Warning ! Could not open data file.\n" and leaves `lines` unchanged.
// Returns 1 in both cases.
int ReadDataFileLines(const std::string& file_name, std::vector<std::string>& lines);

// True when both files can be opened and hold the same lines, in the same
// order, to the same end (a file that is a strict prefix of the other is not
// the same).
bool FilesHaveSameLines(std::string first_file, std::string second_file);

// The lines that hold at least one word, unchanged and in their order.
std::vector<std::string> DropBlankLines(std::vector<std::string> lines);
