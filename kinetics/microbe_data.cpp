/*
 * Fills one microbe record from its block: ReadKrcBlock hands each line to the lambda in Read,
 * which tests it for the three sub-keywords and reads the values behind a match. Only the
 * parameter line can turn the result to false, and KRRead then discards the record and counts it
 * as unusable.
 */
#include "kinetics/microbe_data.h"

#include "base/keyword_values.h"
#include "base/message_log.h"
#include "kinetics/krc_block_reading.h"

namespace
{
// False when the parameters cannot drive the activity model.
bool ReadDrmcParameters(MicrobeData& m, std::istream& in)
{
    trx::ValueLine values(in, "$_drmc__PARAMETERS");
    values.Read(m.steepness);
    values.Read(m.activity_growth_coefficient);
    values.Read(m.activity_decay_coefficient);
    values.Read(m.threshold_energy);
    values.Read(m.decay_rate);
    // These are the values a fresh record starts with, so parameters still at their defaults are
    // refused.
    if (m.steepness == -1.0 || m.activity_growth_coefficient == 0.0 ||
        m.activity_decay_coefficient == 0.0)
    {
        LogLine(" ERROR reading Microbe _drmc_ Terms  - skipping");
        return false;
    }
    m.parameters_given = true;
    return true;
}
}  // namespace

bool MicrobeData::Read(std::istream& in)
{
    bool accepted = true;
    ReadKrcBlock(in, "#MICROBE_PROPERTIES",
                 [&](const std::string& line)
                 {
                     bool known = false;
                     if (ContainsKeyword(line, "$MICROBENAME"))
                     {
                         known = true;
                         trx::ValueLine(in, "$MICROBENAME").Read(name);
                     }
                     if (ContainsKeyword(line, "$_drmc__PARAMETERS"))
                     {
                         known = true;
                         if (!ReadDrmcParameters(*this, in))
                         {
                             accepted = false;
                             return KrcLine::kEndBlock;
                         }
                     }
                     if (ContainsKeyword(line, "$MONOD_REACTION_NAME"))
                     {
                         known = true;
                         trx::ValueLine(in, "$MONOD_REACTION_NAME").Read(monod_reaction_name);
                     }
                     // The keyword tests are not exclusive; the flag tells whether at least one
                     // matched, so that other lines are passed back as unknown.
                     return known ? KrcLine::kRead : KrcLine::kUnknown;
                 });
    return accepted;
}
