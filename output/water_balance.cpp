// Water balances of an output with $DAT_TYPE "WATER_BALANCE" (members of
// COutput, output/output.h): the groundwater discharge F (H - z) at the node
// nearest to a point or at the nodes of a polyline, and the integral of
// |v . n| over the mesh faces on a surface. The files
// "<PCS>_{pnt,ply,sfc}_<geo>_water_balance.txt" lie beside the model files;
// the initial output deletes them.

#include <cmath>
#include <fstream>
#include <iostream>
#include <unordered_map>

#include "base/result_file.h"
#include "fem/element.h"
#include "geo/gl_surface.h"
#include "geo/point.h"
#include "geo/polyline.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "output/output.h"
#include "output/result_writer.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
// Below this time an output call is the initial output.
constexpr double kInitialTime = 1e-20;
// A normal whose x component is at most this counts as having none.
constexpr double kNormalTolerance = 1e-20;

const char* const kDischargeUnit = "(m^3/s)";

// The discharge F (H - z) at mesh nodes of a process.
class NodeDischarge
{
public:
    explicit NodeDischarge(const CQVProcess& pcs)
        : pcs_(pcs),
          head_(pcs.RequireNodeValueSlot("HEAD", false, "water balance output") + 1),
          flux_(pcs.RequireNodeValueSlot("FLUX", false, "water balance output"))
    {
    }
    double At(const CFEMesh& mesh, long node) const
    {
        const double z = mesh.nodes[static_cast<std::size_t>(node)]->z;
        return pcs_.NodeValueAt(node, flux_) * (pcs_.NodeValueAt(node, head_) - z);
    }

private:
    const CQVProcess& pcs_;
    int head_;
    int flux_;
};

std::string BalanceFileName(const COutput& out, const char* kind)
{
    return BesideFileBase(out.file_base_name, convertProcessTypeToString(out.getType()) + kind +
                                                  FileNameWord(out.getGeoName()) +
                                                  "_water_balance.txt");
}

// Deletes the file at the initial output and opens it for appending
// otherwise; false when nothing is to be written.
bool OpenBalance(const COutput& out, const char* kind, trx::ResultFile& os)
{
    const std::string name = BalanceFileName(out, kind);
    if (out.current_output_time < kInitialTime)
    {
        RemoveResultFile(name);
        return false;
    }
    os.Open(name, std::ios::app);
    return static_cast<bool>(os);
}

void Cross(const double* a, const double* b, double* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void Difference(const MeshLib::CNode& a, const MeshLib::CNode& b, double* out)
{
    out[0] = a.x - b.x;
    out[1] = a.y - b.y;
    out[2] = a.z - b.z;
}

// The unit normal of a face: (p1 - p0) x (p2 - p0) of its first three nodes;
// an edge (the face of a two-dimensional element) takes the in-plane normal
// (p1 - p0) x m, with m the normal of its element's plane. Turned to a
// positive x component (a positive y component when x is 0).
bool FaceNormal(const MeshLib::CElem& face, const MeshLib::CElem& element, double* n)
{
    double a[3];
    double b[3];
    Difference(*face.nodes[1], *face.nodes[0], a);
    if (face.GetNodeCount(false) >= 3)
        Difference(*face.nodes[2], *face.nodes[0], b);
    else
    {
        double e1[3];
        double e2[3];
        Difference(*element.nodes[1], *element.nodes[0], e1);
        Difference(*element.nodes[2], *element.nodes[0], e2);
        Cross(e1, e2, b);
    }
    Cross(a, b, n);
    if (n[0] < 0.0 || (std::fabs(n[0]) <= kNormalTolerance && n[1] < 0.0))
        for (int i = 0; i < 3; ++i)
            n[i] = -n[i];
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0.0))
        return false;
    for (int i = 0; i < 3; ++i)
        n[i] /= length;
    return true;
}
}  // namespace

int COutput::NODWriteWaterBalance(double time)
{
    switch (getGeometryType())
    {
        case GeoType::POINT:
            NODWriteWaterBalancePNT(time);
            break;
        case GeoType::POLYLINE:
            NODWriteWaterBalancePLY(time);
            break;
        case GeoType::SURFACE:
            NODWriteWaterBalanceSFC(time);
            break;
        default:
            break;
    }
    return 0;
}

void COutput::NODWriteWaterBalancePNT(double time)
{
    trx::ResultFile os;
    if (!OpenBalance(*this, "_pnt_", os))
        return;
    const CFEMesh* balance_mesh = MSHGet(convertProcessTypeToString(getType()));
    const CQVProcess* pcs = PCSFindByType(getType());
    const auto* point = dynamic_cast<const GEOLIB::Point*>(getGeometryObject());
    if (balance_mesh == nullptr || pcs == nullptr || point == nullptr)
        return;
    const long node = balance_mesh->GetNearestNode(*point);
    if (node < 0)
        return;
    const NodeDischarge discharge(*pcs);
    ResultWriter w(os);
    w << "time: " << time << " groundwater discharge " << kDischargeUnit << ": "
      << discharge.At(*balance_mesh, node) << '\n';
}

void COutput::NODWriteWaterBalancePLY(double /*time*/)
{
    trx::ResultFile os;
    if (!OpenBalance(*this, "_ply_", os))
        return;
    CFEMesh* balance_mesh = MSHGet(convertProcessTypeToString(getType()));
    const CQVProcess* pcs = PCSFindByType(getType());
    const GEOLIB::Polyline* polyline = GetPolyline();
    if (balance_mesh == nullptr || pcs == nullptr || polyline == nullptr)
        return;
    const NodeDischarge discharge(*pcs);
    std::vector<long> nodes;
    balance_mesh->GetNodesOnPolyline(*polyline, nodes);
    ResultWriter w(os);
    w << "time: " << current_output_time << '\n';
    double total = 0.0;
    for (const long n : nodes)
    {
        const MeshLib::CNode& node = *balance_mesh->nodes[static_cast<std::size_t>(n)];
        const double q = discharge.At(*balance_mesh, n);
        total += q;
        w << " mesh node: " << n << " x: " << node.x << " y: " << node.y << " z: " << node.z
          << " groundwater discharge " << kDischargeUnit << ": " << q << '\n';
    }
    w << " total groundwater discharge " << kDischargeUnit << ": " << total << '\n';
}

void COutput::NODWriteWaterBalanceSFC(double time)
{
    trx::ResultFile os;
    if (!OpenBalance(*this, "_sfc_", os))
        return;
    Surface* surface = GEOFindSurfaceByName(geo_name);
    CFEMesh* balance_mesh = MSHGet(convertProcessTypeToString(getType()));
    if (surface == nullptr)
        return;
    std::vector<long> nodes;
    if (balance_mesh != nullptr)
        balance_mesh->GetNodesOnSurface(*surface, nodes);
    std::vector<double> values(nodes.size(), 0.0);
    FaceIntegration(balance_mesh, nodes, values);
    double sum = 0.0;
    {
        ResultWriter console(std::cout);
        for (const double v : values)
        {
            console << v << ' ';
            sum += v;
        }
    }
    ResultWriter w(os);
    w << time << ' ' << sum << '\n';
}

void COutput::FaceIntegration(CFEMesh* of_mesh, const std::vector<long>& nodes,
                              std::vector<double>& values)
{
    const CQVProcess* pcs = PCSFindByType(getType());
    if (of_mesh == nullptr || pcs == nullptr)
    {
        std::cout << "Warning in COutput::FaceIntegration: no MSH and / or PCS  data for water "
                     "balance";
        return;
    }
    // The velocity components by name (for GROUNDWATER_FLOW the slots 7 to 9).
    static constexpr const char* kVelocityNames[] = {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"};
    int velocity_slots[3];
    for (int d = 0; d < 3; ++d)
        velocity_slots[d] = pcs->RequireNodeValueSlot(kVelocityNames[d], false, "water balance output");

    std::unordered_map<long, std::size_t> position;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        position.emplace(nodes[i], i);
    for (MeshLib::CNode* node : of_mesh->nodes)
        node->marked = false;

    // The elements touching the surface in order of first touch, with the
    // number of their nodes on it.
    std::vector<int> on_surface(of_mesh->elements.size(), 0);
    std::vector<long> touching;
    for (const long n : nodes)
        for (const int e : of_mesh->nodes[static_cast<std::size_t>(n)]->GetConnectedElements())
        {
            if (on_surface[static_cast<std::size_t>(e)]++ == 0)
                touching.push_back(e);
        }

    const int order = of_mesh->quadratic ? 2 : 1;
    const int code = of_mesh->quadratic ? -of_mesh->coordinate_system : of_mesh->coordinate_system;
    FiniteElement::CElement face_element(code, order);
    face_element.SetOrder(order);
    MeshLib::CElem face;
    int local_nodes[20];
    double weights[20];
    double normal[3];
    for (const long e : touching)
    {
        MeshLib::CElem& element = *of_mesh->elements[static_cast<std::size_t>(e)];
        if (!element.marked)
            continue;
        element.quadratic = of_mesh->quadratic;
        for (int j = 0; j < element.face_count; ++j)
        {
            const int count = element.GetElementFaceNodes(j, local_nodes);
            if (count == 0 || on_surface[static_cast<std::size_t>(e)] < count)
                continue;
            bool all_on_surface = true;
            for (int k = 0; k < count && all_on_surface; ++k)
                all_on_surface = position.count(element.node_indices[local_nodes[k]]) > 0;
            if (!all_on_surface)
                continue;
            // A face between two elements of the same dimension counts half
            // from each side.
            const MeshLib::CElem* across =
                j < static_cast<int>(element.neighbours.Size()) ? element.neighbours[j] : nullptr;
            const double factor =
                across != nullptr && across->dimension == element.dimension ? 0.5 : 1.0;

            face.SetFace(&element, j);
            face.quadratic = of_mesh->quadratic;
            for (int k = 0; k < count; ++k)
                face.node_indices[k] = element.node_indices[local_nodes[k]];
            face.ComputeVolume();
            face_element.LoadMeshElement(&face);
            for (int k = 0; k < count; ++k)
                weights[k] = 1.0;
            face_element.FaceIntegration(weights);
            if (!FaceNormal(face, element, normal))
                continue;
            for (int k = 0; k < count; ++k)
            {
                const long m = element.node_indices[local_nodes[k]];
                double vn = 0.0;
                for (int d = 0; d < 3; ++d)
                    vn += pcs->NodeValueAt(m, velocity_slots[d]) * normal[d];
                values[position[m]] += std::fabs(weights[k] * factor * vn);
            }
        }
    }
}
