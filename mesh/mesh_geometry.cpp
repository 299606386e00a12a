// Element geometry over the whole mesh: transform tensors of the
// lower-dimensional elements, boundary face normals, the element that
// contains a point and node patch areas.

#include <cfloat>
#include <cmath>
#include <memory>

#include "math/vector3_helpers.h"
#include "mesh/fem_mesh.h"

namespace
{
using MeshLib::CElem;
using MeshLib::CNode;

// Containment tolerance of FindElementByPoint (relative to the element's measure).
constexpr double kContainsTolerance = 1e-9;

// Triangles of each solid's surface; the tetrahedra they form with a point
// fill the solid exactly when the point lies inside it.
constexpr int kHexSurface[12][3] = {{0, 1, 3}, {3, 1, 2}, {1, 5, 2}, {2, 5, 6},
                                    {2, 6, 3}, {3, 6, 7}, {3, 7, 0}, {0, 7, 4},
                                    {0, 4, 1}, {1, 4, 5}, {4, 7, 5}, {5, 7, 6}};
constexpr int kTetSurface[4][3] = {{1, 3, 2}, {0, 2, 3}, {1, 0, 3}, {1, 2, 0}};
constexpr int kPrismSurface[8][3] = {{0, 1, 2}, {3, 5, 4}, {0, 3, 1}, {1, 3, 4},
                                     {1, 4, 2}, {2, 4, 5}, {2, 5, 0}, {0, 5, 3}};
constexpr int kPyramidSurface[6][3] = {{0, 1, 3}, {1, 2, 3}, {0, 4, 1},
                                       {1, 2, 4}, {2, 4, 3}, {3, 4, 0}};

struct Xyz
{
    double v[3];
};

Xyz CoordsOf(const CNode& n)
{
    return {{n.x, n.y, n.z}};
}

bool IsSolid(MshElemType::type t)
{
    return t == MshElemType::HEXAHEDRON || t == MshElemType::TETRAHEDRON ||
           t == MshElemType::PRISM || t == MshElemType::PYRAMID;
}

template <std::size_t N>
double ConeSum(const CElem& e, const double* p, const int (&surface)[N][3])
{
    double s = 0.0;
    for (const auto& t : surface)
    {
        const Xyz a = CoordsOf(*e.nodes[t[0]]);
        const Xyz b = CoordsOf(*e.nodes[t[1]]);
        const Xyz c = CoordsOf(*e.nodes[t[2]]);
        s += MTetraVolume(a.v, b.v, c.v, p);
    }
    return s;
}

double FanArea(const CElem& e, const double* p, int corners)
{
    double s = 0.0;
    for (int k = 0; k < corners; ++k)
    {
        const Xyz a = CoordsOf(*e.nodes[k]);
        const Xyz b = CoordsOf(*e.nodes[(k + 1) % corners]);
        s += MTriangleArea(a.v, b.v, p);
    }
    return s;
}

// Whether e (with node objects and a positive measure) contains p.
bool Contains(const CElem& e, const double* p)
{
    const double v = e.volume;
    double s = 0.0;
    switch (e.elem_type)
    {
        case MshElemType::LINE:
        {
            const Xyz a = CoordsOf(*e.nodes[0]);
            const Xyz b = CoordsOf(*e.nodes[1]);
            const double l = MCalcDistance(a.v, b.v);
            if (!(l > 0.0))
                return false;
            return (MCalcDistance(p, b.v) + MCalcDistance(p, a.v) - l) / l < kContainsTolerance;
        }
        case MshElemType::QUAD:
            s = FanArea(e, p, 4);
            break;
        case MshElemType::TRIANGLE:
            s = FanArea(e, p, 3);
            break;
        case MshElemType::HEXAHEDRON:
            s = ConeSum(e, p, kHexSurface);
            break;
        case MshElemType::TETRAHEDRON:
            s = ConeSum(e, p, kTetSurface);
            break;
        case MshElemType::PRISM:
            s = ConeSum(e, p, kPrismSurface);
            break;
        case MshElemType::PYRAMID:
            s = ConeSum(e, p, kPyramidSurface);
            break;
        default:
            return false;
    }
    return v > 0.0 && std::fabs(s - v) / v < kContainsTolerance;
}

bool HasCornerObjects(const CElem& e)
{
    if (e.node_count <= 0 || e.nodes.Size() < static_cast<std::size_t>(e.node_count))
        return false;
    for (int k = 0; k < e.node_count; ++k)
        if (e.nodes[k] == nullptr)
            return false;
    return true;
}
}  // namespace

void CFEMesh::FillTransformMatrices(bool momentum_process)
{
    bool only_solids = true;
    for (const CElem* e : elements)
        only_solids = only_solids && IsSolid(e->elem_type);
    if (only_solids)
        return;
    const bool plane = coordinate_system == 21 || coordinate_system == 22;
    if (coordinate_system != 32 && !(plane && (mixed_dimensions || momentum_process)))
        return;
    for (CElem* e : elements)
    {
        if (!e->marked)
            continue;
        const bool line = e->elem_type == MshElemType::LINE;
        const bool face =
            e->elem_type == MshElemType::TRIANGLE || e->elem_type == MshElemType::QUAD;
        if (line || (face && coordinate_system == 32))
            e->FillTransformMatrix();
    }
}

void CFEMesh::ComputeFaceNormals()
{
    if (!face_normals.empty())
        return;
    face_normals.reserve(faces.size());
    for (CElem* face : faces)
    {
        auto normal = std::make_unique<double[]>(3);
        normal[0] = normal[1] = normal[2] = 0.0;
        const CElem* owner = face->owner;
        if (owner != nullptr && owner->marked && face->nodes.Size() >= 2)
        {
            int local[2] = {-1, -1};
            for (int i = 0; i < 2; ++i)
                for (int k = 0; k < owner->node_count && k < static_cast<int>(owner->nodes.Size());
                     ++k)
                    if (owner->nodes[k] == face->nodes[i])
                    {
                        local[i] = k;
                        break;
                    }
            // In the face's own node order the side runs with the owner,
            // so the normal points out of it.
            if (local[0] >= 0 && local[1] >= 0)
                owner->ComputeEdgeNormal(local[0], local[1], normal.get());
        }
        face_normals.push_back(std::move(normal));
        face->ComputeVolume();
    }
}

void CFEMesh::OrientFaceNormals()
{
    const double tolerance = std::sqrt(DBL_EPSILON);
    for (CElem* face : faces)
    {
        const CElem* owner = face->owner;
        if (owner == nullptr || !HasCornerObjects(*owner) || !HasCornerObjects(*face))
            continue;
        double v[3] = {0.0, 0.0, 0.0};
        for (int k = 0; k < owner->node_count; ++k)
        {
            v[0] += owner->nodes[k]->x / owner->node_count;
            v[1] += owner->nodes[k]->y / owner->node_count;
            v[2] += owner->nodes[k]->z / owner->node_count;
        }
        v[0] -= face->nodes[0]->x;
        v[1] -= face->nodes[0]->y;
        v[2] -= face->nodes[0]->z;
        MNormalizeVec(v, 3);

        face->ComputeVolume();
        face->FillTransformMatrix();
        if (face->TransformTensor() == nullptr)
            continue;
        Math_Group::Matrix& t = *face->TransformTensor();
        const double along = t(0, 2) * v[0] + t(1, 2) * v[1] + t(2, 2) * v[2];
        const double s = along > 0.0 ? -1.0 : 1.0;
        const double up = t(2, 2) * s;
        face->marked = up > tolerance;
        if (up > tolerance || up < -tolerance)
            for (int i = 0; i < 3; ++i)
                t(i, 2) *= s;
    }
}

long CFEMesh::FindElementByPoint(const double* p) const
{
    for (std::size_t i = 0; i < elements.size(); ++i)
    {
        const CElem& e = *elements[i];
        if (MeshLib::PropertiesOf(e.elem_type) == nullptr || !HasCornerObjects(e))
            continue;
        if (Contains(e, p))
            return static_cast<long>(i);
    }
    return -1;
}

void CFEMesh::ComputeNodePatchAreas()
{
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        CNode& node = *nodes[i];
        const Xyz x = CoordsOf(node);
        double area = 0.0;
        for (const int position : node.connected_elements)
        {
            const CElem& e = *elements[position];
            const int corners = e.elem_type == MshElemType::TRIANGLE ? 3
                                : e.elem_type == MshElemType::QUAD   ? 4
                                                                     : 0;
            if (corners == 0 || !HasCornerObjects(e))
                continue;
            int j = -1;
            for (int k = 0; k < corners; ++k)
                if (e.nodes[k] == &node)
                {
                    j = k;
                    break;
                }
            if (j < 0)
                continue;
            // The quadrilateral of the node, the midpoints of its two sides
            // and the element's centre.
            const CNode& a = *e.nodes[(j + 1) % corners];
            const CNode& b = *e.nodes[(j + corners - 1) % corners];
            const double g[3] = {e.gravity_centre[0] - x.v[0], e.gravity_centre[1] - x.v[1],
                                 e.gravity_centre[2] - x.v[2]};
            const double to_a[3] = {0.5 * (a.x - x.v[0]), 0.5 * (a.y - x.v[1]),
                                    0.5 * (a.z - x.v[2])};
            const double to_b[3] = {0.5 * (b.x - x.v[0]), 0.5 * (b.y - x.v[1]),
                                    0.5 * (b.z - x.v[2])};
            double cross[3];
            MCrossProduct(to_b, g, cross);
            area += 0.5 * std::sqrt(MDot3(cross, cross));
            MCrossProduct(to_a, g, cross);
            area += 0.5 * std::sqrt(MDot3(cross, cross));
        }
        node.patch_area = area;
    }
}
