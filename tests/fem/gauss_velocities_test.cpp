// Gauss-point Darcy velocities on every element type: a hydrostatic liquid
// is at rest, a linear head gives -K grad h, the body force follows the
// vertical axis and the fluid's gravity switch; the getters of the records;
// the advection matrix from the records.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/fem/element_std_test_support.h"

namespace
{
using trx::test::Xyz;

constexpr double kRho = 1000.0;
constexpr double kMu = 1e-3;
constexpr double kK = 2e-12;

struct Shape
{
    const char* name;
    MshElemType::type type;
    std::vector<Xyz> nodes;
    int code;
};

// Distorted cells of every type in a vertical frame: lines along z (12),
// plane cells in x-z (22), solids (32), and a triangle tilted in 3-D.
const std::vector<Shape>& VerticalShapes()
{
    static const std::vector<Shape> shapes = {
        {"line", MshElemType::LINE, {{0, 0, 0.2}, {0, 0, 1.5}}, 12},
        {"triangle", MshElemType::TRIANGLE, {{0, 0, 0}, {2, 0, 0.3}, {0.4, 0, 1.5}}, 22},
        {"quadrilateral", MshElemType::QUAD, {{0, 0, 0}, {2, 0, 0}, {2.5, 0, 1}, {0, 0, 1}}, 22},
        {"tilted triangle", MshElemType::TRIANGLE, {{0, 0, 0}, {1, 0.5, 0.5}, {0, 1, 1}}, 32},
        {"tetrahedron",
         MshElemType::TETRAHEDRON,
         {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0.5, 0.5, 1}},
         32},
        {"prism",
         MshElemType::PRISM,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1.2}, {1, 0, 1.1}, {0, 1, 1}},
         32},
        {"pyramid", MshElemType::PYRAMID, trx::test::kUnitPyramid, 32},
        {"hexahedron",
         MshElemType::HEXAHEDRON,
         {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 1}, {2, 0, 1}, {2, 2, 1.2}, {0, 2, 1}},
         32},
    };
    return shapes;
}

class GaussVelocities : public trx::test::ElementModel
{
protected:
    FiniteElement::CFiniteElementStd& Flow(const Shape& s, ProcessType type, const char* primary,
                                           double tu = 1.0)
    {
        UseElement(s.type, s.nodes, s.code);
        process = AddProcess(type, 1, {primary}, {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"});
        process->time_unit_factor = tu;
        CMediumProperties& m = AddMedium(kK);
        m.geo_dimension = s.type == MshElemType::TRIANGLE && s.code == 32 ? 2 : s.code / 10;
        fluid = &AddFluid(kRho, kMu);
        return MakeElement(process);
    }
    // The element's record after the velocity step of one element.
    const CElementGaussValues& Velocities(FiniteElement::CFiniteElementStd& e)
    {
        Prepare(process);
        e.CalcMultiphaseGaussVelocities();
        return *gauss_values_registry.back();
    }
    CQVProcess* process = nullptr;
    CFluidProperties* fluid = nullptr;
};

TEST_F(GaussVelocities, AHydrostaticLiquidIsAtRestOnEveryElementType)
{
    for (const Shape& s : VerticalShapes())
    {
        SCOPED_TRACE(s.name);
        FiniteElement::CFiniteElementStd& e = Flow(s, ProcessType::LIQUID_FLOW, "PRESSURE1");
        SetNodeValues(process, "PRESSURE1",
                      [](double, double, double z) { return 2e5 - kRho * 9.81 * z; });
        const CElementGaussValues& r = Velocities(e);
        ASSERT_GT(e.gauss_point_count, 0);
        for (int g = 0; g < r.velocity.Cols(); ++g)
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(r.velocity(i, g), 0.0, 1e-18) << g << "," << i;
        PCSDestroyAll();
    }
}

TEST_F(GaussVelocities, TNEQGasFlowsWithDarcyAndIsAtRestWhenHydrostatic)
{
    // The TNEQ tensor carries the gas density of the point's state, which
    // the velocity divides out again; the body force takes that density.
    const Shape& quad = VerticalShapes()[2];
    UseElement(quad.type, quad.nodes, quad.code);
    AddSolid(2000.0);
    process = AddProcess(ProcessType::TNEQ, 1414,
                         {"PRESSURE1", "TEMPERATURE1", "TEMPERATURE2", "CONCENTRATION1"}, {});
    AddMedium(kK).geo_dimension = 2;
    fluid = &AddFluid(0.7, 2e-5, "GAS");
    FiniteElement::CFiniteElementStd& e = MakeElement(process);
    SetNodeValues(process, "TEMPERATURE1", [](double, double, double) { return 500.0; });
    SetNodeValues(process, "PRESSURE1",
                  [](double, double, double z) { return 1e5 - 0.7 * 9.81 * z; });
    const CElementGaussValues& rest = Velocities(e);
    for (int g = 0; g < e.gauss_point_count; ++g)
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(rest.velocity(i, g), 0.0, 1e-16) << g << "," << i;

    // p = 1e5 + 300 x - rho g z: v = (-K / mu 300, 0).
    SetNodeValues(process, "PRESSURE1",
                  [](double x, double, double z) { return 1e5 + 300.0 * x - 0.7 * 9.81 * z; });
    const CElementGaussValues& r = Velocities(e);
    for (int g = 0; g < e.gauss_point_count; ++g)
    {
        EXPECT_NEAR(r.velocity(0, g), -kK / 2e-5 * 300.0, 1e-9 * kK / 2e-5 * 300.0);
        EXPECT_NEAR(r.velocity(1, g), 0.0, 1e-16);
    }
}

TEST_F(GaussVelocities, WithoutGravityOfTheFluidTheHydrostaticFieldFlowsUpwards)
{
    // $NON_GRAVITY: v = -K/mu grad p = K rho g / mu along z (the vertical
    // axis, row 1 of a model in x-z).
    const Shape& quad = VerticalShapes()[2];
    FiniteElement::CFiniteElementStd& e = Flow(quad, ProcessType::LIQUID_FLOW, "PRESSURE1");
    fluid->with_gravity = false;
    SetNodeValues(process, "PRESSURE1",
                  [](double, double, double z) { return 2e5 - kRho * 9.81 * z; });
    const CElementGaussValues& r = Velocities(e);
    for (int g = 0; g < e.gauss_point_count; ++g)
    {
        EXPECT_NEAR(r.velocity(0, g), 0.0, 1e-20);
        EXPECT_NEAR(r.velocity(1, g), kK * kRho * 9.81 / kMu, 1e-18);
    }
}

TEST_F(GaussVelocities, AHorizontalModelHasNoBodyForce)
{
    // Code 21: the same pressure profile along y flows with -K/mu grad p / tu.
    FiniteElement::CFiniteElementStd& e =
        Flow({"triangle", MshElemType::TRIANGLE, {{0, 0, 0}, {2, 0.3, 0}, {0.4, 1.5, 0}}, 21},
             ProcessType::LIQUID_FLOW, "PRESSURE1", 2.0);
    SetNodeValues(process, "PRESSURE1",
                  [](double, double y, double) { return 2e5 - kRho * 9.81 * y; });
    const CElementGaussValues& r = Velocities(e);
    for (int g = 0; g < e.gauss_point_count; ++g)
    {
        EXPECT_NEAR(r.velocity(0, g), 0.0, 1e-20);
        EXPECT_NEAR(r.velocity(1, g), kK / kMu * kRho * 9.81 / 2.0, 1e-18);
    }
}

TEST_F(GaussVelocities, ALinearHeadGivesTheDarcyVelocityOnEveryElementTypeWhateverTheTimeUnit)
{
    const double gradient[3] = {0.3, -0.7, 0.25};
    for (const Shape& s : VerticalShapes())
    {
        SCOPED_TRACE(s.name);
        FiniteElement::CFiniteElementStd& e =
            Flow(s, ProcessType::GROUNDWATER_FLOW, "HEAD", 3600.0);
        medium_registry[0]->permeability_tensor[0] = 5e-4;
        // The head is linear in the element's frame coordinates: global for
        // the solids and the tilted triangle, (x, z) for the x-z plane and z
        // for the vertical line.
        const int frame = s.code;
        SetNodeValues(process, "HEAD",
                      [&](double x, double y, double z)
                      {
                          if (frame == 12)
                              return 10.0 + gradient[0] * z;
                          if (frame == 22)
                              return 10.0 + gradient[0] * x + gradient[1] * z;
                          return 10.0 + gradient[0] * x + gradient[1] * y + gradient[2] * z;
                      });
        const CElementGaussValues& r = Velocities(e);
        const int d = s.code / 10;
        for (int g = 0; g < e.gauss_point_count; ++g)
        {
            if (s.type == MshElemType::TRIANGLE && s.code == 32)
            {
                // In the plane of the element: -K times the in-plane part of
                // the gradient (the normal part does not flow).
                const double n[3] = {0.0, -std::sqrt(0.5), std::sqrt(0.5)};
                const double normal = gradient[0] * n[0] + gradient[1] * n[1] + gradient[2] * n[2];
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(r.velocity(i, g), -5e-4 * (gradient[i] - normal * n[i]), 1e-15);
                continue;
            }
            for (int i = 0; i < d; ++i)
                EXPECT_NEAR(r.velocity(i, g), -5e-4 * gradient[i], 1e-15) << g << "," << i;
            for (int i = d; i < 3; ++i)
                EXPECT_EQ(r.velocity(i, g), 0.0);
        }
        PCSDestroyAll();
    }
}

TEST_F(GaussVelocities, ElementMatrixOutputWritesTheWaterVelocities)
{
    trx::test::TempDir dir;
    FiniteElement::CFiniteElementStd& e =
        Flow(VerticalShapes()[2], ProcessType::LIQUID_FLOW, "PRESSURE1");
    const auto path = dir.path() / "velocities_element_matrix.txt";
    process->element_matrix_file = std::make_unique<std::ofstream>(path);
    process->write_element_matrices = true;
    Velocities(e);
    process->element_matrix_file.reset();
    const std::string text = trx::test::ReadFile(path);
    EXPECT_EQ(text.rfind("### Element: 0\n---Velocity of water \n| ", 0), 0u);
    // Three rows of nine columns, then the empty line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 3 + 1);
}

TEST_F(GaussVelocities, PhaseGettersLeaveTheOutputAloneForOtherPhases)
{
    UseElement(MshElemType::TRIANGLE, trx::test::kUnitTriangle, 21);
    process = AddProcess(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"}, {});
    CElementGaussValues& r = *gauss_values_registry.back();
    r.velocity(0, 1) = 1.5;
    r.velocity(2, 1) = -2.0;
    double out[3] = {7, 7, 7};
    r.GetPhaseVelocity(1, 0, out);
    EXPECT_EQ(out[0], 1.5);
    EXPECT_EQ(out[2], -2.0);
    double untouched[3] = {7, 7, 7};
    r.GetPhaseVelocity(1, 1, untouched);
    r.GetPhaseVelocity(1, 10, untouched);  // no second phase sized
    EXPECT_EQ(untouched[0], 7);
    EXPECT_EQ(untouched[2], 7);
}

TEST_F(GaussVelocities, AdvectionMatrixOfMassTransportAndNoneForUncoupledHeat)
{
    // Reference triangle, velocity (1, 0) at every Gauss point, time unit
    // 10: A(i, j) = tu (integral of N_i) dN_j/dx = 10 / 6 (-1, 1, 0)_j.
    UseElement(MshElemType::TRIANGLE, trx::test::kUnitTriangle, 21);
    process = AddProcess(ProcessType::MASS_TRANSPORT, 2, {"CONCENTRATION1"}, {});
    process->time_unit_factor = 10.0;
    AddMedium();
    AddFluid();
    CElementGaussValues& r = *gauss_values_registry.back();
    for (int g = 0; g < r.velocity.Cols(); ++g)
        r.velocity(0, g) = 1.0;
    FiniteElement::CFiniteElementStd& e = MakeElement(process);
    Prepare(process);
    e.CalcAdvection();
    const double gx[3] = {-1.0, 1.0, 0.0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(trx::test::At(e.advection, i, j), 10.0 / 6.0 * gx[j], 1e-12);

    CQVProcess* heat = AddProcess(ProcessType::HEAT_TRANSPORT, 3, {"TEMPERATURE1"}, {});
    FiniteElement::CFiniteElementStd& h = MakeElement(heat);
    Prepare(heat);
    *h.advection = 5.0;
    h.CalcAdvection();
    EXPECT_EQ(trx::test::At(h.advection, 1, 2), 5.0);
}
}  // namespace

// ---- Velocities that DuMux delivered at the nodes -------------------------------

class DuMuxGaussVelocities : public GaussVelocities
{
protected:
    // A distorted quadrilateral in the x-y plane whose node velocities are
    // the linear field v = (x + 2 y, 3 - y, 5), which the element's
    // functions reproduce at every point.
    FiniteElement::CFiniteElementStd& Element(const std::string& simulator)
    {
        FiniteElement::CFiniteElementStd& e = Flow({"quadrilateral",
                                                    MshElemType::QUAD,
                                                    {{0, 0, 0}, {2, 0, 0}, {2.5, 1, 0}, {0, 1, 0}},
                                                    21},
                                                   ProcessType::LIQUID_FLOW, "PRESSURE1");
        process->simulator = simulator;
        SetNodeValues(process, "VELOCITY_X1", [](double x, double y, double) { return x + 2 * y; });
        SetNodeValues(process, "VELOCITY_Y1", [](double, double y, double) { return 3 - y; });
        SetNodeValues(process, "VELOCITY_Z1", [](double, double, double) { return 5.0; });
        for (int k = 0; k < 3; ++k)
            slots[k] = process->FindNodeValueSlot(std::string("VELOCITY_") + "XYZ"[k] + "1", false);
        e.LoadMeshElement(process->mesh->elements[0], false);
        return e;
    }
    int slots[3] = {};
};

TEST_F(DuMuxGaussVelocities, AreTheNodeVelocitiesAtEachGaussPoint)
{
    FiniteElement::CFiniteElementStd& e = Element("DUMUX");
    const std::string first = e.GaussPointVelocitiesFromDuMux(slots, process, 0);
    const CElementGaussValues& r = *gauss_values_registry.back();
    ASSERT_GT(e.gauss_point_count, 1);
    double mean[2] = {0.0, 0.0};
    for (int g = 0; g < e.gauss_point_count; ++g)
    {
        int i = 0, j = 0, k = 0;
        e.SetGaussPoint(g, i, j, k);
        e.EvaluateShapeFunctions(1);
        double point[3];
        e.RealCoordinatesAtGaussPoint(point);
        EXPECT_NEAR(r.velocity(0, g), point[0] + 2 * point[1], 1e-14) << g;
        EXPECT_NEAR(r.velocity(1, g), 3 - point[1], 1e-14) << g;
        // Rows below the problem dimension only.
        EXPECT_EQ(r.velocity(2, g), 0.0);
        mean[0] += r.velocity(0, g) / e.gauss_point_count;
        mean[1] += r.velocity(1, g) / e.gauss_point_count;
    }
    // The old means (a fresh record: 0), then the new ones; a second call
    // reports the new ones as old.
    std::ostringstream means;
    means << "; " << mean[0] << "; " << mean[1];
    EXPECT_EQ(first, "; 0; 0" + means.str());
    EXPECT_EQ(e.GaussPointVelocitiesFromDuMux(slots, process, 0), means.str() + means.str());
}

TEST_F(DuMuxGaussVelocities, ChangeNothingForAnotherSimulatorAndStopForAnotherPhase)
{
    for (const char* simulator : {"DuMux", "DUMUXX", "TARNIX"})
    {
        SCOPED_TRACE(simulator);
        FiniteElement::CFiniteElementStd& e = Element(simulator);
        EXPECT_EQ(e.GaussPointVelocitiesFromDuMux(slots, process, 0), "");
        const CElementGaussValues& r = *gauss_values_registry.back();
        for (int g = 0; g < e.gauss_point_count; ++g)
            EXPECT_EQ(r.velocity(0, g), 0.0);
        PCSDestroyAll();
    }
    FiniteElement::CFiniteElementStd& e = Element("DUMUX");
    const trx::test::CallResult phase2 =
        trx::test::Capture([&] { e.GaussPointVelocitiesFromDuMux(slots, process, 2); });
    EXPECT_EQ(phase2.exit_code, 1);
    EXPECT_EQ(
        phase2.out,
        "The program is canceled because there is a phase used which is not considered yet!\n");
    // A liquid's records keep no second phase.
    const trx::test::CallResult phase1 =
        trx::test::Capture([&] { e.GaussPointVelocitiesFromDuMux(slots, process, 1); });
    EXPECT_EQ(phase1.exit_code, 1);
}
