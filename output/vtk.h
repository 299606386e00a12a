#pragma once
// CVTK: the VTK XML writer of a PVD output. Each output step writes the whole
// mesh with its node and element values as one unstructured-grid file
// "<piece base name><step>.vtu" and rewrites the collection "<name>.pvd",
// which lists every piece written since step 0 with its model time (file
// names relative to the collection, so it opens from any directory).
//
// "PVD" writes the values as text inside the XML; "PVD_A" as raw
// little-endian values in an appended section, where every block is a 4-byte
// byte count followed by the data and each array's offset attribute is the
// position of its count word after the "_". The arrays of one file are chosen
// once (CVTK::PlanArrays) and that one plan serves the tags and the data, so
// both passes of the appended form always agree.
//
// Owned by its COutput (created on the first PVD output, COutput::
// CreateVTKInstance).

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class CFEMesh;
class COutput;
class CQVProcess;

// One piece of the collection: the model time and the .vtu file name.
struct VTKTimeEntry
{
    double time;
    std::string file_name;
};

// One data array of a .vtu file and where its values come from.
struct VTKArray
{
    enum class Source
    {
        kNodeScalar,       // process node values in slots[0]
        kNodeVector,       // three slots (negative: written as 0)
        kFluidProperty,    // MFPGetNodeValue(node, name, phase)
        kElementScalar,    // process element values in slots[0]
        kElementVector,    // three element slots (negative: 0)
        kGaussVelocity,    // first Gauss point's velocity of each element
        kMaterialGroup,    // element material group (Int32)
    };
    Source source;
    std::string name;
    int components;
    const CQVProcess* process = nullptr;
    int slots[3] = {-1, -1, -1};
    int phase = 0;
    // Component read for written component k (X, Z, Y on an XZ-plane mesh).
    int order[3] = {0, 1, 2};
};

class CVTK
{
public:
    CVTK() = default;
    virtual ~CVTK() = default;

    // Empties the entries and sets the names: collection "<fb>[_<type>].pvd",
    // pieces "<fb>_<type>" + step + ".vtu".
    bool InitializePVD(const std::string& file_base_name, const std::string& pcs_type_name,
                       bool appended);
    // Writes one .vtu file; false (with a warning) when it cannot be opened.
    bool WriteXMLUnstructuredGrid(const std::string& file_name, COutput& out, int step);
    // Rewrites the collection from the entries; false when it cannot be opened.
    bool UpdatePVD(const std::string& pvd_name, const std::vector<VTKTimeEntry>& time_entries);
    void WritePVDHeader(std::ostream& os) const;
    void WritePVDDataSetEntry(std::ostream& os, double time, const std::string& file_name) const;
    // One DataArray start tag (self-closing with its offset when appended).
    void WriteDataArrayHeader(std::ostream& os, int type_code, const std::string& name,
                              int components, const std::string& format, long offset) const;
    // The part writers: with `write_data` clear they write the start tag
    // (ASCII: tag, data and end tag) and advance `offset`; with it set
    // (appended pass) they write the array's block.
    void WritePointCoordinates(std::ostream& os, bool write_data, const CFEMesh& mesh,
                               long& offset) const;
    void WriteCellConnectivity(std::ostream& os, bool write_data, const CFEMesh& mesh,
                               long& offset) const;
    void WriteCellOffsets(std::ostream& os, bool write_data, const CFEMesh& mesh,
                          long& offset) const;
    void WriteCellTypes(std::ostream& os, bool write_data, const CFEMesh& mesh, long& offset) const;
    void WriteNodalValues(std::ostream& os, bool write_data, const CFEMesh& mesh,
                          long& offset) const;
    void WriteElementValues(std::ostream& os, bool write_data, const CFEMesh& mesh,
                            long& offset) const;
    // The VTK cell type of a MshElemType; 0 with a message on standard error
    // for a type outside the table.
    static std::uint8_t GetVTKCellType(int element_type);

    // The node and element arrays of the output, in file order.
    void PlanArrays(COutput& out, const CFEMesh& mesh);

    std::vector<VTKTimeEntry> entries;
    std::string pvd_file_name;
    std::string piece_base_name;
    double appended = 0.0;  // 1: raw appended data ("PVD_A")
    bool settings_ready = false;
    bool initialized = false;  // InitializePVD has run
    int cell_type_code = 1;    // UInt8
    int material_group_type_code = 4;  // Int32
    int index_type_code = 4;           // Int32
    int float_type_code = 9;           // Float64
    int size_prefix_width = 4;
    bool little_endian = true;

private:
    void WriteArray(std::ostream& os, bool write_data, const VTKArray& array, const CFEMesh& mesh,
                    long& offset) const;
    bool Appended() const { return appended > 0.5; }
    std::vector<VTKArray> node_arrays_;
    std::vector<VTKArray> element_arrays_;
};
