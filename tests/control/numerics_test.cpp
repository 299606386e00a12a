/*
 * Writes small keyword files, runs NUMRead on them and checks the records in the global
 * numerics_registry, the printed text and the exit code. Most tests go through the fixture: Read
 * stores the text in a temporary directory and runs the reader under Capture, then Only or a
 * direct index fetches the records. Fatal input shows up as exit code 1 in the captured result, so
 * the test goes on after it. The registry is shared state, so tests that read files in a loop call
 * NUMDelete after each pass. One test builds CNumerics directly, to check the defaults without any
 * file.
 */
#include "control/numerics.h"

#include <gtest/gtest.h>

#include "base/keyword_line_reader.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;
using trx::test::TempDir;
using Tolerances = std::array<double, 6>;

class Numerics : public testing::Test
{
protected:
    // Reads the text as "<dir>/m.num" for a model of processes of these types.
    CallResult Read(const std::string& text, const std::vector<ProcessType>& model_types = {})
    {
        // A second call in the same test overwrites this file, so a loop over cases keeps one path
        // and File() fits every message.
        dir_.Write("m.num", text);
        // NUMRead takes the path without its extension and adds ".num" itself. The expectation
        // inside the lambda is reached only when NUMRead returns; a fatal file ends the call
        // earlier, which is why fatal cases can use this helper too.
        return Capture([&] { EXPECT_TRUE(NUMRead((dir_.path() / "m").string(), model_types)); });
    }

    std::string File() const { return (dir_.path() / "m.num").string(); }

    // Returns the single record of the registry. The reference points at the registry's own
    // record, so it must not be used after NUMDelete.
    const CNumerics& Only()
    {
        // ASSERT_EQ needs a function that returns void, so the size check cannot stop here. at(0)
        // then throws on an empty registry instead of reading past its end.
        EXPECT_EQ(numerics_registry.size(), 1u);
        return *numerics_registry.at(0);
    }

    trx::test::FreshModel model_;
    TempDir dir_;
};

TEST_F(Numerics, BlockWithOnlyTheProcessTypeGetsTheDefaults)
{
    // The blanks before the keyword and before its value must not matter. LIQUID_FLOW gets the
    // general defaults, unlike the names checked in DefaultsByProcessTypeName.
    EXPECT_EQ(Read("#NUMERICS\n $PCS_TYPE\n  LIQUID_FLOW\n#STOP\n").out, "NUMRead\n");
    const CNumerics& n = Only();
    EXPECT_EQ(n.pcs_type_name, "LIQUID_FLOW");
    EXPECT_EQ(n.ls_method, 2);
    EXPECT_EQ(n.ls_max_iterations, 1000);
    EXPECT_EQ(n.ls_error_method, 1);
    EXPECT_EQ(n.ls_error_tolerance, 1e-12);
    EXPECT_EQ(n.ls_precond, 1);
    EXPECT_EQ(n.ls_storage_method, 2);
    EXPECT_EQ(n.linear_time_weighting, 1.0);
    EXPECT_EQ(n.nonlinear_error_method, ErrorMethod::LMAX);
    EXPECT_EQ(n.coupling_error_method, ErrorMethod::LMAX);
    // With neither an iteration nor a coupling keyword in the block, both sets end as 1. Once
    // $NON_LINEAR_ITERATION is given alone, the coupling set comes out as -1 instead, as the next
    // test shows.
    EXPECT_EQ(n.nonlinear_tolerances, Tolerances({1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(n.coupling_tolerances, Tolerances({1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(n.nonlinear_iteration_type, NonlinearIterationType::NOT_GIVEN);
    EXPECT_EQ(n.nonlinear_max_iterations, 1);
    EXPECT_EQ(n.plasticity_tolerance, 0.0);
    // These two names mean that nothing is coupled. When a process type is coupled, the variable
    // name stays at "NONE".
    EXPECT_EQ(n.coupled_pv_name, "NONE");
    EXPECT_EQ(n.coupled_pcs_type_name, "INVALID_PROCESS");
    EXPECT_EQ(n.gauss_points, 3);
    EXPECT_EQ(n.fem_fct, -1);
    EXPECT_FALSE(n.HasDynamicParameters());
}

TEST_F(Numerics, NonLinearIterationFillsMissingTolerancesFromTheOneBefore)
{
    // The value line holds the iteration type, the error method, the iteration limit, the
    // relaxation and then up to six tolerances. Here 1e-3 goes to index 0 and 1e-4 to index 1, and
    // the last one given is repeated up to index 5. The block is also complete without #STOP,
    // because the end of the file closes it.
    Read("#NUMERICS\n$NON_LINEAR_ITERATION\nPICARD LMAX 20 0.0 1e-3 1e-4\n");
    const CNumerics& n = Only();
    EXPECT_EQ(n.nonlinear_iteration_type, NonlinearIterationType::PICARD);
    EXPECT_EQ(n.nonlinear_max_iterations, 20);
    EXPECT_EQ(n.nonlinear_tolerances, Tolerances({1e-3, 1e-4, 1e-4, 1e-4, 1e-4, 1e-4}));
    EXPECT_EQ(n.coupling_error_method, ErrorMethod::LMAX);
    // No keyword asks for coupling, so these are -1, which no valid file value can be, since
    // tolerances must be greater than 0.
    EXPECT_EQ(n.coupling_tolerances, Tolerances({-1, -1, -1, -1, -1, -1}));
}

TEST_F(Numerics, IterationWordsAndSingleToleranceMethods)
{
    // ENORM works with one tolerance: 1e-6 is spread over all six places and the 7 and 8 behind it
    // are ignored. EVNORM takes six separate values. The first case also shows that the plural
    // keyword is accepted and that NEWTON_RAPHSON means NEWTON.
    const std::tuple<const char*, NonlinearIterationType, ErrorMethod, Tolerances> cases[] = {
        {"$NON_LINEAR_ITERATIONS\nNEWTON_RAPHSON ENORM 5 0.5 1e-6 7 8",
         NonlinearIterationType::NEWTON,
         ErrorMethod::ENORM,
         {1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6}},
        {"$NON_LINEAR_ITERATION\nJFNK EVNORM 5 0.5 1 2 3 4 5 6",
         NonlinearIterationType::JFNK,
         ErrorMethod::EVNORM,
         {1, 2, 3, 4, 5, 6}}};
    for (const auto& [block, type, method, tolerances] : cases)
    {
        Read(std::string("#NUMERICS\n") + block + "\n");
        const CNumerics& n = Only();
        EXPECT_EQ(n.nonlinear_iteration_type, type) << block;
        EXPECT_EQ(n.nonlinear_error_method, method) << block;
        EXPECT_EQ(n.nonlinear_relaxation, 0.5) << block;
        EXPECT_EQ(n.nonlinear_tolerances, tolerances) << block;
        // The next pass must start from an empty registry, or Only would count two records and
        // return the one from this pass.
        NUMDelete();
    }
}

TEST_F(Numerics, OverallCouplingAdoptsTenTimesTheNonLinearTolerance)
{
    // $OVERALL_COUPLING has to stand before the block it is meant for. HEAT_TRANSPORT gives no
    // $COUPLING_CONTROL, but its own iteration tolerance of 1e-4 can be used, so the reader warns
    // and goes on with 10 * 1e-4 = 1e-3. Without that tolerance the same request is fatal, as
    // FatalBlocks checks.
    const auto r = Read(
        "$OVERALL_COUPLING\n1 5\n#NUMERICS\n$PCS_TYPE\nHEAT_TRANSPORT\n"
        "$NON_LINEAR_ITERATION\nPICARD ENORM 10 0.0 1e-4\n#STOP\n");
    EXPECT_EQ(r.out,
              "NUMRead\nWARNING in NUMRead. Overall coupling requested, but HEAT_TRANSPORT was "
              "not\nsupplied with coupling tolerance. Adopting 10*non_linear_tolerance.\n");
    const CNumerics& n = Only();
    EXPECT_TRUE(n.coupling_control_given);
    EXPECT_EQ(n.coupling_error_method, ErrorMethod::ENORM);
    // The value comes from a multiplication and may differ from 1e-3 in the last bits, hence the
    // comparison with a small margin.
    for (double t : n.coupling_tolerances)
        EXPECT_DOUBLE_EQ(t, 1e-3);
}

TEST_F(Numerics, OverallCouplingAfterTheLastBlockAffectsNoRecord)
{
    // The request counts for blocks that follow it. None follows here, so X gets no coupling flag,
    // and the reader does not complain that X lacks a coupling tolerance.
    EXPECT_EQ(Read("#NUMERICS\n$PCS_TYPE\nX\n$OVERALL_COUPLING\n1 2\n").out, "NUMRead\n");
    EXPECT_FALSE(Only().coupling_control_given);
}

TEST_F(Numerics, CouplingControlWithoutNonLinearSettingsServesBoth)
{
    // A coupling tolerance without iteration settings is copied the other way, into the nonlinear
    // fields. ENORM spreads 1e-5 over the six places, so index 5 holds it as well. The iteration
    // type cannot be derived from this and stays NOT_GIVEN. The $COUPLED_PROCESS line holds a name
    // and the lowest and highest iteration counts.
    Read("#NUMERICS\n$COUPLING_CONTROL\nENORM 1e-5\n$COUPLED_PROCESS\nTEMPERATURE1 2 6\n");
    const CNumerics& n = Only();
    EXPECT_TRUE(n.process_coupling_given);
    EXPECT_EQ(n.coupled_pv_name, "TEMPERATURE1");
    EXPECT_EQ(n.coupling_min_iterations, 2);
    EXPECT_EQ(n.coupling_max_iterations, 6);
    EXPECT_EQ(n.nonlinear_error_method, ErrorMethod::ENORM);
    EXPECT_EQ(n.nonlinear_tolerances, n.coupling_tolerances);
    EXPECT_EQ(n.nonlinear_tolerances[5], 1e-5);
    EXPECT_EQ(n.nonlinear_iteration_type, NonlinearIterationType::NOT_GIVEN);
}

TEST_F(Numerics, CoupledProcessNamesAPrimaryVariableAProcessOrNothing)
{
    // The model holds HEAT_TRANSPORT only. The first block therefore finds its partner process,
    // while MASS_TRANSPORT in the second is neither a process of this model nor a primary
    // variable. TEMPERATURE1 in the test above needed no model process, because it names a
    // variable.
    const auto r = Read(
        "#NUMERICS\n$COUPLING_CONTROL\nLMAX 1e-3\n$COUPLED_PROCESS\nHEAT_TRANSPORT 1 3\n"
        "#NUMERICS\n$COUPLED_PROCESS\nMASS_TRANSPORT 1 3\n",
        {ProcessType::HEAT_TRANSPORT});
    // The first record must survive the failure in the second block. Whether the failed block
    // leaves a record too is left open, so the size is only bounded from below.
    ASSERT_GE(numerics_registry.size(), 1u);
    EXPECT_EQ(numerics_registry[0]->coupled_pcs_type_name, "HEAT_TRANSPORT");
    EXPECT_EQ(numerics_registry[0]->coupled_pv_name, "NONE");
    EXPECT_TRUE(numerics_registry[0]->process_coupling_given);
    // No such process: the coupling would be dropped, so the run ends.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("NUMRead\nWARNING. $COUPLED_PROCESS keyword encountered, but a valid "
                         "process OR primary variable was not found.\n"),
              std::string::npos)
        << r.out;
}

TEST_F(Numerics, FatalBlocks)
{
    // Each message is followed by the line that names the file (and the line
    // read last, where the message is about a line).
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"$COUPLING_ITERATIONS\n5\n",
         "$COUPLING_ITERATIONS keyword obsolete.\nUse $COUPLING_CONTROL and $COUPLED_PROCESS "
         "for process couplings.\n",
         ", line 2"},
        {"$COUPLING_CONTROL\nBNORM 1e-3\n",
         "ERROR in NUMRead. BNORM not configured for process couplings.\nWe suggest ENORM as a "
         "valid companion for NEWTON couplings.\n",
         ", line 3"},
        {"$PCS_TYPE\nGROUNDWATER_FLOW\n$COUPLED_PROCESS\nTEMPERATURE1 1 2\n",
         "ERROR in NUMRead. Process coupling requested, but GROUNDWATER_FLOW was not\nsupplied "
         "with coupling tolerance. See $COUPLING_CONTROL keyword to enter this.\n",
         ""},
        {"$NON_LINEAR_ITERATION\nPICARD L2 10 0 1e-3\n", "convertErrorMethod #L2# not found\n",
         ", line 3"}};
    for (const auto& [block, message, line] : cases)
    {
        const auto r = Read(std::string("#NUMERICS\n") + block);
        EXPECT_EQ(r.exit_code, 1) << block;
        EXPECT_EQ(r.out,
                  std::string("NUMRead\n") + message + "  file \"" + File() + "\"" + line + "\n")
            << block;
        NUMDelete();
    }
    // The request counts even without a value line behind it. RICHARDS_FLOW gives neither a
    // coupling tolerance nor an iteration tolerance that could be multiplied by 10, so the warning
    // of the HEAT_TRANSPORT case becomes an error.
    const auto r = Read("$OVERALL_COUPLING\n#NUMERICS\n$PCS_TYPE\nRICHARDS_FLOW\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "NUMRead\nERROR in NUMRead. Overall coupling requested, but RICHARDS_FLOW was "
              "not\nsupplied with coupling tolerance. See $COUPLING_CONTROL keyword to enter "
              "this.\n  file \"" +
                  File() + "\"\n");
}

// Broken files: each bad value ends the run naming the keyword, the value,
// the file and the line; a keyword without its value, an over-long line and a
// file that holds no block are reported, and the records read are kept.
TEST_F(Numerics, BrokenFiles)
{
    struct Case
    {
        std::string text;
        // Empty when reading runs to its end with no more than a warning; 1 when the value ends
        // the run.
        std::optional<int> exit_code;
        std::string message;                  // after "NUMRead\n"; <file> is the file's path
        // Compared only in rows without an exit code, so the fatal rows can leave it out.
        std::vector<std::string> types = {};  // process-type names of the records kept
    };
    // One character above the limit gives the shortest line that must be refused. The expected
    // message spells the limit out as 2047.
    const std::string long_line(kMaxKeywordLineLength + 1, 'x');
    // 1e999 is too large for a double and is refused like nan. When a keyword lacks its value, the
    // line in its place is not swallowed: after the empty $PCS_TYPE the second #NUMERICS still
    // opens a block, giving "default" and "B". The over-long line stops the reading, so "A" is
    // kept and "B" is not reached. A misspelt block header is fatal because its whole block would
    // be lost, while a misspelt keyword inside a block only gives a warning.
    const Case cases[] = {
        {"#NUMERICS\n$LINEAR_SOLVER\n2 1 nan 10\n", 1,
         "Error: $LINEAR_SOLVER value \"nan\" is not a finite number\n  file \"<file>\", line 3\n"},
        {"#NUMERICS\n$LINEAR_SOLVER\n2 1 1e999 10\n", 1,
         "Error: $LINEAR_SOLVER value \"1e999\" is not a finite number\n  file \"<file>\", line "
         "3\n"},
        {"#NUMERICS\n$LINEAR_SOLVER\n2 1 1e-10 -5\n", 1,
         "Error: $LINEAR_SOLVER value \"-5\" must be at least 1\n  file \"<file>\", line 3\n"},
        {"#NUMERICS\n$LINEAR_SOLVER\n2 9 1e-10 5\n", 1,
         "Error: $LINEAR_SOLVER value \"9\" must be from 0 to 6\n  file \"<file>\", line 3\n"},
        {"#NUMERICS\n$ELE_GAUSS_POINTS\n5junk\n", 1,
         "Error: $ELE_GAUSS_POINTS value \"5junk\" is not an integer\n  file \"<file>\", line "
         "3\n"},
        {"#NUMERICS\n$ELE_GAUSS_POINTS\n-2\n", 1,
         "Error: $ELE_GAUSS_POINTS value \"-2\" must be at least 1\n  file \"<file>\", line 3\n"},
        {"#NUMERICS\n$NON_LINEAR_ITERATION\nPICARD LMAX 10 0 -1e-3\n", 1,
         "Error: $NON_LINEAR_ITERATION value \"-1e-3\" must be greater than 0\n  file "
         "\"<file>\", line 3\n"},
        {"#NUMERICS\n$COUPLING_CONTROL\nENORM 0\n", 1,
         "Error: $COUPLING_CONTROL value \"0\" must be greater than 0\n  file \"<file>\", line "
         "3\n"},
        {"#NUMERICS\n$LOCAL_PICARD1\n-1 1e-3\n", 1,
         "Error: $LOCAL_PICARD1 value \"-1\" must be at least 1\n  file \"<file>\", line 3\n"},
        {"#NUMERICS\n$FEM_FCT\n1 -1 0.5\n", 1,
         "Error: $FEM_FCT value \"-1\" is not a whole number\n  file \"<file>\", line 3\n"},
        {"#NUMERICS\n$PCS_TYPE\n#NUMERICS\n$PCS_TYPE\nB\n",
         std::nullopt,
         "Warning: $PCS_TYPE has no value; the line in its place is read as the next keyword "
         "line\n  file \"<file>\", line 3\n",
         {"default", "B"}},
        {"#NUMERICS\n$PCS_TYPE\n$ELE_GAUSS_POINTS\n2\n",
         std::nullopt,
         "Warning: $PCS_TYPE has no value; the line in its place is read as the next keyword "
         "line\n  file \"<file>\", line 3\n",
         {"default"}},
        {"#NUMERICS\n$NON_LINEAR_ITERATION\n",
         std::nullopt,
         "Warning: $NON_LINEAR_ITERATION has no value; the input ends after it\n  file "
         "\"<file>\", line 2\n",
         {"default"}},
        {"#NUMERICS\n$PCS_TYPE\nA\n" + long_line + "\n#NUMERICS\n$PCS_TYPE\nB\n",
         std::nullopt,
         "Warning: a line longer than 2047 characters ends the input here\n  file \"<file>\", "
         "line 4\n",
         {"A"}},
        {"#NUMERIC\n$PCS_TYPE\nA\n", 1,
         "Error: block header \"#NUMERIC\" is no block of this file (did you mean "
         "\"#NUMERICS\"?); its block would be skipped; the blocks of this file are "
         "\"#NUMERICS\", \"#STOP\"\n  file \"<file>\", line 1, word \"#NUMERIC\"\n"},
        {"#NUMERICS\n$LINEAR_SOLVER\n2 1 1e-10 5 1 99 2\n", 1,
         "Error: $LINEAR_SOLVER preconditioner 99 is no preconditioner: its code is made of the "
         "digits 0 and 1 (units: diagonal scaling, tens: correction form, hundreds: "
         "factorisation)\n  file \"<file>\", line 3\n"},
        {"#NUMERICS\n$LINEAR_SOLVER\n2 1 1e-10 5 1 1 99\n", 1,
         "Error: $LINEAR_SOLVER value \"99\" must be from 1 to 6\n  file \"<file>\", line 3\n"},
        {"#NUMERICS\n$PCS_TYPE\nA\n$LINEAR_SOLVR\n2 1 1e-10 5\n",
         std::nullopt,
         "Warning: unknown keyword \"$LINEAR_SOLVR\" in #NUMERICS is skipped; did you mean "
         "\"$LINEAR_SOLVER\"?\n  file \"<file>\", line 4, word \"$LINEAR_SOLVR\"\n",
         {"A"}},
    };
    for (const Case& c : cases)
    {
        const auto r = Read(c.text);
        // The start of the text is enough to tell the cases apart and keeps the over-long line out
        // of the failure output.
        EXPECT_EQ(r.exit_code, c.exit_code) << c.text.substr(0, 80);
        std::string expected = c.message;
        expected.replace(expected.find("<file>"), 6, File());
        EXPECT_EQ(r.out, "NUMRead\n" + expected) << c.text.substr(0, 80);
        if (!c.exit_code)
        {
            // The names are collected in registry order, so the comparison checks the order of the
            // blocks as well as their number.
            std::vector<std::string> types;
            for (const CNumerics* n : numerics_registry)
                types.push_back(n->pcs_type_name);
            EXPECT_EQ(types, c.types) << c.text.substr(0, 80);
        }
        NUMDelete();
    }
}

TEST_F(Numerics, LinearSolverLines)
{
    // The two forms of the value line. The numeric one gives method, error method, tolerance,
    // iteration limit, time weighting, preconditioner and storage. The petsc one gives solver and
    // preconditioner by name, then tolerance, iteration limit and time weighting.
    Read(
        "#NUMERICS\n$LINEAR_SOLVER\n 805 6 1e-9 500 0.5 101 4\n"
        "#NUMERICS\n$LINEAR_SOLVER\npetsc bcgs bjacobi 1e-8 300 0.6\n");
    ASSERT_EQ(numerics_registry.size(), 2u);
    const CNumerics& a = *numerics_registry[0];
    EXPECT_EQ(a.ls_method, 805);
    EXPECT_EQ(a.ls_error_method, 6);
    EXPECT_EQ(a.ls_error_tolerance, 1e-9);
    EXPECT_EQ(a.ls_max_iterations, 500);
    EXPECT_EQ(a.linear_time_weighting, 0.5);
    EXPECT_EQ(a.ls_precond, 101);
    EXPECT_EQ(a.ls_storage_method, 4);
    const CNumerics& b = *numerics_registry[1];
    EXPECT_EQ(b.external_solver_name, "bcgs");
    EXPECT_EQ(b.external_precond_name, "bjacobi");
    EXPECT_EQ(b.ls_error_tolerance, 1e-8);
    EXPECT_EQ(b.ls_max_iterations, 300);
    EXPECT_EQ(b.linear_time_weighting, 0.6);
    // The petsc line carries none of these codes, so they keep the general defaults from the first
    // test.
    EXPECT_EQ(b.ls_method, 2);
    EXPECT_EQ(b.ls_error_method, 1);
    EXPECT_EQ(b.ls_precond, 1);
    EXPECT_EQ(b.ls_storage_method, 2);
}

TEST_F(Numerics, OldNonLinearSolverKeyword)
{
    // The NEWTON line has one number more than the PICARD line: its second value, 1e-8, is the
    // plasticity tolerance. Read with the wrong layout, the 40 of the PICARD line would land in
    // another field.
    const auto r = Read(
        "#NUMERICS\n$NON_LINEAR_SOLVER\nNEWTON 1e-6 1e-8 30 0.7\n"
        "#NUMERICS\n$NON_LINEAR_SOLVER\nPICARD 1e-3 40 1.0\n");
    const std::string notice =
        " --\n Using old $NON_LINEAR_SOLVER keyword.\n Eventually this will be obsolete. "
        "Consider switching to\n $NON_LINEAR_ITERATIONS for better results and greater "
        "flexibility.\n --\n";
    // The notice is printed once per use of the keyword, hence twice for two blocks.
    EXPECT_EQ(r.out, "NUMRead\n" + notice + notice);
    ASSERT_EQ(numerics_registry.size(), 2u);
    const CNumerics& newton = *numerics_registry[0];
    // The old line names no error method. It follows from the iteration word: BNORM for NEWTON and
    // LMAX for PICARD.
    EXPECT_EQ(newton.nonlinear_error_method, ErrorMethod::BNORM);
    EXPECT_EQ(newton.nonlinear_tolerances[0], 1e-6);
    EXPECT_EQ(newton.plasticity_tolerance, 1e-8);
    EXPECT_EQ(newton.nonlinear_max_iterations, 30);
    EXPECT_EQ(newton.nonlinear_relaxation, 0.7);
    const CNumerics& picard = *numerics_registry[1];
    EXPECT_EQ(picard.nonlinear_error_method, ErrorMethod::LMAX);
    EXPECT_EQ(picard.nonlinear_tolerances[0], 1e-3);
    EXPECT_EQ(picard.nonlinear_max_iterations, 40);
}

TEST_F(Numerics, ElementAndProcessOptions)
{
    const auto r = Read(
        "#NUMERICS\n$RENUMBER\n2 7\n$PLASTICITY_TOLERANCE\n1e-9\n"
        "$EXTERNAL_SOLVER_OPTION\n   -ksp_type cg  -pc_type jacobi  \n"
        "$ELE_GAUSS_POINTS\n2\n$ELE_MASS_LUMPING\n1\n$ELE_UPWINDING\n0.5 1\n$ELE_SUPG\n1 2 3\n"
        "$GRAVITY_PROFILE\n1\n$DYNAMIC_DAMPING\n0.7\n$LOCAL_PICARD1\n9 1e-5\n"
        "$NON_LINEAR_UPDATE_VELOCITY\n1\n$FEM_FCT\n1 1 0.5\n$UNKNOWN_KEYWORD\n4\n");
    EXPECT_EQ(r.out,
              "NUMRead\n->SUPG method is selected.\n->FEM_FCT method is selected.\n"
              "Warning: unknown keyword \"$UNKNOWN_KEYWORD\" in #NUMERICS is skipped\n  file \"" +
                  File() + "\", line 26, word \"$UNKNOWN_KEYWORD\"\n");
    const CNumerics& n = Only();
    EXPECT_EQ(n.renumber_method, 2);
    EXPECT_EQ(n.renumber_parameter, 7);
    EXPECT_EQ(n.plasticity_tolerance, 1e-9);
    // Blanks at both ends are removed, but the two blanks between the options stay.
    EXPECT_EQ(n.external_solver_option, "-ksp_type cg  -pc_type jacobi");
    EXPECT_EQ(n.gauss_points, 2);
    EXPECT_EQ(n.mass_lumping, 1);
    EXPECT_EQ(n.upwinding_parameter, 0.5);
    EXPECT_EQ(n.upwinding_method, 1);
    EXPECT_EQ(n.supg, (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(n.gravity_profile, 1);
    // Only 0.7 is given; the two values not in the file are filled with 0.51.
    EXPECT_EQ(n.dynamic_damping, (std::vector<double>{0.7, 0.51, 0.51}));
    EXPECT_TRUE(n.HasDynamicParameters());
    EXPECT_EQ(n.local_picard_max_iterations, 9);
    EXPECT_EQ(n.local_picard_tolerance, 1e-5);
    EXPECT_EQ(n.nonlinear_update_velocity, 1);
    EXPECT_EQ(n.fem_fct, 1);
    EXPECT_EQ(n.fct_prelimiter, 1u);
    EXPECT_EQ(n.fct_constant, 0.5);
}

TEST_F(Numerics, DefaultsByProcessTypeName)
{
    // The constructor alone chooses the defaults from the name, so neither a file nor the registry
    // is involved.
    const CNumerics deformation("DEFORMATION");
    EXPECT_EQ(deformation.ls_error_method, 2);
    EXPECT_EQ(deformation.ls_max_iterations, 2000);
    EXPECT_EQ(deformation.ls_precond, 100);
    EXPECT_EQ(deformation.ls_storage_method, 4);
    EXPECT_EQ(deformation.nonlinear_max_iterations, 1);
    const CNumerics richards("RICHARDS_FLOW");
    EXPECT_EQ(richards.ls_error_tolerance, 1e-10);
    EXPECT_EQ(richards.ls_precond, 4);
    EXPECT_EQ(richards.ls_storage_method, 4);
    EXPECT_EQ(richards.mass_lumping, 1);
    EXPECT_EQ(richards.upwinding_parameter, 0.5);
    EXPECT_EQ(richards.nonlinear_max_iterations, 25);
    const CNumerics other("DEFORMATION_FLOW");  // exact names only
    // A match on the start of the name would give 100 here, the value for DEFORMATION.
    EXPECT_EQ(other.ls_precond, 1);
}

TEST_F(Numerics, MissingFileIsSilentAndStopEndsTheFile)
{
    // Capture is used directly because Read expects NUMRead to return true. Even the "NUMRead"
    // line is not printed, so a model without this file leaves no trace in the output.
    const auto r = Capture([] { EXPECT_FALSE(NUMRead("/nonexistent/dir/m", {})); });
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(numerics_registry.empty());
    // The failed read above left the registry empty, so no NUMDelete is needed before Only. The
    // block of B lies behind #STOP and must not be read.
    Read("#NUMERICS\n$PCS_TYPE\nA\n#STOP\n#NUMERICS\n$PCS_TYPE\nB\n");
    EXPECT_EQ(Only().pcs_type_name, "A");
}
}  // namespace
