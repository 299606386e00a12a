// Element activity of a process: deactivated material groups and the
// time-controlled excavation front (CQVProcess::MarkDeactivatedElements,
// CQVProcess::MarkExcavatedElements).

#include <algorithm>

#include "control/time_curves.h"
#include "control/time_discretization.h"
#include "mesh/fem_mesh.h"
#include "process/process.h"

namespace
{
// How far (in model length) an element centre may lie behind the offset and
// still be reached by the front.
constexpr double kFrontReach = 0.001;
}  // namespace

void CQVProcess::MarkDeactivatedElements()
{
    if (mesh == nullptr)
        return;
    const auto listed_group = [this](int group)
    {
        return deactivated_subdomain_count > 0 &&
               std::find(deactivated_subdomains.begin(), deactivated_subdomains.end(), group) !=
                   deactivated_subdomains.end();
    };
    for (MeshLib::CElem* e : mesh->elements)
    {
        const bool listed = listed_group(e->patch_index);
        if (listed)
            e->MarkWithNodesAndEdges(false);
        if (excavation_material_group >= 0 && e->patch_index == excavation_material_group &&
            (!e->marked || e->excavation_state == 0))
            e->MarkWithNodesAndEdges(false);
        else if (!listed)
            e->MarkWithNodesAndEdges(true);
    }
    mesh->ConnectNodesToElements(mesh->quadratic);
}

void CQVProcess::MarkExcavatedElements()
{
    if (mesh == nullptr || excavation_material_group < 0)
        return;
    int valid = 0;
    const double front = GetCurveValue(excavation_curve, 0, current_time, valid);
    for (MeshLib::CElem* e : mesh->elements)
    {
        if (e->patch_index != excavation_material_group || e->excavation_state != -1)
            continue;
        const double x = e->gravity_centre[excavation_axis];
        if (x < front + excavation_offset && x - excavation_offset > -kFrontReach)
            e->excavation_state = 1;
    }
}
