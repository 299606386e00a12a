// Chemical components: the ".mcp" reader, process links, and diffusion,
// decay and mean concentration in an element.

#include "materials/component_properties.h"

#include <gtest/gtest.h>

#include <cmath>

#include "control/numerics.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "math/dense_matrix.h"
#include "mechanics/solid_properties.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;

// Fixture for the component tests. A test writes its text to m.mcp in a temporary directory,
// CPRead turns it into entries of the global component_registry, and the test then queries them
// through Component(). Tests that read several blocks call CPDelete between reads, so that index 0
// is the component just read.
class Components : public ::testing::Test
{
protected:
    // CPRead gets the path without its extension and finds m.mcp by itself. If the read ends the
    // run, the assignment is never reached and ok keeps its earlier value; such tests look at
    // exit_code instead.
    CallResult Read(const std::string& text)
    {
        dir.Write("m.mcp", text);
        return Capture([&] { ok = CPRead((dir.path() / "m").string()); });
    }
    // The block must end with a newline, because #STOP follows it directly. An empty block gives a
    // component that has nothing but its name.
    CallResult ReadBlock(const std::string& block)
    {
        return Read("#COMPONENT_PROPERTIES\n$NAME\n A\n" + block + "#STOP\n");
    }
    CompProperties& Component(int i = 0) { return *component_registry.at(i); }

    // A MASS_TRANSPORT process of component "A" on one line element of two
    // nodes, with old and new concentrations at the nodes.
    CQVProcess* Transport(double old0, double old1, double new0, double new1)
    {
        CQVProcess* p = processes.Add(ProcessType::MASS_TRANSPORT);
        // The fixture owns the mesh and the process merely points to it. Call Transport at most
        // once per test: a second call would free the mesh that the first process still uses.
        mesh = trx::test::MakeMesh({{0, 0, 0}, {1, 0, 0}}, {{MshElemType::LINE, {0, 1}}});
        p->mesh = mesh.get();
        p->AddPrimaryVariable("A", "mol/m3");
        p->AllocateValueTables(2, 1);
        // With a single primary variable, column 0 holds its old time level and column 1 its new
        // one.
        p->SetNodeValueAt(0, 0, old0);
        p->SetNodeValueAt(1, 0, old1);
        p->SetNodeValueAt(0, 1, new0);
        p->SetNodeValueAt(1, 1, new1);
        return p;
    }

    trx::test::FreshModel processes;
    trx::test::TempDir dir;
    std::unique_ptr<CFEMesh> mesh;
    bool ok = false;
};

// The n-th component goes to the n-th MASS_TRANSPORT process, whatever other processes stand
// between them: B belongs to the third process added, because LIQUID_FLOW is skipped. A transport
// process left without a component does not make the read fail.
TEST_F(Components, BlocksAreNumberedAndOwnedInProcessOrder)
{
    CQVProcess* first = processes.Add(ProcessType::MASS_TRANSPORT);
    processes.Add(ProcessType::LIQUID_FLOW);
    CQVProcess* second = processes.Add(ProcessType::MASS_TRANSPORT);
    processes.Add(ProcessType::MASS_TRANSPORT);  // no component left for it
    const CallResult r = Read(
        "#COMPONENT_PROPERTIES\n$NAME\n A\n$MOBILE\n 0\n"
        "#COMPONENT_PROPERTIES\n$NAME\n B\n$OutputMassOfComponentInModel\n"
        "$FORMULA\n CO2\n#STOP\n");
    EXPECT_TRUE(ok);
    EXPECT_EQ(r.out, "CPRead\n");
    ASSERT_EQ(component_registry.size(), 2u);
    EXPECT_EQ(component_name_index.at("A"), 0);
    EXPECT_EQ(component_name_index.at("B"), 1);
    EXPECT_EQ(Component(1).number, 1);
    EXPECT_EQ(Component(0).getOwnerProcess(), first);
    EXPECT_EQ(Component(1).getOwnerProcess(), second);
    EXPECT_EQ(Component(1).getType(), ProcessType::MASS_TRANSPORT);
    // The second component has CONCENTRATION1 as well: the digit does not follow the component
    // number.
    EXPECT_EQ(Component(1).getVariable(), PrimaryVariable::CONCENTRATION1);
    EXPECT_TRUE(Component(1).output_mass);
    EXPECT_EQ(Component(1).formula, "CO2");
    EXPECT_EQ(Component(1).file_base_name, (dir.path() / "m").string());

    // A component without properties would not be transported: the run ends.
    const CallResult missing = Capture([&] { CPGetMobile(99); });
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.out.find("The requested component properties are not defined!"),
              std::string::npos);
    // The failed lookup must not leave an entry behind, as an inserting access such as operator[]
    // of a map would.
    EXPECT_EQ(component_registry.size(), 2u);
    EXPECT_EQ(CPGetMobile(0), 0);
}

// Bad input is graded: a negative or missing value gives a warning and the read goes on, whereas
// an unknown model number ends the run while the file is being read.
TEST_F(Components, DiffusionValues)
{
    CallResult r = ReadBlock("$DIFFUSION\n 1 2.0e-9\n");
    EXPECT_EQ(Component().diffusion_value_count, 1);
    // Model 1 is a constant, so it needs no process and a null pointer will do.
    EXPECT_EQ(Component().CalcDiffusionCoefficient(0, 1.0, nullptr), 2e-9);
    CPDelete();

    r = ReadBlock("$DIFFUSION\n 1 -5\n");
    EXPECT_EQ(r.out, "CPRead\nWarning: Funny diffusion model values specified\n");
    // The warning does not replace the value; -5 is stored as it was read.
    EXPECT_EQ(Component().diffusion_model_values[0], -5.0);
    CPDelete();

    r = ReadBlock("$DIFFUSION\n 1\n");
    EXPECT_EQ(r.out, "CPRead\nWarning: Missing diffusion model values for component A\n");
    CPDelete();

    r = ReadBlock("$DIFFUSION\n 12 1 2\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(" Unknown Diffusion model - program stops !"), std::string::npos);
}

TEST_F(Components, DiffusionOfTemperatureModels)
{
    CQVProcess* transport = Transport(0, 0, 0, 0);
    ReadBlock("$DIFFUSION\n 5 -4 300\n");
    // Starts at a value other than the expected one, so that 0.0 can only come from the call.
    double d = 1.0;
    CallResult r = Capture([&] { d = Component().CalcDiffusionCoefficient(0, 1.0, transport); });
    EXPECT_EQ(d, 0.0);  // no heat process: no temperature
    EXPECT_NE(r.out.find("Something wrong in diffusion model 10! T = 0."), std::string::npos);

    // The heat process is not passed to the coefficient; adding it to the model is enough for the
    // temperature to be found.
    CQVProcess* heat = processes.Add(ProcessType::HEAT_TRANSPORT);
    heat->AddPrimaryVariable("TEMPERATURE1", "K");
    heat->AllocateValueTables(2, 1);
    // Only the new level is filled. Its mean over the element, (250 + 350) / 2 = 300, equals the
    // reference value 300 in the block, so the exponent is 1 - 4 = -3.
    heat->SetNodeValueAt(0, 1, 250.0);
    heat->SetNodeValueAt(1, 1, 350.0);
    // 10^(300 / 300 - 4) / 10^4
    EXPECT_NEAR(Component().CalcDiffusionCoefficient(0, 1.0, transport), 1e-7, 1e-20);
}

// All concentrations are -3, so the element mean is -3 however the time levels are weighted. The
// negative sign tells apart the laws that use |C| from those that use C itself.
TEST_F(Components, DecayRates)
{
    CQVProcess* transport = Transport(-3, -3, -3, -3);
    struct Case
    {
        const char* line;
        double rate;
    };
    // Worked with C = -3: exponent 2 gives 0.5 * 3 = 1.5, exponent 0 keeps the sign and gives
    // -1/6, and model 2 gives 0.5 / (5 - 3) = 0.25. Model -1 takes no values and means no decay.
    const Case cases[] = {
        {" 1 0.5 1\n", 0.5},       // exponent 1: constant rate
        {" 1 0.5 2\n", 1.5},       // k |C|^(p - 1)
        {" 1 0.5 0\n", 0.5 / -3},  // exponent 0: k / C
        {" 2 0.5 5\n", 0.25},      // k / (p + C)
        {" -1\n", 0.0},
    };
    for (const Case& c : cases)
    {
        ReadBlock(std::string("$DECAY\n") + c.line);
        EXPECT_DOUBLE_EQ(Component().CalcElementDecayRate(0, transport), c.rate) << c.line;
        CPDelete();
    }
    // Model 3 is unknown, so the run ends during the read, before a rate is asked for.
    const CallResult r = ReadBlock("$DECAY\n 3 1 2\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(" Error: Unknown model for decay  "), std::string::npos);
    EXPECT_NE(r.out.find(" Unknown Aqueous Decay model - program stops !"), std::string::npos);
}

TEST_F(Components, MeanConcentrationWeightsTheNewLevelByTheta)
{
    CQVProcess* transport = Transport(1.0, 1.0, 3.0, 3.0);
    // The process only points to this local object, which dies before the fixture does. The
    // pointer is therefore reset at the end of the test.
    CNumerics numerics("MASS_TRANSPORT");
    numerics.linear_time_weighting = 0.25;
    transport->numerics = &numerics;
    ReadBlock("");
    // With theta = 0.25 the mean is 0.75 + 0.75 = 1.5; swapped weights would give 2.5.
    EXPECT_DOUBLE_EQ(Component().CalcElementMeanConcentration(0, transport), 0.25 * 3 + 0.75 * 1);
    transport->numerics = nullptr;
}

// Unlike the diffusion values, an invalid valence or molar density is replaced by a default after
// its message, and the read continues with the next keyword.
TEST_F(Components, ValueChecksReplaceBadValues)
{
    CallResult r =
        ReadBlock("$VALENCE\n 7\n$MOLAR_DENSITY\n -2\n$BUBBLE_VELOCITY\n 1 0.1 0.2 0.3\n");
    EXPECT_EQ(Component().valence, 0);
    EXPECT_EQ(Component().molar_density, 1.0);
    EXPECT_EQ(Component().bubble_velocity[2], 0.3);
    EXPECT_NE(r.out.find("Error in VALENCE - setting valence to 0!"), std::string::npos);
    EXPECT_NE(r.out.find("Error in MOLAR_DENSITY - setting molar_density to 1.0!"),
              std::string::npos);
    CPDelete();
    // A valence of -6 is accepted where 7 was not. Isotherm model 5 takes three values, the count
    // that GetNumberIsothermValues gives for it.
    ReadBlock("$VALENCE\n -6\n$ISOTHERM\n 5 1 2 3\n");
    EXPECT_EQ(Component().valence, -6);
    EXPECT_EQ(Component().isotherm_model_values, (std::vector<double>{1, 2, 3}));
}

TEST_F(Components, FluidPhaseNamesAnExistingFluid)
{
    CFluidProperties liquid, gas;
    // The registry holds pointers to locals of this test, so it must be cleared before they go out
    // of scope.
    fluid_registry = {&liquid, &gas};
    ReadBlock("$FLUID_PHASE\n 1\n");
    EXPECT_EQ(Component().fluid_phase, 1);
    // The link runs both ways: the component stores the index of the fluid, and the fluid lists
    // the component.
    EXPECT_EQ(gas.phase_components, (std::vector<CompProperties*>{&Component()}));
    EXPECT_TRUE(liquid.phase_components.empty());
    CPDelete();
    // Two fluids have the indices 0 and 1, so 2 is the first one past the end.
    const CallResult r = ReadBlock("$FLUID_PHASE\n 2\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(
        r.out.find("Error! Corresponding fluid phase not found!!! Terminate program...\n  file "),
        std::string::npos);
    fluid_registry.clear();
}

TEST_F(Components, TNEQGetsFluidIdentifiers)
{
    processes.Add(ProcessType::TNEQ);
    const CallResult r = Read(
        "#COMPONENT_PROPERTIES\n$NAME\n N2\n"
        "#COMPONENT_PROPERTIES\n$NAME\n H2O\n#STOP\n");
    // The identifiers are not the component numbers: component 0 gets 3 and component 1 gets 1.
    // The message about the order accompanies a successful read.
    EXPECT_EQ(Component(0).fluid_id, 3);
    EXPECT_EQ(Component(1).fluid_id, 1);
    EXPECT_EQ(r.out,
              "CPRead\nWarning! For TNEQ, the component order in the mcp file needs to be "
              "INERT, REACTIVE!\n");
}

// A missing file is normally no error: CPRead returns false and prints nothing. With a TNEQ
// process the same call ends the run, and so does a file with a single component.
TEST_F(Components, TNEQNeedsTheComponentFile)
{
    CallResult r = Capture([&] { ok = CPRead((dir.path() / "none").string()); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(r.out, "");

    processes.Add(ProcessType::TNEQ);
    r = Capture([&] { CPRead((dir.path() / "none").string()); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("ERROR. TNEQ requires specification of inert and reactive components in "
                         "mcp file.\n"),
              std::string::npos);

    r = Read("#COMPONENT_PROPERTIES\n$NAME\n N2\n#STOP\n");
    EXPECT_EQ(r.exit_code, 1);
}

// R = 1 + (1 - n) rho_s q' / n with n = 0.25 and rho_s = 2000.
TEST_F(Components, RetardationByIsotherm)
{
    // Both levels hold 4, so the time weighting cannot influence the concentration used in the
    // isotherms.
    CQVProcess* transport = Transport(4.0, 4.0, 4.0, 4.0);
    auto* medium = new CMediumProperties();
    medium->porosity_model = 1;
    medium->porosity_model_values[0] = 0.25;
    medium_registry.push_back(medium);
    auto* solid = new CSolidProperties();
    solid->density_mode = 1;
    solid->density_data = std::make_unique<Math_Group::Matrix>(1, 1);
    (*solid->density_data)(0, 0) = 2000.0;
    solid_registry.push_back(solid);
    // The factor is 6000, which makes the expected R 3001 for the linear case, 751 for Freundlich
    // (slope 0.125) and about 75.07 for Langmuir (slope 1/81).
    const double scale = 0.75 * 2000.0 / 0.25;
    struct Case
    {
        const char* line;
        double slope;
    };
    const Case cases[] = {
        {" 1 0.5\n", 0.5},                  // linear
        {" 2 0.5 0.5\n", 0.5 * 0.5 / 2.0},  // Freundlich K p c^(p - 1), c = 4
        {" 3 2 0.5\n", 0.5 * 2 / (81.0)},   // Langmuir p K / (c K + 1)^2
        {" -1\n", 0.0},
    };
    for (const Case& c : cases)
    {
        ReadBlock(std::string("$ISOTHERM\n") + c.line);
        EXPECT_DOUBLE_EQ(Component().CalcElementRetardationFactor(0, 0.0, transport),
                         1.0 + scale * c.slope)
            << c.line;
        CPDelete();
    }
    // Langmuir at c = 0: q' = p K = 1.
    transport->SetNodeValueAt(0, 1, 0.0);
    // The old level stays at 4. The result for c = 0 thus relies on the new level alone being used
    // here, where the process has no numerics.
    transport->SetNodeValueAt(1, 1, 0.0);
    ReadBlock("$ISOTHERM\n 3 2 0.5\n");
    EXPECT_DOUBLE_EQ(Component().CalcElementRetardationFactor(0, 0.0, transport), 1.0 + scale);
    CPDelete();
    // Model 4: 1 + K / (0.5 area).
    mesh->elements[0]->area = 0.5;
    ReadBlock("$ISOTHERM\n 4 3\n");
    // 3 / (0.5 * 0.5) = 12, plus 1. Porosity and solid density do not enter this model.
    EXPECT_DOUBLE_EQ(Component().CalcElementRetardationFactor(0, 0.0, transport), 13.0);
    CPDelete();
    // Model 5 has no law: no sorption.
    ReadBlock("$ISOTHERM\n 5 1 2 3\n");
    double r = 0.0;
    const auto out =
        Capture([&] { r = Component().CalcElementRetardationFactor(0, 0.0, transport); });
    EXPECT_EQ(r, 1.0);
    EXPECT_NE(out.out.find("Unknown sorption isotherm type. Assuming no sorption"),
              std::string::npos);
    // The medium and the solid were allocated with new and handed to global registries, so they
    // are removed here rather than by a local owner.
    MMPDelete();
    MSPDelete();
}

// The arrays are parallel: position i describes one model number in all three tables. Model 5, for
// example, has 2 diffusion values, 3 isotherm values and no decay law (-1). An isotherm number
// without a law may give 0 rather than -1.
TEST(ComponentModelCounts, TablesOfTheModels)
{
    const int models[] = {-3, -1, 0, 1, 2, 5, 6, 8, 11};
    const int diffusion[] = {-1, 0, 1, 1, 1, 2, 1, 2, -1};
    const int isotherm[] = {3, 1, 1, 1, 2, 3, 0, 0, 0};
    const int decay[] = {-1, 0, 1, 2, 2, -1, -1, -1, -1};
    for (std::size_t i = 0; i < std::size(models); ++i)
    {
        Capture(
            [&]
            {
                EXPECT_EQ(CompProperties::GetNumberDiffusionValues(models[i]), diffusion[i])
                    << models[i];
                EXPECT_EQ(CompProperties::GetNumberIsothermValues(models[i]), isotherm[i])
                    << models[i];
                EXPECT_EQ(CompProperties::GetNumberDecayValues(models[i]), decay[i]) << models[i];
            });
    }
}
}  // namespace
