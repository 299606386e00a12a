// Binding of the output definitions to their processes and meshes, the check
// that drops node values no process holds, and the process and slot lookups
// of the writers (members of COutput, output/output.h).

#include <algorithm>
#include <iostream>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/run_warnings.h"
#include "base/unknown_keywords.h"
#include "mesh/mesh_registry.h"
#include "output/output.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
struct NameMapping
{
    const char* name;
    const char* written_as;
};

// Names under which node values of a mesh in the XZ plane are written to PVD.
constexpr NameMapping kXZPlaneNames[] = {
    {"DISPLACEMENT_Y1", "DISPLACEMENT_Z1"}, {"DISPLACEMENT_Z1", "DISPLACEMENT_Y1"},
    {"STRESS_XY", "STRESS_XZ"},             {"STRESS_YY", "STRESS_ZZ"},
    {"STRESS_ZZ", "STRESS_YY"},             {"STRESS_XZ", "STRESS_XY"},
    {"STRAIN_XY", "STRAIN_XZ"},             {"STRAIN_YY", "STRAIN_ZZ"},
    {"STRAIN_ZZ", "STRAIN_YY"},             {"STRAIN_XZ", "STRAIN_XY"},
    {"VELOCITY_Y1", "VELOCITY_Z1"},         {"VELOCITY_Z1", "VELOCITY_Y1"},
    {"VELOCITY_Y2", "VELOCITY_Z2"},         {"VELOCITY_Z2", "VELOCITY_Y2"},
};

constexpr int kXZPlaneCode = 22;

// The table is searched once and the result is not looked up again, so the paired entries swap
// names instead of undoing each other: "STRESS_YY" becomes "STRESS_ZZ" and stays so. A name
// outside the table, such as "DISPLACEMENT_X1", is returned unchanged.
std::string XZPlaneName(const std::string& name)
{
    for (const NameMapping& m : kXZPlaneNames)
        if (name == m.name)
            return m.written_as;
    return name;
}

// The match is exact and covers the whole name, phase digit included.
bool HoldsNodeValue(const CQVProcess& pcs, const std::string& name)
{
    return std::find(pcs.node_value_names.begin(), pcs.node_value_names.end(), name) !=
           pcs.node_value_names.end();
}

bool HoldsElementValue(const CQVProcess& pcs, const std::string& name)
{
    return std::find(pcs.element_value_names.begin(), pcs.element_value_names.end(), name) !=
           pcs.element_value_names.end();
}

// The writers by the files they write: the Tecplot family shares its files.
enum class Writer
{
    kTecplot,
    kLegacyVtk,
    kPvd,
    kOther,  // the water balance and the combined points, beside the model
};

// "VTK" and the two kOther words must match exactly, while "PVD" may stand anywhere in the word.
// Whatever is left counts as Tecplot, so an unknown word is compared with the Tecplot outputs in
// WriteSameFiles.
Writer WriterOf(const std::string& dat_type)
{
    if (dat_type == "VTK")
        return Writer::kLegacyVtk;
    if (dat_type.find("PVD") != std::string::npos)
        return Writer::kPvd;
    if (dat_type == "WATER_BALANCE" || dat_type == "COMBINE_POINTS")
        return Writer::kOther;
    return Writer::kTecplot;
}

// True when `b` would write files of `a`: their names are made of the same
// writer, file base name, geometry, process type and mesh type.
bool WriteSameFiles(const COutput& a, const COutput& b)
{
    // kOther never counts as a clash: COMBINE_POINTS outputs of one process type append to a
    // common file on purpose, and a changed base name is not wanted there.
    const Writer writer = WriterOf(a.dat_type_name);
    return writer != Writer::kOther && writer == WriterOf(b.dat_type_name) &&
           a.file_base_name == b.file_base_name && a.getGeometryType() == b.getGeometryType() &&
           a.getGeoName() == b.getGeoName() && a.getType() == b.getType() &&
           a.msh_type_name == b.msh_type_name;
}

// The geometry part of the "no PCS data" warning.
std::string GeometryPart(const COutput& out)
{
    // checkConsistency puts this text in the middle of its warning, after "in", so each case
    // returns a phrase without a line end.
    switch (out.getGeometryType())
    {
        case GeoType::POINT:
            return "POINT " + out.getGeoName();
        case GeoType::POLYLINE:
            return "POLYLINE " + out.getGeoName();
        case GeoType::SURFACE:
            return "SURFACE " + out.getGeoName();
        case GeoType::VOLUME:
            return "VOLUME " + out.getGeoName();
        case GeoType::DOMAIN:
            return "DOMAIN " + out.getGeoName();
        default:
            return "WARNING: COutput::checkConsistency - invalid geo type";
    }
}
}  // namespace

// Binds the output to its process first and to its mesh second, because the mesh lookup and the
// renaming depend on what was found before. An output without a process type is bound through its
// mesh type name. If that name matches no process the run ends, whereas an empty name only gives a
// notice and the setup goes on.
void COutput::init()
{
    if (getType() == ProcessType::INVALID_PROCESS)
    {
        trx::WarningToStderr(
            "COutput::init(): could not initialize process pointer (process type "
            "INVALID_PROCESS) and appropriate mesh\n");
        trx::NoticeToStderr(
            "COutput::init(): trying to fetch process pointer using msh_type_name ... \n");
        if (!msh_type_name.empty())
        {
            CQVProcess* pcs = PCSFindByTypeName(msh_type_name);
            if (pcs == nullptr)
                trx::FatalErrorToStderr(" failed", "\n");
            setOwnerProcess(pcs);
            trx::NoticeToStderr(" successful\n");
        }
        else
            trx::NoticeToStderr(" failed\n");
    }
    // getType() is read again here, after setOwnerProcess, so the owner has to be set before this
    // line. A null mesh is accepted by the renaming below.
    mesh = MSHGet(convertProcessTypeToString(getType()));
    RenameVariablesForXZPlane(mesh);
}

// Fills node_output_names with one entry for each entry of node_value_names, in the same order.
// Only the written names change: the slot lookups in GetNodeIndexVector keep using
// node_value_names, under which the processes hold their values. With no node values the list is
// left as it is.
void COutput::RenameVariablesForXZPlane(const CFEMesh* of_mesh)
{
    if (node_value_names.empty())
        return;
    // Clearing first keeps the two lists the same length when this is called again; the loop below
    // only appends.
    node_output_names.clear();
    if (of_mesh != nullptr && of_mesh->coordinate_system == kXZPlaneCode &&
        dat_type_name == "PVD")
    {
        std::cout << "-> recognized XZ plane for PVD output." << "\n";
        for (const std::string& name : node_value_names)
            node_output_names.push_back(XZPlaneName(name));
        return;
    }
    node_output_names = node_value_names;
}

// Looks for each node value name in every process of the registry, not just in the output's own
// process. The first name that nobody holds ends the run, so later missing names are not reported
// in the same run.
void COutput::checkConsistency()
{
    if (node_value_names.empty())
        return;
    for (const std::string& name : node_value_names)
    {
        const bool held = std::any_of(process_registry.begin(), process_registry.end(),
                                      [&](const CQVProcess* pcs)
                                      { return HoldsNodeValue(*pcs, name); });
        if (held)
            continue;
        // An output without the values it names would not be the one asked
        // for: the run ends here, naming the values the processes have.
        std::cout << "Warning - no PCS data for output variable " << name << " in "
                  << GeometryPart(*this) << "\n";
        // The names are collected in registry order, and each is listed once even when several
        // processes hold it.
        std::vector<std::string> held_names;
        for (const CQVProcess* pcs : process_registry)
            for (const std::string& n : pcs->node_value_names)
                if (std::find(held_names.begin(), held_names.end(), n) == held_names.end())
                    held_names.push_back(n);
        // The place can be empty, and then the message leaves out the "of ..." part.
        const std::string place = trx::DescribeInputPlace(read_at);
        trx::FatalError("Error: the #OUTPUT block", place.empty() ? "" : " of " + place,
                        " names the node value \"", name,
                        "\", which no process holds; the processes hold ",
                        trx::QuotedList(held_names), "\n");
    }
}

// The process type decides first, then the mesh type name, and only if that finds nothing does the
// value name itself. A process found by type or mesh type is returned without asking whether it
// holds the name, so a caller still has to check the slot it gets.
CQVProcess* COutput::GetPCSByNodeValue(const std::string& name) const
{
    CQVProcess* pcs = nullptr;
    if (getType() != ProcessType::INVALID_PROCESS)
        pcs = PCSFindByType(getType());
    else if (!msh_type_name.empty())
        pcs = PCSFindByTypeName(msh_type_name);
    return pcs != nullptr ? pcs : PCSFindByVariableName(name);
}

// The bound owner process goes before a search by type. There is no value name to fall back on
// here, so an output with neither a type nor a mesh type name gets null.
CQVProcess* COutput::GetPCS() const
{
    if (getType() != ProcessType::INVALID_PROCESS)
        return getOwnerProcess() != nullptr ? getOwnerProcess() : PCSFindByType(getType());
    if (!msh_type_name.empty())
        return PCSFindByTypeName(msh_type_name);
    return nullptr;
}

CQVProcess* COutput::GetPCSByELEValue(const std::string& name) const
{
    return PCSForElementValue(getType(), msh_type_name, name);
}

// Follows the same order as GetPCSByNodeValue, but the last resort searches the element value
// names. When several processes hold the name, the first in registry order is taken. It is a free
// function, so the lookup also works without a COutput.
CQVProcess* PCSForElementValue(ProcessType type, const std::string& msh_type_name,
                               const std::string& name)
{
    CQVProcess* pcs = nullptr;
    if (type != ProcessType::INVALID_PROCESS)
        pcs = PCSFindByType(type);
    else if (!msh_type_name.empty())
        pcs = PCSFindByTypeName(msh_type_name);
    if (pcs != nullptr)
        return pcs;
    for (CQVProcess* candidate : process_registry)
        if (HoldsElementValue(*candidate, name))
            return candidate;
    return nullptr;
}

// Fills slots[i] for node_value_names[i], up to the shorter of the two lists. The caller sizes the
// vector and should preset its entries, since a missing process ends the method early and leaves
// the remaining entries untouched.
void COutput::GetNodeIndexVector(std::vector<int>& slots) const
{
    const std::size_t count = std::min(slots.size(), node_value_names.size());
    auto warn_missing = [](const std::string& name)
    { std::cout << "Warning in COutput::GetNodeIndexVector - no PCS data: " << name << "\n"; };
    if (getType() != ProcessType::INVALID_PROCESS)
    {
        CQVProcess* pcs = PCSFindByType(getType());
        for (std::size_t i = 0; i < count; ++i)
        {
            const std::string& name = node_value_names[i];
            // Several transport processes can share this type, each with its own variable, so the
            // process is looked up anew for each name. For other types the one found before the
            // loop serves all names.
            if (getType() == ProcessType::MASS_TRANSPORT)
                pcs = PCSFindByTypeAndVariable(ProcessType::MASS_TRANSPORT, name);
            if (pcs == nullptr)
            {
                warn_missing(name);
                return;
            }
            slots[i] = pcs->FindNodeValueSlot(name, true);
        }
        return;
    }
    if (!msh_type_name.empty())
    {
        const CQVProcess* pcs = PCSFindByTypeName(msh_type_name);
        if (pcs == nullptr)
        {
            std::cout << "Warning in COutput::GetNodeIndexVector - no PCS data" << "\n";
            return;
        }
        for (std::size_t i = 0; i < count; ++i)
            slots[i] = pcs->FindNodeValueSlot(node_value_names[i], true);
        return;
    }
    // With neither a type nor a mesh type name, a value name alone picks the process. That is done
    // only when there is exactly one mesh; otherwise the slots keep the caller's values.
    if (mesh_registry.size() != 1)
        return;
    for (std::size_t i = 0; i < count; ++i)
    {
        const CQVProcess* pcs = PCSFindByVariableName(node_value_names[i]);
        if (pcs == nullptr)
        {
            warn_missing(node_value_names[i]);
            return;
        }
        slots[i] = pcs->FindNodeValueSlot(node_value_names[i], true);
    }
}

// Unlike GetNodeIndexVector, this goes on after a miss and marks that entry with kNoValueSlot, so
// the entries behind it are still filled. An empty first name counts as no element values at all.
void COutput::GetELEValuesIndexVector(std::vector<int>& slots) const
{
    if (element_value_names.empty() || element_value_names[0].empty())
        return;
    const std::size_t count = std::min(slots.size(), element_value_names.size());
    for (std::size_t i = 0; i < count; ++i)
    {
        const CQVProcess* pcs = GetPCSByELEValue(element_value_names[i]);
        slots[i] = pcs != nullptr ? pcs->FindElementValueSlot(element_value_names[i], false)
                                  : kNoValueSlot;
    }
}

// Checks all outputs for missing values before it changes any file name. It has to run before the
// first output is written, because the writers build their file names from file_base_name at each
// call.
void OUTCheck()
{
    std::cout << "Checking output data " << "\n";
    for (COutput* out : output_registry)
        out->checkConsistency();
    for (std::size_t i = 0; i < output_registry.size(); ++i)
    {
        COutput& later = *output_registry[i];
        const auto same_files = [&](const COutput* earlier)
        { return WriteSameFiles(*earlier, later); };
        // Only earlier outputs are compared, so the first of a group keeps its name. Since names
        // change as the loop runs, three equal outputs named "out" with numbers 0, 1 and 2 end as
        // "out", "out_1" and "out_2": the third still matches the first.
        if (std::none_of(output_registry.begin(), output_registry.begin() + i, same_files))
            continue;
        later.file_base_name += "_" + std::to_string(later.number);
        const std::string place = trx::DescribeInputPlace(later.read_at);
        std::cout << "Note: the #OUTPUT block" << (place.empty() ? "" : " of " + place)
                  << " would write the files of an earlier output; its file names carry \"_"
                  << later.number << "\"\n";
    }
}

// When several outputs name the same particle value, the first in registry order is returned; null
// means that none does.
COutput* OUTGetByRWPTValueName(const std::string& name)
{
    for (COutput* out : output_registry)
        if (std::find(out->particle_value_names.begin(), out->particle_value_names.end(), name) !=
            out->particle_value_names.end())
            return out;
    return nullptr;
}

// Both ends belong to the run: for a run from 0 to 100 the time 100 is accepted and 100.5 ends the
// program.
void OUTCheckTimes(double start, double end)
{
    for (const COutput* out : output_registry)
        for (const double t : out->output_times)
            if (t < start || t > end)
                trx::FatalError("Error: the #OUTPUT block of ",
                                trx::DescribeInputPlace(out->read_at), " lists the output time ", t,
                                ", outside the run from ", start, " to ", end,
                                " ($TIME_START, $TIME_END)\n");
}
