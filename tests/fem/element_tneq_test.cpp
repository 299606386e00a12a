// The TNEQ element: the reaction of its solid over a step at the Gauss
// points, the advection, heat-exchange and heat-source blocks, its block
// mass and Laplace matrices and its source right-hand side.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "control/time_discretization.h"
#include "fem/element_std.h"
#include "kinetics/reactive_system_kinetics.h"
#include "math/bulirsch_stoer_stepper.h"
#include "tests/fem/element_std_test_support.h"

namespace
{
using trx::test::At;

// The solid fills 1 - 0.4 = 0.6 of the volume, the factor that the expected solid terms below
// carry.
constexpr double kPorosity = 0.4;
constexpr double kGasDensity = 0.5;
constexpr double kGasCapacity = 1000.0;
constexpr double kGasConductivity = 0.03;
constexpr double kSolidDensity = 1800.0;
constexpr double kSolidCapacity = 800.0;

// Square builds the whole model around one element and leaves pointers to its records, so a test
// can change a material setting afterwards and the next coefficient call sees it. The unknowns are
// ordered gas pressure, gas temperature, solid temperature, vapour fraction. A coefficient index b
// therefore means row b / 4 and column b % 4: 9 is the solid heat equation acting on the gas
// temperature.
class TNEQElement : public trx::test::ElementModel
{
protected:
    // A unit square of a TNEQ process at p (Pa), T (fluid and solid, K) and
    // vapour mass fraction x, with a solid of `system`, the nitrogen-vapour
    // components and the process's kinetics and stepper.
    FiniteElement::CFiniteElementStd& Square(const std::string& system, double p = 1e5,
                                             double T = 600.0, double x = 1.0, double dt = 1.0)
    {
        UseElement(MshElemType::QUAD, trx::test::kUnitSquare, 21);
        CSolidProperties* s = &AddSolid(kSolidDensity, kSolidCapacity, 1.5);
        s->reactive_system_name = system;
        s->reactive_system = convertSolidReactiveSystem(system);
        s->SetReactiveSystemConstants();
        solid = s;
        // The position of a name in this list is its block number in the matrices and the
        // right-hand side, so reordering the names would shift the expectations of the tests.
        process = AddProcess(ProcessType::TNEQ, 1414,
                             {"PRESSURE1", "TEMPERATURE1", "TEMPERATURE2", "CONCENTRATION1"},
                             {"REACT_RATE_N", "SOLID_DENSITY_N"}, dt);
        // Unknown b at node i is equation 4 * b + i, for example 9 for the solid temperature at
        // node 1. Four unknowns at four nodes give the 16 equations of the system below.
        for (int b = 0; b < 4; ++b)
            process->dof_shift[b] = 4 * b;
        AddEquationSystem(process, 16);
        medium = &AddMedium(1e-12, kPorosity, 0.0);
        medium->tortuosity_model = 1;
        medium->tortuosity_tensor[0] = 0.5;
        fluid = &AddFluid(kGasDensity, 2e-5, "GAS");
        fluid->heat_capacity_model = 1;
        fluid->specific_heat_capacity = kGasCapacity;
        fluid->heat_conductivity_model = 1;
        fluid->heat_conductivity = kGasConductivity;
        const double molar_mass[2] = {0.028013, 0.018016};
        for (int k = 0; k < 2; ++k)
        {
            // The registry holds plain pointers under the component number: 0 is nitrogen, 1 the
            // vapour.
            auto* c = new CompProperties();
            c->mol_mass = molar_mass[k];
            c->diffusion_model = 1;
            c->diffusion_value_count = 1;
            c->diffusion_model_values = {2e-5};
            component_registry[k] = c;
        }
        // The temperatures, density and zeros given here are starting values; the update has to
        // bring in the state of the Gauss point before it integrates, or the kinetic test would
        // not match its reference.
        process->reaction_kinetics = std::make_unique<CReactiveSystemKinetics>(
            573.0, 573.0, 0.0, 0.0, kSolidDensity, 1.0 - kPorosity, 1.0, s->reactive_system);
        // One unknown, the density of the reactive solid, so both arrays have length 1. They must
        // exist before the stepper, whose constructor call dereferences both pointers.
        process->stepper_state = std::make_unique<AlignedDoubleArray>(1);
        process->stepper_derivative = std::make_unique<AlignedDoubleArray>(1);
        process->solid_density_stepper = std::make_unique<CBulirschStoerStepper>(
            *process->stepper_state, *process->stepper_derivative, 0.0, 1e-6, 1e-6, true);
        // Nodal values go in before the element is prepared. Tests that change them later call
        // Prepare again before they evaluate anything.
        SetState(p, T, T, x);
        MakeElement(process);
        return Prepare(process);
    }
    // Uniform fields have no gradients, so terms driven by a pressure gradient vanish unless a
    // test sets its own nodal pressures.
    void SetState(double p, double T_f, double T_s, double x)
    {
        SetNodeValues(process, "PRESSURE1", [=](double, double, double) { return p; });
        SetNodeValues(process, "TEMPERATURE1", [=](double, double, double) { return T_f; });
        SetNodeValues(process, "TEMPERATURE2", [=](double, double, double) { return T_s; });
        SetNodeValues(process, "CONCENTRATION1", [=](double, double, double) { return x; });
    }
    // The mesh has one element, so entry 0 is its record. The tneq part exists because the process
    // has type code 1414. Tests assign 9 values, one for each slot of a quadrilateral with three
    // points per axis.
    CElementGaussValues::TneqValues& Record() { return *gauss_values_registry[0]->tneq; }
    // The first Gauss point with its shape functions.
    void AtFirstPoint(FiniteElement::CFiniteElementStd& e)
    {
        // The three indices are required outputs and are not used further. The point is selected
        // first, then its shape functions and their gradients are evaluated, since the coefficient
        // functions work at the current point.
        int i = 0, j = 0, k = 0;
        e.GetGaussData(0, i, j, k);
        e.EvaluateShapeFunctions(1);
        e.GlobalShapeGradients(1);
    }

    CQVProcess* process = nullptr;
    CSolidProperties* solid = nullptr;
    CMediumProperties* medium = nullptr;
    CFluidProperties* fluid = nullptr;
};

// d rho / dt of the kinetics at density rho (the state set before).
double Rate(CReactiveSystemKinetics& k, double rho)
{
    // The time argument is 0 at every call, so the law is treated as depending on the density and
    // the state held by k, not on time.
    double dydt = 0.0;
    k(0.0, &rho, &dydt);
    return dydt;
}

// The density after dt by 10^4 classical Runge-Kutta steps of the same law.
double RungeKutta(CReactiveSystemKinetics& k, double rho, double dt)
{
    // For the 5 s case h is 5e-4 s. The error of the method falls with h to the fourth power,
    // which keeps the reference far closer than the 1e-6 allowed to the stepper.
    const int steps = 10000;
    const double h = dt / steps;
    for (int i = 0; i < steps; ++i)
    {
        // Declarators are evaluated from left to right, so k2 may use k1 from the same statement,
        // and k4 likewise k3.
        const double k1 = Rate(k, rho), k2 = Rate(k, rho + h / 2 * k1);
        const double k3 = Rate(k, rho + h / 2 * k2), k4 = Rate(k, rho + h * k3);
        rho += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    }
    return rho;
}

TEST_F(TNEQElement, InertAndSinusoidalSolids)
{
    FiniteElement::CFiniteElementStd& e = Square("INERT");
    // A density of 1950 instead of the solid's 1800, and a rate of 7 instead of 0, show that the
    // update copies the old density into the new one and clears the rate.
    Record().solid_density_old.assign(9, 1950.0);
    Record().reaction_rate.assign(9, 7.0);
    e.UpdateReactiveSystem();
    for (int g = 0; g < e.gauss_point_count; ++g)
    {
        EXPECT_EQ(Record().solid_density_new[g], 1950.0);
        EXPECT_EQ(Record().reaction_rate[g], 0.0);
    }

    // The sinusoidal solid ignores the old density and depends on time alone. At t = 0.3 the
    // density is 1 + 0.1 * 0.951 / 0.6 = 1.159 and the rate, its time derivative, is 0.62832 *
    // -0.309 / 0.6 = -0.324. The constant 6.2832 must stay rounded as it is, because the
    // comparison allows a few units in the last place.
    solid->reactive_system = kSinusoidal;
    current_time = 0.3;
    e.UpdateReactiveSystem();
    const double f = 1.0 - kPorosity;
    EXPECT_DOUBLE_EQ(Record().solid_density_new[4], 1.0 + 0.1 * std::sin(6.2832 * 0.3) / f);
    EXPECT_DOUBLE_EQ(Record().reaction_rate[4], 0.62832 * std::cos(6.2832 * 0.3) / f);
    // The time is global and would otherwise carry over into later tests.
    current_time = 0.0;
}

TEST_F(TNEQElement, KineticSolidFollowsItsRateLawOverTheWholeStep)
{
    struct Case
    {
        const char* what;
        // rho_old is the density of the whole solid, including any inert part.
        double T, rho_old, dt, non_reactive_fraction;
    };
    const Case cases[] = {
        // Hydration at 600 K over 5 s, several steps of the stepper.
        {"hydration", 600.0, 1700.0, 5.0, 0.0},
        // The same with a quarter of the solid inert (1000 kg/m3).
        {"with an inert part", 600.0, 1700.0, 5.0, 0.25},
        // Dehydration at 850 K (conversion above 0.2 throughout).
        {"dehydration", 850.0, 2000.0, 0.2, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FiniteElement::CFiniteElementStd& e = Square("CaOH2", 1e5, c.T, 1.0, c.dt);
        // Square creates a new solid in each pass, so the inert part can be set only after it.
        solid->non_reactive_fraction = c.non_reactive_fraction;
        solid->non_reactive_density = 1000.0;
        Record().solid_density_old.assign(9, c.rho_old);
        e.UpdateReactiveSystem();

        const double f = c.non_reactive_fraction;
        // The reference gets the 1e5 Pa of the element as 1.0. The density that matters is the one
        // Rate passes with each call.
        CReactiveSystemKinetics k(c.T, c.T, 1.0, 1.0, c.rho_old, 1.0 - kPorosity, c.dt, 3);
        // The law acts on the reactive part alone, with rho = (1 - f) * y + f * 1000. For rho =
        // 1700 and f = 0.25 this gives y0 = (1700 - 250) / 0.75 = 1933.3.
        const double y0 = (c.rho_old - f * 1000.0) / (1.0 - f);
        const double y = RungeKutta(k, y0, c.dt);
        // The recorded rate is the one at the end of the step, not the mean (y - y0) / dt, and it
        // is scaled by 1 - f like the density.
        const double rate = Rate(k, y);
        for (int g = 0; g < e.gauss_point_count; ++g)
        {
            EXPECT_NEAR(Record().solid_density_new[g], (1.0 - f) * y + f * 1000.0, 1e-6 * y);
            EXPECT_NEAR(Record().reaction_rate[g], (1.0 - f) * rate, 1e-5 * std::fabs(rate));
        }
        // The reactive density must really move, or an update that did nothing could pass.
        EXPECT_GT(std::fabs(y - y0), 10.0);
        // The next pass builds its own process, so this one is removed first.
        PCSDestroyAll();
    }
}

TEST_F(TNEQElement, KineticDensityStaysWithinTheBoundsOfTheSolidForms)
{
    // A long step: hydration runs up to the hydrate, dehydration down to the
    // oxide; the new density is held within [1656, 2200].
    for (const auto& [T, rho] : {std::pair{600.0, 2195.0}, std::pair{950.0, 1660.0}})
    {
        // The starts lie 5 below the upper bound and 4 above the lower one, and 1000 s leave ample
        // time to reach them. The test asks for the bounds to hold, not for the end value to equal
        // them.
        FiniteElement::CFiniteElementStd& e = Square("CaOH2", 1e5, T, 1.0, 1000.0);
        Record().solid_density_old.assign(9, rho);
        e.UpdateReactiveSystem();
        for (int g = 0; g < e.gauss_point_count; ++g)
        {
            EXPECT_GE(Record().solid_density_new[g], 1656.0) << T;
            EXPECT_LE(Record().solid_density_new[g], 2200.0) << T;
        }
        PCSDestroyAll();
    }
}

TEST_F(TNEQElement, WhollyNonReactiveSolidKeepsItsDensity)
{
    FiniteElement::CFiniteElementStd& e = Square("CaOH2");
    // With a fraction of 1 the split into reactive and inert parts would divide by 1 - f = 0, so
    // the update has to bypass the kinetics. The results are compared exactly.
    solid->non_reactive_fraction = 1.0;
    solid->non_reactive_density = 1900.0;
    Record().solid_density_old.assign(9, 1900.0);
    e.UpdateReactiveSystem();
    EXPECT_EQ(Record().solid_density_new[0], 1900.0);
    EXPECT_EQ(Record().reaction_rate[0], 0.0);
}

TEST_F(TNEQElement, StateWithoutAFiniteRateEndsTheRun)
{
    // A solid temperature of 0 K gives no finite rate: the stepper gives up.
    FiniteElement::CFiniteElementStd& e = Square("CaOH2", 1e5, 600.0, 1.0, 1.0);
    // Square gives both phases the same temperature, so the solid alone is set to 0 K afterwards
    // and the element is prepared again.
    SetState(1e5, 600.0, 0.0, 1.0);
    Prepare(process);
    Record().solid_density_old.assign(9, 1900.0);
    // Capture turns the end of the run into an exit code and the printed text, so the test itself
    // goes on.
    const auto r = trx::test::Capture([&] { e.UpdateReactiveSystem(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("the solid-density stepper found no step meeting its tolerances at "
                         "Gauss point 0 of element 0"),
              std::string::npos)
        << r.out;
}

TEST_F(TNEQElement, WithoutTheVapourComponentTheRunEnds)
{
    FiniteElement::CFiniteElementStd& e = Square("INERT");
    delete component_registry[1];
    // Deleting the component leaves a dangling pointer under its key; erasing the key makes the
    // vapour truly absent for the lookup.
    component_registry.erase(1);
    *e.mass_multi = 0.0;
    const auto r = trx::test::Capture([&] { e.CalcMassTNEQ(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Error: the TNEQ process needs component 1 of the component "
                         "properties (.mcp)"),
              std::string::npos)
        << r.out;
}

TEST_F(TNEQElement, AdvectionBlocksAndTheInterphaseFriction)
{
    FiniteElement::CFiniteElementStd& e = Square("INERT");
    AtFirstPoint(e);
    // Block 4 couples the gas heat equation to the pressure, 5 is gas heat advection with 0.5 *
    // 1000 = 500, and 15 is vapour advection. The solid does not flow, so row 2 is empty.
    for (int b = 0; b < 16; ++b)
    {
        const double expected = b == 4    ? -1.0
                                : b == 5  ? kGasDensity * kGasCapacity
                                : b == 15 ? kGasDensity
                                          : 0.0;
        EXPECT_EQ(e.CalCoefAdvectionTNEQ(b), expected) << b;
    }
    // With friction assigned to the fluid the pressure term of the gas heat equation drops out.
    medium->friction_phase = FrictionPhase::FLUID;
    EXPECT_EQ(e.CalCoefAdvectionTNEQ(4), 0.0);
}

TEST_F(TNEQElement, HeatExchangeAndReactionBalanceBetweenGasAndSolid)
{
    FiniteElement::CFiniteElementStd& e = Square("CaOH2");
    medium->heat_transfer_model = 1;
    medium->heat_transfer_coefficient = 50.0;
    // The rate is written directly into the record, so the expectations do not depend on the
    // kinetics.
    Record().reaction_rate.assign(9, 0.02);
    AtFirstPoint(e);
    double got[16];
    for (int b = 0; b < 16; ++b)
        got[b] = e.CalCoefContentTNEQ(b);
    // What the gas gives the solid, the solid takes: rows 1 and 2 sum to 0.
    EXPECT_EQ(got[5], 50.0);
    // The coefficients of a row cancel, so equal gas and solid temperatures exchange no heat.
    EXPECT_EQ(got[5] + got[6], 0.0);
    // Vapour taken up brings its heat into the solid: -50 - 0.6 * 0.02 * 1000 = -62.
    EXPECT_DOUBLE_EQ(got[9], -50.0 - (1.0 - kPorosity) * 0.02 * kGasCapacity);
    EXPECT_EQ(got[9] + got[10], 0.0);
    EXPECT_DOUBLE_EQ(got[15], (kPorosity - 1.0) * 0.02);

    // Sources: the vapour taken up leaves the gas; its enthalpy heats the
    // solid.
    solid->specific_heat_source = 3.0;
    fluid->specific_heat_source = 2.0;
    medium->friction_phase = FrictionPhase::NONE;
    // q is the vapour uptake per bulk volume, 0.6 * 0.02 = 0.012. Pressure and vapour equations
    // lose the same amount.
    const double q = (1.0 - kPorosity) * 0.02;
    EXPECT_DOUBLE_EQ(e.CalCoefHeatSourceTNEQ(0), -q);
    EXPECT_DOUBLE_EQ(e.CalCoefHeatSourceTNEQ(3), -q);
    EXPECT_DOUBLE_EQ(e.CalCoefHeatSourceTNEQ(1), kGasDensity * kPorosity * 2.0);
    // 1800 * 0.6 * 3 = 3240 from the solid's own source, plus 0.012 * 112000 / 0.018 = 74667 from
    // the reaction. The molar mass here is 0.018, not the component's 0.018016, which would miss
    // this exact comparison.
    EXPECT_DOUBLE_EQ(e.CalCoefHeatSourceTNEQ(2),
                     kSolidDensity * (1.0 - kPorosity) * 3.0 + q * 112000.0 / 0.018);
}

TEST_F(TNEQElement, ViscousDissipationTakesTheWholePermeabilityTensor)
{
    FiniteElement::CFiniteElementStd& e = Square("INERT");
    medium->permeability_tensor_type = 2;
    const double K[4] = {2e-12, 1e-12, 1e-12, 3e-12};
    for (int i = 0; i < 4; ++i)
        medium->permeability_tensor[i] = K[i];
    // Old and new pressures with gradients (10, 0) and (30, 40): theta = 0.5
    // weights them to g = (20, 20).
    process->numerics->linear_time_weighting = 0.5;
    // The old value sits in this slot and the new one directly after it.
    const int slot = process->FindNodeValueSlot("PRESSURE1", false);
    for (long k = 0; k < 4; ++k)
    {
        const MeshLib::CNode& n = *Mesh().nodes[static_cast<std::size_t>(k)];
        process->SetNodeValueAt(k, slot, 1e5 + 10.0 * n.x);
        process->SetNodeValueAt(k, slot + 1, 1e5 + 30.0 * n.x + 40.0 * n.y);
    }
    Prepare(process);
    AtFirstPoint(e);
    // The sum g K g is 400 * 7e-12 = 2.8e-9. Leaving out the off-diagonal entries would give 400 *
    // 5e-12 = 2e-9.
    const double gKg = 20.0 * 20.0 * (K[0] + K[1] + K[2] + K[3]);
    EXPECT_NEAR(e.CalCoefHeatSourceTNEQ(2), gKg / 2e-5, 1e-12 * gKg / 2e-5);
    // The default leaves the dissipated heat with the solid; friction in the fluid takes it out of
    // this row.
    medium->friction_phase = FrictionPhase::FLUID;
    EXPECT_EQ(e.CalCoefHeatSourceTNEQ(2), 0.0);
}

TEST_F(TNEQElement, BlockMatricesOfTheSquare)
{
    FiniteElement::CFiniteElementStd& e = Square("INERT", 2e5, 500.0, 0.3);
    *e.mass_multi = 0.0;
    e.CalcMassTNEQ();
    // Block sums are the coefficient times the area 1.
    const auto block_sum = [&](const Math_Group::Matrix* m, int a, int b)
    {
        // The shape functions sum to 1 at every point and the state is uniform, so the sum over a
        // block is its coefficient times the area.
        double sum = 0.0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                sum += At(m, 4 * a + i, 4 * b + j);
        return sum;
    };
    const double n = kPorosity, rho = kGasDensity;
    const double M0 = 0.028013, M1 = 0.018016;
    struct Expected
    {
        int a, b;
        double value;
    };
    // With p = 2e5 and T = 500 the first row is 1e-6 for the pressure, -4e-4 for the gas
    // temperature and about -0.22 for the vapour fraction, which is negative because vapour is
    // lighter than nitrogen. The solid temperature does not change the gas density.
    const Expected mass[] = {
        {0, 0, n * rho / 2e5},
        {0, 1, -n / 500.0 * rho},
        {0, 2, 0.0},
        // d rho / dx of the ideal mixture: p (M1 - M0) / (R T) M0 M1 / M(x)^2.
        {0, 3,
         n * (M1 - M0) * 2e5 / (500.0 * 8.31441) * M0 * M1 / std::pow(0.7 * M1 + 0.3 * M0, 2)},
        {1, 0, -n},
        {1, 1, rho * n * kGasCapacity},
        {2, 2, kSolidCapacity * (1.0 - n) * kSolidDensity},
        {3, 3, rho * n},
        {3, 0, 0.0},
    };
    for (const Expected& x : mass)
        EXPECT_NEAR(block_sum(e.mass_multi, x.a, x.b), x.value, 1e-12 * std::fabs(x.value) + 1e-300)
            << x.a << x.b;

    // Laplace: the diagonal blocks only, each the unit-square Laplacian
    // (diagonal 2/3) times its conductivity.
    *e.laplace = 0.0;
    e.CalcLaplace();
    // The values are 2.5e-8, 0.012, 0.9 and 2e-6. The last one carries the tortuosity 0.5 set in
    // Square.
    const double conductivity[4] = {rho / 2e-5 * 1e-12, kGasConductivity * n, 1.5 * (1.0 - n),
                                    rho * n * 0.5 * 2e-5};
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
        {
            // The gradients of the shape functions sum to 0, so any Laplace block sums to 0 and
            // cannot reveal a wrong coefficient; the corner entry below does that.
            EXPECT_NEAR(block_sum(e.laplace, a, b), 0.0, 1e-12) << a << b;
            EXPECT_NEAR(At(e.laplace, 4 * a, 4 * b), a == b ? conductivity[a] * 2.0 / 3.0 : 0.0,
                        1e-12 * conductivity[a])
                << a << b;
        }
}

TEST_F(TNEQElement, SourceRightHandSideOfAUniformReaction)
{
    FiniteElement::CFiniteElementStd& e = Square("CaOH2");
    medium->friction_phase = FrictionPhase::NONE;
    Record().reaction_rate.assign(9, 0.01);
    e.AssembleTNEQSourceRHS();
    // Each block integrates its source over the unit square.
    const double q = (1.0 - kPorosity) * 0.01;
    const double expected[4] = {-q, 0.0, q * 112000.0 / 0.018, -q};
    for (int b = 0; b < 4; ++b)
    {
        double sum = 0.0;
        for (int i = 0; i < 4; ++i)
            sum += process->eqs->b[static_cast<std::size_t>(4 * b + i)];
        // The added 1e-15 gives the row with expected value 0 a tolerance at all.
        EXPECT_NEAR(sum, expected[b], 1e-9 * std::fabs(expected[b]) + 1e-15) << b;
    }
}
}  // namespace
