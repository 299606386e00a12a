#pragma once
// Keyword vocabularies: the words of the keyword files that name process
// types, primary variables, distributions, error norms and time-control kinds,
// the fixed codes behind them, and the conversions between word and code.
//
// The codes are stored in records and compared everywhere, so their numbering
// never changes. Process-type, primary-variable and time-control words outside
// their tables convert to 0 without a message (the caller decides); an unknown
// distribution or error-method word is fatal (message, exit code 1).

#include <cstdint>
#include <string>

#include "base/unknown_keywords.h"

enum class ProcessType : std::int32_t
{
    INVALID_PROCESS = 0,
    AIR_FLOW,
    DEFORMATION,
    DEFORMATION_DYNAMIC,
    DEFORMATION_FLOW,
    DEFORMATION_H2,
    FLUID_FLOW,
    FLUID_MOMENTUM,
    FLUX,
    GROUNDWATER_FLOW,
    HEAT_TRANSPORT,
    LIQUID_FLOW,
    MASS_TRANSPORT,
    MULTI_PHASE_FLOW,
    NO_PCS,
    OVERLAND_FLOW,
    PS_GLOBAL,
    MULTI_COMPONENTIAL_FLOW,
    TNEQ,
    RANDOM_WALK,
    RICHARDS_FLOW,
    TWO_PHASE_FLOW,
};

enum class PrimaryVariable : std::int32_t
{
    INVALID_PRIMARY_VARIABLE = 0,
    ACCELERATION_X1,
    ACCELERATION_Y1,
    ACCELERATION_Z1,
    CONCENTRATION1,
    DISPLACEMENT_X1,
    DISPLACEMENT_Y1,
    DISPLACEMENT_Z1,
    DISPLACEMENT_N,
    EXCAVATION,
    HEAD,
    PRESSURE1,
    PRESSURE2,
    PRESSURE_RATE1,
    SATURATION1,
    SATURATION2,
    STRAIN_XX,
    STRAIN_XY,
    STRAIN_XZ,
    STRAIN_YY,
    STRAIN_YZ,
    STRAIN_ZZ,
    STRAIN_PLS,
    STRESS_XX,
    STRESS_XY,
    STRESS_XZ,
    STRESS_YY,
    STRESS_YZ,
    STRESS_ZZ,
    TEMPERATURE1,
    // A second temperature code that no word converts to; it is written as
    // "TEMPERATURE1".
    TEMPERATURE1_UNNAMED,
    TEMPERATURE2,
    VELOCITY_DM_X,
    VELOCITY_DM_Y,
    VELOCITY_DM_Z,
    VELOCITY1_X,
    VELOCITY1_Y,
    VELOCITY1_Z,
    CARBON1,
    WATER1,
    METHANE1,
    NITROGEN1,
};

// How a condition is spread over its geometry.
enum class DistributionType : std::int32_t
{
    INVALID_DIS_TYPE = 0,
    ANALYTICAL,
    AVERAGE,
    CONSTANT,
    CONSTANT_GEO,
    CONSTANT_NEUMANN,
    CRITICALDEPTH,
    DIRECT,
    RECHARGE_DIRECT,
    FUNCTION,
    GRADIENT,
    GREEN_AMPT,
    RESTART,
    LINEAR,
    LINEAR_NEUMANN,
    NORMALDEPTH,
    POINT,
    PRECIPITATION,
    SYSTEM_DEPENDENT,
    TRANSFER_SURROUNDING,
    CLIMATE,
    RECHARGE,
};

// Norm of a non-linear iteration, coupling or time-control error.
enum class ErrorMethod : std::int32_t
{
    INVALID_ERROR_METHOD = 0,
    LMAX,
    ENORM,
    EVNORM,
    ERNORM,
    BNORM,
};

enum class TimeControlType : std::int32_t
{
    INVALID_TIME_CONTROL = 0,  // no control
    STEPS,
    PI_AUTO_STEP_SIZE,
    DYNAMIC_VARIABLE,
    DYNAMIC_COURANT,
    DYNAMIC_PRESSURE,
    STEP_SIZE_RESTRICTION,
    NEUMANN,
    ERROR_CONTROL_ADAPTIVE,
    SELF_ADAPTIVE,
};

// Exact, case-sensitive match; INVALID_PROCESS for any other word.
ProcessType convertProcessType(const std::string& word);
// "INVALID_PROCESS" for codes outside the table.
std::string convertProcessTypeToString(ProcessType type);

// Exact match; INVALID_PRIMARY_VARIABLE for any other word.
PrimaryVariable convertPrimaryVariable(const std::string& word);
// "INVALID_PRIMARY_VARIABLE" for codes outside the table.
std::string convertPrimaryVariableToString(PrimaryVariable variable);

// Exact match; any other word prints "convertDisType #<word># not found" and
// ends the program with exit code 1.
DistributionType convertDisType(const std::string& word);
// "INVALID_DIS_TYPE" for codes outside the table.
std::string convertDisTypeToString(DistributionType type);

// Exact match; any other word prints "convertErrorMethod #<word># not found"
// and ends the program with exit code 1.
ErrorMethod convertErrorMethod(const std::string& word);
// Number of tolerances an error method takes: one per degree of freedom (six
// at most) for LMAX and EVNORM, one for the others.
int ErrorMethodToleranceCount(ErrorMethod method);

// "STEPS", "PI_AUTO_STEP_SIZE", "DYNAMIC_VARIABLE", "DYNAMIC_PRESSURE",
// "STEP_SIZE_RESTRICTION", "NEUMANN" and "ERROR_CONTROL_ADAPTIVE" must match
// whole; a word containing "DYNAMIC_COURANT" or "SELF_ADAPTIVE" is that kind.
// Any other word gives INVALID_TIME_CONTROL without a message.
TimeControlType convertTimeControlType(const std::string& word);

// The words of the process-type, primary-variable and distribution tables
// (without the INVALID words), for messages about a word outside them.
trx::KnownWords ProcessTypeWords();
trx::KnownWords PrimaryVariableWords();
trx::KnownWords DistributionWords();

// DEFORMATION, DEFORMATION_DYNAMIC, DEFORMATION_FLOW and DEFORMATION_H2.
bool isDeformationProcess(ProcessType type);
// The flow types, including the coupled deformation-flow types and TNEQ.
bool isFlowProcess(ProcessType type);
// DEFORMATION_H2, MULTI_PHASE_FLOW, PS_GLOBAL and TWO_PHASE_FLOW.
bool isMultiPhaseFlowProcess(ProcessType type);
