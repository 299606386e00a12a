#pragma once
// The words of the particle tracker's number files ("<base>.pct" after its
// first two lines, "<base>.vel"): runs of non-white-space characters in any
// layout of lines, each noted for the messages of the file's InputFileScope
// (base/input_context.h).

#include <istream>
#include <string>

namespace particles
{
// The next word of `in` into `word`; false at the end of the input.
bool NextInputWord(std::istream& in, std::string& word);
}  // namespace particles
