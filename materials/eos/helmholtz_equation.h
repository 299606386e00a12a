#pragma once
// Fundamental equations of state in the reduced Helmholtz free energy
// phi = a / (R T) = phi_o(delta, tau) + phi_r(delta, tau), delta = rho / rho_c,
// tau = T_c / T, of carbon dioxide (Span and Wagner 1996), water (IAPWS-95),
// methane (Setzmann and Wagner 1991) and nitrogen (Span et al. 2000), and
// the derivatives of phi that pressure and heat capacities need.
//
// Each equation carries the reducing constants of its own publication
// (methane 190.564 K, 518.2705 J/(kg K); nitrogen 126.192 K, 313.3 kg/m3,
// 296.8039 J/(kg K)); the substance table of the fluids
// (materials/eos/substance_data.h) keeps its own critical values for the
// cubic equations.
//
// Residual terms by position i (0-based):
//   i <  last_polynomial   n delta^d tau^t
//   i <  last_exponential  n delta^d tau^t exp(-delta^c)
//   i <  last_gaussian     n delta^d tau^t exp(-alpha (delta - eps)^2 - beta (tau - gamma)^2)
//   i <  total             n Delta^b delta psi (non-analytic), with
//                          theta = (1 - tau) + A ((delta - 1)^2)^(1 / (2 beta)),
//                          Delta = theta^2 + B ((delta - 1)^2)^a,
//                          psi = exp(-C (delta - 1)^2 - D (tau - 1)^2).
// The derivatives are analytic; they need delta > 0, and delta != 1 where a
// non-analytic term is present. Units: rho kg/m3, T K, p Pa, c J/(kg K).

struct ResidualTerm
{
    double n, d, t, c, alpha, beta, gamma, epsilon, a, b, A, B, C, D;
};

enum class IdealTermKind
{
    kConstant,       // a
    kTau,            // a tau
    kLogTau,         // a ln(tau)
    kPower,          // a tau^theta
    kPlanckEinstein  // a ln(1 - exp(-theta tau))
};

struct IdealTerm
{
    IdealTermKind kind;
    double a;
    double theta;
};

struct FundamentalEquation
{
    double reducing_density;      // rho_c, kg/m3
    double reducing_temperature;  // T_c, K
    double gas_constant;          // R, J/(kg K)
    // Term limits: one past the last polynomial, exponential and Gaussian
    // term, and the number of terms.
    int last_polynomial;
    int last_exponential;
    int last_gaussian;
    int total;
    const ResidualTerm* terms;  // `total` entries
    const IdealTerm* ideal;     // `ideal_count` entries (ln delta comes on top)
    int ideal_count;
};

// The equations of carbon dioxide (substance 0), water (1), methane (2) and
// nitrogen (3); null for any other substance number.
const FundamentalEquation* FundamentalEquationOf(int substance);

// phi_r and its derivatives at (delta, tau).
struct ResidualDerivatives
{
    double phi = 0.0;
    double delta = 0.0;        // d phi_r / d delta
    double delta_delta = 0.0;  // d2 phi_r / d delta2
    double tau = 0.0;          // d phi_r / d tau
    double tau_tau = 0.0;      // d2 phi_r / d tau2
    double delta_tau = 0.0;    // d2 phi_r / d delta d tau
};

ResidualDerivatives ResidualFreeEnergy(const FundamentalEquation& eq, double delta, double tau);
// d phi_r / d delta alone (the pressure equation).
double ResidualFreeEnergyDelta(const FundamentalEquation& eq, double delta, double tau);
// d2 phi_o / d tau2.
double IdealFreeEnergyTauTau(const FundamentalEquation& eq, double tau);

// d2 Delta / d delta2 of the non-analytic term `term` at (delta, tau),
// delta != 1.
double NonAnalyticDeltaDelta(double delta, double tau, const ResidualTerm& term);

// p = rho R T (1 + delta phi_r_delta), Pa.
double EquationPressure(const FundamentalEquation& eq, double rho, double T);
// cv = -R tau^2 (phi_o_tautau + phi_r_tautau) and
// cp = cv + R (1 + delta phi_r_delta - delta tau phi_r_deltatau)^2
//           / (1 + 2 delta phi_r_delta + delta^2 phi_r_deltadelta), J/(kg K).
double EquationIsochoricHeatCapacity(const FundamentalEquation& eq, double rho, double T);
double EquationIsobaricHeatCapacity(const FundamentalEquation& eq, double rho, double T);
