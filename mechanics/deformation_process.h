#pragma once
// process::CQVProcessDeformation: the process of the solid skeleton
// (displacements, strains, stresses) of the four deformation types.
//
// Lifecycle: the .pcs reader replaces a process read with a deformation type
// by one of these (CQVProcess::ReplaceByDeformationProcess), which then
// carries every read setting; process_registry owns it and deletes it
// through the virtual destructor of CQVProcess.

#include <vector>

#include "process/process.h"

namespace FiniteElement
{
class CFiniteElementVec;
}

namespace process
{
class CQVProcessDeformation : public CQVProcess
{
public:
    // The CQVProcess defaults and the own members below.
    CQVProcessDeformation() = default;
    ~CQVProcessDeformation() override;

    // One-time set-up at the end of CQVProcess::Create: the element object
    // and the Gauss-point stresses.
    void SetUp();

    // The one element object of the process (owned; made at set-up).
    FiniteElement::CFiniteElementVec* deformation_element = nullptr;
    // One block per primary variable, each as long as the variable's node
    // count; empty until set-up.
    std::vector<double> saved_solution;
    // Calls of the time step so far.
    int step_call_count = 0;
    // Norms of the first Newton iteration (of the current step, of the run).
    double initial_rhs_norm = 0.0;
    double first_unknowns_norm = 0.0;
    double initial_unknowns_norm = 0.0;
    // Stress restart file <base>.sts: 1 read and write, 2 read, 3 write.
    int stress_restart_mode = 0;
    // Value returned by the previous time step.
    double last_step_value = 1e10;
};
}  // namespace process
