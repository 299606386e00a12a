// Fluxes across output polylines (members of CQVProcess, process/process.h):
// the volume flux of a flow process (CalcPolylineElementFluxes), the
// advective, dispersive and diffusive mass flux of a transport process with
// its time integral per polyline (CalcPolylineMassFluxes), the element
// concentration gradient they use (CalcConcentrationGradient), and the
// right-hand side assembled around a node (AssembleParabolicEquationRHSVector).
//
// The velocity of an element is the old-level element value VELOCITY1_*
// (VELOCITY2_* for the second phase) of the flow process: the process itself
// when it is a flow process, else the first GROUNDWATER_FLOW process.

#include <array>
#include <cmath>
#include <iostream>
#include <vector>

#include "base/fatal_error.h"
#include "control/time_discretization.h"
#include "fem/element_std.h"
#include "fem/medium_element_values.h"
#include "geo/polyline.h"
#include "materials/component_properties.h"
#include "materials/medium_properties.h"
#include "math/eqs_record.h"
#include "math/plane_equation.h"
#include "math/vector3_helpers.h"
#include "mesh/fem_mesh.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
using VelocitySlots = std::array<int, 3>;

constexpr const char* kVelocityNames[2][3] = {{"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"},
                                              {"VELOCITY2_X", "VELOCITY2_Y", "VELOCITY2_Z"}};
constexpr const char* kRhsWarningNoVelocity =
    " Warning in CQVProcess::AssembleParabolicEquationRHSVector - no PCS-VEL data";
constexpr const char* kRhsWarningElementType =
    "Warning in CQVProcess::AssembleParabolicEquationRHSVector - not implemented for this element "
    "type";
// The x-z plane: element velocities (v_x, v_y, v_z) stand for (v_x, 0, v_y).
constexpr int kXZPlaneCoordinateSystem = 22;

const CQVProcess* FlowProcessOf(const CQVProcess& pcs)
{
    return isFlowProcess(pcs.getType()) ? &pcs : PCSFindByType(ProcessType::GROUNDWATER_FLOW);
}

// Old-level slots of the phase's element velocities; kNoValueSlot where the
// flow process (or the process itself) is missing.
VelocitySlots FindVelocitySlots(const CQVProcess* flow, int phase)
{
    VelocitySlots slots{kNoValueSlot, kNoValueSlot, kNoValueSlot};
    if (flow != nullptr)
        for (int k = 0; k < 3; ++k)
            slots[k] = flow->FindElementValueSlot(kVelocityNames[phase][k], false);
    return slots;
}

// The slots the flux sums cannot do without: a missing one ends the run.
VelocitySlots RequireVelocitySlots(const CQVProcess* flow, int phase)
{
    const VelocitySlots slots = FindVelocitySlots(flow, phase);
    for (int k = 0; k < 3; ++k)
        if (slots[k] < 0)
            trx::FatalError(k, " ", slots[k], "Velocity output is not specified\n");
    return slots;
}

void ElementVelocity(const CQVProcess& flow, const VelocitySlots& slots, long element,
                     int coordinate_system, double* v)
{
    for (int k = 0; k < 3; ++k)
        v[k] = flow.ElementValueAt(element, slots[k]);
    if (coordinate_system == kXZPlaneCoordinateSystem)
    {
        v[2] = v[1];
        v[1] = 0.0;
    }
}

CFEMesh& RequireMesh(const CQVProcess& pcs, const char* where)
{
    if (pcs.mesh == nullptr)
        trx::FatalError("Error in CQVProcess::", where, ": the ", pcs.TypeName(),
                        " process has no mesh\n");
    return *pcs.mesh;
}

// Length of n (q . n) scaled by `factor`, for a unit normal n.
double NormalFluxLength(const double* q, const double* n, double factor)
{
    const double qn = MDot3(q, n) * factor;
    const double flux[3] = {n[0] * qn, n[1] * qn, n[2] * qn};
    return std::sqrt(MDot3(flux, flux));
}

// The elements along a polyline, the nodes on it and the bookkeeping that
// counts every polyline edge and every node of a line element once per walk.
// The edges of the elements along the polyline are unmarked when the walk
// starts and an edge is marked when it is counted, so that afterwards the
// marked edges of those elements are the ones on the polyline.
class PolylineWalk
{
public:
    PolylineWalk(CFEMesh& mesh, const GEOLIB::Polyline& polyline) : mesh_(mesh)
    {
        mesh.BuildEdges();
        std::vector<long> found;
        mesh.GetElementsOnPolyline(polyline, found, true);
        for (const long e : found)
            if (e >= 0 && static_cast<std::size_t>(e) < mesh.elements.size())
                elements.push_back(e);
        std::vector<long> ids;
        mesh.GetNodeIDsOnPolyline(polyline, ids);
        on_polyline_.assign(mesh.nodes.size(), false);
        for (const long id : ids)
            if (id >= 0 && static_cast<std::size_t>(id) < on_polyline_.size())
                on_polyline_[static_cast<std::size_t>(id)] = true;
        counted_nodes_.assign(mesh.nodes.size(), false);
        for (const long e : elements)
            for (MeshLib::CEdge* edge : Edges(Element(e)))
                edge->marked = false;
    }

    MeshLib::CElem& Element(long e) const { return *mesh_.elements[static_cast<std::size_t>(e)]; }

    // Calls visit(edge) for each edge of `element` whose two end nodes lie on
    // the polyline and that was not counted before in this walk.
    template <typename Visit>
    void ForNewPolylineEdges(const MeshLib::CElem& element, Visit visit)
    {
        for (MeshLib::CEdge* edge : Edges(element))
        {
            if (edge->marked || !OnPolyline(edge->GetNode(0)) || !OnPolyline(edge->GetNode(1)))
                continue;
            edge->marked = true;
            visit(*edge);
        }
    }

    // False when a node of the line element was counted before in this
    // walk; otherwise counts its nodes that lie on the polyline.
    bool CountLineNodes(const MeshLib::CElem& element)
    {
        const int n = element.GetNodeCount(false);
        for (int i = 0; i < n; ++i)
            if (counted_nodes_[NodeIndex(element, i)])
                return false;
        for (int i = 0; i < n; ++i)
            if (on_polyline_[NodeIndex(element, i)])
                counted_nodes_[NodeIndex(element, i)] = true;
        return true;
    }

    std::vector<long> elements;

private:
    static std::vector<MeshLib::CEdge*> Edges(const MeshLib::CElem& element)
    {
        std::vector<MeshLib::CEdge*> edges;
        for (int k = 0; k < element.edge_count && k < static_cast<int>(element.edges.Size()); ++k)
            if (element.edges[k] != nullptr && element.edges[k]->GetNode(0) != nullptr &&
                element.edges[k]->GetNode(1) != nullptr)
                edges.push_back(element.edges[k]);
        return edges;
    }
    bool OnPolyline(const MeshLib::CNode* node) const
    {
        return node->index >= 0 && static_cast<std::size_t>(node->index) < on_polyline_.size() &&
               on_polyline_[static_cast<std::size_t>(node->index)];
    }
    std::size_t NodeIndex(const MeshLib::CElem& element, int i) const
    {
        const int node = element.node_indices[i];
        if (node < 0 || static_cast<std::size_t>(node) >= on_polyline_.size())
            trx::FatalError("Error in CQVProcess::CalcPolylineMassFluxes: element ", element.index,
                            " refers to node ", node, ", which the mesh does not have\n");
        return static_cast<std::size_t>(node);
    }

    CFEMesh& mesh_;
    std::vector<bool> on_polyline_;
    std::vector<bool> counted_nodes_;
};

// The mass-flux parts of one element, as vector lengths.
struct MassFluxParts
{
    double advective = 0.0;
    double dispersive = 0.0;
    double diffusive = 0.0;
};

// Two-dimensional mechanical dispersion applied to the gradient g (times
// the porosity); zero without flow.
void DispersiveGradient(const double* v, const double* g, double longitudinal, double transverse,
                        double porosity, double* out)
{
    out[0] = out[1] = out[2] = 0.0;
    const double speed = std::sqrt(MDot3(v, v));
    if (speed == 0.0)
        return;
    const double cross = (longitudinal - transverse) * v[0] * v[1] / speed;
    out[0] =
        (g[0] * (longitudinal * v[0] * v[0] + transverse * v[1] * v[1]) / speed + g[1] * cross) *
        porosity;
    out[1] =
        (g[0] * cross + g[1] * (longitudinal * v[1] * v[1] + transverse * v[0] * v[0]) / speed) *
        porosity;
}
}  // namespace

void CQVProcess::CalcPolylineElementFluxes(const GEOLIB::Polyline& polyline, double* result)
{
    result[0] = result[1] = 0.0;
    const CQVProcess* flow = FlowProcessOf(*this);
    const bool two_phases = getType() == ProcessType::MULTI_PHASE_FLOW;
    VelocitySlots slots[2] = {RequireVelocitySlots(flow, 0), {}};
    if (two_phases)
        slots[1] = RequireVelocitySlots(flow, 1);
    CFEMesh& m = RequireMesh(*this, "CalcPolylineElementFluxes");
    PolylineWalk walk(m, polyline);
    for (const long e : walk.elements)
    {
        MeshLib::CElem& element = walk.Element(e);
        element.ComputeNormalVector();
        if (!element.Normal())
            continue;  // no plane in which an edge has a normal
        double v[2][3] = {};
        for (int phase = 0; phase < (two_phases ? 2 : 1); ++phase)
            ElementVelocity(*flow, slots[phase], e, m.coordinate_system, v[phase]);
        walk.ForNewPolylineEdges(element,
                                 [&](const MeshLib::CEdge& edge)
                                 {
                                     double n[3] = {0.0, 0.0, 0.0};
                                     edge.GetNormalInPlane(element.Normal(), n);
                                     const double factor = edge.GetLength() * element.area;
                                     result[0] += NormalFluxLength(v[0], n, factor);
                                     if (two_phases)
                                         result[1] += NormalFluxLength(v[1], n, factor);
                                 });
    }
}

void CQVProcess::CalcPolylineMassFluxes(const GEOLIB::Polyline& polyline, const std::string& name,
                                        double* result)
{
    const char* where = "CalcPolylineMassFluxes";
    for (int i = 0; i < 5; ++i)
        result[i] = 0.0;
    const CQVProcess* flow = FlowProcessOf(*this);
    const VelocitySlots velocity_slots = RequireVelocitySlots(flow, 0);
    CFEMesh& m = RequireMesh(*this, where);

    // The polyline's accumulated total: a new one at the first step.
    const int step = time_record != nullptr ? time_record->step_count : current_time_step;
    const double dt = StepSize();
    std::size_t entry = output_polylines.size();
    if (step != 0)
        for (std::size_t i = output_polylines.size(); i-- > 0;)
            if (output_polylines[i] == name)
            {
                entry = i;
                break;
            }
    if (entry == output_polylines.size())
    {
        output_polylines.push_back(name);
        polyline_mass_totals.push_back(0.0);
    }
    double& total = polyline_mass_totals[entry];

    const auto component = component_registry.find(component_index);
    if (component == component_registry.end() || component->second == nullptr)
        trx::FatalError("Error in CQVProcess::", where, ": component ", component_index,
                        " of the MASS_TRANSPORT process is not defined\n");
    const int concentration_slot =
        RequireNodeValueSlot(primary_variable_names[0], false, where) + 1;

    PolylineWalk walk(m, polyline);
    for (const long e : walk.elements)
    {
        MeshLib::CElem& element = walk.Element(e);
        const int group = element.patch_index;
        if (group < 0 || static_cast<std::size_t>(group) >= medium_registry.size() ||
            medium_registry[static_cast<std::size_t>(group)] == nullptr)
            trx::FatalError("Error in CQVProcess::", where, ": no medium for material group ",
                            group, " of element ", e, "\n");
        CMediumProperties& medium = *medium_registry[static_cast<std::size_t>(group)];
        const double porosity = MediumPorosity(medium, e, 1.0);
        const double diffusion = medium.TortuosityFunction(e, 0.0, 1.0) *
                                 component->second->CalcDiffusionCoefficient(e, 1.0, this) *
                                 porosity;

        const int n = element.GetNodeCount(false);
        double c[FiniteElement::kMaxElementNodes] = {};
        double mean = 0.0;
        for (int i = 0; i < n && i < FiniteElement::kMaxElementNodes; ++i)
        {
            c[i] = NodeValueAt(element.node_indices[i], concentration_slot);
            mean += c[i];
        }
        if (n > 0)
            mean /= n;

        double v[3];
        ElementVelocity(*flow, velocity_slots, e, m.coordinate_system, v);
        const double speed = std::sqrt(MDot3(v, v));
        double g[3] = {0.0, 0.0, 0.0};
        CalcConcentrationGradient(e, c, g);

        MassFluxParts parts;
        const double area = element.area;
        if (element.dimension == 2)
        {
            element.ComputeNormalVector();
            if (!element.Normal())
                continue;
            double dispersive_gradient[3];
            DispersiveGradient(v, g, medium.mass_dispersion_longitudinal,
                               medium.mass_dispersion_transverse, porosity, dispersive_gradient);
            const double diffusive_gradient[3] = {diffusion * g[0], diffusion * g[1],
                                                  diffusion * g[2]};
            walk.ForNewPolylineEdges(
                element,
                [&](const MeshLib::CEdge& edge)
                {
                    double normal[3] = {0.0, 0.0, 0.0};
                    edge.GetNormalInPlane(element.Normal(), normal);
                    const double factor = edge.GetLength() * area;
                    parts.advective += NormalFluxLength(v, normal, factor * mean);
                    parts.dispersive += NormalFluxLength(dispersive_gradient, normal, factor);
                    parts.diffusive += NormalFluxLength(diffusive_gradient, normal, factor);
                });
        }
        else if (element.dimension == 1)
        {
            if (!walk.CountLineNodes(element))
                continue;
            parts.advective = std::fabs(area * speed * mean);
            parts.diffusive = std::fabs(area * g[0] * diffusion);
            parts.dispersive =
                std::fabs(area * medium.mass_dispersion_longitudinal * speed * porosity * g[0]);
        }
        result[0] += parts.advective;
        result[1] += parts.dispersive;
        result[2] += parts.diffusive;
        if (dt > 0.0)
            total += dt * (parts.advective + parts.dispersive + parts.diffusive);
    }
    result[3] = result[0] + result[1] + result[2];
    result[4] = total;
}

void CQVProcess::CalcConcentrationGradient(long e, const double* c, double* g)
{
    const CFEMesh& m = RequireMesh(*this, "CalcConcentrationGradient");
    if (e < 0 || static_cast<std::size_t>(e) >= m.elements.size())
        trx::FatalError("Error in CQVProcess::CalcConcentrationGradient: element ", e,
                        " is not in the mesh\n");
    const MeshLib::CElem& element = *m.elements[static_cast<std::size_t>(e)];
    switch (element.elem_type)
    {
        case MshElemType::LINE:
        {
            // Along the line (its volume is its length).
            const double length =
                element.volume > 0.0 ? element.volume : element.CalcElementVolume();
            if (length > 0.0)
            {
                g[0] = (c[1] - c[0]) / length;
                g[1] = g[2] = 0.0;
            }
            return;
        }
        case MshElemType::TRIANGLE:
        case MshElemType::QUAD:
        {
            const int corners = element.elem_type == MshElemType::QUAD ? 4 : 3;
            if (element.nodes.Size() < static_cast<std::size_t>(corners))
                return;
            // The plane through the corners' (x, y, c), set from the first
            // three; left alone when they lie on one line in the x-y plane.
            double p[4][3];
            for (int i = 0; i < corners; ++i)
            {
                const MeshLib::CNode& node = *element.nodes[i];
                p[i][0] = node.x;
                p[i][1] = node.y;
                p[i][2] = c[i];
            }
            CPlaneEquation plane;
            plane.SetFromPoints(p[0], p[1], p[2]);
            if (!plane.ContainsPoint(p[corners - 1]) || plane.normal[2] == 0.0)
                return;
            g[0] = -plane.normal[0] / plane.normal[2];
            g[1] = -plane.normal[1] / plane.normal[2];
            g[2] = 0.0;
            return;
        }
        default:
            std::cout << "This element option is not yet considered for calculating the "
                         "concentration gradient!"
                      << "\n";
    }
}

void CQVProcess::AssembleParabolicEquationRHSVector(MeshLib::CNode* node)
{
    if (node == nullptr || eqs == nullptr)
        return;
    CFEMesh& m = RequireMesh(*this, "AssembleParabolicEquationRHSVector");
    m.BuildEdges();
    // The entry the assembly around the node fills starts from 0.
    const long entry = eqs->NodeRow(node->eqs_index >= 0 ? node->eqs_index : node->index);
    if (entry >= 0 && static_cast<std::size_t>(entry) < eqs->b.size())
        eqs->b[static_cast<std::size_t>(entry)] = 0.0;

    const CQVProcess* flow = FlowProcessOf(*this);
    const VelocitySlots slots = FindVelocitySlots(flow, 0);
    for (int k = 0; k < 3; ++k)
        if (slots[k] < 0)
        {
            trx::FatalError(slots[k], k, kRhsWarningNoVelocity, "\n");
        }

    // The selection: the node's elements, with the node as reference point.
    std::vector<MeshLib::CElem*> selected;
    for (const int e : node->GetConnectedElements())
        if (e >= 0 && static_cast<std::size_t>(e) < m.elements.size())
            selected.push_back(m.elements[static_cast<std::size_t>(e)]);
    const double point[3] = {node->x, node->y, node->z};

    // Line elements upstream of the node (or the only element) are assembled;
    // a triangle is assembled when the in-plane normal of its first marked
    // edge points into it.
    std::vector<char> assemble(selected.size(), 0);
    for (std::size_t i = 0; i < selected.size(); ++i)
    {
        MeshLib::CElem& element = *selected[i];
        element.ComputeNormalVector();
        element.ComputeGravityCentre();
        const double to_centre[3] = {element.gravity_centre[0] - point[0],
                                     element.gravity_centre[1] - point[1],
                                     element.gravity_centre[2] - point[2]};
        if (element.elem_type == MshElemType::LINE)
        {
            double v[3];
            ElementVelocity(*flow, slots, element.index, m.coordinate_system, v);
            assemble[i] = selected.size() == 1 || MDot3(v, to_centre) < 0.0;
        }
        else if (element.elem_type == MshElemType::TRIANGLE && element.Normal() != nullptr)
        {
            for (int k = 0; k < element.edge_count; ++k)
            {
                const MeshLib::CEdge* edge = element.edges[k];
                if (edge == nullptr || !edge->marked)
                    continue;
                double n[3] = {0.0, 0.0, 0.0};
                double midpoint[3];
                edge->GetNormalInPlane(element.Normal(), n);
                edge->GetMidpoint(midpoint);
                const double inward[3] = {element.gravity_centre[0] - midpoint[0],
                                          element.gravity_centre[1] - midpoint[1],
                                          element.gravity_centre[2] - midpoint[2]};
                assemble[i] = MDot3(n, inward) >= 0.0;
                break;
            }
        }
        else if (element.elem_type != MshElemType::TRIANGLE)
            trx::FatalError(kRhsWarningElementType, "\n");
    }

    for (std::size_t i = 0; i < selected.size(); ++i)
    {
        MeshLib::CElem& element = *selected[i];
        const bool line = element.elem_type == MshElemType::LINE;
        if (!assemble[i])
            continue;
        if (line)
            std::cout << element.index << "\n";
        if (element_object == nullptr)
            trx::FatalError("Error in CQVProcess::AssembleParabolicEquationRHSVector: the ",
                            TypeName(), " process has no element object\n");
        element_object->LoadMeshElement(&element);
        element_object->AssembleRHSVector();
    }
}
