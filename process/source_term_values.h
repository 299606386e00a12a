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
// surroundings; coupled terms (process/source_term_coupling.h) and the
// ANALYTICAL history term (process/source_term_analytical.h) first. Node
// values are read at the record's mesh node (geo_node_number); matrix entries
// go to its equation. A process without a node variable a kind needs ends
// the run naming it.

class CQVProcess;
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

// ---- shared by the kinds (also of process/source_term_coupling.h) ----------
// The first process of the term's type; one without a mesh, or none, ends
// the run.
CQVProcess& SourceTermProcess(const CSourceTerm& st);
// The equation of the record in the current global matrix.
int SourceTermEquation(const CQVProcess& process, const CSTNodeRecord& record);
// The right-hand-side value of a flux q(u) of the record's own unknown u,
// linearised about its current value u with `diagonal` = -dq/du added to the
// record's diagonal: a system of increments takes q, a system of the
// unknowns themselves q + diagonal u, so that a converged iteration carries
// the flux q(u) in either.
double LinearisedFlux(const CQVProcess& p, double q, double diagonal, double u);
