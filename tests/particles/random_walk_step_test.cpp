// The random-walk particle step: the modes of the $NUM_TYPE word, the
// sub-steps, release, exit, sorption and decay, the moves in lines, planes
// and volumes with the stop on the boundary, the displacement with its
// random jump, and the segment intersection.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "control/time_discretization.h"
#include "tests/particles/particle_model.h"

namespace trx::test
{
namespace
{
class RandomWalkStep : public ParticleModel
{
protected:
    // [0, 4] x [0, 2] of unit squares (or triangles), a uniform Darcy
    // velocity (q, 0, 0) with porosity 0.25, no dispersion, component 0.
    void MakeModel(double q = 1e-5, bool triangles = false, int mobile = 1)
    {
        UseMesh(PlaneGrid(4, 2, 1.0, triangles));
        AddMedium(0.25, 0.0, 0.0);
        AddWater();
        component_ = &AddComponent(0.0, mobile);
        Flow([q](double, double, double) { return Xyz{q, 0.0, 0.0}; });
    }
    // Runs one driver step of `dt` in `n` sub-steps ending at `end`.
    CallResult Step(double dt, int n, double end)
    {
        current_time = end;
        return Capture([&] { Tracker().AdvanceInSubSteps(dt, n); });
    }
    const Particle& Now(std::size_t i) { return Tracker().traces.at(i).Now; }

    CompProperties* component_ = nullptr;
};

TEST_F(RandomWalkStep, TheModeComesFromTheNumericsWord)
{
    MakeModel();
    struct Case
    {
        const char* word;
        int mode;
        int source;
        const char* message;
    };
    const Case cases[] = {
        {"FEM", 0, 0, "RWPT is on HOMO_ADVECTION_DISPERSION mode.\n"},
        {"HETERO", 1, 0, "RWPT is on HETERO mode.\n"},
        {"HETERO_FDM", 1, 2, "RWPT is on HETERO_FDM mode.\n"},
        {"HOMO_ADVECTION", 2, 0, "RWPT is on HOMO_ADVECTION mode.\n"},
        {"HETERO_ADVECTION_FDM", 3, 2, "RWPT is on HETERO_ADVECTION_FDM mode.\n"},
        {"HOMO_DISPERSION", 4, 0, "RWPT is on HOMO_DISPERSION mode.\n"},
        {"HETERO_DISPERSION", 5, 0, "RWPT is on HETERO_DISPERSION mode.\n"},
        {"XFDM", 0, 2, "RWPT is on HOMO_ADVECTION_DISPERSION mode.\n"},
        {"hetero", 0, 0, "RWPT is on HOMO_ADVECTION_DISPERSION mode.\n"},
    };
    for (const Case& c : cases)
    {
        RandomWalk& tracker = Tracker();
        tracker.velocitySource = 0;
        const CallResult r = Capture([&] { tracker.SelectMode(c.word); });
        EXPECT_EQ(tracker.rwptMode, c.mode) << c.word;
        EXPECT_EQ(tracker.velocitySource, c.source) << c.word;
        EXPECT_EQ(r.out, c.message);
    }
}

TEST_F(RandomWalkStep, APureAdvectionMovesByTheVelocityAcrossTheElements)
{
    MakeModel(1e-5);
    Tracker().rwptMode = HOMO_ADVECTION;
    AddParticle(0.25, 0.5);
    // v = q / n = 4e-5: 0.3 m in each of ten sub-steps of 7.5e3 s.
    const CallResult r = Step(7.5e4, 10, 7.5e4);
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_NEAR(Now(0).x, 3.25, 1e-12);
    EXPECT_EQ(Now(0).y, 0.5);
    EXPECT_EQ(Now(0).z, 0.0);
    EXPECT_EQ(Now(0).elementIndex, 3);
    EXPECT_DOUBLE_EQ(Now(0).t, 7.5e4);
    EXPECT_NEAR(Tracker().traces[0].Past.x, 2.95, 1e-12);
    int loops = 0;
    for (std::size_t at = r.out.find("[RandomWalk::AdvanceToNextTimeStep] loop ...  took ");
         at != std::string::npos;
         at = r.out.find("[RandomWalk::AdvanceToNextTimeStep] loop ...  took ", at + 1))
        ++loops;
    EXPECT_EQ(loops, 10);
}

TEST_F(RandomWalkStep, AParticleLeavingTheMeshStopsOnItsBoundaryUntilItMovesBackIn)
{
    MakeModel(1e-5);
    Tracker().rwptMode = HOMO_ADVECTION;
    AddParticle(3.5, 1.5);
    Step(2e4, 1, 2e4);  // 0.8 m: beyond x = 4
    EXPECT_EQ(Now(0).on_boundary, 1);
    EXPECT_NEAR(Now(0).x, 4.0, 1e-12);
    EXPECT_EQ(Now(0).y, 1.5);
    EXPECT_EQ(Now(0).elementIndex, 7);
    Step(2e4, 1, 4e4);
    EXPECT_EQ(Now(0).on_boundary, 1);
    EXPECT_NEAR(Now(0).x, 4.0, 1e-12);
    // The flow turns: the particle is free again.
    SetVelocities(*process_registry.front(),
                  [](double, double, double) {
                      return Xyz{-1e-5, 0.0, 0.0};
                  });
    Step(2e4, 1, 6e4);
    EXPECT_EQ(Now(0).on_boundary, 0);
    EXPECT_NEAR(Now(0).x, 3.2, 1e-12);
    EXPECT_EQ(Now(0).elementIndex, 7);
}

TEST_F(RandomWalkStep, ALineMeshMovesAlongItsAxisAndParticlesLeaveAtItsEnds)
{
    UseMesh(BuildMesh({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, LineChain(3)));
    ASSERT_EQ(Mesh().coordinate_system, 12);
    AddMedium(0.5, 0.1, 0.0);
    AddComponent(0.0);
    // Along z the flow keeps its velocity in the first component.
    Flow([](double, double, double) { return Xyz{1e-5, 0.0, 0.0}; });
    AddParticle(0.0, 0.0, 0.1);
    AddParticle(0.0, 0.0, 1.9);
    Step(5e4, 1, 5e4);  // 1 m of advection, plus a jump along the axis
    EXPECT_EQ(Now(0).x, 0.0);
    EXPECT_EQ(Now(0).y, 0.0);
    EXPECT_NE(Now(0).z, 0.1);
    EXPECT_EQ(Now(0).elementIndex, 1);
    EXPECT_EQ(Now(1).elementIndex, kLeftDomain);
}

TEST_F(RandomWalkStep, AVolumeMoveIsOneDisplacementLocatedAfterwards)
{
    std::unique_ptr<CFEMesh> box = MakeTetBox(2);
    Construct(*box);
    UseMesh(std::move(box));
    AddMedium(0.25, 0.0, 0.0);
    AddComponent(0.0);
    Flow([](double, double, double) { return Xyz{0.0, 0.0, 1e-5}; });
    Tracker().rwptMode = HOMO_ADVECTION;
    AddParticle(0.3, 0.6, 0.1);
    Step(1e4, 1, 1e4);
    EXPECT_NEAR(Now(0).z, 0.5, 1e-12);
    const double point[3] = {0.3, 0.6, Now(0).z};
    EXPECT_EQ(Now(0).elementIndex, Mesh().FindElementByPoint(point));
    // Through the top face: stopped on it.
    Step(4e4, 1, 5e4);
    EXPECT_EQ(Now(0).on_boundary, 1);
    EXPECT_NEAR(Now(0).z, 1.0, 1e-12);
}

TEST_F(RandomWalkStep, ReleaseMobilityAndTheTimeOfTheParticles)
{
    MakeModel(1e-5);
    Tracker().rwptMode = HOMO_ADVECTION;
    AddParticle(0.5, 0.5).StartingTime = 2e4;
    Tracker().traces[0].Past.StartingTime = 2e4;
    Step(1e4, 2, 1e4);
    EXPECT_EQ(Now(0).x, 0.5);
    EXPECT_EQ(Now(0).t, 0.0);
    Step(1e4, 2, 2e4);
    EXPECT_EQ(Now(0).t, 1e4);
    // An immobile component moves nothing.
    component_->mobile = 0;
    const double x = Now(0).x;
    Step(1e4, 2, 3e4);
    EXPECT_EQ(Now(0).x, x);
    EXPECT_EQ(Now(0).t, 1e4);
}

TEST_F(RandomWalkStep, ParticlesAtTheCountingPointLeaveAndAreCounted)
{
    // v = 4e-6 m/s: one sub-step of 1e4 s carries a particle 0.04 m, from
    // (0.06, 0, 0) to the counting point (0.1, 0, 0).
    MakeModel(1e-6);
    Tracker().rwptMode = HOMO_ADVECTION;
    process_registry.front()->count_option = 1;
    AddParticle(1.5, 1.0);
    AddParticle(0.06, 0.0);
    Step(1e4, 1, 1e4);
    EXPECT_EQ(Tracker().leaving_particles, 1);
    EXPECT_EQ(Now(1).elementIndex, kLeftDomain);
    EXPECT_NE(Now(0).elementIndex, kLeftDomain);
    // Counted per driver step; a particle that has left stays out.
    Step(1e4, 1, 2e4);
    EXPECT_EQ(Tracker().leaving_particles, 0);
    EXPECT_NEAR(Now(1).x, 0.1, 1e-12);
}

TEST_F(RandomWalkStep, RemovalTestsDrawOnlyWithTheirApplicationType)
{
    MakeModel(1e-5);
    Tracker().rwptMode = HOMO_ADVECTION;
    AddParticle(0.5, 0.5);
    component_->decay_model = 1;
    component_->decay_model_values = {1.0};
    std::srand(5);
    const int expected = std::rand();
    std::srand(5);
    Step(1e4, 1, 1e4);
    EXPECT_EQ(std::rand(), expected);
    EXPECT_EQ(Now(0).identity, 0);
}

TEST_F(RandomWalkStep, TwoRateSorptionAndDecayByTheSpeed)
{
    MakeModel(-1e-5);  // flow towards -x: decay all the same
    Tracker().rwptMode = HOMO_ADVECTION;
    process_registry.front()->application_type = 2;
    for (int i = 0; i < 4; ++i)
        AddParticle(3.5, 0.5 + 0.25 * i);
    const double u[4] = {0.1, 0.3, 0.5, 0.9};
    for (int i = 0; i < 4; ++i)
        Tracker().randomNumbers[i] = u[i];
    // lambda |v| t = 0.1 * 4e-5 * 2e5 = 0.8: exp(-0.8) = 0.449 removes the
    // particles whose number exceeds it.
    component_->decay_model = 1;
    component_->decay_model_values = {0.1};
    Step(2e5, 1, 2e5);
    EXPECT_EQ(Now(0).identity, 0);
    EXPECT_EQ(Now(1).identity, 0);
    EXPECT_EQ(Now(2).identity, 2);
    EXPECT_EQ(Now(3).identity, 2);
    // A removed particle stays removed and moves no more.
    const double x = Now(3).x;
    component_->decay_model_values = {0.0};
    Step(1e4, 1, 2.1e5);
    EXPECT_EQ(Now(3).identity, 2);
    EXPECT_EQ(Now(3).x, x);
    EXPECT_EQ(Now(0).identity, 0);  // lambda 0 removes none
    // Isotherm 5 with k0 = k2 = 0: always held, and held particles stay.
    component_->isotherm_model = 5;
    component_->isotherm_model_values = {0.0, 1.0, 0.0};
    Step(1e4, 1, 2.2e5);
    EXPECT_EQ(Now(0).identity, 1);
    const double held = Now(0).x;
    Step(1e4, 1, 2.3e5);
    EXPECT_EQ(Now(0).x, held);
}

TEST_F(RandomWalkStep, WithoutAnyFlowTheStepEnds)
{
    UseMesh(PlaneGrid(1, 1, 1.0, false));
    AddComponent(0.0);
    AddParticle(0.5, 0.5);
    const CallResult r = Step(1.0, 1, 1.0);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("No flow process defined\n"), std::string::npos) << r.err;
}

TEST_F(RandomWalkStep, TheRandomVectorIsUniformInTheCubeAndDrawnInOrder)
{
    std::srand(9);
    const double first = UniformRandom() * 2.0 - 1.0;
    const double second = UniformRandom() * 2.0 - 1.0;
    std::srand(9);
    double Z[3];
    RandomWalk::RandomDrift(Z, 2);
    EXPECT_EQ(Z[0], first);
    EXPECT_EQ(Z[1], second);
    EXPECT_EQ(Z[2], 0.0);
    double low = 1.0, high = -1.0;
    for (int k = 0; k < 20000; ++k)
    {
        RandomWalk::RandomDrift(Z, 3);
        for (double z : Z)
        {
            ASSERT_GE(z, -1.0);
            ASSERT_LT(z, 1.0);
            low = std::min(low, z);
            high = std::max(high, z);
        }
    }
    EXPECT_LT(low, -0.999);
    EXPECT_GT(high, 0.999);
}

TEST_F(RandomWalkStep, TheRandomJumpHasTheCovarianceOfTheDispersionTensor)
{
    // The jumps of the unit random vectors are the columns of sqrt(6 dt) L:
    // their outer products add up to 6 dt D, for an oblique velocity too.
    MakeModel();
    for (const int dimension : {2, 3})
    {
        PCSDestroyAll();
        if (dimension == 2)
            UseMesh(PlaneGrid(1, 1, 1.0, false));
        else
        {
            std::unique_ptr<CFEMesh> box = MakeTetBox(1);
            Construct(*box);
            UseMesh(std::move(box));
        }
        AddMedium(0.25, 0.5, 0.05);
        AddComponent(1e-9);
        Flow([](double, double, double) { return Xyz{0.0, 0.0, 0.0}; });
        Particle p = At(0.3, 0.3, dimension == 3 ? 0.1 : 0.0, 0);
        p.Vx = 3e-5;
        p.Vy = 4e-5;
        p.Vz = dimension == 3 ? 1e-5 : 0.0;
        Tracker().DispersionTensor(p);
        const double dt = 10.0;
        const double V[3] = {p.Vx, p.Vy, p.Vz};
        const double none[3] = {0.0, 0.0, 0.0};
        double sum[3][3] = {};
        double advection[3];
        Tracker().ComputeDisplacement(p, none, V, none, dt, advection);
        for (int c = 0; c < dimension; ++c)
            EXPECT_NEAR(advection[c], V[c] * dt, 1e-18);
        for (int j = 0; j < dimension; ++j)
        {
            double Z[3] = {0.0, 0.0, 0.0};
            Z[j] = 1.0;
            double d[3];
            Tracker().ComputeDisplacement(p, Z, V, none, dt, d);
            for (int a = 0; a < dimension; ++a)
                for (int b = 0; b < dimension; ++b)
                    sum[a][b] += (d[a] - advection[a]) * (d[b] - advection[b]);
        }
        for (int a = 0; a < dimension; ++a)
            for (int b = 0; b < dimension; ++b)
                EXPECT_NEAR(sum[a][b], 6.0 * dt * p.D[3 * a + b], 1e-15) << a << " " << b;
    }
}

TEST_F(RandomWalkStep, SegmentIntersections)
{
    struct Case
    {
        double s[8];
        int result;
        double x, y;
    };
    const Case cases[] = {
        {{0, 0, 2, 2, 0, 2, 2, 0}, 1, 1, 1},   // crossing
        {{0, 0, 1, 0, 2, -1, 2, 1}, 0, 2, 0},  // lines cross beyond the first
        {{0, 0, 1, 0, 0, 1, 1, 1}, -1, 0, 0},  // parallel
        {{0, 0, 1, 0, 2, 0, 3, 0}, -1, 0, 0},  // one line, apart
        {{0, 0, 1, 0, 1, 0, 3, 0}, 1, 1, 0},   // one line, touching ends
        {{0, 0, 2, 0, 1, 0, 3, 0}, 2, 0, 0},   // overlapping
        {{0, 0, 0, 1, 0, 1, 0, 2}, 1, 0, 1},   // vertical, touching ends
        {{0, 0, 0, 2, 0, 1, 0, 3}, 2, 0, 0},   // vertical, overlapping
    };
    for (const Case& c : cases)
    {
        double x = 0.0, y = 0.0;
        const int r = RandomWalk::IntersectSegments2D(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4],
                                                      c.s[5], c.s[6], c.s[7], x, y);
        EXPECT_EQ(r, c.result) << c.s[0] << " " << c.s[4];
        if (r == 1)
        {
            EXPECT_DOUBLE_EQ(x, c.x);
            EXPECT_DOUBLE_EQ(y, c.y);
        }
    }
}
}  // namespace
}  // namespace trx::test
