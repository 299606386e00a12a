/*
 * Writes a mesh with its node and cell values as one legacy ASCII VTK file per step. WriteDataVTK
 * tests the mesh and its element types before it opens the file, then sends header, points, cells
 * and values to the same stream in the order the format requires. The later methods rely on those
 * tests and do not repeat them. Each section puts its own ResultWriter on the shared stream, so
 * one writer's text has to be out before the next begins.
 */
#include "output/legacy_vtk_interface.h"

#include <algorithm>
#include <fstream>
#include <iostream>

#include "base/result_file.h"
#include "base/run_warnings.h"
#include "mesh/mesh_registry.h"
#include "output/output.h"
#include "output/output_access.h"
#include "output/result_writer.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
struct LegacyCell
{
    int node_count;  // the count word of the CELLS line
    int vtk_type;    // the CELL_TYPES number
};

// By MshElemType (index 0 unused): line, quadrilateral, hexahedron, triangle,
// tetrahedron, prism, pyramid.
constexpr LegacyCell kLegacyCells[] = {{0, 0}, {2, 3},  {4, 9},  {8, 12},
                                       {3, 5}, {4, 10}, {6, 13}, {5, 14}};
// The last valid index of kLegacyCells; it has to grow with the table.
constexpr int kLegacyCellTypes = 7;

// Guards the table lookups in WriteVTKElementData, which index by element type without a test of
// their own.
bool HasLegacyCell(const MeshLib::CElem& e)
{
    const int type = static_cast<int>(e.elem_type);
    return type >= 1 && type <= kLegacyCellTypes;
}

// Rows of the first Gauss point's velocity written as x, y, z, by the mesh's
// coordinate-system code.
void VelocityRows(int coordinate_system, int rows[3])
{
    // Starts from the plain order, which codes not named below keep. For a velocity (a, b, c),
    // code 11 writes b a c, code 12 writes c b a and code 22 writes a c b: one swap each, so no
    // component is lost or doubled.
    rows[0] = 0;
    rows[1] = 1;
    rows[2] = 2;
    if (coordinate_system == 11)
    {
        rows[0] = 1;
        rows[1] = 0;
    }
    else if (coordinate_system == 12)
    {
        rows[0] = 2;
        rows[2] = 0;
    }
    else if (coordinate_system == 22)
    {
        rows[1] = 2;
        rows[2] = 1;
    }
}

bool Contains(const std::string& text, const char* piece)
{
    return text.find(piece) != std::string::npos;
}
}  // namespace

// The mesh argument is ignored; the mesh is looked up by the name of the process type.
// process_info is dereferenced at once and must not be null.
LegacyVtkInterface::LegacyVtkInterface(CFEMesh* /*mesh*/,
                                       const std::vector<std::string>& node_value_names,
                                       const std::vector<std::string>& element_value_names,
                                       const std::vector<std::string>& medium_value_names,
                                       const std::string& msh_type_name,
                                       const ProcessInfo* process_info)
    : process_type_name_(convertProcessTypeToString(process_info->getType())),
      node_value_names_(node_value_names), element_value_names_(element_value_names),
      medium_value_names_(medium_value_names), msh_type_name_(msh_type_name),
      process_info_(process_info)
{
    // May find no mesh; WriteDataVTK tests for that before anything uses it.
    mesh_ = MSHGet(process_type_name_);
}

// The step is padded to four digits and follows the name without a separator: base "run" and step
// 7 end in "0007.vtk", while step 12345 keeps its five digits. An invalid process type adds no
// name part.
std::string LegacyVtkInterface::FileName(int step, const std::string& file_base_name) const
{
    std::string name = file_base_name;
    if (process_type_name_ != "INVALID_PROCESS")
        name += "_" + process_type_name_;
    std::string digits = std::to_string(step);
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    return name + digits + ".vtk";
}

void LegacyVtkInterface::WriteDataVTK(int step, double time, const std::string& file_base_name) const
{
    if (mesh_ == nullptr)
    {
        std::cout << "Warning in LegacyVtkInterface::WriteVTKNodes - no MSH data" << "\n";
        return;
    }
    // Done before the file is opened, so an element type without a VTK cell leaves an existing
    // file of that name as it was.
    for (const MeshLib::CElem* e : mesh_->elements)
        if (!HasLegacyCell(*e))
        {
            trx::WarningToStderr("COutput::WriteVTKElementData MshElemType not handled", "\n");
            return;
        }
    const std::string name = FileName(step, file_base_name);
    // Truncates, so writing the same step again replaces its file.
    trx::ResultFile os(name, std::ios::trunc);
    if (!os)
    {
        std::cout << "Could not open file for writing: " << name << "\n";
        return;
    }
    WriteVTKHeader(os, step, time);
    WriteVTKPoints(os);
    WriteVTKElementData(os);
    WriteVTKValues(os);
}

void LegacyVtkInterface::WriteVTKHeader(std::ostream& os, int step, double time) const
{
    ResultWriter w(os);
    w << "# vtk DataFile Version 3.0\n"
      << "Unstructured Grid from Quennavale\n"
      << "ASCII\n"
      << "DATASET UNSTRUCTURED_GRID\n"
      << "FIELD TimesAndCycles 2\n"
      << "TIME 1 1 double\n"
      << time << "\n"
      << "CYLCE 1 1 long\n"
      << step << "\n";
}

void LegacyVtkInterface::WriteVTKPoints(std::ostream& os) const
{
    ResultWriter w(os);
    // The same count heads POINT_DATA and bounds the node value loops; the format needs one value
    // row per point. A point's position in this list is the number by which the cells refer to it.
    const std::size_t n = mesh_->GetNodeCount(false);
    w << "POINTS " << n << " double\n";
    for (std::size_t i = 0; i < n; ++i)
    {
        const MeshLib::CNode* node = mesh_->nodes[i];
        w << node->x << ' ' << node->y << ' ' << node->z << '\n';
    }
}

void LegacyVtkInterface::WriteVTKElementData(std::ostream& os) const
{
    ResultWriter w(os);
    // The second number of the CELLS line counts the integers that follow, with one count word per
    // cell. A tetrahedron and a hexahedron give 5 + 9 = 14.
    long size = 0;
    for (const MeshLib::CElem* e : mesh_->elements)
        size += e->GetNodeCount(false) + 1;
    w << "CELLS " << mesh_->elements.size() << ' ' << size << '\n';
    for (const MeshLib::CElem* e : mesh_->elements)
    {
        // The count word comes from the table and the indices after it from the element, so both
        // must agree on the corner nodes of the type.
        w << kLegacyCells[static_cast<int>(e->elem_type)].node_count;
        for (int k = 0; k < e->GetNodeCount(false); ++k)
            w << ' ' << e->node_indices[k];
        w << '\n';
    }
    // One type number per cell, in the same element order as the CELLS rows, since the two lists
    // are matched by position.
    w << '\n' << "CELL_TYPES " << mesh_->elements.size() << '\n';
    for (const MeshLib::CElem* e : mesh_->elements)
        w << kLegacyCells[static_cast<int>(e->elem_type)].vtk_type << '\n';
    w << '\n';
}

void LegacyVtkInterface::WriteVTKValues(std::ostream& os) const
{
    {
        // The block ends this writer before the methods below put their own writers on the stream.
        ResultWriter w(os);
        w << "POINT_DATA " << mesh_->GetNodeCount(false) << '\n';
    }
    std::size_t i = 0;
    // A while loop, because a vector uses up two or three names at once. With the names A_X, A_Y,
    // B the first round writes vector A and moves i to 2, and the second writes B as a scalar.
    while (i < node_value_names_.size())
    {
        const std::string& name = node_value_names_[i];
        const bool vector = Contains(name, "_X") && i + 1 < node_value_names_.size() &&
                            Contains(node_value_names_[i + 1], "_Y");
        // With no process for the _X name just that name is passed over; the _Y name after it is
        // then tried as a scalar.
        if (vector && PCSFindByVariableName(name) == nullptr)
            ++i;
        else if (vector)
            WriteNodeVectors(os, i, i);
        else
        {
            WriteScalarNodeValues(os, name);
            ++i;
        }
    }
    if (!node_value_names_.empty())
    {
        const CQVProcess* pcs = PCSFindByVariableName(node_value_names_[0]);
        // Only the process of the first listed name decides on the extra column. A SATURATION1 of
        // 0.3 is written as a SATURATION2 of 0.7.
        if (pcs != nullptr && pcs->type_code == 1212)
        {
            const int slot = pcs->RequireNodeValueSlot("SATURATION1", true, "legacy VTK output");
            ResultWriter w(os);
            w << "SCALARS SATURATION2 double 1\nLOOKUP_TABLE default\n";
            const std::size_t n = mesh_->GetNodeCount(false);
            for (std::size_t k = 0; k < n; ++k)
                w << 1.0 - pcs->NodeValueAt(static_cast<long>(k), slot) << '\n';
        }
    }
    WriteCellValues(os);
}

// Writes one vector per node from the components that start at the name `first`, and sets `next`
// to the first name not used. The caller passes the same variable for both, which works because
// `first` is a copy. The process of the name must exist; the caller has tested that.
void LegacyVtkInterface::WriteNodeVectors(std::ostream& os, std::size_t first,
                                          std::size_t& next) const
{
    const std::string& name = node_value_names_[first];
    // The listed component names: X, Y and, when it follows, Z.
    std::size_t listed = 2;
    if (first + 2 < node_value_names_.size() && Contains(node_value_names_[first + 2], "_Z"))
        listed = 3;
    next = first + listed;
    const CQVProcess* pcs = PCSFindByVariableName(name);
    // The number of components comes from the mesh and not from the listed names. A dimension
    // outside 1 to 3 is replaced by the tens digit of the coordinate-system code, so 32 gives 3,
    // and the result is then held within 1 to 3.
    int d = mesh_->max_element_dimension;
    if (d < 1 || d > 3)
        d = mesh_->coordinate_system / 10;
    d = std::max(1, std::min(3, d));
    const bool momentum = pcs->getType() == ProcessType::FLUID_MOMENTUM;
    // Components normally lie in neighbouring slots. For fluid momentum they lie two apart,
    // starting one after the name's slot: a name in slot 0 with three components reads slots 1, 3
    // and 5 in place of 0, 1 and 2.
    const int first_slot = pcs->FindNodeValueSlot(name, false) + (momentum ? 1 : 0);
    const int step = momentum ? 2 : 1;
    const int slot_count = static_cast<int>(pcs->node_value_names.size());
    std::cout << "ArrayName: " << name << "\n";
    ResultWriter w(os);
    // Drops the last two characters, so VELOCITY_X becomes VELOCITY.
    w << "VECTORS " << name.substr(0, name.size() >= 2 ? name.size() - 2 : 0) << " double\n";
    const std::size_t n = mesh_->GetNodeCount(false);
    for (std::size_t k = 0; k < n; ++k)
    {
        for (int c = 0; c < d; ++c)
        {
            const int slot = first_slot + c * step;
            // A component without a slot in the process is written as 0.0, which keeps the row
            // complete.
            const double v = slot >= 0 && slot < slot_count
                                 ? pcs->NodeValueAt(static_cast<long>(k), slot)
                                 : 0.0;
            w << v << ' ';
        }
        // VTK vectors have three components, so lower dimensions are filled up with zeros.
        for (int c = d; c < 3; ++c)
            w << "0.0  ";
        w << '\n';
    }
}

void LegacyVtkInterface::WriteScalarNodeValues(std::ostream& os, const std::string& name) const
{
    const CQVProcess* pcs = PCSFindByVariableName(name);
    // Returns before the SCALARS line, so an unknown name leaves no header without values.
    if (pcs == nullptr)
        return;
    const int slot = pcs->FindNodeValueSlot(name, false);
    ResultWriter w(os);
    w << "SCALARS " << name << " double 1\nLOOKUP_TABLE default\n";
    const std::size_t n = mesh_->GetNodeCount(false);
    for (std::size_t k = 0; k < n; ++k)
        w << pcs->NodeValueAt(static_cast<long>(k), slot) << '\n';
}

void LegacyVtkInterface::WriteCellValues(std::ostream& os) const
{
    ResultWriter w(os);
    const std::size_t element_count = mesh_->elements.size();
    bool cell_data_written = false;
    // The format wants one CELL_DATA line ahead of the first cell array. Element values, porosity
    // and material groups may each come first, so each calls this and only the first call writes.
    auto cell_data = [&]
    {
        if (!cell_data_written)
            w << "CELL_DATA " << element_count << '\n';
        cell_data_written = true;
    };
    if (!element_value_names_.empty())
    {
        // The process found for the first name serves the other names in the list too.
        const CQVProcess* pcs = GetPCSByValueName(element_value_names_[0]);
        cell_data();
        for (const std::string& name : element_value_names_)
        {
            if (name == "VELOCITY")
            {
                w << "VECTORS velocity double \n";
                // WriteELEVelocity uses a writer of its own on the same stream; without the flush
                // its rows could land ahead of the VECTORS line.
                w.Flush();
                WriteELEVelocity(os);
                continue;
            }
            if (name == "PERMEABILITY")
            {
                w << "TENSORS permeability double \n";
                double k[9];
                for (std::size_t e = 0; e < element_count; ++e)
                {
                    // A failed lookup still writes nine numbers, all zero, since a missing row
                    // would shift the tensors of the elements after it.
                    if (!ElementPermeabilityTensor(static_cast<long>(e), *mesh_->elements[e], k))
                        std::fill(k, k + 9, 0.0);
                    for (const double entry : k)
                        w << entry << ' ';
                    w << '\n';
                }
                continue;
            }
            // Without a process, or with an empty first name, no search is made. A name that has
            // no slot is left out together with its header.
            const int slot = pcs != nullptr && !element_value_names_[0].empty()
                                 ? pcs->FindElementValueSlot(name, false)
                                 : kNoValueSlot;
            if (slot < 0)
                continue;
            w << "SCALARS " << name << " double 1\nLOOKUP_TABLE default\n";
            for (std::size_t e = 0; e < element_count; ++e)
                w << pcs->ElementValueAt(static_cast<long>(e), slot) << '\n';
        }
    }
    if (!medium_value_names_.empty())
    {
        const std::string& name = medium_value_names_[0];
        if (name == "POROSITY")
        {
            cell_data();
            w << "SCALARS " << name << " double 1\nLOOKUP_TABLE default\n";
            for (std::size_t e = 0; e < element_count; ++e)
            {
                // Set afresh for each element, so a call that stores nothing gives 0 and not the
                // value of the element before.
                double porosity = 0.0;
                ElementPorosity(static_cast<long>(e), *mesh_->elements[e], porosity);
                w << porosity << '\n';
            }
        }
        else
            std::cout << "COutput::WriteVTKValues: no MMP values specified" << "\n";
    }
    // With a single medium the group column would tell nothing apart, so it is left out.
    if (MediumCount() > 1)
    {
        cell_data();
        w << "SCALARS MatGroup int 1\nLOOKUP_TABLE default\n";
        for (const MeshLib::CElem* e : mesh_->elements)
            w << e->GetPatchIndex() << '\n';
    }
}

// Writes one row per element from its first Gauss point. The row order depends on the mesh alone,
// so it is worked out once before the loop.
void LegacyVtkInterface::WriteELEVelocity(std::ostream& os) const
{
    ResultWriter w(os);
    int rows[3];
    VelocityRows(mesh_->coordinate_system, rows);
    double v[3];
    for (std::size_t e = 0; e < mesh_->elements.size(); ++e)
    {
        FirstGaussPointVelocity(static_cast<long>(e), v);
        w << v[rows[0]] << ' ' << v[rows[1]] << ' ' << v[rows[2]] << ' ' << '\n';
    }
}

CQVProcess* LegacyVtkInterface::GetPCSByValueName(const std::string& name) const
{
    return PCSForElementValue(process_info_->getType(), msh_type_name_, name);
}
