/*
 * Evaluates water and steam by first choosing a region for (T, p) and then differentiating that
 * region's potential numerically. Regions 1 and 2 use the Gibbs energy directly at p, while region
 * 3 first needs a density found by root search, because its free energy depends on density.
 * Density, enthalpy and entropy each repeat the region choice. The region 3 search passes its
 * state through two globals, which must be set before the residual is evaluated.
 */
#include "materials/eos/if97_water.h"

#include <cmath>

#include "materials/eos/if97_region1.h"
#include "materials/eos/ridders_derivative.h"
#include "materials/eos/root_finding.h"

// IF97Region3PressureResidual takes density alone, so T and p reach it through this pair.
// Region3Density overwrites both and does not restore them; code calling the residual directly
// must set both first.
double if97_temperature = 0.0;
double if97_pressure = 0.0;

namespace
{
struct PowerTerm
{
    int I;
    int J;
    double n;
};

// IAPWS R7-97(2012), Table 10: J°, n° of the ideal-gas part of region 2.
constexpr PowerTerm kRegion2IdealTerms[9] = {
    {0, 0, -9.6927686500217},
    {0, 1, 10.086655968018},
    {0, -5, -0.005608791128302},
    {0, -4, 0.071452738081455},
    {0, -3, -0.40710498223928},
    {0, -2, 1.4240819171444},
    {0, -1, -4.383951131945},
    {0, 2, -0.28408632460772},
    {0, 3, 0.021268463753307},
};
// IAPWS R7-97(2012), Table 11: I, J, n of the residual part of region 2.
constexpr PowerTerm kRegion2ResidualTerms[43] = {
    {1, 0, -0.0017731742473213},
    {1, 1, -0.017834862292358},
    {1, 2, -0.045996013696365},
    {1, 3, -0.057581259083432},
    {1, 6, -0.05032527872793},
    {2, 1, -3.3032641670203e-05},
    {2, 2, -0.00018948987516315},
    {2, 4, -0.0039392777243355},
    {2, 7, -0.043797295650573},
    {2, 36, -2.6674547914087e-05},
    {3, 0, 2.0481737692309e-08},
    {3, 1, 4.3870667284435e-07},
    {3, 3, -3.227767723857e-05},
    {3, 6, -0.0015033924542148},
    {3, 35, -0.040668253562649},
    {4, 1, -7.8847309559367e-10},
    {4, 2, 1.2790717852285e-08},
    {4, 3, 4.8225372718507e-07},
    {5, 7, 2.2922076337661e-06},
    {6, 3, -1.6714766451061e-11},
    {6, 16, -0.0021171472321355},
    {6, 35, -23.895741934104},
    {7, 0, -5.905956432427e-18},
    {7, 11, -1.2621808899101e-06},
    {7, 25, -0.038946842435739},
    {8, 8, 1.1256211360459e-11},
    {8, 36, -8.2311340897998},
    {9, 13, 1.9809712802088e-08},
    {10, 4, 1.0406965210174e-19},
    {10, 10, -1.0234747095929e-13},
    {10, 14, -1.0018179379511e-09},
    {16, 29, -8.0882908646985e-11},
    {16, 50, 0.10693031879409},
    {18, 57, -0.33662250574171},
    {20, 20, 8.9185845355421e-25},
    {20, 35, 3.0629316876232e-13},
    {20, 48, -4.2002467698208e-06},
    {21, 21, -5.9056029685639e-26},
    {22, 53, 3.7826947613457e-06},
    {23, 39, -1.2768608934681e-15},
    {24, 26, 7.3087610595061e-29},
    {24, 40, 5.5414715350778e-17},
    {24, 58, -9.436970724121e-07},
};
// IAPWS R7-97(2012), Table 30: n1 of n1 ln(delta), then I, J, n of region 3.
constexpr double kRegion3LogCoefficient = 1.0658070028513;
constexpr PowerTerm kRegion3Terms[39] = {
    {0, 0, -15.732845290239},
    {0, 1, 20.944396974307},
    {0, 2, -7.6867707878716},
    {0, 7, 2.6185947787954},
    {0, 10, -2.808078114862},
    {0, 12, 1.2053369696517},
    {0, 23, -0.0084566812812502},
    {1, 2, -1.2654315477714},
    {1, 6, -1.1524407806681},
    {1, 15, 0.88521043984318},
    {1, 17, -0.64207765181607},
    {2, 0, 0.38493460186671},
    {2, 2, -0.85214708824206},
    {2, 6, 4.8972281541877},
    {2, 7, -3.0502617256965},
    {2, 22, 0.039420536879154},
    {2, 26, 0.12558408424308},
    {3, 0, -0.2799932969871},
    {3, 2, 1.389979956946},
    {3, 4, -2.018991502357},
    {3, 16, -0.0082147637173963},
    {3, 26, -0.47596035734923},
    {4, 0, 0.0439840744735},
    {4, 2, -0.44476435428739},
    {4, 4, 0.90572070719733},
    {4, 26, 0.70522450087967},
    {5, 1, 0.10770512626332},
    {5, 3, -0.32913623258954},
    {5, 26, -0.50871062041158},
    {6, 0, -0.022175400873096},
    {6, 2, 0.094260751665092},
    {6, 26, 0.16436278447961},
    {7, 2, -0.013503372241348},
    {8, 26, -0.014834345352472},
    {9, 2, 0.00057922953628084},
    {9, 26, 0.0032308904703711},
    {10, 0, 8.0964802996215e-05},
    {10, 1, -0.00016557679795037},
    {11, 26, -4.4923899061815e-05},
};
// IAPWS R7-97(2012), Table 34: n1 ... n10 of the saturation-pressure equation.
constexpr double kRegion4[10] = {1167.0521452767, -724213.16703206, -17.073846940092, 12020.82470247, -3232555.0322333, 14.91510861353, -4823.2657361591, 405113.40542057, -0.23855557567849, 650.17534844798};

// IAPWS R7-97(2012), Table 1: n1 ... n3 of the boundary between regions 2
// and 3.
constexpr double kBoundary23[3] = {348.05185628969, -1.1671859879975, 0.0010192970039326};

// With p* equal to 1 MPa, the reduced pressure of region 2 has the same number as p in MPa.
constexpr double kRegion2Pressure = 1.0;       // p*, MPa
constexpr double kRegion2Temperature = 540.0;  // T*, K
constexpr double kRegion3Density = 322.0;      // rho*, kg/m3
constexpr double kRegion3Temperature = 647.096;  // T*, K
constexpr double kLiquidRegionLimit = 623.15;  // K: regions 1 and 2 below, 2 and 3 above
constexpr double kRegion3LowestDensity = 85.0;
constexpr double kRegion3HighestDensity = 750.0;
constexpr double kRegion3Tolerance = 1e-6;
// A coarser step could pass over two roots at once, and the scan would then see no change of sign.
constexpr double kRegion3ScanStep = 5.0;  // kg/m3, below the critical temperature

enum class Region
{
    kLiquid,  // region 1 (and the saturation line, region 4)
    kVapour,  // region 2
    kDense    // region 3
};

// The two tests treat equality differently: a state on the saturation line is liquid, while one
// exactly on the boundary curve is vapour. At 700 K the boundary lies near 30.48 MPa, so 30 MPa
// gives kVapour and 40 MPa gives kDense.
Region RegionOf(double T, double p)
{
    if (T <= kLiquidRegionLimit)
        return p >= IF97SaturationPressure(T) ? Region::kLiquid : Region::kVapour;
    return p > IF97BoundaryPressure23(T) ? Region::kDense : Region::kVapour;
}

// Anything but kLiquid takes the region 2 equation, so callers must branch off kDense beforehand.
// The argument order p, T matches the derivative helpers: first argument pressure, second
// temperature.
double GibbsOf(Region region, double p, double T)
{
    return region == Region::kLiquid ? IF97Region1Gibbs(p, T) : IF97Region2Gibbs(p, T);
}

// Below the critical temperature the region-3 pressure has a loop in
// density, and a state near saturation can have a metastable and an
// unstable root besides the stable one: the stable root is the largest for
// liquid (p at or above the saturation pressure) and the smallest for
// vapour. The search steps in from that end of [85, 750] until the residual
// changes sign and hands that step to zbrent.
double Region3Density(double T, double p)
{
    // Both globals must be set before the scan below, which already evaluates the residual.
    if97_temperature = T;
    if97_pressure = p;
    double lo = kRegion3LowestDensity;
    double hi = kRegion3HighestDensity;
    // At or above the critical temperature the scan is skipped and the full interval goes to
    // zbrent.
    if (T < kRegion3Temperature)
    {
        const bool liquid = p >= IF97SaturationPressure(T);
        const double step = liquid ? -kRegion3ScanStep : kRegion3ScanStep;
        double outer = liquid ? hi : lo;
        // The scan stops at the first change of sign, so the sign at the starting end serves for
        // every later comparison.
        const double f_outer = IF97Region3PressureResidual(outer);
        // Both bounds are excluded: a liquid scan visits 745, 740 and so on down to 90. If no
        // change is seen, lo and hi keep the full interval, so a root between 85 and 90 is still
        // left to zbrent.
        for (double inner = outer + step; inner > lo && inner < hi; inner += step)
        {
            if ((IF97Region3PressureResidual(inner) > 0.0) != (f_outer > 0.0))
            {
                // A liquid scan moves downwards, so inner is the smaller density; the swap keeps
                // lo below hi. A change between 600 and 595 gives lo = 595 and hi = 600.
                lo = liquid ? inner : outer;
                hi = liquid ? outer : inner;
                break;
            }
            outer = inner;
        }
    }
    return zbrent(IF97Region3PressureResidual, lo, hi, kRegion3Tolerance);
}
}  // namespace

double IF97SaturationPressure(double T)
{
    const double* n = kRegion4;
    // The array is zero-based, so n[8] and n[9] are n9 and n10 of the equation. The pole at T =
    // n10, about 650.175 K, lies just above the valid range.
    const double theta = T + n[8] / (T - n[9]);
    const double A = theta * theta + n[0] * theta + n[1];
    const double B = n[2] * theta * theta + n[3] * theta + n[4];
    const double C = n[5] * theta * theta + n[6] * theta + n[7];
    // x is the fourth root of the pressure in MPa and solves A x^2 + B x + C = 0, written with C
    // in the numerator; hence the fourth power below. At 300 K the result is about 0.003537 MPa.
    const double x = 2.0 * C / (-B + std::sqrt(B * B - 4.0 * A * C));
    return x * x * x * x;
}

// The quadratic in T gives about 16.529 MPa at 623.15 K, where region 3 begins, and rises to about
// 30.48 MPa at 700 K.
double IF97BoundaryPressure23(double T)
{
    return kBoundary23[0] + kBoundary23[1] * T + kBoundary23[2] * T * T;
}

double IF97Region1Gibbs(double p, double T)
{
    // The reducing pressure of region 1 is in Pa, so p is converted from MPa first: 3 MPa gives
    // 3e6 / 16.53e6, about 0.1815.
    const double pi = p * 1e6 / kIF97Region1Pressure;
    const double tau = kIF97Region1Temperature / T;
    return kIF97GasConstantKJ * T * IF97Region1Gamma(pi, tau).gamma;
}

double IF97Region2Gibbs(double p, double T)
{
    const double pi = p / kRegion2Pressure;
    const double tau = kRegion2Temperature / T;
    double gamma = std::log(pi);
    for (const PowerTerm& t : kRegion2IdealTerms)
        gamma += t.n * std::pow(tau, t.J);
    const double tau5 = tau - 0.5;
    for (const PowerTerm& t : kRegion2ResidualTerms)
        gamma += t.n * std::pow(pi, t.I) * std::pow(tau5, t.J);
    return kIF97GasConstantKJ * T * gamma;
}

// The logarithm of the reduced density requires rho > 0 and vanishes at 322 kg/m3. T is the second
// argument, so a derivative by it is taken at constant density.
double IF97Region3FreeEnergy(double rho, double T)
{
    const double delta = rho / kRegion3Density;
    const double tau = kRegion3Temperature / T;
    double phi = kRegion3LogCoefficient * std::log(delta);
    for (const PowerTerm& t : kRegion3Terms)
        phi += t.n * std::pow(delta, t.I) * std::pow(tau, t.J);
    return kIF97GasConstantKJ * T * phi;
}

double IF97Region3PressureResidual(double rho)
{
    const double dfdrho = DerivativeFirstArgument(IF97Region3FreeEnergy, rho, if97_temperature);
    // rho^2 df/drho comes out in kJ/m3, which is kPa, and the factor 0.001 makes it MPa. The
    // residual is positive where the equation gives less pressure than if97_pressure.
    return if97_pressure - rho * rho * dfdrho * 0.001;
}

double IF97Density(double T, double p)
{
    const Region region = RegionOf(T, p);
    if (region == Region::kDense)
        return Region3Density(T, p);
    // The region is captured rather than chosen again, so the pressure steps of the numerical
    // derivative stay on one equation even when they cross the saturation line.
    const auto g = [region](double pp, double TT) { return GibbsOf(region, pp, TT); };
    // The specific volume is dg/dp, here in kJ/(kg MPa), or 0.001 m3/kg; its inverse therefore
    // carries the factor 1000. A slope of 1.0 gives 1000 kg/m3.
    return 1000.0 / DerivativeFirstArgument(g, p, T);
}

double IF97Enthalpy(double T, double p)
{
    const Region region = RegionOf(T, p);
    if (region == Region::kDense)
    {
        const double rho = Region3Density(T, p);
        // Enthalpy from the free energy is h = f - T df/dT + rho df/drho. The last term is p / rho
        // and is already in kJ/kg, so it needs no unit factor.
        return IF97Region3FreeEnergy(rho, T) -
               T * DerivativeSecondArgument(IF97Region3FreeEnergy, rho, T) +
               rho * DerivativeFirstArgument(IF97Region3FreeEnergy, rho, T);
    }
    const auto g = [region](double pp, double TT) { return GibbsOf(region, pp, TT); };
    // Here h = g + T s, with s = -dg/dT at constant pressure.
    return g(p, T) - T * DerivativeSecondArgument(g, p, T);
}

double IF97Entropy(double T, double p)
{
    const Region region = RegionOf(T, p);
    // Entropy is -df/dT at constant density, so the density is solved once and then held fixed
    // while T is varied.
    if (region == Region::kDense)
        return -DerivativeSecondArgument(IF97Region3FreeEnergy, Region3Density(T, p), T);
    const auto g = [region](double pp, double TT) { return GibbsOf(region, pp, TT); };
    return -DerivativeSecondArgument(g, p, T);
}
