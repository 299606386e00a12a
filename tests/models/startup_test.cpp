// Start-up of the program: options, banner and prompt, the base name from the
// command line or standard input, and the model check before the simulation.

#include "tests/models/model_case.h"
#include "tests/support/startup_texts.h"

namespace trx::test
{
namespace
{
constexpr const char* kUsage = kUsageText;

// The shipped example, found from tests/models.
constexpr const char* kQuickstart = "../../examples/quickstart";

// A base name from the command line is echoed after the prompt.
std::string Echo(const std::string& base)
{
    return base + "\n            ";
}

// The start of the model input: the banner, the echo and the input header.
std::string Reads(const std::string& echo)
{
    return std::string(kBannerText) + echo + "\n---------------------------------------------\n"
                                              "Data input:\n";
}

// The start-up models hold a process file only: the model input ends at the
// missing mesh.
std::string NoMesh(const std::string& base)
{
    return "Error: mesh file " + base + ".msh: cannot be opened; a model needs its mesh\n";
}

std::string CannotFind(const std::string& base)
{
    return " Error: Cannot find file " + base + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Startup, RunsAsExpected,
    testing::Values(
        // Options alone print their texts and end with 0, without a banner.
        ModelCase("usage").Args({"-h"}).Exits(0).Prints(kUsage),
        ModelCase("version_then_build_info")
            .Args({"--version", "-b"})
            .Exits(0)
            .Prints(std::string("5.5(QX)\n") + kBuildInfoText),
        ModelCase("model_root_option_without_value").Args({"-m"}).Exits(0).Prints(""),
        // Which argument names the model.
        ModelCase("first_of_two_arguments")
            .In("startup")
            .Args({"a", "b"})
            .Exits(1)
            .PrintsAlso(Reads(Echo("a")))
            .EndsWith(NoMesh("a"))
            .WritesNothing(),
        ModelCase("model_root_option_before_argument")
            .In("startup")
            .Args({"-m", "a", "b"})
            .Exits(1)
            .PrintsAlso(Reads(Echo("a")))
            .EndsWith(NoMesh("a")),
        ModelCase("model_root_option_replaces_argument")
            .In("startup")
            .Args({"a", "-m", "b"})
            .Exits(1)
            .PrintsAlso(Reads(Echo("b")))
            .EndsWith(NoMesh("b")),
        ModelCase("trailing_model_root_option_is_ignored")
            .In("startup")
            .Args({"a", "-m"})
            .Exits(1)
            .PrintsAlso(Reads(Echo("a")))
            .EndsWith(NoMesh("a")),
        ModelCase("options_do_not_end_a_run_with_a_model")
            .In("startup")
            .Args({"a", "-h"})
            .Exits(1)
            .PrintsAlso(kUsage + Reads(Echo("a")))
            .EndsWith(NoMesh("a")),
        // The .pcs check.
        ModelCase("base_name_with_extension")
            .In("startup")
            .Args({"m.pcs"})
            .Exits(1)
            .Prints(std::string(kBannerText) + Echo("m.pcs") + CannotFind("m.pcs") +
                    "  a model is named by its base name, without the extension: trx m\n")
            .WritesNothing(),
        ModelCase("unknown_option")
            .In("startup")
            .Args({"-x", "m"})
            .Exits(1)
            .Prints(std::string("Error: unknown option \"-x\"\n") + kUsage)
            .WritesNothing(),
        ModelCase("missing_model_directory")
            .Args({"nowhere/m"})
            .Exits(1)
            .EndsWith(CannotFind("nowhere/m")),
        // The base name typed on standard input: its first word, not echoed.
        ModelCase("typed_base_name_first_word")
            .In("startup")
            .Input("  b a m\nmore lines\n")
            .Exits(1)
            .PrintsAlso(Reads(""))
            .EndsWith(NoMesh("b")),
        ModelCase("typed_base_name_missing")
            .In("startup")
            .Input("nosuch\n")
            .Exits(1)
            .Prints(std::string(kBannerText) + CannotFind("nosuch")),
        ModelCase("nothing_typed")
            .Exits(1)
            .Prints(std::string(kBannerText) + " Error: No file name was typed\n"),
        ModelCase("typed_base_name_too_long")
            .Input(std::string(300, 'x') + "\n")
            .Exits(1)
            .Prints(std::string(kBannerText) +
                    " Error: File name longer than 255 characters; type a shorter base path or "
                    "give it on the command line\n"),
        // The shipped example runs to its end and writes its head files.
        ModelCase("quickstart_example")
            .In(kQuickstart)
            .Args({"quickstart"})
            .Exits(0)
            .PrintsAlso("Time step: 20|  Time: 200|  Time step size: 10\n")
            .PrintsAlso("\n^O^: Your simulation is terminated normally ^O^ \n")
            .Writes("quickstart_domain_GROUNDWATER_FLOW_line.tec")
            .Writes("quickstart_ply_AXIS_t1_GROUNDWATER_FLOW.tec")),
    CaseName);
}  // namespace
}  // namespace trx::test
