#pragma once
// Kinetic reactions between transported components: the registries that
// "<base>.krc" fills and the entry points the driver calls.
//
// Lifecycle: KRRead reads "<base>.krc" during model input and KRWrite echoes
// it -> KRConfig and the blob and microbe set-up run once the processes
// exist -> CKinReactData::ExecuteKineticReactions runs after the transport
// of every step -> the bookkeeping after an accepted step.
//
// The reactions themselves are not built yet: a model without "<base>.krc"
// has empty registries, so every query answers "no reactions" and nothing
// is configured or run; a model that has the file ends at KRRead with a
// message naming it (exit code 1).

#include <string>
#include <vector>

class CKinReact;
class CKinBlob;
class MicrobeData;
namespace GEOLIB
{
class GEOObjects;
}

// The global kinetic settings; only the first record is used.
class CKinReactData
{
public:
    // "$COPY_CONCENTRATIONS": concentrations are copied to symmetric nodes
    // after an accepted step.
    bool copy_concentrations = false;
    // Reactions of the kinds "Mineralkinetics" and "NAPLdissolution".
    int mineral_kinetics_count = 0;
    int napl_dissolution_count = 0;

    // The kinetic step over all nodes (books "ReactDeact").
    void ExecuteKineticReactions();
    void CopyConcentrations();
    void WriteReactiveSurfaceAreas();
};

extern std::vector<CKinReact*> kinreact_registry;
extern std::vector<CKinReactData*> kinreactdata_registry;
extern std::vector<CKinBlob*> kinblob_registry;
extern std::vector<MicrobeData*> microbe_registry;

// Reads "<base>.krc": false, silently, when the file cannot be opened (the
// registries stay empty).
bool KRRead(const std::string& base_name, const GEOLIB::GEOObjects& geo_obj,
            const std::string& geo_name);
// Echoes the reactions to "<base>_echo"; true without writing anything when
// all registries are empty.
bool KRWrite(const std::string& base_name);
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
