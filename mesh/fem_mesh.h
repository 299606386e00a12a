#pragma once
// CFEMesh: one finite-element mesh. It owns its nodes, edges, elements,
// boundary face elements and face normals, its polyline node caches, its node
// search grid and its particle tracker, and carries the summary values the
// topology construction derives.
//
// Lifecycle: CFEMesh::FEMRead reads "<base>.msh" into new meshes (the own
// keyword format with one "#FEM_MSH" block per mesh, the older headerless
// format, or a GMSH version-2 ASCII file); ConstructGrid links the topology
// (the search grid over its nodes is made on first use); BuildEdges makes
// the edge objects for the processes and outputs that read edges;
// GenerateQuadraticNodes adds mid-edge
// nodes when a process needs them; the geometry queries and the free-surface columns
// work on the linked mesh; the mesh registry owns the meshes (see
// mesh/mesh_registry.h).
//
// After reading, node i and element i have list position i; elements refer to
// nodes by list position (node_indices), also after the topology is built
// and when the file numbers its nodes otherwise, and the readers have checked
// every such reference. A file that cannot be read, or holds a count, number or
// node reference that does not fit, a mesh without nodes, an unknown element
// type or a node number that is negative or given twice, ends the program
// with a message naming the file and line, exit code 1.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/large_block.h"
#include "mesh/element_geometry_store.h"
#include "mesh/grid.h"
#include "mesh/mesh_edge.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_node.h"
#include "mesh/particle_tracker.h"

namespace GEOLIB
{
class GEOObjects;
class Polyline;
class Surface;
}  // namespace GEOLIB

class CGLPolyline;
class Surface;

namespace MeshLib
{
class MeshTextReader;
}

class CPolylineNodeCache;

namespace MeshLib::topology
{
class ElementRows;
struct Lists;
}

// Target number of nodes per cell of a mesh's node search grid.
constexpr std::size_t kNodesPerGridCell = 511;

// Spatial dimension of the coordinate system of the mesh built last, minus
// one: coordinate_system / 10 - 1 (0 for codes 10 to 12, 1 for 21 and 22, 2
// for 32, -1 while the code is 1). Set by CFEMesh::ConstructGrid.
extern int mesh_max_dim;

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

    // Topology (mesh/mesh_topology.cpp). ConstructGrid links nodes,
    // elements and boundary face elements, counts the element types, sets
    // the coordinate-system code, equation numbers, volumes, centres, the
    // search length and the minimal edge length (from the edges the
    // elements share), and fixes the nodes of the search grid; it writes
    // "Executing ConstructGrid() ...  done." to standard output. An element
    // that refers to a node the mesh lacks ends the program. Faces and edges
    // are matched node by node among the elements around each node, so the
    // work grows linearly with the element count. The face elements it
    // makes live in element_room. Edge objects are left to BuildEdges,
    // unless the mesh has them already or some elements are unmarked: then
    // they are made here.
    void ConstructGrid();
    // The shared edge objects (edges, and every element's edges and
    // edge_orientation, the face elements' too), made once on the first
    // call after ConstructGrid, in element_room, as ConstructGrid would
    // have made them; an edge takes the mark of the last element that
    // names it. Whoever reads edges asks for them first; GenerateQuadraticNodes
    // does.
    void BuildEdges();
    bool EdgesBuilt() const { return edges_built_; }
    // Empties every node's connected_elements and appends the position of
    // every marked element to the lists of its nodes (quadratic nodes too).
    // The lists of all nodes are one block of the mesh.
    void ConnectNodesToElements(bool with_quadratic);
    // Adds to every node's list of connected nodes (not emptied first) the
    // nodes of the elements in its connected_elements, then sorts it
    // ascending.
    void ConnectNodesToNodes(bool with_quadratic);
    // The nodes that share an element with node v (a list position), itself
    // included, ascending: a view of the mesh's block of these lists, valid
    // until they are made again or released. Empty before the topology is
    // built and for a node added after it. After ReleaseNodeConnections the
    // first call makes the lists again, equal to those released.
    MeshLib::IndexRange ConnectedNodes(std::size_t v) const
    {
        if (node_lists_released_)
            RemakeNodeConnections();
        if (v + 1 >= node_node_start_.size())
            return {};
        const int* block = node_node_block_.data();
        return {block + node_node_start_[v], block + node_node_start_[v + 1]};
    }
    // The lists of ConnectedNodes as one block: node v's list is
    // entries[start[v]] .. entries[start[v + 1]] for every node the lists
    // were made for; false (both null) before they are made. Made again when
    // released; valid as ConnectedNodes' views.
    bool NodeConnectionBlock(const int*& entries, const std::uint32_t*& start) const;
    // Gives the memory of the node-node lists back once the equation
    // systems are made (their matrix patterns are the last regular readers).
    // Only lists that can be made again as they are, from every element of
    // the mesh, are released; others stay.
    void ReleaseNodeConnections();
    // Mid-edge nodes (and centre nodes of quadrilaterals) after all corner
    // nodes, shared by the elements around each edge; every element becomes
    // quadratic.
    void GenerateQuadraticNodes();

    // Element geometry of the whole mesh (mesh/mesh_geometry.cpp).
    // Local-axis tensors of the marked lower-dimensional elements (none for a
    // mesh of solids only): of lines, and of faces in 3-D, on a mesh of
    // coordinate code 32, or on a plane mesh (codes 21, 22) with mixed
    // dimensions or when the model has a FLUID_MOMENTUM process.
    void FillTransformMatrices(bool momentum_process);
    // One in-plane outward normal per boundary face element of a 2-D mesh
    // (once, while face_normals is empty), and the face elements' lengths.
    void ComputeFaceNormals();
    // Face tensors of a 3-D mesh with the third column turned away from the
    // owner's centre; faces whose normal points up are marked.
    void OrientFaceNormals();
    // List position of the first element that contains p, or -1. Needs the
    // element volumes (ConstructGrid).
    long FindElementByPoint(const double* p) const;
    // Every node's patch_area: its share of the triangles and
    // quadrilaterals around it (a third of each triangle); solids and lines
    // add nothing.
    void ComputeNodePatchAreas();

    // Nodes and elements on geometric objects (mesh/mesh_nodes_on_geometry.cpp).
    // Candidates are the first GetNodeCount() nodes; results are node
    // numbers (index) unless said otherwise.
    // The nearest node's index, -1 without nodes or before ConstructGrid.
    long GetNearestNode(const GEOLIB::Point& p) const;
    // `ids` becomes the polyline's nodes in the order of its node cache (the
    // quadratic ones only when the mesh is quadratic).
    void GetNodeIDsOnPolyline(const GEOLIB::Polyline& polyline, std::vector<long>& ids);
    // The same nodes, appended to `ids`.
    void GetNodesOnPolyline(const GEOLIB::Polyline& polyline, std::vector<long>& ids);
    // Element numbers along the polyline: an element once per local edge
    // whose two end nodes lie on it; with `include_lines`, a line element
    // also once per end node on it. `elements` is emptied first.
    void GetElementsOnPolyline(const GEOLIB::Polyline& polyline, std::vector<long>& elements,
                               bool include_lines);
    // List positions of the nodes (taken at z = 0) within the polyline's
    // epsilon of one of its segments; the epsilon is doubled until a node is
    // found ("!!! Epsilon increased in sources!"). Fills the polyline's
    // distance and segment lists. Nothing is found for a polyline of fewer
    // than two points, a mesh without nodes, or an epsilon that cannot grow
    // (not positive; reported).
    void GetNodesNearPolyline(CGLPolyline& polyline, std::vector<long>& nodes);
    // Nodes on an older surface by its type: 0 polygon, 1 TIN, 3 planar at
    // z = 0, 4 near its first polyline, 100 cylinder; none for 2 and others.
    // `nodes` is emptied first.
    void GetNodesOnSurface(Surface& surface, std::vector<long>& nodes);
    // The per-type selections of GetNodesOnSurface; each appends.
    void GetNodesOnPolygonSurface(const Surface& surface, std::vector<long>& nodes) const;
    void GetNodesOnPlanarSurface(const Surface& surface, std::vector<long>& nodes) const;
    void GetNodesOnCylinderSurface(const Surface& surface, std::vector<long>& nodes) const;
    void GetNodesOnTINSurface(const Surface& surface, std::vector<long>& nodes) const;
    // Nodes on the triangles of a geometry-library surface within half the
    // search length. `nodes` is emptied first.
    void GetNodesOnGeoSurface(GEOLIB::Surface& surface, std::vector<long>& nodes) const;

    // Free-surface columns (mesh/free_surface.cpp): marks the mobile nodes of
    // a process's mobile-node geometry (a type text that contains "DOMAIN",
    // "LAYER" or "SURFACE", and a name) and flags the column ends; with
    // mobile nodes the process's free-surface state becomes 1.
    void DefineMobileNodes(const std::string& geometry_type, const std::string& geometry_name,
                           int& free_surface_state);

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
    // The same from the lengths of all edges (`count` of them), in the order
    // of `edges`.
    void SetSearchLength(const double* edge_lengths, std::size_t count, double c);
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
    // The node records, in list order; all of them made by AddNode.
    std::vector<MeshLib::CNode*> nodes;
    // A new node record (number `index`, coordinates x, y, z) appended to
    // `nodes`. The mesh keeps its node records side by side in blocks of
    // its own and destroys them with itself: every node record of a mesh is
    // made here.
    MeshLib::CNode* AddNode(int index, double x, double y, double z);
    // Room for `count` more node records in one block (for a reader that
    // knows its count of nodes).
    void ReserveNodes(std::size_t count);
    // Empty until BuildEdges.
    std::vector<MeshLib::CEdge*> edges;
    // Boundary face elements.
    std::vector<MeshLib::CElem*> faces;
    // One unit normal (3 values) per face element.
    std::vector<std::unique_ptr<double[]>> face_normals;
    std::vector<MeshLib::CElem*> elements;
    // Memory of the elements the readers made and of their node, edge and
    // neighbour lists (freed with the mesh, after its elements).
    MeshLib::ItemListRoom element_room;
    // A new element with index k in element_room, for the readers.
    MeshLib::CElemOwner NewReadElement(int k);
    // Node index per equation number.
    std::vector<int> eqs_node_indices;
    std::string pcs_type_name = "NotSpecified";
    std::string geo_name;
    std::string geo_type_name;
    int material_group_count = 0;
    // Names of the distributed medium properties read for the mesh, in
    // reading order; each element keeps one value per name.
    std::vector<std::string> element_property_names;
    std::unique_ptr<MeshLib::ParticleTracker> particle_tracker;
    // What the velocity reconstruction prepares for the particle tracker,
    // once (all empty until then). Per node (list position): whether element
    // planes of different orientation meet there (a crossroad node), and the
    // elements that stand for the node's planes, one per orientation, the
    // first connected element first.
    std::vector<unsigned char> node_crossroad;
    std::vector<std::vector<int>> node_plane_elements;
    // Per edge (list position in `edges`) the velocity across it, 3 values
    // at 3 k .. 3 k + 2; empty until the velocity reconstruction sets it.
    std::vector<double> edge_velocities;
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
    // Set once the per-step precipitation grids have prepared the mesh (its
    // face normals oriented when it is three-dimensional).
    bool face_normals_oriented = false;
    int max_element_dimension = 0;
    // The node search grid over the nodes ConstructGrid found (the first
    // one built it), made on first use; null before ConstructGrid. Whoever
    // moves nodes asks for it first, so that its cells are those of the
    // nodes where ConstructGrid found them, and refreshes its coordinates
    // after.
    GEOLIB::Grid<MeshLib::CNode>* NodeGrid() const;
    // The geometry the elements keep of this mesh's elements, one store per
    // layout (mesh/element_geometry_store.h); made by the elements on first
    // use, or for simplices when they come round again (GeometryAskedAgain).
    std::vector<std::unique_ptr<MeshLib::ElementGeometryStore>> geometry_stores;
    // Per layout without a store: the element that asked for it first.
    std::vector<MeshLib::FirstGeometryAsk> geometry_first_asks;
    // The nodes of element `element` (its position) moved: the geometry kept
    // of it is computed again at its next use.
    void ForgetElementGeometry(std::size_t element);
    // The same for every element with a node whose entry in `moved` (by node
    // index) is true.
    void ForgetGeometryOfMovedNodes(const std::vector<bool>& moved);

private:
    // Makes the node-node lists again, as they were released.
    void RemakeNodeConnections() const;
    // Makes the node-node lists from `rows` (mesh/topology_matching.h),
    // added to those the nodes have, with the elements around each node from
    // element_start/element_entries (null: the nodes' connected_elements).
    // `from_every_element`: the rows hold every element of the mesh, marked
    // or not, so that the lists can be released and made again.
    // `made_from_edges`: the lists the face and edge matching made from the
    // rows, taken in place of making them where the nodes have none.
    void MakeNodeConnections(const MeshLib::topology::ElementRows& rows,
                             const std::uint32_t* element_start, const int* element_entries,
                             bool from_every_element, bool with_quadratic,
                             MeshLib::topology::Lists* made_from_edges = nullptr);

    bool edges_built_ = false;
    // NodeGrid's grid, and the count of the first nodes it holds (0 before
    // ConstructGrid).
    mutable std::unique_ptr<GEOLIB::Grid<MeshLib::CNode>> node_grid_;
    std::size_t grid_node_count_ = 0;
    // The memory of the node records (AddNode).
    MeshLib::ItemListRoom node_room_;
    // The block of the nodes' connected_elements lists and where each
    // node's part starts (one more entry than nodes).
    trx::LargeArray<int> node_element_block_;
    std::vector<std::uint32_t> node_element_start_;
    // The node-node lists: node v's list is node_node_block_[node_node_start_[v]]
    // .. node_node_block_[node_node_start_[v + 1]]; both empty before the
    // topology is built and while the lists are released. (Kept by const
    // readers that make them again.)
    mutable std::vector<int> node_node_block_;
    mutable std::vector<std::uint32_t> node_node_start_;
    // The lists hold, for every node, the nodes of every element at it (the
    // quadratic ones with node_lists_quadratic_): they can be made again.
    bool node_lists_remakeable_ = false;
    bool node_lists_quadratic_ = false;
    mutable bool node_lists_released_ = false;

    // The first node record whose number is not its position in the node
    // list (elements refer to nodes by position, and every node lookup
    // takes a node's number for its position).
    struct MisnumberedNode
    {
        std::size_t text_position = std::string::npos;  // npos: none
        int number = 0;
        std::size_t record = 0;  // 0-based
    };
    void ReadNodes(MeshLib::MeshTextReader& in, int count, bool with_area,
                   MisnumberedNode& misnumbered);
    // Ends the program at the record of `misnumbered`, when there is one.
    void CheckNodeNumbers(MeshLib::MeshTextReader& in, const MisnumberedNode& misnumbered) const;
    void ReadElements(MeshLib::MeshTextReader& in, int count, int format);
    // Ends the program when an element refers to a node the mesh lacks.
    void CheckElementNodes(const MeshLib::MeshTextReader& in) const;
    // Ends the program when the next word after the `count` records of a
    // list is another record (not "$", "#" or the end of the text).
    static void ExpectEndOfRecords(MeshLib::MeshTextReader& in, const char* keyword, int count,
                                   const char* record);
    // Ends the program at a "#" line that no block of a mesh file opens.
    [[noreturn]] static void FailUnknownHeader(const MeshLib::MeshTextReader& in,
                                               const std::string& header);

public:
    // Ends the program, naming the element by `number` (its number in the
    // file) and its `line`, when it names one node twice; a node is shown
    // as its stored number plus `shown_offset`.
    static void FailOnRepeatedNode(const MeshLib::MeshTextReader& in, std::size_t line,
                                   const MeshLib::CElem& element, int number,
                                   int shown_offset = 0);

private:
    void CountNodesAsRead();
    // Ends the program as the element's node list does not fit the mesh
    // (it holds fewer numbers than its node_count, or names a node outside).
    void ReportUnfitElement(const MeshLib::CElem& element) const;
};
