// Fuzz target of the fluid file "<base>.mfp", read with MFPRead: the input is the file, held in
// memory.

#include <cstddef>
#include <cstdint>

#include "fuzz/model_fuzz_support.h"
#include "materials/fluid_properties.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    trx::fuzz::Model();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    trx::fuzz::ReadModelFile(
        "mfp", data, size, [&] { MFPRead("m"); }, [] { MFPDelete(); });
    return 0;
}
