// Particle output: the particle files "<base>_RWPT_<step>.particles.vtk"
// (WriteParticleVTK) and the choice, after each particle step, of the steps
// and times that write them (RandomWalk::WriteOutput).

#include <cstdio>
#include <ios>
#include <string>

#include "base/fatal_error.h"
#include "base/model_paths.h"
#include "base/result_file.h"
#include "output/output.h"
#include "particles/random_walk.h"

namespace
{
constexpr const char* kWrittenName = "PARTICLES";

// The first listed time that `time` has reached, removed from the list;
// false when none is reached.
bool ConsumeReachedTime(COutput& out, double time)
{
    // The scan follows list order, not size: with times 10 and 20 and time 25, this call removes
    // 10 and the next one removes 20.
    for (auto it = out.output_times.begin(); it != out.output_times.end(); ++it)
        if (time >= *it)
        {
            out.output_times.erase(it);
            // Returning at once matters, since erase leaves the iterator invalid for a further
            // loop step.
            return true;
        }
    return false;
}
}  // namespace

void WriteParticleVTK(int step)
{
    const RandomWalk* tracker = RWPTTracker();
    if (tracker == nullptr)
        trx::FatalError("Error: WriteParticleVTK: the model has no mesh with a particle tracker\n");
    char number[16];
    // A 32-bit step needs at most 11 characters and the terminator, so 16 hold it.
    std::snprintf(number, sizeof number, "%i", step);
    trx::ResultFile os(model_base_name + "_RWPT_" + number + ".particles.vtk", std::ios::trunc);
    if (!os)
        return;
    os.setf(std::ios::scientific, std::ios::floatfield);
    os.precision(12);
    // PCTRead sets this count to traces.size(), which keeps the index loops below inside the
    // vector.
    const int n = tracker->numOfParticles;
    os << "# vtk DataFile Version 3.6.2\n"
       << "Particle file: Quennavale->Paraview. Current time (s) = " << tracker->outputTime << "\n"
       << "ASCII\n"
       << "\n"
       << "DATASET POLYDATA\n"
       << "POINTS " << n << " double\n";
    for (int i = 0; i < n; ++i)
    {
        const Particle& p = tracker->traces[static_cast<std::size_t>(i)].Now;
        os << p.x << " " << p.y << " " << p.z << "\n";
    }
    // Each vertex entry is two integers, the count 1 and a point index, so 3 particles give
    // "VERTICES 3 6".
    os << "VERTICES " << n << " " << 2 * n << "\n";
    for (int i = 0; i < n; ++i)
        os << "1 " << i << "\n";
    // Point data carry no index: a value belongs to the point at the same position, so these loops
    // must keep the order of the POINTS loop.
    os << "\n"
       << "POINT_DATA " << n << "\n"
       << "SCALARS identity float 1\n"
       << "LOOKUP_TABLE default\n";
    for (int i = 0; i < n; ++i)
        os << tracker->traces[static_cast<std::size_t>(i)].Now.identity << "\n";
    os << "\n"
       << "SCALARS on_boundary float 1\n"
       << "LOOKUP_TABLE default\n";
    for (int i = 0; i < n; ++i)
        os << tracker->traces[static_cast<std::size_t>(i)].Now.on_boundary << "\n";
    os << "\n"
       << "VECTORS velocity float\n";
    for (int i = 0; i < n; ++i)
    {
        const Particle& p = tracker->traces[static_cast<std::size_t>(i)].Now;
        os << p.Vx << " " << p.Vy << " " << p.Vz << "\n";
    }
}

void RandomWalk::WriteOutput(double time, int step)
{
    // Set before any write, because WriteParticleVTK prints the tracker's outputTime in the file
    // header.
    outputTime = time;
    for (const std::string& name : outputNames)
    {
        COutput* out = OUTGetByRWPTValueName(name);
        if (out == nullptr)
            continue;
        out->current_output_time = outputTime;
        const bool writes = name == kWrittenName;
        // The step interval counts only for an output without times; the
        // first step is written in any case.
        const int k = out->step_interval;
        // Testing k > 0 first keeps the modulo from dividing by zero; k = 5 with no times makes
        // steps 5 and 10 due.
        const bool due = out->output_times.empty() && k > 0 && step % k == 0;
        if (writes && (step < 2 || due))
            WriteParticleVTK(step);
        // The call stands before the test of writes, so a name that writes nothing still uses up
        // its time. At step 1 both writes can run; the second truncates and rewrites the same
        // file.
        if (!out->output_times.empty() && ConsumeReachedTime(*out, outputTime) && writes)
            WriteParticleVTK(step);
    }
}
