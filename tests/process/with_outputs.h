#pragma once
// Test helper: output definitions of the test's own in output_registry
// (emptied on leave), beside a process registry of the test's own, with
// mesh_max_dim restored on leave.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh/fem_mesh.h"
#include "output/output.h"
#include "process/process.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
// Output definitions whose $NOD_VALUES are the given lists.
class WithOutputs : public testing::Test
{
protected:
    void AddOutput(const std::vector<std::string>& node_value_names)
    {
        auto* output = new COutput(output_registry.size());
        output->node_value_names = node_value_names;
        output_registry.push_back(output);
    }
    static std::vector<std::string> Secondaries(const CQVProcess& p)
    {
        return std::vector<std::string>(p.secondary_variable_names,
                                        p.secondary_variable_names + p.secondary_variable_count);
    }

    trx::test::FreshModel registry;
};

}  // namespace trx::test
