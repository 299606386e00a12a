/*
 * Checks how text blocks of solid material properties become CSolidProperties objects, and then
 * checks the numerical helpers of that class directly. The file tests write a small .msp file into
 * a temporary directory, run MSPRead inside Capture, and compare the printed text, the exit code
 * and the fields of the solid in the global solid_registry. Because that registry is shared state,
 * a test that reads several blocks calls MSPDelete between them, so that index 0 is the newest
 * solid. The later tests need no file: they feed small matrices and tables to interpolation,
 * density, inversion and the bedding rotation, and compare with results known by hand. The last
 * test joins both halves, since the message for a singular matrix depends on whether the solid is
 * already registered.
 */
#include "mechanics/solid_properties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "process/process.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::Capture;
using trx::test::TempDir;

// The Mohr-Coulomb block that a micro-structure block follows.
constexpr const char* kMohrCoulomb =
    " $PLASTICITY\n  MOHR-COULOMB\n  1e6\n  30\n  10\n  -1\n  0\n  0\n";

// Gives each test its own temporary directory and model state. Read wraps a block between the
// header and the stop line, so a block passed in starts with its first keyword and must end in a
// newline.
class SolidFile : public testing::Test
{
protected:
    // Reads "#SOLID_PROPERTIES" + `block` + "#STOP" as "<dir>/m.msp".
    trx::test::CallResult Read(const std::string& block)
    {
        dir_.Write("m.msp", "#SOLID_PROPERTIES\n" + block + "#STOP\n");
        // MSPRead gets the path without its extension and finds "m.msp" itself. Running it in
        // Capture turns a fatal exit into an exit_code the test can check.
        return Capture([&] { MSPRead((dir_.path() / "m").string()); });
    }
    // Looks up index 0 on every call, so after MSPDelete and another Read the tests must call it
    // again instead of keeping an earlier reference.
    const CSolidProperties& Solid() const { return *solid_registry.at(0); }

    // The list of processes matters to the swelling test, which adds a flow process here before
    // its second read.
    trx::test::FreshModel processes_;
    TempDir dir_;
};

TEST_F(SolidFile, ABlockWithOnlyANameKeepsEveryStartValue)
{
    const auto r = Read(" $NAME\n  ROCK\n");
    // The whole output is compared, so any extra warning for an absent keyword would fail here.
    EXPECT_EQ(r.out, "MSPRead\n");
    const CSolidProperties& s = Solid();
    EXPECT_EQ(s.name, "ROCK");
    EXPECT_EQ(s.poisson_ratio, 0.2);
    EXPECT_EQ(s.biot_constant, 1.0);
    EXPECT_EQ(s.gravity_constant, 9.81);
    EXPECT_EQ(s.stress_integration_tolerance, 1e-9);
    EXPECT_EQ(s.stress_integration_tolerance_2, 1e-9);
    EXPECT_EQ(s.threshold_deviatoric_stress, -1.0);
    EXPECT_EQ(s.reactive_system, 1);
    EXPECT_EQ(s.reactive_system_name, "INERT");
    EXPECT_EQ(s.plasticity_model, -1);
    EXPECT_EQ(s.density_mode, -1);
}

TEST_F(SolidFile, MissingFileReturnsFalseSilently)
{
    // Starts as true so that the check below can pass only if MSPRead really returned false.
    bool read = true;
    const auto r = Capture([&] { read = MSPRead((dir_.path() / "none").string()); });
    EXPECT_FALSE(read);
    // Not even the "MSPRead" line appears, so that line is printed only once the file has been
    // found.
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(solid_registry.empty());
}

TEST_F(SolidFile, TwoBlocksServeTwoMaterialGroups)
{
    // The second header also ends the first block; no stop line stands between them. Density mode
    // 1 takes one constant, while mode 0 takes a point count and then that many pairs.
    dir_.Write("m.msp", "#SOLID_PROPERTIES\n $DENSITY\n  1 2500\n"
                        "#SOLID_PROPERTIES\n $DENSITY\n  0 2\n  0 1000\n  10 3000\n#STOP\n");
    Capture([&] { MSPRead((dir_.path() / "m").string()); });
    ASSERT_EQ(solid_registry.size(), 2u);
    // Material groups are numbered by the position of the block in the file, from 0. For group 1
    // the table gives 1000 + (5 - 0) / 10 * 2000 = 2000.
    EXPECT_EQ(MSPGetForGroup(0)->Density(0.0), 2500.0);
    EXPECT_EQ(MSPGetForGroup(1)->Density(5.0), 2000.0);
    // With two blocks the last valid group is 1, so 2 is the first number out of range, and it
    // ends the run.
    const auto r = Capture([] { MSPGetForGroup(2); });
    EXPECT_EQ(r.out, "Error: no solid for material group 2\n");
    EXPECT_EQ(r.exit_code, 1);
}

TEST_F(SolidFile, ConductivityMustBeTheWholeLine)
{
    // "CONDUCTIVITY:" must count as the keyword, but "CONDUCTIVITY_TENSOR" must not. A match on
    // the prefix alone would read the tensor line as a conductivity mode and overwrite mode 1.
    Read(" $THERMAL\n  EXPANSION 1.5e-5\n  CONDUCTIVITY:\n  1 3.2\n"
         "  CONDUCTIVITY_TENSOR\n  ORTHOTROPIC 2 1 2\n  CAPACITY\n  4 800 1000 273 373\n");
    const CSolidProperties& s = Solid();
    EXPECT_EQ(s.thermal_expansion, 1.5e-5);
    EXPECT_EQ(s.conductivity_mode, 1);
    EXPECT_EQ((*s.conductivity_data)(0), 3.2);
    EXPECT_EQ(s.conductivity_tensor_type, 1);
    EXPECT_EQ(s.conductivity_tensor_dimension, 2);
    // In "ORTHOTROPIC 2 1 2" the first number is the dimension, so the values are 1 and 2 and
    // index 1 holds the last one.
    EXPECT_EQ(s.conductivity_tensor[1], 2.0);
    EXPECT_EQ(s.conductivity_tensor_word, "ORTHOTROPIC");
    EXPECT_EQ(s.capacity_mode, 4);
    // Mode 4 has four numbers in the file but five slots in the table; the fifth slot is not read
    // and stays 0.
    ASSERT_EQ(s.capacity_data->Size(), 5);
    EXPECT_EQ((*s.capacity_data)(3), 373.0);
    EXPECT_EQ((*s.capacity_data)(4), 0.0);
}

TEST_F(SolidFile, ConductivityModesListTheirVariables)
{
    // The first number of each line is the mode, and it decides which variables the conductivity
    // depends on.
    const struct
    {
        const char* line;
        std::vector<std::string> variables;
    } cases[] = {
        {"0 2\n  0 1\n  100 2\n", {"TEMPERATURE1"}},
        {"2 2 1 273 2\n", {"TEMPERATURE1", "SATURATION1"}},
        {"3\n", {"TEMPERATURE1", "SATURATION1"}},
        {"5 273.15\n", {"TEMPERATURE1", "SATURATION1"}},
        {"30 1.5 0.5 0.2\n", {"SATURATION1"}},
    };
    for (const auto& c : cases)
    {
        MSPDelete();
        Read(std::string(" CONDUCTIVITY\n  ") + c.line);
        EXPECT_EQ(Solid().conductivity_variables, c.variables) << c.line;
    }
    // Still looks at the solid of the last case, mode 30, whose three numbers after the mode fill
    // the table.
    EXPECT_EQ(Solid().conductivity_data->Size(), 3);
}

TEST_F(SolidFile, ConductivityTensorErrors)
{
    // The 0 stands where the dimension belongs. The error is reported, the solid stays in the
    // registry, and the 5 is not stored in the tensor.
    auto r = Read(" CONDUCTIVITY_TENSOR\n  ORTHOTROPIC 0 5 6\n");
    EXPECT_EQ(r.out, "MSPRead\nError in CSolidProperties::Read: no tensor dimension\n");
    EXPECT_EQ(Solid().conductivity_tensor[0], 1.0);
    MSPDelete();
    r = Read(" CONDUCTIVITY_TENSOR\n  XYZ 3\n");
    EXPECT_EQ(r.out,
              "MSPRead\nError in CSolidProperties::Read: no valid thermal conductivity tensor "
              "type\n");
    MSPDelete();
    // A dimension of 4 is fatal for an anisotropic tensor, so only the exit code is checked.
    r = Read(" CONDUCTIVITY_TENSOR\n  ANISOTROPIC 4 1 2 3\n");
    EXPECT_EQ(r.exit_code, 1);
    MSPDelete();
    // The isotropic form has no dimension: 2.5 is already the value. It reaches index 2 as well,
    // while the stored dimension stays 0.
    Read(" CONDUCTIVITY_TENSOR\n  ISOTROPIC 2.5\n");
    EXPECT_EQ(Solid().conductivity_tensor_type, 0);
    EXPECT_EQ(Solid().conductivity_tensor_dimension, 0);
    EXPECT_EQ(Solid().conductivity_tensor[2], 2.5);
}

TEST_F(SolidFile, StressUnitSetsGravityUnlessGravityFollows)
{
    // Gravity is scaled with the unit of stress, for example 9.81 * 1e-6 for MegaPascal. In the
    // last case the explicit constant comes later in the block and replaces the scaled one with
    // 10.
    const struct
    {
        const char* block;
        double gravity;
    } cases[] = {
        {" $STRESS_UNIT\n  MegaPascal\n", 9.81e-6},
        {" $STRESS_UNIT\n  KiloPascal\n", 0.00981},
        {" $STRESS_UNIT\n  KiloPascals\n", 0.00981},
        {" $STRESS_UNIT\n  Pascal\n", 9.81},
        {" $STRESS_UNIT\n  MegaPascal\n $GRAVITY_CONSTANT\n  10\n", 10.0},
    };
    for (const auto& c : cases)
    {
        MSPDelete();
        Read(c.block);
        EXPECT_EQ(Solid().gravity_constant, c.gravity) << c.block;
    }
}

TEST_F(SolidFile, ElasticityKeywords)
{
    // Keyword spelling is part of the file format: POISSION is what the reader accepts, and
    // BISHOP_COEFFICIENT has no dollar sign. A keyword that is not recognised would leave the
    // start value and fail a check below.
    Read(" $ELASTICITY\n  POISSION 0.3\n  YOUNGS_MODULUS\n  12 1e9 2e9 0.25 5e8 0 0 1\n"
         " $E_Function\n  1 4\n $TIME_DEPENDENT_YOUNGS_POISSON\n  2 1 2 3 4 5\n"
         " $BIOT_CONSTANT\n  0.8\n $SOLID_BULK_MODULUS\n  3e10\n BISHOP_COEFFICIENT\n  2 0.5\n"
         " $STRESS_INTEGRATION_TOLERANCE\n  1e-6 1e-7\n $THRESHOLD_DEV_STR\n  2e6\n"
         " $EXCAVATION\n  3\n");
    const CSolidProperties& s = Solid();
    EXPECT_EQ(s.poisson_ratio, 0.3);
    EXPECT_EQ(s.youngs_modulus_type, 12);
    // Type 12 is followed by seven values; the type itself is not stored among them, so the final
    // 1 sits at index 6.
    ASSERT_EQ(s.youngs_modulus_data->Size(), 7);
    EXPECT_EQ((*s.youngs_modulus_data)(6), 1.0);
    EXPECT_EQ(s.e_function_type, 1);
    EXPECT_EQ(s.e_function_curve, 4.0);
    EXPECT_EQ(s.time_dependent_mode, 2);
    EXPECT_EQ(s.time_dependent_curves[4], 5);
    EXPECT_EQ(s.biot_constant, 0.8);
    EXPECT_EQ(s.solid_bulk_modulus, 3e10);
    EXPECT_EQ(s.bishop_model, 2);
    EXPECT_EQ(s.bishop_parameter, 0.5);
    EXPECT_EQ(s.stress_integration_tolerance, 1e-6);
    EXPECT_EQ(s.stress_integration_tolerance_2, 1e-7);
    EXPECT_EQ(s.threshold_deviatoric_stress, 2e6);
    EXPECT_EQ(s.excavation_curve, 3);

    MSPDelete();
    // An unsupported mode prints an error, yet the number 3 is still stored in the solid, as the
    // last check shows.
    const auto r = Read(" $TIME_DEPENDENT_YOUNGS_POISSON\n  3\n");
    EXPECT_EQ(r.out, "MSPRead\n!ERROR in msp file, no valid TIME_DEPENDENT_YOUNG_POISSON mode!\n");
    EXPECT_EQ(Solid().time_dependent_mode, 3);
}

TEST_F(SolidFile, CreepWordsCreateTheirParameterTables)
{
    // The creep word stands on the keyword's own line. One line of seven numbers fills the first
    // column of the 7 x 2 table, and the second column stays 0.
    Read(" $CREEP LUBBY2\n  1 2 3 4 5 6 7\n");
    const CSolidProperties& s = Solid();
    EXPECT_EQ(s.creep_model, 1000);
    ASSERT_EQ(s.creep_parameters->Rows(), 7);
    ASSERT_EQ(s.creep_parameters->Cols(), 2);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ((*s.creep_parameters)(i, 0), i + 1.0);
        EXPECT_EQ((*s.creep_parameters)(i, 1), 0.0);
    }
    MSPDelete();
    Read(" $CREEP NORTON\n  1e-10 3\n");
    EXPECT_EQ(Solid().creep_model, 1);
    EXPECT_EQ(Solid().creep_parameters->Rows(), 2);
    EXPECT_EQ((*Solid().creep_parameters)(1, 0), 3.0);
}

TEST_F(SolidFile, PlasticityWordsDecideModelAndParameterCount)
{
    // Some words begin with another one, such as DRUCKER-PRAGER and
    // DRUCKER-PRAGER_NORETURNMAPPING, so the reader has to tell them apart by the full word.
    const struct
    {
        const char* word;
        int model;
        int parameters;
    } cases[] = {
        {"DRUCKER-PRAGER", 1, 5},
        {"DRUCKER-PRAGER_NORETURNMAPPING", 10, 5},
        {"TENSIONCUTOFF/DRUCKER-PRAGER:NORETURNMAPPING", 11, 6},
        {"SINGLE_YIELD_SURFACE", 2, 23},
        {"CAM-CLAY", 3, 10},
        {"MOHR-COULOMB", 4, 6},
        {"HOEK-BROWN", 5, 4},
    };
    for (const auto& c : cases)
    {
        MSPDelete();
        std::string block = std::string(" $PLASTICITY\n  ") + c.word + "\n";
        // Writes the numbers 1 to 23, enough for the longest model. Each parameter then equals its
        // position, so the last one equals the count: for MOHR-COULOMB, index 5 holds 6.
        for (int k = 0; k < 23; ++k)
            block += "  " + std::to_string(k + 1) + "\n";
        Read(block);
        const CSolidProperties& s = Solid();
        EXPECT_EQ(s.plasticity_model, c.model) << c.word;
        ASSERT_EQ(s.plasticity_parameters->Rows(), c.parameters) << c.word;
        EXPECT_EQ((*s.plasticity_parameters)(c.parameters - 1), c.parameters) << c.word;
    }
    EXPECT_EQ(Solid().stored_tangent->Rows(), 6);
    MSPDelete();
    Read(" $PLASTICITY\n  SINGLE_YIELD_SURFACE\n");
    ASSERT_NE(Solid().local_jacobian, nullptr);
    // The local unknowns are the stress components, one fewer for the back tensor, seven
    // parameters and a multiplier: 6 + 5 + 7 + 1 = 19 in three dimensions and 4 + 3 + 7 + 1 = 15
    // in two.
    EXPECT_EQ(Solid().local_jacobian->Rows(), 19);
    solid_registry[0]->SizePlasticityMatrices(2);
    EXPECT_EQ(Solid().local_jacobian->Rows(), 15);
    EXPECT_EQ(Solid().tangent_chain->Cols(), 4);
    MSPDelete();
    // An unknown word is ignored: the model keeps its start value and no parameter table is
    // allocated.
    Read(" $PLASTICITY\n  VON-MISES\n  1\n");
    EXPECT_EQ(Solid().plasticity_model, -1);
    EXPECT_EQ(Solid().plasticity_parameters, nullptr);
}

TEST_F(SolidFile, ReactiveSystems)
{
    const struct
    {
        const char* word;
        int code;
        double low, high, enthalpy, entropy;
    } cases[] = {
        {"CaOH2", 3, 1656, 2200, -6222222.222222223, -7972.222222222223},
        {"Mn3O4", 4, 4500, 4860, -4300000, -3565.6249999999995},
    };
    for (const auto& c : cases)
    {
        MSPDelete();
        Read(std::string(" $REACTIVE_SYSTEM\n  ") + c.word + "\n");
        const CSolidProperties& s = Solid();
        EXPECT_EQ(s.GetReactiveSystem(), c.code);
        EXPECT_EQ(s.reactive_density_low, c.low);
        EXPECT_EQ(s.reactive_density_high, c.high);
        // Enthalpy and entropy are compared within a few units in the last place, whereas the
        // densities must match exactly.
        EXPECT_DOUBLE_EQ(s.reaction_enthalpy, c.enthalpy);
        EXPECT_DOUBLE_EQ(s.reaction_entropy, c.entropy);
    }
    MSPDelete();
    const auto r = Read(" $REACTIVE_SYSTEM\n  foo\n");
    EXPECT_EQ(r.out, "MSPRead\nConvert error: foo not found. \n");
    // An unknown name gives code 0, which differs from the start value 1 that a block without this
    // keyword keeps.
    EXPECT_EQ(Solid().GetReactiveSystem(), 0);
    EXPECT_EQ(Solid().reaction_enthalpy, 0.0);
    MSPDelete();
    // SINUSOIDAL reads its reaction enthalpy from the following line instead of having a fixed
    // one.
    Read(" $REACTIVE_SYSTEM\n  SINUSOIDAL\n  123.5\n $NON_REACTIVE_FRACTION\n  0.2 2500\n");
    EXPECT_EQ(Solid().GetReactiveSystem(), 2);
    EXPECT_EQ(Solid().reaction_enthalpy, 123.5);
    EXPECT_EQ(Solid().non_reactive_fraction, 0.2);
    EXPECT_EQ(Solid().non_reactive_density, 2500.0);
}

TEST_F(SolidFile, SwellingTypesThreeAndFourNeedAnUnsaturatedFlow)
{
    const auto r = Read(" $SWELLING_PRESSURE_TYPE\n  3 1 2 3 4 5 6\n");
    EXPECT_EQ(r.out,
              "MSPRead\nNo multi-phase flow coupled. The thermal elatic model can only be used "
              "in H2 coupled proccess.\nQuit the simulation now!\n  file \"" +
                  (dir_.path() / "m.msp").string() + "\", line 3\n");
    EXPECT_EQ(r.exit_code, 1);
    MSPDelete();
    processes_.Add(ProcessType::RICHARDS_FLOW);
    Read(" $SWELLING_PRESSURE_TYPE\n  4 1 2 3\n");
    EXPECT_EQ(Solid().swelling_pressure_type, 4);
    // The type's parameters are kept in the Young's modulus table, which has nine slots; the three
    // given here fill indices 0 to 2 and the rest stay 0.
    ASSERT_EQ(Solid().youngs_modulus_data->Size(), 9);
    EXPECT_EQ((*Solid().youngs_modulus_data)(2), 3.0);
    EXPECT_EQ((*Solid().youngs_modulus_data)(3), 0.0);
    MSPDelete();
    Read(" $SWELLING_PRESSURE_TYPE\n  1 2e6\n");
    EXPECT_EQ(Solid().swelling_pressure_parameter, 2e6);
}

TEST_F(SolidFile, MicroStructureLines)
{
    // The Mohr-Coulomb block must come first: it sets model 4 and its six parameters, which
    // NORETURNMAPPING then turns into model 44.
    Read(std::string(kMohrCoulomb) + " $MICRO_STRUCTURE_PLAS NORETURNMAPPING\n"
         "  MICRO_STRUCTURE_TENSOR 1 2 3\n  BEDDING_NORM 0 0 1\n"
         "  UNIAXI_COMP_CURVE 2 1 2 3\n  TENSION_CURVE 1 4 5\n");
    const CSolidProperties& s = Solid();
    EXPECT_EQ(s.plasticity_model, 44);
    EXPECT_TRUE(s.micro_structure);
    EXPECT_EQ(s.micro_structure_tensor[2], 3.0);
    // A leading number n is followed by n + 1 values: 2 announces three values here, and 1
    // announces two for the tension curve.
    EXPECT_EQ(s.uniaxial_compression_curve, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(s.tension_curve, (std::vector<double>{4, 5}));
    // A normal along z gives the identity, its transpose and its inverse.
    ASSERT_EQ(s.micro_structure_matrices.size(), 3u);
    for (const Math_Group::Matrix& m : s.micro_structure_matrices)
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                EXPECT_EQ(m(i, j), i == j ? 1.0 : 0.0);
    MSPDelete();
    // The leading 3 calls for four values but the line has two, and that ends the run.
    const auto r = Read(" $MICRO_STRUCTURE_PLAS\n  TENSION_CURVE 3 1 2\n  X\n  X\n  X\n");
    EXPECT_EQ(r.exit_code, 1);
    // The model integrates with the Mohr-Coulomb strengths.
    MSPDelete();
    const auto lone = Read(" $MICRO_STRUCTURE_PLAS NORETURNMAPPING\n  BEDDING_NORM 0 0 1\n");
    // rfind with position 0 returns 0 only when the output starts with this text, so the path that
    // follows it need not be spelled out.
    EXPECT_EQ(lone.out.rfind("MSPRead\nError: $MICRO_STRUCTURE_PLAS NORETURNMAPPING of the solid "
                             "being read needs $PLASTICITY MOHR-COULOMB with its six parameters "
                             "before it\n  file \"",
                             0),
              0u)
        << lone.out;
    EXPECT_EQ(lone.exit_code, 1);
}

TEST(TableInterpolate, ClampsBelowAndAboveAndInterpolatesBetween)
{
    // Column 0 holds the argument in ascending order and column 1 the value. At 5 the result is 1
    // + 5 / 10 * (3 - 1) = 2.
    Math_Group::Matrix table(2, 2);
    table(0, 0) = 0.0;
    table(0, 1) = 1.0;
    table(1, 0) = 10.0;
    table(1, 1) = 3.0;
    EXPECT_EQ(TableInterpolate(&table, -1.0), 1.0);
    EXPECT_EQ(TableInterpolate(&table, 5.0), 2.0);
    EXPECT_EQ(TableInterpolate(&table, 10.0), 3.0);
    EXPECT_EQ(TableInterpolate(&table, 11.0), 3.0);
    // A null table is allowed and yields 0.
    EXPECT_EQ(TableInterpolate(nullptr, 5.0), 0.0);
}

TEST(SolidDensity, ModesOfTheDensity)
{
    CSolidProperties s;
    // A fresh solid has density mode -1 and no table, so the density is 0 instead of a read
    // through a null pointer.
    EXPECT_EQ(s.Density(1.0), 0.0);
    s.density_mode = 1;
    s.density_data = std::make_unique<Math_Group::Matrix>(1, 1);
    (*s.density_data)(0) = 2650.0;
    EXPECT_EQ(s.Density(1.0), 2650.0);
}

TEST(DenseHelpers, InverseWithPivotingAndBeddingRotation)
{
    // The zero in the top left corner makes elimination without a row exchange divide by zero.
    // This matrix is its own inverse.
    Math_Group::Matrix M(2, 2);
    M(0, 1) = 1.0;
    M(1, 0) = 1.0;
    Math_Group::Matrix Mi(2, 2);
    const CSolidProperties solid;
    solid.InvertMatrix(2, M, Mi);
    EXPECT_EQ(Mi(0, 0), 0.0);
    EXPECT_EQ(Mi(0, 1), 1.0);
    EXPECT_EQ(Mi(1, 0), 1.0);

    // A general 3 x 3 matrix: M Mi = I.
    Math_Group::Matrix A(3, 3);
    // Stored row by row: k = 5 goes to row 5 / 3 = 1 and column 5 % 3 = 2.
    const double a[9] = {2, 1, 0, 1, 3, 1, 0, 1, 4};
    for (int k = 0; k < 9; ++k)
        A(k / 3, k % 3) = a[k];
    Math_Group::Matrix Ai(3, 3);
    solid.InvertMatrix(3, A, Ai);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k)
                sum += A(i, k) * Ai(k, j);
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-15);
        }

    // A tilted unit normal: T rotates the stress of a pure normal load along
    // n onto the third local axis, σ' = T σ with σ = n n^T.
    const double s2 = std::sqrt(0.5);
    // Has length one, since 0.5 * (0.36 + 0.64) + 0.5 = 1; the expected load of 1 on the third
    // axis depends on that.
    const double n[3] = {s2 * 0.6, s2 * 0.8, s2};
    Math_Group::Matrix T(6, 6);
    CSolidProperties::BeddingNormTransform(T, n);
    // Component order is xx, yy, zz, xy, xz, yz, and T must use the same order.
    const double sigma[6] = {n[0] * n[0], n[1] * n[1], n[2] * n[2],
                             n[0] * n[1], n[0] * n[2], n[1] * n[2]};
    double rotated[6] = {};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            rotated[i] += T(i, j) * sigma[j] * (j < 3 ? 1.0 : 2.0);
    // Row r < 3 of T gives a_r^T σ a_r for the r-th axis (shear counted
    // twice): the normal's own axis sees the whole load.
    EXPECT_NEAR(rotated[2], 1.0, 1e-15);
    // The other two local axes are perpendicular to n, so a load along n gives them no normal
    // stress.
    EXPECT_NEAR(rotated[0], 0.0, 1e-15);
    EXPECT_NEAR(rotated[1], 0.0, 1e-15);
}

TEST(DenseHelpers, InverseOfRandomSymmetricPositiveDefiniteMatrices)
{
    // A fixed seed keeps the samples the same from run to run, so a failing sample number can be
    // reproduced.
    std::mt19937 random(6);
    std::uniform_real_distribution<double> entry(-1.0, 1.0);
    const CSolidProperties solid;
    for (int sample = 0; sample < 20; ++sample)
    {
        // M = A A^T + I, with entries of mixed sizes.
        double A[6][6];
        // Odd samples scale A by 1e9, so the entries of A A^T grow by 1e18. The diagonal term
        // below grows by the same factor, which leaves the conditioning alike and lets one
        // tolerance serve both sizes.
        for (auto& row : A)
            for (double& a : row)
                a = entry(random) * (sample % 2 == 0 ? 1.0 : 1e9);
        Math_Group::Matrix M(6, 6);
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
            {
                double sum = i == j ? (sample % 2 == 0 ? 1.0 : 1e18) : 0.0;
                for (int k = 0; k < 6; ++k)
                    sum += A[i][k] * A[j][k];
                M(i, j) = sum;
            }
        Math_Group::Matrix Mi(6, 6);
        solid.InvertMatrix(6, M, Mi);
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
            {
                double sum = 0.0;
                for (int k = 0; k < 6; ++k)
                    sum += M(i, k) * Mi(k, j);
                EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-12) << sample;
            }
    }
}

// A singular matrix ends the run naming the solid: by its material group
// and name once it is in the registry, else by the file being read (a
// micro-structure block without a bedding normal has no bedding transform).
TEST_F(SolidFile, SingularMatrixNamesTheSolid)
{
    struct Case
    {
        double entries[4];
    };
    Read(" $NAME\n  CLAY\n");
    // A zero row, a second row twice the first, and rows that differ by one rounding unit. The
    // last leaves a pivot that is tiny but not zero, so comparing pivots with exactly 0 would miss
    // it.
    for (const Case& c : {Case{{0.0, 0.0, 1.0, 2.0}}, Case{{1.0, 2.0, 2.0, 4.0}},
                          Case{{1.0, 1.0, 1.0, 1.0 + 2.220446049250313e-16}}})
    {
        Math_Group::Matrix M(2, 2);
        for (int k = 0; k < 4; ++k)
            M(k / 2, k % 2) = c.entries[k];
        Math_Group::Matrix Mi(2, 2);
        const auto r = Capture([&] { Solid().InvertMatrix(2, M, Mi); });
        EXPECT_EQ(r.out, "Error in CSolidProperties::InvertMatrix: the 2 x 2 matrix of the solid "
                         "of material group 0 (\"CLAY\") is singular\n");
        EXPECT_EQ(r.exit_code, 1);
    }
    // Ill-conditioned is not singular.
    Math_Group::Matrix M(2, 2);
    // Assigning a number fills every entry, so M becomes all ones before the last entry is raised.
    M = 1.0;
    M(1, 1) = 1.0 + 1e-10;
    Math_Group::Matrix Mi(2, 2);
    // No exit code means that the run went on: a pivot of about 1e-10 must still be accepted.
    EXPECT_EQ(Capture([&] { Solid().InvertMatrix(2, M, Mi); }).exit_code, std::nullopt);
    // The exact entry is 1 / 1e-10 = 1e10, but 1 + 1e-10 is rounded when stored, which shifts the
    // result by roughly 800; hence the wide absolute tolerance.
    EXPECT_NEAR(Mi(1, 1), 1e10, 1e4);
    MSPDelete();
    const auto r = Read(std::string(kMohrCoulomb) + " $MICRO_STRUCTURE_PLAS NORETURNMAPPING\n" +
                        "  MICRO_STRUCTURE_TENSOR 1 2 3\n  X\n  X\n  X\n");
    // Searched for instead of compared in full, because other output may precede it and the file's
    // path follows it.
    EXPECT_NE(r.out.find("Error in CSolidProperties::InvertMatrix: the 6 x 6 matrix of the solid "
                         "being read is singular\n  file \""),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.exit_code, 1);
}
}  // namespace
