// Element geometry: measures and representative lengths, centres, normals,
// edge normals and the local-axis tensors of single elements.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <memory>

#include "base/run_warnings.h"
#include "math/vector3_helpers.h"
#include "mesh/mesh_element.h"

namespace MeshLib
{
namespace
{
// Shared by the measuring methods and StoreVolume, so an unknown type is reported with the same
// text from each.
constexpr const char* kVolumeTypeNotHandled =
    "Error in CElem::ComputeVolume() - MshElemType not handled";

// Corner quadruples whose tetrahedron volumes sum to the element's volume.
constexpr int kHexTets[6][4] = {{4, 7, 5, 0}, {5, 3, 1, 0}, {5, 7, 3, 0},
                                {5, 7, 6, 2}, {1, 3, 5, 2}, {3, 7, 5, 2}};
// Corners 0 to 2 form one triangular face and 3 to 5 the opposite one, with 3 above 0.
constexpr int kPrismTets[3][4] = {{0, 1, 2, 3}, {1, 4, 2, 3}, {2, 4, 5, 3}};
// The base is cut along its diagonal 0-2 and both halves are joined to the apex, corner 4.
constexpr int kPyramidTets[2][4] = {{0, 1, 2, 4}, {2, 3, 0, 4}};

// Coordinates of the element's local nodes, copied once.
struct LocalCoordinates
{
    double xyz[8][3];
    const double* operator[](int k) const { return xyz[k]; }
};

// False when the element lacks node objects for its corners.
bool GatherCorners(const CElem& e, LocalCoordinates& c)
{
    // The upper limit of 8 protects the fixed array in LocalCoordinates. On a false return c may
    // be partly filled, so callers must not read it.
    const int n = e.node_count;
    if (n <= 0 || n > 8 || e.nodes.Size() < static_cast<std::size_t>(n))
        return false;
    for (int k = 0; k < n; ++k)
    {
        const CNode* node = e.nodes[k];
        if (node == nullptr)
            return false;
        c.xyz[k][0] = node->x;
        c.xyz[k][1] = node->y;
        c.xyz[k][2] = node->z;
    }
    return true;
}

// The same from a block of node coordinates (node v at coordinates[3 v]).
bool GatherCorners(const CElem& e, const double* coordinates, LocalCoordinates& c)
{
    const int n = e.node_count;
    if (n <= 0 || n > 8 || e.node_indices.Size() < static_cast<std::size_t>(n))
        return false;
    for (int k = 0; k < n; ++k)
    {
        // The node index selects the block entry directly, so coordinates must cover the largest
        // index in node_indices; only the number of indices is checked here.
        const double* p = coordinates + 3 * static_cast<std::size_t>(e.node_indices[k]);
        c.xyz[k][0] = p[0];
        c.xyz[k][1] = p[1];
        c.xyz[k][2] = p[2];
    }
    return true;
}

// Taking the table by reference lets N follow from its size, so a table can gain or lose rows
// without a separate count to update.
template <std::size_t N>
double SumOfTets(const LocalCoordinates& c, const int (&tets)[N][4])
{
    double v = 0.0;
    for (const auto& t : tets)
        v += MTetraVolume(c[t[0]], c[t[1]], c[t[2]], c[t[3]]);
    return v;
}

void Difference(const double* a, const double* b, double* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}

// The measure of a known type from its corners.
double MeasureOf(MshElemType::type type, const LocalCoordinates& c)
{
    switch (type)
    {
        case MshElemType::LINE:
            return MCalcDistance(c[0], c[1]);
        case MshElemType::QUAD:
            // The quadrilateral is cut along the diagonal 0-2, which also gives a defined area
            // when its four corners are not in one plane.
            return MTriangleArea(c[2], c[3], c[0]) + MTriangleArea(c[0], c[1], c[2]);
        case MshElemType::HEXAHEDRON:
            return SumOfTets(c, kHexTets);
        case MshElemType::TRIANGLE:
            return MTriangleArea(c[0], c[1], c[2]);
        case MshElemType::TETRAHEDRON:
            return MTetraVolume(c[0], c[1], c[2], c[3]);
        case MshElemType::PRISM:
            return SumOfTets(c, kPrismTets);
        case MshElemType::PYRAMID:
            return SumOfTets(c, kPyramidTets);
        default:
            return 0.0;
    }
}

// Stores the measure m in volume and sets representative_length.
void StoreVolume(CElem& e, double m)
{
    // The length follows from the measure by type: a quadrilateral of area 4 gets 2, and a
    // hexahedron of volume 8 gets about 2. An unhandled type still has its volume stored but keeps
    // its earlier length.
    double& representative_length = e.representative_length;
    e.volume = m;
    switch (e.elem_type)
    {
        case MshElemType::LINE:
            representative_length = m;
            break;
        case MshElemType::QUAD:
            representative_length = std::sqrt(m);
            break;
        case MshElemType::HEXAHEDRON:
        case MshElemType::PRISM:
            representative_length = std::pow(m, 0.3333333333333333);
            break;
        case MshElemType::TRIANGLE:
            representative_length = 4.0 * std::sqrt(m);
            break;
        case MshElemType::TETRAHEDRON:
            representative_length = 6.0 * std::sqrt(m);
            break;
        case MshElemType::PYRAMID:
            representative_length = 0.0;
            break;
        default:
            trx::WarningToStderr(kVolumeTypeNotHandled, "\n");
            break;
    }
}
}  // namespace

double CElem::CalcElementVolume() const
{
    LocalCoordinates c;
    // The type is tested before the corners are gathered, so an unknown type gives a warning,
    // while missing node objects give 0 silently.
    const bool known = PropertiesOf(elem_type) != nullptr;
    if (!known)
    {
        trx::WarningToStderr(kVolumeTypeNotHandled, "\n");
        return 0.0;
    }
    if (!GatherCorners(*this, c))
        return 0.0;
    return MeasureOf(elem_type, c);
}

void CElem::ComputeVolume()
{
    StoreVolume(*this, CalcElementVolume());
}

// Works from node_indices and the coordinate block alone, without touching node objects. If the
// corners cannot be gathered the volume becomes 0, yet the centre is still averaged over whatever
// indices exist.
void CElem::ComputeVolumeAndCentre(const double* coordinates)
{
    double m = 0.0;
    LocalCoordinates c;
    if (PropertiesOf(elem_type) == nullptr)
        trx::WarningToStderr(kVolumeTypeNotHandled, "\n");
    else if (GatherCorners(*this, coordinates, c))
        m = MeasureOf(elem_type, c);
    StoreVolume(*this, m);
    const int n = std::min(node_count, static_cast<int>(node_indices.Size()));
    double sum[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < n; ++k)
    {
        const double* p = coordinates + 3 * static_cast<std::size_t>(node_indices[k]);
        sum[0] += p[0];
        sum[1] += p[1];
        sum[2] += p[2];
    }
    // The centre is the plain mean of the nodes, not weighted by area or volume; with no nodes it
    // is set to the origin.
    for (int i = 0; i < 3; ++i)
        gravity_centre[i] = n > 0 ? sum[i] / n : 0.0;
}

void CElem::ComputeGravityCentre()
{
    const int n = std::min(node_count, static_cast<int>(nodes.Size()));
    double sum[3] = {0.0, 0.0, 0.0};
    // Null nodes are skipped, so the mean must be divided by the nodes actually added rather than
    // by n.
    int counted = 0;
    for (int k = 0; k < n; ++k)
    {
        const CNode* node = nodes[k];
        if (node == nullptr)
            continue;
        sum[0] += node->x;
        sum[1] += node->y;
        sum[2] += node->z;
        ++counted;
    }
    for (int i = 0; i < 3; ++i)
        gravity_centre[i] = counted > 0 ? sum[i] / counted : 0.0;
}

void CElem::ComputeNormalVector()
{
    if (elem_type != MshElemType::TRIANGLE && elem_type != MshElemType::QUAD)
        return;
    LocalCoordinates c;
    if (!GatherCorners(*this, c))
        return;
    // Allocated only once the corners are known, and reused on later calls; an early return leaves
    // any earlier normal as it was.
    std::unique_ptr<double[]>& normal = Rare().normal;
    if (normal == nullptr)
        normal = std::make_unique<double[]>(3);
    double a[3];
    double b[3];
    Difference(c[1], c[0], a);
    // Both vectors start at corner 0 and run along its two sides, so the neighbour on the far side
    // is corner 2 in a triangle and 3 in a quadrilateral. Corners (0,0,0), (1,0,0), (0,1,0) give
    // the normal (0,0,1).
    Difference(c[elem_type == MshElemType::TRIANGLE ? 2 : 3], c[0], b);
    MCrossProduct(a, b, normal.get());
    MNormalizeVec(normal.get(), 3);
}

// Crosses the side from i to j with the element's normal, giving a unit vector in the element's
// plane. With i to j in corner order it points outward: side (1,0,0) and normal (0,0,1) give
// (0,-1,0). Swapping i and j reverses it. On an unsuitable type, index or missing corner, out is
// left unwritten, so the caller must not rely on it then.
void CElem::ComputeEdgeNormal(int i, int j, double* out) const
{
    if (elem_type != MshElemType::TRIANGLE && elem_type != MshElemType::QUAD)
        return;
    LocalCoordinates c;
    if (i < 0 || j < 0 || i >= node_count || j >= node_count || !GatherCorners(*this, c))
        return;
    double side[3];
    double a[3];
    double b[3];
    double n[3];
    Difference(c[j], c[i], side);
    Difference(c[1], c[0], a);
    Difference(c[2], c[1], b);
    MCrossProduct(a, b, n);
    MNormalizeVec(n, 3);
    MCrossProduct(side, n, out);
    MNormalizeVec(out, 3);
}

void CElem::FillTransformMatrix()
{
    // An existing tensor is kept as it is, so calling this again after nodes have moved does not
    // refresh the axes.
    if (TransformTensor() != nullptr)
        return;
    const bool line = elem_type == MshElemType::LINE;
    const bool plane = elem_type == MshElemType::TRIANGLE || elem_type == MshElemType::QUAD;
    LocalCoordinates c;
    if ((!line && !plane) || !GatherCorners(*this, c))
        return;
    Rare().transform_tensor = std::make_unique<Math_Group::Matrix>(3, 3);

    double e1[3];
    double e2[3] = {0.0, 0.0, 0.0};
    double e3[3];
    // The first local axis runs from corner 0 to corner 1 for lines and plane elements alike.
    Difference(c[1], c[0], e1);
    MNormalizeVec(e1, 3);
    if (line)
    {
        // A direction normal to the line: a coordinate axis when the line
        // runs along one, else minus its first non-zero component.
        const double ax = std::fabs(e1[0]);
        const double ay = std::fabs(e1[1]);
        const double az = std::fabs(e1[2]);
        if (ax > 0.0 && ay + az < DBL_MIN)
            e2[2] = 1.0;
        else if (ay > 0.0 && az + ax < DBL_MIN)
            e2[0] = 1.0;
        else if (az > 0.0 && ax + ay < DBL_MIN)
            e2[1] = 1.0;
        else
            for (int k = 0; k < 3; ++k)
                if (std::fabs(e1[k]) > 0.0)
                {
                    // This only has to be not parallel to e1, since the cross products below make
                    // it perpendicular. For e1 = (0.6, 0.8, 0) the start is (-0.6, 0, 0), which
                    // ends as e3 = (0,0,1) and e2 = (-0.8, 0.6, 0).
                    e2[k] = -e1[k];
                    break;
                }
    }
    else
        Difference(c[2], c[1], e2);
    // The order matters: e3 is taken from the provisional e2, then e2 is rebuilt from e3 and e1.
    // The result is a right-handed orthonormal set even where the sides of the element are not at
    // right angles.
    MCrossProduct(e1, e2, e3);
    MNormalizeVec(e3, 3);
    MCrossProduct(e3, e1, e2);
    MNormalizeVec(e2, 3);

    // The local axes are the columns, so multiplying a local vector by this matrix gives global
    // components, and its transpose does the reverse.
    Math_Group::Matrix& t = *TransformTensor();
    for (int i = 0; i < 3; ++i)
    {
        t(i, 0) = e1[i];
        t(i, 1) = e2[i];
        t(i, 2) = e3[i];
    }
}
}  // namespace MeshLib
