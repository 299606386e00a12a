// Variable tables of the liquid-flow, multiphase and deformation processes
// (CQVProcess::ConfigLiquidFlow, SetMultiPhaseFlowVariables,
// ConfigDeformationDynamicVariables, ConfigDeformationStaticVariables). Each
// table is data; the operations append it in order.

#include "mesh/fem_mesh.h"
#include "process/process.h"

namespace
{
// One row of a variable table. Both members are bare pointers, so a row does not own its text; the
// tables below point to string literals, which last as long as the program.
struct Entry
{
    const char* name;
    const char* unit;
};

// Takes the table by reference to an array, so N is deduced from the initializer and a row added
// to a table needs no count changed elsewhere. A plain pointer would lose that length.
template <std::size_t N>
void AddPrimaries(CQVProcess& p, const Entry (&table)[N])
{
    for (const Entry& e : table)
        p.AddPrimaryVariable(e.name, e.unit);
}

// Secondary variables, all at time level `time_level`.
template <std::size_t N>
void AddSecondaries(CQVProcess& p, const Entry (&table)[N], int time_level = 1)
{
    // Each row goes in at the same level, so a variable wanted at two levels needs two calls with
    // the same table, as SetMultiPhaseFlowVariables does for SATURATION1.
    for (const Entry& e : table)
        p.AddSecondaryVariable(e.name, e.unit, time_level);
}

template <std::size_t N>
void AddElementVariables(CQVProcess& p, const Entry (&table)[N])
{
    for (const Entry& e : table)
        p.AddElementVariable(e.name, e.unit);
}

// mesh_max_dim is one less than the number of dimensions: 0 stands for one, 1 for two and 2 for
// three. A comparison with 3 would never pick the Z rows.
bool ThreeDimensional()
{
    return mesh_max_dim == 2;
}

// True for two and three dimensions, that is for mesh_max_dim 1 and 2.
bool MoreThanOneDimension()
{
    return mesh_max_dim != 0;
}

constexpr Entry kVelocities1[] = {
    {"VELOCITY_X1", "m/s"}, {"VELOCITY_Y1", "m/s"}, {"VELOCITY_Z1", "m/s"}};
constexpr Entry kVelocities2[] = {
    {"VELOCITY_X2", "m/s"}, {"VELOCITY_Y2", "m/s"}, {"VELOCITY_Z2", "m/s"}};

// Liquid flow.
constexpr Entry kLiquidPrimary[] = {{"PRESSURE1", "Pa"}};
constexpr Entry kLiquidHead[] = {{"HEAD", "m"}};
constexpr Entry kLiquidInitialPressure[] = {{"PRESSURE1_Ini", "Pa"}};
constexpr Entry kLiquidElement[] = {{"VOLUME", "m3"},       {"VELOCITY1_X", "m/s"},
                                    {"VELOCITY1_Y", "m/s"}, {"VELOCITY1_Z", "m/s"},
                                    {"POROSITY", "-"},      {"PERMEABILITY", "m2"}};
constexpr Entry kLiquidProperties[] = {{"DENSITY1", "kg/m3"}, {"VISCOSITY1", "Pa s"}};

// Multiphase flow.
constexpr Entry kMultiphasePrimary[] = {{"PRESSURE1", "Pa"}, {"PRESSURE2", "Pa"}};
// A table of its own because it is appended twice, once for level 0 and once for level 1.
constexpr Entry kMultiphaseSaturation[] = {{"SATURATION1", "m3/m3"}};
constexpr Entry kMultiphaseWaterPressure[] = {{"PRESSURE_W", "m/s"}};
constexpr Entry kMultiphaseInitialPressures[] = {{"PRESSURE1_Ini", "Pa"}, {"PRESSURE2_Ini", "Pa"}};
constexpr Entry kMultiphaseElement[] = {{"VELOCITY1_X", "m/s"},     {"VELOCITY1_Y", "m/s"},
                                        {"VELOCITY1_Z", "m/s"},     {"VELOCITY2_X", "m/s"},
                                        {"VELOCITY2_Y", "m/s"},     {"VELOCITY2_Z", "m/s"},
                                        {"PERMEABILITY", "m^2"},    {"POROSITY", "-"},
                                        {"PERMEABILITY_YY", "m^2"}, {"PERMEABILITY_ZZ", "m^2"}};
constexpr Entry kMultiphaseDensities[] = {
    {"DENSITY1", "kg/m3"}, {"VISCOSITY1", "Pa s"}, {"DENSITY2", "kg/m3"}, {"VISCOSITY2", "Pa s"}};

// Deformation.
constexpr Entry kDisplacements[] = {{"DISPLACEMENT_X1", "m"}, {"DISPLACEMENT_Y1", "m"}};
// The Z component is kept apart from X and Y so that it can be left out unless the mesh is
// three-dimensional; the acceleration tables are split for the same reason.
constexpr Entry kDisplacementZ[] = {{"DISPLACEMENT_Z1", "m"}};
constexpr Entry kAccelerations[] = {{"ACCELERATION_X1", "m/s^2"}, {"ACCELERATION_Y1", "m/s^2"}};
constexpr Entry kAccelerationZ[] = {{"ACCELERATION_Z1", "m/s^2"}};
constexpr Entry kPressureRate[] = {{"PRESSURE_RATE1", "Pa/s"}};
constexpr Entry kStressesAndStrains[] = {
    {"STRESS_XX", "Pa"}, {"STRESS_XY", "Pa"}, {"STRESS_YY", "Pa"}, {"STRESS_ZZ", "Pa"},
    {"STRAIN_XX", "-"},  {"STRAIN_XY", "-"},  {"STRAIN_YY", "-"},  {"STRAIN_ZZ", "-"},
    {"STRAIN_PLS", "-"}, {"STRESS_1", "Pa"},  {"STRESS_2", "Pa"},  {"STRESS_3", "Pa"}};
// In the dynamic process the primaries are accelerations and the pressure rate, so displacements
// and PRESSURE1 appear here as secondary variables; in the static process the displacements are
// primaries instead.
constexpr Entry kDynamicKinematics[] = {{"DISPLACEMENT_X1", "m"},
                                        {"DISPLACEMENT_Y1", "m"},
                                        {"VELOCITY_DM_X", "m/s"},
                                        {"VELOCITY_DM_Y", "m/s"},
                                        {"PRESSURE1", "Pa"}};
constexpr Entry kDynamicThirdDimension[] = {{"STRESS_XZ", "Pa"},      {"STRESS_YZ", "Pa"},
                                            {"STRAIN_XZ", "-"},       {"STRAIN_YZ", "-"},
                                            {"DISPLACEMENT_Z1", "m"}, {"VELOCITY_DM_Z", "m/s"}};
constexpr Entry kStaticThirdDimension[] = {
    {"STRESS_XZ", "Pa"}, {"STRESS_YZ", "Pa"}, {"STRAIN_XZ", "--"}, {"STRAIN_YZ", "--"}};
constexpr Entry kNormalStresses[] = {
    {"NORM_STRESS_1_X", "-"}, {"NORM_STRESS_1_Y", "-"}, {"NORM_STRESS_1_Z", "-"},
    {"NORM_STRESS_2_X", "-"}, {"NORM_STRESS_2_Y", "-"}, {"NORM_STRESS_2_Z", "-"},
    {"NORM_STRESS_3_X", "-"}, {"NORM_STRESS_3_Y", "-"}, {"NORM_STRESS_3_Z", "-"}};
}  // namespace

// Only appends and resets no count, so ConfigDeformationStaticVariables can call it to put the
// flow variables behind its own. The optional PRESSURE1_Ini row comes before the properties:
// DENSITY1 is the fifth secondary appended here without it and the sixth with it.
void CQVProcess::ConfigLiquidFlow()
{
    AddPrimaries(*this, kLiquidPrimary);
    AddSecondaries(*this, kLiquidHead);
    AddSecondaries(*this, kVelocities1);
    if (neglect_initial_head_effect == 2)
        AddSecondaries(*this, kLiquidInitialPressure);
    AddElementVariables(*this, kLiquidElement);
    AddSecondaries(*this, kLiquidProperties);
}

// Appends without resetting, like ConfigLiquidFlow. The secondaries number 2 + 1 + 3 + 3 = 9 at
// least; the initial pressures add 2 and the densities and viscosities 4, so 15 at most.
void CQVProcess::SetMultiPhaseFlowVariables()
{
    AddPrimaries(*this, kMultiphasePrimary);
    AddSecondaries(*this, kMultiphaseSaturation, 0);
    AddSecondaries(*this, kMultiphaseSaturation, 1);
    AddSecondaries(*this, kMultiphaseWaterPressure);
    AddSecondaries(*this, kVelocities1);
    AddSecondaries(*this, kVelocities2);
    if (neglect_initial_head_effect == 2)
        AddSecondaries(*this, kMultiphaseInitialPressures);
    AddElementVariables(*this, kMultiphaseElement);
    // The phase densities and viscosities: from ECLIPSE or DuMux, or from
    // the CO2 phase transition, which computes and reads them.
    if (simulator == "ECLIPSE" || simulator == "DUMUX" || phase_transition_model == 1)
        AddSecondaries(*this, kMultiphaseDensities);
}

// Sets the primary and secondary counts back to zero before appending, so earlier entries do not
// stay in front. Three dimensions give 4 primaries and 12 + 5 + 6 + 9 = 32 secondaries; two
// dimensions give 3 and 12 + 5 + 9 = 26.
void CQVProcess::ConfigDeformationDynamicVariables()
{
    primary_variable_count = 0;
    AddPrimaries(*this, kAccelerations);
    if (ThreeDimensional())
        AddPrimaries(*this, kAccelerationZ);
    AddPrimaries(*this, kPressureRate);

    secondary_variable_count = 0;
    AddSecondaries(*this, kStressesAndStrains);
    AddSecondaries(*this, kDynamicKinematics);
    if (ThreeDimensional())
        AddSecondaries(*this, kDynamicThirdDimension);
    if (MoreThanOneDimension())
        AddSecondaries(*this, kNormalStresses);
}

// Starts all three tables over, then appends the mechanical variables and, for type codes 41 and
// 42, those of the coupled flow. In two dimensions code 41 ends with the primaries
// DISPLACEMENT_X1, DISPLACEMENT_Y1, PRESSURE1.
void CQVProcess::ConfigDeformationStaticVariables()
{
    primary_variable_count = 0;
    AddPrimaries(*this, kDisplacements);
    if (ThreeDimensional())
        AddPrimaries(*this, kDisplacementZ);
    // No element variable is added for the deformation itself; the flow set-up further down fills
    // this table from zero.
    element_variable_count = 0;

    secondary_variable_count = 0;
    AddSecondaries(*this, kStressesAndStrains);
    if (ThreeDimensional())
        AddSecondaries(*this, kStaticThirdDimension);
    if (MoreThanOneDimension())
        AddSecondaries(*this, kNormalStresses);

    // The flow variables must come after the three resets above, which would otherwise discard
    // them, and after the displacements, which thereby keep the first primary places.
    if (type_code == 41)
    {
        ConfigLiquidFlow();
        AddMediumOutputVariables();
    }
    else if (type_code == 42)
    {
        SetMultiPhaseFlowVariables();
        AddMediumOutputVariables();
    }
}
