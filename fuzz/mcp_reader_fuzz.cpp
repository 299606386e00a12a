// Fuzz target of the component file "<base>.mcp", read with CPRead: the input is the file, held in
// memory.

#include <cstddef>
#include <cstdint>

#include "fuzz/model_fuzz_support.h"
#include "materials/component_properties.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    trx::fuzz::Model();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    trx::fuzz::ReadModelFile(
        "mcp", data, size, [&] { CPRead("m"); }, [] { CPDelete(); });
    return 0;
}
