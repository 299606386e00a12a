// The deformation element: patch tests on every element type of a
// deformation mesh (plane strain, axisymmetric, three-dimensional), the
// stiffness with its rigid-body null space, the 3-D stiffness of a Gauss
// point against B^T T B, the constitutive table and the Cam-Clay path, the
// excavated element, the right-hand-side-only mode, the matrix cache, the
// element-matrix dump and the refused element.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/keyword_vocabularies.h"
#include "control/time_curves.h"
#include "fem/element_matrix_set.h"
#include "fem/element_model_access.h"
#include "tests/fem/deformation_model.h"
#include "tests/materials/medium_test_support.h"

namespace trx::test
{
namespace
{
using Field = std::function<std::array<double, 3>(double, double, double)>;

constexpr double E = 2.5e7;
constexpr double nu = 0.3;

// The isotropic elasticity matrix written out (4 x 4 or 6 x 6).
std::vector<std::vector<double>> Elasticity(int ns)
{
    const double lambda = E * nu / ((1 + nu) * (1 - 2 * nu));
    const double G = E / (2 * (1 + nu));
    std::vector<std::vector<double>> D(ns, std::vector<double>(ns, 0.0));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            D[i][j] = lambda + (i == j ? 2 * G : 0.0);
    for (int i = 3; i < ns; ++i)
        D[i][i] = G;
    return D;
}

// A mesh of one element at these corner positions, its topology built.
std::unique_ptr<CFEMesh> OneElement(MshElemType::type type, const std::vector<Xyz>& corners,
                                    bool axisymmetric = false)
{
    std::vector<int> nodes(corners.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes[i] = static_cast<int>(i);
    auto mesh = BuildMesh(corners, {{type, nodes}});
    mesh->axisymmetric = axisymmetric;
    return mesh;
}

// Distorted cells of each type.
const std::vector<Xyz> kTriangle = {{0.1, 0.0, 0}, {2.0, 0.3, 0}, {0.4, 1.7, 0}};
const std::vector<Xyz> kQuad = {{0.0, 0.0, 0}, {2.0, 0.2, 0}, {2.3, 1.8, 0}, {-0.1, 1.5, 0}};
const std::vector<Xyz> kTet = {{0, 0, 0}, {1.2, 0.1, 0}, {0.2, 1.1, 0.1}, {0.1, 0.3, 1.3}};
const std::vector<Xyz> kHex = {{0, 0, 0},       {1.1, 0.1, 0},   {1.2, 1.0, 0.1}, {0.1, 0.9, 0},
                               {0.0, 0.1, 1.0}, {1.0, 0.0, 1.1}, {1.3, 1.2, 1.2}, {0.0, 1.0, 1.0}};
const std::vector<Xyz> kPrism = {{0, 0, 0},       {1.1, 0.1, 0},   {0.2, 1.0, 0},
                                 {0.1, 0.0, 1.2}, {1.0, 0.2, 1.1}, {0.1, 1.1, 1.0}};
// Axisymmetric cells away from the axis (x is the radius).
const std::vector<Xyz> kRingTriangle = {{1.0, 0.0, 0}, {2.0, 0.2, 0}, {1.3, 1.5, 0}};
const std::vector<Xyz> kRingQuad = {{1.0, 0.0, 0}, {2.2, 0.1, 0}, {2.0, 1.3, 0}, {1.1, 1.1, 0}};

struct PatchCase
{
    const char* name;
    MshElemType::type type;
    const std::vector<Xyz>* corners;
    bool axisymmetric;
};

// The uniform strain of the patch field: plane (xx, yy, zz, xy), axisymmetric
// (radial, hoop, axial, rz), three-dimensional (xx, yy, zz, xy, xz, yz).
Field PatchField(int dimension, bool axisymmetric)
{
    if (axisymmetric)
        // u_r = c r (hoop strain c), u_z = 2e-4 z + 3e-4 r.
        return [](double r, double z, double) {
            return std::array<double, 3>{1e-4 * r, 2e-4 * z + 3e-4 * r, 0.0};
        };
    if (dimension == 2)
        return [](double x, double y, double) {
            return std::array<double, 3>{1e-3 + 1e-4 * x + 2e-4 * y, -2e-3 - 3e-4 * x + 4e-4 * y,
                                         0};
        };
    return [](double x, double y, double z)
    {
        return std::array<double, 3>{1e-4 * x + 2e-4 * y - 1e-4 * z + 1e-3,
                                     -3e-4 * x + 4e-4 * y + 5e-4 * z,
                                     2e-4 * x - 6e-4 * y + 3e-4 * z - 2e-3};
    };
}

std::vector<double> PatchStrain(int dimension, bool axisymmetric)
{
    if (axisymmetric)
        return {1e-4, 1e-4, 2e-4, 3e-4};
    if (dimension == 2)
        return {1e-4, 4e-4, 0.0, 2e-4 - 3e-4};
    return {1e-4, 4e-4, 3e-4, 2e-4 - 3e-4, -1e-4 + 2e-4, 5e-4 - 6e-4};
}

class DeformationElement : public DeformationModel
{
protected:
    void SetUp() override
    {
        AddElasticSolid(E, nu);
        AddMedium();
    }
    // Dimension of the bound element's unknowns.
    int Unknowns() { return problem_dimension() * Element().node_count_hq; }
    int problem_dimension() { return Element().problem_dimension; }
    // The global matrix entry of element unknowns a and b (component k,
    // node i at i + k n).
    double GlobalStiffness(int a, int b)
    {
        FiniteElement::CFiniteElementVec& e = Element();
        const int n = e.node_count_hq;
        const auto equation = [&](int u) { return e.dof_shift[u / n] + e.equation_indices[u % n]; };
        EQSRecord::Select(Process().eqs);
        return MXGet(equation(a), equation(b));
    }
};

class PatchTest : public DeformationElement, public testing::WithParamInterface<PatchCase>
{
};

// A displacement field linear in the coordinates gives the exact uniform
// strain and the stress D eps at every Gauss point; the internal forces of
// that stress do the virtual work V sigma : eps(v) on every linear field v
// (zero on the rigid motions): they balance the boundary tractions sigma n.
TEST_P(PatchTest, LinearFieldGivesExactStrainStressAndBalancedForces)
{
    const PatchCase& c = GetParam();
    Build(OneElement(c.type, *c.corners, c.axisymmetric));
    const int d = Process().mesh->coordinate_system / 10;
    const int ns = d == 3 ? 6 : 4;
    SetIncrements(PatchField(d, c.axisymmetric));
    FiniteElement::CFiniteElementVec& e = Bind(0);
    const CallResult r = Capture([&] { e.AssembleElement(1); });
    ASSERT_FALSE(r.exit_code) << r.out;

    const std::vector<double> eps = PatchStrain(d, c.axisymmetric);
    const auto D = Elasticity(ns);
    std::vector<double> sigma(ns, 0.0);
    for (int i = 0; i < ns; ++i)
        for (int j = 0; j < ns; ++j)
            sigma[i] += D[i][j] * eps[j];
    for (int k = 0; k < ns; ++k)
        EXPECT_NEAR(e.strain_increment[k], eps[k], 1e-15) << "component " << k;
    ASSERT_GT(e.node_count_hq, e.node_count);
    const CElementGaussStress& record = *gauss_stress_registry[0];
    ASSERT_EQ(record.GaussPointCount(), e.gauss_point_count);
    for (int g = 0; g < e.gauss_point_count; ++g)
        for (int k = 0; k < ns; ++k)
            EXPECT_NEAR(record.Stress(k, g), sigma[k], 1e-11 * E) << "point " << g;

    // Internal forces of the stress, with no further increments.
    SetIncrements([](double, double, double) { return std::array<double, 3>{}; });
    ASSERT_FALSE(Capture([&] { Bind(0).AssembleElement(0); }).exit_code);
    const int n = e.node_count_hq;
    const double* f = e.rhs->EntryAddress(0);
    // Volume of the element (axisymmetric: per radian, int r dA).
    double volume = 0.0;
    for (int g = 0; g < e.gauss_point_count; ++g)
    {
        int i = 0, j = 0, k = 0;
        volume += e.GetGaussData(g, i, j, k);
    }
    const auto work = [&](const Field& v)
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const MeshLib::CNode& node = *Mesh().nodes[static_cast<std::size_t>(e.nodes[i])];
            const std::array<double, 3> value = v(node.x, node.y, node.z);
            for (int k = 0; k < d; ++k)
                sum += f[i + k * n] * value[static_cast<std::size_t>(k)];
        }
        return sum;
    };
    double dot = 0.0;
    for (int k = 0; k < ns; ++k)
        dot += sigma[k] * eps[k];
    EXPECT_NEAR(work(PatchField(d, c.axisymmetric)), volume * dot, 1e-10 * std::fabs(volume * dot));
    // Rigid translations (only the axial one in an axisymmetric element).
    for (int k = c.axisymmetric ? 1 : 0; k < d; ++k)
    {
        const Field shift = [k](double, double, double)
        {
            std::array<double, 3> v{};
            v[static_cast<std::size_t>(k)] = 1.0;
            return v;
        };
        EXPECT_NEAR(work(shift), 0.0, 1e-9 * std::fabs(volume * sigma[0])) << "axis " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    DeformationElement, PatchTest,
    testing::Values(PatchCase{"plane_triangle", MshElemType::TRIANGLE, &kTriangle, false},
                    PatchCase{"plane_quadrilateral", MshElemType::QUAD, &kQuad, false},
                    PatchCase{"axisymmetric_triangle", MshElemType::TRIANGLE, &kRingTriangle, true},
                    PatchCase{"axisymmetric_quadrilateral", MshElemType::QUAD, &kRingQuad, true},
                    PatchCase{"tetrahedron", MshElemType::TETRAHEDRON, &kTet, false},
                    PatchCase{"hexahedron", MshElemType::HEXAHEDRON, &kHex, false},
                    PatchCase{"prism", MshElemType::PRISM, &kPrism, false}),
    [](const testing::TestParamInfo<PatchCase>& info) { return info.param.name; });

// Eigenvalues of the symmetric n x n matrix a (row-major) by cyclic Jacobi
// rotations.
std::vector<double> SymmetricEigenvalues(std::vector<double> a, int n)
{
    for (int sweep = 0; sweep < 100; ++sweep)
    {
        double off = 0.0;
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q)
                off += a[p * n + q] * a[p * n + q];
        if (off < 1e-30)
            break;
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q)
            {
                const double apq = a[p * n + q];
                if (std::fabs(apq) < 1e-300)
                    continue;
                const double theta = (a[q * n + q] - a[p * n + p]) / (2.0 * apq);
                const double t =
                    (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                for (int k = 0; k < n; ++k)
                {
                    const double akp = a[k * n + p];
                    const double akq = a[k * n + q];
                    a[k * n + p] = c * akp - s * akq;
                    a[k * n + q] = s * akp + c * akq;
                }
                for (int k = 0; k < n; ++k)
                {
                    const double apk = a[p * n + k];
                    const double aqk = a[q * n + k];
                    a[p * n + k] = c * apk - s * aqk;
                    a[q * n + k] = s * apk + c * aqk;
                }
            }
    }
    std::vector<double> values(n);
    for (int i = 0; i < n; ++i)
        values[i] = a[i * n + i];
    return values;
}

// The stiffness of every element type is symmetric, enters the global matrix
// unchanged, and its null space holds exactly the rigid motions: three in a
// plane, six in space, the axial translation of an axisymmetric ring.
TEST_P(PatchTest, StiffnessIsSymmetricWithTheRigidMotionsAsNullSpace)
{
    const PatchCase& c = GetParam();
    Build(OneElement(c.type, *c.corners, c.axisymmetric));
    FiniteElement::CFiniteElementVec& e = Bind(0);
    ASSERT_FALSE(Capture([&] { e.AssembleElement(0); }).exit_code);
    const int m = Unknowns();
    const double* K = e.stiffness->EntryAddress(0);
    double largest = 0.0;
    for (int i = 0; i < m * m; ++i)
        largest = std::max(largest, std::fabs(K[i]));
    std::vector<double> k(K, K + m * m);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
        {
            EXPECT_NEAR(k[i * m + j], k[j * m + i], 1e-12 * largest);
            EXPECT_DOUBLE_EQ(GlobalStiffness(i, j), k[i * m + j]);
        }
    const std::vector<double> values = SymmetricEigenvalues(k, m);
    int zero = 0;
    for (double v : values)
    {
        EXPECT_GT(v, -1e-9 * largest);
        zero += std::fabs(v) < 1e-9 * largest ? 1 : 0;
    }
    const int d = problem_dimension();
    EXPECT_EQ(zero, c.axisymmetric ? 1 : d == 2 ? 3 : 6);
}

// The three-dimensional stiffness of a Gauss point is w B^T T B over the
// element's B matrices, for a symmetric T (of which half the blocks are
// computed) and for an unsymmetric one (a non-associated tangent).
TEST_F(DeformationElement, SolidStiffnessOfAGaussPointIsBTransposedTB)
{
    Build(OneElement(MshElemType::HEXAHEDRON, kHex));
    FiniteElement::CFiniteElementVec& e = Bind(0);
    ASSERT_FALSE(Capture([&] { e.AssembleElement(0); }).exit_code);
    const int n = e.node_count_hq;
    const int m = 3 * n;
    int i = 0, j = 0, k = 0;
    const double w = e.GetGaussData(1, i, j, k);
    e.EvaluateShapeFunctions(2);
    e.GlobalShapeGradients(2);
    for (int a = 0; a < n; ++a)
        e.BuildBMatrix(a);
    for (const bool symmetric : {true, false})
    {
        double t[36];
        for (int a = 0; a < 6; ++a)
            for (int c = 0; c < 6; ++c)
                t[a * 6 + c] = symmetric ? 1e6 * (1.0 + a + c + (a == c ? 10.0 : 0.0))
                                         : 1e6 * (1.0 + a + 2.0 * c * c);
        double* K = e.stiffness->EntryAddress(0);
        std::fill(K, K + m * m, 0.0);
        e.AddSolidStiffness(w, t);
        double largest = 0.0;
        for (int x = 0; x < m * m; ++x)
            largest = std::max(largest, std::fabs(K[x]));
        for (int in = 0; in < n; ++in)
            for (int jn = 0; jn < n; ++jn)
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c)
                    {
                        double expected = 0.0;
                        for (int a = 0; a < 6; ++a)
                            for (int b = 0; b < 6; ++b)
                                expected += e.b_matrices[in][a * 3 + r] * t[a * 6 + b] *
                                            e.b_matrices[jn][b * 3 + c];
                        EXPECT_NEAR(K[(in + r * n) * m + jn + c * n], w * expected,
                                    1e-12 * largest)
                            << (symmetric ? "symmetric" : "unsymmetric") << " T, nodes " << in
                            << " " << jn;
                    }
    }
}

TEST_F(DeformationElement, NoInternalForceWhileTheStressIsTheInitialStress)
{
    Build(OneElement(MshElemType::QUAD, kQuad));
    CElementGaussStress& record = *gauss_stress_registry[0];
    for (int g = 0; g < record.GaussPointCount(); ++g)
        for (int k = 0; k < 4; ++k)
            record.initial_stress(k, g) = (*record.current_stress)(k, g) = 1e5 * (k + 1);
    FiniteElement::CFiniteElementVec& e = Bind(0);
    ASSERT_FALSE(Capture([&] { e.AssembleElement(0); }).exit_code);
    for (int i = 0; i < Unknowns(); ++i)
        EXPECT_EQ((*e.rhs)(i, 0), 0.0);
    for (double b : Process().eqs->b)
        EXPECT_EQ(b, 0.0);
}

// The materials read a deformation element as any element (its kernel);
// the values only a scalar element keeps are 0 or null for it.
TEST_F(DeformationElement, MaterialsReadTheElementAsAKernel)
{
    Build(OneElement(MshElemType::QUAD, kQuad));
    FiniteElement::CFiniteElementVec& e = Bind(0);
    e.gauss_point = 2;
    const material_access::ModelAccess& model = FiniteElement::ElementModelAccess::Instance();
    EXPECT_EQ(model.Index(&e), 0);
    EXPECT_EQ(model.GaussPoint(&e), 2);
    EXPECT_EQ(model.Process(&e), &Process());
    EXPECT_EQ(model.DeformationProcess(&e), &Process());
    EXPECT_EQ(model.GasFluid(&e), nullptr);
    EXPECT_EQ(model.PorePressure(&e), 0.0);
    EXPECT_EQ(model.Temperature(&e), 0.0);
    EXPECT_EQ(model.CoupledValue(&e), 0.0);
}

TEST_F(DeformationElement, ExcavatedElementAddsNoStiffnessAndReleasesItsStress)
{
    const CurveScope curves({{{0.0, 1.0}, {1.0, 0.0}}});
    solid_registry[0]->excavation_curve = 1;
    current_time = 0.5;  // curve value 0.5 < 1: excavated
    Build(OneElement(MshElemType::QUAD, kQuad));
    Process().newton_step = 1;
    CElementGaussStress& record = *gauss_stress_registry[0];
    *record.current_stress = 3e5;
    SetIncrements([](double x, double, double) { return std::array<double, 3>{1e-3 * x, 0, 0}; });
    FiniteElement::CFiniteElementVec& e = Bind(0);
    ASSERT_FALSE(Capture([&] { e.AssembleElement(0); }).exit_code);
    EXPECT_TRUE(e.excavated);
    EXPECT_TRUE(solid_registry[0]->excavated);
    for (int i = 0; i < Unknowns(); ++i)
        for (int j = 0; j < Unknowns(); ++j)
            EXPECT_EQ(GlobalStiffness(i, j), 0.0);
    // The stress of the excavated element is released, and no increment
    // strains it.
    EXPECT_EQ(e.strain_increment[0], 0.0);
    ASSERT_FALSE(Capture([&] { e.AssembleElement(1); }).exit_code);
    for (int g = 0; g < record.GaussPointCount(); ++g)
        EXPECT_EQ(record.Stress(0, g), 0.0);
    // A curve back at 1 clears the solid's flag.
    current_time = 0.0;
    Process().newton_step = 1;
    ASSERT_FALSE(Capture([&] { Bind(0).AssembleElement(0); }).exit_code);
    EXPECT_FALSE(e.excavated);
    EXPECT_FALSE(solid_registry[0]->excavated);
}

TEST_F(DeformationElement, ReleaseModeAssemblesTheRightHandSideOnly)
{
    Build(OneElement(MshElemType::QUAD, kQuad));
    *gauss_stress_registry[0]->current_stress = 2e5;
    excavation_assembly_mode = 11;
    FiniteElement::CFiniteElementVec& e = Bind(0);
    ASSERT_FALSE(Capture([&] { e.AssembleElement(0); }).exit_code);
    double rhs = 0.0;
    for (double b : Process().eqs->b)
        rhs += std::fabs(b);
    EXPECT_GT(rhs, 0.0);
    for (int i = 0; i < Unknowns(); ++i)
        for (int j = 0; j < Unknowns(); ++j)
            ASSERT_EQ(GlobalStiffness(i, j), 0.0);
}

// With $MEMORY_TYPE the element works in the element's cached matrices.
TEST_F(DeformationElement, KeptElementMatricesReceiveTheAssembly)
{
    Build(OneElement(MshElemType::QUAD, kQuad));
    Process().keep_element_matrices = 1;
    Process().CreateElementMatrixSets();
    SetIncrements(
        [](double x, double y, double) {
            return std::array<double, 3>{1e-3 * y, 2e-3 * x, 0};
        });
    FiniteElement::CFiniteElementVec& e = Bind(0);
    ASSERT_FALSE(Capture([&] { e.AssembleElement(0); }).exit_code);
    const CElementMatrixSet& set = *Process().element_matrix_sets[0];
    ASSERT_TRUE(set.stiffness);
    EXPECT_EQ(e.stiffness, set.stiffness.get());
    EXPECT_EQ(e.rhs, set.rhs.get());
    for (int i = 0; i < Unknowns(); ++i)
        EXPECT_DOUBLE_EQ((*set.stiffness)(i, i), GlobalStiffness(i, i));
}

TEST_F(DeformationElement, ElementMatrixFileHoldsTheHeadings)
{
    TempDir dir;
    Build(OneElement(MshElemType::QUAD, kQuad));
    const std::string path = (dir.path() / "matrices.txt").string();
    Process().write_element_matrices = true;
    Process().element_matrix_file = std::make_unique<std::ofstream>(path);
    ASSERT_FALSE(Capture([&] { Bind(0).AssembleElement(0); }).exit_code);
    Process().element_matrix_file.reset();
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t stiffness = text.find("### Element: 0\n---Stiffness matrix: \n| ");
    const std::size_t rhs = text.find("---RHS: \n| ");
    EXPECT_NE(stiffness, std::string::npos) << text;
    EXPECT_NE(rhs, std::string::npos);
    EXPECT_LT(stiffness, rhs);
    // No coupling matrices without a flow process.
    EXPECT_EQ(text.find("coupling matrix"), std::string::npos);
}

TEST_F(DeformationElement, ElementBeyondTheMatrixSizesIsRefused)
{
    Build(OneElement(MshElemType::QUAD, kQuad));
    FiniteElement::CFiniteElementVec& e = Bind(0);
    e.node_count_hq = 21;
    const CallResult r = Capture([&] { e.AssembleElement(0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Error in CFiniteElementVec::AssembleElement: element 0 has 21 quadratic "
                         "nodes and 42 displacement unknowns"),
              std::string::npos)
        << r.out;
}

struct ModelCase
{
    const char* name;
    int plasticity;
    const char* message;
};

class ConstitutiveModels : public DeformationElement, public testing::WithParamInterface<ModelCase>
{
};

// A model without its stress integration ends the run naming it; the
// Hoek-Brown model, which has none at all, is refused.
TEST_P(ConstitutiveModels, ModelWithoutIntegrationEndsTheRun)
{
    const ModelCase& c = GetParam();
    solid_registry[0]->plasticity_model = c.plasticity;
    solid_registry[0]->name = "rock";
    Build(OneElement(MshElemType::QUAD, kQuad));
    const CallResult r = Capture([&] { Bind(0).AssembleElement(0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, std::string(c.message) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    DeformationElement, ConstitutiveModels,
    testing::Values(ModelCase{
        "hoek_brown", 5,
        "Error: the solid of material group 0 (\"rock\") asks for plasticity model 5 "
        "(HOEK-BROWN), which has no stress integration: the deformation process cannot "
        "use it"}),
    [](const testing::TestParamInfo<ModelCase>& info) { return info.param.name; });

// Cam-Clay integrates the strain increment itself: from its start stress
// (parameter rows 6 to 8, p = 1e5) the stress grows by D eps with K = p (1 +
// e0) / kappa and G = 1.5 K (1 - 2 nu) / (1 + nu).
TEST_F(DeformationElement, CamClayTakesThePressureDependentModuli)
{
    CSolidProperties& solid = *solid_registry[0];
    solid.plasticity_model = 3;
    // M, lambda, kappa, pc, e0, pc factor, start stresses, least pressure.
    const std::vector<double> parameters = {1.2, 0.2, 0.04, 1e6, 1.0, 1.0, -1e5, -1e5, -1e5, 1e3};
    solid.plasticity_parameters = std::make_unique<Math_Group::Matrix>(10, 1);
    for (int k = 0; k < 10; ++k)
        (*solid.plasticity_parameters)(k, 0) = parameters[static_cast<std::size_t>(k)];
    Build(OneElement(MshElemType::QUAD, kQuad));
    SetIncrements(PatchField(2, false));
    FiniteElement::CFiniteElementVec& e = Bind(0);
    const CallResult r = Capture([&] { e.AssembleElement(1); });
    ASSERT_FALSE(r.exit_code) << r.out;

    const double K = 1e5 * 2.0 / 0.04;
    const double G = 1.5 * K * (1 - 2 * nu) / (1 + nu);
    const std::vector<double> eps = PatchStrain(2, false);
    const double volumetric = eps[0] + eps[1] + eps[2];
    const CElementGaussStress& record = *gauss_stress_registry[0];
    for (int g = 0; g < e.gauss_point_count; ++g)
    {
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(
                record.Stress(k, g),
                -1e5 + (K - 2 * G / 3) * volumetric + 2 * G * eps[static_cast<std::size_t>(k)],
                1e-9 * K)
                << "point " << g << " component " << k;
        EXPECT_NEAR(record.Stress(3, g), G * eps[3], 1e-9 * K) << "point " << g;
    }
}

// Young's modulus type 2: E = E0 / (a x^b + 1) at the equivalent strain x of
// the node strains, at every Gauss point.
TEST_F(DeformationElement, StressDependentModulusFollowsTheEquivalentStrain)
{
    CSolidProperties& solid = *solid_registry[0];
    solid.youngs_modulus_type = 2;
    solid.youngs_modulus_data = std::make_unique<Math_Group::Matrix>(3, 1);
    (*solid.youngs_modulus_data)(0, 0) = 3e7;
    (*solid.youngs_modulus_data)(1, 0) = 2.0;
    (*solid.youngs_modulus_data)(2, 0) = 1.0;
    Build(OneElement(MshElemType::QUAD, kQuad));
    // Node strains (0.3, 0, 0, 0.4): x = sqrt(2/3 (0.09 + 0.08)).
    const int xx = Process().FindNodeValueSlot("STRAIN_XX", false);
    const int xy = Process().FindNodeValueSlot("STRAIN_XY", false);
    for (int j = 0; j < Mesh().linear_node_count; ++j)
    {
        Process().SetNodeValueAt(j, xx, 0.3);
        Process().SetNodeValueAt(j, xy, 0.4);
    }
    const double x = std::sqrt(2.0 / 3.0 * (0.09 + 0.5 * 0.16));
    const double modulus = 3e7 / (2.0 * x + 1.0);
    SetIncrements([](double px, double, double) { return std::array<double, 3>{1e-4 * px, 0, 0}; });
    ASSERT_FALSE(Capture([&] { Bind(0).AssembleElement(1); }).exit_code);
    // Uniaxial strain 1e-4: sigma_xx = (lambda + 2G) 1e-4.
    const double lambda = modulus * nu / ((1 + nu) * (1 - 2 * nu));
    const double G = modulus / (2 * (1 + nu));
    const CElementGaussStress& record = *gauss_stress_registry[0];
    for (int g = 0; g < record.GaussPointCount(); ++g)
    {
        EXPECT_NEAR(record.Stress(0, g), (lambda + 2 * G) * 1e-4, 1e-9 * modulus);
        EXPECT_NEAR(record.Stress(1, g), lambda * 1e-4, 1e-9 * modulus);
    }
}
}  // namespace
}  // namespace trx::test
