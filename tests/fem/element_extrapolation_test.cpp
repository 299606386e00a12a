// Gauss-to-node extrapolation: linear Gauss fields are reproduced at the
// nodes of lines, triangles, quadrilaterals, tetrahedra and hexahedra and
// averaged over the elements sharing a node; prisms and pyramids give the
// element mean; saturations stay at most 1; permeability and porosity reach
// their node variables.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/fem/element_std_test_support.h"

namespace
{
using trx::test::Xyz;

// Writes known values into the Gauss-point records of small meshes, lets the elements extrapolate
// them and compares the node values with the exact field or mean. For velocities, the fixture
// builds the model in Velocities, fills gauss_values_registry in FillRecords, runs over the
// elements in ExtrapolateAll and reads the result through NodeVelocity; the records and the
// process's node values are the state these steps share. Elements add their shares to the nodes,
// so a node is complete only after all elements around it have been visited. Field is linear, and
// so a linear extrapolation must return it exactly.
double Field(double x, double y, double z)
{
    return 1.0 + 2.0 * x - 3.0 * y + 0.5 * z;
}

class Extrapolation : public trx::test::ElementModel
{
protected:
    void Velocities(const std::vector<Xyz>& xyz, const std::vector<trx::test::ElementNodes>& cells,
                    int code)
    {
        UseMesh(xyz, cells, code);
        process = AddProcess(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"},
                             {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"});
        // Extrapolated velocities are multiplied by this time unit, which is why the expected node
        // velocities in these tests carry a factor 2.
        process->time_unit_factor = 2.0;
        AddMedium();
        AddFluid();
        MakeElement(process);
    }
    // Gauss values of component 0 of every record: the field at the Gauss
    // points (global coordinates), or `value(g)`.
    template <class F>
    void FillRecords(F value)
    {
        // Records are found by element index, so the registry has to follow the order of the mesh
        // elements. Only component 0 is written, the one that ExtrapolateAll asks for.
        FiniteElement::CFiniteElementStd& e = *process->element_object;
        for (std::size_t k = 0; k < Mesh().elements.size(); ++k)
        {
            e.LoadMeshElement(Mesh().elements[k], true);
            CElementGaussValues& r = *gauss_values_registry[k];
            int i = 0, j = 0, l = 0;
            for (int g = 0; g < e.gauss_point_count; ++g)
            {
                // The point must be selected before its coordinates are computed. They are global
                // ones, so a field evaluated there can be compared directly with the same field at
                // the nodes.
                e.SetGaussPoint(g, i, j, l);
                double p[3];
                e.RealCoordinatesAtGaussPoint(p);
                r.velocity(0, g) = value(g, p);
            }
        }
    }
    void ExtrapolateAll()
    {
        // Nothing is cleared here. Each element adds its share to what the nodes already hold, so
        // a second pass needs the node values set to zero first, as the test with four elements
        // does.
        FiniteElement::CFiniteElementStd& e = *process->element_object;
        for (MeshLib::CElem* m : Mesh().elements)
        {
            e.LoadMeshElement(m);
            e.ExtrapolateVelocity(process, 0);
        }
    }
    double NodeVelocity(int node) const
    {
        return process->NodeValueAt(node, process->FindNodeValueSlot("VELOCITY_X1", true));
    }
    CQVProcess* process = nullptr;
};

TEST_F(Extrapolation, LinearGaussValuesAreReproducedAtTheNodes)
{
    struct Case
    {
        const char* name;
        MshElemType::type type;
        std::vector<Xyz> nodes;
        int code;
    };
    // The line starts at x = 0.5 and the triangle is skewed, so global and natural coordinates
    // cannot be confused. On the line, Field is 2 at the first node and 5 at the second, and the
    // expected velocities are 4 and 10.
    const std::vector<Case> cases = {
        {"line", MshElemType::LINE, {{0.5, 0, 0}, {2, 0, 0}}, 10},
        {"triangle", MshElemType::TRIANGLE, {{0, 0, 0}, {2, 0.3, 0}, {0.4, 1.5, 0}}, 21},
        {"quadrilateral", MshElemType::QUAD, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, 21},
        {"tetrahedron", MshElemType::TETRAHEDRON,
         {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0.5, 0.5, 1}}, 32},
        {"hexahedron", MshElemType::HEXAHEDRON,
         {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}},
         32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The node numbers are simply 0, 1, 2 and so on, so index k below is both the position in
        // the list and the node in the mesh.
        Velocities(c.nodes, {{c.type, trx::test::Sequence(c.nodes.size())}}, c.code);
        FillRecords([](int, const double* p) { return Field(p[0], p[1], p[2]); });
        ExtrapolateAll();
        for (std::size_t k = 0; k < c.nodes.size(); ++k)
        {
            const Xyz& x = c.nodes[k];
            EXPECT_NEAR(NodeVelocity(static_cast<int>(k)), 2.0 * Field(x[0], x[1], x[2]), 1e-9)
                << "node " << k;
        }
        // The process of this shape is removed before the next case builds its own mesh and
        // process.
        PCSDestroyAll();
    }
}

TEST_F(Extrapolation, ANodeOfFourElementsGetsAQuarterOfEach)
{
    // 2 x 2 quadrilaterals: the linear field is exact at every node, the
    // middle node included, whose four elements each add a quarter.
    std::vector<Xyz> xyz;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            xyz.push_back({double(i), double(j), 0.0});
    // Numbers the 3 x 3 grid row by row: at(1, 1) is 4, the middle node, and the first
    // quadrilateral has the nodes 0, 1, 4, 3.
    auto at = [](int i, int j) { return i + 3 * j; };
    std::vector<std::vector<int>> quads;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            quads.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    Velocities(xyz, trx::test::ElementsOf(MshElemType::QUAD, quads), 21);
    // The share of an element at a node depends on how many elements meet there, so the
    // connectivity is checked before any velocity is.
    ASSERT_EQ(Mesh().nodes[4]->connected_elements.size(), 4u);
    FillRecords([](int, const double* p) { return Field(p[0], p[1], p[2]); });
    ExtrapolateAll();
    // Node 1 at (1, 0) lies in two elements. Field is 3 there, the expected velocity 6, and each
    // element contributes half of it.
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(NodeVelocity(k), 2.0 * Field(xyz[k][0], xyz[k][1], 0.0), 1e-9) << k;
    // One element alone: its share at the middle node is a quarter.
    SetNodeValues(process, "VELOCITY_X1", [](double, double, double) { return 0.0; });
    FiniteElement::CFiniteElementStd& e = *process->element_object;
    e.LoadMeshElement(Mesh().elements[0]);
    e.ExtrapolateVelocity(process, 0);
    EXPECT_NEAR(NodeVelocity(4), 2.0 * Field(1, 1, 0) / 4.0, 1e-9);
    // Node 0 belongs to this element alone and gets the full value, 2 * 1 = 2, without waiting for
    // a neighbour.
    EXPECT_NEAR(NodeVelocity(0), 2.0 * Field(0, 0, 0), 1e-9);
}

TEST_F(Extrapolation, ReactionRatesAndSolidDensitiesOfTNEQ)
{
    // Two quadrilaterals side by side with linear Gauss values: the rates
    // (times the time unit) and densities are exact at every node.
    const std::vector<Xyz> xyz = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    UseMesh(xyz, trx::test::ElementsOf(MshElemType::QUAD, {{0, 1, 4, 3}, {1, 2, 5, 4}}), 21);
    AddSolid(2000.0);
    process = AddProcess(ProcessType::TNEQ, 1414, {"PRESSURE1"}, {"REACT_RATE_N", "SOLID_DENSITY_N"});
    process->time_unit_factor = 2.0;
    AddMedium();
    AddFluid();
    FiniteElement::CFiniteElementStd& e = MakeElement(process);
    for (std::size_t k = 0; k < 2; ++k)
    {
        e.LoadMeshElement(Mesh().elements[k], true);
        // The TNEQ part of the record hangs on a pointer of its own; here the process is of type
        // TNEQ, and the loop relies on that part being present.
        CElementGaussValues::TneqValues& r = *gauss_values_registry[k]->tneq;
        int i = 0, j = 0, l = 0;
        for (int g = 0; g < e.gauss_point_count; ++g)
        {
            e.SetGaussPoint(g, i, j, l);
            double p[3];
            e.RealCoordinatesAtGaussPoint(p);
            // The rate varies with x only and the density with y only, so exchanging the two would
            // show at the nodes.
            r.reaction_rate[static_cast<std::size_t>(g)] = 0.5 + p[0];
            r.solid_density_new[static_cast<std::size_t>(g)] = 2000.0 + 10.0 * p[1];
        }
    }
    for (MeshLib::CElem* m : Mesh().elements)
    {
        e.LoadMeshElement(m);
        // One call extrapolates both the rates and the densities, and the densities come from
        // solid_density_new.
        e.ExtrapolateReactionRate(process);
    }
    const int rate = process->FindNodeValueSlot("REACT_RATE_N", true);
    const int density = process->FindNodeValueSlot("SOLID_DENSITY_N", true);
    for (std::size_t k = 0; k < xyz.size(); ++k)
    {
        // Only the rate takes the time unit: at x = 2 it is 2 * 2.5 = 5, while the density at y =
        // 1 is plainly 2010.
        EXPECT_NEAR(process->NodeValueAt(static_cast<long>(k), rate), 2.0 * (0.5 + xyz[k][0]), 1e-9)
            << k;
        EXPECT_NEAR(process->NodeValueAt(static_cast<long>(k), density), 2000.0 + 10.0 * xyz[k][1],
                    1e-9)
            << k;
    }
}

TEST_F(Extrapolation, PrismsAndPyramidsGiveEveryNodeTheElementMean)
{
    struct Case
    {
        MshElemType::type type;
        const std::vector<Xyz>* nodes;
        int averaged;  // Gauss values in the mean
    };
    for (const Case c : {Case{MshElemType::PRISM, &trx::test::kUnitPrism, 3},
                         Case{MshElemType::PYRAMID, &trx::test::kUnitPyramid, 5}})
    {
        Velocities(*c.nodes, {{c.type, trx::test::Sequence(c.nodes->size())}}, 32);
        // The values depend on the number of the Gauss point and not on its position, so they form
        // no linear field and only a mean can be expected.
        FillRecords([](int g, const double*) { return 1.0 + g; });
        ExtrapolateAll();
        // 2 (tu) x mean of 1, 2, ..., averaged.
        const double mean = 2.0 * (1.0 + c.averaged) / 2.0;
        for (std::size_t k = 0; k < c.nodes->size(); ++k)
            EXPECT_NEAR(NodeVelocity(static_cast<int>(k)), mean, 1e-12);
        PCSDestroyAll();
    }
}

TEST_F(Extrapolation, SaturationsStayAtMostOne)
{
    // Richards quadrilateral: saturated on the left (p >= 0), drying to the
    // right; the linear extrapolation of the left Gauss points overshoots 1
    // and is capped.
    UseElement(MshElemType::QUAD, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 21);
    process = AddProcess(ProcessType::RICHARDS_FLOW, 14, {"PRESSURE1"},
                         {"SATURATION1", "SATURATION1"});
    CMediumProperties& m = AddMedium();
    m.capillary_pressure_model = 10;
    m.capillary_pressure_values[0] = 1e4;
    AddFluid();
    // The nodes get 1000 at x = 0 and 1000 - 1e4 = -9000 at x = 1. At -9000 the saturation is
    // about 0.1^1.8 = 0.016, so it falls steeply across the element.
    SetNodeValues(process, "PRESSURE1",
                  [](double x, double, double) { return 1e3 - 5e3 * x * x * 2.0; });
    FiniteElement::CFiniteElementStd& e = MakeElement(process);
    // The node saturations start from zero, so that the values read below come from the
    // extrapolation alone.
    SetNodeValues(process, "SATURATION1", [](double, double, double) { return 0.0; });
    e.LoadMeshElement(Mesh().elements[0]);
    e.ExtrapolateSaturation();
    const int slot = process->FindNodeValueSlot("SATURATION1", true);
    // Nodes 0 and 3 form the saturated side and must be exactly 1 after the cap; node 1 lies on
    // the dry side.
    EXPECT_DOUBLE_EQ(process->NodeValueAt(0, slot), 1.0);
    EXPECT_DOUBLE_EQ(process->NodeValueAt(3, slot), 1.0);
    EXPECT_LT(process->NodeValueAt(1, slot), 0.5);
}

TEST_F(Extrapolation, PermeabilityAndPorosityReachTheirNodeVariables)
{
    UseElement(MshElemType::TRIANGLE, trx::test::kUnitTriangle, 21);
    process = AddProcess(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"},
                         {"PERMEABILITY_X1", "PERMEABILITY_Y1", "POROSITY"});
    // With this selection both the permeability and the porosity are written, so the process above
    // declares a node variable for each of them.
    process->medium_output_selection = 2;
    CMediumProperties& m = AddMedium(0.0, 0.35);
    m.permeability_tensor_type = 1;
    // Two entries are enough for the diagonal tensor in the plane. They differ, so mixing up X and
    // Y would be noticed.
    m.permeability_tensor = {3e-12, 5e-13};
    AddFluid();
    FiniteElement::CFiniteElementStd& e = MakeElement(process);
    e.LoadMeshElement(Mesh().elements[0]);
    e.ExtrapolatePermeabilityPorosity();
    for (int k = 0; k < 3; ++k)
    {
        // The medium is uniform and every node must get the plain value. The tolerance of 1e-24 is
        // tiny because the permeability itself is only 3e-12.
        EXPECT_NEAR(process->NodeValueAt(k, process->FindNodeValueSlot("PERMEABILITY_X1", true)),
                    3e-12, 1e-24);
        EXPECT_NEAR(process->NodeValueAt(k, process->FindNodeValueSlot("PERMEABILITY_Y1", true)),
                    5e-13, 1e-24);
        EXPECT_NEAR(process->NodeValueAt(k, process->FindNodeValueSlot("POROSITY", true)), 0.35,
                    1e-13);
    }
    // A selection whose variable the process lacks ends the run.
    process->medium_output_selection = 1;
    UseElement(MshElemType::TETRAHEDRON, trx::test::kUnitTetrahedron, 32);
    // In three dimensions a Z component is wanted as well, and this process declares only X and Y.
    // The run ends with a message naming the missing variable.
    CQVProcess* q = AddProcess(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"},
                               {"PERMEABILITY_X1", "PERMEABILITY_Y1"});
    q->medium_output_selection = 1;
    FiniteElement::CFiniteElementStd& t = MakeElement(q);
    t.LoadMeshElement(Mesh().elements[0]);
    const auto result = trx::test::Capture([&] { t.ExtrapolatePermeabilityPorosity(); });
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find("has no node variable PERMEABILITY_Z1"), std::string::npos);
}
}  // namespace
