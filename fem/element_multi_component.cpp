// The MULTI_COMPONENTIAL_FLOW element (kind 13): one fluid of several
// components. Unknowns, in block order: pressure, temperature and the mass
// fraction of each of the fluid's components. This unit holds the
// coefficient stores (mass, content, advection and the Laplace tensors),
// the block matrices built from them, the buoyancy right-hand side and the
// Gauss-point velocities.

#include <algorithm>
#include <cmath>
#include <ostream>

#include "base/fatal_error.h"
#include "fem/element_std.h"
#include "fem/element_std_internal.h"
#include "fem/gauss_values.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mechanics/solid_properties.h"

namespace FiniteElement
{
using namespace element_detail;

namespace
{
// Builds the element matrices, the buoyancy term and the Gauss-point velocities of a coupled
// pressure, heat and component transport problem. The coefficient routines fill small stores, with
// one entry per pair of unknowns, from fluid, solid and medium properties at an interpolated
// state. The Calc routines then spread each entry over a node-by-node block of the element matrix.
// Advection reads the velocities held in the element's Gauss record, which CalcGaussVelocities
// writes, so the velocities have to be there first. Several coefficient routines also leave the
// medium's porosity in point_porosity.
constexpr int kStride = CFiniteElementStd::kMaxMCFUnknowns;
constexpr double kPi = 3.14159265358979323846;

// Store entry (i, j).
double& At(double* store, int i, int j)
{
    // Rows lie kStride apart even when fewer unknowns are active, so AddBlockProducts must be
    // given kStride beside N. With a stride of 8, entry (2, 3) would sit at index 19.
    return store[i * kStride + j];
}

// The gravity vector of a multi-componential element: g along the last axis
// when the model's vertical axis is z and the element is not head-based; a
// line in a three-dimensional model whose medium is inclined by alpha
// degrees gets (cos a g sin a, 0, sin a g sin a).
bool MCFGravity(const CFiniteElementStd& e, double* G)
{
    // G is zeroed before any test, so a caller may ignore a false return and go on with no
    // gravity, as CalcGaussVelocities does.
    G[0] = G[1] = G[2] = 0.0;
    const int d = e.problem_dimension;
    if (e.coordinate_system % 10 != 2 || e.head_based)
        return false;
    G[d - 1] = gravity_constant;
    if (d == 3 && e.element_dimension == 1 && e.medium->geo_inclination != 0)
    {
        // Replaces the full vertical g set above with its part along the line, whose length is g
        // sin a. For 30 degrees G becomes (0.433 g, 0, 0.25 g), of length 0.5 g.
        const double a = e.medium->geo_inclination * kPi / 180.0;
        G[0] = std::cos(a) * gravity_constant * std::sin(a);
        G[2] = gravity_constant * std::sin(a) * std::sin(a);
    }
    return true;
}
}  // namespace

// Interpolates the new-level unknowns with the shape functions currently in force, so the caller
// decides the point. The nodal array is stored block by block: with 4 nodes, unknown 2 starts at
// entry 8. The buffer needs room for kMaxMCFUnknowns values, and the returned count is capped at
// that number.
int CFiniteElementStd::MCFPointValues(double* values) const
{
    const int unknowns = std::min(UnknownCount(*process), kMaxMCFUnknowns);
    for (int u = 0; u < unknowns; ++u)
        values[u] = InterpolateNodalValues(nodal_new + u * node_count, 1);
    return unknowns;
}

// Fills the storage coefficients at the state given by the current shape functions. The solid is
// required because its density and heat capacity enter the heat and sorption terms, so a missing
// one stops the run here.
void CFiniteElementStd::CalCoefMassMCF()
{
    std::fill(mcf_mass, mcf_mass + kStride * kStride, 0.0);
    if (solid == nullptr)
        trx::FatalError("Error: CFiniteElementStd::CalCoefMassMCF: element ", element_index,
                        " of the MULTI_COMPONENTIAL_FLOW process has no solid (.msp) for its "
                        "material group\n");
    double values[kStride];
    const int N = MCFPointValues(values);
    const double theta = TimeWeight(*process);
    const double rho = fluid->Density(values);
    const double drho_T = fluid->DensityDerivativeTemperature(values);
    const double drho_p = fluid->DensityDerivativePressure(values);
    const double n = point_porosity = medium->Porosity(element_index, theta);
    const double S0 = medium->StorageFunction(element_index, theta);
    const double rho_s = solid->Density(0.0);
    At(mcf_mass, 0, 0) = (S0 + drho_p * n) * rho;
    At(mcf_mass, 0, 1) = rho * n * drho_T;
    At(mcf_mass, 1, 0) = fluid->jtc == "ON" ? values[1] * n * drho_T : 0.0;
    // Heat stored by fluid and solid, weighted by their volume shares. With n = 0.2, fluid 4200
    // and 1000, solid 800 and 2000, the entry is 840000 + 1280000 = 2120000.
    At(mcf_mass, 1, 1) = fluid->SpecificHeatCapacity(values) * rho * n +
                         (1.0 - n) * rho_s * solid->SpecificHeatCapacity(0.0);
    if (fluid->component_count <= 0)
        return;
    for (int k = 2; k < N; ++k)
    {
        // Retardation by sorption on the solid; the component arrays start at unknown 2, hence k -
        // 2. With rho_s = 2000, n = 0.2 and an isotherm value of 1e-4, R = 1 + 0.16 / 0.2 = 1.8.
        // Porosity is a divisor, so it must not be zero.
        const double R = 1.0 + rho_s * (1.0 - n) * fluid->component_isotherm[k - 2] / n;
        At(mcf_mass, 0, k) = fluid->DensityDerivativeConcentration(k, values) * rho * n;
        At(mcf_mass, k, k) = R * n * rho;
    }
}

// Decay of the components, scaled by the same retardation as their storage so that the sorbed part
// decays too. The pressure and temperature rows stay zero, and without components the whole store
// does.
void CFiniteElementStd::CalCoefContentMCF()
{
    std::fill(mcf_content, mcf_content + kStride * kStride, 0.0);
    if (fluid->component_count <= 0)
        return;
    double values[kStride];
    const int N = MCFPointValues(values);
    const double rho = fluid->Density(values);
    const double n = point_porosity = medium->Porosity(element_index, TimeWeight(*process));
    // Unlike the mass store, this one accepts an element without a solid: rho_s = 0 makes R = 1,
    // which means no sorption.
    const double rho_s = solid != nullptr ? solid->Density(0.0) : 0.0;
    for (int k = 2; k < N; ++k)
    {
        const double R = 1.0 + rho_s * (1.0 - n) * fluid->component_isotherm[k - 2] / n;
        At(mcf_content, k, k) = rho * n * R * fluid->component_decay[k - 2];
    }
}

// Fills the factors of v . grad. The pressure row stays zero, because flow enters the pressure
// equation through the Laplace term.
void CFiniteElementStd::CalCoefAdvectionMCF()
{
    std::fill(mcf_advection, mcf_advection + kStride * kStride, 0.0);
    EvaluateShapeFunctions(1);
    double values[kStride];
    const int N = MCFPointValues(values);
    const double rho = fluid->Density(values);
    if (fluid->jtc == "ON")
        At(mcf_advection, 1, 0) = values[1] * fluid->DensityDerivativeTemperature(values) + 1.0;
    At(mcf_advection, 1, 1) = fluid->SpecificHeatCapacity(values) * rho;
    if (fluid->component_count <= 0)
        return;
    for (int k = 2; k < N; ++k)
        At(mcf_advection, k, k) = rho;
}

// Fills one d by d tensor per unknown for the given Gauss point. All nine entries of each tensor
// are cleared first, since only the diagonal is written afterwards.
void CFiniteElementStd::CalCoefLaplaceMCF(int gauss_point_index)
{
    const int d = problem_dimension;
    point_porosity = medium->Porosity(element_index, TimeWeight(*process));
    double values[kStride];
    const int N = MCFPointValues(values);
    const double rho = fluid->Density(values);
    for (double* t : mcf_laplace)
        std::fill(t, t + 9, 0.0);
    // The diagonal of kind (0 flow, 1 heat, 2 mass) times `factor`.
    const auto diagonal = [&](int u, int kind, int component, double factor)
    {
        const double* k = medium->DispersionTensorMCF(gauss_point_index, kind, component, values);
        for (int i = 0; i < d; ++i)
            mcf_laplace[u][i * d + i] = k[i * d + i] * factor;
    };
    diagonal(0, 0, 0, rho);
    diagonal(1, 1, 0, 1.0);
    // The second bound keeps k within the fluid's components, which occupy unknowns 2 to
    // component_count + 1.
    for (int k = 2; k < N && k <= fluid->component_count + 1; ++k)
        diagonal(k, 2, k, rho);
}

void CFiniteElementStd::CalcMassMCF()
{
    const int N = std::min(UnknownCount(*process), kMaxMCFUnknowns);
    EvaluateShapeFunctions(1);
    // The coefficients are evaluated once, before the loop, and are then constant over the
    // element; only the shape functions and weights change from point to point.
    CalCoefMassMCF();
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double fkt = GetGaussData(g, gi, gj, gk);
        EvaluateShapeFunctions(1);
        AddBlockProducts(mass_multi, mcf_mass, kStride, N, fkt, shape, shape, node_count);
    }
}

void CFiniteElementStd::CalcLumpedMassMCF()
{
    const int n = node_count;
    const int N = std::min(UnknownCount(*process), kMaxMCFUnknowns);
    const double volume = LumpedVolume(false);
    SetCenterPoint();
    EvaluateShapeFunctions(1);
    CalCoefMassMCF();
    // Entries are assigned, not added, and only equal node numbers are coupled. With 4 nodes,
    // block (1, 0) and node 2 give row 6, column 2.
    double* m = Entries(mass_multi);
    const int stride = mass_multi->Cols();
    for (int a = 0; a < N; ++a)
        for (int b = 0; b < N; ++b)
        {
            const double c = At(mcf_mass, a, b);
            // The process keeps the last coefficient written, that of block (N - 1, N - 1), after
            // the loops end.
            process->neumann_coefficient = c;
            for (int k = 0; k < n; ++k)
                m[(a * n + k) * stride + b * n + k] = shape[k] * volume * c;
        }
}

void CFiniteElementStd::CalcAdvectionMCF()
{
    const int n = node_count;
    const int d = problem_dimension;
    const int N = std::min(UnknownCount(*process), kMaxMCFUnknowns);
    const CElementGaussValues& record = GaussRecord(0, "CFiniteElementStd::CalcAdvectionMCF");
    CalCoefAdvectionMCF();
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double fkt = GetGaussData(g, gi, gj, gk);
        GlobalShapeGradients(1);
        EvaluateShapeFunctions(1);
        // v_grad[j] is the velocity at point g dotted with the gradient of shape function j. It
        // must start from zero at each point because it is accumulated over the directions.
        double v_grad[kMaxElementNodes] = {};
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < d; ++k)
                v_grad[j] += record.velocity(k, g) * dshape[k * n + j];
        AddBlockProducts(advection, mcf_advection, kStride, N, fkt, shape, v_grad, n);
    }
}

void CFiniteElementStd::CalcContentMCF()
{
    const int N = std::min(UnknownCount(*process), kMaxMCFUnknowns);
    // The store holds diagonal blocks only.
    CalCoefContentMCF();
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double fkt = GetGaussData(g, gi, gj, gk);
        EvaluateShapeFunctions(1);
        AddBlockProducts(content, mcf_content, kStride, N, fkt, shape, shape, node_count);
    }
}

void CFiniteElementStd::AssembleMultiComponentGravityRHS()
{
    double G[3];
    if (!MCFGravity(*this, G))
        return;
    const int n = node_count;
    const int d = problem_dimension;
    std::fill(nodal_rhs, nodal_rhs + n, 0.0);
    double values[kStride];
    const int N = MCFPointValues(values);
    // This density is taken once, before the loop, and multiplies every point's term, whereas
    // rho_point below follows the nodal densities.
    const double rho_0 = fluid->Density(values);
    // Density of each node's new-level unknowns.
    double node_density[kMaxElementNodes];
    for (int i = 0; i < n; ++i)
    {
        double x[kStride];
        for (int u = 0; u < N; ++u)
            x[u] = nodal_new[u * n + i];
        node_density[i] = fluid->Density(x);
    }
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double w = GetGaussData(g, gi, gj, gk);
        GlobalShapeGradients(1);
        EvaluateShapeFunctions(1);
        MCFPointValues(values);
        const double* K = medium->DispersionTensorMCF(g, 0, 0, values);
        double rho_point = 0.0;
        for (int i = 0; i < n; ++i)
            rho_point += shape[i] * node_density[i];
        for (int j = 0; j < n; ++j)
        {
            double sum = 0.0;
            // With gravity along the last axis only k = d - 1 contributes, which leaves the
            // tensor's last diagonal entry times the vertical gradient.
            for (int k = 0; k < d; ++k)
                sum += K[k * d + d - 1] * dshape[k * n + j] * G[k];
            nodal_rhs[j] -= sum * w * rho_0 * rho_point;
        }
    }
    const CQVProcess& p = *process;
    const int s = TensDigitFour(p.type_code) ? deformation_dimension : 0;
    const int shift = dof_shift[s] + dof_shift[p.continuum];
    AddRHS(&shift, 1, 1.0);
}

// Evaluates v = -K (grad p + rho G) at each Gauss point. Pressures and densities are read from the
// process's node values and not from nodal_new, so the element's nodal arrays need not be gathered
// beforehand.
void CFiniteElementStd::CalcGaussVelocities()
{
    constexpr const char* kWhere = "CFiniteElementStd::CalcGaussVelocities";
    SizeElementMatrices();
    SelectMaterials();
    CElementGaussValues& record = GaussRecord(0, kWhere);
    const int n = node_count;
    const int d = problem_dimension;
    const int N = std::min(UnknownCount(*process), kMaxMCFUnknowns);
    // The slots hold two time levels of N unknowns each and the new level starts at N, so fewer
    // than 2 N slots would be read out of range below.
    if (static_cast<int>(variable_slots.size()) < 2 * N)
        MissingVariable(process, primary_name_, kWhere);
    double G[3];
    MCFGravity(*this, G);

    // Each node's new-level unknowns: its density and pressure.
    const CQVProcess& p = *process;
    double node_density[kMaxElementNodes];
    double node_pressure[kMaxElementNodes];
    for (int j = 0; j < n; ++j)
    {
        double x[kStride];
        for (int u = 0; u < N; ++u)
            x[u] = p.node_values[static_cast<std::size_t>(variable_slots[static_cast<std::size_t>(
                N + u)])][static_cast<std::size_t>(nodes[j])];
        node_density[j] = fluid->Density(x);
        node_pressure[j] = x[0];
    }
    // The velocities are accumulated with -= further down, so whatever an earlier call stored has
    // to be cleared first.
    const int stored = record.velocity.StoredColumns();
    for (int i = 0; i < 3; ++i)
        for (int g = 0; g < stored; ++g)
            record.velocity(i, g) = 0.0;
    std::ostream* out = MatrixFile();
    int gi = 0, gj = 0, gk = 0;
    double values[kStride];
    for (int g = 0; g < gauss_point_count; ++g)
    {
        GetGaussData(g, gi, gj, gk);
        GlobalShapeGradients(1);
        EvaluateShapeFunctions(1);
        // The flow tensor at the point's own state; only its diagonal enters.
        for (int u = 0; u < N; ++u)
        {
            values[u] = 0.0;
            for (int j = 0; j < n; ++j)
                values[u] += shape[j] * p.node_values[static_cast<std::size_t>(
                                            variable_slots[static_cast<std::size_t>(N + u)])]
                                                     [static_cast<std::size_t>(nodes[j])];
        }
        const double* K = medium->DispersionTensorMCF(g, 0, 0, values);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < d; ++i)
                record.velocity(i, g) -=
                    (node_pressure[j] * dshape[i * n + j] + shape[j] * node_density[j] * G[i]) *
                    K[i * d + i];
        // The whole record is written after each Gauss point, so columns of later points still
        // show zero and the element's last block is the complete one.
        if (out != nullptr)
        {
            *out << "### Element: " << element_index << "\n";
            *out << "---Velocity of fluid "
                 << "\n";
            record.velocity.Write(*out);
        }
    }
}
}  // namespace FiniteElement
