// Point breakthrough curves of an output (members of COutput,
// output/output.h): one line per dispatcher call with the values at the mesh
// node nearest to the output's point ("<fb>_time_<geo>[_<PCS>][_<msh>].tec"),
// and the file "<PCS>_time_POINTS" that all COMBINE_POINTS outputs of a
// process type share, beside the model files.

#include <fstream>
#include <iostream>
#include <memory>

#include "base/result_file.h"
#include "geo/point.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "output/curve_columns.h"
#include "output/output.h"
#include "output/result_writer.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
// Below this time an output call is the initial output.
constexpr double kInitialTime = 1e-20;

// The first match in registry order is used; null means that the curve gets no invariant columns.
const CQVProcess* FirstDeformationProcess()
{
    for (const CQVProcess* pcs : process_registry)
        if (isDeformationProcess(pcs->getType()))
            return pcs;
    return nullptr;
}

void WarnNoProcess()
{
    std::cout << "Warning in COutput::NODWritePLYDataTEC - no PCS data" << "\n";
}

// The value columns of a breakthrough curve and their header pieces.
void PlanPointColumns(COutput& out, std::vector<CurveColumn>& columns, std::string& header)
{
    // Header pieces and columns are added together, in one order, so that each number stands under
    // its name. The plan is made anew at every call although the header is written only at step 0,
    // so the same names must be found each time or the lines no longer fit the header.
    if (process_registry.empty())
        return;
    const ProcessType type = out.getType();
    if (type == ProcessType::MASS_TRANSPORT)
    {
        // One column per transport process that holds the name as a primary
        // variable (old and new level), at its new level.
        for (const std::string& name : out.node_value_names)
            for (CQVProcess* pcs : process_registry)
            {
                if (pcs->getType() != ProcessType::MASS_TRANSPORT)
                    continue;
                // The search without the new level gives the old slot, and the new level lies
                // right behind it: old slot 4 means column slot 5. If both searches give the same
                // slot, the name has no separate new level and is skipped for this process.
                const int first = pcs->FindNodeValueSlot(name, false);
                if (first < 0 || pcs->FindNodeValueSlot(name, true) == first)
                    continue;
                out.process = pcs;
                header += " \"" + name + "\" ";
                columns.push_back({CurveColumn::Kind::kValue, pcs, first + 1, name});
            }
        return;
    }
    for (const std::string& name : out.node_value_names)
    {
        // "FLUX" is computed instead of read from a node value, so its column carries slot 0
        // merely as a filler. For OVERLAND_FLOW the name is looked up like any other value.
        if (name == "FLUX" && type != ProcessType::OVERLAND_FLOW)
        {
            CQVProcess* pcs = nullptr;
            if (type != ProcessType::INVALID_PROCESS)
                pcs = out.getOwnerProcess() != nullptr ? out.getOwnerProcess() : PCSFindByType(type);
            else if (!out.msh_type_name.empty())
                pcs = PCSFindByTypeName(out.msh_type_name);
            if (pcs == nullptr)
            {
                WarnNoProcess();
                continue;
            }
            header += " \"" + name + "\" ";
            columns.push_back({CurveColumn::Kind::kInnerFlux, pcs, 0, name});
            continue;
        }
        CQVProcess* pcs = nullptr;
        if (type != ProcessType::INVALID_PROCESS)
            pcs = PCSFindByType(type);
        else if (!out.msh_type_name.empty())
            pcs = PCSFindByTypeName(out.msh_type_name);
        // The process chosen by type may lack the value; then any process that holds it is taken.
        if (pcs == nullptr || pcs->FindNodeValueSlot(name, true) < 0)
            pcs = PCSFindByVariableName(name);
        const int slot = pcs != nullptr ? pcs->FindNodeValueSlot(name, true) : kNoValueSlot;
        // A value that is not found loses both its header piece and its column, which keeps the
        // two in step.
        if (slot < 0)
        {
            WarnNoProcess();
            continue;
        }
        out.process = pcs;
        header += " \"" + name + "\" ";
        columns.push_back({CurveColumn::Kind::kValue, pcs, slot, name});
        // The complement is derived from the same slot as the value just added, so it stands
        // directly behind it and needs no slot of its own.
        if (HasSaturationComplement(*pcs, name))
        {
            header += "SATURATION2 ";
            columns.push_back({CurveColumn::Kind::kComplement, pcs, slot, name});
        }
    }
}
}  // namespace

// Writes one line for the mesh node nearest to the point. Without a mesh, a point geometry or a
// near node it returns before any file is touched.
void COutput::NODWritePNTDataTEC(double time, int step)
{
    const auto* point = dynamic_cast<const GEOLIB::Point*>(getGeometryObject());
    if (mesh == nullptr || point == nullptr)
        return;
    const long node = mesh->GetNearestNode(*point);
    if (node < 0)
        return;
    const CQVProcess* deformation = FirstDeformationProcess();
    std::string file_name = file_base_name + "_time_";
    BuildTECFileName(file_name, true, true, true);

    std::vector<CurveColumn> columns;
    std::string header;
    PlanPointColumns(*this, columns, header);
    const std::unique_ptr<InvariantColumns> invariants =
        deformation != nullptr ? std::make_unique<InvariantColumns>(*deformation, *mesh) : nullptr;

    // The file is opened for appending, so results of an earlier run have to go before the first
    // write. DispatchTecplot sets write_started after this method returns, which keeps later calls
    // from removing the curve.
    RemoveBeforeFirstWrite(file_name, write_started);
    trx::ResultFile os(file_name, std::ios::app);
    if (!os)
        return;
    ResultWriter w(os);
    const bool gnuplot = dat_type_name == "GNUPLOT";
    const bool random_walk = getType() == ProcessType::RANDOM_WALK;
    // The header belongs to step 0 alone; the lines of later steps are appended below it.
    if (step == 0)
    {
        if (gnuplot)
            w << "# ";
        else
            w << " TITLE = \"Time curves in points\"\n";
        w << " VARIABLES = \"TIME \" ";
        if (random_walk)
            w << "leavingParticles ";
        w << header;
        // The invariants come before the fluid values, in the header as in
        // the lines, a blank apart.
        if (invariants)
            w << InvariantColumns::kHeader << ' ';
        for (const std::string& name : fluid_value_names)
            w << " \"" << name << "\" ";
        w << '\n';
        if (gnuplot)
            w << "# ";
        w << " ZONE T=\"POINT=";
        // A name that already contains "POINT" is written as it is: "POINT4" gives "POINT=POINT4".
        // Other names get the geometry type name in front.
        if (geo_name.find("POINT") == std::string::npos)
            w << getGeometryTypeName();
        w << geo_name << "\"\n";
    }
    // The order from here on must be that of the header: time, leaving particles, planned columns,
    // invariants, fluid values.
    w << time << ' ';
    // Without a tracker a 0 is written, so the line keeps its number of columns.
    if (random_walk)
        w << (mesh->particle_tracker ? mesh->particle_tracker->leaving_particles : 0) << ' ';
    for (const CurveColumn& c : columns)
        w << CurveColumnValue(c, *mesh, node, true) << ' ';
    if (invariants)
        invariants->Write(w, node);
    // Fluid values belong to no process, hence the null process and the unused slot; the name
    // alone selects them.
    for (const std::string& name : fluid_value_names)
        w << CurveColumnValue({CurveColumn::Kind::kFluid, nullptr, 0, name}, *mesh, node, false)
          << ' ';
    w << '\n';
}

// Several outputs append to this one file, so write_started of a single output cannot tell when it
// is new. The initial call removes it instead and writes nothing; the values start with the first
// later call.
void COutput::NODWritePointsCombined(double time)
{
    const std::string type_name = convertProcessTypeToString(getType());
    const std::string file_name = BesideFileBase(file_base_name, type_name + "_time_POINTS");
    // The test reads the member set by DispatchOne, not the argument. Each output of the type
    // removes the file in the initial round, before anything has been appended.
    if (current_output_time < kInitialTime)
    {
        RemoveResultFile(file_name);
        return;
    }
    // The mesh is looked up by process type here, so the member `mesh` is not used.
    const CFEMesh* points_mesh = MSHGet(type_name);
    const CQVProcess* pcs = PCSFindByType(getType());
    const auto* point = dynamic_cast<const GEOLIB::Point*>(getGeometryObject());
    if (points_mesh == nullptr || pcs == nullptr || point == nullptr)
        return;
    const long node = points_mesh->GetNearestNode(*point);
    if (node < 0)
        return;
    trx::ResultFile os(file_name, std::ios::app);
    if (!os)
        return;
    ResultWriter w(os);
    w << geo_name << ' ';
    for (const std::string& name : node_value_names)
    {
        const int slot = pcs->FindNodeValueSlot(name, true);
        if (slot < 0)
            continue;
        // The point name is written once, ahead of the loop, and each value ends its own line.
        // With two values the first line starts with the point name and the second with "time".
        w << "time " << time << ' ' << name << ' ' << pcs->NodeValueAt(node, slot) << " \n";
    }
}
