#pragma once
// Source terms: a flux, an exchange with another process or a computed
// inflow added to one process variable on a geometric object, read from
// "<base>.st" before the mesh exists.
//
// Verbs, in their order in a run:
//   STRead                     reads "<base>.st" into st_registry
//   CSourceTermGroup::Set      places the terms on mesh nodes at process
//                              creation (process/source_term_group.h)
//   SetDirectSurfaceNodeValues records of DIRECT, RECHARGE_DIRECT and CLIMATE
//                              terms (from their node file or the mesh surface)
//   ReadNodeFileForTime        records of a PRECIPITATION term, once per step
//   CQVProcess::IncorporateSourceTerms  values into the right-hand side at
//                              every assembly (process/source_term_assembly.h)
//   STDelete, STGroupDelete    shutdown
//
// Owned parts (distribution function, station interpolation, stations,
// precipitation header) are held by shared pointers: the copy that splits a
// DISPLACEMENT_N term shares them with the original, and they are released
// once, with the last holder.
//
// Errors that end the run (exit code 1): an unregistered component, a
// distribution word outside the vocabulary or one that does not convert back,
// a LINEAR list shorter than its count, a PRECIPITATION list or node file
// that cannot be opened (or holds a count or node the mesh cannot take), a
// CLIMATE file that yields no station, a DIRECT file that cannot be opened or
// holds a line without a node and a value or a node outside the mesh.

#include <array>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "base/process_info.h"
#include "geo/geo_info.h"
#include "geo/point.h"
#include "geo/station.h"
#include "math/inverse_distance_interpolation.h"
#include "process/linear_distribution_function.h"

namespace GEOLIB
{
class GEOObjects;
}
class CFEMesh;
class CQVProcess;
class CSTNodeRecord;
class Surface;
struct CNodeHistory;

// The weights of a CLIMATE term: its targets (the mesh surface nodes, each
// with its node number as identifier) and the stations' inverse-distance
// weights for each.
struct ClimateInterpolation
{
    using Weights =
        MathLib::InverseDistanceInterpolation<const GEOLIB::PointWithID*, const GEOLIB::Station*>;
    std::vector<GEOLIB::PointWithID> targets;
    std::unique_ptr<Weights> weights;
    // The weight sum of target k; -1.0 when k is not a target.
    double GetIndexedValueOrMinusOne(std::size_t k) const;
};

class CSourceTerm : public ProcessInfo, public GeoInfo, public DistributionInfo
{
public:
    CSourceTerm();
    // Copies every member; owned parts become shared with the original.
    CSourceTerm(const CSourceTerm&) = default;
    CSourceTerm& operator=(const CSourceTerm&) = delete;
    ~CSourceTerm() override;

    // Reads one block after a "#SOURCE_TERM" line; returns the position of
    // the line that ends it.
    std::streampos Read(std::istream& in, const GEOLIB::GEOObjects& geo_obj,
                        const std::string& unique_geo_name);
    // The distribution line and what belongs to it.
    void ReadDistributionType(std::istream& in);
    // The geometry line (and the EXCAVATION number line).
    void ReadGeoType(std::istream& in, const GEOLIB::GEOObjects& geo_obj,
                     const std::string& unique_geo_name);

    // DIRECT, RECHARGE_DIRECT and CLIMATE records of the first process of the
    // term's type (Parts of the direct and station terms).
    void SetDirectSurfaceNodeValues(long shift);
    // PRECIPITATION: loads the node file valid at time t into the records of
    // the first process of the term's type; returns the file's path.
    std::string ReadNodeFileForTime(double t);

    // The "$MSH_TYPE NODE" record (offset 0).
    void SetMeshNode(CQVProcess* process);
    // One record per node of `nodes` with value `values[b]`.
    void SetNodeRecords(CQVProcess* process, const std::vector<long>& nodes,
                        const std::vector<long>& coupled_nodes, const std::vector<double>& values,
                        long shift);
    // The nearest node of the coupled process's mesh for each node.
    void MapNodesToSourceMesh(const std::vector<long>& nodes, std::vector<long>& coupled_nodes) const;
    // Linear interpolation of the LINEAR support values along the polyline.
    void InterpolatePolylineNodeValues(const std::vector<double>& node_distances,
                                       std::vector<double>& values);
    // Integration over the element faces whose nodes all lie in `nodes`.
    void FaceIntegration(CFEMesh* mesh, const std::vector<long>& nodes,
                         std::vector<double>& values);

    // ---- ANALYTICAL terms (process/source_term_analytical.cpp) ----------
    // The source value at the record's node from the node's history; the
    // history takes the node's old value every analytical_update_interval
    // steps (once in a step), the steps between return the value of the
    // last update. A term without at least 2 past values or without the
    // counts of a "#STOP"-ended file, or with values that give no positive
    // kappa, ends the run.
    double GetAnalyticalNodeValue(const CSTNodeRecord& record) const;
    // Pushes `value` into history array `array` of `node` (made for every
    // node of the term's process at the first call); at step 1 an odd array
    // also takes it as the reference value of its term.
    void SetNodePastValue(long node, int array, double value) const;
    // The last source value of term k at the node.
    void StoreLastSourceValue(long node, int k, double value) const;
    // Sizes and zeroes one node's history arrays.
    void AllocateNodeHistory(CNodeHistory& history) const;
    // Empties node_history_registry (every source term's destructor).
    static void FreeNodeHistory();

    // ---- coupled terms (process/source_term_coupling.cpp) -----------------
    // The reduction of the leakance at an overland node of `process` (1 for
    // other processes): 0 for a head below the node, 1 above rill_depth,
    // s^(2 (1 - s)) between, s the depth over rill_depth; under a coupling
    // to the gas pressure (PRESSURE2) with the air-breaking hysteresis of
    // the gas pressure at `gas_node` of the first MULTI_PHASE_FLOW process
    // and the residual leakance.
    double GetRelativeCouplingPermeability(const CQVProcess& process, double head, long node,
                                           long gas_node) const;

    std::string& getGeometryName() { return geometry_name; }
    std::vector<double> copyNodeVector() const { return node_weights; }

    int curve_index = -1;
    std::vector<long> element_list;
    double rill_depth = 0.0;
    double given_coupling_value = 0.0;
    double residual_leakance_fraction = 0.0;
    double green_ampt_suction_head = 0.0;
    double green_ampt_conductivity = 0.0;
    double green_ampt_max_rate = 0.0;
    double green_ampt_moisture_deficit = 0.0;
    bool node_averaging = false;
    bool distribute_volume_flux = false;
    bool neglect_surface_water_pressure = false;
    bool explicit_surface_water_pressure = false;
    bool channel = false;
    bool channel_value = false;
    // The air-breaking hysteresis state (changes while the term is
    // evaluated).
    mutable bool air_breaking_active = false;
    double air_breaking_factor = 0.0;
    double air_breaking_upper_pressure = 0.0;
    double air_breaking_lower_pressure = 0.0;
    std::string tim_type_name;
    std::string interpolation_name;
    // 0 LINEAR, 1 PIECEWISE_CONSTANT.
    int interpolation_method = 0;
    std::string coupled_process_type_name;
    std::string coupled_variable_name;
    // DIRECT, RECHARGE_DIRECT, PRECIPITATION: model_directory + the name;
    // CLIMATE: the name as given.
    std::string file_name;
    std::vector<long> node_list;
    double geo_node_value = 0.0;
    bool coupled = false;
    double normal_depth_slope = 0.0;
    int excavation_number = -1;
    int function_method = 0;
    std::string function_name;
    std::shared_ptr<CLinearDistributionFunction> distribution_function;
    bool analytical = false;
    bool split_displacement = false;
    unsigned analytical_term_count = 0;
    unsigned analytical_max_terms = 0;
    int analytical_source_count = 0;
    // Position of an ANALYTICAL term among the analytical terms, in reading
    // order (-1 for the others and before "#STOP" is read).
    int analytical_index = -1;
    int analytical_material_group = 0;
    int analytical_update_interval = 0;
    double analytical_s = 0.0;
    double analytical_b = 0.0;
    double analytical_r = 0.0;
    double analytical_q = 0.0;
    double analytical_p = 0.0;
    double analytical_factor = 0.0;
    double transfer_coefficient = 0.0;
    double surrounding_value = 0.0;
    // "$MSH_TYPE NODE n"; -1 when no node number was given.
    int mesh_node = -1;
    std::string msh_type_name;
    std::vector<int> linear_point_ids;
    std::vector<double> linear_point_values;
    std::vector<double> node_weights;
    // First record of a PRECIPITATION term in its process's record list.
    int file_record_start = -1;
    // ncols, nrows, xllcorner, yllcorner, cellsize, NODATA_value.
    std::shared_ptr<std::array<double, 6>> precipitation_header;
    std::vector<double> file_times;
    std::vector<std::string> file_names;
    std::string geometry_name;
    double coupling_coefficient = 0.0;
    std::shared_ptr<ClimateInterpolation> station_interpolation;
    // CLIMATE: the process that holds the term's records and the first of
    // them, found by their marker at the first assembly.
    CQVProcess* climate_records_process = nullptr;
    long climate_record_start = -1;
    std::vector<std::shared_ptr<GEOLIB::Station>> stations;
    // MASS_TRANSPORT: the component named by "$COMP_NAME".
    std::string component_name;

private:
    void ReadComponent(const std::string& name);
    void ReadLinearPoints(std::istream& in, long count);
    void ReadPrecipitationList(const std::string& name);
    void ReadStations(const std::string& name);
    void ReadDirectNodeFile(CQVProcess* process, long shift);
};

// The source terms as read, in file order; owns them.
extern std::vector<CSourceTerm*> st_registry;
// Primary-variable name of each ANALYTICAL term, and geometry name of each
// ANALYTICAL term on a polyline, in reading order.
extern std::vector<std::string> analytical_variable_names;
extern std::vector<std::string> analytical_geometry_names;

// Reads "<base_name>.st" into st_registry; false (with "! Warning in STRead:
// No source terms !") when the file cannot be opened.
bool STRead(const std::string& base_name, const GEOLIB::GEOObjects& geo_obj,
            const std::string& unique_geo_name);
// Deletes every source term and empties st_registry.
void STDelete();
