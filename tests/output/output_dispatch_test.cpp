/*
 * Tests when OUTData writes an output and which writer it picks, without producing files. SetUp
 * replaces the writers with recorders that append a line to the shared list calls, and the base
 * fixture puts the default writers back afterwards. A test registers outputs, passes (time, step,
 * forced) triples to Run and compares the recorded lines in order. Several tests also look at what
 * the calls left in the output, such as the remaining output_times.
 */
#include "output/output_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/output.h"
#include "tests/output/output_fixture.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;

// What the recording writers saw, one entry per call: writer and argument.
std::vector<std::string> calls;

void Record(const std::string& what)
{
    calls.push_back(what);
}

// The entries are positional and must follow the order OutputWriterHooks expects. Some share a
// signature, such as domain nodes and domain elements, so a swap would still compile and only show
// up as wrong names in the log.
OutputWriterHooks RecordingWriters()
{
    return {
        [](COutput&, double, int step) { Record("point " + std::to_string(step)); },
        [](COutput&, int number)
        {
            Record("polyline " + std::to_string(number));
            return 0.0;
        },
        [](COutput&, double) { Record("time value"); },
        [](COutput&, double, int step) { Record("surface average " + std::to_string(step)); },
        [](COutput&, int number) { Record("surface profile " + std::to_string(number)); },
        [](COutput&) { Record("pcon"); },
        [](COutput&) { Record("domain nodes"); },
        [](COutput&) { Record("domain elements"); },
        [](COutput&, int step) { Record("vtk " + std::to_string(step)); },
        [](COutput&, int step) { Record("pvd " + std::to_string(step)); },
        [](COutput&, double) { Record("water balance"); },
        [](COutput&, double) { Record("combined points"); },
        [](COutput&) { Record("element fluxes"); },
    };
}

class Dispatch : public trx::test::OutputTest
{
protected:
    void SetUp() override
    {
        calls.clear();
        SetOutputWriterHooks(RecordingWriters());
        AddMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{MshElemType::QUAD, {0, 1, 2, 3}}});
        AddProcess(ProcessType::LIQUID_FLOW, {"PRESSURE1", "PRESSURE1"}, 4);
    }

    COutput* Output(const char* dat_type, GeoType geo, std::vector<double> times = {},
                    int interval = -1)
    {
        COutput* out = AddOutput(ProcessType::LIQUID_FLOW);
        out->dat_type_name = dat_type;
        out->setGeometryType(geo);
        out->geo_name = "G";
        out->output_times = std::move(times);
        out->step_interval = interval;
        out->node_value_names = {"PRESSURE1"};
        out->mesh = mesh_registry[0];
        return out;
    }

    // OUTData for each (time, step, forced) in turn; the calls they made.
    std::vector<std::string> Run(const std::vector<std::tuple<double, int, bool>>& steps)
    {
        // The log restarts with each Run, but the outputs keep their state: a time consumed in one
        // Run stays consumed in the next.
        calls.clear();
        for (const auto& [t, n, f] : steps)
            Capture([&] { OUTData(t, n, f); });
        return calls;
    }
};

TEST_F(Dispatch, ListedTimesAreConsumedOneByOne)
{
    COutput* out = Output("TECPLOT", GeoType::POLYLINE, {10, 20});
    // Time 12 uses up the listed 10 and time 30 the listed 20. At 31 nothing is left to write, yet
    // current_output_time still moves on. The recorded 1 is the number given to the polyline
    // writer, not the step, which was 2 and then 3.
    EXPECT_EQ(Run({{5, 1, false}, {12, 2, false}, {30, 3, false}, {31, 4, false}}),
              (std::vector<std::string>{"polyline 1", "polyline 1"}));
    EXPECT_TRUE(out->output_times.empty());
    EXPECT_EQ(out->current_output_time, 31.0);
}

TEST_F(Dispatch, ListedTimeZeroIsWrittenAtStepZeroAndConsumedLater)
{
    COutput* out = Output("TECPLOT", GeoType::DOMAIN, {0.0, 5.0});
    EXPECT_EQ(Run({{0, 0, true}}), (std::vector<std::string>{"domain nodes", "domain elements"}));
    // The forced write at step 0 leaves the list alone, so 0.0 counts as reached at time 1 and the
    // domain is written again.
    EXPECT_EQ(out->output_times, (std::vector<double>{0.0, 5.0}));
    EXPECT_EQ(Run({{1, 1, false}}), (std::vector<std::string>{"domain nodes", "domain elements"}));
    EXPECT_EQ(out->output_times, std::vector<double>{5.0});
}

TEST_F(Dispatch, TheTwoFormsOfReached)
{
    Output("TECPLOT", GeoType::DOMAIN, {1e-16});
    Output("VTK", GeoType::DOMAIN, {1e-16});
    Output("PVD", GeoType::DOMAIN, {1e-16});
    // 1e-17 is 9e-17 short of the listed time. TECPLOT takes that as reached, while VTK and PVD
    // wait for the listed time itself. By then the TECPLOT entry is used up.
    EXPECT_EQ(Run({{1e-17, 1, false}}), (std::vector<std::string>{"domain nodes", "domain elements"}));
    EXPECT_EQ(Run({{1e-16, 2, false}}), (std::vector<std::string>{"vtk 2", "pvd 2"}));
}

TEST_F(Dispatch, StepInterval)
{
    Output("VTK", GeoType::DOMAIN, {}, 3);
    std::vector<std::tuple<double, int, bool>> steps;
    for (int n = 0; n <= 7; ++n)
        steps.emplace_back(n, n, n == 7);
    EXPECT_EQ(Run(steps), (std::vector<std::string>{"vtk 0", "vtk 3", "vtk 6", "vtk 7"}));
}

TEST_F(Dispatch, SurfaceAverageOnlyAtOutputSteps)
{
    COutput* average = Output("TECPLOT", GeoType::SURFACE, {1, 2});
    average->setDisType(DistributionType::AVERAGE);
    COutput* profile = Output("TECPLOT", GeoType::SURFACE, {1, 2});
    // At time 1.5 the profile writes with number 0 and uses up the listed 1, while the average
    // neither writes nor consumes. Step 2 is forced: both write with the step as their number, and
    // the profile keeps its listed 2 although the time is 3.
    EXPECT_EQ(Run({{0, 0, true}, {1.5, 1, false}, {3, 2, true}}),
              (std::vector<std::string>{"surface average 0", "surface profile 0", "surface profile 0",
                                        "surface average 2", "surface profile 2"}));
    EXPECT_EQ(average->output_times, (std::vector<double>{1, 2}));
    EXPECT_EQ(profile->output_times, std::vector<double>{2});
}

TEST_F(Dispatch, DataTypeWords)
{
    struct Case
    {
        const char* word;
        GeoType geo;
        std::vector<std::string> calls;
    };
    // The words are case sensitive. A longer word is refused for VTKX but accepted for PVD_A.
    const Case cases[] = {
        {"tecplot", GeoType::DOMAIN, {}},
        {"VTKX", GeoType::DOMAIN, {}},
        {"VTK", GeoType::POLYLINE, {}},
        {"PVD_A", GeoType::DOMAIN, {"pvd 0"}},
        {"PVD", GeoType::SURFACE, {}},
        {"GNUPLOT", GeoType::POINT, {"point 0"}},
        {"MATLAB", GeoType::POLYLINE, {"polyline 0"}},
        {"BINARY", GeoType::DOMAIN, {"domain nodes", "domain elements"}},
        {"TECPLOT", GeoType::VOLUME, {}},
        {"WATER_BALANCE", GeoType::SURFACE, {"water balance"}},
        {"COMBINE_POINTS", GeoType::POINT, {"combined points"}},
    };
    for (const Case& c : cases)
    {
        // Outputs left from earlier cases would record calls of their own, so the registry is
        // emptied first. The mesh and process from SetUp remain in use.
        OUTDelete();
        Output(c.word, c.geo);
        EXPECT_EQ(Run({{0, 0, true}}), c.calls) << c.word;
    }
}

TEST_F(Dispatch, PconValuesReplaceTheDomainFiles)
{
    COutput* out = Output("TECPLOT", GeoType::DOMAIN);
    out->pcon_value_names = {"A"};
    out->element_value_names = {"E"};
    EXPECT_EQ(Run({{0, 0, true}}), (std::vector<std::string>{"pcon", "element fluxes"}));
}

TEST_F(Dispatch, WriteStartedFlag)
{
    COutput* domain = Output("TECPLOT", GeoType::DOMAIN, {5});
    COutput* point = Output("TECPLOT", GeoType::POINT, {5});
    COutput* pvd = Output("PVD", GeoType::DOMAIN);
    COutput* balance = Output("WATER_BALANCE", GeoType::POINT);
    COutput* combined = Output("COMBINE_POINTS", GeoType::POINT);
    Run({{1, 1, false}});
    EXPECT_FALSE(domain->write_started);  // not due
    EXPECT_TRUE(point->write_started);    // written at every call
    // Forcing step 0 writes the domain output although its listed time 5 is not reached. The PVD,
    // WATER_BALANCE and COMBINE_POINTS outputs leave their flag false even then.
    Run({{0, 0, true}});
    EXPECT_TRUE(domain->write_started);
    EXPECT_FALSE(pvd->write_started);
    EXPECT_FALSE(balance->write_started);
    EXPECT_FALSE(combined->write_started);
}

TEST_F(Dispatch, ConsoleLinesAndWarnings)
{
    Output("TECPLOT", GeoType::POINT);
    Output("GNUPLOT", GeoType::POLYLINE);
    Output("TECPLOT", GeoType::POLYLINE);
    Output("TECPLOT", GeoType::SURFACE, {9});
    COutput* domain = Output("TECPLOT", GeoType::DOMAIN, {9});
    domain->mesh = nullptr;
    domain->setType(ProcessType::INVALID_PROCESS);
    domain->node_value_names = {"NOTHING"};
    // At time 1 the listed 9 is not reached, yet the surface and domain lines are printed. The two
    // warnings belong to the domain output, which has neither a mesh nor a process to be found.
    const CallResult r = Capture([] { OUTData(1, 1, false); });
    EXPECT_EQ(r.out,
              "Data output: Breakthrough curves - G\n"
              "Data output: Polyline profile - G\n"
              "Data output: Surface profile\n"
              "Warning in OUTData - no MSH data\n"
              "Warning in OUTData - no PCS data\n"
              "Data output: Domain\n");
}
}  // namespace
