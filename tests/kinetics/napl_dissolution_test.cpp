// The mass transfer of NAPL dissolution at hand-computed states: the
// velocities, the maximum solubility and its share in a mixed NAPL, the
// Sherwood numbers and coefficients of the blob classes, the interfacial
// areas before and after the integration, and the per-step preparation.

#include "kinetics/napl_dissolution.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/kinetics/kinetic_nodes_fixture.h"

namespace trx::test
{
namespace
{
constexpr double kPi = 3.141592653589793;

// A PS_GLOBAL flow on a two-node line with porosity 0.4 (interface), water
// saturation 0.5 and Darcy velocity (3e-5, 4e-5, 0) m/s: q = 5e-5 m/s, v =
// q / 0.2 = 2.5e-4 m/s. Water: density 1000, viscosity 1e-3, diffusion
// 1e-9; grains of d50 = 1e-3 m. So Re = v rho d50 / mu = 0.25 and Sc = mu /
// D / rho = 1000. The NAPL components N1 and N2 (molar density 10 and 5,
// solubility 2 and 4) dissolve into A1 and A2.
class NaplDissolution : public KineticNodes
{
protected:
    void SetUp() override
    {
        UseLine(2);
        flow_ = AddFlow(ProcessType::PS_GLOBAL, {"PRESSURE1", "SATURATION2", "SATURATION1",
                                                 "VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"});
        for (long i = 0; i < 2; ++i)
        {
            Value(flow_, "SATURATION1", i, false) = Value(flow_, "SATURATION1", i) = 0.5;
            Value(flow_, "SATURATION2", i, false) = Value(flow_, "SATURATION2", i) = 0.5;
            Value(flow_, "VELOCITY_X1", i, false) = 3e-5;
            Value(flow_, "VELOCITY_Y1", i, false) = 4e-5;
        }
        CFluidProperties& water = AddFluid(1000.0);
        water.mu_0 = 1e-3;
        water.diffusion = 1e-9;
        AddInterface(0.4);
        Settings();
    }
    CKinBlob& AddBlob(int sherwood_model, bool gas = false)
    {
        auto* b = new CKinBlob();
        b->d50 = 1e-3;
        b->Sh_factor = 1.15;
        b->Re_expo = 0.654;
        b->Sc_expo = 0.486;
        b->Geometry_expo = 0.66;
        b->sherwood_model = sherwood_model;
        b->gas_dissolution = gas;
        b->interfacial_area_values = {2.0};
        b->node_mass_transfer_coefficients.assign(2, 0.0);
        b->node_interfacial_areas.assign(2, 3.0);
        kinblob_registry.push_back(b);
        return *b;
    }
    // A NAPL component and its dissolved partner, with the reaction between
    // them in blob class `blob`.
    CKinReact& AddDissolution(const std::string& napl, double rho_m, double solubility, int blob)
    {
        CompProperties& n = AddComponent(napl, 3);
        n.molar_density = rho_m;
        n.max_solubility = solubility;
        const int a = AddComponent("A" + napl, 0).number;
        CKinReact& r = AddReaction("dissolve " + napl);
        r.type = "NAPLdissolution";
        r.is_napl_dissolution = 1;
        r.exSpecies = {n.number, a};
        r.blob_number = blob;
        r.node_max_solubilities.assign(2, 0.0);
        return r;
    }
    static CallResult Prepare(long node, const std::vector<double>& c)
    {
        return Capture([&] { Settings().PrepareNaplMassTransfer(node, c.data()); });
    }
    static CallResult Update(long node, const std::vector<double>& c)
    {
        return Capture([&] { Settings().UpdateBlobInterfacialAreas(node, c.data()); });
    }

    CQVProcess* flow_ = nullptr;
};

TEST_F(NaplDissolution, VelocitiesOfTheFlowProcess)
{
    EXPECT_DOUBLE_EQ(KinReactDarcyVelocity(1), 5e-5);
    EXPECT_DOUBLE_EQ(KinReactPoreVelocity(1), 2.5e-4);
}

TEST_F(NaplDissolution, SherwoodNumbersOfTheModels)
{
    CKinBlob b;
    b.d50 = 1e-3;
    b.Sh_factor = 1.15;
    b.Re_expo = 0.654;
    b.Sc_expo = 0.486;
    b.Pfannkuch_constant = 3.0;
    SherwoodState s;
    s.v = 2.5e-4;
    s.D = 1e-9;
    s.rho = 1000.0;
    s.mu = 1e-3;
    s.theta_w = 0.2;
    const struct
    {
        int model;
        bool gas;
        double v;
        double expected;
    } cases[] = {
        {0, false, 2.5e-4, 1.15 * std::pow(0.25, 0.654) * std::pow(1000.0, 0.486)},
        // Pe = theta_w v d50 / D = 50.
        {4, false, 2.5e-4, 1.15 + 3.0 * std::pow(50.0, 2.0 / 3.0)},
        {4, false, 0.0, 1.15},
        {9, false, 2.5e-4, 7.0},  // the previous class's number
        {0, true, 2.5e-4, 4.0 + 1e-3 * std::sqrt(2.0 * 2.5e-4 / (kPi * 1e-3 * 1e-9))},
    };
    for (const auto& c : cases)
    {
        b.sherwood_model = c.model;
        b.gas_dissolution = c.gas;
        s.v = c.v;
        EXPECT_NEAR(SherwoodNumber(b, s, 7.0), c.expected, 1e-12 * c.expected) << c.model;
    }
}

TEST_F(NaplDissolution, NodePreparationGivesSolubilitiesAndCoefficients)
{
    AddBlob(0);
    AddBlob(9);
    CKinReact& r1 = AddDissolution("N1", 10.0, 2.0, 0);
    CKinReact& r2 = AddDissolution("N2", 5.0, 4.0, 0);
    // Equal concentrations: each component holds half of the NAPL.
    EXPECT_EQ(Prepare(0, {0.0, 3.0, 0.0, 3.0, 0.0}).out, "");
    EXPECT_DOUBLE_EQ(r1.node_max_solubilities[0], 1.0);
    EXPECT_DOUBLE_EQ(r2.node_max_solubilities[0], 2.0);
    const double Sh = 1.15 * std::pow(0.25, 0.654) * std::pow(1000.0, 0.486);
    for (const CKinBlob* b : kinblob_registry)
        EXPECT_NEAR(b->node_mass_transfer_coefficients[0], Sh * 1e-9 / 1e-3, 1e-12 * Sh * 1e-6);
    EXPECT_DOUBLE_EQ(Settings().napl_blob_volumes.volumes[0], 3.0 / 10.0 + 3.0 / 5.0);

    // A NAPL of N1 alone dissolves up to N1's own solubility; N2, absent
    // from it, not at all.
    Prepare(1, {0.0, 3.0, 0.0, 0.0, 0.0});
    EXPECT_DOUBLE_EQ(r1.node_max_solubilities[1], 2.0);
    EXPECT_EQ(r2.node_max_solubilities[1], 0.0);
}

TEST_F(NaplDissolution, NodeWithoutActiveReactionsHasNoFlow)
{
    CKinBlob& b = AddBlob(4);
    b.Pfannkuch_constant = 3.0;
    CKinReact& r = AddDissolution("N1", 10.0, 2.0, 0);
    r.switched_off_nodes = {true, false};
    Prepare(0, {0.0, 1.0, 0.0});
    EXPECT_DOUBLE_EQ(b.node_mass_transfer_coefficients[0], 1.15 * 1e-9 / 1e-3);
}

TEST_F(NaplDissolution, GasClassAreaAndCoefficientAlsoWhenTemperatureDependent)
{
    CKinBlob& b = AddBlob(3, true);
    CKinReact& r = AddDissolution("N1", 10.0, 2.0, 0);
    r.is_napl_gas_dissolution = 1;
    // The temperature-dependent case reads D too.
    r.temperature_dependent = true;
    r.temperature_model = 1;
    r.temperature_parameters = {0.0, 0.0, 0.0};
    reactint_registry.front()->water_concentration.assign(2, 55.50843506);
    reactint_registry.front()->GetCO2Solubility(0);  // answers at this state
    Prepare(0, {0.0, 1.0, 0.0});
    const double Sh = 4.0 + 1e-3 * std::sqrt(2.0 * 2.5e-4 / (kPi * 1e-3 * 1e-9));
    EXPECT_NEAR(b.node_mass_transfer_coefficients[0], Sh * 1e-9 / 1e-3, 1e-12 * Sh * 1e-6);
    // S_g 12 phi / d50 times the class's first area.
    EXPECT_DOUBLE_EQ(b.node_interfacial_areas[0], 0.5 * 12.0 * 0.4 / 1e-3 * 2.0);
    EXPECT_EQ(r.node_max_solubilities[0], reactint_registry.front()->GetCO2Solubility(0));
}

TEST_F(NaplDissolution, AreasFollowTheNaplVolumeAndStayGoneOnceItVanishes)
{
    CKinBlob& b = AddBlob(0);
    AddDissolution("N1", 10.0, 2.0, 0);
    Prepare(0, {0.0, 4.0, 0.0});
    Update(0, {0.0, 2.0, 0.1});
    EXPECT_DOUBLE_EQ(b.node_interfacial_areas[0], 3.0 * std::pow(0.5, 0.66));
    Update(0, {0.0, 0.0, 0.2});
    EXPECT_EQ(b.node_interfacial_areas[0], 1e-20);
    // No NAPL before the step: nothing to scale either.
    Prepare(1, {0.0, -1.0, 0.0});
    Update(1, {0.0, 1.0, 0.0});
    EXPECT_EQ(b.node_interfacial_areas[1], 1e-20);
}

TEST_F(NaplDissolution, MaximumSolubilityByTemperatureModel)
{
    AddBlob(0);
    CKinReact& r = AddDissolution("N1", 10.0, 2.0, 0);
    EXPECT_EQ(r.GetMaxSolubility(0, 990.0), 2.0);
    // x = exp((P0 + P1 / T + P2 ln T) / R) at the interface's 298.15 K.
    r.temperature_dependent = true;
    r.temperature_parameters = {-10.0, 1000.0, 0.5};
    const double T = 298.15;
    const double x = std::exp((-10.0 + 1000.0 / T + 0.5 * std::log(T)) / 8.314472);
    r.temperature_model = 1;
    EXPECT_NEAR(r.GetMaxSolubility(0, 990.0), x * 990.0 * 55.508435061791985, 1e-12);
    r.temperature_model = 2;
    EXPECT_NEAR(r.GetMaxSolubility(0, 990.0), x * 990.0, 1e-12);
    r.temperature_model = 3;
    const CallResult unknown = Capture([&] { r.GetMaxSolubility(0, 990.0); });
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_NE(unknown.out.find(" Unknown model for Temperature Dependence in "
                               "CKinReact::GetMaxSolubility(). \n Aborting now!\n"),
              std::string::npos)
        << unknown.out;

    // A gas without an interface takes the component's constant.
    r.is_napl_gas_dissolution = 1;
    delete reactint_registry.front();
    reactint_registry.clear();
    double Csat = 0.0;
    const CallResult gas = Capture([&] { Csat = r.GetMaxSolubility(0, 990.0); });
    EXPECT_EQ(Csat, 2.0);
    EXPECT_EQ(gas.out,
              " Warning in CKinReact::GetMaxSolubility(): \n No Reaction Interface REI defined, "
              "but required for CO2 solubility calculation.\n Using constant value from "
              "cp_data.\n");
    // The temperature-dependent solubility needs the interface's temperature.
    r.is_napl_gas_dissolution = 0;
    r.temperature_model = 1;
    EXPECT_EQ(Capture([&] { r.GetMaxSolubility(0, 990.0); }).exit_code, 1);
}

TEST_F(NaplDissolution, StepPreparationWarnsOfTheFlowAndClearsTheSwitchOffBits)
{
    AddBlob(0);
    CKinReact& r = AddDissolution("N1", 10.0, 2.0, 0);
    SetConcentration("N1", 1, 0.7, 0.2);
    Value(flow_, "SATURATION1", 1) = 0.6;
    EXPECT_EQ(Capture([] { CKinReact::NAPLDissolutionPreprocessing(); }).out, "");
    EXPECT_EQ(r.switched_off_nodes, std::vector<bool>(2, false));
    EXPECT_EQ(Concentration("N1", 1, false), 0.7);  // the new level into the old
    EXPECT_EQ(Value(flow_, "SATURATION1", 1, false), 0.6);

    flow_->setType(ProcessType::RICHARDS_FLOW);
    EXPECT_EQ(Capture([] { CKinReact::NAPLDissolutionPreprocessing(); }).out,
              "WARNING in CKinReact::NAPLDissolutionPreprocessing: Flow process cannot be used\n");
}
}  // namespace
}  // namespace trx::test
