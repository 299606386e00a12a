#pragma once
// Source-term values during assembly: GetSourceTermNodeValue turns a node
// record's stored value into the value the term's kind gives for the current
// state (before curve scaling), for the hydrological and thermal kinds:
// critical-depth and normal-depth outflow of overland flow (each also adds
// its derivative to the diagonal of the current global matrix through MXInc
// and stores the outflow as the node's FLUX; in a system solved for the heads
// themselves rather than their increments the value carries the derivative
// times the current head as well, so that the converged outflow is the
// outflow at the converged head), Green-Ampt infiltration (which
// keeps the cumulative infiltration in COUPLING) and heat transfer to the
// surroundings. Node values are read at the record's mesh node
// (geo_node_number); matrix entries go to its equation.
//
// Coupled and analytical source terms are not built yet: a
// model with one ends with a message naming the kind (exit code 1). A
// process without a node variable a kind needs ends the run naming it.

class CSTNodeRecord;
class CSourceTerm;

// Gravity of the outflow relations, m/s2.
constexpr double kSourceTermGravity = 9.81;
// Head perturbation of the numerical outflow derivative.
constexpr double kHeadPerturbation = 1e-7;
// Start of the Green-Ampt iteration from no infiltration, its tolerance and
// its iteration bound.
constexpr double kGreenAmptStart = 1e-5;
constexpr double kGreenAmptTolerance = 1e-10;
constexpr int kGreenAmptMaxIterations = 100;

// `value` comes in as the record's node_value and goes out as the source
// value of the record.
void GetSourceTermNodeValue(double& value, const CSTNodeRecord& record, const CSourceTerm& st);

// The kinds; `record` gives the node and its equation.
void GetCriticalDepthSourceValue(double& value, const CSourceTerm& st, const CSTNodeRecord& record);
void GetNormalDepthSourceValue(double& value, const CSourceTerm& st, const CSTNodeRecord& record);
void GetGreenAmptSourceValue(double& value, const CSourceTerm& st, const CSTNodeRecord& record);
void GetTransferSurroundingSourceValue(double& value, const CSourceTerm& st, long node);
