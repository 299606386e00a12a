// IAPWS-IF97 water against the verification tables of the release (tables
// 5, 15, 33 and 35 and the value of the region 2/3 boundary, to the printed
// digits) and IF97Density over a grid of states in each region against an
// independent implementation.

#include <gtest/gtest.h>

#include <cmath>

#include "materials/eos/if97_water.h"
#include "materials/eos/ridders_derivative.h"
#include "materials/eos/root_finding.h"

namespace
{
// Relative difference allowed for a value printed with 9 significant digits:
// half a unit of the last digit, at most 5e-9 relative.
::testing::AssertionResult MatchesPrinted(double value, double printed)
{
    if (std::fabs(value - printed) <= 5e-9 * std::fabs(printed))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << value << " differs from " << printed << " by "
           << std::fabs(value / printed - 1.0) << " relative";
}

TEST(IF97Water, SaturationPressureMatchesTable35)
{
    const struct
    {
        double T, ps;
    } table35[] = {{300, 0.00353658941}, {500, 2.63889776}, {600, 12.3443146}};
    for (const auto& row : table35)
        EXPECT_TRUE(MatchesPrinted(IF97SaturationPressure(row.T), row.ps)) << row.T;
}

TEST(IF97Water, BoundaryPressure23MatchesTheRelease)
{
    EXPECT_TRUE(MatchesPrinted(IF97BoundaryPressure23(623.15), 16.5291643));
}

// Tables 5 (region 1) and 15 (region 2): specific volume, enthalpy and
// entropy of the (T, p) states.
struct GibbsRegionRow
{
    double T, p, v, h, s;
};

TEST(IF97Water, LiquidAndVapourStatesMatchTables5And15)
{
    const GibbsRegionRow rows[] = {
        // Table 5, region 1
        {300, 3, 0.00100215168, 115.331273, 0.392294792},
        {300, 80, 0.000971180894, 184.142828, 0.368563852},
        {500, 3, 0.00120241800, 975.542239, 2.58041912},
        // Table 15, region 2
        {300, 0.0035, 39.4913866, 2549.91145, 8.52238967},
        {700, 0.0035, 92.3015898, 3335.68375, 10.1749996},
        {700, 30, 0.00542946619, 2631.49474, 5.17540298},
    };
    for (const GibbsRegionRow& row : rows)
    {
        EXPECT_TRUE(MatchesPrinted(IF97Density(row.T, row.p), 1.0 / row.v)) << row.T << " " << row.p;
        EXPECT_TRUE(MatchesPrinted(IF97Enthalpy(row.T, row.p), row.h)) << row.T << " " << row.p;
        EXPECT_TRUE(MatchesPrinted(IF97Entropy(row.T, row.p), row.s)) << row.T << " " << row.p;
    }
}

TEST(IF97Water, Region3MatchesTable33)
{
    const struct
    {
        double T, rho, p, h, s;
        double back_tolerance;  // relative, of rho, h and s from the printed p
    } table33[] = {{650, 500, 25.5837018, 1863.43019, 4.05427273, 5e-9},
                   {650, 200, 22.2930643, 2375.12401, 4.85438792, 3e-8},
                   {750, 500, 78.3095639, 2258.68845, 4.46971906, 5e-9}};
    for (const auto& row : table33)
    {
        // With if97_pressure 0 the residual is minus the pressure of (rho, T).
        if97_temperature = row.T;
        if97_pressure = 0.0;
        EXPECT_TRUE(MatchesPrinted(-IF97Region3PressureResidual(row.rho), row.p)) << row.T;
        // From the printed (T, p) back: the density root, h and s. Near the
        // critical point (650 K, 200 kg/m3, (dp/drho)_T = 0.0106 MPa m3/kg)
        // half a unit in the last printed digit of p moves rho by 2.4e-8
        // relative, and the root can be held no closer than that there.
        const double tol = row.back_tolerance;
        EXPECT_NEAR(IF97Density(row.T, row.p), row.rho, tol * row.rho) << row.T;
        EXPECT_NEAR(IF97Enthalpy(row.T, row.p), row.h, tol * row.h) << row.T;
        EXPECT_NEAR(IF97Entropy(row.T, row.p), row.s, tol * row.s) << row.T;
    }
}

// Densities computed once with the IF97 functions of Debian's python3-iapws
// 1.5.3 (regions 1 and 2 from its Gibbs functions; region 3 by bisecting its
// region-3 pressure to the last digit near its backward-equation estimate,
// which selects the stable phase). The grid holds the saturation line at
// 373.15 K and above (p = 1.0001 p_s), 623.15 K on the liquid side,
// 623.16 K on both sides of the boundary line and region-3 vapour and
// liquid on both sides of the saturation pressure at 640 K.
struct OracleRow
{
    int region;
    double T, p, rho;
};

constexpr OracleRow kOracleDensities[] = {
    {1, 275, 0.1, 999.9382520112772},
    {1, 275, 1, 1000.3895928362959},
    {1, 275, 10, 1004.8529192600354},
    {1, 275, 50, 1023.6254567772489},
    {1, 275, 100, 1044.8522779989835},
    {1, 300, 0.1, 996.55748249966166},
    {1, 300, 1, 996.96032034223867},
    {1, 300, 10, 1000.9493394222509},
    {1, 300, 50, 1017.8437303974055},
    {1, 300, 100, 1037.1933573216322},
    {1, 373.15, 0.101428119719, 958.35428204030279},
    {1, 373.15, 1, 958.77499626703377},
    {1, 373.15, 10, 962.93160982794291},
    {1, 373.15, 50, 980.26835115878805},
    {1, 373.15, 100, 999.7533146226931},
    {1, 450, 0.932134283244, 890.34686179093717},
    {1, 450, 1, 890.39147439370493},
    {1, 450, 10, 896.17003740905943},
    {1, 450, 50, 919.16769813991368},
    {1, 450, 100, 943.51323858851833},
    {1, 550, 6.11766734522, 755.80693087096142},
    {1, 550, 10, 761.8135959759353},
    {1, 550, 50, 808.66980262924835},
    {1, 550, 100, 848.77893460598011},
    {1, 623.15, 16.530817169, 574.70525923976913},
    {1, 623.15, 50, 693.27107712136626},
    {1, 623.15, 100, 762.33455770400758},
    {2, 275, 0.0005, 0.0039411659374669001},
    {2, 300, 0.0035, 0.025321977401618172},
    {2, 300, 0.0012, 0.0086718468977227351},
    {2, 373.15, 0.1, 0.5896367540624714},
    {2, 450, 0.5, 2.4913000696474379},
    {2, 550, 5, 23.950552023452431},
    {2, 623.15, 10, 44.558908663729923},
    {2, 650, 15, 71.183780849668779},
    {2, 700, 0.1, 0.30987874080428079},
    {2, 700, 20, 86.390814932287313},
    {2, 800, 50, 218.03001215204739},
    {2, 1073.15, 100, 230.65349665584338},
    {3, 623.16, 17, 578.96939210517189},
    {3, 623.16, 50, 693.24924652421282},
    {3, 630, 20, 567.63625576793333},
    {3, 640, 19.5, 141.65247492836386},
    {3, 640, 20.5, 490.81772010278894},
    {3, 640, 30, 590.95807923660573},
    {3, 650, 22.5, 219.38882691789325},
    {3, 650, 25.5837018, 499.99999968001646},
    {3, 660, 40, 572.53477155869973},
    {3, 700, 60, 545.78300914778322},
    {3, 750, 78.3, 499.96141834238301},
    {3, 800, 100, 482.13173422207524},
    {3, 860, 100, 391.03059891220062},
};

TEST(IF97Water, DensityOverAGridAgreesWithAnIndependentImplementation)
{
    // Region 3 takes df/drho by a central difference of f at steps from
    // 0.001 kg/m3 down, where the rounding of f (about 1e-13 relative)
    // limits the derivative to about 2e-8 relative.
    for (const OracleRow& row : kOracleDensities)
    {
        const double tol = row.region == 3 ? 2e-8 : 1e-9;
        EXPECT_NEAR(IF97Density(row.T, row.p), row.rho, tol * row.rho)
            << "region " << row.region << " T " << row.T << " p " << row.p;
    }
}

TEST(IF97Water, RegionSelectionAtTheLiquidLimit)
{
    // 623.15 K above the saturation pressure is liquid (region 1), also at
    // p = 16 MPa, below the boundary pressure 16.53 MPa of regions 2/3.
    const double rho_liquid = IF97Density(623.15, 16.6);
    EXPECT_GT(rho_liquid, 570.0);
    EXPECT_DOUBLE_EQ(rho_liquid, 1000.0 / DerivativeFirstArgument(IF97Region1Gibbs, 16.6, 623.15));
    // At 623.16 K the boundary line decides: 16.6 MPa lies above it (region
    // 3, where the stable root is the liquid one), 16.4 MPa below (region 2,
    // vapour).
    EXPECT_GT(IF97Density(623.16, 16.6), 500.0);
    EXPECT_LT(IF97Density(623.16, 16.4), 120.0);
    EXPECT_DOUBLE_EQ(IF97Density(623.16, 16.4),
                     1000.0 / DerivativeFirstArgument(IF97Region2Gibbs, 16.4, 623.16));
}

TEST(IF97Water, SaturationLineCountsAsLiquid)
{
    const double ps = IF97SaturationPressure(400.0);
    EXPECT_DOUBLE_EQ(IF97Density(400.0, ps),
                     1000.0 / DerivativeFirstArgument(IF97Region1Gibbs, ps, 400.0));
    EXPECT_GT(IF97Density(400.0, ps), 900.0);
    EXPECT_LT(IF97Density(400.0, 0.999 * ps), 2.0);
}

TEST(IF97Water, Region3WithoutRootFails)
{
    // 2000 MPa at 700 K needs a density above the region-3 search interval.
    try
    {
        IF97Density(700.0, 2000.0);
        FAIL() << "no error";
    }
    catch (const RootFindingError& e)
    {
        EXPECT_STREQ(e.what(), "Root must be bracketed in zbrent");
    }
}
}  // namespace
