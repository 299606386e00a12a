// The porosity from the reacted mineral volumes and the permeability that
// follows it.

#include "chemistry/reaction_interface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/model_paths.h"
#include "control/time_discretization.h"
#include "kinetics/kinetic_reactions.h"
#include "materials/medium_properties.h"
#include "tests/chemistry/reaction_interface_fixture.h"
#include "tests/support/capture.h"

namespace trx::test
{
namespace
{
// A test calls Column first, because it creates the interface, the component processes and flow_,
// then sets concentrations and calls Update. Concentration(name, node) is the new time level and a
// third argument of false the old one, so the reacted amount is new minus old. A level the test
// does not set counts as 0 in the expected values.
class ReactionPorosity : public InterfaceModel
{
protected:
    // A line of `nodes` nodes, a flow process with the element values, an
    // aqueous component A and a mineral (M 0.1 kg/mol, 2500 kg/m3), the
    // interface per volume with the porosity at every node.
    void Column(int nodes, double porosity, bool per_volume = true)
    {
        UseLine(nodes);
        AddMedium(porosity, 13);
        flow_ = AddFlow(ProcessType::GROUNDWATER_FLOW, {"HEAD"},
                        {"POROSITY", "PERMEABILITY", "PERMEABILITY_YY", "PERMEABILITY_ZZ"});
        AddComponent("A", 0);
        CompProperties& mineral = AddComponent("Mineral", 1);
        mineral.molar_weight = 0.1;
        mineral.mineral_density = 2500.0;
        // With 0 the mineral counts as immobile. The Morvane test sets it to 1 and expects the run
        // to end, as no solid is then left.
        mineral.mobile = 0;
        REACTINT& rei = Interface();
        rei.mol_per_volume = per_volume;
        // The update starts from these node values and overwrites them, so a second Update in one
        // test goes on from the result of the first.
        rei.node_porosity.assign(static_cast<std::size_t>(nodes), porosity);
        // One entry for each component, in the order they were added above.
        rei.component_value_slots = {1, 1};
    }
    CallResult Update()
    {
        return Capture([&] { Interface().PorosityVolumetricReactionUpdate(); });
    }
    CQVProcess* flow_ = nullptr;
};

// Node 0 precipitates and node 1 does not react, so one run shows both the change and that it
// stays local to its node.
TEST_F(ReactionPorosity, PrecipitationFillsThePoresAndConcentrationsFollowTheirVolumes)
{
    Column(2, 0.3);
    Concentration("Mineral", 0, false) = 50.0;
    Concentration("Mineral", 0) = 150.0;  // +100 mol per m3 of solid
    Concentration("Mineral", 1, false) = Concentration("Mineral", 1) = 80.0;
    Concentration("A", 0) = Concentration("A", 1) = 10.0;
    const CallResult r = Update();
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(r.out, "Updating porosity from Chemical reaction.\n");
    // t = 0.1 / 2500 x 100 = 0.004 of the solid volume: n = 0.3 - 0.7 t.
    const double n = 0.3 - 0.7 * 0.004;
    EXPECT_DOUBLE_EQ(n, 0.2972);
    EXPECT_DOUBLE_EQ(Interface().node_porosity[0], n);
    EXPECT_DOUBLE_EQ(Interface().node_porosity[1], 0.3);
    // The dissolved moles now sit in a smaller pore volume, so the concentration rises: 10 x 0.3 /
    // 0.2972 is about 10.094.
    EXPECT_DOUBLE_EQ(Concentration("A", 0), 10.0 * 0.3 / n);
    // The mineral is counted per volume of solid, which has grown from 0.7 to 0.7028, so its
    // concentration falls from 150 to about 149.40.
    EXPECT_DOUBLE_EQ(Concentration("Mineral", 0), 150.0 * 0.7 / (1.0 - n));
    EXPECT_DOUBLE_EQ(Concentration("A", 1), 10.0);
    // Moles per bulk volume stay what they were.
    EXPECT_DOUBLE_EQ(Concentration("Mineral", 0) * (1.0 - n), 150.0 * 0.7);
    // The element gets the mean of its two nodes: (0.2972 + 0.3) / 2 = 0.2986.
    EXPECT_DOUBLE_EQ(ElementValue(flow_, "POROSITY", 0), (n + 0.3) / 2.0);
}

// Here both components are amounts per kg of water, so both are rescaled by the same ratio of old
// to new porosity; the solid fraction 1 - n plays no part.
TEST_F(ReactionPorosity, PerWeightTheChangeIsInThePoreWater)
{
    Column(1, 0.3, false);
    Concentration("Mineral", 0) = 0.01;  // mol per kg of water: 10 mol per m3 of water
    Concentration("A", 0) = 2.0;
    ASSERT_FALSE(Update().exit_code);
    // 10 mol per m3 of water take 10 x 0.1 / 2500 = 0.0004 of the water volume, which is 0.3 of
    // the bulk: n = 0.3 - 0.00012 = 0.29988.
    const double n = 0.3 - 0.3 * 0.1 / 2500.0 * 0.01 * 1000.0;
    EXPECT_DOUBLE_EQ(Interface().node_porosity[0], n);
    EXPECT_DOUBLE_EQ(Concentration("A", 0), 2.0 * 0.3 / n);
    EXPECT_DOUBLE_EQ(Concentration("Mineral", 0), 0.01 * 0.3 / n);
}

// Without the limits node 0 would reach 0.3 + 0.7 x 4 = 3.1 and node 1 would reach 0.3 - 0.7 x 4 =
// -2.5, since 1e5 mol of mineral fill 1e5 x 0.1 / 2500 = 4 solid volumes.
TEST_F(ReactionPorosity, PorosityStaysBetweenAMillionthAndOne)
{
    Column(2, 0.3);
    Concentration("Mineral", 0, false) = 1e5;  // dissolves more than the solid holds
    Concentration("Mineral", 0) = 0.0;
    Concentration("Mineral", 1) = 1e5;  // precipitates more than the pores hold
    Concentration("A", 0) = Concentration("A", 1) = 1.0;
    ASSERT_FALSE(Update().exit_code);
    EXPECT_EQ(Interface().node_porosity[0], 1.0);
    // The lower limit is above 0 because the concentrations of dissolved components are divided by
    // the new porosity.
    EXPECT_EQ(Interface().node_porosity[1], 1e-6);
    // No solid volume is left to refer the solid to: it keeps its value.
    EXPECT_EQ(Concentration("Mineral", 0), 0.0);
    EXPECT_DOUBLE_EQ(Concentration("Mineral", 1), 1e5 * 0.7 / (1.0 - 1e-6));
    EXPECT_DOUBLE_EQ(Concentration("A", 0), 0.3);
    // The rescaling uses the limited porosity, not the computed one, so the value is large but
    // finite: 3e5.
    EXPECT_DOUBLE_EQ(Concentration("A", 1), 0.3 / 1e-6);
}

TEST_F(ReactionPorosity, SolidWithoutDensityIsLeftOut)
{
    Column(1, 0.3);
    // The molar volume is the molar weight divided by this density, so with 0 there is no volume
    // to compute. The update warns and leaves the porosity as it was.
    component_registry.at(1)->mineral_density = 0.0;
    Concentration("Mineral", 0) = 100.0;
    const CallResult r = Update();
    EXPECT_EQ(Interface().node_porosity[0], 0.3);
    EXPECT_NE(r.out.find(" Warning: mineral_density = 0 for a species in "
                         "REACTINT::PorosityVolumetricReactionUpdate()\n"
                         "  PorosityVolumetricReactionUpdate() not possible\n"),
              std::string::npos)
        << r.out;
}

// In this variant the reacted volume is multiplied by the porosity instead of the solid fraction:
// node 1 loses 0.004 x 0.3 = 0.0012 and ends at 0.2988. Node 2 would lose 40 x 0.3 = 12 and meets
// the lower limit.
TEST_F(ReactionPorosity, MorvaneVariantScalesByThePorosityAndNeedsAnImmobileComponent)
{
    Column(3, 0.3);
    CKinReactData* settings = new CKinReactData();
    settings->benchmark_mode = true;
    // The update finds its settings through this global registry, so the entry has to be there
    // before Update is called.
    kinreactdata_registry.push_back(settings);
    Concentration("Mineral", 1) = 100.0;
    Concentration("Mineral", 2) = 1e6;
    const CallResult r = Update();
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_NE(r.out.find(" Attention: Morvane-Benchmark with modified poro update\n"),
              std::string::npos);
    EXPECT_EQ(Interface().node_porosity[0], 0.3);
    EXPECT_DOUBLE_EQ(Interface().node_porosity[1], 0.3 - 0.1 / 2500.0 * 100.0 * 0.3);
    EXPECT_EQ(Interface().node_porosity[2], 1e-6);  // clipped as well

    // The same model runs again with its only mineral made mobile, which ends the run instead of
    // skipping the update.
    component_registry.at(1)->mobile = 1;
    const CallResult none = Update();
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_NE(none.out.find("$MORVANE_BENCHMARK needs an immobile component"), std::string::npos)
        << none.out;
}

// Nothing reacts here, so the dump holds the start porosity, one node per line. The file appears
// in step 1 but not in step 3.
TEST_F(ReactionPorosity, DebugOutputDumpsTheNodePorosities)
{
    TempDir dir;
    // The name of the dump is built from this model path, so it is set before the update runs.
    SetModelPaths((dir.path() / "m").string());
    Column(2, 0.25);
    CKinReactData* settings = new CKinReactData();
    settings->debug_output = true;
    kinreactdata_registry.push_back(settings);
    current_time_step = 1;
    ASSERT_FALSE(Update().exit_code);
    EXPECT_EQ(ReadFile(dir.path() / "m_node_porosities.dump"),
              "2.500000000000e-01\n2.500000000000e-01\n");
    // The file of step 1 has to go first, or the check after step 3 would find it and fail.
    std::filesystem::remove(dir.path() / "m_node_porosities.dump");
    current_time_step = 3;
    ASSERT_FALSE(Update().exit_code);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "m_node_porosities.dump"));
}

// These tests write the element porosities by hand and run only the permeability step, so the
// results depend on the law and not on any reaction. Column has to run before Model8, which
// changes the first medium in the registry.
class PermeabilityFromPorosity : public ReactionPorosity
{
protected:
    // The medium of the column with permeability model 8 and the law.
    CMediumProperties& Model8(int law)
    {
        CMediumProperties& m = *medium_registry.front();
        m.permeability_model = 8;
        m.permeability_porosity_update_type = law;
        // The name is what the warning about an unknown law quotes; any law other than 0 and 1
        // gets "X".
        m.permeability_porosity_update_type_name = law == 0 ? "K" : law == 1 ? "V" : "X";
        // The three axes differ, so a result written to the wrong axis shows.
        m.permeability_tensor = {1e-12, 2e-12, 3e-12};
        return m;
    }
    CallResult Permeability()
    {
        return Capture([&] { Interface().PermeabilityUpdate(); });
    }
};

// The factor is ((1 - 0.3) / (1 - n))^2 x (n / 0.3)^3 with the porosity n of the element. For n =
// 0.2 it is 0.7656 x 0.2963, about 0.2269, so element 1 gets about 2.27e-13.
TEST_F(PermeabilityFromPorosity, KozenyCarmanFromTheReferencePorosity)
{
    Column(3, 0.3);
    Model8(0);
    SetElementValue(flow_, "POROSITY", 0, 0.3);
    SetElementValue(flow_, "POROSITY", 1, 0.2);
    SetElementValue(flow_, "PERMEABILITY", 0, 7e-13);
    const CallResult r = Permeability();
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(r.out, "Updating Permeability:\n");
    // The law scales the permeability of the medium, not the last value of the element. The 7e-13
    // only moves to the old level, so changes do not pile up from step to step.
    EXPECT_EQ(ElementValue(flow_, "PERMEABILITY", 0), 1e-12);  // unchanged porosity
    EXPECT_EQ(ElementValue(flow_, "PERMEABILITY", 0, false), 7e-13);
    EXPECT_DOUBLE_EQ(ElementValue(flow_, "PERMEABILITY", 1),
                     1e-12 * (0.7 / 0.8) * (0.7 / 0.8) * (0.2 / 0.3) * (0.2 / 0.3) * (0.2 / 0.3));
}

TEST_F(PermeabilityFromPorosity, PowerLawAndOrthotropicAxes)
{
    Column(2, 0.3);
    CMediumProperties& m = Model8(1);
    m.permeability_porosity_update_values = {0.1, 2.0};  // critical porosity, exponent
    m.permeability_tensor_type = 1;
    m.geo_dimension = 2;
    SetElementValue(flow_, "POROSITY", 0, 0.2);
    ASSERT_FALSE(Permeability().exit_code);
    // ((0.2 - 0.1) / (0.3 - 0.1))^2 = 1/4 of each axis.
    EXPECT_DOUBLE_EQ(ElementValue(flow_, "PERMEABILITY", 0), 0.25e-12);
    EXPECT_DOUBLE_EQ(ElementValue(flow_, "PERMEABILITY_YY", 0), 0.5e-12);
    // With two dimensions the third axis stays at 0; the run with three below fills it with a
    // quarter of 3e-12.
    EXPECT_EQ(ElementValue(flow_, "PERMEABILITY_ZZ", 0), 0.0);
    m.geo_dimension = 3;
    ASSERT_FALSE(Permeability().exit_code);
    EXPECT_DOUBLE_EQ(ElementValue(flow_, "PERMEABILITY_ZZ", 0), 0.75e-12);
    // The second run has moved the result of the first to the old level.
    EXPECT_DOUBLE_EQ(ElementValue(flow_, "PERMEABILITY_YY", 0, false), 0.5e-12);
}

// Element 0 belongs to the second medium and keeps 4e-12, although its porosity differs from the
// reference and its medium holds 5e-12. Element 1 comes after it and is still updated.
TEST_F(PermeabilityFromPorosity, ElementsOfOtherMediaAreSkippedAndTheWalkGoesOn)
{
    Column(3, 0.3);
    Model8(0);
    AddMedium(0.3, 13).permeability_tensor[0] = 5e-12;  // no model 8
    Mesh().elements[0]->patch_index = 1;
    SetElementValue(flow_, "PERMEABILITY", 0, 4e-12);
    SetElementValue(flow_, "POROSITY", 0, 0.2);
    SetElementValue(flow_, "POROSITY", 1, 0.3);
    const CallResult r = Permeability();
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(r.out, "Updating Permeability:\n");
    EXPECT_EQ(ElementValue(flow_, "PERMEABILITY", 0), 4e-12);
    EXPECT_EQ(ElementValue(flow_, "PERMEABILITY", 1), 1e-12);
}

// The line has two elements, yet the warning appears once, and the usual "Updating Permeability:"
// line is absent.
TEST_F(PermeabilityFromPorosity, UnknownLawKeepsThePermeabilityWithAWarning)
{
    Column(3, 0.3);
    Model8(-1);
    SetElementValue(flow_, "POROSITY", 0, 0.2);
    SetElementValue(flow_, "PERMEABILITY", 0, 4e-12);
    const CallResult r = Permeability();
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(ElementValue(flow_, "PERMEABILITY", 0), 4e-12);
    EXPECT_EQ(r.out,
              " Warning in REACTINT::PermeabilityUpdate: the porosity-permeability law \"X\" of "
              "medium DEFAULT is neither K (Kozeny-Carman) nor V (power law); its permeabilities "
              "are kept\n");
}
}  // namespace
}  // namespace trx::test
