// Element systems on the reference triangle: the theta-weighted flow system
// (implicit, Crank-Nicolson, Newton form), the transport system (steady and
// transient, kept matrices, the flux-corrected pass), the continuum transfer
// of a dual Richards model, the stand-alone right-hand side and a
// sub-domain's local numbering, all against matrices built by hand from the
// reference mass and stiffness.

#include <gtest/gtest.h>

#include <array>

#include "fem/element_matrix_set.h"
#include "math/sparse_matrix_dok.h"
#include "process/sub_domain.h"
#include "tests/fem/element_std_test_support.h"

namespace
{
using Matrix3 = std::array<std::array<double, 3>, 3>;
using Vector3 = std::array<double, 3>;

// Reference triangle: stiffness and mass.
constexpr Matrix3 kK = {{{1.0, -0.5, -0.5}, {-0.5, 0.5, 0.0}, {-0.5, 0.0, 0.5}}};
constexpr Matrix3 kM = {{{2.0 / 24, 1.0 / 24, 1.0 / 24},
                         {1.0 / 24, 2.0 / 24, 1.0 / 24},
                         {1.0 / 24, 1.0 / 24, 2.0 / 24}}};

Vector3 Times(const Matrix3& a, const Vector3& u)
{
    Vector3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i] += a[i][j] * u[j];
    return r;
}

Matrix3 Combine(double a, const Matrix3& x, double b, const Matrix3& y)
{
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a * x[i][j] + b * y[i][j];
    return r;
}

constexpr Vector3 kOld = {1.0, 2.0, 3.0};
constexpr Vector3 kNew = {4.0, 5.0, 7.0};

class ElementSystems : public trx::test::ElementModel
{
protected:
    // A liquid-flow element on the reference triangle (no gravity: code 21)
    // with mass coefficient s0 = 2 and conductivity k / mu = 6, dt = 0.25.
    void LiquidTriangle()
    {
        UseElement(MshElemType::TRIANGLE, trx::test::kUnitTriangle, 21);
        process = AddProcess(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"},
                             {"HEAD", "VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"}, 0.25);
        AddMedium(3.0, 0.3, 2.0);
        AddFluid(1000.0, 0.5);
        SetLevels(process, "PRESSURE1");
        eqs = AddEquationSystem(process);
        MakeElement(process);
    }
    // Old level kOld, new level kNew at nodes 0, 1, 2.
    void SetLevels(CQVProcess* p, const std::string& name)
    {
        const int slot = p->FindNodeValueSlot(name, false);
        for (int i = 0; i < 3; ++i)
        {
            p->SetNodeValueAt(i, slot, kOld[i]);
            p->SetNodeValueAt(i, slot + 1, kNew[i]);
        }
    }
    // A solid conducting heat with `conductivity` (mode 2 below its ramp)
    // and the medium's own heat capacity (capacity mode 0).
    CSolidProperties& AddConductingSolid(double conductivity)
    {
        auto* solid = new CSolidProperties();
        solid->conductivity_mode = 2;
        solid->conductivity_data = std::make_unique<Math_Group::Matrix>(4, 1);
        (*solid->conductivity_data)(0) = conductivity;
        (*solid->conductivity_data)(1) = 9.0;
        (*solid->conductivity_data)(2) = 1e9;
        (*solid->conductivity_data)(3) = 1.0;
        solid->capacity_mode = 0;
        solid_registry.push_back(solid);
        return *solid;
    }
    // A heat-transport element on the reference triangle with conduction
    // 1.5 (solid conductivity mode 2 below its ramp) and heat capacity 4
    // (medium heat capacity, solid capacity mode 0), no flow, dt = 0.5. The
    // element is made by the caller.
    void HeatTriangle()
    {
        UseElement(MshElemType::TRIANGLE, trx::test::kUnitTriangle, 21);
        process = AddProcess(ProcessType::HEAT_TRANSPORT, 3, {"TEMPERATURE1"}, {}, 0.5);
        AddMedium().heat_capacity = 4.0;
        AddFluid();
        AddConductingSolid(1.5);
        SetLevels(process, "TEMPERATURE1");
        eqs = AddEquationSystem(process);
    }
    void Assemble()
    {
        FiniteElement::CFiniteElementStd& e = *process->element_object;
        e.LoadMeshElement(Mesh().elements[0]);
        EQSRecord::Select(eqs);
        e.AssembleElement();
    }
    void ExpectSystem(const Matrix3& k, const Vector3& r)
    {
        EQSRecord::Select(eqs);
        for (int i = 0; i < 3; ++i)
        {
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(MXGet(i, j), k[i][j], 1e-11) << i << "," << j;
            EXPECT_NEAR(eqs->b[i], r[i], 1e-11) << i;
        }
    }
    CQVProcess* process = nullptr;
    EQSRecord* eqs = nullptr;
};

TEST_F(ElementSystems, ImplicitCrankNicolsonAndNewtonFlowSystems)
{
    LiquidTriangle();
    const Matrix3 m = Combine(2.0 / 0.25, kM, 0.0, kK);  // M / dt
    const Matrix3 l = Combine(6.0, kK, 0.0, kK);

    // Relaxation 0 counts as 1: K = M/dt + L, r = (M/dt) u_old.
    Assemble();
    ExpectSystem(Combine(1, m, 1, l), Times(m, kOld));

    // theta_p = 0.5 (Picard): K = M/dt + L/2, r = (M/dt - L/2) u_old.
    EQSRecord::Reset(eqs);
    process->numerics->nonlinear_relaxation = 0.5;
    Assemble();
    ExpectSystem(Combine(1, m, 0.5, l), Times(Combine(1, m, -0.5, l), kOld));

    // Newton: r = (M/dt - (1 - theta_p) L) u_old - K u_new.
    EQSRecord::Reset(eqs);
    process->numerics->nonlinear_iteration_type = NonlinearIterationType::NEWTON;
    Assemble();
    const Matrix3 k = Combine(1, m, 0.5, l);
    Vector3 r = Times(Combine(1, m, -0.5, l), kOld);
    const Vector3 ku = Times(k, kNew);
    for (int i = 0; i < 3; ++i)
        r[i] -= ku[i];
    ExpectSystem(k, r);
}

TEST_F(ElementSystems, ASteadyFlowSystemHasNoStorageTerm)
{
    // Storage 2 and dt 0.25 as above, but STEADY: K = theta_p L and r =
    // -(1 - theta_p) L u_old, consistent or lumped; the stand-alone
    // right-hand side is L u_new.
    LiquidTriangle();
    process->time_type = "STEADY";
    const Matrix3 l = Combine(6.0, kK, 0.0, kK);
    for (const int lumping : {0, 1})
    {
        SCOPED_TRACE(lumping);
        process->numerics->mass_lumping = lumping;
        process->numerics->nonlinear_relaxation = 0.0;
        EQSRecord::Reset(eqs);
        Assemble();
        ExpectSystem(l, Vector3{});
        process->numerics->nonlinear_relaxation = 0.5;
        EQSRecord::Reset(eqs);
        Assemble();
        ExpectSystem(Combine(0.5, l, 0.0, kK), Times(Combine(-0.5, l, 0.0, kK), kOld));
    }
    EQSRecord::Reset(eqs);
    process->time_record->step_size = 0.5;
    FiniteElement::CFiniteElementStd& e = *process->element_object;
    e.LoadMeshElement(Mesh().elements[0]);
    e.AssembleRHSVector();
    const Vector3 r = Times(l, kNew);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(eqs->b[i], r[i], 1e-11) << i;
}

TEST_F(ElementSystems, LumpedMassPutsTheRowSumsOnTheDiagonal)
{
    LiquidTriangle();
    process->numerics->mass_lumping = 1;
    Assemble();
    // Area 1/2 over 3 nodes times the coefficient 2, divided by dt.
    Matrix3 m{};
    for (int i = 0; i < 3; ++i)
        m[i][i] = 0.5 / 3 * 2.0 / 0.25;
    ExpectSystem(Combine(1, m, 6.0, kK), Times(m, kOld));
}

TEST_F(ElementSystems, SteadyAndTransientHeatTransport)
{
    // Transient K = C/dt + theta L, r = (C/dt - (1 - theta) L) T_old;
    // STEADY: K = theta L, r = -(1 - theta) L T_old.
    HeatTriangle();
    MakeElement(process);
    process->numerics->linear_time_weighting = 0.5;

    Assemble();
    const Matrix3 c = Combine(4.0 / 0.5, kM, 0.0, kK);
    const Matrix3 l = Combine(1.5, kK, 0.0, kK);
    ExpectSystem(Combine(1, c, 0.5, l), Times(Combine(1, c, -0.5, l), kOld));

    EQSRecord::Reset(eqs);
    process->time_type = "STEADY";
    Assemble();
    ExpectSystem(Combine(0, c, 0.5, l), Times(Combine(0, c, -0.5, l), kOld));
}

TEST_F(ElementSystems, FluxCorrectedPassKeepsTheConsistentMassOutOfTheMatrix)
{
    // The heat element in its flux-corrected pass: the matrix gets L alone;
    // the consistent mass C = 4 kM goes into the process's pairs
    // (off-diagonal entries only) and its row sums 2/3 into the lumped mass
    // and, times T_old / dt, into the right-hand side.
    HeatTriangle();
    process->numerics->fem_fct = 1;
    process->fct_antidiffusive_fluxes = std::make_unique<Math_Group::SparseMatrixDOK>(3, 3);
    process->fct_lumped_mass = std::make_unique<Math_Group::Matrix>(3, 1);
    FiniteElement::CFiniteElementStd& e = MakeElement(process);
    ASSERT_NE(e.fct_lumped_mass, nullptr);
    process->time_record->step_size = 0.5;
    process->fct_pass = true;
    Assemble();
    const double lumped = 4.0 * 4.0 / 24;
    Vector3 r{};
    for (int i = 0; i < 3; ++i)
        r[i] = lumped / 0.5 * kOld[i];
    ExpectSystem(Combine(1.5, kK, 0.0, kK), r);
    const Math_Group::SparseMatrixDOK& pairs = *process->fct_antidiffusive_fluxes;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR((*process->fct_lumped_mass)(i), lumped, 1e-12);
        EXPECT_NEAR((*e.fct_lumped_mass)(i, i), lumped, 1e-12);
        EXPECT_EQ(pairs.row_maps[i].count(i), 0u);
        for (int j = 0; j < 3; ++j)
            if (j != i)
            {
                EXPECT_NEAR(pairs.row_maps[i].at(j), 4.0 / 24, 1e-12) << i << "," << j;
            }
    }
}

TEST_F(ElementSystems, KeptTransportMatricesAreReusedAfterTheFirstStep)
{
    // Two triangles of a heat process that keeps its element matrices: in
    // step 1 the matrices are computed into the sets; in step 2 they are
    // taken as they are (a changed conductivity has no effect) and element
    // 0 reports the skip once.
    UseMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
            trx::test::ElementsOf(MshElemType::TRIANGLE, {{0, 1, 2}, {1, 3, 2}}), 21);
    process = AddProcess(ProcessType::HEAT_TRANSPORT, 3, {"TEMPERATURE1"}, {}, 1.0);
    AddMedium().heat_capacity = 1.0;
    AddFluid();
    CSolidProperties* solid = &AddConductingSolid(2.0);
    eqs = AddEquationSystem(process);
    process->keep_element_matrices = 1;
    for (MeshLib::CElem* e : Mesh().elements)
    {
        auto* set = new CElementMatrixSet();
        set->Allocate(*e, 5);
        process->element_matrix_sets.push_back(set);
    }
    FiniteElement::CFiniteElementStd& e = MakeElement(process);
    auto assemble_all = [&]
    {
        EQSRecord::Reset(eqs);
        for (MeshLib::CElem* m : Mesh().elements)
        {
            e.LoadMeshElement(m);
            e.AssembleElement();
        }
    };
    current_time_step = 1;
    auto first = trx::test::Capture(assemble_all);
    EXPECT_EQ(first.out.find("Skipping"), std::string::npos);
    EXPECT_NEAR((*process->element_matrix_sets[0]->laplace)(0, 0), 2.0, 1e-11);

    (*solid->conductivity_data)(0) = 5.0;
    current_time_step = 2;
    auto second = trx::test::Capture(assemble_all);
    EXPECT_EQ(second.out, "        Skipping calculation of element matrices \n");
    EXPECT_NEAR((*process->element_matrix_sets[1]->laplace)(1, 1), 2.0 * 1.0, 1e-11);
    EQSRecord::Select(eqs);
    // Node 0 belongs to element 0 only: C/dt + L from the kept matrices.
    EXPECT_NEAR(MXGet(0, 0), 2.0 / 24 + 2.0, 1e-11);
}

TEST_F(ElementSystems, DualContinuumTransferCouplesTheContinuaByTheirFractions)
{
    // Richards flow of two continua (fractions 0.2 and 0.8), saturated
    // (positive pressures), transfer coefficient a: the exchange coefficient
    // is K00 kr / mu a with kr = 1, and the element of continuum 0 adds
    // -T/0.2 and -T/0.8 into the off-diagonal blocks, T = coefficient x
    // reference mass.
    UseElement(MshElemType::TRIANGLE, trx::test::kUnitTriangle, 21);
    process = AddProcess(ProcessType::RICHARDS_FLOW, 22, {"PRESSURE1", "PRESSURE2"},
                         {"SATURATION1", "SATURATION1", "VELOCITY_X1", "VELOCITY_Y1",
                          "VELOCITY_Z1"});
    process->continuum_fractions = {0.2, 0.8};
    for (int c = 0; c < 2; ++c)
    {
        CMediumProperties& m = AddMedium(2.0, 0.3, 0.0);
        m.capillary_pressure_model = 10;
        m.capillary_pressure_values[0] = 1e5;
        m.permeability_saturation_model[0] = 10;
        m.transfer_coefficient = 0.5;
    }
    AddFluid(1000.0, 0.25);
    for (const char* name : {"PRESSURE1", "PRESSURE2"})
        SetNodeValues(process, name, [](double, double, double) { return 1e4; });
    eqs = AddEquationSystem(process, 6);
    has_dual_richards = true;
    gravity_constant = 0.0;
    FiniteElement::CFiniteElementStd& e = MakeElement(process);
    EXPECT_EQ(e.dof_shift[1], 3);
    process->continuum = 0;
    Assemble();
    const double t = 2.0 * 1.0 / 0.25 * 0.5;
    EQSRecord::Select(eqs);
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(MXGet(j, 3 + k), -t * kM[j][k] / 0.2, 1e-11);
            EXPECT_NEAR(MXGet(3 + j, k), -t * kM[j][k] / 0.8, 1e-11);
        }
    // The continuum's own block carries L + T / 0.2 (mass 0: storage 0, no
    // compressibility, saturated).
    EXPECT_NEAR(MXGet(0, 0), 8.0 * kK[0][0] + t * kM[0][0] / 0.2, 1e-11);
}

TEST_F(ElementSystems, StandAloneRightHandSideIsTheSystemTimesTheNewLevel)
{
    LiquidTriangle();
    process->time_record->step_size = 0.5;
    FiniteElement::CFiniteElementStd& e = *process->element_object;
    e.LoadMeshElement(Mesh().elements[0]);
    e.AssembleRHSVector();
    const Vector3 r = Times(Combine(2.0 / 0.5, kM, 6.0, kK), kNew);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(eqs->b[i], r[i], 1e-11);
}

TEST_F(ElementSystems, ASubDomainElementGoesIntoTheSubDomainSystemInLocalNumbers)
{
    // The reference triangle whose nodes are local nodes 2, 0, 1 of a
    // sub-domain: the implicit system lands permuted in the sub-domain's
    // matrix and right-hand side; the process's own system stays empty.
    LiquidTriangle();
    CSubDomain domain;
    domain.node_count = domain.linear_node_count = 3;
    domain.eqs = EQSRecord::Create(1, 3);
    EQSRecord::Init(domain.eqs);
    const int local[3] = {2, 0, 1};
    FiniteElement::CFiniteElementStd& e = *process->element_object;
    e.LoadMeshElement(Mesh().elements[0]);
    e.domain = &domain;
    e.domain_node_indices = local;
    EQSRecord::Select(domain.eqs);
    e.AssembleElement();
    const Matrix3 m = Combine(2.0 / 0.25, kM, 0.0, kK);
    const Matrix3 k = Combine(1, m, 6.0, kK);
    const Vector3 r = Times(m, kOld);
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(MXGet(local[i], local[j]), k[i][j], 1e-11);
        EXPECT_NEAR(domain.eqs->b[local[i]], r[i], 1e-11);
        EXPECT_EQ(eqs->b[i], 0.0);
    }
    e.domain = nullptr;
}
}  // namespace
