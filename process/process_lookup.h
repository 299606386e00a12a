#pragma once
// What the control-file readers need of the process registry: whether a
// process of a type exists, and marking a process for the backup of its
// primary variables under error-controlled time stepping.
//
// Until the process registry exists, these answer through a stand-in: no
// process exists unless a stand-in lookup is installed (tests do so).

#include <string>

class CQVProcess;

// The first process of process_registry whose type is the type of that
// name, or null when there is none.
CQVProcess* PCSFindByTypeName(const std::string& type_name);

// Sets the process's "backup for time control" flag.
void PCSSetTimeControlBackup(CQVProcess* process);

// Installs the stand-in answers (null functions restore "no process").
void SetProcessLookupStandIn(CQVProcess* (*find_by_type_name)(const std::string&),
                             void (*set_time_control_backup)(CQVProcess*));
