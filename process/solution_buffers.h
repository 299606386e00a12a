#pragma once
// PrimarySolutionBuffers: the two solution buffers of the error-based step
// proposal (PI_AUTO_STEP_SIZE). The run driver owns one set for the whole
// model and hands it to every process (CQVProcess::solution_buffers); the
// processes fill and read them in their non-linear loop:
//
//   step_start  the new levels of the primary variables at the start of the
//               step (CQVProcess::SavePrimaryVariables)
//   iterate     the new levels before the update of the latest non-linear
//               iteration (CQVProcess::ExecuteIteration)
//
// Both are laid out like the equation system's vectors: primary variable i
// at equation node j is entry i x n + j (n the mesh's linear node count).

#include <cstddef>
#include <vector>

struct PrimarySolutionBuffers
{
    std::vector<double> step_start;
    std::vector<double> iterate;

    // Grows both buffers to at least `size` entries (new entries 0).
    void Reserve(std::size_t size)
    {
        if (step_start.size() < size)
            step_start.resize(size, 0.0);
        if (iterate.size() < size)
            iterate.resize(size, 0.0);
    }
};
