#pragma once
// ResultWriter: the buffered text form of the result files. Doubles are
// written in scientific notation with 12 digits after the decimal point (as
// printf "%.12e"), integers plainly, texts as given. The text collects in one
// buffer that goes to the stream in large pieces, so writing a value costs no
// allocation and no stream formatting. The destructor (or Flush) hands the
// rest to the stream.
//
// Also here: the opening rules every result writer shares (delete the old
// file before the output's first write, then append). Model words in result
// file names go through FileNameWord (base/text_tools.h).

#include <charconv>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/text_tools.h"

class ResultWriter
{
public:
    explicit ResultWriter(std::ostream& os) : os_(os) { buffer_.reserve(kFlushSize + 256); }
    ~ResultWriter() { Flush(); }
    ResultWriter(const ResultWriter&) = delete;
    ResultWriter& operator=(const ResultWriter&) = delete;

    ResultWriter& operator<<(double value)
    {
        char text[40];
        const auto end = std::to_chars(text, text + sizeof text, value,
                                       std::chars_format::scientific, 12).ptr;
        return Append(std::string_view(text, static_cast<std::size_t>(end - text)));
    }
    template <typename Int, typename = std::enable_if_t<std::is_integral_v<Int> &&
                                                        !std::is_same_v<Int, char> &&
                                                        !std::is_same_v<Int, bool>>>
    ResultWriter& operator<<(Int value)
    {
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        return Append(std::string_view(text, static_cast<std::size_t>(end - text)));
    }
    ResultWriter& operator<<(char c)
    {
        buffer_.push_back(c);
        return MaybeFlush();
    }
    ResultWriter& operator<<(std::string_view text) { return Append(text); }
    ResultWriter& operator<<(const char* text) { return Append(std::string_view(text)); }
    ResultWriter& operator<<(const std::string& text) { return Append(std::string_view(text)); }

    // Hands the buffered text to the stream and flushes it.
    void Flush()
    {
        if (!buffer_.empty())
            os_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
        os_.flush();
    }

private:
    static constexpr std::size_t kFlushSize = 1 << 16;

    ResultWriter& Append(std::string_view text)
    {
        buffer_.append(text.data(), text.size());
        return MaybeFlush();
    }
    ResultWriter& MaybeFlush()
    {
        if (buffer_.size() >= kFlushSize)
        {
            os_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
            buffer_.clear();
        }
        return *this;
    }

    std::ostream& os_;
    std::string buffer_;
};

// The file `name` in the directory of the file base name (the model's
// directory): for result files whose name holds no base name.
std::string BesideFileBase(const std::string& file_base_name, const std::string& name);

// Deletes the file when `write_started` is false (the output's first write
// of the run); a missing file is no error.
void RemoveBeforeFirstWrite(const std::string& file_name, bool write_started);
// True when the file does not exist or is empty: a Tecplot writer then
// starts it with its TITLE and VARIABLES lines, which a Tecplot file holds
// once, before its first zone.
bool IsNewResultFile(const std::string& file_name);
// Deletes the file if it exists.
void RemoveResultFile(const std::string& file_name);
