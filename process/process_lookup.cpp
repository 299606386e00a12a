#include "process/process_lookup.h"

namespace
{
CQVProcess* (*find_stand_in)(const std::string&) = nullptr;
void (*backup_stand_in)(CQVProcess*) = nullptr;
ProcessRecordStandIn record_stand_in;

// Slot of a variable the process does not have.
constexpr int kNoSlot = -2;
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

CFEMesh* PCSGetMesh(const CQVProcess* process)
{
    return record_stand_in.mesh != nullptr ? record_stand_in.mesh(process) : nullptr;
}

std::string PCSGetTypeName(const CQVProcess* process)
{
    return record_stand_in.type_name != nullptr ? record_stand_in.type_name(process)
                                                : std::string();
}

int PCSFindNodeValueSlot(const CQVProcess* process, const std::string& name, bool from_end)
{
    return record_stand_in.find_node_value_slot != nullptr
               ? record_stand_in.find_node_value_slot(process, name, from_end)
               : kNoSlot;
}

double PCSNodeValueAt(const CQVProcess* process, long node, int slot)
{
    return record_stand_in.node_value_at != nullptr
               ? record_stand_in.node_value_at(process, node, slot)
               : 0.0;
}

void PCSSetFreeSurfaceState(CQVProcess* process, int state)
{
    if (record_stand_in.set_free_surface_state != nullptr)
        record_stand_in.set_free_surface_state(process, state);
}

void PCSGetMobileNodeGeometry(const CQVProcess* process, std::string& type, std::string& name)
{
    type.clear();
    name.clear();
    if (record_stand_in.mobile_node_geometry != nullptr)
        record_stand_in.mobile_node_geometry(process, type, name);
}

void SetProcessRecordStandIn(const ProcessRecordStandIn& stand_in)
{
    record_stand_in = stand_in;
}
