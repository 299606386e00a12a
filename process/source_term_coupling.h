#pragma once
// Coupled source terms ($DIS_TYPE_CONDITION): water exchanged through a
// leakance between a process and its partner at each pair of coupled nodes,
// typically overland flow and the groundwater, Richards or multiphase flow
// beneath it. Each side has its own source term; during assembly each
// computes the exchange from its own head and the partner's head at the
// coupled node, adds its derivative to the diagonal of the current global
// matrix (MXInc) and stores the exchange: the overland side as COUPLING (the
// rate per area), a groundwater side its leakance as FLUX.
//
// With the overland head h_o, the subsurface head h_s (pressure / (rho g) +
// elevation for pressure unknowns), the leakance K (coupling_coefficient)
// and the node's area v, the exchange is K v f (h_s - h_o) into the surface,
// f the reduction of the overland node by its rill depth (0 for a dry node, 1
// above the rill depth). The overland side's value is its flux linearised
// about the current head, in the form of its process's system: increments
// under Newton iteration, the heads themselves otherwise (as for the outflow
// terms, process/source_term_values.h); the subsurface side likewise.
//
// Failures that end the run (exit code 1): a coupled term of a process type
// other than OVERLAND_FLOW, GROUNDWATER_FLOW, RICHARDS_FLOW and
// MULTI_PHASE_FLOW ("Error in GetCouplingNODValue"), a partner process that
// does not exist, a record without a partner node, a node variable either
// side needs and lacks, and no fluid for the pressure to head conversion.

#include <string>

class CQVProcess;
class CSTNodeRecord;
class CSourceTerm;

// The heads of both sides at a pair of coupled nodes (GetCouplingNodeValues).
struct CouplingHeads
{
    double own = 0.0;                // h_p: the own process's head (a pressure as head)
    double partner = 0.0;            // h_q: the partner's head
    double shifted = 0.0;            // h_s: the head the leakage takes
    double averaged = 0.0;           // h_a: the own (averaged) head
    double own_elevation = 0.0;      // z_p
    double partner_elevation = 0.0;  // z_q
};

// `value` comes in as the record's node value (the node's area) and goes out
// as the exchange.
void GetCouplingNODValue(double& value, const CSourceTerm& st, const CSTNodeRecord& record);
// The overland side.
void GetCouplingNODValueRichards(double& value, const CSourceTerm& st, const CSTNodeRecord& record);
// The subsurface side (groundwater, Richards and multiphase flow).
void GetCouplingNODValueOverland(double& value, const CSourceTerm& st, const CSTNodeRecord& record);

// Heads of both sides at node `own_node` of `own` and `partner_node` of
// `partner`; `gamma` converts a pressure into a head.
CouplingHeads GetCouplingNodeValues(const CQVProcess& own, const CQVProcess& partner,
                                    const CSourceTerm& st, const CSTNodeRecord& record,
                                    long own_node, long partner_node, double gamma);
// The leakage of coefficient a between the heads b (own), c (the shifted
// head) and d (the partner's elevation), by the term's process type.
double CalcCouplingLeakage(double a, double b, double c, double d, const CSourceTerm& st);
