// Fuzz target of the station XML reader and the sensor-data reader.
//
// Input: the station file, then optionally a zero byte and the text of a
// sensor data file. Both are held in memory ("stations.stn" and
// "sensor.txt"); sensor data names of other files cannot be opened.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "geo/xml_stn_interface.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> files =
        trx::fuzz::SplitInput(reinterpret_cast<const char*>(data), size, 2);
    trx::PutMemoryFile("stations.stn", std::move(files[0]));
    trx::PutMemoryFile("sensor.txt", std::move(files[1]));
    XmlStnInterface::rapidReadFile("stations.stn");
    return 0;
}
