// Fuzz target of the initial-condition file "<base>.ic", read with ICRead against the fixed
// geometry and processes: the input is the file, held in memory.

#include <cstddef>
#include <cstdint>

#include "fuzz/model_fuzz_support.h"
#include "process/initial_condition.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    trx::fuzz::Model();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    trx::fuzz::FixedModel& model = trx::fuzz::Model();
    trx::fuzz::ReadModelFile(
        "ic", data, size, [&] { ICRead("m", model.geo, model.geo_name); }, [] { ICDelete(); });
    return 0;
}
