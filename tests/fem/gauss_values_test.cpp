/*
 * Checks how the record of an element's Gauss-point values is sized, filled, averaged and removed.
 * A record is built either from three explicit settings (type code, points per axis, initial solid
 * density) or from a process, whose type code, numerics and solid supply them. Three counts must
 * be kept apart: the slots that may be indexed, the columns actually stored, and the points of the
 * element's integration rule. The type code decides whether a second phase velocity and the data
 * of a reactive solid exist. The last tests go through the global solid and record registries,
 * whose contents must not leak from one test to the next.
 */
#include "fem/gauss_values.h"

#include <gtest/gtest.h>

#include "control/numerics.h"
#include "fem/element.h"
#include "mechanics/solid_properties.h"
#include "tests/fem/fem_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::FirstNodes;
using trx::test::MakeElement;
using trx::test::TestElement;
namespace T = trx::test;

TEST(GaussValues, ColumnsByElementType)
{
    struct Case
    {
        MshElemType::type type;
        std::vector<trx::test::Xyz> nodes;
        int per_axis;  // $ELE_GAUSS_POINTS
        // The slots a caller may index, which can exceed the points the rule of the element uses.
        int columns;
        int points;
    };
    // The slot count does not simply follow the rule: a hexahedron with two points per axis has 8
    // points but still 27 slots, while four per axis raise both to 64. The tetrahedron, prism and
    // pyramid use fewer points than they have slots.
    const Case cases[] = {
        {MshElemType::HEXAHEDRON, FirstNodes(T::kHex20Nodes, 8), 3, 27, 27},
        {MshElemType::HEXAHEDRON, FirstNodes(T::kHex20Nodes, 8), 2, 27, 8},
        // Four points per axis need more than the 27 slots.
        {MshElemType::HEXAHEDRON, FirstNodes(T::kHex20Nodes, 8), 4, 64, 64},
        {MshElemType::TETRAHEDRON, FirstNodes(T::kTet10Nodes, 4), 3, 15, 5},
        {MshElemType::QUAD, FirstNodes(T::kQuad9Nodes, 4), 3, 9, 9},
        {MshElemType::QUAD, FirstNodes(T::kQuad9Nodes, 4), 4, 16, 16},
        {MshElemType::TRIANGLE, FirstNodes(T::kTri6Nodes, 3), 3, 3, 3},
        {MshElemType::LINE, FirstNodes(T::kLine3Nodes, 2), 3, 3, 2},
        {MshElemType::LINE, FirstNodes(T::kLine3Nodes, 2), 1, 2, 2},
        {MshElemType::PRISM, FirstNodes(T::kPrism15Nodes, 6), 3, 27, 6},
        {MshElemType::PYRAMID, FirstNodes(T::kPyramid13Nodes, 5), 3, 27, 5},
    };
    for (const Case& c : cases)
    {
        const TestElement t = MakeElement(c.type, c.nodes);
        // Type code 1 asks for neither a second phase nor a reactive solid, and no process is
        // needed when the settings are given.
        const CElementGaussValues r(nullptr, *t.get(), {1, c.per_axis, 0.0});
        EXPECT_EQ(r.velocity.Rows(), 3) << c.type;
        EXPECT_EQ(r.velocity.Cols(), c.columns) << c.type << " per axis " << c.per_axis;
        EXPECT_EQ(r.gauss_point_count, c.points) << c.type << " per axis " << c.per_axis;
        EXPECT_EQ(r.velocity_phase2, nullptr);
        // The accessor still returns a usable matrix, of size 0, although the pointer is null.
        EXPECT_EQ(r.PhaseVelocity(true).Size(), 0);
        EXPECT_EQ(r.tneq, nullptr);
        // The loop runs over the slots, not the stored columns, so it also reads those that have
        // no storage.
        for (int g = 0; g < r.velocity.Cols(); ++g)
            EXPECT_EQ(r.velocity(2, g), 0.0);
    }
}

TEST(GaussValues, ARecordKeepsOnlyTheColumnsOfItsRulesPoints)
{
    // A tetrahedron: 15 slots, 5 points kept; a later slot reads 0 whatever
    // is written there. An element whose rule has more points widens the
    // kept columns, the values kept so far unchanged.
    const TestElement t = MakeElement(MshElemType::TETRAHEDRON, FirstNodes(T::kTet10Nodes, 4));
    CElementGaussValues r(nullptr, *t.get(), {1, 3, 0.0});
    ASSERT_EQ(r.velocity.Cols(), 15);
    EXPECT_EQ(r.velocity.StoredColumns(), 5);
    EXPECT_EQ(r.velocity.Size(), 3 * 5);  // the stored entries
    // Writes to slots 5 to 14 are accepted but lost.
    for (int g = 0; g < 15; ++g)
        r.velocity(1, g) = 1.0 + g;
    for (int g = 0; g < 15; ++g)
        EXPECT_EQ(r.velocity(1, g), g < 5 ? 1.0 + g : 0.0) << g;
    // Columns 5 and 6 now exist and start at 0; the 6 and 7 written to them earlier do not come
    // back.
    r.velocity.KeepColumns(7);
    EXPECT_EQ(r.velocity.StoredColumns(), 7);
    r.velocity(2, 6) = -4.0;
    for (int g = 0; g < 7; ++g)
        EXPECT_EQ(r.velocity(1, g), g < 5 ? 1.0 + g : 0.0) << g;
    EXPECT_EQ(r.velocity(2, 6), -4.0);
    // A request beyond the slot count is cut to it, here from 40 to 15.
    r.velocity.KeepColumns(40);
    EXPECT_EQ(r.velocity.StoredColumns(), 15);
}

TEST(GaussValues, SecondPhaseAndReactiveSolidByTypeCode)
{
    const TestElement t = MakeElement(MshElemType::TRIANGLE, FirstNodes(T::kTri6Nodes, 3));
    for (const int code : {1, 3, 12, 1212, 1313, 42, 1414})
    {
        const CElementGaussValues r(nullptr, *t.get(), {code, 3, 2500.0});
        // These three codes carry a second velocity of the same shape as the first; 1414 alone
        // carries the solid data.
        const bool two_phases = code == 1212 || code == 1313 || code == 42;
        EXPECT_EQ(r.velocity_phase2 != nullptr, two_phases) << code;
        EXPECT_EQ(r.PhaseVelocity(true).Rows(), two_phases ? 3 : 0) << code;
        EXPECT_EQ(r.PhaseVelocity(true).Cols(), two_phases ? 3 : 0) << code;
        // The addresses are compared, so the accessor must return the member itself and not a
        // copy.
        EXPECT_EQ(&r.PhaseVelocity(false), &r.velocity) << code;
        EXPECT_EQ(r.tneq != nullptr, code == 1414) << code;
    }
    // The third setting fills both the old and the new density at each of the 3 points, while the
    // rate starts at 0.
    const CElementGaussValues record(nullptr, *t.get(), {1414, 3, 2500.0});
    const CElementGaussValues::TneqValues& tneq = *record.tneq;
    EXPECT_EQ(tneq.solid_density_old.size(), 3u);
    EXPECT_EQ(tneq.solid_density_old[2], 2500.0);
    EXPECT_EQ(tneq.solid_density_new[0], 2500.0);
    EXPECT_EQ(tneq.reaction_rate[1], 0.0);
}

TEST(GaussValues, AverageVelocityIsTheMeanOverTheGaussPointsOfATetrahedron)
{
    // Velocities of the 5 points of the rule, as the velocity code fills
    // them; the other 10 slots stay 0 and must not dilute the mean.
    const TestElement t = MakeElement(MshElemType::TETRAHEDRON, FirstNodes(T::kTet10Nodes, 4));
    CElementGaussValues r(nullptr, *t.get(), {1, 3, 0.0});
    // The element supplies the rule that velocity code would loop over, so its point count has to
    // agree with the record before the mean has any meaning.
    FiniteElement::CElement e(32, 1);
    e.LoadMeshElement(t.get());
    ASSERT_EQ(e.gauss_point_count, r.gauss_point_count);
    double expected[3] = {};
    for (int g = 0; g < e.gauss_point_count; ++g)
    {
        const double v[3] = {1.0 + g, -2.0 * g, 0.5};
        for (int row = 0; row < 3; ++row)
        {
            r.velocity(row, g) = v[row];
            // The means are 3, -4 and 0.5. Dividing by the 15 slots instead of the 5 points would
            // give 1, -1.33 and 0.17.
            expected[row] += v[row] / 5.0;
        }
    }
    double mean[3];
    r.AverageVelocity(mean);
    for (int row = 0; row < 3; ++row)
        EXPECT_DOUBLE_EQ(mean[row], expected[row]);
}

TEST(GaussValues, RecordsOfAProcessTakeItsSettings)
{
    trx::test::FreshModel scope;
    CQVProcess* p = scope.Add(ProcessType::MULTI_PHASE_FLOW);
    p->type_code = 1212;
    CNumerics numerics("MULTI_PHASE_FLOW");
    numerics.gauss_points = 2;
    p->numerics = &numerics;
    const TestElement line = MakeElement(MshElemType::LINE, FirstNodes(T::kLine3Nodes, 2));
    const CElementGaussValues r(p, *line.get());
    EXPECT_EQ(r.process, p);
    EXPECT_EQ(r.velocity.Cols(), 2);
    EXPECT_EQ(r.PhaseVelocity(true).Cols(), 2);
    // Without numerics the record falls back to three points per axis. The reset also keeps the
    // process from pointing at the local numerics object, which is destroyed before the model
    // scope.
    p->numerics = nullptr;
    const CElementGaussValues defaults(p, *line.get());
    EXPECT_EQ(defaults.velocity.Cols(), 3);
}

TEST(GaussValues, ReactiveSolidStartsAtTheDensityOfTheElementsSolid)
{
    trx::test::FreshModel scope;
    CQVProcess* p = scope.Add(ProcessType::TNEQ);
    p->type_code = 1414;
    TestElement t = MakeElement(MshElemType::TRIANGLE, FirstNodes(T::kTri6Nodes, 3));
    // The material group indexes the solid registry, so this element needs a second solid.
    t->patch_index = 1;
    // No solid is registered yet, so building the record ends the run and the message names the
    // missing group.
    const auto missing = trx::test::Capture([&] { CElementGaussValues r(p, *t.get()); });
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.out.find("material group 1"), std::string::npos) << missing.out;

    std::vector<CSolidProperties*> saved;
    // The registry is emptied into a local copy and will hold addresses of stack objects for a
    // moment.
    saved.swap(solid_registry);
    CSolidProperties first;
    CSolidProperties second;
    // Only the second solid gets the density 2200, so a record that took the first one would not
    // show this value.
    second.density_mode = 1;
    second.density_data = std::make_unique<Math_Group::Matrix>(1, 1);
    (*second.density_data)(0, 0) = 2200.0;
    solid_registry = {&first, &second};
    const CElementGaussValues record(p, *t.get());
    // The registry is restored before the checks, because a failing ASSERT returns at once and
    // would leave pointers to destroyed solids behind.
    solid_registry.swap(saved);
    ASSERT_NE(record.tneq, nullptr);
    const CElementGaussValues::TneqValues& r = *record.tneq;
    ASSERT_EQ(r.solid_density_old.size(), 3u);
    EXPECT_EQ(r.solid_density_old[0], 2200.0);
    EXPECT_EQ(r.solid_density_new[2], 2200.0);
    EXPECT_EQ(r.reaction_rate[1], 0.0);
}

TEST(GaussValues, DeleteRemovesOneProcessAndKeepsTheOrderOfTheOthers)
{
    trx::test::FreshModel scope;
    CQVProcess* a = scope.Add(ProcessType::LIQUID_FLOW);
    CQVProcess* b = scope.Add(ProcessType::HEAT_TRANSPORT);
    const TestElement t = MakeElement(MshElemType::TRIANGLE, FirstNodes(T::kTri6Nodes, 3));
    // The owners alternate, so removing one process has to close gaps in the middle of the list.
    for (CQVProcess* owner : {a, b, a, b})
        gauss_values_registry.push_back(new CElementGaussValues(owner, *t.get(), {}));
    // The surviving records are remembered by address, as their positions change from 1 and 3 to 0
    // and 1.
    CElementGaussValues* second = gauss_values_registry[1];
    CElementGaussValues* fourth = gauss_values_registry[3];
    GaussValuesDelete(a);
    ASSERT_EQ(gauss_values_registry.size(), 2u);
    EXPECT_EQ(gauss_values_registry[0], second);
    EXPECT_EQ(gauss_values_registry[1], fourth);
    // Without an argument the records of all processes go.
    GaussValuesDelete();
    EXPECT_TRUE(gauss_values_registry.empty());
}
}  // namespace
