// The NAPL phase after the reactions: its density from the concentrations
// of its components, and the saturations and density of a PS_GLOBAL flow
// from the change of the NAPL mass (or of the dissolved gas) over the step.

#include "kinetics/napl_phase.h"

#include <gtest/gtest.h>

#include "materials/eos/brine_density.h"
#include "materials/eos/dmw_pure_fluid.h"
#include "process/napl_density.h"
#include "tests/kinetics/kinetic_nodes_fixture.h"

namespace trx::test
{
namespace
{
// A PS_GLOBAL flow on a two-node line with the water (density 1000) and the
// NAPL fluid (density 700), and two NAPL components: M 0.1 kg/mol with a
// molar density of 10 mol/m3 and M 0.2 kg/mol with 5 mol/m3.
class NaplPhase : public KineticNodes
{
protected:
    void SetUp() override { Build(ProcessType::PS_GLOBAL, true); }
    void Build(ProcessType flow, bool napl)
    {
        UseLine(2);
        flow_ = AddFlow(flow, {"PRESSURE1", "SATURATION2", "SATURATION1", "DENSITY2"});
        AddFluid(1000.0);
        AddFluid(700.0);
        if (!napl)
            return;
        AddNapl("N1", 0.1, 10.0);
        AddNapl("N2", 0.2, 5.0);
    }
    void AddNapl(const std::string& name, double M, double rho_m)
    {
        CompProperties& c = AddComponent(name, 3);
        c.molar_weight = M;
        c.molar_density = rho_m;
    }
    double& Flow(const char* name, long node, bool new_level = true)
    {
        return Value(flow_, name, node, new_level);
    }

    CQVProcess* flow_ = nullptr;
};

TEST_F(NaplPhase, DensityIsTheMassOverTheVolumeOfTheComponents)
{
    // The old level counts: 0.3 kg over 0.1 + 0.2 m3.
    SetConcentration("N1", 0, 7.0, 1.0);
    SetConcentration("N2", 0, 7.0, 1.0);
    EXPECT_DOUBLE_EQ(CalcNAPLDensity(0), 1.0);
    // Where every component is below 1e-19 the NAPL fluid's own density holds.
    SetConcentration("N1", 1, 1.0, 5e-20);
    SetConcentration("N2", 1, 1.0, -5e-20);
    EXPECT_DOUBLE_EQ(CalcNAPLDensity(1), 700.0);
}

TEST_F(NaplPhase, SaturationFollowsTheChangeOfTheNaplMass)
{
    Settings();
    // Node 0: the mass falls from 0.3 to 0.25 kg (N1 0.5): S = 0.2 becomes
    // (1 - 0.3 / 0.25) 0.2 + 0.2 = 0.16 and the density 0.25 / 0.25.
    SetConcentration("N1", 0, 0.5, 1.0);
    SetConcentration("N2", 0, 1.0, 1.0);
    Flow("SATURATION2", 0) = 0.2;
    // Node 1: the NAPL is all but gone (0.3 to 0.001 kg), which drives the
    // saturation below 0; the density is that of the NAPL fluid.
    SetConcentration("N1", 1, 0.01, 1.0);
    SetConcentration("N2", 1, 0.0, 1.0);
    Flow("SATURATION2", 1) = 0.2;
    const CallResult r = Capture([] { CalcPhaseTransitionAfterReactions(); });
    EXPECT_FALSE(r.exit_code);
    EXPECT_EQ(r.out, " Warning in fct CalcNewNAPLSat: NAPL-Sat: -59.6\n");
    EXPECT_NEAR(Flow("SATURATION2", 0), 0.16, 1e-15);
    EXPECT_NEAR(Flow("SATURATION1", 0), 0.84, 1e-15);
    EXPECT_DOUBLE_EQ(Flow("DENSITY2", 0, false), 1.0);
    EXPECT_EQ(Flow("SATURATION2", 1), 0.0);
    EXPECT_EQ(Flow("SATURATION1", 1), 1.0);
    EXPECT_DOUBLE_EQ(Flow("DENSITY2", 1, false), 0.01 * 0.1 / (0.01 / 10.0));
}

// The fixture's model built by each test.
class NaplPhaseOf : public NaplPhase
{
protected:
    void SetUp() override {}
};

TEST_F(NaplPhaseOf, WithoutNaplTheSaturationStaysAndTheDensityIsTheFluids)
{
    Build(ProcessType::PS_GLOBAL, false);
    Flow("SATURATION2", 0) = 0.3;
    EXPECT_FALSE(Capture([] { CalcNewNAPLSat(); }).exit_code);
    EXPECT_EQ(Flow("SATURATION2", 0), 0.3);
    EXPECT_DOUBLE_EQ(Flow("SATURATION1", 0), 0.7);
    EXPECT_EQ(Flow("DENSITY2", 0, false), 700.0);
    EXPECT_EQ(Flow("DENSITY2", 1, false), 700.0);
}

TEST_F(NaplPhase, DissolvingGasScalesTheSaturationByItsConcentrations)
{
    kinblob_registry.push_back(new CKinBlob());
    kinblob_registry.front()->gas_dissolution = true;
    // Node 0: the gas falls from 2 to 1.5: S = 0.4 (old level) becomes 0.3.
    SetConcentration("N1", 0, 1.0, 1.5);
    SetConcentration("N2", 0, 0.5, 0.5);
    Flow("SATURATION2", 0, false) = 0.4;
    // Node 1: no gas before the step; the saturation is kept.
    SetConcentration("N1", 1, 0.2, 0.0);
    Flow("SATURATION2", 1, false) = 0.25;
    EXPECT_FALSE(Capture([] { CalcNewNAPLSat(); }).exit_code);
    EXPECT_DOUBLE_EQ(Flow("SATURATION2", 0), 0.3);
    EXPECT_DOUBLE_EQ(Flow("SATURATION1", 0), 0.7);
    EXPECT_EQ(Flow("SATURATION2", 1), 0.25);
    EXPECT_EQ(Flow("SATURATION1", 1), 0.75);
}

TEST_F(NaplPhaseOf, OtherFlowProcessesAreLeftAlone)
{
    Build(ProcessType::RICHARDS_FLOW, true);
    Flow("SATURATION1", 0) = 0.6;
    EXPECT_EQ(Capture([] { CalcPhaseTransitionAfterReactions(); }).out, "");
    EXPECT_EQ(Flow("SATURATION1", 0), 0.6);
}
// A multiphase CO2 model whose reactions moved nothing over the step: the
// gas (N, 10 mol) and the dissolved CO2 (A, 1 mol in the water of 0.2 x 0.8)
// keep the pressure of 100 bar at 323.15 K; the saturation is the liquid's
// share of the two phase volumes, the gas concentration follows from the
// CO2 density in the gas-filled pores, and the dissolved moles stay.
TEST_F(NaplPhaseOf, CO2OfAMultiphaseFlowIsSplitAtTheInterfacesState)
{
    UseLine(2);
    flow_ = AddFlow(ProcessType::MULTI_PHASE_FLOW, {"PRESSURE1", "PRESSURE2", "SATURATION1"});
    AddComponent("N", 3);
    AddComponent("A", 0);
    CKinReact& r = AddReaction("CO2");
    r.is_napl_dissolution = 1;
    r.exSpecies = {0, 1};
    for (long i = 0; i < 2; ++i)
    {
        Flow("SATURATION1", i) = 0.8;
        SetConcentration("N", i, 10.0, 10.0);
        SetConcentration("A", i, 1.0 / 0.16, 1.0 / 0.16);
    }
    const CallResult none = Capture([] { CalcPhaseTransitionAfterReactions(); });
    EXPECT_EQ(none.exit_code, 1);  // the split needs the interface's state

    REACTINT& rei = AddInterface(0.2);
    rei.temperature = 323.15;
    rei.pressure = 100.0;
    rei.water_concentration.assign(2, 55.51 / 0.16);
    const CallResult r2 = Capture([] { CalcPhaseTransitionAfterReactions(); });
    ASSERT_FALSE(r2.exit_code) << r2.out;
    const double rho = CO2Density(323.15, 100.0);
    const double gas = 44.009 * 10.0 / rho;
    const double liquid = (18.01528 * 55.51 + 44.009) / BrineCO2Density(323.15, 100.0, 0.0, 1.0);
    const double S1 = liquid / (liquid + gas);
    for (long i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(Flow("PRESSURE2", i), 100.0e5, 1e-6) << i;
        EXPECT_NEAR(Flow("SATURATION1", i), S1, 1e-10) << i;
        EXPECT_NEAR(Concentration("N", i), rho * 1000.0 * 0.2 * (1.0 - S1) / 0.044009,
                    1e-9 * Concentration("N", i));
        EXPECT_NEAR(Concentration("A", i) * Flow("SATURATION1", i) * 0.2, 1.0, 1e-12);
    }
}
}  // namespace
}  // namespace trx::test
