/*
 * Holds the constants of two substances and folds one set, at a given temperature, into the
 * coefficients of the compressibility equation. The result does not depend on volume or pressure,
 * so one evaluation serves a whole volume search at fixed T.
 */
#include "materials/eos/dmw_equation.h"

// Duan, Moller and Weare, Geochim. Cosmochim. Acta 56 (1992) 2605.
const double kDMWCarbonDioxideParameters[15] = {
    0.0899288497,   -0.494783127,   0.0477922245,    0.0103808883,   -0.0282516861,
    0.0949887563,   0.00052060088,  -0.000293540971, -0.00177265112, -2.51101973e-05,
    8.93353441e-05, 7.88998563e-05, -0.0166727022,   1.398,          0.0296};
const double kDMWWaterParameters[15] = {0.086444922,     -0.396918955,
                                        -0.0573334886,   -0.000293893,
                                        -0.00415775512,  0.0199496791,
                                        0.000118901426,  0.000155212063,
                                        -0.000106855859, -4.93197687e-06,
                                        -2.73739155e-06, 2.65571238e-06,
                                        0.00896079018,   4.02,
                                        0.0257};

DMWParameters DMWComponentParameters(const DMWComponentData& d, double T)
{
    const double Tr = T / d.critical_temperature;
    const double t2 = 1.0 / (Tr * Tr);
    const double t3 = t2 / Tr;
    const double* a = d.a;
    // The array is 0-based, so a1 is a[0]. Vc follows the critical constants passed in: the same
    // carbon dioxide array gives 342.60 cm3/mol with 304.2 K and 73.825 bar, but 342.76 with
    // 304.1282 K and 73.773 bar.
    return {a[0] + a[1] * t2 + a[2] * t3,
            a[3] + a[4] * t2 + a[5] * t3,
            a[6] + a[7] * t2 + a[8] * t3,
            a[9] + a[10] * t2 + a[11] * t3,
            a[12] * t3,
            a[13],
            a[14],
            kDMWVolumeGasConstant * d.critical_temperature / d.critical_pressure,
            d.molar_mass};
}
