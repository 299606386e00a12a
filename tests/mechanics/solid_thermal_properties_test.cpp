// Heat capacity, conductivity and conductivity tensor of a solid against the
// values of their laws worked out by hand.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "control/numerics.h"
#include "fem/element_std.h"
#include "materials/fluid_properties.h"
#include "mechanics/solid_properties.h"
#include "process/process.h"
#include "tests/fem/fem_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::Capture;

// Builds an n x 1 matrix with the values in the order given, so entry k is the k-th parameter of a
// law. The caller owns the result; assigning it to a data member replaces the parameters of the
// previous mode.
std::unique_ptr<Math_Group::Matrix> ColumnOf(std::initializer_list<double> values)
{
    auto column = std::make_unique<Math_Group::Matrix>(static_cast<int>(values.size()), 1);
    int k = 0;
    for (double v : values)
        (*column)(k++) = v;
    return column;
}

TEST(SolidHeatCapacity, Modes)
{
    CSolidProperties s;
    // Mode 3 is evaluated before any capacity_data is set, so this law has to work without
    // parameters.
    s.capacity_mode = 3;
    EXPECT_DOUBLE_EQ(s.SpecificHeatCapacity(100.0), 870.5);
    s.capacity_mode = 1;
    s.capacity_data = ColumnOf({850.0});
    EXPECT_EQ(s.SpecificHeatCapacity(100.0), 850.0);
    s.capacity_mode = 4;
    // Linear from 800 at 273 to 1000 at 373: 323 lies halfway, hence 800 + 200 * 50 / 100 = 900.
    s.capacity_data = ColumnOf({800, 1000, 273, 373, 0});
    EXPECT_DOUBLE_EQ(s.SpecificHeatCapacity(323.0), 900.0);
    s.capacity_mode = 0;
    // Mode 0 reads a table with temperature in column 0 and capacity in column 1. At 25, a quarter
    // of the way from 0 to 100, it gives 700 + 0.25 * 200 = 750.
    s.capacity_data = std::make_unique<Math_Group::Matrix>(2, 2);
    (*s.capacity_data)(0, 0) = 0.0;
    (*s.capacity_data)(0, 1) = 700.0;
    (*s.capacity_data)(1, 0) = 100.0;
    (*s.capacity_data)(1, 1) = 900.0;
    EXPECT_DOUBLE_EQ(s.SpecificHeatCapacity(25.0), 750.0);
}

TEST(SolidHeatCapacity, PhaseChangeAddsLatentHeatOnlyWhileHeating)
{
    // The fluid registry outlives this test, so it is cleared before the push and again at the
    // end. The fluid is needed because its density of 1000 enters the latent part.
    MFPDelete();
    fluid_registry.push_back(new CFluidProperties());  // density model 1: 1000
    CSolidProperties s;
    s.density_mode = 1;
    s.density_data = ColumnOf({2000.0});
    s.capacity_mode = 2;
    // Capacity 1000 below the interval and 2000 above it, start 273, width 1, latent heat 3e5. At
    // 273.5 the capacity is 1500, which the solid density 2000 turns into 3.0e6.
    s.capacity_data = ColumnOf({1000, 2000, 273, 1, 3e5});
    // Inside the interval: the latent part unless the temperature fell.
    EXPECT_DOUBLE_EQ(s.HeatCapacityWithPhaseChange(273.5, 273.6, 0.3, 1.0), 3.0e6);
    // The second argument acts as the earlier temperature: 273.6 to 273.5 was a fall, while an
    // unchanged temperature counts with the rising ones. The latent part is 1000 * 0.3 * 3e5 =
    // 9e7.
    EXPECT_DOUBLE_EQ(s.HeatCapacityWithPhaseChange(273.5, 273.5, 0.3, 1.0),
                     3.0e6 + 1000 * 0.3 * 3e5);
    EXPECT_DOUBLE_EQ(s.HeatCapacityWithPhaseChange(273.5, 273.4, 0.3, 1.0),
                     3.0e6 + 1000 * 0.3 * 3e5);
    // The temperature rises here too, but 280 and 260 lie outside the interval, so no latent part
    // is added: 2000 * 2000 = 4.0e6 above and 2000 * 1000 = 2.0e6 below.
    EXPECT_DOUBLE_EQ(s.HeatCapacityWithPhaseChange(280.0, 279.0, 0.3, 1.0), 4.0e6);
    EXPECT_DOUBLE_EQ(s.HeatCapacityWithPhaseChange(260.0, 259.0, 0.3, 1.0), 2.0e6);
    // An interval at 0 (Celsius): below it the capacity below, rising or
    // falling.
    s.capacity_data = ColumnOf({1000, 2000, 0, 1, 3e5});
    EXPECT_DOUBLE_EQ(s.HeatCapacityWithPhaseChange(-5.0, -5.5, 0.3, 1.0), 2.0e6);
    EXPECT_DOUBLE_EQ(s.HeatCapacityWithPhaseChange(-5.0, -4.5, 0.3, 1.0), 2.0e6);
    EXPECT_DOUBLE_EQ(s.HeatCapacityWithPhaseChange(0.5, 0.4, 0.3, 1.0), 3.0e6 + 1000 * 0.3 * 3e5);
    // The start of the interval still has the capacity below it.
    EXPECT_EQ(s.SpecificHeatCapacity(0.0), 1000.0);
    MFPDelete();
}

TEST(SolidHeatConductivity, Modes)
{
    CSolidProperties s;
    s.conductivity_mode = 3;
    EXPECT_DOUBLE_EQ(s.HeatConductivity(0.65), 0.925);
    s.conductivity_mode = 2;
    // Falls linearly from 2 at 273 to 1 at 273 + 2 = 275, so 274 gives 1.5; the two ends return
    // the end values exactly.
    s.conductivity_data = ColumnOf({2, 1, 273, 2});
    EXPECT_EQ(s.HeatConductivity(272.0), 2.0);
    EXPECT_DOUBLE_EQ(s.HeatConductivity(274.0), 1.5);
    EXPECT_EQ(s.HeatConductivity(275.0), 1.0);
    s.conductivity_mode = 30;
    // Linear in the argument around the reference 0.2: 1.5 + 0.5 * (1.0 - 0.2) = 1.9.
    s.conductivity_data = ColumnOf({1.5, 0.5, 0.2});
    EXPECT_DOUBLE_EQ(s.HeatConductivity(1.0), 1.9);
    s.conductivity_mode = 1;
    s.conductivity_data = ColumnOf({3.2});
    EXPECT_EQ(s.HeatConductivity(7.0), 3.2);
    // An unknown mode yields 0 here although data are still set; the tensor form ends the run
    // instead.
    s.conductivity_mode = 7;
    EXPECT_EQ(s.HeatConductivity(7.0), 0.0);
}

TEST(SolidConductivityTensor, IsotropicOrthotropicAnisotropic)
{
    CSolidProperties s;
    s.conductivity_mode = 1;
    s.conductivity_data = ColumnOf({3.0});
    // t starts uninitialised, so comparing nine entries also shows that those behind the 2 x 2
    // block are set to 0.
    double t[9];
    s.HeatConductivityTensor(2, t);
    const double isotropic[9] = {3, 0, 0, 3, 0, 0, 0, 0, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(t[i], isotropic[i]) << i;

    // The scalar 2 multiplies the given diagonal (1, 2, 3), which lands at entries 0, 4 and 8 of
    // the 3 x 3 tensor.
    s.conductivity_data = ColumnOf({2.0});
    s.conductivity_tensor_type = 1;
    s.conductivity_tensor_dimension = 3;
    s.conductivity_tensor[0] = 1.0;
    s.conductivity_tensor[1] = 2.0;
    s.conductivity_tensor[2] = 3.0;
    s.HeatConductivityTensor(3, t);
    const double orthotropic[9] = {2, 0, 0, 0, 4, 0, 0, 0, 6};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(t[i], orthotropic[i]) << i;

    // Type 2 takes a full matrix, off-diagonal entries included: the scalar 2 turns it into {2, 1,
    // 1, 4}. The given dimension has to match the one passed in the call.
    s.conductivity_tensor_type = 2;
    s.conductivity_tensor_dimension = 2;
    const double given[4] = {1.0, 0.5, 0.5, 2.0};
    for (int i = 0; i < 4; ++i)
        s.conductivity_tensor[i] = given[i];
    s.HeatConductivityTensor(2, t);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t[i], 2.0 * given[i]) << i;
}

TEST(SolidConductivityTensor, ModesWithAndWithoutATensorForm)
{
    CSolidProperties s;
    double t[9];
    // Mode 30 is evaluated at the fetched saturation (0 before any fetch).
    s.conductivity_mode = 30;
    s.conductivity_data = ColumnOf({1.5, 0.5, 0.2});
    s.HeatConductivityTensor(1, t);
    EXPECT_DOUBLE_EQ(t[0], 1.5 + 0.5 * (0.0 - 0.2));
    // Mode 4 is the table at the fetched temperature.
    s.conductivity_mode = 4;
    s.conductivity_data = std::make_unique<Math_Group::Matrix>(1, 2);
    (*s.conductivity_data)(0, 1) = 2.5;
    s.HeatConductivityTensor(1, t);
    EXPECT_EQ(t[0], 2.5);

    // An unknown mode would leave the tensor at 0: the run ends.
    s.conductivity_mode = 7;
    // Capture lets the test continue after a call that ends the run, and returns its exit code and
    // output.
    const auto r = Capture([&] { s.HeatConductivityTensor(2, t); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "***Error in CSolidProperties::HeatConductivityTensor(): conductivity mode is not "
              "supported \n");

    // A supported mode is set again so that the dimension check is what fails: the tensor is given
    // for 3 dimensions, the call asks for 2.
    s.conductivity_mode = 1;
    s.conductivity_data = ColumnOf({2.0});
    s.conductivity_tensor_type = 1;
    s.conductivity_tensor_dimension = 3;
    const auto mismatch = Capture([&] { s.HeatConductivityTensor(2, t); });
    EXPECT_EQ(mismatch.out,
              "***Error in CSolidProperties::HeatConductivityTensor(): problem dimension and the "
              "given tensor dimension are not same.\n");
    EXPECT_EQ(mismatch.exit_code, 1);
}

TEST(SolidConductivityTensor, FetchesItsVariablesAtTheElementPoint)
{
    // Temperature of a heat process (old 270, new 290, weight 0.5) and a
    // saturation that the flow process keeps in one slot.
    trx::test::FreshModel processes;
    CQVProcess* heat = processes.Add(ProcessType::HEAT_TRANSPORT, {"TEMPERATURE1", "TEMPERATURE1"});
    heat->primary_variable_count = 1;
    heat->primary_variable_names[0] = "TEMPERATURE1";
    // Each row is one slot with a value per node: old temperature, then new. Equal values at both
    // nodes make the interpolated result independent of the position of the point.
    heat->node_values = {{270.0, 270.0}, {290.0, 290.0}};
    CQVProcess* flow = processes.Add(ProcessType::RICHARDS_FLOW,
                                     {"PRESSURE1", "PRESSURE1", "SATURATION1", "FLUX"});
    flow->primary_variable_count = 1;
    flow->primary_variable_names[0] = "PRESSURE1";
    flow->secondary_variable_count = 2;
    flow->secondary_variable_names[0] = "SATURATION1";
    flow->secondary_variable_names[1] = "FLUX";
    // FLUX sits right behind the saturation. Reading slots 2 and 3 as an old and new pair would
    // give 0.5 * 0.65 + 0.5 * 9 = 4.825 rather than 0.65.
    flow->node_values = {{0, 0}, {0, 0}, {0.65, 0.65}, {9.0, 9.0}};
    CNumerics numerics("HEAT_TRANSPORT");
    numerics.linear_time_weighting = 0.5;
    heat->numerics = &numerics;
    const trx::test::TestElement line =
        trx::test::MakeElement(MshElemType::LINE, {{0, 0, 0}, {1, 0, 0}});
    FiniteElement::CFiniteElementStd element(heat, 10, 1);
    // The order matters: load the element, select the integration point, then evaluate the shape
    // functions there, since the fetched variables are interpolated with them.
    element.LoadMeshElement(line.get());
    int i = 0, j = 0, k = 0;
    element.GetGaussData(0, i, j, k);
    element.EvaluateShapeFunctions(1);

    CSolidProperties s;
    s.current_element = &element;
    s.conductivity_mode = 3;
    // The order of the names fixes the index in weighted_values and old_values: 0 is the
    // temperature, 0.5 * 270 + 0.5 * 290 = 280, and 1 the saturation that mode 3 uses.
    s.conductivity_variables = {"TEMPERATURE1", "SATURATION1"};
    double t[9];
    s.HeatConductivityTensor(1, t);
    EXPECT_DOUBLE_EQ(s.weighted_values[0], 280.0);
    EXPECT_DOUBLE_EQ(s.old_values[0], 270.0);
    EXPECT_DOUBLE_EQ(s.weighted_values[1], 0.65);
    EXPECT_DOUBLE_EQ(t[0], 0.925);
}
}  // namespace
