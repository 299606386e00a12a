#pragma once
// Process data files: what a process saves of itself as text, to read it back
// in a later run instead of computing it again (CQVProcess members, declared in
// process/process.h):
//   WriteSTRHSFile / ReadSTRHSFile      the source-term node records
//   WriteEqsBCFile / ReadEqsBCFile      the Dirichlet node records
//   WritePrimaryValueFile / ReadPrimaryValueFile  the primary variables
//   WriteBCSTNodeList                   both node lists with coordinates, for
//                                       inspection only (never read)
//
// Record files (_ST_RHS.asc, _eqs_BC.asc): "$PCS_TYPE  ", the type keyword,
// the column line "geo_node_number  msh_node_number  CurveIndex node_value ",
// the record count, then one record per line (scientific, 14 digits).
// Primary values (_primary_value.asc): one line per mesh node, the new level
// of every primary variable, then the same values again (scientific, 15
// digits), each value followed by two blanks. Reading puts the first half
// into the old level and the second half into the new level.
//
// Reading is strict, and a file that does not fit ends the run with a message
// naming the file (exit code 1) before anything is changed: a missing record
// count, a count larger than the values that follow it, a field that is not a
// number of its kind, a node number outside the mesh, an equation number
// outside the process's unknowns; for primary values, a value that is not a
// number or a number of values other than two per primary variable and node.
// A record file that is missing: "File <name> is not found"; a primary-value
// file that is missing, or any file that cannot be written: "Failure to open
// file: <name>".

#include <string>

class CQVProcess;

enum class ProcessDataFile
{
    kSourceTermValues,  // _ST_RHS.asc
    kBoundaryValues,    // _eqs_BC.asc
    kNodeLists,         // _BC_ST.asc
    kPrimaryValues,     // _<PV>_primary_value.asc
};

// The file of `process`, after model_base_name and the process type keyword:
//   <base>_<TYPE>_ST_RHS.asc, <base>_<TYPE>_eqs_BC.asc, <base>_<TYPE>_BC_ST.asc,
//   <base>_<TYPE>_<PV>_primary_value.asc (PV: the first primary variable, as a
//   file-name word: a component name cannot leave the directory).
// Processes of one type (for primary values: of one type and first primary
// variable) would share these names; the first of them in process_registry
// keeps it, the k-th (k >= 2) inserts "_<k>" before the file's own suffix
// (<base>_<TYPE>_2_ST_RHS.asc, <base>_<TYPE>_<PV>_2_primary_value.asc).
std::string ProcessDataFileName(const CQVProcess& process, ProcessDataFile file);
