/*
 * Keeps the data-file records and searches them linearly by type key.
 */
#include "control/data_files.h"

std::vector<CDataFile*> datafile_registry;

CDataFile* FindDataFileByType(const std::string& type)
{
    for (CDataFile* f : datafile_registry)
        if (f->type == type)
            return f;
    return nullptr;
}
