#include "chemistry/phreeqc_template.h"

#include <sstream>

#include "base/fatal_error.h"
#include "base/keyword_line_reader.h"

namespace phreeqc_template
{
void TemplateMissing(const std::string& file)
{
    trx::FatalError("! Error in ExecuteReactionsPHREEQCNew: no Input File (*.pqc) found !\n",
                    "  file \"", file, "\" cannot be read\n");
}

bool ReadLine(std::istream& in, std::string& line)
{
    return ReadKeywordLine(in, line);
}

void ReadBlockLine(std::istream& in, std::string& line, const char* block)
{
    if (!ReadLine(in, line))
        trx::FatalError("Error: the ", block, " block of the PHREEQC template has no \"", kBlockEnd,
                        "\" line\n");
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream words(line);
    std::vector<std::string> result;
    for (std::string word; words >> word;)
        result.push_back(std::move(word));
    return result;
}

std::string FirstWord(const std::string& line)
{
    std::istringstream words(line);
    std::string word;
    words >> word;
    return word;
}
}  // namespace phreeqc_template
