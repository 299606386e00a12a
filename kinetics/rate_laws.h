#pragma once
// The rate laws of the kinetic reactions at one mesh node: the right-hand
// side of the node's ODE system (KinReactDerivs), its Jacobian for the stiff
// stepper (KinReactJacobian), the explicit Euler step of solver type 0, and
// the node quantities the rates share with the rest of the kinetics.
//
// Vectors are 1-based: c[i + 1] and dc[i + 1] belong to component i of
// component_registry (i = 0 to n - 1); element 0 is never read or written.
// Every rate law reads the first record of kinreactdata_registry as
// configured by KRConfig, and skips a reaction at the nodes its
// $SWITCH_OFF_GEOMETRY switches off. The step size that bounds the exchange
// and dissolution rates is that of the first time record
// (FirstRecordStepSize), read without changing the record.

#include <cmath>
#include <cstddef>
#include <vector>

#include "kinetics/kinetic_reaction_data.h"

// dc[1..n] := the rates of change of the concentrations c[1..n] at `node`
// by every kinetic reaction active there (Monod growth, mineral kinetics,
// linear, Freundlich and Langmuir exchange, NAPL dissolution). `t` is not
// used. A term whose component has no reference volume above 0 (an unknown
// phase is warned about) is left out.
void KinReactDerivs(double t, double* c, double* dc, int n, long node);

// The rate limit of $SCALE_DCDT. `table` holds the mineral-kinetics part
// of the rates (component i, reaction j at i * reactions + j), `other` the
// other reactions' part so far (component i at i). Every component that dc
// would drive below 0 within dt scales the mineral columns acting on it by
// c / |dc dt| (0.9 of that for the integrators, solver_type not 0), and dc
// is rebuilt as the other part plus the scaled mineral part.
void ScaleMineralRates(std::vector<double>& table, const std::vector<double>& other,
                       const double* c, double* dc, int n, std::size_t reactions, double dt,
                       int solver_type);

// dfdx[1..n] := 0 and dfdy[1..n][1..n] := the Jacobian of KinReactDerivs
// at c, term by term in the same order (the documented simplifications of
// the Monod terms included; the rate bounds are not differentiated). `t` is
// not used.
void KinReactJacobian(double t, double* c, double* dfdx, double** dfdy, int n, long node);

// C[i] += h * dC/dt[i] for i = 1 to n: one explicit Euler step.
void KinReactEulerStep(double* C, int n, double h, long node);

// The rate laws' values of `node`: those the node step holds for it, else
// a fresh set (every value computed on first use). The held set is found
// here, inline: the rate laws ask for it at every evaluation.
KineticNodeValues& FreshKineticValues(CKinReactData& d, long node);
inline KineticNodeValues& KineticValuesAt(CKinReactData& d, long node)
{
    KineticNodeValues& v = d.node_values;
    return v.held && v.node == node ? v : FreshKineticValues(d, node);
}
// The reference volume of `component` (CKinReact::GetReferenceVolume) and
// the phase density of the sorbed component `sorbed` of exchange reaction
// `reaction` (KinReactPhaseDensity), each computed once per set; a value
// computed before is read inline.
double ComputedReferenceVolume(KineticNodeValues& values, int component);
inline double ReferenceVolume(KineticNodeValues& values, int component)
{
    const double v = values.reference_volumes[static_cast<std::size_t>(component)];
    return std::isnan(v) ? ComputedReferenceVolume(values, component) : v;
}
double ExchangeDensity(KineticNodeValues& values, int reaction, int sorbed);

// While it lives, the values of `node` are kept for every rate evaluation
// at that node (the node step's integration of one node).
class HeldKineticValues
{
public:
    HeldKineticValues(CKinReactData& d, long node);
    ~HeldKineticValues();
    HeldKineticValues(const HeldKineticValues&) = delete;
    HeldKineticValues& operator=(const HeldKineticValues&) = delete;

private:
    CKinReactData& d_;
};

// The density of the phase of `component` (a line "component count phase"
// on standard output first): 0 the first fluid's density, 1 the first
// solid's density, 2 the value 1, any other phase 0.
double KinReactPhaseDensity(int component, long node);

// A saturation of the node at time level `level` (0 old, 1 new) of the
// flow process: `phase` 0 the water, 1 the second phase. PS_GLOBAL reads
// SATURATION2, RICHARDS_FLOW and MULTI_PHASE_FLOW SATURATION1; 1 for any
// other flow process and without one.
double KinReactPhaseSaturation(long node, int level, int phase);

// The water saturation that liquid concentrations and pore velocities refer
// to: the first slot of SATURATION1 of the flow process for PS_GLOBAL,
// MULTI_PHASE_FLOW, RICHARDS_FLOW and TWO_PHASE_FLOW (the first-phase
// process reads its partner's), 1 for other flow processes and without one.
double KinReactWaterSaturation(long node);

// The concentration of `component` at the node, new time level, in its
// transport process (the slot configuration found); 0 for a component
// without a process.
double KineticNodeConcentration(int component, long node);
