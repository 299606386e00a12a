// Particle location and velocity interpolation: the element that contains a
// particle after a move (measure test) or in the heterogeneous modes (point
// test), and the particle's velocity and conductivity from the nodal
// velocities of its element or from the edge velocities of its FDM cell.

#include <algorithm>
#include <cmath>
#include <iostream>

#include "base/fatal_error.h"
#include "base/model_paths.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/element_locator.h"
#include "mesh/fem_mesh.h"
#include "particles/fluid_momentum.h"
#include "particles/random_walk.h"
#include "process/process_lookup.h"

namespace
{
// Turns permeability into conductivity: K = permeability * density * gravity / viscosity.
constexpr double kGravity = 9.81;
// Rings of neighbours the point test of the heterogeneous modes tries.
constexpr int kNeighbourRings = 3;
// The ray of the point test, along x.
constexpr double kRayLength = 1000.0;
// Squared distance of two normals of one plane.
constexpr double kSameNormal = 1e-10;

// The velocity slots of the FLUID_MOMENTUM process (new level) and of a
// flow process.
constexpr const char* kMomentumVelocities[3] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};
// Order matters: FindNodalVelocities swaps the slots found for these names to fit the coordinate
// system.
constexpr const char* kFlowVelocities[3] = {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"};

// The axis of a mesh along one axis (codes 10, 11, 12), else -1.
int LineAxis(int coordinate_system)
{
    return coordinate_system >= 10 && coordinate_system <= 12 ? coordinate_system - 10 : -1;
}

// Any axis other than 0 and 1 yields z, so callers must rule out LineAxis's -1 first.
double Coordinate(const MeshLib::CNode& n, int axis)
{
    return axis == 0 ? n.x : axis == 1 ? n.y : n.z;
}

// The neighbours of `start` within `rings` rings (breadth first, each once,
// `start` excluded) that `take` accepts, in the order found.
template <typename Take>
void NeighbourRings(const MeshLib::CElem& start, int rings, Take take,
                    std::vector<const MeshLib::CElem*>& out)
{
    out.clear();
    std::size_t ring_begin = 0;
    // `start` is the first entry, which both seeds ring 0 and keeps it out of the results.
    std::vector<const MeshLib::CElem*> seen = {&start};
    for (int ring = 0; ring < rings; ++ring)
    {
        // Fixed before the scan because the loop appends to `seen`; elements added now belong to
        // the next ring.
        const std::size_t ring_end = seen.size();
        // Each ring expands just the elements found by the one before. If the start has four
        // neighbours, ring 0 scans entry 0 and ring 1 scans entries 1 to 4.
        for (std::size_t k = ring == 0 ? 0 : ring_begin; k < ring_end; ++k)
        {
            const MeshLib::CElem& from = *seen[k];
            for (std::size_t n = 0; n < from.neighbours.Size(); ++n)
            {
                const MeshLib::CElem* next = from.neighbours[n];
                // A rejected element is not stored, so the search does not pass through it either.
                // Neighbours with an owner are left out as well.
                if (next == nullptr || next->owner != nullptr || !take(from, *next) ||
                    std::find(seen.begin(), seen.end(), next) != seen.end())
                    continue;
                seen.push_back(next);
                out.push_back(next);
            }
        }
        ring_begin = ring_end;
    }
}
}  // namespace

// Turns a bad index into a fatal error instead of an access out of bounds, so callers use the
// reference unchecked. A particle marked with a negative index must be filtered out before this
// call.
const MeshLib::CElem& RandomWalk::ElementOf(const Particle& p) const
{
    if (mesh == nullptr || p.elementIndex < 0 ||
        static_cast<std::size_t>(p.elementIndex) >= mesh->elements.size())
        trx::FatalError("Error: particle tracking: a particle at (", p.x, ", ", p.y, ", ", p.z,
                        ") refers to element ", p.elementIndex, ", which the mesh does not have\n");
    return *mesh->elements[static_cast<std::size_t>(p.elementIndex)];
}

// The element's material group is the position in medium_registry; a gap in the registry ends the
// run here.
CMediumProperties& RandomWalk::MediumOf(const MeshLib::CElem& e) const
{
    const int group = e.GetPatchIndex();
    if (group < 0 || static_cast<std::size_t>(group) >= medium_registry.size() ||
        medium_registry[static_cast<std::size_t>(group)] == nullptr)
        trx::FatalError("Error: particle tracking: element ", e.index, " has material group ",
                        group, ", for which ", model_base_name, ".mmp holds no medium\n");
    return *medium_registry[static_cast<std::size_t>(group)];
}

// Built on first use and kept, which spares runs that never search the whole mesh. The mesh must
// be set by then.
const MeshLib::ElementLocator& RandomWalk::Locator() const
{
    if (!locator_)
        locator_ = std::make_unique<MeshLib::ElementLocator>(*mesh);
    return *locator_;
}

int RandomWalk::IsParticleInElement(const Particle& p) const
{
    const double point[3] = {p.x, p.y, p.z};
    return MeshLib::ElementContainsPoint(ElementOf(p), point) ? p.elementIndex : -1;
}

// Tries the cheapest candidates first: own element, direct neighbours of the same dimension, then
// the whole mesh. A point on a shared side therefore stays with its own element. The particle is
// not changed; the caller has to store the result.
int RandomWalk::SearchElementAfterMove(const Particle& p) const
{
    const MeshLib::CElem& own = ElementOf(p);
    const double point[3] = {p.x, p.y, p.z};
    if (MeshLib::ElementContainsPoint(own, point))
        return p.elementIndex;
    for (std::size_t n = 0; n < own.neighbours.Size(); ++n)
    {
        const MeshLib::CElem* next = own.neighbours[n];
        if (next != nullptr && next->owner == nullptr && next->dimension == own.dimension &&
            MeshLib::ElementContainsPoint(*next, point))
            return next->index;
    }
    return static_cast<int>(Locator().Find(point));
}

// Three kinds of result: an element index, -1 for "not in this element", and kLeftDomain, which
// comes from the line search alone. On a line mesh the index may be that of another element, since
// all elements are scanned.
int RandomWalk::LocateParticleElement(const Particle& p) const
{
    const MeshLib::CElem& e = ElementOf(p);
    if (e.dimension == 1)
    {
        const int axis = LineAxis(mesh->coordinate_system);
        // A line element in a mesh that does not follow one axis cannot be searched by one
        // coordinate.
        if (axis < 0)
            return -1;
        const double c = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
        for (std::size_t k = 0; k < mesh->elements.size(); ++k)
        {
            const MeshLib::CElem& line = *mesh->elements[k];
            if (line.node_count < 2)
                continue;
            const double a = Coordinate(*line.nodes[0], axis);
            const double b = Coordinate(*line.nodes[1], axis);
            // Half-open intervals give a shared node to one element only: with elements 0-1 and
            // 1-2, c = 1 is in the second, and c = 2 has left the domain. The second half handles
            // elements whose nodes run against the axis.
            if ((a <= c && c < b) || (b <= c && c < a))
                return static_cast<int>(k);
        }
        return kLeftDomain;
    }
    if (e.dimension == 3)
        return IsParticleInElement(p);
    // The sides crossed by the ray from the particle along +x, in the plane.
    double s[3] = {p.x, p.y, p.z};
    // In the element's coordinates its plane is the x-y plane, so a two-dimensional side test is
    // enough.
    RotateToLocal(p.elementIndex, s);
    int crossings = 0;
    for (int k = 0; k < e.node_count; ++k)
    {
        double a[3], b[3];
        PlanePoint(p.elementIndex, *e.nodes[k], a);
        PlanePoint(p.elementIndex, *e.nodes[(k + 1) % e.node_count], b);
        double x = 0.0, y = 0.0;
        if (IntersectSegments2D(a[0], a[1], b[0], b[1], s[0], s[1], s[0] + kRayLength, s[1], x,
                                y) == 1)
            ++crossings;
    }
    // Odd means inside. In the unit square the ray from (0.5, 0.4) crosses one side, while the ray
    // from (-1, 0.4) crosses two and counts as outside.
    return crossings % 2 == 1 ? p.elementIndex : -1;
}

// Unlike SearchElementAfterMove, this updates p.elementIndex, using the point test of
// LocateParticleElement for each candidate.
int RandomWalk::SearchElementFromNeighbours(Particle& p)
{
    // Has to precede the point test, which would look up an element for the mark. A particle that
    // has left is not searched again.
    if (p.elementIndex == kLeftDomain)
        return kLeftDomain;
    const int own = LocateParticleElement(p);
    // Also true for kLeftDomain from a line mesh, which is then stored as the final answer.
    if (own != -1)
    {
        p.elementIndex = own;
        return own;
    }
    // LocateParticleElement tests the element p refers to, so the candidate is entered for the
    // test and the old index restored if it fails.
    const auto placed = [&](const MeshLib::CElem& candidate)
    {
        const int kept = p.elementIndex;
        p.elementIndex = candidate.index;
        const int found = LocateParticleElement(p);
        if (found != -1)
        {
            p.elementIndex = found;
            return true;
        }
        p.elementIndex = kept;
        return false;
    };
    std::vector<const MeshLib::CElem*> rings;
    NeighbourRings(
        ElementOf(p), kNeighbourRings,
        [](const MeshLib::CElem&, const MeshLib::CElem& next) { return next.dimension != 1; },
        rings);
    for (const MeshLib::CElem* candidate : rings)
        if (placed(*candidate))
            return p.elementIndex;
    // The whole mesh: the elements whose box holds the particle.
    const double point[3] = {p.x, p.y, p.z};
    const long inside = Locator().Find(point);
    // The locator's choice must pass the same point test as the neighbours before it is accepted;
    // a line element is not.
    if (inside >= 0 && mesh->elements[static_cast<std::size_t>(inside)]->dimension != 1 &&
        placed(*mesh->elements[static_cast<std::size_t>(inside)]))
        return p.elementIndex;
    std::cout << "Searching the index from the neighbor failed\n"
              << "The particle should be outside of the domain.\n";
    p.elementIndex = kLeftDomain;
    return kLeftDomain;
}

// Prefers the reconstructed velocities and falls back to those of the flow process. It also sets
// velocityProcess, which DispersionTensor hands to the diffusion coefficient. With neither
// process, the field keeps a null process and the interpolation gives zero velocity.
RandomWalk::NodalVelocities RandomWalk::FindNodalVelocities()
{
    constexpr const char* kWhere = "the particle tracker's velocities";
    NodalVelocities field;
    if (CQVProcess* momentum = PCSFindByTypeName("FLUID_MOMENTUM"))
    {
        for (int c = 0; c < 3; ++c)
            field.slots[c] =
                momentum->RequireNodeValueSlot(kMomentumVelocities[c], false, kWhere) + 1;
        field.process = momentum;
        velocityProcess = momentum;
        const CFluidMomentum* reconstruction = FluidMomentumObject();
        // Crossroad records are used only when the mesh has its node marks, because NodeVelocity
        // indexes those marks by node.
        if (reconstruction != nullptr && !mesh->node_crossroad.empty())
            field.crossroads = reconstruction;
        return field;
    }
    if (flowProcess == nullptr)
        return field;
    for (int c = 0; c < 3; ++c)
        field.slots[c] = flowProcess->RequireNodeValueSlot(kFlowVelocities[c], false, kWhere);
    // The velocity along a line reaches the component of its axis; a flow in
    // the x-z plane keeps its vertical velocity in the second component.
    const int axis = LineAxis(mesh->coordinate_system);
    // For code 11 the swap lets component 1 read VELOCITY_X1, the velocity along the line. Axis 0
    // is already in place.
    if (axis > 0)
        std::swap(field.slots[0], field.slots[axis]);
    // After the swap component 2 reads VELOCITY_Y1 and component 1 reads VELOCITY_Z1.
    if (mesh->coordinate_system == 22)
        std::swap(field.slots[1], field.slots[2]);
    field.process = flowProcess;
    velocityProcess = flowProcess;
    return field;
}

// As long as velocities_ready_ is false, each call repeats the lookup and overwrites velocities_,
// so a reference obtained earlier shows the new content.
const RandomWalk::NodalVelocities& RandomWalk::Velocities()
{
    if (!velocities_ready_)
        velocities_ = FindNodalVelocities();
    return velocities_;
}

void RandomWalk::NodeVelocity(const MeshLib::CElem& e, int v, double porosity,
                              bool crossroad_planes, double* out)
{
    const NodalVelocities& field = Velocities();
    if (crossroad_planes && field.crossroads != nullptr &&
        mesh->node_crossroad[static_cast<std::size_t>(v)])
    {
        // Zero is the answer when the node has no record or none of its planes matches the
        // element.
        out[0] = out[1] = out[2] = 0.0;
        // The third row of the element's transform is its normal, the key by which the plane is
        // chosen.
        const double normal[3] = {e.getTransformTensor(6), e.getTransformTensor(7),
                                  e.getTransformTensor(8)};
        if (const CrossroadNode* node = field.crossroads->CrossroadOf(v))
            for (const CrossroadPlane& plane : node->planes)
            {
                double distance = 0.0;
                for (int c = 0; c < 3; ++c)
                    distance += (plane.normal[c] - normal[c]) * (plane.normal[c] - normal[c]);
                // Squared distance, so the sense of the normal counts too: (0,0,1) against
                // (0,0,-1) gives 4 and does not match.
                if (distance < kSameNormal)
                {
                    std::copy(plane.velocity, plane.velocity + 3, out);
                    return;
                }
            }
        return;
    }
    // The process must not be null here; InterpolateVelocityFromElement returns earlier in that
    // case.
    for (int c = 0; c < 3; ++c)
        out[c] = field.process->NodeValueAt(v, field.slots[c]) / porosity;
}

// Weights the nodal velocities of the particle's element by inverse distance and sets the
// conductivity. p.elementIndex must already be right, because no search happens here.
void RandomWalk::InterpolateVelocityFromElement(Particle& p)
{
    const MeshLib::CElem& e = ElementOf(p);
    CMediumProperties& medium = MediumOf(e);
    p.K = 0.0;
    if (!fluid_registry.empty())
    {
        CFluidProperties& fluid = *fluid_registry.front();
        p.K =
            medium.PermeabilityTensor(e.index)[0] * fluid.Density() * kGravity / fluid.Viscosity();
    }
    const NodalVelocities& field = Velocities();
    p.Vx = p.Vy = p.Vz = 0.0;
    // The conductivity is already set at this point, and the velocity is zero.
    if (field.process == nullptr)
        return;
    const double porosity = medium.porosity_model_values[0];
    // The negated comparison also stops a NaN porosity, which would spread into the velocities.
    if (!(porosity > 0.0))
        trx::FatalError(
            "Error: particle tracking divides the nodal velocities by the porosity of "
            "the medium of material group ",
            e.GetPatchIndex(), ", which is ", porosity, "\n");
    const int n = e.node_count;
    double inverse[32];
    double sum = 0.0;
    int at_node = -1;
    // The limit is the size of `inverse`; the weighting loop below has to use the same one.
    for (int i = 0; i < n && i < 32; ++i)
    {
        const MeshLib::CNode& node = *e.nodes[i];
        const double d =
            std::sqrt((node.x - p.x) * (node.x - p.x) + (node.y - p.y) * (node.y - p.y) +
                      (node.z - p.z) * (node.z - p.z));
        inverse[i] = 1.0 / d;
        // Catches a distance of zero and one so small that its reciprocal overflows.
        if (!(d > 0.0) || !std::isfinite(inverse[i]))
        {
            // On a node: that node's velocity.
            at_node = i;
            // Later entries of `inverse` stay unset after this, which is why the node case must
            // return before the weighting loop.
            break;
        }
        sum += inverse[i];
    }
    double v[3];
    if (at_node >= 0)
    {
        NodeVelocity(e, e.node_indices[at_node], porosity, true, v);
        p.Vx = v[0];
        p.Vy = v[1];
        p.Vz = v[2];
        return;
    }
    for (int i = 0; i < n && i < 32; ++i)
    {
        NodeVelocity(e, e.node_indices[i], porosity, true, v);
        // The weights sum to 1: distances 1 and 3 give inverses 1 and 1/3, hence weights 0.75 and
        // 0.25.
        const double w = inverse[i] / sum;
        p.Vx += w * v[0];
        p.Vy += w * v[1];
        p.Vz += w * v[2];
    }
}

// Interpolates Vx linearly in x and Vy linearly in y between opposite sides of the cell.
// ComputeEdgeVelocities must have run on this mesh. The first argument is ignored.
void RandomWalk::InterpolateVelocityBilinear(int, Particle& p)
{
    int element = FDMCellIndex(0, p);
    // Velocity, conductivity and element index keep their former values for a particle outside the
    // grid.
    if (element == kLeftDomain)
        return;
    if (element == kNoCellElement)
        element = 0;
    // Stored first because ElementOf reads it; the caller's particle is thereby moved to the
    // cell's element.
    p.elementIndex = element;
    const MeshLib::CElem& e = ElementOf(p);
    CMediumProperties& medium = MediumOf(e);
    if (!fluid_registry.empty())
    {
        CFluidProperties& fluid = *fluid_registry.front();
        p.K =
            medium.PermeabilityTensor(e.index)[0] * fluid.Density() * kGravity / fluid.Viscosity();
    }
    const double n = medium.porosity > 4.0 ? medium.porosity : medium.porosity_model_values[0];
    // Checked before the sides are used: four edges must exist, and the velocity array must hold
    // three numbers for each mesh edge.
    if (e.elem_type != MshElemType::QUAD || e.edges.Size() < 4 ||
        mesh->edge_velocities.size() != 3 * mesh->edges.size())
        trx::FatalError(
            "Error: the FDM velocities of the particle tracker come from the sides of "
            "quadrilaterals with the velocities of the FLUID_MOMENTUM process; element ",
            e.index, " has none\n");
    if (!(n > 0.0))
        trx::FatalError(
            "Error: particle tracking divides the FDM velocities by the porosity of "
            "the medium of material group ",
            e.GetPatchIndex(), ", which is ", n, "\n");
    double m[4][3];
    const double* u[4];
    for (int k = 0; k < 4; ++k)
    {
        e.edges[k]->GetMidpoint(m[k]);
        // Points into the mesh's array and is valid as long as that is not resized.
        u[k] = &mesh->edge_velocities[3 * static_cast<std::size_t>(e.edges[k]->index)];
    }
    // Sides 3 and 1 bound the cell in x, sides 0 and 2 in y. With side 3 at x = 10, dx = 5, p.x =
    // 12, velocities 1 and 2 and n = 0.5: (2 * 1 / 5 + 1) / 0.5 = 2.8.
    p.Vx = ((p.x - m[3][0]) * (u[1][0] - u[3][0]) / dx + u[3][0]) / n;
    p.Vy = ((p.y - m[0][1]) * (u[2][1] - u[0][1]) / dy + u[0][1]) / n;
    p.Vz = 0.0;
}
