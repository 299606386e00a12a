/*
 * Reduces text files to lines and words for the chemistry readers. SplitIntoWords decides what
 * counts as a word; ReadDataFileLines builds its normalised lines from it, and DropBlankLines uses
 * it only as a test, passing the original text on. FilesHaveSameLines bypasses it and compares raw
 * lines, so a different number of blanks already makes two files differ.
 */
#include "chemistry/data_file_text.h"

#include <istream>
#include <memory>

#include "base/input_files.h"
#include "base/run_warnings.h"

namespace
{
bool SeparatesWords(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
}  // namespace

std::vector<std::string> SplitIntoWords(std::string line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n)
    {
        while (i < n && SeparatesWords(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < n && !SeparatesWords(line[i]))
            ++i;
        // Trailing separators bring the loop here with start at the end of the line; without this
        // test they would add an empty word, and callers take front() of a word unchecked.
        if (i > start)
            words.emplace_back(line, start, i - start);
    }
    return words;
}

int ReadDataFileLines(const std::string& file_name, std::vector<std::string>& lines)
{
    const std::unique_ptr<std::istream> in = trx::OpenInputFile(file_name);
    if (!in)
    {
        trx::Warning("\n Warning ! Could not open data file.\n");
        return 1;
    }
    std::string line;
    while (std::getline(*in, line))
    {
        const std::vector<std::string> words = SplitIntoWords(line);
        // The empty test has to come first, since front() of an empty vector is undefined.
        if (words.empty() || words.front().front() == '*')
            continue;
        std::string normalised;
        for (const std::string& word : words)
        {
            normalised += word;
            normalised += ' ';
        }
        lines.push_back(std::move(normalised));
    }
    lines.emplace_back("END");
    return 1;
}

bool FilesHaveSameLines(std::string first_file, std::string second_file)
{
    const std::unique_ptr<std::istream> first = trx::OpenInputFile(first_file);
    const std::unique_ptr<std::istream> second = trx::OpenInputFile(second_file);
    if (!first || !second)
        return false;
    std::string a;
    std::string b;
    while (true)
    {
        // Both files are read before either result is tested, so that a file ending one line early
        // shows up as a difference.
        const bool got_a = static_cast<bool>(std::getline(*first, a));
        const bool got_b = static_cast<bool>(std::getline(*second, b));
        if (got_a != got_b)
            return false;
        if (!got_a)
            return true;
        if (a != b)
            return false;
    }
}

std::vector<std::string> DropBlankLines(std::vector<std::string> lines)
{
    std::vector<std::string> kept;
    kept.reserve(lines.size());
    for (std::string& line : lines)
        if (!SplitIntoWords(line).empty())
            kept.push_back(std::move(line));
    return kept;
}
