// Fuzz target of the process file "<base>.pcs", read with PCSRead (blocks, the type list, the
// keyword table, the checks of type words): the input is the file, held in memory.

#include <cstddef>
#include <cstdint>

#include "fuzz/model_fuzz_support.h"
#include "process/process.h"
#include "process/process_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    trx::fuzz::ReadModelFile(
        "pcs", data, size, [&] { PCSRead("m"); },
        []
        {
            PCSDeleteAll();
            PCSResetRunState();
        });
    return 0;
}
