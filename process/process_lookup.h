#pragma once
// Lookups in process_registry and small services around it.
//
// Every lookup searches process_registry from its first entry, so the first
// match wins, and returns a non-owning pointer or null. A type name outside
// the process-type vocabulary converts to INVALID_PROCESS, which no process
// has.

#include <string>
#include <vector>

#include "base/keyword_vocabularies.h"

class CQVProcess;

// ---- Lookups -----------------------------------------------------------------
// First process whose type is convertProcessType(type_name).
CQVProcess* PCSFindByTypeName(const std::string& type_name);
// First process of the type.
CQVProcess* PCSFindByType(ProcessType type);
// The type of every process, in registry order.
std::vector<ProcessType> PCSGetTypes();
// First process of the type whose first primary variable is exactly
// `variable_name`.
CQVProcess* PCSFindByTypeNameAndVariable(const std::string& type_name,
                                         const std::string& variable_name);
CQVProcess* PCSFindByTypeAndVariable(ProcessType type, const std::string& variable_name);
// First process with a primary or secondary node variable of exactly that
// name (within a process the primary names first, then the secondary names).
CQVProcess* PCSFindByVariableName(const std::string& variable_name);
// The TWO_PHASE_FLOW process that solves the other variable of the pair of
// `first`: the one after it for process number 0 (the first phase), before
// it for 1; null when there is none.
CQVProcess* PCSTwoPhasePartner(const CQVProcess& first);
// The process at flow_process_index; null when the index is negative (or
// beyond the registry).
CQVProcess* PCSGetFlowProcess();

// ---- Run-wide services ----------------------------------------------------------
// Copies the flow process's type_code into flow_type_code of every process;
// without a flow process every flow_type_code stays as it is.
void PCSSetFlowTypeCode();
// Mean over the nodes of `element` of a node value of the flow process that
// `flow_type_code` selects (12 the TWO_PHASE_FLOW partner, 22 RICHARDS_FLOW,
// 1212 MULTI_PHASE_FLOW, 1313 PS_GLOBAL, which ignores `level_offset`), in the
// slot of `variable_name` plus `level_offset`; 1.0 when the code selects no
// process. A selected process without that variable, without a mesh or
// without that element ends the run (message, exit code 1).
double PCSElementMeanOfFlowNodeValue(long element, int flow_type_code,
                                     const std::string& variable_name, int level_offset);
// False when process_registry is empty; otherwise runs the mesh's
// material-group test (MSHTestMMPGroups) once per process, ignores its
// results and returns true.
bool PCSTestMMPGroups();
// Retired entry points: 0 (null), with their notice ("... - to be removed"):
// GetQVProcessDensityFlow on its first call only, the other on every call.
int GetQVProcessDensityFlow();
CQVProcess* GetQVProcessProcessingAndActivation(const std::string& process_name);

// ---- What the control-file records ask of the processes ------------------------
// After "<base>.tim" is read: the first process of every type name of a time
// record's backup_process_types gets its "backup for time control" flag (a
// name that no process has marks nothing).
void PCSSetTimeControlBackups();
