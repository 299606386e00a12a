#pragma once
// CFEMesh: one finite-element mesh. It owns its nodes, edges, elements,
// boundary face elements and face normals, its polyline node caches, its node
// search grid and its particle tracker, and carries the summary values the
// topology construction derives.
//
// Lifecycle: CFEMesh::FEMRead reads "<base>.msh" into new meshes (the own
// keyword format with one "#FEM_MSH" block per mesh, the older headerless
// format, or a GMSH version-2 ASCII file); ConstructGrid links the topology
// and builds the search grid; the mesh registry owns the meshes (see
// mesh/mesh_registry.h).
//
// After reading, node i and element i have list position i; elements refer to
// nodes by list position (node_indices), and the readers have checked every
// such reference. A file that cannot be read, or holds a count, number or
// node reference that does not fit, ends the program with a message naming
// the file and exit code 1.

#include <memory>
#include <string>
#include <vector>

#include "mesh/grid.h"
#include "mesh/mesh_edge.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_node.h"
#include "mesh/particle_tracker.h"

namespace GEOLIB
{
class GEOObjects;
class Polyline;
}  // namespace GEOLIB

namespace MeshLib
{
class MeshTextReader;
}

class CPolylineNodeCache;

// Target number of nodes per cell of a mesh's node search grid.
constexpr std::size_t kNodesPerGridCell = 511;

class CFEMesh
{
public:
    // Either pointer may be null; neither is owned.
    CFEMesh(GEOLIB::GEOObjects* geometry = nullptr, const std::string* geometry_name = nullptr);
    ~CFEMesh();
    CFEMesh(const CFEMesh&) = delete;
    CFEMesh& operator=(const CFEMesh&) = delete;

    // Reads "<base_path>.msh" and appends the meshes it holds to `meshes`
    // (one for a GMSH or older-format file, one per "#FEM_MSH" block else).
    static void FEMRead(const std::string& base_path, std::vector<CFEMesh*>& meshes,
                        GEOLIB::GEOObjects* geometry, const std::string* geometry_name);
    // Reads the keyword lines of one mesh after its "#FEM_MSH" line; true
    // when it stopped at the next "#FEM_MSH" line, false at "#STOP" or at the
    // end of the text.
    bool Read(MeshLib::MeshTextReader& in);
    // Reads the older headerless format from the start of the text.
    void ReadOldFormat(MeshLib::MeshTextReader& in);

    // Links nodes, elements, edges and faces and builds the node search grid.
    void ConstructGrid();
    // Local-axis tensors of the lower-dimensional elements.
    void FillTransformMatrices();

    // All nodes when the mesh is quadratic, else the corner nodes.
    std::size_t GetNodeCount() const { return GetNodeCount(quadratic); }
    std::size_t GetNodeCount(bool with_quadratic) const
    {
        return static_cast<std::size_t>(with_quadratic ? all_node_count : linear_node_count);
    }

    // Search length: mean edge length minus c times its deviation, with c
    // reduced by factors 0.9 until the result is not negative; 0.001 (with a
    // message on the error stream) for a mesh without edges.
    void computeSearchLength(double c = 2.0);
    double getSearchLength() const { return _search_length; }
    double getMinEdgeLength() const { return min_edge_length; }

    // Appends the distances along the polyline of the nodes of its node cache
    // (made on first use) to `distances`, linear nodes first.
    void GetPolylineNodeDistances(const GEOLIB::Polyline& polyline, std::vector<double>& distances);
    // The node cache of `polyline`, made on first use.
    const CPolylineNodeCache& GetPolylineNodeCache(const GEOLIB::Polyline& polyline);

    // Fills sorted_node_ids and sorted_column_ends once (until nodes_sorted
    // is cleared): node numbers sorted by x, then y, then z, and the last
    // sorted position of every vertical column, after a leading -1.
    void SortNodesByCoordinates();

    int GetLineCount() const { return line_count; }
    int GetQuadCount() const { return quad_count; }
    int GetHexCount() const { return hex_count; }
    int GetTriCount() const { return tri_count; }
    int GetTetCount() const { return tet_count; }
    int GetPrismCount() const { return prism_count; }
    int GetPyramidCount() const { return pyramid_count; }
    int GetLayerCount() const { return layer_count; }
    bool HasCrossSection() const { return cross_section; }
    void SetElementType(int type) { element_type = type; }
    void SetLayerCount(int count) { layer_count = count; }

    std::vector<int> sorted_node_ids;
    std::vector<int> sorted_column_ends;
    bool nodes_sorted = false;
    std::vector<MeshLib::CNode*> nodes;
    std::vector<MeshLib::CEdge*> edges;
    // Boundary face elements.
    std::vector<MeshLib::CElem*> faces;
    // One unit normal (3 values) per face element.
    std::vector<std::unique_ptr<double[]>> face_normals;
    std::vector<MeshLib::CElem*> elements;
    // Node index per equation number.
    std::vector<int> eqs_node_indices;
    std::string pcs_type_name = "NotSpecified";
    std::string geo_name;
    std::string geo_type_name;
    int material_group_count = 0;
    std::unique_ptr<MeshLib::ParticleTracker> particle_tracker;
    GEOLIB::GEOObjects* geo_objects = nullptr;
    const std::string* geo_name_ref = nullptr;
    std::vector<std::unique_ptr<CPolylineNodeCache>> polyline_node_caches;
    // MshElemType of the last element read.
    int element_type = -1;
    int layer_count = 0;
    bool cross_section = false;
    int line_count = 0;
    int quad_count = 0;
    int hex_count = 0;
    int tri_count = 0;
    int tet_count = 0;
    int prism_count = 0;
    int pyramid_count = 0;
    double min_edge_length = 0.001;
    double _search_length = 0.0;
    // Nodes before quadratic nodes were added, and all nodes.
    int linear_node_count = 0;
    int all_node_count = 0;
    bool quadratic = false;
    bool axisymmetric = false;
    // 1 until the topology sets 10, 11, 12, 21, 22 or 32.
    int coordinate_system = 1;
    bool mixed_dimensions = false;
    int max_element_dimension = 0;
    std::unique_ptr<GEOLIB::Grid<MeshLib::CNode>> node_grid;

private:
    void ReadNodes(MeshLib::MeshTextReader& in, int count, bool with_area);
    void ReadElements(MeshLib::MeshTextReader& in, int count, int format);
    // Ends the program when an element refers to a node the mesh lacks.
    void CheckElementNodes(const MeshLib::MeshTextReader& in) const;
    void CountNodesAsRead();
};
