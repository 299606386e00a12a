#include "mesh/item_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <sstream>
#include <vector>

#include "math/fixed_vector.h"
#include "mesh/fem_mesh.h"
#include "tests/mesh/mesh_test_support.h"

namespace
{
using MeshLib::ItemList;
using MeshLib::ItemListRoom;

// A list sizes and writes like a Math_Group::vec, in room while it fits and on the heap beyond.
TEST(ItemList, ResizesAndWritesLikeAFixedVector)
{
    ItemListRoom room;
    int* place = room.Take<int>(4);
    ItemList<int> list;
    list.UseRoom(place, 4);
    EXPECT_EQ(list.Size(), 0u);
    list.resize(3);
    list[0] = 5;
    list[2] = -1;
    EXPECT_EQ(&list[0], place);
    Math_Group::vec<int> same(3);
    same[0] = 5;
    same[2] = -1;
    std::ostringstream a, b;
    list.Write(a);
    same.Write(b);
    EXPECT_EQ(a.str(), b.str());
    // A resize starts over with zeros, in the room while it fits.
    list.resize(4);
    EXPECT_EQ(&list[0], place);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(list[i], 0);
    list.resize(6);
    EXPECT_NE(&list[0], place);
    list[5] = 9;
    const ItemList<int> copy(list);
    EXPECT_EQ(copy.Size(), 6u);
    EXPECT_EQ(copy[5], 9);
    EXPECT_NE(&copy[0], &list[0]);

    ItemList<int*> pointers(2);
    EXPECT_EQ(pointers[1], nullptr);
    std::ostringstream c, d;
    pointers.Write(c);
    Math_Group::vec<int*>(2).Write(d);
    EXPECT_EQ(c.str(), d.str());
}

// Blocks of a room do not overlap, also across chunks and for a block larger than a chunk (and
// than a huge page, so that the sanitizer build sees that kind of chunk freed as it was taken),
// and they are aligned for pointers.
TEST(ItemList, RoomHandsOutSeparateBlocks)
{
    ItemListRoom room;
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> blocks;
    for (int k = 0; k < 3000; ++k)
    {
        const std::size_t n = k == 1000 ? 300000 : 1 + k % 17;
        auto* block = room.Take<void*>(n);
        for (std::size_t i = 0; i < n; ++i)
            block[i] = block;
        const auto first = reinterpret_cast<std::uintptr_t>(block);
        EXPECT_EQ(first % alignof(void*), 0u);
        blocks.emplace_back(first, first + n * sizeof(void*));
    }
    std::sort(blocks.begin(), blocks.end());
    for (std::size_t k = 1; k < blocks.size(); ++k)
        EXPECT_LE(blocks[k - 1].second, blocks[k].first);
}

// The elements a mesh reader makes live in the mesh's room with their lists; the mesh destroys
// them there (the sanitizer build sees any leak or wrong delete), and lists that outgrow their
// room, as quadratic nodes do, move to the heap.
TEST(ItemList, ReadElementsLiveInTheMeshRoom)
{
    const trx::test::ReadMeshes read = trx::test::ReadMeshText(
        "#FEM_MSH\n$NODES\n4\n0 0 0 0\n1 1 0 0\n2 0 1 0\n3 0 0 1\n$ELEMENTS\n1\n0 0 tet 0 1 2 3\n"
        "#STOP\n");
    ASSERT_EQ(read.size(), 1u);
    CFEMesh* mesh = read.meshes[0].get();
    ASSERT_EQ(mesh->elements.size(), 1u);
    MeshLib::CElem& tet = *mesh->elements[0];
    EXPECT_TRUE(tet.placed_in_room);
    EXPECT_EQ(tet.node_indices.Size(), 4u);
    EXPECT_EQ(tet.neighbours.Size(), 4u);
    trx::test::Capture([&] { mesh->ConstructGrid(); });
    trx::test::Capture([&] { mesh->GenerateQuadraticNodes(); });
    // The quadratic nodes asked for the edges, whose lists join the room.
    EXPECT_EQ(tet.edges.Size(), 6u);
    EXPECT_EQ(tet.edge_orientation[5], 1);
    EXPECT_EQ(tet.nodes.Size(), 10u);
    EXPECT_EQ(tet.node_indices[9], tet.nodes[9]->index);
}
}  // namespace
