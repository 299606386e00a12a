/*
 * Fills one CKinReactData record from a "#KINREACTIONDATA" block of the KRC input. Read hands each
 * line to a constant keyword table, whose handlers write straight into the record's members and
 * may take further lines from the same stream. When the block ends, the trial step is derived from
 * the two time steps that were read. Unusable surface entries are skipped, while unknown geometry
 * names or copy modes end the run.
 */
#include "kinetics/kinetic_reaction_data.h"

#include <algorithm>
#include <iostream>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/keyword_values.h"
#include "base/run_warnings.h"
#include "kinetics/krc_block_reading.h"

namespace
{
// Step sizes and the integration accuracy.
constexpr trx::ValueRange kStepOrTolerance = trx::kAboveZero;

// Entries are handled one at a time by the lambda, so its early returns drop just that entry and
// the list goes on. A surf_id given twice keeps the later capacity.
void ReadSurfaces(CKinReactData& d, const KrcInput& input)
{
    ReadKrcList(input.in,
                [&](const std::string& entry)
                {
                    trx::ValueLine values = trx::ValueLine::Of(entry, input.keyword);
                    int surf_id = -1;
                    double capacity = 0.0;
                    // The capacity is read only once the surf_id has been, and an entry lacking
                    // either one stores nothing.
                    if (!values.Read(surf_id) || !values.Read(capacity))
                        return;
                    // Ids count from 0: with maxSurfaces = 3, ids 0 to 2 pass and 3 is dropped,
                    // since surface_capacities has one entry per surface.
                    if (surf_id > d.maxSurfaces - 1)
                    {
                        trx::Warning(
                            " Warning in CKinReactData::Read: Specified surf_id ", surf_id,
                            " is equal\n",
                            " or larger than max no. of surfaces maxSurfaces = ", d.maxSurfaces,
                            ".\n", " First surf_id specified in KRC input file should be 0.\n");
                        return;
                    }
                    // A negative id passes the upper bound above, yet as a vector index it would
                    // convert to a huge unsigned number and write outside surface_capacities.
                    if (surf_id < 0)
                    {
                        trx::InputWarning("$SURFACES surf_id " + std::to_string(surf_id) +
                                          " is negative; its value is not stored");
                        trx::CountWarning();
                        return;
                    }
                    d.surface_capacities[surf_id] = capacity;
                });
}

// An unknown point or polyline of "$ALLOW_REACTIONS" or "$NO_REACTIONS".
[[noreturn]] void MissingReactionGeometry(KrcGeometryKind kind, const std::string& kind_word,
                                          const std::string& name)
{
    // Every kind other than a point is reported as a polyline.
    if (kind == KrcGeometryKind::kPoint)
        trx::FatalErrorToStderr("error in CKinReactData::Read: (type=", kind_word, "): ", name,
                                " point name not found!\n");
    trx::FatalErrorToStderr("error in CKinReactData::Read: polyline name ", name, " not found!\n");
}

// The explanation is printed before the mode is checked, so it also appears ahead of the error for
// an unknown mode.
void ReadCopyConcentrations(CKinReactData& d, const KrcInput& input)
{
    std::cout << "COPY_CONCENTRATIONS allows copying concentrations after reactions to "
                 "neighbouring nodes for symmetric models:\n"
                 " - BATCH: 2 node quasi 0D models.\n"
                 " - RADIAL symmetric quasi 2D hex models with y = 0 as symmetry axis.\n"
                 " - 2DIN3D: vertical x-z cross sections in full 3D hex models with arbitrary y "
                 "as symmetry axis.\n";
    d.copy_concentrations = true;
    const std::string mode = trx::ValueLine(input.in, input.keyword).Word();
    // The match is exact and case-sensitive: "radial" ends the run.
    if (mode == "RADIAL")
        d.copy_mode_radial = true;
    else if (mode == "BATCH")
        d.copy_mode_batch = true;
    else if (mode == "2DIN3D")
        d.copy_mode_2din3d = true;
    else
        trx::FatalError(
            "Error in CKinReactData::Read: $COPY_CONCENTRATIONS: No copy mode "
            "defined.\n",
            " Define either RADIAL or BATCH or 2DIN3D. Terminating now!\n");
}

// The values are taken by position, so a second threshold needs a word before it: "1 0.01 0
// ABSOLUTE 0.001" gives mode 1, threshold 0.01, no file, absolute comparison and second threshold
// 0.001.
void ReadReactionDeactivation(CKinReactData& d, const KrcInput& input)
{
    trx::ValueLine values(input.in, input.keyword);
    values.Read(d.deactivation_mode);
    values.Read(d.deactivation_threshold);
    values.Read(d.deactivated_nodes_output);
    std::string relative;
    // Any word but "RELATIVE" switches to absolute; without a word the member keeps its value.
    if (values.Read(relative))
        d.relative_deactivation = relative == "RELATIVE";
    values.Read(d.second_deactivation_threshold);
}

// The lambdas capture nothing and reach the record only through their parameter, which lets the
// table be a compile-time constant shared by all records.
constexpr KrcKeyword<CKinReactData> kSettingsKeywords[] = {
    {"$SOLVER_TYPE", ReadKrcValue<&CKinReactData::solver_type>},
    {"$RELATIVE_ERROR", ReadKrcValueIn<&CKinReactData::relative_error, kStepOrTolerance>},
    {"$MIN_TIMESTEP", ReadKrcValueIn<&CKinReactData::min_timestep, kStepOrTolerance>},
    {"$INITIAL_TIMESTEP", ReadKrcValueIn<&CKinReactData::initial_timestep, kStepOrTolerance>},
    {"$BACTERIACAPACITY", ReadKrcValue<&CKinReactData::max_bacteria_capacity>},
    {"$MIN_BACTERIACONC", ReadKrcValue<&CKinReactData::min_bacteria_concentration>},
    {"$MIN_CONCENTRATION_REPLACE",
     [](CKinReactData& d, const KrcInput& i)
     {
         trx::ValueLine values(i.in, i.keyword);
         values.Read(d.min_concentration_mode);
         values.Read(d.min_concentration);
         values.Read(d.replacement_concentration);
     }},
    {"$SURFACES", ReadSurfaces},
    // A line that holds both keywords counts as "$NO_REACTIONS".
    {"$ALLOW_REACTIONS",
     [](CKinReactData& d, const KrcInput& i)
     {
         ReadKrcGeometryList(i, d.allow_geometry_kinds, d.allow_geometry_names,
                             d.allow_geometry_ids, MissingReactionGeometry);
     },
     "$NO_REACTIONS"},
    {"$NO_REACTIONS",
     [](CKinReactData& d, const KrcInput& i)
     {
         ReadKrcGeometryList(i, d.no_reaction_geometry_kinds, d.no_reaction_geometry_names,
                             d.no_reaction_geometry_ids, MissingReactionGeometry);
     }},
    {"$COPY_CONCENTRATIONS", ReadCopyConcentrations},
    {"$MORVANE_BENCHMARK", SetKrcFlag<&CKinReactData::benchmark_mode>},
    {"$SCALE_DCDT", SetKrcFlag<&CKinReactData::scale_dcdt>},
    {"$SORT_NODES", SetKrcFlag<&CKinReactData::sort_nodes>},
    {"$OMEGA_THRESHOLD", ReadKrcValue<&CKinReactData::omega_threshold>},
    {"$REACTION_DEACTIVATION", ReadReactionDeactivation},
    {"$DEBUG_OUTPUT", SetKrcFlag<&CKinReactData::debug_output>},
    {"$ACTIVITY_MODEL", ReadKrcValue<&CKinReactData::activity_model>},
};
}  // namespace

bool CKinReactData::Read(std::istream& in, const KrcGeometry& geometry)
{
    ReadKrcBlock(in, "#KINREACTIONDATA",
                 [&](const std::string& line)
                 {
                     return ReadKrcKeywords(kSettingsKeywords, *this, in, geometry, line)
                                ? KrcLine::kRead
                                : KrcLine::kUnknown;
                 });
    // This has to wait for the whole block, because either time step may be given on a later line
    // than the other.
    SetFirstTrialStep();
    return true;
}

void CKinReactData::SetFirstTrialStep()
{
    // The trial step never starts below the minimum: initial 1e-10 with minimum 1e-6 gives 1e-6.
    usedt = std::max(initial_timestep, min_timestep);
}
