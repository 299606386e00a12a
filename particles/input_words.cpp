// The words of the particle tracker's number files (particles/input_words.h).

#include "particles/input_words.h"

#include "base/input_context.h"

namespace particles
{
bool NextInputWord(std::istream& in, std::string& word)
{
    in >> std::ws;
    if (in.peek() == std::char_traits<char>::eof())
        return false;
    trx::NoteInputLine(in);
    in >> word;
    trx::NoteInputWord(word);
    return true;
}
}  // namespace particles
