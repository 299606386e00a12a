/*
 * Checks which models have something that reads the flow velocities, and what a flow process
 * leaves undone when nothing does. A table of cases adds at most one thing each to a model with a
 * single groundwater flow; the answer of ModelReadsFlowVelocities and the flag set by
 * MarkFlowVelocityReaders must both agree with the table. That flag, velocities_read, has to be
 * set before the Gauss-point records are created and the velocities computed, because both steps
 * depend on it.
 */
#include "driver/velocity_readers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "fem/gauss_values.h"
#include "kinetics/kinetic_reactions.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "output/output.h"
#include "process/source_term.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::FreshModel;

// The number passed is the registry's size before the push, so the first output gets 0. The
// registry holds pointers, so the returned reference stays valid when it grows.
COutput& AddOutput()
{
    output_registry.push_back(new COutput(output_registry.size()));
    return *output_registry.back();
}

// Each case starts from a model of one GROUNDWATER_FLOW process.
struct ReaderCase
{
    const char* name;
    // Runs after the groundwater process is in place and changes the model or the global
    // registries.
    std::function<void(FreshModel&)> add;
    bool reads;
};

TEST(VelocityReaders, OnlyAModelOfPlainFlowsWithoutReadersLeavesVelocitiesUnread)
{
    const ReaderCase cases[] = {
        {"groundwater alone", [](FreshModel&) {}, false},
        {"beside a liquid flow", [](FreshModel& m) { m.Add(ProcessType::LIQUID_FLOW); }, false},
        {"output of heads", [](FreshModel&) { AddOutput().node_value_names = {"HEAD"}; }, false},
        {"mass transport", [](FreshModel& m) { m.Add(ProcessType::MASS_TRANSPORT); }, true},
        {"richards flow", [](FreshModel& m) { m.Add(ProcessType::RICHARDS_FLOW); }, true},
        {"output of node velocities",
         [](FreshModel&) {
             // One velocity among the names is enough, even behind a name that is no velocity.
             AddOutput().node_value_names = {"HEAD", "VELOCITY_X1"};
         },
         true},
        {"output of element values",
         [](FreshModel&) { AddOutput().element_value_names = {"VELOCITY1_X"}; }, true},
        {"water balance", [](FreshModel&) { AddOutput().dat_type_name = "WATER_BALANCE"; }, true},
        {"system-dependent source term",
         [](FreshModel&)
         {
             auto* st = new CSourceTerm();
             st->setDisType(DistributionType::SYSTEM_DEPENDENT);
             st_registry.push_back(st);
         },
         true},
        {"non-linear flow law",
         [](FreshModel&)
         {
             auto* medium = new CMediumProperties();
             medium->flowlinearity_model = 2;
             medium_registry.push_back(medium);
         },
         true},
        {"kinetic reactions", [](FreshModel&) { kinreact_registry.push_back(new CKinReact()); },
         true},
    };
    for (const ReaderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Built anew for each case, since the expected value holds for one groundwater flow and
        // this case's addition alone.
        FreshModel model;
        CQVProcess* flow = model.Add(ProcessType::GROUNDWATER_FLOW);
        c.add(model);
        EXPECT_EQ(ModelReadsFlowVelocities(), c.reads);
        MarkFlowVelocityReaders();
        EXPECT_EQ(flow->velocities_read, c.reads);
        // Processes other than plain flows compute theirs as before.
        for (const CQVProcess* p : process_registry)
            if (p->getType() == ProcessType::MASS_TRANSPORT ||
                p->getType() == ProcessType::RICHARDS_FLOW)
            {
                EXPECT_TRUE(p->velocities_read);
            }
    }
}

// A flow nothing reads the velocities of makes no Gauss-point records and computes no velocities;
// one that is read makes a record per element.
TEST(VelocityReaders, AnUnreadFlowMakesNoVelocityRecords)
{
    // Declared before the model, so it is destroyed after it: the process holds only a plain
    // pointer to the mesh.
    std::unique_ptr<CFEMesh> mesh = trx::test::BuildLineMesh(4);
    FreshModel model;
    CQVProcess* flow = model.Add(ProcessType::GROUNDWATER_FLOW);
    flow->mesh = mesh.get();
    MarkFlowVelocityReaders();
    ASSERT_FALSE(flow->velocities_read);
    flow->CreateGaussPointRecords();
    EXPECT_TRUE(gauss_values_registry.empty());
    const auto run = trx::test::Capture([&] { flow->CalcGaussPointVelocities(); });
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(flow->velocities_computed);

    // Set by hand to get the opposite case on the same mesh. The registry was still empty, so the
    // count below comes from the second call alone.
    flow->velocities_read = true;
    flow->CreateGaussPointRecords();
    EXPECT_EQ(gauss_values_registry.size(), mesh->elements.size());
}
}  // namespace
