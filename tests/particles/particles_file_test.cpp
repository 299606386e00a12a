// The particles file: the particles inside the mesh kept in file order with
// one random number each, the seed, the tracker of a model without the
// file, and the mistakes a file can hold.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mesh/mesh_registry.h"
#include "particles/random_walk.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
namespace
{
// Feeds short particle files to PCTRead and inspects the tracker it leaves on the mesh, or the
// message it ends with. A test adds its mesh first, since reading does nothing without one, then
// calls Read with the file's text and fetches the result through TrackerOf. Read captures the exit
// of the run, so a rejected file can be checked like any other result. The meshes belong to the
// global registry, and AddMesh hands out references into it.
class ParticlesFile : public testing::Test
{
protected:
    // Two unit squares side by side: [0, 2] x [0, 1].
    CFEMesh& AddMesh(const std::string& type_name = "NotSpecified")
    {
        auto mesh =
            BuildMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                      {{MshElemType::QUAD, {0, 1, 4, 3}}, {MshElemType::QUAD, {1, 2, 5, 4}}});
        mesh->pcs_type_name = type_name;
        mesh_registry.push_back(mesh.release());
        return *mesh_registry.back();
    }
    // PCTRead of a "m.pct" holding `text` (none for nullptr).
    CallResult Read(const char* text)
    {
        // With nullptr nothing is written, but nothing is removed either: a file from an earlier
        // Read in the same test would still be there.
        if (text != nullptr)
            dir_.Write("m.pct", text);
        return Capture([&] { PCTRead(Base()); });
    }
    std::string Base() const { return (dir_.path() / "m").string(); }
    static RandomWalk& TrackerOf(const CFEMesh& mesh)
    {
        auto* tracker = dynamic_cast<RandomWalk*>(mesh.particle_tracker.get());
        EXPECT_NE(tracker, nullptr);
        return *tracker;
    }

    FreshModel model_;
    TempDir dir_;
};

TEST_F(ParticlesFile, KeepsTheParticlesInsideTheMeshInFileOrder)
{
    CFEMesh& mesh = AddMesh();
    // The leading integer of a record is no element: the point decides.
    ASSERT_FALSE(Read("1 seed\n3 particles\n"
                      "7 1.5 0.25 0.0 1 10.0 1e-5 2e-5 0.0 3e-4\n"
                      "7 5.0 5.0 0.0 0 0.0 0 0 0 0\n"
                      "0 0.5 0.5 0.0 0 20.0 -1e-5 0.0 0.0 1e-4\n")
                     .exit_code);
    const RandomWalk& tracker = TrackerOf(mesh);
    // Three records are announced and two kept, because (5, 5) lies outside the mesh. The point
    // with x = 1.5 falls in element 1 and the one with x = 0.5 in element 0, although their
    // records begin with 7 and 0.
    EXPECT_EQ(tracker.numOfParticles, 2);
    ASSERT_EQ(tracker.traces.size(), 2u);
    EXPECT_EQ(tracker.randomNumbers.size(), 2u);
    const Particle& first = tracker.traces[0].Now;
    EXPECT_EQ(first.elementIndex, 1);
    EXPECT_EQ(first.identity, 1);
    EXPECT_EQ(first.StartingTime, 10.0);
    EXPECT_EQ(first.Vy, 2e-5);
    EXPECT_EQ(first.K, 3e-4);
    // The particle's own time starts at 0 even though its starting time is 10; the two are
    // separate fields.
    EXPECT_EQ(first.t, 0.0);
    EXPECT_EQ(tracker.traces[0].Past.x, first.x);
    EXPECT_EQ(tracker.traces[0].Past.elementIndex, 1);
    EXPECT_EQ(tracker.traces[1].Now.elementIndex, 0);
    EXPECT_EQ(tracker.traces[1].Now.Vx, -1e-5);
}

TEST_F(ParticlesFile, SeedOneRepeatsAndOtherSeedsKeepTheGenerator)
{
    const char* file = "1\n2\n0 0.5 0.5 0 0 0 0 0 0 0\n0 1.5 0.5 0 0 0 0 0 0 0\n";
    CFEMesh& mesh = AddMesh();
    Read(file);
    const std::vector<double> first = TrackerOf(mesh).randomNumbers;
    // Disturbs the generator between the two reads. Equal numbers afterwards prove that seed 1
    // resets it.
    std::srand(99);
    Read(file);
    EXPECT_EQ(TrackerOf(mesh).randomNumbers, first);

    std::srand(42);
    // A braced list is evaluated from left to right, so these are the first and second draws after
    // srand(42). The read must reproduce them in record order, which fails if seed 7 reseeds the
    // generator or if another draw comes first.
    const double expected[2] = {UniformRandom(), UniformRandom()};
    std::srand(42);
    Read("7\n2\n0 0.5 0.5 0 0 0 0 0 0 0\n0 1.5 0.5 0 0 0 0 0 0 0\n");
    EXPECT_EQ(TrackerOf(mesh).randomNumbers, (std::vector<double>{expected[0], expected[1]}));
}

TEST_F(ParticlesFile, UniformNumbersFillTheUnitInterval)
{
    // rand() / (RAND_MAX + 1.0): below 1, and reaching close to it.
    std::srand(3);
    // Tracks the largest draw, because the bounds alone would also accept numbers squeezed into a
    // small part of the interval, as a divisor that is too large would give.
    double largest = 0.0;
    for (int i = 0; i < 100000; ++i)
    {
        const double u = UniformRandom();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        largest = std::max(largest, u);
    }
    EXPECT_GT(largest, 0.999);
}

TEST_F(ParticlesFile, AModelWithoutTheFileHasATrackerWithoutParticles)
{
    EXPECT_FALSE(Read(nullptr).exit_code);  // no mesh: nothing
    CFEMesh& mesh = AddMesh();
    const CallResult r = Read(nullptr);
    EXPECT_FALSE(r.exit_code);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(TrackerOf(mesh).numOfParticles, 0);
    EXPECT_TRUE(TrackerOf(mesh).traces.empty());
}

TEST_F(ParticlesFile, TheTrackerLivesOnTheFlowMesh)
{
    // Both meshes have the same shape, so only the process name can decide between them. The flow
    // mesh comes second to show that the tracker is not simply put on the first mesh.
    AddMesh("HEAT_TRANSPORT");
    CFEMesh& flow = AddMesh("GROUNDWATER_FLOW");
    model_.Add(ProcessType::GROUNDWATER_FLOW);
    Read("1\n1\n0 0.5 0.5 0 0 0 0 0 0 0\n");
    EXPECT_EQ(mesh_registry.front()->particle_tracker, nullptr);
    EXPECT_EQ(TrackerOf(flow).numOfParticles, 1);
    EXPECT_EQ(TrackerOf(flow).flowProcess, process_registry.front());
    EXPECT_EQ(RWPTTracker(), &TrackerOf(flow));
}

TEST_F(ParticlesFile, ValuesMissingAtTheEndOfTheLastRecordAreZero)
{
    CFEMesh& mesh = AddMesh();
    // The last record stops after z. The record before it has nonzero values in the fields checked
    // below, so zeros there also prove that nothing is carried over from one record to the next.
    ASSERT_FALSE(Read("1\n2\n0 1.5 0.5 0 2 5.0 1 1 1 1\n0 0.5 0.5 0.0\n").exit_code);
    const Particle& p = TrackerOf(mesh).traces.at(1).Now;
    EXPECT_EQ(p.identity, 0);
    EXPECT_EQ(p.StartingTime, 0.0);
    EXPECT_EQ(p.Vx, 0.0);
    EXPECT_EQ(p.K, 0.0);
}

TEST_F(ParticlesFile, MistakesEndTheRunNamingTheFile)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // The texts fail at successively later points: seed, count, number of records, then single
    // fields, with records counted from 1. Identity 3 is a readable number but still refused.
    const Case cases[] = {
        {"", " holds no random seed\n"},
        {"x\n0\n", "the random seed of "},
        {"1\n", " holds no number of particles\n"},
        {"1\n-2\n", "the number of particles of "},
        {"1\n3\n0 0.5 0.5 0 0 0 0 0 0 0\n", " gives 3 particles but holds 1 particle records\n"},
        {"1\n1\n0 0.5 y 0 0 0 0 0 0 0\n", "particle record 1 y of "},
        {"1\n1\n0 0.5 0.5 0 3 0 0 0 0 0\n", "particle record 1 identity of "},
    };
    AddMesh();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const CallResult r = Read(c.text);
        EXPECT_EQ(r.exit_code, 1);
        // Only a fragment is compared because the message also holds the temporary path, before
        // some fragments and after others. The next check looks for the file name by itself for
        // that reason.
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("m.pct"), std::string::npos) << r.out;
    }
}
}  // namespace
}  // namespace trx::test
