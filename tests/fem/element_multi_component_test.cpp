// The multi-componential flow element: its coefficient stores, Laplace and
// lumped mass blocks, the buoyancy of the flow equation and the Gauss-point
// velocities with their element-matrix dump.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "fem/element_std.h"
#include "tests/fem/element_std_test_support.h"

namespace
{
using trx::test::At;

constexpr double kPermeability = 1e-12;
constexpr double kPorosity = 0.4;
constexpr double kTortuosity = 0.5;
constexpr double kStorage = 1e-6;
constexpr double kRho = 1.2;
constexpr double kMu = 1.8e-5;
constexpr double kCp = 1000.0;
constexpr double kLambda = 0.025;
constexpr double kDiffusion = 2e-6;
constexpr double kSolidDensity = 2000.0;
constexpr double kSolidCp = 800.0;
constexpr double kSolidLambda = 1.5;

// Builds a model of one element whose unknowns are numbered block by block: all nodes of the
// pressure, then of the temperature, then of each component. The tests index matrices and
// right-hand side by this order. The medium and fluid pointers stay available so that a test can
// change a property after the element is made.
class MultiComponentElement : public trx::test::ElementModel
{
protected:
    // One element of a MULTI_COMPONENTIAL_FLOW process with two components
    // (nitrogen and carbon) in a gas of constant properties.
    FiniteElement::CFiniteElementStd& Element(MshElemType::type type,
                                              const std::vector<trx::test::Xyz>& xyz, int code,
                                              const std::vector<std::string>& components = {
                                                  "NITROGEN1", "CARBON1"})
    {
        UseElement(type, xyz, code);
        AddSolid(kSolidDensity, kSolidCp, kSolidLambda);
        // The position in this list is also the row and column in the coefficient stores: 0
        // pressure, 1 temperature, 2 the first component, 3 the second.
        std::vector<std::string> unknowns = {"PRESSURE1", "TEMPERATURE1"};
        unknowns.insert(unknowns.end(), components.begin(), components.end());
        process = AddProcess(ProcessType::MULTI_COMPONENTIAL_FLOW, 1111, unknowns, {});
        const int n = static_cast<int>(xyz.size());
        const int count = static_cast<int>(unknowns.size());
        // On the square n is 4 and the shifts are 0, 4, 8 and 12, so the second component at node
        // 1 has row 13.
        for (int b = 0; b < count; ++b)
            process->dof_shift[b] = b * n;
        AddEquationSystem(process, count * n);
        medium = &AddMedium(kPermeability, kPorosity, kStorage);
        // The tens digit of the coordinate code is the dimension: 21 and 22 give 2, 32 gives 3.
        medium->geo_dimension = static_cast<unsigned>(code / 10);
        medium->tortuosity_model = 1;
        medium->tortuosity_tensor[0] = kTortuosity;
        fluid = &AddFluid(kRho, kMu, "GAS");
        fluid->specific_heat_capacity = kCp;
        fluid->heat_conductivity = kLambda;
        fluid->diffusion_model = 1;
        fluid->mcf_diffusion = kDiffusion;
        fluid->component_count = static_cast<int>(components.size());
        // Names follow the order of the unknowns after the first two, so fluid component k belongs
        // to unknown k + 2.
        for (std::size_t k = 0; k < components.size(); ++k)
            fluid->component_names[k] = components[k];
        MakeElement(process);
        // Nodal values go in before Prepare, and a test that changes a field calls Prepare again
        // before it computes. The pressure is left to the tests that need one.
        SetNodeValues(process, "TEMPERATURE1", [](double, double, double) { return 300.0; });
        for (std::size_t k = 0; k < components.size(); ++k)
            SetNodeValues(process, components[k],
                          [k](double, double, double) { return k == 0 ? 0.8 : 0.2; });
        return Prepare(process);
    }
    // Code 22 stands the square upright in the x-z plane, which brings the direction of gravity
    // into the element; any other code uses the flat unit square.
    FiniteElement::CFiniteElementStd& Square(int code = 21)
    {
        const std::vector<trx::test::Xyz> xz = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
        return Element(MshElemType::QUAD, code == 22 ? xz : trx::test::kUnitSquare, code);
    }
    double Store(const double* store, int i, int j) const
    {
        // The stores are flat arrays whose row stride is the largest possible number of unknowns,
        // not the number in use. Entry (3, 3) therefore lies at 3 * kMaxMCFUnknowns + 3 even with
        // four unknowns.
        return store[i * FiniteElement::CFiniteElementStd::kMaxMCFUnknowns + j];
    }

    CQVProcess* process = nullptr;
    CMediumProperties* medium = nullptr;
    CFluidProperties* fluid = nullptr;
};

TEST_F(MultiComponentElement, CoefficientStoresOfStorageRetardationDecayAndAdvection)
{
    FiniteElement::CFiniteElementStd& e = Square();
    // Index 1 counts components, so these two values show up in row 3 of the stores, while row 2
    // keeps a retardation of 1 and no decay.
    fluid->component_isotherm[1] = 1e-4;  // carbon sorbs
    fluid->component_decay[1] = 0.01;
    e.EvaluateShapeFunctions(1);
    e.CalCoefMassMCF();
    e.CalCoefContentMCF();
    e.CalCoefAdvectionMCF();
    const double n = kPorosity;
    // R = 1 + 2000 x 0.6 x 1e-4 / 0.4 = 1.3, which makes the stored mass of carbon 1.3 x 0.4 x 1.2
    // = 0.624 and its decay term a hundredth of that.
    const double R = 1.0 + kSolidDensity * (1.0 - n) * 1e-4 / n;
    EXPECT_DOUBLE_EQ(Store(e.mcf_mass, 0, 0), kStorage * kRho);
    // Gas and solid store heat side by side: 1000 x 1.2 x 0.4 + 0.6 x 2000 x 800 = 480 + 960000 =
    // 960480.
    EXPECT_DOUBLE_EQ(Store(e.mcf_mass, 1, 1),
                     kCp * kRho * n + (1.0 - n) * kSolidDensity * kSolidCp);
    EXPECT_DOUBLE_EQ(Store(e.mcf_mass, 2, 2), n * kRho);
    EXPECT_DOUBLE_EQ(Store(e.mcf_mass, 3, 3), R * n * kRho);
    EXPECT_EQ(Store(e.mcf_mass, 1, 0), 0.0);
    EXPECT_EQ(Store(e.mcf_content, 2, 2), 0.0);
    EXPECT_DOUBLE_EQ(Store(e.mcf_content, 3, 3), kRho * n * R * 0.01);
    EXPECT_DOUBLE_EQ(Store(e.mcf_advection, 1, 1), kCp * kRho);
    EXPECT_DOUBLE_EQ(Store(e.mcf_advection, 3, 3), kRho);
    EXPECT_EQ(Store(e.mcf_advection, 0, 0), 0.0);
    // Joule-Thomson coupling only for the word ON.
    EXPECT_EQ(Store(e.mcf_advection, 1, 0), 0.0);
    fluid->jtc = "ON";
    e.CalCoefAdvectionMCF();
    EXPECT_DOUBLE_EQ(Store(e.mcf_advection, 1, 0), 1.0);  // T drho/dT + 1, drho/dT = 0
}

TEST_F(MultiComponentElement, LaplaceBlocksAreTheConductivitiesOfEachEquation)
{
    FiniteElement::CFiniteElementStd& e = Square();
    *e.laplace = 0.0;
    e.CalcLaplaceMCF();
    const double n = kPorosity;
    // One entry per equation, in the order of the unknowns: about 6.7e-8 for the pressure, 0.91
    // for the temperature and 4.8e-7 for each component. They span seven orders of magnitude, so
    // the tolerances below are scaled by the conductivity of the row.
    const double conductivity[4] = {
        kPermeability / kMu * kRho, kSolidLambda * (1.0 - n) + kLambda * n,
        kDiffusion * kTortuosity * n * kRho, kDiffusion * kTortuosity * n * kRho};
    // The unit-square Laplacian has 2/3 on its diagonal and rows summing to 0.
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
        {
            double row = 0.0;
            // Row 4 * a is node 0 of equation a, and the four columns from 4 * b are the nodes of
            // unknown b. The blocks with a != b must be zero, as no equation conducts through
            // another's gradient.
            for (int j = 0; j < 4; ++j)
                row += At(e.laplace, 4 * a, 4 * b + j);
            EXPECT_NEAR(row, 0.0, 1e-12 * conductivity[a]) << a << b;
            EXPECT_NEAR(At(e.laplace, 4 * a, 4 * b), a == b ? conductivity[a] * 2.0 / 3.0 : 0.0,
                        1e-12 * conductivity[a])
                << a << b;
        }
}

TEST_F(MultiComponentElement, LumpedMassPutsAQuarterOfTheSquareOnEachNode)
{
    FiniteElement::CFiniteElementStd& e = Square();
    *e.mass_multi = 0.0;
    e.CalcLumpedMassMCF();
    // The area is 1, so each node receives a quarter of the coefficient: 960480 / 4 = 240120 for
    // heat. Carbon does not sorb here, and its block from row 12 holds n rho / 4 without a
    // retardation factor.
    const double heat = kCp * kRho * kPorosity + (1.0 - kPorosity) * kSolidDensity * kSolidCp;
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_DOUBLE_EQ(At(e.mass_multi, k, k), kStorage * kRho / 4.0);
        EXPECT_DOUBLE_EQ(At(e.mass_multi, 4 + k, 4 + k), heat / 4.0);
        EXPECT_DOUBLE_EQ(At(e.mass_multi, 12 + k, 12 + k), kPorosity * kRho / 4.0);
        EXPECT_EQ(At(e.mass_multi, k, (k + 1) % 4), 0.0);
    }
}

TEST_F(MultiComponentElement, HydrostaticGasIsAtRestAndItsBuoyancyBalancesItsLaplacian)
{
    // A square in x-z: p = 1e5 - rho g z gives no velocity, and the buoyancy
    // term is what the Laplace block makes of that pressure (L p = r).
    FiniteElement::CFiniteElementStd& e = Square(22);
    // The pressure falls by 1.2 x 9.81 = 11.772 per unit of height, exactly the weight of the gas,
    // so the two driving terms of the velocity cancel.
    SetNodeValues(process, "PRESSURE1",
                  [](double, double, double z) { return 1e5 - kRho * 9.81 * z; });
    Prepare(process);
    e.CalcGaussVelocities();
    // The reference outlives the first computation: the second call of CalcGaussVelocities writes
    // into the same record, which is read again at the end.
    const CElementGaussValues& r = *gauss_values_registry.back();
    for (int g = 0; g < e.gauss_point_count; ++g)
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(r.velocity(i, g), 0.0, 1e-15) << g << "," << i;

    *e.laplace = 0.0;
    e.CalcLaplaceMCF();
    e.AssembleMultiComponentGravityRHS();
    for (int i = 0; i < 4; ++i)
    {
        double lp = 0.0;
        // Only the pressure block takes part. The constant 1e5 drops out because the rows sum to
        // zero, and the gradient leaves about 3.9e-7 in size at each node, positive at the bottom
        // and negative at the top.
        for (int j = 0; j < 4; ++j)
            lp += At(e.laplace, i, j) * e.nodal_new[j];
        const double b = process->eqs->b[static_cast<std::size_t>(e.equation_indices[i])];
        EXPECT_NEAR(b, lp, 1e-9 * std::fabs(lp) + 1e-24) << i;
        // Without this check the balance would also hold if both sides were zero.
        EXPECT_NE(b, 0.0);
    }

    // A horizontal gradient on top: v = -k / mu dp/dx along x.
    SetNodeValues(process, "PRESSURE1",
                  [](double x, double, double z) { return 1e5 + 300.0 * x - kRho * 9.81 * z; });
    Prepare(process);
    e.CalcGaussVelocities();
    for (int g = 0; g < e.gauss_point_count; ++g)
    {
        // -1e-12 / 1.8e-5 x 300 is about -1.67e-5; the hydrostatic part adds nothing.
        EXPECT_NEAR(r.velocity(0, g), -kPermeability / kMu * 300.0, 1e-15);
        EXPECT_NEAR(r.velocity(1, g), 0.0, 1e-15);
    }
}

TEST_F(MultiComponentElement, HexahedronDumpsItsVelocitiesOncePerGaussPoint)
{
    trx::test::TempDir dir;
    FiniteElement::CFiniteElementStd& e =
        Element(MshElemType::HEXAHEDRON, trx::test::kUnitCube, 32);
    const auto path = dir.path() / "mcf_element_matrix.txt";
    process->element_matrix_file = std::make_unique<std::ofstream>(path);
    process->write_element_matrices = true;
    e.CalcGaussVelocities();
    // Destroying the stream flushes and closes the file; read earlier, the dump could be cut
    // short.
    process->element_matrix_file.reset();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string dump = text.str();
    int count = 0;
    // The search resumes one character after each hit, and the marker cannot overlap itself, so
    // each velocity block counts once.
    for (std::size_t at = dump.find("---Velocity of fluid \n"); at != std::string::npos;
         at = dump.find("---Velocity of fluid \n", at + 1))
        ++count;
    // 27 is 3 x 3 x 3 Gauss points.
    EXPECT_EQ(e.gauss_point_count, 27);
    EXPECT_EQ(count, 27);
    // A reverse search limited to position 0 succeeds only if the dump starts with this header.
    EXPECT_EQ(dump.rfind("### Element: 0\n", 0), 0u);
}
TEST_F(MultiComponentElement, HexahedronOfFourComponentsAssemblesItsFortyEightRows)
{
    // 8 nodes x 6 unknowns: the whole system fits the element's matrices,
    // and a uniform state at rest has a right-hand side of storage only.
    FiniteElement::CFiniteElementStd& e = Element(MshElemType::HEXAHEDRON, trx::test::kUnitCube, 32,
                                                  {"NITROGEN1", "CARBON1", "WATER1", "METHANE1"});
    SetNodeValues(process, "PRESSURE1", [](double, double, double) { return 1e5; });
    Prepare(process);
    e.AssembleElement();
    EXPECT_EQ(e.stiffness->Rows(), 48);
    // Row sums of the flow block times the uniform pressure vanish in
    // everything but the storage: K u_old = M u_old / dt + L u_old, L u = 0.
    double stored = 0.0;
    // The first eight rows are the pressure block. Summed over the nodes, flux terms cancel, since
    // the gradients of the shape functions add up to zero, and what remains is storage x density x
    // pressure on the unit volume: 1e-6 x 1.2 x 1e5 = 0.12. The expected value has no division by
    // dt, so it holds for a time step of 1.
    for (int i = 0; i < 8; ++i)
        stored += process->eqs->b[static_cast<std::size_t>(i)];
    EXPECT_NEAR(stored, kStorage * kRho * 1e5, 1e-9 * kStorage * kRho * 1e5);
}
}  // namespace
