#include "mechanics/gauss_stress.h"

#include "mesh/mesh_element.h"

std::vector<CElementGaussStress*> gauss_stress_registry;

namespace
{
int GaussPointsOf(const MeshLib::CElem& element, int per_axis)
{
    switch (element.elem_type)
    {
        case MshElemType::TRIANGLE:
            return 3;
        case MshElemType::TETRAHEDRON:
            return 5;
        case MshElemType::PRISM:
            return 6;
        default:
        {
            int count = 1;
            for (int d = 0; d < (element.dimension < 1 ? 1 : element.dimension); ++d)
                count *= per_axis;
            return count;
        }
    }
}
}  // namespace

CElementGaussStress::CElementGaussStress(const MeshLib::CElem& element, int gauss_points_per_axis,
                                         bool keep)
{
    const int components = element.dimension == 3 ? 6 : 4;
    const int points = GaussPointsOf(element, gauss_points_per_axis);
    initial_stress.Resize(components, points);
    kept_stress.Resize(components, points);
    if (keep)
        working_stress.Resize(components, points);
}
