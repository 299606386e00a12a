#pragma once
// What the control-file readers and the mesh need of the process registry
// and of a process record: whether a process of a type exists, marking a
// process for the backup of its primary variables under error-controlled
// time stepping, and the few fields of a record the mesh reads and writes
// (its mesh, type name, node values by variable name, free-surface state and
// mobile-node geometry).
//
// Until the process registry exists, these answer through stand-ins: no
// process exists and a record has no mesh, no variables and empty texts
// unless a stand-in is installed (tests do so).

#include <string>

class CFEMesh;
class CQVProcess;

// The first process of process_registry whose type is the type of that
// name, or null when there is none.
CQVProcess* PCSFindByTypeName(const std::string& type_name);

// Sets the process's "backup for time control" flag.
void PCSSetTimeControlBackup(CQVProcess* process);

// Installs the stand-in answers (null functions restore "no process").
void SetProcessLookupStandIn(CQVProcess* (*find_by_type_name)(const std::string&),
                             void (*set_time_control_backup)(CQVProcess*));

// The process's mesh, or null.
CFEMesh* PCSGetMesh(const CQVProcess* process);
// The process's type name ("GROUNDWATER_FLOW", ...).
std::string PCSGetTypeName(const CQVProcess* process);
// The node-value slot of the variable of exactly that name, searched from the
// first slot (or from the last when `from_end`); -2 when the process has no
// such variable. The slot after a primary variable's first is its new level.
int PCSFindNodeValueSlot(const CQVProcess* process, const std::string& name, bool from_end);
// The value at a node in a slot found by PCSFindNodeValueSlot.
double PCSNodeValueAt(const CQVProcess* process, long node, int slot);
// Sets the process's free-surface state (1 once its mesh has mobile nodes).
void PCSSetFreeSurfaceState(CQVProcess* process, int state);
// The two texts of the process's mobile-node geometry: a type text that
// contains "DOMAIN", "LAYER" or "SURFACE", and a name.
void PCSGetMobileNodeGeometry(const CQVProcess* process, std::string& type, std::string& name);

// Stand-in answers of the record accessors above; a null entry gives the
// answer of a record without mesh, variables or texts.
struct ProcessRecordStandIn
{
    CFEMesh* (*mesh)(const CQVProcess*) = nullptr;
    std::string (*type_name)(const CQVProcess*) = nullptr;
    int (*find_node_value_slot)(const CQVProcess*, const std::string&, bool) = nullptr;
    double (*node_value_at)(const CQVProcess*, long, int) = nullptr;
    void (*set_free_surface_state)(CQVProcess*, int) = nullptr;
    void (*mobile_node_geometry)(const CQVProcess*, std::string&, std::string&) = nullptr;
};
// Installs the record stand-in (a default-constructed one removes it).
void SetProcessRecordStandIn(const ProcessRecordStandIn& stand_in);
