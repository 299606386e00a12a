/*
 * Builds one volume per block of a geometry file and keeps them in a global list that owns them. A
 * block is read line by line, and the position it returns tells the block loop where to go on.
 * Surface names are looked up while the block is read, so the older surfaces must be in their
 * registry first. A volume only borrows those surface pointers: removing the volumes leaves the
 * surfaces alive.
 */
#include "geo/gl_volume_region.h"

#include <memory>
#include <sstream>

#include "base/input_context.h"
#include "base/keyword_line_reader.h"
#include "base/unknown_keywords.h"
#include "geo/gli_values.h"

std::vector<CGLVolumeRegion*> cglvolume_registry;

namespace
{
constexpr const char* kVolumeKeywords[] = {"$NAME", "$TYPE", "$SURFACES", "$MAT_GROUP", "$LAYER"};
}  // namespace

// Shared by the main loop and the surface list, since a list may end on one of these two keywords.
// A line with neither is left alone and gives true, so the caller reads on.
bool CGLVolumeRegion::ReadMatGroupOrLayer(std::istream& in, const std::string& line,
                                          std::streampos& block_end)
{
    const bool is_mat_group = Holds(line, "$MAT_GROUP");
    if (!is_mat_group && !Holds(line, "$LAYER"))
        return true;
    std::string value;
    if (!ReadBlockLine(in, value, block_end))
        return false;
    if (is_mat_group)
        mat_group_name = RemoveBlanks(value);
    else
    {
        // A value of 3 sets layer 3 and the type name "LAYER"; 0 keeps the type name as it was.
        // The integer type is not touched, and a later "$TYPE" overwrites the name.
        layer = StrToIntAutoBase(value);
        if (layer > 0)
            type_name = "LAYER";
    }
    return true;
}

std::streampos CGLVolumeRegion::Read(std::istream& in)
{
    std::string line;
    std::string value;
    std::streampos block_end;
    while (true)
    {
        if (!ReadBlockLine(in, line, block_end))
            return block_end;

        if (Holds(line, "$NAME") || Holds(line, "$TYPE"))
        {
            if (!ReadBlockLine(in, value, block_end))
                return block_end;
            if (Holds(line, "$NAME"))
                name = RemoveBlanks(value);
            else
            {
                type_name = RemoveBlanks(value);
                type = StrToIntAutoBase(type_name);
            }
            continue;
        }
        if (Holds(line, "$SURFACES"))
        {
            while (true)
            {
                // Taken before the line is read, so that a "#" line ending the list can be handed
                // back unread.
                const std::streampos list_line = in.tellg();
                const std::string content = ReadContentLine(in);
                if (content.empty())
                    return EndOfInputPosition();
                if (Holds(content, "#"))
                    return list_line;
                if (Holds(content, "$"))
                {
                    if (!ReadMatGroupOrLayer(in, content, block_end))
                        return block_end;
                    break;
                }
                std::istringstream words(content);
                std::string surface_name;
                words >> surface_name;
                if (Surface* sfc = GEOFindSurfaceByName(surface_name))
                    surface_vector.push_back(sfc);
            }
            continue;
        }
        if (Holds(line, "$") && !Holds(line, "$MAT_GROUP") && !Holds(line, "$LAYER"))
            trx::WarnUnknownKeyword(line, "#VOLUME", trx::MakeKnownWords(kVolumeKeywords));
        if (!ReadMatGroupOrLayer(in, line, block_end))
            return block_end;
    }
}

void GEOReadVolumes(const std::string& base_name)
{
    const std::string file_name = base_name + ".gli";
    const std::unique_ptr<std::istream> in = OpenGeometryFile(file_name);
    if (!in)
        return;
    trx::InputFileScope scope(file_name, *in);
    ReadGliBlocks(*in, "#VOLUME",
                  [&](std::istream& block)
                  {
                      auto volume = std::make_unique<CGLVolumeRegion>();
                      const std::streampos pos = volume->Read(block);
                      // The smart pointer owns the volume until the registry holds it, so a
                      // failing push_back leaks nothing.
                      cglvolume_registry.push_back(volume.get());
                      volume.release();
                      return pos;
                  });
}

void GEORemoveVolumes()
{
    for (CGLVolumeRegion* v : cglvolume_registry)
        delete v;
    cglvolume_registry.clear();
}
