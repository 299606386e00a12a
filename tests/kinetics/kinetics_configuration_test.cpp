// The kinetics configuration: species bound to components, slots and
// transport processes, the node flags of the geometry lists, the organic
// carbon and the deactivation neighbourhoods of the nodes, the blob classes
// and the microbes, and the ends of a model that cannot be configured.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/model_paths.h"
#include "process/process_lookup.h"
#include "tests/kinetics/kinetic_model_fixture.h"

namespace trx::test
{
namespace
{
// Builds the small models the tests run on. A test calls MakeModel first, then adds components,
// whose order of addition fixes their numbers from 0, and then configures from a .krc text ending
// in #STOP. Runs that must succeed go through Configured; runs that are expected to end the
// program call Configure directly and look at the exit code. Results are then read through
// Settings and Reaction, or from the printed text.
class KineticsConfiguration : public KineticModel
{
protected:
    // A line of `nodes` nodes at x = 0, 1, ... with one medium; polylines
    // find the nodes within 0.1 of them.
    void MakeModel(int nodes = 5)
    {
        UseLine(nodes).min_edge_length = 0.1;
        AddMedium(0.25);
    }
    void Configured(const std::string& krc)
    {
        // The fatal assertion leaves only this helper, not the calling test. After a failed
        // configuration out_ keeps its old content and the caller's own checks still run.
        const CallResult c = Configure(krc);
        ASSERT_FALSE(c.exit_code) << c.out << c.err;
        out_ = c.out;
    }
    // The nodes whose flag is set.
    static std::vector<int> Set(const std::vector<bool>& flags)
    {
        // Turns the flags into ascending node numbers, so {false, true, true} gives {1, 2} and a
        // failed comparison prints nodes instead of a row of booleans.
        std::vector<int> nodes;
        for (std::size_t k = 0; k < flags.size(); ++k)
            if (flags[k])
                nodes.push_back(static_cast<int>(k));
        return nodes;
    }
    // Printed output of the last successful Configured call, kept for tests that look for
    // warnings.
    std::string out_;
};

// A linear exchange between S and A, so both must be components of the model. The text has no
// #STOP and leaves the reaction block open: a sub-keyword appended to it still belongs to this
// reaction, and the caller has to close the file.
constexpr const char* kExchange =
    "#REACTION\n $NAME\n  EX\n $TYPE\n  exchange\n $SORPTION_TYPE\n  linear\n"
    " $EQUATION\n  S = A\n $EXCHANGE_PARAMETERS\n  0.5 0 1\n";

TEST_F(KineticsConfiguration, EverySpeciesWithoutATransportProcessIsReportedBeforeTheStop)
{
    // S is the only component. The missing species each stand in a different role, so each
    // expected line shows that one particular lookup ran. The lines follow the order of the
    // reactions: X, M, I, P and L come from R, Q from E and H+ from K.
    MakeModel();
    AddTransported("S");
    const CallResult r = Configure(
        "#REACTION\n $NAME\n  R\n $TYPE\n  monod\n $BACTERIANAME\n  X\n $EQUATION\n  S = P\n"
        " $RATECONSTANT\n  1 1\n $MONODTERMS\n  S 1 1\n  M 1 1\n $INHIBITIONTERMS\n  I 1 1\n"
        " $PRODUCTIONSTOCH\n  P 1\n $ISOTOPE_FRACTIONATION\n  L H 1\n"
        "#REACTION\n $NAME\n  E\n $TYPE\n  exchange\n $SORPTION_TYPE\n  linear\n"
        " $EQUATION\n  S = Q\n $EXCHANGE_PARAMETERS\n  1 0 1\n"
        "#REACTION\n $NAME\n  K\n $TYPE\n  Mineralkinetics\n $EQUATION\n  S = S\n"
        " $MINERALNAME\n  S\n $MECHANISMTERM\n  -1 14.4\n  H+ 1\n"
        "#STOP\n");
    EXPECT_EQ(r.exit_code, 1);
    const std::string expected =
        " Warning: Component X specified in KinReact as biomass but not given as transport "
        "process \n"
        " Warning: Component M specified in KinReact as monod species but not given as transport "
        "process \n"
        " Warning: Component I specified in KinReact as inhibition species but not given as "
        "transport process \n"
        " Warning: Component P specified in KinReact as produced species but not given as "
        "transport process \n"
        " Warning: Component L specified in KinReact in isotope couple but not given as "
        "transport process \n"
        " Warning: Component Q specified in KinReact as reaction partner but not given as "
        "transport process \n"
        " Warning: Component H+ specified in KinReact in Mechanism term but not given as "
        "transport process \n"
        " Components missing, Stopping\n";
    // Without this guard a shorter output would make the unsigned subtraction below wrap, and
    // substr would throw instead of giving a readable failure. Comparing only the end allows
    // earlier output but nothing after the stop message.
    ASSERT_GE(r.out.size(), expected.size());
    EXPECT_EQ(r.out.substr(r.out.size() - expected.size()), expected) << r.out;
}

TEST_F(KineticsConfiguration, BindingsThatCannotBeMadeEndTheRun)
{
    // Ends right after $MONOD_REACTION_NAME, so each case supplies the reaction name itself: R
    // exists, NOPE does not.
    constexpr const char* kMicrobe =
        "#MICROBE_PROPERTIES\n $MICROBENAME\n  Mic\n $_drmc__PARAMETERS\n  0.1 0.2 0.3 40 0.05\n"
        " $MONOD_REACTION_NAME\n  ";
    // A valid reaction on S and X that the cases extend with one broken reference. It is a
    // std::string so that the + in the table joins text; two plain literals could not be added.
    const std::string monod =
        "#REACTION\n $NAME\n  R\n $TYPE\n  monod\n $BACTERIANAME\n  X\n $EQUATION\n  S = X\n"
        " $RATECONSTANT\n  1 1\n $MONODTERMS\n  S 1 1\n";
    const struct
    {
        // Shown by SCOPED_TRACE, so a failure inside the loop tells which case it belongs to.
        const char* name;
        std::string krc;
        // The text the output must end with, which makes it the last thing printed before the
        // exit.
        std::string message;
    } cases[] = {
        {"microbe", monod + " $_drmc_\n  Mic GROWTH\n",
         " Microbe name Mic does not match MicrobeData! Stopping\n"},
        {"_drmc_ type", monod + " $_drmc_\n  Mic GROW\n" + kMicrobe + "R\n",
         " Unknown _drmc_ Reaction Type GROW! Stopping\n"},
        {"Monod reaction of a microbe", monod + kMicrobe + "NOPE\n",
         " Unknown Monod Reaction for _drmc_ model: NOPE ! Stopping\n"},
        {"langmuir surface",
         "#REACTION\n $NAME\n  L\n $TYPE\n  exchange\n $SORPTION_TYPE\n  langmuir\n"
         " $EQUATION\n  S = X\n $EXCHANGE_PARAMETERS\n  1 1 3\n",
         "Error in m.krc: the langmuir reaction L names the surface 3 in $EXCHANGE_PARAMETERS; "
         "the surfaces of $SURFACES are 0 to 2\n"},
        {"dissolved component",
         "#BLOB_PROPERTIES\n $NAME\n  B\n#REACTION\n $NAME\n  D\n $TYPE\n  NAPLdissolution\n"
         " $EQUATION\n  N = W\n $NAPL_PROPERTIES\n  B\n",
         "Error in m.krc: reaction D of type NAPLdissolution needs two partners that are "
         "components of the model; its partners are N W\n"},
        {"mineral",
         "#REACTION\n $NAME\n  K\n $TYPE\n  Mineralkinetics\n $EQUATION\n  S = X\n"
         " $MINERALNAME\n  Calcite\n",
         "Error in m.krc: the mineral Calcite of reaction K is no component of the model\n"},
        {"surface", monod + "#KINREACTIONDATA\n $NO_REACTIONS\n  SURFACE S1\n",
         "Error in m.krc: surface S1 of $NO_REACTIONS is not in the geometry\n"},
    };
    // The messages in the table name m.krc, and that file name comes from the model path set here.
    SetModelPaths("m");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the model of the previous case, since component numbers and reactions would
        // otherwise add up. The first pass calls it on an unused fixture and gtest calls it once
        // more at the end, so TearDown must bear repeated calls.
        TearDown();
        MakeModel();
        AddTransported("S");
        AddTransported("X");
        // Gives the NAPLdissolution case one valid partner. W is never added, so the failure there
        // comes from W alone.
        AddTransported("N", 3).molar_density = 800.0;
        const CallResult r = Configure(c.krc + "#STOP\n");
        EXPECT_EQ(r.exit_code, 1);
        ASSERT_GE(r.out.size(), c.message.size()) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - c.message.size()), c.message);
    }
    SetModelPaths("");
}

TEST_F(KineticsConfiguration, SpeciesAreBoundByComponentNumber)
{
    // Z has no transport process: its slot stays empty and the later
    // components keep theirs.
    MakeModel();
    // The order of these calls gives S 0, Z 1, X 2, I 3, P 4 and A 5; the numbers and vector
    // positions checked below all rest on it.
    AddTransported("S");
    AddComponent("Z");
    AddTransported("X");
    AddTransported("I");
    AddTransported("P");
    AddTransported("A", 3);
    Configured(
        "#REACTION\n $NAME\n  R\n $TYPE\n  monod\n $BACTERIANAME\n  X\n $EQUATION\n  S = P\n"
        " $RATECONSTANT\n  2 1\n $MONODTERMS\n  S 1 1\n $INHIBITIONTERMS\n  I 1 1\n"
        " $PRODUCTIONSTOCH\n  S -1\n  P 0.5\n" +
        std::string(kExchange) + "#STOP\n");
    const CKinReactData& d = Settings();
    EXPECT_EQ(d.node_value_slots, (std::vector<int>{1, -1, 1, 1, 1, 1}));
    EXPECT_EQ(d.is_a_bacterium, (std::vector<int>{0, 0, 1, 0, 0, 0}));
    const CKinReact& r = Reaction(0);
    // One entry per component, not per term: S -1 lands at 0, P 0.5 at 4, and components without a
    // term hold 0.
    EXPECT_EQ(r.ProductionStoch, (std::vector<double>{-1, 0, 0, 0, 0.5, 0}));
    EXPECT_EQ(r.monod_terms[0].species_number, 0);
    EXPECT_EQ(r.inhibition_terms[0].species_number, 3);
    // The term lists, by contrast, keep the order of the input. P is the second term, hence index
    // 1, and carries its component number 4.
    EXPECT_EQ(r.production_stoich_terms[1].species_number, 4);
    EXPECT_EQ(r.bacteria_number, 2);
    EXPECT_EQ(r.is_monod, 1);
    const CKinReact& ex = Reaction(1);
    EXPECT_EQ(ex.exSpecies, (std::vector<int>{0, 5}));
    EXPECT_EQ(ex.exchange_species_names, (std::vector<std::string>{"S", "A"}));
    // With flags of 0 or 1 the sum reaches 2 only if both are set: a linear exchange counts as an
    // exchange too.
    EXPECT_EQ(ex.is_exchange + ex.is_exchange_linear, 2);
    EXPECT_EQ(d.reaction_count, 2);
    EXPECT_EQ(d.monod_count, 1);
    EXPECT_EQ(d.linear_exchange_count, 1);
    // The medium has no bio or solid phase.
    EXPECT_NE(out_.find("Warning: Porosity of bio-phase is 0.0 ! Change Settings in *.mmp file \n"),
              std::string::npos);
    EXPECT_NE(
        out_.find("Warning: Porosity of solid phase is 0.0 ! Change Settings in *.mmp file \n"),
        std::string::npos);
}

TEST_F(KineticsConfiguration, IsotopeCouplesPointAtEachOtherAndScaleTheRate)
{
    MakeModel();
    AddTransported("X");
    AddTransported("C12");
    AddTransported("C13");
    Configured(
        "#REACTION\n $NAME\n  R\n $TYPE\n  monod\n $BACTERIANAME\n  X\n $EQUATION\n  C12 = X\n"
        " $RATECONSTANT\n  2 1\n $MONODTERMS\n  C12 1 1\n  C13 1 1\n  X 1 1\n"
        " $ISOTOPE_FRACTIONATION\n  C12 C13 -5\n#STOP\n");
    const CKinReact& r = Reaction(0);
    EXPECT_EQ(r.is_monod_isotope_fractionation, 1);
    // X is component 0, C12 is 1 and C13 is 2. Each member of the couple stores the component
    // number of the other, and a species outside a couple stores -1.
    EXPECT_EQ(r.monod_terms[0].isotope_partner_number, 2);
    EXPECT_EQ(r.monod_terms[1].isotope_partner_number, 1);
    EXPECT_EQ(r.monod_terms[2].isotope_partner_number, -1);
    // The fractionation value is in per mil: -5 gives the factor 1 - 5/1000 = 0.995, which turns
    // the rate constant 2 into 1.99.
    EXPECT_DOUBLE_EQ(r.rate_constant, 2.0 * (1.0 - 0.005));
}

TEST_F(KineticsConfiguration, GeometryListsFlagTheirNodes)
{
    // Nodes 0 to 4 at x = 0 to 4; LEFT runs over nodes 0 and 1, RIGHT over
    // 1 to 3.
    const struct
    {
        // An $ALLOW_REACTIONS list blocks the nodes outside it, while $NO_REACTIONS blocks the
        // nodes it names. With both, the blocked nodes add up: allowing only P2 blocks 0, 1, 3 and
        // 4, and forbidding P2 adds 2, so no node is left.
        const char* lists;
        std::vector<int> no_reaction;
    } cases[] = {
        {"", {}},
        {" $ALLOW_REACTIONS\n  POINT P2\n", {0, 1, 3, 4}},
        {" $ALLOW_REACTIONS\n  POLYLINE RIGHT\n", {0, 4}},
        {" $NO_REACTIONS\n  POLYLINE LEFT\n  POINT P3\n", {0, 1, 3}},
        {" $ALLOW_REACTIONS\n  POINT P2\n $NO_REACTIONS\n  POINT P2\n", {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lists);
        TearDown();
        MakeModel();
        AddTransported("S");
        AddTransported("A", 3);
        // The switch-off line comes directly after kExchange and so belongs to that reaction;
        // #KINREACTIONDATA then opens the settings for the whole model.
        Configured(std::string(kExchange) + " $SWITCH_OFF_GEOMETRY\n  POLYLINE RIGHT\n" +
                   "#KINREACTIONDATA\n" + c.lists + "#STOP\n");
        EXPECT_EQ(Set(Settings().no_reaction_nodes), c.no_reaction);
        // The flags of the reaction are kept apart from those of the model, so they stay at the
        // nodes of RIGHT whatever the lists say.
        EXPECT_EQ(Set(Reaction(0).switched_off_nodes), (std::vector<int>{1, 2, 3}));
    }
}

TEST_F(KineticsConfiguration, OrganicCarbonIsTheVolumeWeightedMeanAroundANode)
{
    // Elements of volume 1 (organic carbon 1) and 3 (organic carbon 2) share
    // node 1; node 3 belongs to no element.
    auto mesh = MakeMesh(PointsAlongX({0.0, 1.0, 4.0, 10.0}),
                         {{MshElemType::LINE, {0, 1}}, {MshElemType::LINE, {1, 2}}});
    // Ties the second element to the second medium added below. This must happen before the mesh
    // is moved into the fixture, because the local pointer is empty afterwards.
    mesh->elements[1]->patch_index = 1;
    Construct(*mesh);
    UseMesh(std::move(mesh));
    AddMedium(0.25).organic_carbon = 1.0;
    AddMedium(0.25).organic_carbon = 2.0;
    AddTransported("S");
    AddTransported("A", 3);
    Configured(std::string(kExchange) + "#STOP\n");
    // Node 1 gets (1 * 1 + 3 * 2) / (1 + 3) = 1.75; nodes 0 and 2 touch one element and take its
    // value. These numbers are exact in binary, so plain equality works.
    EXPECT_EQ(Settings().node_organic_carbon, (std::vector<double>{1.0, 1.75, 2.0, 0.0}));
    EXPECT_NE(out_.find(" Warning in KRConfig: node 3 belongs to no element of volume above 0; "
                        "its organic carbon is set to 0\n"),
              std::string::npos)
        << out_;
}

TEST_F(KineticsConfiguration, DeactivationNeighbourhoodsDebugFileAndNodeOrder)
{
    MakeModel();
    AddTransported("S");
    AddTransported("A", 3);
    Configured(std::string(kExchange) + "#STOP\n");
    // The default threshold -1 switches deactivation off: nothing is kept.
    EXPECT_FALSE(Settings().deactivation_active);
    EXPECT_TRUE(Settings().node_neighbourhoods.empty());
    EXPECT_TRUE(Settings().reference_concentrations.empty());
    EXPECT_TRUE(Settings().debug_file_name.empty());
    EXPECT_TRUE(Settings().node_order.empty());

    // The second half needs a fresh model, as the one above was already configured without the
    // optional settings.
    TearDown();
    SetModelPaths(base());
    MakeModel();
    AddTransported("S");
    AddTransported("A", 3);
    Configured(std::string(kExchange) +
               "#KINREACTIONDATA\n $REACTION_DEACTIVATION\n  1 0 0\n $DEBUG_OUTPUT\n"
               " $SORT_NODES\n#STOP\n");
    // The debug file name was formed during configuration, so clearing the path here does not
    // change the name checked below.
    SetModelPaths("");
    const CKinReactData& d = Settings();
    EXPECT_TRUE(d.deactivation_active);
    EXPECT_EQ(d.deactivated_nodes, std::vector<bool>(5, false));
    EXPECT_EQ(d.node_change_sums, std::vector<double>(5, 0.0));
    // Two element layers around the node, in the order they are met.
    EXPECT_EQ(d.node_neighbourhoods[0], (std::vector<int>{0, 1, 2}));
    // From node 2 the first layer reaches 1 and 3 and the second 0 and 4. At the ends of the line
    // only one side exists, which leaves three nodes.
    EXPECT_EQ(d.node_neighbourhoods[2], (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(d.node_neighbourhoods[4], (std::vector<int>{2, 3, 4}));
    // One value per node and component: 5 nodes times S and A.
    EXPECT_EQ(d.reference_concentrations, std::vector<double>(5 * 2, 0.0));
    EXPECT_EQ(d.debug_file_name, base() + "_KR_Debug_out.txt");
    EXPECT_EQ(d.node_step_counts, std::vector<int>(5, 0));
    EXPECT_EQ(d.node_order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(KineticsConfiguration, BlobClassesGetTheirInterfacialAreasAndDefaults)
{
    MakeModel();
    Configured(
        "#BLOB_PROPERTIES\n $NAME\n  B1\n $D50\n  0\n $CALC_SHERWOOD\n  -1 -1 -1\n"
        " $GEOMETRY\n  -1\n $INTERFACIAL_AREA\n  POLYLINE LEFT 1\n  POLYLINE RIGHT 2\n"
        "#BLOB_PROPERTIES\n $NAME\n  B2\n $D50\n  3e-4\n $CALC_SHERWOOD\n  1 2 3\n"
        " $GEOMETRY\n  0.5\n $INTERFACIAL_AREA\n  DOMAIN 5\n  POINT P3 7\n"
        "#STOP\n");
    const CallResult r = Capture(
        [&]
        {
            // The areas must be assigned first, because the check reports the nodes that were left
            // without one.
            ConfigBlobInterfacialAreas(geo_, geo_name_);
            CheckBlobClasses();
        });
    ASSERT_FALSE(r.exit_code);
    const CKinBlob& b1 = *kinblob_registry[0];
    const CKinBlob& b2 = *kinblob_registry[1];
    // A later entry wins at the nodes it shares with an earlier one.
    EXPECT_EQ(b1.node_interfacial_areas, (std::vector<double>{1, 2, 2, 2, 0}));
    EXPECT_EQ(b2.node_interfacial_areas, (std::vector<double>{5, 5, 5, 7, 5}));
    EXPECT_EQ(b1.node_mass_transfer_coefficients, std::vector<double>(5, -1.0));
    // A D50 of 0 already counts as unset, whereas the four Sherwood and geometry values are
    // replaced only when negative.
    EXPECT_EQ(b1.d50, 1e-4);
    EXPECT_EQ(b1.Sh_factor, 1.15);
    EXPECT_EQ(b1.Re_expo, 0.654);
    EXPECT_EQ(b1.Sc_expo, 0.486);
    EXPECT_EQ(b1.Geometry_expo, 0.66);
    EXPECT_EQ(b2.d50, 3e-4);
    // The whole output is compared, so B2 also proves that valid values cause no warning. B1
    // counts 4 nodes because node 4 has no value of its own.
    EXPECT_EQ(r.out,
              "\nChecking defined blob classes\n"
              "B1\n"
              "  Warning: D50 <= 0., D50 is set to 1.E-4\n"
              "  Warning: Sh_factor < 0., Sh_factor is set to 1.15\n"
              "  Warning: Re_expo < 0., Re_expo is set to 0.654\n"
              "  Warning: Sc_expo < 0., Sc_expo is set to 0.486\n"
              "  Warning: Geometry_expo < 0., Geometry_expo is set to 0.66\n"
              "  Warning: no value for node 4 , Interfacial area is set to zero.\n"
              "  Values for interfacial Surfaces have been defined for 4 nodes by user.\n"
              "B2\n"
              "  Values for interfacial Surfaces have been defined for 5 nodes by user.\n");
}

TEST_F(KineticsConfiguration, MicrobesStartActiveAndTheirEnergySumIsChecked)
{
    MakeModel(3);
    AddTransported("S");
    AddTransported("X");
    // Two partners in the equation, one $PRODUCTIONSTOCH term.
    Configured(
        "#REACTION\n $NAME\n  R\n $TYPE\n  monod\n $BACTERIANAME\n  X\n $EQUATION\n  S = X\n"
        " $RATECONSTANT\n  1 1\n $MONODTERMS\n  S 1 1\n $PRODUCTIONSTOCH\n  S -1\n"
        " $_drmc_\n  Mic DECAY\n"
        "#MICROBE_PROPERTIES\n $MICROBENAME\n  Mic\n $_drmc__PARAMETERS\n  0.1 0.2 0.3 40 0.05\n"
        " $MONOD_REACTION_NAME\n  R\n#STOP\n");
    // The mismatch only warns and the run goes on, with the sum limited to the smaller count, here
    // 1 of 2.
    EXPECT_NE(out_.find(" Warning in KRConfig: reaction R of microbe Mic has 2 partners in "
                        "$EQUATION but 1 terms in $PRODUCTIONSTOCH; its energy term sums over "
                        "the first 1\n"),
              std::string::npos)
        << out_;
    // The link is made from both sides by name: the reaction holds the number of Mic, and Mic
    // below holds the number of R. Both are the first of their kind, hence 0.
    EXPECT_EQ(Reaction(0).microbe_number, 0);
    EXPECT_EQ(Reaction(0).drmc_reaction_type_code, 3);
    EXPECT_EQ(microbe_registry.front()->monod_reaction_number, 0);
    EXPECT_EQ(Settings().microbe_count, 1);
    // The values per node are set by this separate call after the configuration, one entry for
    // each of the 3 nodes.
    ASSERT_FALSE(Capture([] { MicrobeDataConfig(); }).exit_code);
    EXPECT_EQ(microbe_registry.front()->node_energies, std::vector<double>(3, 1.0));
    EXPECT_EQ(microbe_registry.front()->node_activities, std::vector<double>(3, 1.0));
}

TEST_F(KineticsConfiguration, TheInitialNaplDensityNeedsTheFlowProcessAndItsDensity)
{
    MakeModel(3);
    CQVProcess* flow = model_.Add(ProcessType::PS_GLOBAL, {"PRESSURE1", "PRESSURE1"});
    flow->mesh = mesh_registry.front();
    // SetInitialNAPLDensity finds the flow process through this global index, so it has to point
    // at the process just added.
    flow_process_index = 0;
    const CallResult no_density = Capture([] { SetInitialNAPLDensity(); });
    EXPECT_EQ(no_density.exit_code, 1);
    EXPECT_NE(no_density.out.find("the PS_GLOBAL process has no node variable DENSITY2"),
              std::string::npos)
        << no_density.out;

    flow->node_value_names.push_back("DENSITY2");
    // The outer index is the variable and the inner one the node. DENSITY2 is the third name after
    // the two pressures, so its values are in node_values[2].
    flow->node_values.assign(3, std::vector<double>(3, 0.0));
    fluid_registry.push_back(new CFluidProperties());
    fluid_registry.push_back(new CFluidProperties());
    // Only the second fluid is given 700, so finding 700 at the nodes shows which fluid the
    // density was taken from.
    fluid_registry.back()->rho_0 = 700.0;
    // Without NAPL components every node takes the NAPL fluid's density.
    EXPECT_FALSE(Capture([] { SetInitialNAPLDensity(); }).exit_code);
    EXPECT_EQ(flow->node_values[2], std::vector<double>(3, 700.0));
}
}  // namespace
}  // namespace trx::test
