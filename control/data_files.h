#pragma once
// Data-file records: a path with its type key ("mmp", "msh", ...). The system
// has no reader that fills this list, so every lookup finds nothing and the
// callers keep their default file names.

#include <string>
#include <vector>

struct CDataFile
{
    std::string path;
    std::string type;
};

extern std::vector<CDataFile*> datafile_registry;

// The first record of that type key, or null.
CDataFile* FindDataFileByType(const std::string& type);
