// The kept element geometry of a mesh: the stores, their lookup, and what
// the mesh forgets when nodes move.

#include "mesh/element_geometry_store.h"

#include "mesh/fem_mesh.h"

namespace MeshLib
{
// Lays the blocks of all elements end to end in one array and marks none of them as known. Equal
// non-zero sizes need only uniform_block_; otherwise a table of running offsets is kept. Sizes 4,
// 4, 4 give a uniform block of 4, while 4, 0, 6 give offsets 0, 4, 4, 10. A null element takes
// size 0.
ElementGeometryStore::ElementGeometryStore(const ElementGeometryKey& key,
                                           const std::vector<CElem*>& elements,
                                           const BlockSizeOf& block_size)
    : key_(key), known_(elements.size(), 0)
{
    const std::size_t count = elements.size();
    std::vector<std::size_t> offsets(count + 1, 0);
    bool uniform = true;
    for (std::size_t e = 0; e < count; ++e)
    {
        const std::size_t size = elements[e] != nullptr ? block_size(*elements[e]) : 0;
        offsets[e + 1] = offsets[e] + size;
        // offsets[1] is the size of element 0, already set in the first pass, so each size is
        // compared with the first.
        uniform = uniform && size == offsets[1];
    }
    if (uniform && count > 0 && offsets[1] > 0)
        uniform_block_ = offsets[1];
    else
        offsets_ = std::move(offsets);
    // Not zeroed: a block is read only after it was filled.
    values_ = trx::NewLargeArray<double>(uniform_block_ > 0 ? count * uniform_block_
                                                            : offsets_.back());
}

// Remembers only the first element that asked for each key and answers true when that same element
// asks again. Other elements get false and do not replace the one recorded.
bool GeometryAskedAgain(CFEMesh& mesh, const ElementGeometryKey& key, std::size_t element)
{
    for (const FirstGeometryAsk& ask : mesh.geometry_first_asks)
        if (ask.key == key)
            return ask.element == element;
    mesh.geometry_first_asks.push_back({key, element});
    return false;
}

ElementGeometryStore* FindElementGeometryStore(CFEMesh& mesh, const ElementGeometryKey& key)
{
    // A store built for a different number of elements counts as not found, so
    // MakeElementGeometryStore can then replace it under the same key.
    for (const std::unique_ptr<ElementGeometryStore>& store : mesh.geometry_stores)
        if (store->Key() == key)
            return store->ElementCount() == mesh.elements.size() ? store.get() : nullptr;
    return nullptr;
}

ElementGeometryStore& MakeElementGeometryStore(CFEMesh& mesh, const ElementGeometryKey& key,
                                               const ElementGeometryStore::BlockSizeOf& block_size)
{
    // Built before the list is searched, so the old store survives if construction throws.
    // Replacing a store destroys it, ending references to it; adding one leaves references to the
    // others valid, as each store is held by pointer.
    auto made = std::make_unique<ElementGeometryStore>(key, mesh.elements, block_size);
    for (std::unique_ptr<ElementGeometryStore>& store : mesh.geometry_stores)
        if (store->Key() == key)
        {
            store = std::move(made);
            return *store;
        }
    mesh.geometry_stores.push_back(std::move(made));
    return *mesh.geometry_stores.back();
}
}  // namespace MeshLib

void CFEMesh::ForgetElementGeometry(std::size_t element)
{
    // Stores may have been built for fewer elements, so the index is checked against each one.
    for (const std::unique_ptr<MeshLib::ElementGeometryStore>& store : geometry_stores)
        if (element < store->ElementCount())
            store->Forget(element);
}

void CFEMesh::ForgetGeometryOfMovedNodes(const std::vector<bool>& moved)
{
    if (geometry_stores.empty())
        return;
    for (std::size_t e = 0; e < elements.size(); ++e)
    {
        const MeshLib::CElem* element = elements[e];
        if (element == nullptr)
            continue;
        const std::size_t n = element->node_indices.Size();
        for (std::size_t i = 0; i < n; ++i)
        {
            const std::size_t node = static_cast<std::size_t>(element->node_indices[i]);
            // Nodes beyond the end of moved count as unmoved. One moved node is enough to drop the
            // element's blocks, so the search stops there.
            if (node < moved.size() && moved[node])
            {
                ForgetElementGeometry(e);
                break;
            }
        }
    }
}
