/*
 * Sums the region 1 series once and builds gamma and its five-part derivative set in the same
 * loop. The powers of the two shifted variables are formed first for a term, then reused in the
 * sums, so all results belong to the same pi and tau.
 */
#include "materials/eos/if97_region1.h"

#include <cmath>

namespace
{
struct Region1Term
{
    int I;
    int J;
    double n;
};

// IAPWS R7-97(2012), Table 2.
constexpr Region1Term kRegion1Terms[34] = {
    {0, -2, 0.14632971213167},      {0, -1, -0.84548187169114},
    {0, 0, -3.756360367204},        {0, 1, 3.3855169168385},
    {0, 2, -0.95791963387872},      {0, 3, 0.15772038513228},
    {0, 4, -0.016616417199501},     {0, 5, 0.00081214629983568},
    {1, -9, 0.00028319080123804},   {1, -7, -0.00060706301565874},
    {1, -1, -0.018990068218419},    {1, 0, -0.032529748770505},
    {1, 1, -0.021841717175414},     {1, 3, -5.283835796993e-05},
    {2, -3, -0.00047184321073267},  {2, 0, -0.00030001780793026},
    {2, 1, 4.7661393906987e-05},    {2, 3, -4.4141845330846e-06},
    {2, 17, -7.2694996297594e-16},  {3, -4, -3.1679644845054e-05},
    {3, 0, -2.8270797985312e-06},   {3, 6, -8.5205128120103e-10},
    {4, -5, -2.2425281908e-06},     {4, -2, -6.5171222895601e-07},
    {4, 10, -1.4341729937924e-13},  {5, -8, -4.0516996860117e-07},
    {8, -11, -1.2734301741641e-09}, {8, -6, -1.7424871230634e-10},
    {21, -29, -6.8762131295531e-19}, {23, -31, 1.4478307828521e-20},
    {29, -38, 2.6335781662795e-23}, {30, -39, -1.1947622640071e-23},
    {31, -40, 1.8228094581404e-24}, {32, -41, -9.3537087292458e-26},
};

// x^k for an integer k (k = 0 gives 1, also for x = 0).
double IntegerPower(double x, int k)
{
    // The exponent is often negative here, since J runs down to -41 and I - 2 to -2, so x must
    // then be nonzero.
    return k == 0 ? 1.0 : std::pow(x, k);
}
}  // namespace

IF97Region1Derivatives IF97Region1Gamma(double pi, double tau)
{
    const double a = 7.1 - pi;
    // At T = 623.15 K tau is about 2.224 and b about 1.002; colder water gives a larger b, so the
    // negative J powers stay finite.
    const double b = tau - 1.222;
    IF97Region1Derivatives d{0.0, 0.0, 0.0, 0.0, 0.0};
    for (const Region1Term& t : kRegion1Terms)
    {
        const double aI = IntegerPower(a, t.I);
        const double aI1 = IntegerPower(a, t.I - 1);
        const double aI2 = IntegerPower(a, t.I - 2);
        const double bJ = IntegerPower(b, t.J);
        const double bJ1 = IntegerPower(b, t.J - 1);
        const double bJ2 = IntegerPower(b, t.J - 2);
        d.gamma += t.n * aI * bJ;
        d.gamma_pi += -t.n * t.I * aI1 * bJ;
        d.gamma_pipi += t.n * t.I * (t.I - 1) * aI2 * bJ;
        d.gamma_pitau += -t.n * t.I * aI1 * t.J * bJ1;
        d.gamma_tautau += t.n * aI * t.J * (t.J - 1) * bJ2;
    }
    return d;
}
