// Porosity and permeability of a medium: the porosity models, the
// permeability tensor with its porosity-dependent models, the
// Forchheimer factor, and the
// permeability-porosity laws of the reaction coupling.

#include <cmath>
#include <iostream>
#include <limits>
#include <string>

#include "base/fatal_error.h"
#include "base/message_log.h"
#include "control/time_curves.h"
#include "control/time_discretization.h"
#include "materials/medium_internal.h"
#include "materials/medium_properties.h"
#include "materials/model_access.h"
#include "math/vector_helpers.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mechanics/stress_invariants.h"
#include "mesh/fem_mesh.h"

namespace
{
using material_access::Model;
using namespace medium_detail;

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// The tensor buffer of PermeabilityTensor, shared by all media.
double permeability_buffer[9] = {};

// The first process of one of the types, in registry order.
CQVProcess* FirstProcessOfTypes(std::initializer_list<ProcessType> types)
{
    const material_access::ModelAccess& model = Model();
    // The processes form the outer loop, so the order of the types in the argument does not
    // matter: with LIQUID_FLOW registered before GROUNDWATER_FLOW, the liquid process is returned
    // even if the list names groundwater first.
    for (std::size_t i = 0; i < model.ProcessCount(); ++i)
    {
        CQVProcess* p = model.ProcessAt(i);
        for (ProcessType t : types)
            if (model.TypeOf(p) == t)
                return p;
    }
    return nullptr;
}

// Time-weighted value of a node variable for the porosity: at the element's
// current point (evaluation mode 0) or as node means (mode 2). With
// `element_theta` the weight is the one of the numerics of the variable's
// process.
double DependentValue(const CMediumProperties& m, const std::string& name, const Element* element,
                      double theta, bool element_theta)
{
    const CQVProcess* owner = Model().ProcessOfVariable(name);
    if (!owner)
        trx::FatalError("Error in CMediumProperties::Porosity: the variable ", name,
                        " of the porosity of medium ", m.name, " (process ",
                        ProcessTypeOf(m.process), ") belongs to no process\n");
    // This is the old-level slot; slot + 1 below reads the new level of the same variable.
    const int slot = NodeSlot(owner, name.c_str(), "CMediumProperties::Porosity");
    const auto& access = Model();
    // The weight passed in is discarded here, because each dependent variable may belong to a
    // process with its own time weight.
    if (element_theta)
        theta = access.TimeWeight(owner);
    // Weight 0 gives the old level and 1 the new one: old 0.2 and new 0.3 with theta 0.5 give
    // 0.25. Both modes blend the same way and differ only in how node values become one number.
    if (m.porosity_evaluation_mode == 2)
        return (1.0 - theta) * access.AverageNodeValues(element, owner, slot) +
               theta * access.AverageNodeValues(element, owner, slot + 1);
    return (1.0 - theta) * access.Interpolate(element, owner, slot) +
           theta * access.Interpolate(element, owner, slot + 1);
}

// Porosity by the model, for element e evaluated through `element`.
double EvaluatePorosity(CMediumProperties& m, long e, const Element* element, double theta,
                        bool of_element)
{
    const char* unknown = "Unknown porosity model!";
    // An uncomputed model leaves the porosity member as it was and returns it, so the caller gets
    // the last value stored there.
    auto report_unknown = [&]
    {
        if (of_element)
            LogLine(unknown);
        else
            std::cout << unknown << '\n';
        return m.porosity;
    };
    // The lookup runs only when a model calls it, so models without dependent variables need
    // neither names nor an owning process.
    auto value_of = [&](std::size_t i) {
        return DependentValue(m, m.porosity_dependent_variable_names[i], element, theta,
                              of_element);
    };
    switch (m.porosity_model)
    {
        case 0:
        {
            // The curve's argument: the first dependent variable, else the
            // first primary variable of the medium's process.
            if (!m.porosity_dependent_variable_names.empty())
                return m.porosity = CurveValue(m.porosity_curve, value_of(0));
            const CQVProcess* p =
                Require(m.process, m, "a process for porosity model 0", "Porosity");
            return m.porosity = CurveValue(m.porosity_curve,
                                           DependentValue(m, Model().PrimaryVariableName(p, 0),
                                                          element, theta, of_element));
        }
        case 1:
            return m.porosity = m.porosity_model_values[0];
        case 4:
            // The order of the dependent variable names matters: the first is taken as saturation,
            // the second as temperature.
            return m.porosity = m.PorositySwellingInterlayer(e, value_of(0), value_of(1));
        case 7:
        {
            const int g = Model().GaussPoint(element);
            // The curve is read at the negated mean of the three normal stresses: -3e6, -2e6 and
            // -1e6 have the mean -2e6 and are looked up at 2e6.
            const double mean =
                (GaussStress(e, g, 0, "Porosity") + GaussStress(e, g, 1, "Porosity") +
                 GaussStress(e, g, 2, "Porosity")) /
                3.0;
            return m.porosity = CurveValue(m.porosity_curve, -mean);
        }
        case 11:
            return m.porosity =
                       of_element ? m.porosity_model_values[0] : DistributedValue(m, e, "POROSITY");
        case 12:
            return m.porosity = m.PorosityVolumetricStrain(e, m.porosity_model_values[0],
                                                           const_cast<Element*>(element));
        case 13:
        {
            // The porosity is read from the flow process, which need not be the medium's own
            // process, at the new time level.
            const CQVProcess* flow = Require(Model().FlowProcess(), m,
                                             "a flow process for porosity model 13", "Porosity");
            return m.porosity = Model().ElementValue(
                       flow, e, NewElementSlot(flow, "POROSITY", "CMediumProperties::Porosity"));
        }
        default:
            // Models 2, 3, 5, 6 and 10 compute nothing here, like unknown ones.
            return report_unknown();
    }
}
}  // namespace

double KozenyCarman(double k0, double n0, double n)
{
    // These bounds keep n0 and 1 - n, the two divisors below, above zero.
    if (k0 <= 0.0 || n0 <= 0.0 || n0 >= 1.0 || n <= 0.0 || n >= 1.0)
        return k0;
    // With n0 = 0.2 and n = 0.3 the factors are (0.8/0.7)^2 = 1.306 and 1.5^3 = 3.375, so k is
    // about 4.41 times k0.
    return k0 * std::pow((1.0 - n0) / (1.0 - n), 2.0) * std::pow(n / n0, 3.0);
}

double CMediumProperties::PermeabilityPorosityPowerLaw(double k0, double n0, double n) const
{
    auto inside = [](double x) { return x > 0.0 && x < 1.0; };
    if (!inside(k0) || !inside(n0) || !inside(n))
        return k0;
    const double nc = permeability_porosity_update_values[0];
    const double m = permeability_porosity_update_values[1];
    // With nc = 0.1, m = 3, n0 = 0.3 and n = 0.2 the ratio is 0.5 and k falls to 0.125 k0. At n =
    // n0 the result is k0 for any exponent.
    return k0 * std::pow((n - nc) / (n0 - nc), m);
}

double CMediumProperties::Porosity(long e, double theta)
{
    // A medium without a process is evaluated with a null element, which is enough for a constant
    // porosity; models that read element data need the process set first.
    return EvaluatePorosity(*this, e, process ? Model().ElementObjectOf(process) : nullptr, theta,
                            false);
}

double CMediumProperties::PorosityOfElement(FiniteElement::CElement* element)
{
    // The weight 1.0 has no effect: the final flag makes DependentValue take the weight of each
    // variable's process.
    return EvaluatePorosity(*this, Model().Index(element), element, 1.0, true);
}

double CMediumProperties::PorositySwellingInterlayer(long e, double saturation, double temperature)
{
    const auto& p = porosity_model_values;
    CQVProcess* pcs =
        Require(process, *this, "a process for porosity model 4", "PorositySwellingInterlayer");
    // A temperature outside 0 to 600 is replaced, not clamped: 700 is computed as 298, not as 600.
    const double t = (temperature >= 0.0 && temperature <= 600.0) ? temperature : 298.0;
    const double permittivity = std::exp(-0.00456 * (t - 273.0)) + 87.0;
    // The length varies with the inverse square root of p[4], so four times p[4] halves it. p[4]
    // must be positive, as it stands in the divisor.
    const double length =
        std::sqrt(8.854e-12 * permittivity * 8.31451 * t / (2000.0 * 96484.6 * 96484.6 * p[4]));
    const double solid_density =
        std::fabs(SolidOfElement(*this, e, "PorositySwellingInterlayer")->Density(1.0));
    // Gathers the factors that do not depend on saturation, so the terms below differ only in
    // their powers of saturation.
    const double k = length * p[1] * p[2] * p[3] * solid_density * 1000.0;
    // Swelling is measured from the reference saturation p[5]: at that saturation it is zero and
    // the porosity equals p[0]. For positive k and p[6], a higher saturation lowers the porosity.
    const double swelling = k * (std::pow(saturation, p[6]) - std::pow(p[5], p[6]));
    double n = p[0] - swelling;
    // p[7] is the lowest porosity that swelling may leave.
    if (n < p[7])
        n = p[7];
    // The terms with p[5] cancel, leaving k * saturation^p[6] - (p[0] - p[7]), the part of the
    // swelling that the pore space above the floor cannot take up. With 0.5, p[0] = 0.4 and p[7] =
    // 0.1 it is 0.2; when there is room left it is zero.
    double n_sw = swelling - (p[0] - k * std::pow(p[5], p[6]) - p[7]);
    if (n_sw <= 0.0)
        n_sw = 0.0;
    // There is one pending set per medium, so the element code must write it before the next
    // element of the same medium is evaluated. The interlayer value is the full power term,
    // without the reference part subtracted.
    element_values.swelling_element = e;
    element_values.swelling_process = pcs;
    element_values.interlayer_porosity = k * std::pow(saturation, p[6]);
    element_values.swelling_porosity = n;
    element_values.swelling = n_sw;
    return n;
}

double CMediumProperties::PorosityVolumetricStrain(long, double n0,
                                                   FiniteElement::CElement* element)
{
    const double n = n0 + VolumetricStrain(element, "PorosityVolumetricStrain");
    // Strong compaction can use up the pore space: n0 = 0.1 with a strain of -0.12 gives -0.02,
    // which becomes 1e-6 so that callers get a positive porosity.
    return n < kEpsilon ? 1e-6 : n;
}

// The scalar permeability of an isotropic medium by permeability_model.
static double IsotropicPermeability(CMediumProperties& m, long e)
{
    const char* where = "CMediumProperties::PermeabilityTensor";
    // The first tensor entry serves as the constant permeability wherever a model has no update to
    // apply.
    const double pt0 = m.permeability_tensor[0];
    switch (m.permeability_model)
    {
        case 2:
            return DistributedValue(m, e, "PERMEABILITY");
        case 3:
        case 4:
        {
            CQVProcess* flow =
                Require(FirstProcessOfTypes({ProcessType::GROUNDWATER_FLOW,
                                             ProcessType::LIQUID_FLOW, ProcessType::RICHARDS_FLOW}),
                        m, "a GROUNDWATER_FLOW, LIQUID_FLOW or RICHARDS_FLOW process",
                        "PermeabilityTensor");
            const double n = Model().ElementValue(flow, e, NewElementSlot(flow, "POROSITY", where));
            const double k0 = m.permeability_porosity_k0, n0 = m.permeability_porosity_n0;
            double k = k0;
            // Unusable inputs skip the update and keep k0, which is still recorded below as the
            // element's permeability. The limits on n0 and n also protect the divisions.
            if (!(k0 < 1e-40 || k0 > 1.0 || n0 <= 0.0 || n0 >= 1.0 || n <= 0.0 || n >= 1.0))
            {
                k = k0 * std::pow(n / n0, 3.0);
                // Model 3 uses the cubic ratio alone and model 4 adds the solid-fraction factor.
                // For n0 = 0.2 and n = 0.1, model 3 gives 0.125 k0 and model 4 about 0.099 k0.
                if (m.permeability_model == 4)
                    k *= std::pow((1.0 - n0) / (1.0 - n), 2.0);
            }
            m.element_values.permeability_element = e;
            m.element_values.permeability_process = flow;
            m.element_values.shift_permeability = true;
            m.element_values.permeability = k;
            return k;
        }
        case 5:
        case 6:
        case 7:
        {
            // The first step uses the input value and leaves nothing pending in element_values.
            if (current_time_step <= 1)
                return pt0;
            const CQVProcess* flow = Require(
                FirstProcessOfTypes({ProcessType::GROUNDWATER_FLOW, ProcessType::LIQUID_FLOW}), m,
                "a GROUNDWATER_FLOW or LIQUID_FLOW process", "PermeabilityTensor");
            const double n = Model().ElementValue(flow, e, NewElementSlot(flow, "POROSITY", where));
            const auto& v = m.permeability_porosity_model_values;
            const double nc = v[0], k_ref = v[1], exponent = v[2], a = v[3];
            // At n = nc, x is 1, and each of the three laws below then returns k_ref: (1 -
            // exponent) + exponent = 1 in model 6, and (1 + a)/(a + 1) = 1 in model 7.
            const double x = (n / nc - nc) / (1.0 - nc);
            double k = 0.0;
            if (m.permeability_model == 5)
                k = k_ref * std::pow(n / nc, 3.1666666666666665);
            else if (m.permeability_model == 6)
                k = k_ref * ((1.0 - exponent) * x * x + exponent * x * x * x);
            else
                k = k_ref * (std::pow(x, exponent) + a) / (a + 1.0);
            // The porosity came from the flow process, but the result is recorded for the medium's
            // own process, which must therefore be set. No shift is requested, unlike in models 3
            // and 4.
            m.element_values.permeability_element = e;
            m.element_values.permeability_process =
                Require(m.process, m, "a process", "PermeabilityTensor");
            m.element_values.shift_permeability = false;
            m.element_values.permeability = k;
            return k;
        }
        case 8:
        {
            // Permeability from reactions: the reaction interface keeps the
            // updated value in the flow process's element values.
            if (m.porosity_model != 13)
                return pt0;
            const CQVProcess* flow =
                Require(Model().FlowProcess(), m, "a flow process", "PermeabilityTensor");
            return Model().ElementValue(flow, e, NewElementSlot(flow, "PERMEABILITY", where));
        }
        default:
            return pt0;
    }
}

double* CMediumProperties::PermeabilityTensor(long e)
{
    double* k = permeability_buffer;
    const auto& pt = permeability_tensor;
    const int type = permeability_tensor_type;
    // The scalar models run for the isotropic type only. They run before the dimension is looked
    // at, so their pending element values are set whatever the dimension.
    const double scalar = type == 0 ? IsotropicPermeability(*this, e) : 0.0;
    if (type == 0)
    {
        switch (geo_dimension)
        {
            case 2:
                k[0] = k[3] = scalar;
                k[1] = k[2] = 0.0;
                break;
            case 3:
                // In a row-major 3 x 3 tensor the diagonal lies at 0, 4 and 8, the multiples of 4.
                for (int i = 0; i < 9; ++i)
                    k[i] = i % 4 == 0 ? scalar : 0.0;
                break;
            // Only the first entry is written here; the others keep what an earlier call left, so
            // callers must read no more than the tensor's dimension.
            default:
                k[0] = scalar;
        }
        return k;
    }
    if (geo_dimension == 1)
    {
        // A line has one permeability: the first value given.
        k[0] = pt[0];
        return k;
    }
    if (geo_dimension != 2 && geo_dimension != 3)
        return k;
    const int d = static_cast<int>(geo_dimension);
    if (type == 1)
    {
        double diagonal[3] = {pt[0], pt[1], pt[2]};
        // The input diagonal is replaced as a whole by the flow process's values, one variable per
        // axis.
        if (permeability_model == 8 && porosity_model == 13)
        {
            const CQVProcess* flow =
                Require(Model().FlowProcess(), *this, "a flow process", "PermeabilityTensor");
            constexpr const char* kNames[] = {"PERMEABILITY", "PERMEABILITY_YY", "PERMEABILITY_ZZ"};
            // Reading stops at the dimension, so a two-dimensional model does not need
            // PERMEABILITY_ZZ.
            for (int i = 0; i < d; ++i)
                diagonal[i] = Model().ElementValue(
                    flow, e,
                    NewElementSlot(flow, kNames[i], "CMediumProperties::PermeabilityTensor"));
        }
        // Diagonal entries are d + 1 apart: for d = 2, indices 0 and 3 take diagonal[0] and
        // diagonal[1], and the rest become zero.
        for (int i = 0; i < d * d; ++i)
            k[i] = i % (d + 1) == 0 ? diagonal[i / (d + 1)] : 0.0;
        return k;
    }
    // The input is already row-major for the medium's dimension, so in two dimensions the first
    // four values form the tensor.
    for (int i = 0; i < d * d; ++i)
        k[i] = pt[i];
    return k;
}

double CMediumProperties::NonlinearFlowFunction(long e, int gauss_point, double, double,
                                                FiniteElement::CElement*)
{
    if (flowlinearity_model != 4 && flowlinearity_model != 5)
    {
        trx::FatalError("***ERROR: not supported flow linearity model ", flowlinearity_model, '\n');
    }
    double v[3];
    if (!Model().GaussPointVelocity(e, gauss_point, 0, v))
        trx::FatalError(
            "Error in CMediumProperties::NonlinearFlowFunction: no Gauss-point "
            "velocities of element ",
            e, "\n");
    const double speed = MVecNorm(v, 3);
    // The factor falls as the speed rises: with a1 = 1, a2 = 50 and speed 0.02 it is 1/(1 + 1) =
    // 0.5. At rest it is 1/a1, so a1 must not be zero.
    if (flowlinearity_model == 4)
        return 1.0 / (forchheimer_a2 * speed + forchheimer_a1);
    // Without flow the formula below reduces to 1, so the permeability evaluation and its side
    // effects are skipped.
    if (speed == 0.0)
        return 1.0;
    // Only the first tensor entry scales the speed term, also for anisotropic media. The call
    // refills the shared tensor buffer and may set pending element values, so a tensor pointer
    // obtained earlier does not keep its contents.
    return 1.0 / (forchheimer_a2 * PermeabilityTensor(e)[0] * speed + 1.0);
}
