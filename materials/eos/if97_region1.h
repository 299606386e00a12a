#pragma once
// IAPWS-IF97 region 1 (compressed liquid water): the dimensionless Gibbs
// free energy gamma(pi, tau) = sum n_i (7.1 - pi)^I_i (tau - 1.222)^J_i of the
// 34-term table of the industrial formulation, and its derivatives.
//
// pi = p / 16.53 MPa and tau = 1386 K / T; the specific gas constant is
// R = 461.526 J/(kg K). With them v = R T pi gamma_pi / p and
// cp = -R tau^2 gamma_tautau. The functions keep no state.

struct IF97Region1Derivatives
{
    double gamma;            // gamma
    double gamma_pi;         // d gamma / d pi
    double gamma_pipi;       // d2 gamma / d pi2
    double gamma_pitau;      // d2 gamma / d pi d tau
    double gamma_tautau;     // d2 gamma / d tau2
};

constexpr double kIF97GasConstant = 461.526;        // J/(kg K)
constexpr double kIF97Region1Pressure = 16.53e6;    // p*, Pa
constexpr double kIF97Region1Temperature = 1386.0;  // T*, K

// gamma and its derivatives at reduced pressure pi and inverse reduced
// temperature tau.
IF97Region1Derivatives IF97Region1Gamma(double pi, double tau);
