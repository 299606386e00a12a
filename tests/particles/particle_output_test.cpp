// The particle files: their exact text, a file that VTK reads back with the
// particles written, and the steps and times of the output definitions that
// write them.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/model_paths.h"
#include "mesh/mesh_registry.h"
#include "output/output.h"
#include "particles/random_walk.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/output/result_checker.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
namespace
{
// Drives the particle writer on a one-triangle mesh whose tracker the tests fill by hand, then
// looks at the files left in a temporary folder. AddParticle puts states straight into the
// tracker, AddOutput registers the definitions that decide when WriteOutput writes, and File gives
// the name a step has to produce. WriteParticleVTK gets only a step number, so it depends on
// global state that SetUp must have registered first. Two tests call it directly to pin down the
// content; the others go through WriteOutput to pin down the schedule.
class ParticleOutput : public testing::Test
{
protected:
    void SetUp() override
    {
        SetModelPaths(Base());
        auto mesh =
            BuildMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{MshElemType::TRIANGLE, {0, 1, 2}}});
        auto tracker = std::make_unique<RandomWalk>(7);
        // The raw pointer has to be taken before the move, which leaves the local unique_ptr
        // empty. The mesh owns the tracker from then on, so tracker_ is valid only as long as the
        // mesh lives.
        tracker_ = tracker.get();
        mesh->particle_tracker = std::move(tracker);
        mesh_registry.push_back(mesh.release());
    }
    std::string Base() const { return (dir_.path() / "m").string(); }
    std::filesystem::path File(int step) const
    {
        return dir_.path() / ("m_RWPT_" + std::to_string(step) + ".particles.vtk");
    }
    void AddParticle(double x, double y, double vx, int identity, int on_boundary)
    {
        Particle p;
        p.x = x;
        p.y = y;
        p.Vx = vx;
        p.identity = identity;
        p.on_boundary = on_boundary;
        // The same state goes in twice, as the earlier and the current one, so the particle starts
        // out unmoved. The count is a separate field and is reset from the list after each
        // insertion to keep the two equal.
        tracker_->traces.push_back({p, p});
        tracker_->numOfParticles = static_cast<int>(tracker_->traces.size());
    }
    // An output definition listing the names in its $RWPT_VALUES.
    COutput& AddOutput(const std::vector<std::string>& names, std::vector<double> times,
                       int step_interval)
    {
        // The constructor gets the registry size before the insertion, so the first definition
        // receives 0. The registry stores pointers, so the returned reference stays valid when
        // more definitions are added.
        auto* out = new COutput(output_registry.size());
        out->particle_value_names = names;
        out->output_times = std::move(times);
        out->step_interval = step_interval;
        output_registry.push_back(out);
        return *out;
    }
    // The steps of `steps` (0 .. n-1 at times 15 s apart) whose call wrote
    // a file.
    std::vector<int> WrittenSteps(int steps, double dt)
    {
        std::vector<int> written;
        // Step 0 is not called: WrittenSteps(12, 15.0) runs steps 1 to 11 at 15 s to 165 s. As the
        // step is part of the file name, a file found here cannot stem from another step.
        for (int step = 1; step < steps; ++step)
        {
            tracker_->WriteOutput(step * dt, step);
            if (std::filesystem::exists(File(step)))
                written.push_back(step);
        }
        return written;
    }

    FreshModel model_;
    TempDir dir_;
    RandomWalk* tracker_ = nullptr;
};

TEST_F(ParticleOutput, WritesTheParticlesAsPolydata)
{
    AddParticle(0.25, 0.5, 1e-5, 0, 0);
    AddParticle(0.125, 0.75, -2e-5, 2, 1);
    // The time in the file's second line comes from this field, while the argument of
    // WriteParticleVTK shows up only in the file name.
    tracker_->outputTime = 30.0;
    WriteParticleVTK(3);
    // VERTICES 2 4 announces two cells made of four integers in total, since each cell line holds
    // a length of 1 and a point index. The coordinates are binary fractions, so their decimal text
    // is exact. Vy and Vz were not set by AddParticle and must come out as zero.
    EXPECT_EQ(ReadFile(File(3)),
              "# vtk DataFile Version 3.6.2\n"
              "Particle file: Quennavale->Paraview. Current time (s) = 3.000000000000e+01\n"
              "ASCII\n"
              "\n"
              "DATASET POLYDATA\n"
              "POINTS 2 double\n"
              "2.500000000000e-01 5.000000000000e-01 0.000000000000e+00\n"
              "1.250000000000e-01 7.500000000000e-01 0.000000000000e+00\n"
              "VERTICES 2 4\n"
              "1 0\n"
              "1 1\n"
              "\n"
              "POINT_DATA 2\n"
              "SCALARS identity float 1\n"
              "LOOKUP_TABLE default\n"
              "0\n"
              "2\n"
              "\n"
              "SCALARS on_boundary float 1\n"
              "LOOKUP_TABLE default\n"
              "0\n"
              "1\n"
              "\n"
              "VECTORS velocity float\n"
              "1.000000000000e-05 0.000000000000e+00 0.000000000000e+00\n"
              "-2.000000000000e-05 0.000000000000e+00 0.000000000000e+00\n");
    EXPECT_EQ(CheckResultFile("polydata", File(3),
                              R"({"points": 2, "cells": 2,
                                  "coordinates": [0.25, 0.5, 0, 0.125, 0.75, 0],
                                  "point_arrays": {"identity": [0, 2], "on_boundary": [0, 1],
                                                   "velocity": [1e-5, 0, 0, -2e-5, 0, 0]}})"),
              "");
}

TEST_F(ParticleOutput, ATrackerWithoutParticlesWritesAnEmptyValidFile)
{
    WriteParticleVTK(0);
    const std::string text = ReadFile(File(0));
    // The first string spans several lines on purpose: it matches only if no point or vertex
    // record stands between the headers. The second shows that the velocity array is announced
    // even with no values to follow.
    for (const char* line :
         {"\nPOINTS 0 double\nVERTICES 0 0\n\nPOINT_DATA 0\n", "\nVECTORS velocity float\n"})
        EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(CheckResultFile("polydata", File(0), R"({"points": 0, "cells": 0})"), "");
}

TEST_F(ParticleOutput, AStepIntervalWritesTheFirstStepAndItsMultiples)
{
    // Steps 5 and 10 are the multiples of 5 below 12. Step 1 is no multiple and is written all the
    // same.
    AddOutput({"PARTICLES"}, {}, 5);
    EXPECT_EQ(WrittenSteps(12, 15.0), (std::vector<int>{1, 5, 10}));
}

TEST_F(ParticleOutput, EachListedTimeIsTakenOnceAtTheFirstStepThatReachesIt)
{
    COutput& out = AddOutput({"PARTICLES"}, {10.0, 20.0}, 0);
    tracker_->WriteOutput(15.0, 2);
    // The listed 10 is removed once 15 has passed it, and the definition records the time of the
    // step, 15, rather than the listed one.
    EXPECT_EQ(out.output_times, std::vector<double>{20.0});
    EXPECT_EQ(out.current_output_time, 15.0);
    EXPECT_TRUE(std::filesystem::exists(File(2)));
    // At 16 the remaining time 20 is not reached and 10 is already used up, so a file here would
    // mean that a time was taken twice.
    tracker_->WriteOutput(16.0, 3);
    EXPECT_FALSE(std::filesystem::exists(File(3)));
    tracker_->WriteOutput(30.0, 4);
    EXPECT_TRUE(out.output_times.empty());
    EXPECT_TRUE(std::filesystem::exists(File(4)));
    EXPECT_EQ(tracker_->outputTime, 30.0);
}

TEST_F(ParticleOutput, ConcentrationsAloneWriteNothingButTakeTheirTimes)
{
    // The times must be used up although no file appears: 10 goes at 15 s and 20 at 30 s, leaving
    // the list empty.
    COutput& out = AddOutput({"PARTICLE_CONCENTRATION"}, {10.0, 20.0}, 0);
    tracker_->WriteOutput(15.0, 1);
    tracker_->WriteOutput(30.0, 2);
    EXPECT_TRUE(out.output_times.empty());
    EXPECT_FALSE(std::filesystem::exists(File(1)));
    EXPECT_FALSE(std::filesystem::exists(File(2)));
}
}  // namespace
}  // namespace trx::test
