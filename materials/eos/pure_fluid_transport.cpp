/*
 * Computes viscosity and heat conductivity from closed-form correlations in reduced density and
 * temperature. FluidViscosity and FluidHeatConductivity only choose the substance; its function
 * divides rho and T by reference values, sums table terms with the helpers of the unnamed
 * namespace and scales to SI units in its return statement. The usual structure is a zero-density
 * part that depends on T alone plus a density part that vanishes at rho = 0; the water viscosity
 * multiplies the two instead. The dilute-gas helpers serve both properties of their gas, so a
 * change to one moves its viscosity and its conductivity.
 */
#include "materials/eos/pure_fluid_transport.h"

#include <cmath>

namespace
{
// n x^g y^h
struct PowerTerm
{
    double n, g, h;
};

// N tau^t delta^d exp(-gamma delta^l)
struct ResidualTransportTerm
{
    double N, t, d, l, gamma;
};

// Sums rows `first` to `last`, both included, so that one table can hold two groups of terms; K is
// deduced from the array and cuts off a `last` beyond its end. A row with exponent 0 keeps its
// value even at x = 0 or y = 0, because std::pow(0, 0) is 1.
template <int K>
double SumPowerTerms(const PowerTerm (&terms)[K], int first, int last, double x, double y)
{
    double sum = 0.0;
    for (int i = first; i <= last && i < K; ++i)
        sum += terms[i].n * std::pow(x, terms[i].g) * std::pow(y, terms[i].h);
    return sum;
}

// A row with gamma = 0 is a plain power term, since its exponential is then 1; this lets
// polynomial and damped terms share one table. With every d at least 1, as in both oxygen tables,
// the sum is 0 at delta = 0.
template <int K>
double SumResidualTerms(const ResidualTransportTerm (&terms)[K], double tau, double delta)
{
    double sum = 0.0;
    for (const ResidualTransportTerm& k : terms)
        sum += k.N * std::pow(tau, k.t) * std::pow(delta, k.d) *
               std::exp(-k.gamma * std::pow(delta, k.l));
    return sum;
}

// sum c_i x^i, i = 0 ... K - 1
template <int K>
double Polynomial(const double (&c)[K], double x)
{
    // Horner's scheme from the highest coefficient down: c = {1, 2, 3} at x = 2 runs 3, 3 * 2 + 2
    // = 8, 8 * 2 + 1 = 17.
    double sum = 0.0;
    for (int i = K - 1; i >= 0; --i)
        sum = sum * x + c[i];
    return sum;
}

// ----- carbon dioxide
constexpr double kCO2ViscosityA[5] = {0.235156, -0.491266, 0.05211155, 0.05347906, -0.01537102};

// Row order matters: CO2HeatConductivity adds rows 0-2 as they are and damps rows 3-9 by exp(-5
// rr^2). The exponents belong to Tr first, then to rr.
constexpr PowerTerm kCO2Conductivity[10] = {
    {7.69857587, 0, 1},     {0.159885811, 0, 5},   {1.56918621, 1.5, 1},
    {-6.7340079, 0, 1},     {16.3890156, 1, 2},    {3.69415242, 1.5, 0},
    {22.3205514, 1.5, 5},   {66.142095, 1.5, 9},   {-0.171779133, 3.5, 0},
    {0.00433043347, 5.5, 0},
};

// ----- water
constexpr double kH2OViscosityH0[4] = {1.67752, 2.20462, 0.6366564, -0.241605};
// IAPWS R12-08, Eq. (12): H_ij, i = 0 ... 5 (rows), j = 0 ... 6.
constexpr double kH2OViscosityH1[6][7] = {
    {0.520094, 0.222531, -0.281378, 0.161913, -0.0325372, 0, 0},
    {0.0850895, 0.999115, -0.906851, 0.257399, 0, 0, 0},
    {-1.08374, 1.88797, -0.772479, 0, 0, 0, 0},
    {-0.289555, 1.26613, -0.489837, 0, 0.0698452, 0, -0.00435673},
    {0, 0, -0.25704, 0, 0, 0.00872102, 0},
    {0, 0.120573, 0, 0, 0, 0, -0.000593264},
};
constexpr double kH2OConductivityA[4] = {0.0102811, 0.0299621, 0.0156146, -0.00422464};

// ----- methane
constexpr double kCH4MolarMass = 16.043;
// Density in kg/m3 equals g/dm3, so dividing by the molar mass in g/mol gives mol/dm3: 162.66 /
// 16.043 = 10.139, a reduced density of 1.
constexpr double kCH4ReducingDensity = 10.139;  // mol/dm3
constexpr double kCH4CriticalTemperature = 190.551;
constexpr double kCH4DiluteC[9] = {-3.0328138281, 16.918880086, -37.189364917,
                                   41.288861858,  -24.61592114, 8.9488430959,
                                   -1.8739240542, 0.2096610139, -0.0096570437074};
// g_i, r_i (delta), s_i (tau); rows 0-8 numerator, 9-10 denominator.
constexpr PowerTerm kCH4Viscosity[11] = {
    {0.41250137, 1, 0},   {-0.14390912, 1, 1}, {0.10366993, 2, 0},  {0.40287464, 2, 1},
    {-0.24903524, 2, 1.5}, {-0.12953131, 3, 0}, {0.06575776, 3, 2},  {0.02566628, 4, 0},
    {-0.03716526, 4, 1},  {-0.38798341, 1, 0}, {0.03533815, 1, 1},
};
// j_i, r_i (delta), s_i (tau).
constexpr PowerTerm kCH4Conductivity[7] = {
    {2.414927, 1, 0},    {0.55166331, 3, 0},   {-0.52837734, 4, 0}, {0.073809553, 4, 1},
    {0.24465507, 5, 0},  {-0.047613626, 5, 1}, {1.5554612, 2, 0},
};

// Dilute-gas methane viscosity, micro-Pa s.
double CH4DiluteViscosity(double T)
{
    const double Ts = T / 174.0;
    double sum = 0.0;
    // The exponents climb in thirds from -1 (i = 0) through 0 (i = 3) to 5/3 (i = 8); the divisor
    // must stay 3.0, as integer division would collapse them to whole numbers.
    for (int i = 0; i < 9; ++i)
        sum += kCH4DiluteC[i] * std::pow(Ts, i / 3.0 - 1.0);
    return 10.5 * std::sqrt(Ts) * sum;
}

// ----- nitrogen
constexpr double kN2CollisionB[5] = {0.46649, -0.57015, 0.19164, -0.03708, 0.00241};
constexpr double kN2CpC[7] = {-837.079888737,     37.914711487,     -0.601737844275,
                              3.50418363823,      -8.74955653028e-06, 1.48968607239e-08,
                              -2.56370354277e-12};  // c_-3 ... c_3

// Dilute-gas nitrogen viscosity, Pa s.
double N2DiluteViscosity(double T)
{
    const double Ts = T * 1.38062e-23 / 1.3808483e-21;
    // The polynomial gives the logarithm of the collision integral in ln Ts, so omega stays
    // positive whatever its sign; at Ts = 1 only the first coefficient counts and omega =
    // exp(0.46649) = 1.594.
    const double omega = std::exp(Polynomial(kN2CollisionB, std::log(Ts)));
    return 0.3125 * std::sqrt(2.0442e-49 * T) / (1.3324322142300162e-19 * omega);
}

// ----- oxygen
constexpr double kO2CollisionB[5] = {0.431, -0.4623, 0.08406, 0.005341, -0.00331};
constexpr double kO2MolarMass = 32.0;
constexpr double kO2ReducingDensity = 13.63;  // mol/dm3
constexpr ResidualTransportTerm kO2Viscosity[5] = {
    {17.67, 0.05, 1, 0, 0}, {0.4042, 0, 5, 0, 0},   {1.077e-4, 2.1, 12, 0, 0},
    {0.351, 0, 8, 1, 1},    {-13.67, 0.5, 1, 2, 1},
};
constexpr ResidualTransportTerm kO2Conductivity[6] = {
    {15.31, 0, 1, 0, 0},   {8.898, 0, 3, 0, 0},   {-0.7336, 0.3, 4, 0, 0},
    {6.728, 4.3, 5, 2, 1}, {-4.374, 0.5, 7, 2, 1}, {-0.4747, 1.8, 10, 2, 1},
};

// Dilute-gas oxygen viscosity, micro-Pa s.
double O2DiluteViscosity(double T)
{
    const double omega = std::exp(Polynomial(kO2CollisionB, std::log(T / 118.5)));
    return 0.0266958 * std::sqrt(kO2MolarMass * T) / (0.11751184 * omega);
}
}  // namespace

double FluidViscosity(double rho, double T, double /*p*/, int substance)
{
    switch (substance)
    {
    case 0:
        return CO2Viscosity(rho, T);
    case 1:
        return H2OViscosity(rho, T);
    case 2:
        return CH4Viscosity(rho, T);
    case 3:
        return KineticTheoryViscosity(rho, T);
    case 5:
        return O2Viscosity(rho, T);
    // An unknown number raises no error: the caller gets a constant that does not react to rho or
    // T.
    default:
        return 0.001;
    }
}

double FluidHeatConductivity(double rho, double T, int substance)
{
    switch (substance)
    {
    case 0:
        return CO2HeatConductivity(rho, T);
    case 1:
        return H2OHeatConductivity(rho, T);
    case 2:
        return CH4HeatConductivity(rho, T);
    case 3:
    case 4:
        return KineticTheoryHeatConductivity(rho, T);
    case 5:
        return O2HeatConductivity(rho, T);
    default:
        return 0.5;
    }
}

double CO2Viscosity(double rho, double T)
{
    const double Ts = T / 251.196;
    const double eta0 = 1.00697 * std::sqrt(T) / std::exp(Polynomial(kCO2ViscosityA, std::log(Ts)));
    const double r2 = rho * rho;
    const double r6 = r2 * r2 * r2;
    const double r8 = r6 * r2;
    // Each term carries a power of rho, so at zero density only eta0 remains. Both parts are in
    // micro-Pa s until the return.
    const double d_eta = 0.004071119 * rho + 7.198037e-5 * r2 + 2.411697e-17 * r6 / (Ts * Ts * Ts) +
                         2.971072e-23 * r8 - 1.627888e-23 * r8 / Ts;
    return (eta0 + d_eta) * 1e-6;
}

double CO2HeatConductivity(double rho, double T)
{
    const double Tr = T / 304.1282;
    const double rr = rho / 467.6;
    const double residual = SumPowerTerms(kCO2Conductivity, 0, 2, Tr, rr) +
                            std::exp(-5.0 * rr * rr) * SumPowerTerms(kCO2Conductivity, 3, 9, Tr, rr);
    // Squaring 1 - Tr before the fractional power keeps its base non-negative on both sides of the
    // reference temperature. X is therefore at least 1, which the square root and the logarithm
    // (the inverse hyperbolic cosine of X) need.
    const double X = 1.0 + 0.02 * std::pow((1.0 - Tr) * (1.0 - Tr), 0.2);
    const double A = std::log(X + std::sqrt(X * X - 1.0));
    // E fades the `critical` part out away from Tr = 1 and rr = 1: at rr = 1 it is exp(-1/3) =
    // 0.717 for Tr = 1 and about 0.457 for Tr = 1.1.
    const double E = std::exp(-rr * rr * rr / 3.0 - std::pow(6.70697 * (Tr - 1.0), 2) -
                              std::pow(0.94604 * (rr - 1.0), 2));
    const double P = std::pow(std::pow(1.0 - 1.0 / Tr + 0.3 * std::pow((rr - 1.0) * (rr - 1.0), 5.0 / 3.0), 2),
                              0.39751);
    // As in P, the inner square comes first because the bracket can be negative. P and Q are both
    // 0 at Tr = rr = 1, where the division below has no finite result.
    const double Q = std::pow(std::pow((rr - 1.0 + 0.9 * A) * 0.33791, 2), 0.77963);
    const double critical = 0.775547504 * rr * E / std::pow(P + Q, 0.79857);
    return (residual + critical) * 0.00481384;
}

double H2OViscosity(double rho, double T)
{
    const double Tb = T / 647.096;
    const double rb = rho / 322.0;
    double dilute = 0.0;
    for (int i = 0; i < 4; ++i)
        dilute += kH2OViscosityH0[i] / std::pow(Tb, i);
    // Zero-density viscosity in micro-Pa s; at Tb = 1 the four coefficients add up to 4.2772 and
    // mu0 is 23.38.
    const double mu0 = 100.0 * std::sqrt(Tb) / dilute;
    double sum = 0.0;
    const double x = 1.0 / Tb - 1.0;
    const double y = rb - 1.0;
    // Nested Horner schemes: Polynomial sums one row over the powers of y, and the loop joins the
    // rows over the powers of x, starting at the highest. At Tb = rb = 1 both x and y are 0, so
    // only the coefficient 0.520094 is left and the result is 23.38 exp(0.520094) = 39.3 micro-Pa
    // s.
    for (int i = 5; i >= 0; --i)
        sum = sum * x + Polynomial(kH2OViscosityH1[i], y);
    return mu0 * std::exp(rb * sum) / 1e6;
}

double H2OHeatConductivity(double rho, double T)
{
    const double Tb = T / 647.096;
    // This correlation has its own reducing density; the 322 of H2OViscosity does not fit its
    // coefficients.
    const double rb = rho / 317.11;
    const double l0 = std::sqrt(Tb) * Polynomial(kH2OConductivityA, Tb);
    // At rb = 0 the exponential term is 1.06 * 0.3746 = 0.3971 and cancels the constant, so l1
    // starts from practically 0.
    const double l1 = -0.39707 + 0.400302 * rb + 1.06 * std::exp(-0.171587 * std::pow(rb + 2.39219, 2));
    // The small offset keeps dT above 0, so that its negative powers stay finite at Tb = 1.
    const double dT = std::fabs(Tb - 1.0) + 0.00308976;
    const double Q = 2.0 + 0.0822994 / std::pow(dT, 0.6);
    // The two branches meet at Tb = 1, where dT = 0.00308976 makes both about 323.65; changing a
    // constant in one alone would put a jump there.
    const double S = Tb >= 1.0 ? 1.0 / dT : 10.0932 / std::pow(dT, 0.6);
    const double l2 =
        (0.0701309 / std::pow(Tb, 10) + 0.011852) * std::pow(rb, 1.8) *
            std::exp(0.642857 * (1.0 - std::pow(rb, 2.8))) +
        0.00169937 * S * std::pow(rb, Q) * std::exp((Q / (1.0 + Q)) * (1.0 - std::pow(rb, 1.0 + Q))) -
        1.02 * std::exp(-4.11717 * std::pow(Tb, 1.5) - 6.17937 / std::pow(rb, 5));
    return l0 + l1 + l2;
}

double CH4Viscosity(double rho, double T)
{
    const double tau = kCH4CriticalTemperature / T;
    const double delta = rho / kCH4MolarMass / kCH4ReducingDensity;
    // The table's first exponent is that of delta, hence the argument order delta, tau. Every row
    // has at least delta^1, so N and D are 0 at zero density and the dilute viscosity remains.
    const double N = SumPowerTerms(kCH4Viscosity, 0, 8, delta, tau);
    const double D = SumPowerTerms(kCH4Viscosity, 9, 10, delta, tau);
    return (CH4DiluteViscosity(T) + 12.149 * N / (1.0 + D)) * 1e-6;
}

double CH4HeatConductivity(double rho, double T)
{
    const double Ts = T / 174.0;
    const double tau = kCH4CriticalTemperature / T;
    const double molar = rho / kCH4MolarMass;
    const double delta = molar / kCH4ReducingDensity;
    // Relative distance below the critical temperature, for example 0.1 at 171.4959 K. It is
    // raised to fractional powers, which are NaN for a negative base.
    double dT = (kCH4CriticalTemperature - T) / kCH4CriticalTemperature;
    if (dT < 0.0)
        dT = 0.0;
    // Dilute gas.
    const double E = std::exp(-10.543907 * tau);
    const double c = 1.8778865555555555 * std::pow(tau, -2.0 / 3.0) -
                     1.504625911111111 * std::pow(tau, -1.0 / 3.0) - 2.5998324 - 0.7823082 / tau -
                     524.8158144964382 * tau * tau * E / ((E - 1.0) * (E - 1.0));
    const double f = 1.45885 - 0.4377162 / Ts;
    // Takes the dilute viscosity in micro-Pa s as the helper returns it, which makes l0 mW/(m K);
    // the return divides by 1000.
    const double l0 = 0.51826 * CH4DiluteViscosity(T) * (3.75 - f * (c + 1.5));
    // Reference density: below the critical temperature and density from the
    // vapour pressure, else 11. p_s is in MPa, so p_s / (R T) is in mol/cm3
    // and 1000 p_s / (R T) in mol/dm3, the unit of the reducing density.
    double delta0 = 11.0;
    if (T < kCH4CriticalTemperature && molar < kCH4ReducingDensity)
    {
        const double ps = 4.5992 * std::exp(11.31028 * std::pow(dT, 1.9) + 0.6355175 * dT -
                                            6.589879 * dT / (1.0 - dT) - 10.3872 * dT * dT +
                                            3.393075 * dT * dT * dT);
        const double bracket =
            1.0 + (2.281949 * dT * dT - 1.241532 * std::pow(dT, 0.71) -
                   0.7377483 * std::pow(dT, 0.355) - 1.649972 * (dT + std::pow(dT, 4))) /
                      (1.0 + 1.43957 * dT);
        delta0 = (1000.0 * ps / (8.31451 * T)) *
                 (1.0 - 0.999713688178234 * std::pow(tau, 8) * (ps / 4.5992) * bracket) /
                 kCH4ReducingDensity;
    }
    const double excess = SumPowerTerms(kCH4Conductivity, 0, 6, delta, tau);
    return (l0 + 6.29638 * (excess + 1.5554612 * delta * delta / delta0)) / 1000.0;
}

double KineticTheoryViscosity(double rho, double T)
{
    const double rr = rho / 314.0;
    // The last constant cancels the fraction at rr = 0 (5.847 - 5.847), so the density part starts
    // at 0. The fraction grows without bound as rr nears 3.4376416.
    const double d_eta = 1.4058e-5 * (-1.4470051 * rr - 0.027766561 * rr * rr -
                                      0.21662362 * rr * rr * rr - 20.09997 / (rr - 3.4376416) -
                                      20.09997 / 3.4376416);
    return N2DiluteViscosity(T) + d_eta;
}

double KineticTheoryHeatConductivity(double rho, double T)
{
    const double u = 3353.4061 / T;
    const double eu = std::exp(u);
    double cp_k = 1.00773735767 * u * u * eu / ((eu - 1.0) * (eu - 1.0));
    for (int i = -3; i <= 3; ++i)
        cp_k += kN2CpC[i + 3] * std::pow(T, i);
    // cp_k is the ideal-gas heat capacity in units of the gas constant, so subtracting 1 gives
    // that at constant volume. Dividing by particle number and then by 1.38062e-23 returns to a
    // pure number: cp_k = 3.5 leads to cv_k = 2.5.
    const double cv = (cp_k - 1.0) * 8.31434 * 1000.0 / 6.02213e26;
    const double cv_k = cv / 1.38062e-23;
    // N2DiluteViscosity returns Pa s, unlike the methane and oxygen helpers; the factor 1e6 brings
    // it to the micro-Pa s this expression needs for mW/(m K).
    const double l0 = N2DiluteViscosity(T) * 1e6 * 1.38062e-23 * 6.02213e26 / 28013.0 *
                      ((cv_k + 0.95185202) * 1.0205422 + 1.37036995);
    const double rr = rho / 314.0;
    const double dl = 4.173 * (3.3373542 * rr + 0.37098251 * rr * rr + 0.89913456 * rr * rr * rr +
                               0.16972505 * rr * rr * rr * rr);
    return (l0 + dl) / 1000.0;
}

double O2Viscosity(double rho, double T)
{
    const double eta0 = O2DiluteViscosity(T);
    const double molar = rho / kO2MolarMass;
    // Below 0.2 mol/dm3, which is 6.4 kg/m3, the residual is left out and the result depends on T
    // alone.
    if (molar < 0.2)
        return eta0 * 1e-6;
    const double tau = 154.581 / T;
    const double delta = molar / kO2ReducingDensity;
    return (eta0 + SumResidualTerms(kO2Viscosity, tau, delta)) * 1e-6;
}

double O2HeatConductivity(double rho, double T)
{
    const double tau = 154.581 / T;
    const double delta = rho / kO2MolarMass / kO2ReducingDensity;
    // The viscosity enters in micro-Pa s and l0 is in mW/(m K). There is no low-density cut here
    // as in O2Viscosity: the residual is summed at any density.
    const double l0 = 1.036 * O2DiluteViscosity(T) + 6.283 * std::pow(tau, -0.9) -
                      4.262 * std::pow(tau, -0.6);
    return (l0 + SumResidualTerms(kO2Conductivity, tau, delta)) * 0.001;
}
