// Fuzz target of the sub-domain file "<base>.ddc", read with DOMRead: the input is the file, held
// in memory.

#include <cstddef>
#include <cstdint>

#include "fuzz/model_fuzz_support.h"
#include "process/sub_domain.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    trx::fuzz::ReadModelFile(
        "ddc", data, size, [&] { DOMRead("m"); }, [] { DOMDelete(); });
    return 0;
}
