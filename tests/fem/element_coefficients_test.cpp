// Gauss-point coefficients of the single-variable kinds against hand
// values: mass coefficients of liquid (with Biot storage), Richards and mass
// transport, Laplace tensors of liquid (viscosity, head, stress factors),
// Richards (unconfined), overland (friction law) and the advection
// coefficients.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/fem/element_std_test_support.h"

namespace
{
// Builds a small model of one unit square (two squares in the density test), binds its element to
// the first Gauss point and compares the coefficient that comes back with a value worked out by
// hand. A test sets material data and node values, calls AtFirstPoint to bind and interpolate, and
// then asks for the mass, Laplace or advection coefficient. Mass and advection are return values,
// while CalCoefLaplace leaves its result in coefficient_tensor. The tests bind again after each
// change of node values, and a fixed permeability is kept for a binding or for a whole assembly.
class ElementCoefficients : public trx::test::ElementModel
{
protected:
    // One unit square of the process type at the first Gauss point.
    FiniteElement::CFiniteElementStd& Element(ProcessType type, int type_code,
                                              const std::vector<std::string>& primaries,
                                              const std::vector<std::string>& secondaries,
                                              int code = 21)
    {
        // The mesh comes first, then the process and its materials, and last the element that
        // MakeElement creates for the process. The expected values below use these numbers:
        // permeability 2.0, porosity 0.3, storage 1e-4 and viscosity 1e-3. The fixture keeps the
        // pointers so that a test can still alter the materials afterwards.
        UseElement(MshElemType::QUAD, trx::test::kUnitSquare, code);
        process = AddProcess(type, type_code, primaries, secondaries);
        medium = &AddMedium(2.0, 0.3, 1e-4);
        fluid = &AddFluid(1000.0, 1e-3);
        return MakeElement(process);
    }
    // Prepared, at Gauss point 0 with shapes and gradients.
    void AtFirstPoint(FiniteElement::CFiniteElementStd& e)
    {
        // Prepare binds the element anew, so outside an assembly a fixed permeability is evaluated
        // again. GetGaussData then selects point 0 before the gradients and shape functions are
        // evaluated, because both belong to the selected point.
        Prepare(process);
        int i = 0, j = 0, k = 0;
        e.GetGaussData(0, i, j, k);
        e.GlobalShapeGradients(1);
        e.EvaluateShapeFunctions(1);
    }
    void SetEverywhere(const std::string& name, double value)
    {
        // The position is ignored and all nodes get the same number. Shape functions sum to one,
        // so the value interpolated at the Gauss point is that number too, which is what makes the
        // hand values simple.
        SetNodeValues(process, name, [value](double, double, double) { return value; });
    }
    CQVProcess* process = nullptr;
    // medium and fluid stay null in the tests that call AddMedium or AddFluid without storing the
    // result, so only tests that go through Element or assign them may use these pointers.
    CMediumProperties* medium = nullptr;
    CFluidProperties* fluid = nullptr;
};

TEST_F(ElementCoefficients, RichardsMassIsStoragePlusCompressibilityWhenSaturated)
{
    FiniteElement::CFiniteElementStd& e =
        Element(ProcessType::RICHARDS_FLOW, 14, {"PRESSURE1"}, {"SATURATION1", "SATURATION1"});
    medium->capillary_pressure_model = 10;
    medium->capillary_pressure_values[0] = 1e4;  // pressure of zero saturation
    medium->capillary_pressure_values[1] = 0.1;  // residual saturation
    fluid->drho_dp = 4e-10;
    // A positive pressure means no suction: the saturation is 1 and both parts count in full, 1e-4
    // + 1.2e-10.
    SetEverywhere("PRESSURE1", 2e3);
    AtFirstPoint(e);
    EXPECT_NEAR(e.CalCoefMass(), 1e-4 + 0.3 * 4e-10, 1e-18);
    EXPECT_EQ(e.point_saturation, 1.0);

    // Unsaturated at p = -2500: Sw = x^(2 (1 - x)) (1 - 0.1) + 0.1 with
    // x = 1 - 2500 / 1e4; model 10 has no saturation derivative.
    SetEverywhere("PRESSURE1", -2500.0);
    AtFirstPoint(e);
    const double x = 0.75;
    // 0.75^0.5 is about 0.866, so Sw is about 0.879. The storage part falls to about 8.79e-5 and
    // the compressibility part to about 1.06e-10, both scaled by the same Sw.
    const double sw = std::pow(x, 2.0 * (1.0 - x)) * 0.9 + 0.1;
    EXPECT_NEAR(e.CalCoefMass(), 1e-4 * sw + 0.3 * sw * 4e-10, 1e-16);
}

TEST_F(ElementCoefficients, LiquidMassIsStoragePlusCompressibilityOverTheTimeUnit)
{
    UseElement(MshElemType::QUAD, trx::test::kUnitSquare, 21);
    process = AddProcess(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"}, {});
    process->time_unit_factor = 60.0;
    AddMedium(2.0, 0.25, 3e-3);
    AddFluid().drho_dp = 2e-3;
    FiniteElement::CFiniteElementStd& e = MakeElement(process);
    AtFirstPoint(e);
    // The sum is 3e-3 + 5e-4 = 3.5e-3, which over 60 gives about 5.83e-5. Mass is divided by the
    // time unit, whereas the Richards Laplace and mass transport advection coefficients are
    // multiplied by it.
    EXPECT_NEAR(e.CalCoefMass(), (3e-3 + 0.25 * 2e-3) / 60.0, 1e-17);
}

TEST_F(ElementCoefficients, BiotStorageDerivesTheGrainModulusOnceAndKeepsIt)
{
    FiniteElement::CFiniteElementStd& e =
        Element(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"}, {});
    medium->storage_model = 7;
    fluid->drho_dp = 5e-10;
    auto* solid = new CSolidProperties();
    solid->youngs_modulus_type = 1;
    solid->youngs_modulus_data = std::make_unique<Math_Group::Matrix>(1, 1);
    (*solid->youngs_modulus_data)(0) = 3e9;
    solid->poisson_ratio = 0.25;
    solid->biot_constant = 0.8;
    solid_registry.push_back(solid);
    AtFirstPoint(e);
    e.deformation_process = process;  // stands for a deformation coupling
    // E / (3 (1 - 2 nu)) gives 2e9. The grain part is then 0.5 * 0.2 / 2e9 = 5e-11 and the fluid
    // part 1.5e-10, together 2e-10; the storage of 1e-4 passed to AddMedium does not enter.
    const double ks = 3e9 / 3.0 / (1.0 - 2.0 * 0.25);
    EXPECT_NEAR(e.CalCoefMass(), (0.8 - 0.3) * (1.0 - 0.8) / ks + 5e-10 * 0.3, 1e-20);
    EXPECT_DOUBLE_EQ(solid->solid_bulk_modulus, ks);
    // A later change of E does not change the stored modulus.
    (*solid->youngs_modulus_data)(0) = 1e9;
    // Derived again from E = 1e9 the modulus would be about 6.67e8, so finding 2e9 shows that the
    // stored value is reused. Code that changes E later must not expect this coefficient to
    // follow.
    AtFirstPoint(e);
    e.CalCoefMass();
    EXPECT_DOUBLE_EQ(solid->solid_bulk_modulus, ks);
}

TEST_F(ElementCoefficients, MassTransportPhaseContentBySaturationOfTheFlowProcess)
{
    UseElement(MshElemType::QUAD, trx::test::kUnitSquare, 21);
    // The flow process stays in a local variable because AtFirstPoint prepares the fixture's
    // process, which has to be the transport process.
    CQVProcess* flow =
        AddProcess(ProcessType::RICHARDS_FLOW, 14, {"PRESSURE1"}, {"SATURATION1", "SATURATION1"});
    SetNodeValues(flow, "SATURATION1", [](double, double, double) { return 0.6; });
    process = AddProcess(ProcessType::MASS_TRANSPORT, 2, {"CONCENTRATION1"}, {});
    process->flow_type_code = 22;
    process->component_index = 0;
    auto* component = new CompProperties();
    component_registry[0] = component;
    AddMedium(1.0, 0.4, 0.0);
    AddFluid();
    FiniteElement::CFiniteElementStd& e = MakeElement(process);
    struct Case
    {
        int phase;
        double content;
    };
    // The phases take Sw n = 0.24, (1 - Sw) n = 0.16 and the whole porosity 0.4. In the second
    // case the first 0.4 is 1 - Sw and the other the porosity; they are equal only by the choice
    // of numbers.
    for (const Case c : {Case{0, 0.6 * 0.4}, Case{10, 0.4 * 0.4}, Case{5, 0.4}})
    {
        SCOPED_TRACE(c.phase);
        component->transport_phase = c.phase;
        AtFirstPoint(e);
        EXPECT_NEAR(e.CalCoefMass(), c.content, 1e-15);
    }
}

TEST_F(ElementCoefficients, LiquidLaplaceDividesByViscosityUnlessGravityIsOffOrHeadIsPrimary)
{
    FiniteElement::CFiniteElementStd& e =
        Element(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"}, {});
    AtFirstPoint(e);
    e.CalCoefLaplace(false, 0);
    EXPECT_NEAR(e.coefficient_tensor[0], 2.0 / 1e-3, 1e-9);
    EXPECT_EQ(e.coefficient_tensor[1], 0.0);

    // Without gravity the viscosity is left out, so the entry is the bare permeability 2.0 instead
    // of 2000. Index 3 is the second diagonal entry of the 2 x 2 tensor, stored row by row.
    gravity_constant = 0.0;
    e.CalCoefLaplace(false, 0);
    EXPECT_DOUBLE_EQ(e.coefficient_tensor[3], 2.0);

    // Gravity is switched on again so that head_based alone is the reason for leaving out the
    // viscosity.
    gravity_constant = 9.81;
    e.head_based = true;
    e.CalCoefLaplace(false, 0);
    EXPECT_DOUBLE_EQ(e.coefficient_tensor[0], 2.0);
}

// A permeability fixed over the element is evaluated once per binding, for all of its points and
// matrices; a new binding evaluates it again.
TEST_F(ElementCoefficients, AFixedPermeabilityIsEvaluatedOncePerBinding)
{
    FiniteElement::CFiniteElementStd& e = Element(ProcessType::GROUNDWATER_FLOW, 1, {"HEAD"}, {});
    AtFirstPoint(e);
    e.CalCoefLaplace(false, 0);
    EXPECT_DOUBLE_EQ(e.coefficient_tensor[0], 2.0);
    // The medium is changed in place without a new binding. The next call asks for another Gauss
    // point and still has to return the earlier 2.0.
    medium->permeability_tensor[0] = 5.0;
    e.CalCoefLaplace(false, 1);
    EXPECT_DOUBLE_EQ(e.coefficient_tensor[0], 2.0) << "kept within the binding";
    AtFirstPoint(e);
    e.CalCoefLaplace(false, 0);
    EXPECT_DOUBLE_EQ(e.coefficient_tensor[3], 5.0) << "evaluated for the new binding";
}

// A permeability the same in every element serves all elements of one assembly; the next assembly
// evaluates it again.
TEST_F(ElementCoefficients, AUniformPermeabilityIsEvaluatedOncePerAssembly)
{
    FiniteElement::CFiniteElementStd& e = Element(ProcessType::GROUNDWATER_FLOW, 1, {"HEAD"}, {});
    {
        // The scope object marks one assembly and the inner braces end it. Binding again inside it
        // keeps 2.0, although the same step outside a scope would pick up the 5.0, as the previous
        // test shows.
        const FiniteElement::AssemblyScope scope(e);
        AtFirstPoint(e);
        e.CalCoefLaplace(false, 0);
        EXPECT_DOUBLE_EQ(e.coefficient_tensor[0], 2.0);
        medium->permeability_tensor[0] = 5.0;
        AtFirstPoint(e);
        e.CalCoefLaplace(false, 0);
        EXPECT_DOUBLE_EQ(e.coefficient_tensor[3], 2.0) << "kept within the assembly";
    }
    // A second scope starts a new assembly, which must not inherit the permeability kept by the
    // first one.
    const FiniteElement::AssemblyScope scope(e);
    AtFirstPoint(e);
    e.CalCoefLaplace(false, 0);
    EXPECT_DOUBLE_EQ(e.coefficient_tensor[3], 5.0) << "evaluated in the next assembly";
}

TEST_F(ElementCoefficients, StressFactorsWithoutACoupledProcessAt296KScaleTheDiagonal)
{
    FiniteElement::CFiniteElementStd& e =
        Element(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"}, {});
    medium->permeability_tensor_type = 2;
    medium->permeability_tensor = {2.0, 0.5, 0.5, 3.0};
    // Model 2 with b_i = exp(c1 s_i / (8314.41 T)): c1 = 8314.41 and the
    // stresses (296 ln 2, 0, 0) give b = (2, 1, 1) at 296 K, so the factors
    // are ((1 + 1) / 2, (1 + 8) / 2) over b0^3 = 6 k_xx / c5 = 1.
    medium->permeability_stress_model = 2;
    // All 18 coefficients start at zero, so the two directions without stress get exp(0) = 1. Only
    // the entries set below differ from that.
    medium->stress_permeability_coefficients.assign(18, 0.0);
    auto& c = medium->stress_permeability_coefficients;
    c[0] = 1.0;
    c[1] = 8314.41;
    c[5] = 6.0 * 2.0;
    c[6] = 296.0 * std::log(2.0);
    AtFirstPoint(e);
    gravity_constant = 0.0;  // no viscosity
    e.CalCoefLaplace(false, 0);
    // No coupled process supplies a temperature, so 296 K is used. The stress in c[6] contains the
    // same 296, which cancels in the exponent and leaves exactly ln 2.
    EXPECT_DOUBLE_EQ(e.point_temperature, 296.0);
    EXPECT_NEAR(e.coefficient_tensor[0], 2.0 * 1.0, 1e-12);
    // Only the diagonal is scaled: 2.0 * 1 = 2.0 and 3.0 * 4.5 = 13.5. The off-diagonal entries
    // keep their 0.5.
    EXPECT_NEAR(e.coefficient_tensor[3], 3.0 * 4.5, 1e-12);
    EXPECT_DOUBLE_EQ(e.coefficient_tensor[1], 0.5);
    EXPECT_DOUBLE_EQ(e.coefficient_tensor[2], 0.5);
}

TEST_F(ElementCoefficients, UnconfinedRichardsTakesTheRelativePermeabilityOfTheSuction)
{
    FiniteElement::CFiniteElementStd& e =
        Element(ProcessType::RICHARDS_FLOW, 14, {"PRESSURE1"}, {"SATURATION1", "SATURATION1"});
    medium->capillary_pressure_model = 10;
    medium->capillary_pressure_values[0] = 1.0;
    medium->permeability_saturation_model[0] = 10;  // kr = its argument
    e.time_unit_factor = 10.0;
    SetEverywhere("PRESSURE1", -0.3);
    AtFirstPoint(e);
    e.CalCoefLaplace(false, 0);
    const double x = 0.7;
    // 0.7^0.6 is about 0.807, so the first entry is about 2 * 0.807 * 10 / 1e-3 = 16147.
    const double sw = std::pow(x, 2.0 * (1.0 - x));
    EXPECT_NEAR(e.coefficient_tensor[0], 2.0 * sw * 10.0 / 1e-3, 1e-8);
    // With this group the relative permeability is taken from the suction 0.3 instead of from the
    // saturation, and the entry falls to 6000. No new binding is needed for the switch to take
    // effect.
    medium->unconfined_flow_group = 2;
    e.CalCoefLaplace(false, 0);
    EXPECT_NEAR(e.coefficient_tensor[0], 2.0 * 0.3 * 10.0 / 1e-3, 1e-8);
}

TEST_F(ElementCoefficients, OverlandFrictionLawOnAFlatWetElementAndOnADryOne)
{
    FiniteElement::CFiniteElementStd& e =
        Element(ProcessType::OVERLAND_FLOW, 66, {"HEAD"}, {});
    medium->conductivity_model = 3;
    SetEverywhere("HEAD", 0.1);  // nodes at z = 0: depth 0.1, no slope
    AtFirstPoint(e);
    e.CalCoefLaplace(false, 0);
    const double c = std::pow(0.1, 1.0 / 6.0) / 2.0;
    const double factor = std::pow(0.1, 5.0 / 3.0) / (c * c) / 1e-7;
    // The entry is about 1.86e6, so the test compares the ratio to the expected factor, which
    // makes 1e-12 a relative tolerance.
    EXPECT_NEAR(e.coefficient_tensor[0] / factor, 1.0, 1e-12);
    EXPECT_EQ(e.coefficient_tensor[1], 0.0);

    // A head below the nodes at z = 0 means a negative depth: the element is dry and the entry
    // must be exactly zero, not the power of a negative number.
    SetEverywhere("HEAD", -0.5);
    AtFirstPoint(e);
    e.CalCoefLaplace(false, 0);
    EXPECT_EQ(e.coefficient_tensor[0], 0.0);
}

TEST_F(ElementCoefficients, DensityModel14OfHeatAdvectionTakesTheGaussPointTemperature)
{
    // Two squares side by side with the same pressure and temperature: the
    // coefficient is c_p rho0 exp(drho_dp (p - p0) + drho_dT (T - T0)) in
    // both, whatever the element's number.
    UseMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
            trx::test::ElementsOf(MshElemType::QUAD, {{0, 1, 2, 3}, {1, 4, 5, 2}}), 21);
    CQVProcess* flow = AddProcess(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"}, {});
    process = AddProcess(ProcessType::HEAT_TRANSPORT, 3, {"TEMPERATURE1"}, {});
    medium = &AddMedium(1e-12, 0.3, 1e-4);
    medium->diffusion_model = 1;
    fluid = &AddFluid(1000.0, 1e-3);
    fluid->density_model = 14;
    fluid->p_0 = 1e5;
    fluid->drho_dp = 4e-10;
    fluid->T_0 = 293.15;
    fluid->drho_dT = -2e-4;
    SetNodeValues(flow, "PRESSURE1", [](double, double, double) { return 3e5; });
    SetEverywhere("TEMPERATURE1", 40.0);
    FiniteElement::CFiniteElementStd& e = MakeElement(process);
    // The temperature is given in degrees Celsius and T_0 in kelvin, hence the 273.15: 313.15 -
    // 293.15 = 20 K. The exponent is 8e-5 - 4e-3 = -3.92e-3 and the coefficient about 4.66e6.
    const double expected =
        4680.0 * 1000.0 * std::exp(4e-10 * (3e5 - 1e5) - 2e-4 * (40.0 + 273.15 - 293.15));
    for (int element : {0, 1})
    {
        // AtFirstPoint takes no element number, so its steps are repeated here for each square.
        // The gradients are left out because this coefficient needs interpolated values only.
        Prepare(process, element);
        int i = 0, j = 0, k = 0;
        e.GetGaussData(0, i, j, k);
        e.EvaluateShapeFunctions(1);
        EXPECT_DOUBLE_EQ(e.CalCoefAdvection(), expected) << "element " << element;
    }
}

TEST_F(ElementCoefficients, AdvectionCoefficientsOfTransportAndAirFlow)
{
    FiniteElement::CFiniteElementStd& m =
        Element(ProcessType::MASS_TRANSPORT, 2, {"CONCENTRATION1"}, {});
    m.time_unit_factor = 86400.0;
    AtFirstPoint(m);
    EXPECT_EQ(m.CalCoefAdvection(), 86400.0);

    // The transport process is removed before the air flow model is built, and m is not used after
    // this point.
    PCSDestroyAll();
    FiniteElement::CFiniteElementStd& a = Element(ProcessType::AIR_FLOW, 5, {"PRESSURE1"}, {});
    SetEverywhere("PRESSURE1", 2e5);
    AtFirstPoint(a);
    // Both air flow coefficients divide by the pressure: 1 / 2e5 = 5e-6 for advection and 0.3 /
    // 2e5 = 1.5e-6 for mass.
    EXPECT_DOUBLE_EQ(a.CalCoefAdvection(), 1.0 / 2e5);
    EXPECT_NEAR(a.CalCoefMass(), 0.3 / 2e5, 1e-20);
    SetEverywhere("PRESSURE1", 0.0);
    AtFirstPoint(a);
    // At zero pressure that division has no result, so the mass coefficient ends the run with exit
    // code 1. Capture lets the test read the code and go on.
    const auto result = trx::test::Capture([&] { a.CalCoefMass(); });
    EXPECT_EQ(result.exit_code, 1);
}
}  // namespace
