/*
 * Keeps the place the readers have reached, so that messages can name file, line and word. Scopes
 * form a stack linked through outer_, with innermost on top, and must therefore end in the reverse
 * order of their creation. Noting a line stores just its offset; the line number is counted when
 * it is asked for, going on from the last counted place. Line notes and marks go to the scope that
 * reads the given stream, while words, forgetting and the location text use the innermost scope.
 */
#include "base/input_context.h"

#include <algorithm>

#include "base/run_warnings.h"

namespace trx
{
namespace
{
InputFileScope* innermost = nullptr;

// The 1-based number of the line that starts at `to`, counted on from line
// `line` at `from`; the stream's position and state are kept. 0 when the
// stream cannot seek.
std::size_t CountLines(std::istream& in, std::streamoff from, std::size_t line, std::streamoff to)
{
    const std::ios::iostate state = in.rdstate();
    // tellg fails on a stream whose last read hit the end, so the state is cleared here and put
    // back at the end.
    in.clear();
    const std::streampos position = in.tellg();
    if (position == std::streampos(-1))
    {
        in.setstate(state);
        return 0;
    }
    in.seekg(from);
    char buffer[4096];
    for (std::streamoff left = to - from; left > 0;)
    {
        in.read(buffer, static_cast<std::streamsize>(
                            std::min<std::streamoff>(left, std::streamoff(sizeof buffer))));
        const std::streamsize got = in.gcount();
        if (got <= 0)
            break;
        line += static_cast<std::size_t>(std::count(buffer, buffer + got, '\n'));
        left -= got;
    }
    in.clear();
    in.seekg(position);
    in.setstate(state);
    return line;
}
}  // namespace

// Access to the scopes for the functions below.
struct InputScopes
{
    static InputFileScope* Of(const std::istream& in)
    {
        // The search runs from the inside out, so the inner one answers if two scopes read the
        // same stream.
        for (InputFileScope* s = innermost; s != nullptr; s = s->outer_)
            if (&s->in_ == &in)
                return s;
        return nullptr;
    }

    static std::size_t LineOf(InputFileScope& s)
    {
        if (s.line_start_ < 0)
            return 0;
        if (s.line_start_ < s.counted_to_)
        {
            s.counted_to_ = 0;
            s.counted_line_ = 1;
        }
        const std::size_t line = CountLines(s.in_, s.counted_to_, s.counted_line_, s.line_start_);
        // 0 means that the stream could not tell its position; the last counted place is then
        // kept.
        if (line != 0)
        {
            s.counted_to_ = s.line_start_;
            s.counted_line_ = line;
        }
        return line;
    }

    static void NoteLine(std::istream& in)
    {
        InputFileScope* s = Of(in);
        // A stream that is no longer good starts no new line, so the line noted before stays
        // current.
        if (s == nullptr || !in.good())
            return;
        // One earlier start is kept, so only the latest note can be taken back.
        s->previous_start_ = s->line_start_;
        // Asking the buffer instead of calling tellg leaves the stream's state alone; a buffer
        // without positions gives -1, which means no line.
        s->line_start_ = std::streamoff(in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in));
        s->word_.clear();
    }

    static void CancelLine(const std::istream& in)
    {
        if (InputFileScope* s = Of(in))
            s->line_start_ = s->previous_start_;
    }

    static void NoteWord(const std::string& word)
    {
        if (innermost != nullptr)
            innermost->word_ = word;
    }

    static void Forget()
    {
        if (innermost != nullptr)
        {
            // The counted place is kept, so a later line of the same file is still counted on from
            // there.
            innermost->line_start_ = -1;
            innermost->word_.clear();
        }
    }

    static InputLineMark Mark(const std::istream& in)
    {
        const InputFileScope* s = Of(in);
        if (s == nullptr)
            return {};
        // The word is copied because the next noted line clears it in the scope.
        return {s->line_start_, s->word_};
    }

    static void Return(const std::istream& in, const InputLineMark& mark)
    {
        if (InputFileScope* s = Of(in))
        {
            // Only the notes go back; moving the stream itself is up to the caller.
            s->line_start_ = mark.start;
            s->word_ = mark.word;
        }
    }

    static const std::string& FileName()
    {
        // A static empty string gives the returned reference something to refer to when there is
        // no scope.
        static const std::string none;
        return innermost != nullptr ? innermost->file_name_ : none;
    }

    static std::size_t Line() { return innermost != nullptr ? LineOf(*innermost) : 0; }

    static const std::string& Word()
    {
        static const std::string none;
        return innermost != nullptr ? innermost->word_ : none;
    }
};

// outer_ takes the old innermost scope before the body replaces it.
InputFileScope::InputFileScope(std::string file_name, std::istream& in)
    : file_name_(std::move(file_name)), in_(in), outer_(innermost)
{
    innermost = this;
}

InputFileScope::~InputFileScope()
{
    innermost = outer_;
}

void NoteInputLine(std::istream& in)
{
    InputScopes::NoteLine(in);
}

void CancelInputLine(std::istream& in)
{
    InputScopes::CancelLine(in);
}

void NoteInputWord(const std::string& word)
{
    InputScopes::NoteWord(word);
}

void ForgetInputLine()
{
    InputScopes::Forget();
}

InputLineMark MarkInputLine(const std::istream& in)
{
    return InputScopes::Mark(in);
}

void ReturnToInputLine(const std::istream& in, const InputLineMark& mark)
{
    InputScopes::Return(in, mark);
}

const std::string& CurrentInputFile()
{
    return InputScopes::FileName();
}

std::size_t CurrentInputLine()
{
    return InputScopes::Line();
}

InputPlace CurrentInputPlace()
{
    return {CurrentInputFile(), CurrentInputLine()};
}

std::string DescribeInputPlace(const InputPlace& place)
{
    if (place.file.empty())
        return std::string();
    std::string text = "file \"" + place.file + "\"";
    if (place.line != 0)
        text += ", line " + std::to_string(place.line);
    return text;
}

std::string InputLocation()
{
    if (innermost == nullptr)
        return std::string();
    // Building the place counts the line number, so this may read through part of the stream and
    // put it back.
    std::string text = "  " + DescribeInputPlace(CurrentInputPlace());
    if (const std::string& word = InputScopes::Word(); !word.empty())
        text += ", word \"" + word + "\"";
    return text + "\n";
}

void InputWarning(const std::string& text)
{
    // The location brings its own line end and is empty outside every scope, so nothing is added
    // after it.
    trx::Warning("Warning: ", text, "\n", InputLocation());
}
}  // namespace trx
