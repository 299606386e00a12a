#pragma once
// LegacyVtkInterface: writes one ASCII legacy VTK 3.0 unstructured-grid file
// "<fb>[_<process type>]<step, at least 4 digits>.vtk" for an output with
// $DAT_TYPE "VTK": the mesh nodes and elements, the node values as point data
// and the element values, one medium value and the material groups as cell
// data. OUTData makes one for each write and discards it.
//
// A mesh holding an element type outside line..pyramid is refused (message,
// no file): its cell list could not be written validly.

#include <ostream>
#include <string>
#include <vector>

class CFEMesh;
class CQVProcess;
class ProcessInfo;

class LegacyVtkInterface
{
public:
    // The mesh given is replaced by MSHGet(process type keyword).
    LegacyVtkInterface(CFEMesh* mesh, const std::vector<std::string>& node_value_names,
                       const std::vector<std::string>& element_value_names,
                       const std::vector<std::string>& medium_value_names,
                       const std::string& msh_type_name, const ProcessInfo* process_info);
    virtual ~LegacyVtkInterface() = default;

    // Writes the file of this step; a missing mesh or a file that cannot be
    // opened is reported on standard output and nothing is written.
    void WriteDataVTK(int step, double time, const std::string& file_base_name) const;
    // The file name of a step.
    std::string FileName(int step, const std::string& file_base_name) const;

    void WriteVTKHeader(std::ostream& os, int step, double time) const;
    void WriteVTKPoints(std::ostream& os) const;
    void WriteVTKElementData(std::ostream& os) const;
    void WriteVTKValues(std::ostream& os) const;
    void WriteScalarNodeValues(std::ostream& os, const std::string& name) const;
    void WriteELEVelocity(std::ostream& os) const;
    // As COutput::GetPCSByELEValue, on this interface's process type and
    // $MSH_TYPE word.
    CQVProcess* GetPCSByValueName(const std::string& name) const;

private:
    void WriteNodeVectors(std::ostream& os, std::size_t first, std::size_t& next) const;
    void WriteCellValues(std::ostream& os) const;

    CFEMesh* mesh_;
    std::string process_type_name_;
    std::vector<std::string> node_value_names_;
    std::vector<std::string> element_value_names_;
    std::vector<std::string> medium_value_names_;
    std::string msh_type_name_;
    const ProcessInfo* process_info_;
};
