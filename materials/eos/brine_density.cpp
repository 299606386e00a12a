/*
 * Turns temperature, pressure and solute amounts into brine densities and water contents.
 * WaterTermsAt reduces pure water to two numbers, SaltTermsAt builds a single-salt solution on
 * them, and IonsDensity corrects a NaCl solution for the actual mix of ions; the volume of
 * dissolved CO2 is added last. BrineWaterMoles inverts this chain by bisection, because molalities
 * need the water mass and the water mass needs the density.
 */
#include "materials/eos/brine_density.h"

#include <cmath>
#include <cstdio>

#include "base/fatal_error.h"
#include "materials/eos/if97_water.h"

// Indexed by BrineIon, so the order must follow that enum. Na and Cl add up to 58.443, the NaCl
// molar mass in kSalts, which lets IonsDensity reproduce a plain NaCl brine.
const double kBrineIonMolarMass[kBrineIonCount] = {6.941, 22.99,  39.098, 24.305,
                                                   40.08, 35.453, 96.058, 60.009};

// BrineCO2Density and the ion routines overwrite these two as well, whenever they reach Store. An
// early return leaves the previous values, so read them directly after the call they belong to.
double brine_density = 0.0;
double brine_apparent_molar_volume = 0.0;

namespace
{
constexpr double kGasConstant = 83.14472;  // cm3 bar / (mol K)
constexpr int kSaltCount = 3;

// Reference molality, molar mass and A1 ... A23 of one salt.
struct SaltData
{
    double molar_mass;          // g/mol
    double reference_molality;  // mol/kg
    // A[0] holds A1: the indices used in SaltTermsAt are one below the coefficient numbers.
    double A[23];
};

// The position is the salt index, and IonsDensity passes 0, 1 and 2 literally, so the order is
// fixed. The 0.0 entries at A[7] and A[16] of LiCl and NaCl keep the later coefficients in place.
constexpr SaltData kSalts[kSaltCount] = {
    // 0: LiCl
    {42.394,
     10.0,
     {1172.7148,
      0.140527916,
      -0.000553962649,
      1.72402126e-06,
      -0.157184556,
      0.000889959461,
      -1.52090064e-06,
      0.0,
      0.000733553879,
      4.06701494e-05,
      -2.38873863e-07,
      3.94900863e-10,
      -0.00356131664,
      -6.18472877e-07,
      3.00484214e-08,
      -1.02229075e-10,
      0.0,
      2.35592818e-06,
      -2.68117086e-05,
      -2.17228726e-06,
      1.19732313e-08,
      -1.51104808e-11,
      3.83403994e-05}},
    // 1: NaCl
    {58.443,
     6.0,
     {1066.07098,
      -0.00839622456,
      0.000535429127,
      7.55373789e-07,
      -0.0419512335,
      0.000145082899,
      -3.47807732e-07,
      0.0,
      0.00110913788,
      0.000114498252,
      -5.5118127e-07,
      7.05483955e-10,
      -0.00505734723,
      -1.32747828e-06,
      4.77261581e-08,
      -1.76888377e-10,
      0.0,
      6.40541237e-06,
      3.07698827e-05,
      -1.64042763e-05,
      7.06784935e-08,
      -6.50338372e-11,
      -4.50906014e-05}},
    // 2: KCl
    {74.551, 6.0, {290.812061,     6.54111195,      -0.0161831978,   1.46280384e-05,
                   1.41397987,     -0.010726623,    2.64506021e-05,  -2.19789708e-08,
                   0.00302182158,  -0.000215621394, 9.24163206e-07,  -1.10089434e-09,
                   0.00287018859,  -6.73119697e-06, 1.68332473e-06,  -7.9964564e-09,
                   1.1188156e-11,  -6.59292385e-05, -0.000202369103, -1.70609099e-05,
                   1.00510108e-07, -1.86624642e-10, 0.00191919166}},
};

// What the volumetric model needs of pure water at (T, P): its IF97 density
// and the Debye-Hueckel slope of the apparent molar volume.
struct WaterTerms
{
    double rho0;  // kg/m3
    double AV;    // cm3 kg^0.5 / mol^1.5
};

WaterTerms WaterTermsAt(double T, double P)
{
    const double rho0 = IF97Density(T, P / 10.0);
    // Densities 0.01 bar to either side give the pressure derivative of rho0 as a central
    // difference over 0.02 bar.
    const double rho_minus = IF97Density(T, (P - 0.01) / 10.0);
    const double rho_plus = IF97Density(T, (P + 0.01) / 10.0);
    // Dielectric constant of water after Bradley and Pitzer.
    const double b = 3115.9 / (T - 182.89) - 2.0525;
    const double c = 4214200.0 / T - 8032.5 + 2.1417 * T;
    const double D =
        342.79 * std::exp(-0.0050866 * T + 9.469e-7 * T * T) + b * std::log((c + P) / (c + 1000.0));
    // Pressure derivative of sqrt(rho0) * D^-1.5 by the product rule: the first term follows the
    // density, the second the dielectric constant, with dD/dP = b / (c + P).
    const double slope =
        0.5 * std::pow(D, -1.5) * std::pow(rho0, -0.5) * (rho_plus - rho_minus) / 0.02 -
        1.5 * b / (c + P) * std::pow(D, -2.5) * std::sqrt(rho0);
    // 332.57888 is 4 * kGasConstant, so the two must change together.
    const double AV = slope * std::pow(2.5669721967659287e-38 / (1.536189199335457e-33 * T), 1.5) *
                      std::sqrt(3.783820078803051e24) * (-332.57888 * T / 3.0);
    return {rho0, AV};
}

struct SaltTerms
{
    double density;                // g/cm3
    double apparent_molar_volume;  // cm3/mol
};

SaltTerms SaltTermsAt(const WaterTerms& w, double T, double P, double m, int salt)
{
    // Callers inside this file pass fixed valid indices, so a bad one can come only through
    // BrinePartialMolarVolumeTerms, which the message names.
    if (salt < 0 || salt >= kSaltCount)
        trx::FatalError("Error in BrinePartialMolarVolumeTerms: no coefficients for salt ", salt,
                        "\n");
    const SaltData& s = kSalts[salt];
    const double* A = s.A;
    const double mr = s.reference_molality;
    // The 1:1 salts: ionic strength equals the molality.
    const double I = m;
    const double Ir = mr;
    constexpr double kA = 2.0;
    constexpr double kB = 2.0;
    constexpr double kC = 2.0;
    const double T2 = T * T;
    const double T3 = T2 * T;
    // V0 is the volume in cm3 of the solution holding 1 kg of water at the reference molality. At
    // m = mr the difference terms below vanish and density becomes (molar_mass * mr + 1000) / V0,
    // for NaCl 1350.658 / V0.
    const double V0 =
        (A[1] * T + A[0] + A[2] * T2 + A[3] * T3) + (A[5] * T + A[4] + A[6] * T2 + A[7] * T3) * P;
    const double Bv =
        (A[8] / (T - 227.0) + A[9] + A[10] * T + A[11] * T2 + A[12] / (647.0 - T)) +
        (A[13] / (T - 227.0) + A[14] + A[15] * T + A[16] * T2 + A[17] / (647.0 - T)) * P;
    const double Cv = A[18] / (T - 227.0) + A[19] + A[20] * T + A[21] * T2 + A[22] / (647.0 - T);
    const double hr = std::log(1.0 + 1.2 * std::sqrt(Ir)) / 2.4;
    const double RT = kGasConstant * T;
    SaltTerms r{};
    // The formula divides by m, so pure water is taken directly, converted from kg/m3 to g/cm3.
    if (m != 0.0)
    {
        // Volume of solution per mole of salt: 1e6 / rho0 / m is the water's share, and the
        // differences against mr carry the salt's share from the reference molality to m.
        const double S = (std::log(1.0 + 1.2 * std::sqrt(I)) / 2.4 - hr) * kA * w.AV +
                         (1.0 / m - 1.0 / mr) * 1e6 / w.rho0 + V0 / mr + Bv * (m - mr) * kB * RT;
        r.density = ((s.molar_mass * m + 1000.0) / m) / (S + (m * m - mr * mr) * kC * RT * Cv);
    }
    else
        r.density = w.rho0 / 1000.0;
    // The limit for m going to 0 of the volume per mole less the water's share. It does not depend
    // on m, which IonsDensity relies on.
    r.apparent_molar_volume =
        V0 / mr - 1e6 / (mr * w.rho0) - kA * w.AV * hr - Bv * kB * RT * mr - mr * mr * kC * RT * Cv;
    return r;
}

void Store(const SaltTerms& t)
{
    brine_density = t.density;
    brine_apparent_molar_volume = t.apparent_molar_volume;
}

// Apparent molar volume of dissolved CO2, cm3/mol, with rho_w the density
// of water in kg/m3.
double CO2ApparentMolarVolume(double T, double P, double rho_w)
{
    const double T2 = T * T;
    // The leading factor is the molar volume of water in cm3/mol, 18.0153 at rho_w = 1000; the
    // bracket scales it to CO2 and takes the pressure in MPa.
    return 18.0153 / rho_w * 1000.0 *
           ((0.0082764653 * T - 5.7709332e-6 * T2 - 4.3813556 + 1014.4907 / T - 86777.045 / T2) *
                P / 10.0 +
            (1.0 + 304.29268 - 0.5595385 * T + 0.0003838402 * T2 - 72044.305 / T + 6300338.8 / T2));
}

double IonsDensity(const WaterTerms& w, double T, double P, const double* ions)
{
    // Only the volumes are used here, so molality 0 serves for all three salts.
    const double s2 = SaltTermsAt(w, T, P, 0.0, 2).apparent_molar_volume;
    const double s0 = SaltTermsAt(w, T, P, 0.0, 0).apparent_molar_volume;
    const double s1 = SaltTermsAt(w, T, P, 0.0, 1).apparent_molar_volume;
    const double rho_w = w.rho0 / 1000.0;  // the density of every salt at m = 0
    // KCl's volume is split evenly between K and Cl; Li and Na then get what their chlorides leave
    // after Cl's half.
    const double b = s2 / 2.0;
    const double u =
        (ions[kLithium] + ions[kSodium] + ions[kPotassium] + 3.0 * ions[kMagnesium] +
         3.0 * ions[kCalcium] + ions[kChloride] + 3.0 * ions[kSulfate] + 3.0 * ions[kCarbonate]) /
        2.0;
    const SaltTerms nacl = SaltTermsAt(w, T, P, u, 1);
    Store(nacl);
    double W = 1000.0;
    for (int k = 0; k < kBrineIonCount; ++k)
        W += ions[k] * kBrineIonMolarMass[k];
    // The NaCl solution's volume less its water and salt at zero-molality volumes is the non-ideal
    // part; water and the actual ions are then added back. For pure NaCl the salt terms cancel and
    // the result is nacl.density.
    const double volume = (58.443 * u + 1000.0) / nacl.density - 1000.0 / rho_w -
                          nacl.apparent_molar_volume * u + ions[kLithium] * (s0 - b) +
                          1000.0 / rho_w + ions[kSodium] * (s1 - b) + ions[kPotassium] * b +
                          ions[kMagnesium] * (s1 - b) + ions[kCalcium] * b + ions[kChloride] * b +
                          1.5 * b * ions[kSulfate] + 1.5 * b * ions[kCarbonate];
    return W / volume;
}

double SaturationPressureBar(double T)
{
    return 10.0 * IF97SaturationPressure(T);
}
}  // namespace

double BrineCO2Density(double T, double P, double m, double m_co2)
{
    // Tested before any IF97 call, so a state out of range never reaches them.
    if (m < 0.0 || m > 6.0 || m_co2 < 0.0 || T < 273.15 || T > 573.15 || P < 0.001 || P > 1000.0)
        return -1.0;
    if (P < SaturationPressureBar(T))
    {
        std::fputs(" Ps \n", stdout);
        return IF97Density(T, P / 10.0) / 1000.0;
    }
    const WaterTerms w = WaterTermsAt(T, P);
    const SaltTerms nacl = SaltTermsAt(w, T, P, m, 1);
    Store(nacl);
    const double W = 1000.0 + 58.4428 * m;
    // Mass over volume, both per kilogram of water; without CO2 this reduces to nacl.density.
    return (44.0098 * m_co2 + W) /
           (W / nacl.density + CO2ApparentMolarVolume(T, P, w.rho0) * m_co2);
}

void BrinePartialMolarVolumeTerms(double T, double P, double m, int salt)
{
    Store(SaltTermsAt(WaterTermsAt(T, P), T, P, m, salt));
}

double BrineDensityOfIons(double T, double P, const double ion_molality[kBrineIonCount])
{
    return IonsDensity(WaterTermsAt(T, P), T, P, ion_molality);
}

double BrineWaterMoles(double T, double P, const double ion_concentration[kBrineIonCount],
                       double co2_concentration)
{
    constexpr int kSteps = 8;
    constexpr double kTolerance = 1e-4;  // g/cm3
    double ion_mass = 0.0;               // g per m3 of solution
    for (int k = 0; k < kBrineIonCount; ++k)
        ion_mass += ion_concentration[k] * kBrineIonMolarMass[k];
    const bool vapour_side = P < SaturationPressureBar(T);
    // These depend on T and P alone, so they are computed once, outside the loop.
    const WaterTerms w = WaterTermsAt(T, P);
    const double V_phi = CO2ApparentMolarVolume(T, P, w.rho0);
    double low = 0.8;
    double high = 1.5;
    double water_mass = 0.0;  // g per m3 of solution
    for (int step = 0; step < kSteps; ++step)
    {
        const double rho = 0.5 * (low + high);
        // One m3 is 1e6 cm3, so rho * 1e6 is the solution's mass in g. The solutes must weigh less
        // than that, or the molalities below lose their meaning.
        water_mass = rho * 1e6 - ion_mass - 44.01 * co2_concentration;
        double rho_new;
        if (vapour_side)
            rho_new = w.rho0 / 1000.0;
        else
        {
            double molality[kBrineIonCount];
            double W = 1000.0;
            for (int k = 0; k < kBrineIonCount; ++k)
            {
                molality[k] = ion_concentration[k] * 1000.0 / water_mass;
                W += molality[k] * kBrineIonMolarMass[k];
            }
            const double m_co2 = co2_concentration * 1000.0 / water_mass;
            const double rho_b = IonsDensity(w, T, P, molality);
            rho_new = (44.0098 * m_co2 + W) / (V_phi * m_co2 + W / rho_b);
        }
        if (std::fabs(rho - rho_new) < kTolerance)
            break;
        // A denser guess leaves more water and so a more dilute, lighter brine, which brackets the
        // root. With no solutes and rho_new near 1.0, the guess 1.15 lowers high, 0.975 then
        // raises low, and 1.0625 follows.
        if (rho_new < rho)
            high = rho;
        else
            low = rho;
    }
    // The water mass belongs to the last midpoint tried, not to rho_new.
    return water_mass / 18.015;
}
