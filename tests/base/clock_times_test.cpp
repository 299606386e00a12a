/*
 * Checks how CClockTimes books processor time and reports it. Start and Stop bracket a piece of
 * work, and the first letter of the name given to Stop picks the category whose list and total
 * take the duration. The report tests skip the timing: they fill lists and totals with chosen
 * seconds through Book, let ReportRun call WriteReport, and compare standard output and the
 * written file character by character. Model paths and the precision of standard output are shared
 * by the whole program, so ReportRun sets them back after each report. The last test covers the
 * global registry of clocks.
 */
#include "base/clock_times.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <iostream>

#include "base/model_paths.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;
using trx::test::ReadFile;
using trx::test::TempDir;

// These three headers are compared exactly, column spacing included, so a change to the report's
// layout has to be repeated here.
constexpr const char* kFileHeader =
    "Step   Flow   Transport  KinReactions  EquiReactions ReactDeact Total\n";
constexpr const char* kTotalsHeader =
    "TotalFlow   TotalTransport  TotalKinReactions  TotalEquiReactions  TotalReactDeact  Total\n";
constexpr const char* kSummaryHead =
    "ClockTimes: \n"
    "Unit   Flow:  Transport:  KinReactions:  EquiReactions:  ReactDeact:  total: \n";

// Books one duration per category through the totals and lists, as Stop does.
void Book(std::vector<double>& list, double& total, double seconds)
{
    // List and total get the same seconds because WriteReport takes its rows from the lists and
    // its sums from the totals; feeding only one would make the two disagree.
    list.push_back(seconds);
    total += seconds;
}

// Runs WriteReport with the model base name in a scratch directory and
// restores the precision of standard output, which the report changes.
struct ReportRun
{
    // The scratch directory is a member so that it lives as long as the run and the tests can
    // still read the report after the constructor has finished.
    TempDir dir;
    std::string out;
    std::filesystem::path file;

    // `old_file` is written to the report's file before the report runs.
    explicit ReportRun(const CClockTimes& clock, const std::string& old_file = "")
    {
        // Must come before WriteReport, which derives the name of its file from the model base
        // name: base "m" gives m_ClockTimes.txt.
        SetModelPaths((dir.path() / "m").string());
        file = dir.path() / "m_ClockTimes.txt";
        if (!old_file.empty())
            dir.Write("m_ClockTimes.txt", old_file);
        const std::streamsize precision = std::cout.precision();
        out = Capture([&] { clock.WriteReport(); }).out;
        std::cout.precision(precision);
        // The model paths are global, so the scratch base name is taken away again before another
        // test runs.
        SetModelPaths("");
    }
};

TEST(ClockTimes, StopBooksByFirstLetter)
{
    // "EquiReact" differs from the category's full name on purpose: the first letter alone
    // decides.
    const char* names[] = {"Flow", "Transport", "KinReactions", "EquiReact", "ReactDeact"};
    for (int k = 0; k < 5; ++k)
    {
        CClockTimes c;
        c.Start();
        c.Stop(names[k]);
        const std::vector<double>* lists[] = {&c.flow_times, &c.transport_times,
                                              &c.kin_reactions_times, &c.equi_reactions_times,
                                              &c.react_deact_times};
        // Looks at all five lists for each name, so a booking that also lands in a second category
        // fails the test.
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(lists[j]->size(), j == k ? 1u : 0u) << names[k] << " list " << j;
        // Nothing runs between Start and Stop, so a duration of zero ticks is legitimate.
        EXPECT_GE(c.last_duration, 0.0);
    }
}

TEST(ClockTimes, WithoutKeptBookingsOnlyTheTotalsGrow)
{
    CClockTimes c;
    c.keep_bookings = false;
    c.Start();
    c.start_ticks -= 1500;  // a booking of 1.5 s at least
    c.Stop("Flow");
    // With keep_bookings off the list stays empty while the total still grows; after a single
    // booking the total equals last_duration exactly.
    EXPECT_TRUE(c.flow_times.empty());
    EXPECT_GE(c.flow_total, 1.5);
    EXPECT_EQ(c.flow_total, c.last_duration);
}

TEST(ClockTimes, OtherFirstLettersBookNothing)
{
    // "Heat" begins with a letter of no category, "flow" shows that case matters, and the empty
    // name has no first letter at all.
    for (const char* name : {"Heat", "flow", ""})
    {
        CClockTimes c;
        c.Start();
        c.Stop(name);
        EXPECT_TRUE(c.flow_times.empty() && c.transport_times.empty() &&
                    c.kin_reactions_times.empty() && c.equi_reactions_times.empty() &&
                    c.react_deact_times.empty())
            << name;
        EXPECT_EQ(c.flow_total + c.transport_total + c.kin_reactions_total +
                      c.equi_reactions_total + c.react_deact_total,
                  0.0);
    }
}

// Processor time of this process in seconds, read independently of the
// clock under test.
double ProcessSeconds()
{
    // Counts the processor time of all threads of the process, not wall time, so waiting for a
    // busy machine does not lengthen the measurement.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

TEST(ClockTimes, StopBooksTheProcessorSecondsOfTheWork)
{
    // Work for at least 0.2 processor seconds between Start and Stop; the
    // booked duration must be those seconds (millisecond ticks), whatever the
    // machine's tick rate.
    CClockTimes c;
    // Read before Start, and read again after Stop, so the measured span encloses the booked one.
    const double before = ProcessSeconds();
    c.Start();
    // Volatile keeps the compiler from dropping the additions, whose result nobody uses.
    volatile double sink = 0.0;
    while (ProcessSeconds() - before < 0.2)
        for (long i = 0; i < 100000; ++i)
            sink = sink + 1e-9 * static_cast<double>(i);
    c.Stop("Flow");
    const double measured = ProcessSeconds() - before;
    // The allowance is a fixed 0.01 s for coarse ticks plus 5 % of the span: at 0.2 s measured,
    // the booking may be off by 0.02 s.
    EXPECT_NEAR(c.flow_total, measured, 0.01 + 0.05 * measured);
    EXPECT_EQ(c.flow_total, c.last_duration);
}

TEST(ClockTimes, ReportOfOneRow)
{
    CClockTimes c;
    // All five values are sums of powers of two, so the total 4 and the shares are exact in binary
    // and the printed digits do not depend on rounding noise.
    Book(c.flow_times, c.flow_total, 1.0);
    Book(c.transport_times, c.transport_total, 2.0);
    Book(c.kin_reactions_times, c.kin_reactions_total, 0.5);
    Book(c.equi_reactions_times, c.equi_reactions_total, 0.25);
    Book(c.react_deact_times, c.react_deact_total, 0.25);
    const ReportRun run(c);

    // Totals 1, 2, 0.5, 0.25, 0.25 of 4 s: 25, 50, 12.5, 6.25, 6.25 and 100 %,
    // two significant digits in the summary.
    EXPECT_EQ(run.out, std::string(kSummaryHead) +
                           "[sec]      1           2            0.5            0.25"
                           "            0.25       4\n"
                           "[%]       25          50             12             6.2"
                           "             6.2   1e+02\n");
    // The file shows 12.5 and 6.25 in full, where the summary's two digits turn them into 12 and
    // 6.2 (exact ties go to the even digit) and 100 into 1e+02.
    EXPECT_EQ(ReadFile(run.file), std::string(kFileHeader) + "0  1  2  0.5  0.25  0.25  4\n\n" +
                                      kTotalsHeader + "1  2  0.5  0.25  0.25  4 \n" +
                                      "25  50  12.5  6.25  6.25  100\n");
}

TEST(ClockTimes, RowsRunToTheLongestListPaddedWithZero)
{
    // Flow has three bookings, transport two and the reactions one each, so three rows are due.
    // The last column is the row's sum: 1 + 0.5 + 1 + 1 + 1 = 4.5, then 3 + 0.5 = 3.5, then 2,
    // together the total of 10.
    CClockTimes c;
    for (double s : {1.0, 3.0, 2.0})
        Book(c.flow_times, c.flow_total, s);
    Book(c.transport_times, c.transport_total, 0.5);
    Book(c.transport_times, c.transport_total, 0.5);
    Book(c.kin_reactions_times, c.kin_reactions_total, 1.0);
    Book(c.equi_reactions_times, c.equi_reactions_total, 1.0);
    Book(c.react_deact_times, c.react_deact_total, 1.0);
    const ReportRun run(c);

    // Total 10 s: 60, 10, 10, 10, 10 %.
    EXPECT_EQ(ReadFile(run.file), std::string(kFileHeader) + "0  1  0.5  1  1  1  4.5\n" +
                                      "1  3  0.5  0  0  0  3.5\n" + "2  2  0  0  0  0  2\n\n" +
                                      kTotalsHeader + "6  1  1  1  1  10 \n" +
                                      "60  10  10  10  10  100\n");
}

TEST(ClockTimes, NoReportUnlessAllThreeReactionListsHoldBookings)
{
    // Each round leaves one reaction list empty and fills the other two. Flow is booked every
    // time, which shows that it cannot stand in for a missing reaction list.
    for (int missing = 0; missing < 3; ++missing)
    {
        CClockTimes c;
        Book(c.flow_times, c.flow_total, 1.0);
        std::vector<double>* reactions[] = {&c.kin_reactions_times, &c.equi_reactions_times,
                                            &c.react_deact_times};
        for (int k = 0; k < 3; ++k)
            if (k != missing)
                reactions[k]->push_back(1.0);
        const ReportRun run(c);
        EXPECT_EQ(run.out, "") << missing;
        // Neither the summary nor the file may appear; an empty file would fail too.
        EXPECT_FALSE(std::filesystem::exists(run.file)) << missing;
    }
}

TEST(ClockTimes, ZeroTotalGivesZeroShares)
{
    // Each reaction list needs an entry, even of 0 s, or no report would be written. The shares
    // would be 0 / 0 here, and the report must print 0 rather than nan.
    CClockTimes c;
    c.kin_reactions_times.push_back(0.0);
    c.equi_reactions_times.push_back(0.0);
    c.react_deact_times.push_back(0.0);
    const ReportRun run(c);
    EXPECT_EQ(run.out, std::string(kSummaryHead) +
                           "[sec]      0           0              0               0"
                           "               0       0\n"
                           "[%]        0           0              0               0"
                           "               0       0\n");
    EXPECT_EQ(ReadFile(run.file), std::string(kFileHeader) + "0  0  0  0  0  0  0\n\n" +
                                      kTotalsHeader + "0  0  0  0  0  0 \n" + "0  0  0  0  0  0\n");
}

TEST(ClockTimes, ReportReplacesAnOldFile)
{
    // Flow and transport stay empty, yet the report is written with zeros in their columns. The
    // shares are 2, 1 and 1 of 4 s: 50, 25 and 25 %.
    CClockTimes c;
    Book(c.kin_reactions_times, c.kin_reactions_total, 2.0);
    Book(c.equi_reactions_times, c.equi_reactions_total, 1.0);
    Book(c.react_deact_times, c.react_deact_total, 1.0);
    const ReportRun run(c, "old text that is longer than the new report\n");
    // Compares the whole content, so old text left before or after the new report would fail.
    EXPECT_EQ(ReadFile(run.file), std::string(kFileHeader) + "0  0  0  2  1  1  4\n\n" +
                                      kTotalsHeader + "0  0  2  1  1  4 \n0  0  50  25  25  100\n");
}

TEST(ClockTimes, RegistryCreateAndDelete)
{
    CClockTimes* c = CreateClockTimes();
    // An assertion that ends the test, since front() on an empty vector is undefined. The size of
    // 1 also requires that the registry was empty beforehand.
    ASSERT_EQ(clocktimes_registry.size(), 1u);
    EXPECT_EQ(clocktimes_registry.front(), c);
    EXPECT_TRUE(c->flow_times.empty());
    EXPECT_EQ(c->start_ticks, 0);
    DeleteClockTimes();
    EXPECT_TRUE(clocktimes_registry.empty());
}
}  // namespace
