#include "base/text_file.h"

#include <fstream>
#include <iostream>

#include "base/fatal_error.h"
#include "base/result_file.h"

namespace
{
// The buffer size the limit's message names.
constexpr int kLineBufferSize = 2048;
}  // namespace

bool CTextFileReader::Read(const std::string& file_name)
{
    // Binary: "\r" stays part of its line, so a rewrite keeps it.
    std::ifstream in(file_name, std::ios::binary);
    if (!in.is_open())
    {
        std::cout << "The file " << file_name << " can not be opened!\n";
        return true;
    }
    std::string line;
    // The last piece is read by the final getline that meets the end of the
    // file: empty when the file ends with "\n", the text after the last "\n"
    // otherwise.
    while (true)
    {
        std::getline(in, line);
        if (line.size() >= kTextFileLineLimit)
            trx::FatalError(" Error - increase MAX_ZEILEN in order to read ECLIPSE data file \n",
                            " Or shorten the line in ", file_name, ": ",
                            line.substr(0, kTextFileLineLimit), " to ", kLineBufferSize,
                            " characters \n");
        if (line == "#STOP")
            break;
        lines.push_back(line);
        ++line_count;
        if (in.eof())
            break;
    }
    return false;
}

void CTextFileReader::Clear()
{
    std::vector<std::string>().swap(lines);
    std::vector<std::vector<std::string>>().swap(rows);
    std::vector<std::string>().swap(words);
    std::vector<std::string>().swap(header);
    line_count = 0;
}

void CTextFileWriter::Write(const std::string& file_name,
                            const std::vector<std::string>& lines) const
{
    trx::ResultFile out(file_name, std::ios::binary | std::ios::trunc);
    if (!out)
        return;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (i > 0)
            out << '\n';
        out << lines[i];
    }
}
