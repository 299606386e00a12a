#pragma once
// Helpers of the finite-element tests: single mesh elements with their own
// nodes, and the natural node positions of every shape family.

#include <array>
#include <memory>
#include <vector>

#include "mesh/mesh_element.h"
#include "mesh/mesh_node.h"

namespace trx::test
{
using Xyz = std::array<double, 3>;

// A mesh element that owns its nodes; node k has index k.
struct TestElement
{
    std::vector<std::unique_ptr<MeshLib::CNode>> node_objects;
    std::unique_ptr<MeshLib::CElem> element;
    MeshLib::CElem* operator->() const { return element.get(); }
    MeshLib::CElem* get() const { return element.get(); }
};

// An element of `type` at `points` (all nodes of the quadratic element when
// `quadratic`), its measure computed.
inline TestElement MakeElement(MshElemType::type type, const std::vector<Xyz>& points,
                               bool quadratic = false)
{
    TestElement t;
    t.element = std::make_unique<MeshLib::CElem>(0);
    t.element->setElementProperties(type);
    t.element->quadratic = quadratic;
    std::vector<MeshLib::CNode*> list;
    for (std::size_t k = 0; k < points.size(); ++k)
    {
        t.node_objects.push_back(std::make_unique<MeshLib::CNode>(
            static_cast<int>(k), points[k][0], points[k][1], points[k][2]));
        list.push_back(t.node_objects.back().get());
    }
    t.element->SetNodes(list, true);
    t.element->ComputeVolume();
    return t;
}

// Natural node positions of the shape families, in local node order.
inline const std::vector<Xyz> kLine3Nodes = {{-1, 0, 0}, {1, 0, 0}, {0, 0, 0}};
inline const std::vector<Xyz> kQuad9Nodes = {{1, 1, 0},  {-1, 1, 0}, {-1, -1, 0},
                                             {1, -1, 0}, {0, 1, 0},  {-1, 0, 0},
                                             {0, -1, 0}, {1, 0, 0},  {0, 0, 0}};
inline const std::vector<Xyz> kQuad8Nodes = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0},
                                             {0, -1, 0},  {1, 0, 0},  {0, 1, 0}, {-1, 0, 0}};
inline const std::vector<Xyz> kHex20Nodes = {
    {1, 1, 1},   {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},   {1, 1, -1},  {-1, 1, -1}, {-1, -1, -1},
    {1, -1, -1}, {0, 1, 1},   {-1, 0, 1},  {0, -1, 1},   {1, 0, 1},   {0, 1, -1},  {-1, 0, -1},
    {0, -1, -1}, {1, 0, -1},  {1, 1, 0},   {-1, 1, 0},   {-1, -1, 0}, {1, -1, 0}};
inline const std::vector<Xyz> kTri6Nodes = {{0, 0, 0},   {1, 0, 0},   {0, 1, 0},
                                            {0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0}};
inline const std::vector<Xyz> kTet10Nodes = {{0, 0, 0},     {1, 0, 0},     {0, 1, 0},
                                             {0, 0, 1},     {0.5, 0, 0},   {0.5, 0.5, 0},
                                             {0, 0.5, 0},   {0.5, 0, 0.5}, {0, 0.5, 0.5},
                                             {0, 0, 0.5}};
inline const std::vector<Xyz> kPrism15Nodes = {
    {0, 0, -1},   {1, 0, -1},   {0, 1, -1},  {0, 0, 1},   {1, 0, 1},
    {0, 1, 1},    {0.5, 0, -1}, {0.5, 0.5, -1}, {0, 0.5, -1}, {0.5, 0, 1},
    {0.5, 0.5, 1}, {0, 0.5, 1}, {0, 0, 0},   {1, 0, 0},   {0, 1, 0}};
inline const std::vector<Xyz> kPyramid13Nodes = {
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1},  {-1, 1, -1}, {0, 0, 1},  {0, -1, -1}, {1, 0, -1},
    {0, 1, -1},   {-1, 0, -1}, {-1, -1, 0}, {1, -1, 0},  {1, 1, 0},  {-1, 1, 0}};

// The first n positions of a family's list (the linear nodes).
inline std::vector<Xyz> FirstNodes(const std::vector<Xyz>& all, std::size_t n)
{
    return {all.begin(), all.begin() + static_cast<long>(n)};
}
}  // namespace trx::test
