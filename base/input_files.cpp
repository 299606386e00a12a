#include "base/input_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <streambuf>
#include <unordered_map>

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

bool ReadInputFile(const std::string& path, std::string& text)
{
    if (const std::string* kept = MemoryText(path))
    {
        text = *kept;
        return true;
    }
    if (Memory().only)
        return false;
    // Only a regular file has an end (a device or a pipe may have none).
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    text.clear();
    // Room for the whole file at once when its size can be told (mesh files run to many MB).
    if (std::fseek(file, 0, SEEK_END) == 0)
    {
        const long size = std::ftell(file);
        if (size > 0)
            text.reserve(static_cast<std::size_t>(size));
        std::rewind(file);
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;)
    {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        text.append(buffer, n);
        if (n < sizeof buffer)
        {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    return ok;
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
