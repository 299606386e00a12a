// Fuzz target of the station XML reader and the sensor-data reader.
//
// Input: the station file, then optionally a zero byte and the text of a
// sensor data file. Both are written into one private temporary directory
// ("stations.stn" and "sensor.txt"), and the station file is read from
// there. Inputs whose sensor data names hold a path separator are skipped,
// so that the reader only ever opens files of that directory.

#include <cstddef>
#include <cstdint>
#include <rapidxml/rapidxml.hpp>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "geo/xml_stn_interface.h"

namespace
{
// True when some "sensordata" element names a file outside the directory
// of the station file. Malformed text gives false: the reader stops at the
// parse error before it opens any sensor file.
bool NamesOutsideFiles(std::string text)
{
    rapidxml::xml_document<char> doc;
    try
    {
        doc.parse<rapidxml::parse_validate_closing_tags>(text.data());
    }
    catch (const rapidxml::parse_error&)
    {
        return false;
    }
    std::vector<const rapidxml::xml_node<char>*> pending = {&doc};
    while (!pending.empty())
    {
        const rapidxml::xml_node<char>* node = pending.back();
        pending.pop_back();
        if (node->type() == rapidxml::node_element &&
            std::string(node->name(), node->name_size()) == "sensordata" &&
            std::string(node->value(), node->value_size()).find_first_of("/\\") !=
                std::string::npos)
            return true;
        for (auto* child = node->first_node(); child != nullptr; child = child->next_sibling())
            pending.push_back(child);
    }
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::QuietStreams();  // the readers' messages are not of interest here
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const trx::fuzz::FuzzDir dir("station");
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string xml = input.substr(0, split);
    if (NamesOutsideFiles(xml))
        return 0;
    dir.Write("sensor.txt", split == std::string::npos ? std::string() : input.substr(split + 1));
    const std::string file = dir.Write("stations.stn", xml);
    XmlStnInterface::rapidReadFile(file);
    return 0;
}
