/*
 * Looks up the process's HEAD values and the overland mesh, if present, and hands them to the
 * column mover.
 */
#include "process/free_surface_nodes.h"

#include "mesh/fem_mesh.h"
#include "mesh/free_surface.h"
#include "process/process.h"
#include "process/process_lookup.h"

void MSHMoveFreeSurfaceNodes(CQVProcess* process)
{
    CFEMesh* mesh = process == nullptr ? nullptr : process->mesh;
    if (mesh == nullptr)
        return;
    const int head_slot = process->RequireNodeValueSlot("HEAD", false, "MSHMoveFreeSurfaceNodes");
    const CQVProcess* overland = PCSFindByTypeName("OVERLAND_FLOW");
    // head_slot is the old time level; the slot after it holds the new one.
    MSHMoveNodeColumns(*mesh, process->NodeValueArray(head_slot + 1),
                       overland != nullptr ? overland->mesh : nullptr);
}
