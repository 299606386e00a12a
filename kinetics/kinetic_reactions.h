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
// The configuration and the kinetic step are not built yet: a model that has
// kinetic settings and transports components ends at KRConfig with a message
// naming it (exit code 1).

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

// Kinetics set-up once the processes exist. Without a mesh: "No mesh in
// KRConfig" and exit code 1; with no kinetic settings it returns at once.
void KRConfig(const GEOLIB::GEOObjects& geo_obj, const std::string& geo_name);
void ConfigBlobInterfacialAreas(const GEOLIB::GEOObjects& geo_obj, const std::string& geo_name);
void CheckBlobClasses();
void SetInitialNAPLDensity();
void MicrobeDataConfig();
// After an accepted step with NAPL dissolution.
void CalcPhaseTransitionAfterReactions();
// The first kinetic settings count a "NAPLdissolution" / "Mineralkinetics"
// reaction; false without kinetic settings.
bool AnyNAPLDissolutionReactions();
bool AnyMineralKineticReactions();
