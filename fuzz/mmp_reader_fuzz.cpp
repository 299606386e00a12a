// Fuzz target of the medium file "<base>.mmp", read with MMPRead (two fluid phases, so that
// $PERMEABILITY_SATURATION reads its lines): the input is the file, held in memory.

#include <cstddef>
#include <cstdint>

#include "fuzz/model_fuzz_support.h"
#include "materials/medium_properties.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    trx::fuzz::Model();
    has_flow_process = true;
    has_multiphase_process = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    trx::fuzz::ReadModelFile(
        "mmp", data, size, [&] { MMPRead("m"); }, [] { MMPDelete(); });
    return 0;
}
