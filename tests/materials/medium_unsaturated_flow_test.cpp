// Capillary pressure, saturation, their derivative and relative
// permeability against hand calculations of the laws.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;
constexpr double kEps = std::numeric_limits<double>::epsilon();

// Capillary model `model` with the values P0, Sr, Smax, exponent.
void SetCapillary(CMediumProperties& m, int model, double p0, double sr, double smax,
                  double exponent)
{
    m.capillary_pressure_model = model;
    m.capillary_pressure_values = {p0, sr, smax, exponent, 4503599627370496.0};
}

double CentralDifference(CMediumProperties& m, double s)
{
    const double h = 1e-6;
    return (m.CapillaryPressure(s + h) - m.CapillaryPressure(s - h)) / (2 * h);
}

TEST(CapillaryPressure, VanGenuchten)
{
    CMediumProperties m;
    SetCapillary(m, 4, 1000.0, 0.1, 0.9, 0.5);
    // Se = 0.5: Pb ((0.5^-2) - 1)^0.5 = 1000 sqrt(3).
    EXPECT_NEAR(m.CapillaryPressure(0.5), 1000.0 * std::sqrt(3.0), 1e-9);
    EXPECT_NEAR(m.SaturationCapillaryPressureFunction(1000.0 * std::sqrt(3.0)), 0.5, 1e-12);
    // At Smax a small positive value, not 0.
    const double at_max = 1000.0 * std::pow(std::pow(1.0 - kEps / 0.8, -2.0) - 1.0, 0.5);
    EXPECT_NEAR(m.CapillaryPressure(0.9), at_max, 1e-6 * at_max);
    EXPECT_GT(m.CapillaryPressure(0.9), 0.0);
    // At or below Sr the value at Sr + eps, capped by Pc_max.
    EXPECT_EQ(m.CapillaryPressure(0.05), m.CapillaryPressure(0.1 + kEps));
    EXPECT_EQ(m.CapillaryPressure(0.05), 4503599627370496.0);
    m.capillary_pressure_values[4] = 1e5;
    EXPECT_EQ(m.CapillaryPressure(0.0), 1e5);
    // A negative capillary pressure counts 0: the largest saturation.
    EXPECT_EQ(m.SaturationCapillaryPressureFunction(-50.0), 0.9 - kEps);
    // dPc/dS = Pb (m - 1) f (f - 1)^-m / (m (S - Sr)), f = Se^(-1/m).
    const double d = m.PressureSaturationDependency(0.5, false);
    EXPECT_NEAR(d, 1000.0 * (-0.5) * 4.0 / std::sqrt(3.0) / (0.5 * 0.4), 1e-9);
    EXPECT_NEAR(d, CentralDifference(m, 0.5), 1e-3);
    EXPECT_NEAR(m.PressureSaturationDependency(0.5, true), 1.0 / d, 1e-15);
}

TEST(CapillaryPressure, EntryPressureFromAlpha)
{
    CMediumProperties m;
    SetCapillary(m, 4, 1e-4, 0.1, 0.9, 0.5);
    m.capillary_pressure_entry_from_alpha = true;
    auto r = Capture([&] { m.CapillaryPressure(0.5); });
    EXPECT_EQ(r.exit_code, 1);  // no fluid

    CFluidProperties water;
    water.rho_0 = 1000.0;
    fluid_registry.push_back(&water);
    // Pb = rho g / alpha = 1000 9.81 / 1e-4.
    EXPECT_NEAR(m.CapillaryPressure(0.5), 9.81e7 * std::sqrt(3.0), 1e-6);
    fluid_registry.clear();
}

TEST(CapillaryPressure, BrooksCorey)
{
    CMediumProperties m;
    SetCapillary(m, 6, 2000.0, 0.2, 1.0, 2.0);
    EXPECT_DOUBLE_EQ(m.CapillaryPressure(1.0), 2000.0);
    EXPECT_NEAR(m.CapillaryPressure(0.6), 2000.0 * std::sqrt(2.0), 1e-9);  // Se^(-1/2)
    EXPECT_EQ(m.SaturationCapillaryPressureFunction(1500.0), 1.0 - kEps);
    EXPECT_NEAR(m.SaturationCapillaryPressureFunction(2000.0 * std::sqrt(2.0)), 0.6, 1e-12);
    // Pb f / ((Sr - S) lambda) = -Pb / lambda Se^(-1/lambda - 1) / (Smax - Sr)
    const double d = m.PressureSaturationDependency(0.6, false);
    EXPECT_NEAR(d, -1000.0 * std::pow(0.5, -1.5) / 0.8, 1e-9);
    EXPECT_NEAR(d, CentralDifference(m, 0.6), 1e-3);
}

TEST(CapillaryPressure, DerivativesVanishWhereTheCapHolds)
{
    // The derivative used with a capped value is that of the capped
    // function: a saturation held at its cap by a capillary pressure below
    // the entry pressure changes with nothing (dS/dPc = 0), the capillary
    // pressure of a clamped saturation neither (dPc/dS = 0); inside the
    // range the derivative is the law's, as the difference of the saturation
    // function shows.
    const double h = 1e-3;
    for (int model : {4, 6})
    {
        SCOPED_TRACE(model);
        CMediumProperties m;
        SetCapillary(m, model, 1000.0, 0.1, 0.9, model == 4 ? 0.5 : 2.0);
        const double capped = m.SaturationCapillaryPressureFunction(model == 4 ? -10.0 : 500.0);
        EXPECT_EQ(capped, 0.9 - kEps);
        EXPECT_EQ(m.PressureSaturationDependency(capped, true), 0.0);
        EXPECT_EQ(m.PressureSaturationDependency(0.1 + kEps, true), 0.0);
        EXPECT_EQ(m.PressureSaturationDependency(0.95, false), 0.0);
        EXPECT_EQ(m.PressureSaturationDependency(0.05, false), 0.0);
        const double pc = 1500.0;
        const double slope = (m.SaturationCapillaryPressureFunction(pc + h) -
                              m.SaturationCapillaryPressureFunction(pc - h)) /
                             (2 * h);
        const double s = m.SaturationCapillaryPressureFunction(pc);
        EXPECT_NEAR(m.PressureSaturationDependency(s, true), slope, 1e-6 * std::fabs(slope));
    }
}

TEST(CapillaryPressure, LinearModelTenAndConstants)
{
    CMediumProperties m;
    SetCapillary(m, 10, 1e4, 0.2, 1.0, 0.0);
    EXPECT_EQ(m.SaturationCapillaryPressureFunction(1e4), 0.2);
    EXPECT_EQ(m.SaturationCapillaryPressureFunction(2e4), 0.2);
    EXPECT_EQ(m.SaturationCapillaryPressureFunction(0.0), 1.0);
    // x = 0.5: x^(2 (1 - x)) (1 - Sr) + Sr
    EXPECT_DOUBLE_EQ(m.SaturationCapillaryPressureFunction(5e3), 0.5 * 0.8 + 0.2);
    for (int model : {1, 2, 10})
    {
        m.capillary_pressure_model = model;
        EXPECT_EQ(m.PressureSaturationDependency(0.5, false), 0.0) << model;
        EXPECT_EQ(m.PressureSaturationDependency(0.5, true), 0.0) << model;
    }
    m.capillary_pressure_model = 1;
    EXPECT_EQ(m.CapillaryPressure(0.3), 1e4);
    m.capillary_pressure_model = 2;
    EXPECT_EQ(m.SaturationCapillaryPressureFunction(123.0), 1e4);
}

TEST(CapillaryPressure, ForbiddenAndUnknownModelsEndTheRun)
{
    struct Case
    {
        int model;
        int function;  // 0 pressure, 1 saturation, 2 derivative
        const char* message;
    };
    const Case cases[] = {
        {2, 0,
         "ERROR: in CFluidProperties::CapillaryPressure:Constant saturation is not possible "
         "for a PS model (PwSnw).\n"},
        {5, 0, "Error in CFluidProperties::CapillaryPressure: no valid material model.\n"},
        {1, 1,
         "ERROR: in CFluidProperties::SaturationCapillaryPressureFunction:Constant capillary "
         "pressure is not possible for a pressure model (PcPnw, PwPnw, or Richards).\n"},
        {7, 1,
         "Error in CFluidProperties::SaturationCapillaryPressureFunction: no valid material "
         "model.\n"},
        {99, 2,
         "Error in CFluidProperties::PressureSaturationDependency: no valid material "
         "model.\n"},
    };
    for (const Case& c : cases)
    {
        CMediumProperties m;
        SetCapillary(m, c.model, 1.0, 0.0, 1.0, 0.5);
        const auto r = Capture(
            [&]
            {
                if (c.function == 0)
                    m.CapillaryPressure(0.5);
                else if (c.function == 1)
                    m.SaturationCapillaryPressureFunction(0.5);
                else
                    m.PressureSaturationDependency(0.5, false);
            });
        EXPECT_EQ(r.exit_code, 1) << c.model;
        EXPECT_EQ(r.out, c.message);
    }
}

TEST(RelativePermeability, LawsAtChosenSaturations)
{
    CMediumProperties m;
    auto phase = [&](int i, int model, double sr, double smax, double exponent)
    {
        m.permeability_saturation_model[i] = model;
        m.residual_saturation[i] = sr;
        m.maximum_saturation[i] = smax;
        m.saturation_exponent[i] = exponent;
    };
    phase(0, 6, 0.0, 1.0, 2.0);
    EXPECT_DOUBLE_EQ(m.PermeabilitySaturationFunction(0.5, 0), 0.0625);  // 0.5^(2/2 + 3)

    // Van Genuchten-Mualem, Se = 0.5, m = 0.5: sqrt(Se) (1 - (1 - Se^2)^0.5)^2.
    phase(0, 4, 0.0, 1.0, 0.5);
    const double liquid = std::sqrt(0.5) * std::pow(1.0 - std::sqrt(0.75), 2.0);
    EXPECT_NEAR(m.PermeabilitySaturationFunction(0.5, 0), liquid, 1e-15);
    // The gas phase of model 2 is the complement of the liquid, at least kr_min.
    m.permeability_saturation_model[1] = 2;
    EXPECT_NEAR(m.PermeabilitySaturationFunction(0.5, 1), 1.0 - liquid, 1e-15);
    EXPECT_EQ(m.PermeabilitySaturationFunction(1.0, 1), m.minimum_relative_permeability);

    // Brooks-Corey non-wetting, Se_n = 0.5, m = 2: (1 - Se_n)^2 (1 - Se_n^2).
    phase(1, 66, 0.0, 1.0, 2.0);
    EXPECT_DOUBLE_EQ(m.PermeabilitySaturationFunction(0.5, 1), 0.25 * 0.75);
    // Van Genuchten non-wetting, m = 0.5: (1 - Se_n)^(1/3) (1 - Se_n^2)^1.
    phase(1, 44, 0.0, 1.0, 0.5);
    EXPECT_NEAR(m.PermeabilitySaturationFunction(0.5, 1), std::cbrt(0.5) * 0.75, 1e-15);

    // A constant below kr_min stays; the linear law is the saturation.
    phase(0, 1, 0.0, 1.0, 1.0);
    m.permeability_saturation_value[0] = 1e-12;
    EXPECT_EQ(m.PermeabilitySaturationFunction(0.3, 0), 1e-12);
    phase(0, 10, 0.0, 1.0, 1.0);
    EXPECT_EQ(m.PermeabilitySaturationFunction(0.3, 0), 0.3);
    phase(0, 7, 0.2, 1.0, 1.0);
    EXPECT_EQ(m.PermeabilitySaturationFunction(0.1, 0), m.minimum_relative_permeability);
    EXPECT_DOUBLE_EQ(m.PermeabilitySaturationFunction(0.6, 0), 0.0625);  // Se^4

    phase(0, 5, 0.0, 1.0, 1.0);
    const auto r = Capture([&] { m.PermeabilitySaturationFunction(0.5, 0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "ERROR in PermeabilitySaturationFunction(): Unrecognized relative "
              "permeability method.\n");
}

TEST(RelativePermeability, EffectiveSaturationOfEachPhase)
{
    CMediumProperties m;
    m.residual_saturation = {0.2, 0.1};
    m.maximum_saturation = {0.8, 0.8};
    EXPECT_DOUBLE_EQ(m.GetEffectiveSaturationForPerm(0.5, 0), 0.5);
    EXPECT_DOUBLE_EQ(m.GetEffectiveSaturationForPerm(0.9, 0), 1.0);
    EXPECT_DOUBLE_EQ(m.GetEffectiveSaturationForPerm(0.55, 1), 0.5);  // within [0.2, 0.9]
    EXPECT_EQ(m.GetEffectiveSaturationForPerm(0.55, 2), 0.55);
}
}  // namespace
