// The element planes of the particle tracker: every element's rotation
// record (two angles that turn its plane into the x-y plane, and the
// plane's offset there), the rotations, and the nodes where planes of
// different orientation meet (crossroad nodes), built once by the velocity
// reconstruction (CFluidMomentum::BuildRWPTElementData).

#include <cmath>
#include <memory>
#include <utility>

#include "math/vector3_helpers.h"
#include "mesh/fem_mesh.h"
#include "particles/fluid_momentum.h"
#include "particles/random_walk.h"
#include "process/process_lookup.h"

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
// Normals that differ in a component by this or more are other planes.
constexpr double kSamePlane = 1e-12;

// The element's normal as the particle tracker takes it: the third column
// of the transform tensor on meshes of code 32 and 22, else (0, 0, 1).
void ElementNormal(const CFEMesh& mesh, const MeshLib::CElem& e, double* n)
{
    if (mesh.coordinate_system == 32 || mesh.coordinate_system == 22)
        for (int i = 0; i < 3; ++i)
            n[i] = e.getTransformTensor(6 + i);
    else
    {
        n[0] = n[1] = 0.0;
        n[2] = 1.0;
    }
}

bool SamePlane(const double* a, const double* b)
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) >= kSamePlane)
            return false;
    return true;
}

// n x (w x n): the part of w in the plane of unit normal n.
void ProjectIntoPlane(const double* n, const double* w, double* out)
{
    double w_cross_n[3];
    MCrossProduct(w, n, w_cross_n);
    MCrossProduct(n, w_cross_n, out);
}

// The angle between two vectors above 90 degrees; a zero vector has none.
bool PointsAway(const double* a, const double* b)
{
    return MDot3(a, b) < 0.0;
}
}  // namespace

void RandomWalk::ComputeElementRotationAngles(MeshLib::CElem& element)
{
    if (mesh == nullptr)
        return;
    double n[3];
    ElementNormal(*mesh, element, n);
    const double c = n[0] * n[0] + n[2] * n[2];
    const double a = c < 1e-20 ? 0.0 : std::acos(n[2] / std::sqrt(c));
    const double alpha = n[0] < 0.0 ? a : (kPi - a) * 2.0 + a;
    const double f = std::cos(alpha) * n[2] - std::sin(alpha) * n[0];
    const double beta = f <= 1e-20 ? kHalfPi : std::atan(n[1] / f);
    const double* g = element.gravity_centre;
    std::unique_ptr<double[]>& record = element.Rare().plane_rotation;
    if (!record)
        record = std::make_unique<double[]>(3);
    record[0] = alpha;
    record[1] = beta;
    record[2] =
        std::cos(beta) * (std::cos(alpha) * g[2] - std::sin(alpha) * g[0]) + std::sin(beta) * g[1];
}

namespace
{
// The rotation record of an element that is turned, or null.
const double* TurnedRotation(const CFEMesh* mesh, int element_index)
{
    if (mesh == nullptr || element_index < 0 ||
        static_cast<std::size_t>(element_index) >= mesh->elements.size())
        return nullptr;
    const MeshLib::CElem& e = *mesh->elements[static_cast<std::size_t>(element_index)];
    if (e.dimension == mesh->max_element_dimension)
        return nullptr;
    return e.PlaneRotation();
}
}  // namespace

namespace
{
// A plane element of a mesh in the x-z plane (code 22) that its own record
// does not turn: it works in the frame (x, z, y), its own inverse.
bool InVerticalPlane(const CFEMesh* mesh, int element_index)
{
    if (mesh == nullptr || mesh->coordinate_system != 22 || element_index < 0 ||
        static_cast<std::size_t>(element_index) >= mesh->elements.size())
        return false;
    const MeshLib::CElem& e = *mesh->elements[static_cast<std::size_t>(element_index)];
    return e.dimension == 2 && e.dimension == mesh->max_element_dimension;
}
}  // namespace

bool RandomWalk::IsTurned(int element_index) const
{
    return TurnedRotation(mesh, element_index) != nullptr;
}

void RandomWalk::RotateToLocal(int element_index, double* p) const
{
    if (InVerticalPlane(mesh, element_index))
    {
        std::swap(p[1], p[2]);
        return;
    }
    const double* r = TurnedRotation(mesh, element_index);
    if (r == nullptr)
        return;
    const double ca = std::cos(r[0]), sa = std::sin(r[0]);
    const double cb = std::cos(r[1]), sb = std::sin(r[1]);
    const double x = p[0] * ca + p[2] * sa;
    const double t = p[2] * ca - p[0] * sa;
    const double y = p[1] * cb - t * sb;
    const double z = t * cb + p[1] * sb;
    p[0] = x;
    p[1] = y;
    p[2] = z;
}

void RandomWalk::RotateToGlobal(int element_index, double* p) const
{
    if (InVerticalPlane(mesh, element_index))
    {
        std::swap(p[1], p[2]);
        return;
    }
    const double* r = TurnedRotation(mesh, element_index);
    if (r == nullptr)
        return;
    const double ca = std::cos(r[0]), sa = std::sin(r[0]);
    const double cb = std::cos(r[1]), sb = std::sin(r[1]);
    const double x = p[0] * ca - p[2] * sa;
    const double t = p[0] * sa + p[2] * ca;
    const double y = t * sb + p[1] * cb;
    const double z = t * cb - p[1] * sb;
    p[0] = x;
    p[1] = y;
    p[2] = z;
}

void RandomWalk::PlanePoint(int element_index, const MeshLib::CNode& n, double* out) const
{
    out[0] = n.x;
    out[1] = n.y;
    out[2] = n.z;
    RotateToLocal(element_index, out);
}

void CFluidMomentum::BuildRWPTElementData()
{
    constexpr const char* kWhere = "CFluidMomentum::BuildRWPTElementData";
    CFEMesh* flow_mesh = GetRWPTFlowMesh();
    if (flow_mesh == nullptr)
        return;
    CFEMesh& m = *flow_mesh;
    currentProcess = PCSFindByTypeName("FLUID_MOMENTUM");
    if (currentProcess == nullptr)
        return;
    CQVProcess& momentum = *currentProcess;
    int slots[3];
    for (int c = 0; c < 3; ++c)
        slots[c] = momentum.RequireNodeValueSlot(c == 0   ? "VELOCITY1_X"
                                                 : c == 1 ? "VELOCITY1_Y"
                                                          : "VELOCITY1_Z",
                                                 false, kWhere) +
                   1;
    const std::size_t node_count = m.nodes.size();
    m.node_crossroad.assign(node_count, 0);
    m.node_plane_elements.assign(node_count, {});
    crossroadNodes.clear();
    for (std::size_t v = 0; v < node_count; ++v)
    {
        const MeshLib::IndexList& around = m.nodes[v]->connected_elements;
        if (around.empty())
            continue;
        std::vector<int>& planes = m.node_plane_elements[v];
        double first[3];
        ElementNormal(m, *m.elements[static_cast<std::size_t>(around[0])], first);
        planes.push_back(around[0]);
        for (std::size_t k = 1; k < around.size(); ++k)
        {
            double n[3];
            ElementNormal(m, *m.elements[static_cast<std::size_t>(around[k])], n);
            if (!SamePlane(n, first))
            {
                m.node_crossroad[v] = 1;
                planes.push_back(around[k]);
            }
        }
        // Each orientation once: of two entries of one plane the later goes.
        for (std::size_t a = 0; a < planes.size(); ++a)
        {
            double na[3];
            ElementNormal(m, *m.elements[static_cast<std::size_t>(planes[a])], na);
            for (std::size_t b = a + 1; b < planes.size();)
            {
                double nb[3];
                ElementNormal(m, *m.elements[static_cast<std::size_t>(planes[b])], nb);
                if (SamePlane(na, nb))
                    planes.erase(planes.begin() + static_cast<long>(b));
                else
                    ++b;
            }
        }
        const long node = static_cast<long>(v);
        double w[3];
        for (int c = 0; c < 3; ++c)
            w[c] = momentum.NodeValueAt(node, slots[c]);
        if (!m.node_crossroad[v])
        {
            double projected[3];
            ProjectIntoPlane(first, w, projected);
            for (int c = 0; c < 3; ++c)
                momentum.SetNodeValueAt(node, slots[c], projected[c]);
            continue;
        }
        CrossroadNode record;
        record.node = static_cast<int>(v);
        const MeshLib::CNode& at = *m.nodes[v];
        for (const int element : planes)
        {
            const MeshLib::CElem& e = *m.elements[static_cast<std::size_t>(element)];
            CrossroadPlane plane;
            plane.element = element;
            ElementNormal(m, e, plane.normal);
            ProjectIntoPlane(plane.normal, w, plane.velocity);
            plane.to_centre[0] = e.gravity_centre[0] - at.x;
            plane.to_centre[1] = e.gravity_centre[1] - at.y;
            plane.to_centre[2] = e.gravity_centre[2] - at.z;
            // A velocity that leaves the plane's element at the node makes
            // no crossroad; a zero velocity (no direction) leaves none.
            if (PointsAway(plane.velocity, plane.to_centre))
                m.node_crossroad[v] = 0;
            record.planes.push_back(plane);
        }
        if (m.node_crossroad[v])
            crossroadNodes.push_back(std::move(record));
    }
    RandomWalk* tracker = dynamic_cast<RandomWalk*>(m.particle_tracker.get());
    if (tracker == nullptr)
        return;
    tracker->mesh = &m;
    for (MeshLib::CElem* e : m.elements)
        tracker->ComputeElementRotationAngles(*e);
}
