// Derived node values: clearing before the extrapolations, the capillary
// pressure of a node from the media around it, overland nodal fluxes and the
// two-phase partner update.

#include <gtest/gtest.h>

#include "fem/element_std.h"
#include "fem/gauss_values.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "tests/process/condition_fixture.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;

// Checks the node values that a process derives from its elements, media and fluids by calling one
// update on a small 2-D mesh and reading the node slots afterwards. Several tests first fill the
// slots with a nonzero marker, so a 0 shows a slot that was cleared and the marker one that was
// left alone. Media and fluids reach the process through global registries, and an element picks
// its medium by patch_index, so the order in which a test adds media decides which element gets
// which. The later tests build on this fixture with a pair of coupled two-phase processes.
class DerivedNodeValues : public trx::test::ConditionFixture
{
protected:
    void SetUp() override
    {
        ConditionFixture::SetUp();
        mesh_ = trx::test::MakeStripMesh();  // 2-D: coordinate system 21 or 22
    }
    // Writes the marker into every slot, the primary variable's old and new levels included, so a
    // test can also see that an update left those alone.
    static void Fill(CQVProcess& p, double value)
    {
        for (auto& slot : p.node_values)
            std::fill(slot.begin(), slot.end(), value);
    }
    // The position in the registry is the patch_index that selects the medium: the first call
    // serves patch 0, the second patch 1.
    static void AddMedium(double capillary_pressure)
    {
        auto* m = new CMediumProperties();
        m->capillary_pressure_model = 1;  // constant
        m->capillary_pressure_values[0] = capillary_pressure;
        medium_registry.push_back(m);
    }
    // With every element unmarked, an update can only clear. What remains in the slots is then the
    // clearing alone, without sums from Gauss points.
    void Deactivate()
    {
        for (MeshLib::CElem* e : mesh_->elements)
            e->marked = false;
    }

    std::unique_ptr<CFEMesh> mesh_;
};

TEST_F(DerivedNodeValues, VelocityClearingTakesTheCoordinateComponentsAndLinearNodes)
{
    ASSERT_EQ(mesh_->coordinate_system / 10, 2);
    mesh_->linear_node_count = 10;  // nodes 10 and 11 stand for quadratic nodes
    Deactivate();                   // the extrapolation adds nothing
    for (const int code : {1, 1212})
    {
        // Slots 0 and 1 hold the old and new PRESSURE1, so the names listed here begin at slot 2:
        // VELOCITY_X1 is 2, VELOCITY_Z1 is 4 and VELOCITY_X2 is 5.
        CQVProcess& p = AddProcess(ProcessType::LIQUID_FLOW, "PRESSURE1", mesh_.get(), code,
                                   {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1", "VELOCITY_X2",
                                    "VELOCITY_Y2", "VELOCITY_Z2"});
        Fill(p, 5.0);
        p.AverageNodalVelocities();
        for (long j = 0; j < 12; ++j)
        {
            // Clearing stops at linear_node_count: nodes 0 to 9 go to 0, while nodes 10 and 11
            // keep the marker 5.
            const double cleared = j < 10 ? 0.0 : 5.0;
            EXPECT_EQ(p.NodeValueAt(j, 2), cleared) << j;
            EXPECT_EQ(p.NodeValueAt(j, 3), cleared) << j;
            EXPECT_EQ(p.NodeValueAt(j, 4), 5.0) << j;  // z: not a coordinate
            // The second phase's velocities are cleared for code 1212 only; under code 1 slots 5
            // and 6 keep the marker although the process has them.
            EXPECT_EQ(p.NodeValueAt(j, 5), code == 1212 ? cleared : 5.0) << j;
            EXPECT_EQ(p.NodeValueAt(j, 6), code == 1212 ? cleared : 5.0) << j;
            EXPECT_EQ(p.NodeValueAt(j, 7), 5.0) << j;
            EXPECT_EQ(p.NodeValueAt(j, 0), 5.0) << j;
        }
    }
}

TEST_F(DerivedNodeValues, ANodeOfFourElementsTakesAQuarterOfEachVelocity)
{
    // 2 x 2 unit squares; node (i, j) is i + 3 j, the centre node 4 lies in all
    // four. Element e has the uniform Gauss velocity (e + 1, -(e + 1), 0).
    std::vector<trx::test::Xyz> xyz;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            xyz.push_back({double(i), double(j), 0.0});
    std::vector<trx::test::ElementNodes> quads;
    for (int b = 0; b < 2; ++b)
        for (int a = 0; a < 2; ++a)
        {
            const int n0 = a + 3 * b;
            // The nodes run around the square, hence n0 + 4 before n0 + 3. Element 0 is 0, 1, 4, 3
            // and element 3 is 4, 5, 8, 7.
            quads.push_back({MshElemType::QUAD, {n0, n0 + 1, n0 + 4, n0 + 3}});
        }
    std::unique_ptr<CFEMesh> square = trx::test::BuildMesh(xyz, quads);
    CQVProcess& p = AddProcess(ProcessType::LIQUID_FLOW, "PRESSURE1", square.get(), 1,
                               {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"});
    // The elements are active in this test, so the process gets its element object before the
    // averaging is called.
    Capture([&] {
        p.element_object = new FiniteElement::CFiniteElementStd(&p, square->coordinate_system, 1);
    });
    // Records are added in mesh order, which makes a record's place in the registry equal to its
    // element's index.
    for (MeshLib::CElem* e : square->elements)
    {
        auto* record = new CElementGaussValues(&p, *e);
        for (int g = 0; g < record->velocity.Cols(); ++g)
        {
            record->velocity(0, g) = e->index + 1.0;
            record->velocity(1, g) = -(e->index + 1.0);
        }
        gauss_values_registry.push_back(record);
    }
    Fill(p, 100.0);  // stale values: cleared first
    p.AverageNodalVelocities();
    // Corners: their element; sides: the mean of two; centre: (1+2+3+4)/4.
    const double expected[9] = {1.0, 1.5, 2.0, 2.0, 2.5, 3.0, 3.0, 3.5, 4.0};
    for (long j = 0; j < 9; ++j)
    {
        EXPECT_NEAR(p.NodeValueAt(j, 2), expected[j], 1e-12) << j;
        EXPECT_NEAR(p.NodeValueAt(j, 3), -expected[j], 1e-12) << j;
        EXPECT_EQ(p.NodeValueAt(j, 4), 100.0) << j;  // 2-D: z untouched
    }
}

TEST_F(DerivedNodeValues, MediumNodeValuesClearBySelectionForFlowProcessesOnly)
{
    Deactivate();
    // Selection 1 covers permeability, 3 porosity and 2 both. Selection 0 clears nothing but still
    // runs for a flow process, unlike -1; the continuum check below tells the two apart.
    const struct
    {
        ProcessType type;
        int selection;
        bool permeability_cleared;
        bool porosity_cleared;
    } cases[] = {
        {ProcessType::LIQUID_FLOW, -1, false, false},
        {ProcessType::LIQUID_FLOW, 0, false, false},
        {ProcessType::LIQUID_FLOW, 1, true, false},
        {ProcessType::RICHARDS_FLOW, 2, true, true},
        {ProcessType::GROUNDWATER_FLOW, 3, false, true},
        {ProcessType::HEAT_TRANSPORT, 2, false, false},
        {ProcessType::MASS_TRANSPORT, 2, false, false},
    };
    for (const auto& c : cases)
    {
        CQVProcess& p = AddProcess(c.type, "X", mesh_.get(), 1,
                                   {"PERMEABILITY_X1", "PERMEABILITY_Y1", "PERMEABILITY_Z1",
                                    "POROSITY"});
        p.medium_output_selection = c.selection;
        p.continuum_fractions = {0.3, 0.7};
        Fill(p, 2.0);
        p.SetMediumNodeValues();
        // A label for failure messages only, joining process type and selection in one number.
        const int at = static_cast<int>(c.type) * 10 + c.selection;
        EXPECT_EQ(p.NodeValueAt(4, 2), c.permeability_cleared ? 0.0 : 2.0) << at;
        EXPECT_EQ(p.NodeValueAt(4, 3), c.permeability_cleared ? 0.0 : 2.0) << at;
        EXPECT_EQ(p.NodeValueAt(4, 4), 2.0) << at;  // 2-D: no z permeability
        EXPECT_EQ(p.NodeValueAt(4, 5), c.porosity_cleared ? 0.0 : 2.0) << at;
        const bool runs = isFlowProcess(c.type) && c.selection >= 0;
        EXPECT_EQ(p.continuum, runs ? 1 : 0) << at;  // two fractions: the second continuum
    }
}

TEST_F(DerivedNodeValues, CapillaryPressureOfANodeIsTheHarmonicMeanOfItsMedia)
{
    AddMedium(1000.0);
    AddMedium(3000.0);
    for (MeshLib::CElem* e : mesh_->elements)
        e->patch_index = 1;
    // Has to follow the loop, which would otherwise put element 0 back into patch 1.
    mesh_->elements[0]->patch_index = 0;
    CQVProcess& p = AddProcess(ProcessType::PS_GLOBAL, "PRESSURE1", mesh_.get());
    // Node 1 lies in elements 0 and 1; node 2 in elements 1 and 2; node 0 in 0.
    EXPECT_DOUBLE_EQ(p.GetCapillaryPressureOnNodeByNeighobringElementPatches(1, 2, 0.5), 1500.0);
    EXPECT_DOUBLE_EQ(p.GetCapillaryPressureOnNodeByNeighobringElementPatches(2, 2, 0.5), 3000.0);
    EXPECT_DOUBLE_EQ(p.GetCapillaryPressureOnNodeByNeighobringElementPatches(0, 2, 0.5), 1000.0);
    EXPECT_EQ(p.GetCapillaryPressureOnNodeByNeighobringElementPatches(1, 0, 0.5), 0.0);
    EXPECT_EQ(p.GetCapillaryPressureOnNodeByNeighobringElementPatches(1, 1, 0.5), 0.0);
    const CallResult r =
        Capture([&] { p.GetCapillaryPressureOnNodeByNeighobringElementPatches(1, 3, 0.5); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Please define the option for various means!\nThe code stops at "
                     "GetCapillaryPressureOnNodeByNeighobringElementPatches function!\n");
}

TEST_F(DerivedNodeValues, OverlandNodalFluxesAreFaceIntegrals)
{
    // A value of 1 on unit squares: every element gives each of its nodes
    // the integral of its shape function, a quarter.
    mesh_->elements[4]->marked = false;  // nodes 5 and 11 lie in no other element
    for (const int code : {66, 1})
    {
        CQVProcess& p = AddProcess(ProcessType::OVERLAND_FLOW, "HEAD", mesh_.get(), code);
        p.element_object = new FiniteElement::CFiniteElementStd(&p, mesh_->coordinate_system, 1);
        // The list is both input and output: the nodal values of 1 are replaced by the integrals.
        std::vector<double> values(12, 1.0);
        p.CalcOverlandNodalFluxes(values);
        // Nodes 1 to 3 and 7 to 9 collect a quarter from two elements. Nodes 4 and 10 lose the
        // share of the inactive element 4 and keep 0.25, and nodes 5 and 11 end at 0 rather than
        // at their input of 1.
        const double expected[12] = {0.25, 0.5, 0.5, 0.5, 0.25, 0.0,
                                     0.25, 0.5, 0.5, 0.5, 0.25, 0.0};
        for (int j = 0; j < 12; ++j)
            EXPECT_NEAR(values[j], expected[j], 1e-14) << code << " node " << j;

        // A list shorter than the 12 nodes of the mesh must end the run.
        std::vector<double> short_list(3, 1.0);
        const CallResult r = Capture([&] { p.CalcOverlandNodalFluxes(short_list); });
        EXPECT_EQ(r.exit_code, 1);
    }
}

// Couples a PRESSURE1 process with a SATURATION2 process. Each has the same layout: slots 0 and 1
// the primary variable, 2 and 3 the partner variable at old and new level, then capillary pressure
// at 4, density at 5 and viscosity at 6.
class TwoPhasePartner : public DerivedNodeValues
{
protected:
    void SetUp() override
    {
        DerivedNodeValues::SetUp();
        // The partner variable is named twice because it takes one slot per time level.
        pressure_ = &AddProcess(ProcessType::TWO_PHASE_FLOW, "PRESSURE1", mesh_.get(), 12,
                                {"PRESSURE2", "PRESSURE2", "PRESSURE_CAP", "DENSITY1",
                                 "VISCOSITY1"});
        saturation_ = &AddProcess(ProcessType::TWO_PHASE_FLOW, "SATURATION2", mesh_.get(), 12,
                                  {"SATURATION1", "SATURATION1", "PRESSURE_CAP", "DENSITY2",
                                   "VISCOSITY2"});
        // The number picks the branch of the update: 0 derives PRESSURE2, 1 derives SATURATION1.
        // The index is used to locate the partner process.
        pressure_->process_index = pressure_->process_number = 0;
        saturation_->process_index = saturation_->process_number = 1;
        for (int phase = 0; phase < 2; ++phase)
        {
            auto* fluid = new CFluidProperties();
            fluid->density_model = 2;  // rho_0 (1 + drho_dp (p - p_0)), p: PRESSURE1 of the node
            // Phase 1 gets density 1000 and viscosity 1e-3, phase 2 gets 100 and 2e-3, so a mix-up
            // of the phases shows in the results.
            fluid->rho_0 = 1000.0 - 900.0 * phase;
            fluid->drho_dp = 1e-9;
            fluid->p_0 = 0.0;
            fluid->mu_0 = 1e-3 * (phase + 1);
            fluid_registry.push_back(fluid);
        }
        for (long j = 0; j < 12; ++j)
        {
            pressure_->SetNodeValueAt(j, 1, 1e5 * (j + 1));          // PRESSURE1 new
            // An impossible saturation as marker: it must be gone once the update has copied the
            // new level to the old one.
            saturation_->SetNodeValueAt(j, 0, -1.0);                 // SATURATION2 old
            saturation_->SetNodeValueAt(j, 1, 0.05 * j);             // SATURATION2 new
            saturation_->SetNodeValueAt(j, 2, 0.0);                  // SATURATION1
        }
    }
    CQVProcess* pressure_ = nullptr;
    CQVProcess* saturation_ = nullptr;
};

TEST_F(TwoPhasePartner, SaturationsSumToOneAtBothLevels)
{
    AddMedium(2000.0);
    const CallResult r =
        Capture([&] { CQVProcess::UpdateTwoPhasePartner(saturation_, false); });
    EXPECT_EQ(r.out, "Saturation1 from the known Saturation2 is updated for Process 1\n");
    for (long j = 0; j < 12; ++j)
    {
        for (int level = 0; level < 2; ++level)
        {
            // Both levels now equal the new value. Node 4 has 0.2 in slots 0 and 1, and 0.8 in
            // slots 2 and 3.
            EXPECT_DOUBLE_EQ(saturation_->NodeValueAt(j, level), 0.05 * j) << j;
            EXPECT_DOUBLE_EQ(saturation_->NodeValueAt(j, level) +
                                 saturation_->NodeValueAt(j, 2 + level),
                             1.0)
                << j;
        }
        EXPECT_EQ(pressure_->NodeValueAt(j, 4), 2000.0) << j;  // partner's PRESSURE_CAP
        // Each node's own pressure reaches the fluid of phase 2.
        EXPECT_NEAR(saturation_->NodeValueAt(j, 5), 100.0 * (1.0 + 1e-4 * (j + 1)), 1e-10) << j;
        EXPECT_DOUBLE_EQ(saturation_->NodeValueAt(j, 6), 2e-3) << j;
    }
    EXPECT_EQ(fluid_registry[1]->mode, 0);
}

TEST_F(TwoPhasePartner, PressureTwoIsCapillaryPlusPressureOneAfterTheBoundaryValues)
{
    // Two media: the harmonic mean of the elements around each node.
    AddMedium(1000.0);
    AddMedium(3000.0);
    for (MeshLib::CElem* e : mesh_->elements)
        e->patch_index = 1;
    // Node 0 starts at 1e5 and is prescribed 5e4. PRESSURE2 there must become 53000; 103000 would
    // mean it was computed before the boundary value was set.
    auto* bc = new CBCNodeRecord();
    bc->geo_node_number = bc->msh_node_number = 0;
    bc->node_value = 5e4;
    pressure_->bc_node_records.push_back(bc);
    const CallResult r =
        Capture([&] { CQVProcess::UpdateTwoPhasePartner(pressure_, false); });
    EXPECT_EQ(r.out, "Pressure2 from the known Pressure1 is updated for Process 0\n");
    EXPECT_EQ(pressure_->NodeValueAt(0, 0), 5e4);  // the boundary value, both levels
    EXPECT_EQ(pressure_->NodeValueAt(0, 1), 5e4);
    for (long j = 0; j < 12; ++j)
    {
        const double p1 = j == 0 ? 5e4 : 1e5 * (j + 1);
        // All elements are in patch 1, so the mean around each node is 3000 and the medium of 1000
        // must not enter.
        EXPECT_DOUBLE_EQ(pressure_->NodeValueAt(j, 4), 3000.0) << j;
        EXPECT_DOUBLE_EQ(pressure_->NodeValueAt(j, 2), p1 + 3000.0) << j;
        EXPECT_DOUBLE_EQ(pressure_->NodeValueAt(j, 3), p1 + 3000.0) << j;
        EXPECT_NEAR(pressure_->NodeValueAt(j, 5), 1000.0 * (1.0 + 1e-9 * p1), 1e-9) << j;
    }
    EXPECT_EQ(medium_registry[1]->porosity_evaluation_mode, 2);
    EXPECT_EQ(medium_registry[0]->porosity_evaluation_mode, 0);  // no element uses it
}

TEST_F(TwoPhasePartner, OtherNumbersOnlySetTheBoundaryValuesAndAMissingPartnerEndsTheRun)
{
    AddMedium(2000.0);
    // Neither 0 nor 1, so no partner variable is derived: PRESSURE2 at node 3 stays 0, where
    // number 0 would have given 4e5 + 2000.
    pressure_->process_number = 2;
    Capture([&] { CQVProcess::UpdateTwoPhasePartner(pressure_, false); });
    EXPECT_EQ(pressure_->NodeValueAt(3, 2), 0.0);
    // Process number 1 looks for its partner one position before its own index, so index 0 leads
    // to -1, which must be refused before the registry is read.
    saturation_->process_index = 0;  // partner position -1
    const CallResult r = Capture([&] { CQVProcess::UpdateTwoPhasePartner(saturation_, false); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Error: UpdateTwoPhasePartner: the TWO_PHASE_FLOW process 1 has no partner at "
                     "registry position -1\n");
}
}  // namespace
