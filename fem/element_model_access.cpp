/*
 * Gives read access to processes, elements and Gauss-point values by forwarding each question to
 * the run-wide registries and flags, the lookup functions or the object passed in. The methods
 * keep no state between calls, so one shared instance serves every caller. Element queries accept
 * a null element and answer with a neutral value such as 0.0 or null, while queries on a process
 * dereference it and need a valid pointer. Interpolated values belong to the element's current
 * point, so the element must be set to that point before the call.
 */
#include "fem/element_model_access.h"

#include "control/numerics.h"
#include "fem/element_std.h"
#include "fem/gauss_values.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace FiniteElement
{
using material_access::Element;

namespace
{
// What only the scalar element answers; null for any other element.
const CFiniteElementStd* ScalarOf(const Element* element)
{
    // Callers need one test only: null covers both a missing element and one that is not scalar.
    return element ? element->ScalarElement() : nullptr;
}

// The first primary variable of the element's process at the current point,
// old (level 0) or new (level 1).
double PrimaryAt(const Element* element, int level)
{
    const CQVProcess* p = element ? element->process : nullptr;
    if (!p || p->primary_variable_count < 1)
        return 0.0;
    // The slot found by name is taken as the old time level, with the new level directly behind
    // it. If the lookup gives 4, level 0 reads slot 4 and level 1 reads slot 5, so a node value
    // layout that separates the two breaks PrimaryOld and PrimaryNew.
    const int slot =
        p->RequireNodeValueSlot(p->primary_variable_names[0], false, "the medium's element");
    return element->InterpolateProcessVariable(slot + level, p, 1);
}
}  // namespace

// A run-wide flag, so the answer does not depend on a particular element or process.
bool ElementModelAccess::HeatProcessRead() const
{
    return has_heat_process;
}

bool ElementModelAccess::FlowProcessRead() const
{
    return has_flow_process;
}

bool ElementModelAccess::MultiphaseProcessRead() const
{
    return has_multiphase_process;
}

std::size_t ElementModelAccess::ProcessCount() const
{
    return process_registry.size();
}

CQVProcess* ElementModelAccess::ProcessAt(std::size_t i) const
{
    // An index at or past the end yields null. As the index is unsigned, a negative value
    // converted to it becomes huge and yields null too.
    return i < process_registry.size() ? process_registry[i] : nullptr;
}

CQVProcess* ElementModelAccess::ProcessOfType(ProcessType type) const
{
    return PCSFindByType(type);
}

CQVProcess* ElementModelAccess::ProcessOfVariable(const std::string& name) const
{
    return PCSFindByVariableName(name);
}

CQVProcess* ElementModelAccess::FlowProcess() const
{
    return PCSGetFlowProcess();
}

double ElementModelAccess::ElementMeanOfFlowNodeValue(long element, int flow_type_code,
                                                      const std::string& name,
                                                      int level_offset) const
{
    return PCSElementMeanOfFlowNodeValue(element, flow_type_code, name, level_offset);
}

ProcessType ElementModelAccess::TypeOf(const CQVProcess* process) const
{
    return process->getType();
}

std::string ElementModelAccess::TypeName(const CQVProcess* process) const
{
    return process->TypeName();
}

int ElementModelAccess::TypeCode(const CQVProcess* process) const
{
    return process->type_code;
}

int ElementModelAccess::FlowTypeCode(const CQVProcess* process) const
{
    return process->flow_type_code;
}

int ElementModelAccess::ComponentIndex(const CQVProcess* process) const
{
    return process->component_index;
}

int ElementModelAccess::PhaseTransitionModel(const CQVProcess* process) const
{
    return process->phase_transition_model;
}

int ElementModelAccess::PrimaryVariableCount(const CQVProcess* process) const
{
    return process->primary_variable_count;
}

std::string ElementModelAccess::PrimaryVariableName(const CQVProcess* process, int i) const
{
    // With two primary variables, 0 and 1 return names, while -1 and 2 return an empty string.
    if (i < 0 || i >= process->primary_variable_count)
        return std::string();
    return process->primary_variable_names[i];
}

CFEMesh* ElementModelAccess::MeshOf(const CQVProcess* process) const
{
    return process->mesh;
}

double ElementModelAccess::TimeWeight(const CQVProcess* process) const
{
    // A process without numerics gets the weight 1.0.
    return process->numerics ? process->numerics->linear_time_weighting : 1.0;
}

Element* ElementModelAccess::ElementObjectOf(const CQVProcess* process) const
{
    return process->element_object;
}

// Returns a reference to the process's own list, not a copy, so it must not outlive the process.
const std::vector<std::string>& ElementModelAccess::NodeValueNames(const CQVProcess* process) const
{
    return process->node_value_names;
}

const std::vector<std::string>& ElementModelAccess::ElementValueNames(
    const CQVProcess* process) const
{
    return process->element_value_names;
}

int ElementModelAccess::RequireNodeValueSlot(const CQVProcess* process, const std::string& name,
                                             bool from_end, const std::string& where) const
{
    return process->RequireNodeValueSlot(name, from_end, where);
}

int ElementModelAccess::RequireElementValueSlot(const CQVProcess* process, const std::string& name,
                                                bool from_end, const std::string& where) const
{
    return process->RequireElementValueSlot(name, from_end, where);
}

// Node and slot are passed on unchecked here; RequireNodeValueSlot supplies a slot by name.
double ElementModelAccess::NodeValue(const CQVProcess* process, long node, int slot) const
{
    return process->NodeValueAt(node, slot);
}

double ElementModelAccess::ElementValue(const CQVProcess* process, long element, int slot) const
{
    return process->ElementValueAt(element, slot);
}

int ElementModelAccess::GaussPoint(const Element* element) const
{
    // 0 is also the first Gauss point, so this result alone does not reveal a null element.
    return element ? element->gauss_point : 0;
}

long ElementModelAccess::Index(const Element* element) const
{
    // Unlike 0, -1 can't be a real index, and GaussPointVelocity rejects it by returning false.
    return element ? element->element_index : -1;
}

// The slot is used as given, so the caller chooses the time level, whereas PrimaryAt adds the
// level itself.
double ElementModelAccess::Interpolate(const Element* element, const CQVProcess* process,
                                       int slot) const
{
    return element ? element->InterpolateProcessVariable(slot, process, 1) : 0.0;
}

double ElementModelAccess::InterpolateLinear(const Element* element, const CQVProcess* process,
                                             int slot) const
{
    return element ? element->InterpolateNodeVariable(process, slot) : 0.0;
}

double ElementModelAccess::AverageNodeValues(const Element* element, const CQVProcess* process,
                                             int slot) const
{
    return element ? element->AverageNodeValues(slot, process) : 0.0;
}

void ElementModelAccess::GaussPointCoordinates(const Element* element, double* xyz) const
{
    // Cleared first so that a null element still leaves defined coordinates; the caller's array
    // must hold three doubles.
    xyz[0] = xyz[1] = xyz[2] = 0.0;
    if (element)
        const_cast<Element*>(element)->RealCoordinatesAtGaussPoint(xyz);
}

CQVProcess* ElementModelAccess::Process(const Element* element) const
{
    return element ? element->process : nullptr;
}

CQVProcess* ElementModelAccess::DeformationProcess(const Element* element) const
{
    return element ? element->deformation_process : nullptr;
}

CFluidProperties* ElementModelAccess::GasFluid(const Element* element) const
{
    const CFiniteElementStd* e = ScalarOf(element);
    // Null has three causes: no element, an element that is not scalar, or a scalar element whose
    // gas pointer is unset.
    return e ? e->gas : nullptr;
}

double ElementModelAccess::PorePressure(const Element* element) const
{
    const CFiniteElementStd* e = ScalarOf(element);
    // Reads the value stored in the element without interpolating, so it is only as current as the
    // element's last update of it.
    return e ? e->point_pressure : 0.0;
}

double ElementModelAccess::Temperature(const Element* element) const
{
    const CFiniteElementStd* e = ScalarOf(element);
    return e ? e->point_temperature : 0.0;
}

double ElementModelAccess::CoupledValue(const Element* element) const
{
    const CFiniteElementStd* e = ScalarOf(element);
    // The nodal array is read only when a coupled process is set; otherwise the result is 0.0,
    // which a caller can't tell from a computed zero.
    return e && e->coupled_process ? e->InterpolateNodalValues(e->coupled_new, 1) : 0.0;
}

double ElementModelAccess::PrimaryOld(const Element* element) const
{
    return PrimaryAt(element, 0);
}

double ElementModelAccess::PrimaryNew(const Element* element) const
{
    return PrimaryAt(element, 1);
}

double ElementModelAccess::SecondVariable(const Element* element) const
{
    const CFiniteElementStd* e = ScalarOf(element);
    // Depends on the same coupled_process test as CoupledValue, but interpolates the second nodal
    // array.
    return e && e->coupled_process ? e->InterpolateNodalValues(e->coupled2_new, 1) : 0.0;
}

int ElementModelAccess::CoordinateSystem(const Element* element) const
{
    return element ? element->coordinate_system : 0;
}

bool ElementModelAccess::Axisymmetric(const Element* element) const
{
    return element && element->axisymmetric;
}

bool ElementModelAccess::GaussPointVelocity(long element, int gauss_point, int phase,
                                            double* v) const
{
    // With 10 registry entries, 0 to 9 pass and -1 or 10 return false. On false, v is left
    // untouched, so the caller must check the result before using it. The cast keeps the
    // comparison signed.
    if (element < 0 || element >= static_cast<long>(gauss_values_registry.size()))
        return false;
    gauss_values_registry[static_cast<std::size_t>(element)]->GetPhaseVelocity(gauss_point, phase,
                                                                               v);
    return true;
}

const ElementModelAccess& ElementModelAccess::Instance()
{
    // Built on the first call and shared from then on; the language makes this initialisation
    // happen once even with concurrent first calls.
    static const ElementModelAccess access;
    return access;
}
}  // namespace FiniteElement
