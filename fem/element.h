#pragma once
// FiniteElement::CElement: the element kernel every finite element of the
// system derives from. One object serves all elements of a process:
// LoadMeshElement binds it to a mesh element, then the caller walks the Gauss
// points and at each asks for the weighted Jacobian determinant, the shape
// functions and their global gradients, and interpolations of node values:
//
//   element.LoadMeshElement(e);
//   for (int g = 0; g < element.gauss_point_count; ++g)
//   {
//       const double w = element.GetGaussData(g, i, j, k);  // point, Jacobian
//       element.EvaluateShapeFunctions(1);                    // shape
//       element.GlobalShapeGradients(1);                      // dshape, global
//       ... element.InterpolateProcessVariable(slot, process, 1) ...
//   }
//
// The kernel keeps the per-type configuration (dimension, Gauss rule, shape
// routines), the node coordinates in the element's own frame, the Jacobian
// and its inverse at the current point, and the helpers of Gauss-to-node
// extrapolation. All arrays live in the object: binding an element, setting a
// point and evaluating allocate nothing. The shape data of every Gauss rule is
// tabulated once per program, so points of a rule copy their values instead
// of evaluating the routines.
//
// Failures: a Jacobian determinant of magnitude below DBL_EPSILON ends the
// run (message on standard output, exit code 1); element types outside the
// tables are reported on the error stream and the run goes on (weight 0,
// index -1, configuration unchanged).

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "fem/shape_functions.h"

class CFEMesh;
class CQVProcess;
class CElementGaussValues;
struct MXMatrix;
struct MXRowList;
struct MXNodeOrder;
class CSubDomain;

namespace MeshLib
{
class CElem;
class ElementGeometryStore;
}

namespace FiniteElement
{
class CFiniteElementStd;

// Nodes of the largest element (the 20-node hexahedron).
constexpr int kMaxElementNodes = 20;
// Degrees of freedom an element can shift into the global system.
constexpr int kMaxDegreesOfFreedom = 12;
// Gauss points of the largest rule the extrapolation keeps values of.
constexpr int kMaxGaussPoints = 64;

struct ReferenceRule;

// Memory hints for a loop over the elements of a mesh in their order: the
// nodes of a mesh lie scattered in memory, and an element loop that binds
// element after element waits for each of them. Called before element i is
// bound, Ahead asks the memory system for what the next elements will read:
// the node lists of element i + 4; the nodes of element i + 3 (coordinates,
// equation numbers and, for a loop that reads them, element lists) and their
// entries of the node-value arrays; the entries of element i + 2 in the
// equation array (the right-hand side) and their row records of a row-list
// matrix; the columns and values of those rows for element i + 1. Each line
// of what is read is asked for (a node's z or a row record may lie on the
// line after the one the record starts on). With
// Gauss-point records (one per element, at the element's position): the
// record of element i + 3 and its velocities for element i + 1. Hints change
// nothing; any array may be left out.
class MeshElementPrefetch
{
public:
    // `elements` must outlive the object; arrays are indexed by node number
    // (node_values) or by equation number (`equations`, the rows of `matrix`,
    // which is used only when it keeps row lists), in the system's own order
    // `order` when one is given (it must outlive the object too).
    MeshElementPrefetch(const std::vector<MeshLib::CElem*>& elements,
                        std::initializer_list<const double*> node_arrays,
                        const double* equations = nullptr, const MXMatrix* matrix = nullptr,
                        const MXNodeOrder* order = nullptr);
    // Also the Gauss-point records, indexed by element position.
    void AddGaussRecords(const std::vector<CElementGaussValues*>& records) { records_ = &records; }
    // Also the heads of the nodes' element lists.
    void AddNodeElementLists() { element_lists_ = true; }
    void Ahead(std::size_t i) const;

private:
    // The row of the node with equation index q.
    int Row(int q) const
    {
        return static_cast<unsigned>(q) < static_cast<unsigned>(node_row_count_) ? node_rows_[q]
                                                                                 : q;
    }

    const std::vector<MeshLib::CElem*>& elements_;
    const double* node_arrays_[4] = {};
    int node_array_count_ = 0;
    const double* equations_ = nullptr;
    const MXRowList* rows_ = nullptr;
    int row_count_ = 0;
    const int* node_rows_ = nullptr;  // the order's row_of_node; null: the mesh's order
    int node_row_count_ = 0;
    const std::vector<CElementGaussValues*>* records_ = nullptr;
    bool element_lists_ = false;
};

class CElement
{
public:
    // coordinate_system_code: the mesh's coordinate-system code (tens digit =
    // problem dimension, units digit = axis choice), negative for an
    // axisymmetric model; order 1 (linear) or 2 (quadratic).
    CElement(int coordinate_system_code, int order);
    virtual ~CElement();
    CElement(const CElement&) = delete;
    CElement& operator=(const CElement&) = delete;
    // The scalar element this is (null for any other element kind).
    virtual const CFiniteElementStd* ScalarElement() const { return nullptr; }

    // Binds the element: its index, node counts, type configuration, node
    // numbers and node coordinates (global with `keep_global_coordinates`,
    // else in the element's frame: a lower-dimensional element is rotated
    // into its local axes by the transform tensor, which is made here when
    // the element has none; the units digit of the coordinate-system code
    // permutes the axes of 1-D and 2-D models).
    void LoadMeshElement(MeshLib::CElem* element, bool keep_global_coordinates = false);
    // Per-type configuration (MshElemType code): element_dimension, the Gauss
    // rule, the shape routines, extrapolation_method. Quadrilaterals and
    // hexahedra take the configured points per axis (SetGaussPointsPerAxis);
    // other types set their own.
    void ConfigNumerics(int element_type);
    // order and active_node_count.
    void SetOrder(int new_order);
    // The configured Gauss points per axis of quadrilaterals and hexahedra
    // (the numerics record's $ELE_GAUSS_POINTS, 1 to 4); also sets
    // gauss_points_per_axis. Without a call, the value gauss_points_per_axis
    // holds when the first element is bound is taken.
    void SetGaussPointsPerAxis(int n);

    // unit = Gauss point g; i, j, k receive its indices on the rule's axes.
    void SetGaussPoint(int g, int& i, int& j, int& k);
    // Sets point g and evaluates the Jacobian; returns weight x |det J|
    // (with the cross-section or thickness and the axisymmetric radius).
    double GetGaussData(int g, int& i, int& j, int& k);
    // Natural gradients of the order at unit into dshape / dshape_hq;
    // returns |D| (det J times area and radius for 1-D and 2-D elements).
    // Fatal for a vanishing determinant. At a point of the element's rule the
    // determinant (and the global gradients GlobalShapeGradients takes next)
    // come from the kept geometry, and jacobian and inverse_jacobian are
    // left to CurrentJacobian; elsewhere they are computed here.
    double EvaluateJacobian(int eval_order);
    // jacobian and inverse_jacobian at the point and order of the last
    // EvaluateJacobian.
    void CurrentJacobian();
    // True when every Gauss point of the bound element has the same Jacobian
    // and global gradients and its weight x |D| is the rule's weight times one
    // factor |D|: linear lines, triangles and tetrahedra of a model that is not
    // axisymmetric, at order 1. An integrand that is the same at every point
    // is then integrated by GetUniformGaussData and UniformShapeProducts.
    bool UniformGaussPoints() const;
    // With UniformGaussPoints: sets the last Gauss point as GetGaussData does
    // (the state a loop over the rule leaves) and returns the sum of weight x
    // |D| over all points of the rule.
    double GetUniformGaussData();
    // With UniformGaussPoints: the weighted mean over the rule's points of N_a
    // N_b (node_count x node_count, row-major, exactly symmetric); times the
    // sum of GetUniformGaussData it is the integral of N_a N_b. Null without
    // a tabulated rule.
    const double* UniformShapeProducts() const;
    // The points of the bound element's Gauss rule at order 1 with the geometry kept for them, for
    // a loop over all points at once: point g has the weight weights[g], the shape functions
    // shapes + g * node_count, the Jacobian determinant geometry[g * stride] and the global
    // gradients KeptPointGradients(g) (as GlobalShapeGradients(1) leaves them in dshape). Its
    // weight x |D| (GetGaussData) is weights[g] * |det x area|. Null where the rule is not
    // tabulated, for a linear simplex (one point serves them all: UniformGaussPoints), at order 2
    // and in an axisymmetric model (the radius changes with the point).
    struct RulePoints
    {
        int count = 0;
        const double* weights = nullptr;
        const double* shapes = nullptr;
        const double* geometry = nullptr;
        int stride = 0;
        double area = 1.0;  // the cross-section or thickness of a 1-D or 2-D element, else 1
        // Where the geometry keeps the inverse Jacobian J^-1 (element_dimension^2 entries after
        // each determinant) instead of the gradients: the rule's natural gradients, point g at
        // natural + g * element_dimension * node_count. The global gradients are then
        // dN/dx_r,i = sum_m J^-1(r, m) dN/dxi_m,i. Null where the geometry keeps the gradients.
        const double* natural = nullptr;
    };
    const RulePoints* KeptRulePoints();
    // SetGaussPoint(g) on the rule of the last KeptRulePoints, which gave points (0 <= g < count).
    void SetKeptRulePoint(int g);
    // The global gradients at point g of KeptRulePoints (components x node_count, direction-major):
    // the kept ones, or made in dshape from the rule's natural gradients and the kept inverse
    // Jacobian. After GetUniformGaussData, KeptPointGradients(0) are the kept gradients of a
    // linear simplex.
    const double* KeptPointGradients(int g);
    // shape (order 1) or shape_hq (order 2) at unit.
    void EvaluateShapeFunctions(int eval_order);
    // Sets the order and turns the natural gradients of the active nodes into
    // global ones (problem_dimension components for an embedded element).
    void GlobalShapeGradients(int eval_order);

    // Sum N_i v_i over the linear nodes with shape (order 1), or over the
    // quadratic nodes with shape_hq (order 2).
    double InterpolateNodalValues(const double* values, int eval_order = 1) const;
    // The same for the node values of `slot` of `process` at the linear nodes.
    // A slot below 0 (a variable the process lacks) ends the run.
    double InterpolateProcessVariable(int slot, const CQVProcess* process, int eval_order = 1) const;
    double InterpolateNodeVariable(const CQVProcess* process, int slot) const;
    // Mean of the node values of `slot` over the linear nodes.
    double AverageNodeValues(int slot, const CQVProcess* process) const;
    // Sum N_i (node_x, node_y, node_z) over the active nodes, the shape
    // functions of the current order evaluated at unit.
    void RealCoordinatesAtGaussPoint(double* point);
    // radius = x of the current point (linear functions); returns it.
    double AxisymmetricRadius();
    // The bound element is a face (line, quadrilateral or triangle) of
    // measure A (its volume field): values v become int N_j (sum N_k v_k) dA
    // over the active nodes. A quadratic quadrilateral face is integrated
    // with the 8-node functions until the next ConfigNumerics.
    void FaceIntegration(double* values);

    // unit = element centre.
    void SetCenterPoint();
    // 1 / largest Gauss abscissa for quadrilaterals and hexahedra, else 0.
    double ExtrapolationScale() const;
    // unit = position of node `node` in the coordinates of extrapolation:
    // the point where the linear shape functions, applied to the element's
    // Gauss values (quadrilaterals and hexahedra: those GetLocalIndex puts
    // at the corners; tetrahedra: of points 1 to 4), give the value at the
    // node of a field that is linear in the element.
    void SetExtrapolationPoint(int node);
    // Node of the 9-node quadrilateral or 20-node hexahedron numbering at the
    // Gauss point with axis indices (i, j, k); -1 when none.
    int GetLocalIndex(int i, int j, int k) const;
    // Mean of the first gauss_points_per_axis values.
    double AverageGaussValues(const double* values) const;

    // To be called after node_x, node_y or node_z are changed in place, or
    // the nodes of the bound element moved in the mesh. The determinants and
    // global gradients at the points of an element's Gauss rule are computed
    // once, at the first evaluation there, for all points, and kept: for an
    // element of the process's mesh in the mesh's store
    // (mesh/element_geometry_store.h), shared by every element object of the
    // same frame, rule and order, across bindings, steps and processes; for
    // any other element for the binding. A linear line, triangle or
    // tetrahedron keeps one point. This call forgets what the store kept of
    // the bound element and keeps the rest of the binding for itself.
    void NodeCoordinatesChanged();
    // Number of the current binding: it changes with every LoadMeshElement
    // and NodeCoordinatesChanged, so that values kept for the bound element
    // can tell whether they are still its own (never 0).
    unsigned long long Binding() const { return binding_; }

    // ---- owner ----
    // The process the element assembles for, and the deformation process
    // whose displacements it reads (the owner itself for a deformation
    // element; null when none). Not owned.
    CQVProcess* process = nullptr;
    CQVProcess* deformation_process = nullptr;

    // ---- bound element ----
    MeshLib::CElem* mesh_element = nullptr;
    // Sub-domain of a domain-decomposed run and its local node numbers.
    CSubDomain* domain = nullptr;
    const int* domain_node_indices = nullptr;
    int element_index = -1;
    // MshElemType code of the bound element (-1 before the first).
    int element_type = -1;

    // ---- configuration ----
    int coordinate_system = 0;   // |code|
    bool axisymmetric = false;   // code < 0
    int order = 1;
    int element_dimension = 1;
    int problem_dimension = 0;   // tens digit of the code
    int gauss_point_count = 1;
    int gauss_points_per_axis = 3;
    // Levels of the prism rule along its axis: 2 (6 points), or 3 (9 points,
    // the rule that integrates the stiffness of a quadratic prism fully).
    int prism_axis_points = 2;
    int gauss_point = 0;
    ShapeRoutine shape_function = nullptr;
    ShapeRoutine shape_function_hq = nullptr;
    ShapeRoutine grad_shape_function = nullptr;
    ShapeRoutine grad_shape_function_hq = nullptr;
    // 0: extrapolate Gauss values linearly; 2: every node gets their mean.
    int extrapolation_method = 0;
    double extrapolation_scale = 0.0;
    double time_unit_factor = 1.0;

    // ---- current point ----
    // Natural coordinates; a triangle point's weight is in [2], that of a
    // tetrahedron or pyramid point in [3].
    double unit[4] = {0.0, 0.0, 0.0, 0.0};
    // element_dimension x element_dimension, row-major: J(m, k) = dx_k / dxi_m.
    double jacobian[9] = {};
    double inverse_jacobian[9] = {};
    double shape[kMaxElementNodes] = {};
    double shape_hq[kMaxElementNodes] = {};
    // Entry k * n + i: dN_i / dxi_k after EvaluateJacobian, dN_i / dx_k after
    // GlobalShapeGradients (n = node_count or node_count_hq).
    double dshape[3 * kMaxElementNodes] = {};
    double dshape_hq[3 * kMaxElementNodes] = {};
    double radius = 0.0;

    // ---- nodes ----
    int node_count = 0;
    int node_count_hq = 0;
    int active_node_count = 0;
    int nodes[kMaxElementNodes] = {};
    int equation_indices[kMaxElementNodes] = {};
    double node_x[kMaxElementNodes] = {};
    double node_y[kMaxElementNodes] = {};
    double node_z[kMaxElementNodes] = {};
    // Offsets of the equations of each degree of freedom in the global system.
    int dof_shift[kMaxDegreesOfFreedom] = {};

    // ---- run-wide process flags, copied at construction ----
    bool has_heat_transport = false;
    bool has_mass_transport = false;
    bool has_flow = false;
    bool dual_continuum = false;
    bool has_multicomponent_flow = false;
    // 0; 4 with a deformation process; 41 with a deformation-flow process.
    int coupling_mode = 0;

protected:
    // Copies the run-wide process flags (constructor; also for tests).
    void CopyProcessFlags();
    // To be called after the node coordinates were loaded again in place
    // from the mesh's nodes, which did not move: the rest of the binding
    // keeps its own geometry, the mesh's store keeps what it holds.
    void NodeCoordinatesReloaded();

    // Gauss values of the bound element (one per Gauss point, in rule order)
    // to values at its corner nodes by the type's extrapolation method: 0
    // the linear shape functions at each node's extrapolation point applied
    // to the values kept at the corners (quadrilaterals and hexahedra: the
    // values of the points GetLocalIndex puts there; tetrahedra: points 1 to
    // 4; other types: the first points), 2 their mean.
    void ExtrapolateToNodes(const double* gauss_values, double* node_values);
    // What ExtrapolateToNodes needs of an element type and its rule, the same
    // for every element of the type: the slot each Gauss point's value is
    // kept in (the point itself, or for quadrilaterals and hexahedra the node
    // GetLocalIndex gives it; -1 not kept) and, for the linear extrapolation,
    // the shape functions at each node's extrapolation point (row a: node a).
    struct ExtrapolationTable
    {
        int per_axis = -1;
        int point_count = -1;
        int node_count = -1;
        int slots[kMaxGaussPoints] = {};
        double weights[kMaxElementNodes * kMaxElementNodes] = {};
    };
    // The table of the bound element's type, made on first use.
    const ExtrapolationTable& ExtrapolationTableOfElement();

private:
    // Natural gradients of the order at unit into dshape or dshape_hq;
    // returns the point of the Gauss rule that unit is (-1 when none).
    int NaturalGradients(int eval_order);
    // jacobian and inverse_jacobian from the natural gradients d of the
    // order; returns det J. Fatal for a vanishing determinant.
    double ComputeJacobian(int eval_order, const double* d);
    // Ends the run with `message` and the determinant of a degenerate
    // element, naming the element and the mesh file.
    [[noreturn]] void FailDegenerate(const char* message, double determinant) const;
    // Natural gradients d (n nodes, direction-major) into global ones with the inverse Jacobian
    // a (element_dimension x element_dimension, row-major).
    void TransformGradients(double* d, int n, const double* a) const
    {
        TransformGradients(d, d, n, a);
    }
    // The same from the natural gradients `natural` into `d` (the same array, or one apart; an
    // element_dimension outside 1 to 3 writes nothing).
    void TransformGradients(const double* natural, double* d, int n, const double* a) const;
    // The global gradients at point g of `rule` (order 1) into d from its natural gradients and
    // the inverse Jacobian a.
    void NaturalToGlobal(const ReferenceRule& rule, int g, const double* a, double* d) const;
    // The tabulated rule whose point `gauss_point` equals unit, or null.
    const ReferenceRule* RuleAtUnit() const;
    void ConfigureType(int element_type_code);

    // Points per axis of quadrilaterals and hexahedra (-1: take
    // gauss_points_per_axis at the first binding).
    int configured_points_per_axis_ = -1;
    // The quadratic routine is the 8-node face function (FaceIntegration).
    bool quad8_face_ = false;
    // Transform tensor of an embedded element, T(i, j) at [3 i + j].
    double transform_[9] = {};
    // Rule of the last SetGaussPoint.
    const ReferenceRule* rule_ = nullptr;
    // Extrapolation tables by MshElemType code (0: any other).
    ExtrapolationTable extrapolation_tables_[8];
    // Linear lines, triangles and tetrahedra have one Jacobian and one set of
    // global gradients per element: they keep one point.
    bool affine_type_ = false;
    // The kept geometry of the bound element by order (index order - 1): per
    // kept point the determinant, then the global gradients as
    // GlobalShapeGradients leaves them (stride doubles a point), or, for a
    // linear quadrilateral or hexahedron of a store in its own dimension, the
    // inverse Jacobian, from which the gradients are made when read. The
    // block is the element's in a store, or own_geometry_; null until first
    // needed in the binding.
    struct KeptGeometry
    {
        double* block = nullptr;
        const ReferenceRule* rule = nullptr;  // the block's rule
        int stride = 0;
        bool known = false;                              // the block holds the rule's values
        bool inverse_jacobian = false;                   // per point J^-1, not the gradients
        MeshLib::ElementGeometryStore* store = nullptr;  // the block's store, or null
    };
    // SetGaussPoint(g) with the rule found for it.
    void UseRulePoint(const ReferenceRule& rule, int g, int& i, int& j, int& k);
    // Forgets the kept geometry of the binding (not the store's).
    void DropKeptGeometry();
    // The process's mesh when the bound element is one of its elements, else null.
    CFEMesh* MeshOfBoundElement() const;
    // The block of the order for `rule`, filled when not yet known.
    const double* Geometry(int o, const ReferenceRule& rule);
    // The store of the order for the bound element, or null when it has none.
    MeshLib::ElementGeometryStore* StoreOfElement(int o);
    // A memory hint for a loop over the mesh's elements in their order: the
    // order-1 store's block of the element two places on.
    void AskForNextGeometry() const;
    KeptGeometry kept_[2];
    RulePoints rule_points_;
    // Blocks of an element no store keeps.
    static constexpr int kPointStride = 1 + 3 * kMaxElementNodes;
    double own_geometry_[2][kMaxGaussPoints * kPointStride];
    // The last store looked up per order, and the mesh of it.
    MeshLib::ElementGeometryStore* last_store_[2] = {nullptr, nullptr};
    const void* last_store_mesh_[2] = {nullptr, nullptr};
    // NodeCoordinatesChanged was called in this binding: no store serves it.
    bool coordinates_changed_ = false;
    // The nodes were bound with keep_global_coordinates.
    bool global_coordinates_ = false;
    // Kept point and order whose determinant the last EvaluateJacobian took
    // (-1: none, or GlobalShapeGradients has run since; a linear simplex
    // keeps its point for the binding).
    int geometry_point_ = -1;
    int geometry_order_ = 1;
    // Kept point of the last EvaluateJacobian (not reset by GlobalShapeGradients).
    int jacobian_point_ = 0;
    // jacobian and inverse_jacobian are not those of the last
    // EvaluateJacobian (it read the kept geometry).
    bool jacobian_stale_ = false;
    unsigned long long binding_ = 1;
};
}  // namespace FiniteElement
