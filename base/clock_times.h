#pragma once
// Clock-time statistics of the expensive parts of a step.
//
// One stopwatch shared by everything that books time: Start stores the
// processor clock, Stop books the processor time since the last Start under
// the category chosen by the first letter of its name ("F" Flow,
// "T" Transport, "K" KinReactions, "E" EquiReactions, "R" ReactDeact; any
// other letter books nothing). At the end of the run WriteReport prints a
// summary and writes "<base>_ClockTimes.txt" with one row per booking.
// Lifecycle: CreateClockTimes during set-up, bookings during the steps,
// WriteReport once at the end, DeleteClockTimes empties the registry.

#include <string_view>
#include <vector>

class CClockTimes
{
public:
    // Seconds of each booking, per category.
    std::vector<double> flow_times;
    std::vector<double> transport_times;
    std::vector<double> kin_reactions_times;
    std::vector<double> equi_reactions_times;
    std::vector<double> react_deact_times;
    // Sums of the five lists, in the same order.
    double flow_total = 0.0;
    double transport_total = 0.0;
    double kin_reactions_total = 0.0;
    double equi_reactions_total = 0.0;
    double react_deact_total = 0.0;
    // Seconds of the last Stop.
    double last_duration = 0.0;
    // Processor clock in milliseconds at the last Start and the last Stop.
    long start_ticks = 0;
    long stop_ticks = 0;
    // When clear, Stop adds to the totals only and the lists stay empty: the
    // set-up clears it for a model whose run cannot write the report (one
    // double a booking would otherwise be kept for nothing).
    bool keep_bookings = true;

    void Start();
    // Computes the duration since the last Start and books it by the first
    // letter of `category` (callers use "Flow", "Transport",
    // "KinReactions", "EquiReact" and "ReactDeact"): added to the total and,
    // with keep_bookings, appended to the list.
    void Stop(std::string_view category);
    // Does nothing unless the KinReactions, EquiReactions and ReactDeact
    // lists all hold a booking. Then prints the totals and their shares on
    // standard output (precision 2, kept for the rest of the run) and
    // writes "<model_base_name>_ClockTimes.txt". Shares of a zero total
    // print as 0.
    void WriteReport() const;
};

// The one clock-time record of the run (after set-up).
extern std::vector<CClockTimes*> clocktimes_registry;

// Creates a record with empty lists and appends it to clocktimes_registry.
CClockTimes* CreateClockTimes();
// Deletes every record and empties clocktimes_registry.
void DeleteClockTimes();
