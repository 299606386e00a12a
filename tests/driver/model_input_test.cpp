// The model input: every reader once, in the fixed order, with the
// geometry name that the geometry file is registered under.

#include "driver/model_input.h"

#include <gtest/gtest.h>

#include "chemistry/phreeqc_coupling.h"
#include "geo/geo_objects.h"
#include "tests/driver/scripted_services.h"

namespace trx::test
{
namespace
{
TEST(ReadModelInput, CallsEveryReaderOnceInTheFixedOrder)
{
    std::vector<std::string> calls;
    ScriptedServices services(calls);
    services.registered_geo_name = "m.gli";
    GEOLIB::GEOObjects geo;
    std::string geo_name = "dir/m";
    const auto r = Capture([&] { ReadModelInput("dir/m", geo, geo_name, services); });

    EXPECT_EQ(r.out, "\n---------------------------------------------\nData input:\n");
    const std::vector<std::string> order = {
        "GEORead", "readGLIFile", "PCSRead", "MFPRead", "CPRead", "BCRead", "STRead", "ICRead",
        "OUTRead", "TIMRead", "MSPRead", "MMPRead", "REIRead", "PQCRead", "ChemApp_Read",
        "KRRead", "KRWrite", "NUMRead", "FEMRead", "PCTRead", "CreateFluidMomentumProcess",
        "FCTRead", "CURRead"};
    EXPECT_EQ(services.calls, order);
    // The readers after the geometry file see the name it was registered
    // under; the template name is the base name's.
    for (const std::string& seen : services.geo_names_seen)
        EXPECT_EQ(seen, "m.gli");
    EXPECT_EQ(geo_name, "m.gli");
    EXPECT_EQ(pqc_file_name, "dir/m.pqc");
}
}  // namespace
}  // namespace trx::test
