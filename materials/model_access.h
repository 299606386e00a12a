#pragma once
// ModelAccess: everything the material properties read of the model above
// them, in one place: the processes with their run-wide flags, lookups and
// value tables, the element that evaluates a property (its current Gauss
// point, the values of process variables there, its coordinate frame, its
// process, deformation process and gas) and the Gauss-point velocities.
//
// Materials hold processes and elements as opaque handles (CQVProcess*,
// FiniteElement::CElement*: the medium's process, the element that the
// element code hands a medium, fluid or solid before it evaluates it, a
// scalar or a deformation element) and read them only through the one
// ModelAccess installed with SetModelAccess. The model's set-up installs the
// access over the process records and the elements
// (fem/element_model_access.h); until then the base class answers as a model
// without processes and for a null element: no process, Gauss point 0, index
// -1, values 0. What only the scalar element keeps (its gas, the values of
// its current Gauss point) is 0 or null for any other element. A test
// installs an access of its own to stand for an element.
//
// Lookups search the process registry from its first entry (the first match
// wins). Slot lookups that must succeed end the run naming the variable, the
// process type and the caller (`where`) when the process lacks the variable.

#include <cstddef>
#include <string>
#include <vector>

#include "base/keyword_vocabularies.h"

class CFEMesh;
class CFluidProperties;
class CQVProcess;
namespace FiniteElement
{
class CElement;
}

namespace material_access
{
using Element = FiniteElement::CElement;

class ModelAccess
{
public:
    virtual ~ModelAccess() = default;

    // ---- The processes of the model ---------------------------------------
    // Presence flags set while ".pcs" is read (HEAT_TRANSPORT; a flow or
    // MASS_TRANSPORT process; MULTI_PHASE_FLOW).
    virtual bool HeatProcessRead() const { return false; }
    virtual bool FlowProcessRead() const { return false; }
    virtual bool MultiphaseProcessRead() const { return false; }
    // The processes in registry order.
    virtual std::size_t ProcessCount() const { return 0; }
    virtual CQVProcess* ProcessAt(std::size_t) const { return nullptr; }
    // The first process of the type; the first with a primary or secondary
    // node variable of exactly that name; the flow process; null for none.
    virtual CQVProcess* ProcessOfType(ProcessType) const { return nullptr; }
    virtual CQVProcess* ProcessOfVariable(const std::string&) const { return nullptr; }
    virtual CQVProcess* FlowProcess() const { return nullptr; }
    // Mean over the nodes of element e of a node value of the flow process
    // that `flow_type_code` selects (PCSElementMeanOfFlowNodeValue).
    virtual double ElementMeanOfFlowNodeValue(long, int, const std::string&, int) const
    {
        return 1.0;
    }

    // ---- One process's record ------------------------------------------------
    virtual ProcessType TypeOf(const CQVProcess*) const { return ProcessType::INVALID_PROCESS; }
    virtual std::string TypeName(const CQVProcess*) const { return std::string(); }
    // The internal type code, the flow process's type code, the
    // MASS_TRANSPORT component and the CO2_H2O_NaCl phase-transition model.
    virtual int TypeCode(const CQVProcess*) const { return 0; }
    virtual int FlowTypeCode(const CQVProcess*) const { return 0; }
    virtual int ComponentIndex(const CQVProcess*) const { return 0; }
    virtual int PhaseTransitionModel(const CQVProcess*) const { return 0; }
    virtual int PrimaryVariableCount(const CQVProcess*) const { return 0; }
    // The name of primary variable i; empty outside the table.
    virtual std::string PrimaryVariableName(const CQVProcess*, int) const { return std::string(); }
    virtual CFEMesh* MeshOf(const CQVProcess*) const { return nullptr; }
    // The time weight of the process's numerics; 1 without numerics.
    virtual double TimeWeight(const CQVProcess*) const { return 1.0; }
    // The element object of the process (null until it has one).
    virtual Element* ElementObjectOf(const CQVProcess*) const { return nullptr; }
    // Names of the node and element value slots, in slot order.
    virtual const std::vector<std::string>& NodeValueNames(const CQVProcess*) const;
    virtual const std::vector<std::string>& ElementValueNames(const CQVProcess*) const;
    // CQVProcess::RequireNodeValueSlot, RequireElementValueSlot.
    virtual int RequireNodeValueSlot(const CQVProcess*, const std::string&, bool,
                                     const std::string&) const
    {
        return 0;
    }
    virtual int RequireElementValueSlot(const CQVProcess*, const std::string&, bool,
                                        const std::string&) const
    {
        return 0;
    }
    virtual double NodeValue(const CQVProcess*, long, int) const { return 0.0; }
    virtual double ElementValue(const CQVProcess*, long, int) const { return 0.0; }

    // ---- The element a property is evaluated for --------------------------
    // Current Gauss point and the element's index in its mesh.
    virtual int GaussPoint(const Element*) const { return 0; }
    virtual long Index(const Element*) const { return -1; }
    // A node-value slot of `process` interpolated at the current point
    // (InterpolateProcessVariable), with linear shape functions
    // (InterpolateNodeVariable), and its mean over the element's nodes.
    virtual double Interpolate(const Element*, const CQVProcess*, int) const { return 0.0; }
    virtual double InterpolateLinear(const Element*, const CQVProcess*, int) const { return 0.0; }
    virtual double AverageNodeValues(const Element*, const CQVProcess*, int) const { return 0.0; }
    // Global coordinates of the current Gauss point.
    virtual void GaussPointCoordinates(const Element*, double* xyz) const;
    virtual CQVProcess* Process(const Element*) const { return nullptr; }
    virtual CQVProcess* DeformationProcess(const Element*) const { return nullptr; }
    virtual CFluidProperties* GasFluid(const Element*) const { return nullptr; }
    // Cached values of the current Gauss point: pore pressure, temperature.
    virtual double PorePressure(const Element*) const { return 0.0; }
    virtual double Temperature(const Element*) const { return 0.0; }
    // At the current point: the coupled variable (new level), the primary
    // variable at the old and the new level, the second unknown (new level);
    // 0 without a coupled process or primary variable.
    virtual double CoupledValue(const Element*) const { return 0.0; }
    virtual double PrimaryOld(const Element*) const { return 0.0; }
    virtual double PrimaryNew(const Element*) const { return 0.0; }
    virtual double SecondVariable(const Element*) const { return 0.0; }
    // The element's coordinate-system code (tens digit the dimension) and
    // axisymmetry flag.
    virtual int CoordinateSystem(const Element*) const { return 0; }
    virtual bool Axisymmetric(const Element*) const { return false; }

    // ---- Gauss-point velocities ---------------------------------------------
    // Velocity v[0..2] of phase 0 (or 10, the second phase) at Gauss point g
    // of mesh element e; false (v untouched) when e has no Gauss-point record.
    virtual bool GaussPointVelocity(long, int, int, double*) const { return false; }
};

// The installed access (the base class until one is installed).
const ModelAccess& Model();
// Installs `access` (not owned; null restores the base class) and returns
// the one installed before.
const ModelAccess* SetModelAccess(const ModelAccess* access);
}  // namespace material_access
