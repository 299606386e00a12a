// Element geometry over the whole mesh: transform tensors of the
// lower-dimensional elements, boundary face normals, the element that
// contains a point and node patch areas.

#include <cfloat>
#include <cmath>
#include <memory>

#include "math/vector3_helpers.h"
#include "mesh/element_locator.h"
#include "mesh/fem_mesh.h"

namespace
{
using MeshLib::CElem;
using MeshLib::CNode;

struct Xyz
{
    double v[3];
};

// Puts a node's three coordinates into an array, the form the vector helpers take.
Xyz CoordsOf(const CNode& n)
{
    return {{n.x, n.y, n.z}};
}

bool IsSolid(MshElemType::type t)
{
    return t == MshElemType::HEXAHEDRON || t == MshElemType::TETRAHEDRON ||
           t == MshElemType::PRISM || t == MshElemType::PYRAMID;
}
}  // namespace

// Tensors go to marked lines, triangles and quadrilaterals, depending on the coordinate system.
// FillTransformMatrix makes a tensor once, so a repeated call leaves existing ones alone.
void CFEMesh::FillTransformMatrices(bool momentum_process)
{
    // Stays true for a mesh without elements, which therefore returns early like a mesh made of
    // solids alone.
    bool only_solids = true;
    for (const CElem* e : elements)
        only_solids = only_solids && IsSolid(e->elem_type);
    if (only_solids)
        return;
    const bool plane = coordinate_system == 21 || coordinate_system == 22;
    // System 32 passes without a further condition; 21 and 22 pass when the mesh mixes dimensions
    // or a momentum process asks for the tensors.
    if (coordinate_system != 32 && !(plane && (mixed_dimensions || momentum_process)))
        return;
    for (CElem* e : elements)
    {
        if (!e->marked)
            continue;
        const bool line = e->elem_type == MshElemType::LINE;
        const bool face =
            e->elem_type == MshElemType::TRIANGLE || e->elem_type == MshElemType::QUAD;
        // In systems 21 and 22 just the lines get a tensor; triangles and quadrilaterals need
        // system 32.
        if (line || (face && coordinate_system == 32))
            e->FillTransformMatrix();
    }
}

void CFEMesh::ComputeFaceNormals()
{
    // A filled list is kept as it is, so the normals and the face measures below are computed on
    // the first call that finds faces.
    if (!face_normals.empty())
        return;
    face_normals.reserve(faces.size());
    for (CElem* face : faces)
    {
        auto normal = std::make_unique<double[]>(3);
        // The zero vector remains for a face without a marked owner, with fewer than two nodes, or
        // whose owner is neither triangle nor quadrilateral, because ComputeEdgeNormal then writes
        // nothing.
        normal[0] = normal[1] = normal[2] = 0.0;
        const CElem* owner = face->owner;
        if (owner != nullptr && owner->marked && face->nodes.Size() >= 2)
        {
            // Local numbers, in the owner, of the face's first two nodes, found by comparing node
            // pointers; -1 means not found.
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
        // Pushed even when it is zero, so that entry i of face_normals belongs to faces[i].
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
        if (owner == nullptr || !MeshLib::ElementHasCornerNodes(*owner) || !MeshLib::ElementHasCornerNodes(*face))
            continue;
        // Becomes the unit vector from the face's first node towards the mean of the owner's
        // corners, that is, into the owner.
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
        // A normal (third column) with a positive component along v points into the owner and has
        // to turn. With normal (0, 0, -1) and the owner below, v = (0, 0, -1): along is 1, s is -1
        // and up is 1, so the face is marked and its normal becomes (0, 0, 1).
        const double s = along > 0.0 ? -1.0 : 1.0;
        const double up = t(2, 2) * s;
        // Marks the faces whose outward normal has an upward part. Faces skipped above keep the
        // mark they had.
        face->marked = up > tolerance;
        // A nearly vertical face, with up within the tolerance of zero, keeps its normal's sign.
        if (up > tolerance || up < -tolerance)
            for (int i = 0; i < 3; ++i)
                t(i, 2) *= s;
    }
}

// Tests the elements one after another; when several contain the point, the lowest position is
// returned, and -1 when none does.
long CFEMesh::FindElementByPoint(const double* p) const
{
    for (std::size_t i = 0; i < elements.size(); ++i)
    {
        const CElem& e = *elements[i];
        if (MeshLib::ElementContainsPoint(e, p))
            return static_cast<long>(i);
    }
    return -1;
}

// Needs connected_elements and current gravity centres. A node without a triangle or quadrilateral
// around it gets 0, which replaces an area read earlier.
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
            if (corners == 0 || !MeshLib::ElementHasCornerNodes(e))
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
            // Adding corners before subtracting 1 keeps the index from going negative: for j = 0
            // in a triangle, a is node 1 and b is node (0 + 3 - 1) % 3 = 2.
            const CNode& b = *e.nodes[(j + corners - 1) % corners];
            const double g[3] = {e.gravity_centre[0] - x.v[0], e.gravity_centre[1] - x.v[1],
                                 e.gravity_centre[2] - x.v[2]};
            const double to_a[3] = {0.5 * (a.x - x.v[0]), 0.5 * (a.y - x.v[1]),
                                    0.5 * (a.z - x.v[2])};
            const double to_b[3] = {0.5 * (b.x - x.v[0]), 0.5 * (b.y - x.v[1]),
                                    0.5 * (b.z - x.v[2])};
            double cross[3];
            MCrossProduct(to_b, g, cross);
            // The node-to-centre line splits the patch into two triangles, each half a cross
            // product. In a unit square each is 0.5 * 0.25 = 0.125, so the node gets 0.25, a
            // quarter of the element.
            area += 0.5 * std::sqrt(MDot3(cross, cross));
            MCrossProduct(to_a, g, cross);
            area += 0.5 * std::sqrt(MDot3(cross, cross));
        }
        node.patch_area = area;
    }
}
