/*
 * Cuts paths and tokens by plain character searches, without touching the file system; the
 * functions share no state, and only prependDirectoryOf builds on another of them,
 * extractDirectory.
 */
#include "base/text_tools.h"

#include <algorithm>
#include <sstream>

namespace
{
constexpr const char* kPathSeparators = "/\\";
}

std::string extractDirectory(const std::string& path)
{
    std::size_t pos = path.rfind('/');
    if (pos == std::string::npos)
        pos = path.rfind('\\');
    if (pos == std::string::npos || pos == 0)
        return std::string();
    return path.substr(0, pos + 1);
}

std::string prependDirectoryOf(const std::string& file_name, const std::string& reference_path)
{
    if (file_name.find_first_of(kPathSeparators) != std::string::npos)
        return file_name;
    return extractDirectory(reference_path) + file_name;
}

std::string fileNameFromPath(const std::string& path, bool keep_extension)
{
    const std::size_t sep = path.find_last_of(kPathSeparators);
    std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    if (!keep_extension)
    {
        // The directory is already cut off, so a dot in it does not count: "run.1/mesh" gives
        // "mesh", and "a.tar.gz" gives "a.tar".
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.erase(dot);
    }
    return name;
}

std::vector<std::string> splitString(const std::string& text, char delimiter)
{
    std::vector<std::string> pieces;
    std::istringstream in(text);
    for (std::string piece; std::getline(in, piece, delimiter);)
        pieces.push_back(piece);
    return pieces;
}

void trimCharacter(std::string& text, char c)
{
    const std::size_t first = text.find_first_not_of(c);
    if (first == std::string::npos)
    {
        text.clear();
        return;
    }
    // Cutting the tail first leaves `first` valid: "xxabxx" trimmed of 'x' is cut from position 4,
    // then loses two characters in front.
    text.erase(text.find_last_not_of(c) + 1);
    text.erase(0, first);
}

std::string SplitAtFirstDelimiter(const std::string& text, const std::string& delimiters,
                                  std::string& rest)
{
    const std::size_t pos = text.find_first_of(delimiters);
    if (pos == std::string::npos)
    {
        rest = text;
        return text;
    }
    // The clamp keeps substr from throwing: "ab;" with two delimiters has pos 2, and 4 is cut to
    // 3, so rest is empty. rest must not be the same string as text, which is read again below.
    rest = text.substr(std::min(text.size(), pos + delimiters.size()));
    return text.substr(0, pos);
}

std::string FileNameWord(const std::string& word)
{
    std::string safe;
    safe.reserve(word.size());
    for (std::size_t i = 0; i < word.size(); ++i)
    {
        if (word[i] == '/' || word[i] == '\\')
            safe += '_';
        else if (word.compare(i, 2, "..") == 0)
        {
            safe += '_';
            // Passes over the second dot, so "../a" becomes "__a"; a single dot stays.
            ++i;
        }
        else
            safe += word[i];
    }
    return safe;
}
