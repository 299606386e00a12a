#pragma once
// process::CQVProcessDeformation: the process of the solid skeleton
// (displacements, strains, stresses) of the four deformation types.
//
// Lifecycle: the .pcs reader replaces a process read with a deformation type
// by one of these (CQVProcess::ReplaceByDeformationProcess), which then
// carries every read setting; process_registry owns it and deletes it
// through the virtual destructor of CQVProcess.

#include <string>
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

    // ---- Gauss-point stress records (process/deformation_stress_records.cpp)
    // Appends one CElementGaussStress per mesh element, in element order, to
    // gauss_stress_registry: the numerics record's Gauss points per axis,
    // the working stress for internal code 4 with a flow process, the
    // optional arrays of the solid of the element's material group. Unless
    // the non-linear iteration is JFNK, saved_solution becomes that many
    // zeros: code 4 all nodes x primary variables, code 41 (primary
    // variables - 1) x all nodes + linear nodes, code 42 (primary variables
    // - 2) x all nodes + 2 x linear nodes. Without solids "No .msp file.   "
    // ends the run (exit code 1); so does an element whose material group
    // has no solid.
    void CreateGaussPointStress();
    // Keeps the stress of the step for every active element
    // (CElementGaussStress::SwapStress(false)).
    void StoreGaussPointStress();
    // sigma0 := 0 (zero) or the current stress, for every active element.
    void ResetGaussPointStress(bool zero);
    // Replaces <base>.sts: the record count (int32), then per written
    // element its number (int32) and its record (CElementGaussStress::Write)
    // with sigma0 := the kept stress. Written are the active elements, or
    // every element when the process has time-controlled excavation. A file
    // that cannot be opened or written ends the run naming the file and the
    // reason (exit code 1): trx::ProgramExit is thrown, so a destructor that
    // writes the file must let exceptions pass (noexcept(false)).
    void WriteGaussPointStress();
    // Reads <base>.sts into the records made at set-up, which give the
    // fields and sizes of each record; then sigma0 := the current stress,
    // and the working stress too where there is one. Before any value
    // enters a record the whole file is checked: it opens, its count lies
    // between 0 and the element count, every element number lies in the
    // mesh, and it holds exactly the bytes of the records it names; a bad
    // file ends the run naming the file and the value (exit code 1).
    void ReadGaussPointStress();
    // <base>.sts: model_base_name followed by ".sts".
    static std::string StressRestartFileName();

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
