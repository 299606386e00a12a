// Secondary node variables of a process after its solve (densities,
// saturations, capillary pressures, TNEQ reaction values), the copies
// between the time levels, and the saving of the primary values for the
// error-based step proposal.

#include <algorithm>
#include <cfloat>
#include <string>

#include "base/fatal_error.h"
#include "control/numerics.h"
#include "control/time_discretization.h"
#include "fem/element_std.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "math/large_block.h"
#include "mesh/fem_mesh.h"
#include "process/primary_unknowns.h"
#include "process/process.h"
#include "process/process_lookup.h"
#include "process/solution_buffers.h"

namespace
{
// A process without a mesh counts as having no nodes, which turns the node loops below into no-ops
// instead of a null access.
long LinearNodes(const CQVProcess& p)
{
    return p.mesh == nullptr ? 0 : p.mesh->linear_node_count;
}

// The reference is not const because UpdateSecondaryVariablesPSGlobal changes a setting of the
// medium through it. The name passed as where serves the message only.
CMediumProperties& MediumOfGroup(const CQVProcess& p, int group, const char* where)
{
    if (group < 0 || static_cast<std::size_t>(group) >= medium_registry.size() ||
        medium_registry[static_cast<std::size_t>(group)] == nullptr)
        trx::FatalError("Error: ", where, ": no MMP data for material group ", group, " of the ",
                        p.TypeName(), " process\n");
    return *medium_registry[static_cast<std::size_t>(group)];
}

// Only the first registered fluid is consulted, whatever the number of fluids.
CFluidProperties& FirstFluid(const CQVProcess& p, const char* where)
{
    if (fluid_registry.empty() || fluid_registry.front() == nullptr)
        trx::FatalError("Error: ", where, ": no MFP data for the ", p.TypeName(), " process\n");
    return *fluid_registry.front();
}

// Copies `count` values between the two consecutive slots of one variable:
// new (old + 1) into old when forward, old into new otherwise.
void CopyLevels(CQVProcess& p, int old_slot, long count, bool forward)
{
    // There is no range check: the caller must pass the lower slot of a variable that has two
    // levels, and a count within the length of both arrays. Given a new-level slot, the copy would
    // spill into the next variable.
    double* old_level = p.node_values[static_cast<std::size_t>(old_slot)].data();
    double* new_level = p.node_values[static_cast<std::size_t>(old_slot + 1)].data();
    if (forward)
        trx::CopyChangedValues(new_level, old_level, static_cast<std::size_t>(count));
    else
        trx::CopyChangedValues(old_level, new_level, static_cast<std::size_t>(count));
}
}  // namespace

// Chooses the update by process type, and by type_code for the types without a case of their own.
// The copy argument matters only to the saturation updates; the other branches ignore it.
void CQVProcess::UpdateSecondaryVariables(bool copy)
{
    switch (getType())
    {
        case ProcessType::LIQUID_FLOW:
            // Step 0 is left out, so the densities present at the start stay as they are until the
            // first real step.
            if (current_time_step > 0)
                UpdateSecondaryVariablesLiquidFlow();
            return;
        case ProcessType::PS_GLOBAL:
            UpdateSecondaryVariablesPSGlobal();
            return;
        case ProcessType::TNEQ:
            UpdateSecondaryVariablesTNEQ();
            return;
        case ProcessType::RICHARDS_FLOW:
            UpdateSaturationVariables(copy);
            return;
        default:
            if (type_code == 1212)
                UpdateSaturationVariables(copy);
            return;
    }
}

void CQVProcess::UpdateSecondaryVariablesLiquidFlow()
{
    constexpr const char* kWhere = "CQVProcess::UpdateSecondaryVariablesLiquidFlow";
    const int density = RequireNodeValueSlot("DENSITY1", false, kWhere);
    const int pressure = RequireNodeValueSlot("PRESSURE1", false, kWhere);
    const CQVProcess* heat = PCSFindByTypeName("HEAT_TRANSPORT");
    // The heat process is optional; without it the temperature slot stays unset and is never used,
    // because the loop tests the same pointer.
    const int temperature =
        heat == nullptr ? kNoValueSlot : heat->RequireNodeValueSlot("TEMPERATURE1", false, kWhere);
    CFluidProperties& fluid = FirstFluid(*this, kWhere);
    const long n = LinearNodes(*this);
    for (long k = 0; k < n; ++k)
    {
        // The density function takes its arguments by position: pressure, temperature, and a third
        // value fixed at 0. The temperature is read with this process's node number, so both
        // processes must number their nodes alike.
        double variables[3] = {NodeValueAt(k, pressure),
                               heat == nullptr ? 0.0 : heat->NodeValueAt(k, temperature), 0.0};
        SetNodeValueAt(k, density, fluid.Density(variables));
    }
}

// Completes the two-phase state from the new levels of PRESSURE1 and SATURATION2. With a
// saturation 2 of 0.3, saturation 1 becomes 0.7; if that gives a capillary pressure of 2000 and
// pressure 1 is 100000, pressure 2 becomes 102000.
void CQVProcess::UpdateSecondaryVariablesPSGlobal()
{
    constexpr const char* kWhere = "CQVProcess::UpdateSecondaryVariablesPSGlobal";
    // Adding 1 moves from the old-level slot to the new one, so the solved values are read. The
    // three derived variables are written to the slot exactly as found.
    const int pressure1 = RequireNodeValueSlot("PRESSURE1", false, kWhere) + 1;
    const int saturation2 = RequireNodeValueSlot("SATURATION2", false, kWhere) + 1;
    const int saturation1 = RequireNodeValueSlot("SATURATION1", false, kWhere);
    const int capillary = RequireNodeValueSlot("PRESSURE_CAP", false, kWhere);
    const int pressure2 = RequireNodeValueSlot("PRESSURE2", false, kWhere);
    if (medium_registry.empty())
        trx::FatalError("Error: ", kWhere, ": no MMP data for the ", TypeName(), " process\n");
    const long n = LinearNodes(*this);
    for (long k = 0; k < n; ++k)
    {
        const double p = NodeValueAt(k, pressure1);
        const double s1 = 1.0 - NodeValueAt(k, saturation2);
        SetNodeValueAt(k, saturation1, s1);
        double pc = 0.0;
        // With one medium the curve can be evaluated directly at the node. With several, a node
        // may touch elements of different groups, so the value is formed from the neighbouring
        // elements instead.
        if (medium_registry.size() == 1)
            pc = MediumOfGroup(*this, 0, kWhere).CapillaryPressure(s1);
        else
        {
            // The mode must be set on the media of all elements around the node before the
            // capillary pressure call below. It is set on the shared medium objects and not put
            // back here, so it remains 2 after this update.
            for (int e : mesh->nodes[static_cast<std::size_t>(k)]->GetConnectedElements())
                MediumOfGroup(*this, mesh->elements[static_cast<std::size_t>(e)]->patch_index,
                              kWhere)
                    .porosity_evaluation_mode = 2;
            pc = GetCapillaryPressureOnNodeByNeighobringElementPatches(static_cast<int>(k), 2, s1);
        }
        SetNodeValueAt(k, capillary, pc);
        SetNodeValueAt(k, pressure2, pc + p);
    }
}

void CQVProcess::UpdateSecondaryVariablesTNEQ()
{
    constexpr const char* kWhere = "CQVProcess::UpdateSecondaryVariablesTNEQ";
    const int rate = RequireNodeValueSlot("REACT_RATE_N", false, kWhere);
    const int density = RequireNodeValueSlot("SOLID_DENSITY_N", false, kWhere);
    if (mesh == nullptr)
        return;
    // Both arrays are cleared over their full length, not just the linear nodes, so a node that
    // the element loop does not write ends at 0 instead of keeping its former value.
    std::fill(node_values[static_cast<std::size_t>(rate)].begin(),
              node_values[static_cast<std::size_t>(rate)].end(), 0.0);
    std::fill(node_values[static_cast<std::size_t>(density)].begin(),
              node_values[static_cast<std::size_t>(density)].end(), 0.0);
    EnsureElementObject();
    for (MeshLib::CElem* element : mesh->elements)
    {
        if (!element->marked)
            continue;
        element_object->LoadMeshElement(element);
        // The element must be loaded first, as the extrapolation gets no element argument and
        // works on the one currently loaded. The averages are formed before the extrapolation to
        // the nodes.
        element_object->ElementAverageReactionValues(element->index);
        element_object->ExtrapolateReactionRate(this);
    }
}

// Works in three stages: derive the capillary pressures at the nodes and clear the new
// saturations, extrapolate saturations from the marked elements, then optionally copy new to old.
// The order matters because extrapolation starts from the cleared saturations and the copy must
// see the finished ones.
void CQVProcess::UpdateSaturationVariables(bool copy)
{
    constexpr const char* kWhere = "CQVProcess::UpdateSaturationVariables";
    const bool two_continua = continuum_fractions.size() == 2;
    // In this form the pressure written is the difference of two primary variables; in the other
    // it is one primary variable with its sign changed.
    const bool pressure_form = type_code == 1212 || type_code == 42;
    std::vector<std::string> saturations{"SATURATION1"};
    std::vector<std::string> pressures{pressure_form ? "PRESSURE1" : "PRESSURE_CAP1"};
    if (two_continua)
    {
        saturations.emplace_back("SATURATION2");
        pressures.emplace_back("PRESSURE_CAP2");
    }
    const long n = LinearNodes(*this);
    std::vector<int> saturation_new;
    for (std::size_t m = 0; m < saturations.size(); ++m)
    {
        if (pressure_form)
        {
            // For type code 42 the first deformation_dimension primary variables are passed over.
            // In two dimensions with m = 0, e is 2, so variables 2 and 3 form the difference; for
            // 1212 they are 0 and 1.
            const int e = static_cast<int>(m) + (type_code == 42 ? deformation_dimension : 0);
            // Both e and e + 1 must exist. The message counts from one, hence e + 2: when e is 2
            // and only three variables exist, it reports variable 4.
            if (e + 1 >= primary_variable_count)
                trx::FatalError("Error: ", kWhere, ": the ", TypeName(),
                                " process has no primary variable ", e + 2, "\n");
            const int pw = RequireNodeValueSlot("PRESSURE_W", false, kWhere);
            const int lower = RequireNodeValueSlot(primary_variable_names[e], false, kWhere) + 1;
            const int upper =
                RequireNodeValueSlot(primary_variable_names[e + 1], false, kWhere) + 1;
            for (long k = 0; k < n; ++k)
                SetNodeValueAt(k, pw, NodeValueAt(k, upper) - NodeValueAt(k, lower));
        }
        else
        {
            if (static_cast<int>(m) >= primary_variable_count)
                trx::FatalError("Error: ", kWhere, ": the ", TypeName(),
                                " process has no primary variable ", m + 1, "\n");
            const int target = RequireNodeValueSlot(pressures[m], false, kWhere);
            // Primary variable m belongs to continuum m and is read at the new level; a pressure
            // of -5000 is stored as a capillary pressure of 5000.
            const int source = RequireNodeValueSlot(primary_variable_names[m], false, kWhere) + 1;
            for (long k = 0; k < n; ++k)
                SetNodeValueAt(k, target, -NodeValueAt(k, source));
        }
        // Clears the new level only. The old level keeps the previous saturation until the
        // optional copy at the end.
        const int s = RequireNodeValueSlot(saturations[m], false, kWhere) + 1;
        saturation_new.push_back(s);
        for (long k = 0; k < n; ++k)
            SetNodeValueAt(k, s, 0.0);
    }
    if (mesh != nullptr)
    {
        EnsureElementObject();
        for (std::size_t m = 0; m < saturations.size(); ++m)
        {
            // The member selects the continuum for the element code called in this pass, so the
            // passes cannot be merged into one element loop without setting it again each time. On
            // return it holds the last index, which is 1 for two continua.
            continuum = static_cast<int>(m);
            for (MeshLib::CElem* element : mesh->elements)
            {
                if (!element->marked)
                    continue;
                // Set before loading so that the element is taken with its linear nodes, matching
                // the n nodes cleared and copied here. The flag is not restored, so later code
                // must set it if it needs quadratic elements.
                element->quadratic = false;
                element_object->LoadMeshElement(element);
                element_object->ExtrapolateSaturation();
            }
        }
    }
    // The list holds new-level slots while CopyLevels expects the old one, hence s - 1.
    if (copy)
        for (int s : saturation_new)
            CopyLevels(*this, s - 1, n, true);
}

// Evaluates one continuum, the one in the member continuum, straight from the nodal pressure
// without extrapolating from elements. The caller sets that member first and picks the time level
// by the offset, 0 for old or 1 for new.
void CQVProcess::UpdateRichardsSaturations(int level_offset, bool copy)
{
    constexpr const char* kWhere = "CQVProcess::UpdateRichardsSaturations";
    const int c = std::max(1, static_cast<int>(continuum_fractions.size()));
    const int g = continuum;
    // The names of the continua are interleaved with stride c. For c = 2 and g = 1 the saturation
    // has index 2 and the capillary pressure index 6, so at least seven secondary variables are
    // needed; this test also covers the smaller index g * c.
    if (g >= primary_variable_count || (g + 2) * c >= secondary_variable_count)
        trx::FatalError("Error: ", kWhere, ": the ", TypeName(),
                        " process has no variables of continuum ", g, "\n");
    const int o = level_offset;
    const int p = RequireNodeValueSlot(primary_variable_names[g], false, kWhere) + o;
    const int s = RequireNodeValueSlot(secondary_variable_names[g * c], false, kWhere) + o;
    const int q = RequireNodeValueSlot(secondary_variable_names[(g + 2) * c], false, kWhere) + o;
    if (o == 1 && copy && (s < 1 || q < 1))
        trx::FatalError("Error: ", kWhere, ": the ", TypeName(),
                        " process keeps one level of its saturations\n");
    const long n = LinearNodes(*this);
    for (long k = 0; k < n; ++k)
    {
        const double pc = -NodeValueAt(k, p);
        // The old level takes the present value before the next statement overwrites it; in the
        // reverse order both levels would hold the new one. The saturation is handled the same way
        // below.
        if (o == 1 && copy)
            SetNodeValueAt(k, q - 1, NodeValueAt(k, q));
        SetNodeValueAt(k, q, pc);
        if (o == 1 && copy)
            SetNodeValueAt(k, s - 1, NodeValueAt(k, s));
        // The saturation is the volume-weighted mean over all connected elements, marked or not,
        // each using its own medium at the same capillary pressure. Volumes 2 and 6 with
        // saturations 0.4 and 0.8 give (0.8 + 4.8) / 8 = 0.7.
        double weighted = 0.0;
        double volume = 0.0;
        for (int e : mesh->nodes[static_cast<std::size_t>(k)]->GetConnectedElements())
        {
            const MeshLib::CElem& element = *mesh->elements[static_cast<std::size_t>(e)];
            CMediumProperties& medium = MediumOfGroup(*this, element.patch_index, kWhere);
            weighted += element.volume * medium.SaturationCapillaryPressureFunction(pc);
            volume += element.volume;
        }
        // A node without elements (or of zero volume) keeps its saturation.
        if (volume > 0.0)
            SetNodeValueAt(k, s, weighted / volume);
    }
}

// Forward makes the new values the old ones for the next step; otherwise the old values are put
// back over the new ones, as when a step is repeated.
void CQVProcess::CopyNodeValuesBetweenTimeLevels(bool forward)
{
    constexpr const char* kWhere = "CQVProcess::CopyNodeValuesBetweenTimeLevels";
    if (mesh == nullptr)
        return;
    // Type codes 4 and 41 copy their primary variables on all nodes, the others on the linear
    // nodes. Saturations use the linear count in either case.
    const long count =
        (type_code == 4 || type_code == 41) ? mesh->all_node_count : mesh->linear_node_count;
    const long n = mesh->linear_node_count;
    const bool richards = getType() == ProcessType::RICHARDS_FLOW;
    const bool with_saturation = richards || type_code == 1212 || type_code == 42;
    for (int b = 0; b < primary_variable_count; ++b)
    {
        CopyLevels(*this, RequireNodeValueSlot(primary_variable_names[b], false, kWhere), count,
                   forward);
        // Tying the saturations to the variable index copies each once: SATURATION1 with the first
        // primary variable, SATURATION2 only for a Richards process that has a second one.
        if (b == 0 && with_saturation)
            CopyLevels(*this, RequireNodeValueSlot("SATURATION1", false, kWhere), n, forward);
        if (b == 1 && richards)
            CopyLevels(*this, RequireNodeValueSlot("SATURATION2", false, kWhere), n, forward);
    }
}

// The values lie element by element in one array, and two neighbouring equal names mark the old
// and new level of one variable. A name that appears once has a single level and is left alone.
void CQVProcess::CopyElementValuesBetweenTimeLevels(bool forward)
{
    // Also protects the division below when no element table was set up.
    if (element_value_stride <= 0)
        return;
    const long elements = static_cast<long>(element_values.size()) / element_value_stride;
    // Written as s + 1 < size because size - 1 would wrap around for an empty list.
    for (std::size_t s = 0; s + 1 < element_value_names.size(); ++s)
    {
        if (element_value_names[s] != element_value_names[s + 1])
            continue;
        // Only the values that differ are written, so that levels which stay zero keep costing
        // no memory (AllocateValueTables).
        const int old_slot = static_cast<int>(s);
        for (long e = 0; e < elements; ++e)
        {
            // Points at the old level, with the new one right behind it. For a stride of 6,
            // element 3 and slot 2, these are positions 20 and 21.
            double* at = &element_values[e * element_value_stride + old_slot];
            if (forward)
                trx::CopyChangedValues(at + 1, at, 1);
            else
                trx::CopyChangedValues(at, at + 1, 1);
        }
        // For the names A, A, B, B the pair at 0 is handled and the loop goes on at 2, so the
        // second A is not compared with B.
        ++s;  // the pair is done
    }
}

void CQVProcess::CopyCouplingNodeValues()
{
    const long n = LinearNodes(*this);
    // A process without the coupling variable has nothing to copy.
    const auto copy_forward = [&](const std::string& name)
    {
        // The name of the following slot is checked because a variable with one level would
        // otherwise receive the values of its neighbour. Variables that are absent or have one
        // level are passed over silently, unlike in CopyNodeValuesBetweenTimeLevels.
        const int slot = FindNodeValueSlot(name, false);
        if (slot >= 0 && slot + 1 < static_cast<int>(node_values.size()) &&
            node_value_names[static_cast<std::size_t>(slot + 1)] == name)
            CopyLevels(*this, slot, n, true);
    };
    copy_forward(numerics == nullptr ? std::string("FLUX") : numerics->coupling_node_variable);
    if (getType() == ProcessType::RICHARDS_FLOW)
        copy_forward("SATURATION1");
}

// Stores the new-level primary values in step_start, from which the error-based step control can
// measure the change over a step. It must run before the solve changes them, and the solution
// buffers must exist by then.
void CQVProcess::SavePrimaryVariables()
{
    constexpr const char* kWhere = "CQVProcess::SavePrimaryVariables";
    if (solution_buffers == nullptr)
        trx::FatalError("Error: ", kWhere, ": the ", TypeName(),
                        " process has no solution buffers for PI_AUTO_STEP_SIZE\n");
    if (type_code != 42)
    {
        const PrimaryUnknownLayout layout(*this, kWhere);
        // The room is reserved before data() is taken, so the pointer handed to the gathering
        // refers to storage of the full layout size.
        solution_buffers->Reserve(static_cast<std::size_t>(layout.size()));
        GatherNewLevels(*this, layout, solution_buffers->step_start.data());
        return;
    }
    // The monolithic deformation process: its own new-level slots and node
    // counts per primary variable.
    const std::vector<int>& nodes = mesh->eqs_node_indices;
    for (int i = 0; i < primary_variable_count; ++i)
    {
        // Both per-variable lists must cover every primary variable, since they supply the slot
        // and the node count used below.
        if (static_cast<std::size_t>(i) >= primary_new_level_slots.size() ||
            static_cast<std::size_t>(i) >= primary_node_counts.size())
            trx::FatalError("Error: ", kWhere, ": the ", TypeName(),
                            " process has no level slot for primary variable ", i, "\n");
        const int slot = primary_new_level_slots[static_cast<std::size_t>(i)];
        const long count = primary_node_counts[static_cast<std::size_t>(i)];
        // The loop below reads the first count entries of the node list, so a shorter list is
        // refused before anything is read from it.
        if (static_cast<long>(nodes.size()) < count)
            trx::FatalError("Error: ", kWhere, ": the mesh of the ", TypeName(),
                            " process has no equation numbers for its nodes\n");
        solution_buffers->Reserve(static_cast<std::size_t>((i + 1) * count));
        for (long k = 0; k < count; ++k)
            solution_buffers->step_start[static_cast<std::size_t>(i * count + k)] =
                NodeValueAt(nodes[static_cast<std::size_t>(k)], slot);
    }
}
