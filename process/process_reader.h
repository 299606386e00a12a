#pragma once
// The process definition file "<base>.pcs": one CQVProcess per "#PROCESS"
// block, in file order, appended to process_registry.
//
// PCSRead reads the file (CQVProcess::Read reads one block, process/process.h);
// PCSCheckTypeWords merges the two type words of a coupled deformation-flow
// process and sets the run-wide presence flags; a process read with a
// deformation type is replaced by a process::CQVProcessDeformation carrying
// its settings. The presence flags, flow_process_index and the
// mass-transport list are set while reading and never cleared.
//
// A block ends at the first raw line holding "#" or "/" (comments included),
// at the end of the file, or at a "#" word in a value list. Values follow
// their keyword line as white-space separated words; a value that is not a
// number of its field's kind ends the run (message naming the keyword, the
// file and the line, exit code 1); a keyword whose value is missing is
// reported and leaves its field unchanged.

#include <string>

class CQVProcess;

// Reads "<base>.pcs"; false (after "Warning: no PCS data *.pcs file is
// missing") when it cannot be opened.
bool PCSRead(const std::string& base);

// Joins the first two type words when there are two or more and drops the
// last; "FLOW" and "DEFORMATION" in the joined text make the process
// DEFORMATION_FLOW (and the first word "DYNAMIC" when it also holds
// "DYNAMIC"). A single DEFORMATION_FLOW word ends the run ("***Error:
// DEFORMATION_FLOW is vague definition.", exit code 1). Then sets the flow,
// multiphase and deformation flags of the type.
void PCSCheckTypeWords(CQVProcess& process);
