// Stresses and strains of the deformation element at its corner nodes: the
// Gauss-point stresses and the equivalent plastic strain of the element's
// record, and the strain increments of the stress-update pass, extrapolated
// and added to the node values with the weight of the elements that share a
// node.

#include <algorithm>

#include "fem/deformation_element.h"
#include "math/dense_matrix.h"
#include "mechanics/gauss_stress.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "process/process.h"

namespace FiniteElement
{
namespace
{
constexpr double kEpsilon = 2.220446049250313e-16;
}  // namespace

// Each call adds the element's extrapolated value divided by the number of elements at the node,
// so the node holds their mean once every connected element has contributed. With four elements at
// a node, each adds a quarter of its value. The values are accumulated, so the mean comes out
// right only when the node arrays start the pass at zero.
void CFiniteElementVec::ExtrapolateStressStrain()
{
    const int ns = stress_components;
    const int m = node_count;
    record = gauss_stress_registry[static_cast<std::size_t>(element_index)];
    for (int i = 0; i < m; ++i)
        element_counts[i] = std::max<double>(
            1.0, static_cast<double>(mesh_element->nodes[i]->connected_elements.size()));
    const Math_Group::Matrix& current = *record->current_stress;
    // The record may have fewer columns than the element has Gauss points. gauss starts zeroed, so
    // a point without a column enters the extrapolation as 0.
    const int points = std::min(gauss_point_count, current.Cols());
    double gauss[kMaxGaussPoints] = {};
    double node[kMaxElementNodes];
    const auto add = [&](int slot)
    {
        double* values = process->NodeValueArray(slot);
        for (int i = 0; i < m; ++i)
            values[nodes[i]] += node[i] / element_counts[i];
    };
    for (int c = 0; c < ns; ++c)
    {
        for (int g = 0; g < points; ++g)
            gauss[g] = current(c, g);
        ExtrapolateToNodes(gauss, node);
        add(stress_slots[c]);
    }
    if (record->plastic_strain == nullptr)
        return;
    const Math_Group::Matrix& plastic = *record->plastic_strain;
    for (int g = 0; g < points; ++g)
        gauss[g] = plastic(g, 0);
    ExtrapolateToNodes(gauss, node);
    add(plastic_strain_slot);
}

void CFiniteElementVec::StoreGaussPointStrain(int g)
{
    if (g < 0 || g >= kMaxGaussPoints)
        return;
    // Component first and Gauss point second, so that UpdateNodalStrains can pass one row to
    // ExtrapolateToNodes as it stands.
    for (int c = 0; c < stress_components; ++c)
        strain_work_[c][g] = strain_increment[c];
}

void CFiniteElementVec::UpdateNodalStrains()
{
    const int m = node_count;
    const CQVProcess& p = *process;
    const auto& elements = p.mesh->elements;
    double weight[kMaxElementNodes];
    for (int i = 0; i < m; ++i)
    {
        const MeshLib::CNode& n = *mesh_element->nodes[i];
        // Elements with a non-negative excavation state are taken out of the divisor: five
        // connected elements, two of them excavated, give a weight of 3.
        weight[i] = static_cast<double>(n.connected_elements.size());
        if (p.excavation_material_group >= 0)
            for (const int e : n.connected_elements)
                if (elements[static_cast<std::size_t>(e)]->excavation_state >= 0)
                    weight[i] -= 1.0;
        // With every connected element taken out the weight is 0; 1 keeps the division below
        // finite.
        if (weight[i] < kEpsilon)
            weight[i] = 1.0;
    }
    double node[kMaxElementNodes];
    for (int c = 0; c < stress_components; ++c)
    {
        ExtrapolateToNodes(strain_work_[c], node);
        double* values = process->NodeValueArray(strain_slots[c]);
        for (int i = 0; i < m; ++i)
            values[nodes[i]] += node[i] / weight[i];
    }
}
}  // namespace FiniteElement
