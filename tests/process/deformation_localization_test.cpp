// Seeding and propagation of strong discontinuities on hand-made meshes: a
// row of unit squares whose first element is of another material; the
// elements of the row have localised (set by hand with their candidate
// normals), and the tip seeded at the material boundary is carried along
// the row. Entry and exit points are computed by hand. The step update does
// the same from the elements' stresses and plastic strains.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/matrix_interface.h"
#include "tests/fem/deformation_model.h"
#include "tests/support/capture.h"

namespace trx::test
{
namespace
{
// The slope of the discontinuity line: direction (cos phi, sin phi), normal
// angle phi + pi/2.
const double kPhi = std::atan(0.1);
const double kNormal = kPhi + M_PI / 2;

class Localization : public DeformationModel
{
protected:
    // A row of `groups.size()` unit squares along x, element k of material
    // group groups[k]. Faces of each: 0 bottom, 1 right, 2 top, 3 left.
    void BuildRow(const std::vector<int>& groups)
    {
        const int n = static_cast<int>(groups.size());
        int largest = 0;
        for (int g : groups)
            largest = std::max(largest, g);
        for (int g = 0; g <= largest; ++g)
        {
            AddElasticSolid(1e7, 0.25);
            AddMedium();
        }
        std::vector<Xyz> xyz;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i <= n; ++i)
                xyz.push_back({double(i), double(j), 0.0});
        std::vector<ElementNodes> elements;
        for (int k = 0; k < n; ++k)
            elements.push_back({MshElemType::QUAD, {k, k + 1, n + 2 + k, n + 1 + k}});
        auto mesh = MakeMesh(xyz, elements);
        for (int k = 0; k < n; ++k)
            mesh->elements[static_cast<std::size_t>(k)]->patch_index = groups[k];
        Construct(*mesh);
        Build(std::move(mesh));
    }
    // Element e has localised with these candidate normals.
    void Localize(int e, double theta0, double theta1)
    {
        CElementGaussStress& r = *gauss_stress_registry[static_cast<std::size_t>(e)];
        r.localized = true;
        r.discontinuity_angles = {theta0, theta1};
    }
    static void ExpectPoints(const CElementGaussStress& r, double x0, double y0, double x1,
                             double y1)
    {
        ASSERT_TRUE(r.discontinuity_points);
        EXPECT_NEAR((*r.discontinuity_points)(0, 0), x0, 1e-12);
        EXPECT_NEAR((*r.discontinuity_points)(1, 0), y0, 1e-12);
        EXPECT_NEAR((*r.discontinuity_points)(0, 1), x1, 1e-12);
        EXPECT_NEAR((*r.discontinuity_points)(1, 1), y1, 1e-12);
    }
};

// Seeded in element 1 (one face on group 0) at the midpoint (1, 0.5) of
// that face, with the candidate normal more nearly parallel to the face;
// carried through 2 and 3 with the normal nearer to the one before, along
// y = 0.5 + 0.1 (x - 1): each element crossed once, in order, and the
// localised element 5 beyond the non-localised 4 never reached and
// released.
TEST_F(Localization, TipSeededAtTheMaterialBoundaryCrossesTheRowAlongOneLine)
{
    BuildRow({0, 1, 1, 1, 1, 1});
    // Element 1 lists the normal nearly along the face second; 2 and 3 list
    // the one nearer to it second or first.
    Localize(1, kPhi, kNormal);
    Localize(2, kNormal, kPhi);
    Localize(3, kPhi - 0.3, kNormal);
    Localize(5, kNormal, kPhi);
    process::CQVProcessDeformation& p = Process();
    p.SeedDiscontinuities({1, 2, 3, 5});
    EXPECT_TRUE(p.discontinuity_seeded);
    // Only element 1 has a face on another material: 2, 3 and 5 are dropped
    // as seeds (and lose their marks).
    ASSERT_EQ(p.discontinuity_elements, (std::vector<long>{1}));
    ASSERT_EQ(p.discontinuity_tips.size(), 1u);
    EXPECT_EQ(p.discontinuity_tips[0].exit_face, 1);
    EXPECT_FALSE(gauss_stress_registry[2]->localized);
    EXPECT_TRUE(gauss_stress_registry[2]->discontinuity_angles.empty());

    // Localised again in a later step; 4 has not localised.
    Localize(2, kNormal, kPhi);
    Localize(3, kPhi - 0.3, kNormal);
    Localize(5, kNormal, kPhi);
    p.PropagateDiscontinuities();
    EXPECT_EQ(p.discontinuity_elements, (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(p.discontinuity_tips[0].element, 3);
    for (int e = 1; e <= 3; ++e)
    {
        SCOPED_TRACE("element " + std::to_string(e));
        const CElementGaussStress& r = *gauss_stress_registry[static_cast<std::size_t>(e)];
        EXPECT_NEAR(r.discontinuity_angles[0], kNormal, 1e-15);
        ExpectPoints(r, e, 0.5 + 0.1 * (e - 1), e + 1, 0.5 + 0.1 * e);
    }
    EXPECT_FALSE(gauss_stress_registry[5]->localized);
    EXPECT_TRUE(gauss_stress_registry[5]->discontinuity_angles.empty());

    // Once 4 localises the tip goes on; it never enters an element twice.
    Localize(4, kNormal, kPhi);
    p.PropagateDiscontinuities();
    p.PropagateDiscontinuities();
    EXPECT_EQ(p.discontinuity_elements, (std::vector<long>{1, 2, 3, 4}));
    ExpectPoints(*gauss_stress_registry[4], 4, 0.8, 5, 0.9);
}

// A candidate between two other materials has two such faces and is not
// seeded; nothing localised before seeding changes nothing.
TEST_F(Localization, CandidateWithTwoFacesOnOtherMaterialsLosesItsMark)
{
    BuildRow({0, 1, 0});
    process::CQVProcessDeformation& p = Process();
    p.PropagateDiscontinuities();
    EXPECT_TRUE(p.discontinuity_elements.empty());
    EXPECT_FALSE(p.discontinuity_seeded);

    Localize(1, kNormal, kPhi);
    p.SeedDiscontinuities({1});
    EXPECT_TRUE(p.discontinuity_seeded);
    EXPECT_TRUE(p.discontinuity_tips.empty());
    EXPECT_FALSE(gauss_stress_registry[1]->localized);
    EXPECT_TRUE(gauss_stress_registry[1]->discontinuity_angles.empty());
}

// A grid of 5 x 3 unit squares, element (i, j) numbered 5 j + i, of a von
// Mises solid (Drucker-Prager without friction and dilatancy) except the
// elastic element 5 at (0, 1). Elements given a plastic strain carry the
// simple shear sxy = 1e5 Pa: equal normal stresses, so the largest principal
// stress acts along the diagonal (angle pi/4) and with no out-of-plane
// deviator the localisation indicator is 0. The band angle is pi/4, the
// candidate normals pi/2 and pi: the seed at the left face of element 6
// takes the normal along y, which is perpendicular to the face, and the
// discontinuity runs along y = 1.5.
class LocalizationStep : public Localization
{
protected:
    void SetUp() override
    {
        AddElasticSolid(1e7, 0.25);
        AddMedium();
        AddDruckerPragerSolid(1e7, 0.25, 1e3, 0.0, 0.0, 0.0, 0.0);
        AddMedium();
        std::vector<Xyz> xyz;
        for (int j = 0; j <= 3; ++j)
            for (int i = 0; i <= 5; ++i)
                xyz.push_back({double(i), double(j), 0.0});
        std::vector<ElementNodes> elements;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 5; ++i)
            {
                const int a = 6 * j + i;
                elements.push_back({MshElemType::QUAD, {a, a + 1, a + 7, a + 6}});
            }
        auto mesh = MakeMesh(xyz, elements);
        for (std::size_t e = 0; e < mesh->elements.size(); ++e)
            mesh->elements[e]->patch_index = e == 5 ? 0 : 1;
        Construct(*mesh);
        strong_discontinuity = true;
        Build(std::move(mesh));
    }
    static void Yield(int e)
    {
        CElementGaussStress& r = *gauss_stress_registry[static_cast<std::size_t>(e)];
        for (int g = 0; g < r.GaussPointCount(); ++g)
        {
            (*r.current_stress)(3, g) = 1e5;
            (*r.plastic_strain)(g) = 1e-3;
        }
    }
    std::string Update()
    {
        const CallResult r = Capture([&] { Process().UpdateLocalizedElements(); });
        EXPECT_FALSE(r.exit_code) << r.out;
        return r.out;
    }
};

TEST_F(LocalizationStep, SeedsOnceAtTheMaterialBoundaryAndCarriesTheTipAlongTheBand)
{
    process::CQVProcessDeformation& p = Process();
    // Nothing has yielded: nothing changes, nothing is seeded.
    EXPECT_EQ(Update(), "");
    EXPECT_FALSE(p.discontinuity_seeded);

    // The first step with localised elements seeds at 6, the one with a
    // face on another material; 7, 8 and 13 are dropped as seeds and lose
    // their marks.
    for (int e : {6, 7, 8, 13})
        Yield(e);
    EXPECT_EQ(Update(), "      Strong discontinuity: elements 6 crossed in this step, 1 in all\n");
    EXPECT_TRUE(p.discontinuity_seeded);
    EXPECT_FALSE(gauss_stress_registry[7]->localized);

    // In the next step they localise again and the tip runs on to 8.
    EXPECT_EQ(Update(),
              "      Strong discontinuity: elements 7 8 crossed in this step, 3 in all\n");
    EXPECT_EQ(p.discontinuity_elements, (std::vector<long>{6, 7, 8}));
    for (int e = 6; e <= 8; ++e)
    {
        SCOPED_TRACE("element " + std::to_string(e));
        const CElementGaussStress& r = *gauss_stress_registry[static_cast<std::size_t>(e)];
        EXPECT_TRUE(r.localized);
        EXPECT_NEAR(r.discontinuity_angles[0], M_PI / 2, 1e-15);
        ExpectPoints(r, e - 5, 1.5, e - 4, 1.5);
    }
    // Element 13 localised but was not reached.
    EXPECT_FALSE(gauss_stress_registry[13]->localized);

    // Later, 9 on the band and 10, the other element with one face on the
    // elastic one, yield: the tip goes on through 9; 10 is not seeded.
    Yield(9);
    Yield(10);
    EXPECT_EQ(Update(), "      Strong discontinuity: elements 9 crossed in this step, 4 in all\n");
    EXPECT_EQ(p.discontinuity_elements, (std::vector<long>{6, 7, 8, 9}));
    ExpectPoints(*gauss_stress_registry[9], 4, 1.5, 5, 1.5);
    EXPECT_EQ(p.discontinuity_tips.size(), 1u);
    EXPECT_FALSE(gauss_stress_registry[10]->localized);
}
}  // namespace
}  // namespace trx::test
