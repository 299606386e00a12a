#pragma once
// Block headers at the file level of the keyword files. A reader skips every
// line between its blocks, so a misspelt header ("#BOUNDARY_CONDITON") would
// drop its whole block without a word. Each reader hands the lines it does
// not take to CheckBlockHeader, with the headers it knows: a line whose
// content (before ";") holds a "#" header that none of them names ends the
// run, naming the file, the line, the header and the nearest known header,
// unless the lines up to the next header hold only comments and blanks.
//
//   constexpr const char* kHeaders[] = {"#BOUNDARY_CONDITION"};
//   if (!ContainsKeyword(line, "#BOUNDARY_CONDITION"))
//   {
//       trx::CheckBlockHeader(in, line, trx::MakeKnownWords(kHeaders));
//       continue;
//   }
//
//   Error: block header "#BOUNDARY_CONDITON" is no block of this file (did you mean
//   "#BOUNDARY_CONDITION"?); its block would be skipped; the blocks of this file are
//   "#BOUNDARY_CONDITION", "#STOP"
//     file "m.bc", line 11, word "#BOUNDARY_CONDITON"

#include <istream>
#include <string>
#include <string_view>

#include "base/unknown_keywords.h"

namespace trx
{
// The header of a line: its content from the first "#" to the next blank;
// empty when the content (the line cut at ";") holds no "#".
std::string BlockHeaderOfLine(std::string_view line);

// Checks a line just read from `in` at file level that its reader does not
// take. A line that contains one of `known` or "#STOP" (the readers test by
// containment) is a known header; a line without a header is left alone.
// The stream is left where it was after the line.
void CheckBlockHeader(std::istream& in, const std::string& line, const KnownWords& known);
}  // namespace trx
