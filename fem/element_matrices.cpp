// Element-matrix calculators of the single-variable kinds: consistent and
// lumped mass, Laplace, and the content and storage matrices of mass
// transport, and the pass that builds all matrices of mass transport at
// once. Each integrates its coefficient over the element's Gauss rule and
// adds to the matrix (which its builder zeroed).

#include <algorithm>
#include <cmath>
#include <iostream>

#include "base/fatal_error.h"
#include "fem/element_std.h"
#include "fem/element_std_internal.h"
#include "fem/gauss_values.h"
#include "fem/medium_element_values.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"

namespace FiniteElement
{
using namespace element_detail;

namespace
{
constexpr const char* kNoContentKind = "Fatal error in CalCoefContent: No valid PCS type\n";
constexpr const char* kNoStorageKind = "Fatal error in CalCoefStorage: No valid PCS type\n";

// m(a, b) += N_a c N_b over n nodes, all entries.
void AddShapeProducts(double* m, int stride, const double* shape, int n, double c)
{
    for (int a = 0; a < n; ++a)
    {
        const double ca = shape[a] * c;
        double* row = m + a * stride;
        for (int b = 0; b < n; ++b)
            row[b] += ca * shape[b];
    }
}

// The lower triangle (b <= a) of m(a, b) += N_a c N_b over n nodes (Assign:
// m(a, b) = N_a c N_b); the upper one is its mirror (MirrorLowerTriangle).
template <bool Assign = false>
void AddLowerShapeProducts(double* m, int stride, const double* shape, int n, double c)
{
    for (int a = 0; a < n; ++a)
    {
        const double ca = shape[a] * c;
        double* row = m + a * stride;
        for (int b = 0; b <= a; ++b)
            row[b] = Assign ? ca * shape[b] : row[b] + ca * shape[b];
    }
}

void MirrorLowerTriangle(double* m, int stride, int n)
{
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < a; ++b)
            m[b * stride + a] = m[a * stride + b];
}

// matrix(i, j) += N_i c fkt N_j over the element's Gauss points, c =
// coefficient() at each point.
template <class Coefficient>
void IntegrateShapeProducts(CFiniteElementStd& e, Math_Group::Matrix* matrix,
                            Coefficient coefficient)
{
    double* m = Entries(matrix);
    const int stride = matrix->Cols();
    int i = 0, j = 0, k = 0;
    for (int g = 0; g < e.gauss_point_count; ++g)
    {
        const double fkt = e.GetGaussData(g, i, j, k);
        e.EvaluateShapeFunctions(1);
        AddShapeProducts(m, stride, e.shape, e.node_count, coefficient() * fkt);
    }
}
}  // namespace

namespace
{
// Porosity models giving a constant or a value of the element (model 0
// interpolates at the point, 4 and 7 read point values, 12 the strain there).
bool ElementPorosity(const CMediumProperties& m)
{
    return m.porosity_model == 1 || m.porosity_model == 11 || m.porosity_model == 13;
}

// Permeability models reading constants or values of the element only (3 to
// 7 compute from, and update, element values of the flow process).
bool ElementPermeabilityModel(const CMediumProperties& m)
{
    return m.permeability_model < 3 || m.permeability_model > 7;
}
}  // namespace

bool CFiniteElementStd::ElementLaplaceCoefficient() const
{
    if (medium == nullptr || !ElementPermeabilityModel(*medium))
        return false;
    switch (process_kind)
    {
        case 0:
            // Viscosity model 1 is a constant; the effective-stress and stress
            // factors read the point.
            return fluid != nullptr && fluid->viscosity_model == 1 &&
                   medium->permeability_effstress_model <= 0 &&
                   medium->permeability_stress_model <= 1;
        case 2:
            return medium->flowlinearity_model <= 0;
        default:
            return false;
    }
}

bool CFiniteElementStd::ElementMassCoefficient() const
{
    if (medium == nullptr)
        return false;
    switch (process_kind)
    {
        case 0:
            // The storage is the medium's; a compressibility model of 1 or
            // more takes the pressure at the point.
            return fluid != nullptr && ElementPorosity(*medium) &&
                   fluid->compressibility_model_pressure < 1 && deformation_process == nullptr &&
                   medium->storage_effstress_model <= 0;
        case 2:
            return medium->unconfined_flow_group < 1 || ElementPorosity(*medium);
        default:
            return false;
    }
}

bool CFiniteElementStd::UniformLaplaceCoefficient() const
{
    return UniformGaussPoints() && ElementLaplaceCoefficient();
}

bool CFiniteElementStd::UniformMassCoefficient() const
{
    return UniformGaussPoints() && ElementMassCoefficient();
}

bool CFiniteElementStd::UniformFluidDensity() const
{
    return fluid != nullptr && fluid->density_model == 1 && UniformGaussPoints();
}

void CFiniteElementStd::CalcMass()
{
    if (process_kind == 3)
    {
        CalcUpwindedTwoPhaseMass();
        return;
    }
    const int n = node_count;
    double* m = Entries(mass);
    const int stride = mass->Cols();
    if (SupgMethod(*process) > 0)
    {
        // M_ij += (N_i + tau W_i) c N_j: not symmetric.
        const CElementGaussValues& record = GaussRecord(0, "CFiniteElementStd::CalcMass");
        int i = 0, j = 0, k = 0;
        for (int g = 0; g < gauss_point_count; ++g)
        {
            const double fkt = GetGaussData(g, i, j, k);
            EvaluateShapeFunctions(1);
            GlobalShapeGradients(1);
            const double c = CalCoefMass() * fkt;
            const double v[3] = {record.velocity(0, g), record.velocity(1, g),
                                 record.velocity(2, g)};
            double tau = 0.0;
            CalcSUPGWeightingFunction(v, g, tau, supg_weights);
            for (int a = 0; a < n; ++a)
            {
                const double ca = (shape[a] + tau * supg_weights[a]) * c;
                double* row = m + a * stride;
                for (int b = 0; b < n; ++b)
                    row[b] += ca * shape[b];
            }
        }
        return;
    }
    const double* products = UniformMassCoefficient() ? UniformShapeProducts() : nullptr;
    if (products != nullptr)
    {
        const double measure = GetUniformGaussData();
        EvaluateShapeFunctions(1);
        const double c = CalCoefMass() * measure;
        for (int a = 0; a < n; ++a)
        {
            double* row = m + a * stride;
            for (int b = 0; b < n; ++b)
                row[b] += c * products[a * n + b];
        }
        return;
    }
    int i = 0, j = 0, k = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double fkt = GetGaussData(g, i, j, k);
        EvaluateShapeFunctions(1);
        AddLowerShapeProducts(m, stride, shape, n, CalCoefMass() * fkt);
    }
    MirrorLowerTriangle(m, stride, n);
}

double CFiniteElementStd::LumpedVolume(bool area_factor)
{
    double volume = 0.0;
    if (axisymmetric)
    {
        int i = 0, j = 0, k = 0;
        for (int g = 0; g < gauss_point_count; ++g)
            volume += GetGaussData(g, i, j, k);
    }
    else
        // The thickness or cross-section factor of a 1-D or 2-D element, as
        // the Gauss weights carry it.
        volume = mesh_element->volume *
                 (area_factor && element_dimension < 3 ? mesh_element->area : 1.0);
    return volume;
}

void CFiniteElementStd::CalcLumpedMass()
{
    const int n = node_count;
    *mass = 0.0;
    const double volume = LumpedVolume(true);
    SetCenterPoint();
    const double c = CalCoefMass();
    process->neumann_coefficient = c;
    double* m = Entries(mass);
    const int stride = mass->Cols();
    for (int a = 0; a < n; ++a)
        m[a * stride + a] = volume / n * c;
}

namespace
{
// l(a, b) += f sum_{q, o} dN_q,a T(q, o) dN_o,b over n nodes in d dimensions
// (gradients d x n, tensor d x d, both row-major; Assign: l(a, b) = ...).
// The fixed sizes of the common linear elements unroll.
template <int D, int N, bool Assign = false>
[[gnu::always_inline]] inline void AddLaplace(double* l, int stride, const double* dshape,
                                              const double* tensor, double factor,
                                              int d_runtime = D, int n_runtime = N)
{
    const int d = D > 0 ? D : d_runtime;
    const int n = N > 0 ? N : n_runtime;
    double g[3 * kMaxElementNodes];
    double t[9];
    for (int k = 0; k < d * n; ++k)
        g[k] = dshape[k];
    for (int k = 0; k < d * d; ++k)
        t[k] = tensor[k] * factor;
    for (int a = 0; a < n; ++a)
    {
        double ta[3] = {0.0, 0.0, 0.0};
        for (int o = 0; o < d; ++o)
            for (int q = 0; q < d; ++q)
                ta[o] += g[q * n + a] * t[q * d + o];
        double* row = l + a * stride;
        for (int b = 0; b < n; ++b)
        {
            double sum = 0.0;
            for (int o = 0; o < d; ++o)
                sum += ta[o] * g[o * n + b];
            row[b] = Assign ? sum : row[b] + sum;
        }
    }
}

template <bool Assign = false>
void AddLaplaceOf(int d, int n, double* l, int stride, const double* dshape, const double* tensor,
                  double factor)
{
    if (d == 3 && n == 4)
        AddLaplace<3, 4, Assign>(l, stride, dshape, tensor, factor);
    else if (d == 3 && n == 8)
        AddLaplace<3, 8, Assign>(l, stride, dshape, tensor, factor);
    else if (d == 3 && n == 6)
        AddLaplace<3, 6, Assign>(l, stride, dshape, tensor, factor);
    else if (d == 2 && n == 3)
        AddLaplace<2, 3, Assign>(l, stride, dshape, tensor, factor);
    else if (d == 2 && n == 4)
        AddLaplace<2, 4, Assign>(l, stride, dshape, tensor, factor);
    else
        AddLaplace<0, 0, Assign>(l, stride, dshape, tensor, factor, d, n);
}

// What point g of a flow element of D dimensions and N nodes adds to the
// mass (lower triangle; none without `with_mass`) and Laplace matrices, of
// row stride N, from the kept inverse Jacobian: the gradients as
// KeptPointGradients makes them. First: the point sets the matrices.
template <int D, int N, bool First>
[[gnu::always_inline]] inline void AddFlowPoint(const CElement::RulePoints& r, int g,
                                                const double* tensor, double mass_coefficient,
                                                bool with_mass, double* mass, double* laplace)
{
    const double* geometry = r.geometry + g * r.stride;
    const double fkt = r.weights[g] * std::fabs(geometry[0] * r.area);
    if (with_mass)
        AddLowerShapeProducts<First>(mass, N, r.shapes + g * N, N, mass_coefficient * fkt);
    const double* a = geometry + 1;
    const double* natural = r.natural + g * D * N;
    double grad[D * N];
    for (int i = 0; i < N; ++i)
        for (int c = 0; c < D; ++c)
        {
            double sum = a[c * D] * natural[i];
            for (int k = 1; k < D; ++k)
                sum += a[c * D + k] * natural[k * N + i];
            grad[c * N + i] = sum;
        }
    AddLaplace<D, N, First>(laplace, N, grad, tensor, fkt);
}

// The mass (lower triangle; none without `m`) and Laplace matrices of a flow
// element over the points of its kept inverse Jacobians: the sums over the
// points in local arrays, then stored.
template <int D, int N>
void SetFlowPoints(const CElement::RulePoints& r, const double* tensor, double mass_coefficient,
                   double* m, int ms, double* l, int ls)
{
    if (r.count < 1)
        return;
    double mass[N * N];
    double laplace[N * N];
    const bool with_mass = m != nullptr;
    AddFlowPoint<D, N, true>(r, 0, tensor, mass_coefficient, with_mass, mass, laplace);
    for (int g = 1; g < r.count; ++g)
        AddFlowPoint<D, N, false>(r, g, tensor, mass_coefficient, with_mass, mass, laplace);
    for (int a = 0; a < N; ++a)
    {
        for (int b = 0; with_mass && b <= a; ++b)
            m[a * ms + b] = mass[a * N + b];
        for (int b = 0; b < N; ++b)
            l[a * ls + b] = laplace[a * N + b];
    }
}

// What one Gauss point adds to the matrices of mass transport: the mass
// (lower triangle; none for a coefficient of 0), the dispersion and the
// advection (none unless `advective`).
struct MassTransportPoint
{
    const double* shape;
    const double* dshape;  // global gradients, d x n
    double weight;         // weight x |D|
    double* mass;
    int mass_stride;
    double mass_coefficient;
    double* laplace;
    int laplace_stride;
    const double* dispersion;  // d x d
    double* advection;
    int advection_stride;
    const double* velocity;  // times the advection coefficient
    bool advective;
};

// The point's increments, with the arithmetic of the single calculators; D
// and N above 0 fix the dimension and the node count.
template <int D, int N>
void AddMassTransportPoint(const MassTransportPoint& p, int d_runtime = D, int n_runtime = N)
{
    const int d = D > 0 ? D : d_runtime;
    const int n = N > 0 ? N : n_runtime;
    const double* shape = p.shape;
    if (p.mass_coefficient != 0.0)
    {
        const double c = p.mass_coefficient * p.weight;
        for (int i = 0; i < n; ++i)
        {
            const double ci = shape[i] * c;
            double* row = p.mass + i * p.mass_stride;
            for (int j = 0; j <= i; ++j)
                row[j] += ci * shape[j];
        }
    }
    AddLaplace<D, N>(p.laplace, p.laplace_stride, p.dshape, p.dispersion, p.weight, d, n);
    if (p.advective)
        AddAdvection<D, N>(p.advection, p.advection_stride, shape, p.dshape, n, d, p.velocity,
                           p.weight);
}

void AddMassTransportPointOf(int d, int n, const MassTransportPoint& p)
{
    if (d == 2 && n == 4)
        AddMassTransportPoint<2, 4>(p);
    else if (d == 2 && n == 3)
        AddMassTransportPoint<2, 3>(p);
    else if (d == 3 && n == 4)
        AddMassTransportPoint<3, 4>(p);
    else if (d == 3 && n == 8)
        AddMassTransportPoint<3, 8>(p);
    else if (d == 3 && n == 6)
        AddMassTransportPoint<3, 6>(p);
    else
        AddMassTransportPoint<0, 0>(p, d, n);
}
}  // namespace

bool CFiniteElementStd::UnconfinedLaplace() const
{
    return process_kind == 2 && medium->unconfined_flow_group == 1 && element_dimension == 2 &&
           !(process->mesh != nullptr && process->mesh->HasCrossSection());
}

void CFiniteElementStd::CalcLaplace()
{
    const int n = node_count;
    const int d = problem_dimension;
    double* l = Entries(laplace);
    const int stride = laplace->Cols();
    if (process_kind == 11 || process_kind == 12)
    {
        // Two unknowns; the blocks of a point in increasing order (block 0
        // keeps the saturation the others read).
        int gi = 0, gj = 0, gk = 0;
        for (int g = 0; g < gauss_point_count; ++g)
        {
            const double fkt = GetGaussData(g, gi, gj, gk);
            GlobalShapeGradients(1);
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b)
                {
                    if (process_kind == 11)
                        CalCoefLaplaceMultiphase(false, a * 2 + b);
                    else
                        CalCoefLaplacePSGLOBAL(false, a * 2 + b);
                    AddLaplaceOf(d, n, l + a * n * stride + b * n, stride, dshape,
                                 coefficient_tensor, fkt);
                }
        }
        return;
    }
    if (process_kind == 14)
    {
        // Four unknowns; only the diagonal blocks have a tensor.
        int gi = 0, gj = 0, gk = 0;
        for (int g = 0; g < gauss_point_count; ++g)
        {
            const double fkt = GetGaussData(g, gi, gj, gk);
            GlobalShapeGradients(1);
            EvaluateShapeFunctions(1);
            for (int a = 0; a < 4; ++a)
            {
                CalCoefLaplaceTNEQ(a * 4 + a);
                AddLaplaceOf(d, n, l + a * n * stride + a * n, stride, dshape, coefficient_tensor,
                             fkt);
            }
        }
        return;
    }
    const bool unconfined = UnconfinedLaplace();
    if (!unconfined && UniformLaplaceCoefficient())
    {
        const double measure = GetUniformGaussData();
        GlobalShapeGradients(1);
        CalCoefLaplace(false, gauss_point_count - 1);
        AddLaplaceOf(d, n, l, stride, dshape, coefficient_tensor, measure);
        return;
    }
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double fkt = GetGaussData(g, gi, gj, gk);
        GlobalShapeGradients(1);
        double factor = 1.0;
        if (unconfined)
        {
            // Saturated thickness at the point; a dry point conducts nothing.
            EvaluateShapeFunctions(1);
            double thickness = 0.0;
            for (int a = 0; a < n; ++a)
                thickness += (nodal_new[a] - node_z[a]) * shape[a];
            factor = std::max(thickness, 0.0);
        }
        CalCoefLaplace(false, g);
        AddLaplaceOf(d, n, l, stride, dshape, coefficient_tensor, factor * fkt);
    }
}

bool CFiniteElementStd::CalcFlowMatrices(bool steady)
{
    if ((process_kind != 0 && process_kind != 2) || SupgMethod(*process) > 0 ||
        !ElementLaplaceCoefficient() || UnconfinedLaplace())
        return false;
    const bool lumped = MassLumping(*process);
    const bool consistent_mass = !steady && !lumped;
    if (consistent_mass && !ElementMassCoefficient())
        return false;
    // A linear simplex has one geometry for all points (UniformGaussPoints).
    const bool uniform = UniformGaussPoints();
    const RulePoints* points = uniform ? nullptr : KeptRulePoints();
    if (!uniform && points == nullptr)
        return false;
    if (steady)
        *mass = 0.0;
    else if (lumped)
        CalcLumpedMass();
    if (uniform)
    {
        SetUniformFlowMatrices(consistent_mass);
        return true;
    }
    // The coefficients at the last point (the same at every point; they
    // read no geometry of it).
    SetKeptRulePoint(gauss_point_count - 1);
    EvaluateShapeFunctions(1);
    const double mass_coefficient = consistent_mass ? CalCoefMass() : 0.0;
    CalCoefLaplace(false, gauss_point_count - 1);

    const int n = node_count;
    const int d = problem_dimension;
    double* m = Entries(mass);
    const int ms = mass->Cols();
    double* l = Entries(laplace);
    const int ls = laplace->Cols();
    double* lower_mass = consistent_mass ? m : nullptr;
    const bool inverse = points->natural != nullptr && element_dimension == d;
    if (inverse && d == 2 && n == 4)
        SetFlowPoints<2, 4>(*points, coefficient_tensor, mass_coefficient, lower_mass, ms, l, ls);
    else if (inverse && d == 3 && n == 8)
        SetFlowPoints<3, 8>(*points, coefficient_tensor, mass_coefficient, lower_mass, ms, l, ls);
    else
    {
        if (consistent_mass)
            *mass = 0.0;
        *laplace = 0.0;
        for (int g = 0; g < points->count; ++g)
        {
            const double* geometry = points->geometry + g * points->stride;
            const double fkt = points->weights[g] * std::fabs(geometry[0] * points->area);
            if (consistent_mass)
                AddLowerShapeProducts(m, ms, points->shapes + g * n, n, mass_coefficient * fkt);
            AddLaplaceOf(d, n, l, ls, KeptPointGradients(g), coefficient_tensor, fkt);
        }
    }
    if (consistent_mass)
        MirrorLowerTriangle(m, ms, n);
    return true;
}

void CFiniteElementStd::SetUniformFlowMatrices(bool consistent_mass)
{
    // CalcMass and CalcLaplace at once, on the same point and in the same
    // order: the sum of weight x |D| and the coefficients once, the Laplace
    // matrix from the kept gradients.
    const double measure = GetUniformGaussData();
    double mass_coefficient = 0.0;
    if (consistent_mass)
    {
        EvaluateShapeFunctions(1);
        mass_coefficient = CalCoefMass() * measure;
    }
    CalCoefLaplace(false, gauss_point_count - 1);
    const int n = node_count;
    AddLaplaceOf<true>(problem_dimension, n, Entries(laplace), laplace->Cols(),
                       KeptPointGradients(0), coefficient_tensor, measure);
    if (!consistent_mass)
        return;
    const double* products = UniformShapeProducts();
    double* m = Entries(mass);
    const int ms = mass->Cols();
    // 0.0 + x, as CalcMass adds to its zeroed matrix: a product -0 is kept as +0.
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            m[a * ms + b] = 0.0 + mass_coefficient * products[a * n + b];
}

void CFiniteElementStd::CalcLaplaceMCF()
{
    const int n = node_count;
    const int d = problem_dimension;
    const int unknowns = std::min(UnknownCount(*process), kMaxMCFUnknowns);
    double* l = Entries(laplace);
    const int stride = laplace->Cols();
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double fkt = GetGaussData(g, gi, gj, gk);
        GlobalShapeGradients(1);
        EvaluateShapeFunctions(1);
        CalCoefLaplaceMCF(g);
        // The tensors hold their diagonals only.
        for (int a = 0; a < unknowns; ++a)
            AddLaplaceOf(d, n, l + a * n * stride + a * n, stride, dshape, mcf_laplace[a], fkt);
    }
}

void CFiniteElementStd::CalCoefContent()
{
    if (process_kind > 10)
        trx::FatalError(kNoContentKind);
    if (process_kind != 6)
        return;
    const double theta = TimeWeight(*process);
    IntegrateShapeProducts(
        *this, content,
        [&] { return ContentChangeCoefficient(MediumPorosity(*medium, element_index, theta)); });
}

double CFiniteElementStd::ContentChangeCoefficient(double n)
{
    const double s_old = FlowSaturationMean(0);
    const double s_new = FlowSaturationMean(1);
    return Component().transport_phase == 10 ? (1.0 - s_new) * n - (1.0 - s_old) * n
                                             : s_new * n - s_old * n;
}

double CFiniteElementStd::StorageCoefficient(double n, CompProperties& component)
{
    return PhaseContent(n, false) * component.CalcElementDecayRate(element_index, process) *
           component.CalcElementRetardationFactor(element_index, 0.0, process);
}

void CFiniteElementStd::CalCoefStorage()
{
    if (process_kind > 10)
        trx::FatalError(kNoStorageKind);
    if (process_kind != 6)
        return;
    const double theta = TimeWeight(*process);
    CompProperties& component = Component();
    IntegrateShapeProducts(
        *this, storage,
        [&]
        { return StorageCoefficient(MediumPorosity(*medium, element_index, theta), component); });
}

bool CFiniteElementStd::CalcMassTransportMatrices()
{
    constexpr const char* kWhere = "CFiniteElementStd::CalcAdvection";
    CQVProcess& p = *process;
    if (process_kind != 6 || medium == nullptr || !ElementPorosity(*medium) || SupgMethod(p) > 0 ||
        (coupled_process != nullptr && coupled_process->type_code == 1212) ||
        MomentumProcess(kWhere) != nullptr)
        return false;
    CompProperties& component = Component();
    const int phase = component.transport_phase;
    if (component.bubble_velocity_model == 1 || (phase != 0 && phase != 10))
        return false;
    const CElementGaussValues& record = GaussRecord(0, kWhere);
    const GaussSlotMatrix& velocity = record.PhaseVelocity(phase == 10);
    if (velocity.Cols() < gauss_point_count)
        return false;

    // The values of the element, once.
    const long e = element_index;
    const double theta = TimeWeight(p);
    const double porosity = MediumPorosity(*medium, e, theta);
    const bool steady = SteadyProcess(p);
    const bool lumped = !steady && MassLumping(p);
    const double mass_coefficient =
        steady || lumped
            ? 0.0
            : component.CalcElementRetardationFactor(e, 0.0, &p) * PhaseContent(porosity, false);
    const double storage_coefficient = StorageCoefficient(porosity, component);
    const double content_coefficient = ContentChangeCoefficient(porosity);
    CMediumProperties::MassDispersionOfElement dispersion;
    medium->MassDispersionElementPart(phase, dispersion);
    // Advection as CalcAdvection builds it: none without a coupled process
    // unless the process's type code is 2 or 5.
    const bool advective = coupled_process != nullptr || p.type_code == 2 || p.type_code == 5;
    const double tu = time_unit_factor;

    if (lumped)
        CalcLumpedMass();

    const int n = node_count;
    const int d = problem_dimension;
    double* m = Entries(mass);
    double* l = Entries(laplace);
    double* a = Entries(advection);
    double* st = Entries(storage);
    double* ct = Entries(content);
    const int ms = mass->Cols(), ls = laplace->Cols(), as = advection->Cols();
    const int ss = storage->Cols(), cs = content->Cols();
    // The velocities, row after row (x, y, z) of `columns` points.
    const double* velocities = velocity.StoredEntries();
    const int columns = velocity.StoredColumns();
    // The kept geometry of the element's rule, read in place; without one
    // the points are set one by one.
    const RulePoints* points = KeptRulePoints();
    // The dispersion tensors of all points first: none waits for the one
    // before.
    double tensors[kMaxGaussPoints][9];
    const int point_count = std::min(gauss_point_count, kMaxGaussPoints);
    for (int g = 0; g < point_count; ++g)
    {
        const double v[3] = {velocities[g], velocities[columns + g], velocities[2 * columns + g]};
        double* k = tensors[g];
        medium->MassDispersionAtPoint(dispersion, g, v, k);
        if (tu != 1.0)
            for (int i = 0; i < d * d; ++i)
                k[i] *= tu;
    }
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < point_count; ++g)
    {
        double fkt;
        const double* N;
        const double* dN;
        if (points != nullptr)
        {
            const double det = points->geometry[g * points->stride];
            fkt = points->weights[g] * std::fabs(det * points->area);
            N = points->shapes + g * n;
            dN = KeptPointGradients(g);
        }
        else
        {
            fkt = GetGaussData(g, gi, gj, gk);
            EvaluateShapeFunctions(1);
            GlobalShapeGradients(1);
            N = shape;
            dN = dshape;
        }
        const double v[3] = {velocities[g], velocities[columns + g], velocities[2 * columns + g]};
        if (storage_coefficient != 0.0)
            AddShapeProducts(st, ss, N, n, storage_coefficient * fkt);
        if (content_coefficient != 0.0)
            AddShapeProducts(ct, cs, N, n, content_coefficient * fkt);
        // The advection coefficient of mass transport is the time unit.
        const double cv[3] = {tu * v[0], tu * v[1], tu * v[2]};
        AddMassTransportPointOf(
            d, n, {N, dN, fkt, m, ms, mass_coefficient, l, ls, tensors[g], a, as, cv, advective});
    }
    if (mass_coefficient != 0.0)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < i; ++j)
                m[j * ms + i] = m[i * ms + j];
    return true;
}
}  // namespace FiniteElement
