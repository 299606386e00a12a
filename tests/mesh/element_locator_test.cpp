// Which element contains a point: the grid of element boxes gives the
// answer of the scan over all elements, for points inside, on shared sides
// and nodes, outside and off the plane of a plane mesh.

#include "mesh/element_locator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "mesh/fem_mesh.h"
#include "tests/mesh/mesh_test_support.h"

namespace trx::test
{
namespace
{
TEST(ElementLocator, FindsWhatTheScanOfAllElementsFinds)
{
    std::srand(11);
    const auto uniform = [](double low, double high)
    { return low + (high - low) * (std::rand() / (RAND_MAX + 1.0)); };
    std::vector<std::unique_ptr<CFEMesh>> meshes;
    meshes.push_back(PlaneGrid(7, 7, 1.0, false));
    meshes.push_back(PlaneGrid(7, 7, 1.0, true));
    meshes.push_back(MakeTetBox(3));
    Construct(*meshes.back());
    for (const auto& mesh : meshes)
    {
        const MeshLib::ElementLocator locator(*mesh);
        const bool solid = mesh->coordinate_system == 32;
        std::vector<std::array<double, 3>> points = {{0, 0, 0},   {1, 1, 0},      {0.5, 0.5, 0},
                                                     {1, 0.5, 0}, {-0.1, 0.5, 0}, {3, 3, 1e-9}};
        for (int k = 0; k < 2000; ++k)
        {
            const double top = solid ? 1.0 : 7.0;
            points.push_back({uniform(-0.5, top + 0.5), uniform(-0.5, top + 0.5),
                              solid ? uniform(-0.2, 1.2) : 0.0});
        }
        // Nodes, off the plane a little and a lot.
        for (const MeshLib::CNode* node : mesh->nodes)
            points.push_back({node->x, node->y, node->z});
        points.push_back({2.5, 2.5, 1e-6});
        points.push_back({2.5, 2.5, 0.5});
        for (const auto& p : points)
            ASSERT_EQ(locator.Find(p.data()), mesh->FindElementByPoint(p.data()))
                << p[0] << " " << p[1] << " " << p[2];
    }
}

TEST(ElementLocator, AMeshWithoutElementsHoldsNoPoint)
{
    auto mesh = BuildMesh({{0, 0, 0}}, {});
    const double p[3] = {0, 0, 0};
    EXPECT_EQ(MeshLib::ElementLocator(*mesh).Find(p), -1);
}
}  // namespace
}  // namespace trx::test
