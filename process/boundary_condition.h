#pragma once
// Boundary conditions: the Dirichlet values of one primary variable of one
// process on a piece of geometry, read from "<base>.bc" and later placed on
// the nodes of the process's mesh.
//
// Verbs, in their order in a run:
//   BCRead                        reads "<base>.bc" into bc_registry (the
//                                 mesh does not exist yet: conditions keep
//                                 geometry names and distribution parameters)
//   CBoundaryConditionsGroup::Set places the conditions of one process and
//                                 variable on mesh nodes as CBCNodeRecord
//                                 entries of the process (at process creation)
//   CBCNodeRecord::Write / Read   the text form of a record (_eqs_BC.asc)
//   BCGroupDelete, BCGroupDeleteAll, BCDelete  shutdown
//
// Reading errors: an unknown process type or geometry type word drops the
// condition silently; a MASS_TRANSPORT component that is not registered, a
// LINEAR point list that ends before its count, ends the run (exit code 1).
// Placement errors: a DIRECT file that cannot be opened, a node number of a
// DIRECT file or of "$MSH_TYPE NODE" outside the mesh, a line of a DIRECT
// file without a node number and a value, and a LINEAR polyline condition
// none of whose points lies on its polyline end the run (exit code 1).

#include <array>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/process_info.h"
#include "geo/geo_info.h"
#include "process/linear_distribution_function.h"

namespace GEOLIB
{
class GEOObjects;
}
class CQVProcess;

class CBoundaryCondition : public ProcessInfo, public GeoInfo, public DistributionInfo
{
public:
    // Distribution 0 (none), every field at its default.
    CBoundaryCondition();
    ~CBoundaryCondition() override;

    // Fills the condition from the keyword lines after a
    // "#BOUNDARY_CONDITION" line; returns the position of the line that ended
    // the block (a "#" line or the end of the input). Clears `valid` when the
    // process type or the geometry line cannot be read. `file_name` names the
    // file in messages.
    std::streampos Read(std::istream& in, const GEOLIB::GEOObjects& geo_obj,
                        const std::string& unique_geo_name, bool& valid,
                        const std::string& file_name = ".bc");

    // Reads the DIRECT file into records of the first process of the
    // condition's type (node number, node number + shift, value, curve).
    void ReadDirectNodeFile(long shift);

    // LINEAR surface values: for each node, the value interpolated in the
    // fan of triangles from the centre of each polyline of the older surface
    // named by the condition to its consecutive points; 0 for a node in no
    // triangle. `values` gets one entry per node.
    void InterpolateOnGeometry(const CQVProcess* process, const std::vector<long>& nodes,
                               std::vector<double>& values) const;

    // LINEAR: function name per point line (empty for lines before the first
    // that names one; a name carries over to the later lines without one),
    // point ids and values, all in file order and of the same length once a
    // line named a function.
    std::vector<std::string> point_function_names;
    std::vector<int> linear_point_ids;
    std::vector<double> linear_point_values;
    std::string geometry_name;
    // DIRECT: model_directory + the file name.
    std::string direct_file_path;
    // "$TIM_TYPE CURVE n"; -1 none.
    int curve_index = -1;
    // SURFACE: the nodes found on the surface, filled by the placement.
    std::vector<long> node_list;
    // CONSTANT value; also the value of point, node and domain conditions.
    double geo_node_value = 0.0;
    double gradient_ref_depth = 0.0;
    double gradient_ref_value = 0.0;
    double gradient = 0.0;
    // Tolerance of the surface interpolation ("$EPSILON").
    double epsilon = 1e-9;
    // A LINEAR line named a function: placed by the transient pass.
    bool transient = false;
    // "$FCT_TYPE".
    std::string function_name;
    // FUNCTION distribution; null otherwise.
    std::unique_ptr<CLinearDistributionFunction> distribution_function;
    // "$MSH_TYPE NODE n": mesh type name "NODE" and the node.
    int mesh_node = -1;
    std::string msh_type_name;
    // "$COPY_VALUE": the source word and the point name.
    std::array<std::string, 2> copy_value_words;
    // "$EXCAVATION": above 0 places the condition on the excavated group.
    int excavation_condition = -1;
    int excavated_material_group = -1;
    // "$TIME_CONTROLLED_ACTIVE": curve that switches the condition off.
    int time_switch_curve = -1;
    // "$NO_DISP_INCREMENT".
    int zero_displacement = -1;
    // "$PRESSURE_AS_HEAD".
    bool pressure_from_head = false;
    // A periodic factor sin(2 pi t / period + phase); no keyword sets it.
    bool periodic = false;
    double periodic_period = 0.0;
    double periodic_phase = 0.0;

private:
    void ReadDistribution(std::istream& in, const std::string& file_name);
    void ReadLinearPoints(std::istream& in, long count, const std::string& file_name);
};

// The conditions as read, in file order; owns them.
extern std::vector<CBoundaryCondition*> bc_registry;

// Reads "<base_name>.bc" into bc_registry; false (with "! Error in BCRead: No
// boundary conditions !") when the file cannot be opened. "$GEO_TYPE" names
// are looked up in `geo_obj` under `unique_geo_name`.
bool BCRead(const std::string& base_name, const GEOLIB::GEOObjects& geo_obj,
            const std::string& unique_geo_name);
// Deletes every condition and empties bc_registry.
void BCDelete();

// One Dirichlet node of a process.
class CBCNodeRecord
{
public:
    // Text form: node number, shifted node number, curve number and value,
    // each followed by two blanks, then a newline.
    void Write(std::ostream& os) const;
    // Reads the four fields of the text form and the white space after them.
    void Read(std::istream& is);

    long geo_node_number = -1;
    // geo_node_number + the shift of the record's variable.
    long msh_node_number = -1;
    // Node whose value replaces node_value when take_from_node is set.
    int source_node = -1;
    double node_value = 0.0;
    int CurveIndex = -1;
    // The group's variable; empty for DIRECT records.
    std::string variable_name;
    std::string function_name;
    int take_from_node = 0;
    // POLYLINE CONSTANT records of a condition with "$COPY_VALUE".
    bool copy_value = false;
    std::string copy_source_name;
    std::string copy_point_name;
    bool pressure_from_head = false;
};

// The conditions of one process type and variable, placed on nodes.
class CBoundaryConditionsGroup
{
public:
    // Places every matching condition of bc_registry on the process's mesh
    // nodes: records of the main pass, then the transient LINEAR polyline
    // conditions (whose record start positions go to the process's
    // bc_function_group_starts). `shift` is the variable's equation offset; a
    // non-empty `variable_name` replaces the group's.
    void Set(CQVProcess* process, int shift, const std::string& variable_name);

    std::string process_type_name;
    std::string variable_name;
    std::string group_name;
    int source_node = -1;

private:
    void SetPoint(CQVProcess* process, CBoundaryCondition* bc, int shift, bool& placed);
    void SetPolyline(CQVProcess* process, CBoundaryCondition* bc, int shift);
    void SetSurface(CQVProcess* process, CBoundaryCondition* bc, int shift);
    void SetDomain(CQVProcess* process, CBoundaryCondition* bc, int shift);
    void SetTransient(CQVProcess* process, CBoundaryCondition* bc, int shift);
    // Appends one record (node, node + shift, value, the condition's curve,
    // the group's variable and the condition's pressure-as-head flag).
    CBCNodeRecord* Append(CQVProcess* process, CBoundaryCondition* bc, long node, int shift,
                          double value);
};

// The placed groups; owns them.
extern std::vector<CBoundaryConditionsGroup*> bc_group_registry;

// Deletes the first group of exactly that process type and variable name.
void BCGroupDelete(const std::string& process_type_name, const std::string& variable_name);
// Deletes every group and empties bc_group_registry.
void BCGroupDeleteAll();
