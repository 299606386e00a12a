// The particle tracker record: its construction, the flow mesh it lives on
// and the uniform numbers it draws (particles/random_walk.h).

#include "particles/random_walk.h"

#include <cstdlib>
#include <ctime>

#include "mesh/element_locator.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"

namespace
{
constexpr ProcessType kTrackerFlowTypes[] = {
    ProcessType::GROUNDWATER_FLOW, ProcessType::LIQUID_FLOW, ProcessType::RICHARDS_FLOW,
    ProcessType::MULTI_PHASE_FLOW, ProcessType::TWO_PHASE_FLOW};

bool IsTrackerFlow(ProcessType type)
{
    for (const ProcessType t : kTrackerFlowTypes)
        if (t == type)
            return true;
    return false;
}
}  // namespace

RandomWalk::RandomWalk(int seed)
{
    if (seed == 0)
        std::srand(static_cast<unsigned>(std::time(nullptr)));
    else if (seed == 1)
        std::srand(1);
    // The registry is searched once, here, so processes must be registered before the tracker is
    // made; the first match wins.
    for (CQVProcess* p : process_registry)
        if (IsTrackerFlow(p->getType()))
        {
            flowProcess = p;
            break;
        }
}

RandomWalk::~RandomWalk() = default;

CFEMesh* FlowProcessMesh()
{
    CFEMesh* mesh = nullptr;
    // There is no break, so the last matching process decides, unlike in the constructor. A model
    // with only MULTI_PHASE_FLOW or TWO_PHASE_FLOW yields null, and GetRWPTFlowMesh turns to
    // FLUID_MOMENTUM.
    for (const CQVProcess* p : process_registry)
    {
        const ProcessType type = p->getType();
        if (type == ProcessType::RICHARDS_FLOW || type == ProcessType::LIQUID_FLOW ||
            type == ProcessType::GROUNDWATER_FLOW)
            mesh = MSHGet(p->TypeName());
    }
    return mesh;
}

CFEMesh* GetRWPTFlowMesh()
{
    CFEMesh* mesh = FlowProcessMesh();
    return mesh != nullptr ? mesh : MSHGet("FLUID_MOMENTUM");
}

RandomWalk* RWPTTracker()
{
    CFEMesh* mesh = GetRWPTFlowMesh();
    // The cast gives null both for an empty particle_tracker and for a tracker that is not a
    // RandomWalk.
    return mesh != nullptr ? dynamic_cast<RandomWalk*>(mesh->particle_tracker.get()) : nullptr;
}

double UniformRandom()
{
    // Adding 1.0 makes the sum a double, which avoids integer overflow and keeps the result below
    // 1: with RAND_MAX 32767 the largest value is 32767/32768.
    return std::rand() / (RAND_MAX + 1.0);
}
