// CSolidProperties creep: the power laws of the equivalent stress (NORTON,
// QZDA, QZDB, QZDSF) and LUBBY2 with its Kelvin strain kept per element.
// Each subtracts the creep strain of one step from the element's extra
// strain, which the element turns into a stress correction.

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mechanics/stress_invariants.h"

namespace
{
// Turns the stress at a Gauss point into a creep strain increment along its deviator and takes
// that off x. CreepStrainRate depends only on the current stress and temperature, while
// CreepLubby2 also reads the Kelvin strain in the element's record. The Kelvin increments gather
// in column 1 of creep_parameters, beside the parameters in column 0. That column is shared state,
// so the order per element is ZeroCreepStrain, CreepLubby2 at its Gauss points, then
// AddCreepStrainIncrement.
constexpr double kGasConstant = 8.314472;  // J/(mol K)

// A number as a stream writes it.
std::string Text(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// Dimension of a vector of n stress components (TensorInnerProduct).
int DimensionOf(int n)
{
    return n > 4 ? 3 : 2;
}

// s becomes its deviator; the von Mises equivalent stress sqrt(3/2 s : s).
double EquivalentStress(double* s, int n)
{
    DeviatoricStress3(s);
    // Uniaxial stress 3 has the deviator (2, -1, -1), so s : s = 6 and the result is sqrt(9) = 3.
    return std::sqrt(1.5 * TensorInnerProduct(s, s, DimensionOf(n)));
}
}  // namespace

// Overwrites s with its deviator, even when it returns early and leaves x unchanged.
void CSolidProperties::CreepStrainRate(int gauss_point, const CElementGaussStress& record,
                                       double* s, double* x, double T, double dt) const
{
    const int n = record.ComponentCount();
    const double q = EquivalentStress(s, n);
    // The last loop divides by q, so a stress without deviator must leave here.
    if (q < std::numeric_limits<double>::min())
        return;
    const auto P = [&](int k) { return (*creep_parameters)(k, 0); };
    // exp(-Q / (R T)) of an activation energy Q at the absolute temperature.
    const auto arrhenius = [&](double Q)
    {
        const double kelvin = T + 273.15;
        // The negated test also catches a NaN temperature.
        if (!(kelvin > 0.0))
            RefuseGaussPointState("CreepStrainRate",
                                  "the temperature " + Text(T) + " C is not above absolute zero",
                                  record, gauss_point);
        return std::exp(-Q / (kGasConstant * kelvin));
    };
    double g = 0.0;
    switch (creep_model)
    {
        case 1:
            g = P(0) * std::pow(q, P(1)) * dt;
            break;
        case 2:
            // With P(0) times the Arrhenius factor 0.001, exponent 2, q = 3 and dt = 1, g is
            // 0.0135; an axial deviator of 2 then gives 0.0135 * 2 / 3 = 0.009, which is 0.001 *
            // 3^2.
            g = 1.5 * dt * P(0) * arrhenius(P(2)) * std::pow(q, P(1));
            break;
        case 3:
            g = 1.5 * dt *
                (P(0) * arrhenius(P(2)) * std::pow(q, P(1)) +
                 P(3) * arrhenius(P(5)) * std::pow(q, P(4)));
            break;
        case 4:
            g = 1.5 * dt * (P(0) * arrhenius(P(2)) * std::pow(q, P(1)) + P(3) * q * q);
            break;
        default:
            return;
    }
    for (int i = 0; i < n; ++i)
        x[i] -= g * s[i] / q;
}

void CSolidProperties::CreepLubby2(int gauss_point, const CElementGaussStress& record, double* s,
                                   double* x, double T, double dt)
{
    const int n = record.ComponentCount();
    const double q = EquivalentStress(s, n);
    if (threshold_deviatoric_stress >= q)
        return;
    // Checked only after the threshold, so an element below it needs no Kelvin strain.
    if (!record.creep_strain)
        RefuseGaussPointState("CreepLubby2", "the stress record has no Kelvin strain", record,
                              gauss_point);
    const Math_Group::Matrix& P = *creep_parameters;
    double kelvin_strain[6];
    for (int i = 0; i < n; ++i)
        kelvin_strain[i] = (*record.creep_strain)(i);
    const double kelvin_equivalent =
        std::sqrt(2.0 / 3.0 * TensorInnerProduct(kelvin_strain, kelvin_strain, DimensionOf(n)));
    const double kelvin_modulus = P(6, 0) * std::exp(P(4, 0) * q);
    const double kelvin_viscosity = P(3, 0) * std::exp(P(5, 0) * q);
    const double maxwell_viscosity =
        P(0, 0) * std::exp(P(1, 0) * q) * std::exp(P(2, 0) * (T + 273.16));
    const auto require_positive = [&](double value, const char* what)
    {
        if (!(value > 0.0))
            RefuseGaussPointState(
                "CreepLubby2", std::string("the ") + what + " " + Text(value) + " is not positive",
                record, gauss_point);
    };
    require_positive(kelvin_modulus, "Kelvin shear modulus");
    require_positive(kelvin_viscosity, "Kelvin viscosity");
    require_positive(maxwell_viscosity, "Maxwell viscosity");
    const double largest_kelvin_strain = q / kelvin_modulus;
    // Also catches q = 0, which passes a negative threshold and would make the division for a
    // fail.
    if (largest_kelvin_strain < std::numeric_limits<double>::epsilon())
        return;
    double e = kelvin_equivalent;
    // The cap keeps a from going negative. With q = 6 and modulus 300 the limit is 0.02: e = 0.005
    // gives a = 0.75, while 0.03 is cut to 0.02 and gives 0. Under a negative threshold 0.03 stays
    // and a = -0.5, so the Kelvin strain recedes.
    if (threshold_deviatoric_stress >= 0.0)
        e = std::min(kelvin_equivalent, largest_kelvin_strain);
    const double a = 1.0 - e / largest_kelvin_strain;
    const double b = a / kelvin_viscosity + 1.0 / maxwell_viscosity;
    Math_Group::Matrix& increments = *creep_parameters;
    for (int i = 0; i < n; ++i)
    {
        // Adds up over the Gauss points; the stored strain read above stays unchanged meanwhile.
        increments(i, 1) += 1.5 * dt * a * s[i] / kelvin_viscosity;
        x[i] -= 1.5 * dt * b * s[i];
    }
}

void CSolidProperties::ZeroCreepStrain()
{
    // Without a second column there are no increments to clear.
    if (!creep_parameters || creep_parameters->Cols() < 2)
        return;
    for (int i = 0; i < 6; ++i)
        (*creep_parameters)(i, 1) = 0.0;
}

void CSolidProperties::AddCreepStrainIncrement(CElementGaussStress& record, int gauss_points) const
{
    if (!record.creep_strain || !creep_parameters || creep_parameters->Cols() < 2 ||
        gauss_points < 1)
        return;
    Math_Group::Matrix& kelvin_strain = *record.creep_strain;
    // Stores the mean over the Gauss points: a sum of 0.008 from 4 points adds 0.002. Column 1 is
    // not cleared here, so a second call would add it again.
    for (int i = 0; i < kelvin_strain.Rows(); ++i)
        kelvin_strain(i) += (*creep_parameters)(i, 1) / gauss_points;
}
