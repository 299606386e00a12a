// Runs every row that a tests/models/*_test.cpp table instantiates.

#include "tests/models/model_case.h"

namespace trx::test
{
TEST_P(RunsAsExpected, Run)
{
    RunModelCase(GetParam());
}
}  // namespace trx::test
