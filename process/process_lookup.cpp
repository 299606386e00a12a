#include "process/process_lookup.h"

namespace
{
CQVProcess* (*find_stand_in)(const std::string&) = nullptr;
void (*backup_stand_in)(CQVProcess*) = nullptr;
}  // namespace

CQVProcess* PCSFindByTypeName(const std::string& type_name)
{
    return find_stand_in != nullptr ? find_stand_in(type_name) : nullptr;
}

void PCSSetTimeControlBackup(CQVProcess* process)
{
    if (backup_stand_in != nullptr && process != nullptr)
        backup_stand_in(process);
}

void SetProcessLookupStandIn(CQVProcess* (*find_by_type_name)(const std::string&),
                             void (*set_time_control_backup)(CQVProcess*))
{
    find_stand_in = find_by_type_name;
    backup_stand_in = set_time_control_backup;
}
