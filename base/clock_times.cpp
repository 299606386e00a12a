/*
 * Books processor time by category and reports it at the end of the run. Start and Stop share a
 * single start tick, so a Start inside a running measurement also moves the beginning of the outer
 * one. Stop feeds a total and, when bookings are kept, a list; WriteReport prints the totals with
 * their shares first and then writes the lists to a file, row by row. The registry owns the
 * records: pointers given out by CreateClockTimes are dangling after DeleteClockTimes.
 */
#include "base/clock_times.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>

#include "base/model_paths.h"
#include "base/result_file.h"

std::vector<CClockTimes*> clocktimes_registry;

namespace
{
// Processor time in milliseconds.
long ProcessorClockTicks()
{
    // The product is formed in double so that it cannot overflow an integer clock_t; the cast then
    // drops the fraction, so 1234.9 ms count as 1234.
    return static_cast<long>(static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC);
}

// Share of `value` in `total` in percent; 0 for a zero total.
double Percent(double value, double total)
{
    return total != 0.0 ? value / total * 100.0 : 0.0;
}

// The categories are booked independently, so their lists may differ in length; a list that has
// run out counts as 0 in the later rows.
double EntryOrZero(const std::vector<double>& list, std::size_t i)
{
    return i < list.size() ? list[i] : 0.0;
}

// Field widths of the summary's columns: the five categories and the total.
constexpr int kSummaryWidths[6] = {6, 10, 13, 14, 14, 6};

// Taking the array by reference fixes its length at six, in step with kSummaryWidths.
void PrintSummaryRow(const char* unit, const double (&values)[6])
{
    std::cout << unit;
    for (int k = 0; k < 6; ++k)
    {
        if (k > 0)
            std::cout << "  ";
        std::cout << std::setw(kSummaryWidths[k]) << values[k];
    }
    std::cout << "\n";
}
}  // namespace

void CClockTimes::Start()
{
    start_ticks = ProcessorClockTicks();
}

void CClockTimes::Stop(std::string_view category)
{
    stop_ticks = ProcessorClockTicks();
    // Ticks are milliseconds: 1200 at Start and 3700 now give 2.5 seconds. This is set before the
    // category is looked at, so last_duration is renewed even when nothing is booked. start_ticks
    // stays, so a second Stop without a Start measures from the same beginning.
    last_duration = static_cast<double>(stop_ticks - start_ticks) / 1000.0;
    if (category.empty())
        return;
    std::vector<double>* list = nullptr;
    double* total = nullptr;
    // The letter is case sensitive: "flow" reaches the default branch and books nothing.
    switch (category.front())
    {
        case 'F':
            list = &flow_times, total = &flow_total;
            break;
        case 'T':
            list = &transport_times, total = &transport_total;
            break;
        case 'K':
            list = &kin_reactions_times, total = &kin_reactions_total;
            break;
        case 'E':
            list = &equi_reactions_times, total = &equi_reactions_total;
            break;
        case 'R':
            list = &react_deact_times, total = &react_deact_total;
            break;
        default:
            return;
    }
    // The total grows either way, so it equals the sum of its list only if keep_bookings was set
    // for every booking.
    if (keep_bookings)
        list->push_back(last_duration);
    *total += last_duration;
}

void CClockTimes::WriteReport() const
{
    // With keep_bookings clear from the beginning the lists are empty, so the report ends here,
    // before the summary is printed.
    if (kin_reactions_times.empty() || equi_reactions_times.empty() || react_deact_times.empty())
        return;

    // The order of the lists must match that of the totals below and of the column headings, since
    // columns are matched by position alone.
    const std::vector<double>* lists[5] = {&flow_times, &transport_times, &kin_reactions_times,
                                           &equi_reactions_times, &react_deact_times};
    const double totals[5] = {flow_total, transport_total, kin_reactions_total,
                              equi_reactions_total, react_deact_total};
    double total = 0.0;
    for (double t : totals)
        total += t;
    const double seconds[6] = {totals[0], totals[1], totals[2], totals[3], totals[4], total};
    double percents[6];
    // The sixth entry divides the total by itself. Totals of 3 and 1 second with the others at 0
    // give 75, 25, 0, 0, 0 and 100.
    for (int k = 0; k < 6; ++k)
        percents[k] = Percent(seconds[k], total);

    std::cout.precision(2);
    std::cout << "ClockTimes: "
              << "\n"
              << "Unit   Flow:  Transport:  KinReactions:  EquiReactions:  ReactDeact:  total: "
              << "\n";
    PrintSummaryRow("[sec] ", seconds);
    PrintSummaryRow("[%]   ", percents);
    std::cout.flush();

    const std::string file_name = model_base_name + "_ClockTimes.txt";
    trx::ResultFile out(file_name, std::ios::out | std::ios::trunc);
    if (!out)
        return;
    out.precision(6);
    out << "Step   Flow   Transport  KinReactions  EquiReactions ReactDeact Total"
        << "\n";
    std::size_t rows = 0;
    // The longest list sets the number of rows: lists of 3, 2, 2, 2 and 2 bookings give three
    // rows, the last with 0 in four columns.
    for (const std::vector<double>* list : lists)
        rows = std::max(rows, list->size());
    for (std::size_t i = 0; i < rows; ++i)
    {
        // Row i holds the i-th booking of each category, counted from 0.
        out << i;
        double row_total = 0.0;
        for (const std::vector<double>* list : lists)
        {
            const double v = EntryOrZero(*list, i);
            out << "  " << v;
            row_total += v;
        }
        out << "  " << row_total << "\n";
    }
    out << "\n"
        << "TotalFlow   TotalTransport  TotalKinReactions  TotalEquiReactions  TotalReactDeact  "
           "Total"
        << "\n";
    for (int k = 0; k < 5; ++k)
        out << (k > 0 ? "  " : "") << seconds[k];
    out << "  " << total << " "
        << "\n";
    for (int k = 0; k < 5; ++k)
        out << (k > 0 ? "  " : "") << percents[k];
    out << "  " << percents[5] << "\n";
    out.Close();
}

CClockTimes* CreateClockTimes()
{
    clocktimes_registry.push_back(new CClockTimes());
    return clocktimes_registry.back();
}

void DeleteClockTimes()
{
    for (CClockTimes* c : clocktimes_registry)
        delete c;
    clocktimes_registry.clear();
}
