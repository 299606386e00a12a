#pragma once
// MeshLib::MeshTextReader: reads a mesh file held in memory, as lines, words
// and numbers, for the mesh readers.
//
// Mesh files can hold millions of records, so the reader works on the whole
// text at once and converts numbers without allocating. White space is the
// blank, tab, CR, LF, VT and FF; the "InLine" reads stop at the end of the
// current line. A word is a run of characters that are not white space; a
// number is a whole word ("+" allowed in front; an integer must fit 32 bits;
// a decimal number must be finite). A read that fails leaves the position
// where it was, so that the message can show what was found there.
//
// Errors in a file end the program: Fail prints "Error: mesh file <name>,
// line <n>: <what>" and exits with code 1.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/input_files.h"

namespace MeshLib
{
class MeshTextReader
{
public:
    // Reads `text` (a file's text, kept by the reader); `name` names the
    // file in messages.
    MeshTextReader(std::string name, trx::InputText text);
    // Reads a copy of `text`.
    MeshTextReader(std::string name, std::string_view text);

    const std::string& Name() const { return name_; }
    bool AtEnd() const { return pos_ >= text_.size(); }
    std::size_t Position() const { return pos_; }
    void Seek(std::size_t position) { pos_ = position < text_.size() ? position : text_.size(); }

    // The rest of the current line without its line end; the reader moves to
    // the start of the next line. False at the end of the text.
    bool ReadLine(std::string_view& line);
    void SkipRestOfLine()
    {
        // Most records end where their last word does.
        if (pos_ < text_.size() && text_[pos_] == '\n')
            ++pos_;
        else
            SkipToNextLine();
    }
    void SkipWhitespace();

    bool ReadWord(std::string_view& word);
    bool ReadInt(int& value);
    bool ReadDouble(double& value);
    bool ReadWordInLine(std::string_view& word);
    bool ReadIntInLine(int& value) { return ReadIntsInLine(&value, 1) == 1; }
    // Reads up to `count` integers of the current line into `values`, as
    // that many ReadIntInLine would; returns how many it read, the reader
    // standing after the last of them. The common word of the mesh records
    // (blanks or tabs, then up to nine digits ended by a blank, tab, CR or
    // LF) is read here; anything else by the whole reader. A word that is no
    // integer is not read.
    std::size_t ReadIntsInLine(int* values, std::size_t count)
    {
        const char* t = text_.data();
        const std::size_t n = text_.size();
        std::size_t p = pos_;
        std::size_t k = 0;
        for (; k < count; ++k)
        {
            const std::size_t before = p;
            while (p < n && (t[p] == ' ' || t[p] == '\t'))
                ++p;
            int v = 0;
            const std::size_t q = ScanDigits(t, n, p, v);
            if (q > p && q < n && (t[q] == ' ' || t[q] == '\n' || t[q] == '\t' || t[q] == '\r'))
            {
                values[k] = v;
                p = q;
                continue;
            }
            pos_ = p;
            if (!ReadIntImpl(values[k], true))
            {
                pos_ = before;
                return k;
            }
            p = pos_;
        }
        pos_ = p;
        return k;
    }
    bool ReadDoubleInLine(double& value);

    // What the next read would see, for messages: the next word in quotes,
    // "the end of the line" (in-line reads) or "the end of the file".
    std::string DescribeNext(bool in_line = false) const;
    // The 1-based number of the line the reader is on.
    std::size_t LineNumber() const { return LineNumberAt(pos_); }
    // The 1-based number of the line that holds the character at `position`.
    std::size_t LineNumberAt(std::size_t position) const;
    // The most records of at least `min_words` words each that the rest of
    // the text can hold; a count read from the file must not exceed it.
    std::size_t MaxRecords(std::size_t min_words) const;

    // Reads the number of records of a list (`what`, e.g. "nodes after
    // $NODES", names it in messages); ends the program when it is missing,
    // negative, or larger than the rest of the text can hold with records of
    // at least `min_words` words.
    int ReadRecordCount(const std::string& what, std::size_t min_words);

    // "Error: mesh file <name>, line <n>: <what>", exit code 1.
    [[noreturn]] void Fail(const std::string& what) const { FailAtLine(LineNumber(), what); }
    [[noreturn]] void FailAtLine(std::size_t line, const std::string& what) const;
    // "Error: mesh file <name>: <what>", exit code 1.
    [[noreturn]] void FailFile(const std::string& what) const;

private:
    // Decimal digits an int always holds.
    static constexpr std::size_t kSafeIntDigits = 9;
    // Converts the digits from t[p] on, at most kSafeIntDigits of them, into v; returns the
    // position after them (p when there are none).
    static std::size_t ScanDigits(const char* t, std::size_t n, std::size_t p, int& v)
    {
        std::size_t q = p;
        v = 0;
        while (q < n && q - p < kSafeIntDigits && static_cast<unsigned>(t[q] - '0') < 10)
            v = 10 * v + (t[q++] - '0');
        return q;
    }

    void SkipToNextLine();
    // The position of the next character that is not white space (stopping at
    // a line end when `in_line`).
    std::size_t SkipBlanks(bool in_line) const;
    // Skips white space (stopping at a line end when `in_line`) and returns
    // the word that follows without moving past it.
    std::string_view PeekWord(bool in_line, std::size_t& word_start) const;
    bool ReadWordImpl(std::string_view& word, bool in_line);
    bool ReadIntImpl(int& value, bool in_line);
    bool ReadDoubleImpl(double& value, bool in_line);

    std::string name_;
    trx::InputText owned_;
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The text without blanks and tabs at both ends.
std::string_view TrimBlanks(std::string_view text);
// True when `keyword` occurs anywhere in the line.
inline bool LineHas(std::string_view line, std::string_view keyword)
{
    return line.find(keyword) != std::string_view::npos;
}

}  // namespace MeshLib
