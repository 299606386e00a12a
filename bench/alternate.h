#pragma once
// Contenders measured in turn: each round runs every contender once, so that a busy moment of the
// shared machine falls on all of them alike; round r starts with contender r (mod their number), so
// that what one contender leaves behind (freed memory, a fragmented page pool) falls on each. The figures are the fastest and
// the median round of each contender, and the fastest and the median of its per-round ratio
// against the last contender (the reference), reported as benchmark counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace trx::bench
{
struct Contender
{
    std::string name;
    // Runs once and returns the seconds of the part that counts (set-up and clean-up excluded).
    std::function<double()> run;
};

// Seconds of one call of `work`.
template <class Work>
double Seconds(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct MinMedian
{
    double min = 0.0;
    double median = 0.0;
};

inline MinMedian OfRounds(std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    MinMedian m;
    if (seconds.empty())
        return m;
    m.min = seconds.front();
    const std::size_t h = seconds.size() / 2;
    m.median = seconds.size() % 2 == 1 ? seconds[h] : 0.5 * (seconds[h - 1] + seconds[h]);
    return m;
}

// Runs `rounds` rounds of the contenders inside the benchmark loop (one benchmark iteration) and
// sets the counters <name>_min_ms and <name>_median_ms of each contender's rounds and, for every
// contender but the last, <name>_ratio_min and <name>_ratio_median of its per-round ratio against
// the last one (the two measured in the same round, so that both see the same load). The
// iteration time is the first contender's total.
inline void Alternate(benchmark::State& state, int rounds, const std::vector<Contender>& contenders)
{
    std::vector<std::vector<double>> seconds(contenders.size());
    for (auto _ : state)
    {
        double first = 0.0;
        for (int round = 0; round < rounds; ++round)
        {
            for (std::size_t turn = 0; turn < contenders.size(); ++turn)
            {
                const std::size_t c = (turn + static_cast<std::size_t>(round)) % contenders.size();
                const double s = contenders[c].run();
                seconds[c].push_back(s);
                if (c == 0)
                    first += s;
            }
        }
        state.SetIterationTime(first);
    }
    const std::vector<double>& reference = seconds.back();
    for (std::size_t c = 0; c < contenders.size(); ++c)
    {
        const std::string& name = contenders[c].name;
        const MinMedian figures = OfRounds(seconds[c]);
        state.counters[name + "_min_ms"] = 1e3 * figures.min;
        state.counters[name + "_median_ms"] = 1e3 * figures.median;
        if (c + 1 == contenders.size())
            continue;
        std::vector<double> ratios;
        for (std::size_t r = 0; r < seconds[c].size(); ++r)
        {
            if (reference[r] > 0.0)
                ratios.push_back(seconds[c][r] / reference[r]);
        }
        const MinMedian ratio = OfRounds(ratios);
        state.counters[name + "_ratio_min"] = ratio.min;
        state.counters[name + "_ratio_median"] = ratio.median;
    }
}
}  // namespace trx::bench
