#pragma once
// MeshLib::ElementGeometryStore: the geometry the elements compute at the
// Gauss points of a mesh's elements (determinants, global gradients), kept
// for the mesh from one step and one process to the next. One store holds one
// layout: a frame of the node coordinates, a Gauss rule per element type and
// an order of the shape functions, as its key says; the element kernel
// decides what a block holds and fills it.
//
//   ElementGeometryStore* s = FindElementGeometryStore(mesh, key);  // or Make...
//   double* block = s->Block(e);            // the doubles of element e
//   if (s->Known(e) != rule) { ...fill block...; s->SetKnown(e, rule); }
//
// Memory: one contiguous array of all blocks, reserved when the store is made
// (for simplices on the second loop over the elements, GeometryAskedAgain)
// and written on first use (a large one on huge pages, math/large_block.h:
// that loop fills it in one sweep); a byte per element says which
// rule its block was filled for (0: none). Whoever moves the nodes of a mesh says so
// (CFEMesh::ForgetElementGeometry, ForgetGeometryOfMovedNodes), so that the
// next binding of their elements computes their geometry again.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "math/large_block.h"

class CFEMesh;

namespace MeshLib
{
class CElem;

// What one store is made for.
struct ElementGeometryKey
{
    int coordinate_system = 0;        // |coordinate-system code| of the element frame
    bool global_coordinates = false;  // nodes in global coordinates, not the element frame
    int points_per_axis = 0;          // Gauss points per axis of quadrilaterals and hexahedra
    int prism_axis_points = 2;        // levels of the prism rule
    int order = 1;                    // of the shape functions
    bool operator==(const ElementGeometryKey& other) const
    {
        return coordinate_system == other.coordinate_system &&
               global_coordinates == other.global_coordinates &&
               points_per_axis == other.points_per_axis &&
               prism_axis_points == other.prism_axis_points && order == other.order;
    }
};

class ElementGeometryStore
{
public:
    // Doubles a block of `element` needs (0: the element keeps nothing).
    using BlockSizeOf = std::function<std::size_t(const CElem& element)>;
    ElementGeometryStore(const ElementGeometryKey& key, const std::vector<CElem*>& elements,
                         const BlockSizeOf& block_size);

    const ElementGeometryKey& Key() const { return key_; }
    // Elements of the mesh when the store was made.
    std::size_t ElementCount() const { return known_.size(); }
    // The block of element e (position in the mesh's element list) and its
    // size in doubles; a block of size 0 must not be read.
    double* Block(std::size_t e) { return values_.get() + Offset(e); }
    std::size_t BlockSize(std::size_t e) const { return Offset(e + 1) - Offset(e); }
    // The rule (a number above 0 of the kernel's) element e's block holds the
    // values of; 0 when it holds none.
    unsigned char Known(std::size_t e) const { return known_[e]; }
    void SetKnown(std::size_t e, unsigned char rule) { known_[e] = rule; }
    void Forget(std::size_t e) { known_[e] = 0; }

private:
    std::size_t Offset(std::size_t e) const
    {
        return uniform_block_ > 0 ? e * uniform_block_ : offsets_[e];
    }

    ElementGeometryKey key_;
    // Blocks of equal size: element e's starts at e * uniform_block_ (and
    // offsets_ is empty); else offsets_[e] (element count + 1 entries).
    std::size_t uniform_block_ = 0;
    std::vector<std::size_t> offsets_;
    trx::LargeArray<double> values_;
    std::vector<unsigned char> known_;
};

// The element that first asked for a layout the mesh had no store of.
struct FirstGeometryAsk
{
    ElementGeometryKey key;
    std::size_t element = 0;
};

// Whether element `element` (its position) of the mesh asks for the geometry
// of `key` again since the mesh had no store of it: true when it is the
// element that asked first (the elements come round a second time). The first
// loop over the elements may compute without a store: a single loop (a
// steady model) would only write blocks nobody reads.
bool GeometryAskedAgain(CFEMesh& mesh, const ElementGeometryKey& key, std::size_t element);

// The mesh's store of `key`, or null when it has none or its elements
// changed in number since it was made.
ElementGeometryStore* FindElementGeometryStore(CFEMesh& mesh, const ElementGeometryKey& key);
// A new store of `key` for the mesh's elements, in place of one it had.
ElementGeometryStore& MakeElementGeometryStore(CFEMesh& mesh, const ElementGeometryKey& key,
                                               const ElementGeometryStore::BlockSizeOf& block_size);
}  // namespace MeshLib
