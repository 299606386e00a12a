/*
 * Checks the shape functions through properties they must have, so that few expected values are
 * written down. Families() pairs each value routine with its gradient routine, reference nodes and
 * dimension, and the first two tests loop over that table: values at the nodes and at random
 * points, then gradients against differences of the values. A new family gets these checks from
 * one more row. The last test pins some exact values, which also fix the node numbering.
 */
#include "fem/shape_functions.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/fem/fem_test_support.h"

namespace
{
using namespace FiniteElement;
using trx::test::FirstNodes;
using trx::test::Xyz;

// The nodes must stand in the order in which the routine numbers its functions, since v[i] is
// checked against nodes[i]. At most 20 nodes fit, because the tests keep values in v[20] and
// gradients in g[60].
struct Family
{
    const char* name;
    ShapeRoutine shape;
    ShapeRoutine grad;  // null: no gradient routine
    // Points have three coordinates whatever the family; only this many of them are checked or
    // differenced.
    int dimension;
    std::vector<Xyz> nodes;
    // Collapsed families (pyramids) do not reproduce the coordinates.
    bool reproduces_coordinates;
};

std::vector<Family> Families()
{
    using namespace trx::test;
    // The linear families take the leading nodes of a quadratic list, which works only while those
    // lists name the corners first. Quad8 has no gradient routine and is skipped by the gradient
    // test.
    return {
        {"Line", ShapeFunctionLine, GradShapeFunctionLine, 1, FirstNodes(kLine3Nodes, 2), true},
        {"Line3", ShapeFunctionLine3, GradShapeFunctionLine3, 1, kLine3Nodes, true},
        {"Quad", ShapeFunctionQuad, GradShapeFunctionQuad, 2, FirstNodes(kQuad9Nodes, 4), true},
        {"Quad8", ShapeFunctionQuad8, nullptr, 2, kQuad8Nodes, true},
        {"Quad9", ShapeFunctionQuad9, GradShapeFunctionQuad9, 2, kQuad9Nodes, true},
        {"Hex", ShapeFunctionHex, GradShapeFunctionHex, 3, FirstNodes(kHex20Nodes, 8), true},
        {"Hex20", ShapeFunctionHex20, GradShapeFunctionHex20, 3, kHex20Nodes, true},
        {"Tri", ShapeFunctionTri, GradShapeFunctionTri, 2, FirstNodes(kTri6Nodes, 3), true},
        {"Tri6", ShapeFunctionTri6, GradShapeFunctionTri6, 2, kTri6Nodes, true},
        {"Tet", ShapeFunctionTet, GradShapeFunctionTet, 3, FirstNodes(kTet10Nodes, 4), true},
        {"Tet10", ShapeFunctionTet10, GradShapeFunctionTet10, 3, kTet10Nodes, true},
        {"Prism", ShapeFunctionPrism, GradShapeFunctionPrism, 3, FirstNodes(kPrism15Nodes, 6),
         true},
        {"Prism15", ShapeFunctionPrism15, GradShapeFunctionPrism15, 3, kPrism15Nodes, true},
        {"Pyramid", ShapeFunctionPyramid, GradShapeFunctionPyramid, 3,
         FirstNodes(kPyramid13Nodes, 5), false},
        {"Pyramid13", ShapeFunctionPyramid13, GradShapeFunctionPyramid13, 3, kPyramid13Nodes,
         false},
    };
}

// The fixed seed gives the same points on every call, so a failure can be repeated. For triangles
// and tetrahedra many points fall outside the cell; the identities have to hold there too.
std::vector<Xyz> RandomPoints(int count)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<Xyz> points(count);
    for (auto& p : points)
        p = {u(random), u(random), u(random)};
    return points;
}

TEST(ShapeFunctions, EveryFamilyIsKroneckerAtItsNodesAndSumsToOne)
{
    for (const Family& f : Families())
    {
        SCOPED_TRACE(f.name);
        const int n = static_cast<int>(f.nodes.size());
        double v[20];
        for (int node = 0; node < n; ++node)
        {
            f.shape(v, f.nodes[node].data());
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(v[i], i == node ? 1.0 : 0.0, 1e-14) << "node " << node << " N" << i;
        }
        for (const Xyz& p : RandomPoints(20))
        {
            f.shape(v, p.data());
            double sum = 0.0;
            // The sum of N_i x_i must give back the point itself. Together with the sum of 1 this
            // means that constant and linear fields are interpolated exactly.
            double reproduced[3] = {0.0, 0.0, 0.0};
            for (int i = 0; i < n; ++i)
            {
                sum += v[i];
                for (int k = 0; k < f.dimension; ++k)
                    reproduced[k] += v[i] * f.nodes[i][k];
            }
            EXPECT_NEAR(sum, 1.0, 1e-13);
            if (!f.reproduces_coordinates)
                continue;
            for (int k = 0; k < f.dimension; ++k)
                EXPECT_NEAR(reproduced[k], p[k], 1e-13) << "coordinate " << k;
        }
    }
}

TEST(ShapeFunctions, GradientsMatchCentralDifferences)
{
    // The difference has a truncation error of order h^2 = 1e-12 and a rounding error near 1e-10,
    // both far below the tolerance of 1e-6.
    constexpr double h = 1e-6;
    for (const Family& f : Families())
    {
        if (f.grad == nullptr)
            continue;
        SCOPED_TRACE(f.name);
        const int n = static_cast<int>(f.nodes.size());
        for (const Xyz& p : RandomPoints(20))
        {
            // Gradients are stored axis by axis, n entries each: for Hex (n = 8) the derivative of
            // N3 along axis 1 is g[1 * 8 + 3] = g[11].
            double g[60];
            f.grad(g, p.data());
            for (int k = 0; k < f.dimension; ++k)
            {
                Xyz up = p;
                Xyz down = p;
                up[k] += h;
                down[k] -= h;
                double vu[20];
                double vd[20];
                f.shape(vu, up.data());
                f.shape(vd, down.data());
                for (int i = 0; i < n; ++i)
                    EXPECT_NEAR(g[k * n + i], (vu[i] - vd[i]) / (2.0 * h), 1e-6)
                        << "dN" << i << "/dxi" << k;
            }
        }
    }
}

TEST(ShapeFunctions, SpotValues)
{
    double v[60];
    const double corner[3] = {1.0, 1.0, 0.0};
    ShapeFunctionQuad(v, corner);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], 0.0);
    EXPECT_EQ(v[3], 0.0);
    // The two quadrilaterals number their corners differently: (1, 1) is node 0 of the four-node
    // cell but node 2 of the eight-node one.
    ShapeFunctionQuad8(v, corner);
    EXPECT_EQ(v[2], 1.0);

    const double centre[3] = {0.0, 0.0, 0.0};
    // At the centre each derivative is 1/8 in size; the signs put node 0 at r = +1 and node 1 at r
    // = -1.
    GradShapeFunctionHex(v, centre);
    EXPECT_EQ(v[0], 0.125);
    EXPECT_EQ(v[1], -0.125);

    // The apex function (1 + t) / 2 has the same gradient everywhere.
    for (const Xyz& p : RandomPoints(5))
    {
        // With five nodes, entry 5k + 4 is the apex derivative along axis k.
        GradShapeFunctionPyramid(v, p.data());
        EXPECT_EQ(v[4], 0.0);
        EXPECT_EQ(v[5 + 4], 0.0);
        EXPECT_EQ(v[10 + 4], 0.5);
    }
}
}  // namespace
