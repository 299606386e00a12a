#pragma once
// CGLVolumeRegion: a volume of the older geometry classes, read from the
// "#VOLUME" blocks of <base>.gli into `cglvolume_registry`: a name, a type,
// the older surfaces that bound it, a material group name and a layer.
//
// Block keywords (value on the next line): "$NAME", "$TYPE" (kept as text
// and as its integer), "$SURFACES" (one surface name per content line, until
// a line holding "$" or "#"; unknown names are skipped; of the line that ends
// the list only "$MAT_GROUP" and "$LAYER" are taken), "$MAT_GROUP" and
// "$LAYER" (a layer above 0 makes the type name "LAYER").

#include <ios>
#include <istream>
#include <string>
#include <vector>

#include "geo/gl_surface.h"

class CGLVolumeRegion
{
public:
    // Reads the block after a "#VOLUME" line. Returns the position before
    // the line that ended it; -1 at the end of the input.
    std::streampos Read(std::istream& in);

    std::string name = "VOLUME";
    int type = 0;
    std::string type_name;
    std::vector<Surface*> surface_vector;
    std::string mat_group_name;
    int layer = 0;

private:
    // Handles a "$MAT_GROUP" or "$LAYER" line; false when the block ends at
    // its value line (`block_end` then holds the position to go on from).
    bool ReadMatGroupOrLayer(std::istream& in, const std::string& line, std::streampos& block_end);
};

extern std::vector<CGLVolumeRegion*> cglvolume_registry;

// Reads every "#VOLUME" block of <base>.gli up to "#STOP" (nothing, silently,
// when the file cannot be opened).
void GEOReadVolumes(const std::string& base_name);
void GEORemoveVolumes();
