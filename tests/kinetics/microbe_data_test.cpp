// The "#MICROBE_PROPERTIES" block and the parameters that make KRRead drop it.

#include "kinetics/microbe_data.h"

#include <gtest/gtest.h>

#include "tests/kinetics/krc_fixture.h"

namespace trx::test
{
namespace
{
using MicrobeFixture = KrcFixture;

TEST_F(MicrobeFixture, ParametersDecideWhetherTheRecordIsKept)
{
    const struct
    {
        const char* parameters;
        bool kept;
    } cases[] = {
        {"0.1 0.2 0.3 40 0.05", true},
        {"-1 0.2 0.3 40 0.05", false},
        {"0.1 0 0.3 40 0.05", false},
        {"0.1 0.2 0 40 0.05", false},
        {"0.1 0.2", false},  // the decay coefficient is still 0
    };
    for (const auto& c : cases)
    {
        const CallResult r = Read(std::string("#MICROBE_PROPERTIES\n $MICROBENAME\n  Mic\n"
                                              " $_drmc__PARAMETERS\n  ") +
                                  c.parameters + "\n $MONOD_REACTION_NAME\n  R1\n#STOP\n");
        const bool logged = r.out.find(Logged(" ERROR reading Microbe _drmc_ Terms  - skipping")) !=
                            std::string::npos;
        EXPECT_EQ(logged, !c.kept) << c.parameters;
        // A dropped microbe ends the run after the reading.
        EXPECT_EQ(r.exit_code == 1, !c.kept) << c.parameters;
        // The rest of a dropped block is passed over without a word.
        EXPECT_EQ(r.out.find("Warning"), std::string::npos) << r.out;
        EXPECT_EQ(microbe_registry.size(), c.kept ? 1u : 0u) << c.parameters;
        if (c.kept && !microbe_registry.empty())
        {
            const MicrobeData& m = *microbe_registry.front();
            EXPECT_EQ(m.name, "Mic");
            EXPECT_EQ(m.monod_reaction_name, "R1");
            EXPECT_TRUE(m.parameters_given);
            EXPECT_EQ((std::vector<double>{m.steepness, m.activity_growth_coefficient,
                                           m.activity_decay_coefficient, m.threshold_energy,
                                           m.decay_rate}),
                      (std::vector<double>{0.1, 0.2, 0.3, 40, 0.05}));
        }
        KRDelete();
    }
}
}  // namespace
}  // namespace trx::test
