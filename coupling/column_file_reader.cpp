/*
 * Splits a text file into a header and rows of words, kept as text. Read passes each line to
 * SplitLine, which leaves its result in the shared member words, and then copies it to header or
 * rows. Read appends to what the object holds, so Clear must come before a second file.
 */
#include "coupling/column_file_reader.h"

#include <fstream>
#include <iostream>

bool CColumnFileReader::Read(const std::string& file_name, const std::string& separators)
{
    std::ifstream in(file_name);
    if (!in.is_open())
    {
        std::cout << "The file " << file_name << " can not be opened!\n";
        return true;
    }
    bool failed = false;
    std::string line;
    while (std::getline(in, line))
    {
        SplitLine(line, separators);
        // Blank lines before the header leave it empty, so they are skipped.
        if (header.empty())
        {
            header = words;
            continue;
        }
        if (words.empty())
            break;
        if (words.size() != header.size())
        {
            std::cout << "The number of columns in the textfile is not constant!\n";
            failed = true;
            continue;
        }
        rows.push_back(words);
        ++row_count;
    }
    return failed;
}

void CColumnFileReader::SplitLine(const std::string& line, const std::string& separators)
{
    words.clear();
    std::size_t start = line.find_first_not_of(separators);
    while (start != std::string::npos)
    {
        const std::size_t end = line.find_first_of(separators, start);
        // At the last word end is npos, and substr stops at the line's end.
        words.push_back(line.substr(start, end - start));
        start = end == std::string::npos ? end : line.find_first_not_of(separators, end);
    }
}

void CColumnFileReader::Clear()
{
    std::vector<std::string>().swap(lines);
    std::vector<std::vector<std::string>>().swap(rows);
    std::vector<std::string>().swap(words);
    std::vector<std::string>().swap(header);
    row_count = 0;
}
