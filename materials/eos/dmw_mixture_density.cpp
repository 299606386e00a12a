/*
 * Computes the density of a binary gas mixture by finding the molar volume at which the equation
 * of state reproduces the given pressure. The coefficients of both components are evaluated at T,
 * combined by the mixing rules into one set, and then held fixed while the volume is searched. The
 * search scans for a low point of the residual, climbs from there to an upper end of opposite sign
 * and bisects between the two. A failed search is reported on standard output and by a negative
 * density, so callers must test the sign.
 */
#include "materials/eos/dmw_mixture_density.h"

#include <cmath>
#include <cstdio>

#include "base/fatal_error.h"

namespace
{
// Carbon dioxide with the critical constants of its fundamental equation,
// water with those of the DMW paper.
constexpr DMWComponentData kComponents[2] = {
    {kDMWCarbonDioxideParameters, 304.1282, 73.773, 44.01},
    {kDMWWaterParameters, 647.25, 221.19, 18.01},
};

// Differs from kDMWVolumeGasConstant, which forms the critical volumes; merging the two would
// shift the computed densities.
constexpr double kEquationGasConstant = 83.14472;  // cm3 bar / (mol K), g(V)
constexpr double kRootTolerance = 1e-5;
constexpr int kMaxBisections = 1000;
// Unit steps of the upper volume before the search gives up (1e6 cm3/mol).
constexpr int kMaxWidening = 1000000;
constexpr const char* kMaxIterationsMessage = " max it reached \n";

// x^n (1 - x)^(k - n) k! / (n! (k - n)!)
double BinomialWeight(int k, int n, double x)
{
    // Builds the binomial coefficient without factorials. For k = 5 and n = 2 the steps give 4,
    // then 4 * 5 / 2 = 10.
    double c = 1.0;
    for (int m = 1; m <= n; ++m)
        c = c * (k - n + m) / m;
    // pow(0, 0) is 1, so x = 0 and x = 1 leave a weight of 1 on the matching pure term.
    return c * std::pow(x, n) * std::pow(1.0 - x, k - n);
}

// Cube of the mean of the cube roots over k indices of which n name the
// first component.
double Averaged(double first, double second, int k, int n)
{
    // cbrt accepts negative coefficients, where pow with an exponent of 1/3 would give NaN. Values
    // 8 and 1 with k = 2 and n = 1 give a mean of 1.5 and a result of 3.375.
    const double mean = (n * std::cbrt(first) + (k - n) * std::cbrt(second)) / k;
    return mean * mean * mean;
}

// sum over all k-index combinations of x.. * averaged value * factor * Vc^power,
// grouped by the number n of indices naming the first component.
double MixedSum(double first, double second, double vc1, double vc2, int k, int power,
                double pair_factor, double x, bool same)
{
    double sum = 0.0;
    for (int n = 0; n <= k; ++n)
    {
        // n = 0 and n = k are the pure terms, which take no pair factor. With two identical
        // components every factor is 1 and the weights add up to 1, so the sum reduces to the pure
        // value times Vc^power.
        const double factor = (n == 0 || n == k || same) ? 1.0 : pair_factor;
        sum += BinomialWeight(k, n, x) * Averaged(first, second, k, n) * factor *
               std::pow(Averaged(vc1, vc2, k, n), power);
    }
    return sum;
}
}  // namespace

DMWComponentData BinaryMixtureComponentData(int component)
{
    if (component != 0 && component != 1)
        trx::FatalError("Error in BinaryMixtureComponentData: no data for component ", component,
                        "\n");
    return kComponents[component];
}

DMWPairFactors BinaryMixturePairFactors(double T)
{
    // Each range starts at its lower limit, so 373.15 K uses the second fit; 673.15 K itself still
    // belongs to the third.
    if (T < 373.15)
        return {0.20611 + 0.0006 * T, 0.8023278 - 0.0022206 * T + 184.76824 / T,
                1.80544 - 0.0032605 * T};
    if (T < 495.15)
        return {1816.78 * std::log(T) + 256477.783 / T - 4.27134485 * T - 10084.5042 +
                    0.00166997474 * T * T,
                9.000263 - 0.00623494 * T - 2307.7125 / T,
                0.1800496 * T - 74.1163 - 0.000140904946 * T * T + 10130.5246 / T};
    if (T <= 673.15)
        return {7.8888e-4 * T - 0.3568 + 333.399 / T, 0.0192515 * T - 19.97444 + 5707.4229 / T,
                12.1308 - 0.0099489 * T - 3042.09583 / T};
    return {3.131 - 0.0050624 * T + 1.8641e-6 * T * T - 31.409 / T,
            0.042877 * T - 46.646 - 1.0892e-5 * T * T + 15782.0 / T, 0.9};
}

DMWMixture BinaryMixtureParameters(const DMWParameters& c1, const DMWParameters& c2, double T,
                                   double x, bool same)
{
    const DMWPairFactors k = BinaryMixturePairFactors(T);
    const double v1 = c1.critical_volume;
    const double v2 = c2.critical_volume;
    DMWMixture m{};
    // The power passed for each coefficient equals the power of V that divides it in the residual,
    // which is why the residual can use V directly instead of V / Vc.
    m.B = MixedSum(c1.B, c2.B, v1, v2, 2, 1, k.k1, x, same);
    m.C = MixedSum(c1.C, c2.C, v1, v2, 3, 2, k.k2, x, same);
    m.D = MixedSum(c1.D, c2.D, v1, v2, 5, 4, 1.0, x, same);
    m.E = MixedSum(c1.E, c2.E, v1, v2, 6, 5, 1.0, x, same);
    m.F = MixedSum(c1.F, c2.F, v1, v2, 2, 2, 1.0, x, same);
    m.gamma = MixedSum(c1.gamma, c2.gamma, v1, v2, 3, 2, k.k3, x, same);
    m.beta = x * c1.beta + (1.0 - x) * c2.beta;
    m.molar_mass = x * c1.molar_mass + (1.0 - x) * c2.molar_mass;
    return m;
}

double BinaryMixtureDensity(double T, double p, double x, int i, int j)
{
    const double P = p / 1e5;
    const DMWParameters c1 = DMWComponentParameters(BinaryMixtureComponentData(i), T);
    const DMWParameters c2 = DMWComponentParameters(BinaryMixtureComponentData(j), T);
    const DMWMixture m = BinaryMixtureParameters(c1, c2, T, x, i == j);
    const auto g = [&m, P, T](double V) {
        const double V2 = V * V;
        return P * V / (kEquationGasConstant * T) - 1.0 - m.B / V - m.C / V2 -
               m.D / (V2 * V2) - m.E / (V2 * V2 * V) -
               (m.F / V2) * (m.beta + m.gamma / V2) * std::exp(-m.gamma / V2);
    };
    // The smallest g on V = 6, 8, ..., 52, then up while g rises.
    double V_lo = 6.0;
    double g_lo = g(V_lo);
    for (double V = 8.0; V <= 52.0; V += 2.0)
    {
        const double gv = g(V);
        // Ties move to the larger volume, and a NaN fails the comparison and is passed over.
        if (gv <= g_lo)
        {
            V_lo = V;
            g_lo = gv;
        }
    }
    // The climb may go as far as the ideal-gas volume: at 400 K and 1 bar that is about 33258
    // cm3/mol, far above the floor of 1000.
    const double V_limit = std::fmax(1000.0, kDMWVolumeGasConstant * T / P);
    double V_hi = V_lo;
    double g_hi = g_lo;
    for (double V = V_lo + 2.0; V <= V_limit; V += 2.0)
    {
        const double gv = g(V);
        // Written as a negation so that a NaN also ends the climb. V_hi stays at the last volume
        // where g still rose.
        if (!(gv > g_hi))
            break;
        V_hi = V;
        g_hi = gv;
    }
    // Equal signs mean that the climb ended before g crossed zero, so the upper end moves on past
    // the local peak until the signs differ.
    for (int step = 0; g_lo * g_hi > 0.0; ++step)
    {
        if (step == kMaxWidening)
        {
            std::fputs(kMaxIterationsMessage, stdout);
            return -1.0;
        }
        V_hi += 1.0;
        g_hi = g(V_hi);
    }
    for (int step = 0; step <= kMaxBisections; ++step)
    {
        const double V_m = 0.5 * (V_lo + V_hi);
        const double g_m = g(V_m);
        // Convergence is judged on the dimensionless residual, not on the width of the volume
        // interval.
        if (std::fabs(g_m) < kRootTolerance)
            return 1000.0 * m.molar_mass / V_m;
        // The midpoint replaces the end whose sign it shares, which keeps the root enclosed.
        if (g_m * g_lo > 0.0)
        {
            V_lo = V_m;
            g_lo = g_m;
        }
        else if (g_hi * g_m > 0.0)
        {
            V_hi = V_m;
            g_hi = g_m;
        }
    }
    std::fputs(kMaxIterationsMessage, stdout);
    return -1.0;
}
