// Step-size control of the time-stepping records: prescribed steps,
// critical times and the adaptive controllers.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

#include "base/model_paths.h"
#include "control/numerics.h"
#include "control/time_discretization.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_node.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
namespace
{
// A record and the processes it walks over; current_time after the first
// step unless a test sets it.
class StepControl : public testing::Test
{
protected:
    StepControl() { current_time = 1.0; }

    // The numerics object is owned by the process, and `numerics` is the plain pointer that the
    // code under test follows, so the owner has to be filled before get() is taken. Every process
    // added here points to the fixture's one record: a test may set up `tim` before or after
    // calling Add.
    CQVProcess* Add(ProcessType type)
    {
        CQVProcess* p = processes.Add(type);
        p->owned_numerics = std::make_unique<CNumerics>(convertProcessTypeToString(type));
        p->numerics = p->owned_numerics.get();
        p->time_record = &tim;
        return p;
    }
    // The two thresholds split the iteration counts into three ranges. With these values 3
    // iterations multiply the step by 1.5, 12 multiply it by 0.5, and 7, lying between 5 and 10,
    // leave it alone.
    void SelfAdaptive(const std::string& type_name)
    {
        tim.pcs_type_name = type_name;
        tim.time_control_type = TimeControlType::SELF_ADAPTIVE;
        tim.adaptive_thresholds = {5, 10};
        tim.adaptive_multipliers = {1.5, 0.5};
    }

    FreshModel processes;
    CTimeDiscretization tim;
};

// The index is step_count itself, counted from 0: count 1 reads the second entry, 2.0. Count 5 is
// past the three entries and falls back to the first, 1.0, not to the last. next_time is then the
// time passed in plus the step, 0 + 1.
TEST_F(StepControl, PrescribedStepAtTheIndexOrTheFirstBeyondTheList)
{
    tim.step_history.push_back(1.0);
    tim.step_history.push_back(2.0);
    tim.step_history.push_back(3.0);
    tim.step_count = 1;
    EXPECT_EQ(tim.CalcTimeStep(0.0), 2.0);
    tim.step_count = 5;
    EXPECT_EQ(tim.CalcTimeStep(0.0), 1.0);
    EXPECT_EQ(tim.next_time, 1.0);
}

// DBL_MAX stands for "no limit from this record", so a caller that takes the smallest step of
// several records is not held back by it.
TEST_F(StepControl, NoStepsAndNoControlGiveTheLargestDouble)
{
    EXPECT_EQ(tim.CalcTimeStep(0.0), DBL_MAX);
    EXPECT_EQ(tim.recommended_step, DBL_MAX);
}

TEST_F(StepControl, MinimumStepRaisesTheStep)
{
    tim.step_history.push_back(1.0);
    // The minimum is a lower bound for prescribed steps too: the listed 1.0 comes back as 5.0.
    tim.min_step_size = 5.0;
    EXPECT_EQ(tim.CalcTimeStep(0.0), 5.0);
}

struct CriticalCase
{
    const char* name;
    std::vector<double> critical_times;
    // The step expected from CalcTimeStep(0.0) when the prescribed step is 1.
    double step;
};

class CriticalTimes : public testing::TestWithParam<CriticalCase>
{
};

// The cut changes the returned step and next_time but not recommended_step, which keeps the uncut
// 1.0. As the call starts from time 0, next_time equals the step.
TEST_P(CriticalTimes, CutTheStepOfOneFromTimeZero)
{
    CTimeDiscretization tim;
    tim.step_history.push_back(1.0);
    tim.critical_times = GetParam().critical_times;
    EXPECT_DOUBLE_EQ(tim.CalcTimeStep(0.0), GetParam().step);
    EXPECT_EQ(tim.recommended_step, 1.0);
    EXPECT_DOUBLE_EQ(tim.next_time, GetParam().step);
}

// A critical time of 1.0005 is so close behind the step that the step is stretched to land on it,
// which avoids a tiny step of 0.0005 afterwards. At 1.5 a whole step would leave 0.5, so two equal
// steps of 0.75 are taken. The list is searched in its given order and not sorted: in {3.0, 1.5}
// the 3.0 is the first entry later than time 0, and being beyond two steps it leaves the step at
// 1.0 although 1.5 is nearer.
INSTANTIATE_TEST_SUITE_P(
    StepControl, CriticalTimes,
    testing::Values(CriticalCase{"within_a_thousandth", {1.0005}, 1.0005},
                    CriticalCase{"within_two_steps_is_halved", {1.5}, 0.75},
                    CriticalCase{"two_whole_steps", {2.0}, 1.0},
                    CriticalCase{"beyond_two_steps", {3.0}, 1.0},
                    CriticalCase{"time_itself_is_skipped", {0.0, 1.5}, 0.75},
                    CriticalCase{"only_the_first_later_one", {3.0, 1.5}, 1.0}),
    [](const testing::TestParamInfo<CriticalCase>& info) { return info.param.name; });

TEST(EndTime, AdaptiveStepsLandOnItPrescribedOnesDoNot)
{
    // An error-based step of 20 to the end at 100: cut to the time left, or
    // halved when two steps would pass it, as at a critical time.
    CTimeDiscretization tim;
    tim.time_control_type = TimeControlType::PI_AUTO_STEP_SIZE;
    tim.end_time = 100.0;
    const struct
    {
        // With a step of 20: at 90 and 85 the time left, 10 and 15, is shorter than a step and is
        // taken whole. At 70 the 30 left are less than two steps and become 15. At 50 the 50 left
        // do not matter yet. At 100 nothing is left to land on, so the step stays 20.
        double t;
        double step;
    } cases[] = {{90.0, 10.0}, {85.0, 15.0}, {70.0, 15.0}, {50.0, 20.0}, {100.0, 20.0}};
    for (const auto& c : cases)
    {
        // The proposal is set again for each case, so that no case depends on what the call before
        // it left in the record.
        tim.next_step_size = 20.0;
        EXPECT_DOUBLE_EQ(tim.CalcTimeStep(c.t), c.step) << "t = " << c.t;
    }
    // Prescribed steps keep their size.
    CTimeDiscretization steps;
    steps.step_history.push_back(20.0);
    steps.end_time = 100.0;
    EXPECT_DOUBLE_EQ(steps.CalcTimeStep(90.0), 20.0);
}

struct AdaptiveCase
{
    const char* name;
    // -1 marks a solve that gave no usable count; the limit below then takes its place.
    int iterations;
    double min_step;
    double step;
    int limit = 1000;  // the linear solver's iteration limit
    bool failed = false;
    bool unconverged = false;  // the non-linear iteration of the last step
};

class SelfAdaptiveIterations : public StepControl,
                               public testing::WithParamInterface<AdaptiveCase>
{
};

// The last step is 1.0, so the expected step is also the factor applied to it. The time passed in
// and current_time are both 1.0, which keeps the call out of the first-step estimate.
TEST_P(SelfAdaptiveIterations, ScaleTheStepByTheLinearIterations)
{
    SelfAdaptive("GROUNDWATER_FLOW");
    CQVProcess* p = Add(ProcessType::GROUNDWATER_FLOW);
    p->linear_solver_iterations = GetParam().iterations;
    p->linear_solve_failed = GetParam().failed;
    p->numerics->ls_max_iterations = GetParam().limit;
    tim.last_iteration_unconverged = GetParam().unconverged;
    tim.step_size = 1.0;
    tim.min_step_size = GetParam().min_step;
    double step = 0.0;
    // The controller prints its decision. Capture keeps that out of the test log, and the step
    // leaves the lambda through the reference.
    Capture([&] { step = tim.CalcTimeStep(1.0); });
    EXPECT_DOUBLE_EQ(step, GetParam().step);
}

// Halving 1.0 gives 0.5, which equals the minimum of the fourth case, so the reduction is dropped
// and the step stays 1.0. With a limit of 2 the count of 2 would normally mean growth, but a
// stopped solve may only keep or shrink the step. With a limit of 12 the count is above 10 and
// halves it. The failed case has the same limit of 2 and still halves: the failure flag outweighs
// the count.
INSTANTIATE_TEST_SUITE_P(
    StepControl, SelfAdaptiveIterations,
    testing::Values(AdaptiveCase{"too_many_halve", 12, 0.01, 0.5},
                    AdaptiveCase{"few_grow", 3, 0.01, 1.5},
                    AdaptiveCase{"between_keep", 7, 0.01, 1.0},
                    AdaptiveCase{"halving_to_the_minimum_is_not_applied", 12, 0.5, 1.0},
                    // A solve stopped at its limit (-1) made its limit's
                    // iterations, and never lets the step grow.
                    AdaptiveCase{"stopped_at_a_limit_of_two_keeps", -1, 0.01, 1.0, 2},
                    AdaptiveCase{"stopped_at_a_limit_of_twelve_halves", -1, 0.01, 0.5, 12},
                    AdaptiveCase{"failed_halves", -1, 0.01, 0.5, 2, true},
                    // A step whose iteration did not converge was rejected:
                    // the next try is smaller, however few the iterations.
                    AdaptiveCase{"unconverged_halves", 3, 0.01, 0.5, 1000, false, true}),
    [](const testing::TestParamInfo<AdaptiveCase>& info) { return info.param.name; });

// The control is called directly, without CalcTimeStep around it, so the output holds its own
// lines only. The numbers 12 and 10 are the iterations and the upper threshold. The text is
// compared letter by letter, including its spelling.
TEST_F(StepControl, SelfAdaptiveReportsItsDecision)
{
    SelfAdaptive("MASS_TRANSPORT");
    Add(ProcessType::MASS_TRANSPORT)->linear_solver_iterations = 12;
    tim.step_size = 2.0;
    const CallResult r = Capture([&] { tim.SelfAdaptiveTimeControl(); });
    EXPECT_EQ(r.out,
              "Self adaptive time step: to many iterations for Transport 12 10\n"
              "Self_Adaptive time step size:  imflag 0 dr 1 max iterations: 12 number of "
              "evaluated processes: 1\n");
}

TEST_F(StepControl, SelfAdaptiveNeedsTwoMultipliers)
{
    SelfAdaptive("GROUNDWATER_FLOW");
    // One entry leaves no factor for shrinking the step. The run has to end with a message before
    // a second entry is read.
    tim.adaptive_multipliers = {1.5};
    Add(ProcessType::GROUNDWATER_FLOW);
    SetModelPaths("dir/m");
    const CallResult r = Capture([&] { tim.CalcTimeStep(1.0); });
    // The model path is not a member of the fixture, so the test puts it back itself before the
    // checks.
    SetModelPaths("");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error in dir/m.tim: the SELF_ADAPTIVE time control of GROUNDWATER_FLOW needs two "
              "MULTIPLIER entries\n");
}

// Each rejection halves the initial step: 4 / 2 / 2 = 1 after two. After three it is 0.5, and
// because a step equal to the minimum already counts as too small, the run ends there instead of
// repeating the same step.
TEST_F(StepControl, FirstStepOfSelfAdaptiveTransportFollowsTheRejections)
{
    SelfAdaptive("HEAT_TRANSPORT");
    Add(ProcessType::HEAT_TRANSPORT);
    current_time = 0.0;
    tim.initial_step_size = 4.0;
    tim.rejected_steps = 2;
    EXPECT_DOUBLE_EQ(tim.CalcTimeStep(0.0), 1.0);
    // One rejection more reaches the minimum: the run ends.
    tim.rejected_steps = 3;
    tim.min_step_size = 0.5;
    const CallResult r = Capture([&] { tim.CalcTimeStep(0.0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "-> ***ERROR*** Next time step size is less than or equal to the given minimum "
              "size. The simulation is aborted.\n");
}

// Without an estimate for these process types the first step falls back to the minimum, 0.25.
// There are two processes, but the message is expected once.
TEST_F(StepControl, FirstStepEstimateOfOtherTypes)
{
    tim.time_control_type = TimeControlType::NEUMANN;
    tim.min_step_size = 0.25;
    Add(ProcessType::AIR_FLOW);
    Add(ProcessType::GROUNDWATER_FLOW);
    current_time = 0.0;
    double step = 0.0;
    const CallResult r = Capture([&] { step = tim.CalcTimeStep(0.0); });
    EXPECT_EQ(step, 0.25);
    EXPECT_EQ(r.out, "CTimeDiscretization::FirstTimeStepEstimate default case\n");
}

TEST_F(StepControl, RichardsNeumannEstimateOfOneElement)
{
    // One line element of length 2, saturation 0.5 at both nodes.
    CFEMesh mesh;
    mesh.AddNode(0, 0.0, 0.0, 0.0);
    mesh.AddNode(1, 2.0, 0.0, 0.0);
    auto* line = new MeshLib::CElem(0);
    line->setElementProperties(MshElemType::LINE);
    // The nodes must be in the mesh before the element takes its own from that list.
    line->SetNodes(mesh.nodes, true);
    line->volume = 2.0;
    mesh.elements.push_back(line);
    CQVProcess* richards = Add(ProcessType::RICHARDS_FLOW);
    richards->mesh = &mesh;
    richards->node_value_names = {"SATURATION1", "SATURATION1"};
    // Both entries hold 0.5 at both nodes, so the result does not depend on which of them the
    // estimate reads.
    richards->node_values = {{0.5, 0.5}, {0.5, 0.5}};
    auto* medium = new CMediumProperties();
    medium->capillary_pressure_model = 6;
    medium->capillary_pressure_values = {1000.0, 0.0, 1.0, 1.0, 1e10};
    medium->porosity_model_values[0] = 0.25;
    medium->permeability_tensor[0] = 1e-12;
    medium_registry.push_back(medium);
    fluid_registry.push_back(new CFluidProperties());
    tim.time_control_type = TimeControlType::NEUMANN;
    // The end lies far beyond two steps of the expected size, so the landing on the end time
    // cannot cut the estimate.
    tim.end_time = 1e9;
    current_time = 0.0;
    double step = 0.0;
    const CallResult r = Capture([&] { step = tim.CalcTimeStep(0.0); });
    // Brooks-Corey with entry pressure 1000 and exponent 1: dS/dpc at
    // S = 0.5 is 1 / (4 * 1000).
    const double expected = 0.001 * 0.25 / 1e-12 * (2.0 * 2.0 / 2.0) / 4000.0;
    EXPECT_NEAR(step, expected, 1e-9 * expected) << r.out;
    EXPECT_EQ(medium->process, richards);
    EXPECT_EQ(tim.neumann_step_bound, 1e10);
    // The mesh is a local and is destroyed before the fixture's processes, so the process must not
    // keep a pointer to it.
    richards->mesh = nullptr;
}

// The process is added without any medium. The estimate must stop the run instead of reading from
// an empty registry.
TEST_F(StepControl, RichardsEstimateNeedsMedia)
{
    Add(ProcessType::RICHARDS_FLOW);
    tim.time_control_type = TimeControlType::NEUMANN;
    current_time = 0.0;
    const CallResult r = Capture([&] { tim.CalcTimeStep(0.0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("needs porous media"), std::string::npos);
}

// The bound is used up by the call: it goes back to 1e10, and the next assembly has to lower it
// again. That is why the second part of the test sets 0.125 anew. There, half of the last step,
// 0.1, is below the bound and wins.
TEST_F(StepControl, NeumannLaterStepsTakeTheBoundOfTheAssembly)
{
    tim.time_control_type = TimeControlType::NEUMANN;
    tim.neumann_step_bound = 0.125;
    Add(ProcessType::RICHARDS_FLOW);
    Add(ProcessType::HEAT_TRANSPORT);
    double step = 0.0;
    const CallResult r = Capture([&] { step = tim.CalcTimeStep(1.0); });
    EXPECT_EQ(step, 0.125);
    EXPECT_EQ(r.out, "Fatal error: No valid PCS type\nNeumann Time Step: 0.125\n");
    EXPECT_EQ(tim.neumann_step_bound, 1e10);

    // After a step whose iteration did not converge: half the last step
    // where that is below the bound.
    tim.last_iteration_unconverged = true;
    tim.step_size = 0.2;
    tim.neumann_step_bound = 0.125;
    Capture([&] { step = tim.CalcTimeStep(1.0); });
    EXPECT_EQ(step, 0.1);
}

struct ErrorControlCase
{
    const char* name;
    bool unconverged;
    double last_error;
    double factor;
};

class ErrorControlLaterSteps : public StepControl,
                               public testing::WithParamInterface<ErrorControlCase>
{
};

// The tolerance of 1e-4 is the one in the formula for r below, and the last step of 1.0 makes the
// returned step equal to the factor.
TEST_P(ErrorControlLaterSteps, ScaleByTheLastIterationError)
{
    tim.time_control_type = TimeControlType::ERROR_CONTROL_ADAPTIVE;
    Add(ProcessType::RICHARDS_FLOW)->numerics->nonlinear_tolerances[0] = 1e-4;
    tim.step_size = 1.0;
    tim.last_iteration_unconverged = GetParam().unconverged;
    tim.last_converged_error = GetParam().last_error;
    double step = 0.0;
    Capture([&] { step = tim.CalcTimeStep(1.0); });
    EXPECT_DOUBLE_EQ(step, GetParam().factor);
}

// r = 0.8 sqrt(1e-4 / e): e = 6.4e-7 gives r = 10, e = 6.4e-3 gives r = 0.1.
INSTANTIATE_TEST_SUITE_P(
    StepControl, ErrorControlLaterSteps,
    testing::Values(ErrorControlCase{"growth_is_bounded_by_five", false, 6.4e-7, 5.0},
                    ErrorControlCase{"converged_shrinks_by_r", false, 6.4e-3, 0.1},
                    ErrorControlCase{"unconverged_shrinks_at_most_to_half", true, 6.4e-3, 0.5},
                    ErrorControlCase{"unconverged_never_grows", true, 6.4e-7, 0.5},
                    ErrorControlCase{"exact_convergence_grows_by_five", false, 0.0, 5.0}),
    [](const testing::TestParamInfo<ErrorControlCase>& info) { return info.param.name; });

// Here the tolerance is left as the numerics object sets it up, unlike in the test above. As the
// factor is built from the tolerance, a value of 0 could only shrink the step to nothing, so the
// run ends already at the first step.
TEST_F(StepControl, ErrorControlNeedsATolerance)
{
    tim.time_control_type = TimeControlType::ERROR_CONTROL_ADAPTIVE;
    Add(ProcessType::RICHARDS_FLOW);
    current_time = 0.0;
    const CallResult r = Capture([&] { tim.CalcTimeStep(0.0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("needs a non-linear tolerance above 0"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace trx::test
