// The deformation process: set-up, the linear step and the Newton-Raphson
// iteration (messages, convergence, divergence, limits, failed solves), the
// state kept between coupling iterations, and the end of the process.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "base/model_paths.h"
#include "math/linear_solvers.h"
#include "process/boundary_condition.h"
#include "process/source_term_group.h"
#include "tests/fem/deformation_model.h"

namespace trx::test
{
namespace
{
constexpr double E = 1e7;
constexpr double nu = 0.25;
constexpr double q = 1000.0;
constexpr double kHeight = 2.0;

// The oedometric settlement of the column under q.
double Oedometric()
{
    return -q * kHeight * (1 + nu) * (1 - 2 * nu) / (E * (1 - nu));
}

// A process whose assembly a test can change after the process's own.
class ScriptedDeformation : public process::CQVProcessDeformation
{
public:
    void GlobalAssembly() override
    {
        CQVProcessDeformation::GlobalAssembly();
        if (after_assembly)
            after_assembly(*this);
    }
    std::function<void(ScriptedDeformation&)> after_assembly;
};

// The column [0, 1] x [0, 2] of two quadrilaterals: rollers on both sides, a
// fixed base and the load q downwards on the top side.
class DeformationColumn : public DeformationModel
{
protected:
    void SetUp() override
    {
        AddElasticSolid(E, nu);
        AddMedium();
    }
    process::CQVProcessDeformation* NewProcess() override { return new ScriptedDeformation(); }

    ScriptedDeformation& BuildColumn(
        const std::function<void(process::CQVProcessDeformation&)>& configure = {})
    {
        Build(BuildMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}},
                        {{MshElemType::QUAD, {0, 1, 3, 2}}, {MshElemType::QUAD, {2, 3, 5, 4}}}),
              ProcessType::DEFORMATION, {}, configure);
        auto& p = static_cast<ScriptedDeformation&>(Process());
        for (int v = 0; v < Mesh().all_node_count; ++v)
        {
            const MeshLib::CNode& node = *Mesh().nodes[static_cast<std::size_t>(v)];
            if (node.y == 0.0)
                AddDirichlet(v, 1, "DISPLACEMENT_Y1");
            if (node.x == 0.0 || node.x == 1.0)
                AddDirichlet(v, 0, "DISPLACEMENT_X1");
            if (node.y == kHeight)
            {
                // The consistent loads of a quadratic side: 1/6, 2/3, 1/6.
                const bool corner = node.x == 0.0 || node.x == 1.0;
                auto* r = new CSTNodeRecord();
                r->geo_node_number = v;
                r->msh_node_number = p.dof_shift[1] + v;
                r->node_value = -q * (corner ? 1.0 / 6.0 : 2.0 / 3.0);
                p.st_node_records.push_back(r);
            }
        }
        return p;
    }
    void AddDirichlet(long v, int k, const char* name)
    {
        auto* r = new CBCNodeRecord();
        r->geo_node_number = v;
        r->msh_node_number = v + Process().dof_shift[k];
        r->variable_name = name;
        Process().bc_node_records.push_back(r);
    }
    // The total vertical displacement of the top corner.
    double Top()
    {
        for (int v = 0; v < Mesh().all_node_count; ++v)
            if (Mesh().nodes[static_cast<std::size_t>(v)]->y == kHeight)
                return Process().NodeValueAt(v, Element().displacement_slots[1] + 1);
        return 0.0;
    }
    CallResult Step(int n = 0)
    {
        return Capture([&] { Process().SolveTimeStep(n); });
    }
    void UseNewton(int max_iterations)
    {
        Numerics().nonlinear_iteration_type = NonlinearIterationType::NEWTON;
        Numerics().nonlinear_max_iterations = max_iterations;
    }
};

TEST_F(DeformationColumn, LinearStepSolvesOnceWithTheBannerAndNoNorms)
{
    BuildColumn();
    const CallResult r = Step(3);
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(r.out.rfind("\n      ================================================\n"
                          "    ->Process 3: DEFORMATION\n"
                          "      ================================================\n"
                          "      Assembling equation system...\n"
                          "      Calling linear solver...\n",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("      Deformation process converged.\n"), std::string::npos);
    EXPECT_NE(r.out.find("      CPU time elapsed in deformation: "), std::string::npos);
    EXPECT_EQ(r.out.find("Starting loading step"), std::string::npos);
    EXPECT_EQ(r.out.find("NR-Error"), std::string::npos);
    EXPECT_NEAR(Top(), Oedometric(), 1e-12);
    // The stress of the column, kept in the records.
    EXPECT_NEAR(gauss_stress_registry[1]->Stress(1, 4), -q, 1e-8);
}

// A Newton step of a linear model: the first iteration's solution is the
// linear one, the second finds the right-hand side at round-off and stops
// without applying its own.
TEST_F(DeformationColumn, NewtonStepOfALinearModelStopsAfterTheLinearSolution)
{
    UseNewton(10);
    BuildColumn();
    Process().first_run_of_step = true;
    const CallResult r = Step();
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_NE(r.out.find("      Starting loading step 1/1.  Load factor: 1\n"
                         "      ------------------------------------------------\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("      -->End of Newton-Raphson iteration: 2/10\n"), std::string::npos);
    EXPECT_EQ(r.out.find("iteration: 3/10"), std::string::npos);
    EXPECT_NE(r.out.find("         NR-Error  RHS Norm 0  RHS Norm    Unknowns Norm  Damping\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("      Deformation process converged.\n"), std::string::npos);
    EXPECT_NEAR(Top(), Oedometric(), 1e-12);
    EXPECT_EQ(Process().nonconverged_count, 0);
    // The report leaves the console's number format as it found it.
    EXPECT_EQ(std::cout.flags() & std::ios::floatfield, std::ios::fmtflags{});
    EXPECT_EQ(std::cout.precision(), 6);
}

TEST_F(DeformationColumn, NewtonStepAtItsLimitIsReportedAndCounted)
{
    UseNewton(1);
    BuildColumn();
    Process().first_run_of_step = true;
    const CallResult r = Step();
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_NE(r.out.find("      Deformation process did not converge in 1 Newton-Raphson "
                         "iterations.\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Deformation process converged"), std::string::npos);
    EXPECT_EQ(Process().nonconverged_count, 1);
    EXPECT_TRUE(Process().time_record->last_iteration_unconverged);
    EXPECT_TRUE(Process().accepted);
}

// The damping column of every norm table of a step's report, in order.
std::vector<std::string> Dampings(const std::string& out)
{
    const std::string heading = "NR-Error  RHS Norm 0  RHS Norm    Unknowns Norm  Damping\n";
    std::vector<std::string> dampings;
    for (std::size_t at = out.find(heading); at != std::string::npos;
         at = out.find(heading, at + 1))
    {
        const std::size_t begin = at + heading.size();
        const std::string line = out.substr(begin, out.find('\n', begin) - begin);
        dampings.push_back(line.substr(line.find_last_of(' ') + 1));
    }
    return dampings;
}

// The right-hand side of every iteration made the first one's times the
// factor of the iteration, so that the errors follow the factors: the
// damping halves the solution after an iteration whose error grew and is
// full again after one whose error fell, and a fall of the residual below
// a thousandth does not stop the iteration while the tolerance (1e-10) is
// tighter; the step ends where the error meets the tolerance.
TEST_F(DeformationColumn, DampingFollowsTheErrorAndTheToleranceBoundsTheIteration)
{
    UseNewton(10);
    ScriptedDeformation& p = BuildColumn();
    const std::vector<double> factors = {1.0, 0.5, 3e-4, 6e-4, 1e-5, 1e-12};
    std::vector<double> first;
    p.after_assembly = [&](ScriptedDeformation& d)
    {
        if (d.newton_step == 1)
            first = d.eqs->b;
        const double f = factors.at(static_cast<std::size_t>(d.newton_step - 1));
        for (std::size_t i = 0; i < first.size(); ++i)
            d.eqs->b[i] = f * first[i];
    };
    p.first_run_of_step = true;
    const CallResult r = Step();
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(Dampings(r.out), (std::vector<std::string>{"1.00e+00", "1.00e+00", "1.00e+00",
                                                         "5.00e-01", "1.00e+00", "1.00e+00"}))
        << r.out;
    EXPECT_NE(r.out.find("      Deformation process converged.\n"), std::string::npos);
    // The solutions of iterations 1 to 5, the fourth halved.
    EXPECT_NEAR(Top(), (1.0 + 0.5 + 3e-4 + 0.5 * 6e-4 + 1e-5) * Oedometric(), 1e-12);
}

// Where the tolerance is looser than a thousandth (here 0.1), a residual
// below a thousandth of the step's first one ends the iteration without
// applying the solution of that iteration: in a second coupling iteration
// whose load grew by 1e-4 its first iteration already does (the tolerance
// alone would apply it).
TEST_F(DeformationColumn, ResidualFallStopsTheIterationWhereItIsTheTighterBound)
{
    UseNewton(10);
    Numerics().nonlinear_tolerances.fill(0.1);
    ScriptedDeformation& p = BuildColumn();
    p.first_run_of_step = true;
    ASSERT_FALSE(Step().exit_code);
    const double settled = Top();
    p.first_run_of_step = false;
    for (CSTNodeRecord* record : p.st_node_records)
        record->node_value *= 1.0 + 1e-4;
    const CallResult r = Step();
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(r.out.find("iteration: 2/10"), std::string::npos) << r.out;
    EXPECT_EQ(Top(), settled);
}

// A large error ends the run on the second iteration; on the first it does
// not (a later coupling iteration measures against the first one's norms).
TEST_F(DeformationColumn, DivergenceEndsTheRunFromTheSecondIterationOn)
{
    UseNewton(5);
    ScriptedDeformation& p = BuildColumn();
    p.first_run_of_step = true;
    ASSERT_FALSE(Step().exit_code);
    // The second coupling iteration with a load far larger than the first.
    p.first_run_of_step = false;
    p.after_assembly = [](ScriptedDeformation& d)
    {
        if (d.newton_step == 1)
            for (double& b : d.eqs->b)
                b *= 1e4;
    };
    const CallResult first = Step();
    EXPECT_FALSE(first.exit_code) << first.out;
    EXPECT_EQ(first.out.find("diverged"), std::string::npos);

    // A new step with twice the load, its second iteration far off.
    for (CSTNodeRecord* r : p.st_node_records)
        r->node_value *= 2.0;
    p.after_assembly = [](ScriptedDeformation& d)
    {
        if (d.newton_step == 2)
            d.eqs->b[0] += 1e9;
    };
    p.first_run_of_step = true;
    const CallResult second = Step();
    EXPECT_EQ(second.exit_code, 1);
    EXPECT_NE(second.out.find("\n  Attention: Newton-Raphson step is diverged. Programme halt!\n"),
              std::string::npos)
        << second.out;
}

TEST_F(DeformationColumn, NoIterationsStillUpdateTheStresses)
{
    UseNewton(0);
    BuildColumn();
    CElementGaussStress& record = *gauss_stress_registry[0];
    *record.current_stress = -5.0;
    const CallResult r = Step();
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(r.out.find("Assembling equation system"), std::string::npos);
    EXPECT_EQ(Top(), 0.0);
    // The stress update of zero increments keeps the stress.
    EXPECT_EQ(record.Stress(0, 0), -5.0);
}

// A failed solve (a column of zeros: Gaussian elimination meets a zero
// pivot) and a solution that is not finite reject the step and leave the
// node values of the step start.
TEST_F(DeformationColumn, FailedSolveRejectsTheStepWithoutTouchingTheNodeValues)
{
    for (const bool zero_pivot : {true, false})
    {
        ScriptedDeformation& p = BuildColumn();
        p.first_run_of_step = true;
        ASSERT_FALSE(Step().exit_code);
        const double before = Top();
        p.after_assembly = [zero_pivot](ScriptedDeformation& d)
        {
            if (zero_pivot)
                for (int i = 0; i < d.eqs->dimension; ++i)
                    MXSet(i, 0, 0.0);
            else
                d.eqs->b[3] = std::numeric_limits<double>::quiet_NaN();
        };
        p.first_run_of_step = true;
        const CallResult r = Step();
        ASSERT_FALSE(r.exit_code) << r.out;
        EXPECT_NE(r.out.find("the linear solver found no solution for the DEFORMATION process: the "
                             "step is rejected"),
                  std::string::npos)
            << r.out;
        EXPECT_FALSE(p.accepted);
        EXPECT_TRUE(p.linear_solve_failed);
        EXPECT_EQ(Top(), before);
        TearDown();
        AddElasticSolid(E, nu);
        AddMedium();
    }
}

// With a flow process every coupling iteration of a step starts from the
// displacements and stresses of the step start.
TEST_F(DeformationColumn, CouplingIterationsStartFromTheStepStart)
{
    has_flow_process = true;
    ScriptedDeformation& p = BuildColumn();
    ASSERT_TRUE(gauss_stress_registry[0]->HasWorkingStress());
    p.first_run_of_step = true;
    ASSERT_FALSE(Step().exit_code);
    const double first = Top();
    const double stress = gauss_stress_registry[1]->Stress(1, 0);
    const double strain = p.NodeValueAt(2, p.FindNodeValueSlot("STRAIN_YY", false));
    p.first_run_of_step = false;
    ASSERT_FALSE(Step().exit_code);
    EXPECT_DOUBLE_EQ(Top(), first);
    EXPECT_DOUBLE_EQ(gauss_stress_registry[1]->Stress(1, 0), stress);
    EXPECT_DOUBLE_EQ(p.NodeValueAt(2, p.FindNodeValueSlot("STRAIN_YY", false)), strain);
    // The old levels hold the totals of the step start for the flow.
    EXPECT_EQ(p.NodeValueAt(4, Element().displacement_slots[1]), 0.0);
}

// A plastic column (von Mises, Y0 = 300 Pa, H = 1e6 Pa) coupled to a flow
// process: each coupling iteration of a step starts from the displacements,
// stresses and plastic strains of the step start and ends where the first
// one did; a rejected step (RestoreStepStart after its attempt) leaves the
// state of the step start, and the step redone ends where the attempt did.
TEST_F(DeformationColumn, RejectedStepAndCouplingIterationsStartFromTheStepStart)
{
    TearDown();
    AddDruckerPragerSolid(E, nu, 300.0, 1e6, 0.0, 0.0, 0.0);
    AddMedium();
    has_flow_process = true;
    UseNewton(20);
    ScriptedDeformation& p = BuildColumn();
    const CElementGaussStress& record = *gauss_stress_registry[1];
    const int strain = p.FindNodeValueSlot("STRAIN_YY", false);
    const auto state = [&]
    {
        return std::vector<double>{Top(), record.Stress(1, 0), (*record.plastic_strain)(0),
                                   p.NodeValueAt(2, strain)};
    };
    const std::vector<double> start = state();
    p.first_run_of_step = true;
    ASSERT_FALSE(Step().exit_code);
    const std::vector<double> end = state();
    ASSERT_GT(end[2], 0.0) << "the column yields";
    p.first_run_of_step = false;
    ASSERT_FALSE(Step().exit_code);
    EXPECT_EQ(state(), end);

    p.RestoreStepStart();
    EXPECT_EQ(state(), start);
    p.first_run_of_step = true;
    ASSERT_FALSE(Step().exit_code);
    EXPECT_EQ(state(), end);
}

struct RefusedCase
{
    const char* name;
    std::function<void(process::CQVProcessDeformation&)> configure;
    bool solids;
    const char* message;
};

class RefusedSetUp : public DeformationModel, public testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RefusedSetUp, EndsTheRunNamingTheReason)
{
    const RefusedCase& c = GetParam();
    if (c.solids)
        AddElasticSolid(E, nu);
    AddMedium();
    mesh_ = BuildMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                      {{MshElemType::QUAD, {0, 1, 2, 3}}});
    auto* p = new process::CQVProcessDeformation();
    process_registry.push_back(p);
    p->setType(ProcessType::DEFORMATION);
    p->type_words = {"DEFORMATION"};
    p->mesh = mesh_.get();
    p->numerics = &Numerics();
    mesh_max_dim = 1;
    Capture([&] { p->ConfigDeformation(); });
    p->AllocateValueTables(mesh_->all_node_count, 1);
    c.configure(*p);
    const CallResult r = Capture([&] { p->SetUp(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_TRUE(gauss_stress_registry.empty());
}

INSTANTIATE_TEST_SUITE_P(
    DeformationProcess, RefusedSetUp,
    testing::Values(
        RefusedCase{"no_solids", [](process::CQVProcessDeformation&) {}, false,
                    "***ERROR: MSP data not found!\n"},
        RefusedCase{"jfnk",
                    [](process::CQVProcessDeformation& p)
                    { p.numerics->nonlinear_iteration_type = NonlinearIterationType::JFNK; },
                    true, "the non-linear iteration type JFNK of the DEFORMATION process"},
        // Strain localisation works in the x-y plane on the Drucker-Prager
        // coefficients.
        RefusedCase{"strong_discontinuity_in_three_dimensions",
                    [](process::CQVProcessDeformation&)
                    {
                        strong_discontinuity = true;
                        deformation_dimension = 3;
                    },
                    true,
                    "Error: \"$NUM_TYPE\" STRONG_DISCONTINUITY of the DEFORMATION process "
                    "tracks strain localisation in the x-y plane: the mesh is three-dimensional"},
        RefusedCase{"strong_discontinuity_of_a_mohr_coulomb_solid",
                    [](process::CQVProcessDeformation&)
                    {
                        strong_discontinuity = true;
                        solid_registry[0]->plasticity_model = 4;
                    },
                    true,
                    "the solid of material group 0 has plasticity model 4; use an elastic or a "
                    "DRUCKER-PRAGER solid"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// $RELOAD 1 writes <base>.sts at the end, 2 reads it at set-up, 3 both.
TEST_F(DeformationColumn, ReloadModeChoosesTheRestartFile)
{
    TempDir dir;
    const std::string base = model_base_name;
    model_base_name = (dir.path() / "m").string();
    struct Case
    {
        int reload;
        int mode;
        bool reads;
    };
    for (const Case c : {Case{1, 3, false}, Case{2, 2, true}, Case{3, 1, true}, Case{-1, 0, false}})
    {
        Numerics();
        mesh_ = BuildMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                          {{MshElemType::QUAD, {0, 1, 2, 3}}});
        auto* p = new process::CQVProcessDeformation();
        process_registry.push_back(p);
        p->setType(ProcessType::DEFORMATION);
        p->type_words = {"DEFORMATION"};
        p->mesh = mesh_.get();
        p->numerics = numerics_.get();
        p->reload_mode = c.reload;
        mesh_max_dim = 1;
        Capture([&] { p->ConfigDeformation(); });
        p->AllocateValueTables(mesh_->all_node_count, 1);
        const CallResult r = Capture([&] { p->SetUp(); });
        EXPECT_EQ(p->stress_restart_mode, c.mode) << c.reload;
        EXPECT_EQ(r.exit_code.has_value(), c.reads) << c.reload;
        if (c.reads)
        {
            EXPECT_NE(r.out.find("Error: cannot open the stress restart file " + model_base_name +
                                 ".sts"),
                      std::string::npos)
                << r.out;
        }
        PCSDeleteAll();
    }
    model_base_name = base;
}
}  // namespace
}  // namespace trx::test
