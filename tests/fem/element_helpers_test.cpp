// Element helpers: upwind node and direction, element means of Gauss
// velocities and TNEQ reaction values, quadratic node coordinates and the
// labelled matrix dump.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "tests/fem/element_std_test_support.h"
#include "tests/fem/fem_test_support.h"

namespace
{
using trx::test::Capture;

// Exercises the smaller services of an element on models of one element each: choosing an upstream
// node, building upwind weights, averaging Gauss values, reading quadratic coordinates and dumping
// matrices. PsQuad builds a unit square with a pressure and a capillary pressure and returns its
// element already loaded, and Pressures then overwrites the node pressures that the upwind search
// reads. Tests that need another shape or process build their own model and load the element
// themselves. The process and its value tables are the shared state, and loading must come before
// any of the services is called.
class ElementHelpers : public trx::test::ElementModel
{
protected:
    FiniteElement::CFiniteElementStd& PsQuad()
    {
        UseElement(MshElemType::QUAD, trx::test::kUnitSquare, 21);
        process = AddProcess(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"}, {"PRESSURE_CAP"});
        AddMedium();
        AddFluid();
        FiniteElement::CFiniteElementStd& e = MakeElement(process);
        e.LoadMeshElement(Mesh().elements[0]);
        return e;
    }
    void Pressures(std::initializer_list<double> values)
    {
        // The pressure is written one slot behind the first one of PRESSURE1, which is where
        // UpwindElement reads it. Values are assigned in node order, so the list must not be
        // longer than the number of nodes.
        const int slot = process->FindNodeValueSlot("PRESSURE1", false) + 1;
        int k = 0;
        for (double v : values)
            process->SetNodeValueAt(k++, slot, v);
    }
    CQVProcess* process = nullptr;
};

TEST_F(ElementHelpers, UpwindNodeIsTheFirstOfLargestPotential)
{
    // A phase flows from high to low potential: the upstream node has the
    // largest.
    FiniteElement::CFiniteElementStd& e = PsQuad();
    Pressures({3, 1, 1, 2});
    EXPECT_EQ(e.UpwindElement(1, 0), 0);
    // Nodes 1 and 2 tie at 3 and the lower index wins, so a later node has to be strictly larger
    // to replace an earlier one.
    Pressures({1, 3, 3, 2});
    EXPECT_EQ(e.UpwindElement(1, 0), 1);
    // Phase 1 adds the capillary pressure: node 2 becomes the largest.
    process->SetNodeValueAt(2, process->FindNodeValueSlot("PRESSURE_CAP", false), 5.0);
    // For phase 1 node 2 has 3 + 5 = 8, against 3 at node 1. Unlike the pressure, the capillary
    // pressure is read from its first slot.
    EXPECT_EQ(e.UpwindElement(1, 1), 2);
}

TEST_F(ElementHelpers, UpwindNodeUnderGravityAddsTheWeightOfThePhase)
{
    // A vertical line of 1 m, water of 1000 kg/m3: hydrostatic at 9810 Pa
    // at the bottom (node 0). Slightly more pushes the water up (the bottom
    // is upstream), slightly less lets it sink (the top is upstream), while
    // the bottom has the larger pressure in both.
    UseElement(MshElemType::LINE, {{0, 0, 0}, {0, 0, 1}}, 12);
    process = AddProcess(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"}, {});
    AddMedium();
    AddFluid();
    FiniteElement::CFiniteElementStd& e = MakeElement(process);
    e.LoadMeshElement(Mesh().elements[0]);
    // The weight of the phase needs the fluid density, so the materials are selected before the
    // upwind search.
    e.SelectMaterials();
    const double hydrostatic = 1000.0 * 9.81;
    // The potential at the bottom is 9811 and at the top 0 + 1000 * 9.81 * 1 = 9810, so node 0 is
    // upstream. With 9809 at the bottom the order turns round.
    Pressures({hydrostatic + 1.0, 0.0});
    EXPECT_EQ(e.UpwindElement(1, 0), 0);
    Pressures({hydrostatic - 1.0, 0.0});
    EXPECT_EQ(e.UpwindElement(1, 0), 1);
}

TEST_F(ElementHelpers, UpwindNodeStopsForAnUnknownMethodPhaseOrNoCandidate)
{
    FiniteElement::CFiniteElementStd& e = PsQuad();
    // An unknown method and a search without any candidate end in the same message. The comparison
    // is exact, so the printed number is part of what must stay unchanged.
    const std::string impossible =
        "UpwindElement is failed. Impossible node index!!!\nPmin = 4.49423e+307\n";
    auto result = Capture([&] { e.UpwindElement(2, 0); });
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, impossible);
    // A wrong phase number is reported with a message of its own and does not get as far as the
    // one above.
    result = Capture([&] { e.UpwindElement(1, 3); });
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "Phase number is wrong in UpwindElement.\n");
    // A comparison with NaN is false, so no node ever becomes the largest and the search ends
    // without a candidate.
    Pressures({NAN, NAN, NAN, NAN});
    result = Capture([&] { e.UpwindElement(1, 0); });
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, impossible);
}

TEST_F(ElementHelpers, UpwindDirectionOpposesTheNaturalVelocity)
{
    FiniteElement::CFiniteElementStd& e = PsQuad();
    process->numerics->upwinding_parameter = 0.5;
    // The entries start at 9 to show that all three are overwritten. With zero velocity there is
    // no direction, and the result is zero instead of a division by a zero length.
    double alpha[3] = {9, 9, 9};
    e.UpwindAlpha(alpha);
    EXPECT_EQ(alpha[0], 0.0);
    EXPECT_EQ(alpha[1], 0.0);
    EXPECT_EQ(alpha[2], 0.0);
    // Velocity (4, 0): natural J v = (4 J00, 0) with |J00| = 1/2 on the unit
    // square (whose node 0 sits at the natural corner (1, 1)), alpha =
    // -u_p (sign J00 v, 0) up to the regularisation.
    gauss_values_registry[0]->velocity(0, 0) = 4.0;
    e.UpwindAlpha(alpha);
    ASSERT_NEAR(std::fabs(e.jacobian[0]), 0.5, 1e-15);
    // The natural velocity has the size 4 * 0.5 = 2. Dividing by its length leaves only the sign,
    // so alpha has the size of the upwinding parameter, 0.5, whatever the speed.
    EXPECT_NEAR(alpha[0], e.jacobian[0] > 0 ? -0.5 : 0.5, 1e-15);
    EXPECT_EQ(alpha[1], 0.0);
    // The weights: s_i = dN_i/dxi . alpha at the Gauss point.
    double s[4];
    int i = 0, j = 0, k = 0;
    e.UpwindSummand(0, i, j, k, alpha, s);
    double sum = 0.0;
    for (double v : s)
        sum += v;
    // The shape functions sum to one everywhere, so their derivatives sum to zero, and so do the
    // weights of the four nodes whatever alpha is.
    EXPECT_NEAR(sum, 0.0, 1e-15);
}

TEST_F(ElementHelpers, ElementMeanVelocityDividesByTheGaussPointsOfTheType)
{
    for (const auto& [type, nodes, points] :
         {std::tuple{MshElemType::HEXAHEDRON, &trx::test::kUnitCube, 27},
          std::tuple{MshElemType::TETRAHEDRON, &trx::test::kUnitTetrahedron, 5}})
    {
        UseElement(type, *nodes, 32);
        process = AddProcess(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"}, {});
        FiniteElement::CFiniteElementStd& e = MakeElement(process);
        e.LoadMeshElement(Mesh().elements[0]);
        // The record may have more columns than the element has points, so the number of points is
        // checked before the columns are filled.
        ASSERT_EQ(e.gauss_point_count, points);
        CElementGaussValues& r = *gauss_values_registry[0];
        for (int g = 0; g < r.velocity.Cols(); ++g)
        {
            r.velocity(1, g) = g < points ? 3.0 : 100.0;  // unfilled columns beyond
            r.velocity(2, g) = g;
        }
        EXPECT_DOUBLE_EQ(e.ElementAverageVelocity(0, false, 1), 3.0);
        // The values 0, 1, 2 and so on average to 26 / 2 = 13 for the hexahedron and 4 / 2 = 2 for
        // the tetrahedron. A wrong divisor or an extra column would shift both means.
        EXPECT_DOUBLE_EQ(e.ElementAverageVelocity(0, false, 2), (points - 1) / 2.0);
        PCSDestroyAll();
    }
}

TEST_F(ElementHelpers, ReactionValuesMoveToTheOldLevelAndTakeTheGaussMeans)
{
    UseElement(MshElemType::TRIANGLE, trx::test::kUnitTriangle, 21);
    AddSolid(2000.0);
    process = AddProcess(ProcessType::TNEQ, 1414, {"PRESSURE1"}, {});
    // The element variables are declared before the tables are allocated, here for 3 nodes and 1
    // element, so that the tables have room for them.
    process->AddElementVariable("SOLID_DENSITY", "kg/m3");
    process->AddElementVariable("REACT_RATE", "1/s");
    process->AllocateValueTables(3, 1);
    FiniteElement::CFiniteElementStd& e = MakeElement(process);
    e.LoadMeshElement(Mesh().elements[0]);
    ASSERT_NE(gauss_values_registry[0]->tneq, nullptr);
    CElementGaussValues::TneqValues& r = *gauss_values_registry[0]->tneq;
    r.solid_density_new = {2100.0, 2200.0, 2300.0};
    r.reaction_rate = {1.0, 2.0, 6.0};
    const int density = process->FindElementValueSlot("SOLID_DENSITY", false);
    const int rate = process->FindElementValueSlot("REACT_RATE", false);
    // The first slot holds the old level and the next one the new. Values placed at the new level
    // must turn up at the old one after the call.
    process->SetElementValueAt(0, density + 1, 1900.0);
    process->SetElementValueAt(0, rate + 1, 0.5);
    e.ElementAverageReactionValues(0);
    EXPECT_EQ(process->ElementValueAt(0, density), 1900.0);
    EXPECT_EQ(process->ElementValueAt(0, rate), 0.5);
    // The new level takes the plain means over the three Gauss points: 6600 / 3 = 2200 and 9 / 3 =
    // 3.
    EXPECT_DOUBLE_EQ(process->ElementValueAt(0, density + 1), 2200.0);
    EXPECT_DOUBLE_EQ(process->ElementValueAt(0, rate + 1), 3.0);
    // Inside the record the new densities are copied to the old ones point by point, so the last
    // point holds 2300 and not the mean.
    EXPECT_EQ(r.solid_density_old[2], 2300.0);
}

TEST_F(ElementHelpers, QuadraticNodesOfAVerticalModelTakeTheirFrameCoordinates)
{
    UseElement(MshElemType::TRIANGLE, trx::test::kUnitTriangle, 22);
    process = AddProcess(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"}, {});
    FiniteElement::CFiniteElementStd& e = MakeElement(process);
    // A quadratic triangle in the x-z plane.
    std::vector<trx::test::Xyz> points;
    // The height goes into z with an offset of 2 while y stays zero, so a coordinate taken from
    // the wrong axis cannot match.
    for (const auto& p : trx::test::kTri6Nodes)
        points.push_back({p[0], 0.0, p[1] + 2.0});
    trx::test::TestElement t = trx::test::MakeElement(MshElemType::TRIANGLE, points, true);
    e.LoadMeshElement(t.get());
    e.LoadQuadraticNodeCoordinates();
    EXPECT_EQ(e.order, 2);
    for (int i = 0; i < 6; ++i)
    {
        // The second frame coordinate of a vertical model is the global z and the third is zero.
        // The numbers are taken over without arithmetic, hence the exact comparison.
        EXPECT_EQ(e.node_x[i], points[i][0]);
        EXPECT_EQ(e.node_y[i], points[i][2]);
        EXPECT_EQ(e.node_z[i], 0.0);
    }
}

TEST_F(ElementHelpers, DumpWritesTheLabelledSequenceOnlyWithMatrixOutput)
{
    trx::test::TempDir dir;
    FiniteElement::CFiniteElementStd& e = PsQuad();
    const auto path = dir.path() / "dump_element_matrix.txt";
    process->element_matrix_file = std::make_unique<std::ofstream>(path);
    // The matrices must have their sizes before they can be written out.
    e.SizeElementMatrices();
    // Matrix output is still off, so this call must leave the file empty. Only the second call,
    // after the switch, may write.
    e.DumpAuxMatrix("Laplace");
    process->write_element_matrices = true;
    e.DumpAuxMatrix("Laplace");
    // Destroying the stream flushes and closes the file; reading it earlier could miss buffered
    // text.
    process->element_matrix_file.reset();
    const std::string text = trx::test::ReadFile(path);
    const char* labels[] = {"### Mark: Laplace\n### Element: 0\n---Mass matrix: \n",
                            "---Laplacian matrix: \n", "---AuxMatrix1 matrix: \n",
                            "---RHS: \n", "Stiffness: \n"};
    std::size_t at = 0;
    EXPECT_EQ(text.rfind(labels[0], 0), 0u);
    for (const char* label : labels)
    {
        // Each search starts where the last label was found, so the labels must appear in this
        // order and not merely somewhere in the text.
        const std::size_t found = text.find(label, at);
        ASSERT_NE(found, std::string::npos) << label;
        at = found;
    }
    EXPECT_EQ(text.find("---Advective matrix: "), std::string::npos);
    // The text begins with a mark at position 0. Searching from position 1 finds no other, which
    // proves that the first call wrote nothing.
    EXPECT_EQ(text.find("### Mark: ", 1), std::string::npos);
}
}  // namespace
