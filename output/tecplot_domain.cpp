// Tecplot domain files of an output (members of COutput, output/output.h):
// one finite-element zone per output call in one file per element type of the
// mesh ("<fb>_domain[_<msh>][_<PCS>]_<type>.tec"), the PCON variant, and the
// element file with one line per element ("<fb>_domain_ele[_<PCS>][_<msh>].tec").
//
// The columns of a zone are planned once per call (DomainColumns) and that
// plan writes both the VARIABLES line and the node lines, so the two always
// agree: a name whose process or slot is missing has no column at all.

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "base/result_file.h"
#include "mesh/fem_mesh.h"
#include "output/output.h"
#include "output/output_access.h"
#include "output/result_writer.h"
#include "output/tecplot_element_types.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
// Gravitational acceleration of the RICHARDS_FLOW head column.
constexpr double kHeadGravity = 9.81;

// A type not listed gives 0, and WriteDomainFiles then writes no file for it.
int ElementCountOfType(const CFEMesh& mesh, MshElemType::type type)
{
    switch (type)
    {
        case MshElemType::LINE:
            return mesh.GetLineCount();
        case MshElemType::QUAD:
            return mesh.GetQuadCount();
        case MshElemType::HEXAHEDRON:
            return mesh.GetHexCount();
        case MshElemType::TRIANGLE:
            return mesh.GetTriCount();
        case MshElemType::TETRAHEDRON:
            return mesh.GetTetCount();
        case MshElemType::PRISM:
            return mesh.GetPrismCount();
        case MshElemType::PYRAMID:
            return mesh.GetPyramidCount();
        default:
            return 0;
    }
}

bool Contains(const std::string& text, const char* piece)
{
    return text.find(piece) != std::string::npos;
}

// The name test is a substring search, so SATURATION1 qualifies as well as SATURATION; the type
// code has to match too.
bool WritesSaturationComplement(const CQVProcess& pcs, const std::string& name)
{
    return (pcs.type_code == 1212 || pcs.type_code == 42) && Contains(name, "SATURATION");
}

// One value column of a node line.
struct NodeColumn
{
    enum class Kind
    {
        kValue,         // process node value in slot
        kComplement,    // 1 minus it
        kRichardsHead,  // p / (rho g) + z from PRESSURE1 in slot
        kFluid,         // fluid property by name
    };
    // The plan methods fill these fields by position in braces, so changing their order changes
    // what those calls mean.
    Kind kind;
    std::string header;  // VARIABLES entry, with its leading ", "
    const CQVProcess* process = nullptr;
    int slot = 0;
    std::string fluid_name;
    int head_slot = 0;  // kRichardsHead: the HEAD slot
};

// The coordinates and value columns of the node lines of one output call.
class DomainColumns
{
public:
    // Dereferences out.mesh, so the caller must have ruled out a null mesh. The object keeps
    // references to the output and its mesh and must not outlive them. Planning also sets the
    // output's process member.
    DomainColumns(COutput& out, bool pcon) : out_(out), mesh_(*out.mesh), pcon_(pcon)
    {
        if (pcon_)
            return;  // PCON node lines hold the coordinates only
        PlanDisplacement();
        if (out_.getType() == ProcessType::MASS_TRANSPORT)
            PlanTransportColumns();
        else
            PlanColumns();
    }

    // Leaves the line open; the callers add the line break.
    void WriteHeader(ResultWriter& w) const
    {
        w << "VARIABLES  = \"X\",\"Y\",\"Z\"";
        for (const NodeColumn& c : columns_)
            w << c.header;
    }

    void WriteNodes(ResultWriter& w, bool with_coordinates) const
    {
        // WriteZoneLines states this same count as N, so the number of node lines matches the zone
        // line.
        const std::size_t n = mesh_.GetNodeCount(false);
        for (std::size_t i = 0; i < n; ++i)
        {
            const MeshLib::CNode& node = *mesh_.nodes[i];
            const long k = static_cast<long>(i);
            // A zone that shares its coordinates takes the first three variables from zone 1, so
            // its lines must begin with the value columns.
            if (with_coordinates)
            {
                double x[3] = {node.x, node.y, node.z};
                // Moves the node by the amplified displacement: x = 2 with amplifier 100 and
                // displacement 0.001 is written as 2.1. Without a deformation process the count is
                // 0, so the null pointer is not touched.
                for (int d = 0; d < displacement_count_; ++d)
                    x[d] += out_.amplifier * deformation_->NodeValueAt(k, displacement_slots_[d]);
                w << x[0] << ' ' << x[1] << ' ' << x[2] << ' ';
            }
            for (const NodeColumn& c : columns_)
                w << Value(c, k, node) << ' ';
            w << '\n';
        }
    }

private:
    double Value(const NodeColumn& c, long k, const MeshLib::CNode& node) const
    {
        switch (c.kind)
        {
            case NodeColumn::Kind::kValue:
                return c.process->NodeValueAt(k, c.slot);
            case NodeColumn::Kind::kComplement:
                return 1.0 - c.process->NodeValueAt(k, c.slot);
            case NodeColumn::Kind::kRichardsHead:
                return RichardsHead(c, k, node);
            case NodeColumn::Kind::kFluid:
                return FluidNodeValue(k, c.fluid_name);
        }
        // The switch handles all four kinds; this return is there for a value outside the
        // enumeration.
        return 0.0;
    }

    // p / (rho g) + z; the density takes the node's concentration when a
    // transport process exists. Without a fluid the pressure head cannot be
    // formed and the node value of HEAD is written.
    double RichardsHead(const NodeColumn& c, long k, const MeshLib::CNode& node) const
    {
        // The slot of this column is that of PRESSURE1, not of HEAD; PlanColumns stores the HEAD
        // slot separately for the fallback below.
        const double p = c.process->NodeValueAt(k, c.slot);
        double concentration = 0.0;
        if (transport_ != nullptr)
            concentration = transport_->NodeValueAt(k, 1);
        double rho = 0.0;
        // Without a transport process a null pointer is passed in place of a concentration of 0,
        // which keeps "no concentration" distinct from "concentration zero".
        if (!FirstFluidDensity(p, transport_ != nullptr ? &concentration : nullptr, rho))
            return c.process->NodeValueAt(k, c.head_slot);
        // Example: p = 9810, rho = 1000 and z = 5 give 9810 / (1000 x 9.81) + 5 = 6.
        return p / (rho * kHeadGravity) + node.z;
    }

    // The new-level displacement of the last deformation process among the
    // processes of the node values.
    void PlanDisplacement()
    {
        // The loop has no early exit: a later deformation process replaces an earlier one, and the
        // output's process member ends on the process of the last name found.
        for (const std::string& name : out_.node_value_names)
        {
            CQVProcess* pcs = PCSFindByVariableName(name);
            if (pcs == nullptr)
                continue;
            out_.process = pcs;
            if (isDeformationProcess(pcs->getType()))
                deformation_ = pcs;
        }
        // With no displacement planned, displacement_count_ stays 0 and WriteNodes writes the mesh
        // coordinates unmoved.
        if (deformation_ == nullptr)
            return;
        static constexpr const char* kNames[] = {"DISPLACEMENT_X1", "DISPLACEMENT_Y1",
                                                 "DISPLACEMENT_Z1"};
        // The first (largest element dimension + 1) coordinates move.
        displacement_count_ = std::max(1, std::min(3, mesh_.coordinate_system / 10));
        // The lookup with false gives the first slot of the variable; the slot after it holds the
        // new time level.
        for (int d = 0; d < displacement_count_; ++d)
            displacement_slots_[d] =
                deformation_->RequireNodeValueSlot(kNames[d], false, "Tecplot domain output") + 1;
    }

    // The output's process type decides first, then its mesh type name read as a process type
    // name, and last the variable name. A process found by type need not hold the variable, so the
    // caller still has to check the slot.
    CQVProcess* ValueProcess(const std::string& name) const
    {
        CQVProcess* pcs = nullptr;
        if (out_.getType() != ProcessType::INVALID_PROCESS)
            pcs = PCSFindByType(out_.getType());
        else if (!out_.msh_type_name.empty())
            pcs = PCSFindByTypeName(out_.msh_type_name);
        return pcs != nullptr ? pcs : PCSFindByVariableName(name);
    }

    void PlanColumns()
    {
        // Has to be set before node lines are written, as RichardsHead reads the concentration
        // from this process.
        transport_ = PCSFindByTypeName("MASS_TRANSPORT");
        for (const std::string& name : out_.node_value_names)
        {
            CQVProcess* pcs = ValueProcess(name);
            if (pcs != nullptr)
                out_.process = pcs;
            // With true the lookup gives the new time level, the last slot of a variable that has
            // two.
            int slot = pcs != nullptr ? pcs->FindNodeValueSlot(name, true) : kNoValueSlot;
            if (slot < 0)
            {
                // A value of another process than the output's: as the point
                // writer, take it from the process that holds it.
                pcs = PCSFindByVariableName(name);
                slot = pcs != nullptr ? pcs->FindNodeValueSlot(name, true) : kNoValueSlot;
            }
            // Dropping the name here removes it from the header and the node lines alike, since
            // both are written from columns_.
            if (slot < 0)
                continue;
            const std::string header = ", \"" + name + "\"";
            // The computed head takes the place of the stored one. The pressure slot goes into
            // slot and the HEAD slot into head_slot, where it serves when no fluid density can be
            // had.
            if (pcs->type_code == 14 && name == "HEAD")
            {
                const int p = pcs->RequireNodeValueSlot("PRESSURE1", true, "Tecplot domain output");
                columns_.push_back({NodeColumn::Kind::kRichardsHead, header, pcs, p, {}, slot});
                continue;
            }
            columns_.push_back({NodeColumn::Kind::kValue, header, pcs, slot, {}});
            // The complement follows its source column directly and reads the same slot: a
            // saturation of 0.3 is followed by 0.7. Its header is the fixed word SATURATION2,
            // without quotes.
            if (WritesSaturationComplement(*pcs, name))
                columns_.push_back({NodeColumn::Kind::kComplement, ", SATURATION2", pcs, slot, {}});
        }
        // Fluid columns come after all node values and carry a null process; Value passes their
        // name to FluidNodeValue and does not touch the process.
        for (const std::string& name : out_.fluid_value_names)
            columns_.push_back({NodeColumn::Kind::kFluid, ", \"" + name + "\"", nullptr, 0, name});
    }

    // Each name once for every transport process that holds it as a primary
    // variable (two slots), at that process's new level.
    void PlanTransportColumns()
    {
        // Names form the outer loop, so the columns of one name stand side by side, one per
        // transport process and with the same header. Fluid value names get no column on this
        // path.
        for (const std::string& name : out_.node_value_names)
            for (CQVProcess* pcs : process_registry)
            {
                // Set before the type test, so after planning the member points to the last
                // process in the registry, whatever its type.
                out_.process = pcs;
                if (pcs->getType() != ProcessType::MASS_TRANSPORT)
                    continue;
                const int first = pcs->FindNodeValueSlot(name, false);
                const int last = pcs->FindNodeValueSlot(name, true);
                // A variable with a single slot has first equal to last and is passed over. With
                // first = 4 and last = 5 the column reads slot 5.
                if (first >= 0 && last > first)
                    columns_.push_back(
                        {NodeColumn::Kind::kValue, ", \"" + name + "\"", pcs, first + 1, {}});
            }
    }

    // Not const, because planning assigns the output's process member.
    COutput& out_;
    const CFEMesh& mesh_;
    bool pcon_;
    std::vector<NodeColumn> columns_;
    const CQVProcess* deformation_ = nullptr;
    // Stays 0 without a deformation process, otherwise 1 to 3: a coordinate_system of 32 gives 32
    // / 10 = 3, and one of 5 gives 0, which is raised to 1.
    int displacement_count_ = 0;
    int displacement_slots_[3] = {0, 0, 0};
    // Set by PlanColumns and by no other method; null means that the density is computed without a
    // concentration.
    const CQVProcess* transport_ = nullptr;
};

// The mesh word precedes the process word here; ELEWriteDOMDataTEC joins them in the opposite
// order.
std::string DomainFileName(const COutput& out, const char* kind, const char* suffix)
{
    std::string name = out.file_base_name + "_" + kind;
    if (!out.msh_type_name.empty())
        name += "_" + FileNameWord(out.msh_type_name);
    if (out.getType() != ProcessType::INVALID_PROCESS)
        name += "_" + convertProcessTypeToString(out.getType());
    return name + suffix + ".tec";
}

// The first write of a run never shares, because its zone has to carry the coordinates and
// connectivity that later zones refer to.
bool SharesZone(const COutput& out)
{
    return out.zone_share && out.write_started;
}

// Supplies E of the zone line, which must equal the number of elements WriteTECElementData writes.
// Both use the same test on mark and type, so a change to one has to be made in the other.
int MarkedElementsOfType(const CFEMesh& mesh, int element_type)
{
    int marked = 0;
    for (const MeshLib::CElem* e : mesh.elements)
        if (e->marked && static_cast<int>(e->elem_type) == element_type)
            ++marked;
    return marked;
}

// Zone lines 2 to 4. Zone sharing is for node files: a PCON zone always
// carries its coordinates and connectivity.
void WriteZoneLines(ResultWriter& w, const COutput& out, int element_type,
                    const std::string& element_word, bool pcon)
{
    w << "ZONE T=\"" << out.current_output_time << "s\", N=" << out.mesh->GetNodeCount(false)
      << ", E=" << MarkedElementsOfType(*out.mesh, element_type)
      << ", F=FEPOINT, ET=" << element_word << '\n';
    w << "STRANDID=1, SOLUTIONTIME=" << out.current_output_time << '\n';
    // Variables 1 to 3 are X, Y and Z. The zone takes them and its connectivity from zone 1, so
    // the caller must leave out both.
    if (!pcon && SharesZone(out))
        w << "VARSHARELIST=([1-3]=1)\nCONNECTIVITYSHAREZONE=1\n";
}

// Writes one zone into the file of each element type present; `pcon` selects
// the PCON files.
void WriteDomainFiles(COutput& out, bool pcon)
{
    const DomainColumns columns(out, pcon);
    const bool shared = !pcon && SharesZone(out);
    // The header and node lines are the same for each element type, so they are formatted once
    // into strings and copied into each file.
    std::ostringstream header_text;
    std::ostringstream node_text;
    {
        // The writers hand over their buffered text when they are destroyed, so this block has to
        // close before the strings are taken from the streams.
        ResultWriter header(header_text);
        columns.WriteHeader(header);
        header << '\n';
        ResultWriter nodes(node_text);
        columns.WriteNodes(nodes, !shared);
    }
    const std::string header = header_text.str();
    const std::string node_lines = node_text.str();
    for (const TecplotElementType& t : kTecplotTypes)
    {
        // A type that the mesh does not contain gets no file, nor does one that the table excludes
        // from the PCON files.
        if (ElementCountOfType(*out.mesh, t.type) == 0 || (pcon && !t.in_pcon_files))
            continue;
        const std::string name = DomainFileName(out, pcon ? "domain_PCON" : "domain", t.suffix);
        RemoveBeforeFirstWrite(name, out.write_started);
        // Asked after the deletion; before it, a file left by an earlier run would count as
        // already begun and the new one would lack its header.
        const bool new_file = IsNewResultFile(name);
        trx::ResultFile os(name, std::ios::app);
        // A file that cannot be opened ends the whole call, so the element types after it are not
        // written either.
        if (!os)
            return;
        if (new_file)
            os << header;
        {
            // The block ends the writer's life and so flushes the zone lines. Without it they
            // would still sit in the buffer while the node lines go straight to the stream, and
            // would land after them.
            ResultWriter w(os);
            WriteZoneLines(w, out, static_cast<int>(t.type), t.zone_word, pcon);
        }
        os << node_lines;
        // A sharing zone has announced that its connectivity comes from zone 1, so none may follow
        // its node lines.
        if (!shared)
            out.WriteTECElementData(os, static_cast<int>(t.type));
    }
}
}  // namespace

void COutput::NODWriteDOMDataTEC()
{
    if (node_value_names.empty() && fluid_value_names.empty())
        return;
    if (mesh == nullptr)
    {
        std::cout << "Warning in COutput::NODWriteDOMDataTEC() - no MSH data" << "\n";
        return;
    }
    WriteDomainFiles(*this, false);
}

void COutput::PCONWriteDOMDataTEC()
{
    if (pcon_value_names.empty())
        return;
    if (mesh == nullptr)
    {
        std::cout << "Warning in COutput::NODWriteDOMDataTEC() - no MSH data" << "\n";
        return;
    }
    WriteDomainFiles(*this, true);
}

void COutput::WriteTECHeader(std::ostream& os, int element_type, const std::string& element_word)
{
    // Here the PCON form follows from the output's own names, whereas WriteDomainFiles is told by
    // its caller.
    const bool pcon = !pcon_value_names.empty();
    const DomainColumns columns(*this, pcon);
    ResultWriter w(os);
    columns.WriteHeader(w);
    w << '\n';
    WriteZoneLines(w, *this, element_type, element_word, pcon);
}

void COutput::WriteTECNodeData(std::ostream& os)
{
    // Each call plans the columns afresh. Lines written here match an earlier WriteTECHeader as
    // long as the output's names and the processes have not changed in between.
    const DomainColumns columns(*this, false);
    ResultWriter w(os);
    columns.WriteNodes(w, !SharesZone(*this));
}

void COutput::WriteTECNodePCONData(std::ostream& os)
{
    const DomainColumns columns(*this, true);
    ResultWriter w(os);
    // Coordinates are always written, because a PCON zone shares nothing with zone 1.
    columns.WriteNodes(w, true);
}

void COutput::WriteTECElementData(std::ostream& os, int element_type)
{
    for (const MeshLib::CElem* e : mesh->elements)
        if (e->marked && static_cast<int>(e->elem_type) == element_type)
            e->WriteTecplotConnectivity(os);
}

namespace
{
// The columns of the element file: the velocity (when an element value name
// contains "VELOCITY") and every other element value that its process holds.
struct ElementColumns
{
    explicit ElementColumns(const COutput& out)
    {
        for (const std::string& name : out.element_value_names)
        {
            if (Contains(name, "VELOCITY"))
            {
                // However many names contain VELOCITY, the velocity takes one group of three
                // columns: VELOCITY1_X, VELOCITY1_Y and VELOCITY1_Z together still give VX, VY, VZ
                // once.
                velocity = true;
                continue;
            }
            const CQVProcess* pcs = out.GetPCSByELEValue(name);
            const int slot = pcs != nullptr ? pcs->FindElementValueSlot(name, false) : kNoValueSlot;
            // A name without a process or slot is left out of the plan and thus of the header and
            // the lines.
            if (slot >= 0)
                values.push_back({name, pcs, slot});
        }
        if (!velocity)
            return;
        momentum = PCSFindByType(ProcessType::FLUID_MOMENTUM);
        // With the velocity wanted but no such process, momentum stays null and WriteELEVelocity
        // turns to the Gauss point velocity.
        if (momentum == nullptr)
            return;
        static constexpr const char* kNames[] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};
        // The velocity is read one slot past the one found, while the other element values are
        // read at the found slot itself.
        for (int d = 0; d < 3; ++d)
            momentum_slots[d] =
                momentum->RequireElementValueSlot(kNames[d], false, "Tecplot element output") + 1;
    }

    struct Value
    {
        std::string name;
        const CQVProcess* process;
        int slot;
    };
    bool velocity = false;
    const CQVProcess* momentum = nullptr;
    int momentum_slots[3] = {0, 0, 0};
    std::vector<Value> values;
};
}  // namespace

void COutput::ELEWriteDOMDataTEC()
{
    if (element_value_names.empty() || mesh == nullptr)
        return;
    std::string name = file_base_name + "_domain" + "_ele";
    if (getType() != ProcessType::INVALID_PROCESS)
        name += "_" + convertProcessTypeToString(getType());
    // A mesh type name of a single character is left out here, while DomainFileName takes one of
    // any length above 0.
    if (msh_type_name.size() > 1)
        name += "_" + FileNameWord(msh_type_name);
    name += ".tec";
    RemoveBeforeFirstWrite(name, write_started);
    const bool new_file = IsNewResultFile(name);
    trx::ResultFile os(name, std::ios::app);
    if (!os)
        return;
    // WriteELEVelocityTECHeader ends by writing the zone line itself, so both branches put exactly
    // one zone line before the data.
    if (new_file)
        WriteELEVelocityTECHeader(os);
    else
        WriteELEVelocityTECZone(os);
    WriteELEVelocity(os);
}

void COutput::WriteELEVelocityTECHeader(std::ostream& os)
{
    const ElementColumns columns(*this);
    {
        // This writer must be destroyed before the zone line is written through a second writer on
        // the same stream; otherwise the VARIABLES line would come after the zone line.
        ResultWriter w(os);
        w << "VARIABLES = \"X\",\"Y\",\"Z\"";
        if (columns.velocity)
            w << ",\"VX\",\"VY\",\"VZ\"";
        for (const ElementColumns::Value& v : columns.values)
            w << ',' << v.name;
        w << '\n';
    }
    WriteELEVelocityTECZone(os);
}

void COutput::WriteELEVelocityTECZone(std::ostream& os)
{
    ResultWriter w(os);
    w << "ZONE T=\"" << current_output_time << "s\", I=" << mesh->elements.size()
      << ", F=POINT, C=BLACK" << '\n';
}

void COutput::WriteELEVelocity(std::ostream& os)
{
    // Planned by the same constructor as the header's columns, so the values follow the header's
    // order as long as names and processes stay the same.
    const ElementColumns columns(*this);
    ResultWriter w(os);
    for (std::size_t i = 0; i < mesh->elements.size(); ++i)
    {
        const MeshLib::CElem& e = *mesh->elements[i];
        // The position in the mesh's element list doubles as the index of the element's values in
        // the processes.
        const long k = static_cast<long>(i);
        w << e.gravity_centre[0] << ' ' << e.gravity_centre[1] << ' ' << e.gravity_centre[2]
          << ' ';
        if (columns.velocity)
        {
            double v[3];
            // The momentum process has precedence; without one, the velocity comes from the
            // element's first Gauss point.
            if (columns.momentum != nullptr)
                for (int d = 0; d < 3; ++d)
                    v[d] = columns.momentum->ElementValueAt(k, columns.momentum_slots[d]);
            else
                FirstGaussPointVelocity(k, v);
            w << v[0] << ' ' << v[1] << ' ' << v[2] << ' ';
        }
        // These follow the velocity wherever its name stood in the list, just as in the header.
        for (const ElementColumns::Value& v : columns.values)
            w << v.process->ElementValueAt(k, v.slot) << ' ';
        w << '\n';
    }
}
