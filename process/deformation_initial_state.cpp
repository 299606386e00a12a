// The initial state of the deformation process: the Gauss-point stresses
// from stress initial conditions, from the parameters of the solid models or
// from <base>.sts; the initial pore pressure taken out of the initial stress
// or kept for the coupling load ($NEGLECT_H_INI_EFFECT); the reference state
// refreshed at the end of a step ($UPDATE_INI_STATE).

#include <cmath>
#include <iostream>

#include "base/keyword_vocabularies.h"
#include "fem/deformation_element.h"
#include "math/dense_matrix.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "process/deformation_process.h"
#include "process/initial_condition.h"

namespace process
{
namespace
{
constexpr const char* kWhere = "CQVProcessDeformation";

// Stress components by initial-condition variable.
struct StressVariable
{
    PrimaryVariable variable;
    int component;
};
constexpr StressVariable kStressVariables[] = {
    {PrimaryVariable::STRESS_XX, 0}, {PrimaryVariable::STRESS_YY, 1},
    {PrimaryVariable::STRESS_ZZ, 2}, {PrimaryVariable::STRESS_XY, 3},
    {PrimaryVariable::STRESS_XZ, 4}, {PrimaryVariable::STRESS_YZ, 5}};

// The value of a stress condition for a material group at (x, y, z); false
// when the condition does not list the group.
bool StressConditionValue(const CInitialCondition& ic, int group, const double* xyz, double& value)
{
    // The first entry that matches the group decides. A distribution function takes precedence
    // over the listed values; without one, the value at the same position is used, or 0.0 if the
    // value list is shorter than the group list.
    for (std::size_t i = 0; i < ic.subdomain_numbers.size(); ++i)
    {
        if (ic.subdomain_numbers[i] != group)
            continue;
        if (ic.distribution_function)
            value = ic.distribution_function->getValue(group, xyz[0], xyz[1], xyz[2]);
        else
            value = i < ic.subdomain_values.size() ? ic.subdomain_values[i] : 0.0;
        return true;
    }
    return false;
}

// The effective pore pressure of a node for the Bishop type of the solid.
double EffectivePressure(int flow_code, const CSolidProperties& solid, double p1, double p2,
                         double S)
{
    const int type = solid.bishop_model;
    const double c = solid.bishop_parameter;
    // The flow code settles which pressures count: 1 and 41 use p1 as it is, 14 weights p1, 42 and
    // 1212 subtract a weighted p1 from p2, and other codes give 0, so no stress is changed for
    // them.
    switch (flow_code)
    {
        case 1:
        case 41:
            return p1;
        case 14:
            // The parameter c plays a different part in each type: a constant factor in 1, the
            // exponent of the saturation in 2, a saturation threshold in 3. Other types weight
            // with S itself. With S = 0.5, c = 2 and p1 = -100, type 2 gives 0.25 * -100 = -25,
            // the default -50.
            switch (type)
            {
                case 1:
                    return c * p1;
                case 2:
                    return std::pow(S, c) * p1;
                case 3:
                    return S >= c ? p1 : 0.0;
                default:
                    return S * p1;
            }
        case 42:
        case 1212:
            switch (type)
            {
                case 1:
                    return p2 - c * p1;
                case 2:
                    return p2 - std::pow(S, c) * p1;
                case 3:
                    return p1 < c ? p2 : p2 - p1;
                // With p2 = 100000, p1 = 20000 and S = 0.5 the result is 90000.
                default:
                    return p2 - S * p1;
            }
        default:
            return 0.0;
    }
}

// PRESSURE1 (and with `second` PRESSURE2) of the first `n` nodes of `flow`,
// of its new level when `from_new` else its old one, into the *_Ini
// variables.
void KeepInitialPressures(CQVProcess& flow, long n, bool from_new, bool second)
{
    // The source level follows from_new, but the target is looked up with false in either case.
    // Only the first n entries are copied, so n must not exceed the node values of either
    // variable.
    const auto copy = [&](const char* from, const char* to)
    {
        const double* source =
            flow.NodeValueArray(flow.RequireNodeValueSlot(from, from_new, kWhere));
        double* target = flow.NodeValueArray(flow.RequireNodeValueSlot(to, false, kWhere));
        std::copy(source, source + n, target);
    };
    copy("PRESSURE1", "PRESSURE1_Ini");
    if (second)
        copy("PRESSURE2", "PRESSURE2_Ini");
}
}  // namespace

// Collects the stress conditions by component first, then fills the Gauss points of the active
// elements, either from those conditions or, if there are none at all, from the parameters of the
// solid model. A restart file is read after that, and the node stresses come last because they are
// extrapolated from the Gauss points.
void CQVProcessDeformation::InitStressStrainVariables()
{
    const int ns = deformation_dimension == 3 ? 6 : 4;
    // The last condition of a component wins. An axisymmetric element keeps
    // the hoop stress (STRESS_ZZ) in component 1 and the axial one
    // (STRESS_YY) in component 2.
    const bool axisymmetric = deformation_element->axisymmetric;
    const CInitialCondition* conditions[6] = {};
    bool any = false;
    for (const CInitialCondition* ic : ic_registry)
        for (const StressVariable& v : kStressVariables)
        {
            if (ic->getVariable() != v.variable)
                continue;
            const std::string name = convertPrimaryVariableToString(v.variable);
            // 3 - component swaps 1 and 2 for axisymmetric elements: STRESS_YY goes to component 2
            // and STRESS_ZZ to component 1. Component 0 and the shear stresses keep their places.
            const int component = axisymmetric && (v.component == 1 || v.component == 2)
                                      ? 3 - v.component
                                      : v.component;
            // In two dimensions ns is 4, so STRESS_XZ and STRESS_YZ with components 4 and 5 end
            // here and do not count as a stress condition.
            if (component >= ns)
            {
                std::cout << "Warning: the initial condition of " << name
                          << " is ignored: the stresses of a " << deformation_dimension
                          << "-dimensional deformation process have no such component\n";
                continue;
            }
            if (ic->subdomain_numbers.empty())
                std::cout << "Warning: the initial condition of " << name
                          << " lists no material group (\"$DIS_TYPE\" with \"SUB\"): it sets no "
                             "stress\n";
            // A condition without material groups is still entered. It replaces an earlier one for
            // the component and sets `any`, so the stresses of the solid model are not used
            // either.
            conditions[component] = ic;
            any = true;
        }
    // RunExcavation reads this marker and then skips its solve for the initial stress.
    if (any)
        reload_mode = -1000;

    const long linear_nodes = mesh->linear_node_count;
    for (const int slot : strain_slots_)
        std::fill(NodeValueArray(slot), NodeValueArray(slot) + linear_nodes, 0.0);

    FiniteElement::CFiniteElementVec& element = *deformation_element;
    for (std::size_t e = 0; e < mesh->elements.size(); ++e)
    {
        MeshLib::CElem* mesh_element = mesh->elements[e];
        // Inactive elements are passed over; their records keep what they held.
        if (!mesh_element->marked)
            continue;
        // The quadratic form is needed because the Gauss-point positions below come from the
        // higher-order shape functions; the flag goes back to false at the end of the loop body.
        mesh_element->quadratic = true;
        element.LoadMeshElement(mesh_element, false);
        CElementGaussStress& record = *gauss_stress_registry[e];
        const CSolidProperties& solid = *MSPGetForGroup(mesh_element->patch_index);
        Math_Group::Matrix& sigma = *record.current_stress;
        record.initial_stress = 0.0;
        sigma = 0.0;
        const int model = solid.plasticity_model;
        const auto parameter = [&](int k) { return DataEntry(solid.plasticity_parameters, k); };
        if (model == 2 && record.back_stress)
            *record.back_stress = 0.0;
        if (model == 3 && record.void_ratio)
            *record.void_ratio = parameter(4);
        // The smaller count keeps g inside both the columns of the record and the integration
        // points of the element.
        const int points = std::min(record.GaussPointCount(), element.gauss_point_count);
        for (int g = 0; g < points; ++g)
        {
            // One stress condition anywhere turns off the model parameters for all elements.
            // Without any, model 2 reads entries 20 to 22 and model 3 entries 6 to 8 as normal
            // stresses; other models stay at zero. Only model 3 stores them as the initial stress
            // as well.
            if (!any)
            {
                if (model == 2)
                    for (int k = 0; k < 3; ++k)
                        sigma(k, g) = parameter(20 + k);
                else if (model == 3)
                    for (int k = 0; k < 3; ++k)
                        sigma(k, g) = record.initial_stress(k, g) = parameter(6 + k);
            }
            else
            {
                int i = 0, j = 0, k = 0;
                element.SetGaussPoint(g, i, j, k);
                element.EvaluateShapeFunctions(2);
                double xyz[3] = {0.0, 0.0, 0.0};
                // The position of the Gauss point is the sum of node coordinates weighted by the
                // shape functions. On an edge with x = 0 and x = 4 and weights 0.25 and 0.75 it
                // lies at x = 3. The distribution function of a condition is evaluated there.
                for (int a = 0; a < element.node_count_hq; ++a)
                {
                    const MeshLib::CNode& node = *mesh_element->nodes[a];
                    xyz[0] += element.shape_hq[a] * node.x;
                    xyz[1] += element.shape_hq[a] * node.y;
                    xyz[2] += element.shape_hq[a] * node.z;
                }
                for (int c = 0; c < ns; ++c)
                {
                    double value = 0.0;
                    // A component with no condition, or whose condition does not list this group,
                    // keeps the zero written when the record was cleared.
                    if (conditions[c] != nullptr &&
                        StressConditionValue(*conditions[c], mesh_element->patch_index, xyz, value))
                        sigma(c, g) = record.initial_stress(c, g) = value;
                }
            }
            // The working stress has to start equal to the current one, whichever source filled
            // it.
            if (record.HasWorkingStress())
                for (int c = 0; c < ns; ++c)
                    record.working_stress(c, g) = sigma(c, g);
            if (model == 2 && record.yield_surface_parameters)
                for (int k = 0; k < 7; ++k)
                    (*record.yield_surface_parameters)(k, g) = parameter(k);
            // With entry 5 equal to 2 and entry 3 equal to 50, each Gauss point starts at 100.
            if (model == 3 && record.preconsolidation_pressure)
                (*record.preconsolidation_pressure)(g, 0) = parameter(5) * parameter(3);
        }
        mesh_element->quadratic = false;
    }

    // The restart data are read after the loop because the loop sets every active element's
    // stresses and would overwrite them.
    if (stress_restart_mode == 1 || stress_restart_mode == 2)
    {
        ReadGaussPointStress();
        if (type_code == 41)
            ReadPrimaryValueFile();
    }
    // For excavation runs RunExcavation extrapolates later, once its initial stress is
    // established.
    if (numerics_type.rfind("EXCAVATION", 0) != 0)
        ExtrapolateStressStrain();
}

// Does nothing without a flow process or for a flow type outside the five listed. The reference is
// taken from the old time level, unlike in ResetStressAndInitialPressures, which takes the new
// one. The types 42 and 1212 carry a second pressure.
void CQVProcessDeformation::StoreInitialPressures()
{
    const CQVProcess* flow = deformation_element->flow_process;
    if (flow == nullptr)
        return;
    const int code = flow->type_code;
    if (code != 1 && code != 41 && code != 14 && code != 42 && code != 1212)
        return;
    KeepInitialPressures(*const_cast<CQVProcess*>(flow), mesh->linear_node_count, false,
                         code == 42 || code == 1212);
}

// Subtracts the pore pressure from the normal components of each active element's initial stress,
// using one mean value per element. The call is not repeatable: a second one subtracts again, so
// callers set initial_stress from the current stress beforehand.
void CQVProcessDeformation::ApplyPorePressureToStress()
{
    const CQVProcess* flow = deformation_element->flow_process;
    if (flow == nullptr)
        return;
    const int code = flow->type_code;
    const bool second_pressure = code == 42 || code == 1212;
    const bool saturation = code == 14 || second_pressure;
    const int p1 = flow->RequireNodeValueSlot("PRESSURE1", true, kWhere);
    // Variables that the flow type does not have are never looked up; -1 marks them, and the loop
    // below then passes 0 for PRESSURE2 and 1 for the saturation.
    const int p2 = second_pressure ? flow->RequireNodeValueSlot("PRESSURE2", true, kWhere) : -1;
    const int s = saturation ? flow->RequireNodeValueSlot("SATURATION1", true, kWhere) : -1;
    for (std::size_t e = 0; e < mesh->elements.size(); ++e)
    {
        const MeshLib::CElem& element = *mesh->elements[e];
        const CSolidProperties& solid = *MSPGetForGroup(element.patch_index);
        double mean = 0.0;
        for (int j = 0; j < element.node_count; ++j)
        {
            const long node = element.node_indices[j];
            // The Bishop weighting is applied at each node before averaging. It is not linear in
            // the saturation for types 2 and 3, so averaging the inputs first would give another
            // result.
            mean += EffectivePressure(code, solid, flow->NodeValueAt(node, p1),
                                      p2 >= 0 ? flow->NodeValueAt(node, p2) : 0.0,
                                      s >= 0 ? flow->NodeValueAt(node, s) : 1.0);
        }
        mean /= element.node_count;
        if (!element.marked)
            continue;
        const double a = solid.biot_constant;
        // When the Biot constant is negative, an element with negative mean pressure keeps its
        // stress unchanged.
        if (a < 0.0 && mean < 0.0)
            continue;
        Math_Group::Matrix& sigma0 = gauss_stress_registry[e]->initial_stress;
        // With a = 0.8, a mean of 100000 and a normal stress of -500000 the result is -580000. The
        // loop stops at component 3, since pore pressure does not act on shear stresses.
        for (int g = 0; g < sigma0.Cols(); ++g)
            for (int c = 0; c < 3; ++c)
                sigma0(c, g) -= a * mean;
    }
}

// Makes the present state the reference for what follows. The current stress is copied first,
// because the pressure subtracted with setting 1 would be lost if the copy came after it. Setting
// 2 leaves the stress alone and stores the new pressures instead.
void CQVProcessDeformation::ResetStressAndInitialPressures()
{
    for (CElementGaussStress* record : gauss_stress_registry)
        record->initial_stress = *record->current_stress;
    if (neglect_initial_head_effect == 1)
        ApplyPorePressureToStress();
    const int kind = deformation_element->flow_kind;
    // Flow kinds outside 0 to 2 have no pressures to keep here; this test also comes before
    // flow_process is dereferenced. Kind 2 is the one stored with PRESSURE2.
    if (neglect_initial_head_effect != 2 || kind < 0 || kind > 2)
        return;
    KeepInitialPressures(*deformation_element->flow_process, mesh->linear_node_count, true,
                         kind == 2);
}
}  // namespace process
