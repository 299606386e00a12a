// Surface output (members of COutput, output/output.h): the time curve of
// flux-weighted surface averages ($DIS_TYPE AVERAGE,
// "<fb>_TBC_SURFACE_<geo>.tec") and the surface profiles with every surface
// node and its values ("<fb>_sfc_<geo>_t<number>.tec").

#include <cmath>
#include <fstream>
#include <iostream>

#include "base/result_file.h"
#include "geo/gl_surface.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "output/output.h"
#include "output/result_writer.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
// Sum of value x |weight| over the nodes, divided by the sum of the weights.
// With all weights 0 the plain mean of the values (0 without nodes), and
// `zero_weights` is set.
double WeightedMean(const CQVProcess& pcs, int slot, const CQVProcess& flow, int flux_slot,
                    const std::vector<long>& nodes, bool& zero_weights)
{
    // Example: values 2 and 4 with fluxes -1 and 3 give (2 x 1 + 4 x 3) / (1 + 3) = 3.5. The
    // absolute value keeps inflow and outflow from cancelling in the sum of weights.
    double weighted = 0.0;
    double weights = 0.0;
    double plain = 0.0;
    for (const long n : nodes)
    {
        const double v = pcs.NodeValueAt(n, slot);
        const double w = std::fabs(flow.NodeValueAt(n, flux_slot));
        weighted += v * w;
        weights += w;
        plain += v;
    }
    if (weights > 0.0)
        return weighted / weights;
    // The flag is raised here and never lowered, so a caller can pass the same one for several
    // columns and learn at the end whether one of them fell back.
    zero_weights = true;
    return nodes.empty() ? 0.0 : plain / static_cast<double>(nodes.size());
}
}  // namespace

void COutput::NODWriteSFCAverageDataTEC(double time, int step)
{
    // GROUNDWATER_FLOW has precedence; LIQUID_FLOW supplies the weights when there is no such
    // process.
    const CQVProcess* flow = PCSFindByType(ProcessType::GROUNDWATER_FLOW);
    if (flow == nullptr)
        flow = PCSFindByType(ProcessType::LIQUID_FLOW);
    const int flux_slot = flow != nullptr ? flow->FindNodeValueSlot("FLUX", false) : kNoValueSlot;
    // The checks down to the mesh come before the old file is deleted, so an early return leaves
    // the file on disk as it was. A slot that passes this test also means that flow is not null,
    // which the averaging below relies on.
    if (flux_slot < 0)
    {
        std::cout << "Warning in COutput::NODWriteSFCAverageDataTEC - no FLUX of a "
                     "GROUNDWATER_FLOW or LIQUID_FLOW process"
                  << "\n";
        return;
    }
    Surface* surface = GEOFindSurfaceByName(geo_name);
    if (surface == nullptr)
    {
        std::cout << "Warning in COutput::NODWriteSFCAverageDataTEC - no GEO data" << "\n";
        return;
    }
    mesh = MSHGet(convertProcessTypeToString(getType()));
    if (mesh == nullptr)
    {
        std::cout << "Warning in COutput::NODWriteSFCAverageDataTEC - no MSH data" << "\n";
        return;
    }
    // May be null, in which case each column looks for its own transport process further down.
    process = PCSFindByType(getType());

    const std::string file_name = file_base_name + "_TBC_" + getGeometryTypeName() + "_" +
                                  FileNameWord(geo_name) + ".tec";
    RemoveBeforeFirstWrite(file_name, write_started);
    trx::ResultFile os(file_name, std::ios::app);
    if (!os)
        return;
    ResultWriter w(os);
    // The header depends on the step argument, not on what the file already holds.
    if (step == 0)
    {
        w << " TITLE = \"Time curve at surface\"\n" << " VARIABLES = Time ";
        for (const std::string& name : node_value_names)
            w << name << ' ';
        w << '\n' << " ZONE T=\"SFC=" << geo_name << "\"\n";
    }
    w << time << ' ';
    // Collected once and shared by all columns when the output has its own process; otherwise it
    // stays empty and each name gathers its own nodes.
    std::vector<long> own_nodes;
    if (process != nullptr)
        mesh->GetNodesOnSurface(*surface, own_nodes);
    bool zero_weights = false;
    for (const std::string& name : node_value_names)
    {
        // The new time level: the last slot of a primary variable, the only
        // slot of any other.
        const CQVProcess* pcs = process;
        const std::vector<long>* nodes = &own_nodes;
        std::vector<long> transport_nodes;
        if (pcs == nullptr)
        {
            // The name is looked up as a variable of a transport process, and the surface nodes
            // come from that process's mesh if it has one, so that node numbers and values belong
            // together.
            pcs = PCSFindByTypeAndVariable(ProcessType::MASS_TRANSPORT, name);
            if (pcs != nullptr)
                (pcs->mesh != nullptr ? pcs->mesh : mesh)->GetNodesOnSurface(*surface, transport_nodes);
            nodes = &transport_nodes;
        }
        const int slot = pcs != nullptr ? pcs->FindNodeValueSlot(name, true) : kNoValueSlot;
        // A name without a process or slot still writes 0, because the header lists every name and
        // a skipped value would shift the later columns.
        const double mean =
            slot >= 0 ? WeightedMean(*pcs, slot, *flow, flux_slot, *nodes, zero_weights) : 0.0;
        w << mean << ' ';
    }
    w << '\n';
    // Tested after the loop, so a call prints at most one warning however many columns used the
    // plain mean.
    if (zero_weights)
        std::cout << "Warning in COutput::NODWriteSFCAverageDataTEC - no flux through surface "
                  << geo_name << ": plain mean written" << "\n";
}

// Plans the columns first, then writes the header and one line per surface node from that plan.
// The number becomes part of the file name, so each number has its own file.
void COutput::NODWriteSFCDataTEC(int number_arg)
{
    if (node_value_names.empty())
        return;
    mesh = MSHGet(convertProcessTypeToString(getType()));
    process = PCSFindByType(getType());
    if (mesh == nullptr)
        return;
    const std::string file_name = file_base_name + "_sfc_" + FileNameWord(geo_name) + "_t" +
                                  std::to_string(number_arg) + ".tec";
    RemoveBeforeFirstWrite(file_name, write_started);
    trx::ResultFile os(file_name, std::ios::app);
    if (!os)
        return;

    // The columns, each name from the process that holds it, at its new level.
    struct Column
    {
        const CQVProcess* pcs;
        int slot;
    };
    std::vector<Column> columns;
    std::string header;
    for (const std::string& name : node_value_names)
    {
        CQVProcess* pcs = PCSFindByVariableName(name);
        if (pcs == nullptr)
            continue;
        // The member follows the loop and ends on the process of the last name that was found.
        process = pcs;
        columns.push_back({pcs, pcs->FindNodeValueSlot(name, true)});
        // Header and columns grow together; a name without a process enters neither, so the two
        // stay in step.
        header += name + ",";
    }
    ResultWriter w(os);
    w << " TITLE = \"Profile at surface\"\n"
      << " VARIABLES = \"X\",\"Y\",\"Z\"," << header << '\n'
      << " ZONE T=\"TIME=" << current_output_time << "\"\n";
    Surface* surface = GEOFindSurfaceByName(geo_name);
    if (surface == nullptr)
    {
        w << "Error in NODWritePLYDataTEC: polyline " << geo_name << " not found" << '\n';
        return;
    }
    std::vector<long> nodes;
    mesh->GetNodesOnSurface(*surface, nodes);
    for (const long n : nodes)
    {
        // The same number n indexes the mesh's nodes and the node values of each column's process,
        // though that process may differ from the one whose type chose the mesh.
        const MeshLib::CNode& node = *mesh->nodes[static_cast<std::size_t>(n)];
        w << node.x << ' ' << node.y << ' ' << node.z << ' ';
        for (const Column& c : columns)
            w << c.pcs->NodeValueAt(n, c.slot) << ' ';
        w << '\n';
    }
}
