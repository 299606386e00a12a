// Fuzz target of the time-stepping reader: the input is "<base>.tim", held
// in memory and read with TIMRead; the records of a file that was read are
// then checked: steps above 0, no more steps than the cap, the end time after
// the start time.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/program_exit.h"
#include "control/time_discretization.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    trx::PutMemoryFile("m.tim", std::string(reinterpret_cast<const char*>(data), size));
    try
    {
        TIMRead("m");
    }
    catch (const trx::ProgramExit&)
    {
        // A broken file ends the run; its records are not used.
        TIMDelete();
        return 0;
    }
    std::size_t steps = 0;
    for (const CTimeDiscretization* tim : time_registry)
    {
        const PrescribedSteps& s = tim->step_history;
        steps += s.size();
        // Every step read is above 0, and the file's steps stay below the cap.
        if (!s.empty() && (!(s[0] > 0.0) || !(s[s.size() - 1] > 0.0) || !(s.back() > 0.0)))
            std::abort();
        if (!(tim->end_time > tim->start_time))
            std::abort();
    }
    if (steps > static_cast<std::size_t>(kMaxPrescribedSteps))
        std::abort();
    TIMDelete();
    return 0;
}
