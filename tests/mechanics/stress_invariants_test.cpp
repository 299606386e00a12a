// Principal stresses by Jacobi rotations, and the Gauss-point stress record.

#include "mechanics/stress_invariants.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mechanics/gauss_stress.h"
#include "mesh/mesh_element.h"

namespace
{
TEST(PrincipalStresses, DiagonalStressIsSortedWithUnitDirections)
{
    const double stress[6] = {-2.0, 5.0, 1.0, 0.0, 0.0, 0.0};
    double p[3], d[9];
    PrincipalStresses(stress, p, d, 3);
    EXPECT_EQ(p[0], 5.0);
    EXPECT_EQ(p[1], 1.0);
    EXPECT_EQ(p[2], -2.0);
    // Column j is the direction of value j: y, z, x.
    const double expected[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(d[i], expected[i]) << i;
}

TEST(PrincipalStresses, PlaneShearTurnsByFortyFiveDegrees)
{
    const double tau = 3.0;
    const double stress[4] = {0.0, 0.0, 0.0, tau};
    double p[3], d[9];
    PrincipalStresses(stress, p, d, 2);
    EXPECT_NEAR(p[0], tau, 1e-14);
    EXPECT_NEAR(p[1], 0.0, 1e-14);
    EXPECT_NEAR(p[2], -tau, 1e-14);
    const double h = std::sqrt(0.5);
    EXPECT_NEAR(std::fabs(d[0]), h, 1e-14);  // (x, y) of the largest value's direction
    EXPECT_NEAR(d[0], d[3], 1e-14);
    EXPECT_NEAR(std::fabs(d[7]), 1.0, 1e-14);  // zz stays the middle value's direction
}

TEST(PrincipalStresses, GeneralTensorKeepsTraceAndEigenEquation)
{
    const double s[6] = {4.0, -1.0, 2.0, 1.5, -0.5, 0.75};
    double p[3], d[9];
    PrincipalStresses(s, p, d, 3);
    EXPECT_NEAR(p[0] + p[1] + p[2], 5.0, 1e-12);
    const double a[3][3] = {{s[0], s[3], s[4]}, {s[3], s[1], s[5]}, {s[4], s[5], s[2]}};
    for (int j = 0; j < 3; ++j)
        for (int r = 0; r < 3; ++r)
        {
            double av = 0.0;
            for (int c = 0; c < 3; ++c)
                av += a[r][c] * d[3 * c + j];
            EXPECT_NEAR(av, p[j] * d[3 * r + j], 1e-10);
        }
    EXPECT_GE(p[0], p[1]);
    EXPECT_GE(p[1], p[2]);
}

TEST(GaussStressRecord, ShapeByElementType)
{
    struct Case
    {
        MshElemType::type type;
        int components;
        int points;
    };
    const Case cases[] = {{MshElemType::TRIANGLE, 4, 3},    {MshElemType::QUAD, 4, 9},
                          {MshElemType::TETRAHEDRON, 6, 5}, {MshElemType::PRISM, 6, 6},
                          {MshElemType::HEXAHEDRON, 6, 27}, {MshElemType::LINE, 4, 3}};
    for (const Case& c : cases)
    {
        MeshLib::CElem element(0);
        element.setElementProperties(c.type);
        const CElementGaussStress record(element, 3, false);
        EXPECT_EQ(record.ComponentCount(), c.components) << c.type;
        EXPECT_EQ(record.GaussPointCount(), c.points) << c.type;
        EXPECT_EQ(record.Stress(c.components - 1, c.points - 1), 0.0);
        EXPECT_EQ(record.working_stress.Rows(), 0);
    }
}
}  // namespace
