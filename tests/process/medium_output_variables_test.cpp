/*
 * Checks that names requested across several output definitions become secondary variables of a
 * flow process, appended after those it already has.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/output_requests.h"
#include "process/process.h"
#include "tests/process/with_outputs.h"

namespace
{
using trx::test::WithOutputs;
using Names = std::vector<std::string>;

TEST_F(WithOutputs, MediumOutputVariablesFollowTheOutputDefinitions)
{
    const struct
    {
        std::vector<Names> outputs;
        int dimension;
        Names added;
    } cases[] = {
        {{{"PERMEABILITY_X1"}, {"HEAD", "POROSITY"}},
         2,
         {"PERMEABILITY_X1", "PERMEABILITY_Y1", "PERMEABILITY_Z1", "POROSITY"}},
        {{{"PERMEABILITY_X1", "POROSITY"}}, 1, {"PERMEABILITY_X1", "PERMEABILITY_Y1", "POROSITY"}},
        {{{"PERMEABILITY_X1"}}, 0, {"PERMEABILITY_X1", "PERMEABILITY_Y1"}},
        {{{"POROSITY"}}, 2, {"POROSITY"}},
        {{{"HEAD"}}, 2, {}},
        {{}, 2, {}},
    };
    for (const auto& c : cases)
    {
        // Definitions of the previous case would otherwise still count: the HEAD-only case would
        // pick up POROSITY.
        OUTDelete();
        for (const Names& names : c.outputs)
            AddOutput(names);
        // Decides on PERMEABILITY_Z1: with 2 the X1 request brings Y1 and Z1, with 1 or 0 only Y1.
        mesh_max_dim = c.dimension;
        CQVProcess* p = registry.Add(ProcessType::LIQUID_FLOW);
        p->AddSecondaryVariable("HEAD", "m", 1);
        // Built from the requests, so it must follow the AddOutput calls and precede the adding.
        p->medium_output_selection = MediumOutputSelection(OutputNodeValueNames());
        p->AddMediumOutputVariables();
        Names expected{"HEAD"};
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(Secondaries(*p), expected);
    }
}

}  // namespace
