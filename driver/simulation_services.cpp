/*
 * Carries out the run driver's calls by passing them on to the model readers, the process objects
 * and the output writer, so that CSimulation itself calls none of them directly and a test can
 * hand it other services. Most methods are a single forwarded call; the ones with logic of their
 * own read the meshes, configure processes, create the sub-domains and finish a deformation step.
 * Results travel through the shared registries of processes, meshes, sub-domains and solids rather
 * than through return values. The order of calls therefore matters: numerics, meshes and process
 * configuration look up what earlier reads have left behind.
 */
#include "driver/simulation_services.h"

#include <algorithm>
#include <vector>

#include "base/fatal_error.h"
#include "chemistry/chemapp_coupling.h"
#include "chemistry/phreeqc_coupling.h"
#include "chemistry/reaction_interface.h"
#include "control/functions.h"
#include "control/numerics.h"
#include "control/time_curves.h"
#include "control/time_discretization.h"
#include "driver/model_shutdown.h"
#include "driver/monolithic_retyping.h"
#include "geo/geo_objects.h"
#include "geo/gl_geo_read.h"
#include "geo/gli_reader.h"
#include "kinetics/kinetic_reactions.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mechanics/solid_properties.h"
#include "mesh/mesh_registry.h"
#include "output/output.h"
#include "output/output_requests.h"
#include "particles/fluid_momentum.h"
#include "particles/random_walk.h"
#include "process/boundary_condition.h"
#include "process/deformation_process.h"
#include "process/initial_condition.h"
#include "process/process.h"
#include "process/process_lookup.h"
#include "process/process_reader.h"
#include "process/source_term.h"
#include "process/sub_domain.h"

namespace
{
// Internal type codes of the monolithic deformation processes
// (DEFORMATION_FLOW, DEFORMATION_H2).
constexpr int kDeformationFlowCode = 41;
// FinishDeformationStep tests the same two codes as the plain numbers 41 and 42, so a change of
// either constant has to be made there as well.
constexpr int kDeformationH2Code = 42;
}  // namespace

// ---- Model input -----------------------------------------------------------

void SimulationServices::ReadOlderGeometry(const std::string& base_name)
{
    GEORead(base_name);
}

// Fills geo_obj from "<base_name>.gli". geo_name is passed on as a changeable reference, so the
// reader can replace the name the geometry is registered under; the readers that take geo_name as
// const need its final value and so have to run after this one.
void SimulationServices::ReadGeometry(const std::string& base_name, GEOLIB::GEOObjects& geo_obj,
                                      std::string& geo_name)
{
    std::vector<std::string> errors;
    GEOLIB::readGLIFile(base_name + ".gli", geo_obj, geo_name, errors);
}

void SimulationServices::ReadProcesses(const std::string& base_name)
{
    PCSRead(base_name);
}

void SimulationServices::ReadFluids(const std::string& base_name)
{
    MFPRead(base_name);
}

void SimulationServices::ReadComponents(const std::string& base_name)
{
    CPRead(base_name);
}

void SimulationServices::ReadBoundaryConditions(const std::string& base_name,
                                                const GEOLIB::GEOObjects& geo_obj,
                                                const std::string& geo_name)
{
    BCRead(base_name, geo_obj, geo_name);
}

void SimulationServices::ReadSourceTerms(const std::string& base_name,
                                         const GEOLIB::GEOObjects& geo_obj,
                                         const std::string& geo_name)
{
    STRead(base_name, geo_obj, geo_name);
}

void SimulationServices::ReadInitialConditions(const std::string& base_name,
                                               const GEOLIB::GEOObjects& geo_obj,
                                               const std::string& geo_name)
{
    ICRead(base_name, geo_obj, geo_name);
}

void SimulationServices::ReadOutputs(const std::string& base_name,
                                     const GEOLIB::GEOObjects& geo_obj,
                                     const std::string& geo_name)
{
    OUTRead(base_name, geo_obj, geo_name);
}

void SimulationServices::ReadTimeStepping(const std::string& base_name)
{
    TIMRead(base_name);
    // Tied to the read, so that no caller can load the time records and leave this step out.
    PCSSetTimeControlBackups();
}

void SimulationServices::ReadSolids(const std::string& base_name)
{
    MSPRead(base_name);
}

void SimulationServices::ReadMedia(const std::string& base_name)
{
    MMPRead(base_name);
}

void SimulationServices::ReadReactionInterface(const std::string& base_name)
{
    REIRead(base_name);
}

void SimulationServices::ReadPhreeqc(const std::string& base_name)
{
    PQCRead(base_name);
}

void SimulationServices::ReadChemApp(const std::string& base_name,
                                     const GEOLIB::GEOObjects& geo_obj,
                                     const std::string& geo_name)
{
    ChemApp_Read(base_name, geo_obj, geo_name);
}

void SimulationServices::ReadKineticReactions(const std::string& base_name,
                                              const GEOLIB::GEOObjects& geo_obj,
                                              const std::string& geo_name)
{
    KRRead(base_name, geo_obj, geo_name);
}

void SimulationServices::WriteKineticReactions(const std::string& base_name)
{
    KRWrite(base_name);
}

void SimulationServices::ReadNumerics(const std::string& base_name)
{
    // The process types are collected at the moment of this call, so ReadProcesses has to come
    // first; a process added later is not in the list handed to the numerics reader.
    NUMRead(base_name, PCSGetTypes());
}

void SimulationServices::ReadMeshes(const std::string& base_name, GEOLIB::GEOObjects& geo_obj,
                                    const std::string& geo_name)
{
    // The new meshes are appended further down, so without this a mesh left from an earlier read
    // would stay in front of them and shift their positions in the registry.
    MSHDelete();
    // Collected apart from the registry so that the element check covers just the meshes of this
    // read and can number them for the message: with three meshes read, index 1 is reported as
    // "mesh 2 of 3".
    std::vector<CFEMesh*> meshes;
    CFEMesh::FEMRead(base_name, meshes, &geo_obj, &geo_name);
    // Finding no mesh is not an error here: the registry gets nothing and the grid construction is
    // skipped.
    if (meshes.empty())
        return;
    // Comes before the element check because the vector holds plain pointers and would not delete
    // the meshes. When the check ends the run, they are already in the registry, where the model
    // teardown can reach them.
    mesh_registry.insert(mesh_registry.end(), meshes.begin(), meshes.end());
    // A mesh without elements (a file cut before "$ELEMENTS") gives a system
    // without equations: refused here, where the cause is known.
    for (std::size_t k = 0; k < meshes.size(); ++k)
        if (meshes[k]->elements.empty())
            trx::FatalError("Error: mesh file ", base_name, ".msh: mesh ", k + 1, " of ",
                            meshes.size(), " has no elements ($ELEMENTS)\n");
    // Runs once all meshes are registered. The argument is true when a FLUID_MOMENTUM process
    // exists, so the processes must have been read before the meshes.
    MSHConstructGrids(PCSFindByTypeName("FLUID_MOMENTUM") != nullptr);
}

void SimulationServices::ReadParticles(const std::string& base_name)
{
    PCTRead(base_name);
}

void SimulationServices::CreateFluidMomentum(const std::string& base_name)
{
    CreateFluidMomentumProcess(base_name);
}

void SimulationServices::ReadFunctions(const std::string& base_name)
{
    FCTRead(base_name);
}

void SimulationServices::ReadCurves(const std::string& base_name)
{
    CURRead(base_name);
}

// ---- Set-up ------------------------------------------------------------------

void SimulationServices::ReadSubDomains(const std::string& base_name)
{
    DOMRead(base_name);
}

void SimulationServices::ConfigureProcess(CQVProcess& process)
{
    // Built from the node value names the outputs ask for, so the outputs must be read before a
    // process is configured. It is set ahead of Config so that it is in place while Config runs.
    process.medium_output_selection = MediumOutputSelection(OutputNodeValueNames());
    process.Config();
    // Tested after Config, so that a type code assigned there is the one that counts.
    if (process.type_code == kDeformationFlowCode || process.type_code == kDeformationH2Code)
        SetMonolithicDeformationType(process);
}

void SimulationServices::CreateProcess(CQVProcess& process)
{
    process.Create();
}

void SimulationServices::SetElementDynamicFlag(CQVProcess& process)
{
    process.SetElementDynamicFlag();
}

void SimulationServices::CreateSubDomains()
{
    // A model without sub-domains leaves here, with no elements marked and no boundary nodes
    // distributed by this method.
    if (dom_registry.empty())
        return;
    DOMCreate();
    // Each process goes through all three steps before the next one starts: deactivated elements
    // are marked, then node memberships are counted, then boundary condition nodes are handed to
    // the domains.
    for (CQVProcess* p : process_registry)
    {
        p->MarkDeactivatedElements();
        DOMCountNodeMemberships(p);
        p->DistributeBCNodesToDomains();
    }
    // Working data of the set-up above, dropped once the last process is through; later code must
    // not rely on it.
    node_domain_count.clear();
}

void SimulationServices::UpdateSecondaryVariables(CQVProcess& process, bool copy)
{
    process.UpdateSecondaryVariables(copy);
}

void SimulationServices::SetMediumNodeValues(CQVProcess& process)
{
    process.SetMediumNodeValues();
}

// ---- Each coupling loop ------------------------------------------------------

void SimulationServices::UpdateTransientConditions(CQVProcess& process)
{
    process.UpdateTransientConditions();
}

void SimulationServices::WriteBCSTNodeList(CQVProcess& process)
{
    process.WriteBCSTNodeList();
}

// ---- Step functions ------------------------------------------------------------

double SimulationServices::SolveNonLinear(CQVProcess& process, int loop_process_number,
                                          bool banner)
{
    return process.SolveNonLinear(loop_process_number, banner);
}

void SimulationServices::CalcGaussPointVelocities(CQVProcess& process)
{
    process.CalcGaussPointVelocities();
}

void SimulationServices::CalcELEVelocities(CQVProcess& process)
{
    process.CalcELEVelocities();
}

void SimulationServices::UpdateSaturationVariables(CQVProcess& process, bool copy)
{
    process.UpdateSaturationVariables(copy);
}

void SimulationServices::UpdateRichardsSaturations(CQVProcess& process, int level_offset,
                                                   bool copy)
{
    process.UpdateRichardsSaturations(level_offset, copy);
}

void SimulationServices::CopyCouplingNodeValues(CQVProcess& process)
{
    process.CopyCouplingNodeValues();
}

void SimulationServices::UpdateTwoPhasePartner(CQVProcess& process, bool napl_dissolution)
{
    CQVProcess::UpdateTwoPhasePartner(&process, napl_dissolution);
}

void SimulationServices::CO2PhaseTransition(CQVProcess& process, int mode)
{
    CQVProcess::CO2PhaseTransition(&process, mode);
}

void SimulationServices::CalcDensityViscosityCO2H2ONaCl(CQVProcess& process)
{
    process.CalcDensityViscosityCO2H2ONaCl();
}

// ---- After a step ------------------------------------------------------------

void SimulationServices::CopyNodeValuesBetweenTimeLevels(CQVProcess& process, bool forward)
{
    process.CopyNodeValuesBetweenTimeLevels(forward);
}

void SimulationServices::CopyElementValuesBetweenTimeLevels(CQVProcess& process, bool forward)
{
    process.CopyElementValuesBetweenTimeLevels(forward);
}

void SimulationServices::MarkDeactivatedElements(CQVProcess& process)
{
    process.MarkDeactivatedElements();
}

void SimulationServices::WritePrimaryValueFile(CQVProcess& process)
{
    process.WritePrimaryValueFile();
}

void SimulationServices::AverageNodalVelocities(CQVProcess& process)
{
    process.AverageNodalVelocities();
}

void SimulationServices::WriteOutput(double time, int step, bool force)
{
    OUTData(time, step, force);
}

// ---- Shutdown ------------------------------------------------------------------

void SimulationServices::DestroyModel()
{
    // Called from a destructor, also while a fatal error unwinds, so no exception may leave it:
    // that would terminate the program. CSimulation declares its services before its teardown
    // member, which keeps this object alive until the call is done.
    PCSDestroyAll();
}

// ---- Deformation -----------------------------------------------------------

namespace
{
// Gives the deformation view of a process. The cast yields null for any other class, and the run
// then ends with the type name in the message; the dereference below relies on FatalError not
// returning.
process::CQVProcessDeformation& DeformationOf(CQVProcess& p)
{
    auto* deformation = dynamic_cast<process::CQVProcessDeformation*>(&p);
    if (deformation == nullptr)
        trx::FatalError("Error: the ", p.TypeName(),
                        " process of the deformation slot was not read "
                        "as a deformation process\n");
    return *deformation;
}
}  // namespace

double SimulationServices::SolveDeformationStep(CQVProcess& process, int loop_process_number)
{
    return DeformationOf(process).SolveTimeStep(loop_process_number);
}

void SimulationServices::RunExcavation(CQVProcess& process)
{
    DeformationOf(process).RunExcavation();
}

void SimulationServices::WriteDeformationRestart(CQVProcess& process)
{
    DeformationOf(process).WriteRestartFiles();
}

void SimulationServices::RestoreDeformationStep(CQVProcess& process)
{
    DeformationOf(process).RestoreStepStart();
}

// Closes a deformation step in a fixed order: excavated elements, reset of the initial state,
// storing of Gauss-point stress, extrapolation. The first three depend on conditions, the last is
// done every time.
void SimulationServices::FinishDeformationStep(CQVProcess& process)
{
    process::CQVProcessDeformation& d = DeformationOf(process);
    // Looks through the solids of the whole model, not just those of this process. Null entries
    // are skipped, and an empty registry gives false.
    const bool excavated_solid =
        std::any_of(solid_registry.begin(), solid_registry.end(),
                    [](const CSolidProperties* s) { return s != nullptr && s->excavated; });
    // Material group 0 is a valid group, hence the comparison with >= 0. Group 0 triggers the
    // update even without an excavated solid; group -1 does so only if some solid is marked
    // excavated.
    if (d.excavation_material_group >= 0 || excavated_solid)
        d.UpdateExcavatedElements();
    if (d.update_initial_state == 1)
        d.ResetStressAndInitialPressures();
    // Needs a flow process in the model and a deformation process that is not itself one of the
    // two monolithic types. With a flow process present, type code 41 still skips the storing.
    if (has_flow_process && d.type_code != 41 && d.type_code != 42)
        d.StoreGaussPointStress();
    // Kept last so that it works on the state left by the excavation update and the reset above.
    d.ExtrapolateStressStrain();
}
