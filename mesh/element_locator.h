#pragma once
// Which element contains a point. The test of one element compares the
// measures of the pieces the point cuts the element into (a line at the
// point, triangles of the point with each side of a plane element,
// tetrahedra of the point with each face triangle of a solid) with the
// element's own measure: the point lies in the element when they agree
// within a relative 1e-9. CFEMesh::FindElementByPoint tries every element in
// list order; an ElementLocator finds the same element among the few whose
// bounding boxes meet the point.
//
// Lifecycle: an ElementLocator is made for a mesh whose topology is built
// (node objects and element measures) and answers for that mesh as long as
// its nodes do not move.

#include <cstdint>
#include <vector>

#include "mesh/mesh_element.h"

class CFEMesh;

namespace MeshLib
{
// The element has all its corner node objects.
bool ElementHasCornerNodes(const CElem& e);
// The element (a type of 1 to 7 with its node objects and a positive
// measure) contains p by the measure test above.
bool ElementContainsPoint(const CElem& e, const double* p);

class ElementLocator
{
public:
    // Lays a grid of about one cell per element over the mesh's elements.
    explicit ElementLocator(const CFEMesh& mesh);

    // List position of the first element of the mesh that contains p, or -1:
    // the answer of CFEMesh::FindElementByPoint.
    long Find(const double* p) const;

private:
    const CFEMesh& mesh_;
    double low_[3] = {0.0, 0.0, 0.0};
    double cell_[3] = {1.0, 1.0, 1.0};
    int cells_[3] = {1, 1, 1};
    // The elements whose box meets cell c, ascending: entries_[start_[c]]
    // to entries_[start_[c + 1]].
    std::vector<std::uint32_t> start_;
    std::vector<int> entries_;
};
}  // namespace MeshLib
