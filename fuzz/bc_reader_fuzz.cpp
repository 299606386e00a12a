// Fuzz target of the boundary-condition file "<base>.bc", read with BCRead against the fixed
// geometry and processes: the input is the file, held in memory.

#include <cstddef>
#include <cstdint>

#include "fuzz/model_fuzz_support.h"
#include "process/boundary_condition.h"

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
        "bc", data, size, [&] { BCRead("m", model.geo, model.geo_name); }, [] { BCDelete(); });
    return 0;
}
