/*
 * Runs the input phase of a model: one function hands the same base name to the readers of
 * SimulationServices in sequence. The results arrive through geo_obj, geo_name and state kept
 * outside this function. No reader's outcome is checked here, so a reader that meets unusable
 * input has to end the run itself.
 */
#include "driver/model_input.h"

#include <cstdio>

#include "base/message_log.h"
#include "chemistry/phreeqc_coupling.h"
#include "driver/simulation_services.h"

void ReadModelInput(const std::string& base_name, GEOLIB::GEOObjects& geo_obj,
                    std::string& geo_name, SimulationServices& services)
{
    std::fputs("\n---------------------------------------------\nData input:\n", stdout);
    pqc_file_name = base_name + ".pqc";
    StartMsgLog(base_name);

    services.ReadOlderGeometry(base_name);
    // geo_name is passed by reference and can change here. The condition, output and mesh readers
    // below take it from this point on, so they must stay behind this call.
    services.ReadGeometry(base_name, geo_obj, geo_name);
    services.ReadProcesses(base_name);
    services.ReadFluids(base_name);
    services.ReadComponents(base_name);
    services.ReadBoundaryConditions(base_name, geo_obj, geo_name);
    services.ReadSourceTerms(base_name, geo_obj, geo_name);
    services.ReadInitialConditions(base_name, geo_obj, geo_name);
    services.ReadOutputs(base_name, geo_obj, geo_name);
    services.ReadTimeStepping(base_name);
    services.ReadSolids(base_name);
    services.ReadMedia(base_name);
    services.ReadReactionInterface(base_name);
    services.ReadPhreeqc(base_name);
    services.ReadChemApp(base_name, geo_obj, geo_name);
    services.ReadKineticReactions(base_name, geo_obj, geo_name);
    services.WriteKineticReactions(base_name);
    services.ReadNumerics(base_name);
    services.ReadMeshes(base_name, geo_obj, geo_name);
    services.ReadParticles(base_name);
    services.CreateFluidMomentum(base_name);
    services.ReadFunctions(base_name);
    services.ReadCurves(base_name);

    StopMsgLog();
}
