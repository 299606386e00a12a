#pragma once
// Source-term groups and node records: at process creation one
// CSourceTermGroup per process type and variable places every matching
// source term of st_registry on the mesh nodes of its geometry, with the node
// values of its distribution, as CSTNodeRecord entries of the process
// (st_node_records, with the term of each record in st_node_sources).
//
// Node values of distributed terms: a value per length or area becomes a
// nodal flux by integrating it against the linear (or quadratic) shape
// functions over the line elements, element edges or element faces on the
// geometry (EdgeIntegration, AreaIntegration, CSourceTerm::FaceIntegration);
// a volume flux is divided by the measure of the geometry.
//
// DIRECT, RECHARGE_DIRECT and CLIMATE terms are placed once, by the group of
// their own process type and variable (not once per group).

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "base/keyword_vocabularies.h"

class CFEMesh;
class CQVProcess;
class CSourceTerm;
class Surface;

// One source-term node of a process; owned by the process.
class CSTNodeRecord
{
public:
    // Text form of _ST_RHS.asc: geo_node_number, msh_node_number,
    // CurveIndex, node_value, each followed by two blanks, then a newline
    // (scientific notation, 14 digits after the point).
    void Write(std::ostream& os) const;
    // Reads the four fields of the text form; fields that cannot be read
    // keep their defaults.
    void Read(std::istream& is);

    // Mesh node whose equation receives the value.
    long geo_node_number = -1;
    // geo_node_number + the equation offset of the record's variable.
    long msh_node_number = -1;
    double node_value = 0.0;
    int CurveIndex = -1;
    DistributionType dis_type = DistributionType::INVALID_DIS_TYPE;
    // Working values of coupled and history-dependent terms: the node area
    // (1 or the node weight) and five more.
    double node_area = 0.0;
    double work_values[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    int history_index = -1;
    // Partner node of a coupled term.
    int coupled_node = -1;
    // Node-averaged coupling: the nodes and their weights (summing to 1).
    std::vector<long> averaging_nodes;
    std::vector<double> averaging_weights;
    // The term's "$TIM_TYPE" word (POINT terms).
    std::string function_name;
    // The process deletes the record.
    bool owned = true;
};

class CSourceTermGroup
{
public:
    // Places every matching term of st_registry on the nodes of the mesh of
    // process_type_name; `shift` is the variable's equation offset; a
    // non-empty `variable_name` replaces the group's.
    void Set(CQVProcess* process, long shift, const std::string& variable_name);

    void SetPoint(CQVProcess* process, CSourceTerm* st, long shift);
    void SetPolyline(CQVProcess* process, CSourceTerm* st, long shift);
    void SetSurface(CQVProcess* process, CSourceTerm* st, long shift);
    void SetDomain(CQVProcess* process, CSourceTerm* st, long shift);
    // Partner nodes of a coupled polyline term.
    void SetPLY(CSourceTerm* st, std::vector<long>& nodes, std::vector<long>& coupled_nodes);

    // Node values of a polyline term (one per node).
    void SetPolylineNodeValues(CSourceTerm* st, const std::vector<long>& nodes,
                               const std::vector<long>& coupled_nodes,
                               std::vector<double>& values);
    // Node values of a surface term (one per node).
    void SetSurfaceNodeValues(CSourceTerm* st, Surface* surface, const std::vector<long>& nodes,
                              std::vector<double>& values);
    // Divides the values by the measure of the geometry (the sum of its unit
    // node values); geo_node_value stays 1 afterwards.
    void DistributeVolumeFlux(CSourceTerm* st, const std::vector<long>& nodes,
                              std::vector<double>& values);
    // RICHARDS_FLOW and MULTI_PHASE_FLOW groups: the values become weights
    // over the partner nodes that sum to 1.
    void NormalizeCoupledNodeValues(CSourceTerm* st, const std::vector<long>& coupled_nodes,
                                    std::vector<double>& values);

    std::string process_type_name;
    std::string variable_name;
    CFEMesh* mesh = nullptr;
    CFEMesh* coupled_mesh = nullptr;
    std::string function_name;
};

// The groups in creation order; owns them.
extern std::vector<CSourceTermGroup*> st_group_registry;

// The first group of exactly that process type and variable name, or null.
CSourceTermGroup* STGetGroup(const std::string& process_type_name,
                             const std::string& variable_name);
// Deletes every group and empties st_group_registry (the records stay with
// their processes).
void STGroupDelete();

// Integration over the mesh elements all of whose nodes lie in `nodes`: the
// values (one per node) become the integrals of each shape function times
// the interpolated value.
void EdgeIntegration(CFEMesh* mesh, const std::vector<long>& nodes, std::vector<double>& values);
// The same over the element edges whose end nodes (and middle node) lie in
// `nodes`; the term selects the constant rule and the split-displacement
// normal factor.
void AreaIntegration(const CSourceTerm* st, CFEMesh* mesh, const std::vector<long>& nodes,
                     std::vector<double>& values);
