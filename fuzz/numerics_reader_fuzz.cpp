// Fuzz target of the numerics reader: the input is "<base>.num", held in
// memory and read with NUMRead (blocks, keywords, values, the coupling
// checks).

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/program_exit.h"
#include "control/numerics.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    trx::PutMemoryFile("m.num", std::string(reinterpret_cast<const char*>(data), size));
    try
    {
        NUMRead("m", {});
    }
    catch (const trx::ProgramExit&)
    {
    }
    NUMDelete();
    return 0;
}
