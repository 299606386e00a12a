#pragma once
// The value columns that the polyline profiles and the point curves share:
// node values (with the 1 - s column of a saturation), inner fluxes, fluid
// properties and the stress and strain invariants of a deformation process.
//
// A writer plans its columns once per call (one CurveColumn per written
// number) and writes its header and every data line from that one plan, so
// header and lines always agree; a value without a process has no column.

#include <string>
#include <vector>

class CFEMesh;
class CQVProcess;
class ResultWriter;

namespace MeshLib
{
class CNode;
}

struct CurveColumn
{
    enum class Kind
    {
        kValue,       // process node value in slot
        kComplement,  // 1 minus that value
        kInnerFlux,   // right-hand side of the process at the node
        kFluid,       // fluid property of the name
    };
    Kind kind;
    CQVProcess* process = nullptr;
    int slot = 0;
    std::string name;
};

// The column value at a node; `inner_flux_active` false gives inner fluxes 0.
double CurveColumnValue(const CurveColumn& column, const CFEMesh& mesh, long node,
                        bool inner_flux_active);

// The inner flux of a process at a node: its right-hand-side entry at the
// node, cleared and assembled again from the elements around the node; 0
// without an equation system.
double InnerFlux(CQVProcess& pcs, const CFEMesh& mesh, long node);

// True for MULTI_PHASE_FLOW (1212) processes and names that contain
// "SATURATION": the 1 - s column follows.
bool HasSaturationComplement(const CQVProcess& pcs, const std::string& name);

// The columns p = -tr(sigma)/3, q = sqrt(1.5 s:s) and the effective strain of
// a deformation process at a node (shear products counted twice).
class InvariantColumns
{
public:
    // The header pieces of the three columns.
    static constexpr const char* kHeader =
        " p_(1st_Invariant)  q_(2nd_Invariant)   Effective_Strain";

    // Components: 4 (xx, yy, zz, xy), or 6 on a three-dimensional mesh.
    InvariantColumns(const CQVProcess& deformation, const CFEMesh& mesh);
    // "p q  eff " at the node: the blank after the effective strain keeps it
    // apart from the columns that follow.
    void Write(ResultWriter& w, long node) const;
    // p, q and the effective strain at the node.
    void Values(long node, double& p, double& q, double& effective_strain) const;

private:
    const CQVProcess& pcs_;
    int dimension_;
    int count_;
    int stress_slots_[6] = {0, 0, 0, 0, 0, 0};
    int strain_slots_[6] = {0, 0, 0, 0, 0, 0};
};
