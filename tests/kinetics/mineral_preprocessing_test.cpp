// The preparation of the mineral kinetics before the node loop (ionic
// strengths, activity coefficients, reactive surface areas, the warnings of
// models it cannot serve) and the surface-area update after a step, with the
// dump files of both.

#include <gtest/gtest.h>

#include <cmath>

#include "base/model_paths.h"
#include "tests/kinetics/kinetic_nodes_fixture.h"

namespace trx::test
{
namespace
{
constexpr double kMolarWeight = 0.1;      // kg/mol
constexpr double kMineralDensity = 2500;  // kg/m3
constexpr double kVm = kMolarWeight / kMineralDensity;

// A mineral reaction "R" of Calcite on a three-node line with an interface
// of porosity 0.3 (0.25 at the start).
class MineralPreparation : public KineticNodes
{
protected:
    void SetUp() override
    {
        UseLine(3);
        CompProperties& calcite = AddComponent("Calcite", 1);
        calcite.molar_weight = kMolarWeight;
        calcite.mineral_density = kMineralDensity;
        REACTINT& rei = AddInterface(0.3);
        rei.node_initial_porosity.assign(3, 0.25);
        r_ = &AddReaction("R");
        r_->is_mineral_kinetics = 1;
        r_->mineral_component_number = 0;
        r_->mineral_name = "Calcite";
        r_->equilibrium_constants = {0.01};
        Settings().mineral_kinetics_count = 1;
    }
    // Non-constant areas of `model`, the value at every node.
    void Areas(int model, double value)
    {
        r_->surface_area_constant = false;
        r_->surface_area_model = model;
        r_->surface_area_value = value;
        r_->reactive_surface_areas.assign(3, value);
    }
    double Area(long node) const
    {
        return r_->reactive_surface_areas[static_cast<std::size_t>(node)];
    }
    CallResult Prepare(int step)
    {
        current_time_step = step;
        return Capture([] { Settings().PreprocessMinkin(); });
    }
    CallResult Update()
    {
        return Capture([] { Settings().WriteReactiveSurfaceAreas(); });
    }

    CKinReact* r_ = nullptr;
};

TEST_F(MineralPreparation, IonicStrengthAndActivityCoefficientsOfBothModels)
{
    for (const char* name : {"Na", "Cl", "pH", "CO2", "H2O"})
        AddComponent(name, 0);
    component_registry[1]->valence = 1;
    component_registry[2]->valence = -1;
    component_registry[3]->valence = 1;  // "pH": 10^-pH enters I
    component_registry[1]->a_zero = component_registry[2]->a_zero = 4.0;
    r_->water_component_number = 5;
    // I = (0.005 + 0.005 + 10^-2) / 2 = 0.01 at every node.
    for (long n = 0; n < 3; ++n)
    {
        Concentration("Na", n) = Concentration("Cl", n) = 0.005;
        Concentration("pH", n) = 2.0;
    }
    const struct
    {
        int model;
        double ion;  // Na and Cl, z = 1, a = 4
        double ph;   // z = 1, a = 0
        std::string log;
    } cases[] = {
        {1, 0.9015234162125447, 0.8893314554053814, ""},
        {2, 0.9020327813789368, 0.9020327813789368,
         "Warning in CKinReactData::PreprocessMinkin(): I < 0.1 --> use of Davies activity model "
         "is not recomended!\n            "},
    };
    for (const auto& c : cases)
    {
        Settings().activity_model = c.model;
        const CallResult r = Prepare(2);
        EXPECT_EQ(r.out, c.log);
        const std::vector<double>& gamma = Settings().node_activity_coefficients.at(2);
        EXPECT_NEAR(Settings().node_activity_model_values.at(2), 0.01, 1e-15);
        EXPECT_NEAR(gamma.at(1), c.ion, 1e-12) << c.model;
        EXPECT_NEAR(gamma.at(2), c.ion, 1e-12) << c.model;
        EXPECT_NEAR(gamma.at(3), c.ph, 1e-12) << c.model;
        EXPECT_NEAR(gamma.at(4), std::pow(10.0, 0.001), 1e-14);  // neutral
        EXPECT_EQ(gamma.at(5), 1.0);                             // water
        EXPECT_EQ(gamma.at(0), 0.0);                             // the solid is left
    }
    // Above 0.1 the Debye-Hueckel model is warned about.
    Concentration("Na", 1) = Concentration("Cl", 1) = 0.2;
    Settings().activity_model = 1;
    EXPECT_EQ(
        Prepare(2).out,
        "Warning in CKinReactData::PreprocessMinkin(): I > 0.1 --> use of DH activity model is "
        "not recomended!\n            ");
}

TEST_F(MineralPreparation, ZeroIonicStrengthGivesOneAndUnservedModelsWarn)
{
    AddComponent("Na", 0).valence = 1;
    Settings().activity_model = 1;
    // Component 0 is the solid: the warning of node 0 belongs to a liquid
    // component 0 only.
    EXPECT_EQ(Prepare(2).out, "");
    EXPECT_EQ(Settings().node_activity_coefficients.at(0).at(1), 1.0);

    const char* kKm =
        " Warning: in PreprocessMinKin: Km is not uniform, but CAP is not defined. \n";
    const struct
    {
        int model;
        bool uniform;
        std::string out;
    } cases[] = {
        {0, true, ""},
        {0, false, std::string(kKm) + kKm},
        {3, true,
         std::string(
             " Warning: in PreprocessMinKin: Activity model = 3, but CAP is not defined. \n") +
             kKm},
        {7, true, "Unknown activity model in CKinReactData::PreprocessMinkin()!\n            "},
    };
    for (const auto& c : cases)
    {
        Settings().activity_model = c.model;
        r_->equilibrium_constant_uniform = c.uniform;
        EXPECT_EQ(Prepare(2).out, c.out) << c.model;
    }
}

TEST_F(MineralPreparation, ZeroIonicStrengthOfALiquidFirstComponentIsReported)
{
    component_registry[0]->transport_phase = 0;
    component_registry[0]->valence = 2;
    Settings().activity_model = 2;
    EXPECT_EQ(
        Prepare(2).out,
        "Warning in CKinReactData::PreprocessMinkin(): I < 0.1 --> use of Davies activity "
        "model is not recomended!\n            "
        "Warning in KinReactData: zero Ionic strength in PreprocessMinKin; using gamma = 1.0\n");
    EXPECT_EQ(Settings().node_activity_coefficients.at(1).at(0), 1.0);
}

TEST_F(MineralPreparation, AreaModelOneFollowsTheMineralAndKeepsItsMinimum)
{
    Areas(1, 3.0);
    // Step 1: the area is the value wherever there is mineral.
    const double start[] = {2.0, 0.0, 1e7};
    for (long n = 0; n < 3; ++n)
        SetConcentration("Calcite", n, start[n], start[n]);
    EXPECT_EQ(Prepare(1).out, "");
    EXPECT_DOUBLE_EQ(Area(0), 3.0);
    EXPECT_DOUBLE_EQ(Area(1), 3.0);
    EXPECT_DOUBLE_EQ(Area(2), 3.0);
    // After the step the area per concentration of the start of the step.
    const double after[] = {1.5, 0.0, 0.1};
    for (long n = 0; n < 3; ++n)
        Concentration("Calcite", n) = after[n];
    Update();
    EXPECT_DOUBLE_EQ(Area(0), 1.5);
    EXPECT_DOUBLE_EQ(Area(1), 1e-6);  // no mineral at the start of the step
    EXPECT_DOUBLE_EQ(Area(2), 3e-7);
    // Step 2: value times C / C0; node 2 falls below the minimum.
    for (long n = 0; n < 3; ++n)
        Concentration("Calcite", n, false) = after[n];
    const CallResult r = Prepare(2);
    EXPECT_DOUBLE_EQ(Area(0), 3.0 * 1.5 / 2.0);
    EXPECT_DOUBLE_EQ(Area(1), 1e-6);
    EXPECT_DOUBLE_EQ(Area(2), 1e-6);
    EXPECT_EQ(r.out,
              " Warning: A mineral concentration is 0.0 at node 2\n"
              " --> setting surface area to minimum of 1e-6.\n");
}

TEST_F(MineralPreparation, AreaModelFiveFromTheMineralVolume)
{
    Areas(5, 3.0);
    Concentration("Calcite", 0) = 2.0;
    Prepare(4);
    EXPECT_DOUBLE_EQ(Area(0), 3.0 * (kVm * 2.0 * 0.7) * kMolarWeight / kVm);
    EXPECT_DOUBLE_EQ(Area(1), 3.0 * 1e-7 * kMolarWeight / kVm);
}

TEST_F(MineralPreparation, AreaModelsTwoToFourAfterTheStep)
{
    const double a = 0.66667;
    const struct
    {
        int model;
        double dissolved;     // C from 2 to 1.5, initial C 2 (model 2)
        double precipitated;  // C from 1 to 1.2
    } cases[] = {
        {2, 3.0 * std::pow(0.7 * 1.5 / (0.75 * 2.0) * 0.3 / 0.25, a),
         3.0 * std::pow(0.3 / 0.25, a)},
        {3, 3.0 * std::pow(0.7 * 1.5 * kVm, a), 3.0},
        {4, 3.0 * 0.7 * 1.5 * kMolarWeight, 3.0 * std::pow(0.3 / 0.25, a)},
    };
    for (const auto& c : cases)
    {
        Areas(c.model, 3.0);
        r_->mineral_node_values.clear();
        SetConcentration("Calcite", 0, 2.0, 2.0);
        SetConcentration("Calcite", 1, 1.0, 1.0);
        Prepare(1);  // model 2 keeps the initial concentrations
        SetConcentration("Calcite", 0, 1.5, 2.0);
        SetConcentration("Calcite", 1, 1.2, 1.0);
        Update();
        EXPECT_NEAR(Area(0), c.dissolved, 1e-14) << c.model;
        EXPECT_NEAR(Area(1), c.precipitated, 1e-14) << c.model;
    }
    // Model 2 without an initial amount keeps its value's scale.
    Areas(2, 3.0);
    r_->mineral_node_values.assign(3, 0.0);
    SetConcentration("Calcite", 2, 0.5, 1.0);
    Update();
    EXPECT_NEAR(Area(2), 3.0 * std::pow(0.3 / 0.25, a), 1e-14);
}

TEST_F(MineralPreparation, DumpsOfTheDumpSteps)
{
    TempDir dir;
    model_base_name = (dir.path() / "m").string();
    AddComponent("Na", 0).valence = 1;
    Settings().debug_output = true;
    Settings().activity_model = 1;
    Areas(4, 3.0);
    reactint_registry.front()->node_initial_porosity.assign(3, 0.3);
    Concentration("Na", 0) = 0.02;
    const auto dump = [&](const char* suffix) { return dir.path() / ("m" + std::string(suffix)); };
    Prepare(1);
    // gamma of Na (a = 0) at I = 0.01: 10^-(0.50936 0.1).
    EXPECT_EQ(ReadFile(dump("_Activities.dump")),
              "Node IonicStrength Calcite Na \n"
              "0 1.000000000000e-02 0.000000000000e+00 8.893314554054e-01 \n"
              "1 0.000000000000e+00 0.000000000000e+00 1.000000000000e+00 \n"
              "2 0.000000000000e+00 0.000000000000e+00 1.000000000000e+00 \n");
    EXPECT_EQ(ReadFile(dump("_EquilibriumConstants.dump")),
              "Node R \n0 1.000000000000e-02 \n1 1.000000000000e-02 \n2 1.000000000000e-02 \n");
    Update();
    EXPECT_EQ(
        ReadFile(dump("_reactivesurfaceareas.dump")),
        "node Calcite \n0 3.000000000000e+00 \n1 3.000000000000e+00 \n2 3.000000000000e+00 \n");

    // Step 3 is no dump step; step 7 is the last of seven prescribed steps.
    std::filesystem::remove(dump("_reactivesurfaceareas.dump"));
    current_time_step = 3;
    Update();
    EXPECT_FALSE(std::filesystem::exists(dump("_reactivesurfaceareas.dump")));
    time_registry.push_back(new CTimeDiscretization());
    time_registry.front()->step_history.Append(7, 1.0);
    current_time_step = 7;
    Update();
    EXPECT_TRUE(std::filesystem::exists(dump("_reactivesurfaceareas.dump")));
    model_base_name.clear();
}
}  // namespace
}  // namespace trx::test
