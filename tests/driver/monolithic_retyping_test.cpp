/*
 * Checks that SetMonolithicDeformationType gives the type of the process it receives to the
 * model's initial conditions, boundary conditions, source terms, time records and outputs,
 * whatever type they had before.
 */
#include "driver/monolithic_retyping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/time_discretization.h"
#include "output/output.h"
#include "process/boundary_condition.h"
#include "process/initial_condition.h"
#include "process/process.h"
#include "process/source_term.h"
#include "tests/process/with_outputs.h"

namespace
{
using trx::test::WithOutputs;

TEST_F(WithOutputs, MonolithicDeformationRetypesEveryRecordOfTheModel)
{
    // The initial condition and the second time record get no type here, while the others start
    // with differing ones, so both cases are covered.
    ic_registry.push_back(new CInitialCondition());
    bc_registry.push_back(new CBoundaryCondition());
    bc_registry.back()->setType(ProcessType::LIQUID_FLOW);
    st_registry.push_back(new CSourceTerm());
    st_registry.back()->setType(ProcessType::HEAT_TRANSPORT);
    time_registry.push_back(new CTimeDiscretization());
    time_registry.back()->pcs_type_name = "LIQUID_FLOW";
    time_registry.push_back(new CTimeDiscretization());
    AddOutput({"DISPLACEMENT_X1"});
    CQVProcess* p = registry.Add(ProcessType::DEFORMATION_FLOW);

    SetMonolithicDeformationType(*p);
    EXPECT_EQ(ic_registry[0]->getType(), ProcessType::DEFORMATION_FLOW);
    EXPECT_EQ(bc_registry[0]->getType(), ProcessType::DEFORMATION_FLOW);
    EXPECT_EQ(st_registry[0]->getType(), ProcessType::DEFORMATION_FLOW);
    // Time records keep their process type as text, so the name is compared instead of the enum
    // value.
    for (const CTimeDiscretization* t : time_registry)
        EXPECT_EQ(t->pcs_type_name, "DEFORMATION_FLOW");
    EXPECT_EQ(output_registry[0]->getType(), ProcessType::DEFORMATION_FLOW);
    // These registries are global; entries left here would leak into later tests.
    ICDelete();
    BCDelete();
    STDelete();
    TIMDelete();
}

}  // namespace
