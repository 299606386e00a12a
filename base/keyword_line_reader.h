#pragma once
// Line reading of the keyword files.
//
// Every model file except the mesh is a line-oriented keyword file: blocks
// open with a line that contains "#" and the block name, fields with a line
// that contains "$" and a name, values follow on the next content lines,
// ";" starts a comment and "#STOP" ends the file. Only the blank counts as
// white space; tabs are content. A line holds at most kMaxKeywordLineLength
// characters; a longer line cannot be read and ends the input for every
// routine here, with a warning that names the file and the line (once per
// stream); reading stops at the limit, the rest of that line is never read.
// A CR before the LF belongs to the line end. Every line read is noted as
// the current line of its file's InputFileScope (base/input_context.h).

#include <cstddef>
#include <istream>
#include <string>

constexpr std::size_t kMaxKeywordLineLength = 2047;

// Reads one raw line (without its line end). False at end of input or when
// the line is longer than kMaxKeywordLineLength; the stream is then failed,
// so every later read fails too.
bool ReadKeywordLine(std::istream& in, std::string& line);

// The next content line, cut at ";" and trimmed of blanks at both ends;
// the empty string at end of input (a content line is never empty).
std::string ReadContentLine(std::istream& in);

// The cut and trim of ReadContentLine applied to a line in hand; empty for an
// empty, blank or comment-only line.
std::string CutCommentAndTrim(const std::string& line);

// Scans for the next "$" sub-keyword line of a block and returns the stream
// position at entry. On a "$" line, `line` holds its text from the first
// non-blank character up to the first ";" (trailing blanks kept) and
// `new_block` is false; on a line that contains "#" or at end of input
// `new_block` is true and `line` keeps its previous content.
std::streampos ReadUntilSubKeyword(std::istream& in, std::string& line, bool& new_block);

// Reads the next line that is neither empty, all blanks, nor starts (after
// blanks) with ";", and returns it whole, comment included. False when no
// such line can be read.
bool ReadRawContentLine(std::string& line, std::istream& in);

// After a file gave no record: when it still holds a content line before
// its "#STOP" line, warns "no <block> block was read, although the file has
// content" with the file's name (trx::InputWarning). The stream is read
// again from its start.
void WarnIfNoRecords(std::istream& in, std::size_t records, const char* block);
