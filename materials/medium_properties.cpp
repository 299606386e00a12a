/*
 * Owns the media and medium groups and links them to processes through the material group number
 * stored in mesh elements. MMPSetProcess follows these numbers from elements to media, while
 * CMediumGroup::Set writes them, so calling Set first changes which media a later MMPSetProcess
 * reaches.
 */
#include "materials/medium_properties.h"

#include <cstdio>
#include <iostream>

#include "materials/model_access.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"

std::vector<CMediumProperties*> medium_registry;
std::vector<CMediumGroup*> medium_group_registry;

CMediumProperties::CMediumProperties() = default;

void MMPDelete()
{
    for (CMediumProperties* m : medium_registry)
        delete m;
    // The deleted pointers must leave the registry, since other functions here dereference every
    // entry.
    medium_registry.clear();
}

void MMPSetProcess(CQVProcess* process)
{
    const CFEMesh* mesh = material_access::Model().MeshOf(process);
    if (!mesh)
    {
        for (CMediumProperties* m : medium_registry)
            m->process = process;
        return;
    }
    for (const MeshLib::CElem* element : mesh->elements)
    {
        const int group = element->patch_index;
        // Elements whose group has no medium are skipped, and media that no element uses keep
        // their earlier process.
        if (group >= 0 && group < static_cast<int>(medium_registry.size()))
            medium_registry[group]->process = process;
    }
}

bool MSHTestMMPGroups()
{
    // Groups index the registry from zero, so three groups need at least three media; surplus
    // media are accepted.
    if (medium_registry.size() >= static_cast<std::size_t>(MSHMaxMMPGroups()))
        return true;
    std::fputs("Error: not enough MMP data", stdout);
    return false;
}

std::vector<MediumFreeSurface> MMPFreeSurfaceSettings()
{
    std::vector<MediumFreeSurface> settings;
    for (const CMediumProperties* m : medium_registry)
        settings.push_back({m->unconfined_flow_group, m->geo_type});
    return settings;
}

void CMediumGroup::Set(CQVProcess* process)
{
    CFEMesh* mesh = material_access::Model().MeshOf(process);
    if (!mesh)
    {
        std::cout << "Warning in CSourceTermGroup::Set - no MSH data\n";
        return;
    }
    for (std::size_t i = 0; i < medium_registry.size(); ++i)
    {
        if (medium_registry[i]->pcs_type_name != process_type_name)
            continue;
        // The whole mesh is rewritten for each matching medium, replacing any groups the elements
        // had before.
        for (MeshLib::CElem* element : mesh->elements)
            element->patch_index = static_cast<int>(i);
    }
}

CMediumGroup* MMPGetGroup(const std::string& process_type_name)
{
    for (CMediumGroup* group : medium_group_registry)
        if (group->process_type_name == process_type_name)
            return group;
    return nullptr;
}

void MMPGroupDelete()
{
    for (CMediumGroup* group : medium_group_registry)
        delete group;
    medium_group_registry.clear();
}
