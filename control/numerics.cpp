/*
 * Reads the "#NUMERICS" blocks of a text input file into heap-allocated records that hang in one
 * global list. NUMRead adds a record for each block, lets CNumerics::Read fill it, and then calls
 * ConfigureCoupling, which needs the whole block because it derives missing settings from those
 * given. Read looks each keyword line up in a table and hands the value line to the matching
 * reader function, which stores the words in the record in a fixed order. Negative tolerances mean
 * "not given" until ConfigureCoupling fills them from their neighbours. The list owns its records
 * until NUMDelete frees them.
 */
#include "control/numerics.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/run_warnings.h"
#include "base/text_tools.h"

// Owning raw pointers: NUMRead allocates the records and NUMDelete frees them, so a pointer taken
// from here must not be used after NUMDelete.
std::vector<CNumerics*> numerics_registry;

namespace
{
// Any word that contains neither NEWTON nor JFNK counts as PICARD, misspelled words included; no
// error is raised here.
NonlinearIterationType IterationTypeOf(const std::string& word)
{
    if (ContainsKeyword(word, "NEWTON"))
        return NonlinearIterationType::NEWTON;
    if (ContainsKeyword(word, "JFNK"))
        return NonlinearIterationType::JFNK;
    return NonlinearIterationType::PICARD;
}

// Value ranges of the numerics keywords.
constexpr trx::ValueRange kTolerance = trx::kAboveZero;
constexpr trx::ValueRange kIterationLimit = trx::kAtLeastOne;
constexpr trx::ValueRange kConvergenceCriterion = trx::Between(0, 6);
constexpr trx::ValueRange kTimeWeighting = trx::Between(0, 1);

// The error method decides how many numbers are taken from the line, so callers must convert the
// method word first. Positions beyond that count keep their negative start value, which
// FillTolerances later replaces. The count must not exceed the six elements of the array.
void ReadTolerances(trx::ValueLine& values, ErrorMethod method, std::array<double, 6>& tolerances)
{
    for (int i = 0; i < ErrorMethodToleranceCount(method); ++i)
        values.Read(tolerances[i], kTolerance);
}

void ReadRenumber(CNumerics& num, trx::ValueLine& values)
{
    values.Read(num.renumber_method);
    // The second number is taken from the line only for method 2; for other methods
    // renumber_parameter keeps its value.
    if (num.renumber_method == 2)
        values.Read(num.renumber_parameter);
}

// Word order on the line: type, error method, iteration limit, relaxation, then as many tolerances
// as the method needs. The tolerances come last because their number varies.
void ReadNonLinearIteration(CNumerics& num, trx::ValueLine& values)
{
    values.Read(num.nonlinear_type_word);
    num.nonlinear_iteration_type = IterationTypeOf(num.nonlinear_type_word);
    num.nonlinear_error_method = convertErrorMethod(values.Word());
    values.Read(num.nonlinear_max_iterations, kIterationLimit);
    values.Read(num.nonlinear_relaxation);
    ReadTolerances(values, num.nonlinear_error_method, num.nonlinear_tolerances);
}

// Older layout with a single tolerance and no error-method word; the method follows from the
// iteration type instead. "PICARD 1e-3 25 0.0" gives tolerance 1e-3, 25 iterations and LMAX, while
// "NEWTON 1e-3 1e-6 25 0.0" has the plasticity tolerance 1e-6 as an extra third word and gives
// BNORM.
void ReadNonLinearSolver(CNumerics& num, trx::ValueLine& values)
{
    std::cout << " --\n Using old $NON_LINEAR_SOLVER keyword.\n"
              << " Eventually this will be obsolete. Consider switching to\n"
              << " $NON_LINEAR_ITERATIONS for better results and greater flexibility.\n"
              << " --\n";
    values.Read(num.nonlinear_type_word);
    num.nonlinear_iteration_type = IterationTypeOf(num.nonlinear_type_word);
    values.Read(num.nonlinear_tolerances[0], kTolerance);
    // The branch must stand before the iteration limit is read, since it decides whether one more
    // number precedes that limit.
    if (num.nonlinear_iteration_type == NonlinearIterationType::PICARD)
        num.nonlinear_error_method = ErrorMethod::LMAX;
    else
    {
        values.Read(num.plasticity_tolerance, kTolerance);
        num.nonlinear_error_method = ErrorMethod::BNORM;
    }
    values.Read(num.nonlinear_max_iterations, kIterationLimit);
    values.Read(num.nonlinear_relaxation);
}

void ReadLinearSolver(CNumerics& num, trx::ValueLine& values)
{
    // The petsc form names solver and preconditioner by words and has its own order. It leaves
    // ls_method, ls_error_method, ls_precond and ls_storage_method as they were.
    if (ContainsKeyword(values.Text(), "petsc"))
    {
        // Steps over the word "petsc" itself, so that the next word read is the solver name.
        values.Word();
        values.Read(num.external_solver_name);
        values.Read(num.external_precond_name);
        values.Read(num.ls_error_tolerance, kTolerance);
        values.Read(num.ls_max_iterations, kIterationLimit);
        values.Read(num.linear_time_weighting, kTimeWeighting);
        return;
    }
    values.Read(num.ls_method);
    values.Read(num.ls_error_method, kConvergenceCriterion);
    values.Read(num.ls_error_tolerance, kTolerance);
    values.Read(num.ls_max_iterations, kIterationLimit);
    values.Read(num.linear_time_weighting, kTimeWeighting);
    values.Read(num.ls_precond);
    values.Read(num.ls_storage_method);
}

[[noreturn]] void ObsoleteCouplingIterations()
{
    trx::FatalError("$COUPLING_ITERATIONS keyword obsolete.\n",
                    "Use $COUPLING_CONTROL and $COUPLED_PROCESS for process couplings.\n");
}

void ReadCouplingControl(CNumerics& num, trx::ValueLine& values)
{
    // ConfigureCoupling takes this flag as proof that coupling tolerances exist; it then neither
    // derives them nor ends the run for lack of them.
    num.coupling_control_given = true;
    num.coupling_error_method = convertErrorMethod(values.Word());
    if (num.coupling_error_method == ErrorMethod::BNORM)
    {
        trx::FatalError("ERROR in NUMRead. BNORM not configured for process couplings.\n",
                        "We suggest ENORM as a valid companion for NEWTON couplings.\n");
    }
    ReadTolerances(values, num.coupling_error_method, num.coupling_tolerances);
}

// The word is taken first because the two iteration counts follow it on the line, and it is
// classified only afterwards. A primary variable name is tried before a process type, so a word
// that is both sets coupled_pv_name and leaves coupled_pcs_type_name alone.
void ReadCoupledProcess(CNumerics& num, trx::ValueLine& values,
                        const std::vector<ProcessType>& model_process_types)
{
    const std::string word = values.Word();
    values.Read(num.coupling_min_iterations, trx::kAtLeastZero);
    values.Read(num.coupling_max_iterations, kIterationLimit);
    num.process_coupling_given = true;
    if (convertPrimaryVariable(word) != PrimaryVariable::INVALID_PRIMARY_VARIABLE)
        num.coupled_pv_name = word;
    else if (std::find(model_process_types.begin(), model_process_types.end(),
                       convertProcessType(word)) != model_process_types.end())
        num.coupled_pcs_type_name = word;
    else
    {
        trx::FatalError(
            "WARNING. $COUPLED_PROCESS keyword encountered, but a valid process OR "
            "primary variable was not found.\n");
    }
}

void ReadExternalSolverOption(CNumerics& num, trx::ValueLine& values)
{
    // Takes the text as a whole instead of word by word, so an option string may contain spaces;
    // only the spaces around it are trimmed.
    num.external_solver_option = values.Text();
    trimCharacter(num.external_solver_option, ' ');
}

void ReadSupg(CNumerics& num, trx::ValueLine& values)
{
    for (int& v : num.supg)
        values.Read(v);
    std::cout << "->SUPG method is selected.\n";
}

void ReadDynamicDamping(CNumerics& num, trx::ValueLine& values)
{
    // The vector is empty until here, so it needs its three elements before the loop below has
    // anything to read into. Being non-empty is also what makes HasDynamicParameters true.
    num.dynamic_damping = {0.515, 0.51, 0.51};
    for (double& v : num.dynamic_damping)
        values.Read(v);
}

void ReadFemFct(CNumerics& num, trx::ValueLine& values)
{
    values.Read(num.fem_fct);
    values.Read(num.fct_prelimiter);
    values.Read(num.fct_constant);
    std::cout << "->FEM_FCT method is selected.\n";
}

// One row of the dispatch table. Plain function pointers let both the named readers and the
// captureless lambdas stand in a constexpr array.
struct NumericsKeyword
{
    const char* keyword;
    // Reads the keyword's value line; both null for the obsolete keyword,
    // which ends the run.
    void (*read)(CNumerics&, trx::ValueLine&);
    // Instead of `read` where the value may name a process type of the model.
    void (*read_naming_process)(CNumerics&, trx::ValueLine&,
                                const std::vector<ProcessType>&) = nullptr;
};

// Tested in this order: the first keyword the line contains is handled, so
// "$NON_LINEAR_ITERATIONS" is "$NON_LINEAR_ITERATION" and "$NON_LINEAR_SOLVER"
// comes before "$LINEAR_SOLVER".
constexpr NumericsKeyword kKeywords[] = {
    {"$PCS_TYPE", [](CNumerics& n, trx::ValueLine& v) { v.Read(n.pcs_type_name); }},
    {"$RENUMBER", ReadRenumber},
    {"$PLASTICITY_TOLERANCE",
     [](CNumerics& n, trx::ValueLine& v) { v.Read(n.plasticity_tolerance, kTolerance); }},
    {"$NON_LINEAR_ITERATION", ReadNonLinearIteration},
    {"$NON_LINEAR_SOLVER", ReadNonLinearSolver},
    {"$LINEAR_SOLVER", ReadLinearSolver},
    {"$COUPLING_ITERATIONS", nullptr},
    {"$COUPLING_CONTROL", ReadCouplingControl},
    {"$COUPLED_PROCESS", nullptr, ReadCoupledProcess},
    {"$EXTERNAL_SOLVER_OPTION", ReadExternalSolverOption},
    {"$ELE_GAUSS_POINTS",
     [](CNumerics& n, trx::ValueLine& v) { v.Read(n.gauss_points, trx::kAtLeastOne); }},
    {"$ELE_MASS_LUMPING", [](CNumerics& n, trx::ValueLine& v) { v.Read(n.mass_lumping); }},
    {"$ELE_UPWINDING",
     [](CNumerics& n, trx::ValueLine& v)
     {
         v.Read(n.upwinding_parameter);
         v.Read(n.upwinding_method);
     }},
    {"$ELE_SUPG", ReadSupg},
    {"$GRAVITY_PROFILE", [](CNumerics& n, trx::ValueLine& v) { v.Read(n.gravity_profile); }},
    {"$DYNAMIC_DAMPING", ReadDynamicDamping},
    {"$LOCAL_PICARD1",
     [](CNumerics& n, trx::ValueLine& v)
     {
         v.Read(n.local_picard_max_iterations, kIterationLimit);
         v.Read(n.local_picard_tolerance, kTolerance);
     }},
    {"$NON_LINEAR_UPDATE_VELOCITY",
     [](CNumerics& n, trx::ValueLine& v) { v.Read(n.nonlinear_update_velocity); }},
    {"$FEM_FCT", ReadFemFct},
};

// Positions 2 to 6 that are not given take the value before them.
void FillTolerances(std::array<double, 6>& tolerances)
{
    // Works upwards so that a value carries across several gaps: {1e-3, -1, 1e-5, -1, -1, -1}
    // becomes {1e-3, 1e-3, 1e-5, 1e-5, 1e-5, 1e-5}. Tolerances read from input must be above zero,
    // so a negative one can only mean "not given". If the first is negative too, it stays so and
    // the gaps after it stay negative.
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

// The name matters only at construction. NUMRead builds its records as "default", and a
// "$PCS_TYPE" read later changes just pcs_type_name: a "RICHARDS_FLOW" block without
// "$LINEAR_SOLVER" keeps 1000 linear iterations, not the 2000 set below.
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

std::streampos CNumerics::Read(std::istream& in,
                               const std::vector<ProcessType>& model_process_types)
{
    std::string line;
    bool new_block = false;
    while (true)
    {
        const std::streampos position = ReadUntilSubKeyword(in, line, new_block);
        if (new_block)
            return position;
        // A line that matches no row is passed over without a message, and the outer loop goes on
        // to the next sub-keyword.
        for (const NumericsKeyword& k : kKeywords)
        {
            if (!ContainsKeyword(line, k.keyword))
                continue;
            // Checked before the value line is taken, because the obsolete keyword ends the run
            // whether or not a value follows.
            if (k.read == nullptr && k.read_naming_process == nullptr)
                ObsoleteCouplingIterations();
            trx::ValueLine values(in, k.keyword);
            // A keyword without a value leaves its members untouched; the break ends only the
            // table search, not the block.
            if (values.Missing())
                break;
            if (k.read != nullptr)
                k.read(*this, values);
            else
                k.read_naming_process(*this, values, model_process_types);
            break;
        }
    }
}

// The order of the steps matters: missing coupling settings are derived from the non-linear ones
// first, then missing non-linear settings from the coupling ones, and the gaps in both lists are
// filled last.
void CNumerics::ConfigureCoupling(bool overall_coupling)
{
    if (overall_coupling && !coupling_control_given)
    {
        // Without a non-linear iteration in the block there are no tolerances to derive the
        // coupling tolerances from.
        if (nonlinear_iteration_type == NonlinearIterationType::NOT_GIVEN)
            MissingCouplingTolerance(kOverallCouplingOpening, pcs_type_name);
        trx::Warning("WARNING in NUMRead. Overall coupling requested, but ", pcs_type_name,
                     " was not\n",
                     "supplied with coupling tolerance. Adopting 10*non_linear_tolerance.\n");
        coupling_error_method = nonlinear_error_method;
        // Gaps stay recognisable: {1e-3, -1, ...} becomes {1e-2, -10, ...}, and FillTolerances
        // below turns the negative entries into 1e-2.
        for (std::size_t i = 0; i < coupling_tolerances.size(); ++i)
            coupling_tolerances[i] = 10.0 * nonlinear_tolerances[i];
        // Marks the derived tolerances as given, so that the process-coupling check below passes
        // and the coupling error method is not set again.
        coupling_control_given = true;
    }
    if (process_coupling_given && !coupling_control_given)
        MissingCouplingTolerance(kProcessCouplingOpening, pcs_type_name);
    // Here only the missing side is completed: the coupling tolerances serve the non-linear
    // iteration as well, or both sides get LMAX with 1.0 in the first position, which
    // FillTolerances spreads to the rest.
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
            default_tolerance = true;
        }
    }
    // Only the error method is taken over. With a non-linear iteration given but no coupling of
    // any kind, the coupling tolerances all stay at -1.
    if (!coupling_control_given)
        coupling_error_method = nonlinear_error_method;
    FillTolerances(nonlinear_tolerances);
    FillTolerances(coupling_tolerances);
}

bool NUMRead(const std::string& base_name, const std::vector<ProcessType>& model_process_types)
{
    const std::string file_name = base_name + ".num";
    const std::unique_ptr<std::istream> in = trx::OpenInputFile(file_name);
    if (!in)
        return false;
    trx::InputFileScope scope(file_name, *in);
    std::cout << "NUMRead\n";
    bool overall_coupling = false;
    // The list may already hold records, so the warning at the end counts only those added by this
    // file.
    const std::size_t records = numerics_registry.size();
    ReadKeywordBlocks(
        *in, "#NUMERICS",
        [&](std::istream& block)
        {
            // The record joins the list before it is read, so the list owns it from the start.
            numerics_registry.push_back(new CNumerics("default"));
            const std::streampos end = numerics_registry.back()->Read(block, model_process_types);
            // Its messages name the record's process type, not a line.
            trx::ForgetInputLine();
            // Runs after the whole block is read, since the keywords it combines may stand in any
            // order within the block.
            numerics_registry.back()->ConfigureCoupling(overall_coupling);
            return end;
        },
        [&](const std::string& line)
        {
            // The flag is never reset within the file: with the keyword between the first and
            // second block, the first is configured without overall coupling and all later ones
            // with it.
            if (ContainsKeyword(line, "$OVERALL_COUPLING"))
                overall_coupling = true;
        });
    // A file without blocks leads only to a warning; the result is still true because the file
    // could be opened.
    WarnIfNoRecords(*in, numerics_registry.size() - records, "#NUMERICS block");
    return true;
}

void NUMDelete()
{
    for (CNumerics* num : numerics_registry)
        delete num;
    // Drops the pointers just freed, so that a second call finds nothing to delete and NUMRead can
    // fill the list anew.
    numerics_registry.clear();
}
