#include "process/source_term_analytical.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "control/time_discretization.h"
#include "process/source_term_values.h"
#include "tests/process/condition_fixture.h"

namespace
{
using trx::test::CallResult;

// S = 2, b = 1, R = 4, P = 1, Q = 3: F = b S / R = 0.5 and
// kappa = b S / ((P Q + b) R) = 0.125.
constexpr double kF = 0.5;
constexpr double kKappa = 0.125;
constexpr double kDt = 10.0;

// The ANALYTICAL term of a GROUNDWATER_FLOW process on the strip; its
// records at node 1 (x = 1, the corner of two unit squares).
class AnalyticalTerm : public trx::test::ConditionFixture
{
protected:
    void SetUp() override
    {
        ConditionFixture::SetUp();
        mesh_ = trx::test::MakeStripMesh();
        process_ = &AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", mesh_.get(), 1);
        record_.geo_node_number = record_.msh_node_number = 1;
        record_.node_area = 2.0;
        time_.step_size = kDt;
        process_->time_record = &time_;
    }
    // Reads the term with `count` past values, updated every `interval`
    // steps, times `factor`.
    // The material values (group, S, b, R, Q, P) are those of kF and kKappa
    // unless given.
    const CSourceTerm& Term(int count, int interval, double factor,
                            const std::string& end = "#STOP\n",
                            const std::string& values = "0 2 1 4 3 1")
    {
        ReadFileWith("st",
                     "#SOURCE_TERM\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n"
                     " $GEO_TYPE\n  DOMAIN\n $DIS_TYPE\n  ANALYTICAL " +
                         values + " " + std::to_string(count) + " " + std::to_string(interval) +
                         " " + std::to_string(factor) + "\n" + end,
                     [](const std::string& b, GEOLIB::GEOObjects& g, const std::string& n)
                     { STRead(b, g, n); });
        return *st_registry.back();
    }
    // Step n at t = n dt with the old head u at node 1: the term's value.
    double Step(const CSourceTerm& st, long n, double u)
    {
        current_time_step = n;
        current_time = n * kDt;
        process_->SetNodeValueAt(1, 0, u);
        return st.GetAnalyticalNodeValue(record_);
    }

    std::unique_ptr<CFEMesh> mesh_;
    CTimeDiscretization time_;
    CQVProcess* process_ = nullptr;
    CSTNodeRecord record_;
};

// A step of the node value by d after step 1: the flux into a medium
// without end, -F factor A d / sqrt(pi kappa (t - t1)).
double StepResponse(double d, double factor, double area, double t)
{
    return -kF * factor * area * d / std::sqrt(M_PI * kKappa * (t - kDt));
}

TEST_F(AnalyticalTerm, StepChangeGivesTheSemiInfiniteResponse)
{
    const CSourceTerm& st = Term(20, 1, 3.0);
    EXPECT_EQ(Step(st, 1, 0.0), 0.0);
    for (long n = 2; n <= 15; ++n)
    {
        const double j = Step(st, n, 1.5);
        EXPECT_NEAR(j, StepResponse(1.5, 3.0, 2.0, n * kDt), 1e-7 * std::fabs(j)) << n;
        // The iterations of a step evaluate it again: the same value, and
        // the history keeps one entry per step.
        EXPECT_EQ(st.GetAnalyticalNodeValue(record_), j);
    }
}

TEST_F(AnalyticalTerm, StepsBetweenUpdatesKeepTheLastValue)
{
    const CSourceTerm& st = Term(20, 2, 1.0);
    Step(st, 1, 0.0);
    Step(st, 2, 1.0);  // between updates: the value of step 1
    const double third = Step(st, 3, 1.0);
    EXPECT_NEAR(third, StepResponse(1.0, 1.0, 2.0, 3 * kDt), 1e-7 * std::fabs(third));
    // Step 4 keeps it exactly, whatever the node value does.
    EXPECT_EQ(Step(st, 4, 7.0), third);
}

TEST_F(AnalyticalTerm, ValuesBelowEpsilonCountAsZero)
{
    const CSourceTerm& st = Term(20, 1, 1.0);
    Step(st, 1, -3.0);
    EXPECT_EQ(Step(st, 2, 1e-17), 0.0);
    const double j = Step(st, 3, 1.0);
    // The change of 1 after step 2: dated at t2.
    EXPECT_NEAR(j, -kF * 2.0 / std::sqrt(M_PI * kKappa * kDt), 1e-7 * std::fabs(j));
}

TEST_F(AnalyticalTerm, FullHistoryMergesItsTwoOldestEntries)
{
    const CSourceTerm& st = Term(10, 1, 1.0);
    for (long s = 1; s <= 12; ++s)
    {
        current_time_step = s;
        st.SetNodePastValue(1, 1, static_cast<double>(s));
    }
    const double* values = node_history_registry[1].arrays.data() + 10;
    // Step 11 merged 1 and 2 into 1.5, step 12 merged 1.5 (for two values)
    // and 3 into their mean 2.
    const double expect[10] = {12, 11, 10, 9, 8, 7, 6, 5, 4, 2};
    for (int i = 0; i < 10; ++i)
        EXPECT_DOUBLE_EQ(values[i], expect[i]) << i;
    EXPECT_EQ(node_history_registry[1].reference_values[0], 1.0);
}

TEST_F(AnalyticalTerm, DomainTermsTakeTheirWeightAndLimitFromTheVolumes)
{
    // Node 1 is a corner of two unit squares: V = 2 x 1 / 4 = 0.5, weight
    // A = 2 V = 1, limit E V u with E = 2 x 1 / 4.
    record_.node_area = 0.0;
    for (const double factor : {1e-3, 1e3})
    {
        SCOPED_TRACE(factor);
        STDelete();
        const CSourceTerm& st = Term(20, 1, factor);
        Step(st, 1, 0.0);
        const double j = Step(st, 2, 2.0);
        const double free_flux = StepResponse(2.0, factor, 1.0, 2 * kDt);
        const double limit = 0.5 * 0.5 * 2.0;
        if (std::fabs(free_flux) * kDt <= limit)
        {
            EXPECT_NEAR(j, free_flux, 1e-7 * std::fabs(j));
        }
        else
        {
            EXPECT_NEAR(j, -limit / kDt, 1e-12);
        }
    }
}

TEST_F(AnalyticalTerm, TermsWithoutTheirCountsOrAPositiveKappaEndTheRun)
{
    struct Case
    {
        const char* what;
        std::string file_end;
        std::string values;
        const char* message;
    };
    const Case cases[] = {
        {"no #STOP", "", "0 2 1 4 3 1", "its file must end with #STOP"},
        // P Q + b = 0: kappa has no value.
        {"kappa", "#STOP\n", "0 2 1 4 1 -1", "kappa must be positive"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        STDelete();
        const CSourceTerm& st = Term(20, 1, 1.0, c.file_end, c.values);
        current_time_step = 1;
        const CallResult r = trx::test::Capture([&] { st.GetAnalyticalNodeValue(record_); });
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
    // Too few past values are refused by the reader.
    STDelete();
    const CallResult r = ReadFileWith(
        "st",
        "#SOURCE_TERM\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n $DIS_TYPE\n"
        "  ANALYTICAL 0 2 1 4 3 1 1 1 1.0\n#STOP\n",
        [](const std::string& b, GEOLIB::GEOObjects& g, const std::string& n) { STRead(b, g, n); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Error: $DIS_TYPE value \"1\""), std::string::npos) << r.out;
}
}  // namespace
