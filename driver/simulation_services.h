#pragma once
// SimulationServices: every call the run driver makes into the model's
// readers, processes and outputs, one virtual member per call. The members
// of this class forward to the real code (the readers of each model file,
// CQVProcess members, OUTData, the shutdown); tests derive from it to record
// the order of the calls and to script what the processes do (their solve
// results, accepted flags and coupling errors), so that the set-up, the
// coupling loop and the time loop run through every branch without a mesh.
//
// The driver calls nothing of these on its own; CSimulation holds one
// SimulationServices and goes through it.

#include <string>

class CQVProcess;
namespace GEOLIB
{
class GEOObjects;
}

class SimulationServices
{
public:
    virtual ~SimulationServices() = default;

    // ---- Model input, in the order of ReadModelInput --------------------
    // The older geometry classes from "<base>.gli" (GEORead).
    virtual void ReadOlderGeometry(const std::string& base_name);
    // The geometry library from "<base>.gli" (GEOLIB::readGLIFile); the
    // geometry name becomes the name the geometry is registered under.
    virtual void ReadGeometry(const std::string& base_name, GEOLIB::GEOObjects& geo_obj,
                              std::string& geo_name);
    virtual void ReadProcesses(const std::string& base_name);  // PCSRead
    virtual void ReadFluids(const std::string& base_name);     // MFPRead
    virtual void ReadComponents(const std::string& base_name);  // CPRead
    virtual void ReadBoundaryConditions(const std::string& base_name,
                                        const GEOLIB::GEOObjects& geo_obj,
                                        const std::string& geo_name);  // BCRead
    virtual void ReadSourceTerms(const std::string& base_name, const GEOLIB::GEOObjects& geo_obj,
                                 const std::string& geo_name);  // STRead
    virtual void ReadInitialConditions(const std::string& base_name,
                                       const GEOLIB::GEOObjects& geo_obj,
                                       const std::string& geo_name);  // ICRead
    virtual void ReadOutputs(const std::string& base_name, const GEOLIB::GEOObjects& geo_obj,
                             const std::string& geo_name);     // OUTRead
    // TIMRead, then the processes take the records' backup requests
    // (PCSSetTimeControlBackups).
    virtual void ReadTimeStepping(const std::string& base_name);
    virtual void ReadSolids(const std::string& base_name);        // MSPRead
    virtual void ReadMedia(const std::string& base_name);         // MMPRead
    virtual void ReadReactionInterface(const std::string& base_name);  // REIRead
    virtual void ReadPhreeqc(const std::string& base_name);            // PQCRead
    virtual void ReadChemApp(const std::string& base_name, const GEOLIB::GEOObjects& geo_obj,
                             const std::string& geo_name);  // ChemApp_Read
    virtual void ReadKineticReactions(const std::string& base_name,
                                      const GEOLIB::GEOObjects& geo_obj,
                                      const std::string& geo_name);  // KRRead
    virtual void WriteKineticReactions(const std::string& base_name);  // KRWrite
    virtual void ReadNumerics(const std::string& base_name);            // NUMRead
    // MSHDelete, CFEMesh::FEMRead, the meshes appended to mesh_registry and
    // MSHConstructGrids when there are any.
    virtual void ReadMeshes(const std::string& base_name, GEOLIB::GEOObjects& geo_obj,
                            const std::string& geo_name);
    virtual void ReadParticles(const std::string& base_name);  // PCTRead
    virtual void CreateFluidMomentum(const std::string& base_name);  // CreateFluidMomentumProcess
    virtual void ReadFunctions(const std::string& base_name);        // FCTRead
    virtual void ReadCurves(const std::string& base_name);           // CURRead

    // ---- Set-up ---------------------------------------------------------
    // Sub-domains from "<base>.ddc" (DOMRead).
    virtual void ReadSubDomains(const std::string& base_name);
    // The medium output selection of the output definitions, then
    // CQVProcess::Config; a monolithic deformation process then takes every
    // record of the model (SetMonolithicDeformationType).
    virtual void ConfigureProcess(CQVProcess& process);
    virtual void CreateProcess(CQVProcess& process);           // CQVProcess::Create
    virtual void SetElementDynamicFlag(CQVProcess& process);   // CQVProcess::SetElementDynamicFlag
    // With sub-domains: DOMCreate, then per process MarkDeactivatedElements,
    // DOMCountNodeMemberships and DistributeBCNodesToDomains; then
    // node_domain_count is emptied. Nothing without sub-domains.
    virtual void CreateSubDomains();
    virtual void UpdateSecondaryVariables(CQVProcess& process, bool copy);
    virtual void SetMediumNodeValues(CQVProcess& process);

    // ---- Each coupling loop ---------------------------------------------
    virtual void UpdateTransientConditions(CQVProcess& process);
    virtual void WriteBCSTNodeList(CQVProcess& process);

    // ---- Step functions ---------------------------------------------------
    // CQVProcess::SolveNonLinear: leaves the process's accepted flag and its
    // coupling error; the result is what the step function returns.
    virtual double SolveNonLinear(CQVProcess& process, int loop_process_number, bool banner);
    virtual void CalcGaussPointVelocities(CQVProcess& process);
    virtual void CalcELEVelocities(CQVProcess& process);
    virtual void UpdateSaturationVariables(CQVProcess& process, bool copy);
    virtual void UpdateRichardsSaturations(CQVProcess& process, int level_offset, bool copy);
    virtual void CopyCouplingNodeValues(CQVProcess& process);
    virtual void UpdateTwoPhasePartner(CQVProcess& process, bool napl_dissolution);
    virtual void CO2PhaseTransition(CQVProcess& process, int mode);
    virtual void CalcDensityViscosityCO2H2ONaCl(CQVProcess& process);
    // CQVProcessDeformation::SolveTimeStep of a deformation process (its
    // accepted flag tells a failed step); the result is what the step
    // function returns.
    virtual double SolveDeformationStep(CQVProcess& process, int loop_process_number);
    // CQVProcessDeformation::RunExcavation, once at the end of the set-up.
    virtual void RunExcavation(CQVProcess& process);
    // CQVProcessDeformation::WriteRestartFiles, once after the time loop.
    virtual void WriteDeformationRestart(CQVProcess& process);

    // ---- After a step ---------------------------------------------------
    // The deformation bookkeeping after an accepted step, in this order:
    // UpdateExcavatedElements when the process has time-controlled
    // excavation or some solid is excavated; ResetStressAndInitialPressures
    // with "$UPDATE_INI_STATE" 1; StoreGaussPointStress with a flow process
    // and a code that is not monolithic; ExtrapolateStressStrain.
    virtual void FinishDeformationStep(CQVProcess& process);
    // CQVProcessDeformation::RestoreStepStart after a rejected step.
    virtual void RestoreDeformationStep(CQVProcess& process);
    // Direction 1: new level to old (an accepted step); 0: old to new (a
    // rejected step).
    virtual void CopyNodeValuesBetweenTimeLevels(CQVProcess& process, bool forward);
    virtual void CopyElementValuesBetweenTimeLevels(CQVProcess& process, bool forward);
    virtual void MarkDeactivatedElements(CQVProcess& process);
    virtual void WritePrimaryValueFile(CQVProcess& process);
    virtual void AverageNodalVelocities(CQVProcess& process);
    // OUTData: every output due at this time or step; all when forced.
    virtual void WriteOutput(double time, int step, bool force);

    // ---- Shutdown ---------------------------------------------------------
    // Destroys the equation systems, processes, meshes, sub-domains,
    // conditions, materials, outputs, numerics, time records, functions,
    // curves, the older geometry and the kinetic records (PCSDestroyAll).
    virtual void DestroyModel();
};
