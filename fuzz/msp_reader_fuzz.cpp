// Fuzz target of the solid file "<base>.msp", read with MSPRead: the input is the file, held in
// memory.

#include <cstddef>
#include <cstdint>

#include "fuzz/model_fuzz_support.h"
#include "mechanics/solid_properties.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    trx::fuzz::Model();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    trx::fuzz::ReadModelFile(
        "msp", data, size, [&] { MSPRead("m"); }, [] { MSPDelete(); });
    return 0;
}
