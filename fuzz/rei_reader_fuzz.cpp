// Fuzz target of the reaction-interface file "<base>.rei", read with REIRead:
// the input is the file, held in memory.

#include <cstddef>
#include <cstdint>

#include "chemistry/reaction_interface.h"
#include "fuzz/model_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    trx::fuzz::ReadModelFile(
        "rei", data, size, [&] { REIRead("m"); }, [] { REIDelete(); });
    return 0;
}
