#include "base/input_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <streambuf>
#include <unordered_map>
#include <utility>

#include "base/large_block.h"

namespace trx
{
namespace
{
struct MemoryFiles
{
    std::unordered_map<std::string, std::string> texts;
    bool only = false;
};

MemoryFiles& Memory()
{
    static MemoryFiles files;
    return files;
}

// A read-only, seekable stream buffer over a text it does not own.
class TextBuffer : public std::streambuf
{
public:
    explicit TextBuffer(const std::string& text)
    {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override
    {
        if (off == 0 && dir == std::ios_base::cur)  // tellg, asked for every line
            return pos_type(gptr() - eback());
        if (!(which & std::ios_base::in))
            return pos_type(off_type(-1));
        const off_type base = dir == std::ios_base::beg   ? 0
                              : dir == std::ios_base::cur ? gptr() - eback()
                                                          : egptr() - eback();
        return Move(base + off);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override
    {
        if (!(which & std::ios_base::in))
            return pos_type(off_type(-1));
        return Move(off_type(pos));
    }

private:
    pos_type Move(off_type target)
    {
        if (target < 0 || target > egptr() - eback())
            return pos_type(off_type(-1));
        setg(eback(), eback() + target, egptr());
        return pos_type(target);
    }
};

// A stream that owns its TextBuffer.
class TextStream : public std::istream
{
public:
    explicit TextStream(const std::string& text) : std::istream(nullptr), buffer_(text)
    {
        rdbuf(&buffer_);
    }

private:
    TextBuffer buffer_;
};

const std::string* MemoryText(const std::string& path)
{
    const auto it = Memory().texts.find(path);
    return it == Memory().texts.end() ? nullptr : &it->second;
}
}  // namespace

std::unique_ptr<std::istream> OpenInputFile(const std::string& path)
{
    if (const std::string* text = MemoryText(path))
        return std::make_unique<TextStream>(*text);
    if (Memory().only)
        return nullptr;
    auto file = std::make_unique<std::ifstream>(path);
    if (!*file)
        return nullptr;
    return file;
}

namespace
{
// A string as the block ReadWhole reads into.
class StringRoom
{
public:
    explicit StringRoom(std::string& text) : text_(text) {}
    char* Room(std::size_t capacity)
    {
        text_.resize(capacity);
        return text_.data();
    }
    void SetSize(std::size_t size) { text_.resize(size); }

private:
    std::string& text_;
};

// The whole file at `path` into `text` (a StringRoom or an InputText):
// memory files first; otherwise a regular file on disk, read in one block of
// its size and on to its end.
template <class Text>
bool ReadWhole(const std::string& path, Text& text, const std::string* kept)
{
    if (kept != nullptr)
    {
        text.SetSize(0);
        char* block = text.Room(kept->size());
        if (!kept->empty())
            std::memcpy(block, kept->data(), kept->size());
        text.SetSize(kept->size());
        return true;
    }
    if (Memory().only)
        return false;
    // Only a regular file has an end (a device or a pipe may have none, and
    // opening a pipe would wait for a writer).
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat status = {};
    const bool sized = ::fstat(file, &status) == 0 && status.st_size > 0;
    // One byte more than the size, so that the read that reaches the end is
    // the next one, and a file that has grown meanwhile is seen at once.
    std::size_t capacity = (sized ? static_cast<std::size_t>(status.st_size) : 0) + 1;
    text.SetSize(0);
    char* block = text.Room(capacity);
    std::size_t size = 0;
    bool ok = true;
    for (;;)
    {
        if (size == capacity)
        {
            capacity *= 2;
            text.SetSize(size);
            block = text.Room(capacity);
        }
        const ssize_t n = ::read(file, block + size, capacity - size);
        if (n > 0)
            size += static_cast<std::size_t>(n);
        else if (n == 0)
            break;
        else if (errno != EINTR)
        {
            ok = false;
            break;
        }
    }
    ::close(file);
    text.SetSize(size);
    return ok;
}
}  // namespace

bool ReadInputFile(const std::string& path, std::string& text)
{
    StringRoom room(text);
    return ReadWhole(path, room, MemoryText(path));
}

bool ReadInputFile(const std::string& path, InputText& text)
{
    return ReadWhole(path, text, MemoryText(path));
}

InputText::InputText(std::string_view text)
{
    if (text.empty())
        return;
    std::memcpy(Room(text.size()), text.data(), text.size());
    size_ = text.size();
}

InputText::~InputText()
{
    FreeLargeBlock(block_, capacity_);
}

char* InputText::Room(std::size_t capacity)
{
    if (capacity <= capacity_)
        return block_;
    char* block = static_cast<char*>(AllocateLargeBlock(capacity));
    if (size_ > 0)
        std::memcpy(block, block_, size_);
    FreeLargeBlock(block_, capacity_);
    block_ = block;
    capacity_ = capacity;
    return block_;
}

void InputText::Swap(InputText& other) noexcept
{
    std::swap(block_, other.block_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
}

void PutMemoryFile(const std::string& path, std::string text)
{
    Memory().texts[path] = std::move(text);
}

void ClearMemoryFiles()
{
    Memory().texts.clear();
}

void SetMemoryFilesOnly(bool only)
{
    Memory().only = only;
}
}  // namespace trx
