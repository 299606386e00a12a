// Dispersion of a particle: the tensor of the medium's dispersion lengths
// and the pore diffusion, the velocity derivatives in lines and planes, the
// axis lines through a plane element, and the drift of the derivative of
// dispersion.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/particles/particle_model.h"

namespace trx::test
{
namespace
{
constexpr double kAL = 0.5;
constexpr double kAT = 0.05;
// Diffusion 1e-9 m2/s, tortuosity 1, porosity 0.25.
constexpr double kDm = 4e-9;

class ParticleDispersion : public ParticleModel
{
protected:
    void SetUp() override
    {
        UseMesh(PlaneGrid(2, 2, 1.0, false));
        AddMedium(0.25, kAL, kAT);
        AddWater();
        AddComponent(1e-9);
    }
    // The tensor at a particle of velocity v in element 0.
    Particle WithVelocity(double vx, double vy, double vz)
    {
        Particle p = At(0.5, 0.5, 0.0, 0);
        p.Vx = vx;
        p.Vy = vy;
        p.Vz = vz;
        Tracker().DispersionTensor(p);
        return p;
    }
};

TEST_F(ParticleDispersion, TheTensorOfTheDispersionLengthsAndThePoreDiffusion)
{
    const Particle rest = WithVelocity(0.0, 0.0, 0.0);
    const Particle along_x = WithVelocity(2e-5, 0.0, 0.0);
    const double expected[2][9] = {
        {kDm, 0, 0, 0, kDm, 0, 0, 0, kDm},
        {kAL * 2e-5 + kDm, 0, 0, 0, kAT * 2e-5 + kDm, 0, 0, 0, kAT * 2e-5 + kDm}};
    for (int k = 0; k < 9; ++k)
    {
        EXPECT_NEAR(rest.D[k], expected[0][k], 1e-15 * kDm) << k;
        EXPECT_NEAR(along_x.D[k], expected[1][k], 1e-15 * expected[1][0]) << k;
    }
    // Oblique: the longitudinal part along v, the transverse across it.
    const Particle oblique = WithVelocity(3e-5, 4e-5, 0.0);
    const double speed = 5e-5;
    EXPECT_NEAR(oblique.D[0], (kAL * 9e-10 + kAT * 16e-10) / speed + kDm, 1e-20);
    EXPECT_NEAR(oblique.D[1], (kAL - kAT) * 12e-10 / speed, 1e-20);
    EXPECT_EQ(oblique.D[1], oblique.D[3]);
    EXPECT_NEAR(oblique.D[8], kAT * speed + kDm, 1e-20);
}

TEST_F(ParticleDispersion, EqualDispersionLengthsGiveADiagonalTensor)
{
    medium_registry.front()->mass_dispersion_transverse = kAL;
    const Particle p = WithVelocity(1e-5, -2e-5, 3e-5);
    const double speed = std::sqrt(14.0) * 1e-5;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(p.D[3 * i + j], i == j ? kAL * speed + kDm : 0.0, 1e-20);
}

TEST_F(ParticleDispersion, TheAxisLinesOfASquareLeaveItThroughOppositeSides)
{
    double X1[3], X2[3];
    const Particle p = At(0.25, 0.75, 0.0, 0);
    ASSERT_EQ(Tracker().IntersectAxisLinesWithElement(p, X1, X2, 0), 2);
    EXPECT_EQ(X1[0], 1.0);
    EXPECT_EQ(X1[1], 0.75);
    EXPECT_EQ(X2[0], 0.0);
    EXPECT_EQ(X2[1], 0.75);
    ASSERT_EQ(Tracker().IntersectAxisLinesWithElement(p, X1, X2, 1), 2);
    EXPECT_EQ(X1[1], 1.0);
    EXPECT_EQ(X2[1], 0.0);
    EXPECT_EQ(X1[0], 0.25);
}

TEST_F(ParticleDispersion, AUniformFlowHasNoDerivativesAndNoDrift)
{
    Flow([](double, double, double) { return Xyz{1e-5, 2e-6, 0.0}; });
    Particle p = At(0.3, 0.6, 0.0, 0);
    Tracker().InterpolateVelocityFromElement(p);
    ASSERT_EQ(Tracker().ComputeVelocityDerivatives(p), 1);
    EXPECT_NEAR(p.dVxdx, 0.0, 1e-20);
    EXPECT_NEAR(p.dVydy, 0.0, 1e-20);
    double A[3];
    EXPECT_EQ(Tracker().SolveForDisplacementByDerivativeOfDispersion(p, A), 1);
    for (double a : A)
        EXPECT_NEAR(a, 0.0, 1e-20);
}

TEST_F(ParticleDispersion, TheDriftAlongTheFlowIsTheDerivativeOfTheLongitudinalDispersion)
{
    // v = (c x, 0, 0): d(Dxx)/dx = aL c, and so is the drift.
    Particle p = At(0.5, 0.5, 0.0, 0);
    p.Vx = 2e-5;
    p.dVxdx = 3e-6;
    double A[3];
    Tracker().SolveForDisplacementByDerivativeOfDispersion(p, A);
    EXPECT_NEAR(A[0], kAL * 3e-6, 1e-20);
    EXPECT_EQ(A[1], 0.0);
    EXPECT_EQ(A[2], 0.0);
    // At rest: no drift, no NaN.
    Particle rest = At(0.5, 0.5, 0.0, 0);
    rest.dVxdx = 3e-6;
    Tracker().SolveForDisplacementByDerivativeOfDispersion(rest, A);
    for (double a : A)
        EXPECT_EQ(a, 0.0);
}

TEST_F(ParticleDispersion, ALineAlongYHasOnlyItsOwnDerivative)
{
    PCSDestroyAll();
    UseMesh(BuildMesh({{0, 0, 0}, {0, 2, 0}}, {{MshElemType::LINE, {0, 1}}}));
    AddMedium(0.25, kAL, kAT);
    // The flow's velocity along the line, in its first component: 1 and 5.
    Flow([](double, double y, double) { return Xyz{1.0 + 2.0 * y, 0.0, 0.0}; });
    Particle p = At(0.0, 0.5, 0.0, 0);
    p.dVxdx = p.dVzdz = 9.0;
    ASSERT_EQ(Tracker().ComputeVelocityDerivatives(p), 1);
    EXPECT_EQ(p.dVydy, 2.0);
    EXPECT_EQ(p.dVxdx, 0.0);
    EXPECT_EQ(p.dVzdz, 0.0);
}

TEST_F(ParticleDispersion, APlaneElementTakesTheDerivativesBetweenItsSides)
{
    // Darcy velocity (x / 10, y / 20), porosity 0.25: nodal pore velocities
    // 0.4 in x on the right side, 0.2 in y on the top. From the centre the
    // axis lines leave through the middle of opposite sides, where the
    // inverse-distance weights of the two near nodes (0.5 away) and the two
    // far ones (sqrt(1.25) away) give the nodal value times w or 1 - w.
    Flow([](double x, double y, double) { return Xyz{x / 10.0, y / 20.0, 0.0}; });
    Particle p = At(0.5, 0.5, 0.0, 0);
    ASSERT_EQ(Tracker().ComputeVelocityDerivatives(p), 1);
    const double near = 1.0 / 0.5, far = 1.0 / std::sqrt(1.25);
    const double w = (near - far) / (near + far);
    EXPECT_NEAR(p.dVxdx, 0.4 * w, 1e-14);
    EXPECT_NEAR(p.dVydy, 0.2 * w, 1e-14);
    EXPECT_EQ(p.dVzdz, 0.0);
}
}  // namespace
}  // namespace trx::test
