/*
 * Checks that PCSDestroyAll takes a populated model back to the state the next model starts from.
 * One test fills the global registries with heap objects, some of them reachable only through a
 * process or a sub-domain, calls the shutdown and then looks at each container; a second call
 * covers registries that are already empty. The other test gives the run-wide scalars values of
 * their own and expects the starting values back. Both work on the program's real globals, so the
 * shutdown under test is also their cleanup.
 */
#include "driver/model_shutdown.h"

#include <gtest/gtest.h>

#include "chemistry/reaction_interface.h"
#include "control/functions.h"
#include "control/numerics.h"
#include "control/time_curves.h"
#include "control/time_discretization.h"
#include "fem/element_std.h"
#include "fem/gauss_values.h"
#include "geo/gl_polyline.h"
#include "kinetics/kinetic_reactions.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "math/eqs_record.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "output/output.h"
#include "process/boundary_condition.h"
#include "process/deformation_process.h"
#include "process/initial_condition.h"
#include "process/source_term.h"
#include "process/source_term_group.h"
#include "process/sub_domain.h"
#include "tests/process/condition_fixture.h"

namespace
{
// Every registry the shutdown empties, with one entry or more each; the
// sanitizer run of the test reports anything that is left behind.
TEST(ProcessShutdown, EmptiesEveryRegistryInItsOrder)
{
    // release() gives up the smart pointer's ownership, and the registry entry takes it over. The
    // local pointer only borrows the mesh to build the records below and must not be used once
    // PCSDestroyAll has run.
    CFEMesh* mesh = trx::test::MakeStripMesh().release();
    mesh_registry.push_back(mesh);
    eqs_registry.push_back(EQSRecord::Init(EQSRecord::Create(2, 12)));

    auto* flow = new CQVProcess();
    flow->setType(ProcessType::LIQUID_FLOW);
    flow->type_code = 1;
    flow->mesh = mesh;
    flow->AddPrimaryVariable("PRESSURE1", "Pa");
    flow->AllocateValueTables(12, 5);
    // The element object is held by the process and is in no registry, so the shutdown can reach
    // it only through flow. Its constructor arguments read the mesh, which therefore has to exist
    // first.
    flow->element_object = new FiniteElement::CFiniteElementStd(flow, mesh->coordinate_system, 1);
    // One record per mesh element, each tied to flow, in contrast to the record further down that
    // is given a null process.
    for (MeshLib::CElem* e : mesh->elements)
        gauss_values_registry.push_back(new CElementGaussValues(flow, *e));
    process_registry.push_back(flow);
    // The registry holds base-class pointers, so this entry covers deletion of a derived process,
    // which needs a virtual destructor.
    auto* deformation = new process::CQVProcessDeformation();
    deformation->setType(ProcessType::DEFORMATION);
    process_registry.push_back(deformation);
    // Records no process owns.
    gauss_values_registry.push_back(
        new CElementGaussValues(nullptr, *mesh->elements[0], GaussValuesSettings{}));
    gauss_stress_registry.push_back(new CElementGaussStress(*mesh->elements[0], 2, false));

    dom_registry.push_back(new CSubDomain());
    ic_registry.push_back(new CInitialCondition());
    bc_registry.push_back(new CBoundaryCondition());
    bc_group_registry.push_back(new CBoundaryConditionsGroup());
    st_registry.push_back(new CSourceTerm());
    st_group_registry.push_back(new CSourceTermGroup());
    cglpolyline_registry.push_back(new CGLPolyline());
    time_registry.push_back(new CTimeDiscretization());
    output_registry.push_back(new COutput(0));
    numerics_registry.push_back(new CNumerics("LIQUID_FLOW"));
    fluid_registry.push_back(new CFluidProperties());
    solid_registry.push_back(new CSolidProperties());
    medium_registry.push_back(new CMediumProperties());
    medium_group_registry.push_back(new CMediumGroup());
    function_registry.push_back(new CFunction());
    // Curves are stored by value, so no entry needs a delete of its own; the check below expects
    // one entry to remain instead of none.
    curve_table.push_back(CurveRecord{{{0.0, 1.0}, {1.0, 2.0}}});
    // The name index refers to the component by its key 0, so emptying only one of the two
    // containers would leave them inconsistent.
    component_registry[0] = new CompProperties();
    component_name_index["Na"] = 0;
    // This second sub-domain carries an equation system that is not in eqs_registry; emptying that
    // registry does not reach it, and it has to be released through its sub-domain.
    dom_registry.push_back(new CSubDomain());
    dom_registry.back()->eqs = EQSRecord::Init(EQSRecord::Create(2, 3));
    node_domain_count.assign(12, 1);
    kinreact_registry.push_back(new CKinReact());
    kinreactdata_registry.push_back(new CKinReactData());
    reactint_registry.push_back(new REACTINT());

    PCSDestroyAll();

    // EXPECT rather than ASSERT lets one run report each container that still has entries.
    EXPECT_TRUE(eqs_registry.empty());
    EXPECT_TRUE(process_registry.empty());
    EXPECT_TRUE(gauss_values_registry.empty());
    EXPECT_TRUE(gauss_stress_registry.empty());
    EXPECT_TRUE(mesh_registry.empty());
    EXPECT_TRUE(dom_registry.empty());
    EXPECT_TRUE(ic_registry.empty());
    EXPECT_TRUE(bc_registry.empty());
    EXPECT_TRUE(bc_group_registry.empty());
    EXPECT_TRUE(st_registry.empty());
    EXPECT_TRUE(st_group_registry.empty());
    EXPECT_TRUE(cglpolyline_registry.empty());
    EXPECT_TRUE(time_registry.empty());
    EXPECT_TRUE(output_registry.empty());
    EXPECT_TRUE(numerics_registry.empty());
    EXPECT_TRUE(fluid_registry.empty());
    EXPECT_TRUE(solid_registry.empty());
    EXPECT_TRUE(medium_registry.empty());
    EXPECT_TRUE(medium_group_registry.empty());
    EXPECT_TRUE(function_registry.empty());
    EXPECT_EQ(curve_table.size(), 1u);  // curve 0 stays
    EXPECT_TRUE(component_registry.empty());
    EXPECT_TRUE(component_name_index.empty());
    EXPECT_TRUE(dom_registry.empty());
    EXPECT_TRUE(node_domain_count.empty());
    EXPECT_TRUE(kinreact_registry.empty());
    EXPECT_TRUE(kinreactdata_registry.empty());
    EXPECT_TRUE(reactint_registry.empty());

    // A pointer left behind by the first call would be deleted a second time here.
    PCSDestroyAll();  // empty registries: nothing to do
    EXPECT_TRUE(process_registry.empty());
}

// A model read after the shutdown sees none of the run-wide state of the
// one before.
TEST(ProcessShutdown, RunWideStateStartsAgain)
{
    // Each value differs from the one expected after the shutdown, so a variable that is not reset
    // fails its check.
    has_heat_process = has_flow_process = true;
    flow_process_index = 2;
    current_time = 5.0;
    current_dt = 2.0;
    current_time_step = 3;
    rwpt_substeps = 4;
    gravity_constant = 1.0;
    mesh_max_dim = 2;
    PCSDestroyAll();
    EXPECT_FALSE(has_heat_process);
    EXPECT_FALSE(has_flow_process);
    // The reset value is -1 because 0 would be a valid index.
    EXPECT_EQ(flow_process_index, -1);
    EXPECT_EQ(current_time, 0.0);
    EXPECT_EQ(current_dt, 0.0);
    EXPECT_EQ(current_time_step, 0);
    EXPECT_EQ(rwpt_substeps, -1);
    // The comparison is exact, which holds as long as the reset stores this same literal and not a
    // computed value.
    EXPECT_EQ(gravity_constant, 9.81);
    EXPECT_EQ(mesh_max_dim, -1);
}
}  // namespace
