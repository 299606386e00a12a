// Permeability and storage factors of a deforming medium: the stress
// laws of the joints (models 2 and 3), the effective-stress and strain
// curves, and the pressure curve of multiphase flow.

#include <cmath>

#include "control/time_curves.h"
#include "materials/medium_internal.h"
#include "materials/medium_properties.h"
#include "materials/model_access.h"
#include "math/vector_helpers.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/stress_invariants.h"

namespace
{
using material_access::Model;
using namespace medium_detail;

// The curve value at the first principal stress of the element's
// deformation-process stresses at its current point.
double PrincipalStressCurveFactor(int curve, const Element* element, const char* where)
{
    constexpr const char* kStresses[] = {"STRESS_XX", "STRESS_YY", "STRESS_ZZ",
                                         "STRESS_XY", "STRESS_XZ", "STRESS_YZ"};
    const int dimension = Model().CoordinateSystem(element) / 10;
    // Below three dimensions only XX, YY, ZZ and XY are read; XZ and YZ keep their zero from the
    // initialiser.
    const int components = dimension == 3 ? 6 : 4;
    double stress[6] = {};
    for (int i = 0; i < components; ++i)
        stress[i] = DeformationValue(element, kStresses[i], where);
    double principal[3], directions[9];
    // An axisymmetric element is solved as three-dimensional although its coordinate code says
    // otherwise, so its ZZ stress can take part in the principal values.
    PrincipalStresses(stress, principal, directions, Model().Axisymmetric(element) ? 3 : dimension);
    return CurveValue(curve, principal[0]);
}
}  // namespace

// Turns the stresses at the current Gauss point into permeability factors per direction, from
// joint apertures relative to a reference. Other models return with `factors` untouched, so the
// caller must have set them beforehand. Model 3 expects the coefficients as
// SetPermeabilityStressModel3Parameters leaves them.
void CMediumProperties::PermeabilityFunctionStress(double* factors, double temperature)
{
    if (permeability_stress_model != 2 && permeability_stress_model != 3)
        return;
    auto& c = stress_permeability_coefficients;
    const auto& access = Model();
    const long e = access.Index(current_element);
    const int g = access.GaussPoint(current_element);
    const bool recorded = !gauss_stress_registry.empty();
    double xyz[3] = {0.0, 0.0, 0.0};
    if (!recorded)
        access.GaussPointCoordinates(current_element, xyz);
    // Stress component i: the Gauss-point record, else the linear expression
    // whose constant stands at coefficient `first` + 4 i.
    auto stress = [&](int i, int first)
    {
        if (recorded)
            return GaussStress(e, g, i, "PermeabilityFunctionStress");
        // Each component owns four consecutive coefficients: with `first` 6, component 1 uses 10
        // to 13. Model 2 thus reads up to 17 and model 3, starting at 9, up to 20.
        const int b = first + 4 * i;
        return c[b] + c[b + 1] * xyz[0] + c[b + 2] * xyz[1] + c[b + 3] * xyz[2];
    };
    if (permeability_stress_model == 2)
    {
        const double b0 = std::cbrt(6.0 * permeability_tensor[0] / c[5]);
        double b[3];
        // Temperature is a divisor here and must not be zero.
        for (int i = 0; i < 3; ++i)
            b[i] = c[0] * std::exp(c[1] * stress(i, 6) / (8314.41 * temperature)) + c[2 + i];
        for (int i = 0; i < 3; ++i)
        {
            const double bj = b[(i + 1) % 3], bk = b[(i + 2) % 3];
            // Direction i depends on the apertures of the other two directions, each cubed. With
            // b0 = 1, bj = 2 and bk = 1 the factor is (8 + 1) / 2 = 4.5; when both equal b0 it is
            // 1.
            factors[i] = (bj * bj * bj + bk * bk * bk) / (2.0 * b0 * b0 * b0);
        }
        return;
    }
    double p = access.PorePressure(current_element);
    if (p < 0.0)
        p = 0.0;
    // Hydraulic aperture of a normal stress s in MPa.
    auto aperture = [&](double s)
    {
        // The closure under load is a hyperbola in s and vanishes at s = 0, leaving c[1] less the
        // three stored cycle decreases.
        const double mechanical = c[1] - (s / (s / c[3] - c[2]) + c[4] + c[5] + c[6]);
        // The square is taken only for values from 0 to 1: 0.5 becomes 0.25, while 1.5 and
        // negative values are returned unchanged.
        return mechanical * mechanical <= mechanical ? mechanical * mechanical : mechanical;
    };
    // c[7] and c[8] were already scaled by 1e-6 during setup, so they are passed as they are,
    // unlike the stresses below.
    const double h_a = aperture(c[7]), h_b = aperture(c[8]);
    double h[3];
    for (int i = 0; i < 3; ++i)
    {
        h[i] = aperture((stress(i, 9) - p) * 1e-6);
        // This writes into the medium's own coefficients, right behind the stress expressions.
        // Entries 21 to 23 therefore hold the result of the latest evaluation, whichever element
        // it was for.
        c[21 + i] = h[i] / std::pow(c[0], 2.5);
    }
    factors[0] = std::pow(h[0] / h_a, 2.0);
    const int dimension = access.CoordinateSystem(current_element) / 10;
    // Only factors[0] is set for other dimensions, and in two dimensions factors[2] stays as the
    // caller left it.
    if (dimension == 2)
        factors[1] = (std::pow(h[2] / h_b, 2.0) + factors[0]) / 2.0;
    else if (dimension == 3)
    {
        factors[1] = std::pow(h[1] / h_b, 2.0);
        factors[2] = (factors[0] + factors[1]) / 2.0;
    }
}

// Replaces the joint inputs in c[1] to c[6] with derived values, so it must run once per set of
// inputs: a second call would take the derived aperture for an input and scale c[7] and c[8]
// again.
void CMediumProperties::SetPermeabilityStressModel3Parameters()
{
    struct Cycle
    {
        double a, b, c, d, e, f;
    };
    // Joint-closure constants of the four loading cycles.
    constexpr Cycle kCycles[4] = {{-0.296, -0.0056, 2.241, -0.245, 84.77, 0.02},
                                  {-0.1005, -0.0073, 1.0082, -0.23, 44.37, 0.01},
                                  {-0.1031, -0.0074, 1.135, -0.251, 31.38, 0.01},
                                  {-0.1031, -0.0074, 1.135, -0.251, 20.0, 0.01}};
    auto& c = stress_permeability_coefficients;
    const double jrc = c[0], jcs = c[1], ucs = c[2];
    // For example, jrc = 10 with ucs equal to jcs gives 2 * (0.2 - 0.1) = 0.2.
    double aperture = (jrc / 5.0) * (0.2 * ucs / jcs - 0.1);
    double first_aperture = 0.0, stiffness = 0.0, closure = 0.0, decrease[3] = {};
    for (int k = 0; k < 4; ++k)
    {
        const Cycle& q = kCycles[k];
        if (k == 0)
            first_aperture = aperture;
        // Each cycle starts from the aperture the previous one left, so the order of the table
        // matters. Closure and stiffness are overwritten every time, and the fourth cycle's values
        // are the ones stored.
        closure = q.a + q.b * jrc + q.c * std::pow(jcs / aperture, q.d);
        stiffness = 0.0178 * jcs / aperture + 1.748 * jrc - 7.155;
        const double delta = (q.e - q.f * jcs / aperture) * 0.01 * closure;
        if (k < 3)
            decrease[k] = delta;
        aperture -= delta;
    }
    c[1] = first_aperture;
    c[2] = stiffness;
    c[3] = closure;
    c[4] = decrease[0];
    c[5] = decrease[1];
    c[6] = decrease[2];
    c[7] *= 1e-6;
    c[8] *= 1e-6;
}

double CMediumProperties::PermeabilityFunctionEffStress(long, int,
                                                        FiniteElement::CElement* element)
{
    if (permeability_effstress_model != 1)
        return 1.0;
    return PrincipalStressCurveFactor(permeability_strain_model_values[3], element,
                                      "CMediumProperties::PermeabilityFunctionEffStress");
}

double CMediumProperties::StorageFunctionEffStress(long, int,
                                                   FiniteElement::CElement* element)
{
    if (storage_effstress_model != 1)
        return 1.0;
    return PrincipalStressCurveFactor(storage_effstress_curve, element,
                                      "CMediumProperties::StorageFunctionEffStress");
}

double CMediumProperties::PermeabilityFunctionStrain(long, int,
                                                     FiniteElement::CElement* element)
{
    const char* where = "CMediumProperties::PermeabilityFunctionStrain";
    const auto& v = permeability_strain_model_values;
    if (permeability_strain_model < 1 || permeability_strain_model > 5)
        return 1.0;
    // Both strains are read before the model is chosen, so even a model that uses one of them
    // needs both to be available.
    const double plastic = DeformationValue(element, "STRAIN_PLS", where);
    const double volumetric = VolumetricStrain(element, where);
    auto positive_curve = [](int curve, double x)
    {
        const double value = CurveValue(curve, x);
        // A zero or negative curve value counts as no change: -0.2 gives 1, while 0.3 stays 0.3.
        return value > 0.0 ? value : 1.0;
    };
    switch (permeability_strain_model)
    {
        case 1:
            return positive_curve(v[0], volumetric);
        case 2:
            return positive_curve(v[0], plastic);
        case 3:
            // Once plastic strain is positive, its curve replaces the volumetric one instead of
            // multiplying it as in model 4.
            return plastic > 0.0 ? positive_curve(v[1], plastic) : positive_curve(v[0], volumetric);
        case 4:
        {
            double g = 1.0;
            if (plastic > 0.0)
            {
                g = CurveValue(v[1], plastic);
                // Plastic strain can only raise the factor here: a curve value of 0.6 becomes 1,
                // and the volumetric curve then acts alone.
                if (g < 1.0)
                    g = 1.0;
            }
            return g * positive_curve(v[0], volumetric);
        }
        default:
        {
            const double threshold = v[3] > 0 ? CurveValue(v[3], volumetric) : v[0];
            // Both branches meet at 1 on the threshold, with separate slopes on each side. For a
            // threshold of 0.01 and slopes of 10, a strain of 0 gives 0.9 and a strain of 0.03
            // gives 1.2.
            const double f = threshold >= volumetric ? 1.0 - (threshold - volumetric) * v[1]
                                                     : 1.0 + (volumetric - threshold) * v[2];
            return MClamp(v[4], f, v[5]);
        }
    }
}

double CMediumProperties::PermeabilityFunctionPressure(long, double pressure)
{
    // The null test on `process` has to precede TypeOf. The curve number is stored among the model
    // values and cut to an integer.
    if (permeability_pressure_model == 10 && process &&
        Model().TypeOf(process) == ProcessType::MULTI_PHASE_FLOW)
        return CurveValue(static_cast<int>(permeability_pressure_model_values[0]), pressure);
    return 1.0;
}
