// The chemistry readers for models without chemistry, and the end of a
// model that asks for a coupling.

#include <gtest/gtest.h>

#include <functional>

#include "chemistry/chemapp_coupling.h"
#include "chemistry/phreeqc_coupling.h"
#include "chemistry/reaction_interface.h"
#include "geo/geo_objects.h"
#include "tests/support/capture.h"

namespace trx::test
{
namespace
{
// The name becomes the suffix of the test name, the extension selects the reader, and the part is
// the wording expected in the error message.
struct ReaderCase
{
    const char* name;
    const char* extension;
    const char* part;
};

class ChemistryReader : public testing::TestWithParam<ReaderCase>
{
protected:
    // Any extension other than ".pqc" goes to ChemApp_Read, so a case for a further reader needs
    // its own branch here.
    void Read(const std::string& base)
    {
        GEOLIB::GEOObjects geo;
        const std::string extension = GetParam().extension;
        if (extension == ".pqc")
            PQCRead(base);
        else
            ChemApp_Read(base, geo, "m");
    }
};

TEST_P(ChemistryReader, MissingFileRegistersNothing)
{
    TempDir dir;
    const CallResult r = Capture([&] { Read((dir.path() / "m").string()); });
    EXPECT_FALSE(r.exit_code);
    EXPECT_EQ(r.out, "");
    // A model without the file is a normal one: no exit, no output, and the global registries stay
    // empty.
    EXPECT_TRUE(reactint_registry.empty() && phreeqc_registry.empty() &&
                react_cap_registry.empty());
    EXPECT_EQ(GetPhreeqcCoupling(), nullptr);
}

// A separate fixture class lets the tests below run on their own list of cases; the PHREEQC case
// takes part only in the missing-file test.
class ChemistryReaderNotBuilt : public ChemistryReader
{
};

TEST_P(ChemistryReaderNotBuilt, FileEndsTheRunNamingIt)
{
    TempDir dir;
    // A file holding nothing but "#STOP" is enough to end the run.
    dir.Write(std::string("m") + GetParam().extension, "#STOP\n");
    const std::string base = (dir.path() / "m").string();
    const CallResult r = Capture([&] { Read(base); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, std::string("Error: not built yet: ") + GetParam().part + " (asked for by " +
                         base + GetParam().extension + ")\n");
}

INSTANTIATE_TEST_SUITE_P(
    Chemistry, ChemistryReader,
    testing::Values(ReaderCase{"phreeqc", ".pqc", "the PHREEQC coupling"},
                    ReaderCase{"chemapp", ".cap", "the ChemApp coupling"}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Chemistry, ChemistryReaderNotBuilt,
    testing::Values(ReaderCase{"chemapp", ".cap", "the ChemApp coupling"}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });
}  // namespace
}  // namespace trx::test
