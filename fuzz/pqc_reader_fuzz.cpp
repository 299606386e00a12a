// Fuzz target of the PHREEQC reaction template: the input is "m.pqc", held
// in memory, read by ReadInputPhreeqc and then written for one node by
// WriteInputPhreeqc into memory, as the first reaction step does. The model
// is fixed: one mesh node at z = 0, the components Ca, C, pH, pe, H+,
// Calcite, X, CO2(g) and A, each transported by a MASS_TRANSPORT process, a
// GROUNDWATER_FLOW process (HEAD 10 m), a HEAT_TRANSPORT process
// (TEMPERATURE1 298.15 K), water of 1000 kg/m3 and a time record of 60 s
// steps, freed at exit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "base/input_files.h"
#include "base/program_exit.h"
#include "chemistry/phreeqc_coupling.h"
#include "control/time_discretization.h"
#include "driver/model_shutdown.h"
#include "fuzz/fuzz_support.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"

namespace
{
CQVProcess* AddProcess(ProcessType type, const std::string& variable, double value)
{
    auto* p = new CQVProcess();
    p->setType(type);
    p->primary_variable_names[0] = variable;
    p->node_value_names = {variable, variable};
    p->node_values = {{value}, {value}};
    p->mesh = mesh_registry.front();
    p->process_number = static_cast<int>(process_registry.size());
    process_registry.push_back(p);
    return p;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trx::fuzz::StartTarget();
    auto* mesh = new CFEMesh();
    mesh->AddNode(0, 0.0, 0.0, 0.0);
    mesh->linear_node_count = mesh->all_node_count = 1;
    mesh_registry.push_back(mesh);
    AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", 10.0);
    AddProcess(ProcessType::HEAT_TRANSPORT, "TEMPERATURE1", 298.15);
    for (const char* name : {"Ca", "C", "pH", "pe", "H+", "Calcite", "X", "CO2(g)", "A"})
    {
        CQVProcess* p = AddProcess(ProcessType::MASS_TRANSPORT, name, 1e-3);
        auto* c = new CompProperties();
        c->name = name;
        c->number = static_cast<int>(component_registry.size());
        c->setOwnerProcess(p);
        component_registry[c->number] = c;
        component_name_index[name] = c->number;
    }
    auto* water = new CFluidProperties();
    water->rho_0 = 1000.0;
    fluid_registry.push_back(water);
    auto* tim = new CTimeDiscretization();
    tim->step_size = 60.0;
    time_registry.push_back(tim);
    current_time_step = 1;
    // The model is freed at exit, before the leak check.
    std::atexit([] { PCSDestroyAll(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    trx::PutMemoryFile("m.pqc", std::string(reinterpret_cast<const char*>(data), size));
    CPhreeqcCoupling coupling;
    coupling.CheckPQCFile("m");
    coupling.node_count = 1;
    coupling.reaction_node_flags = {1};
    try
    {
        const std::unique_ptr<std::istream> in = trx::OpenInputFile(coupling.pqc_file);
        coupling.ReadInputPhreeqc(*in);
        std::ostringstream out;
        coupling.WriteInputPhreeqc(0, out, true);
    }
    catch (const trx::ProgramExit&)
    {
    }
    return 0;
}
