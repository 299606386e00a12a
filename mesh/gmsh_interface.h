#pragma once
// GMSH mesh files: the test that recognises them and the reader of the GMSH
// version-2 ASCII layout ("$MeshFormat", "$Nodes", "$Elements"), which is
// what "gmsh -format msh2" writes.
//
// The reader fills one mesh and renumbers it: nodes and elements get their
// list positions as indices, and element node numbers become node positions
// (looked up exactly: a number that "$Nodes" does not hold is an error).
// Node numbers must increase from record to record, and a file without nodes
// or whose first word is not "$MeshFormat" is an error. Elements of GMSH
// types other than 1 to 7 (points, second-order elements) are left out; line
// elements get material group 0, all others their second tag. Sections
// other than nodes and elements before the element section (such as
// "$PhysicalNames") are skipped. Files of another format version or in
// binary form, and malformed files, end the program with a message naming
// the file and exit code 1.

#include <string>

#include "mesh/msh_elem_type.h"

class CFEMesh;

namespace MeshLib
{
class MeshTextReader;
}

namespace GMSHInterface
{
// True when the file's first word (white space and line ends skipped)
// contains "$MeshFormat"; then writes "found GMSH mesh file version: " and
// the version line to the error stream. A file that cannot be opened is
// reported on the error stream (ReportCannotOpen) and gives false.
bool isGMSHMeshFile(const std::string& file_name);
// The same test on a file in memory, from the reader's position (which is
// kept).
bool isGMSHMesh(MeshLib::MeshTextReader& in);
// "GMSHInterface::isGMSHMeshFile could not open file <name>" on the error
// stream.
void ReportCannotOpen(const std::string& file_name);

// Reads a GMSH version-2 ASCII file into the empty mesh.
void readGMSHMesh(const std::string& file_name, CFEMesh* mesh);
// The same for a file already in memory.
void readGMSHMesh(MeshLib::MeshTextReader& in, CFEMesh* mesh);

// The MshElemType of a GMSH element type; INVALID for types other than 1 to 7.
MshElemType::type MshElemTypeFromGmshType(int gmsh_type);

// Ends the program for a GMSH file of a format this reader cannot take
// (`found` says which, e.g. "format version 4.1"), naming the conversion
// that helps.
[[noreturn]] void FailUnsupportedFormat(const std::string& file_name, const std::string& found);
}  // namespace GMSHInterface

// Reads a GMSH file into the given (empty) mesh.
void MSHReadGMSH(const std::string& file_name, CFEMesh* mesh);
