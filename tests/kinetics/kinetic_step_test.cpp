// The node-wise kinetic step: integration of the rate laws at every node
// over the time step against closed forms, the retry ladder, the write-back
// and its bookkeeping (usedt, counters, node order, the debug file).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/clock_times.h"
#include "base/model_paths.h"
#include "kinetics/rate_laws.h"
#include "math/stiff_stepper.h"
#include "tests/kinetics/kinetic_model_fixture.h"
#include "tests/models/model_files.h"

namespace trx::test
{
namespace
{
// Monod degradation of S by the biomass X: dS/dt = -mu X S / (K + S), and
// with growth dX/dt = Y mu X S / (K + S).
std::string MonodDegradation(const std::string& S, const std::string& X, double mu, double K,
                             int growth, double yield = 1.0)
{
    // The Monod order of 1 gives the plain S / (K + S). With growth 0 the biomass stays constant
    // and the yield has no effect on it. The substrate is part of the reaction name, so reactions
    // of different substrates can stand in one model.
    return "#REACTION\n $NAME\n  DEG_" + S + "\n $TYPE\n  monod\n $BACTERIANAME\n  " + X +
           "\n $EQUATION\n  " + S + " = " + X + "\n $RATECONSTANT\n  " + Number(mu) +
           " 1\n $GROWTH\n  " + std::to_string(growth) + "\n $BACTERIAL_YIELD\n  " + Number(yield) +
           "\n $MONODTERMS\n  " + S + " " + Number(K) + " 1\n $PRODUCTIONSTOCH\n  " + S + " -1\n";
}

// Offers two ways to drive a model: Steps runs the complete kinetic step over all nodes, while
// IntegratorSteps integrates node 0 alone, because the integrator's step counts are handed back
// only by the direct call.
class KineticStep : public KineticModel
{
protected:
    // Steps of size dt from 0 to `steps` dt.
    void Steps(int steps, double dt)
    {
        // Counting starts at 1 because step 0 is the initial state, at which nothing is
        // integrated.
        for (int i = 1; i <= steps; ++i)
        {
            const CallResult r = Step(i * dt, dt, i);
            // A failed assertion leaves this helper only; the calling test goes on with the values
            // reached so far.
            ASSERT_FALSE(r.exit_code) << r.out;
        }
    }
    // Biodegradation of node 0 over one step of size dt ending at dt: the
    // integrator's steps.
    int IntegratorSteps(double dt)
    {
        // The direct call bypasses Step, so the step size, the time and the step number are set by
        // hand first.
        time_registry.front()->step_size = dt;
        current_time = dt;
        current_time_step = 1;
        // The concentrations start at index 1, so component n is found at n + 1 and the block is
        // one longer than the number of components.
        std::vector<double> block(component_registry.size() + 1, 0.0);
        double suggestion = 0.0;
        int nok = 0;
        int nbad = 0;
        const CallResult r = Capture(
            [&]
            {
                Settings().Biodegradation(block.data(), 0, Settings().relative_error,
                                          Settings().min_timestep, &suggestion, &nok, &nbad, 0, 1);
            });
        EXPECT_EQ(r.out.find("did not converge"), std::string::npos) << r.out;
        // The result is in the block only, so it is copied to the node for the caller to check.
        for (const auto& [number, c] : component_registry)
            Value(c->name, 0) = block[static_cast<std::size_t>(number) + 1];
        // Accepted and rejected tries both cost work, so both are counted.
        return nok + nbad;
    }
};

// Both boxes exchange at the rate k (A - S), so the difference decays with 2k while the sum stays.
// With k = 0.5 the difference 1.5 falls to 1.5 exp(-1) = 0.552 after the first step.
TEST_F(KineticStep, TwoBoxExchangeFollowsItsClosedFormWithBothIntegrators)
{
    const double k = 0.5;
    const double A0 = 2.0;
    const double S0 = 0.5;
    for (int solver : {1, 2})
    {
        SCOPED_TRACE(solver);
        // The loop needs a new model for each solver within one test, so the old one is torn down
        // by hand before the next is made.
        TearDown();
        MakeModel();
        AddTransported("S", 3, S0);
        AddTransported("A", 3, A0);
        // An arbitrary time that no step of this test reaches; it must still be there at the end.
        time_registry.front()->next_time = 123.0;
        Configured(TwoBoxExchange(k) + KineticSettings(solver));
        for (int step = 1; step <= 4; ++step)
        {
            ASSERT_FALSE(Step(step, 1.0, step).exit_code);
            for (std::size_t node = 0; node < 2; ++node)
            {
                const double S = Value("S", node);
                const double A = Value("A", node);
                EXPECT_NEAR(A - S, (A0 - S0) * std::exp(-2.0 * k * step), 1e-8 * (A0 - S0));
                EXPECT_NEAR(A + S, A0 + S0, 1e-9 * (A0 + S0));
            }
        }
        // The step size came from the first time record without moving it.
        EXPECT_EQ(time_registry.front()->next_time, 123.0);
    }
}

// All runs end at T = 2 with steps of 0.25, 0.125 and 0.0625. For a first-order method half the
// step leaves half the error, so log2 of the ratio of successive errors is close to 1.
TEST_F(KineticStep, EulerStepsConvergeAtFirstOrder)
{
    const double k = 0.5;
    const double T = 2.0;
    std::vector<double> errors;
    for (int steps : {8, 16, 32})
    {
        TearDown();
        MakeModel();
        AddTransported("S", 3, 0.0);
        AddTransported("A", 3, 1.0);
        Configured(TwoBoxExchange(k) + KineticSettings(0));
        Steps(steps, T / steps);
        errors.push_back(std::fabs(Value("A", 0) - Value("S", 0) - std::exp(-2.0 * k * T)));
    }
    for (std::size_t i = 1; i < errors.size(); ++i)
        EXPECT_NEAR(std::log2(errors[i - 1] / errors[i]), 1.0, 0.1);
}

TEST_F(KineticStep, EulerStepsGrowTheFirstTrialStepByHalfUntilTheStepCapsIt)
{
    MakeModel();
    AddTransported("S", 3, 0.0);
    AddTransported("A", 3, 1.0);
    Configured(TwoBoxExchange(0.5) + KineticSettings(0));
    const double dt = 0.01;
    // Starting from the trial step 1e-3, usedt becomes 1.5e-3, 2.25e-3, 3.375e-3, 5.06e-3 and
    // 7.59e-3. The sixth value would be 1.14e-2 and is cut to dt = 0.01, where it stays for the
    // last two steps.
    double expected = 1e-3;
    for (int step = 1; step <= 8; ++step)
    {
        ASSERT_FALSE(Step(step * dt, dt, step).exit_code);
        expected = std::min(1.5 * expected, dt);
        EXPECT_NEAR(Settings().usedt, expected, 1e-15) << step;
    }
    // An exact comparison is possible since the cap sets usedt to the step size itself.
    EXPECT_EQ(Settings().usedt, dt);
}

TEST_F(KineticStep, MonodDegradationWithConstantBiomassMeetsItsImplicitClosedForm)
{
    const double mu = 0.2;
    const double K = 0.5;
    const double X = 1.5;
    const double S0 = 2.0;
    for (int solver : {1, 2})
    {
        SCOPED_TRACE(solver);
        TearDown();
        MakeModel();
        AddTransported("S", 0, S0);
        AddTransported("X", 0, X);
        Configured(MonodDegradation("S", "X", mu, K, 0) + KineticSettings(solver));
        Steps(5, 1.0);
        const double S = Value("S", 0);
        EXPECT_NEAR(Value("X", 0), X, 1e-15);
        // Separating the variables gives (K + S) / S dS = -mu X dt, which integrates to K ln(S0 /
        // S) + S0 - S = mu X t. This cannot be solved for S in elementary terms, so the computed S
        // is put in and the result compared with 0.2 * 1.5 * 5 = 1.5.
        EXPECT_NEAR(K * std::log(S0 / S) + (S0 - S), mu * X * 5.0, 1e-7 * mu * X * 5.0);
    }
}

TEST_F(KineticStep, MonodDegradationWithGrowthMeetsItsImplicitClosedForm)
{
    const double mu = 0.3;
    const double K = 0.5;
    const double Y = 0.4;
    const double X0 = 0.1;
    const double S0 = 2.0;
    // Each unit of S consumed yields Y units of X, so X + Y S keeps its start value, 0.1 + 0.4 * 2
    // = 0.9.
    const double C = X0 + Y * S0;
    for (int solver : {1, 2})
    {
        SCOPED_TRACE(solver);
        TearDown();
        MakeModel();
        AddTransported("S", 0, S0);
        AddTransported("X", 0, X0);
        Configured(MonodDegradation("S", "X", mu, K, 1, Y) + KineticSettings(solver));
        Steps(4, 1.0);
        const double S = Value("S", 0);
        const double X = Value("X", 0);
        EXPECT_NEAR(X + Y * S, C, 1e-10 * C);
        // With S = (C - X) / Y the growth law depends on X alone, and partial fractions give this
        // sum of logarithms. It equals mu t, here 0.3 * 4 = 1.2, so the variable t holds mu times
        // the time.
        const double t = (1.0 / Y + K / C) * std::log(X / X0) - K / C * std::log(S / S0);
        EXPECT_NEAR(mu * 4.0, t, 1e-7 * mu * 4.0);
    }
}

TEST_F(KineticStep, StiffExchangeBesideSlowMonodTakesFarFewerStepsWithTheStiffStepper)
{
    // k dt = 1e4 for the exchange; the Monod reaction of other species is
    // slow.
    const double k = 1e4;
    const double mu = 0.01;
    const double K = 1.0;
    const double X = 1.0;
    const double S0 = 1.0;
    // Indexed by the solver number, so slot 0 stays unused: 1 is the stiff stepper and 2 the
    // Runge-Kutta one.
    int counts[3] = {0, 0, 0};
    for (int solver : {1, 2})
    {
        SCOPED_TRACE(solver);
        TearDown();
        MakeModel();
        AddTransported("S", 3, 0.0);
        AddTransported("A", 3, 1.0);
        AddTransported("B", 0, S0);
        AddTransported("X", 0, X);
        Configured(TwoBoxExchange(k) + MonodDegradation("B", "X", mu, K, 0) +
                   KineticSettings(solver));
        counts[solver] = IntegratorSteps(1.0);
        // The exchange decays at 2k = 2e4 and is over almost at once, leaving half of the total of
        // 1 in each box. An explicit stepper has to keep its steps near 1 / (2k) = 5e-5 for
        // stability even after that, which makes thousands of steps over dt = 1.
        EXPECT_NEAR(Value("A", 0), 0.5, 1e-8);
        EXPECT_NEAR(Value("S", 0), 0.5, 1e-8);
        const double B = Value("B", 0);
        EXPECT_NEAR(K * std::log(S0 / B) + (S0 - B), mu * X, 1e-7 * mu * X);
    }
    // Without this the comparison below would also hold if the stiff stepper had counted no step
    // at all.
    EXPECT_GT(counts[1], 0);
    EXPECT_LT(counts[1] * 50, counts[2])
        << counts[1] << " stiff steps, " << counts[2] << " Runge-Kutta steps";
}

TEST_F(KineticStep, TheInitialStateAndTinyStepsIntegrateNothing)
{
    SetModelPaths(base());
    // One case is the initial state with an ordinary step size, the other a first step that is too
    // small to integrate.
    const struct
    {
        int step;
        double dt;
    } cases[] = {{0, 1.0}, {1, 1e-21}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        TearDown();
        MakeModel();
        AddTransported("S", 3, 0.0);
        AddTransported("A", 3, 1.0);
        Configured(TwoBoxExchange(0.5) + KineticSettings(1, " $DEBUG_OUTPUT\n"));
        const std::string debug_file = base() + "_KR_Debug_out.txt";
        // A file left by the previous case is removed, so that the one found later was created by
        // this call of Step.
        std::filesystem::remove(debug_file);
        const double usedt = Settings().usedt;
        const CallResult r = Step(c.dt, c.dt, c.step);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Value("S", 0), 0.0);
        EXPECT_EQ(Value("A", 1), 1.0);
        EXPECT_EQ(Settings().usedt, usedt);
        EXPECT_TRUE(std::filesystem::exists(debug_file));
        // The file is created although nothing is integrated, but the header is not written yet.
        EXPECT_EQ(ReadFile(debug_file), "");
    }
    // The model paths are global and would otherwise reach into the tests that follow.
    SetModelPaths("");
}

TEST_F(KineticStep, SkippedNodesAreCountedByWhyTheyAreSkipped)
{
    // Node 0 reacts nowhere, node 1 is deactivated, node 2 dried out; nodes
    // 3 and 4 are integrated.
    MakeModel(5);
    AddTransported("S", 3, 0.0);
    AddTransported("A", 3, 1.0);
    // Mode 1 turns the deactivation on, and the flag of node 1 is then set by hand, after the
    // configuration.
    Configured(
        TwoBoxExchange(0.5) +
        KineticSettings(1, " $NO_REACTIONS\n  POINT P0\n $REACTION_DEACTIVATION\n  1 0 0\n"));
    Settings().deactivated_nodes[1] = true;
    auto* rei = new REACTINT();
    rei->saturation_limit_given = true;
    rei->dried_out_nodes.assign(5, false);
    rei->dried_out_nodes[2] = true;
    rei->node_porosity.assign(5, 0.25);
    reactint_registry.push_back(rei);
    CreateClockTimes();

    for (int step = 1; step <= 2; ++step)
    {
        const CallResult r = Step(step, 1.0, step);
        EXPECT_NE(r.out.find(" ExecuteKineticReactions\n"), std::string::npos);
        // Each step adds 3 nodes with reactions but only 2 calculated ones, so one of the three
        // skipped nodes still counts as a node with reactions. After the second step the totals
        // are 6 and 4, while the first line speaks of the current step only.
        const std::string report =
            "    Kinetic reactions executed at 2 of 5 nodes.\n"
            "    Total no of nodes with reactions so far:            " +
            std::to_string(3 * step) +
            "\n"
            "    Total no of nodes with reactions calculated so far: " +
            std::to_string(2 * step) + "\n";
        EXPECT_NE(r.out.find(report), std::string::npos) << r.out;
    }
    for (std::size_t node = 0; node < 3; ++node)
        EXPECT_EQ(Value("S", node), 0.0) << node;
    // The closed form gives (1 - exp(-2)) / 2 = 0.432 after two steps. Nodes 3 and 4 start alike
    // and go through the same operations, so their values agree exactly.
    EXPECT_GT(Value("S", 3), 0.3);
    EXPECT_EQ(Value("S", 3), Value("S", 4));
    // Every step books its deactivation decision.
    EXPECT_EQ(clocktimes_registry.front()->react_deact_times.size(), 2u);
    DeleteClockTimes();
}

TEST_F(KineticStep, AFailingNodeRunsTheLadderAndKeepsItsReplacedValues)
{
    // Solver type 3 is no integrator: every attempt fails at once.
    MakeModel();
    AddTransported("S", 3, -1e-25);
    AddTransported("A", 3, 1.0);
    Configured(TwoBoxExchange(0.5) +
               KineticSettings(3, " $MIN_CONCENTRATION_REPLACE\n  1 1e-20 0\n"));
    const CallResult r = Step(1.0, 1.0);
    // A node that cannot be integrated is skipped; it does not end the run.
    EXPECT_FALSE(r.exit_code);
    // Six attempts fail in turn: the plain one, then with a raised relative error, a perturbed
    // trial step, concentrations rounded to float, perturbed concentrations and an error raised
    // once more by ten. Each rung prints its message before it tries, so the order of the lines is
    // the order of the attempts.
    const std::string ladder =
        "Step size too small in odeint\n"
        "Warning in CKinReactData::Biodegradation: Odeint did not converge at node 0.\n"
        "   -Trying increased relative error 1e-09\n"
        "Step size too small in odeint\n"
        "  -Trying perturbation of initial time step usedt\n"
        "Step size too small in odeint\n"
        "   -Trying conversion of C vector from double to float.\n"
        "Step size too small in odeint\n"
        "   -Trying perturbation of concentration vector by 1 per mil\n"
        "Step size too small in odeint\n"
        "   -Trying increased relative error 1e-08\n"
        "Step size too small in odeint\n"
        "  ODE integration finally failed. Skipping this node.\n";
    EXPECT_NE(r.out.find(ladder), std::string::npos) << r.out;
    // -1e-25 was replaced by 0 before the integration; A keeps its value
    // (within the rounding of the 1.01 perturbation).
    EXPECT_EQ(Value("S", 0), 0.0);
    EXPECT_NEAR(Value("A", 0), 1.0, 1e-15);
    // The suggestion after a failure with no step made is usedt / 5.
    EXPECT_NEAR(Settings().usedt, std::max(1e-3 / 5.0, Settings().min_timestep), 1e-18);
}

TEST_F(KineticStep, ABacteriumBelowTheMinimumIsWrittenBackAsTheMinimum)
{
    MakeModel();
    AddTransported("S", 0, 1.0);
    AddTransported("X", 0, 1e-20);
    Configured(MonodDegradation("S", "X", 0.1, 1.0, 1) +
               KineticSettings(1, " $MIN_BACTERIACONC\n  1e-12\n"));
    ASSERT_FALSE(Step(1.0, 1.0).exit_code);
    // At a growth rate of at most 0.1 one step multiplies X by less than 1.11, so 1e-20 cannot
    // reach 1e-12 by itself. The exact match shows that the minimum is put in after the
    // integration; had it been applied before, X would have grown beyond it.
    EXPECT_EQ(Value("X", 0), 1e-12);
    EXPECT_EQ(Value("X", 1), 1e-12);
}

TEST_F(KineticStep, SortedNodesComeInNonDecreasingStepCounts)
{
    const std::vector<int> counts = {3, 0, 5, 3, 1, 0};
    // Filled with -1, which is no node, so a place that the sort leaves out would show.
    std::vector<int> order(counts.size(), -1);
    CKinReactData::SortNodes(counts.data(), order.data(), static_cast<int>(counts.size()));
    // Nodes 1 and 5 have no steps, node 4 has one, nodes 0 and 3 have three and node 2 has five.
    // Nodes with equal counts stay in ascending order.
    EXPECT_EQ(order, (std::vector<int>{1, 5, 4, 0, 3, 2}));

    // The step keeps each node's step count and processes the nodes in the
    // order sorted after the step before.
    MakeModel(3);
    AddTransported("S", 3, 0.0);
    AddTransported("A", 3, 1.0);
    Configured(TwoBoxExchange(0.5) + KineticSettings(1, " $SORT_NODES\n"));
    Value("A", 1) = 0.0;  // nothing to exchange: the fewest steps
    ASSERT_FALSE(Step(1.0, 1.0).exit_code);
    const auto& steps = Settings().node_step_counts;
    EXPECT_LT(steps[1], steps[0]);
    EXPECT_EQ(Settings().node_order.front(), 1);
    // Neighbours in the node order are compared through their step counts, which holds for any
    // correct order of nodes with equal counts.
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_LE(steps[static_cast<std::size_t>(Settings().node_order[i - 1])],
                  steps[static_cast<std::size_t>(Settings().node_order[i])]);
}

TEST_F(KineticStep, TheDebugFileHoldsItsHeaderBeforeTheFirstLine)
{
    // The path has to be set before the model is configured, because the name of the debug file is
    // already fixed after that.
    SetModelPaths(base());
    MakeModel();
    AddTransported("S", 3, 0.0);
    AddTransported("A", 3, 1.0);
    Configured(TwoBoxExchange(0.5) + KineticSettings(1, " $DEBUG_OUTPUT\n"));
    ASSERT_EQ(Settings().debug_file_name, base() + "_KR_Debug_out.txt");
    ASSERT_FALSE(Step(1.0, 1.0).exit_code);
    std::istringstream lines(ReadFile(Settings().debug_file_name));
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line))
        all.push_back(line);
    // Reset ahead of the checks on the lines, since a failed ASSERT would leave the test with the
    // path still set.
    SetModelPaths("");
    // One header and two lines for each of the two nodes.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0], "node timestep S A  SATURATION1 usedt nok nbad");
    // The first line of a node holds the state before the integration: S = 0, A = 1, saturation 1
    // and the trial step 1e-3. The step counts are not known yet and appear as "-". Calling rfind
    // with position 0 tests only how the line starts.
    EXPECT_EQ(all[1].rfind("0 1 0.000000000000e+00 1.000000000000e+00 1.000000000000e+00 "
                           "1.000000000000e-03 - -",
                           0),
              0u)
        << all[1];
    EXPECT_EQ(all[2].rfind("0 1 ", 0), 0u);
    EXPECT_EQ(all[3].rfind("1 1 ", 0), 0u);
}

TEST_F(KineticStep, TheStiffStepperGetsTheReactionJacobianOnlyWhileANodeIsIntegrated)
{
    MakeModel();
    AddTransported("S", 3, 0.0);
    AddTransported("A", 3, 1.0);
    Configured(TwoBoxExchange(0.5) + KineticSettings(1));
    // A lambda without captures converts to a plain function pointer, so it can be installed and
    // later compared by address.
    const OdeJacobian other = [](double, double*, double*, double**, int, long) {};
    const OdeJacobian before = SetStiffJacobian(other);
    ASSERT_FALSE(Step(1.0, 1.0).exit_code);
    // Setting a Jacobian returns the one in place before. This call therefore puts the first one
    // back and at the same time tells whether the step restored the test's own.
    EXPECT_EQ(SetStiffJacobian(before), other);
}

// The mineral AB (solid, 0.75 of the volume) dissolves into A and B (in the
// pores, 0.25) on 1 m2/m3 at k = 1e-3 mol/m2/s until C_A C_B = Km = 0.01;
// A and B start at 0, so they end at 0.1, and 0.25 C_A + 0.75 C_AB keeps
// its start value. Node 1 holds no mineral and dissolves nothing.
TEST_F(KineticStep, BatchDissolutionOfAMineralApproachesEquilibriumAndKeepsItsMass)
{
    MakeModel(2, 10.0);
    CMediumProperties& medium = *medium_registry.front();
    medium.vol_mat_model = 1;
    medium.vol_mat = 0.75;
    AddTransported("AB", 1, 1.0);
    AddTransported("A", 0, 0.0);
    AddTransported("B", 0, 0.0);
    Value("AB", 1) = 0.0;
    // The exponents -2 and -3 give Km = 0.01 and k = 1e-3. An activation energy of 0 makes the
    // Arrhenius factor 1, so temperature plays no part.
    Configured(
        "#REACTION\n $NAME\n  DISSOLVE\n $TYPE\n  Mineralkinetics\n"
        " $EQUATION\n  AB = A + B\n $MINERALNAME\n  AB\n"
        " $EQUILIBRIUM_CONSTANT\n  UNIFORM -2\n $REACTIVE_SURFACE_AREA\n  0 1\n"
        " $BASETERM\n  -3 0\n $PRODUCTIONSTOCH\n  A -1\n  B -1\n" +
        KineticSettings(1));
    // A and B start at 0, so the whole conserved amount sits in the mineral: 0.75 of the volume at
    // concentration 1.
    const double total = 0.75 * 1.0;
    double omega = 0.0;
    for (int step = 1; step <= 30; ++step)
    {
        ASSERT_FALSE(Step(10.0 * step, 10.0, step).exit_code);
        // The ratio of the ion product to Km is 0 at the start and 1 at equilibrium.
        const double next = Value("A", 0) * Value("B", 0) / 0.01;
        // Once the ratio is within 1e-6 of 1, rounding and the integrator's error can move it
        // either way, so a strict rise is asked for only before that.
        if (omega < 1.0 - 1e-6)
        {
            EXPECT_GT(next, omega) << step;  // towards equilibrium from below
        }
        omega = next;
        EXPECT_NEAR(0.25 * Value("A", 0) + 0.75 * Value("AB", 0), total, 1e-9 * total) << step;
    }
    EXPECT_NEAR(omega, 1.0, 1e-6);
    // A and B form in equal amounts, so both end at sqrt(0.01) = 0.1. The pores then hold 0.25 *
    // 0.1 = 0.025 of A, which lowers the mineral by 0.025 / 0.75 = 0.033.
    EXPECT_NEAR(Value("A", 0), 0.1, 1e-7);
    EXPECT_NEAR(Value("AB", 0), 1.0 - 0.25 * 0.1 / 0.75, 1e-7);
    EXPECT_EQ(Value("AB", 1), 0.0);
    EXPECT_EQ(Value("A", 1), 0.0);
}

// The NAPL N (unit reference volume) of one blob class dissolves at order 1
// into the water (V_A = porosity 0.25 x saturation 0.8 = 0.2) of a PS_GLOBAL
// flow up to Csat, its pure-phase solubility: over one step of size dt,
// C = Csat - (Csat - C0) exp(-k a dt / V_A) with the coefficient k of that
// step and the area a it starts with, and c_N + V_A C stays.
TEST_F(KineticStep, NaplDissolvesOverAStepAsItsClosedFormAndNoMoreThanIsThere)
{
    MakeModel(2, 100.0);
    CQVProcess* flow =
        model_.Add(ProcessType::PS_GLOBAL,
                   {"PRESSURE1", "PRESSURE1", "SATURATION2", "SATURATION2", "SATURATION1",
                    "SATURATION1", "VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"});
    flow->mesh = mesh_registry.front();
    // The nine rows follow the nine names above: pressure, SATURATION2 and SATURATION1 with two
    // slots each, then three velocities with one. Rows 2 to 5 hold the saturations 0.2 and 0.8,
    // which add up to 1, and row 6 the velocity in x.
    flow->node_values.assign(9, std::vector<double>(NodeCount(), 0.0));
    flow->node_values[2].assign(NodeCount(), 0.2);
    flow->node_values[3].assign(NodeCount(), 0.2);
    flow->node_values[4].assign(NodeCount(), 0.8);
    flow->node_values[5].assign(NodeCount(), 0.8);
    flow->node_values[6].assign(NodeCount(), 1e-5);
    flow_process_index = flow->process_index;
    CFluidProperties* water = new CFluidProperties();
    water->diffusion = 1e-9;
    fluid_registry.push_back(water);
    CompProperties& napl = AddTransported("N", 3, 5.0);
    napl.molar_density = 10.0;
    napl.max_solubility = 0.02;
    AddTransported("A", 0, 0.005);
    // Up to Csat the water could take 0.2 * (0.02 - 0.005) = 3e-3, thirty times what node 1 holds.
    // Node 0 with 5 never runs short.
    Value("N", 1) = 1e-4;  // less than the water takes up in a step
    Configured(
        "#BLOB_PROPERTIES\n $NAME\n  B1\n $D50\n  1e-3\n"
        "#REACTION\n $NAME\n  D\n $TYPE\n  NAPLdissolution\n $EQUATION\n  N = A\n"
        " $NAPL_PROPERTIES\n  B1\n $REACTION_ORDER\n  1\n" +
        KineticSettings(1));
    ASSERT_FALSE(Capture(
                     [&]
                     {
                         ConfigBlobInterfacialAreas(geo_, geo_name_);
                         CheckBlobClasses();
                     })
                     .exit_code);
    CKinBlob& blob = *kinblob_registry.front();
    // The area is set after the blob configuration, so the step starts from exactly 500 at both
    // nodes.
    blob.node_interfacial_areas.assign(NodeCount(), 500.0);
    ASSERT_FALSE(Step(100.0, 100.0).exit_code);
    // The coefficient is taken from the step itself, so the test checks the integration and not
    // how k is found. It must be positive, because with k = 0 the closed form would be met by a
    // step that dissolves nothing.
    const double k = blob.node_mass_transfer_coefficients[0];
    ASSERT_GT(k, 0.0);
    const double V_A = 0.25 * 0.8;
    const double C = 0.02 - (0.02 - 0.005) * std::exp(-k * 500.0 * 100.0 / V_A);
    EXPECT_NEAR(Value("A", 0), C, 1e-9 * C);
    // What the NAPL loses, the water gains in its volume of 0.2 per unit volume, so the sum stays
    // at 5 + 0.2 * 0.005 = 5.001.
    EXPECT_NEAR(Value("N", 0) + V_A * Value("A", 0), 5.0 + V_A * 0.005, 1e-12);
    // Node 1 gives up at most the NAPL it holds.
    EXPECT_GE(Value("N", 1), 0.0);
    // The gain of the water at node 1 is limited by the 1e-4 of NAPL there; the small factor
    // leaves room for rounding.
    EXPECT_LE(V_A * (Value("A", 1) - 0.005), 1e-4 * (1.0 + 1e-9));
    EXPECT_NEAR(Value("N", 1) + V_A * Value("A", 1), 1e-4 + V_A * 0.005, 1e-12);
}
}  // namespace
}  // namespace trx::test
