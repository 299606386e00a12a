// Porosity models and the permeability tensor against hand calculations.

#include <gtest/gtest.h>

#include <cmath>

#include "control/time_discretization.h"
#include "fem/gauss_values.h"
#include "fem/medium_element_values.h"
#include "materials/medium_properties.h"
#include "math/dense_matrix.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "tests/materials/medium_test_support.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::Capture;

// One triangle of material group 0 in a LIQUID_FLOW process that keeps the
// element values the porosity-dependent models use; a solid of density
// 2000.
class PorosityPermeability : public ::testing::Test
{
protected:
    // Variables are registered before the tables are allocated for 3 nodes and 1 element, so a
    // test that adds another variable has to allocate again before it sets values.
    void SetUp() override
    {
        mesh = trx::test::MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                   {{MshElemType::TRIANGLE, {0, 1, 2}}});
        flow = processes.Add(ProcessType::LIQUID_FLOW);
        flow->mesh = mesh.get();
        flow->AddPrimaryVariable("PRESSURE1", "Pa");
        for (const char* name : {"PERMEABILITY", "POROSITY", "POROSITY_IL", "n_sw", "n_sw_rate"})
            flow->AddElementVariable(name, "-");
        flow->AllocateValueTables(3, 1);
        flow_process_index = 0;
        flow->time_record = &time;
        medium.process = flow;
        auto* solid = new CSolidProperties();
        solid->density_mode = 1;
        solid->density_data = std::make_unique<Math_Group::Matrix>(1, 1);
        (*solid->density_data)(0, 0) = 2000.0;
        solid_registry.push_back(solid);
    }
    // New level of an element value.
    double Element(const char* name) const
    {
        // An element variable takes two neighbouring slots: the one the lookup returns holds the
        // old level and the next one the new level. Element and SetElement both rely on this
        // order.
        return flow->ElementValueAt(0, flow->FindElementValueSlot(name, false) + 1);
    }
    void SetElement(const char* name, double old_value, double new_value)
    {
        const int slot = flow->FindElementValueSlot(name, false);
        flow->SetElementValueAt(0, slot, old_value);
        flow->SetElementValueAt(0, slot + 1, new_value);
    }

    trx::test::FreshModel processes;
    trx::test::ElementStandIn element;
    CTimeDiscretization time;
    std::unique_ptr<CFEMesh> mesh;
    CQVProcess* flow = nullptr;
    CMediumProperties medium;
};

// One input array is read in three ways: type 0 spreads entry 0 over the diagonal, type 1 takes
// the leading entries as the diagonal, and type 2 takes all nine entries row by row. The result is
// a flat row-major array of dimension squared entries, which is why 4 or 9 values are compared.
TEST_F(PorosityPermeability, TensorShapesByDimensionAndType)
{
    medium.permeability_tensor = {1e-12};
    medium.geo_dimension = 2;
    const double* k = medium.PermeabilityTensor(0);
    EXPECT_EQ(std::vector<double>(k, k + 4), (std::vector<double>{1e-12, 0, 0, 1e-12}));

    medium.geo_dimension = 3;
    medium.permeability_tensor_type = 2;
    // Nine distinct values make a transposed or shifted entry visible. The type 1 case below
    // reuses them and picks 1, 2, 3 from the first three places, not 1, 5, 9 from the diagonal of
    // the full matrix.
    for (int i = 0; i < 9; ++i)
        medium.permeability_tensor[i] = i + 1.0;
    k = medium.PermeabilityTensor(0);
    EXPECT_EQ(std::vector<double>(k, k + 9), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    medium.permeability_tensor_type = 1;
    k = medium.PermeabilityTensor(0);
    EXPECT_EQ(std::vector<double>(k, k + 9), (std::vector<double>{1, 0, 0, 0, 2, 0, 0, 0, 3}));

    // Orthotropic with porosity-updated permeabilities from the flow process.
    medium.geo_dimension = 2;
    medium.permeability_model = 8;
    medium.porosity_model = 13;
    flow->AddElementVariable("PERMEABILITY_YY", "m2");
    // The variable added just above needs its own slots, so the tables are allocated anew before
    // either permeability is set.
    flow->AllocateValueTables(3, 1);
    // The old levels are 0, so the expected diagonal can only come from the new levels.
    SetElement("PERMEABILITY", 0, 4e-13);
    SetElement("PERMEABILITY_YY", 0, 5e-13);
    k = medium.PermeabilityTensor(0);
    EXPECT_EQ(std::vector<double>(k, k + 4), (std::vector<double>{4e-13, 0, 0, 5e-13}));
}

// Permeability from reactions: an isotropic medium reads the element value
// the reaction interface updates, like the orthotropic one, and its tensor is
// evaluated element by element; other isotropic media keep their input.
TEST_F(PorosityPermeability, IsotropicPermeabilityFromReactionsIsTheElementValue)
{
    medium.permeability_tensor = {1e-12};
    medium.geo_dimension = 2;
    medium.permeability_model = 8;
    medium.porosity_model = 13;
    // The old level equals the input permeability, so a result of 3e-13 shows that the new level
    // was read and neither of the other two.
    SetElement("PERMEABILITY", 1e-12, 3e-13);
    const double* k = MediumPermeabilityTensor(medium, 0);
    EXPECT_EQ(std::vector<double>(k, k + 4), (std::vector<double>{3e-13, 0, 0, 3e-13}));
    EXPECT_FALSE(MediumPermeabilityUniform(medium, false));
    EXPECT_FALSE(MediumPermeabilityFixed(medium));

    // Permeability model 8 is still set here. With porosity model 1 the element value is ignored
    // and the input 1e-12 counts again, so it takes both models together to switch to the element
    // value.
    medium.porosity_model = 1;
    k = MediumPermeabilityTensor(medium, 0);
    EXPECT_EQ(k[0], 1e-12);
    EXPECT_TRUE(MediumPermeabilityUniform(medium, false));
}

TEST_F(PorosityPermeability, KozenyCarmanAndPowerLaw)
{
    EXPECT_EQ(KozenyCarman(1e-12, 0.3, 0.3), 1e-12);
    // A porosity of 1 would make the factor (1 - n)^2 in the denominator zero, so the initial
    // permeability comes back unchanged.
    EXPECT_EQ(KozenyCarman(1e-12, 0.3, 1.0), 1e-12);
    EXPECT_EQ(KozenyCarman(0.0, 0.3, 0.4), 0.0);
    // (0.7 / 0.6)^2 (0.4 / 0.3)^3
    EXPECT_NEAR(KozenyCarman(1e-12, 0.3, 0.4), 1e-12 * 49.0 / 36.0 * 64.0 / 27.0, 1e-26);
    medium.permeability_porosity_update_values = {0.1, 2.0};
    // ((0.3 - 0.1) / (0.2 - 0.1))^2
    EXPECT_NEAR(medium.PermeabilityPorosityPowerLaw(1e-12, 0.2, 0.3), 4e-12, 1e-26);
    // The same porosities give a factor of 4, yet an input of 2.0 is returned as it is and not as
    // 8.
    EXPECT_EQ(medium.PermeabilityPorosityPowerLaw(2.0, 0.2, 0.3), 2.0);
}

TEST_F(PorosityPermeability, PorosityDependentModelsThreeAndFour)
{
    medium.permeability_model = 4;
    medium.permeability_porosity_n0 = 0.3;
    medium.permeability_porosity_k0 = 1e-12;
    SetElement("POROSITY", 0.0, 0.3);
    SetElement("PERMEABILITY", 0.0, 7e-13);
    EXPECT_DOUBLE_EQ(MediumPermeabilityTensor(medium, 0)[0], 1e-12);  // n = n0
    // Evaluating the tensor also moves the level: the 7e-13 that was the new value is now the old
    // one, and the result takes its place. A further call therefore shifts the levels once more.
    EXPECT_EQ(flow->ElementValueAt(0, flow->FindElementValueSlot("PERMEABILITY", false)), 7e-13);

    SetElement("POROSITY", 0.0, 0.4);
    EXPECT_NEAR(MediumPermeabilityTensor(medium, 0)[0], 1e-12 * 64.0 / 27.0 * 49.0 / 36.0, 1e-26);
    // Model 3 keeps only the cubed porosity ratio, (0.4 / 0.3)^3 = 2.37, while model 4 also
    // multiplies by (0.7 / 0.6)^2 = 1.36.
    medium.permeability_model = 3;
    EXPECT_NEAR(MediumPermeabilityTensor(medium, 0)[0], 1e-12 * 64.0 / 27.0, 1e-26);
    EXPECT_NEAR(Element("PERMEABILITY"), 1e-12 * 64.0 / 27.0, 1e-26);

    // An initial porosity outside (0, 1) keeps k0, and the level copy happens.
    medium.permeability_model = 4;
    medium.permeability_porosity_n0 = 0.0;
    SetElement("PERMEABILITY", 0.0, 3e-13);
    EXPECT_EQ(MediumPermeabilityTensor(medium, 0)[0], 1e-12);
    EXPECT_EQ(flow->ElementValueAt(0, flow->FindElementValueSlot("PERMEABILITY", false)), 3e-13);
}

// The first two model values are the reference porosity 0.2 and the reference permeability 1e-12.
// In step 1 the models return the input 5e-13 instead, which differs from the reference so that
// the two cannot be confused.
TEST_F(PorosityPermeability, ReferencePorosityModelsActFromTheSecondStep)
{
    medium.permeability_tensor[0] = 5e-13;
    medium.permeability_porosity_model_values = {0.2, 1e-12, 2.0, 0.5};
    SetElement("POROSITY", 0.0, 0.3);
    for (int model : {5, 6, 7})
    {
        medium.permeability_model = model;
        current_time_step = 1;
        EXPECT_EQ(MediumPermeabilityTensor(medium, 0)[0], 5e-13) << model;
    }
    current_time_step = 2;
    medium.permeability_model = 5;
    // The porosity ratio is 0.3 / 0.2 = 1.5, and 1.5^(19/6) is about 3.61, so the permeability
    // rises to about 3.61e-12. The next check shows that it is also stored as the new element
    // value.
    EXPECT_NEAR(MediumPermeabilityTensor(medium, 0)[0], 1e-12 * std::pow(1.5, 19.0 / 6.0), 1e-24);
    EXPECT_NEAR(Element("PERMEABILITY"), 1e-12 * std::pow(1.5, 19.0 / 6.0), 1e-24);
    // x = (n / nc - nc) / (1 - nc) = (1.5 - 0.2) / 0.8
    const double x = 1.3 / 0.8;
    // With x = 1.625, model 6 gives -2.641 + 8.582 = 5.94 times the reference permeability, and
    // model 7 gives (2.641 + 0.5) / 1.5 = 2.09 times.
    medium.permeability_model = 6;
    EXPECT_NEAR(MediumPermeabilityTensor(medium, 0)[0], 1e-12 * (-1.0 * x * x + 2.0 * x * x * x),
                1e-24);
    medium.permeability_model = 7;
    EXPECT_NEAR(MediumPermeabilityTensor(medium, 0)[0], 1e-12 * (x * x + 0.5) / 1.5, 1e-24);
}

TEST_F(PorosityPermeability, PorosityModels)
{
    medium.porosity_model = 1;
    medium.porosity_model_values[0] = 0.35;
    EXPECT_EQ(medium.Porosity(0, 1.0), 0.35);

    // Models that compute nothing report themselves and keep the last value.
    for (int model : {9, 2, -3})
    {
        medium.porosity_model = model;
        double n = -1.0;
        const auto r = Capture([&] { n = medium.Porosity(0, 1.0); });
        EXPECT_EQ(r.out, "Unknown porosity model!\n") << model;
        // The 0.35 is left over from the model 1 call above, because the medium keeps its last
        // porosity between calls. This loop has to stay behind that call.
        EXPECT_EQ(n, 0.35);
    }

    medium.porosity_model = 13;
    SetElement("POROSITY", 0.1, 0.27);
    EXPECT_EQ(medium.Porosity(0, 1.0), 0.27);

    // Model 0: the curve at the time-weighted first primary variable.
    trx::test::CurveScope curves({{{0, 0.1}, {10, 0.5}}});
    medium.porosity_model = 0;
    // Curve numbers count from 1, so 1 is the single curve of the scope above.
    medium.porosity_curve = 1;
    flow->SetNodeValueAt(0, 0, 2.0);  // old
    flow->SetNodeValueAt(0, 1, 6.0);  // new
    // 0.25 * 2 + 0.75 * 6 = 5 -> 0.3
    EXPECT_DOUBLE_EQ(medium.Porosity(0, 0.75), 0.3);
    medium.porosity_evaluation_mode = 2;  // node means: (6 + 0) / 2 new, 1 old
    // A time weight of 1 leaves only the new mean 3, and the curve rises by 0.04 per unit, so the
    // porosity is 0.1 + 0.12 = 0.22.
    EXPECT_DOUBLE_EQ(medium.Porosity(0, 1.0), 0.1 + 0.04 * 3.0);
}

TEST_F(PorosityPermeability, StressAndStrainPorosities)
{
    trx::test::CurveScope curves({{{-10, 0.2}, {10, 0.4}}});
    MeshLib::CElem triangle(0);
    triangle.setElementProperties(MshElemType::TRIANGLE);
    auto* record = new CElementGaussStress(triangle, 3, false);
    // Stresses are set in column 2 of the record only, so the element has to stand at Gauss point
    // 2 for the model to find them.
    element.gauss_point = 2;
    (*record->current_stress)(0, 2) = -3.0;
    (*record->current_stress)(1, 2) = -6.0;
    (*record->current_stress)(2, 2) = -9.0;
    gauss_stress_registry.push_back(record);
    medium.porosity_model = 7;
    medium.porosity_curve = 1;
    EXPECT_DOUBLE_EQ(medium.Porosity(0, 1.0), 0.3 + 0.01 * 6.0);  // curve at -mean = 6
    delete record;
    // The record was deleted by hand, so the registry must drop its pointer too, or it would be
    // left dangling.
    gauss_stress_registry.clear();

    element.deformation = trx::test::ProcessWithValues(processes, ProcessType::DEFORMATION,
                                                       {"STRAIN_XX", "STRAIN_YY", "STRAIN_ZZ"});
    element.deformation->SetNodeValueAt(0, 0, 0.01);
    element.deformation->SetNodeValueAt(0, 1, 0.02);
    element.deformation->SetNodeValueAt(0, 2, 0.5);  // not read in two dimensions
    element.coordinate_system = 21;
    medium.porosity_model = 12;
    medium.porosity_model_values[0] = 0.2;
    // The volumetric strain is added to the initial value: 0.2 + 0.01 + 0.02 = 0.23. The third
    // strain of 0.5 would have given 0.73.
    EXPECT_DOUBLE_EQ(medium.Porosity(0, 1.0), 0.23);
    element.deformation->SetNodeValueAt(0, 0, -0.3);
    // Here the sum is 0.2 - 0.3 + 0.02 = -0.08, and the porosity is held at the lower bound 1e-6.
    EXPECT_EQ(medium.Porosity(0, 1.0), 1e-6);
}

// Interlayer swelling: n = n0 - K (S^p6 - p5^p6), at least p7, with
// K = L p1 p2 p3 rho_s 1000 and the Debye length L of T' (298 K outside
// [0, 600]).
TEST_F(PorosityPermeability, InterlayerSwelling)
{
    medium.porosity_model_values = {0.4, 2.0, 100.0, 1.0, 0.1, 0.5, 1.0, 0.05};
    const auto& p = medium.porosity_model_values;
    auto debye = [&](double t)
    {
        const double eps_r = std::exp(-0.00456 * (t - 273.0)) + 87.0;
        return std::sqrt(8.854e-12 * eps_r * 8.31451 * t / (2000.0 * 96484.6 * 96484.6 * p[4]));
    };
    // K comes to about 0.407, so the porosity at saturation 0.9 is about 0.4 - 0.407 * 0.4 =
    // 0.237, well above the bound p7 = 0.05.
    const double k = debye(298.0) * p[1] * p[2] * p[3] * 2000.0 * 1000.0;
    current_time = time.step_size = 1.0;  // the first step
    const double n = medium.PorositySwellingInterlayer(0, 0.9, 700.0);
    EXPECT_NEAR(n, 0.4 - k * (0.9 - 0.5), 1e-12);
    // The 700 K of the call before lies outside the range and is replaced by 298 K, so passing 298
    // K directly must give the same porosity.
    EXPECT_NEAR(medium.PorositySwellingInterlayer(0, 0.9, 298.0), n, 1e-15);
    // The element table is checked only after this call, which writes the results of the last
    // swelling evaluation to the flow process.
    WriteMediumElementValues(medium);
    EXPECT_NEAR(Element("POROSITY"), n, 1e-15);
    EXPECT_NEAR(Element("POROSITY_IL"), k * 0.9, 1e-12);
    // n_sw = delta - (n0 - K p5 - p7), both levels in the first step.
    const double n_sw = k * 0.4 - (0.4 - k * 0.5 - 0.05);
    // The value is about 0.163 - 0.146 = 0.016. The assertion makes sure that the inputs give a
    // positive n_sw before it is compared.
    ASSERT_GT(n_sw, 0.0);
    EXPECT_NEAR(Element("n_sw"), n_sw, 1e-12);
    EXPECT_EQ(Element("n_sw_rate"), 0.0);

    // Unbounded, the porosity would be 0.4 - 0.407 * 1.5 = -0.21.
    EXPECT_EQ(medium.PorositySwellingInterlayer(0, 2.0, 300.0), 0.05);  // raised to p7
}

TEST_F(PorosityPermeability, ForchheimerFactors)
{
    auto* record = new CElementGaussValues(flow, *mesh->elements[0]);
    gauss_values_registry.push_back(record);
    medium.permeability_tensor = {2e-12};
    medium.forchheimer_a1 = 0.5;
    medium.forchheimer_a2 = 3.0;
    medium.flowlinearity_model = 5;
    EXPECT_EQ(medium.NonlinearFlowFunction(0, 1, 0, 0, nullptr), 1.0);  // v = 0
    // The velocity is stored by component and Gauss point. Point 1 matches the second argument of
    // the calls, and the components 3 and 4 give a magnitude of exactly 5.
    record->velocity(0, 1) = 3.0;
    record->velocity(1, 1) = 4.0;
    // Model 5 includes the permeability, so the factor is only about 3e-11 below 1.
    // EXPECT_DOUBLE_EQ still tells it from 1, which a tolerance such as 1e-10 would not.
    EXPECT_DOUBLE_EQ(medium.NonlinearFlowFunction(0, 1, 0, 0, nullptr),
                     1.0 / (3.0 * 2e-12 * 5.0 + 1.0));
    medium.flowlinearity_model = 4;
    // Model 4 leaves the permeability out and uses a1 in place of the 1: 1 / (3 * 5 + 0.5) =
    // 0.0645.
    EXPECT_DOUBLE_EQ(medium.NonlinearFlowFunction(0, 1, 0, 0, nullptr), 1.0 / (15.0 + 0.5));
    // Another model would leave the factor 1 in place of its own.
    medium.flowlinearity_model = 2;
    // The unsupported model ends the program with exit code 1, so the call runs inside Capture,
    // which hands back the code and the printed text.
    const auto r = Capture([&] { medium.NonlinearFlowFunction(0, 1, 0, 0, nullptr); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "***ERROR: not supported flow linearity model 2\n");
    GaussValuesDelete();
}
}  // namespace
