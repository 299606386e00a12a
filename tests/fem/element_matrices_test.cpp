// Element matrices of the scalar element against hand computations on unit
// cells: Laplace and consistent mass of every element type (a groundwater
// element with unit conductivity and storage), lumped mass, the unconfined
// thickness factor, the conservation properties of Laplace matrices, and the
// matrices of mass transport built in one pass (coefficients of each element
// and step, the same matrices as the calculators one by one).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/fem/element_std_test_support.h"

namespace
{
using trx::test::At;
using trx::test::Xyz;

using Matrix = std::vector<std::vector<double>>;

// 1-D linear element on [0, 1]: stiffness and mass.
const Matrix kLineK = {{1, -1}, {-1, 1}};
const Matrix kLineM = {{2.0 / 6, 1.0 / 6}, {1.0 / 6, 2.0 / 6}};
// Reference triangle.
const Matrix kTriK = {{1.0, -0.5, -0.5}, {-0.5, 0.5, 0.0}, {-0.5, 0.0, 0.5}};
const Matrix kTriM = {{2.0 / 24, 1.0 / 24, 1.0 / 24},
                      {1.0 / 24, 2.0 / 24, 1.0 / 24},
                      {1.0 / 24, 1.0 / 24, 2.0 / 24}};

// Tensor-product matrices of a unit quadrilateral or cube whose node a sits
// at corner `corners[a]` (0 or 1 per axis): the mass is the product of the
// 1-D masses, the stiffness the sum over the axes of the 1-D stiffness
// times the other axes' masses.
void TensorProduct(const std::vector<Xyz>& corners, int axes, Matrix& k, Matrix& m)
{
    const std::size_t n = corners.size();
    k.assign(n, std::vector<double>(n, 0.0));
    m.assign(n, std::vector<double>(n, 0.0));
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = 0; b < n; ++b)
        {
            double mass = 1.0;
            for (int x = 0; x < axes; ++x)
                mass *= kLineM[corners[a][x] > 0.5][corners[b][x] > 0.5];
            m[a][b] = mass;
            double stiffness = 0.0;
            for (int x = 0; x < axes; ++x)
            {
                double term = kLineK[corners[a][x] > 0.5][corners[b][x] > 0.5];
                for (int y = 0; y < axes; ++y)
                    if (y != x)
                        term *= kLineM[corners[a][y] > 0.5][corners[b][y] > 0.5];
                stiffness += term;
            }
            k[a][b] = stiffness;
        }
}

// Prism = triangle x line: node a is triangle node a % 3 in layer a / 3.
void PrismMatrices(Matrix& k, Matrix& m)
{
    k.assign(6, std::vector<double>(6, 0.0));
    m.assign(6, std::vector<double>(6, 0.0));
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b)
        {
            const int ta = a % 3, tb = b % 3, la = a / 3, lb = b / 3;
            m[a][b] = kTriM[ta][tb] * kLineM[la][lb];
            k[a][b] = kTriK[ta][tb] * kLineM[la][lb] + kTriM[ta][tb] * kLineK[la][lb];
        }
}

struct Cell
{
    const char* name;
    MshElemType::type type;
    const std::vector<Xyz>* nodes;
    int coordinate_system;
    std::function<void(Matrix&, Matrix&)> hand;
};

class ElementMatrices : public trx::test::ElementModel
{
protected:
    // A groundwater element of unit conductivity and storage on the cell.
    FiniteElement::CFiniteElementStd& Groundwater(MshElemType::type type,
                                                  const std::vector<Xyz>& nodes, int code,
                                                  double conductivity = 1.0)
    {
        UseElement(type, nodes, code);
        process = AddProcess(ProcessType::GROUNDWATER_FLOW, 1, {"HEAD"},
                             {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"});
        AddMedium(conductivity, 0.3, 1.0);
        AddFluid();
        MakeElement(process);
        return Prepare(process);
    }
    void ComputeMassAndLaplace(FiniteElement::CFiniteElementStd& e)
    {
        *e.mass = 0.0;
        e.CalcMass();
        *e.laplace = 0.0;
        e.CalcLaplace();
    }
    CQVProcess* process = nullptr;
};

const std::vector<Cell>& Cells()
{
    static const std::vector<Cell> cells = {
        {"line", MshElemType::LINE, &trx::test::kUnitLine, 10,
         [](Matrix& k, Matrix& m)
         {
             k = kLineK;
             m = kLineM;
         }},
        {"triangle", MshElemType::TRIANGLE, &trx::test::kUnitTriangle, 21,
         [](Matrix& k, Matrix& m)
         {
             k = kTriK;
             m = kTriM;
         }},
        {"quadrilateral", MshElemType::QUAD, &trx::test::kUnitSquare, 21,
         [](Matrix& k, Matrix& m) { TensorProduct(trx::test::kUnitSquare, 2, k, m); }},
        {"tetrahedron", MshElemType::TETRAHEDRON, &trx::test::kUnitTetrahedron, 32,
         [](Matrix& k, Matrix& m)
         {
             // Gradients (-1,-1,-1), e_x, e_y, e_z; volume 1/6; mass V/20 (1 + delta).
             k = {{0.5, -1.0 / 6, -1.0 / 6, -1.0 / 6},
                  {-1.0 / 6, 1.0 / 6, 0, 0},
                  {-1.0 / 6, 0, 1.0 / 6, 0},
                  {-1.0 / 6, 0, 0, 1.0 / 6}};
             m.assign(4, std::vector<double>(4, 1.0 / 120));
             for (int a = 0; a < 4; ++a)
                 m[a][a] = 2.0 / 120;
         }},
        {"prism", MshElemType::PRISM, &trx::test::kUnitPrism, 32, PrismMatrices},
        {"hexahedron", MshElemType::HEXAHEDRON, &trx::test::kUnitCube, 32,
         [](Matrix& k, Matrix& m) { TensorProduct(trx::test::kUnitCube, 3, k, m); }},
    };
    return cells;
}

TEST_F(ElementMatrices, LaplaceAndMassOfEveryTypeEqualTheHandMatrices)
{
    for (const Cell& cell : Cells())
    {
        SCOPED_TRACE(cell.name);
        FiniteElement::CFiniteElementStd& e =
            Groundwater(cell.type, *cell.nodes, cell.coordinate_system);
        ComputeMassAndLaplace(e);
        Matrix k, m;
        cell.hand(k, m);
        for (std::size_t a = 0; a < k.size(); ++a)
            for (std::size_t b = 0; b < k.size(); ++b)
            {
                EXPECT_NEAR(At(e.laplace, a, b), k[a][b], 1e-12) << a << "," << b;
                EXPECT_NEAR(At(e.mass, a, b), m[a][b], 1e-12) << a << "," << b;
            }
        PCSDestroyAll();
    }
}

TEST_F(ElementMatrices, TheOnePassOfTheFlowMatricesGivesWhatCalcMassAndCalcLaplaceGive)
{
    // The hand cells and distorted ones (a triangle tilted in a 3-D model: its gradients are
    // turned into the model's frame); bit for bit, steady (no mass) or not, and the matrices are
    // set, whatever they held.
    std::vector<Cell> cells = Cells();
    const std::vector<Xyz> quad = {{0, 0, 0}, {2, 0, 0}, {2.5, 1, 0}, {0, 1.2, 0}};
    const std::vector<Xyz> hex = {{0, 0, 0}, {2, 0, 0}, {2, 2.5, 0}, {0, 2, 0},
                                  {0, 0, 1}, {2, 0, 1.5}, {2, 2, 1}, {0, 2, 1}};
    const std::vector<Xyz> tet = {{0.1, 0, 0}, {2, 0.3, 0}, {0.4, 1.7, 0.2}, {0.3, 0.5, 1.9}};
    const std::vector<Xyz> tilted = {{0, 0, 0}, {2, 0, 1}, {0.5, 1.5, 0.3}};
    cells.push_back({"distorted quadrilateral", MshElemType::QUAD, &quad, 21, nullptr});
    cells.push_back({"distorted hexahedron", MshElemType::HEXAHEDRON, &hex, 32, nullptr});
    cells.push_back({"distorted tetrahedron", MshElemType::TETRAHEDRON, &tet, 32, nullptr});
    cells.push_back({"tilted triangle", MshElemType::TRIANGLE, &tilted, 32, nullptr});
    for (const Cell& cell : cells)
        for (const bool steady : {false, true})
        {
            SCOPED_TRACE(std::string(cell.name) + (steady ? ", steady" : ""));
            FiniteElement::CFiniteElementStd& e =
                Groundwater(cell.type, *cell.nodes, cell.coordinate_system, 2.5);
            ComputeMassAndLaplace(e);
            const int n = e.node_count;
            std::vector<double> laplace, mass;
            for (int a = 0; a < n; ++a)
                for (int b = 0; b < n; ++b)
                {
                    laplace.push_back(At(e.laplace, a, b));
                    mass.push_back(steady ? 0.0 : At(e.mass, a, b));
                }
            *e.mass = 7.0;
            *e.laplace = 7.0;
            const bool done = e.CalcFlowMatrices(steady);
            EXPECT_TRUE(done || cell.type == MshElemType::PRISM ||
                        cell.type == MshElemType::PYRAMID);
            for (int a = 0; done && a < n; ++a)
                for (int b = 0; b < n; ++b)
                {
                    EXPECT_EQ(At(e.laplace, a, b), laplace[a * n + b]) << a << "," << b;
                    EXPECT_EQ(At(e.mass, a, b), mass[a * n + b]) << a << "," << b;
                }
            PCSDestroyAll();
        }
}

TEST_F(ElementMatrices, UnitSquareOracle)
{
    // Diagonal 2/3, adjacent -1/6, opposite -1/3; mass 1/9, 1/18, 1/36.
    FiniteElement::CFiniteElementStd& e =
        Groundwater(MshElemType::QUAD, trx::test::kUnitSquare, 21);
    ComputeMassAndLaplace(e);
    EXPECT_NEAR(At(e.laplace, 0, 0), 2.0 / 3, 1e-14);
    EXPECT_NEAR(At(e.laplace, 0, 1), -1.0 / 6, 1e-14);
    EXPECT_NEAR(At(e.laplace, 0, 2), -1.0 / 3, 1e-14);
    EXPECT_NEAR(At(e.mass, 0, 0), 1.0 / 9, 1e-14);
    EXPECT_NEAR(At(e.mass, 0, 3), 1.0 / 18, 1e-14);
    EXPECT_NEAR(At(e.mass, 1, 3), 1.0 / 36, 1e-14);
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(At(e.mass, a, b), At(e.mass, b, a));
}

TEST_F(ElementMatrices, LaplaceRowsSumToZeroAndMassToTheVolumeOnDistortedCells)
{
    // Distorted cells (and the pyramid, whose matrices have no simple hand
    // form): a constant field has no flux, and the mass integrates to the
    // volume.
    struct Distorted
    {
        const char* name;
        MshElemType::type type;
        std::vector<Xyz> nodes;
        int code;
        double volume;
    };
    const std::vector<Distorted> cells = {
        {"triangle", MshElemType::TRIANGLE, {{0, 0, 0}, {2, 0.3, 0}, {0.4, 1.5, 0}}, 21,
         0.5 * (2 * 1.5 - 0.3 * 0.4)},
        {"quadrilateral", MshElemType::QUAD, {{0, 0, 0}, {2, 0, 0}, {2.5, 1, 0}, {0, 1, 0}}, 21,
         2.25},
        {"tetrahedron", MshElemType::TETRAHEDRON, {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0.5, 0.5, 1}},
         32, 1.0},
        {"pyramid", MshElemType::PYRAMID, trx::test::kUnitPyramid, 32, 1.0 / 3},
        {"hexahedron", MshElemType::HEXAHEDRON,
         {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}},
         32, 4.0},
    };
    for (const Distorted& cell : cells)
    {
        SCOPED_TRACE(cell.name);
        FiniteElement::CFiniteElementStd& e = Groundwater(cell.type, cell.nodes, cell.code, 2.5);
        ComputeMassAndLaplace(e);
        const int n = e.node_count;
        double mass_sum = 0.0;
        for (int a = 0; a < n; ++a)
        {
            double row = 0.0;
            for (int b = 0; b < n; ++b)
            {
                row += At(e.laplace, a, b);
                mass_sum += At(e.mass, a, b);
                EXPECT_NEAR(At(e.laplace, a, b), At(e.laplace, b, a), 1e-12);
            }
            EXPECT_NEAR(row, 0.0, 1e-12) << "row " << a;
            EXPECT_GT(At(e.laplace, a, a), 0.0);
        }
        EXPECT_NEAR(mass_sum, cell.volume, 1e-12);
        PCSDestroyAll();
    }
}

TEST_F(ElementMatrices, LumpedTriangleHoldsAThirdOfTheVolumeTimesTheCentreCoefficient)
{
    FiniteElement::CFiniteElementStd& e =
        Groundwater(MshElemType::TRIANGLE, {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}}, 21);
    medium_registry[0]->storage_model_values[0] = 0.4;
    e.CalcLumpedMass();
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            EXPECT_NEAR(At(e.mass, a, b), a == b ? 3.0 / 3 * 0.4 : 0.0, 1e-14);
    EXPECT_DOUBLE_EQ(process->neumann_coefficient, 0.4);
}

TEST_F(ElementMatrices, UnconfinedThicknessUsesTheSaturatedDepthAndADryPointConductsNothing)
{
    // Unit square, bottom at z = 0 (the node z), head 2 everywhere: the
    // Laplace matrix is twice the confined one. With the head at node 2
    // below the bottom the thickness falls; with all heads below it is 0,
    // not negative.
    FiniteElement::CFiniteElementStd& e =
        Groundwater(MshElemType::QUAD, trx::test::kUnitSquare, 21);
    medium_registry[0]->unconfined_flow_group = 1;
    SetNodeValues(process, "HEAD", [](double, double, double) { return 2.0; });
    Prepare(process);
    *e.laplace = 0.0;
    e.CalcLaplace();
    EXPECT_NEAR(At(e.laplace, 0, 0), 2.0 * 2.0 / 3, 1e-13);

    process->SetNodeValueAt(2, process->FindNodeValueSlot("HEAD", false) + 1, -2.0);
    Prepare(process);
    *e.laplace = 0.0;
    e.CalcLaplace();
    EXPECT_LT(At(e.laplace, 0, 0), 2.0 * 2.0 / 3 - 0.1);
    EXPECT_GT(At(e.laplace, 0, 0), 0.0);

    SetNodeValues(process, "HEAD", [](double, double, double) { return -1.0; });
    Prepare(process);
    *e.laplace = 0.0;
    e.CalcLaplace();
    for (int a = 0; a < 4; ++a)
        EXPECT_EQ(At(e.laplace, a, a), 0.0);
}

TEST_F(ElementMatrices, AnisotropicTensorOfALowerDimensionalMediumIsRotatedIntoTheElement)
{
    // A triangle in the plane x = z of a 3-D model with a 2-D medium of
    // conductivity diag(4, 1) in the element's axes: the Laplace matrix is
    // that of the flat triangle with the same tensor in its own frame.
    const double s = std::sqrt(0.5);
    UseElement(MshElemType::TRIANGLE, {{0, 0, 0}, {s, 0, s}, {0, 1, 0}}, 32);
    process = AddProcess(ProcessType::GROUNDWATER_FLOW, 1, {"HEAD"}, {});
    CMediumProperties& m = AddMedium();
    m.geo_dimension = 2;
    m.permeability_tensor_type = 1;
    m.permeability_tensor = {4.0, 1.0};
    AddFluid();
    FiniteElement::CFiniteElementStd& e = MakeElement(process);
    Prepare(process);
    *e.laplace = 0.0;
    e.CalcLaplace();
    // Local axes: e1 along node 0 -> 1 (the unit x of the flat triangle),
    // e2 towards node 2; the flat reference triangle's Laplace with K =
    // diag(4, 1): 4 * (x part) + 1 * (y part).
    const Matrix kx = {{0.5, -0.5, 0}, {-0.5, 0.5, 0}, {0, 0, 0}};
    const Matrix ky = {{0.5, 0, -0.5}, {0, 0, 0}, {-0.5, 0, 0.5}};
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            EXPECT_NEAR(At(e.laplace, a, b), 4.0 * kx[a][b] + ky[a][b], 1e-12);
}

TEST_F(ElementMatrices, ALowerDimensionalMediumOnAFullElementEndsTheRun)
{
    UseElement(MshElemType::TETRAHEDRON, trx::test::kUnitTetrahedron, 32);
    process = AddProcess(ProcessType::GROUNDWATER_FLOW, 1, {"HEAD"}, {});
    AddMedium().geo_dimension = 2;
    AddFluid();
    FiniteElement::CFiniteElementStd& e = MakeElement(process);
    Prepare(process);
    const auto result = trx::test::Capture([&] { e.CalcLaplace(); });
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "***Error: Geometric dimension in MMP is not consistent with element.\n");
}
}  // namespace

namespace
{
// A MASS_TRANSPORT process of the component "Tracer" without a flow process
// (saturated): porosity 0.25, tortuosity 1, molecular diffusion 1e-3, aL =
// 0.1, linear sorption Kd = 1e-4 on a solid of density 2000 (R = 1 + 0.75 x
// 2000 x 1e-4 / 0.25 = 1.6), decay of rate 0.01 c (decay model 1, power 2:
// the element's mean concentration).
class MassTransportMatrices : public trx::test::ElementModel
{
protected:
    static constexpr double kPorosity = 0.25;
    static constexpr double kRetardation = 1.6;
    static constexpr double kDiffusion = 1e-3 * 1.0 * kPorosity;
    static constexpr double kLongitudinal = 0.1;
    static constexpr double kDecay = 0.01;

    FiniteElement::CFiniteElementStd& Transport(const std::vector<Xyz>& xyz,
                                                const std::vector<trx::test::ElementNodes>& cells,
                                                int code)
    {
        UseMesh(xyz, cells, code);
        AddSolid(2000.0);
        process = AddProcess(ProcessType::MASS_TRANSPORT, 2, {"Tracer"}, {});
        process->component_index = 0;
        component = new CompProperties();
        component->name = "Tracer";
        component->number = 0;
        component->diffusion_model = 1;
        component->diffusion_value_count = 1;
        component->diffusion_model_values = {1e-3};
        component->isotherm_model = 1;
        component->isotherm_model_values = {1e-4};
        component->decay_model = 1;
        component->decay_model_values = {kDecay, 2.0};
        component_registry[0] = component;
        medium = &AddMedium(1.0, kPorosity);
        medium->tortuosity_model = 1;
        medium->tortuosity_tensor[0] = 1.0;
        medium->mass_dispersion_longitudinal = kLongitudinal;
        medium->mass_dispersion_transverse = 0.01;
        AddFluid();
        eqs = AddEquationSystem(process);
        return MakeElement(process);
    }
    // Velocity v at every Gauss point of element e.
    void SetVelocity(int e, const std::array<double, 3>& v)
    {
        CElementGaussValues& r = *gauss_values_registry[static_cast<std::size_t>(e)];
        for (int g = 0; g < r.velocity.Cols(); ++g)
            for (int k = 0; k < 3; ++k)
                r.velocity(k, g) = v[static_cast<std::size_t>(k)];
    }
    CQVProcess* process = nullptr;
    CompProperties* component = nullptr;
    CMediumProperties* medium = nullptr;
    EQSRecord* eqs = nullptr;
};

TEST_F(MassTransportMatrices, CoefficientsFollowTheVelocityAndConcentrationOfEachElementAndStep)
{
    // Two unit lines, assembled in turn as the steps go on; each binding
    // sees its own velocity and mean concentration: M = n R M1, L = (aL |v| +
    // n tau Dm) K1, A(i, j) = v / 2 dN_j, S = n (0.01 c) R M1, no content
    // change (saturated).
    FiniteElement::CFiniteElementStd& e =
        Transport({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                  trx::test::ElementsOf(MshElemType::LINE, {{0, 1}, {1, 2}}), 10);
    struct Case
    {
        int step;
        int element;
        double velocity;
        double concentration;
    };
    const Case cases[] = {{1, 0, 0.5, 1.0}, {1, 1, -2.0, 3.0}, {2, 0, -2.0, 3.0}, {2, 1, 0.0, 0.5}};
    const double dn[2] = {-1.0, 1.0};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "step " << c.step << ", element " << c.element);
        current_time_step = c.step;
        SetVelocity(c.element, {c.velocity, 0.0, 0.0});
        SetNodeValues(process, "Tracer", [&](double, double, double) { return c.concentration; });
        EQSRecord::Reset(eqs);
        e.LoadMeshElement(Mesh().elements[static_cast<std::size_t>(c.element)]);
        e.AssembleElement();
        const double dispersion = kLongitudinal * std::fabs(c.velocity) + kDiffusion;
        const double storage = kPorosity * kDecay * c.concentration * kRetardation;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
            {
                EXPECT_NEAR(At(e.mass, i, j), kPorosity * kRetardation * kLineM[i][j], 1e-15);
                EXPECT_NEAR(At(e.laplace, i, j), dispersion * kLineK[i][j], 1e-15);
                EXPECT_NEAR(At(e.advection, i, j), c.velocity / 2 * dn[j], 1e-15);
                EXPECT_NEAR(At(e.storage, i, j), storage * kLineM[i][j], 1e-15);
                EXPECT_EQ(At(e.content, i, j), 0.0);
            }
    }
}

TEST_F(MassTransportMatrices, TheOnePassGivesTheMatricesOfTheCalculatorsOneByOne)
{
    // A distorted quadrilateral with a different velocity at each Gauss
    // point and a concentration varying over the nodes.
    FiniteElement::CFiniteElementStd& e =
        Transport({{0, 0, 0}, {2, 0.2, 0}, {1.8, 1.5, 0}, {-0.1, 1, 0}},
                  trx::test::ElementsOf(MshElemType::QUAD, {{0, 1, 2, 3}}), 21);
    medium->grid_peclet_limit = 2.0;
    CElementGaussValues& r = *gauss_values_registry[0];
    for (int g = 0; g < r.velocity.Cols(); ++g)
    {
        r.velocity(0, g) = 0.3 + 0.2 * g;
        r.velocity(1, g) = -0.1 * g;
    }
    SetNodeValues(process, "Tracer", [](double x, double y, double) { return 1.0 + x + 2 * y; });
    Prepare(process);
    std::vector<Math_Group::Matrix*> matrices = {e.mass, e.laplace, e.advection, e.storage,
                                                 e.content};
    for (Math_Group::Matrix* m : matrices)
        *m = 0.0;
    ASSERT_TRUE(e.CalcMassTransportMatrices());
    std::vector<Matrix> one_pass;
    for (Math_Group::Matrix* m : matrices)
    {
        one_pass.emplace_back(4, std::vector<double>(4));
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                one_pass.back()[i][j] = At(m, i, j);
        *m = 0.0;
    }
    e.CalcMass();
    e.CalcLaplace();
    e.CalcAdvection();
    e.CalCoefStorage();
    e.CalCoefContent();
    for (std::size_t k = 0; k < matrices.size(); ++k)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_DOUBLE_EQ(one_pass[k][i][j], At(matrices[k], i, j))
                    << "matrix " << k << " (" << i << ", " << j << ")";
    EXPECT_NE(At(e.storage, 0, 0), 0.0);

    // Where a coefficient may vary over the element, or the pass does not hold
    // the case, it leaves the matrices to the calculators.
    medium->porosity_model = 0;
    EXPECT_FALSE(e.CalcMassTransportMatrices());
    medium->porosity_model = 1;
    component->bubble_velocity_model = 1;
    EXPECT_FALSE(e.CalcMassTransportMatrices());
    component->bubble_velocity_model = -1;
    component->transport_phase = 5;
    EXPECT_FALSE(e.CalcMassTransportMatrices());
}
}  // namespace
