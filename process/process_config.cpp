// Configuration of a process by its type (CQVProcess::Config and the
// per-type steps): the mesh, the internal type code and the variable tables
// (primary, secondary and element variables, unknowns per node, the shift
// table and the per-primary node counts) that creation lays the value tables
// out from. Every table is data; the steps append it in order.

#include <cstddef>
#include <iostream>
#include <string>

#include "base/fatal_error.h"
#include "control/numerics.h"
#include "kinetics/reactive_system_kinetics.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "math/aligned_doubles.h"
#include "math/bulirsch_stoer_stepper.h"
#include "mechanics/solid_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"

namespace
{
// Row of a table without time levels. Both pointers refer to string literals, so the tables can be
// constexpr and no row owns memory.
struct Entry
{
    const char* name;
    const char* unit;
};

// A secondary entry with its time-level mark.
struct Secondary
{
    const char* name;
    const char* unit;
    // One row stands for one time level, so a quantity kept at both levels appears twice under the
    // same name, once with 0 and once with 1.
    int time_level;
};

// N is deduced from the array itself, so adding a row to a table needs no separate count to be
// updated. Rows are passed on in table order, which makes the row order part of the resulting
// layout.
template <std::size_t N>
void AddPrimaries(CQVProcess& p, const Entry (&table)[N])
{
    for (const Entry& e : table)
        p.AddPrimaryVariable(e.name, e.unit);
}

template <std::size_t N>
void AddSecondaries(CQVProcess& p, const Secondary (&table)[N])
{
    for (const Secondary& e : table)
        p.AddSecondaryVariable(e.name, e.unit, e.time_level);
}

template <std::size_t N>
void AddElementVariables(CQVProcess& p, const Entry (&table)[N])
{
    for (const Entry& e : table)
        p.AddElementVariable(e.name, e.unit);
}

// Shift table entry i := i x block for the first `count` primary variables.
void SetBlockShifts(CQVProcess& p, int count, int block)
{
    // The second bound stops the loop at the end of dof_shift when a process has more primaries
    // than the table can hold. Entries from count onwards keep their old values. For count 2 and
    // block 100 the result is 0 and 100.
    for (int i = 0; i < count && i < kMaxDofShifts; ++i)
        p.dof_shift[i] = i * block;
}

constexpr Secondary kVelocities1[] = {
    {"VELOCITY_X1", "m/s", 1}, {"VELOCITY_Y1", "m/s", 1}, {"VELOCITY_Z1", "m/s", 1}};
constexpr Secondary kVelocities12[] = {{"VELOCITY_X1", "m/s", 1}, {"VELOCITY_Y1", "m/s", 1},
                                       {"VELOCITY_Z1", "m/s", 1}, {"VELOCITY_X2", "m/s", 1},
                                       {"VELOCITY_Y2", "m/s", 1}, {"VELOCITY_Z2", "m/s", 1}};
constexpr Entry kElementVelocities1[] = {
    {"VELOCITY1_X", "m/s"}, {"VELOCITY1_Y", "m/s"}, {"VELOCITY1_Z", "m/s"}};

// Groundwater and overland flow.
constexpr Entry kGroundwaterPrimary[] = {{"HEAD", "m"}};
// COUPLING is held at levels 0 and 1, while the other quantities have a single row at level 1.
// Overland flow uses this same table.
constexpr Secondary kGroundwaterSecondary[] = {
    {"FLUX", "m3/s", 1},       {"WDEPTH", "m", 1},       {"COUPLING", "m/s", 0},
    {"COUPLING", "m/s", 1},    {"STORE", "m", 1},        {"VELOCITY_X1", "m/s", 1},
    {"VELOCITY_Y1", "m/s", 1}, {"VELOCITY_Z1", "m/s", 1}};
constexpr Entry kGroundwaterElement[] = {{"VOLUME", "m3"},           {"VELOCITY1_X", "m/s"},
                                         {"VELOCITY1_Y", "m/s"},     {"VELOCITY1_Z", "m/s"},
                                         {"PERMEABILITY", "m^2"},    {"POROSITY", "-"},
                                         {"PERMEABILITY_YY", "m^2"}, {"PERMEABILITY_ZZ", "m^2"}};

// Richards flow.
constexpr Entry kPressure1[] = {{"PRESSURE1", "Pa"}};
constexpr Entry kRichardsDualPrimary[] = {{"PRESSURE1", "Pa"}, {"PRESSURE2", "Pa"}};
// The single-continuum Richards secondaries are split into head and tail because up to two
// optional rows go between them. The first tail row therefore lies 5, 6 or 7 places after the
// first head row, depending on the options, so its position must not be assumed fixed.
constexpr Secondary kRichardsHead[] = {{"SATURATION1", "m3/m3", 0},
                                       {"SATURATION1", "m3/m3", 1},
                                       {"PRESSURE_CAP1", "Pa", 0},
                                       {"FLUX", "m/s", 0},
                                       {"FLUX", "m/s", 1}};
constexpr Secondary kRichardsInitialPressure[] = {{"PRESSURE1_Ini", "Pa", 1}};
constexpr Secondary kRichardsStorageBackup[] = {{"STORAGE_P", "Pa", 0}};
constexpr Secondary kRichardsTail[] = {{"VELOCITY_X1", "m/s", 1}, {"VELOCITY_Y1", "m/s", 1},
                                       {"VELOCITY_Z1", "m/s", 1}, {"COUPLING", "m/s", 0},
                                       {"COUPLING", "m/s", 1},    {"HEAD", "m", 1}};
constexpr Secondary kRichardsDualSecondary[] = {
    {"SATURATION1", "m3/m3", 0}, {"SATURATION1", "m3/m3", 1}, {"SATURATION2", "m3/m3", 0},
    {"SATURATION2", "m3/m3", 1}, {"PRESSURE_CAP1", "Pa", 0},  {"PRESSURE_CAP2", "Pa", 0},
    {"VELOCITY_X1", "m/s", 1},   {"VELOCITY_Y1", "m/s", 1},   {"VELOCITY_Z1", "m/s", 1},
    {"VELOCITY_X2", "m/s", 1},   {"VELOCITY_Y2", "m/s", 1},   {"VELOCITY_Z2", "m/s", 1}};
constexpr Entry kRichardsElement[] = {
    {"VELOCITY1_X", "m/s"}, {"VELOCITY1_Y", "m/s"}, {"VELOCITY1_Z", "m/s"}, {"POROSITY", "-"},
    {"POROSITY_IL", "-"},   {"PERMEABILITY", "-"},  {"n_sw", "-"},          {"n_sw_rate", "-"}};

// Air flow (the time level of NOD_MASS_FLUX is not given: 0).
constexpr Secondary kAirSecondary[] = {{"NOD_MASS_FLUX", "kg/s", 0}};

// Two-phase flow: the pressure process (process 0) and the saturation
// process (process 1).
constexpr Secondary kTwoPhasePressureSecondary[] = {
    {"PRESSURE2", "Pa", 0}, {"PRESSURE2", "Pa", 1},   {"PRESSURE_CAP", "Pa", 0},
    {"FLUX", "m3/s", 0},    {"DENSITY1", "kg/m3", 1}, {"VISCOSITY1", "Pa s", 1}};
// PRESSURE_CAP and FLUX also appear in the pressure process, but there at level 0 and here at
// level 1; the two processes share the names and not the levels.
constexpr Secondary kTwoPhaseSaturationSecondary[] = {
    {"SATURATION1", "m3/m3", 0}, {"SATURATION1", "m3/m3", 1}, {"PRESSURE_CAP", "Pa", 1},
    {"FLUX", "m3/s", 1},         {"DENSITY2", "kg/m3", 1},    {"VISCOSITY2", "Pa s", 1}};
constexpr Entry kTwoPhaseSaturationPrimary[] = {{"SATURATION2", "m3/m3"}};
constexpr Entry kTwoPhasePressureElement[] = {
    {"VELOCITY1_X", "m/s"}, {"VELOCITY1_Y", "m/s"}, {"VELOCITY1_Z", "m/s"}, {"POROSITY1", "-"},
    {"POROSITY1_IL", "-"},  {"PERMEABILITY1", "-"}, {"POROSITY1_SW", "-"}};
constexpr Entry kTwoPhaseSaturationElement[] = {
    {"VELOCITY2_X", "m/s"}, {"VELOCITY2_Y", "m/s"}, {"VELOCITY2_Z", "m/s"}, {"POROSITY", "-"},
    {"POROSITY_IL", "-"},   {"PERMEABILITY", "-"},  {"POROSITY_SW", "-"}};

// Heat transport by the number of continua.
constexpr Entry kHeatPrimary[] = {{"TEMPERATURE1", "K"}};
constexpr Entry kHeatDualPrimary[] = {{"TEMPERATURE1", "K"}, {"TEMPERATURE2", "K"}};

// PS_GLOBAL.
constexpr Entry kPSGlobalPrimary[] = {{"PRESSURE1", "Pa"}, {"SATURATION2", "m3/m3"}};
// The secondaries complete the primaries: PRESSURE1 and SATURATION2 are solved for, PRESSURE2 and
// SATURATION1 are carried here.
constexpr Secondary kPSGlobalSecondary[] = {{"PRESSURE2", "Pa", 0},
                                            {"PRESSURE_CAP", "Pa", 0},
                                            {"SATURATION1", "m3/m3", 1},
                                            {"DENSITY2", "kg/m3", 1}};
constexpr Entry kPSGlobalElement[] = {{"PERMEABILITY", "m^2"}, {"POROSITY", "-"}};

// Multi-componential flow: the first two primaries (the components follow).
constexpr Entry kMultiComponentPrimary[] = {{"PRESSURE1", ""}, {"TEMPERATURE1", ""}};

// Fluid momentum and random walk.
constexpr Entry kFluidMomentumPrimary[] = {
    {"VELOCITY1_X", "m/s"}, {"VELOCITY1_Y", "m/s"}, {"VELOCITY1_Z", "m/s"}};
constexpr Entry kRandomWalkElement[] = {{"CONCENTRATION0", "kg/m3"}};

// TNEQ.
constexpr Entry kTNEQPrimary[] = {
    {"PRESSURE1", "Pa"}, {"TEMPERATURE1", "K"}, {"TEMPERATURE2", "K"}, {"CONCENTRATION1", "kg/kg"}};
constexpr Secondary kTNEQSecondary[] = {{"VELOCITY_X1", "m/s", 1},
                                        {"VELOCITY_Y1", "m/s", 1},
                                        {"VELOCITY_Z1", "m/s", 1},
                                        {"REACT_RATE_N", "kg/m3s", 1},
                                        {"SOLID_DENSITY_N", "kg/m3", 1}};
constexpr Entry kTNEQElement[] = {{"VELOCITY1_X", "m/s"},     {"VELOCITY1_Y", "m/s"},
                                  {"VELOCITY1_Z", "m/s"},     {"PERMEABILITY", "m2"},
                                  {"SOLID_DENSITY", "kg/m3"}, {"REACT_RATE", "kg/m3s"}};
// The reaction-kinetics object of a TNEQ process starts at these solid and
// gas temperatures (K), pressure (bar) and mass fraction, with step 1 s.
constexpr double kTNEQKineticsTemperature = 573.0;
constexpr double kTNEQKineticsStep = 1.0;
// Tolerances of the solid-density stepper.
constexpr double kTNEQStepperTolerance = 1e-6;

// The per-type step of Config, in the order of its tests, with the internal
// type code it sets (0: the step sets the code itself).
struct TypeStep
{
    ProcessType type;
    int type_code;
    // A plain function pointer keeps the table constexpr; the lambdas in it capture nothing and so
    // convert to this type.
    void (*configure)(CQVProcess&);
};

// Serves both LIQUID_FLOW and FLUID_FLOW. The three counts are zeroed first so that the variable
// tables start from empty, and the medium output variables are added last, behind those of
// ConfigLiquidFlow.
void ConfigureLiquidFlow(CQVProcess& p)
{
    std::cout << "CQVProcess::Config LIQUID_FLOW\n";
    p.primary_variable_count = 0;
    p.secondary_variable_count = 0;
    p.element_variable_count = 0;
    p.ConfigLiquidFlow();
    p.AddMediumOutputVariables();
}

// Overland flow reuses the groundwater variables. ConfigGroundwaterFlow does not touch type_code,
// so the 66 from the step table stays in force.
void ConfigureOverlandFlow(CQVProcess& p)
{
    mesh_max_dim = 1;
    p.ConfigGroundwaterFlow();
}

// Each process type has one row here, but codes may be shared: FLUID_MOMENTUM and RANDOM_WALK both
// get 55, so type_code alone does not identify the type. A type without a row passes through
// Config with no variables added by a step.
constexpr TypeStep kTypeSteps[] = {
    {ProcessType::LIQUID_FLOW, 1, ConfigureLiquidFlow},
    {ProcessType::FLUID_FLOW, 1, ConfigureLiquidFlow},
    {ProcessType::GROUNDWATER_FLOW, 1, [](CQVProcess& p) { p.ConfigGroundwaterFlow(); }},
    {ProcessType::RICHARDS_FLOW, 0, [](CQVProcess& p) { p.ConfigRichardsFlow(); }},
    {ProcessType::OVERLAND_FLOW, 66, ConfigureOverlandFlow},
    {ProcessType::AIR_FLOW, 5, [](CQVProcess& p) { p.ConfigAirFlow(); }},
    {ProcessType::TWO_PHASE_FLOW, 12, [](CQVProcess& p) { p.ConfigTwoPhaseFlow(); }},
    {ProcessType::HEAT_TRANSPORT, 3, [](CQVProcess& p) { p.ConfigHeatTransport(); }},
    {ProcessType::MASS_TRANSPORT, 2, [](CQVProcess& p) { p.ConfigMassTransport(); }},
    {ProcessType::DEFORMATION, 0, [](CQVProcess& p) { p.ConfigDeformation(); }},
    {ProcessType::DEFORMATION_DYNAMIC, 0, [](CQVProcess& p) { p.ConfigDeformation(); }},
    {ProcessType::DEFORMATION_FLOW, 0, [](CQVProcess& p) { p.ConfigDeformation(); }},
    {ProcessType::DEFORMATION_H2, 0, [](CQVProcess& p) { p.ConfigDeformation(); }},
    {ProcessType::FLUID_MOMENTUM, 55, [](CQVProcess& p) { p.ConfigFluidMomentum(); }},
    {ProcessType::RANDOM_WALK, 55, [](CQVProcess& p) { p.ConfigRandomWalk(); }},
    {ProcessType::MULTI_PHASE_FLOW, 1212, [](CQVProcess& p) { p.ConfigMultiPhaseFlow(); }},
    {ProcessType::PS_GLOBAL, 1313, [](CQVProcess& p) { p.ConfigPS_GLOBAL(); }},
    {ProcessType::MULTI_COMPONENTIAL_FLOW, 1111,
     [](CQVProcess& p) { p.ConfigMultiComponentialFlow(); }},
    {ProcessType::TNEQ, 1414, [](CQVProcess& p) { p.ConfigTNEQ(); }},
};

// A process of more continua than its tables describe.
[[noreturn]] void TooManyContinua(const CQVProcess& p, const char* step)
{
    // The function is declared as not returning, so this call must end the run; callers carry on
    // below their test on the assumption that at most two continua remain.
    trx::FatalError("Error in CQVProcess::", step, " - the ", p.TypeName(), " process has ",
                    p.continuum_fractions.size(),
                    " continuum fractions; its variables are defined for one or two continua\n");
}
}  // namespace

// Prepares what the steps rely on, then runs the step for this type. The order matters: the steps
// dereference the mesh and read the number of continua without checking that either has been set.
void CQVProcess::Config()
{
    // The mesh is looked up by the process type name, and a missing one is fatal here, before a
    // step can use the pointer.
    mesh = MSHGet(TypeName());
    if (mesh == nullptr)
    {
        trx::FatalError("Error in CQVProcess::Config - no MSH data\n");
    }
    if (any_deactivated_subdomains)
        MarkDeactivatedElements();
    // A process without given continua becomes a single continuum of fraction 1.0, so the Richards
    // and heat steps take their one-continuum branch for it.
    if (continuum_fractions.empty())
        continuum_fractions.push_back(1.0);
    for (const TypeStep& step : kTypeSteps)
        if (step.type == getType())
        {
            // The code is set before the step runs, so a step may still replace it. Rows with 0
            // leave the choice to the step: Richards picks 14 or 22, deformation 4, 41 or 42.
            if (step.type_code != 0)
                type_code = step.type_code;
            step.configure(*this);
        }
}

// Appends to the variable tables without resetting the counts, and is also the body of the
// overland flow step.
void CQVProcess::ConfigGroundwaterFlow()
{
    AddPrimaries(*this, kGroundwaterPrimary);
    AddSecondaries(*this, kGroundwaterSecondary);
    AddElementVariables(*this, kGroundwaterElement);
    linear_solver_properties_name = "LINEAR_SOLVER_PROPERTIES_HEAD";
    AddMediumOutputVariables();
    // Config guarantees a mesh, but the test also lets this method run without one; the mobile
    // nodes are then left undefined.
    if (mesh != nullptr)
        mesh->DefineMobileNodes(mobile_node_geometry_type, mobile_node_geometry_name, free_surface);
}

// One continuum gives a single pressure with optional extra secondaries; two give a pressure for
// each continuum, solved together with two unknowns per node. A larger number is rejected before
// any table is changed.
void CQVProcess::ConfigRichardsFlow()
{
    const std::size_t continua = continuum_fractions.size();
    if (continua > 2)
        TooManyContinua(*this, "ConfigRichardsFlow");
    if (continua <= 1)
    {
        type_code = 14;
        AddPrimaries(*this, kPressure1);
        AddSecondaries(*this, kRichardsHead);
        // The initial pressure is stored only for option value 2 of neglect_initial_head_effect.
        if (neglect_initial_head_effect == 2)
            AddSecondaries(*this, kRichardsInitialPressure);
        if (time_control_backup)
            AddSecondaries(*this, kRichardsStorageBackup);
        AddSecondaries(*this, kRichardsTail);
    }
    else
    {
        type_code = 22;
        has_dual_richards = true;
        unknowns_per_node = 2;
        AddPrimaries(*this, kRichardsDualPrimary);
        // Must follow AddPrimaries, because it reads the primary count. With two primaries on 100
        // nodes, PRESSURE1 starts at equation 0 and PRESSURE2 at 100.
        SetBlockShifts(*this, primary_variable_count, mesh->all_node_count);
        AddSecondaries(*this, kRichardsDualSecondary);
    }
    // Medium output variables come before the Richards element variables; swapping the calls would
    // change their order in the element table.
    AddMediumOutputVariables();
    AddElementVariables(*this, kRichardsElement);
}

void CQVProcess::ConfigAirFlow()
{
    AddPrimaries(*this, kPressure1);
    AddSecondaries(*this, kAirSecondary);
    AddElementVariables(*this, kElementVelocities1);
    linear_solver_properties_name = "LINEAR_SOLVER_PROPERTIES_PRESSURE1";
}

// Two-phase flow is run as two processes with one primary each, and process_number decides which
// half this object is. Both halves append the velocities of both phases after their own
// secondaries. Any other number is fatal, since no table exists for it.
void CQVProcess::ConfigTwoPhaseFlow()
{
    if (process_number == 0)
    {
        AddPrimaries(*this, kPressure1);
        linear_solver_properties_name = "LINEAR_SOLVER_PROPERTIES_PRESSURE1";
        AddSecondaries(*this, kTwoPhasePressureSecondary);
        AddSecondaries(*this, kVelocities12);
        AddElementVariables(*this, kTwoPhasePressureElement);
    }
    else if (process_number == 1)
    {
        AddPrimaries(*this, kTwoPhaseSaturationPrimary);
        linear_solver_properties_name = "LINEAR_SOLVER_PROPERTIES_SATURATION1";
        AddSecondaries(*this, kTwoPhaseSaturationSecondary);
        AddSecondaries(*this, kVelocities12);
        AddElementVariables(*this, kTwoPhaseSaturationElement);
    }
    else
        trx::FatalError(
            "Error in CQVProcess::ConfigTwoPhaseFlow - the TWO_PHASE_FLOW processes "
            "must be process 0 (pressure) and process 1 (saturation), not process ",
            process_number, "\n");
}

// Adds one temperature per continuum and no secondary or element variables. The same solver entry
// is named in either case.
void CQVProcess::ConfigHeatTransport()
{
    const std::size_t continua = continuum_fractions.size();
    if (continua > 2)
        TooManyContinua(*this, "ConfigHeatTransport");
    if (continua <= 1)
        AddPrimaries(*this, kHeatPrimary);
    else
        AddPrimaries(*this, kHeatDualPrimary);
    linear_solver_properties_name = "LINEAR_SOLVER_PROPERTIES_TEMPERATURE1";
}

// Each call takes the next component, so the order in which mass transport processes are
// configured decides which component each one carries.
void CQVProcess::ConfigMassTransport()
{
    // Raised before use: a counter standing at -1 selects component 0 on the next call.
    ++component_index;
    const auto component = component_registry.find(component_index);
    // Three cases are fatal: an index beyond the number of components, a gap in the registry's
    // keys, and a null entry. With two components registered, index 2 fails because 3 > 2, and the
    // message counts from one, naming process 3 and component 3. The lookup uses find, so a
    // missing key is not inserted.
    if (static_cast<std::size_t>(component_index) + 1 > component_registry.size() ||
        component == component_registry.end() || component->second == nullptr)
        // A transport process without its component has no variable to carry.
        trx::FatalError("Error in CQVProcess::ConfigMassTransport - not enough MCP data\n",
                        "  MASS_TRANSPORT process ", component_index + 1, " needs component ",
                        component_index + 1, "; the component file gives ",
                        component_registry.size(), " #COMPONENT_PROPERTIES blocks\n");
    AddPrimaryVariable(component->second->name.c_str(), "kg/m3");
    // The index makes the names distinct between transport processes: component 2 gets MASS_FLUX_2
    // at levels 0 and 1 and, with time control backup, CONC_BACK_2. The number is zero-based,
    // unlike the one in the error message.
    const std::string n = std::to_string(component_index);
    const std::string flux = "MASS_FLUX_" + n;
    AddSecondaryVariable(flux.c_str(), "kg/m3/s", 0);
    AddSecondaryVariable(flux.c_str(), "kg/m3/s", 1);
    if (time_control_backup)
        AddSecondaryVariable(("CONC_BACK_" + n).c_str(), "kg/m3", 0);
    linear_solver_properties_name = "LINEAR_SOLVER_PROPERTIES_CONCENTRATION1";
}

// Sets the type code, then the coupling mode, then the variables, and finally the equation layout:
// one displacement block per dimension on all nodes, followed by up to two pressure blocks on the
// corner nodes.
void CQVProcess::ConfigDeformation()
{
    // Called before the node counts are read below, so that the block sizes come from the mesh as
    // it stands after the quadratic nodes are generated.
    mesh->GenerateQuadraticNodes();
    // 4 is the code for plain deformation. DEFORMATION_DYNAMIC keeps it too, which is why later
    // decisions also ask IsDynamic().
    type_code = 4;
    if (getType() == ProcessType::DEFORMATION_FLOW)
        type_code = 41;
    else if (getType() == ProcessType::DEFORMATION_H2)
        type_code = 42;
    if (type_code != 4)
    {
        // The flow-coupled types are solved as one system. Mode 11 is a starting value that the
        // numerics loop below may replace.
        coupling_type = "MONOLITHIC";
        deformation_coupling_mode = 11;
    }
    // The first numerics entry with DEFORMATION anywhere in its name is taken for this process and
    // renamed to its full type name, so an entry called DEFORMATION also serves DEFORMATION_FLOW.
    // The loop stops there, leaving later matches untouched.
    for (CNumerics* num : numerics_registry)
        if (num->pcs_type_name.find("DEFORMATION") != std::string::npos)
        {
            num->pcs_type_name = TypeName();
            // Newton and JFNK override the mode: 101 for code 4, 110 for 41 and 42. With other
            // iteration types the mode stays as it was.
            if (num->nonlinear_iteration_type == NonlinearIterationType::NEWTON ||
                num->nonlinear_iteration_type == NonlinearIterationType::JFNK)
                deformation_coupling_mode = type_code == 4 ? 101 : 110;
            break;
        }
    linear_solver_properties_name = "LINEAR_SOLVER_PROPERTIES_DISPLACEMENT1";
    if (IsDynamic())
        ConfigDeformationDynamicVariables();
    else
        ConfigDeformationStaticVariables();

    // Integer division keeps the leading digit of a two-digit coordinate code as the dimension: 32
    // gives 3, 21 gives 2.
    const int d = mesh->coordinate_system / 10;
    const int all = mesh->all_node_count;
    const int linear = mesh->linear_node_count;
    deformation_dimension = d;
    SetBlockShifts(*this, d, all);
    // assign discards earlier counts, so the pressure entries pushed below land directly behind
    // the d displacement entries.
    primary_node_counts.assign(static_cast<std::size_t>(d), all);
    if (type_code == 41 || IsDynamic())
    {
        // The pressure (rate) block after the displacement blocks, on the
        // corner nodes.
        primary_node_counts.push_back(linear);
        // The pressure block starts where the displacements end. For d = 2, 100 nodes and 30
        // corner nodes the shifts are 0, 100 and 200, and the system has 230 equations. The index
        // d must lie within dof_shift.
        dof_shift[d] = d * all;
    }
    else if (type_code == 42)
    {
        // Two pressures, both on corner nodes. With d = 2, 100 nodes and 30 corner nodes the
        // counts are 100, 100, 30, 30 and the shifts 0, 100, 200, 230. The second shift advances
        // by the corner count, not by the full node count, and dof_shift needs room for d + 2
        // entries.
        primary_node_counts.push_back(linear);
        primary_node_counts.push_back(linear);
        dof_shift[d] = d * all;
        dof_shift[d + 1] = dof_shift[d] + linear;
    }
    // Sized after the pressure counts are pushed, so there is one slot per primary block, each
    // starting at 0.
    primary_new_level_slots.assign(primary_node_counts.size(), 0);
}

// The three velocity components are nodal primaries and, under the same names, element variables;
// the two sets go into separate tables.
void CQVProcess::ConfigFluidMomentum()
{
    AddPrimaries(*this, kFluidMomentumPrimary);
    AddElementVariables(*this, kElementVelocities1);
    linear_solver_properties_name = "LINEAR_SOLVER_PROPERTIES_PRESSURE1";
}

// Adds no primary variable. Besides its one element variable, it gives every mesh element a zeroed
// rotation array of three values.
void CQVProcess::ConfigRandomWalk()
{
    AddElementVariables(*this, kRandomWalkElement);
    for (MeshLib::CElem* element : mesh->elements)
    {
        // Held by reference, so a newly made array is stored in the element itself and owned by
        // it.
        std::unique_ptr<double[]>& rotation = element->Rare().plane_rotation;
        if (!rotation)
            rotation = std::make_unique<double[]>(3);
        // An array that already exists is reused and needs clearing; it must hold at least three
        // values.
        for (int k = 0; k < 3; ++k)
            rotation[k] = 0.0;
    }
    linear_solver_properties_name = "LINEAR_SOLVER_PROPERTIES_PRESSURE1";
}

// The counts are zeroed so that SetMultiPhaseFlowVariables starts with empty tables. The shifts
// are set after it because they depend on the number of primaries it leaves.
void CQVProcess::ConfigMultiPhaseFlow()
{
    unknowns_per_node = 2;
    primary_variable_count = 0;
    secondary_variable_count = 0;
    SetMultiPhaseFlowVariables();
    AddMediumOutputVariables();
    // Blocks are spaced by the corner nodes here, not by all nodes as in PS_GLOBAL, and must agree
    // with the node counts assigned below. With 50 corner nodes and two primaries, the shifts are
    // 0 and 50.
    SetBlockShifts(*this, primary_variable_count, mesh->linear_node_count);
    primary_node_counts.assign(2, mesh->linear_node_count);
}

void CQVProcess::ConfigPS_GLOBAL()
{
    unknowns_per_node = 2;
    AddPrimaries(*this, kPSGlobalPrimary);
    AddSecondaries(*this, kPSGlobalSecondary);
    AddSecondaries(*this, kVelocities12);
    AddElementVariables(*this, kPSGlobalElement);
    SetBlockShifts(*this, primary_variable_count, mesh->all_node_count);
}

// The number of unknowns depends on the first fluid: pressure, temperature and one primary per
// component. Three components give five unknowns per node.
void CQVProcess::ConfigMultiComponentialFlow()
{
    if (fluid_registry.empty())
        trx::FatalError(
            "Error in CQVProcess::ConfigMultiComponentialFlow - no MFP data: the "
            "components of the MULTI_COMPONENTIAL_FLOW process are those of the "
            "first fluid\n");
    const CFluidProperties& fluid = *fluid_registry.front();
    const int n = fluid.component_count;
    unknowns_per_node = n + 2;
    AddPrimaries(*this, kMultiComponentPrimary);
    // Components follow pressure and temperature, so component i is primary i + 2 when the table
    // was empty before. component_names must hold at least n names.
    for (int i = 0; i < n; ++i)
        AddPrimaryVariable(fluid.component_names[i].c_str(), "");
    AddSecondaries(*this, kVelocities1);
    SetBlockShifts(*this, primary_variable_count, mesh->all_node_count);
}

// Lays out four unknowns per node, then builds the objects for the solid reaction: the kinetics
// and the stepper that integrates the solid density. The first solid and first medium must exist,
// and both are checked before use.
void CQVProcess::ConfigTNEQ()
{
    unknowns_per_node = 4;
    AddPrimaries(*this, kTNEQPrimary);
    AddSecondaries(*this, kTNEQSecondary);
    AddElementVariables(*this, kTNEQElement);
    SetBlockShifts(*this, primary_variable_count, mesh->all_node_count);

    if (solid_registry.empty() || solid_registry.front() == nullptr)
        trx::FatalError(
            "Error in CQVProcess::ConfigTNEQ - no MSP data: the reactive solid of the "
            "TNEQ process is the first solid\n");
    if (medium_registry.empty() || medium_registry.front() == nullptr)
        trx::FatalError(
            "Error in CQVProcess::ConfigTNEQ - no MMP data: the solid fraction of the "
            "TNEQ process is that of the first medium\n");
    const CSolidProperties& solid = *solid_registry.front();
    // This density is the common start value: it is kept on the process and handed to both the
    // kinetics and the stepper state.
    initial_solid_density = solid.Density(0.0);
    // The solid fills what the pores leave: a porosity value of 0.3 gives 0.7. The value is read
    // once, at configuration, so the kinetics object is created with this constant.
    const double solid_fraction = 1.0 - medium_registry.front()->porosity_model_values[0];
    // Assignment replaces any kinetics object from an earlier configuration. The two 0.0 arguments
    // are the starting pressure and mass fraction.
    reaction_kinetics = std::make_unique<CReactiveSystemKinetics>(
        kTNEQKineticsTemperature, kTNEQKineticsTemperature, 0.0, 0.0, initial_solid_density,
        solid_fraction, kTNEQKineticsStep, solid.GetReactiveSystem());
    // The old stepper is dropped before the arrays it was built on are replaced, so it does not
    // outlive them here. Keep this order if the arrays are ever resized.
    solid_density_stepper.reset();
    // One entry each, because the solid density is the single quantity integrated.
    stepper_state = std::make_unique<AlignedDoubleArray>(1);
    stepper_derivative = std::make_unique<AlignedDoubleArray>(1);
    (*stepper_state)[0] = initial_solid_density;
    (*stepper_derivative)[0] = 0.0;
    // Built last, from arrays that already hold the initial density and a zero rate, with 0.0 as
    // the start and the same tolerance passed twice.
    solid_density_stepper =
        std::make_unique<CBulirschStoerStepper>(*stepper_state, *stepper_derivative, 0.0,
                                                kTNEQStepperTolerance, kTNEQStepperTolerance, true);
}
