/*
 * Prints a node as a text line or as bare coordinates; Write leaves its number format set on the
 * stream, WriteCoordinates sets none.
 */
#include "mesh/mesh_node.h"

namespace MeshLib
{
void CNode::Write(std::ostream& os) const
{
    os.setf(std::ios::scientific, std::ios::floatfield);
    os.precision(14);
    os << index << " " << x << " " << y << " " << z << " ";
    if (patch_area > 0.0)
        os << "$AREA"
           << " " << patch_area;
    os << "\n";
}

void CNode::WriteCoordinates(std::ostream& os) const
{
    os << x << " " << y << " " << z << std::flush;
}
}  // namespace MeshLib
