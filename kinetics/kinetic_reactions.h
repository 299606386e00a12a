#pragma once
// Kinetic reactions between transported components: the registries that
// "<base>.krc" fills and the entry points the driver calls.
//
// Lifecycle: KRRead reads "<base>.krc" during model input and KRWrite echoes
// it to "<base>_echo" -> KRConfig and the blob and microbe set-up run once
// the processes exist -> CKinReactData::ExecuteKineticReactions runs after
// the transport of every step -> the bookkeeping after an accepted step ->
// KRDelete at shutdown.
//
// The file holds "#REACTION" blocks (CKinReact), "#KINREACTIONDATA" (the
// settings, CKinReactData), "#BLOB_PROPERTIES" (CKinBlob) and
// "#MICROBE_PROPERTIES" (MicrobeData); "#STOP" ends it. A model without the
// file has empty registries: every query answers "no reactions" and nothing
// is configured or run.
//
// Built so far: reading and echo, the configuration
// (kinetics/kinetics_configuration.cpp), the rate laws (kinetics/rate_laws.h),
// the node-wise step (kinetics/kinetic_step.cpp), the mineral kinetics
// (kinetics/mineral_kinetics.cpp, kinetics/mineral_preprocessing.cpp), the
// NAPL phase after reactions (kinetics/napl_phase.h), NAPL dissolution
// (kinetics/napl_dissolution.h) and the concentration copies
// (kinetics/concentration_copies.cpp). Reaction deactivation is not built
// yet (kinetics/kinetics_pending.cpp): a model that asks for it ends with a
// message naming it when it is first needed (exit code 1).

#include <ostream>
#include <string>
#include <vector>

#include "kinetics/kinetic_blob.h"
#include "kinetics/kinetic_reaction.h"
#include "kinetics/kinetic_reaction_data.h"
#include "kinetics/microbe_data.h"

namespace GEOLIB
{
class GEOObjects;
}

// The reactions in file order (after the database replacements and the
// removal of faulty ones), the settings (at least one record after a read
// file; only the first is used), the blob classes and the microbes in file
// order. The registries own their records.
extern std::vector<CKinReact*> kinreact_registry;
extern std::vector<CKinReactData*> kinreactdata_registry;
extern std::vector<CKinBlob*> kinblob_registry;
extern std::vector<MicrobeData*> microbe_registry;

// Reads "<base>.krc": false, silently, when the file cannot be opened (the
// registries stay empty). A reaction without "$TYPE" is taken from
// "reactions.dbf" in the model's directory by its name. Bad values end the
// run naming the file, the line and the keyword (exit code 1). Reactions
// missing from the database or failing their consistency check, term lines
// that cannot be used and rejected microbes are reported and dropped as they
// are met; the run then ends after the reading, with exit code 1.
bool KRRead(const std::string& base_name, const GEOLIB::GEOObjects& geo_obj,
            const std::string& geo_name);
// Deletes every reaction and empties kinreact_registry.
void ClearKinReactions();
// Deletes the records of all four registries.
void KRDelete();

// Appends the echo of the reactions, the blob classes and the first settings
// to "<base>_echo"; true without touching any file when the reaction, blob
// and settings registries are all empty. False when the file cannot be
// opened; that, and a write that fails, is noted as a lost result file
// (trx::ResultFile), which ends the run when the result files are checked.
bool KRWrite(const std::string& base_name);
// The echo that KRWrite appends, written to `echo`; each blob class is also
// written to `console`.
void WriteKineticsEcho(std::ostream& echo, std::ostream& console);

// Kinetics set-up once the processes exist, on the first mesh. Without a
// mesh: "No mesh in KRConfig" and exit code 1; with no kinetic settings it
// returns at once. It binds every named species to its component and its
// transport process (a species without one is reported and, after all
// reactions, stops the run), sets the reaction kinds and counts, the
// concentration slots by component number, the no-reaction and switch-off
// nodes of the geometry lists, the organic carbon of every node, the
// deactivation neighbourhoods and the sort order. Unknown microbes,
// _drmc_ types, Monod reactions of microbes, langmuir surfaces, surfaces
// and partners that are no components end the run (exit code 1).
void KRConfig(const GEOLIB::GEOObjects& geo_obj, const std::string& geo_name);
// The interfacial area of every blob class at every node from its
// "$INTERFACIAL_AREA" entries (later entries win; -1 where none is given).
void ConfigBlobInterfacialAreas(const GEOLIB::GEOObjects& geo_obj, const std::string& geo_name);
// Replaces blob parameters out of range and interfacial areas not given by
// their defaults, with a warning each.
void CheckBlobClasses();
// The flow process's DENSITY2 (old level) at every node := CalcNAPLDensity.
void SetInitialNAPLDensity();
// Energy terms and activities 1 at every node for every microbe.
void MicrobeDataConfig();
// After an accepted step with NAPL dissolution.
void CalcPhaseTransitionAfterReactions();
// The first kinetic settings count a "NAPLdissolution" / "Mineralkinetics"
// reaction; false without kinetic settings.
bool AnyNAPLDissolutionReactions();
bool AnyMineralKineticReactions();
