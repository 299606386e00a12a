/*
 * Compares edges and computes their geometry from the coordinates of the two end nodes, which must
 * be set before a direction, midpoint or length is asked for. The mid-edge node plays no part in
 * these results.
 */
#include "mesh/mesh_edge.h"

#include <cmath>

#include "math/vector3_helpers.h"

namespace MeshLib
{
bool CEdge::operator==(const CEdge& other) const
{
    return (nodes[0] == other.nodes[0] && nodes[1] == other.nodes[1]) ||
           (nodes[0] == other.nodes[1] && nodes[1] == other.nodes[0]);
}

void CEdge::GetMidpoint(double* out) const
{
    out[0] = 0.5 * (nodes[0]->x + nodes[1]->x);
    out[1] = 0.5 * (nodes[0]->y + nodes[1]->y);
    out[2] = 0.5 * (nodes[0]->z + nodes[1]->z);
}

void CEdge::GetDirection(double* out) const
{
    out[0] = nodes[1]->x - nodes[0]->x;
    out[1] = nodes[1]->y - nodes[0]->y;
    out[2] = nodes[1]->z - nodes[0]->z;
}

// The edge must not be parallel to the normal if a direction is wanted. Example: direction (1, 0,
// 0) with normal (0, 0, 1) gives (0, -1, 0); swapping the ends flips the sign.
void CEdge::GetNormalInPlane(const double* normal, double* out) const
{
    double d[3];
    GetDirection(d);
    MCrossProduct(d, normal, out);
    MNormalizeVec(out, 3);
}

double CEdge::GetLength() const
{
    return EdgeLength(*nodes[0], *nodes[1]);
}

double EdgeLength(const CNode& a, const CNode& b)
{
    const double pa[3] = {a.x, a.y, a.z};
    const double pb[3] = {b.x, b.y, b.z};
    return EdgeLength(pa, pb);
}

double EdgeLength(const double* a, const double* b)
{
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    return std::sqrt(MDot3(d, d));
}

void CEdge::Write(std::ostream& os) const
{
    os << "Edge: " << index << "\n";
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        os << "Node: " << i << "\n";
        // The mid-edge slot stays null until quadratic nodes exist.
        if (nodes[i] != nullptr)
            nodes[i]->Write(os);
    }
    os << "\n";
}
}  // namespace MeshLib
