// Storage, tortuosity, heat capacity, heat conductivity and the dispersion
// tensors of a medium, against hand calculations for velocities along and
// across the axes.

#include <gtest/gtest.h>

#include <cmath>

#include "control/time_discretization.h"
#include "fem/gauss_values.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "math/dense_matrix.h"
#include "mechanics/solid_properties.h"
#include "tests/materials/medium_test_support.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::Capture;

std::unique_ptr<Math_Group::Matrix> Values(std::initializer_list<double> values)
{
    auto m = std::make_unique<Math_Group::Matrix>(static_cast<int>(values.size()), 1);
    int i = 0;
    for (double v : values)
        (*m)(i++, 0) = v;
    return m;
}

// A medium of one element (a quadrilateral of area 4 in a 3-D frame, or as
// the test changes it) in the process `own`, a solid of density 2000,
// heat capacity 800 and conductivity 3, a water-like fluid, and a Gauss
// record of the element.
class TransportHeat : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mesh = trx::test::MakeMesh({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
                                   {{MshElemType::QUAD, {0, 1, 2, 3}}});
        mesh->elements[0]->volume = 4.0;
        mesh->coordinate_system = 32;
        own = processes.Add(ProcessType::MASS_TRANSPORT);
        own->mesh = mesh.get();
        own->AddPrimaryVariable("A", "-");
        own->AllocateValueTables(4, 1);
        element.process = own;
        medium.process = own;

        auto* solid = new CSolidProperties();
        solid->density_mode = 1;
        solid->density_data = Values({-2000.0});  // the sign is not used
        solid->capacity_mode = 1;
        solid->capacity_data = Values({800.0});
        solid->conductivity_mode = 1;
        solid->conductivity_data = Values({3.0});
        solid_registry.push_back(solid);

        water.rho_0 = 1000.0;
        water.specific_heat_capacity = 4000.0;
        water.heat_conductivity = 0.5;
        fluid_registry.push_back(&water);

        gauss_values_registry.push_back(new CElementGaussValues(own, *mesh->elements[0]));
    }
    // The fluids are the test's own.
    void TearDown() override { fluid_registry.clear(); }

    void Velocity(double vx, double vy, double vz, int g = 0)
    {
        auto& v = gauss_values_registry[0]->velocity;
        v(0, g) = vx;
        v(1, g) = vy;
        v(2, g) = vz;
    }
    static std::vector<double> Tensor(const double* k, int d)
    {
        return std::vector<double>(k, k + d * d);
    }
    void AddFlowProcess() { processes.Add(ProcessType::LIQUID_FLOW); }

    trx::test::FreshModel processes;
    trx::test::ElementStandIn element;
    std::unique_ptr<CFEMesh> mesh;
    CQVProcess* own = nullptr;
    CFluidProperties water;
    CMediumProperties medium;
};

TEST_F(TransportHeat, StorageModels)
{
    medium.storage_model = 1;
    medium.storage_model_values[0] = 1e-4;
    EXPECT_EQ(medium.StorageFunction(0, 1.0), 1e-4);
    medium.permeability_saturation_model[0] = 10;
    medium.porosity_model_values[0] = 0.3;
    EXPECT_DOUBLE_EQ(medium.StorageFunction(0, 1.0), 3e-5);
    medium.storage_model = 7;
    medium.storage_model_values[1] = 2e-6;
    EXPECT_EQ(medium.StorageFunction(0, 1.0), 2e-6);
    medium.storage_model = 3;  // keeps the last value
    EXPECT_EQ(medium.StorageFunction(0, 1.0), 2e-6);
    medium.storage_model = 8;
    EXPECT_EQ(medium.StorageFunction(0, 1.0), 0.0);
    EXPECT_EQ(medium.storage, 0.0);
}

TEST_F(TransportHeat, TortuosityModels)
{
    medium.porosity_model = 1;
    medium.porosity_model_values[0] = 0.4;
    medium.tortuosity_tensor[0] = 0.5;
    medium.tortuosity_model = 1;
    EXPECT_EQ(medium.TortuosityFunction(0, 0.0, 1.0), 0.5);
    medium.tortuosity_model = 2;
    EXPECT_DOUBLE_EQ(medium.TortuosityFunction(0, 0.0, 1.0), 0.2);
    medium.tortuosity_model = 5;
    double t = 0.0;
    const auto r = Capture([&] { t = medium.TortuosityFunction(0, 0.0, 1.0); });
    EXPECT_DOUBLE_EQ(t, 0.2);
    EXPECT_EQ(r.out, "Unknown tortuosisty model!\n            ");
}

TEST_F(TransportHeat, HeatCapacityOfSolidAndPoreFluid)
{
    medium.porosity_model = 1;
    medium.porosity_model_values[0] = 0.25;
    // Without a flow process the solid alone: c_s |rho_s|.
    EXPECT_DOUBLE_EQ(medium.HeatCapacity(0, 1.0, nullptr), 800.0 * 2000.0);
    AddFlowProcess();
    own->type_code = 1;  // the pore fluid is the liquid: rho c
    EXPECT_DOUBLE_EQ(medium.HeatCapacity(0, 1.0, nullptr),
                     0.75 * 800.0 * 2000.0 + 0.25 * 1000.0 * 4000.0);
    EXPECT_DOUBLE_EQ(medium.heat_capacity, 0.75 * 800.0 * 2000.0 + 0.25 * 1000.0 * 4000.0);

    solid_registry[0]->capacity_mode = 7;
    const auto r = Capture([&] { medium.HeatCapacity(0, 1.0, nullptr); });
    EXPECT_EQ(r.out, "Error in CMediumProperties::HeatCapacity: no valid material model\n");
    EXPECT_DOUBLE_EQ(medium.heat_capacity, 0.75 * 800.0 * 2000.0 + 0.25 * 1000.0 * 4000.0);
}

TEST_F(TransportHeat, HeatConductivityOfSolidAndPoreFluid)
{
    medium.porosity_model_values[0] = 0.2;
    mesh->coordinate_system = 21;
    EXPECT_EQ(Tensor(medium.HeatConductivityTensor(0), 2), (std::vector<double>{3, 0, 0, 3}));
    AddFlowProcess();
    own->type_code = 1;
    const double k = 0.8 * 3.0 + 0.2 * 0.5;
    EXPECT_EQ(Tensor(medium.HeatConductivityTensor(0), 2), (std::vector<double>{k, 0, 0, k}));
}

// The heat pipe of $EVAPORATION 647 replaces the conduction tensor by a
// diagonal one: k0 in every direction, the gravity form in the last when the
// frame has a vertical axis.
TEST_F(TransportHeat, HeatPipeConductivity)
{
    CFluidProperties air;
    air.rho_0 = 1.2;
    air.mu_0 = 1.8e-5;
    fluid_registry.push_back(&air);
    medium.evaporation_model = 647;
    medium.evaporation_values[0] = 100.0;
    medium.capillary_pressure_model = 2;  // saturation 0.6 at any pressure
    medium.capillary_pressure_values[0] = 0.6;
    medium.permeability_saturation_model = {1, 1};
    medium.permeability_saturation_value = {0.4, 0.3};
    element.coupled = 1e5;
    element.second = 2e5;
    element.primary_new = 80.0;
    element.coordinate_system = 21;  // no vertical axis
    const double* k = medium.HeatConductivityTensor(0);
    EXPECT_GT(k[0], 0.0);
    EXPECT_EQ(k[4], k[0]);
    EXPECT_EQ(k[8], k[0]);
    for (int i : {1, 2, 3, 5, 6, 7})
        EXPECT_EQ(k[i], 0.0) << i;
    const double k0 = k[0];
    element.coordinate_system = 32;  // the vertical axis is the last one
    k = medium.HeatConductivityTensor(0);
    EXPECT_EQ(k[0], k0);
    EXPECT_EQ(k[4], k0);
    EXPECT_NE(k[8], k0);
}

TEST_F(TransportHeat, HeatDispersionAlongAndAcrossTheAxes)
{
    medium.heat_dispersion_longitudinal = 2.0;
    medium.heat_dispersion_transverse = 0.5;
    const double rc = 1000.0 * 4000.0;
    // No velocity: pure conduction.
    EXPECT_EQ(Tensor(medium.HeatDispersionTensorNew(0), 3),
              (std::vector<double>{3, 0, 0, 0, 3, 0, 0, 0, 3}));
    // Along x: diag(aL, aT, aT) |v|.
    Velocity(1.0, 0.0, 0.0);
    EXPECT_EQ(Tensor(medium.HeatDispersionTensorNew(0), 3),
              (std::vector<double>{3 + rc * 2.0, 0, 0, 0, 3 + rc * 0.5, 0, 0, 0, 3 + rc * 0.5}));
    // Along y at speed 2.
    Velocity(0.0, 2.0, 0.0, 1);
    EXPECT_EQ(Tensor(medium.HeatDispersionTensorNew(1), 3),
              (std::vector<double>{3 + rc, 0, 0, 0, 3 + rc * 4.0, 0, 0, 0, 3 + rc}));
    // Across the axes, v = (3, 4, 0): aT |v| I + (aL - aT) v v^T / |v|.
    Velocity(3.0, 4.0, 0.0, 2);
    const double* k = medium.HeatDispersionTensorNew(2);
    EXPECT_DOUBLE_EQ(k[0], 3 + rc * (0.5 * 5 + 1.5 * 9 / 5.0));
    EXPECT_DOUBLE_EQ(k[1], rc * 1.5 * 12 / 5.0);
    EXPECT_DOUBLE_EQ(k[3], k[1]);
    EXPECT_DOUBLE_EQ(k[4], 3 + rc * (0.5 * 5 + 1.5 * 16 / 5.0));
    EXPECT_DOUBLE_EQ(k[8], 3 + rc * 0.5 * 5);
    // No dispersivities: conduction whatever the velocity.
    medium.heat_dispersion_longitudinal = medium.heat_dispersion_transverse = 0.0;
    EXPECT_EQ(medium.HeatDispersionTensorNew(2)[1], 0.0);
}

// Mass dispersion of component 0: D = D0 tau n S (S = 1 without a flow
// type), plus the mechanical dispersion of the Gauss velocity.
class MassDispersion : public TransportHeat
{
protected:
    void SetUp() override
    {
        TransportHeat::SetUp();
        auto* component = new CompProperties();
        component->name = "A";
        component->number = 0;
        component->diffusion_model = 1;
        component->diffusion_value_count = 1;
        component->diffusion_model_values = {1e-9};
        component_registry[0] = component;
        own->component_index = 0;
        medium.porosity_model = 1;
        medium.porosity_model_values[0] = 0.25;
        medium.tortuosity_model = 1;
        medium.tortuosity_tensor[0] = 0.8;
        medium.mass_dispersion_longitudinal = 1.0;
        medium.mass_dispersion_transverse = 0.1;
    }
    static constexpr double kD = 1e-9 * 0.8 * 0.25;
};

TEST_F(MassDispersion, DiffusionAloneWithoutVelocity)
{
    EXPECT_EQ(Tensor(medium.MassDispersionTensorNew(0, 0), 3),
              (std::vector<double>{kD, 0, 0, 0, kD, 0, 0, 0, kD}));
    EXPECT_EQ(medium.MassDispersionTensorNew(0, 10)[0], 0.0);  // gas phase: 1 - S
    // An anisotropic tortuosity scales the diffusion tensor entry by entry.
    mesh->coordinate_system = 21;
    medium.tortuosity_tensor_type_name = "ANISOTROPIC";
    medium.tortuosity_tensor = {0.8, 0.1, 0.1, 0.4};
    const double d = 1e-9 * 0.8 * 0.25;
    EXPECT_EQ(Tensor(medium.MassDispersionTensorNew(0, 0), 2),
              (std::vector<double>{d * 0.8, d * 0.1, d * 0.1, d * 0.4}));
}

TEST_F(MassDispersion, VelocityAlongAnAxis)
{
    Velocity(0.0, 0.0, -2.0);
    const std::vector<double> expected = {0.2 + kD, 0, 0, 0, 0.2 + kD, 0, 0, 0, 2.0 + kD};
    const std::vector<double> k = Tensor(medium.MassDispersionTensorNew(0, 0), 3);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(k[i], expected[i], 1e-15) << i;
}

TEST_F(MassDispersion, GridPecletLimitRaisesSmallDispersivities)
{
    Velocity(1.0, 0.0, 0.0);
    medium.grid_peclet_limit = 0.0;  // no limit
    EXPECT_DOUBLE_EQ(medium.MassDispersionTensorNew(0, 0)[4], 0.1 + kD);
    // L = sqrt(4) on the quadrilateral: both dispersivities at least L / 2.
    medium.grid_peclet_limit = 2.0;
    current_time_step = 1;
    double* k = nullptr;
    const auto r = Capture([&] { k = medium.MassDispersionTensorNew(0, 0); });
    EXPECT_DOUBLE_EQ(k[0], 1.0 + kD);
    EXPECT_DOUBLE_EQ(k[4], 1.0 + kD);
    EXPECT_EQ(r.out, "element 0 2 1 1\n");
    // On a hexahedron L is 0: nothing is raised.
    mesh->elements[0]->elem_type = MshElemType::HEXAHEDRON;
    EXPECT_DOUBLE_EQ(medium.MassDispersionTensorNew(0, 0)[4], 0.1 + kD);
}

TEST_F(MassDispersion, MultiComponentialFlowTensors)
{
    medium.permeability_tensor[0] = 1e-12;
    water.mu_0 = 1e-3;
    Velocity(1.0, 0.0, 0.0);
    // Flow: k / mu, never dispersed.
    EXPECT_EQ(Tensor(medium.DispersionTensorMCF(0, 0, 0, nullptr), 3),
              (std::vector<double>{1e-9, 0, 0, 0, 1e-9, 0, 0, 0, 1e-9}));
    // Heat: solid and fluid conduction by porosity, dispersed with rho c_p.
    const double l = 3.0 * 0.75 + 0.5 * 0.25;
    const double* k = medium.DispersionTensorMCF(0, 1, 0, nullptr);
    EXPECT_DOUBLE_EQ(k[0], l + 4e6 * 1.0);
    EXPECT_DOUBLE_EQ(k[4], l + 4e6 * 0.1);
    EXPECT_EQ(medium.porosity, 0.25);
}

TEST_F(TransportHeat, SolidFluidHeatTransfer)
{
    medium.heat_transfer_model = 1;
    medium.heat_transfer_coefficient = 42.0;
    EXPECT_EQ(medium.HeatTransferCoefficient(0, 1.0, nullptr), 42.0);
    medium.heat_transfer_model = 2;
    medium.effective_heat_transfer_model = 1;
    medium.porosity_model = 1;
    medium.porosity_model_values[0] = 0.4;
    auto r = Capture([&] { medium.HeatTransferCoefficient(0, 1.0, nullptr); });
    EXPECT_EQ(r.exit_code, 1);  // no particle diameter
    medium.particle_diameter_model = 1;
    medium.particle_diameter = 0.01;
    // 6 (1 - n) / D / (D / (10 lambda_s) + 1 / h)
    EXPECT_DOUBLE_EQ(medium.HeatTransferCoefficient(0, 1.0, nullptr),
                     6 * 0.6 / 0.01 / (0.01 / 30.0 + 1.0 / 42.0));
    medium.effective_heat_transfer_model = 3;
    r = Capture([&] { medium.HeatTransferCoefficient(0, 1.0, nullptr); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "***Error: Effective heat transfer model is not supported. 3\n");
}
}  // namespace
