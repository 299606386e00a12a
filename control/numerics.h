#pragma once
// Numerics settings of one process type: the linear solver and its storage
// model, the non-linear iteration with its error norm and tolerances, the
// coupling iteration with its own norm and tolerances, element options and a
// few process-specific parameters.
//
// NUMRead fills numerics_registry from the "#NUMERICS" blocks of
// "<base>.num" (records named "default" until "$PCS_TYPE" names them); the
// process set-up attaches the record of its type name or creates one, which
// then gets the defaults of that name. NUMDelete empties the registry.
// "$COUPLING_ITERATIONS", BNORM under "$COUPLING_CONTROL", a coupling without
// coupling tolerances and an unknown error-method word are fatal (message on
// standard output, exit code 1).

#include <array>
#include <istream>
#include <string>
#include <vector>

#include "base/keyword_vocabularies.h"
#include "math/eqs_record.h"

enum class NonlinearIterationType : int
{
    NOT_GIVEN = -1,
    PICARD = 0,
    NEWTON = 1,
    JFNK = 2,
};

class CNumerics
{
public:
    // General defaults, then those of the type names "DEFORMATION" and
    // "RICHARDS_FLOW".
    explicit CNumerics(const std::string& type_name);

    // Reads one block after its "#NUMERICS" line; returns the position of
    // the line that ended it. `model_process_types` as for NUMRead.
    std::streampos Read(std::istream& in, const std::vector<ProcessType>& model_process_types);
    // Completes the non-linear and coupling settings after reading.
    void ConfigureCoupling(bool overall_coupling);
    // True when "$DYNAMIC_DAMPING" was given; the element uses the first value.
    bool HasDynamicParameters() const { return !dynamic_damping.empty(); }

    std::vector<double> dynamic_damping;  // three values when given
    ErrorMethod nonlinear_error_method = ErrorMethod::INVALID_ERROR_METHOD;
    ErrorMethod coupling_error_method = ErrorMethod::INVALID_ERROR_METHOD;
    std::string external_solver_name;
    std::string external_precond_name;
    std::string pcs_type_name;
    int renumber_method = 0;
    int renumber_parameter = 0;
    // Linear solver.
    int ls_method = 2;  // LinearSolverType code
    int ls_max_iterations = 1000;
    int ls_error_method = 1;  // convergence criterion 0..6
    double ls_error_tolerance = 1e-12;
    double linear_time_weighting = 1.0;  // weight of the new time level
    int ls_precond = 1;
    int ls_storage_method = 2;
    std::string external_solver_option;
    // Non-linear iteration.
    std::string nonlinear_type_word = "PICARD";
    NonlinearIterationType nonlinear_iteration_type = NonlinearIterationType::NOT_GIVEN;
    int nonlinear_max_iterations = 1;
    // Time-collocation factor of the element matrices (values below the
    // smallest normal double count as 1 in the assembly).
    double nonlinear_relaxation = 0.0;
    std::array<double, 6> nonlinear_tolerances{-1.0, -1.0, -1.0, -1.0, -1.0, -1.0};
    double plasticity_tolerance = 0.0;
    // Coupling.
    std::string coupled_pv_name = "NONE";
    std::string coupled_pcs_type_name = "INVALID_PROCESS";
    std::string coupling_node_variable = "FLUX";
    int coupling_max_iterations = 1;
    int coupling_min_iterations = 1;
    std::array<double, 6> coupling_tolerances{-1.0, -1.0, -1.0, -1.0, -1.0, -1.0};
    bool coupling_control_given = false;
    bool process_coupling_given = false;
    // Set by ConfigureCoupling when the block gives neither
    // "$NON_LINEAR_ITERATIONS" nor "$COUPLING_CONTROL": the error method is
    // LMAX with the default tolerance 1.
    bool default_tolerance = false;
    double local_picard_tolerance = 0.001;
    int local_picard_max_iterations = 1;
    int nonlinear_update_velocity = 0;
    // Element options.
    int gauss_points = 3;
    int mass_lumping = 0;
    int upwinding_method = 0;
    double upwinding_parameter = 0.0;
    std::array<int, 3> supg{0, 0, 0};  // method, length method, diffusivity method
    int fem_fct = -1;                  // above 0 switches flux-corrected transport on
    unsigned int fct_prelimiter = 0;
    double fct_constant = -1.0;
    int gravity_profile = 0;
};

extern std::vector<CNumerics*> numerics_registry;

// Reads "<base>.num"; false, without a message, when the file cannot be
// opened. "$OVERALL_COUPLING" applies to the blocks after it. A
// "$COUPLED_PROCESS" word that is no primary variable couples to a process
// when `model_process_types` (the types of the processes read from ".pcs")
// holds its type.
bool NUMRead(const std::string& base_name, const std::vector<ProcessType>& model_process_types);
void NUMDelete();

// The linear-solver choice of a numerics record, and the equation-system
// steps that take it from the record.
inline LinearSolverChoice SolverChoiceOf(const CNumerics& numerics)
{
    return LinearSolverChoice{numerics.ls_storage_method, numerics.ls_method};
}
inline void SetLinearSolverType(EQSRecord* record, const CNumerics& numerics)
{
    SetLinearSolverType(record, SolverChoiceOf(numerics));
}
inline void ConfigureEquationSystem(EQSRecord* record, const CNumerics& numerics)
{
    EQSRecord::Configure(record, SolverChoiceOf(numerics));
}
