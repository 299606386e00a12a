// What the rate laws read of a node: reference volumes and phase volumes
// (inverse-distance weighted over the elements around the node), phase
// saturations and phase densities.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kinetics/rate_laws.h"
#include "math/dense_matrix.h"
#include "tests/kinetics/kinetic_model_fixture.h"

namespace trx::test
{
namespace
{
// Checks on small line meshes the phase volumes, saturations and densities that the kinetic
// reactions use at a node. A test first builds the mesh, then the media, components and flow
// process, since Flow sizes its node vectors by the node count. The volume tests go through
// Volume, which takes a component number, not a phase code, and fails the test if the call ends
// the program. All of this lives in global registries and in flow_process_index, so tests that
// loop over flow types call TearDown before each new model.
class NodeQuantities : public KineticModel
{
protected:
    // Nodes at x = 0, 1 and 4: elements of length 1 (material group 0) and
    // 3 (group 1). At node 1 the centres lie 0.5 and 1.5 away: weights 2 and
    // 2/3, so the node takes (3 a + b) / 4 of the groups' values a and b.
    void MakeTwoElements()
    {
        auto mesh = MakeMesh(PointsAlongX({0.0, 1.0, 4.0}),
                             {{MshElemType::LINE, {0, 1}}, {MshElemType::LINE, {1, 2}}});
        // Moves the second element to material group 1, so that it reads the second medium added
        // below and not the first.
        mesh->elements[1]->patch_index = 1;
        // Has to come before the next line, which moves the mesh out of the local pointer.
        Construct(*mesh);
        UseMesh(std::move(mesh));
        CMediumProperties& a = AddMedium(0.2);
        a.vol_mat_model = a.vol_bio_model = 1;
        a.vol_mat = 0.6;
        a.vol_bio = 0.1;
        CMediumProperties& b = AddMedium(0.4);
        b.vol_mat_model = b.vol_bio_model = 1;
        b.vol_mat = 0.5;
        b.vol_bio = 0.05;
    }
    // A flow process of `type` whose node variable `name` holds `old_value`
    // and `new_value` at every node (two slots), made the flow process.
    CQVProcess& Flow(ProcessType type, const char* name, double old_value, double new_value)
    {
        // The names and the value vectors match by position: slot 2 holds the old level of the
        // variable and slot 3 the new one.
        CQVProcess* p = model_.Add(type, {"PRESSURE1", "PRESSURE1", name, name});
        p->node_values = {std::vector<double>(NodeCount(), 0.0),
                          std::vector<double>(NodeCount(), 0.0),
                          std::vector<double>(NodeCount(), old_value),
                          std::vector<double>(NodeCount(), new_value)};
        // The process added last becomes the current one; a test with two processes has to set the
        // index back itself.
        flow_process_index = p->process_index;
        return *p;
    }
    static double Volume(int component, long node)
    {
        // No volume is negative, so a call that exits before the assignment also fails the
        // caller's comparison.
        double v = -1.0;
        const CallResult r = Capture([&] { v = CKinReact::GetReferenceVolume(component, node); });
        EXPECT_FALSE(r.exit_code) << r.out;
        return v;
    }
};

TEST_F(NodeQuantities, ReferenceVolumesAreInverseDistanceMeansOfTheElements)
{
    MakeTwoElements();
    // Added in the order of their phases, so component number and phase code coincide and one
    // index serves for both below.
    for (int phase = 0; phase <= 3; ++phase)
        AddTransported("C" + std::to_string(phase), phase);
    // With weights 3 to 1 the node between the elements gets 0.25, 0.575 and 0.0875; phase 3 has
    // the volume 1 whatever the media say.
    const double middle[] = {(3 * 0.2 + 0.4) / 4, (3 * 0.6 + 0.5) / 4, (3 * 0.1 + 0.05) / 4, 1.0};
    // Node 0 touches the first element alone, so the weight cancels and the values of group 0 come
    // out unchanged.
    const double left[] = {0.2, 0.6, 0.1, 1.0};
    for (int phase = 0; phase <= 3; ++phase)
    {
        EXPECT_DOUBLE_EQ(Volume(phase, 1), middle[phase]) << phase;
        EXPECT_DOUBLE_EQ(Volume(phase, 0), left[phase]) << phase;
    }
    // The water-filled pores of a partly saturated flow.
    Flow(ProcessType::RICHARDS_FLOW, "SATURATION1", 0.5, 0.9);
    // 0.25 x 0.5 = 0.125: the old level of the saturation counts, not the new 0.9.
    EXPECT_DOUBLE_EQ(Volume(0, 1), 0.25 * 0.5);
    // The saturation scales the water phase; the solid keeps its 0.575.
    EXPECT_DOUBLE_EQ(Volume(1, 1), middle[1]);
}

TEST_F(NodeQuantities, TheWaterSaturationComesFromTheFlowProcessThatHoldsIt)
{
    const struct
    {
        ProcessType type;
        // The expected factor on the porosity: 1 for the saturated flows, although their process
        // holds a SATURATION1 too, otherwise the old level 0.3.
        double saturation;
    } cases[] = {
        {ProcessType::GROUNDWATER_FLOW, 1.0}, {ProcessType::LIQUID_FLOW, 1.0},
        {ProcessType::PS_GLOBAL, 0.3},        {ProcessType::MULTI_PHASE_FLOW, 0.3},
        {ProcessType::RICHARDS_FLOW, 0.3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(convertProcessTypeToString(c.type));
        // Empties the registries, as component 0 and medium 0 must be those of this case.
        // GoogleTest calls it once more after the test body, so it has to bear repeated calls.
        TearDown();
        UseLine(2);
        AddMedium(0.4);
        Flow(c.type, "SATURATION1", 0.3, 0.6);
        AddTransported("W");
        EXPECT_DOUBLE_EQ(Volume(0, 0), 0.4 * c.saturation);
    }
    // The first-phase TWO_PHASE_FLOW process keeps its saturation in the
    // second-phase one.
    TearDown();
    UseLine(2);
    AddMedium(0.4);
    Flow(ProcessType::TWO_PHASE_FLOW, "PRESSURE2", 0.0, 0.0);
    Flow(ProcessType::TWO_PHASE_FLOW, "SATURATION1", 0.7, 0.6);
    // Flow left the second process as the current one. The search has to start from the first,
    // which holds pressures only, and still find the old saturation 0.7 in the other.
    flow_process_index = 0;
    AddTransported("W");
    EXPECT_DOUBLE_EQ(Volume(0, 0), 0.4 * 0.7);
}

TEST_F(NodeQuantities, TheReactionInterfaceGivesThePoresAndTheSolid)
{
    MakeTwoElements();
    AddTransported("W", 0);
    AddTransported("M", 1);
    AddTransported("B", 2);
    auto* rei = new REACTINT();
    // One porosity per node. The 0.35 differs from the element mean 0.25, so the result shows
    // which source was read.
    rei->node_porosity = {0.3, 0.35, 0.3};
    reactint_registry.push_back(rei);
    EXPECT_DOUBLE_EQ(Volume(0, 1), 0.35);
    // The solid is the rest, 1 - 0.35, and no longer the mean 0.575 of VOL_MAT.
    EXPECT_DOUBLE_EQ(Volume(1, 1), 0.65);
    EXPECT_DOUBLE_EQ(Volume(2, 1), (3 * 0.1 + 0.05) / 4);
}

TEST_F(NodeQuantities, VolumeFractionModelsAndUnknownPhases)
{
    MakeTwoElements();
    // Here number and phase differ: component 0 is in phase 1, component 1 in the unknown phase 4.
    AddTransported("M", 1);
    AddTransported("U", 4);
    CFEMesh& mesh = *mesh_registry.front();
    // Model 2 reads the element's distributed property of the name.
    mesh.element_property_names = {"POROSITY", "VOL_MAT"};
    // The values follow the order of the names, so the second entry is VOL_MAT.
    mesh.elements[0]->Rare().element_property_values = {0.2, 0.7};
    mesh.elements[1]->Rare().element_property_values = {0.4, 0.3};
    medium_registry[0]->vol_mat_model = medium_registry[1]->vol_mat_model = 2;
    EXPECT_DOUBLE_EQ(Volume(0, 1), (3 * 0.7 + 0.3) / 4);

    CallResult r = Capture([] { CKinReact::GetReferenceVolume(1, 1); });
    EXPECT_EQ(r.out, " Warning: Unknown phase index 4 in CKinReact::GetReferenceVolume().\n");

    medium_registry[1]->vol_mat_model = 3;
    double v = -1.0;
    // Node 2 touches only the element of group 1, so the invalid model gives 0 and a single
    // warning.
    r = Capture([&] { v = CKinReact::GetReferenceVolume(0, 2); });
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(r.out,
              "Warning! No valid VOL_MAT model in CKinReact::GetPhaseVolumeAtNode, "
              "vol_mat_model =3\n");

    // Group 0 still uses model 2, whose property is now gone: this ends the program, whereas an
    // invalid model number only warns.
    mesh.element_property_names = {"POROSITY"};
    r = Capture([] { CKinReact::GetReferenceVolume(0, 0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error in CKinReact::GetPhaseVolumeAtNode: element 0 has no distributed property "
              "VOL_MAT\n");

    // Called directly with a phase code, an unknown phase is fatal; GetReferenceVolume above only
    // warns of it.
    r = Capture([] { CKinReact::GetPhaseVolumeAtNode(0, 1.0, 4); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Error in CKinReact::GetPhaseVolumeAtNode: no valid phase\n");
}

TEST_F(NodeQuantities, PhaseSaturationsByFlowType)
{
    const struct
    {
        const char* name;
        ProcessType type;
        const char* variable;
        double water_new;   // phase 0 at level 1
        double second_old;  // phase 1 at level 0
    } cases[] = {
        {"PS_GLOBAL", ProcessType::PS_GLOBAL, "SATURATION2", 1.0 - 0.4, 0.3},
        {"RICHARDS_FLOW", ProcessType::RICHARDS_FLOW, "SATURATION1", 0.4, 1.0 - 0.3},
        {"MULTI_PHASE_FLOW", ProcessType::MULTI_PHASE_FLOW, "SATURATION1", 0.4, 1.0 - 0.3},
        {"GROUNDWATER_FLOW", ProcessType::GROUNDWATER_FLOW, "SATURATION1", 1.0, 1.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        UseLine(2);
        // The arguments are node, time level and phase.
        EXPECT_EQ(KinReactPhaseSaturation(0, 1, 1), 1.0);  // no flow process
        Flow(c.type, c.variable, 0.3, 0.4);
        EXPECT_DOUBLE_EQ(KinReactPhaseSaturation(1, 1, 0), c.water_new);
        EXPECT_DOUBLE_EQ(KinReactPhaseSaturation(1, 0, 1), c.second_old);
    }
}

TEST_F(NodeQuantities, PhaseDensitiesAnnounceThemselves)
{
    UseLine(2);
    for (int phase = 0; phase <= 3; ++phase)
        AddTransported("C" + std::to_string(phase), phase);
    fluid_registry.push_back(new CFluidProperties());
    fluid_registry.front()->rho_0 = 998.0;
    auto* solid = new CSolidProperties();
    solid->density_mode = 1;
    solid->density_data = std::make_unique<Math_Group::Matrix>(1, 1);
    (*solid->density_data)(0, 0) = 2650.0;
    solid_registry.push_back(solid);
    const double densities[] = {998.0, 2650.0, 1.0, 0.0};
    for (int phase = 0; phase <= 3; ++phase)
    {
        double rho = -1.0;
        const CallResult r = Capture([&] { rho = KinReactPhaseDensity(phase, 0); });
        EXPECT_EQ(rho, densities[phase]);
        // The call also prints a line, "2 4 2" for phase 2, which is pinned along with the value.
        EXPECT_EQ(r.out, std::to_string(phase) + " 4 " + std::to_string(phase) + "\n");
    }
}
}  // namespace
}  // namespace trx::test
