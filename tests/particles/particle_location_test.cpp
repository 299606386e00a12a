// Particle location and velocity interpolation: the measure test, the
// search after a move, the point tests of the heterogeneous modes, and the
// velocity of a particle from the nodal velocities of its element.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "particles/fluid_momentum.h"
#include "tests/particles/particle_model.h"

namespace trx::test
{
namespace
{
class ParticleLocation : public ParticleModel
{
};

TEST_F(ParticleLocation, TheMeasureTestHoldsTheNodesAndSidesOfAnElement)
{
    UseMesh(PlaneGrid(2, 1, 1.0, true));  // triangles 0, 1 in [0, 1]^2
    const RandomWalk& tracker = Tracker();
    struct Case
    {
        double x, y;
        int element;
        int expected;
    };
    const Case cases[] = {
        {0.0, 0.0, 0, 0}, {1.0, 1.0, 0, 0},  {0.5, 0.5, 1, 1},
        {0.9, 0.2, 0, 0}, {0.2, 0.9, 0, -1}, {1.5, 0.5, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tracker.IsParticleInElement(At(c.x, c.y, 0.0, c.element)), c.expected)
            << c.x << " " << c.y;
}

TEST_F(ParticleLocation, AMovedParticleIsFoundInItsElementItsNeighbourOrAnywhere)
{
    UseMesh(PlaneGrid(4, 4, 1.0, false));
    const RandomWalk& tracker = Tracker();
    EXPECT_EQ(tracker.SearchElementAfterMove(At(1.5, 0.5, 0.0, 0)), 1);
    EXPECT_EQ(tracker.SearchElementAfterMove(At(3.5, 3.5, 0.0, 0)), 15);
    EXPECT_EQ(tracker.SearchElementAfterMove(At(4.5, 3.5, 0.0, 15)), -1);
    // A shared side belongs to the particle's own element.
    EXPECT_EQ(tracker.SearchElementAfterMove(At(1.0, 0.5, 0.0, 1)), 1);
}

TEST_F(ParticleLocation, TheRayTestPlacesParticlesInPlaneElements)
{
    UseMesh(PlaneGrid(1, 1, 1.0, false));
    const RandomWalk& tracker = Tracker();
    EXPECT_EQ(tracker.LocateParticleElement(At(0.25, 0.5, 0.0, 0)), 0);
    // On the bottom side: the ray along it passes the right side's end.
    EXPECT_EQ(tracker.LocateParticleElement(At(0.25, 0.0, 0.0, 0)), 0);
    // On the line of the bottom side but beyond its range.
    EXPECT_EQ(tracker.LocateParticleElement(At(1.5, 0.0, 0.0, 0)), -1);
    EXPECT_EQ(tracker.LocateParticleElement(At(-0.5, 0.5, 0.0, 0)), -1);
}

TEST_F(ParticleLocation, LineElementsHoldTheirHalfOpenInterval)
{
    // Element 0 runs from x = 1 back to 0, element 1 from 1 to 2.
    UseMesh(BuildMesh(PointsAlongX({1.0, 0.0, 2.0}),
                      {{MshElemType::LINE, {0, 1}}, {MshElemType::LINE, {0, 2}}}));
    ASSERT_EQ(Mesh().coordinate_system, 10);
    const RandomWalk& tracker = Tracker();
    EXPECT_EQ(tracker.LocateParticleElement(At(0.0, 0.0, 0.0, 1)), 0);
    EXPECT_EQ(tracker.LocateParticleElement(At(0.5, 0.0, 0.0, 1)), 0);
    EXPECT_EQ(tracker.LocateParticleElement(At(1.0, 0.0, 0.0, 0)), 1);
    EXPECT_EQ(tracker.LocateParticleElement(At(2.0, 0.0, 0.0, 0)), kLeftDomain);
}

TEST_F(ParticleLocation, VolumeElementsTakeTheMeasureTestInTheHeterogeneousModes)
{
    UseMesh(BuildMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                      {{MshElemType::TETRAHEDRON, {0, 1, 2, 3}}}));
    RandomWalk& tracker = Tracker();
    Particle inside = At(0.2, 0.2, 0.2, 0);
    EXPECT_EQ(tracker.LocateParticleElement(inside), 0);
    EXPECT_EQ(tracker.SearchElementFromNeighbours(inside), 0);
    Particle outside = At(0.8, 0.8, 0.8, 0);
    const CallResult r =
        Capture([&] { EXPECT_EQ(tracker.SearchElementFromNeighbours(outside), kLeftDomain); });
    EXPECT_EQ(r.out,
              "Searching the index from the neighbor failed\n"
              "The particle should be outside of the domain.\n");
    EXPECT_EQ(outside.elementIndex, kLeftDomain);
    EXPECT_EQ(tracker.SearchElementFromNeighbours(outside), kLeftDomain);
}

TEST_F(ParticleLocation, TheNeighbourSearchFollowsAParticleAcrossTheMesh)
{
    UseMesh(PlaneGrid(6, 2, 1.0, true));
    RandomWalk& tracker = Tracker();
    Particle p = At(0.8, 0.2, 0.0, 0);
    for (const double x : {1.3, 2.6, 5.9})
    {
        p.x = x;
        const int found = tracker.SearchElementFromNeighbours(p);
        const double point[3] = {p.x, p.y, p.z};
        EXPECT_EQ(found, Mesh().FindElementByPoint(point)) << x;
        EXPECT_EQ(p.elementIndex, found);
    }
}

TEST_F(ParticleLocation, TheVelocityIsTheInverseDistanceMeanOfTheNodesOverThePorosity)
{
    UseMesh(PlaneGrid(1, 1, 2.0, false));
    AddMedium(0.25, 0.0, 0.0, 1e-12);
    AddWater();
    // Darcy velocity x at the nodes (0, 0) 0, (2, 0) 2, (2, 2) 2, (0, 2) 0.
    Flow([](double x, double, double) { return Xyz{x, 0.0, 0.0}; });
    RandomWalk& tracker = Tracker();
    Particle p = At(0.5, 0.5, 0.0, 0);
    tracker.InterpolateVelocityFromElement(p);
    const double d[4] = {std::sqrt(0.5), std::sqrt(1.5 * 1.5 + 0.25), std::sqrt(4.5),
                         std::sqrt(1.5 * 1.5 + 0.25)};
    const double sum = 1 / d[0] + 1 / d[1] + 1 / d[2] + 1 / d[3];
    EXPECT_NEAR(p.Vx, (2.0 / d[1] + 2.0 / d[2]) / sum / 0.25, 1e-14);
    EXPECT_EQ(p.Vy, 0.0);
    EXPECT_NEAR(p.K, 1e-12 * 1000.0 * 9.81 / 1e-3, 1e-20);
    // On a node: that node's velocity, no division by zero.
    Particle on_node = At(2.0, 0.0, 0.0, 0);
    tracker.InterpolateVelocityFromElement(on_node);
    EXPECT_EQ(on_node.Vx, 8.0);
    EXPECT_EQ(tracker.velocityProcess, process_registry.front());
}

TEST_F(ParticleLocation, ALineAlongYTakesTheFlowVelocityAlongItsAxis)
{
    std::vector<Xyz> xyz = {{0, 0, 0}, {0, 1, 0}};
    UseMesh(BuildMesh(xyz, {{MshElemType::LINE, {0, 1}}}));
    ASSERT_EQ(Mesh().coordinate_system, 11);
    AddMedium(0.5, 0.0, 0.0);
    // The flow of a line keeps its velocity in the first component.
    Flow([](double, double, double) { return Xyz{3.0, 0.0, 0.0}; });
    Particle p = At(0.0, 0.4, 0.0, 0);
    Tracker().InterpolateVelocityFromElement(p);
    EXPECT_EQ(p.Vx, 0.0);
    EXPECT_NEAR(p.Vy, 6.0, 1e-14);
}

TEST_F(ParticleLocation, ACrossroadNodeGivesThePlaneVelocityAsItIs)
{
    UseMesh(PlaneGrid(1, 1, 1.0, false));
    AddMedium(0.25, 0.0, 0.0);
    CQVProcess* momentum = model_.Add(ProcessType::FLUID_MOMENTUM);
    for (const char* name : {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"})
        momentum->AddPrimaryVariable(name, "m/s");
    momentum->AllocateValueTables(4, 1);
    for (long v = 0; v < 4; ++v)
        momentum->SetNodeValueAt(v, 1, 1.0);  // new level of VELOCITY1_X
    CreateFluidMomentumProcess("m");
    // Node 0 is a crossroad whose plane of normal 0 (the element has no
    // tensor) moves at (4, 0, 0).
    CrossroadNode crossroad;
    crossroad.node = 0;
    crossroad.planes.push_back({});
    crossroad.planes[0].velocity[0] = 4.0;
    FluidMomentumObject()->crossroadNodes.push_back(crossroad);
    Mesh().node_crossroad.assign(4, 0);
    Mesh().node_crossroad[0] = 1;
    Particle on_crossroad = At(0.0, 0.0, 0.0, 0);
    Tracker().InterpolateVelocityFromElement(on_crossroad);
    EXPECT_EQ(on_crossroad.Vx, 4.0);
    Particle elsewhere = At(1.0, 1.0, 0.0, 0);
    Tracker().InterpolateVelocityFromElement(elsewhere);
    EXPECT_EQ(elsewhere.Vx, 4.0);  // 1 / 0.25
    EXPECT_EQ(Tracker().velocityProcess, momentum);
}
}  // namespace
}  // namespace trx::test
