// Creep laws at a material point: the power laws against hand values, the
// Norton bar under traction and relaxing at a fixed displacement, no creep
// under hydrostatic stress, LUBBY2's threshold and saturated Kelvin strain,
// the Burgers closed form at first order, and degenerate input.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "tests/mechanics/solid_point.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::SolidPoint;

constexpr double kGasConstant = 8.314472;

// The extra strain that one creep call leaves at Gauss point 0 from x = 0
// for the stress `stress`.
std::vector<double> CreepStrain(SolidPoint& point, std::vector<double> stress, double T, double dt)
{
    std::vector<double> x(stress.size(), 0.0);
    if (point.solid.creep_model == 1000)
        point.solid.CreepLubby2(0, *point.record, stress.data(), x.data(), T, dt);
    else
        point.solid.CreepStrainRate(0, *point.record, stress.data(), x.data(), T, dt);
    return x;
}

TEST(CreepLaws, NortonOfAUniaxialStress)
{
    SolidPoint point(" $CREEP NORTON\n  1e-10 1\n", MshElemType::QUAD);
    // Deviator (2, -1, -1), q = 3: g s / q = 1e-10 * 3 * (2, -1, -1) / 3.
    std::vector<double> stress = {3.0, 0.0, 0.0, 0.0};
    std::vector<double> x = {0.5, 0.5, 0.5, 0.5};
    point.solid.CreepStrainRate(0, *point.record, stress.data(), x.data(), 20.0, 1.0);
    EXPECT_DOUBLE_EQ(x[0], 0.5 - 2e-10);
    EXPECT_DOUBLE_EQ(x[1], 0.5 + 1e-10);
    EXPECT_DOUBLE_EQ(x[2], 0.5 + 1e-10);
    EXPECT_EQ(x[3], 0.5);
    EXPECT_EQ(stress, (std::vector<double>{2.0, -1.0, -1.0, 0.0}));
}

// A bar with free sides carries a uniaxial stress sigma, so its axial creep
// strain is (2/3) P0 sigma^n dt per step. Under a constant end traction that
// sum is exact at every step; at a fixed end displacement the stress
// E (eps0 - eps_c) relaxes as (sigma0^(1-n) + (n-1) (2/3) E P0 t)^(1/(1-n)),
// which the explicit steps reach at first order.
TEST(CreepLaws, NortonBarUnderTractionAndAtFixedDisplacement)
{
    const double P0 = 1e-6;
    const double n = 3.0;
    SolidPoint point(" $CREEP NORTON\n  1e-6 3\n");
    // The axial creep strain of one step at the axial stress sigma.
    const auto axial_creep = [&](double sigma, double dt)
    {
        std::vector<double> s = {sigma, 0, 0, 0, 0, 0};
        std::vector<double> x(6, 0.0);
        point.solid.CreepStrainRate(0, *point.record, s.data(), x.data(), 20.0, dt);
        return -x[0];
    };

    const double traction = 7.0;
    double creep = 0.0;
    for (int k = 1; k <= 50; ++k)
    {
        creep += axial_creep(traction, 0.02);
        EXPECT_NEAR(creep, 2.0 / 3.0 * P0 * std::pow(traction, n) * 0.02 * k, 1e-13 * creep) << k;
    }

    const double E = 1e4;
    const double sigma0 = 10.0;
    const double t_end = 1.0;
    const double exact = std::pow(
        std::pow(sigma0, 1.0 - n) + (n - 1.0) * 2.0 / 3.0 * E * P0 * t_end, 1.0 / (1.0 - n));
    const auto stress_after = [&](int steps)
    {
        const double strain = sigma0 / E;
        double creep_strain = 0.0;
        for (int k = 0; k < steps; ++k)
            creep_strain += axial_creep(E * (strain - creep_strain), t_end / steps);
        return E * (strain - creep_strain);
    };
    const double coarse = std::fabs(stress_after(100) - exact);
    const double fine = std::fabs(stress_after(200) - exact);
    EXPECT_LT(fine, 1e-2 * exact);
    EXPECT_NEAR(coarse / fine, 2.0, 0.1);
}

// The Arrhenius laws under a pure shear stress tau in three dimensions (q =
// sqrt(3) tau, deviator equal to the stress): x_xy = -g tau / q.
TEST(CreepLaws, ArrheniusLawsOfAShearStress)
{
    const double tau = 2e6;
    const double q = std::sqrt(3.0) * tau;
    const double T = 80.0;
    const double dt = 3600.0;
    const auto E = [&](double Q) { return std::exp(-Q / (kGasConstant * (T + 273.15))); };
    const struct
    {
        const char* block;
        double g;
    } cases[] = {
        {" $CREEP QZDA\n  0.18 5 54000\n", 1.5 * dt * 0.18 * E(54000) * std::pow(q, 5)},
        {" $CREEP QZDB\n  0.18 5 54000 2e-8 2 30000\n",
         1.5 * dt * (0.18 * E(54000) * std::pow(q, 5) + 2e-8 * E(30000) * q * q)},
        {" $CREEP QZDSF\n  0.18 5 54000 3e-25\n",
         1.5 * dt * (0.18 * E(54000) * std::pow(q, 5) + 3e-25 * q * q)},
    };
    for (const auto& c : cases)
    {
        SolidPoint point(c.block);
        const std::vector<double> x = CreepStrain(point, {0, 0, 0, tau, 0, 0}, T, dt);
        EXPECT_NEAR(x[3], -c.g * tau / q, 1e-12 * c.g) << c.block;
        EXPECT_EQ(x[0], 0.0) << c.block;
        EXPECT_EQ(x[4], 0.0) << c.block;
    }
}

TEST(CreepLaws, HydrostaticStressGivesNoCreep)
{
    for (const char* block :
         {" $CREEP NORTON\n  1e-10 3\n", " $CREEP QZDA\n  0.18 5 54000\n",
          " $CREEP QZDB\n  0.18 5 54000 2e-8 2 30000\n", " $CREEP QZDSF\n  0.18 5 54000 1e-9\n",
          " $CREEP LUBBY2\n  1e15 0 0 1e13 0 0 1e9\n"})
    {
        SolidPoint point(block);
        const std::vector<double> x = CreepStrain(point, {-4e6, -4e6, -4e6, 0, 0, 0}, 20.0, 1e3);
        EXPECT_EQ(x, std::vector<double>(6, 0.0)) << block;
        point.solid.AddCreepStrainIncrement(*point.record, 8);
        if (point.record->creep_strain)
        {
            EXPECT_EQ((*point.record->creep_strain)(0), 0.0) << block;
        }
    }
}

// LUBBY2 below its threshold does nothing; with a threshold of at least 0
// and the Kelvin strain at its largest value q / G_K only the Maxwell part
// acts (sigma / eta_M per second along the stress).
TEST(CreepLaws, Lubby2ThresholdAndSaturatedKelvinStrain)
{
    const std::string parameters = " $CREEP LUBBY2\n  1e15 0 0 1e13 0 0 1e9\n";
    const std::vector<double> uniaxial = {1e6, 0, 0, 0, 0, 0};  // q = 1e6
    {
        SolidPoint point(parameters + " $THRESHOLD_DEV_STR\n  2e6\n");
        EXPECT_EQ(CreepStrain(point, uniaxial, 20.0, 100.0), std::vector<double>(6, 0.0));
        EXPECT_EQ((*point.solid.creep_parameters)(0, 1), 0.0);
    }
    SolidPoint point(parameters + " $THRESHOLD_DEV_STR\n  0\n");
    Math_Group::Matrix& kelvin = *point.record->creep_strain;
    // q / G_K = 1e-3 as axial strain; the lateral ones are half as large.
    kelvin(0) = 2e-3;
    kelvin(1) = kelvin(2) = -1e-3;
    point.solid.ZeroCreepStrain();
    const std::vector<double> x = CreepStrain(point, uniaxial, 20.0, 100.0);
    EXPECT_NEAR(x[0], -1e6 * 100.0 / 1e15, 1e-22);
    EXPECT_EQ((*point.solid.creep_parameters)(0, 1), 0.0);
}

// A constant uniaxial stress: the Kelvin strain of each step comes from the
// state of the steps before (once per step, averaged over the Gauss points)
// and the creep strain follows the Burgers closed form
// (sigma / G_K) (1 - exp(-G_K t / eta_K)) + sigma t / eta_M at first order,
// whether a step takes one or several iterations (each iteration evaluates
// the element again; only the step's stress update adds the Kelvin strain).
TEST(CreepLaws, Lubby2FollowsTheBurgersClosedFormAtFirstOrder)
{
    const double sigma = -1e6;  // compression
    const double GK = 1e9;
    const double etaK = 1e13;
    const double etaM = 1e15;
    const double t_end = 3e4;
    const double exact = sigma / GK * (1.0 - std::exp(-GK * t_end / etaK)) + sigma * t_end / etaM;
    const auto creep_after = [&](int steps, int iterations)
    {
        SolidPoint point(" $CREEP LUBBY2\n  1e15 0 0 1e13 0 0 1e9\n");
        const int m = point.record->GaussPointCount();
        const double dt = t_end / steps;
        double strain = 0.0;
        for (int k = 0; k < steps; ++k)
        {
            double step_strain = 0.0;
            for (int iteration = 0; iteration < iterations; ++iteration)
            {
                point.solid.ZeroCreepStrain();
                for (int g = 0; g < m; ++g)
                {
                    std::vector<double> s = {sigma, 0, 0, 0, 0, 0};
                    std::vector<double> x(6, 0.0);
                    point.solid.CreepLubby2(g, *point.record, s.data(), x.data(), 25.0, dt);
                    if (g == 0)
                        step_strain = -x[0];
                }
            }
            strain += step_strain;
            point.solid.AddCreepStrainIncrement(*point.record, m);
        }
        return strain;
    };
    for (int iterations : {1, 4})
    {
        const double coarse = std::fabs(creep_after(100, iterations) - exact);
        const double fine = std::fabs(creep_after(200, iterations) - exact);
        EXPECT_LT(fine, 1e-2 * std::fabs(exact)) << iterations;
        EXPECT_NEAR(coarse / fine, 2.0, 0.1) << iterations;
    }
}

TEST(CreepLaws, DegenerateInputEndsTheRunNamingThePoint)
{
    const struct
    {
        const char* block;
        double T;
        const char* message;
    } cases[] = {
        {" $CREEP QZDA\n  0.18 5 54000\n", -300.0,
         "Error in CSolidProperties::CreepStrainRate: the temperature -300 C is not "
         "above absolute zero at Gauss point 0 of the solid being read (\"SALT\")\n"},
        {" $CREEP LUBBY2\n  1e15 0 0 0 0 0 1e9\n", 20.0,
         "Error in CSolidProperties::CreepLubby2: the Kelvin viscosity 0 is not "
         "positive at Gauss point 0 of the solid being read (\"SALT\")\n"},
    };
    for (const auto& c : cases)
    {
        SolidPoint point(std::string(" $NAME\n  SALT\n") + c.block);
        const auto r = trx::test::Capture(
            [&] {
                CreepStrain(point, {1e6, 0, 0, 0, 0, 0}, c.T, 1.0);
            });
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, c.message);
    }
}
}  // namespace
