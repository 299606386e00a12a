// Porosity and permeability of a medium: the porosity models, the
// permeability tensor with its porosity-dependent models, the stress,
// effective-stress, strain, pressure and Forchheimer factors, and the
// permeability-porosity laws of the reaction coupling.

#include <cmath>
#include <iostream>
#include <limits>
#include <string>

#include "base/fatal_error.h"
#include "base/message_log.h"
#include "control/numerics.h"
#include "control/time_curves.h"
#include "control/time_discretization.h"
#include "fem/gauss_values.h"
#include "materials/medium_element_access.h"
#include "materials/medium_properties.h"
#include "math/vector_helpers.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mechanics/stress_invariants.h"
#include "mesh/fem_mesh.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
using medium_access::Access;
using Element = FiniteElement::CFiniteElementStd;

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// The tensor buffer of PermeabilityTensor, shared by all media.
double permeability_buffer[9] = {};

double CurveValue(int curve, double x)
{
    int valid = 0;
    return GetCurveValue(curve, 0, x, valid);
}

std::string ProcessTypeOf(const CQVProcess* process)
{
    return process ? process->TypeName() : std::string("no process");
}

// The new-level slot of an element variable the process must hold.
int NewElementSlot(const CQVProcess* process, const char* name, const char* where)
{
    return process->RequireElementValueSlot(name, false, where) + 1;
}

// The process a medium function needs; a missing one ends the run.
CQVProcess* Require(CQVProcess* process, const CMediumProperties& m, const char* what,
                    const char* where)
{
    if (!process)
        trx::FatalError("Error in CMediumProperties::", where, ": medium ", m.name, " needs ", what,
                        "\n");
    return process;
}

// The first process of one of the types, in registry order.
CQVProcess* FirstProcessOfTypes(std::initializer_list<ProcessType> types)
{
    for (CQVProcess* p : process_registry)
        for (ProcessType t : types)
            if (p->getType() == t)
                return p;
    return nullptr;
}

// Stress component i of element e at Gauss point g.
double GaussStress(long e, int g, int i, const char* where)
{
    const CElementGaussStress* record =
        e >= 0 && e < static_cast<long>(gauss_stress_registry.size()) ? gauss_stress_registry[e]
                                                                       : nullptr;
    if (!record || i >= record->ComponentCount() || g < 0 || g >= record->GaussPointCount())
        trx::FatalError("Error in CMediumProperties::", where, ": no Gauss-point stress of element ",
                        e, " at Gauss point ", g, "\n");
    return record->Stress(i, g);
}

// Value of the element's distributed property of that name.
double DistributedValue(const CMediumProperties& m, long e, const char* property)
{
    if (m.mesh && e >= 0 && e < static_cast<long>(m.mesh->elements.size()))
    {
        const auto& names = m.mesh->element_property_names;
        const auto& values = m.mesh->elements[e]->element_property_values;
        for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
            if (names[i] == property)
                return values[i];
    }
    trx::FatalError("Error in CMediumProperties: medium ", m.name, " has no distributed property ",
                    property, " for element ", e, "\n");
}

// The solid of element e's material group (the medium process's mesh).
CSolidProperties* SolidOfElement(const CMediumProperties& m, long e, const char* where)
{
    const CFEMesh* mesh = m.process ? m.process->mesh : nullptr;
    if (mesh && e >= 0 && e < static_cast<long>(mesh->elements.size()))
    {
        const int group = mesh->elements[e]->patch_index;
        if (group >= 0 && group < static_cast<int>(solid_registry.size()) && solid_registry[group])
            return solid_registry[group];
    }
    trx::FatalError("Error in CMediumProperties::", where, ": no solid for element ", e,
                    " of medium ", m.name, "\n");
}

// Time-weighted value of a node variable for the porosity: at the element's
// current point (evaluation mode 0) or as node means (mode 2). With
// `element_theta` the weight is the one of the numerics of the variable's
// process.
double DependentValue(const CMediumProperties& m, const std::string& name, const Element* element,
                      double theta, bool element_theta)
{
    const CQVProcess* owner = PCSFindByVariableName(name);
    if (!owner)
        trx::FatalError("Error in CMediumProperties::Porosity: the variable ", name,
                        " of the porosity of medium ", m.name, " (process ",
                        ProcessTypeOf(m.process), ") belongs to no process\n");
    const int slot = owner->RequireNodeValueSlot(name, false, "CMediumProperties::Porosity");
    if (element_theta)
        theta = owner->numerics ? owner->numerics->linear_time_weighting : 1.0;
    const auto& access = Access();
    if (m.porosity_evaluation_mode == 2)
        return (1.0 - theta) * access.AverageNodeValues(element, owner, slot) +
               theta * access.AverageNodeValues(element, owner, slot + 1);
    return (1.0 - theta) * access.Interpolate(element, owner, slot) +
           theta * access.Interpolate(element, owner, slot + 1);
}

// A node variable of the element's deformation process at its current
// point.
double DeformationValue(const Element* element, const char* name, const char* where)
{
    const CQVProcess* deformation = Access().DeformationProcess(element);
    if (!deformation)
        trx::FatalError("Error in CMediumProperties::", where,
                        ": the element has no deformation process for ", name, "\n");
    return Access().Interpolate(element, deformation,
                                deformation->RequireNodeValueSlot(name, false, where));
}

// Number of strain components of the element: its dimension, 3 when it is
// axisymmetric.
int StrainComponentCount(const Element* element)
{
    return Access().Axisymmetric(element) ? 3 : Access().CoordinateSystem(element) / 10;
}

double VolumetricStrain(const Element* element, const char* where)
{
    constexpr const char* kStrains[] = {"STRAIN_XX", "STRAIN_YY", "STRAIN_ZZ"};
    const int count = StrainComponentCount(element);
    double sum = 0.0;
    for (int i = 0; i < count && i < 3; ++i)
        sum += DeformationValue(element, kStrains[i], where);
    return sum;
}

// The curve value at the first principal stress of the element's
// deformation-process stresses at its current point.
double PrincipalStressCurveFactor(int curve, const Element* element, const char* where)
{
    constexpr const char* kStresses[] = {"STRESS_XX", "STRESS_YY", "STRESS_ZZ",
                                         "STRESS_XY", "STRESS_XZ", "STRESS_YZ"};
    const int dimension = Access().CoordinateSystem(element) / 10;
    const int components = dimension == 3 ? 6 : 4;
    double stress[6] = {};
    for (int i = 0; i < components; ++i)
        stress[i] = DeformationValue(element, kStresses[i], where);
    double principal[3], directions[9];
    PrincipalStresses(stress, principal, directions,
                      Access().Axisymmetric(element) ? 3 : dimension);
    return CurveValue(curve, principal[0]);
}

// Porosity by the model, for element e evaluated through `element`.
double EvaluatePorosity(CMediumProperties& m, long e, const Element* element, double theta,
                        bool of_element)
{
    const char* unknown = "Unknown porosity model!";
    auto report_unknown = [&] {
        if (of_element)
            LogLine(unknown);
        else
            std::cout << unknown << '\n';
        return m.porosity;
    };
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
            return m.porosity =
                       CurveValue(m.porosity_curve, DependentValue(m, p->primary_variable_names[0],
                                                                   element, theta, of_element));
        }
        case 1:
            return m.porosity = m.porosity_model_values[0];
        case 4:
            return m.porosity = m.PorositySwellingInterlayer(e, value_of(0), value_of(1));
        case 7:
        {
            const int g = Access().GaussPoint(element);
            const double mean = (GaussStress(e, g, 0, "Porosity") + GaussStress(e, g, 1, "Porosity") +
                                 GaussStress(e, g, 2, "Porosity")) /
                                3.0;
            return m.porosity = CurveValue(m.porosity_curve, -mean);
        }
        case 11:
            return m.porosity = of_element ? m.porosity_model_values[0]
                                           : DistributedValue(m, e, "POROSITY");
        case 12:
            return m.porosity = m.PorosityVolumetricStrain(e, m.porosity_model_values[0],
                                                           const_cast<Element*>(element));
        case 13:
        {
            const CQVProcess* flow =
                Require(PCSGetFlowProcess(), m, "a flow process for porosity model 13", "Porosity");
            return m.porosity = flow->ElementValueAt(
                       e, NewElementSlot(flow, "POROSITY", "CMediumProperties::Porosity"));
        }
        default:
            // Models 2, 3, 5, 6 and 10 compute nothing here, like unknown ones.
            return report_unknown();
    }
}
}  // namespace

double KozenyCarman(double k0, double n0, double n)
{
    if (k0 <= 0.0 || n0 <= 0.0 || n0 >= 1.0 || n <= 0.0 || n >= 1.0)
        return k0;
    return k0 * std::pow((1.0 - n0) / (1.0 - n), 2.0) * std::pow(n / n0, 3.0);
}

double CMediumProperties::PermeabilityPorosityPowerLaw(double k0, double n0, double n) const
{
    auto inside = [](double x) { return x > 0.0 && x < 1.0; };
    if (!inside(k0) || !inside(n0) || !inside(n))
        return k0;
    const double nc = permeability_porosity_update_values[0];
    const double m = permeability_porosity_update_values[1];
    return k0 * std::pow((n - nc) / (n0 - nc), m);
}

double CMediumProperties::Porosity(long e, double theta)
{
    return EvaluatePorosity(*this, e, process ? process->element_object : nullptr, theta, false);
}

double CMediumProperties::PorosityOfElement(FiniteElement::CFiniteElementStd* element)
{
    return EvaluatePorosity(*this, Access().Index(element), element, 1.0, true);
}

double CMediumProperties::PorositySwellingInterlayer(long e, double saturation, double temperature)
{
    const auto& p = porosity_model_values;
    const char* where = "CMediumProperties::PorositySwellingInterlayer";
    CQVProcess* pcs = Require(process, *this, "a process for porosity model 4",
                              "PorositySwellingInterlayer");
    const double t = (temperature >= 0.0 && temperature <= 600.0) ? temperature : 298.0;
    const double permittivity = std::exp(-0.00456 * (t - 273.0)) + 87.0;
    const double length =
        std::sqrt(8.854e-12 * permittivity * 8.31451 * t / (2000.0 * 96484.6 * 96484.6 * p[4]));
    const double solid_density =
        std::fabs(SolidOfElement(*this, e, "PorositySwellingInterlayer")->Density(1.0));
    const double k = length * p[1] * p[2] * p[3] * solid_density * 1000.0;
    pcs->SetElementValueAt(e, NewElementSlot(pcs, "POROSITY_IL", where),
                           k * std::pow(saturation, p[6]));
    const double swelling = k * (std::pow(saturation, p[6]) - std::pow(p[5], p[6]));
    double n = p[0] - swelling;
    if (n < p[7])
        n = p[7];
    pcs->SetElementValueAt(e, NewElementSlot(pcs, "POROSITY", where), n);

    double n_sw = swelling - (p[0] - k * std::pow(p[5], p[6]) - p[7]);
    if (n_sw <= 0.0)
        n_sw = 0.0;
    const int sw_new = NewElementSlot(pcs, "n_sw", where);
    if (current_time == current_dt)
        pcs->SetElementValueAt(e, sw_new - 1, n_sw);
    if (current_time == current_dt || current_time >= 2.0 * current_dt)
        pcs->SetElementValueAt(e, sw_new, n_sw);
    const double rate = pcs->ElementValueAt(e, sw_new) - pcs->ElementValueAt(e, sw_new - 1);
    const int rate_new = NewElementSlot(pcs, "n_sw_rate", where);
    if (current_time == current_dt)
        pcs->SetElementValueAt(e, rate_new - 1, rate);
    pcs->SetElementValueAt(e, rate_new, rate);
    return n;
}

double CMediumProperties::PorosityVolumetricStrain(long, double n0,
                                                   FiniteElement::CFiniteElementStd* element)
{
    const double n = n0 + VolumetricStrain(element, "PorosityVolumetricStrain");
    return n < kEpsilon ? 1e-6 : n;
}

// The scalar permeability of an isotropic medium by permeability_model.
static double IsotropicPermeability(CMediumProperties& m, long e)
{
    const char* where = "CMediumProperties::PermeabilityTensor";
    const double pt0 = m.permeability_tensor[0];
    switch (m.permeability_model)
    {
        case 2:
            return DistributedValue(m, e, "PERMEABILITY");
        case 3:
        case 4:
        {
            CQVProcess* flow = Require(
                FirstProcessOfTypes({ProcessType::GROUNDWATER_FLOW, ProcessType::LIQUID_FLOW,
                                     ProcessType::RICHARDS_FLOW}),
                m, "a GROUNDWATER_FLOW, LIQUID_FLOW or RICHARDS_FLOW process", "PermeabilityTensor");
            const double n = flow->ElementValueAt(e, NewElementSlot(flow, "POROSITY", where));
            const int k_new = NewElementSlot(flow, "PERMEABILITY", where);
            flow->SetElementValueAt(e, k_new - 1, flow->ElementValueAt(e, k_new));
            const double k0 = m.permeability_porosity_k0, n0 = m.permeability_porosity_n0;
            double k = k0;
            if (!(k0 < 1e-40 || k0 > 1.0 || n0 <= 0.0 || n0 >= 1.0 || n <= 0.0 || n >= 1.0))
            {
                k = k0 * std::pow(n / n0, 3.0);
                if (m.permeability_model == 4)
                    k *= std::pow((1.0 - n0) / (1.0 - n), 2.0);
            }
            flow->SetElementValueAt(e, k_new, k);
            return k;
        }
        case 5:
        case 6:
        case 7:
        {
            if (current_time_step <= 1)
                return pt0;
            const CQVProcess* flow = Require(
                FirstProcessOfTypes({ProcessType::GROUNDWATER_FLOW, ProcessType::LIQUID_FLOW}), m,
                "a GROUNDWATER_FLOW or LIQUID_FLOW process", "PermeabilityTensor");
            const double n = flow->ElementValueAt(e, NewElementSlot(flow, "POROSITY", where));
            const auto& v = m.permeability_porosity_model_values;
            const double nc = v[0], k_ref = v[1], exponent = v[2], a = v[3];
            const double x = (n / nc - nc) / (1.0 - nc);
            double k = 0.0;
            if (m.permeability_model == 5)
                k = k_ref * std::pow(n / nc, 3.1666666666666665);
            else if (m.permeability_model == 6)
                k = k_ref * ((1.0 - exponent) * x * x + exponent * x * x * x);
            else
                k = k_ref * (std::pow(x, exponent) + a) / (a + 1.0);
            CQVProcess* own = Require(m.process, m, "a process", "PermeabilityTensor");
            own->SetElementValueAt(e, NewElementSlot(own, "PERMEABILITY", where), k);
            return k;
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
                for (int i = 0; i < 9; ++i)
                    k[i] = i % 4 == 0 ? scalar : 0.0;
                break;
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
        if (permeability_model == 8 && porosity_model == 13)
        {
            const CQVProcess* flow =
                Require(PCSGetFlowProcess(), *this, "a flow process", "PermeabilityTensor");
            constexpr const char* kNames[] = {"PERMEABILITY", "PERMEABILITY_YY", "PERMEABILITY_ZZ"};
            for (int i = 0; i < d; ++i)
                diagonal[i] = flow->ElementValueAt(
                    e, NewElementSlot(flow, kNames[i], "CMediumProperties::PermeabilityTensor"));
        }
        for (int i = 0; i < d * d; ++i)
            k[i] = i % (d + 1) == 0 ? diagonal[i / (d + 1)] : 0.0;
        return k;
    }
    for (int i = 0; i < d * d; ++i)
        k[i] = pt[i];
    return k;
}

void CMediumProperties::PermeabilityFunctionStress(double* factors, double temperature)
{
    if (permeability_stress_model != 2 && permeability_stress_model != 3)
        return;
    auto& c = stress_permeability_coefficients;
    const auto& access = Access();
    const long e = access.Index(current_element);
    const int g = access.GaussPoint(current_element);
    const bool recorded = !gauss_stress_registry.empty();
    double xyz[3] = {0.0, 0.0, 0.0};
    if (!recorded)
        access.GaussPointCoordinates(current_element, xyz);
    // Stress component i: the Gauss-point record, else the linear expression
    // whose constant stands at coefficient `first` + 4 i.
    auto stress = [&](int i, int first) {
        if (recorded)
            return GaussStress(e, g, i, "PermeabilityFunctionStress");
        const int b = first + 4 * i;
        return c[b] + c[b + 1] * xyz[0] + c[b + 2] * xyz[1] + c[b + 3] * xyz[2];
    };
    if (permeability_stress_model == 2)
    {
        const double b0 = std::cbrt(6.0 * permeability_tensor[0] / c[5]);
        double b[3];
        for (int i = 0; i < 3; ++i)
            b[i] = c[0] * std::exp(c[1] * stress(i, 6) / (8314.41 * temperature)) + c[2 + i];
        for (int i = 0; i < 3; ++i)
        {
            const double bj = b[(i + 1) % 3], bk = b[(i + 2) % 3];
            factors[i] = (bj * bj * bj + bk * bk * bk) / (2.0 * b0 * b0 * b0);
        }
        return;
    }
    double p = access.PorePressure(current_element);
    if (p < 0.0)
        p = 0.0;
    // Hydraulic aperture of a normal stress s in MPa.
    auto aperture = [&](double s) {
        const double mechanical = c[1] - (s / (s / c[3] - c[2]) + c[4] + c[5] + c[6]);
        return mechanical * mechanical <= mechanical ? mechanical * mechanical : mechanical;
    };
    const double h_a = aperture(c[7]), h_b = aperture(c[8]);
    double h[3];
    for (int i = 0; i < 3; ++i)
    {
        h[i] = aperture((stress(i, 9) - p) * 1e-6);
        c[21 + i] = h[i] / std::pow(c[0], 2.5);
    }
    factors[0] = std::pow(h[0] / h_a, 2.0);
    const int dimension = access.CoordinateSystem(current_element) / 10;
    if (dimension == 2)
        factors[1] = (std::pow(h[2] / h_b, 2.0) + factors[0]) / 2.0;
    else if (dimension == 3)
    {
        factors[1] = std::pow(h[1] / h_b, 2.0);
        factors[2] = (factors[0] + factors[1]) / 2.0;
    }
}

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
    double aperture = (jrc / 5.0) * (0.2 * ucs / jcs - 0.1);
    double first_aperture = 0.0, stiffness = 0.0, closure = 0.0, decrease[3] = {};
    for (int k = 0; k < 4; ++k)
    {
        const Cycle& q = kCycles[k];
        if (k == 0)
            first_aperture = aperture;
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
                                                        FiniteElement::CFiniteElementStd* element)
{
    if (permeability_effstress_model != 1)
        return 1.0;
    return PrincipalStressCurveFactor(permeability_strain_model_values[3], element,
                                      "CMediumProperties::PermeabilityFunctionEffStress");
}

double CMediumProperties::StorageFunctionEffStress(long, int,
                                                   FiniteElement::CFiniteElementStd* element)
{
    if (storage_effstress_model != 1)
        return 1.0;
    return PrincipalStressCurveFactor(storage_effstress_curve, element,
                                      "CMediumProperties::StorageFunctionEffStress");
}

double CMediumProperties::PermeabilityFunctionStrain(long, int,
                                                     FiniteElement::CFiniteElementStd* element)
{
    const char* where = "CMediumProperties::PermeabilityFunctionStrain";
    const auto& v = permeability_strain_model_values;
    if (permeability_strain_model < 1 || permeability_strain_model > 5)
        return 1.0;
    const double plastic = DeformationValue(element, "STRAIN_PLS", where);
    const double volumetric = VolumetricStrain(element, where);
    auto positive_curve = [](int curve, double x) {
        const double value = CurveValue(curve, x);
        return value > 0.0 ? value : 1.0;
    };
    switch (permeability_strain_model)
    {
        case 1:
            return positive_curve(v[0], volumetric);
        case 2:
            return positive_curve(v[0], plastic);
        case 3:
            return plastic > 0.0 ? positive_curve(v[1], plastic) : positive_curve(v[0], volumetric);
        case 4:
        {
            double g = 1.0;
            if (plastic > 0.0)
            {
                g = CurveValue(v[1], plastic);
                if (g < 1.0)
                    g = 1.0;
            }
            return g * positive_curve(v[0], volumetric);
        }
        default:
        {
            const double threshold = v[3] > 0 ? CurveValue(v[3], volumetric) : v[0];
            const double f = threshold >= volumetric ? 1.0 - (threshold - volumetric) * v[1]
                                                     : 1.0 + (volumetric - threshold) * v[2];
            return MClamp(v[4], f, v[5]);
        }
    }
}

double CMediumProperties::PermeabilityFunctionPressure(long, double pressure)
{
    if (permeability_pressure_model == 10 && process &&
        process->getType() == ProcessType::MULTI_PHASE_FLOW)
        return CurveValue(static_cast<int>(permeability_pressure_model_values[0]), pressure);
    return 1.0;
}

double CMediumProperties::NonlinearFlowFunction(long e, int gauss_point, double, double,
                                                FiniteElement::CFiniteElementStd*)
{
    if (flowlinearity_model != 4 && flowlinearity_model != 5)
    {
        std::cout << "***ERROR: not supported flow linearity model " << flowlinearity_model << '\n';
        return 1.0;
    }
    if (e < 0 || e >= static_cast<long>(gauss_values_registry.size()))
        trx::FatalError("Error in CMediumProperties::NonlinearFlowFunction: no Gauss-point "
                        "velocities of element ",
                        e, "\n");
    double v[3];
    gauss_values_registry[e]->GetVelocity(gauss_point, v);
    const double speed = MVecNorm(v, 3);
    if (flowlinearity_model == 4)
        return 1.0 / (forchheimer_a2 * speed + forchheimer_a1);
    if (speed == 0.0)
        return 1.0;
    return 1.0 / (forchheimer_a2 * PermeabilityTensor(e)[0] * speed + 1.0);
}
