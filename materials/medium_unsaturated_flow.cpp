// Unsaturated-flow relations of a medium: capillary pressure and saturation,
// the derivative of one by the other, relative permeability and effective
// saturation. Saturations are the liquid (phase 0) saturation; they are kept
// strictly inside their bounds by the machine epsilon.

#include <cmath>
#include <limits>

#include "base/fatal_error.h"
#include "control/time_curves.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "math/vector_helpers.h"

namespace
{
// Serves as an absolute margin for saturations and as the smallest capillary pressure that models
// 4 and 6 return.
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Largest magnitude of a capillary-pressure derivative: 2^52.
constexpr double kLargestDerivative = 4503599627370496.0;

// Takes the value first and hands it to MClamp between the two bounds, the order MClamp expects.
double Clamp(double x, double low, double high)
{
    return MClamp(low, x, high);
}

// Raises a permeability to the minimum and does no rounding. A NaN passes through, because its
// comparison is false.
double Floor(double kr, double kr_min)
{
    return kr < kr_min ? kr_min : kr;
}

// Entry pressure Pb of the van Genuchten (4) and Brooks-Corey (6) laws: P0,
// or for model 4 with an alpha given rho g / alpha, rho the density of the
// first fluid.
double EntryPressure(const CMediumProperties& m)
{
    // The same entry holds either a pressure or the alpha, and the flag tells which.
    const double p0 = m.capillary_pressure_values[0];
    if (m.capillary_pressure_model != 4 || !m.capillary_pressure_entry_from_alpha)
        return p0;
    // Checked only once the density is needed, so a medium with a directly given entry pressure
    // works without fluids.
    if (fluid_registry.empty())
        trx::FatalError("Error in CMediumProperties: the capillary pressure of medium ", m.name,
                        " takes its entry pressure from an alpha and the density of the first "
                        "fluid, but no fluid is defined\n");
    // For a density of 1000 and an alpha of 2 the entry pressure is 1000 * 9.81 / 2 = 4905.
    return fluid_registry.front()->Density() * 9.81 / p0;
}
}  // namespace

// Gives the capillary pressure for a liquid saturation. The first parameter changes its meaning
// with the model: a curve number for 0, the pressure itself for 1, the input of EntryPressure for
// 4 and 6.
double CMediumProperties::CapillaryPressure(double saturation)
{
    const auto& v = capillary_pressure_values;
    // These entries are read before the model is chosen, so the parameter array needs all five
    // even for a model that uses only the first.
    const double sr = v[1], smax = v[2], exponent = v[3], pc_max = v[4];
    switch (capillary_pressure_model)
    {
        case 0:
        {
            int valid = 0;
            // The curve value is returned as it is; pc_max does not limit it.
            return GetCurveValue(static_cast<int>(v[0]), 0, saturation, valid);
        }
        case 1:
            return v[0];
        case 2:
            trx::FatalError("ERROR: in CFluidProperties::CapillaryPressure:",
                            "Constant saturation is not possible for a PS model (PwSnw).\n");
        case 4:
        {
            // The margin keeps se off 0, where the negative power is infinite, and off 1, where
            // the pressure falls to 0. With exponent 0.5 and se = 0.5 the inner power is 4, and
            // the result is Pb * sqrt(3), about 1.732 Pb.
            const double s = Clamp(saturation, sr + kEpsilon, smax - kEpsilon);
            const double se = (s - sr) / (smax - sr);
            const double pc = EntryPressure(*this) *
                              std::pow(std::pow(se, -1.0 / exponent) - 1.0, 1.0 - exponent);
            return Clamp(pc, kEpsilon, pc_max);
        }
        case 6:
        {
            // No margin is needed here: se = 1 gives exactly Pb, and the infinite power at se = 0
            // is cut to pc_max. With exponent 2, se = 0.25 gives 2 Pb.
            const double s = Clamp(saturation, sr, smax);
            const double se = (s - sr) / (smax - sr);
            const double pc = EntryPressure(*this) * std::pow(se, -1.0 / exponent);
            return Clamp(pc, kEpsilon, pc_max);
        }
        default:
            trx::FatalError(
                "Error in CFluidProperties::CapillaryPressure: no valid material model.\n");
    }
}

// Inverts CapillaryPressure for models 0, 4 and 6. Model 2 has a fixed saturation and model 10
// exists only in this direction.
double CMediumProperties::SaturationCapillaryPressureFunction(double capillary_pressure)
{
    const auto& v = capillary_pressure_values;
    const double sr = v[1], smax = v[2], exponent = v[3];
    switch (capillary_pressure_model)
    {
        case 0:
        {
            int valid = 0;
            const double s =
                GetCurveValueInverse(static_cast<int>(v[0]), 0, capillary_pressure, valid);
            return Clamp(s, sr + kEpsilon, smax - kEpsilon);
        }
        case 1:
            trx::FatalError("ERROR: in CFluidProperties::SaturationCapillaryPressureFunction:",
                            "Constant capillary pressure is not possible for a pressure model "
                            "(PcPnw, PwPnw, or Richards).\n");
        case 2:
            return v[0];
        case 4:
        {
            // A negative pressure counts as 0, which yields the upper saturation bound; a
            // fractional power of a negative ratio would be NaN.
            const double pc = capillary_pressure < 0.0 ? 0.0 : capillary_pressure;
            // With exponent 0.5 and pc = 1.732 Pb the bracket is 1 + 3 = 4 and its power 0.5, the
            // effective saturation that CapillaryPressure started from.
            const double s = sr + (smax - sr) * std::pow(1.0 + std::pow(pc / EntryPressure(*this),
                                                                        1.0 / (1.0 - exponent)),
                                                         -exponent);
            return Clamp(s, sr + kEpsilon, smax - kEpsilon);
        }
        case 6:
        {
            const double pb = EntryPressure(*this);
            // Below the entry pressure the ratio is held at 1, so the medium stays at its upper
            // bound and the power cannot exceed 1.
            const double pc = capillary_pressure < pb ? pb : capillary_pressure;
            const double s = sr + (smax - sr) * std::pow(pc / pb, -exponent);
            return Clamp(s, sr + kEpsilon, smax - kEpsilon);
        }
        case 10:
        {
            if (capillary_pressure <= 0.0)
                return 1.0;
            // x falls from 1 at zero pressure to 0 at v[0] and stays 0 beyond it, which leaves the
            // residual saturation. Halfway, x = 0.5 has the exponent 1, so sr = 0.2 gives 0.5 *
            // 0.8 + 0.2 = 0.6.
            double x = 1.0 - capillary_pressure / v[0];
            if (x <= 0.0)
                x = 0.0;
            return std::pow(x, 2.0 * (1.0 - x)) * (1.0 - sr) + sr;
        }
        default:
            trx::FatalError(
                "Error in CFluidProperties::SaturationCapillaryPressureFunction: no "
                "valid material model.\n");
    }
}

// Returns dPc/dS, or dS/dPc when inverse is set. Both are evaluated at a saturation, never at a
// pressure, and the inverse is the reciprocal of the direct derivative.
double CMediumProperties::PressureSaturationDependency(double saturation, bool inverse)
{
    const auto& v = capillary_pressure_values;
    const double sr = v[1], smax = v[2], exponent = v[3], pc_max = v[4];
    // The derivative of a capped function is 0 where the cap holds: the
    // saturation of a capillary pressure is capped at Sr + eps and Smax - eps
    // (dS/dPc = 0 at those values, also for a capillary pressure below the
    // entry pressure), the capillary pressure of a saturation at its
    // clamped saturations and at eps and Pc_max.
    if (capillary_pressure_model == 0 || capillary_pressure_model == 4 ||
        capillary_pressure_model == 6)
    {
        if (inverse && (saturation >= smax - kEpsilon || saturation <= sr + kEpsilon))
            return 0.0;
        if (!inverse && capillary_pressure_model != 0)
        {
            // These bounds repeat the clamps of CapillaryPressure for each model and must change
            // together with them.
            const double low = capillary_pressure_model == 4 ? sr + kEpsilon : sr;
            const double high = capillary_pressure_model == 4 ? smax - kEpsilon : smax;
            if (saturation > high || saturation < low)
                return 0.0;
            // The pressure itself is computed to see whether one of its caps holds, since the
            // saturation alone does not show that.
            const double pc = CapillaryPressure(saturation);
            if (pc <= kEpsilon || pc >= pc_max)
                return 0.0;
        }
    }
    double d = 0.0;
    switch (capillary_pressure_model)
    {
        case 0:
        {
            int valid = 0;
            d = GetCurveDerivative(static_cast<int>(v[0]), 1,
                                   Clamp(saturation, sr + kEpsilon, smax - kEpsilon), valid);
            break;
        }
        case 1:
        case 2:
        case 10:
            return 0.0;
        case 4:
        {
            const double s = Clamp(saturation, sr + kEpsilon, smax - kEpsilon);
            const double f = std::pow((s - sr) / (smax - sr), -1.0 / exponent);
            // Chain rule on Pb * (f - 1)^(1 - exponent) with df/dS = -f / (exponent * (s - sr)).
            // For sr = 0, smax = 1, exponent 0.5 and s = 0.5, f is 4 and d about -4.62 Pb.
            d = EntryPressure(*this) * (exponent - 1.0) * f * std::pow(f - 1.0, -exponent) /
                (exponent * (s - sr));
            break;
        }
        case 6:
        {
            // The lower margin keeps the divisor s - sr from being 0; the upper end has no such
            // pole.
            const double s = Clamp(saturation, sr + kEpsilon, smax);
            const double f = std::pow((s - sr) / (smax - sr), -1.0 / exponent);
            // The reversed difference sr - s carries the minus sign. With sr = 0, smax = 1,
            // exponent 2 and s = 0.25, f is 2 and d = -4 Pb.
            d = EntryPressure(*this) * f / ((sr - s) * exponent);
            break;
        }
        default:
            // Model 99 (a numerical derivative of CapillaryPressure) is refused
            // here too: no capillary-pressure model 99 exists to differentiate.
            trx::FatalError(
                "Error in CFluidProperties::PressureSaturationDependency: no valid "
                "material model.\n");
    }
    if (inverse)
        d = 1.0 / d;
    // Applied after the reciprocal, so steep negative slopes are limited in both directions.
    // Positive values pass unchanged.
    return d < -kLargestDerivative ? -kLargestDerivative : d;
}

// Takes the liquid saturation for either phase; the gas models work on se_n, which rises with the
// liquid, and therefore use 1 - se_n.
double CMediumProperties::PermeabilitySaturationFunction(double saturation, int phase)
{
    int model = permeability_saturation_model[phase];
    // Model 2 evaluates the law and parameters of phase 0 and returns one minus the result. Phase
    // 0 cannot use model 2 itself: it would reach the fatal default.
    const bool complement = model == 2;
    if (complement)
    {
        phase = 0;
        model = permeability_saturation_model[0];
    }
    const double sr = residual_saturation[phase];
    const double smax = maximum_saturation[phase];
    const double m = saturation_exponent[phase];
    const double value = permeability_saturation_value[phase];
    const double kr_min = minimum_relative_permeability;
    // Both effective saturations are computed whatever the model, and smax has to exceed sr for
    // them to be defined.
    const double se_w = (Clamp(saturation, sr, smax) - sr) / (smax - sr);
    // The phase's own limits are turned into liquid saturations. With sr = 0.1 and smax = 0.8 the
    // range is 0.2 to 0.9, so a saturation of 0.55 gives 0.5.
    const double se_n =
        (Clamp(saturation, 1.0 - smax, 1.0 - sr) - (1.0 - smax)) / ((1.0 - sr) - (1.0 - smax));
    double kr = 0.0;
    switch (model)
    {
        case 0:
        {
            int valid = 0;
            kr = Floor(GetCurveValue(static_cast<int>(value), 0, saturation, valid), kr_min);
            break;
        }
        case 1:
            // The constant is not raised to kr_min.
            kr = value;
            break;
        case 3:
            kr = Floor(std::pow(se_w * value, m), kr_min);
            break;
        case 4:
            // For m = 0.5 and se_w = 0.5 the inner terms are 0.25, then 0.866, then 0.134 squared,
            // and kr is about 0.0127.
            kr = Floor(
                std::sqrt(se_w) * std::pow(1.0 - std::pow(1.0 - std::pow(se_w, 1.0 / m), m), 2.0),
                kr_min);
            break;
        case 6:
            kr = Floor(std::pow(se_w, 2.0 / m + 3.0), kr_min);
            break;
        case 7:
            // Equals model 6 with m = 2, whose exponent is 2 / 2 + 3 = 4.
            kr = Floor(std::pow(se_w, 4.0), kr_min);
            break;
        case 10:
            // Uses the raw saturation, neither clamped to the phase's limits nor raised to kr_min.
            kr = saturation;
            break;
        case 33:
            kr = Floor(std::pow((1.0 - se_n) * value, m), kr_min);
            break;
        case 44:
            kr = Floor(std::cbrt(1.0 - se_n) * std::pow(1.0 - std::pow(se_n, 1.0 / m), 2.0 * m),
                       kr_min);
            break;
        case 61:
            // Has the exponent of model 6, 3 + 2 / m, but divides by 1 - sr instead of smax - sr
            // and is bounded by epsilon and 1 rather than kr_min.
            kr = Clamp(
                std::pow((Clamp(saturation, sr, smax) - sr) / (1.0 - sr), (3.0 * m + 2.0) / m),
                kEpsilon, 1.0);
            break;
        case 66:
            kr = Floor(std::pow(1.0 - se_n, 2.0) * (1.0 - std::pow(se_n, 2.0 / m + 1.0)), kr_min);
            break;
        case 77:
            // Equals model 66 with m = 2; se_n = 0.5 gives 0.25 * 0.75 = 0.1875.
            kr = Floor(std::pow(1.0 - se_n, 2.0) * (1.0 - se_n * se_n), kr_min);
            break;
        default:
            trx::FatalError(
                "ERROR in PermeabilitySaturationFunction(): Unrecognized relative "
                "permeability method.\n");
    }
    // The minimum is applied again because a kr of 1 would leave a complement of 0.
    return complement ? Floor(1.0 - kr, kr_min) : kr;
}

// Normalises as se_w and se_n do above, so the phase 1 result also grows with the liquid. Other
// phases get the saturation back unscaled.
double CMediumProperties::GetEffectiveSaturationForPerm(double saturation, int phase) const
{
    if (phase == 0)
    {
        const double sr = residual_saturation[0], smax = maximum_saturation[0];
        return (Clamp(saturation, sr, smax) - sr) / (smax - sr);
    }
    if (phase == 1)
    {
        const double low = 1.0 - maximum_saturation[1], high = 1.0 - residual_saturation[1];
        return (Clamp(saturation, low, high) - low) / (high - low);
    }
    return saturation;
}
