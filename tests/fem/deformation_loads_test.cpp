// Loads of the deformation element: the pore-pressure coupling of a uniform
// pressure against the boundary integral of p n N_i, the flow side's
// strain-coupling matrix as the transpose, the Bishop and Biot rules, the
// initial pressures, the monolithic solution codes, excavated regions, the
// mass matrix of the mixture, thermal and swelling stresses.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "control/time_curves.h"
#include "fem/element_std.h"
#include "tests/fem/deformation_model.h"
#include "tests/materials/medium_test_support.h"

namespace trx::test
{
namespace
{
constexpr double E = 1e7;
constexpr double nu = 0.25;
constexpr double kPressure = 2.0e4;

const std::vector<Xyz> kUnitSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<Xyz> kUnitCube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                    {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

std::unique_ptr<CFEMesh> UnitSquare()
{
    return BuildMesh(kUnitSquare, {{MshElemType::QUAD, {0, 1, 2, 3}}});
}

// Two unit squares side by side (nodes 1 and 4 shared).
std::unique_ptr<CFEMesh> TwoSquares()
{
    return BuildMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                     {{MshElemType::QUAD, {0, 1, 2, 3}}, {MshElemType::QUAD, {1, 4, 5, 2}}});
}

class DeformationLoads : public DeformationModel
{
protected:
    // A flow process of the type and internal code with one slot per name,
    // before Build (value tables long enough for the quadratic nodes).
    CQVProcess* AddFlow(ProcessType type, int code, std::initializer_list<const char*> names)
    {
        CQVProcess* flow = ProcessWithValues(model_, type, names, 64);
        flow->type_code = code;
        has_flow_process = true;
        return flow;
    }
    // Sets every node value of `name` (all slots of that name) of `p`.
    static void SetAll(CQVProcess& p, const char* name, double value)
    {
        for (std::size_t s = 0; s < p.node_value_names.size(); ++s)
            if (p.node_value_names[s] == name)
                std::fill(p.node_values[s].begin(), p.node_values[s].end(), value);
    }
    // Global right-hand side of component k at mesh node v.
    double B(int k, long v) { return Process().eqs->b[Process().dof_shift[k] + v]; }
    // Assembles element e (zero stresses, zero increments).
    void Assemble(int e)
    {
        const CallResult r = Capture([&] { Bind(e).AssembleElement(0); });
        ASSERT_FALSE(r.exit_code) << r.out;
    }
    // The right-hand side C P of the bound element's coupling matrix.
    std::vector<double> CouplingTimes(const std::vector<double>& P)
    {
        FiniteElement::CFiniteElementVec& e = Element();
        const int rows = e.problem_dimension * e.node_count_hq;
        std::vector<double> f(rows, 0.0);
        for (int r = 0; r < rows; ++r)
            for (int j = 0; j < e.node_count; ++j)
                f[r] += (*e.coupling)(r, j) * P[j];
        return f;
    }
};

// sum over the faces (edges) of the unit cell through node v of the node's
// share of the face, times the outward normal: the boundary integral of
// N_v n (quadratic edges: corners 1/6, mid nodes 2/3; serendipity faces:
// corners -1/12, mid-edge nodes 1/3).
std::array<double, 3> BoundaryIntegral(const MeshLib::CNode& v, int dimension)
{
    const double x[3] = {v.x, v.y, v.z};
    std::array<double, 3> f{};
    for (int axis = 0; axis < dimension; ++axis)
        for (const double side : {0.0, 1.0})
        {
            if (std::fabs(x[axis] - side) > 1e-12)
                continue;
            // Position on the face: count the other coordinates at a corner.
            int at_corner = 0;
            int inside = 0;
            for (int other = 0; other < dimension; ++other)
            {
                if (other == axis)
                    continue;
                if (std::fabs(x[other]) < 1e-12 || std::fabs(x[other] - 1.0) < 1e-12)
                    ++at_corner;
                else
                    ++inside;
            }
            double share = 0.0;
            if (dimension == 2)
                share = inside == 0 ? 1.0 / 6.0 : 2.0 / 3.0;
            else if (inside == 0)
                share = -1.0 / 12.0;
            else if (inside == 1)
                share = 1.0 / 3.0;
            f[static_cast<std::size_t>(axis)] += (side == 0.0 ? -1.0 : 1.0) * share;
        }
    return f;
}

// A uniform pressure p on one element loads its nodes with the boundary
// integral of p n N_i (a = 1); the loads have no resultant.
TEST_F(DeformationLoads, UniformPressureLoadsTheBoundaryIntegral)
{
    for (const bool three_d : {false, true})
    {
        AddElasticSolid(E, nu);
        AddMedium();
        CQVProcess* flow = AddFlow(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1", "PRESSURE1"});
        SetAll(*flow, "PRESSURE1", kPressure);
        Build(three_d ? BuildMesh(kUnitCube, {{MshElemType::HEXAHEDRON, {0, 1, 2, 3, 4, 5, 6, 7}}})
                      : UnitSquare());
        ASSERT_EQ(Element().flow_kind, 0);
        Assemble(0);
        const int d = three_d ? 3 : 2;
        double resultant[3] = {};
        for (int v = 0; v < Mesh().all_node_count; ++v)
        {
            const std::array<double, 3> f =
                BoundaryIntegral(*Mesh().nodes[static_cast<std::size_t>(v)], d);
            for (int k = 0; k < d; ++k)
            {
                EXPECT_NEAR(B(k, v), kPressure * f[static_cast<std::size_t>(k)], 1e-10 * kPressure)
                    << "node " << v << " component " << k;
                resultant[k] += B(k, v);
            }
        }
        for (int k = 0; k < d; ++k)
            EXPECT_NEAR(resultant[k], 0.0, 1e-10 * kPressure);
        TearDown();
    }
}

// The flow element's strain-coupling matrix of a monolithic deformation-flow
// process is the transpose of the deformation element's C (factor 1 for
// liquid flow), in the plane and in space.
TEST_F(DeformationLoads, FlowStrainCouplingIsTheTransposeOfTheCoupling)
{
    for (const bool three_d : {false, true})
    {
        AddElasticSolid(E, nu);
        AddMedium();
        fluid_registry.push_back(new CFluidProperties());
        has_deformation_flow_process = true;
        Build(three_d ? BuildMesh(kUnitCube, {{MshElemType::HEXAHEDRON, {0, 1, 2, 3, 4, 5, 6, 7}}})
                      : BuildMesh({{0, 0, 0}, {2, 0.3, 0}, {1.8, 1.4, 0}, {-0.2, 1.1, 0}},
                                  {{MshElemType::QUAD, {0, 1, 2, 3}}}),
              ProcessType::DEFORMATION_FLOW);
        Process().SetElementDynamicFlag();
        Assemble(0);
        FiniteElement::CFiniteElementStd& flow = *Process().element_object;
        MeshLib::CElem* element = Mesh().elements[0];
        element->quadratic = true;
        flow.LoadMeshElement(element);
        ASSERT_FALSE(Capture([&] { flow.PrepareElementAssembly(); }).exit_code);
        *flow.coupling_matrix = 0.0;
        flow.CalcStrainCouplingMatrix(0);
        const FiniteElement::CFiniteElementVec& e = Element();
        const int n = e.node_count_hq;
        const int d = e.problem_dimension;
        for (int k = 0; k < e.node_count; ++k)
            for (int a = 0; a < d; ++a)
                for (int l = 0; l < n; ++l)
                    EXPECT_NEAR((*flow.coupling_matrix)(k, a * n + l), (*e.coupling)(l + a * n, k),
                                1e-14)
                        << k << " " << a << " " << l;
        TearDown();
    }
}

// Richards flow with a negative Biot constant: a node of negative pressure
// gives no load, the others load with the point saturation (Bishop type
// below 1) and |a|.
TEST_F(DeformationLoads, NegativeBiotConstantIgnoresSuction)
{
    AddElasticSolid(E, nu)->biot_constant = -1.0;
    AddMedium();
    CQVProcess* flow = AddFlow(ProcessType::RICHARDS_FLOW, 14,
                               {"PRESSURE1", "PRESSURE1", "SATURATION1", "SATURATION1"});
    SetAll(*flow, "SATURATION1", 0.6);
    Build(UnitSquare());
    ASSERT_EQ(Element().flow_kind, 1);
    const double p[4] = {1e4, -2e4, 3e4, -1e4};
    for (int j = 0; j < 4; ++j)
        flow->node_values[1][static_cast<std::size_t>(j)] = p[j];
    Assemble(0);
    std::vector<double> P(4);
    for (int j = 0; j < 4; ++j)
        P[static_cast<std::size_t>(j)] = p[j] < 0.0 ? 0.0 : 0.6 * p[j];
    const std::vector<double> f = CouplingTimes(P);
    const FiniteElement::CFiniteElementVec& e = Element();
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < e.node_count_hq; ++i)
            EXPECT_NEAR(B(k, e.nodes[i]), f[static_cast<std::size_t>(i + k * e.node_count_hq)],
                        1e-9);
}

// Liquid flow (pressures) and groundwater flow (heads) with the Biot
// constant -0.6: a node of negative pore pressure gives no load, the others
// load with |a|.
TEST_F(DeformationLoads, NegativeBiotConstantIgnoresNegativePorePressuresOfEveryFlow)
{
    struct Flow
    {
        ProcessType type;
        const char* variable;
        int kind;
    };
    for (const Flow& c : {Flow{ProcessType::LIQUID_FLOW, "PRESSURE1", 0},
                          Flow{ProcessType::GROUNDWATER_FLOW, "HEAD", 10}})
    {
        SCOPED_TRACE(c.variable);
        AddElasticSolid(E, nu)->biot_constant = -0.6;
        AddMedium();
        CQVProcess* flow = AddFlow(c.type, 1, {c.variable, c.variable});
        Build(UnitSquare());
        ASSERT_EQ(Element().flow_kind, c.kind);
        const double p[4] = {1e4, -2e4, 3e4, -500.0};
        for (int j = 0; j < 4; ++j)
            flow->node_values[1][static_cast<std::size_t>(j)] = p[j];
        Assemble(0);
        std::vector<double> P(4);
        for (int j = 0; j < 4; ++j)
            P[static_cast<std::size_t>(j)] = p[j] < 0.0 ? 0.0 : 0.6 * p[j];
        const std::vector<double> f = CouplingTimes(P);
        const FiniteElement::CFiniteElementVec& e = Element();
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < e.node_count_hq; ++i)
                EXPECT_NEAR(B(k, e.nodes[i]), f[static_cast<std::size_t>(i + k * e.node_count_hq)],
                            1e-9);
        TearDown();
    }
}

// $NEGLECT_H_INI_EFFECT 2: only the change of pressure since the start
// loads the skeleton.
TEST_F(DeformationLoads, InitialPressureCountsNothing)
{
    AddElasticSolid(E, nu);
    AddMedium();
    CQVProcess* flow =
        AddFlow(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1", "PRESSURE1", "PRESSURE1_Ini"});
    SetAll(*flow, "PRESSURE1", kPressure);
    Build(UnitSquare(), ProcessType::DEFORMATION, {},
          [](process::CQVProcessDeformation& p) { p.neglect_initial_head_effect = 2; });
    EXPECT_EQ(flow->node_values[2][0], kPressure);
    Assemble(0);
    for (double b : Process().eqs->b)
        EXPECT_EQ(b, 0.0);
    // A pressure rise of 500 loads as 500 would.
    for (double& v : flow->node_values[1])
        v += 500.0;
    EQSRecord::Reset(Process().eqs);
    Assemble(0);
    const std::vector<double> f = CouplingTimes(std::vector<double>(4, 500.0));
    for (int i = 0; i < Element().node_count_hq; ++i)
        EXPECT_NEAR(B(0, Element().nodes[i]), f[static_cast<std::size_t>(i)], 1e-9);
}

// A monolithic deformation-flow process carries the coupling in its matrix
// when it solves linearly (code 11): no pressure load; under Newton (110) the
// load is there. The coupling block -a C sits beside the displacement rows.
TEST_F(DeformationLoads, MonolithicCouplingLoadsOnlyUnderNewton)
{
    AddElasticSolid(E, nu);
    AddMedium();
    fluid_registry.push_back(new CFluidProperties());
    has_deformation_flow_process = true;
    Build(UnitSquare(), ProcessType::DEFORMATION_FLOW);
    ASSERT_EQ(deformation_coupling_mode, 11);
    SetAll(Process(), "PRESSURE1", kPressure);
    Assemble(0);
    for (double b : Process().eqs->b)
        EXPECT_EQ(b, 0.0);
    const FiniteElement::CFiniteElementVec& e = Element();
    const int n = e.node_count_hq;
    EQSRecord::Select(Process().eqs);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < e.node_count; ++j)
                EXPECT_DOUBLE_EQ(MXGet(Process().dof_shift[k] + e.equation_indices[i],
                                       Process().dof_shift[2] + e.equation_indices[j]),
                                 -(*e.coupling)(i + k * n, j));

    deformation_coupling_mode = 110;
    EQSRecord::Reset(Process().eqs);
    Assemble(0);
    const std::vector<double> f = CouplingTimes(std::vector<double>(4, kPressure));
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(B(k, e.nodes[i]), f[static_cast<std::size_t>(i + k * n)], 1e-9);
}

// The flow side of a Newton monolithic process: the right-hand side
// -(a / dt) int N_j div(du) and the block (a / dt) C^T; a uniform expansion
// du = (e x, e y) of the unit square gives -(a / dt) 2 e / 4 at each corner.
TEST_F(DeformationLoads, FlowSideLosesTheVolumetricStrainRate)
{
    AddElasticSolid(E, nu)->biot_constant = 0.8;
    AddMedium();
    fluid_registry.push_back(new CFluidProperties());
    has_deformation_flow_process = true;
    Build(UnitSquare(), ProcessType::DEFORMATION_FLOW);
    Process().SetElementDynamicFlag();
    deformation_coupling_mode = 110;
    time_.step_size = 4.0;
    constexpr double strain = 1e-3;
    SetIncrements(
        [](double x, double y, double) {
            return std::array<double, 3>{strain * x, strain * y, 0};
        });
    FiniteElement::CFiniteElementStd& flow = *Process().element_object;
    MeshLib::CElem* element = Mesh().elements[0];
    element->quadratic = true;
    flow.LoadMeshElement(element);
    ASSERT_FALSE(Capture([&] { flow.PrepareElementAssembly(); }).exit_code);
    EQSRecord::Reset(Process().eqs);
    flow.AssembleStrainCoupling(0);
    const double expected = -(0.8 / 4.0) * 2.0 * strain / 4.0;
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(B(2, j), expected, 1e-15) << "corner " << j;
    EQSRecord::Select(Process().eqs);
    for (int j = 0; j < 4; ++j)
        for (int q = 0; q < flow.node_count_hq; ++q)
            EXPECT_DOUBLE_EQ(MXGet(Process().dof_shift[2] + j, flow.equation_indices[q]),
                             (0.8 / 4.0) * (*flow.coupling_matrix)(j, q));
}

// Multiphase coupling with Bishop type below 1: C p2 - C_S p1, C_S = S C.
TEST_F(DeformationLoads, TwoPhaseLoadIsGasPressureLessSaturationTimesCapillaryPressure)
{
    AddElasticSolid(E, nu);
    CMediumProperties* medium = AddMedium();
    medium->capillary_pressure_model = 2;
    medium->capillary_pressure_values[0] = 0.7;
    CQVProcess* flow =
        AddFlow(ProcessType::MULTI_PHASE_FLOW, 1212,
                {"PRESSURE1", "PRESSURE1", "PRESSURE2", "PRESSURE2", "SATURATION1", "SATURATION1"});
    SetAll(*flow, "PRESSURE1", 3e3);
    SetAll(*flow, "PRESSURE2", 1e5);
    SetAll(*flow, "SATURATION1", 0.7);
    Build(UnitSquare());
    ASSERT_EQ(Element().flow_kind, 2);
    Assemble(0);
    const std::vector<double> f = CouplingTimes(std::vector<double>(4, 1e5 - 0.7 * 3e3));
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < Element().node_count_hq; ++i)
            EXPECT_NEAR(B(k, Element().nodes[i]),
                        f[static_cast<std::size_t>(i + k * Element().node_count_hq)], 1e-7);
}

// Nodes whose every element is excavated end with no load; the nodes shared
// with the remaining element keep theirs.
TEST_F(DeformationLoads, ExcavatedRegionCarriesNoLoad)
{
    const CurveScope curves({{{0.0, 0.0}, {1.0, 0.0}}});
    AddElasticSolid(E, nu, 2000.0);
    AddElasticSolid(E, nu, 2000.0)->excavation_curve = 1;
    AddMedium();
    AddMedium();
    auto mesh = TwoSquares();
    mesh->elements[1]->patch_index = 1;
    Build(std::move(mesh));
    Process().newton_step = 1;
    Assemble(0);
    Assemble(1);
    ASSERT_TRUE(Element().excavated);
    const MeshLib::CElem& kept = *Mesh().elements[0];
    for (int v = 0; v < Mesh().all_node_count; ++v)
    {
        bool shared = false;
        for (int i = 0; i < kept.quadratic_node_count; ++i)
            shared = shared || kept.node_indices[i] == v;
        if (shared)
            EXPECT_LT(B(1, v), 0.0) << "node " << v;  // weight, downwards
        else
            EXPECT_EQ(B(1, v), 0.0) << "node " << v;
    }
}

// The mass matrix of a dynamic element is symmetric and sums to rho V, rho
// the mixture density (1 - n) rho_s + S n rho_l of a Richards flow.
TEST_F(DeformationLoads, MassMatrixHoldsTheMixtureMass)
{
    AddElasticSolid(E, nu, 2600.0);
    AddMedium(0.3);
    auto* liquid = new CFluidProperties();
    liquid->name = "LIQUID";
    liquid->rho_0 = 1000.0;
    fluid_registry.push_back(liquid);
    CQVProcess* flow = AddFlow(ProcessType::RICHARDS_FLOW, 14,
                               {"PRESSURE1", "PRESSURE1", "SATURATION1", "SATURATION1"});
    SetAll(*flow, "SATURATION1", 0.5);
    Build(BuildMesh({{0, 0, 0}, {2, 0, 0}, {2.5, 1.5, 0}, {0.5, 1.0, 0}},
                    {{MshElemType::QUAD, {0, 1, 2, 3}}}),
          ProcessType::DEFORMATION_DYNAMIC);
    Assemble(0);
    const FiniteElement::CFiniteElementVec& e = Element();
    ASSERT_TRUE(e.dynamic);
    const double rho = 0.7 * 2600.0 + 0.5 * 0.3 * 1000.0;
    const double area = 0.5 * ((2 * 1.5 - 0) + (2.5 * 1.0 - 0.5 * 1.5));  // shoelace
    const int n = e.node_count_hq;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            EXPECT_EQ((*e.mass)(i, j), (*e.mass)(j, i));
            sum += (*e.mass)(i, j);
        }
    EXPECT_NEAR(sum, rho * area, 1e-10 * rho * area);
}

// A temperature rise of a constrained element: sigma = -alpha dT (3 lambda +
// 2 G) on the normal components.
TEST_F(DeformationLoads, TemperatureRiseOfAConstrainedElement)
{
    AddElasticSolid(E, nu)->thermal_expansion = 1e-5;
    AddMedium();
    CQVProcess* heat = ProcessWithValues(model_, ProcessType::HEAT_TRANSPORT,
                                         {"TEMPERATURE1", "TEMPERATURE1"}, 64);
    has_heat_process = true;
    std::fill(heat->node_values[0].begin(), heat->node_values[0].end(), 10.0);
    std::fill(heat->node_values[1].begin(), heat->node_values[1].end(), 30.0);
    Build(UnitSquare());
    ASSERT_TRUE(Element().heat_coupled);
    ASSERT_FALSE(Capture([&] { Bind(0).AssembleElement(1); }).exit_code);
    const double lambda = E * nu / ((1 + nu) * (1 - 2 * nu));
    const double G = E / (2 * (1 + nu));
    const double sigma = -1e-5 * 20.0 * (3 * lambda + 2 * G);
    const CElementGaussStress& record = *gauss_stress_registry[0];
    for (int g = 0; g < record.GaussPointCount(); ++g)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(record.Stress(c, g), sigma, 1e-9 * std::fabs(sigma));
        EXPECT_EQ(record.Stress(3, g), 0.0);
    }
}

// Swelling pressure of types 1 and 2 from the saturation change of a
// Richards flow: 2 S (S - S_old) c and c (S - S_old) off the normal stresses.
TEST_F(DeformationLoads, SwellingPressureFollowsTheSaturationChange)
{
    for (const int type : {1, 2})
    {
        CSolidProperties* solid = AddElasticSolid(E, nu);
        solid->swelling_pressure_type = type;
        solid->swelling_pressure_parameter = 1e5;
        AddMedium();
        CQVProcess* flow = AddFlow(ProcessType::RICHARDS_FLOW, 14,
                                   {"PRESSURE1", "PRESSURE1", "SATURATION1", "SATURATION1"});
        std::fill(flow->node_values[2].begin(), flow->node_values[2].end(), 0.4);
        std::fill(flow->node_values[3].begin(), flow->node_values[3].end(), 0.6);
        Build(UnitSquare());
        ASSERT_FALSE(Capture([&] { Bind(0).AssembleElement(1); }).exit_code);
        const double drop = type == 1 ? 2 * 0.6 * 0.2 * 1e5 : 0.2 * 1e5;
        const CElementGaussStress& record = *gauss_stress_registry[0];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(record.Stress(c, 0), -drop, 1e-9 * drop) << "type " << type;
        EXPECT_EQ(record.Stress(3, 0), 0.0);
        TearDown();
    }
}

// A DEFORMATION_H2 process on the unit square (capillary pressure 0 gives
// Sw = 0.7, Biot 0.9) with the total displacements (e x, e y) of a uniform
// expansion, its flow element bound to the square; dt = 2.
class MultiphaseStrain : public DeformationLoads
{
protected:
    static constexpr double kStrain = 1e-3;

    FiniteElement::CFiniteElementStd& BuildExpandedSquare(bool newton)
    {
        AddElasticSolid(E, nu)->biot_constant = 0.9;
        CMediumProperties* medium = AddMedium();
        medium->capillary_pressure_model = 2;
        medium->capillary_pressure_values[0] = 0.7;
        // Relative permeabilities Sw^2 and (1 - Sw)^2.
        medium->permeability_saturation_model = {3, 33};
        for (int i = 0; i < 2; ++i)
        {
            medium->residual_saturation[i] = 0.0;
            medium->maximum_saturation[i] = 1.0;
            medium->saturation_exponent[i] = 2.0;
            medium->permeability_saturation_value[i] = 1.0;
        }
        auto* liquid = new CFluidProperties();
        liquid->name = "LIQUID";
        liquid->rho_0 = 1000.0;
        auto* gas = new CFluidProperties();
        gas->name = "GAS";
        gas->rho_0 = 1.2;
        fluid_registry = {liquid, gas};
        has_deformation_flow_process = true;
        if (newton)
            Numerics().nonlinear_iteration_type = NonlinearIterationType::NEWTON;
        Build(UnitSquare(), ProcessType::DEFORMATION_H2);
        Process().SetElementDynamicFlag();
        time_.step_size = 2.0;
        for (int n = 0; n < Mesh().all_node_count; ++n)
        {
            const MeshLib::CNode& node = *Mesh().nodes[static_cast<std::size_t>(n)];
            Process().SetNodeValueAt(n, Element().displacement_slots[0] + 1, kStrain * node.x);
            Process().SetNodeValueAt(n, Element().displacement_slots[1] + 1, kStrain * node.y);
        }
        FiniteElement::CFiniteElementStd& flow = *Process().element_object;
        EXPECT_EQ(flow.process_kind, 11);
        MeshLib::CElem* element = Mesh().elements[0];
        element->quadratic = true;
        flow.LoadMeshElement(element);
        EQSRecord::Reset(Process().eqs);
        return flow;
    }
};

// Both phase equations of a multiphase flow lose the volumetric strain rate,
// weighted with the phase contents: Sw for the liquid, (1 - Sw) rho_gas /
// rho_liquid for the gas. The uniform expansion gives -a content 2 e / dt / 4
// at each corner (code 42 takes the total displacements).
TEST_F(MultiphaseStrain, BothPhaseEquationsLoseTheirShareOfTheStrainRate)
{
    FiniteElement::CFiniteElementStd& flow = BuildExpandedSquare(false);
    ASSERT_FALSE(Capture([&] { flow.PrepareElementAssembly(); }).exit_code);
    flow.AssembleMultiphaseStrainRHS();
    const double rate = 2.0 * kStrain / 2.0 / 4.0;
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_NEAR(B(2, j), -0.9 * 0.7 * rate, 1e-15) << "corner " << j;
        EXPECT_NEAR(B(3, j), -0.9 * 0.3 * 1.2 / 1000.0 * rate, 1e-18) << "corner " << j;
    }
}

// Under Newton iteration the multiphase element of the monolithic process
// couples both phase equations to the displacements: the liquid rows take
// the strain-coupling matrix with Sw, the gas rows with 1 - Sw.
TEST_F(MultiphaseStrain, NewtonAssemblyCouplesBothPhaseEquationsToTheDisplacements)
{
    FiniteElement::CFiniteElementStd& flow = BuildExpandedSquare(true);
    const CallResult r = Capture([&] { flow.AssembleElement(); });
    ASSERT_FALSE(r.exit_code) << r.out;
    // The Sw-weighted matrix, made again on its own.
    *flow.coupling_matrix = 0.0;
    flow.CalcStrainCouplingMatrix(0);
    const int nq = flow.node_count_hq;
    EQSRecord::Select(Process().eqs);
    double largest = 0.0;
    for (int j = 0; j < 4; ++j)
        for (int a = 0; a < 2; ++a)
            for (int q = 0; q < nq; ++q)
            {
                const double c = (*flow.coupling_matrix)(j, a * nq + q);
                const long column = Process().dof_shift[a] + flow.equation_indices[q];
                largest = std::max(largest, std::fabs(c));
                EXPECT_NEAR(MXGet(Process().dof_shift[2] + j, column), c, 1e-15);
                EXPECT_NEAR(MXGet(Process().dof_shift[3] + j, column), c * 0.3 / 0.7, 1e-15);
            }
    EXPECT_GT(largest, 0.01);
}
}  // namespace
}  // namespace trx::test
