// The process step with the scalar element on a real mesh: a steady
// groundwater problem solved exactly, the continuum loop, the coordinates of
// overland elements and the Neumann step estimate.

#include <gtest/gtest.h>

#include <vector>

#include "math/matrix_interface.h"
#include "process/boundary_condition.h"
#include "tests/fem/element_std_test_support.h"

namespace
{
using trx::test::Capture;

class AssemblyOnMesh : public trx::test::ElementModel
{
protected:
    // A GROUNDWATER_FLOW process on `n` nodes along x at the positions
    // given (line elements between neighbours), conductivity k, storage s,
    // heads fixed at both ends: h(x0) = 1 and h(xn) = 5.
    CQVProcess* Groundwater(const std::vector<double>& x, double k = 2.0, double storage = 0.0)
    {
        UseMesh(trx::test::PointsAlongX(x), trx::test::LineChain(static_cast<int>(x.size())), 10);
        CQVProcess* p = AddProcess(ProcessType::GROUNDWATER_FLOW, 1, {"HEAD"}, {"FLUX"});
        p->continuum_fractions = {1.0};
        AddMedium(k, 0.3, storage);
        AddFluid();
        AddEquationSystem(p);
        p->numerics->ls_storage_method = 1;
        p->numerics->ls_method = 1;
        p->numerics->nonlinear_error_method = ErrorMethod::LMAX;
        p->numerics->coupling_error_method = ErrorMethod::LMAX;
        p->numerics->nonlinear_tolerances.fill(1.0);
        p->numerics->coupling_tolerances.fill(1.0);
        MakeElement(p);
        bc_.setVariable(PrimaryVariable::HEAD);
        bc_.setGeometryType(GeoType::POINT);
        for (long node : {0L, static_cast<long>(x.size()) - 1})
        {
            auto* r = new CBCNodeRecord();
            r->geo_node_number = r->msh_node_number = node;
            r->node_value = node == 0 ? 1.0 : 5.0;
            r->variable_name = "HEAD";
            p->bc_node_records.push_back(r);
            p->bc_node_sources.push_back(&bc_);
        }
        return p;
    }
    // The dense matrix of the process's system after one assembly.
    std::vector<double> AssembledMatrix(CQVProcess* p)
    {
        EQSRecord::Reset(p->eqs);
        Capture([&] { p->GlobalAssembly(); });
        const int n = p->eqs->dimension;
        std::vector<double> a;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                a.push_back(MXGet(i, j));
        return a;
    }
    CBoundaryCondition bc_;
};

TEST_F(AssemblyOnMesh, SteadyGroundwaterIsExactInOneIteration)
{
    // Unequal elements: the exact head is linear in x all the same.
    const std::vector<double> x{0.0, 0.5, 1.5, 2.0, 4.0};
    CQVProcess* p = Groundwater(x);
    const auto r = Capture([&] { p->SolveNonLinear(0, false); });
    ASSERT_FALSE(r.exit_code.has_value()) << r.out;
    EXPECT_NE(r.out.find("      -->LINEAR solution complete. "), std::string::npos);
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(p->NodeValueAt(static_cast<long>(i), 1), 1.0 + x[i], 1e-12) << "node " << i;
    EXPECT_TRUE(p->accepted);
}

TEST_F(AssemblyOnMesh, SteadyHeadIsExactWhateverTheStorage)
{
    // One step from head 0 of a STEADY process: the linear head whatever the
    // storage. The same storage in a transient step leaves the head behind.
    const std::vector<double> x{0.0, 0.5, 1.5, 2.0, 4.0};
    for (const double storage : {0.0, 1e-4, 1.0})
    {
        SCOPED_TRACE(storage);
        CQVProcess* p = Groundwater(x, 2.0, storage);
        p->time_type = "STEADY";
        const auto r = Capture([&] { p->SolveNonLinear(0, false); });
        ASSERT_FALSE(r.exit_code.has_value()) << r.out;
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR(p->NodeValueAt(static_cast<long>(i), 1), 1.0 + x[i], 1e-12) << i;
        PCSDestroyAll();
    }
    CQVProcess* transient = Groundwater(x, 2.0, 1.0);
    Capture([&] { transient->SolveNonLinear(0, false); });
    EXPECT_LT(transient->NodeValueAt(2, 1), 2.5 - 0.1);
}

TEST_F(AssemblyOnMesh, EveryContinuumAssemblesEveryElement)
{
    CQVProcess* p = Groundwater({0.0, 1.0, 2.0});
    for (CBCNodeRecord* r : p->bc_node_records)
        delete r;
    p->bc_node_records.clear();
    p->bc_node_sources.clear();
    const std::vector<double> one = AssembledMatrix(p);
    p->continuum_fractions = {0.4, 0.6};
    const std::vector<double> two = AssembledMatrix(p);
    EXPECT_EQ(p->continuum, 1);  // the last continuum stays
    for (std::size_t k = 0; k < one.size(); ++k)
        EXPECT_DOUBLE_EQ(two[k], 2.0 * one[k]) << k;
    // The conductivity 2 over unit elements.
    EXPECT_DOUBLE_EQ(one[0], 2.0);
    EXPECT_DOUBLE_EQ(one[4], 4.0);
}

TEST_F(AssemblyOnMesh, OverlandElementsKeepTheirGlobalCoordinates)
{
    CQVProcess* p = Groundwater({0.0, 1.0, 3.0});
    // A line mesh in the plane: elements are moved into their own frame
    // (the first node at 0) unless the process is an overland one.
    Mesh().coordinate_system = 21;
    delete p->element_object;
    p->element_object = nullptr;
    MakeElement(p);
    AssembledMatrix(p);
    EXPECT_DOUBLE_EQ(p->element_object->node_x[0], 0.0);
    p->type_code = 66;
    AssembledMatrix(p);
    EXPECT_DOUBLE_EQ(p->element_object->node_x[0], 1.0);
    EXPECT_DOUBLE_EQ(p->element_object->node_x[1], 3.0);
}

TEST_F(AssemblyOnMesh, NeumannEstimateIsTheSmallestElementBound)
{
    // Lumped mass: each element leaves storage / conductivity; its bound is
    // 0.5 V^2 times that. Elements of length 1 and 3 with S / K = 0.5 / 2.
    CQVProcess* p = Groundwater({0.0, 1.0, 4.0}, 2.0, 0.5);
    p->numerics->mass_lumping = 1;
    p->time_record->time_control_type = TimeControlType::NEUMANN;
    p->time_record->neumann_step_bound = 1e10;
    p->neumann_step_estimate = 1e10;
    AssembledMatrix(p);
    EXPECT_DOUBLE_EQ(p->neumann_step_estimate, 0.5 * 1.0 * 0.25);
    EXPECT_DOUBLE_EQ(p->time_record->neumann_step_bound, 0.5 * 1.0 * 0.25);
    // A smaller earlier bound stays.
    p->time_record->neumann_step_bound = 0.01;
    AssembledMatrix(p);
    EXPECT_DOUBLE_EQ(p->time_record->neumann_step_bound, 0.01);
}

}  // namespace
