// The TNEQ element (kind 14): a gas flowing through a reactive solid bed with
// separate gas and solid temperatures. Unknowns, in block order: pressure,
// fluid temperature, solid temperature and vapour mass fraction. This unit
// holds the Gauss-point coefficients (mass, Laplace, advection, content and
// heat-source blocks), their element matrices, the source right-hand side
// and the reaction of the solid over a time step.

#include <algorithm>
#include <cmath>

#include "base/fatal_error.h"
#include "control/time_discretization.h"
#include "fem/element_std.h"
#include "fem/element_std_internal.h"
#include "fem/gauss_values.h"
#include "kinetics/reactive_system_kinetics.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "math/bulirsch_stoer_stepper.h"
#include "mechanics/solid_properties.h"

namespace FiniteElement
{
using namespace element_detail;

namespace
{
// Evaluates, at one Gauss point at a time, the coefficients that couple the four balances, and
// integrates them into the element's block matrices and source vector. The *Blocks methods fill a
// whole coefficient array per point, which the Calc* loops integrate and the CalCoef* methods
// index for a single block. They work on shared state: the loop must first set the Gauss point and
// shape functions, and TNEQPointState then fills tneq_state, from which the fluid properties are
// evaluated. UpdateReactiveSystem integrates the solid density over the time step and stores
// density and reaction rate in the element's Gauss record, where the mass, content and source
// coefficients read them back.
constexpr int kUnknowns = 4;
// Blocks are numbered row by row, equation times 4 plus unknown: block 9 is 2 * 4 + 1, the
// solid-temperature equation acting on the fluid temperature, and 0, 5, 10 and 15 are the diagonal
// ones.
constexpr int kBlocks = kUnknowns * kUnknowns;
// Gas constant of the mixture's molar mass (J/(mol K)).
constexpr double kMolarGasConstant = 8.31441;
// The SINUSOIDAL test solid: density 1 + 0.1 sin(omega t) / (1 - n).
constexpr double kSinusoidalOmega = 6.2832;
constexpr double kSinusoidalAmplitude = 0.1;
// Steps the solid-density stepper may take to cover one time step.
constexpr int kMaxReactionSteps = 100000;

double Square(double x)
{
    return x * x;
}
}  // namespace

// Returns component 0 or 1 from a two-entry cache, so number must be one of these. A missing
// component is cached as null and reported here on use, not while the cache is filled.
CompProperties& CFiniteElementStd::TNEQComponent(int number)
{
    // The size of the registry is the only trigger for a new lookup, which spares a map search at
    // each Gauss point.
    if (tneq_components_for_count_ != component_registry.size())
    {
        for (int k = 0; k < 2; ++k)
        {
            const auto found = component_registry.find(k);
            tneq_components_[k] = found == component_registry.end() ? nullptr : found->second;
        }
        tneq_components_for_count_ = component_registry.size();
    }
    if (tneq_components_[number] == nullptr)
        trx::FatalError("Error: the TNEQ process needs component ", number,
                        " of the component properties (.mcp): the mixture's molar mass and "
                        "the vapour diffusion are theirs\n");
    return *tneq_components_[number];
}

// Checks the three per-point arrays against gauss_point_count once, so that callers may index them
// by Gauss point without checks of their own. The reference is writable although the method is
// const; UpdateReactiveSystem stores its results through it.
CElementGaussValues& CFiniteElementStd::TNEQRecord(const char* where) const
{
    CElementGaussValues& record = GaussRecord(0, where);
    if (record.tneq == nullptr ||
        record.tneq->reaction_rate.size() < static_cast<std::size_t>(gauss_point_count) ||
        record.tneq->solid_density_old.size() < static_cast<std::size_t>(gauss_point_count) ||
        record.tneq->solid_density_new.size() < static_cast<std::size_t>(gauss_point_count))
        trx::FatalError("Error: ", where, ": the Gauss-point record of element ", element_index,
                        " holds no solid densities and reaction rates for its ", gauss_point_count,
                        " Gauss points\n");
    return record;
}

CSolidProperties& CFiniteElementStd::TNEQSolid(const char* where) const
{
    if (solid == nullptr)
        trx::FatalError("Error: ", where, ": element ", element_index,
                        " of the TNEQ process has no solid (.msp) for its material group\n");
    return *solid;
}

// Interpolates pressure, fluid temperature and vapour mass fraction to the current point, weighted
// between old and new time level, and returns the gas density there. With theta = 0.5, an old
// pressure of 100000 and a new one of 120000 give 110000. The solid temperature is not part of
// this state. Callers that need only tneq_state ignore the result.
double CFiniteElementStd::TNEQPointState()
{
    const double theta = TimeWeight(*process);
    const auto weighted = [&](const double* old_values, const double* new_values)
    {
        return theta * InterpolateNodalValues(new_values, 1) +
               (1.0 - theta) * InterpolateNodalValues(old_values, 1);
    };
    tneq_state[0] = weighted(nodal_old, nodal_new);
    tneq_state[1] = weighted(temperature_old, temperature_new);
    tneq_state[2] = weighted(concentration_old, concentration_new);
    return fluid->Density(tneq_state);
}

// Storage coefficients per unit volume. The first row is the derivative of the gas mass n * rho
// with respect to pressure, temperature and mass fraction for an ideal gas, so pressure and
// temperature must not be zero.
void CFiniteElementStd::TNEQMassBlocks(double* c)
{
    std::fill(c, c + kBlocks, 0.0);
    const double n = point_porosity = medium->Porosity(element_index, TimeWeight(*process));
    const double rho = TNEQPointState();
    const double p = tneq_state[0], T = tneq_state[1], x = tneq_state[2];
    const double M0 = TNEQComponent(0).mol_mass, M1 = TNEQComponent(1).mol_mass;
    const double rho_s =
        TNEQRecord("CFiniteElementStd::CalCoefMassTNEQ").tneq->solid_density_new[gauss_point];
    c[0] = n * rho / p;
    c[1] = -(n / T) * rho;
    // Derivative of the mixture's molar mass M0 * M1 / (M0 * x + (1 - x) * M1) by x, times n * p /
    // (R * T). For M0 = 2, M1 = 4 and x = 0.5 the molar-mass part is 2 * 8 / 9, about 1.78; it
    // vanishes when both molar masses are equal.
    c[3] = n * (M1 - M0) * p / (T * kMolarGasConstant) * M0 * M1 / Square(M0 * x + (1.0 - x) * M1);
    c[4] = -n;
    c[5] = rho * n * fluid->SpecificHeatCapacity(tneq_state);
    c[10] = TNEQSolid("CFiniteElementStd::CalCoefMassTNEQ").SpecificHeatCapacity(rho_s) *
            (1.0 - n) * rho_s;
    c[15] = rho * n;
}

// Computes all sixteen coefficients to return one, so a loop over blocks is cheaper through
// TNEQMassBlocks. A block number outside 0 to 15 gives 0.
double CFiniteElementStd::CalCoefMassTNEQ(int block)
{
    double c[kBlocks];
    TNEQMassBlocks(c);
    return block >= 0 && block < kBlocks ? c[block] : 0.0;
}

// Leaves the d x d tensor of one block, row-major, in coefficient_tensor. Only the diagonal blocks
// 0, 5, 10 and 15 conduct or diffuse; for the others the tensor stays zero.
void CFiniteElementStd::CalCoefLaplaceTNEQ(int block)
{
    const int d = problem_dimension;
    double* t = coefficient_tensor;
    std::fill(t, t + 9, 0.0);
    const double theta = TimeWeight(*process);
    const double rho = TNEQPointState();
    const auto diagonal = [&](double value)
    {
        for (int i = 0; i < d; ++i)
            t[i * d + i] = value;
    };
    switch (block)
    {
        case 0:
        {
            // The permeability lands in coefficient_tensor, the same storage as t, and is then
            // scaled in place to rho * k * f_nl / mu, which turns the Darcy velocity into a mass
            // flux.
            ElementPermeability(true);
            const double f_nl =
                medium->flowlinearity_model > 0
                    ? medium->NonlinearFlowFunction(element_index, gauss_point, theta, 0.0, this)
                    : 1.0;
            const double factor = rho / fluid->Viscosity(tneq_state) * f_nl;
            for (int i = 0; i < d * d; ++i)
                t[i] *= factor;
            break;
        }
        case 5:
            point_porosity = medium->Porosity(element_index, theta);
            diagonal(fluid->HeatConductivity(tneq_state) * point_porosity);
            break;
        case 10:
            point_porosity = medium->Porosity(element_index, theta);
            diagonal(TNEQSolid("CFiniteElementStd::CalCoefLaplaceTNEQ").HeatConductivity(0.0) *
                     (1.0 - point_porosity));
            break;
        case 15:
        {
            point_porosity = medium->Porosity(element_index, theta);
            // Called for its effect on medium->tortuosity, which is read below, so it has to come
            // before the product.
            medium->TortuosityFunction(element_index, 0.0, theta);
            const double D =
                TNEQComponent(1).CalcDiffusionCoefficient(element_index, theta, process);
            diagonal(rho * point_porosity * medium->tortuosity * D);
            break;
        }
        default:
            break;
    }
}

void CFiniteElementStd::TNEQAdvectionBlocks(double* c)
{
    std::fill(c, c + kBlocks, 0.0);
    const double rho = TNEQPointState();
    // The pressure term of the fluid's heat balance. It drops out when the fluid takes up the
    // friction heat; otherwise it stays, and with SOLID friction TNEQHeatSourceBlocks adds the
    // dissipation to the solid instead.
    c[4] = medium->GetFrictionPhase() == FrictionPhase::FLUID ? 0.0 : -1.0;
    c[5] = rho * fluid->SpecificHeatCapacity(tneq_state);
    c[15] = rho;
}

double CFiniteElementStd::CalCoefAdvectionTNEQ(int block)
{
    double c[kBlocks];
    TNEQAdvectionBlocks(c);
    return block >= 0 && block < kBlocks ? c[block] : 0.0;
}

// Coefficients that multiply the unknowns themselves: heat exchange between gas and solid, and the
// effect of the reaction. Both temperature rows sum to zero, so equal gas and solid temperatures
// exchange no heat.
void CFiniteElementStd::TNEQContentBlocks(double* c)
{
    std::fill(c, c + kBlocks, 0.0);
    const double theta = TimeWeight(*process);
    const double h = medium->HeatTransferCoefficient(element_index, theta, this);
    const double n = point_porosity = medium->Porosity(element_index, theta);
    const double q =
        TNEQRecord("CFiniteElementStd::CalCoefContentTNEQ").tneq->reaction_rate[gauss_point];
    // Needed for tneq_state only; the gas array below copies pressure and temperature from it.
    TNEQPointState();
    // The heat capacity of the reacting gas itself (mass fraction 1).
    double gas[3] = {tneq_state[0], tneq_state[1], 1.0};
    const double exchange = (1.0 - n) * q * fluid->SpecificHeatCapacity(gas);
    c[5] = h;
    c[6] = -h;
    c[9] = -h - exchange;
    c[10] = h + exchange;
    // Counterpart of c[3] in TNEQHeatSourceBlocks: this one multiplies x on the left-hand side,
    // that one stands on the right. At x = 1 the two cancel, so the reaction leaves the
    // composition of pure vapour unchanged.
    c[15] = (n - 1.0) * q;
}

double CFiniteElementStd::CalCoefContentTNEQ(int block)
{
    double c[kBlocks];
    TNEQContentBlocks(c);
    return block >= 0 && block < kBlocks ? c[block] : 0.0;
}

// Here c holds one source per equation in entries 0 to 3, not a 4 x 4 block pattern; the remaining
// entries stay zero.
void CFiniteElementStd::TNEQHeatSourceBlocks(double* c)
{
    std::fill(c, c + kBlocks, 0.0);
    const double theta = TimeWeight(*process);
    const double n = point_porosity = medium->Porosity(element_index, theta);
    const CElementGaussValues::TneqValues& values =
        *TNEQRecord("CFiniteElementStd::CalCoefHeatSourceTNEQ").tneq;
    const double q = values.reaction_rate[gauss_point];
    const double rho_s = values.solid_density_new[gauss_point];
    const double rho = TNEQPointState();
    const CSolidProperties& s = TNEQSolid("CFiniteElementStd::CalCoefHeatSourceTNEQ");
    // A positive rate means the solid gains density, and the gas loses that mass per volume of
    // solid, hence the factor 1 - n and the minus sign.
    c[0] = c[3] = -(1.0 - n) * q;
    c[1] = rho * n * fluid->specific_heat_source;
    // A negative reaction enthalpy heats the solid while it takes up gas: n = 0.4, q = 2 and an
    // enthalpy of -5 add -(0.6 * 2 * -5) = 6.
    c[2] = rho_s * (1.0 - n) * s.specific_heat_source - (1.0 - n) * q * s.reaction_enthalpy;
    if (medium->GetFrictionPhase() != FrictionPhase::SOLID)
        return;
    // Viscous dissipation g^T K g f_nl / mu, g the gradient of the
    // theta-weighted pressure (the shape gradients are those of the point).
    const int d = problem_dimension;
    double g[3] = {0.0, 0.0, 0.0};
    for (int m = 0; m < d; ++m)
        for (int i = 0; i < node_count; ++i)
            g[m] +=
                dshape[m * node_count + i] * (theta * nodal_new[i] + (1.0 - theta) * nodal_old[i]);
    // Overwrites coefficient_tensor, so a tensor left there by an earlier coefficient call is
    // lost.
    ElementPermeability(true);
    double gkg = 0.0;
    for (int i = 0; i < d; ++i)
        for (int j = 0; j < d; ++j)
            gkg += g[i] * coefficient_tensor[i * d + j] * g[j];
    const double f_nl =
        medium->flowlinearity_model > 0
            ? medium->NonlinearFlowFunction(element_index, gauss_point, theta, 0.0, this)
            : 1.0;
    c[2] += gkg * f_nl / fluid->Viscosity(tneq_state);
}

double CFiniteElementStd::CalCoefHeatSourceTNEQ(int block)
{
    double c[kBlocks];
    TNEQHeatSourceBlocks(c);
    return block >= 0 && block < kBlocks ? c[block] : 0.0;
}

// Adds to mass_multi without clearing it; BuildParabolicSystem zeroes the matrix first and skips
// this call for a steady process.
void CFiniteElementStd::CalcMassTNEQ()
{
    int gi = 0, gj = 0, gk = 0;
    double c[kBlocks];
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double fkt = GetGaussData(g, gi, gj, gk);
        EvaluateShapeFunctions(1);
        TNEQMassBlocks(c);
        AddBlockProducts(mass_multi, c, kUnknowns, kUnknowns, fkt, shape, shape, node_count);
    }
}

void CFiniteElementStd::CalcContentTNEQ()
{
    int gi = 0, gj = 0, gk = 0;
    double c[kBlocks];
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double fkt = GetGaussData(g, gi, gj, gk);
        EvaluateShapeFunctions(1);
        TNEQContentBlocks(c);
        AddBlockProducts(content, c, kUnknowns, kUnknowns, fkt, shape, shape, node_count);
    }
}

// Weights with the shape functions and puts v . grad N_j in the place of the trial function, so
// the velocity enters here and not in the coefficients. The velocity comes from the Gauss record.
void CFiniteElementStd::CalcAdvectionTNEQ()
{
    const int n = node_count;
    const int d = problem_dimension;
    const CElementGaussValues& record = GaussRecord(0, "CFiniteElementStd::CalcAdvectionTNEQ");
    int gi = 0, gj = 0, gk = 0;
    double c[kBlocks];
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double fkt = GetGaussData(g, gi, gj, gk);
        GlobalShapeGradients(1);
        EvaluateShapeFunctions(1);
        TNEQAdvectionBlocks(c);
        // v . grad N_j at the point.
        double v_grad[kMaxElementNodes] = {};
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < d; ++k)
                v_grad[j] += record.velocity(k, g) * dshape[k * n + j];
        AddBlockProducts(advection, c, kUnknowns, kUnknowns, fkt, shape, v_grad, n);
    }
}

// Integrates the sources into nodal_rhs, overwriting its contents, and adds the result to the
// right-hand side. The vector is ordered unknown by unknown: with 8 nodes, the solid temperature
// of node 3 sits at 2 * 8 + 3 = 19.
void CFiniteElementStd::AssembleTNEQSourceRHS()
{
    const int n = node_count;
    std::fill(nodal_rhs, nodal_rhs + kUnknowns * n, 0.0);
    int gi = 0, gj = 0, gk = 0;
    double c[kBlocks];
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double fkt = GetGaussData(g, gi, gj, gk);
        EvaluateShapeFunctions(1);
        // The dissipation term in TNEQHeatSourceBlocks reads dshape, so the gradients must belong
        // to this point before the call.
        GlobalShapeGradients(1);
        TNEQHeatSourceBlocks(c);
        for (int i = 0; i < kUnknowns; ++i)
            for (int j = 0; j < n; ++j)
                nodal_rhs[i * n + j] += shape[j] * c[i] * fkt;
    }
    // In a process coupled with deformation the displacement components take the first shifts, and
    // the four unknowns follow them.
    const int s = TensDigitFour(process->type_code) ? deformation_dimension : 0;
    int shifts[kUnknowns];
    for (int b = 0; b < kUnknowns; ++b)
        shifts[b] = dof_shift[s + b];
    AddRHS(shifts, kUnknowns, 1.0);
}

// Advances the solid density of each Gauss point over one time step. It starts from
// solid_density_old and writes only the new density and the rate, so a repeat within the same time
// step starts from the same density again. An inert or wholly non-reactive solid keeps its density
// and gets rate 0.
void CFiniteElementStd::UpdateReactiveSystem()
{
    constexpr const char* kWhere = "CFiniteElementStd::UpdateReactiveSystem";
    SizeElementMatrices();
    SelectMaterials();
    CElementGaussValues::TneqValues& values = *TNEQRecord(kWhere).tneq;
    // Called for its null check alone; from here on solid is used directly.
    TNEQSolid(kWhere);
    const double theta = TimeWeight(*process);
    const int system = solid->GetReactiveSystem();
    const double dt = ProcessStepSize(kWhere);
    const double f_nr = solid->non_reactive_fraction;
    // Requiring f_nr below 1 also keeps the divisor 1 - f_nr of the reactive density away from
    // zero.
    const double rho_nr = solid->non_reactive_density;
    // A solid declared wholly non-reactive has nothing left to react.
    const bool kinetic = system != kInert && system != kSinusoidal && f_nr < 1.0;
    CReactiveSystemKinetics* kinetics = process->reaction_kinetics.get();
    CBulirschStoerStepper* stepper = process->solid_density_stepper.get();
    if (kinetic && (kinetics == nullptr || stepper == nullptr))
        trx::FatalError("Error: ", kWhere, ": the ", process->TypeName(),
                        " process has no reaction kinetics of its reactive solid\n");
    const auto weighted = [&](const double* old_values, const double* new_values)
    {
        return theta * InterpolateNodalValues(new_values, 1) +
               (1.0 - theta) * InterpolateNodalValues(old_values, 1);
    };
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        SetGaussPoint(g, gi, gj, gk);
        EvaluateShapeFunctions(1);
        const double rho_old = values.solid_density_old[static_cast<std::size_t>(g)];
        double rho_new = rho_old;
        double rate = 0.0;
        const double n = medium->Porosity(element_index, theta);
        if (system == kSinusoidal)
        {
            const double f = 1.0 - n;
            // A prescribed density that depends on time alone, not on rho_old; the rate is its
            // time derivative. Dividing by the solid fraction makes (1 - n) * rho swing by 0.1 at
            // any porosity: for n = 0.5 the density runs between 0.8 and 1.2.
            rho_new = 1.0 + kSinusoidalAmplitude * std::sin(kSinusoidalOmega * current_time) / f;
            rate = kSinusoidalAmplitude * kSinusoidalOmega *
                   std::cos(kSinusoidalOmega * current_time) / f;
        }
        else if (kinetic)
        {
            const double p = weighted(nodal_old, nodal_new);
            const double T_f = weighted(temperature_old, temperature_new);
            const double T_s = weighted(temperature2_old, temperature2_new);
            const double x = weighted(concentration_old, concentration_new);
            // The kinetics get the pressure divided by 100000, which turns Pa into bar, and the
            // solid fraction rather than the porosity.
            kinetics->SetState(T_s, T_f, p / 100000.0, x, rho_old, 1.0 - n, dt, system);
            // The reactive part of the solid; the stepper covers the whole
            // step, in as many accepted steps as its error control needs.
            double y = (rho_old - f_nr * rho_nr) / (1.0 - f_nr);
            double dydt = 0.0;
            (*kinetics)(0.0, &y, &dydt);
            stepper->SetState(&y, 1);
            stepper->SetDerivative(&dydt, 1);
            double covered = 0.0;
            int steps = 0;
            double h = dt;
            // The relative tolerance keeps rounding in covered from asking for one more,
            // vanishingly small step.
            while (covered < dt * (1.0 - 1e-12))
            {
                if (++steps > kMaxReactionSteps ||
                    !stepper->Step(std::min(h, dt - covered), *kinetics))
                    trx::FatalError("Error: ", kWhere,
                                    ": the solid-density stepper found no step "
                                    "meeting its tolerances at Gauss point ",
                                    g, " of element ", element_index, " (", process->TypeName(),
                                    " process, step size ", dt, ", solid density ", rho_old, ")\n");
                covered += stepper->step_taken;
                h = stepper->next_step;
            }
            // Keeps the integrated density within the solid's reactive limits; std::clamp requires
            // the low limit not to exceed the high one.
            const double reactive = std::clamp(stepper->state[0], solid->reactive_density_low,
                                               solid->reactive_density_high);
            rho_new = (1.0 - f_nr) * reactive + f_nr * rho_nr;
            // The non-reactive share is constant, so only the reactive share of the derivative
            // counts towards the rate of the mean density.
            rate = (1.0 - f_nr) * stepper->derivative[0];
        }
        values.solid_density_new[static_cast<std::size_t>(g)] = rho_new;
        values.reaction_rate[static_cast<std::size_t>(g)] = rate;
    }
}
}  // namespace FiniteElement
