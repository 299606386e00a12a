/*
 * Writes a mesh with its node and element results as one VTK XML unstructured grid per output
 * step, and a collection that lists the pieces with their times. COutput::WritePVDOutputStep
 * drives it: it sets up the names, writes the piece, records an entry and rewrites the collection.
 * For each piece, PlanArrays first decides which arrays exist and where their values come from.
 * The Write functions then run once in ASCII mode, headers and values together, or twice in
 * appended mode, first for headers with byte offsets and then for the raw blocks. Both passes must
 * visit the same arrays in the same order with the same sizes, or the offsets point into the wrong
 * data.
 */
#include "output/vtk.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "base/fatal_error.h"
#include "base/result_file.h"
#include "mesh/fem_mesh.h"
#include "output/output.h"
#include "output/output_access.h"
#include "output/result_writer.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
// The position in this table is the type code passed to WriteDataArrayHeader, so the order must
// not change: code 1 gives UInt8, 4 gives Int32 and 9 gives Float64.
constexpr const char* kVTKTypeNames[] = {"Int8",  "UInt8",  "Int16",   "UInt16",  "Int32",
                                         "UInt32", "Int64", "UInt64", "Float32", "Float64"};

struct CellType
{
    MshElemType::type element;
    std::uint8_t vtk;
};

// The numbers are the cell type ids of the VTK file format. An element type without a row here
// ends in the fatal error of GetVTKCellType.
constexpr CellType kCellTypes[] = {
    {MshElemType::LINE, 3},         {MshElemType::QUAD, 9},         {MshElemType::HEXAHEDRON, 12},
    {MshElemType::TRIANGLE, 5},     {MshElemType::TETRAHEDRON, 10}, {MshElemType::PRISM, 13},
    {MshElemType::PYRAMID, 14},
};

// One vector array built from three node values. The x name does double duty: it is searched for
// in the requested names and is also the first component looked up.
struct VelocityRow
{
    const char* x;
    const char* y;
    const char* z;
    const char* array;
};

// Row r of the node velocity arrays is chosen by the first X name that a
// $NOD_VALUES name contains.
constexpr VelocityRow kVelocityRows[] = {
    {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1", "NODAL_VELOCITY1"},
    {"VELOCITY_X2", "VELOCITY_Y2", "VELOCITY_Z2", "NODAL_VELOCITY2"},
    {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z", "GL_NODAL_VELOCITY1"},
};

// One stress vector. A requested name that contains the trigger adds the array, and the three
// components are then looked up by their own names, whether or not they were requested.
struct StressSweep
{
    const char* trigger;
    const char* array;
    const char* components[3];
};

constexpr StressSweep kStressSweeps[] = {
    {"NORM_STRESS_1_X", "NORMSTRESS_1", {"NORM_STRESS_1_X", "NORM_STRESS_1_Y", "NORM_STRESS_1_Z"}},
    {"NORM_STRESS_2_X", "NORMSTRESS_2", {"NORM_STRESS_2_X", "NORM_STRESS_2_Y", "NORM_STRESS_2_Z"}},
    {"NORM_STRESS_3_X", "NORMSTRESS_3", {"NORM_STRESS_3_X", "NORM_STRESS_3_Y", "NORM_STRESS_3_Z"}},
};

// A plane mesh whose second component belongs on the Z axis. The code divided by 10 gives 2, so
// PlanArrays does not take such a mesh as three-dimensional.
constexpr int kXZPlaneCode = 22;

bool Contains(const std::string& text, const char* piece)
{
    return text.find(piece) != std::string::npos;
}

// X, Y, Z, or X, Z, Y on an XZ-plane mesh.
void SetComponentOrder(VTKArray& a, const CFEMesh& mesh)
{
    if (mesh.coordinate_system == kXZPlaneCode)
    {
        a.order[1] = 2;
        a.order[2] = 1;
    }
}

// A null process gives kNoValueSlot, so callers can pass the result of a process lookup straight
// in and test only the slot for being negative.
int Slot(const CQVProcess* pcs, const char* name, bool from_end)
{
    return pcs != nullptr ? pcs->FindNodeValueSlot(name, from_end) : kNoValueSlot;
}

// Bytes of one array's data.
long ByteCount(const VTKArray& a, const CFEMesh& mesh)
{
    const long n = static_cast<long>(mesh.GetNodeCount(false));
    const long e = static_cast<long>(mesh.elements.size());
    // The sizes must match what WriteArray puts in the block: 8 bytes for each double, three
    // doubles for a vector, 4 bytes for a material group. With 100 nodes a scalar takes 800 bytes
    // and a vector 2400. A new source needs a case here as well as in WriteArray.
    switch (a.source)
    {
        case VTKArray::Source::kNodeScalar:
        case VTKArray::Source::kFluidProperty:
            return 8 * n;
        case VTKArray::Source::kNodeVector:
            return 24 * n;
        case VTKArray::Source::kElementScalar:
            return 8 * e;
        case VTKArray::Source::kElementVector:
        case VTKArray::Source::kGaussVelocity:
            return 24 * e;
        case VTKArray::Source::kMaterialGroup:
            return 4 * e;
    }
    return 0;
}

// Appends values to a binary block in little-endian byte order.
class BinaryBlock
{
public:
    // The size is only a reservation. The count word is taken from the bytes really added, so a
    // high estimate does no harm to the file.
    explicit BinaryBlock(std::size_t bytes = 0) { bytes_.reserve(bytes); }
    // The type of the argument sets the number of bytes written, so callers must pass exactly the
    // type announced in the array header; an int64 in an Int32 array would shift all that follows.
    template <typename T>
    void Add(T value)
    {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        // On a big-endian machine the bytes are reversed, since the file header declares
        // LittleEndian whatever the platform.
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
            std::swap(raw[i], raw[sizeof(T) - 1 - i]);
#endif
        bytes_.append(raw, sizeof(T));
    }
    // The count word and the data.
    void WriteTo(std::ostream& os) const
    {
        // The count goes through a block of its own so that it gets the same byte order as the
        // data. It counts the data only, not its own 4 bytes; size_prefix_width accounts for those
        // in the offsets.
        BinaryBlock count;
        count.Add(static_cast<std::uint32_t>(bytes_.size()));
        os.write(count.bytes_.data(), 4);
        os.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    }

private:
    std::string bytes_;
};

// The XML text of a file name in an attribute.
std::string XmlAttributeText(const std::string& text)
{
    std::string out;
    // Each character of the input is looked at once, so the ampersand of an inserted entity is not
    // escaped again.
    for (const char c : text)
    {
        switch (c)
        {
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}
}  // namespace

bool CVTK::InitializePVD(const std::string& file_base_name, const std::string& pcs_type_name,
                         bool appended_data)
{
    // Starting a new collection drops the entries of the former one; the next UpdatePVD then lists
    // only pieces written after this call.
    entries.clear();
    pvd_file_name = file_base_name;
    if (!pcs_type_name.empty())
        pvd_file_name += "_" + pcs_type_name;
    pvd_file_name += ".pvd";
    // The underscore is added even when the process type name is empty, unlike in the collection
    // name. Base name "run" gives the collection run.pvd and, for step 3, the piece run_3.vtu;
    // with type "FLOW" they are run_FLOW.pvd and run_FLOW3.vtu.
    piece_base_name = file_base_name + "_" + pcs_type_name;
    appended = appended_data ? 1.0 : 0.0;
    initialized = true;
    return true;
}

void CVTK::WritePVDHeader(std::ostream& os) const
{
    os << "<?xml version=\"1.0\"?>\n"
       << "<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\" "
          "compressor=\"vtkZLibDataCompressor\">\n"
       << "  <Collection>\n";
}

void CVTK::WritePVDDataSetEntry(std::ostream& os, double time, const std::string& file_name) const
{
    ResultWriter w(os);
    w << "    <DataSet timestep=\"" << time << "\" group=\"\" part=\"0\" file=\""
      << XmlAttributeText(file_name) << "\"/>\n";
}

bool CVTK::UpdatePVD(const std::string& pvd_name, const std::vector<VTKTimeEntry>& time_entries)
{
    // The collection is written anew from all entries each time instead of being extended, because
    // the closing tags must come last. After each completed call the file is a whole XML document,
    // even if the run stops later.
    trx::ResultFile os(pvd_name, std::ios::trunc);
    if (!os)
        return false;
    WritePVDHeader(os);
    // The pieces lie beside the collection: their names are written relative
    // to it, so the collection opens from any working directory.
    for (const VTKTimeEntry& entry : time_entries)
        WritePVDDataSetEntry(os, entry.time,
                             std::filesystem::path(entry.file_name).filename().string());
    os << "  </Collection>\n"
       << "</VTKFile>\n";
    return static_cast<bool>(os);
}

// Maps an element type to its VTK id by a search of kCellTypes. There is no return after the fatal
// error, so the function relies on that call not coming back.
std::uint8_t CVTK::GetVTKCellType(int element_type)
{
    for (const CellType& c : kCellTypes)
        if (static_cast<int>(c.element) == element_type)
            return c.vtk;
    // A cell of type 0 would make the file unreadable.
    trx::FatalErrorToStderr(
        "***ERROR: NO CORRESPONDING VTK CELL TYPE FOUND. (ELEMENT TYPE=", element_type, ")\n");
}

void CVTK::WriteDataArrayHeader(std::ostream& os, int type_code, const std::string& name,
                                int components, const std::string& format, long offset) const
{
    // A code outside 0 to 9 gives an empty type name instead of reading past the table.
    const char* type_name = type_code >= 0 && type_code <= 9 ? kVTKTypeNames[type_code] : "";
    os << "        <DataArray type=\"" << type_name << "\"";
    if (!name.empty())
        os << " Name=\"" << name << "\"";
    if (components > 1)
        os << " NumberOfComponents=\"" << components << "\"";
    os << " format=\"" << format << "\"";
    // In appended mode the element has no content, so the slash here and the bracket below close
    // it at once. In ASCII mode the tag stays open and the caller writes the values and the
    // closing tag.
    if (Appended())
        os << " offset=\"" << offset << "\" /";
    os << ">\n";
}

// The pattern shared by the geometry writers: appended with write_data puts out the block alone
// and leaves offset untouched; appended without it writes the header and moves offset on; ASCII
// writes header and values in one go and ignores write_data.
void CVTK::WritePointCoordinates(std::ostream& os, bool write_data, const CFEMesh& mesh,
                                 long& offset) const
{
    const std::size_t n = mesh.GetNodeCount(false);
    if (Appended() && write_data)
    {
        BinaryBlock block(24 * n);
        for (std::size_t i = 0; i < n; ++i)
        {
            block.Add(mesh.nodes[i]->x);
            block.Add(mesh.nodes[i]->y);
            block.Add(mesh.nodes[i]->z);
        }
        block.WriteTo(os);
        return;
    }
    WriteDataArrayHeader(os, float_type_code, "", 3, Appended() ? "appended" : "ascii", offset);
    if (Appended())
    {
        // The next array starts after this one's count word and data. With 100 points the offset
        // grows by 4 + 2400 = 2404, which must equal what WriteTo puts out for the block above.
        offset += size_prefix_width + 24 * static_cast<long>(n);
        return;
    }
    ResultWriter w(os);
    for (std::size_t i = 0; i < n; ++i)
        w << "          " << mesh.nodes[i]->x << ' ' << mesh.nodes[i]->y << ' ' << mesh.nodes[i]->z
          << '\n';
    w << "        </DataArray>\n";
}

void CVTK::WriteCellConnectivity(std::ostream& os, bool write_data, const CFEMesh& mesh,
                                 long& offset) const
{
    if (Appended() && write_data)
    {
        // Reserves room for eight 4-byte indices per element. Elements with fewer nodes fill less:
        // a tetrahedron adds 16 of its 32 bytes.
        BinaryBlock block(4 * 8 * mesh.elements.size());
        for (const MeshLib::CElem* e : mesh.elements)
            for (int k = 0; k < e->GetNodeCount(false); ++k)
                block.Add(static_cast<std::int32_t>(e->node_indices[k]));
        block.WriteTo(os);
        return;
    }
    WriteDataArrayHeader(os, index_type_code, "connectivity", 1,
                         Appended() ? "appended" : "ascii", offset);
    if (Appended())
    {
        // The length depends on the element mix, so it is summed with the same node count call as
        // the data loop. A quadrilateral and a triangle give 7 indices, 28 bytes.
        long entries_count = 0;
        for (const MeshLib::CElem* e : mesh.elements)
            entries_count += e->GetNodeCount(false);
        offset += size_prefix_width + 4 * entries_count;
        return;
    }
    ResultWriter w(os);
    for (const MeshLib::CElem* e : mesh.elements)
    {
        w << "          ";
        for (int k = 0; k < e->GetNodeCount(false); ++k)
            w << e->node_indices[k] << ' ';
        w << '\n';
    }
    w << "        </DataArray>\n";
}

// Each value is the running total of node counts, that is, the position just past the cell's last
// index in the connectivity array. A quadrilateral followed by a triangle gives 4 and 7. Elements
// must be visited in the same order as in WriteCellConnectivity.
void CVTK::WriteCellOffsets(std::ostream& os, bool write_data, const CFEMesh& mesh,
                            long& offset) const
{
    if (Appended() && write_data)
    {
        BinaryBlock block(4 * mesh.elements.size());
        // The sum is a 32-bit integer because its type decides the width that Add writes, and the
        // header announces Int32.
        std::int32_t sum = 0;
        for (const MeshLib::CElem* e : mesh.elements)
            block.Add(sum += e->GetNodeCount(false));
        block.WriteTo(os);
        return;
    }
    WriteDataArrayHeader(os, index_type_code, "offsets", 1, Appended() ? "appended" : "ascii",
                         offset);
    if (Appended())
    {
        offset += size_prefix_width + 4 * static_cast<long>(mesh.elements.size());
        return;
    }
    ResultWriter w(os);
    w << "          ";
    long sum = 0;
    for (const MeshLib::CElem* e : mesh.elements)
        w << (sum += e->GetNodeCount(false)) << ' ';
    w << "\n        </DataArray>\n";
}

void CVTK::WriteCellTypes(std::ostream& os, bool write_data, const CFEMesh& mesh,
                          long& offset) const
{
    if (Appended() && write_data)
    {
        BinaryBlock block(mesh.elements.size());
        for (const MeshLib::CElem* e : mesh.elements)
            block.Add(GetVTKCellType(static_cast<int>(e->elem_type)));
        // GetVTKCellType returns a one-byte value, so the block holds exactly one byte per
        // element, as the offset below assumes.
        block.WriteTo(os);
        return;
    }
    WriteDataArrayHeader(os, cell_type_code, "types", 1, Appended() ? "appended" : "ascii",
                         offset);
    if (Appended())
    {
        offset += size_prefix_width + static_cast<long>(mesh.elements.size());
        return;
    }
    ResultWriter w(os);
    w << "          ";
    // The cast to int makes the id come out as a number; an 8-bit value would normally be streamed
    // as a character.
    for (const MeshLib::CElem* e : mesh.elements)
        w << static_cast<int>(GetVTKCellType(static_cast<int>(e->elem_type))) << ' ';
    w << "\n        </DataArray>\n";
}

// Turns the requested names into lists of arrays with resolved processes and slots.
// WriteXMLUnstructuredGrid calls it once per piece, before any array is written, so the header
// pass and the data pass work from the same lists. Names that cannot be resolved are left out
// here, which keeps them out of both passes.
void CVTK::PlanArrays(COutput& out, const CFEMesh& mesh)
{
    node_arrays_.clear();
    element_arrays_.clear();
    if (out.process == nullptr && out.getType() == ProcessType::NO_PCS)
        out.process = PCSFindByType(ProcessType::NO_PCS);
    const bool no_pcs_output = out.getType() == ProcessType::NO_PCS;
    // The vector groups take the output's own process when there is one, even for NO_PCS output.
    // The scalars below differ: for NO_PCS output they look up the process by the variable name.
    auto holder = [&](const std::string& name) -> const CQVProcess*
    { return out.process != nullptr ? out.process : PCSFindByVariableName(name); };

    // Scalars; names of the vector groups only mark their group.
    bool velocity = false;
    bool displacement = false;
    bool stress = false;
    for (std::size_t i = 0; i < out.node_value_names.size(); ++i)
    {
        // The order of the tests matters: a name goes to the first group it fits and only the rest
        // become scalars. VELOCITY_Y1 thus yields no array by itself; it is written as a component
        // when a name containing VELOCITY_X1 is requested too.
        const std::string& name = out.node_value_names[i];
        if (Contains(name, "VELOCITY"))
            velocity = true;
        else if (Contains(name, "DISPLACEMENT"))
            displacement = true;
        else if (Contains(name, "NORM_STRESS"))
            stress = true;
        else
        {
            const CQVProcess* pcs = out.process != nullptr && !no_pcs_output
                                        ? out.process
                                        : PCSFindByVariableName(name);
            const int slot = Slot(pcs, name.c_str(), true);
            if (slot < 0)
                continue;
            // The array carries the output name at the same index if there is one, otherwise the
            // value name itself.
            VTKArray a{VTKArray::Source::kNodeScalar,
                       i < out.node_output_names.size() ? out.node_output_names[i] : name, 1, pcs};
            a.slots[0] = slot;
            node_arrays_.push_back(a);
        }
    }
    // The tens digit holds the dimension: 32 / 10 = 3 is three-dimensional, 22 / 10 = 2 is not.
    const bool three_d = mesh.coordinate_system / 10 == 3;
    if (velocity)
        for (const std::string& name : out.node_value_names)
            for (const VelocityRow& row : kVelocityRows)
            {
                if (!Contains(name, row.x))
                    continue;
                const CQVProcess* pcs = holder(name);
                const int x = Slot(pcs, row.x, true);
                // Without the X component there is no array. Y and Z may be missing: their slots
                // stay negative and WriteArray writes 0 for them.
                if (x >= 0)
                {
                    VTKArray a{VTKArray::Source::kNodeVector, row.array, 3, pcs};
                    a.slots[0] = x;
                    a.slots[1] = Slot(pcs, row.y, true);
                    a.slots[2] = Slot(pcs, row.z, true);
                    SetComponentOrder(a, mesh);
                    node_arrays_.push_back(a);
                }
                // Only the first row that matches counts, even when its X slot was not found, so
                // one name gives at most one velocity array.
                break;
            }
    if (displacement)
        for (const std::string& name : out.node_value_names)
        {
            if (!Contains(name, "DISPLACEMENT_X1"))
                continue;
            const CQVProcess* pcs = holder(name);
            if (pcs == nullptr)
                continue;
            VTKArray a{VTKArray::Source::kNodeVector, "DISPLACEMENT", 3, pcs};
            a.slots[0] = Slot(pcs, "DISPLACEMENT_X1", false);
            // Displacement is placed by slot position and not through SetComponentOrder: on an
            // XZ-plane mesh the Y1 value goes straight into the third slot, on other plane meshes
            // into the second. The position not filled here keeps the initial slot of VTKArray.
            if (three_d)
            {
                a.slots[1] = Slot(pcs, "DISPLACEMENT_Y1", false);
                a.slots[2] = Slot(pcs, "DISPLACEMENT_Z1", false);
            }
            else if (mesh.coordinate_system == kXZPlaneCode)
                a.slots[2] = Slot(pcs, "DISPLACEMENT_Y1", false);
            else
                a.slots[1] = Slot(pcs, "DISPLACEMENT_Y1", false);
            node_arrays_.push_back(a);
        }
    // The sweeps form the outer loop, so the arrays come out in the order of kStressSweeps and not
    // in that of the requested names.
    if (stress)
        for (const StressSweep& sweep : kStressSweeps)
            for (const std::string& name : out.node_value_names)
            {
                if (!Contains(name, sweep.trigger))
                    continue;
                const CQVProcess* pcs = holder(name);
                if (pcs == nullptr)
                    continue;
                VTKArray a{VTKArray::Source::kNodeVector, sweep.array, 3, pcs};
                for (int c = 0; c < 3; ++c)
                    a.slots[c] = Slot(pcs, sweep.components[c], false);
                node_arrays_.push_back(a);
            }
    // Fluid properties have no process or slot; WriteArray computes them per node from the name.
    for (const std::string& name : out.fluid_value_names)
        node_arrays_.push_back({VTKArray::Source::kFluidProperty, name, 1});

    // Element arrays.
    bool element_velocity = false;
    std::vector<int> slots(out.element_value_names.size(), kNoValueSlot);
    out.GetELEValuesIndexVector(slots);
    for (std::size_t i = 0; i < out.element_value_names.size(); ++i)
    {
        const std::string& name = out.element_value_names[i];
        // Velocity names give no scalar arrays. However many are requested, they lead to a single
        // ELEMENT_VELOCITY array, taken from the Gauss point velocities.
        if (Contains(name, "VELOCITY"))
        {
            element_velocity = true;
            continue;
        }
        const CQVProcess* pcs = out.GetPCSByELEValue(name);
        // Entries for which no slot was filled in still hold kNoValueSlot from the start and are
        // skipped.
        if (pcs == nullptr || slots[i] < 0)
            continue;
        VTKArray a{VTKArray::Source::kElementScalar, name, 1, pcs};
        a.slots[0] = slots[i];
        element_arrays_.push_back(a);
    }
    if (element_velocity)
    {
        VTKArray a{VTKArray::Source::kGaussVelocity, "ELEMENT_VELOCITY", 3};
        SetComponentOrder(a, mesh);
        element_arrays_.push_back(a);
        const CQVProcess* momentum = out.getType() == ProcessType::FLUID_MOMENTUM
                                         ? PCSFindByTypeName("FLUID_MOMENTUM")
                                         : nullptr;
        if (momentum != nullptr)
        {
            VTKArray g{VTKArray::Source::kElementVector, "GLOBAL_VELOCITY", 3, momentum};
            static constexpr const char* kNames[] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};
            for (int c = 0; c < 3; ++c)
            {
                const int first = momentum->FindElementValueSlot(kNames[c], false);
                // The values are read from the slot after the one found: 4 becomes 5. The test
                // comes first so that a missing name stays marked as missing instead of being
                // shifted to another slot.
                g.slots[c] = first >= 0 ? first + 1 : kNoValueSlot;
            }
            SetComponentOrder(g, mesh);
            element_arrays_.push_back(g);
        }
    }
    // With a single medium the group array is left out.
    if (MediumCount() >= 2)
        element_arrays_.push_back({VTKArray::Source::kMaterialGroup, "MatGroup", 1});
}

// Writes one planned array in either mode. The header part runs in every case except the appended
// data pass; the value part runs in every case except the appended header pass.
void CVTK::WriteArray(std::ostream& os, bool write_data, const VTKArray& a, const CFEMesh& mesh,
                      long& offset) const
{
    const bool element_array = a.source == VTKArray::Source::kElementScalar ||
                               a.source == VTKArray::Source::kElementVector ||
                               a.source == VTKArray::Source::kGaussVelocity ||
                               a.source == VTKArray::Source::kMaterialGroup;
    const long count = element_array ? static_cast<long>(mesh.elements.size())
                                     : static_cast<long>(mesh.GetNodeCount(false));
    if (!write_data || !Appended())
    {
        const int type =
            a.source == VTKArray::Source::kMaterialGroup ? material_group_type_code : float_type_code;
        WriteDataArrayHeader(os, type, a.name, a.components, Appended() ? "appended" : "ascii",
                             offset);
        if (Appended())
        {
            // ByteCount must agree with the loop below for this source, since each later offset
            // builds on this sum. An element scalar on 50 elements adds 4 + 400 = 404.
            offset += size_prefix_width + ByteCount(a, mesh);
            return;
        }
    }
    // The values in node or element order: through the text writer (ASCII)
    // or into the block (appended).
    const bool binary = Appended();
    ResultWriter text(os);
    BinaryBlock block(binary ? static_cast<std::size_t>(ByteCount(a, mesh)) : 0);
    if (!binary)
        text << "          ";
    // One path for both modes, so the value order is the same in ASCII and binary. Values passed
    // here are doubles, 8 bytes each, as Float64 requires.
    auto put = [&](double v)
    {
        if (binary)
            block.Add(v);
        else
            text << v << ' ';
    };
    double v3[3];
    for (long k = 0; k < count; ++k)
    {
        switch (a.source)
        {
            case VTKArray::Source::kNodeScalar:
                put(a.process->NodeValueAt(k, a.slots[0]));
                break;
            case VTKArray::Source::kFluidProperty:
                put(FluidNodeValue(k, a.name));
                break;
            case VTKArray::Source::kNodeVector:
                for (int c = 0; c < 3; ++c)
                {
                    // The order picks which stored component goes out at position c. With order 0,
                    // 2, 1 the second value written is the third slot, so a component absent from
                    // the plane comes out as 0 in its proper place.
                    const int slot = a.slots[a.order[c]];
                    put(slot >= 0 ? a.process->NodeValueAt(k, slot) : 0.0);
                }
                break;
            case VTKArray::Source::kElementScalar:
                put(a.process->ElementValueAt(k, a.slots[0]));
                break;
            case VTKArray::Source::kElementVector:
                for (int c = 0; c < 3; ++c)
                {
                    const int slot = a.slots[a.order[c]];
                    put(slot >= 0 ? a.process->ElementValueAt(k, slot) : 0.0);
                }
                break;
            case VTKArray::Source::kGaussVelocity:
                FirstGaussPointVelocity(k, v3);
                for (int c = 0; c < 3; ++c)
                    put(v3[a.order[c]]);
                break;
            case VTKArray::Source::kMaterialGroup:
            {
                // The group is held as a 32-bit integer and bypasses put, which would turn it into
                // an 8-byte double and break the Int32 header and the 4 bytes per element in
                // ByteCount.
                const std::int32_t group = mesh.elements[static_cast<std::size_t>(k)]->GetPatchIndex();
                if (binary)
                    block.Add(group);
                else
                    text << group << ' ';
                break;
            }
        }
    }
    if (binary)
    {
        text.Flush();
        block.WriteTo(os);
        return;
    }
    text << "\n        </DataArray>\n";
}

void CVTK::WriteNodalValues(std::ostream& os, bool write_data, const CFEMesh& mesh,
                            long& offset) const
{
    for (const VTKArray& a : node_arrays_)
        WriteArray(os, write_data, a, mesh, offset);
}

void CVTK::WriteElementValues(std::ostream& os, bool write_data, const CFEMesh& mesh,
                              long& offset) const
{
    for (const VTKArray& a : element_arrays_)
        WriteArray(os, write_data, a, mesh, offset);
}

// Writes one piece and returns false if there is no mesh, the file cannot be opened or the stream
// has failed by the end. The caller adds the piece to the collection only on true.
bool CVTK::WriteXMLUnstructuredGrid(const std::string& file_name, COutput& out, int step)
{
    if (!settings_ready)
    {
        // The type codes are positions in kVTKTypeNames: UInt8 for cell types, Int32 for groups
        // and indices, Float64 for values. The prefix width of 4 matches the 32-bit count word
        // written by BinaryBlock::WriteTo. Changing a code here also means changing the type
        // passed to Add.
        cell_type_code = 1;
        material_group_type_code = 4;
        index_type_code = 4;
        float_type_code = 9;
        size_prefix_width = 4;
        little_endian = true;
        settings_ready = true;
    }
    if (out.mesh == nullptr)
        return false;
    // Appended data needs binary mode: on platforms that translate line ends, a data byte equal to
    // a newline would otherwise grow to two bytes and shift the offsets after it.
    trx::ResultFile os(file_name,
                       Appended() ? std::ios::trunc | std::ios::binary : std::ios::trunc);
    if (!os)
    {
        std::cout << "***Warning: Cannot open the output file, " << file_name << "\n";
        return false;
    }
    const CFEMesh& mesh = *out.mesh;
    PlanArrays(out, mesh);

    std::ostringstream time_text;
    if (Appended())
        time_text << out.current_output_time;
    else
    {
        ResultWriter w(time_text);
        w << out.current_output_time;
    }
    os << "<?xml version=\"1.0\"?>\n"
       << "<!-- Time step: " << step << " | Time: " << time_text.str() << " -->\n"
       << "<VTKFile type=\"UnstructuredGrid\" version=\"0.1\" byte_order=\"LittleEndian\">\n"
       << "  <UnstructuredGrid>\n"
       << "    <Piece NumberOfPoints=\"" << mesh.GetNodeCount(false) << "\" NumberOfCells=\""
       << mesh.elements.size() << "\">\n";

    // Counts bytes from the start of the appended data. Each header call stores the current value
    // and then adds its own block, so the first array gets 0.
    long offset = 0;
    os << "      <Points>\n";
    WritePointCoordinates(os, false, mesh, offset);
    os << "      </Points>\n"
       << "      <Cells>\n";
    WriteCellConnectivity(os, false, mesh, offset);
    WriteCellOffsets(os, false, mesh, offset);
    WriteCellTypes(os, false, mesh, offset);
    os << "      </Cells>\n";
    if (out.node_value_names.empty())
        os << "      <PointData Scalars=\"scalars\">\n";
    else
        os << "      <PointData Scalars=\"" << out.node_value_names[0] << "\">\n";
    WriteNodalValues(os, false, mesh, offset);
    os << "      </PointData>\n"
       << "      <CellData>\n";
    WriteElementValues(os, false, mesh, offset);
    os << "      </CellData>\n"
       << "    </Piece>\n"
       << "  </UnstructuredGrid>\n";
    if (Appended())
    {
        // The underscore marks the start of the raw data; offset 0 is the byte right after it, so
        // nothing may be written between it and the first block.
        os << "  <AppendedData encoding=\"raw\">\n"
           << "    _";
        // The data pass leaves the offset alone; the variable is there only to fill the parameter.
        // The calls below must keep the order of the header pass above.
        long unused = 0;
        WritePointCoordinates(os, true, mesh, unused);
        WriteCellConnectivity(os, true, mesh, unused);
        WriteCellOffsets(os, true, mesh, unused);
        WriteCellTypes(os, true, mesh, unused);
        WriteNodalValues(os, true, mesh, unused);
        WriteElementValues(os, true, mesh, unused);
        os << "\n  </AppendedData>\n";
    }
    os << "</VTKFile>\n";
    return static_cast<bool>(os);
}

// Writes the piece for this step and brings the collection up to date. Only output on the whole
// domain is handled; for other geometry types it returns without creating the VTK object.
void COutput::WritePVDOutputStep(int step)
{
    if (getGeometryType() != GeoType::DOMAIN)
        return;
    CreateVTKInstance();
    const bool appended = dat_type_name.find("PVD_A") != std::string::npos;
    // Step 0 starts a fresh collection even if one is in use. A run whose first output comes at a
    // later step is set up by the second condition. The appended mode is fixed here and holds for
    // the following steps.
    if (step == 0 || !vtk->initialized)
    {
        const std::string type_name = getType() != ProcessType::INVALID_PROCESS
                                          ? convertProcessTypeToString(getType())
                                          : std::string();
        vtk->InitializePVD(file_base_name, type_name, appended);
    }
    const std::string vtu = vtk->piece_base_name + std::to_string(step) + ".vtu";
    if (!vtk->WriteXMLUnstructuredGrid(vtu, *this, step))
        return;
    // The entry is added after the piece was written, so a failed piece never appears in the
    // collection.
    vtk->entries.push_back({current_output_time, vtu});
    vtk->UpdatePVD(vtk->pvd_file_name, vtk->entries);
}
