// The volumes that kinetic concentrations refer to: the interface's
// porosity, the inverse-distance mean over a node's elements, the phase
// codes, and the saturations of the flow types.

#include "kinetics/phase_volumes.h"

#include <gtest/gtest.h>

#include "tests/kinetics/kinetic_nodes_fixture.h"

namespace trx::test
{
namespace
{
// Checks GetPhaseVolumeAtNode, which takes a phase code, and GetReferenceVolume, which takes a
// component number and applies the water saturation to the pores. The tests cover both sources of
// a volume: the porosity of a reaction interface, and the mean over the elements with their media.
// The empty class gives the tests their own suite name on the shared fixture.
class PhaseVolumes : public KineticNodes
{
};

TEST_F(PhaseVolumes, InterfacePorosityGivesPoresAndSolid)
{
    Mesh(2);
    AddInterface(0.2);
    EXPECT_DOUBLE_EQ(CKinReact::GetPhaseVolumeAtNode(1, 1.0, 0), 0.2);
    EXPECT_DOUBLE_EQ(CKinReact::GetPhaseVolumeAtNode(1, 1.0, 1), 0.8);
    EXPECT_EQ(CKinReact::GetPhaseVolumeAtNode(1, 1.0, 3), 0.0);  // no medium to average over
}

TEST_F(PhaseVolumes, ElementValuesAreWeightedByTheInverseDistanceToTheirCentres)
{
    // Node 1 lies 0.5 from the centre of element 0 and 1 from that of
    // element 1: weights 2 and 1.
    mesh_registry.push_back(BuildMesh(PointsAlongX({0.0, 1.0, 3.0}), LineChain(3)).release());
    CFEMesh& mesh = *mesh_registry.front();
    mesh.element_property_names = {"VOL_BIO", "VOL_MAT"};
    // The values stand in the order of the names above: VOL_BIO first, then VOL_MAT.
    mesh.elements[0]->element_property_values = {0.01, 0.6};
    mesh.elements[1]->element_property_values = {0.02, 0.9};
    auto* medium = new CMediumProperties();
    medium->vol_mat_model = medium->vol_bio_model = 2;
    medium->porosity_model = 1;
    medium->porosity_model_values[0] = 0.35;
    medium_registry.push_back(medium);
    // (1.2 + 0.9) / 3 = 0.7; an unweighted mean would give 0.75.
    EXPECT_DOUBLE_EQ(CKinReact::GetPhaseVolumeAtNode(1, 1.0, 1), (2.0 * 0.6 + 0.9) / 3.0);
    EXPECT_DOUBLE_EQ(CKinReact::GetPhaseVolumeAtNode(1, 1.0, 2), (2.0 * 0.01 + 0.02) / 3.0);
    // Both elements share the one medium, so the weights cancel out.
    EXPECT_DOUBLE_EQ(CKinReact::GetPhaseVolumeAtNode(1, 1.0, 0), 0.35);
    EXPECT_DOUBLE_EQ(CKinReact::GetPhaseVolumeAtNode(1, 1.0, 3), 1.0);
    medium->vol_mat_model = 3;
    const CallResult r =
        Capture([] { EXPECT_EQ(CKinReact::GetPhaseVolumeAtNode(0, 1.0, 1), 0.0); });
    EXPECT_EQ(
        r.out,
        "Warning! No valid VOL_MAT model in CKinReact::GetPhaseVolumeAtNode, vol_mat_model =3\n");
}

TEST_F(PhaseVolumes, ReferenceVolumeByPhaseCodeWithTheWaterSaturation)
{
    Mesh(2);
    AddInterface(0.4);
    // Phase 2 is skipped, so components 2 and 3 are in phases 3 and 4.
    for (int phase : {0, 1, 3, 4})
        AddComponent("C" + std::to_string(phase), phase);
    CQVProcess* flow = AddFlow(ProcessType::RICHARDS_FLOW, {"SATURATION1"});
    Value(flow, "SATURATION1", 0, false) = 0.5;
    Value(flow, "SATURATION1", 0, true) = 0.9;
    const CKinReact r;
    EXPECT_DOUBLE_EQ(r.GetReferenceVolume(0, 0), 0.4 * 0.5);  // the first slot
    EXPECT_DOUBLE_EQ(r.GetReferenceVolume(1, 0), 0.6);
    // Phase 3 gives 1 even without a medium, where the element mean of the first test gives 0.
    EXPECT_EQ(r.GetReferenceVolume(2, 0), 1.0);
    const CallResult unknown = Capture([&] { EXPECT_EQ(r.GetReferenceVolume(3, 0), 0.0); });
    EXPECT_EQ(unknown.out, " Warning: Unknown phase index 4 in CKinReact::GetReferenceVolume().\n");
    // Level 1 reads the new 0.9, and the second phase takes the rest, 0.1; level 0 below reads the
    // old 0.5.
    EXPECT_DOUBLE_EQ(KinReactPhaseSaturation(0, 1, 1), 1.0 - 0.9);
    EXPECT_DOUBLE_EQ(KinReactPhaseSaturation(0, 0, 0), 0.5);
}
}  // namespace
}  // namespace trx::test
