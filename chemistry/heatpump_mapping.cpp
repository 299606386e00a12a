// REACTINT::MapHeatpump2DHTo2DV: every node takes, after the heat solve, the
// temperature of the node of the reference row (z = heatpump_row_z) with
// its x coordinate; before the next solve the solver's own field is put
// back.

#include "base/run_warnings.h"
#include "chemistry/reaction_interface.h"
#include "chemistry/reaction_interface_model.h"
#include "control/time_discretization.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_node.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
// One entry per node: the first node of the reference row with the node's x
// coordinate, the node itself when the row has none.
std::vector<int> BuildNodeMap(const CFEMesh& mesh, double row_z)
{
    std::vector<std::size_t> row;
    for (std::size_t r = 0; r < mesh.nodes.size(); ++r)
        if (mesh.nodes[r]->z == row_z)
            row.push_back(r);
    std::vector<int> map;
    map.reserve(mesh.nodes.size());
    long several = 0;
    for (std::size_t i = 0; i < mesh.nodes.size(); ++i)
    {
        int partner = static_cast<int>(i);
        int partners = 0;
        for (std::size_t r : row)
            if (mesh.nodes[r]->x == mesh.nodes[i]->x)
            {
                if (partners == 0)
                    partner = static_cast<int>(r);
                ++partners;
            }
        several += partners > 1 ? 1 : 0;
        map.push_back(partner);
    }
    if (several > 0)
        trx::Warning(" Warning in REACTINT::MapHeatpump2DHTo2DV: ", several,
                     " nodes have more than one node of the row z = ", row_z,
                     " with their x coordinate; they take the first\n");
    return map;
}
}  // namespace

void REACTINT::MapHeatpump2DHTo2DV(bool after_solve)
{
    constexpr const char* kWhere = "REACTINT::MapHeatpump2DHTo2DV";
    CQVProcess* heat = PCSFindByTypeName("HEAT_TRANSPORT");
    if (heat == nullptr)
        return;
    const CFEMesh& mesh = reaction_interface_model::FirstMesh(kWhere);
    const long n = static_cast<long>(mesh.nodes.size());
    const int old_level = heat->RequireNodeValueSlot("TEMPERATURE1", false, kWhere);
    const int new_level = old_level + 1;
    const std::size_t nodes = static_cast<std::size_t>(n);
    if (!after_solve)
    {
        if (current_time_step == 1)
            return;
        // The solver goes on from its own field of the last solve.
        if (heatpump_saved_temperatures.size() == nodes)
            for (long i = 0; i < n; ++i)
            {
                const double t = heatpump_saved_temperatures[static_cast<std::size_t>(i)];
                heat->SetNodeValueAt(i, new_level, t);
                heat->SetNodeValueAt(i, old_level, t);
            }
    }
    // Built once, at the first call that maps (also when the heat process
    // is solved more than once in the first step).
    if (heatpump_node_map.size() != nodes)
        heatpump_node_map = BuildNodeMap(mesh, heatpump_row_z);
    heatpump_saved_temperatures.resize(nodes);
    for (long i = 0; i < n; ++i)
        heatpump_saved_temperatures[static_cast<std::size_t>(i)] = heat->NodeValueAt(i, new_level);
    for (long i = 0; i < n; ++i)
        heat->SetNodeValueAt(
            i, new_level,
            heatpump_saved_temperatures[static_cast<std::size_t>(
                heatpump_node_map[static_cast<std::size_t>(i)])]);
}
