// The projection of a flow field onto nodal velocities: solved over a mesh,
// M v = r gives the Darcy velocity of a field whose gradient is uniform, with
// the buoyancy in the vertical component only and none for a head; the lumped
// mass holds the row sums of the consistent one.

#include <gtest/gtest.h>

#include <vector>

#include "math/linear_solvers.h"
#include "tests/fem/element_std_test_support.h"

namespace
{
using trx::test::ElementsOf;
using trx::test::Xyz;

constexpr double kDensity = 1000.0;
constexpr double kViscosity = 1e-3;
constexpr double kPermeability = 1e-12;
constexpr double kConductivity = 1e-4;
// The buoyancy velocity k rho g / mu: the pressures of 1e5 Pa leave rounding
// errors of 1e-12 of it.
constexpr double kTolerance = 1e-12 * kPermeability * kDensity * 9.81 / kViscosity;

class VelocityProjection : public trx::test::ElementModel
{
protected:
    // The flow process of `type` with its unknown set to f(x, y, z), and the
    // FLUID_MOMENTUM process whose element assembles the projection.
    template <class F>
    CQVProcess* Flow(ProcessType type, const char* unknown, double k, F f)
    {
        CQVProcess* flow = AddProcess(type, 1, {unknown}, {});
        CMediumProperties& m = AddMedium(k);
        m.geo_dimension = static_cast<unsigned>(Mesh().coordinate_system / 10);
        AddFluid(kDensity, kViscosity);
        SetNodeValues(flow, unknown, f);
        momentum_ = AddProcess(ProcessType::FLUID_MOMENTUM, 55,
                               {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"}, {});
        MakeElement(momentum_);
        return flow;
    }
    // The nodal velocities of `component`: the projection solved.
    std::vector<double> Project(int mass_option, int component)
    {
        EQSRecord* eqs = AddEquationSystem(momentum_);
        FiniteElement::CFiniteElementStd& e = *momentum_->element_object;
        for (MeshLib::CElem* element : Mesh().elements)
        {
            e.LoadMeshElement(element);
            e.AssembleNodalVelocityEquation(mass_option, component);
        }
        std::vector<double> v(Mesh().nodes.size());
        EXPECT_EQ(SpGauss(eqs->b.data(), v.data(), static_cast<long>(v.size())), 0);
        return v;
    }

    CQVProcess* momentum_ = nullptr;
};

// 2 x 2 unit squares in the vertical x-z plane (coordinate system 22).
std::vector<Xyz> VerticalGrid()
{
    std::vector<Xyz> xyz;
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 2; ++i)
            xyz.push_back({double(i), 0.0, double(j)});
    return xyz;
}
const std::vector<std::vector<int>> kVerticalQuads = {
    {0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}, {4, 5, 8, 7}};

TEST_F(VelocityProjection, LiquidPressureGivesDarcyVelocityWithBuoyancyInTheVertical)
{
    // p = 1e5 - rho g z - 100 x: hydrostatic in the vertical, a horizontal
    // drive of 100 Pa/m. v_x = k 100 / mu, v_z = 0 only when the buoyancy
    // enters the vertical component (else k rho g / mu).
    UseMesh(VerticalGrid(), ElementsOf(MshElemType::QUAD, kVerticalQuads), 22);
    Flow(ProcessType::LIQUID_FLOW, "PRESSURE1", kPermeability,
         [](double x, double, double z) { return 1e5 - kDensity * 9.81 * z - 100.0 * x; });
    for (int option : {0, 1})
    {
        SCOPED_TRACE(option);
        for (const double v : Project(option, 0))
            EXPECT_NEAR(v, kPermeability * 100.0 / kViscosity, kTolerance);
        for (const double v : Project(option, 1))
            EXPECT_NEAR(v, 0.0, kTolerance);
    }
}

TEST_F(VelocityProjection, ThreeDimensionsTakeTheBuoyancyInTheThirdComponent)
{
    UseElement(MshElemType::HEXAHEDRON, trx::test::kUnitCube, 32);
    Flow(ProcessType::LIQUID_FLOW, "PRESSURE1", kPermeability,
         [](double, double y, double z) { return 2e5 - kDensity * 9.81 * z - 50.0 * y; });
    const double expect[3] = {0.0, kPermeability * 50.0 / kViscosity, 0.0};
    for (int c = 0; c < 3; ++c)
        for (const double v : Project(0, c))
            EXPECT_NEAR(v, expect[c], kTolerance) << c;
}

TEST_F(VelocityProjection, HeadCarriesNoBuoyancy)
{
    // h = 5 - 0.01 x: v_x = K 0.01 and nothing vertical (a buoyancy part
    // would give -K there).
    UseMesh(VerticalGrid(), ElementsOf(MshElemType::QUAD, kVerticalQuads), 22);
    Flow(ProcessType::GROUNDWATER_FLOW, "HEAD", kConductivity,
         [](double x, double, double) { return 5.0 - 0.01 * x; });
    for (const double v : Project(0, 0))
        EXPECT_NEAR(v, kConductivity * 0.01, 1e-18);
    for (const double v : Project(0, 1))
        EXPECT_NEAR(v, 0.0, 1e-18);
}

TEST_F(VelocityProjection, LumpedMassHoldsTheRowSumsOfTheConsistentMass)
{
    UseElement(MshElemType::QUAD, {{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {0, 0, 1}}, 22);
    Flow(ProcessType::LIQUID_FLOW, "PRESSURE1", kPermeability,
         [](double, double, double) { return 0.0; });
    double consistent[4][4];
    for (int option : {0, 1})
    {
        AddEquationSystem(momentum_);
        FiniteElement::CFiniteElementStd& e = *momentum_->element_object;
        e.LoadMeshElement(Mesh().elements[0]);
        e.AssembleNodalVelocityEquation(option, 0);
        for (int i = 0; i < 4; ++i)
        {
            double row = 0.0;
            for (int j = 0; j < 4; ++j)
            {
                if (option == 0)
                    consistent[i][j] = MXGet(i, j);
                else if (i != j)
                {
                    EXPECT_EQ(MXGet(i, j), 0.0);
                }
                row += consistent[i][j];
            }
            if (option == 1)
            {
                EXPECT_NEAR(MXGet(i, i), row, 1e-15);
            }
        }
    }
    // The consistent mass of a 2 x 1 rectangle: area 2, diagonal 2 / 9.
    EXPECT_NEAR(consistent[0][0], 2.0 * 4.0 / 36.0, 1e-15);
}
}  // namespace
