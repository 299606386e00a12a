// Node values of distributed source terms by integration against the shape
// functions: over the mesh elements on the geometry (EdgeIntegration), over
// element edges (AreaIntegration) and over element faces
// (CSourceTerm::FaceIntegration).

#include <algorithm>
#include <cmath>
#include <iostream>
#include <unordered_map>
#include <unordered_set>

#include "fem/element.h"
#include "fem/quadrature.h"
#include "geo/gl_surface.h"
#include "mesh/fem_mesh.h"
#include "process/condition_placement.h"
#include "process/source_term.h"
#include "process/source_term_group.h"

namespace
{
// Tolerance of the fan interpolation of face-integrated surface values.
constexpr double kFanTolerance = 1e-9;

// Kernel code of the mesh: its coordinate system, negative when axisymmetric.
int KernelCode(const CFEMesh& mesh)
{
    return mesh.axisymmetric ? -mesh.coordinate_system : mesh.coordinate_system;
}

// Position of each mesh node in `nodes`, -1 for the others.
std::vector<long> PositionsInList(const CFEMesh& mesh, const std::vector<long>& nodes)
{
    std::vector<long> position(mesh.nodes.size(), -1);
    // Numbers outside the mesh are skipped, and for a node listed twice the later position wins.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] >= 0 && static_cast<std::size_t>(nodes[i]) < position.size())
            position[static_cast<std::size_t>(nodes[i])] = static_cast<long>(i);
    return position;
}

bool ConstantRule(DistributionType type)
{
    return type == DistributionType::CONSTANT || type == DistributionType::CONSTANT_NEUMANN;
}
}  // namespace

// Replaces nodal values by nodal integrals. An element counts only if it is marked and all its
// nodes are listed; a listed node without such an element ends up with 0.
void EdgeIntegration(CFEMesh* mesh, const std::vector<long>& nodes, std::vector<double>& values)
{
    FiniteElement::CElement kernel(KernelCode(*mesh), 1);
    const std::vector<long> position = PositionsInList(*mesh, nodes);
    // Collected apart from values, because neighbouring elements still have to read the original
    // nodal values.
    std::vector<double> sums(values.size(), 0.0);
    double element_values[FiniteElement::kMaxElementNodes];
    for (MeshLib::CElem* element : mesh->elements)
    {
        if (!element->marked)
            continue;
        const int count =
            std::min(element->GetNodeCount(mesh->quadratic), FiniteElement::kMaxElementNodes);
        bool inside = count > 0;
        for (int k = 0; k < count && inside; ++k)
        {
            const long p = position[static_cast<std::size_t>(element->node_indices[k])];
            inside = p >= 0;
            if (inside)
                element_values[k] = values[static_cast<std::size_t>(p)];
        }
        if (!inside)
            continue;
        kernel.LoadMeshElement(element);
        kernel.SetOrder(mesh->quadratic ? 2 : 1);
        // Works in place: element_values goes in as nodal values and comes out as the integrals
        // that are added below.
        kernel.FaceIntegration(element_values);
        for (int k = 0; k < count; ++k)
            sums[static_cast<std::size_t>(position[element->node_indices[k]])] += element_values[k];
    }
    values = sums;
}

void AreaIntegration(const CSourceTerm* st, CFEMesh* mesh, const std::vector<long>& nodes,
                     std::vector<double>& values)
{
    // The edges must exist before the loops below read them from the elements.
    mesh->BuildEdges();
    // Edges hold node objects: the list position of each listed node object.
    std::unordered_map<const MeshLib::CNode*, std::size_t> position;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        position[mesh->nodes[static_cast<std::size_t>(nodes[i])]] = i;
    const auto listed = [&](const MeshLib::CNode* n) { return position.count(n) != 0; };
    const DistributionType type = st->getDisType();
    const bool constant = ConstantRule(type);
    const bool quadratic = mesh->quadratic;
    std::vector<double> sums(values.size(), 0.0);
    const auto add = [&](const MeshLib::CNode* n, double v) {
        sums[position.at(n)] += v;
    };
    // Neighbouring elements share edges, and an element is met again from each of its listed
    // nodes; this set lets an edge contribute once.
    std::unordered_set<const MeshLib::CEdge*> done;
    constexpr double kVertical[3] = {0.0, 0.0, 1.0};
    for (const long node : nodes)
        for (const int e : mesh->nodes[static_cast<std::size_t>(node)]->connected_elements)
        {
            const MeshLib::CElem& element = *mesh->elements[static_cast<std::size_t>(e)];
            for (int k = 0; k < element.edge_count; ++k)
            {
                const MeshLib::CEdge* edge = element.edges[k];
                // The insertion stands last, so only edges that pass the other tests are entered.
                // On a quadratic mesh the middle node must be listed too.
                if (edge == nullptr || !listed(edge->nodes[0]) || !listed(edge->nodes[1]) ||
                    (quadratic && !listed(edge->nodes[2])) || !done.insert(edge).second)
                    continue;
                double factor = 1.0;
                if (st->split_displacement)
                {
                    double normal[3] = {0.0, 0.0, 0.0};
                    edge->GetNormalInPlane(kVertical, normal);
                    // The load is scaled by one component of the edge normal: the first for
                    // DISPLACEMENT_X1, the second for any other variable.
                    factor = st->getVariable() == PrimaryVariable::DISPLACEMENT_X1 ? normal[0]
                                                                                  : normal[1];
                }
                // Half the length is the scale from the reference edge, which runs from -1 to 1,
                // to the real one.
                const double u = 0.5 * edge->GetLength() * factor;
                const MeshLib::CNode* n0 = edge->nodes[0];
                const MeshLib::CNode* n1 = edge->nodes[1];
                const double a = values[position.at(n0)];
                const double b = values[position.at(n1)];
                if (!quadratic)
                {
                    if (mesh->axisymmetric)
                        for (int g = 0; g < 3; ++g)
                        {
                            // Value, shape function and radius are each linear in xi, and three
                            // Gauss points integrate their cubic product exactly. The radius
                            // enters without 2 pi, so the result is per radian.
                            const double xi = FiniteElement::GaussLegendrePoint(3, g);
                            const double w = FiniteElement::GaussLegendreWeight(3, g);
                            const double value = ((b - a) * xi + (a + b)) / 2.0;
                            const double shape[2] = {(1.0 - xi) / 2.0, (1.0 + xi) / 2.0};
                            const double radius = shape[0] * n0->x + shape[1] * n1->x;
                            add(n0, value * shape[0] * radius * w * u);
                            add(n1, value * shape[1] * radius * w * u);
                        }
                    else if (constant)
                    {
                        // Half the load goes to each end, taken from the first node's value: 3 on
                        // a length of 4 gives 6 and 6.
                        add(n0, a * u);
                        add(n1, a * u);
                    }
                    else
                    {
                        // The exact integrals of a linear load: values 1 and 4 on a length of 6 (u
                        // = 3) give 6 and 9, together 15, the mean of 2.5 times the length.
                        add(n0, (2.0 * a + b) * u / 3.0);
                        add(n1, (2.0 * b + a) * u / 3.0);
                    }
                    continue;
                }
                const MeshLib::CNode* n2 = edge->nodes[2];
                if (constant && !mesh->axisymmetric)
                {
                    // The constant load splits 1 : 1 : 4 between the ends and the middle: 1 on a
                    // length of 6 gives 1, 1 and 4.
                    add(n0, a * u / 3.0);
                    add(n1, a * u / 3.0);
                    add(n2, 4.0 * a * u / 3.0);
                    continue;
                }
                for (int g = 0; g < 3; ++g)
                {
                    const double xi = FiniteElement::GaussLegendrePoint(3, g);
                    const double w = FiniteElement::GaussLegendreWeight(3, g);
                    // The load is interpolated between the end nodes only; the middle node's own
                    // value is not used.
                    const double value = ((b - a) * xi + (a + b)) / 2.0;
                    // The order follows the edge's nodes: the ends at xi = -1 and 1, then the
                    // middle node at 0.
                    const double shape[3] = {0.5 * xi * (xi - 1.0), 0.5 * xi * (xi + 1.0),
                                             1.0 - xi * xi};
                    const double radius = mesh->axisymmetric
                                              ? shape[0] * n0->x + shape[1] * n1->x + shape[2] * n2->x
                                              : 1.0;
                    add(n0, value * shape[0] * radius * w * u);
                    add(n1, value * shape[1] * radius * w * u);
                    add(n2, value * shape[2] * radius * w * u);
                }
            }
        }
    values = sums;
}

void CSourceTerm::FaceIntegration(CFEMesh* mesh, const std::vector<long>& nodes,
                                  std::vector<double>& values)
{
    if (mesh == nullptr)
    {
        std::cout << "Warning in CSourceTerm::FaceIntegration: no MSH data, function doesn't "
                     "function\n";
        return;
    }
    const DistributionType type = getDisType();
    // For distributions that vary over the surface the incoming values are replaced by an
    // interpolation from the surface's polylines; constant and RECHARGE terms keep what the caller
    // passed.
    if (!ConstantRule(type) && type != DistributionType::RECHARGE)
    {
        const Surface* surface = GEOFindSurfaceByName(geometry_name);
        for (std::size_t i = 0; i < nodes.size(); ++i)
        {
            const MeshLib::CNode& n = *mesh->nodes[static_cast<std::size_t>(nodes[i])];
            const double xyz[3] = {n.x, n.y, n.z};
            double value = 0.0;
            // The first polyline that yields a value for the node ends the search.
            if (surface != nullptr)
                for (const CGLPolyline* polyline : surface->polyline_of_surface_vector)
                    if (FanInterpolation(polyline->point_vector, xyz, kFanTolerance, value))
                        break;
            values[i] = value;
        }
    }

    const std::vector<long> position = PositionsInList(*mesh, nodes);
    // Gathers the elements touching a listed node, each once, so that the face loop need not run
    // over the whole mesh and adds no face twice from the same element.
    std::vector<char> seen(mesh->elements.size(), 0);
    std::vector<int> elements;
    for (const long node : nodes)
        for (const int e : mesh->nodes[static_cast<std::size_t>(node)]->connected_elements)
            if (!seen[static_cast<std::size_t>(e)])
            {
                seen[static_cast<std::size_t>(e)] = 1;
                elements.push_back(e);
            }

    FiniteElement::CElement kernel(KernelCode(*mesh), 1);
    MeshLib::CElem face;
    face.ResizeForFace();
    std::vector<double> sums(values.size(), 0.0);
    int local[FiniteElement::kMaxElementNodes];
    double face_values[FiniteElement::kMaxElementNodes];
    for (const int e : elements)
    {
        MeshLib::CElem* element = mesh->elements[static_cast<std::size_t>(e)];
        if (!element->marked)
            continue;
        for (int f = 0; f < element->face_count; ++f)
        {
            const int count = element->GetElementFaceNodes(f, local);
            bool inside = count > 0;
            for (int k = 0; k < count && inside; ++k)
            {
                // local holds positions within the element, which node_indices turns into mesh
                // nodes. The first node outside the list ends the loop and rules the face out.
                const long p = position[static_cast<std::size_t>(element->node_indices[local[k]])];
                inside = p >= 0;
                if (inside)
                    face_values[k] = values[static_cast<std::size_t>(p)];
            }
            if (!inside)
                continue;
            face.SetFace(element, f);
            face.quadratic = mesh->quadratic;
            // One face object serves all faces, and their node counts can differ, so the list is
            // resized and refilled each time.
            face.node_indices.resize(count);
            for (int k = 0; k < count; ++k)
                face.node_indices[k] = element->node_indices[local[k]];
            // A tensor left from the preceding face is dropped before the geometry of this one is
            // computed.
            if (face.TransformTensor() != nullptr)
                face.Rare().transform_tensor.reset();
            face.ComputeVolume();
            kernel.LoadMeshElement(&face);
            kernel.SetOrder(mesh->quadratic ? 2 : 1);
            kernel.FaceIntegration(face_values);
            // The neighbour list may be shorter than the face count; a face beyond its end counts
            // as having no neighbour.
            const MeshLib::CElem* across =
                static_cast<std::size_t>(f) < element->neighbours.Size() ? element->neighbours[f]
                                                                         : nullptr;
            // A face between two marked elements of the same dimension is met once from each side,
            // so each adds half: an integral of 6 arrives as 3 and 3. A boundary face, or one next
            // to an element of another dimension, counts in full.
            const double share =
                across != nullptr && across->dimension == element->dimension ? 0.5 : 1.0;
            for (int k = 0; k < count; ++k)
                sums[static_cast<std::size_t>(position[element->node_indices[local[k]]])] +=
                    share * face_values[k];
        }
    }
    values = sums;
}
