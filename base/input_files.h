#pragma once
// Opening the model's input files for reading.
//
// The readers open their files through OpenInputFile and ReadInputFile, so
// that a file may also be held in memory: PutMemoryFile keeps a text under a
// path, and opening exactly that path then reads the text without touching
// the disk (the fuzz targets hand their inputs to the readers this way).
// After SetMemoryFilesOnly(true) a path that is not held in memory cannot be
// opened at all. Paths are opened as given.
//
// A whole file is read in one block of its size (its size when it is opened;
// a file that grows meanwhile is still read to its end). Large texts (mesh
// files run to many MB) are read into an InputText, whose block of 2 MiB or
// more is offered to the system as huge pages, so that taking it in costs
// one page fault per 2 MiB instead of one per 4 KiB.

#include <cstddef>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace trx
{
// The file as a seekable stream, or null when it cannot be opened.
std::unique_ptr<std::istream> OpenInputFile(const std::string& path);
// The whole file into `text`; false when it cannot be opened or read, or when
// a path on disk names no regular file.
bool ReadInputFile(const std::string& path, std::string& text);

// The text of a whole file in a block of its own; move only.
class InputText
{
public:
    InputText() = default;
    // A copy of `text`.
    explicit InputText(std::string_view text);
    InputText(InputText&& other) noexcept { Swap(other); }
    InputText& operator=(InputText&& other) noexcept
    {
        InputText(std::move(other)).Swap(*this);
        return *this;
    }
    InputText(const InputText&) = delete;
    InputText& operator=(const InputText&) = delete;
    ~InputText();

    std::string_view View() const { return {block_, size_}; }
    std::size_t Size() const { return size_; }

    // For ReadInputFile: a block of at least `capacity` characters that
    // holds the first Size() characters of the text; SetSize tells how many
    // of the block's characters are text.
    char* Room(std::size_t capacity);
    void SetSize(std::size_t size) { size_ = size; }

private:
    void Swap(InputText& other) noexcept;

    char* block_ = nullptr;
    std::size_t size_ = 0;
    // Bytes of the block (0 without a block).
    std::size_t capacity_ = 0;
};

// The whole file into `text`, as the string version does (memory files
// included).
bool ReadInputFile(const std::string& path, InputText& text);

// Keeps `text` under `path`, replacing a text kept there before. A stream
// opened on it reads the text as it was at the open; the text must not be
// replaced or cleared while such a stream is in use.
void PutMemoryFile(const std::string& path, std::string text);
// Drops every text kept in memory.
void ClearMemoryFiles();
// With true, only paths held in memory can be opened.
void SetMemoryFilesOnly(bool only);
}  // namespace trx
