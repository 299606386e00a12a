// Permeability and storage factors of a deforming medium, against hand
// calculations of the joint laws and the curves.

#include <gtest/gtest.h>

#include <cmath>

#include "materials/medium_properties.h"
#include "mechanics/gauss_stress.h"
#include "mesh/mesh_element.h"
#include "tests/materials/medium_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::Capture;

class DeformationFactors : public ::testing::Test
{
protected:
    static void ClearStressRecords()
    {
        for (CElementGaussStress* r : gauss_stress_registry)
            delete r;
        gauss_stress_registry.clear();
    }

    // One triangle record (4 components, 3 Gauss points) with stress
    // component i = stress[i] at every Gauss point.
    static void RecordStresses(std::initializer_list<double> stress)
    {
        MeshLib::CElem triangle(0);
        triangle.setElementProperties(MshElemType::TRIANGLE);
        auto* record = new CElementGaussStress(triangle, 3, false);
        int i = 0;
        for (double s : stress)
        {
            for (int g = 0; g < 3; ++g)
                (*record->current_stress)(i, g) = s;
            ++i;
        }
        gauss_stress_registry.push_back(record);
    }

    trx::test::FreshModel processes;
    CMediumProperties medium;
    trx::test::ElementStandIn element;
};

// Aperture law with k = 1e-12, c5 = 2e-3, c0 = 1e-3: b0^3 = 6 k / c5 = 3 c0^3,
// so equal apertures b = c0 give the factor c0^3 / b0^3 = 1/3.
TEST_F(DeformationFactors, ApertureLawOfZeroStress)
{
    medium.permeability_stress_model = 2;
    medium.permeability_tensor[0] = 1e-12;
    medium.stress_permeability_coefficients.assign(18, 0.0);
    auto& c = medium.stress_permeability_coefficients;
    c[0] = 1e-3;
    c[1] = 5.0;
    c[5] = 2e-3;
    double f[3] = {};
    RecordStresses({0.0, 0.0, 0.0, 0.0});
    medium.PermeabilityFunctionStress(f, 300.0);
    for (double factor : f)
        EXPECT_NEAR(factor, 1.0 / 3.0, 1e-12);

    // Without stress records the stress is the linear expression at the
    // Gauss point: sigma_x = c6 + c7 x doubles the x aperture when
    // c1 sigma_x / (R T) = ln 2.
    ClearStressRecords();
    const double temperature = 300.0;
    element.xyz[0] = 2.0;
    c[6] = 1000.0;
    c[7] = 500.0;  // sigma_x = 2000
    c[1] = 8314.41 * temperature * std::log(2.0) / 2000.0;
    medium.PermeabilityFunctionStress(f, temperature);
    // b = (2 c0, c0, c0): f0 = 2 c0^3 / (2 b0^3), f1 = f2 = 9 c0^3 / (2 b0^3).
    EXPECT_NEAR(f[0], 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(f[1], 1.5, 1e-12);
    EXPECT_NEAR(f[2], 1.5, 1e-12);
}

// Joint closure: a normal stress equal to the reference stress has the
// reference aperture, so its factor is 1, after the pore pressure is taken
// off (a negative pore pressure counts 0).
TEST_F(DeformationFactors, JointClosureAtTheReferenceStresses)
{
    medium.permeability_stress_model = 3;
    medium.stress_permeability_coefficients.assign(24, 0.0);
    auto& c = medium.stress_permeability_coefficients;
    c[0] = 1.0;
    c[1] = 0.5;
    c[2] = 2.0;
    c[3] = 10.0;
    c[4] = c[5] = c[6] = 0.01;
    c[7] = 1.5;  // MPa
    c[8] = 2.5;
    element.pore_pressure = 0.2e6;
    RecordStresses({1.7e6, 2.7e6, 2.7e6, 0.0});
    double f[3] = {-1, -1, -1};
    element.coordinate_system = 32;
    medium.PermeabilityFunctionStress(f, 300.0);
    EXPECT_NEAR(f[0], 1.0, 1e-12);
    EXPECT_NEAR(f[1], 1.0, 1e-12);
    EXPECT_NEAR(f[2], 1.0, 1e-12);

    ClearStressRecords();
    element.pore_pressure = -1e6;
    RecordStresses({1.5e6, 0.0, 2.5e6, 0.0});
    f[0] = f[1] = f[2] = -1;
    element.coordinate_system = 21;
    medium.PermeabilityFunctionStress(f, 300.0);
    EXPECT_NEAR(f[0], 1.0, 1e-12);
    EXPECT_NEAR(f[1], 1.0, 1e-12);  // ((h2 / hB)^2 + f0) / 2
    EXPECT_EQ(f[2], -1.0);
}

TEST_F(DeformationFactors, OtherStressModelsLeaveTheFactors)
{
    double f[3] = {7, 7, 7};
    medium.permeability_stress_model = 1;
    medium.PermeabilityFunctionStress(f, 300.0);
    EXPECT_EQ(f[1], 7.0);
}

TEST_F(DeformationFactors, EffectiveStressCurveAtTheFirstPrincipalStress)
{
    trx::test::CurveScope curves({{{0, 1}, {10, 3}}});
    element.deformation = trx::test::ProcessWithValues(
        processes, ProcessType::DEFORMATION, {"STRESS_XX", "STRESS_YY", "STRESS_ZZ", "STRESS_XY"});
    const double stress[4] = {1.0, 4.0, 2.0, 0.0};  // principal 4, 2, 1
    for (int i = 0; i < 4; ++i)
        element.deformation->SetNodeValueAt(0, i, stress[i]);
    element.coordinate_system = 21;
    EXPECT_EQ(medium.PermeabilityFunctionEffStress(0, 3, nullptr), 1.0);  // model 0
    medium.permeability_effstress_model = 1;
    medium.permeability_strain_model_values[3] = 1;
    EXPECT_DOUBLE_EQ(medium.PermeabilityFunctionEffStress(0, 3, nullptr), 1.8);
    medium.storage_effstress_model = 1;
    medium.storage_effstress_curve = 1;
    EXPECT_DOUBLE_EQ(medium.StorageFunctionEffStress(0, 3, nullptr), 1.8);

    element.deformation = nullptr;
    const auto r = Capture([&] { medium.PermeabilityFunctionEffStress(0, 3, nullptr); });
    EXPECT_EQ(r.exit_code, 1);
}

TEST_F(DeformationFactors, StrainModels)
{
    trx::test::CurveScope curves({{{-1, -5}, {1, -5}}, {{0, 2}, {1, 4}}});
    element.deformation = trx::test::ProcessWithValues(
        processes, ProcessType::DEFORMATION, {"STRAIN_XX", "STRAIN_YY", "STRAIN_ZZ", "STRAIN_PLS"});
    auto strains = [&](double xx, double yy, double zz, double plastic)
    {
        const double v[4] = {xx, yy, zz, plastic};
        for (int i = 0; i < 4; ++i)
            element.deformation->SetNodeValueAt(0, i, v[i]);
    };
    auto& v = medium.permeability_strain_model_values;
    strains(-0.05, -0.05, 0.0, 0.0);
    medium.permeability_strain_model = 1;
    v[0] = 1;  // a curve whose values are not positive counts 1
    EXPECT_EQ(medium.PermeabilityFunctionStrain(0, 3, nullptr), 1.0);

    // Model 5 with threshold v0 = 0: 1 - (0 - ev) v1 below it, 1 + ev v2
    // above, clamped to [v4, v5].
    medium.permeability_strain_model = 5;
    v = {0, 2, 3, 0, 0, 2};
    EXPECT_DOUBLE_EQ(medium.PermeabilityFunctionStrain(0, 3, nullptr), 1.0 - 0.1 * 2);
    strains(0.1, 0.1, 0.1, 0.0);
    EXPECT_DOUBLE_EQ(medium.PermeabilityFunctionStrain(0, 3, nullptr), 1.0 + 0.3 * 3);
    element.coordinate_system = 21;  // two normal strains
    EXPECT_DOUBLE_EQ(medium.PermeabilityFunctionStrain(0, 3, nullptr), 1.0 + 0.2 * 3);
    v[5] = 1;
    EXPECT_DOUBLE_EQ(medium.PermeabilityFunctionStrain(0, 3, nullptr), 1.0);

    // Model 4: the plastic curve (raised to 1) times the volumetric one.
    medium.permeability_strain_model = 4;
    v = {2, 2, 0, 0, 0, 0};
    strains(0.25, 0.25, 0.0, 0.5);
    EXPECT_DOUBLE_EQ(medium.PermeabilityFunctionStrain(0, 3, nullptr), 3.0 * 3.0);
}

TEST_F(DeformationFactors, PressureCurveOnlyForMultiphaseFlow)
{
    trx::test::CurveScope curves({{{0, 1}, {10, 3}}});
    medium.permeability_pressure_model = 10;
    medium.permeability_pressure_model_values[0] = 1;
    medium.process = processes.Add(ProcessType::LIQUID_FLOW);
    EXPECT_EQ(medium.PermeabilityFunctionPressure(0, 5.0), 1.0);
    medium.process = processes.Add(ProcessType::MULTI_PHASE_FLOW);
    EXPECT_DOUBLE_EQ(medium.PermeabilityFunctionPressure(0, 5.0), 2.0);
}
}  // namespace
