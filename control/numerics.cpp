#include "control/numerics.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "base/fatal_error.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/text_tools.h"
#include "process/process_lookup.h"

std::vector<CNumerics*> numerics_registry;

namespace
{
NonlinearIterationType IterationTypeOf(const std::string& word)
{
    if (ContainsKeyword(word, "NEWTON"))
        return NonlinearIterationType::NEWTON;
    if (ContainsKeyword(word, "JFNK"))
        return NonlinearIterationType::JFNK;
    return NonlinearIterationType::PICARD;
}

std::string ReadWord(std::istringstream& values)
{
    std::string word;
    values >> word;
    return word;
}

void ReadTolerances(std::istringstream& values, ErrorMethod method,
                    std::array<double, 6>& tolerances)
{
    for (int i = 0; i < ErrorMethodToleranceCount(method); ++i)
        ReadInto(values, tolerances[i]);
}

// Reads the value line into the fields, in order.
template <auto... kFields>
void ReadFields(CNumerics& num, std::istringstream& values)
{
    (ReadInto(values, num.*kFields), ...);
}

void ReadRenumber(CNumerics& num, std::istringstream& values)
{
    ReadInto(values, num.renumber_method);
    if (num.renumber_method == 2)
        ReadInto(values, num.renumber_parameter);
}

void ReadNonLinearIteration(CNumerics& num, std::istringstream& values)
{
    ReadInto(values, num.nonlinear_type_word);
    num.nonlinear_iteration_type = IterationTypeOf(num.nonlinear_type_word);
    num.nonlinear_error_method = convertErrorMethod(ReadWord(values));
    ReadInto(values, num.nonlinear_max_iterations);
    ReadInto(values, num.nonlinear_relaxation);
    ReadTolerances(values, num.nonlinear_error_method, num.nonlinear_tolerances);
}

void ReadNonLinearSolver(CNumerics& num, std::istringstream& values)
{
    std::cout << " --\n Using old $NON_LINEAR_SOLVER keyword.\n"
              << " Eventually this will be obsolete. Consider switching to\n"
              << " $NON_LINEAR_ITERATIONS for better results and greater flexibility.\n"
              << " --\n";
    ReadInto(values, num.nonlinear_type_word);
    num.nonlinear_iteration_type = IterationTypeOf(num.nonlinear_type_word);
    ReadInto(values, num.nonlinear_tolerances[0]);
    if (num.nonlinear_iteration_type == NonlinearIterationType::PICARD)
        num.nonlinear_error_method = ErrorMethod::LMAX;
    else
    {
        ReadInto(values, num.plasticity_tolerance);
        num.nonlinear_error_method = ErrorMethod::BNORM;
    }
    ReadInto(values, num.nonlinear_max_iterations);
    ReadInto(values, num.nonlinear_relaxation);
}

void ReadLinearSolver(CNumerics& num, std::istringstream& values)
{
    const std::string line = values.str();
    if (ContainsKeyword(line, "petsc"))
    {
        ReadWord(values);
        ReadInto(values, num.external_solver_name);
        ReadInto(values, num.external_precond_name);
        ReadInto(values, num.ls_error_tolerance);
        ReadInto(values, num.ls_max_iterations);
        ReadInto(values, num.linear_time_weighting);
        return;
    }
    ReadInto(values, num.ls_method);
    ReadInto(values, num.ls_error_method);
    ReadInto(values, num.ls_error_tolerance);
    ReadInto(values, num.ls_max_iterations);
    ReadInto(values, num.linear_time_weighting);
    ReadInto(values, num.ls_precond);
    ReadInto(values, num.ls_storage_method);
}

void ReadCouplingIterations(CNumerics&, std::istringstream&)
{
    trx::FatalError("$COUPLING_ITERATIONS keyword obsolete.\n",
                    "Use $COUPLING_CONTROL and $COUPLED_PROCESS for process couplings.\n");
}

void ReadCouplingControl(CNumerics& num, std::istringstream& values)
{
    num.coupling_control_given = true;
    num.coupling_error_method = convertErrorMethod(ReadWord(values));
    if (num.coupling_error_method == ErrorMethod::BNORM)
    {
        trx::FatalError("ERROR in NUMRead. BNORM not configured for process couplings.\n",
                        "We suggest ENORM as a valid companion for NEWTON couplings.\n");
    }
    ReadTolerances(values, num.coupling_error_method, num.coupling_tolerances);
}

void ReadCoupledProcess(CNumerics& num, std::istringstream& values)
{
    const std::string word = ReadWord(values);
    ReadInto(values, num.coupling_min_iterations);
    ReadInto(values, num.coupling_max_iterations);
    num.process_coupling_given = true;
    if (convertPrimaryVariable(word) != PrimaryVariable::INVALID_PRIMARY_VARIABLE)
        num.coupled_pv_name = word;
    else if (PCSFindByTypeName(word) != nullptr)
        num.coupled_pcs_type_name = word;
    else
    {
        std::cout << "WARNING. $COUPLED_PROCESS keyword encountered, but a valid process OR "
                     "primary variable was not found.\n";
        num.process_coupling_given = false;
    }
}

void ReadExternalSolverOption(CNumerics& num, std::istringstream& values)
{
    num.external_solver_option = values.str();
    trimCharacter(num.external_solver_option, ' ');
}

void ReadSupg(CNumerics& num, std::istringstream& values)
{
    for (int& v : num.supg)
        ReadInto(values, v);
    std::cout << "->SUPG method is selected.\n";
}

void ReadDynamicDamping(CNumerics& num, std::istringstream& values)
{
    num.dynamic_damping = {0.515, 0.51, 0.51};
    for (double& v : num.dynamic_damping)
        ReadInto(values, v);
}

void ReadFemFct(CNumerics& num, std::istringstream& values)
{
    ReadInto(values, num.fem_fct);
    ReadInto(values, num.fct_prelimiter);
    ReadInto(values, num.fct_constant);
    std::cout << "->FEM_FCT method is selected.\n";
}

struct NumericsKeyword
{
    const char* keyword;
    void (*read)(CNumerics&, std::istringstream&);  // reads the keyword's value line
};

// Tested in this order: the first keyword the line contains is handled, so
// "$NON_LINEAR_ITERATIONS" is "$NON_LINEAR_ITERATION" and "$NON_LINEAR_SOLVER"
// comes before "$LINEAR_SOLVER".
constexpr NumericsKeyword kKeywords[] = {
    {"$PCS_TYPE", ReadFields<&CNumerics::pcs_type_name>},
    {"$RENUMBER", ReadRenumber},
    {"$PLASTICITY_TOLERANCE", ReadFields<&CNumerics::plasticity_tolerance>},
    {"$NON_LINEAR_ITERATION", ReadNonLinearIteration},
    {"$NON_LINEAR_SOLVER", ReadNonLinearSolver},
    {"$LINEAR_SOLVER", ReadLinearSolver},
    {"$COUPLING_ITERATIONS", ReadCouplingIterations},
    {"$COUPLING_CONTROL", ReadCouplingControl},
    {"$COUPLED_PROCESS", ReadCoupledProcess},
    {"$EXTERNAL_SOLVER_OPTION", ReadExternalSolverOption},
    {"$ELE_GAUSS_POINTS", ReadFields<&CNumerics::gauss_points>},
    {"$ELE_MASS_LUMPING", ReadFields<&CNumerics::mass_lumping>},
    {"$ELE_UPWINDING", ReadFields<&CNumerics::upwinding_parameter, &CNumerics::upwinding_method>},
    {"$ELE_SUPG", ReadSupg},
    {"$GRAVITY_PROFILE", ReadFields<&CNumerics::gravity_profile>},
    {"$DYNAMIC_DAMPING", ReadDynamicDamping},
    {"$LOCAL_PICARD1",
     ReadFields<&CNumerics::local_picard_max_iterations, &CNumerics::local_picard_tolerance>},
    {"$NON_LINEAR_UPDATE_VELOCITY", ReadFields<&CNumerics::nonlinear_update_velocity>},
    {"$FEM_FCT", ReadFemFct},
};

// Positions 2 to 6 that are not given take the value before them.
void FillTolerances(std::array<double, 6>& tolerances)
{
    for (std::size_t i = 1; i < tolerances.size(); ++i)
        if (tolerances[i] < 0.0)
            tolerances[i] = tolerances[i - 1];
}

constexpr const char* kOverallCouplingOpening =
    "ERROR in NUMRead. Overall coupling requested, but ";
constexpr const char* kProcessCouplingOpening =
    "ERROR in NUMRead. Process coupling requested, but ";

[[noreturn]] void MissingCouplingTolerance(const char* opening, const std::string& name)
{
    trx::FatalError(opening, name, " was not\n",
                    "supplied with coupling tolerance. See $COUPLING_CONTROL keyword to enter "
                    "this.\n");
}
}  // namespace

CNumerics::CNumerics(const std::string& type_name) : pcs_type_name(type_name)
{
    if (type_name == "DEFORMATION")
    {
        ls_method = 2;
        ls_error_method = 2;
        ls_error_tolerance = 1e-12;
        ls_max_iterations = 2000;
        ls_precond = 100;
        ls_storage_method = 4;
    }
    else if (type_name == "RICHARDS_FLOW")
    {
        ls_method = 2;
        ls_error_method = 2;
        ls_error_tolerance = 1e-10;
        ls_max_iterations = 2000;
        ls_precond = 4;
        ls_storage_method = 4;
        upwinding_parameter = 0.5;
        mass_lumping = 1;
        nonlinear_max_iterations = 25;
    }
}

std::streampos CNumerics::Read(std::istream& in)
{
    std::string line;
    bool new_block = false;
    while (true)
    {
        const std::streampos position = ReadUntilSubKeyword(in, line, new_block);
        if (new_block)
            return position;
        for (const NumericsKeyword& k : kKeywords)
        {
            if (!ContainsKeyword(line, k.keyword))
                continue;
            std::istringstream values(ReadContentLine(in));
            k.read(*this, values);
            break;
        }
    }
}

void CNumerics::ConfigureCoupling(bool overall_coupling)
{
    if (overall_coupling && !coupling_control_given)
    {
        if (nonlinear_iteration_type == NonlinearIterationType::NOT_GIVEN)
            MissingCouplingTolerance(kOverallCouplingOpening, pcs_type_name);
        std::cout << "WARNING in NUMRead. Overall coupling requested, but " << pcs_type_name
                  << " was not\n"
                  << "supplied with coupling tolerance. Adopting 10*non_linear_tolerance.\n";
        coupling_error_method = nonlinear_error_method;
        for (std::size_t i = 0; i < coupling_tolerances.size(); ++i)
            coupling_tolerances[i] = 10.0 * nonlinear_tolerances[i];
        coupling_control_given = true;
    }
    if (process_coupling_given && !coupling_control_given)
        MissingCouplingTolerance(kProcessCouplingOpening, pcs_type_name);
    if (nonlinear_iteration_type == NonlinearIterationType::NOT_GIVEN)
    {
        if (coupling_control_given)
        {
            nonlinear_tolerances = coupling_tolerances;
            nonlinear_error_method = coupling_error_method;
        }
        else
        {
            nonlinear_error_method = ErrorMethod::LMAX;
            coupling_error_method = ErrorMethod::LMAX;
            nonlinear_tolerances[0] = 1.0;
            coupling_tolerances[0] = 1.0;
        }
    }
    if (!coupling_control_given)
        coupling_error_method = nonlinear_error_method;
    FillTolerances(nonlinear_tolerances);
    FillTolerances(coupling_tolerances);
}

bool NUMRead(const std::string& base_name)
{
    std::ifstream in(base_name + ".num");
    if (!in)
        return false;
    std::cout << "NUMRead\n";
    bool overall_coupling = false;
    ReadKeywordBlocks(
        in, "#NUMERICS",
        [&](std::istream& block)
        {
            numerics_registry.push_back(new CNumerics("default"));
            const std::streampos end = numerics_registry.back()->Read(block);
            numerics_registry.back()->ConfigureCoupling(overall_coupling);
            return end;
        },
        [&](const std::string& line)
        {
            if (ContainsKeyword(line, "$OVERALL_COUPLING"))
                overall_coupling = true;
        });
    return true;
}

void NUMDelete()
{
    for (CNumerics* num : numerics_registry)
        delete num;
    numerics_registry.clear();
}
