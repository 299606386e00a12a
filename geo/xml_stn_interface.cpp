/*
 * Turns a station XML file into a list of stations and boreholes. The whole file is loaded into
 * one buffer, its nesting is measured before the recursive parser may touch it, and the tree is
 * then walked from the root through its lists to the single entries. The tree points into the
 * buffer, so both live only inside rapidReadFile, and values are taken out as strings and numbers.
 * A failure of the file as a whole ends with a message and no list, while a bad entry or layer is
 * only passed over.
 */
#include "geo/xml_stn_interface.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <rapidxml/rapidxml.hpp>
#include <vector>

#include "base/input_files.h"
#include "base/run_warnings.h"
#include "base/text_tools.h"

namespace
{
using XmlNode = rapidxml::xml_node<char>;

constexpr const char* kRootName = "QuennavaleSTN";
constexpr const char* kNoName = "[NN]";

bool HasName(const XmlNode* node, const char* name)
{
    // The whole name has to match, so "station" does not accept "stations"; the two mark an entry
    // and its group.
    return std::string(node->name(), node->name_size()) == name;
}

// The first child element of any name, or none.
const XmlNode* FirstElement(const XmlNode* parent)
{
    // Text between tags can be a child node too, so the first node need not be an element.
    const XmlNode* node = parent->first_node();
    while (node != nullptr && node->type() != rapidxml::node_element)
        node = node->next_sibling();
    return node;
}
// The next element after `node` among its siblings, of any name, or none.
const XmlNode* NextElement(const XmlNode* node)
{
    node = node->next_sibling();
    while (node != nullptr && node->type() != rapidxml::node_element)
        node = node->next_sibling();
    return node;
}

bool HasAttributes(const XmlNode* node, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (node->first_attribute(name) == nullptr)
            return false;
    return true;
}

// The leading floating-point number of the text, 0 when there is none.
double Number(const char* text)
{
    return std::strtod(text, nullptr);
}
// The attribute must exist, since its pointer is used unchecked; callers test with HasAttributes
// or first_attribute beforehand.
double AttributeNumber(const XmlNode* node, const char* name)
{
    return Number(node->first_attribute(name)->value());
}

// The text of the child element `name`, or `fallback` when there is none.
std::string ChildText(const XmlNode* node, const char* name, const std::string& fallback)
{
    const XmlNode* child = node->first_node(name);
    // An element that is present but empty gives an empty string, not the fallback.
    return child == nullptr ? fallback : std::string(child->value(), child->value_size());
}
double ChildNumber(const XmlNode* node, const char* name)
{
    const XmlNode* child = node->first_node(name);
    return child == nullptr ? 0.0 : Number(child->value());
}

// The line that follows a message about the station file.
void ReportFileName(const std::string& file_name)
{
    std::cout << "  file \"" << file_name << "\"\n";
}

// Elements may nest this deep: the parser descends recursively, and a file
// nesting some ten thousand elements would overflow the stack. Station
// files nest six levels.
constexpr std::size_t kMaxNestingDepth = 1000;

// The deepest nesting of elements in the text as the parser nests them,
// counted up to `limit`. Comments, CDATA sections, processing instructions
// and declarations do not nest; quoted attribute values are skipped.
std::size_t NestingDepth(const char* p, std::size_t limit)
{
    // Without the end mark p moves to the terminating zero, which ends the scan.
    const auto skip_past = [&p](const char* end)
    {
        const char* found = std::strstr(p, end);
        p = found != nullptr ? found + std::strlen(end) : p + std::strlen(p);
    };
    std::size_t depth = 0;
    std::size_t deepest = 0;
    while (*p != '\0')
    {
        if (*p != '<')
            ++p;
        else if (std::strncmp(p, "<!--", 4) == 0)
            skip_past("-->");
        else if (std::strncmp(p, "<![CDATA[", 9) == 0)
            skip_past("]]>");
        else if (p[1] == '?')
            skip_past("?>");
        else if (p[1] == '!')
            skip_past(">");
        else if (p[1] == '/')
        {
            // A stray closing tag must not take the unsigned depth below zero.
            if (depth > 0)
                --depth;
            skip_past(">");
        }
        else
        {
            // An opening tag: it nests unless it closes itself with "/>".
            char quote = 0;
            bool self_closing = false;
            for (++p; *p != '\0'; ++p)
            {
                // Inside quotes a ">" does not end the tag, and only the same kind of quote closes
                // the value.
                if (quote != 0)
                {
                    if (*p == quote)
                        quote = 0;
                }
                else if (*p == '"' || *p == '\'')
                    quote = *p;
                else if (*p == '>')
                {
                    // An attribute value ending in a slash does not count, as its closing quote
                    // stands before the ">".
                    self_closing = p[-1] == '/';
                    ++p;
                    break;
                }
            }
            // The depth grows only for tags that do not close themselves: a holding b holding a
            // self-closed c counts 2. Stopping at the limit spares the rest of the text.
            if (!self_closing && ++depth > deepest)
            {
                deepest = depth;
                if (deepest >= limit)
                    return deepest;
            }
        }
    }
    return deepest;
}

// The whole file with a terminating zero, or none when it cannot be read.
std::optional<std::vector<char>> ReadWholeFile(const std::string& file_name)
{
    std::string text;
    if (!trx::ReadInputFile(file_name, text))
        return std::nullopt;
    // The parser needs zero-terminated text it may write to; the extra byte stays zero after the
    // copy.
    std::vector<char> buffer(text.size() + 1, '\0');
    std::copy(text.begin(), text.end(), buffer.begin());
    return buffer;
}
}  // namespace

std::optional<GEOLIB::StationList> XmlStnInterface::rapidReadFile(const std::string& file_name)
{
    std::optional<std::vector<char>> buffer = ReadWholeFile(file_name);
    if (!buffer)
    {
        std::cout << "XmlStnInterface::rapidReadFile() - Can't open xml-file.\n";
        ReportFileName(file_name);
        return std::nullopt;
    }

    // Counting to 1001 is enough to tell 1000 levels, which pass, from more, which do not. It has
    // to come before the parse, as a stack overflow could not be caught below.
    if (NestingDepth(buffer->data(), kMaxNestingDepth + 1) > kMaxNestingDepth)
    {
        std::cout << "XmlStnInterface::rapidReadFile() - \"" << file_name
                  << "\" nests elements deeper than " << kMaxNestingDepth << " levels.\n";
        return std::nullopt;
    }

    // Parsing writes into the buffer and the nodes keep pointers into it, so the buffer must stay
    // alive and unmoved as long as doc is used.
    rapidxml::xml_document<char> doc;
    try
    {
        // Closing tags must match their opening tags: a typo there would
        // otherwise move elements silently to another parent.
        doc.parse<rapidxml::parse_validate_closing_tags>(buffer->data());
    }
    catch (const rapidxml::parse_error& e)
    {
        std::cout << "XmlStnInterface::rapidReadFile() - \"" << file_name
                  << "\" is not well-formed XML: " << e.what() << " at byte "
                  << e.where<char>() - buffer->data() << ".\n";
        return std::nullopt;
    }

    // With these parse flags declarations and comments make no nodes, so the first node is the
    // root element.
    const XmlNode* root = doc.first_node();
    if (root == nullptr || !HasName(root, kRootName))
    {
        std::cout << "XmlStnInterface::readFile() - Unexpected XML root.\n";
        ReportFileName(file_name);
        return std::nullopt;
    }

    GEOLIB::StationList stations;
    // The elements right below the root are entered whatever their name; only their stations and
    // boreholes children are read.
    for (const XmlNode* list = FirstElement(root); list != nullptr; list = NextElement(list))
        for (const XmlNode* e = FirstElement(list); e != nullptr; e = NextElement(e))
            if (HasName(e, "stations") || HasName(e, "boreholes"))
                rapidReadStations(e, stations, file_name);
    return stations;
}

void XmlStnInterface::rapidReadStations(const XmlNode* list, GEOLIB::StationList& stations,
                                        const std::string& file_name)
{
    for (const XmlNode* e = FirstElement(list); e != nullptr; e = NextElement(e))
    {
        // The id only has to be present; its value is not used.
        if (!HasAttributes(e, {"id", "x", "y"}))
        {
            std::cout << "XmlStnInterface::rapidReadStations() - Attribute missing in <station> "
                         "tag ...\n";
            continue;
        }
        const double x = AttributeNumber(e, "x");
        const double y = AttributeNumber(e, "y");
        const double z = e->first_attribute("z") != nullptr ? AttributeNumber(e, "z") : 0.0;
        const std::string name = ChildText(e, "name", "");
        const double value = ChildNumber(e, "value");

        // The entry's own tag decides its kind, not the group around it; an element of another
        // name adds nothing.
        if (HasName(e, "station"))
        {
            auto station = std::make_unique<GEOLIB::Station>(x, y, z, name);
            station->setStationValue(value);
            const std::string sensor_file = ChildText(e, "sensordata", "");
            if (!sensor_file.empty())
                station->attachSensorData(prependDirectoryOf(sensor_file, file_name));
            stations.push_back(std::move(station));
        }
        else if (HasName(e, "borehole"))
        {
            auto borehole = GEOLIB::StationBorehole::createBorehole(
                name, x, y, z, ChildNumber(e, "bdepth"),
                ChildText(e, "bdate", GEOLIB::StationBorehole::kNoDate));
            borehole->setStationValue(value);
            if (const XmlNode* strat = e->first_node("strat"))
                rapidReadStratigraphy(strat, *borehole);
            stations.push_back(std::move(borehole));
        }
    }
}

void XmlStnInterface::rapidReadStratigraphy(const XmlNode* strat, GEOLIB::StationBorehole& borehole)
{
    // Comparison starts at the borehole's own z: with z 100 and horizons at 100, 95, 95 and 90,
    // layers are added at 95 and 90 and two are skipped.
    double previous_depth = borehole[2];
    for (const XmlNode* h = strat->first_node("horizon"); h != nullptr; h = NextElement(h))
    {
        if (!HasAttributes(h, {"id", "x", "y", "z"}))
        {
            std::cout << "XmlStnInterface::rapidReadStratigraphy() - Attribute missing in "
                         "<horizon> tag ...\n";
            continue;
        }
        const std::string layer_name = ChildText(h, "name", kNoName);
        const double depth = AttributeNumber(h, "z");
        if (std::fabs(depth - previous_depth) > DBL_EPSILON)
        {
            borehole.addSoilLayer(AttributeNumber(h, "x"), AttributeNumber(h, "y"), depth,
                                  layer_name);
            // Moves on only when a layer was added, so each depth is compared with the last one
            // kept.
            previous_depth = depth;
        }
        else
        {
            trx::Warning("Warning: Skipped layer \"", layer_name, "\" in borehole \"",
                         borehole.getName(), "\" because of thickness 0.0.\n");
        }
    }
}
