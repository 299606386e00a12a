// The element kernel: per-type configuration, Gauss points and weights,
// Jacobians, global gradients, interpolation, face integration and the
// extrapolation helpers; the shape data of every Gauss rule is tabulated once.

#include "fem/element.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

#include "base/fatal_error.h"
#include "base/model_paths.h"
#include "base/run_warnings.h"
#include "fem/gauss_values.h"
#include "fem/quadrature.h"
#include "math/matrix_interface.h"
#include "mesh/element_geometry_store.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_node.h"
#include "process/process.h"

namespace FiniteElement
{
namespace
{
// Determinants of smaller magnitude make the element degenerate.
constexpr double kSmallestDeterminant = 2.220446049250313e-16;
// Gauss abscissae of smaller magnitude count as zero in GetLocalIndex.
constexpr double kZeroAbscissa = 2.220446049250313e-16;

constexpr const char* kDeterminantZero = "\n*** Jacobian: Det == 0 ";
constexpr const char* kDeterminant3DZero = "\n*** Jacobian: DetJac == 0 ";
constexpr const char* kInvalidType = "[CElement::ConfigNumerics] invalid element type";
constexpr const char* kUnknownType = "[CElement::ConfigNumerics] unknown element type";
constexpr const char* kBadPointsPerAxis =
    "[CElement::ConfigNumerics] quadrilaterals and hexahedra need 1 to 4 Gauss points per axis "
    "($ELE_GAUSS_POINTS), given ";
constexpr const char* kSetGaussPointType = "CElement::SetGaussPoint invalid mesh element type given";
constexpr const char* kGaussDataType = "CElement::GetGaussData invalid mesh element type given";
constexpr const char* kLocalIndexType = "CElement::GetLocalIndex invalid mesh element type given";
constexpr const char* kFaceType = "CElement::FaceIntegration element type not handled";

// These codes index kTypeConfigs as code - 1, so the order of the table rows and the numbers here
// must change together.
constexpr int kLine = 1;
constexpr int kQuad = 2;
constexpr int kHex = 3;
constexpr int kTri = 4;
constexpr int kTet = 5;
constexpr int kPrism = 6;
constexpr int kPyramid = 7;

// Points per axis of the Gauss-Legendre rules.
constexpr int kMaxPointsPerAxis = 4;

// Points-per-axis entries of the type table.
constexpr int kConfiguredPoints = 0;  // quadrilaterals, hexahedra
constexpr int kPyramidPoints = -1;    // 5 (order 1) or 8

// One row per element type, copied into the kernel by ConfigNumerics and used by ReferenceRule to
// tabulate its values. The plain members are the linear functions and the _hq ones the quadratic
// functions.
struct TypeConfig
{
    int dimension;
    // Either a count or one of the two markers above. For triangles and tetrahedra the count is
    // the total number of points, since their rules have no axes.
    int points_per_axis;
    int node_count;
    int node_count_hq;
    ShapeRoutine shape;
    ShapeRoutine grad;
    ShapeRoutine shape_hq;
    ShapeRoutine grad_hq;
    // 0 evaluates linear shape functions at a shifted point, 2 gives each node an average of Gauss
    // values; see ExtrapolateToNodes.
    int extrapolation_method;
};

// By MshElemType code - 1.
constexpr TypeConfig kTypeConfigs[7] = {
    {1, 2, 2, 3, ShapeFunctionLine, GradShapeFunctionLine, ShapeFunctionLine3,
     GradShapeFunctionLine3, 0},
    {2, kConfiguredPoints, 4, 9, ShapeFunctionQuad, GradShapeFunctionQuad, ShapeFunctionQuad9,
     GradShapeFunctionQuad9, 0},
    {3, kConfiguredPoints, 8, 20, ShapeFunctionHex, GradShapeFunctionHex, ShapeFunctionHex20,
     GradShapeFunctionHex20, 0},
    {2, 3, 3, 6, ShapeFunctionTri, GradShapeFunctionTri, ShapeFunctionTri6, GradShapeFunctionTri6,
     0},
    {3, 5, 4, 10, ShapeFunctionTet, GradShapeFunctionTet, ShapeFunctionTet10,
     GradShapeFunctionTet10, 0},
    {3, 3, 6, 15, ShapeFunctionPrism, GradShapeFunctionPrism, ShapeFunctionPrism15,
     GradShapeFunctionPrism15, 2},
    {3, kPyramidPoints, 5, 13, ShapeFunctionPyramid, GradShapeFunctionPyramid,
     ShapeFunctionPyramid13, GradShapeFunctionPyramid13, 2}};

// Null for a code outside 1 to 7. Code that takes the type from a mesh element has to test for it
// before reading the row.
const TypeConfig* ConfigOf(int type)
{
    return type >= 1 && type <= 7 ? &kTypeConfigs[type - 1] : nullptr;
}

int PyramidPoints(int order)
{
    return order == 1 ? 5 : 8;
}

// Gauss points of a type's rule with n points per axis (a prism: n
// triangle points on each of `prism_axis` levels).
int GaussPointCount(int type, int n, int prism_axis = 2)
{
    // With n = 3 a quadrilateral has 9 points and a hexahedron 27. A prism takes its count from
    // the levels, 6 for two and 9 for three; for the remaining types n already is the total.
    switch (type)
    {
        case kQuad:
            return n * n;
        case kHex:
            return n * n * n;
        case kPrism:
            return 3 * prism_axis;
        default:
            return n;
    }
}

// unit and axis indices of point g of the rule of `type` (n points per axis,
// `count` points, `order` for pyramids); false for a type without a rule.
bool GaussPointOf(int type, int n, int count, int order, int g, double* unit, int& i, int& j,
                  int& k)
{
    switch (type)
    {
        case kLine:
            i = g;
            unit[0] = GaussLegendrePoint(n, g);
            return true;
        case kQuad:
            i = g / n;
            j = g % n;
            unit[0] = GaussLegendrePoint(n, i);
            unit[1] = GaussLegendrePoint(n, j);
            return true;
        case kHex:
            // The last axis runs fastest. With n = 3, point 14 has i = 14 / 9 = 1, j = 5 / 3 = 1
            // and k = 14 % 3 = 2.
            i = g / (n * n);
            j = (g % (n * n)) / n;
            k = g % n;
            unit[0] = GaussLegendrePoint(n, i);
            unit[1] = GaussLegendrePoint(n, j);
            unit[2] = GaussLegendrePoint(n, k);
            return true;
        case kTri:
            // Triangles, tetrahedra and pyramids have no axis indices: i, j and k keep what the
            // caller put in.
            SamplePointTri3(g, unit);
            return true;
        case kTet:
            SamplePointTet5(g, unit);
            return true;
        case kPrism:
            // Here i is the point in the triangle, j the level and k the number of levels, not an
            // index. GaussWeightOf relies on that to choose the rule along the axis. With n = 3
            // and 6 points, point 4 gives i = 1, j = 1, k = 2.
            i = g % n;
            j = g / n;
            k = count / n;
            unit[0] = TriangleGaussPoint(n, i, 0);
            unit[1] = TriangleGaussPoint(n, i, 1);
            unit[2] = GaussLegendrePoint(k, j);
            return true;
        case kPyramid:
            if (order == 1)
                SamplePointPyramid5(g, unit);
            else
                SamplePointPyramid8(g, unit);
            return true;
        default:
            return false;
    }
}

// Weight of the point just set (unit and axis indices).
double GaussWeightOf(int type, int n, const double* unit, int i, int j, int k)
{
    switch (type)
    {
        case kLine:
            return GaussLegendreWeight(n, i);
        case kQuad:
            return GaussLegendreWeight(n, i) * GaussLegendreWeight(n, j);
        case kHex:
            return GaussLegendreWeight(n, i) * GaussLegendreWeight(n, j) *
                   GaussLegendreWeight(n, k);
        // The sampling routines of simplices and pyramids leave the weight behind the coordinates:
        // slot 2 for a triangle, slot 3 for a tetrahedron or pyramid. unit must therefore still be
        // as GaussPointOf filled it.
        case kTri:
            return unit[2];
        case kTet:
        case kPyramid:
            return unit[3];
        case kPrism:
            return TriangleGaussWeight(n, i) * GaussLegendreWeight(k, j);
        default:
            return 0.0;
    }
}
}  // namespace

// Shape values and natural gradients of both orders at every point of one
// Gauss rule, point-major.
struct ReferenceRule
{
    int type = 0;
    int dimension = 0;
    int point_count = 0;
    int node_count = 0;
    int node_count_hq = 0;
    std::vector<double> unit;  // 4 per point
    std::vector<double> shape;
    std::vector<double> shape_hq;
    std::vector<double> dshape;
    std::vector<double> dshape_hq;
    std::vector<double> weight;  // 1 per point (GaussWeightOf)
    std::vector<int> axes;       // 3 per point: the indices GaussPointOf gives
    double weight_sum = 0.0;
    // Number of the rule among the kernel's (above 0), for the kept geometry.
    unsigned char id = 0;
    // The weighted mean over the points of N_a N_b of the linear functions:
    // sum of weight N_a N_b / weight_sum (node_count x node_count, row-major,
    // exactly symmetric).
    std::vector<double> shape_products;

    ReferenceRule() = default;
    // Tabulates every point with the same routines the kernel would call directly, so a table read
    // and a direct evaluation agree. The type must be one of the seven codes, as the configuration
    // row is used without a test.
    ReferenceRule(int rule_type, int n, int order, int prism_axis = 2)
    {
        const TypeConfig& c = *ConfigOf(rule_type);
        type = rule_type;
        dimension = c.dimension;
        point_count = rule_type == kPyramid ? PyramidPoints(order)
                                            : GaussPointCount(rule_type, n, prism_axis);
        node_count = c.node_count;
        node_count_hq = c.node_count_hq;
        // Zeroed so that the slots a type does not use hold a defined value when UseRulePoint
        // copies the whole group.
        unit.assign(4 * point_count, 0.0);
        shape.resize(point_count * node_count);
        shape_hq.resize(point_count * node_count_hq);
        dshape.resize(point_count * dimension * node_count);
        dshape_hq.resize(point_count * dimension * node_count_hq);
        for (int g = 0; g < point_count; ++g)
        {
            double* u = &unit[4 * g];
            int i = 0;
            int j = 0;
            int k = 0;
            GaussPointOf(rule_type, n, point_count, order, g, u, i, j, k);
            axes.insert(axes.end(), {i, j, k});
            c.shape(&shape[g * node_count], u);
            c.shape_hq(&shape_hq[g * node_count_hq], u);
            c.grad(&dshape[g * dimension * node_count], u);
            c.grad_hq(&dshape_hq[g * dimension * node_count_hq], u);
            weight.push_back(GaussWeightOf(rule_type, n, u, i, j, k));
        }
        for (int g = 0; g < point_count; ++g)
            weight_sum += weight[g];
        // The lower triangle, mirrored: exactly symmetric.
        shape_products.assign(static_cast<std::size_t>(node_count) * node_count, 0.0);
        for (int g = 0; g < point_count; ++g)
        {
            const double* s = &shape[g * node_count];
            for (int a = 0; a < node_count; ++a)
                for (int b = 0; b <= a; ++b)
                    shape_products[a * node_count + b] += weight[g] * s[a] * s[b];
        }
        for (int a = 0; a < node_count; ++a)
            for (int b = 0; b <= a; ++b)
            {
                double& v = shape_products[a * node_count + b];
                v = weight_sum != 0.0 ? v / weight_sum : 0.0;
                shape_products[b * node_count + a] = v;
            }
    }

    // True when point g's natural coordinates equal those in `u`.
    bool Holds(int g, const double* u) const
    {
        // The comparison is exact on purpose. Coordinates copied from the table match bit for bit,
        // while a point set by hand, as in SetCenterPoint or SetExtrapolationPoint, differs and
        // sends the caller to the shape routines. Only the coordinates of the type's dimension
        // count, not the weight stored behind them.
        if (g < 0 || g >= point_count)
            return false;
        const double* p = &unit[4 * g];
        for (int d = 0; d < dimension; ++d)
            if (p[d] != u[d])
                return false;
        return true;
    }
};

namespace
{
// Every rule the kernel uses, tabulated on first use.
struct RuleSet
{
    ReferenceRule line{kLine, 2, 1};
    ReferenceRule quad[kMaxPointsPerAxis] = {{kQuad, 1, 1}, {kQuad, 2, 1}, {kQuad, 3, 1},
                                             {kQuad, 4, 1}};
    ReferenceRule hex[kMaxPointsPerAxis] = {{kHex, 1, 1}, {kHex, 2, 1}, {kHex, 3, 1},
                                            {kHex, 4, 1}};
    ReferenceRule tri{kTri, 3, 1};
    ReferenceRule tet{kTet, 5, 1};
    ReferenceRule prism{kPrism, 3, 1};
    ReferenceRule prism9{kPrism, 3, 1, 3};
    ReferenceRule pyramid5{kPyramid, 5, 1};
    ReferenceRule pyramid8{kPyramid, 8, 2};

    // Numbers the 15 rules from 1. The geometry store records this number for a filled block, so
    // two rules must not share one, and 0 stays free.
    RuleSet()
    {
        unsigned char id = 0;
        for (ReferenceRule* r : {&line, &tri, &tet, &prism, &prism9, &pyramid5, &pyramid8})
            r->id = ++id;
        for (int n = 0; n < kMaxPointsPerAxis; ++n)
        {
            quad[n].id = ++id;
            hex[n].id = ++id;
        }
    }
};

const ReferenceRule* FindRule(int type, int n, int order, int count)
{
    // Built once, on the first call, and kept until the program ends. The addresses stay fixed,
    // which lets the kernel hold rule pointers and compare them to tell rules apart.
    static const RuleSet rules;
    const bool per_axis = n >= 1 && n <= kMaxPointsPerAxis;
    switch (type)
    {
        case kLine:
            return n == 2 ? &rules.line : nullptr;
        case kQuad:
            return per_axis ? &rules.quad[n - 1] : nullptr;
        case kHex:
            return per_axis ? &rules.hex[n - 1] : nullptr;
        case kTri:
            return &rules.tri;
        case kTet:
            return &rules.tet;
        case kPrism:
            // The point count separates the two prism rules: 9 selects three levels, any other
            // count two.
            return n != 3 ? nullptr : count == 9 ? &rules.prism9 : &rules.prism;
        case kPyramid:
            return order == 1 ? &rules.pyramid5 : &rules.pyramid8;
        default:
            return nullptr;
    }
}
}  // namespace

// One number carries the whole setting: the sign marks an axisymmetric model, the tens give the
// dimension and the units the axes that LoadMeshElement uses. -21 means axisymmetric and
// two-dimensional; 32 means three-dimensional.
CElement::CElement(int coordinate_system_code, int element_order)
    : coordinate_system(std::abs(coordinate_system_code)),
      axisymmetric(coordinate_system_code < 0),
      order(element_order),
      problem_dimension(std::abs(coordinate_system_code) / 10)
{
    CopyProcessFlags();
}

CElement::~CElement() = default;

// Takes a snapshot of the global process flags. A flag changed later reaches the element only
// through another call. A coupled deformation-flow process takes precedence over plain deformation
// in coupling_mode.
void CElement::CopyProcessFlags()
{
    has_heat_transport = has_heat_process;
    has_mass_transport = has_mass_transport_process;
    has_flow = has_flow_process;
    dual_continuum = has_dual_richards;
    has_multicomponent_flow = has_multicomponential_flow_process;
    coupling_mode = has_deformation_flow_process ? 41 : has_deformation_process ? 4 : 0;
}

// Both values are needed because ConfigNumerics overwrites gauss_points_per_axis for types with a
// fixed rule. After a triangle has set it to 3, the next quadrilateral gets its number back from
// the configured one. gauss_point_count follows only at the next ConfigNumerics.
void CElement::SetGaussPointsPerAxis(int n)
{
    configured_points_per_axis_ = n;
    gauss_points_per_axis = n;
}

void CElement::SetOrder(int new_order)
{
    order = new_order;
    active_node_count = order == 2 ? node_count_hq : node_count;
}

void CElement::ConfigNumerics(int element_type_code)
{
    const TypeConfig* c = ConfigOf(element_type_code);
    if (c == nullptr)
    {
        // An unknown code leaves the configuration of the previous element in place.
        trx::WarningToStderr((element_type_code == -1 ? kInvalidType : kUnknownType), "\n");
        return;
    }
    // A negative value means none was set; the current number is then adopted, before the code
    // below can replace it by that of a fixed rule.
    if (configured_points_per_axis_ < 0)
        configured_points_per_axis_ = gauss_points_per_axis;
    element_type = element_type_code;
    element_dimension = c->dimension;
    if (c->points_per_axis == kConfiguredPoints)
    {
        const int n = configured_points_per_axis_;
        if (n < 1 || n > kMaxPointsPerAxis)
            trx::FatalError(kBadPointsPerAxis, n, "\n");
        gauss_points_per_axis = n;
    }
    else if (c->points_per_axis == kPyramidPoints)
        gauss_points_per_axis = PyramidPoints(order);
    else
        gauss_points_per_axis = c->points_per_axis;
    gauss_point_count =
        GaussPointCount(element_type_code, gauss_points_per_axis, prism_axis_points);
    shape_function = c->shape;
    grad_shape_function = c->grad;
    shape_function_hq = c->shape_hq;
    grad_shape_function_hq = c->grad_hq;
    // Undoes the switch to the 8-node functions that FaceIntegration makes, together with the
    // routine pointers reassigned just above.
    quad8_face_ = false;
    extrapolation_method = c->extrapolation_method;
    // A straight-sided line, triangle or tetrahedron has the same Jacobian everywhere, so at order
    // 1 one kept point serves all Gauss points.
    affine_type_ =
        element_type_code == kLine || element_type_code == kTri || element_type_code == kTet;
    rule_ = nullptr;
    DropKeptGeometry();
}

void CElement::DropKeptGeometry()
{
    for (KeptGeometry& k : kept_)
        k = KeptGeometry{};
    // -1 means that no evaluated point is waiting for GlobalShapeGradients.
    geometry_point_ = -1;
    jacobian_stale_ = false;
    ++binding_;
}

// For coordinates that changed in the mesh itself: the block in the mesh's store is invalid for
// every later reader and is forgotten along with the kernel's own copy.
void CElement::NodeCoordinatesChanged()
{
    if (CFEMesh* mesh = MeshOfBoundElement())
        mesh->ForgetElementGeometry(static_cast<std::size_t>(element_index));
    NodeCoordinatesReloaded();
}

// For coordinates replaced in the kernel. Until the next LoadMeshElement the flag keeps
// StoreOfElement from handing out a store, so geometry of altered coordinates is neither read from
// nor written to the block shared through the mesh.
void CElement::NodeCoordinatesReloaded()
{
    DropKeptGeometry();
    coordinates_changed_ = true;
}

// The mesh is returned only when its list holds this very element at element_index. An element
// from elsewhere may carry an index that belongs to another one, and its geometry would land in
// the wrong block.
CFEMesh* CElement::MeshOfBoundElement() const
{
    if (process == nullptr || process->mesh == nullptr || mesh_element == nullptr ||
        element_index < 0)
        return nullptr;
    CFEMesh* mesh = process->mesh;
    const std::size_t e = static_cast<std::size_t>(element_index);
    return e < mesh->elements.size() && mesh->elements[e] == mesh_element ? mesh : nullptr;
}

// Binds the kernel to an element and fills its coordinates in one of three ways: global as they
// are, projected to the element's own axes when its dimension is below that of the problem, or
// with the global axes permuted. Kept geometry of the previous element is dropped through
// ConfigNumerics.
void CElement::LoadMeshElement(MeshLib::CElem* element, bool keep_global_coordinates)
{
    mesh_element = element;
    element_index = element->index;
    node_count = element->node_count;
    node_count_hq = element->quadratic_node_count;
    ConfigNumerics(element->elem_type);
    // Set again because ConfigNumerics returns early for an unknown code. The type then no longer
    // matches the older configuration, and GetGaussData reports it and returns 0.
    element_type = element->elem_type;
    coordinates_changed_ = false;
    global_coordinates_ = keep_global_coordinates;

    active_node_count = element->quadratic ? node_count_hq : node_count;
    const int n = std::min(active_node_count, kMaxElementNodes);
    for (int i = 0; i < n; ++i)
        nodes[i] = element->node_indices[i];

    // The tensor is needed even when global coordinates are kept, since TransformGradients uses it
    // for every element of lower dimension than the problem. A tensor that is still missing after
    // the fill is replaced by the identity.
    if (element_dimension < problem_dimension)
    {
        // Local axes of the element: column k of the tensor is axis k.
        if (element->TransformTensor() == nullptr)
            element->FillTransformMatrix();
        const Math_Group::Matrix* t = element->TransformTensor();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                transform_[3 * r + c] = t != nullptr ? (*t)(r, c) : (r == c ? 1.0 : 0.0);
    }
    if (keep_global_coordinates)
    {
        for (int i = 0; i < n; ++i)
        {
            const MeshLib::CNode* p = element->nodes[i];
            node_x[i] = p->x;
            node_y[i] = p->y;
            node_z[i] = p->z;
        }
        return;
    }
    if (element_dimension < problem_dimension)
    {
        // Coordinates are taken relative to node 0, which lands at the local origin, and
        // multiplied by the transposed tensor: local x is the dot product of the offset with
        // column 0, local y with column 1.
        const MeshLib::CNode* origin = element->nodes[0];
        for (int i = 0; i < n; ++i)
        {
            const MeshLib::CNode* p = element->nodes[i];
            const double dx = p->x - origin->x;
            const double dy = p->y - origin->y;
            const double dz = p->z - origin->z;
            node_x[i] = transform_[0] * dx + transform_[3] * dy + transform_[6] * dz;
            node_y[i] = transform_[1] * dx + transform_[4] * dy + transform_[7] * dz;
            // Keeps the global value. The Jacobian of a line reads node_x and that of a surface
            // node_x and node_y, so this one does not enter.
            node_z[i] = p->z;
        }
        return;
    }
    const int axes = coordinate_system % 10;
    // Axis permutation of the element frame: node_x, node_y, node_z take
    // global axes axis[0], axis[1], axis[2].
    int axis[3] = {0, 1, 2};
    // Puts the axis the element lies along first. For code 12 a line along z gets node_x = z, and
    // for code 22 a surface in the x-z plane gets node_y = z. The Jacobian then needs no case of
    // its own for the vertical axis.
    if (element_dimension == 1 && problem_dimension == 1 && axes == 1)
        axis[0] = 1, axis[1] = 0;
    else if (element_dimension == 1 && problem_dimension == 1 && axes == 2)
        axis[0] = 2, axis[2] = 0;
    else if (element_dimension == 2 && problem_dimension == 2 && axes == 2)
        axis[1] = 2, axis[2] = 1;
    for (int i = 0; i < n; ++i)
    {
        const MeshLib::CNode* p = element->nodes[i];
        const double xyz[3] = {p->x, p->y, p->z};
        node_x[i] = xyz[axis[0]];
        node_y[i] = xyz[axis[1]];
        node_z[i] = xyz[axis[2]];
    }
}

MeshElementPrefetch::MeshElementPrefetch(const std::vector<MeshLib::CElem*>& elements,
                                         std::initializer_list<const double*> node_arrays,
                                         const double* equations, const MXMatrix* matrix,
                                         const MXNodeOrder* order)
    : elements_(elements),
      equations_(equations),
      rows_(matrix != nullptr ? matrix->row_lists : nullptr),
      row_count_(matrix != nullptr ? matrix->dimension : 0),
      node_rows_(order != nullptr && !order->empty() ? order->row_of_node.data() : nullptr),
      node_row_count_(node_rows_ != nullptr ? order->node_count() : 0)
{
    // Null arrays are skipped and those beyond the capacity dropped. Both are harmless, as the
    // arrays only yield hints to the processor and no results.
    for (const double* a : node_arrays)
        if (a != nullptr && node_array_count_ < static_cast<int>(std::size(node_arrays_)))
            node_arrays_[node_array_count_++] = a;
}

namespace
{
// Every cache line of the `bytes` bytes at `begin` (an object or an array may straddle lines).
template <int kWrite = 0>
[[gnu::always_inline]] inline void PrefetchLines(const void* begin, std::size_t bytes)
{
    // Rounds the start down to a 64-byte line. 40 bytes from address 100 end at 139, so the lines
    // at 64 and 128 are requested. A count of zero must not be passed, since last would then lie
    // before begin.
    const auto first = reinterpret_cast<std::uintptr_t>(begin) & ~std::uintptr_t{63};
    const auto last = reinterpret_cast<std::uintptr_t>(begin) + bytes - 1;
    for (std::uintptr_t line = first; line <= last; line += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(line), kWrite);
}
}  // namespace

void MeshElementPrefetch::Ahead(std::size_t i) const
{
    // Each stage reads only what the stage before asked for one element earlier
    // (the element records, from the list of pointers, two earlier).
    const std::size_t count = elements_.size();
    // The distances form a pipeline: the element record at 6, its node lists at 4, the nodes at 3,
    // the matrix rows at 2 and the entries of the rows at 1. Reading a stage's data at a greater
    // distance than this would itself wait for memory. Near the end of the list the far stages
    // drop out one after the other.
    if (i + 6 < count)
        PrefetchLines(elements_[i + 6], sizeof(MeshLib::CElem));
    if (i + 4 < count)
    {
        const MeshLib::CElem& e = *elements_[i + 4];
        const int n = std::min(e.node_count, kMaxElementNodes);
        if (n > 0)
        {
            PrefetchLines(&e.nodes[0], n * sizeof(e.nodes[0]));
            PrefetchLines(&e.node_indices[0], n * sizeof(e.node_indices[0]));
        }
    }
    if (i + 3 < count)
    {
        const MeshLib::CElem& e = *elements_[i + 3];
        const int n = std::min(e.node_count, kMaxElementNodes);
        for (int k = 0; k < n; ++k)
        {
            // The equation number and the coordinates (z may lie on the next line).
            const MeshLib::CNode* node = e.nodes[k];
            __builtin_prefetch(&node->eqs_index);
            __builtin_prefetch(&node->x);
            __builtin_prefetch(&node->z);
            if (element_lists_)
                // The element list's head, up to its last byte (its count).
                PrefetchLines(&node->connected_elements, sizeof(node->connected_elements));
            const int v = e.node_indices[k];
            for (int a = 0; a < node_array_count_; ++a)
                __builtin_prefetch(node_arrays_[a] + v);
        }
    }
    if ((equations_ != nullptr || rows_ != nullptr) && i + 2 < count)
    {
        const MeshLib::CElem& e = *elements_[i + 2];
        const int n = std::min(e.node_count, kMaxElementNodes);
        for (int k = 0; k < n; ++k)
        {
            const int q = Row(e.nodes[k]->eqs_index);
            if (q < 0)
                continue;
            if (equations_ != nullptr)
                __builtin_prefetch(equations_ + q);
            // Without a matrix row_count_ is 0, so this test also keeps rows_ from being used when
            // only the equation array was given.
            if (q < row_count_)
                PrefetchLines(rows_ + q, sizeof(MXRowList));
        }
    }
    if (rows_ != nullptr && i + 1 < count)
    {
        // Every line of the row's arrays (a row of a tetrahedral mesh holds about fifteen
        // entries: mostly three lines of its values), each once.
        const MeshLib::CElem& e = *elements_[i + 1];
        const int n = std::min(e.node_count, kMaxElementNodes);
        for (int k = 0; k < n; ++k)
        {
            const int q = Row(e.nodes[k]->eqs_index);
            if (q < 0 || q >= row_count_)
                continue;
            const MXRowList& row = rows_[q];
            // A row without storage has nothing to fetch, and a capacity of zero would break the
            // rule of PrefetchLines that the size is positive.
            if (row.columns == nullptr || row.values == nullptr || row.capacity <= 0)
                continue;
            const auto capacity = static_cast<std::size_t>(row.capacity);
            PrefetchLines(row.columns, capacity * sizeof(int));
            // Requested for writing, as the values are what assembly adds to; the columns are only
            // searched.
            PrefetchLines<1>(row.values, capacity * sizeof(double));
        }
    }
    if (records_ != nullptr)
    {
        // The same two steps for the Gauss-point records: first the record, then, two elements
        // later, the velocity entries its matrix points to. The list is indexed like the elements
        // and may hold null records.
        const std::vector<CElementGaussValues*>& records = *records_;
        if (i + 3 < records.size() && records[i + 3] != nullptr)
        {
            const char* record = reinterpret_cast<const char*>(records[i + 3]);
            __builtin_prefetch(record);
            __builtin_prefetch(record + 64);
        }
        if (i + 1 < records.size() && records[i + 1] != nullptr)
        {
            const double* v = records[i + 1]->velocity.StoredEntries();
            if (v != nullptr)
            {
                __builtin_prefetch(v, 1);
                __builtin_prefetch(v + 8, 1);
            }
        }
    }
}

// Copies the stored point into unit, its weight slot included, and remembers the rule so that
// shape values and gradients can come from the table. g must lie within the rule; it is not
// checked here.
void CElement::UseRulePoint(const ReferenceRule& rule, int g, int& i, int& j, int& k)
{
    // The rule's table holds what GaussPointOf gives.
    gauss_point = g;
    std::memcpy(unit, &rule.unit[4 * g], sizeof unit);
    i = rule.axes[3 * g];
    j = rule.axes[3 * g + 1];
    k = rule.axes[3 * g + 2];
    rule_ = &rule;
}

// Makes g the current point and returns its axis indices. A tabulated rule is copied; a number of
// points without a table is computed directly. The Jacobian and the shape values are not updated
// and still belong to the previous point.
void CElement::SetGaussPoint(int g, int& i, int& j, int& k)
{
    gauss_point = g;
    const ReferenceRule* rule =
        FindRule(element_type, gauss_points_per_axis, order, gauss_point_count);
    if (rule != nullptr && g >= 0 && g < rule->point_count)
    {
        UseRulePoint(*rule, g, i, j, k);
        return;
    }
    if (!GaussPointOf(element_type, gauss_points_per_axis, gauss_point_count, order, g, unit, i, j,
                      k))
    {
        trx::WarningToStderr(kSetGaussPointType, "\n");
        rule_ = nullptr;
        return;
    }
    rule_ = FindRule(element_type, gauss_points_per_axis, order, gauss_point_count);
}

// Sets the point, evaluates the Jacobian of the current order and returns the integration factor:
// weight times the absolute determinant, with thickness or cross-section and the axisymmetric
// radius included. After it GlobalShapeGradients may be called for the same order.
double CElement::GetGaussData(int g, int& i, int& j, int& k)
{
    const TypeConfig* c = ConfigOf(element_type);
    if (c == nullptr)
    {
        trx::WarningToStderr(kGaussDataType, "\n");
        return 0.0;
    }
    SetGaussPoint(g, i, j, k);
    const double d = EvaluateJacobian(order);
    if (rule_ != nullptr && g >= 0 && g < rule_->point_count)
        return rule_->weight[g] * d;
    return GaussWeightOf(element_type, gauss_points_per_axis, unit, i, j, k) * d;
}

// True when the factor of GetGaussData differs between points by the weight alone. An axisymmetric
// model is excluded because the radius varies within the element.
bool CElement::UniformGaussPoints() const
{
    return affine_type_ && order == 1 && !axisymmetric &&
           FindRule(element_type, gauss_points_per_axis, 1, gauss_point_count) != nullptr;
}

// Replaces a loop over the points when UniformGaussPoints holds: the sum of the weights times the
// one determinant. The last point is set so that gauss_point and unit end up as such a loop would
// leave them.
double CElement::GetUniformGaussData()
{
    int i = 0, j = 0, k = 0;
    SetGaussPoint(gauss_point_count - 1, i, j, k);
    const double d = EvaluateJacobian(order);
    return rule_ != nullptr ? rule_->weight_sum * d : 0.0;
}

// The mean of N_a N_b over the rule. Multiplied by the result of GetUniformGaussData it is the
// complete integral of N_a N_b, without a loop over points.
const double* CElement::UniformShapeProducts() const
{
    const ReferenceRule* rule = FindRule(element_type, gauss_points_per_axis, 1, gauss_point_count);
    return rule != nullptr ? rule->shape_products.data() : nullptr;
}

const ReferenceRule* CElement::RuleAtUnit() const
{
    // A rule's values are those of the element type's own routines at the
    // rule's points: they serve whenever unit is such a point.
    return rule_ != nullptr && rule_->type == element_type && rule_->Holds(gauss_point, unit)
               ? rule_
               : nullptr;
}

// The kept point geometry marks its points in 64-bit masks.
static_assert(kMaxGaussPoints <= 64);

// Loads the natural gradients at unit into dshape or dshape_hq. The result is the index of the
// Gauss point when they came from a table, and -1 when they were computed for some other point.
// EvaluateJacobian uses kept geometry only in the first case, the linear simplex aside.
int CElement::NaturalGradients(int eval_order)
{
    const ReferenceRule* rule = RuleAtUnit();
    if (eval_order == 2 && (rule == nullptr || quad8_face_))
    {
        grad_shape_function_hq(dshape_hq, unit);
        return -1;
    }
    if (rule == nullptr)
    {
        grad_shape_function(dshape, unit);
        return -1;
    }
    if (eval_order == 2)
    {
        const int size = rule->dimension * rule->node_count_hq;
        std::memcpy(dshape_hq, &rule->dshape_hq[gauss_point * size], size * sizeof(double));
    }
    else
    {
        const int size = rule->dimension * rule->node_count;
        std::memcpy(dshape, &rule->dshape[gauss_point * size], size * sizeof(double));
    }
    if (gauss_point < 0 || gauss_point >= kMaxGaussPoints)
        return -1;
    return gauss_point;
}

// Valid only after KeptRulePoints has returned a result for this element, as it takes the rule
// bound there without a test.
void CElement::SetKeptRulePoint(int g)
{
    int i = 0, j = 0, k = 0;
    UseRulePoint(*kept_[0].rule, g, i, j, k);
}

// Gives direct access to the geometry of all points of a linear element, in place of a
// GetGaussData call for each. Null sends the caller to the ordinary path: linear simplices,
// axisymmetric models, order 2 and unmatched rules are not served. The determinants keep their
// sign and contain neither weight nor area, which are therefore passed along.
const CElement::RulePoints* CElement::KeptRulePoints()
{
    if (order != 1 || affine_type_ || axisymmetric || element_dimension < 1 ||
        element_dimension > 3)
        return nullptr;
    const ReferenceRule* rule =
        FindRule(element_type, gauss_points_per_axis, 1, gauss_point_count);
    if (rule == nullptr || rule->point_count != gauss_point_count ||
        rule->node_count != node_count)
        return nullptr;
    RulePoints& r = rule_points_;
    r.geometry = Geometry(0, *rule);
    r.stride = kept_[0].stride;
    r.count = rule->point_count;
    r.weights = rule->weight.data();
    r.shapes = rule->shape.data();
    r.area = element_dimension < 3 ? mesh_element->area : 1.0;
    // A non-null pointer tells the reader that the block holds inverse Jacobians, to be applied to
    // these natural gradients, and not finished global gradients.
    r.natural = kept_[0].inverse_jacobian ? rule->dshape.data() : nullptr;
    AskForNextGeometry();
    return &r;
}

void CElement::AskForNextGeometry() const
{
    MeshLib::ElementGeometryStore* store = kept_[0].store;
    // Two elements ahead, which pays off when the elements are visited in ascending order. In
    // another order the request is merely wasted.
    const std::size_t next = static_cast<std::size_t>(element_index) + 2;
    if (store == nullptr || next >= store->ElementCount())
        return;
    const char* ahead = reinterpret_cast<const char*>(store->Block(next));
    const std::size_t bytes = store->BlockSize(next) * sizeof(double);
    for (std::size_t b = 0; b < bytes; b += 64)
        __builtin_prefetch(ahead + b);
    // The block need not start on a line boundary. With 160 bytes starting 40 bytes into a line,
    // the steps above touch offsets 40, 104 and 168, but the last byte at 199 lies on a fourth
    // line.
    if (bytes > 0)
        __builtin_prefetch(ahead + bytes - 1);
}

void CElement::EvaluateShapeFunctions(int eval_order)
{
    const ReferenceRule* rule = RuleAtUnit();
    if (eval_order == 2)
    {
        // The table holds the values of the 9-node quadrilateral, so after FaceIntegration has
        // switched to the 8-node functions the routine has to be called.
        if (rule != nullptr && !quad8_face_)
            std::memcpy(shape_hq, &rule->shape_hq[gauss_point * rule->node_count_hq],
                        rule->node_count_hq * sizeof(double));
        else
            shape_function_hq(shape_hq, unit);
        return;
    }
    if (rule != nullptr)
        std::memcpy(shape, &rule->shape[gauss_point * rule->node_count],
                    rule->node_count * sizeof(double));
    else
        shape_function(shape, unit);
}

// Returns the size of the element at unit: the absolute determinant, times area below three
// dimensions and times the radius in an axisymmetric model. It loads the natural gradients as well
// and notes which kept point GlobalShapeGradients may use next.
double CElement::EvaluateJacobian(int eval_order)
{
    const int point = NaturalGradients(eval_order);
    // Cleared first, so that a point computed directly is not mistaken for the kept one of an
    // earlier call.
    geometry_point_ = -1;
    jacobian_stale_ = false;
    if (element_dimension < 1 || element_dimension > 3)
        return 0.0;
    const int o = eval_order == 2 ? 1 : 0;
    // A linear simplex keeps one point, whatever unit is.
    const bool affine = o == 0 && affine_type_;
    const ReferenceRule* rule =
        affine       ? FindRule(element_type, gauss_points_per_axis, 1, gauss_point_count)
        : point >= 0 ? rule_
                     : nullptr;
    double det = 0.0;
    if (rule != nullptr)
    {
        const int entry = affine ? 0 : point;
        // The first number of an entry is the determinant. The first request for an element
        // computes all of its points, later ones just read them.
        det = Geometry(o, *rule)[entry * kept_[o].stride];
        geometry_point_ = entry;
        geometry_order_ = eval_order;
        jacobian_point_ = entry;
        // jacobian and inverse_jacobian may belong to another point or element after a read from
        // the block. CurrentJacobian brings them up to date when they are needed.
        jacobian_stale_ = true;
    }
    else
        det = ComputeJacobian(eval_order, eval_order == 2 ? dshape_hq : dshape);
    // Lines carry their cross-section, 2-D elements their thickness; both
    // the radius of an axisymmetric model.
    if (element_dimension < 3)
    {
        det *= mesh_element->area;
        if (axisymmetric)
            det *= AxisymmetricRadius();
    }
    // The kept determinant is signed, and its sign depends on the order in which the nodes run; as
    // a measure it has to be positive.
    return std::fabs(det);
}

namespace
{
// Jacobian rows of a Dim-dimensional element: j[Dim m + k] = sum_i
// dN_i/dxi_m x_k,i over n nodes (N > 0 fixes n at compile time).
template <int Dim, int N = 0>
inline void JacobianRows(const double* d, int n, const double* const (&xyz)[3], double* j)
{
    const int count = N > 0 ? N : n;
    for (int m = 0; m < Dim; ++m)
    {
        const double* dm = d + m * count;
        for (int k = 0; k < Dim; ++k)
        {
            const double* x = xyz[k];
            double sum = 0.0;
            for (int i = 0; i < count; ++i)
                sum += dm[i] * x[i];
            j[Dim * m + k] = sum;
        }
    }
}
}  // namespace

namespace
{
// A store keeps the inverse Jacobian at the points of a linear quadrilateral
// or hexahedron in its own dimension (the gradients are made from it when
// read: 160 instead of 288 bytes a 2 x 2 quadrilateral, 640 instead of 1600
// a 2 x 2 x 2 hexahedron).
bool InverseJacobianLayout(int type, int problem_dimension, int order)
{
    // Limited to elements that are not embedded in a higher dimension; those keep finished
    // gradients, which already contain the rotation to global axes.
    return order == 1 && (type == kQuad || type == kHex) &&
           ConfigOf(type)->dimension >= problem_dimension;
}

// Doubles of one kept point of an element of MshElemType `type` with the
// given node count in a store: the determinant and the inverse Jacobian
// (InverseJacobianLayout) or `components` x `nodes` gradients.
int PointStride(int type, int nodes, int problem_dimension, int order)
{
    const TypeConfig* c = ConfigOf(type);
    if (InverseJacobianLayout(type, problem_dimension, order))
        return 1 + c->dimension * c->dimension;
    // An embedded element has gradients in all problem directions. A triangle in three dimensions
    // needs 1 + 3 * 3 = 10 numbers a point, a linear quadrilateral in the plane 1 + 2 * 2 = 5.
    const int components = std::min(std::max(c->dimension, problem_dimension), 3);
    return 1 + components * nodes;
}

// Nodes of the order an element of the mesh has (the type's table at least).
int NodesOfOrder(const MeshLib::CElem& e, int order)
{
    const TypeConfig* c = ConfigOf(e.elem_type);
    return order == 2 ? std::max(c->node_count_hq, e.quadratic_node_count)
                      : std::max(c->node_count, e.node_count);
}

// Points an element type keeps under a store's key: one for a linear simplex
// at order 1, else the most any rule of the type has.
int KeptPoints(int type, const MeshLib::ElementGeometryKey& key)
{
    // The block must hold the largest rule that can come up under the key, hence 9 points for a
    // prism and 8 for a pyramid. A number per axis without a table gives 0 and so no block.
    const int n = key.points_per_axis;
    switch (type)
    {
        case kLine:
            return key.order == 1 ? 1 : 2;
        case kTri:
            return key.order == 1 ? 1 : 3;
        case kTet:
            return key.order == 1 ? 1 : 5;
        case kQuad:
        case kHex:
            return n >= 1 && n <= kMaxPointsPerAxis ? GaussPointCount(type, n) : 0;
        case kPrism:
            return 9;
        case kPyramid:
            return 8;
        default:
            return 0;
    }
}

// Size in doubles. A linear hexahedron with two points per axis needs 8 points times 1 + 9
// numbers, that is 80. An unknown type gets an empty block, and the test has to come first because
// the helpers use its configuration row.
std::size_t GeometryBlockSize(const MeshLib::CElem& e, const MeshLib::ElementGeometryKey& key)
{
    if (ConfigOf(e.elem_type) == nullptr)
        return 0;
    const int stride =
        PointStride(e.elem_type, NodesOfOrder(e, key.order), key.coordinate_system / 10, key.order);
    return static_cast<std::size_t>(KeptPoints(e.elem_type, key)) * stride;
}
}  // namespace

// The key must name every setting that changes the geometry values, or two kernels with different
// settings would share a block. A null result makes Geometry use the kernel's own block.
MeshLib::ElementGeometryStore* CElement::StoreOfElement(int o)
{
    if (coordinates_changed_)
        return nullptr;
    CFEMesh* mesh = MeshOfBoundElement();
    if (mesh == nullptr)
        return nullptr;
    MeshLib::ElementGeometryKey key;
    key.coordinate_system = coordinate_system;
    key.global_coordinates = global_coordinates_;
    key.points_per_axis = configured_points_per_axis_;
    key.prism_axis_points = prism_axis_points;
    key.order = o + 1;
    MeshLib::ElementGeometryStore* store = MeshLib::FindElementGeometryStore(*mesh, key);
    // A simplex's first loop computes into its own block, which holds what a
    // store's would (a quadrilateral's or hexahedron's store keeps other
    // values, from which its matrices are made another way): its store is
    // made when the elements come round again.
    if (store == nullptr &&
        (!affine_type_ ||
         MeshLib::GeometryAskedAgain(*mesh, key, static_cast<std::size_t>(element_index))))
        store = &MeshLib::MakeElementGeometryStore(
            *mesh, key, [&key](const MeshLib::CElem& e) { return GeometryBlockSize(e, key); });
    return store;
}

// Returns the block with one entry per point: the signed determinant, followed by the inverse
// Jacobian or the global gradients. Missing entries are computed for all points in one pass. The
// binding to a block lasts until the rule changes or the geometry is dropped.
const double* CElement::Geometry(int o, const ReferenceRule& rule)
{
    KeptGeometry& k = kept_[o];
    const bool quadratic = o == 1;
    const int n = quadratic ? node_count_hq : node_count;
    const int points = o == 0 && affine_type_ ? 1 : rule.point_count;
    if (k.block == nullptr || k.rule != &rule)
    {
        k = KeptGeometry{};
        k.rule = &rule;
        MeshLib::ElementGeometryStore* store = StoreOfElement(o);
        const std::size_t e = static_cast<std::size_t>(element_index);
        if (store != nullptr)
        {
            const int stride = PointStride(element_type, NodesOfOrder(*mesh_element, o + 1),
                                           problem_dimension, o + 1);
            // A block that is too small for the rule is not used; the kernel's own then takes its
            // place.
            if (static_cast<std::size_t>(points) * stride <= store->BlockSize(e))
            {
                k.store = store;
                k.block = store->Block(e);
                k.stride = stride;
                // A block filled by another rule counts as unknown and is computed anew, because
                // its points lie elsewhere.
                k.known = store->Known(e) == rule.id;
                k.inverse_jacobian = InverseJacobianLayout(element_type, problem_dimension, o + 1);
            }
        }
        if (k.block == nullptr)
        {
            k.block = own_geometry_[o];
            k.stride = kPointStride;
        }
    }
    if (k.known)
        return k.block;
    // Every point at once: the Jacobian from the natural gradients of the
    // rule, the global gradients made from them where they are kept (the
    // block is only written: its lines need not arrive before the next
    // element).
    const int natural = rule.dimension * (quadratic ? rule.node_count_hq : rule.node_count);
    const double* table = quadratic ? rule.dshape_hq.data() : rule.dshape.data();
    for (int p = 0; p < points; ++p)
    {
        double* entry = k.block + p * k.stride;
        const double* d = table + p * natural;
        // Overwrites jacobian and inverse_jacobian, so after the loop they belong to the last
        // point and not to the one the caller asked for.
        entry[0] = ComputeJacobian(o + 1, d);
        if (k.inverse_jacobian)
            std::memcpy(entry + 1, inverse_jacobian,
                        element_dimension * element_dimension * sizeof(double));
        else
            TransformGradients(d, entry + 1, n, inverse_jacobian);
    }
    k.known = true;
    // Marked only after the loop, when every point of the block has been written.
    if (k.store != nullptr)
        k.store->SetKnown(static_cast<std::size_t>(element_index), rule.id);
    return k.block;
}

// Recomputes the matrices for the point of the last EvaluateJacobian. It starts from the rule's
// table and not from dshape, which may hold global gradients by now. Without a stale mark the
// matrices already fit and nothing is done.
void CElement::CurrentJacobian()
{
    if (!jacobian_stale_)
        return;
    jacobian_stale_ = false;
    const int o = geometry_order_ == 2 ? 1 : 0;
    const ReferenceRule& rule = *kept_[o].rule;
    const int natural = rule.dimension * (o == 1 ? rule.node_count_hq : rule.node_count);
    const double* table = o == 1 ? rule.dshape_hq.data() : rule.dshape.data();
    double d[3 * kMaxElementNodes];
    std::memcpy(d, table + jacobian_point_ * natural, natural * sizeof(double));
    ComputeJacobian(geometry_order_, d);
}

// ComputeJacobian divides by the determinant right after this call, so the fatal error must not
// return. The element, its material group and its nodes are named so that the spot can be found in
// the mesh.
void CElement::FailDegenerate(const char* message, double determinant) const
{
    std::string element = "  element " + std::to_string(element_index);
    if (mesh_element != nullptr)
    {
        element += " (material group " + std::to_string(mesh_element->patch_index) + ", nodes";
        for (std::size_t k = 0; k < mesh_element->node_indices.Size(); ++k)
            element += " " + std::to_string(mesh_element->node_indices[k]);
        element += ")";
    }
    trx::FatalError(message, determinant, "\n", element, " of the mesh file \"", model_base_name,
                    ".msh\" has no area or volume: its nodes lie on one point, line or plane\n");
}

// Computes jacobian and its inverse from the natural gradients d and returns the signed
// determinant. Rows are natural directions and columns coordinates, so the inverse times the
// natural gradients gives the derivatives along the coordinates.
double CElement::ComputeJacobian(int eval_order, const double* d)
{
    const bool quadratic = eval_order == 2;
    const int n = quadratic ? node_count_hq : node_count;
    const double* const xyz[3] = {node_x, node_y, node_z};
    switch (element_dimension)
    {
        case 1:
        {
            // Half the length, from the two end nodes; a middle node plays no part. With ends at 2
            // and 5, j is 1.5 and a natural gradient is scaled by 1 / 1.5. node_x must run along
            // the line, which the local frame of LoadMeshElement provides.
            const double j = 0.5 * (node_x[1] - node_x[0]);
            if (std::fabs(j) < kSmallestDeterminant)
                FailDegenerate(kDeterminantZero, j);
            jacobian[0] = j;
            inverse_jacobian[0] = 1.0 / j;
            return j;
        }
        case 2:
        {
            double j[4];
            JacobianRows<2>(d, n, xyz, j);
            const double j00 = j[0];
            const double j01 = j[1];
            const double j10 = j[2];
            const double j11 = j[3];
            const double dj = j00 * j11 - j10 * j01;
            if (std::fabs(dj) < kSmallestDeterminant)
                FailDegenerate(kDeterminantZero, dj);
            jacobian[0] = j00;
            jacobian[1] = j01;
            jacobian[2] = j10;
            jacobian[3] = j11;
            const double inv = 1.0 / dj;
            inverse_jacobian[0] = j11 * inv;
            inverse_jacobian[1] = -j01 * inv;
            inverse_jacobian[2] = -j10 * inv;
            inverse_jacobian[3] = j00 * inv;
            return dj;
        }
        default:
        {
            double j[9];
            // Fixed node counts of the linear solids unroll.
            switch (n)
            {
                case 4:
                    JacobianRows<3, 4>(d, n, xyz, j);
                    break;
                case 5:
                    JacobianRows<3, 5>(d, n, xyz, j);
                    break;
                case 6:
                    JacobianRows<3, 6>(d, n, xyz, j);
                    break;
                case 8:
                    JacobianRows<3, 8>(d, n, xyz, j);
                    break;
                // Quadratic solids with their 10 to 20 nodes take the loop of variable length.
                default:
                    JacobianRows<3>(d, n, xyz, j);
                    break;
            }
            // Cofactors of the first row, then the adjugate.
            const double c00 = j[4] * j[8] - j[5] * j[7];
            const double c01 = j[5] * j[6] - j[3] * j[8];
            const double c02 = j[3] * j[7] - j[4] * j[6];
            const double dj = j[0] * c00 + j[1] * c01 + j[2] * c02;
            if (std::fabs(dj) < kSmallestDeterminant)
                FailDegenerate(kDeterminant3DZero, dj);
            const double inv = 1.0 / dj;
            std::memcpy(jacobian, j, sizeof j);
            inverse_jacobian[0] = c00 * inv;
            inverse_jacobian[1] = (j[2] * j[7] - j[1] * j[8]) * inv;
            inverse_jacobian[2] = (j[1] * j[5] - j[2] * j[4]) * inv;
            inverse_jacobian[3] = c01 * inv;
            inverse_jacobian[4] = (j[0] * j[8] - j[2] * j[6]) * inv;
            inverse_jacobian[5] = (j[2] * j[3] - j[0] * j[5]) * inv;
            inverse_jacobian[6] = c02 * inv;
            inverse_jacobian[7] = (j[1] * j[6] - j[0] * j[7]) * inv;
            inverse_jacobian[8] = (j[0] * j[4] - j[1] * j[3]) * inv;
            return dj;
        }
    }
}

// Turns the natural gradients in dshape or dshape_hq into global ones. EvaluateJacobian must have
// run for the same order, since it supplies both the gradients and the geometry. SetOrder makes
// this order the current one, with its number of active nodes.
void CElement::GlobalShapeGradients(int eval_order)
{
    SetOrder(eval_order);
    const bool quadratic = eval_order == 2;
    const int n = quadratic ? node_count_hq : node_count;
    double* d = quadratic ? dshape_hq : dshape;
    const int o = quadratic ? 1 : 0;
    const bool affine = !quadratic && affine_type_;
    // A linear simplex serves its one point for the rest of the binding,
    // any other element the point of the last EvaluateJacobian once.
    if ((affine ? kept_[0].known : geometry_point_ >= 0 && geometry_order_ == eval_order))
    {
        const KeptGeometry& k = kept_[o];
        const int entry = affine ? 0 : geometry_point_;
        const double* kept = k.block + entry * k.stride + 1;
        if (k.inverse_jacobian)
            NaturalToGlobal(*k.rule, entry, kept, d);
        else
            std::memcpy(d, kept,
                        std::min(std::max(element_dimension, problem_dimension), 3) * n *
                            sizeof(double));
        // The point is used up. A second call without a new EvaluateJacobian takes the path below,
        // which transforms whatever dshape holds at that time.
        if (!affine)
            geometry_point_ = -1;
        return;
    }
    // Reached for points outside the tables. The gradients are transformed in place, so they still
    // have to be the natural ones.
    CurrentJacobian();
    TransformGradients(d, n, inverse_jacobian);
}

// Reads the linear table alone, which suffices because inverse Jacobians are kept only at order 1.
void CElement::NaturalToGlobal(const ReferenceRule& rule, int g, const double* a, double* d) const
{
    const int natural = rule.dimension * rule.node_count;
    std::memcpy(d, rule.dshape.data() + g * natural, natural * sizeof(double));
    TransformGradients(d, rule.node_count, a);
}

// The result points either into the kept block or to dshape. In the second case the next call
// overwrites it, so the gradients of two points cannot be held at once.
const double* CElement::KeptPointGradients(int g)
{
    const KeptGeometry& k = kept_[0];
    const double* kept = k.block + g * k.stride + 1;
    if (!k.inverse_jacobian)
        return kept;
    NaturalToGlobal(*k.rule, g, kept, dshape);
    return dshape;
}

// Multiplies the natural gradients by the inverse Jacobian a and, for an element of lower
// dimension than the problem, turns the result from the element's axes to the global ones.
// Components lie n apart. d may be the same array as natural, because the values of a node are
// read before any of them is written.
void CElement::TransformGradients(const double* natural, double* d, int n, const double* a) const
{
    const double* g = natural;
    switch (element_dimension)
    {
        case 1:
            for (int i = 0; i < n; ++i)
                d[i] = g[i] * a[0];
            break;
        case 2:
            for (int i = 0; i < n; ++i)
            {
                const double g0 = g[i];
                const double g1 = g[n + i];
                d[i] = a[0] * g0 + a[1] * g1;
                d[n + i] = a[2] * g0 + a[3] * g1;
            }
            break;
        case 3:
            for (int i = 0; i < n; ++i)
            {
                const double g0 = g[i];
                const double g1 = g[n + i];
                const double g2 = g[2 * n + i];
                d[i] = a[0] * g0 + a[1] * g1 + a[2] * g2;
                d[n + i] = a[3] * g0 + a[4] * g1 + a[5] * g2;
                d[2 * n + i] = a[6] * g0 + a[7] * g1 + a[8] * g2;
            }
            break;
        default:
            return;
    }
    if (element_dimension >= problem_dimension)
        return;
    const double* t = transform_;
    const int components = std::min(problem_dimension, 3);
    // A line has a gradient along its own axis alone, and the global components are its share
    // along column 0 of the tensor.
    if (element_dimension == 1)
    {
        for (int i = 0; i < n; ++i)
        {
            const double g = d[i];
            for (int c = 0; c < components; ++c)
                d[c * n + i] = g * t[3 * c];
        }
        return;
    }
    // A surface combines columns 0 and 1 of the tensor. All three components are written, so d
    // needs room for 3 n values although the element has only two natural directions.
    for (int i = 0; i < n; ++i)
    {
        const double g0 = d[i];
        const double g1 = d[n + i];
        for (int c = 0; c < 3; ++c)
            d[c * n + i] = g0 * t[3 * c] + g1 * t[3 * c + 1];
    }
}

// Uses the shape values of the last EvaluateShapeFunctions for this order; after a change of point
// that has to be called first.
double CElement::InterpolateNodalValues(const double* values, int eval_order) const
{
    const bool quadratic = eval_order == 2;
    const double* n = quadratic ? shape_hq : shape;
    const int count = quadratic ? node_count_hq : node_count;
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += n[i] * values[i];
    return sum;
}

namespace
{
// Node values of `slot` at the element's first `count` nodes.
void GatherNodeValues(const CQVProcess* process, int slot, const int* nodes, int count,
                      double* out)
{
    // A negative slot stands for a variable the process does not have. Stopping here avoids
    // reading the node values with such an index.
    if (slot < 0)
        trx::FatalError("Error: CElement: the ", process->TypeName(),
                        " process has no node variable in slot ", slot, "\n");
    for (int i = 0; i < count; ++i)
        out[i] = process->NodeValueAt(nodes[i], slot);
}
}  // namespace

double CElement::InterpolateProcessVariable(int slot, const CQVProcess* process,
                                            int eval_order) const
{
    double values[kMaxElementNodes];
    const int count = eval_order == 2 ? node_count_hq : node_count;
    GatherNodeValues(process, slot, nodes, count, values);
    return InterpolateNodalValues(values, eval_order);
}

double CElement::InterpolateNodeVariable(const CQVProcess* process, int slot) const
{
    return InterpolateProcessVariable(slot, process, 1);
}

// The plain mean of the corner nodes. It needs no shape values and hence no current point.
double CElement::AverageNodeValues(int slot, const CQVProcess* process) const
{
    double values[kMaxElementNodes];
    GatherNodeValues(process, slot, nodes, node_count, values);
    double sum = 0.0;
    for (int i = 0; i < node_count; ++i)
        sum += values[i];
    return node_count > 0 ? sum / node_count : 0.0;
}

// Works in whatever frame LoadMeshElement stored: the point is global when global coordinates were
// kept, and local to the element after a projection.
void CElement::RealCoordinatesAtGaussPoint(double* point)
{
    EvaluateShapeFunctions(order);
    const double* n = order == 2 ? shape_hq : shape;
    point[0] = point[1] = point[2] = 0.0;
    for (int i = 0; i < active_node_count; ++i)
    {
        point[0] += n[i] * node_x[i];
        point[1] += n[i] * node_y[i];
        point[2] += n[i] * node_z[i];
    }
}

// Interpolates node_x, the radial coordinate, with the linear functions at either order. It leaves
// its result in radius, which the hoop terms read, and overwrites shape with the values at unit.
double CElement::AxisymmetricRadius()
{
    EvaluateShapeFunctions(1);
    radius = 0.0;
    for (int i = 0; i < node_count; ++i)
        radius += shape[i] * node_x[i];
    return radius;
}

// Replaces nodal values by the integral of N_j times the interpolated field over the face, the
// nodal loads that do the same work. A constant 2 on a linear line of length 3 becomes 3 at each
// end. The determinant is taken as constant, so the measure of the element times the reference
// weights is enough.
void CElement::FaceIntegration(double* values)
{
    const bool quadratic = order == 2;
    int count = active_node_count;
    if (quadratic && element_type == kQuad)
    {
        // Stays in force after the call, until the next ConfigNumerics restores the 9-node
        // functions.
        shape_function_hq = ShapeFunctionQuad8;
        quad8_face_ = true;
        count = std::min(count, 8);
    }
    const double* n = quadratic ? shape_hq : shape;
    const double area = mesh_element->volume;
    const int axis = gauss_points_per_axis;
    // Collected separately, because every Gauss point still interpolates the original values.
    double q[kMaxElementNodes] = {};
    double factor = 0.0;
    bool reported = false;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        switch (element_type)
        {
            case kLine:
                unit[0] = GaussLegendrePoint(axis, g);
                factor = area * 0.5 * GaussLegendreWeight(axis, g);
                break;
            case kQuad:
                unit[0] = GaussLegendrePoint(axis, g / axis);
                unit[1] = GaussLegendrePoint(axis, g % axis);
                factor = area * 0.25 * GaussLegendreWeight(axis, g / axis) *
                         GaussLegendreWeight(axis, g % axis);
                break;
            case kTri:
                SamplePointTri3(g, unit);
                // The determinant of a triangle is twice its area, as the reference triangle has
                // area 1/2. A point of weight 1/6 stands for a third of the face.
                factor = area * 2.0 * unit[2];
                break;
            default:
                // The factor stays 0 for other types, so their values come back as zeros after a
                // single warning.
                if (!reported)
                    trx::WarningToStderr(kFaceType, "\n");
                reported = true;
                break;
        }
        EvaluateShapeFunctions(order);
        double s = 0.0;
        for (int k = 0; k < count; ++k)
            s += n[k] * values[k];
        for (int j = 0; j < count; ++j)
            q[j] += n[j] * s * factor;
    }
    for (int j = 0; j < count; ++j)
        values[j] = q[j];
}

// Moves unit without choosing a Gauss point. The shape values and the Jacobian must be evaluated
// afterwards to belong to the centre.
void CElement::SetCenterPoint()
{
    unit[0] = unit[1] = unit[2] = 0.0;
    if (element_type == kTri || element_type == kPrism)
        unit[0] = unit[1] = 0.3333333333333333;
    else if (element_type == kTet)
        unit[0] = unit[1] = unit[2] = 0.25;
}

// The factor that moves the outermost Gauss points to the corners. Two points per axis lie at
// 0.577 and give 1.732, three reach 0.775 and give 1.291.
double CElement::ExtrapolationScale() const
{
    if (element_type != kQuad && element_type != kHex)
        return 0.0;
    double largest = 0.0;
    for (int g = 0; g < gauss_points_per_axis; ++g)
        largest = std::max(largest, std::fabs(GaussLegendrePoint(gauss_points_per_axis, g)));
    // One point per axis lies at the centre: there is nothing to scale.
    return largest > 0.0 ? 1.0 / largest : 0.0;
}

namespace
{
// Natural coordinates of the corner nodes of the linear simplices.
constexpr double kTriNodes[3][2] = {{0, 0}, {1, 0}, {0, 1}};
constexpr double kTetNodes[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// The point whose linear shape values, applied to the Gauss values of the
// simplex rule's points p[0..dim] (natural coordinates), give the linear
// field of those values at the natural point `node`: the coordinates of
// `node` in the frame whose origin is p[0] and whose axes run to p[1..dim].
template <int Dim>
void GaussFrameCoordinates(const double (&p)[Dim + 1][4], const double* node, double* out)
{
    // Column k of a is the axis from p[0] to p[k + 1], and r is the offset of the node. Solving a
    // out = r gives the node's coordinates along these axes.
    double a[Dim][Dim];
    double r[Dim];
    for (int i = 0; i < Dim; ++i)
    {
        for (int k = 0; k < Dim; ++k)
            a[i][k] = p[k + 1][i] - p[0][i];
        r[i] = node[i] - p[0][i];
    }
    // Gaussian elimination (the frames of the rules are well conditioned).
    for (int c = 0; c < Dim; ++c)
    {
        // The largest entry of the column is brought up as divisor; without the exchange a zero on
        // the diagonal would end in a division by zero.
        int pivot = c;
        for (int i = c + 1; i < Dim; ++i)
            if (std::fabs(a[i][c]) > std::fabs(a[pivot][c]))
                pivot = i;
        for (int k = 0; k < Dim; ++k)
            std::swap(a[c][k], a[pivot][k]);
        std::swap(r[c], r[pivot]);
        for (int i = c + 1; i < Dim; ++i)
        {
            const double f = a[i][c] / a[c][c];
            for (int k = c; k < Dim; ++k)
                a[i][k] -= f * a[c][k];
            r[i] -= f * r[c];
        }
    }
    for (int c = Dim - 1; c >= 0; --c)
    {
        double v = r[c];
        for (int k = c + 1; k < Dim; ++k)
            v -= a[c][k] * out[k];
        out[c] = v / a[c][c];
    }
}
// Signs of the corners of the 4-node quadrilateral.
constexpr double kQuadCornerSigns[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
}  // namespace

// Sets unit to the place where the linear shape functions, applied to Gauss values as if these sat
// at the nodes, give the value at the real node. It lies outside the reference element for a node
// beyond the Gauss points. For quadrilaterals and hexahedra extrapolation_scale must be set
// before.
void CElement::SetExtrapolationPoint(int node)
{
    const double x = extrapolation_scale;
    switch (element_type)
    {
        case kLine:
            // The end node -1 or +1 in the frame of the two Gauss points.
            if (node == 0 || node == 1)
                unit[0] = (node == 0 ? 1.0 : -1.0) / GaussLegendrePoint(2, 0);
            return;
        case kQuad:
        case kHex:
        {
            // Nodes 4 to 7 of a hexahedron repeat the corners 0 to 3 with the third coordinate
            // reversed: node 5 is corner 1 at -x.
            const int corner = ((node % 4) + 4) % 4;
            unit[0] = kQuadCornerSigns[corner][0] * x;
            unit[1] = kQuadCornerSigns[corner][1] * x;
            if (element_type == kHex)
                unit[2] = node < 4 ? x : -x;
            return;
        }
        case kTri:
            if (node >= 0 && node < 3)
            {
                double p[3][4];
                for (int g = 0; g < 3; ++g)
                    SamplePointTri3(g, p[g]);
                GaussFrameCoordinates<2>(p, kTriNodes[node], unit);
            }
            return;
        case kTet:
            // Gauss points 1 to 4 (point 0 is the centre).
            if (node >= 0 && node < 4)
            {
                double p[4][4];
                for (int g = 0; g < 4; ++g)
                    SamplePointTet5(g + 1, p[g]);
                GaussFrameCoordinates<3>(p, kTetNodes[node], unit);
            }
            return;
        case kPyramid:
            SamplePointPyramid5(node, unit);
            return;
        default:
            unit[0] = unit[1] = unit[2] = 0.0;
            return;
    }
}

namespace
{
// Nodes by the signs (-, 0, +) of r and s: [r + 1][s + 1].
constexpr int kQuad9BySign[3][3] = {{2, 5, 1}, {6, 8, 4}, {3, 7, 0}};
// Nodes of the 20-node hexahedron by the signs of t, r and s.
constexpr int kHex20BySign[3][3][3] = {
    {{6, 13, 5}, {14, -1, 12}, {7, 15, 4}},    // t < 0
    {{18, -1, 17}, {-1, -1, -1}, {19, -1, 16}},  // t = 0
    {{2, 9, 1}, {10, -1, 8}, {3, 11, 0}}};     // t > 0

int SignOf(double v)
{
    // The middle point of an odd rule may come out as a tiny number of either sign; it has to
    // count as the centre.
    if (std::fabs(v) < kZeroAbscissa)
        return 0;
    return v > 0.0 ? 1 : -1;
}
}  // namespace

// Finds the node on whose side a Gauss point lies, from the signs of its coordinates. In a 3 x 3
// quadrilateral the corner points give nodes 0 to 3 and the others 4 to 8. In a hexahedron points
// without a matching node, such as the centre of a face, give -1.
int CElement::GetLocalIndex(int i, int j, int k) const
{
    const int n = gauss_points_per_axis;
    if (element_type != kQuad && element_type != kHex)
    {
        trx::WarningToStderr(kLocalIndexType, "\n");
        return -1;
    }
    const int r = SignOf(GaussLegendrePoint(n, i)) + 1;
    const int s = SignOf(GaussLegendrePoint(n, j)) + 1;
    if (element_type == kQuad)
        return kQuad9BySign[r][s];
    const int t = SignOf(GaussLegendrePoint(n, k)) + 1;
    return kHex20BySign[t][r][s];
}

double CElement::AverageGaussValues(const double* values) const
{
    double sum = 0.0;
    for (int g = 0; g < gauss_points_per_axis; ++g)
        sum += values[g];
    return gauss_points_per_axis > 0 ? sum / gauss_points_per_axis : 0.0;
}

// Returns the slots and weights of the current element type, built once and reused while points
// and node count stay the same. Building them moves gauss_point, unit and shape, so after an
// extrapolation the caller has to set its point anew.
const CElement::ExtrapolationTable& CElement::ExtrapolationTableOfElement()
{
    const int type = element_type >= 1 && element_type <= 7 ? element_type : 0;
    ExtrapolationTable& t = extrapolation_tables_[type];
    const int n = node_count;
    if (t.per_axis == gauss_points_per_axis && t.point_count == gauss_point_count &&
        t.node_count == n)
        return t;
    const int points = std::min(gauss_point_count, kMaxGaussPoints);
    int i = 0, j = 0, k = 0;
    for (int g = 0; g < points; ++g)
    {
        SetGaussPoint(g, i, j, k);
        int slot = g;
        if (element_type == kQuad || element_type == kHex)
        {
            slot = GetLocalIndex(i, j, k);
            // Points that belong to mid-side or centre nodes are left out, as the extrapolation
            // works with the corner nodes.
            if (slot < 0 || slot >= n)
                slot = -1;
        }
        t.slots[g] = slot;
    }
    // Must precede the loop below, where SetExtrapolationPoint reads it.
    if (element_type == kQuad || element_type == kHex)
        extrapolation_scale = ExtrapolationScale();
    if (extrapolation_method == 0)
        for (int a = 0; a < n && a < kMaxElementNodes; ++a)
        {
            SetExtrapolationPoint(a);
            EvaluateShapeFunctions(1);
            // Row a holds the share of each stored Gauss value in node a. For a 2 x 2
            // quadrilateral, 1.732 in both directions gives 1.866, -0.5, 0.134 and -0.5, which add
            // up to 1, so a constant field is reproduced.
            for (int b = 0; b < n; ++b)
                t.weights[a * n + b] = shape[b];
        }
    t.per_axis = gauss_points_per_axis;
    t.point_count = gauss_point_count;
    t.node_count = n;
    return t;
}

// Sorts the Gauss values into the order of the nodes and multiplies them by the weights of the
// table. Extrapolated values may exceed the range of the Gauss values, as some weights are
// negative. node_values receives node_count numbers, one per corner node.
void CElement::ExtrapolateToNodes(const double* gauss_values, double* node_values)
{
    const int n = node_count;
    const ExtrapolationTable& t = ExtrapolationTableOfElement();
    // Stored by node for quadrilaterals and hexahedra, by Gauss point else;
    // only the places written or read below are cleared.
    const int points = std::min(gauss_point_count, kMaxGaussPoints);
    // The first point of the tetrahedron rule is its centre; the four after it form the frame that
    // SetExtrapolationPoint uses.
    const int start = element_type == kTet ? 1 : 0;
    double stored[kMaxGaussPoints];
    const int used =
        std::min(kMaxGaussPoints, std::max({points, start + n, gauss_points_per_axis}));
    std::fill(stored, stored + used, 0.0);
    for (int g = 0; g < points; ++g)
        if (t.slots[g] >= 0)
            stored[t.slots[g]] = gauss_values[g];
    // Repeated here because a table that is already built returns without setting it, and the
    // member may still hold the scale of another element type.
    if (element_type == kQuad || element_type == kHex)
        extrapolation_scale = ExtrapolationScale();
    for (int a = 0; a < n; ++a)
    {
        if (extrapolation_method == 2)
        {
            node_values[a] = AverageGaussValues(stored);
            continue;
        }
        if (extrapolation_method != 0)
        {
            // Methods other than 0 and 2 give zeros, so the caller's array is defined in every
            // case.
            node_values[a] = 0.0;
            continue;
        }
        const double* w = t.weights + a * n;
        double sum = 0.0;
        for (int g = start; g < start + n; ++g)
            sum += w[g - start] * stored[g];
        node_values[a] = sum;
    }
}
}  // namespace FiniteElement
