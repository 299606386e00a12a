// Stresses and strains of the deformation process at the nodes: Gauss-point
// stresses extrapolated by both methods of the element types, the mean at a
// shared node, the axisymmetric components, the equivalent plastic strain,
// principal stresses with their directions, and the accumulated strains.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mechanics/stress_invariants.h"
#include "tests/fem/deformation_model.h"

namespace trx::test
{
namespace
{
class NodeStresses : public DeformationModel
{
protected:
    void SetUp() override
    {
        AddElasticSolid(1e7, 0.25);
        AddMedium();
    }
    // Every Gauss point of element e holds the stress s.
    static void SetStress(int e, const std::vector<double>& s)
    {
        Math_Group::Matrix& m = *gauss_stress_registry[static_cast<std::size_t>(e)]->current_stress;
        for (int g = 0; g < m.Cols(); ++g)
            for (int c = 0; c < m.Rows(); ++c)
                m(c, g) = s[static_cast<std::size_t>(c)];
    }
    double At(long node, const char* name)
    {
        return Process().NodeValueAt(node, Process().FindNodeValueSlot(name, false));
    }
};

struct CellCase
{
    const char* name;
    MshElemType::type type;
    std::vector<Xyz> corners;
    int method;
};

class ConstantStress : public NodeStresses, public testing::WithParamInterface<CellCase>
{
};

TEST_P(ConstantStress, ReachesEveryCornerUnchanged)
{
    const CellCase& c = GetParam();
    std::vector<int> nodes(c.corners.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes[i] = static_cast<int>(i);
    Build(BuildMesh(c.corners, {{c.type, nodes}}));
    Bind(0);
    EXPECT_EQ(Element().extrapolation_method, c.method);
    const bool three_d = deformation_dimension == 3;
    const std::vector<double> s = three_d ? std::vector<double>{1, -2, 3, 0.5, -0.25, 0.75}
                                          : std::vector<double>{1, -2, 3, 0.5};
    SetStress(0, s);
    ASSERT_FALSE(Capture([&] { Process().ExtrapolateStressStrain(); }).exit_code);
    const char* names[6] = {"STRESS_XX", "STRESS_YY", "STRESS_ZZ",
                            "STRESS_XY", "STRESS_XZ", "STRESS_YZ"};
    for (int v = 0; v < Mesh().linear_node_count; ++v)
        for (std::size_t k = 0; k < s.size(); ++k)
            EXPECT_NEAR(At(v, names[k]), s[k], 1e-12) << c.name << " node " << v << " " << names[k];
}

INSTANTIATE_TEST_SUITE_P(
    DeformationExtrapolation, ConstantStress,
    testing::Values(
        CellCase{
            "quadrilateral", MshElemType::QUAD, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, 0},
        CellCase{"triangle", MshElemType::TRIANGLE, {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, 0},
        CellCase{"hexahedron",
                 MshElemType::HEXAHEDRON,
                 {{0, 0, 0},
                  {1, 0, 0},
                  {1, 1, 0},
                  {0, 1, 0},
                  {0, 0, 1},
                  {1, 0, 1},
                  {1, 1, 1},
                  {0, 1, 1}},
                 0},
        CellCase{"tetrahedron",
                 MshElemType::TETRAHEDRON,
                 {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                 0},
        CellCase{"prism",
                 MshElemType::PRISM,
                 {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}},
                 2}),
    [](const testing::TestParamInfo<CellCase>& info) { return info.param.name; });

// Two squares of different stresses: the two nodes they share get the mean.
TEST_F(NodeStresses, SharedNodeTakesTheMean)
{
    Build(BuildMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                    {{MshElemType::QUAD, {0, 1, 2, 3}}, {MshElemType::QUAD, {1, 4, 5, 2}}}));
    SetStress(0, {10, 0, 0, 0});
    SetStress(1, {30, 0, 0, 0});
    ASSERT_FALSE(Capture([&] { Process().ExtrapolateStressStrain(); }).exit_code);
    for (long v : {0L, 3L})
        EXPECT_NEAR(At(v, "STRESS_XX"), 10.0, 1e-12);
    for (long v : {1L, 2L})
        EXPECT_NEAR(At(v, "STRESS_XX"), 20.0, 1e-12);
    for (long v : {4L, 5L})
        EXPECT_NEAR(At(v, "STRESS_XX"), 30.0, 1e-12);
}

// An axisymmetric element's hoop component is the out-of-plane one
// (STRESS_ZZ), its axial component lies in the plane (STRESS_YY); the
// principal stresses combine the shear with the radial and axial ones.
TEST_F(NodeStresses, AxisymmetricHoopStressIsTheOutOfPlaneComponent)
{
    auto mesh = BuildMesh({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}},
                          {{MshElemType::QUAD, {0, 1, 2, 3}}});
    mesh->axisymmetric = true;
    Build(std::move(mesh));
    // radial 3, hoop 7, axial 1, shear rz 1.
    SetStress(0, {3, 7, 1, 1});
    ASSERT_FALSE(Capture([&] { Process().ExtrapolateStressStrain(); }).exit_code);
    EXPECT_NEAR(At(0, "STRESS_XX"), 3.0, 1e-12);
    EXPECT_NEAR(At(0, "STRESS_ZZ"), 7.0, 1e-12);
    EXPECT_NEAR(At(0, "STRESS_YY"), 1.0, 1e-12);
    // The r-z pair (3, 1, shear 1) has 2 +- sqrt(2); the hoop 7 is the largest.
    EXPECT_NEAR(At(0, "STRESS_1"), 7.0, 1e-12);
    EXPECT_NEAR(At(0, "STRESS_2"), 2.0 + std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(At(0, "STRESS_3"), 2.0 - std::sqrt(2.0), 1e-12);
    // Direction 1 is the hoop (z) axis; direction 2 lies in the r-z plane at
    // 22.5 degrees from r.
    EXPECT_NEAR(std::fabs(At(0, "NORM_STRESS_1_Z")), 1.0, 1e-12);
    EXPECT_NEAR(std::fabs(At(0, "NORM_STRESS_2_X")), std::cos(M_PI / 8.0), 1e-12);
    EXPECT_NEAR(std::fabs(At(0, "NORM_STRESS_2_Y")), std::sin(M_PI / 8.0), 1e-12);
}

TEST_F(NodeStresses, PlasticStrainOfTheRecordReachesTheNodes)
{
    solid_registry[0]->plasticity_model = 1;
    Build(BuildMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                    {{MshElemType::QUAD, {0, 1, 2, 3}}}));
    CElementGaussStress& record = *gauss_stress_registry[0];
    ASSERT_NE(record.plastic_strain, nullptr);
    *record.plastic_strain = 0.004;
    ASSERT_FALSE(Capture([&] { Process().ExtrapolateStressStrain(); }).exit_code);
    for (int v = 0; v < 4; ++v)
        EXPECT_NEAR(At(v, "STRAIN_PLS"), 0.004, 1e-15);
}

// Every stress-update pass adds its strain increments to the node strains.
TEST_F(NodeStresses, NodeStrainsAccumulateTheIncrements)
{
    Build(BuildMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                    {{MshElemType::QUAD, {0, 1, 2, 3}}, {MshElemType::QUAD, {1, 4, 5, 2}}}));
    SetIncrements(
        [](double x, double y, double) {
            return std::array<double, 3>{1e-3 * x + 2e-4 * y, -5e-4 * y, 0};
        });
    for (int pass = 1; pass <= 2; ++pass)
    {
        ASSERT_FALSE(Capture([&] { Process().UpdateGaussPointStress(); }).exit_code);
        for (int v = 0; v < Mesh().linear_node_count; ++v)
        {
            EXPECT_NEAR(At(v, "STRAIN_XX"), pass * 1e-3, 1e-15);
            EXPECT_NEAR(At(v, "STRAIN_YY"), pass * -5e-4, 1e-15);
            EXPECT_NEAR(At(v, "STRAIN_XY"), pass * 2e-4, 1e-15);
        }
    }
}
}  // namespace
}  // namespace trx::test
