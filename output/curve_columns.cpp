/*
 * Computes the numbers of the value columns at one node. CurveColumnValue picks the source from
 * the kind in the plan, while InvariantColumns looks up its slots once when constructed and then
 * reads them per node. Asking for an inner flux is no pure read: it overwrites an entry in the
 * process's right-hand side.
 */
#include "output/curve_columns.h"

#include <cmath>

#include "math/eqs_record.h"
#include "mechanics/stress_invariants.h"
#include "mesh/fem_mesh.h"
#include "output/output_access.h"
#include "output/output_dispatch.h"
#include "output/result_writer.h"
#include "process/process.h"

namespace
{
// The first four names are the ones used when the mesh is not three-dimensional, so XY has to stay
// ahead of XZ and YZ.
constexpr const char* kStressNames[] = {"STRESS_XX", "STRESS_YY", "STRESS_ZZ",
                                        "STRESS_XY", "STRESS_XZ", "STRESS_YZ"};
constexpr const char* kStrainNames[] = {"STRAIN_XX", "STRAIN_YY", "STRAIN_ZZ",
                                        "STRAIN_XY", "STRAIN_XZ", "STRAIN_YZ"};
}  // namespace

double CurveColumnValue(const CurveColumn& column, const CFEMesh& mesh, long node,
                        bool inner_flux_active)
{
    switch (column.kind)
    {
        case CurveColumn::Kind::kValue:
            return column.process->NodeValueAt(node, column.slot);
        case CurveColumn::Kind::kComplement:
            return 1.0 - column.process->NodeValueAt(node, column.slot);
        case CurveColumn::Kind::kInnerFlux:
            return inner_flux_active ? InnerFlux(*column.process, mesh, node) : 0.0;
        case CurveColumn::Kind::kFluid:
            return FluidNodeValue(node, column.name);
    }
    return 0.0;
}

double InnerFlux(CQVProcess& pcs, const CFEMesh& mesh, long node)
{
    if (pcs.eqs == nullptr || node < 0 || static_cast<std::size_t>(node) >= mesh.nodes.size())
        return 0.0;
    const MeshLib::CNode& n = *mesh.nodes[static_cast<std::size_t>(node)];
    // A node without an equation index is looked up by its own number. A negative row turns into a
    // huge unsigned value in the next test and so gives 0 as well.
    const long entry = pcs.eqs->NodeRow(n.eqs_index >= 0 ? n.eqs_index : static_cast<int>(node));
    std::vector<double>& b = pcs.eqs->b;
    if (static_cast<std::size_t>(entry) >= b.size())
        return 0.0;
    // Clears what an earlier assembly left, so that the value read back stems from this call
    // alone.
    b[static_cast<std::size_t>(entry)] = 0.0;
    ProcessFluxes().rhs_at_node(pcs, mesh.nodes[static_cast<std::size_t>(node)]);
    return b[static_cast<std::size_t>(entry)];
}

bool HasSaturationComplement(const CQVProcess& pcs, const std::string& name)
{
    return pcs.type_code == 1212 && name.find("SATURATION") != std::string::npos;
}

InvariantColumns::InvariantColumns(const CQVProcess& deformation, const CFEMesh& mesh)
    : pcs_(deformation), dimension_(mesh.coordinate_system / 10),
      count_(mesh.coordinate_system / 10 == 3 ? 6 : 4)
{
    for (int i = 0; i < count_; ++i)
    {
        stress_slots_[i] = pcs_.RequireNodeValueSlot(kStressNames[i], false, "stress invariant output");
        strain_slots_[i] = pcs_.RequireNodeValueSlot(kStrainNames[i], false, "stress invariant output");
    }
}

void InvariantColumns::Values(long node, double& p, double& q, double& effective_strain) const
{
    double s[6] = {0, 0, 0, 0, 0, 0};
    double e[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < count_; ++i)
    {
        s[i] = pcs_.NodeValueAt(node, stress_slots_[i]);
        e[i] = pcs_.NodeValueAt(node, strain_slots_[i]);
    }
    // The call returns the trace and leaves the deviator in s, which q needs. For a lone STRESS_XX
    // of -3, p is 1, the deviator is (-2, 1, 1) with product 6, and q is sqrt(1.5 * 6) = 3.
    p = DeviatoricStress3(s) / -3.0;
    q = std::sqrt(3.0 * 0.5 * TensorInnerProduct(s, s, dimension_));
    DeviatoricStress3(e);
    effective_strain = std::sqrt(3.0 * 0.5 * TensorInnerProduct(e, e, dimension_));
}

void InvariantColumns::Write(ResultWriter& w, long node) const
{
    double p = 0.0;
    double q = 0.0;
    double effective_strain = 0.0;
    Values(node, p, q, effective_strain);
    w << p << ' ' << q << "  " << effective_strain << ' ';
}
