#pragma once
// Where the readers are in their input, for the messages about it.
//
// A reader makes an InputFileScope for the file it reads. While the scope
// lives:
//  - every fatal error (the forms of base/fatal_error.h) is followed by a
//    line naming the file, the line last read from it and the word noted
//    there, e.g.  `  file "m.tim", line 7, word "STEPS"`;
//  - the keyword line readers note the start of every line they read from
//    the scope's stream (the line number is counted only when a message
//    needs it);
//  - InputWarning writes "Warning: <text>" with the same location line.
// Scopes nest (a geometry file and a triangle file it names); the innermost
// one is the current file. Outside every scope the location line is empty.
//
//   std::unique_ptr<std::istream> in = trx::OpenInputFile(file_name);
//   if (!in) return false;
//   trx::InputFileScope scope(file_name, *in);

#include <cstddef>
#include <istream>
#include <string>

namespace trx
{
class InputFileScope
{
public:
    InputFileScope(std::string file_name, std::istream& in);
    ~InputFileScope();
    InputFileScope(const InputFileScope&) = delete;
    InputFileScope& operator=(const InputFileScope&) = delete;

private:
    friend struct InputScopes;
    std::string file_name_;
    std::istream& in_;
    std::streamoff line_start_ = -1;  // start of the line last read; -1: none
    std::streamoff previous_start_ = -1;
    std::string word_;  // the word noted on that line
    // Lines counted so far: line `counted_line_` starts at `counted_to_`.
    std::streamoff counted_to_ = 0;
    std::size_t counted_line_ = 1;
    InputFileScope* outer_;
};

// Notes that the next read of `in` starts a line, and clears the noted word
// (nothing happens when no scope reads `in`).
void NoteInputLine(std::istream& in);
// Takes the last note of NoteInputLine back (no line could be read there).
void CancelInputLine(std::istream& in);
// Notes the word the current line holds, for the location line.
void NoteInputWord(const std::string& word);
// From now on the location line names the file only (for checks made after
// a whole block was read).
void ForgetInputLine();

// The line last read from `in` and the word noted on it, kept so that a
// message about it can be given after further lines were read.
struct InputLineMark
{
    std::streamoff start = -1;  // -1: no line, or `in` is read by no scope
    std::string word;
};
InputLineMark MarkInputLine(const std::istream& in);
// Makes the marked line the current line of `in` again.
void ReturnToInputLine(const std::istream& in, const InputLineMark& mark);

// Where a record was read: its file and the line of its first line, kept for
// the checks made when the model is set up.
struct InputPlace
{
    std::string file;      // empty: not read from a file
    std::size_t line = 0;  // 0: unknown
};
// The current file and its current line.
InputPlace CurrentInputPlace();
// `file "<name>", line <n>` (the line only when known); empty for a place
// without a file.
std::string DescribeInputPlace(const InputPlace& place);

// The current file's name; empty outside every scope.
const std::string& CurrentInputFile();
// The 1-based number of the current line of the current file; 0 when none
// is noted or outside every scope.
std::size_t CurrentInputLine();
// `  file "<name>", line <n>, word "<w>"` and a line end (line and word
// only when known); empty outside every scope.
std::string InputLocation();
// "Warning: <text>\n" followed by the location line, on standard output.
void InputWarning(const std::string& text);
}  // namespace trx
