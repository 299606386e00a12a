#pragma once
// CompProperties: a chemical component that a MASS_TRANSPORT process
// transports (dissolved, sorbing or decaying), or a gas species of the TNEQ
// process.
//
// Verbs: CPRead reads "<base>.mcp" (one "#COMPONENT_PROPERTIES" block per
// component, numbers in file order from 0) into component_registry and
// component_name_index, ties each MASS_TRANSPORT process to its component
// (owner process, in ".pcs" order) and, for a TNEQ model, gives each
// component its fluid identifier; the element code asks a component for its
// diffusion coefficient, decay rate and retardation factor in an element, the
// transport driver whether it is mobile (CPGetMobile); CPDelete empties the
// registry at shutdown.

#include <array>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "base/process_info.h"

class CQVProcess;

class CompProperties : public ProcessInfo
{
public:
    // Process type MASS_TRANSPORT, primary variable CONCENTRATION1.
    CompProperties();
    ~CompProperties() override = default;

    // Reads one block from the line after "#COMPONENT_PROPERTIES"; returns
    // the position of the content line that ended it.
    std::streampos Read(std::istream& in);

    // In element e of the MASS_TRANSPORT process `process` (its mesh, node
    // values and numerics). The time weight of the diffusion is not used.
    double CalcDiffusionCoefficient(long e, double theta, CQVProcess* process);
    // theta C_new + (1 - theta) C_old of the element's node means, theta
    // the time weight of the process's numerics.
    double CalcElementMeanConcentration(long e, CQVProcess* process);
    double CalcElementDecayRate(long e, CQVProcess* process);
    double CalcElementRetardationFactor(long e, double, CQVProcess* process);

    // Number of values of a model (negative: no such model).
    static int GetNumberDiffusionValues(int model);
    static int GetNumberDecayValues(int model);
    static int GetNumberIsothermValues(int model);

    int number = -1;  // position in component_registry
    std::string name;
    std::string formula;
    int mobile = 1;
    int transport_phase = 0;
    int fluid_phase = 0;
    int valence = 0;
    double mol_mass = 0.0;
    double critical_pressure = 0.0;
    double acentric_factor = 0.0;
    double critical_temperature = 0.0;
    int fluid_id = 0;
    double molar_volume = 0.0;
    double volume_diffusion = 0.0;
    bool output_mass = false;
    int diffusion_model = -1;
    int diffusion_value_count = 0;
    std::vector<double> diffusion_model_values;  // diffusion_value_count entries
    int diffusion_curve = 0;
    int decay_model = -1;
    int decay_value_count = 0;
    std::vector<double> decay_model_values;
    int decay_curve = 0;
    int isotherm_model = -1;
    int isotherm_value_count = 0;
    std::vector<double> isotherm_model_values;
    int isotherm_curve = 0;
    int bubble_velocity_model = -1;
    std::array<double, 3> bubble_velocity{};
    double molar_density = 0.0;
    double molar_weight = 0.0;
    double max_solubility = 0.0;
    double a_zero = 0.0;
    double mineral_density = 0.0;
    std::string file_base_name = "nix";
};

// Components by number, and numbers by name (a repeated name points to the
// later component). The registry owns the components.
extern std::map<int, CompProperties*> component_registry;
extern std::map<std::string, int> component_name_index;

// Reads "<base>.mcp"; false when it cannot be opened (a TNEQ model then ends
// the run).
bool CPRead(const std::string& base_name);
// `mobile` of the component. A number never read, or a negative `mobile`,
// ends the run with its message in the log (exit 1).
int CPGetMobile(int number);
// Entries of component_registry.
int CPGetComponentCount();
// Deletes every component and empties both maps.
void CPDelete();
