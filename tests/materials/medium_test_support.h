#pragma once
// Helpers of the medium tests: an element stand-in whose current point the
// test chooses, and a curve table of the test's own.

#include <vector>

#include "control/time_curves.h"
#include "fem/element_model_access.h"
#include "process/process.h"

namespace trx::test
{
// The element the medium functions are evaluated for: Gauss point, index,
// coordinates and processes as the test sets them (the processes of the
// model are read as the program reads them). A process variable "at the
// current point" is its value at `node`; the node mean is that of nodes 0
// and 1. Installed while it lives.
struct ElementStandIn : FiniteElement::ElementModelAccess
{
    ElementStandIn() : previous_(material_access::SetModelAccess(this)) {}
    ~ElementStandIn() override { material_access::SetModelAccess(previous_); }
    ElementStandIn(const ElementStandIn&) = delete;
    ElementStandIn& operator=(const ElementStandIn&) = delete;

    int GaussPoint(const material_access::Element*) const override { return gauss_point; }
    long Index(const material_access::Element*) const override { return index; }
    double Interpolate(const material_access::Element*, const CQVProcess* p,
                       int slot) const override
    {
        return p->NodeValueAt(node, slot);
    }
    double AverageNodeValues(const material_access::Element*, const CQVProcess* p,
                             int slot) const override
    {
        return (p->NodeValueAt(0, slot) + p->NodeValueAt(1, slot)) / 2.0;
    }
    void GaussPointCoordinates(const material_access::Element*, double* out) const override
    {
        out[0] = xyz[0];
        out[1] = xyz[1];
        out[2] = xyz[2];
    }
    CQVProcess* Process(const material_access::Element*) const override { return process; }
    CQVProcess* DeformationProcess(const material_access::Element*) const override
    {
        return deformation;
    }
    CFluidProperties* GasFluid(const material_access::Element*) const override { return gas; }
    double PorePressure(const material_access::Element*) const override { return pore_pressure; }
    double Temperature(const material_access::Element*) const override { return temperature; }
    double CoupledValue(const material_access::Element*) const override { return coupled; }
    double PrimaryOld(const material_access::Element*) const override { return primary_old; }
    double PrimaryNew(const material_access::Element*) const override { return primary_new; }
    double SecondVariable(const material_access::Element*) const override { return second; }
    int CoordinateSystem(const material_access::Element*) const override
    {
        return coordinate_system;
    }
    bool Axisymmetric(const material_access::Element*) const override { return axisymmetric; }

    int gauss_point = 0;
    long index = 0;
    long node = 0;
    double xyz[3] = {0.0, 0.0, 0.0};
    CQVProcess* process = nullptr;
    CQVProcess* deformation = nullptr;
    CFluidProperties* gas = nullptr;
    double pore_pressure = 0.0;
    double temperature = 0.0;
    double coupled = 0.0;
    double primary_old = 0.0;
    double primary_new = 0.0;
    double second = 0.0;
    int coordinate_system = 32;
    bool axisymmetric = false;

private:
    const material_access::ModelAccess* previous_;
};

// Curves 1, 2, ... of the test (curve 0 stays built in); removed again with
// the object.
struct CurveScope
{
    explicit CurveScope(const std::vector<std::vector<CurvePoint>>& curves)
    {
        CURDelete();
        for (const auto& points : curves)
            curve_table.push_back(CurveRecord{points});
    }
    ~CurveScope() { CURDelete(); }
    CurveScope(const CurveScope&) = delete;
    CurveScope& operator=(const CurveScope&) = delete;
};

// A process of the type whose node values have one slot per name (node
// count `nodes`), in process_registry through `scope`.
template <typename Scope>
CQVProcess* ProcessWithValues(Scope& scope, ProcessType type,
                              std::initializer_list<const char*> names, long nodes = 2)
{
    CQVProcess* p = scope.Add(type, names);
    p->node_values.assign(p->node_value_names.size(), std::vector<double>(nodes, 0.0));
    return p;
}
}  // namespace trx::test
