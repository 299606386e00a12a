// Strong discontinuities of the deformation process in the x-y plane: seeds
// at material boundaries and tips carried from element to element through
// neighbours that have localised as well.

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

#include "fem/deformation_element.h"
#include "math/matrix_interface.h"
#include "mechanics/gauss_stress.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_node.h"
#include "process/deformation_process.h"

namespace process
{
namespace
{
// The element across face `face`, or null on the boundary (a face element
// stands there).
const MeshLib::CElem* NeighbourAcross(const MeshLib::CElem& element, int face)
{
    // A face of -1 turns into a huge unsigned number here, so it fails the range test and yields
    // null like a face past the end.
    if (static_cast<std::size_t>(face) >= element.neighbours.Size())
        return nullptr;
    const MeshLib::CElem* n = element.neighbours[static_cast<std::size_t>(face)];
    // An entry of lower dimension, or one with an owner, counts as no neighbour.
    return n != nullptr && n->dimension == element.dimension && n->owner == nullptr ? n : nullptr;
}

// Flag and angles go together: the crossing test reads angles[0] and angles[1] as soon as it finds
// the flag set.
void ClearLocalization(CElementGaussStress& record)
{
    record.discontinuity_angles.clear();
    record.localized = false;
}

// Column 0 the entry point, column 1 the exit point.
void SetDiscontinuityPoints(CElementGaussStress& record, const double* entry, const double* exit)
{
    record.discontinuity_points = std::make_unique<Math_Group::Matrix>(3, 2);
    for (int k = 0; k < 3; ++k)
    {
        (*record.discontinuity_points)(k, 0) = entry[k];
        (*record.discontinuity_points)(k, 1) = exit[k];
    }
}

// |n(theta) . f|
double Alignment(double theta, const double* f)
{
    // The absolute value makes a normal and its opposite equal: for f = (1, 0), theta = 0 and
    // theta = pi both give 1.
    return std::fabs(std::cos(theta) * f[0] + std::sin(theta) * f[1]);
}
}  // namespace

// Tests the marked elements, seeds from the localised ones as long as nothing is seeded, then
// moves the tips. Seeding and propagation share one call, so a new seed can already run through
// several elements in the step in which it appears.
void CQVProcessDeformation::UpdateLocalizedElements()
{
    FiniteElement::CFiniteElementVec& element = *deformation_element;
    const std::size_t crossed_before = discontinuity_elements.size();
    std::vector<long> candidates;
    // The order of the conditions matters: CheckLocalization is still called for every marked
    // element after seeding, when no candidates are collected any more.
    for (MeshLib::CElem* e : mesh->elements)
        if (e->marked && element.CheckLocalization(*e, discontinuity_seeded) &&
            !discontinuity_seeded)
            candidates.push_back(e->index);
    if (!candidates.empty())
        SeedDiscontinuities(candidates);
    if (discontinuity_seeded)
        PropagateDiscontinuities();
    // Seeding and propagation only append to the list, so an equal size means that no element was
    // crossed.
    if (discontinuity_elements.size() == crossed_before)
        return;
    std::cout << "      Strong discontinuity: elements";
    for (std::size_t k = crossed_before; k < discontinuity_elements.size(); ++k)
        std::cout << " " << discontinuity_elements[k];
    std::cout << " crossed in this step, " << discontinuity_elements.size() << " in all\n";
}

void CQVProcessDeformation::SeedDiscontinuities(const std::vector<long>& candidates)
{
    FiniteElement::CFiniteElementVec& element = *deformation_element;
    for (const long e : candidates)
    {
        MeshLib::CElem* mesh_element = mesh->elements[static_cast<std::size_t>(e)];
        CElementGaussStress& record = *gauss_stress_registry[static_cast<std::size_t>(e)];
        int entry_face = -1;
        int boundary_faces = 0;
        for (int f = 0; f < mesh_element->face_count; ++f)
        {
            const MeshLib::CElem* n = NeighbourAcross(*mesh_element, f);
            // A mesh boundary gives null and does not count as a material boundary.
            if (n != nullptr && n->patch_index != mesh_element->patch_index)
            {
                entry_face = f;
                ++boundary_faces;
            }
        }
        // The entry must be unambiguous: an element with no face on another patch, or a corner
        // element with two, is dropped. Clearing its record also keeps the tips seeded here from
        // crossing it.
        if (boundary_faces != 1)
        {
            ClearLocalization(record);
            continue;
        }
        // One element object serves the whole mesh, so it must be loaded and given this record
        // before it is asked for the crossing face.
        element.LoadMeshElement(mesh_element);
        element.record = &record;
        int local[8];
        mesh_element->GetElementFaceNodes(entry_face, local);
        const MeshLib::CNode& a = *mesh_element->nodes[static_cast<std::size_t>(local[0])];
        const MeshLib::CNode& b = *mesh_element->nodes[static_cast<std::size_t>(local[1])];
        const double entry[3] = {0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.z + b.z)};
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const double f[2] = {(b.x - a.x) / length, (b.y - a.y) / length};
        std::vector<double>& angles = record.discontinuity_angles;
        // Puts the angle whose normal lies closer to the face direction first, so that the
        // discontinuity runs into the element and not along the face. For a face along x and
        // angles 1.2 and 0.3 the alignments are 0.36 and 0.96, and 0.3 moves to the front.
        if (Alignment(angles[1], f) > Alignment(angles[0], f))
            std::swap(angles[0], angles[1]);
        double exit[3] = {};
        const int exit_face = element.DiscontinuityCrossingFace(entry_face, entry, exit);
        SetDiscontinuityPoints(record, entry, exit);
        discontinuity_tips.push_back({e, exit_face});
        discontinuity_elements.push_back(e);
    }
    // Set even if every candidate was dropped, so seeding runs once.
    discontinuity_seeded = true;
}

// Moves a tip by one element and returns that element's index. Every -1 leaves the tip as it was,
// so the next call of PropagateDiscontinuities tries it again.
long CQVProcessDeformation::CheckDiscontinuityCrossing(std::size_t tip)
{
    DiscontinuityTip& t = discontinuity_tips[tip];
    if (t.exit_face < 0)
        return -1;
    const MeshLib::CElem& from = *mesh->elements[static_cast<std::size_t>(t.element)];
    const CElementGaussStress& from_record =
        *gauss_stress_registry[static_cast<std::size_t>(t.element)];
    const MeshLib::CElem* across = NeighbourAcross(from, t.exit_face);
    if (across == nullptr || across->patch_index != from.patch_index)
        return -1;
    const long n = across->index;
    // An element is crossed once at most. This also bounds the loop in PropagateDiscontinuities,
    // which could otherwise circle through the same elements.
    if (std::find(discontinuity_elements.begin(), discontinuity_elements.end(), n) !=
        discontinuity_elements.end())
        return -1;
    CElementGaussStress& record = *gauss_stress_registry[static_cast<std::size_t>(n)];
    if (!record.localized)
        return -1;
    int entry_face = -1;
    // The shared face has its own number on the neighbour's side, so it is found by looking back
    // for the element the tip comes from.
    for (int f = 0; f < across->face_count && entry_face < 0; ++f)
        if (NeighbourAcross(*across, f) == &from)
            entry_face = f;
    if (entry_face < 0)
    {
        ClearLocalization(record);
        return -1;
    }
    const double theta = from_record.discontinuity_angles[0];
    std::vector<double>& angles = record.discontinuity_angles;
    const auto closeness = [&](double a) { return std::cos(a - theta); };
    // Keeps the direction: with theta = 0.5 and angles 2.0 and 0.6 the cosines are 0.07 and 0.995,
    // so 0.6 becomes angles[0], which the next crossing then follows.
    if (closeness(angles[0]) < closeness(angles[1]))
        std::swap(angles[0], angles[1]);

    FiniteElement::CFiniteElementVec& element = *deformation_element;
    element.LoadMeshElement(mesh->elements[static_cast<std::size_t>(n)]);
    element.record = &record;
    const Math_Group::Matrix& points = *from_record.discontinuity_points;
    // The exit point of the last element, column 1, is the entry point here, which keeps the line
    // continuous.
    const double entry[3] = {points(0, 1), points(1, 1), points(2, 1)};
    double exit[3] = {};
    const int exit_face = element.DiscontinuityCrossingFace(entry_face, entry, exit);
    SetDiscontinuityPoints(record, entry, exit);
    t.element = n;
    t.exit_face = exit_face;
    return n;
}

void CQVProcessDeformation::PropagateDiscontinuities()
{
    // Each crossed element must be in the list before the next check, which searches that list.
    for (std::size_t tip = 0; tip < discontinuity_tips.size(); ++tip)
        for (long e = CheckDiscontinuityCrossing(tip); e >= 0; e = CheckDiscontinuityCrossing(tip))
            discontinuity_elements.push_back(e);
    std::vector<char> reached(mesh->elements.size(), 0);
    for (const long e : discontinuity_elements)
        reached[static_cast<std::size_t>(e)] = 1;
    // Localised elements that no discontinuity has reached lose their mark, which leaves the
    // crossed ones as the localised elements among those marked.
    for (std::size_t e = 0; e < mesh->elements.size(); ++e)
    {
        CElementGaussStress& record = *gauss_stress_registry[e];
        if (mesh->elements[e]->marked && record.localized && !reached[e])
            ClearLocalization(record);
    }
}
}  // namespace process
