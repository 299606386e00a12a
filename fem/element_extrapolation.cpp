// Gauss-to-node extrapolation of the scalar element: Darcy velocities,
// medium permeability and porosity, and saturations. Each adds the element's
// share (its value divided by the number of elements at the node) to the
// node values; the caller clears them before the element loop.

#include <algorithm>
#include <cmath>

#include "base/fatal_error.h"
#include "fem/element_std.h"
#include "fem/element_std_internal.h"
#include "fem/gauss_values.h"
#include "fem/medium_element_values.h"
#include "materials/medium_properties.h"
#include "mesh/mesh_element.h"

namespace FiniteElement
{
using namespace element_detail;

void CFiniteElementStd::AddToNodeValues(CQVProcess& target, const int* slots,
                                        const double (*node_values)[kMaxElementNodes],
                                        int count, bool cap)
{
    double* values[3] = {};
    for (int c = 0; c < count; ++c)
        values[c] = target.node_values[static_cast<std::size_t>(slots[c])].data();
    for (int a = 0; a < node_count; ++a)
    {
        const MeshLib::CNode& node = *mesh_element->nodes[a];
        // At least 1, so that a node without listed elements does not cause a division by zero.
        // Storing the count as a double keeps the division below a real one.
        const double elements = std::max<std::size_t>(node.connected_elements.size(), 1);
        for (int c = 0; c < count; ++c)
        {
            double& v = values[c][nodes[a]];
            v += node_values[c][a] / elements;
            // The limit acts on the running sum after each share, so the stored value does not
            // exceed 1 at any stage of the element loop.
            if (cap)
                v = std::min(v, 1.0);
        }
    }
}

void CFiniteElementStd::AddToNodeValues(CQVProcess& target, int slot, const double* node_values,
                                        bool cap)
{
    double node[1][kMaxElementNodes];
    // Only the first node_count entries are filled, because the general version reads no others.
    std::copy(node_values, node_values + node_count, node[0]);
    AddToNodeValues(target, &slot, node, 1, cap);
}

// Writes two node fields from the same Gauss-point record. Without a target, the element's own
// process receives them.
void CFiniteElementStd::ExtrapolateReactionRate(CQVProcess* target)
{
    CQVProcess& p = target != nullptr ? *target : *process;
    constexpr const char* kWhere = "CFiniteElementStd::ExtrapolateReactionRate";
    const int slots[2] = {p.RequireNodeValueSlot("REACT_RATE_N", true, kWhere),
                          p.RequireNodeValueSlot("SOLID_DENSITY_N", true, kWhere)};
    const CElementGaussValues::TneqValues& values = *TNEQRecord(kWhere).tneq;
    const double tu = time_unit_factor;
    double rate[kMaxGaussColumns];
    double density[kMaxGaussColumns];
    for (int g = 0; g < gauss_point_count; ++g)
    {
        // Only the rate is per unit of time and takes the time unit factor; the density is passed
        // on as stored.
        rate[g] = values.reaction_rate[static_cast<std::size_t>(g)] * tu;
        density[g] = values.solid_density_new[static_cast<std::size_t>(g)];
    }
    double node[2][kMaxElementNodes];
    ExtrapolateToNodes(rate, node[0]);
    ExtrapolateToNodes(density, node[1]);
    AddToNodeValues(p, slots, node, 2, false);
}

void CFiniteElementStd::ExtrapolateVelocity(CQVProcess* target, int component)
{
    // A component outside 0 to 2 is ignored here. Passed on, it would be clamped, and -1 would
    // write the x component instead.
    if (component < 0 || component > 2)
        return;
    ExtrapolateVelocities(target, component, 1);
}

// Handles several components in one pass: slots and record are settled first, then each phase is
// extrapolated and added with a single call. Nothing is written to the nodes until all slots have
// been found.
void CFiniteElementStd::ExtrapolateVelocities(CQVProcess* target, int first, int count)
{
    CQVProcess& p = target != nullptr ? *target : *process;
    constexpr const char* kWhere = "CFiniteElementStd::ExtrapolateVelocity";
    static constexpr const char* kNames1[3] = {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"};
    static constexpr const char* kNames2[3] = {"VELOCITY_X2", "VELOCITY_Y2", "VELOCITY_Z2"};
    // Clamping keeps first + c within the three name and slot entries. A call with first = 2 and
    // count = 3 is cut to the z component alone, and first = 3 leaves a count of 0.
    first = std::clamp(first, 0, 3);
    count = std::clamp(count, 0, 3 - first);
    // The stored slot numbers belong to the element's own process. For another target they could
    // point to different variables, so its slots are looked up by name.
    const bool own = &p == process;
    const int code = p.type_code;
    const bool second_phase = code == 1212 || code == 1313 || code == 42;
    // Slots and record in the order one component after the other asks for
    // them (the first that is missing ends the run).
    int slots1[3] = {};
    int slots2[3] = {};
    const CElementGaussValues* record = nullptr;
    for (int c = 0; c < count; ++c)
    {
        const int k = first + c;
        slots1[c] = own && velocity_write_slots_[k] >= 0
                        ? velocity_write_slots_[k]
                        : p.RequireNodeValueSlot(kNames1[k], true, kWhere);
        // Fetched once, in the first pass, and shared by the other components and both phases.
        if (record == nullptr)
            record = own && process_kind == 3 ? &PhaseGaussRecord(kWhere) : &GaussRecord(0, kWhere);
        if (!second_phase)
            continue;
        slots2[c] = own && velocity2_write_slots_[k] >= 0
                        ? velocity2_write_slots_[k]
                        : p.RequireNodeValueSlot(kNames2[k], true, kWhere);
        // Checked before any value is read, since the loop below indexes the second-phase matrix
        // up to gauss_point_count - 1.
        if (record->PhaseVelocity(true).Cols() < gauss_point_count)
            trx::FatalError("Error: ", kWhere, ": element ", element_index,
                            " has no second-phase velocities\n");
    }
    // Still null only when the clamped count is 0, in which case there is nothing to add.
    if (record == nullptr)
        return;
    const double tu = time_unit_factor;
    double gauss[kMaxGaussColumns];
    double node[3][kMaxElementNodes];
    for (int phase = 0; phase < (second_phase ? 2 : 1); ++phase)
    {
        const Math_Group::Matrix& velocity = record->PhaseVelocity(phase != 0);
        for (int c = 0; c < count; ++c)
        {
            for (int g = 0; g < gauss_point_count; ++g)
                gauss[g] = velocity(first + c, g) * tu;
            ExtrapolateToNodes(gauss, node[c]);
        }
        AddToNodeValues(p, phase == 0 ? slots1 : slots2, node, count, false);
    }
}

// Selection 1 writes permeability, 3 porosity and 2 both; other values leave the nodes untouched.
// The routine gathers its own nodal values, selects the materials and evaluates the properties at
// each Gauss point before extrapolating.
void CFiniteElementStd::ExtrapolatePermeabilityPorosity()
{
    const int selection = process->medium_output_selection;
    if (selection < 1 || selection > 3)
        return;
    constexpr const char* kWhere = "CFiniteElementStd::ExtrapolatePermeabilityPorosity";
    const int n = node_count;
    if (primary_slot_new >= 0)
        GatherNodeValues(*process, primary_slot_new, nodes, n, nodal_new);
    // The second unknown follows the first in the same array, offset by the node count.
    if (process_kind == 11 && pressure2_slot_new >= 0)
        GatherNodeValues(*process, pressure2_slot_new, nodes, n, nodal_new + n);
    if (process_kind == 12 && saturation2_slot_new >= 0)
        GatherNodeValues(*process, saturation2_slot_new, nodes, n, second_new);
    if (coupled_process != nullptr && coupled_slot_new >= 0)
        GatherNodeValues(*coupled_process, coupled_slot_new, nodes, n, coupled_new);
    // Has to come before the loop below and before geo_dimension is read, because both go through
    // medium.
    SelectMaterials();

    const bool permeability = selection == 1 || selection == 2;
    const bool porosity = selection == 2 || selection == 3;
    const int components = problem_dimension == 3 ? 3 : 2;
    static constexpr const char* kNames[3] = {"PERMEABILITY_X1", "PERMEABILITY_Y1",
                                              "PERMEABILITY_Z1"};
    // The value -2 marks a field that is not requested. It is not used as an index, since the
    // writes at the end test the same two flags.
    int permeability_slots[3] = {-2, -2, -2};
    if (permeability)
        for (int c = 0; c < components; ++c)
            permeability_slots[c] = permeability_write_slots_[c] >= 0
                                        ? permeability_write_slots_[c]
                                        : process->RequireNodeValueSlot(kNames[c], true, kWhere);
    const int porosity_slot = !porosity                  ? -2
                              : porosity_write_slot_ >= 0 ? porosity_write_slot_
                                                          : process->RequireNodeValueSlot(
                                                                "POROSITY", true, kWhere);

    double gauss_k[3][kMaxGaussColumns] = {};
    double gauss_n[kMaxGaussColumns] = {};
    const int gd = static_cast<int>(medium->geo_dimension);
    int i = 0, j = 0, k = 0;
    for (int g = 0; g < gauss_point_count && g < kMaxGaussColumns; ++g)
    {
        SetGaussPoint(g, i, j, k);
        // The interpolated temperature and the medium functions refer to the current point, so the
        // shape functions are renewed after each change of Gauss point.
        EvaluateShapeFunctions(1);
        if (permeability)
        {
            const double* tensor = MediumPermeabilityTensor(*medium, element_index);
            double diagonal[3] = {0.0, 0.0, 0.0};
            // The tensor is a dense gd by gd array, so the diagonal lies at c * gd + c: entries 0
            // and 3 for gd = 2. Components beyond the medium's dimension are set to zero, such as
            // z for a two-dimensional medium in a three-dimensional problem. The max guards
            // against a dimension of 0.
            for (int c = 0; c < components; ++c)
                diagonal[c] = c < std::max(gd, 1) ? tensor[c * std::max(gd, 1) + c] : 0.0;
            if (medium->permeability_stress_model == 2 || medium->permeability_stress_model == 3)
            {
                // The stress function takes kelvin, so a coupled temperature is shifted, while the
                // default is already in that unit.
                const double t = coupled_process != nullptr
                                     ? InterpolateNodalValues(coupled_new, 1) + kCelsiusToKelvin
                                     : kDefaultTemperature;
                // Starting from 1 leaves a component unchanged if the stress function does not set
                // its factor.
                double factors[3] = {1.0, 1.0, 1.0};
                medium->PermeabilityFunctionStress(factors, t);
                for (int c = 0; c < components; ++c)
                    diagonal[c] *= factors[c];
            }
            for (int c = 0; c < components; ++c)
                gauss_k[c][g] = diagonal[c];
        }
        if (porosity)
            gauss_n[g] = MediumPorosity(*medium, element_index, 1.0);
    }
    double node[kMaxElementNodes];
    if (permeability)
        for (int c = 0; c < components; ++c)
        {
            ExtrapolateToNodes(gauss_k[c], node);
            AddToNodeValues(*process, permeability_slots[c], node, false);
        }
    if (porosity)
    {
        ExtrapolateToNodes(gauss_n, node);
        AddToNodeValues(*process, porosity_slot, node, false);
    }
}

// Evaluates the saturation at the Gauss points from interpolated capillary pressure instead of
// interpolating nodal saturations, then extrapolates the result. It picks the medium itself and
// leaves it in the member medium when it returns.
void CFiniteElementStd::ExtrapolateSaturation()
{
    CQVProcess& p = *process;
    constexpr const char* kWhere = "CFiniteElementStd::ExtrapolateSaturation";
    const int group = mesh_element->patch_index;
    const bool second = p.type_code == 22 && p.continuum == 1;
    // Type 22 keeps two media for each material group, one per continuum: group 3 with continuum 1
    // uses entry 7. Other types index by the group alone.
    const long k = p.type_code == 22 ? 2L * group + p.continuum : group;
    if (k < 0 || k >= static_cast<long>(medium_registry.size()) ||
        medium_registry[static_cast<std::size_t>(k)] == nullptr)
        trx::FatalError("Error: ", kWhere, ": no medium properties (.mmp) for material group ",
                        group, " of element ", element_index, "\n");
    CMediumProperties& m = *medium_registry[static_cast<std::size_t>(k)];
    // The medium is shared through the registry, so it is pointed at this process and element
    // before its saturation function is called below.
    m.process = process;
    m.current_element = this;
    medium = &m;

    // The second continuum reads and writes its own pair of variables. Both slots are checked
    // before use, because a negative one would index outside the node values.
    const int pressure_slot_new = second ? pressure2_new_slot_ : pressure1_new_slot_;
    const int saturation_slot_new = second ? saturation2_write_slot_ : saturation1_write_slot_;
    if (pressure_slot_new < 0)
        MissingVariable(process, second ? "PRESSURE2" : "PRESSURE1", kWhere);
    if (saturation_slot_new < 0)
        MissingVariable(process, second ? "SATURATION2" : "SATURATION1", kWhere);

    const int n = node_count;
    // Capillary pressures at the nodes: -p, or p for the kinds whose variable
    // already is one.
    const double sign = p.type_code == 1212 || p.type_code == 42 ? 1.0 : -1.0;
    double pressure[kMaxElementNodes];
    GatherNodeValues(p, pressure_slot_new, nodes, n, pressure);
    // With the sign -1, a liquid pressure of -3000 becomes a capillary pressure of 3000, while a
    // positive pressure becomes negative.
    for (int a = 0; a < n; ++a)
        pressure[a] *= sign;

    double gauss[kMaxGaussColumns] = {};
    int i = 0, j = 0, kk = 0;
    for (int g = 0; g < gauss_point_count && g < kMaxGaussColumns; ++g)
    {
        SetGaussPoint(g, i, j, kk);
        EvaluateShapeFunctions(1);
        gauss[g] = m.SaturationCapillaryPressureFunction(InterpolateNodalValues(pressure, 1));
    }
    double node[kMaxElementNodes];
    ExtrapolateToNodes(gauss, node);
    // Not below the residual saturation of the capillary-pressure data: each
    // element's value is raised, so that the node mean is too, whatever the
    // order in which the elements add their shares.
    if (m.permeability_saturation_model[0] == 10)
        for (int a = 0; a < n; ++a)
            node[a] = std::max(node[a], m.capillary_pressure_values[1]);
    // The cap is switched on because extrapolation from the Gauss points can overshoot, and a node
    // saturation above 1 has no meaning. The lower bound has to be applied before this call, while
    // the values are still whole and not yet divided into shares.
    AddToNodeValues(p, saturation_slot_new, node, true);
}
}  // namespace FiniteElement
