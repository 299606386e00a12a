/*
 * Checked lookups for the other parts of the reaction interface: they hand out references into the
 * registries of the model, own nothing and keep no copy, so each call looks its object up again.
 * `where` is the caller's name and serves the messages alone. SetElementPorosities uses the mesh
 * and flow process lookups to carry node porosities over to the elements.
 */
#include "chemistry/reaction_interface_model.h"

#include "base/fatal_error.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace reaction_interface_model
{
const CFEMesh& FirstMesh(const char* where)
{
    if (mesh_registry.empty() || mesh_registry.front() == nullptr)
        trx::FatalError("Error in ", where, ": the reaction interface needs a mesh\n");
    return *mesh_registry.front();
}

CQVProcess& FlowProcess(const char* where)
{
    CQVProcess* flow = PCSGetFlowProcess();
    if (flow == nullptr)
        trx::FatalError("Error in ", where, ": the reaction interface needs a flow process\n");
    return *flow;
}

CMediumProperties& MediumOf(const MeshLib::CElem& element, const char* where)
{
    const int group = element.GetPatchIndex();
    // The sign is tested before the cast, since -1 as an unsigned number would be a huge index.
    // With three media the groups 0 to 2 pass.
    if (group < 0 || static_cast<std::size_t>(group) >= medium_registry.size())
        trx::FatalError("Error in ", where, ": element ", element.index,
                        " has the material group ", group, ", which no medium has\n");
    return *medium_registry[static_cast<std::size_t>(group)];
}

CFluidProperties& Liquid(const char* where)
{
    CFluidProperties* liquid = MFPGet("LIQUID");
    if (liquid == nullptr)
        trx::FatalError("Error in ", where, ": the reaction interface needs a LIQUID fluid\n");
    return *liquid;
}

void SetElementPorosities(const std::vector<double>& node_porosity, const char* where)
{
    const CFEMesh& mesh = FirstMesh(where);
    CQVProcess& flow = FlowProcess(where);
    // The new level lies one slot behind the old one, so the old POROSITY of the element stays as
    // it is.
    const int slot = flow.RequireElementValueSlot("POROSITY", false, where) + 1;
    for (std::size_t e = 0; e < mesh.elements.size(); ++e)
    {
        const MeshLib::CElem& element = *mesh.elements[e];
        const int count = element.GetNodeCount(false);
        double sum = 0.0;
        for (int k = 0; k < count; ++k)
        {
            const auto node = static_cast<std::size_t>(element.node_indices[k]);
            if (node >= node_porosity.size())
                trx::FatalError("Error in ", where, ": the reaction interface has no porosity of ",
                                "node ", node, "\n");
            sum += node_porosity[node];
        }
        // A plain mean, not weighted by volume or distance: nodes with 0.2, 0.3 and 0.4 give 0.3.
        // An element without nodes gets 0 instead of a division by zero.
        flow.SetElementValueAt(static_cast<long>(e), slot, count > 0 ? sum / count : 0.0);
    }
}
}  // namespace reaction_interface_model
