// Fuzz target of the output file "<base>.out", read with OUTRead against the fixed geometry and
// processes: the input is the file, held in memory.

#include <cstddef>
#include <cstdint>

#include "fuzz/model_fuzz_support.h"
#include "output/output.h"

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
        "out", data, size, [&] { OUTRead("m", model.geo, model.geo_name); }, [] { OUTDelete(); });
    return 0;
}
