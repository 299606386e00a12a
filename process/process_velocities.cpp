// Darcy velocities of a flow process: at the Gauss points of every element
// (the records of gauss_values_registry), iterated locally for a non-linear
// flow law, and as element values at the end of an accepted step.

#include <algorithm>
#include <cmath>
#include <iostream>

#include "base/fatal_error.h"
#include "base/program_exit.h"
#include "control/numerics.h"
#include "fem/element_std.h"
#include "fem/gauss_values.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "process/process.h"

namespace
{
// The flow types whose Gauss-point velocities the process computes.
constexpr ProcessType kTypesWithVelocities[] = {
    ProcessType::LIQUID_FLOW,
    ProcessType::RICHARDS_FLOW,
    ProcessType::MULTI_PHASE_FLOW,
    ProcessType::GROUNDWATER_FLOW,
    ProcessType::TWO_PHASE_FLOW,
    ProcessType::DEFORMATION_H2,
    ProcessType::AIR_FLOW,
    ProcessType::PS_GLOBAL,
    ProcessType::MULTI_COMPONENTIAL_FLOW,
    ProcessType::DEFORMATION_FLOW,
    ProcessType::TNEQ,
};

constexpr const char* kElementVelocityAbort =
    "Fatal error in CQVProcess::CalcELEVelocities - abort\n";

// The Gauss-point record of mesh element `e` (record e of the registry).
CElementGaussValues& GaussRecord(const CQVProcess& p, long e)
{
    // The registry is addressed by element index, so callers need one non-null record at that very
    // position; a negative index, one past the end or an empty entry is reported with the process
    // type and the element number.
    if (e < 0 || static_cast<std::size_t>(e) >= gauss_values_registry.size() ||
        gauss_values_registry[static_cast<std::size_t>(e)] == nullptr)
        trx::FatalError("Error: the ", p.TypeName(),
                        " process has no Gauss-point record for element ", e, "\n");
    return *gauss_values_registry[static_cast<std::size_t>(e)];
}

// The first medium whose flow-linearity model is above 1, or null.
const CMediumProperties* NonlinearFlowMedium()
{
    // The registry is searched without regard to process or mesh, so a single non-linear medium
    // anywhere in it switches the velocity calculation of the calling process to local iteration.
    for (const CMediumProperties* medium : medium_registry)
        if (medium != nullptr && medium->flowlinearity_model > 1)
            return medium;
    return nullptr;
}
}  // namespace

// Both branches follow the same order for an element: load it, prepare its assembly, then compute
// the velocities. The choice between them depends on the registered media; the process type
// matters only for the details inside the linear branch.
void CQVProcess::CalcGaussPointVelocities()
{
    // Reset before the early returns, so a process whose type is not listed, or whose velocities
    // were not requested, leaves with the flag false and continuum at 0.
    velocities_computed = false;
    continuum = 0;
    if (!velocities_read)
        return;
    if (std::find(std::begin(kTypesWithVelocities), std::end(kTypesWithVelocities), getType()) ==
        std::end(kTypesWithVelocities))
        return;
    velocities_computed = true;
    std::cout << "->Calculate velocity\n";
    if (mesh == nullptr)
        return;
    EnsureElementObject();
    FiniteElement::CFiniteElementStd& element = *element_object;

    if (NonlinearFlowMedium() != nullptr)
    {
        // Without numerics there is one sweep, so the default tolerance of 0.001 then decides just
        // the reported count and not how much work is done.
        const int max_iterations = numerics == nullptr ? 1 : numerics->local_picard_max_iterations;
        const double tolerance = numerics == nullptr ? 0.001 : numerics->local_picard_tolerance;
        int n = 0;
        double error = 0.0;
        for (; n < max_iterations; ++n)
        {
            // The error belongs to one sweep: it restarts at zero and grows to the largest change
            // of any averaged component over the marked elements. If no element is marked it stays
            // 0, and a positive tolerance ends the loop in the first sweep.
            error = 0.0;
            for (MeshLib::CElem* e : mesh->elements)
            {
                if (!e->marked)
                    continue;
                CElementGaussValues& record = GaussRecord(*this, e->index);
                double before[3];
                double after[3];
                // The average has to be taken before the element is recomputed, since the
                // comparison is with the velocity of the previous sweep. For example, a change
                // from (1, 0, 0) to (1.2, 0, -0.5) contributes 0.5, the largest absolute
                // difference, not a vector length.
                record.AverageVelocity(before);
                element.LoadMeshElement(e);
                element.PrepareElementAssembly();
                element.CalcMultiphaseGaussVelocities();
                record.AverageVelocity(after);
                for (int i = 0; i < 3; ++i)
                    error = std::max(error, std::fabs(after[i] - before[i]));
            }
            // Leaving here skips the increment, so n counts the sweeps that missed the tolerance:
            // convergence in the third sweep prints 2, and a loop that never converges prints the
            // maximum.
            if (error < tolerance)
                break;
        }
        std::cout << "  Local Picard iteration: itr. count = " << n << "/" << max_iterations
                  << ", error(max. norm)=" << error << "\n";
    }
    else
    {
        const bool multi_componential = getType() == ProcessType::MULTI_COMPONENTIAL_FLOW;
        const bool tneq = getType() == ProcessType::TNEQ;
        FiniteElement::MeshElementPrefetch prefetch(
            mesh->elements,
            {NodeValueArray(element.primary_slot_old), NodeValueArray(element.primary_slot_new)});
        prefetch.AddGaussRecords(gauss_values_registry);
        prefetch.AddNodeElementLists();
        for (std::size_t i = 0; i < mesh->elements.size(); ++i)
        {
            MeshLib::CElem* e = mesh->elements[i];
            // Called ahead of the marked test, so the prefetch sees each loop position even when
            // the element itself is skipped.
            prefetch.Ahead(i);
            if (!e->marked)
                continue;
            element.LoadMeshElement(e);
            element.PrepareElementAssembly();
            if (multi_componential)
                element.CalcGaussVelocities();
            else
                element.CalcMultiphaseGaussVelocities();
            if (tneq)
                element.UpdateReactiveSystem();
        }
    }
    if (getType() == ProcessType::TWO_PHASE_FLOW)
        velocities_computed = false;
}

// Computes no velocity itself: it copies what the Gauss records hold, so they must already be
// filled, normally by CalcGaussPointVelocities. Unmarked elements are copied too, which means that
// each element of the mesh needs a record.
void CQVProcess::CalcELEVelocities()
{
    if (getType() == ProcessType::RANDOM_WALK || mesh == nullptr || !velocities_read)
        return;
    const auto copy_phase = [&](const char* const names[3], bool second_phase)
    {
        int slots[3];
        for (int i = 0; i < 3; ++i)
        {
            // All three slots are resolved before the first value is written. A missing name ends
            // the run with exit code 1, also when the velocity matrix has fewer than three rows.
            slots[i] = FindElementValueSlot(names[i], false);
            if (slots[i] < 0)
            {
                std::cout << kElementVelocityAbort;
                trx::ExitProgram(1);
            }
        }
        const long elements = static_cast<long>(mesh->elements.size());
        for (long e = 0; e < elements; ++e)
        {
            const CElementGaussValues& record = GaussRecord(*this, e);
            const Math_Group::Matrix& velocity = record.PhaseVelocity(second_phase);
            for (int i = 0; i < 3; ++i)
            {
                // The row is the component and only the first column is taken. A matrix with two
                // rows therefore gives x and y from rows 0 and 1 and a z value of 0, without
                // reading outside it.
                const double v = velocity.Rows() > i && velocity.Cols() > 0 ? velocity(i, 0) : 0.0;
                SetElementValueAt(e, slots[i], v);
                // The variable occupies two neighbouring slots, one per time level, and both get
                // the same value; with slot 4, slots 4 and 5 are written. A variable registered
                // with one level would have its neighbour overwritten here.
                SetElementValueAt(e, slots[i] + 1, v);
            }
        }
    };
    static constexpr const char* kPhase1[3] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};
    static constexpr const char* kPhase2[3] = {"VELOCITY2_X", "VELOCITY2_Y", "VELOCITY2_Z"};
    copy_phase(kPhase1, false);
    // The second phase is copied for this type alone, so other processes need not register the
    // VELOCITY2 names.
    if (getType() == ProcessType::MULTI_PHASE_FLOW)
        copy_phase(kPhase2, true);
}
