// The medium file reader: blocks, keyword order, value lines of the flow,
// transport, heat and surface keywords.

#include <gtest/gtest.h>

#include "base/model_paths.h"
#include "materials/medium_properties.h"
#include "process/process.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;

// Each test writes a small medium file into a temporary directory, reads it with MMPRead and
// checks the fields of the resulting media, the printed text or the exit code. `ReadBlock` wraps
// one block for `Read`, which sets the model paths and runs the reader under Capture, leaving its
// result in `ok`. Media are looked up in the global medium_registry, so a test that reads several
// files calls MMPDelete between them. What a value line means can depend on the global process
// flags and on keywords read before it, so tests set the flags first and choose the keyword order
// with care.
class MediumReader : public ::testing::Test
{
protected:
    // Reads "#MEDIUM_PROPERTIES" + `block` (+ "#STOP") as "<dir>/m.mmp".
    CallResult Read(const std::string& text)
    {
        dir.Write("m.mmp", text);
        // The path is given without the extension. It must be set before the read, because MMPRead
        // is handed `model_base_name`.
        SetModelPaths((dir.path() / "m").string());
        return Capture([&] { ok = MMPRead(model_base_name); });
    }
    CallResult ReadBlock(const std::string& block)
    {
        // `block` has to end with a newline, otherwise "#STOP" would be glued to its last value
        // line.
        return Read("#MEDIUM_PROPERTIES\n" + block + "#STOP\n");
    }
    // `at` throws when the reader produced no such medium, so a failed read ends the test instead
    // of reading past the registry.
    CMediumProperties& Medium(int i = 0) { return *medium_registry.at(i); }

    trx::test::FreshModel processes;
    trx::test::TempDir dir;
    bool ok = false;
};

TEST_F(MediumReader, BlocksBecomeMediaInFileOrder)
{
    // No "#STOP" stands between the blocks: the second "#MEDIUM_PROPERTIES" ends the first. The
    // first block has no $NAME and so shows the default name.
    const CallResult r = Read(
        "#MEDIUM_PROPERTIES\n$POROSITY\n 1 0.3\n"
        "#MEDIUM_PROPERTIES\n$NAME\n SAND\n#STOP\n");
    EXPECT_TRUE(ok);
    EXPECT_EQ(r.out, "MMPRead ... done, read 2 medium properties\n");
    ASSERT_EQ(medium_registry.size(), 2u);
    EXPECT_EQ(Medium(0).name, "DEFAULT");
    EXPECT_EQ(Medium(0).number, 0);
    EXPECT_EQ(Medium(0).porosity_model, 1);
    EXPECT_DOUBLE_EQ(Medium(0).porosity_model_values[0], 0.3);
    EXPECT_EQ(Medium(1).name, "SAND");
    EXPECT_EQ(Medium(1).number, 1);
}

TEST_F(MediumReader, MissingFileIsReported)
{
    SetModelPaths((dir.path() / "none").string());
    const CallResult r = Capture([&] { ok = MMPRead(model_base_name); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(r.out, "MMPRead ... ! Error in MMPRead: No material data !\n");
    EXPECT_TRUE(medium_registry.empty());
}

TEST_F(MediumReader, GeoTypeListEndsAtTheNextKeyword)
{
    // Both names go into the list while `geo_name` keeps the last one. The porosity of 0.25 shows
    // that the line which ended the list was still read as a keyword.
    ReadBlock("$GEO_TYPE\n POLYLINE PLY_1\n POLYLINE PLY_2\n$POROSITY\n 1 0.25\n");
    EXPECT_EQ(Medium().geo_type, GeoType::POLYLINE);
    EXPECT_EQ(Medium().geo_name, "PLY_2");
    EXPECT_EQ(Medium().geo_name_list, (std::vector<std::string>{"PLY_1", "PLY_2"}));
    EXPECT_DOUBLE_EQ(Medium().porosity_model_values[0], 0.25);
}

TEST_F(MediumReader, LongerKeywordsAreNotTakenForShorterOnes)
{
    dir.Write("k.dat", "x");
    // $POROSITY_DISTRIBUTION begins with $POROSITY and $STORAGE_FUNCTION_EFFSTRESS with $STORAGE.
    // Were the shorter word matched, `storage_model` would take the 1 of the value line instead of
    // staying -1.
    ReadBlock(
        "$POROSITY_DISTRIBUTION\n k.dat\n$STORAGE_FUNCTION_EFFSTRESS\n 1 4\n"
        "$GEOMETRY_AREA\n FILE a.dat\n");
    EXPECT_EQ(Medium().porosity_model, 11);
    EXPECT_EQ(Medium().porosity_file, model_directory + "k.dat");
    EXPECT_EQ(Medium().storage_model, -1);
    EXPECT_EQ(Medium().storage_effstress_model, 1);
    EXPECT_EQ(Medium().storage_effstress_curve, 4);
    EXPECT_EQ(Medium().geo_area_file, model_directory + "a.dat");
}

TEST_F(MediumReader, PermeabilityTensorByItsFirstLetter)
{
    // The one isotropic value fills all three entries, even though the dimension is 2.
    ReadBlock("$GEOMETRY_DIMENSION\n 2\n$PERMEABILITY_TENSOR\n ISOTROPIC 1e-12\n");
    EXPECT_EQ(Medium().permeability_model, 1);
    EXPECT_EQ(Medium().permeability_tensor_type, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(Medium().permeability_tensor[i], 1e-12);
    MMPDelete();

    // With dimension 2 only two values are taken, so 3e-12 is not stored and entry 2 stays 0. The
    // dimension has to stand before the tensor in the file.
    ReadBlock("$GEOMETRY_DIMENSION\n 2\n$PERMEABILITY_TENSOR\n ORTHOTROPIC 1e-12 2e-12 3e-12\n");
    EXPECT_EQ(Medium().permeability_tensor_type, 1);
    EXPECT_EQ(Medium().permeability_model, -1);
    EXPECT_DOUBLE_EQ(Medium().permeability_tensor[1], 2e-12);
    EXPECT_DOUBLE_EQ(Medium().permeability_tensor[2], 0.0);
    MMPDelete();

    // Without a dimension the number of values is unknown: the reader reports it and the first
    // entry keeps its default of 1e-13.
    const CallResult r = ReadBlock("$PERMEABILITY_TENSOR\n ORTHOTROPIC 5e-12 6e-12\n");
    EXPECT_NE(r.out.find("Error in CMediumProperties::Read: no geometric dimension\n"),
              std::string::npos);
    EXPECT_DOUBLE_EQ(Medium().permeability_tensor[0], 1e-13);
    MMPDelete();

    // The file name is stored as written, without the model directory in front.
    ReadBlock("$PERMEABILITY_TENSOR\n FILE perm.dat\n");
    EXPECT_EQ(Medium().permeability_model, 2);
    EXPECT_EQ(Medium().permeability_file, "perm.dat");
}

TEST_F(MediumReader, StorageModelOneAfterLinearSaturation)
{
    // Needed for the saturation line to be read as a model at all.
    has_flow_process = true;
    // Storage model 1 looks at the saturation model read so far: after model 10 the value is
    // divided by 9810, so 1.0 becomes about 1.019e-4. In the reverse order below the saturation
    // model is not yet known and 1.0 stays.
    ReadBlock("$PERMEABILITY_SATURATION\n 10\n$STORAGE\n 1 1.0\n");
    EXPECT_EQ(Medium().storage_model_values[0], 0.00010193679918450561);
    MMPDelete();

    ReadBlock("$STORAGE\n 1 1.0\n$PERMEABILITY_SATURATION\n 10\n");
    EXPECT_EQ(Medium().storage_model_values[0], 1.0);
}

TEST_F(MediumReader, StorageModelSevenDerivesItsSecondValue)
{
    // Slot 1 ends up with the derived 0.9 * 0.5 / 0.2 / 4 and not with the 0.2 that stands second
    // on the line.
    ReadBlock("$STORAGE\n 7 0.5 0.2 4.0\n");
    // (1 - 0.5 * 0.2) * 0.5 / 0.2 / 4
    EXPECT_DOUBLE_EQ(Medium().storage_model_values[1], 0.5625);
}

TEST_F(MediumReader, SaturationLinesFollowTheProcessFlags)
{
    // Without a flow process the value line is an unknown line.
    ReadBlock("$PERMEABILITY_SATURATION\n 4 0.1 0.9 0.5 1e-6\n");
    EXPECT_EQ(Medium().permeability_saturation_model[0], -1);
    MMPDelete();

    has_flow_process = has_multiphase_process = true;
    // With both flags set, the first value line belongs to phase 0 and the second to phase 1. The
    // minimum relative permeability is one field for both, so the 1e-7 of the second line replaces
    // 1e-6.
    ReadBlock("$PERMEABILITY_SATURATION\n 4 0.1 0.9 0.5 1e-6\n 44 0.2 0.8 0.6 1e-7\n");
    EXPECT_EQ(Medium().permeability_saturation_model[0], 4);
    EXPECT_EQ(Medium().permeability_saturation_model[1], 44);
    EXPECT_DOUBLE_EQ(Medium().residual_saturation[1], 0.2);
    EXPECT_DOUBLE_EQ(Medium().maximum_saturation[1], 0.8);
    EXPECT_DOUBLE_EQ(Medium().saturation_exponent[0], 0.5);
    EXPECT_DOUBLE_EQ(Medium().minimum_relative_permeability, 1e-7);
}

TEST_F(MediumReader, GasModelForTheLiquidPhaseEndsTheRun)
{
    has_flow_process = true;
    // The first value line is that of the liquid phase, where model 2 is refused. Capture hands
    // the exit back as `exit_code`, so the test itself goes on.
    const CallResult r = ReadBlock("$PERMEABILITY_SATURATION\n 2 1e-5\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("ERROR in MMPRead: Relative permeability model 2 is only valid for the "
                         "gas phase.\n"),
              std::string::npos);
}

TEST_F(MediumReader, CapillaryPressureModels)
{
    // Model 1 is turned into model 2: the 1000 is dropped, the saturation 0.4 moves to slot 0, and
    // slots 1 and 2 become the limits 0 and 1.
    CallResult r = ReadBlock("$CAPILLARY_PRESSURE\n 1 1000 0.4\n");
    EXPECT_EQ(Medium().capillary_pressure_model, 2);
    EXPECT_EQ(Medium().capillary_pressure_values[0], 0.4);
    EXPECT_EQ(Medium().capillary_pressure_values[1], 0.0);
    EXPECT_EQ(Medium().capillary_pressure_values[2], 1.0);
    EXPECT_NE(r.out.find("WARNING in MMPRead. Capillary pressure model 1 used for a constant "
                         "saturation. THIS IS NOW MODEL #2. PLEASE SWITCH TO MODEL #2.\n"),
              std::string::npos);
    MMPDelete();

    has_flow_process = true;
    // Of the values 5000 0 -1 0 0, slots 1 to 3 are replaced by the residual saturation 0.1, the
    // maximum 0.95 and the exponent 2.0 of the permeability line. The last 0 becomes 1e10, which
    // stands on neither line.
    r = ReadBlock(
        "$PERMEABILITY_SATURATION\n 6 0.1 0.95 2.0 1e-9\n"
        "$CAPILLARY_PRESSURE\n 6 5000 0 -1 0 0\n");
    // A reference into the medium, to be used only before the MMPDelete below.
    const auto& v = Medium().capillary_pressure_values;
    EXPECT_EQ(v[1], 0.1);
    EXPECT_EQ(v[2], 0.95);
    EXPECT_EQ(v[3], 2.0);
    EXPECT_EQ(v[4], 1e10);
    EXPECT_NE(r.out.find("\n--\n Adopting capillary pressure saturation parameters from the\n"
                         " relative permeability function for phase 0. Alternatively, you\n"
                         " may enter capillary pressure specific parameters directly.\n--/n"),
              std::string::npos);
    MMPDelete();

    // The fifth value goes to slot 4, and the 1 behind it switches on the entry pressure from
    // alpha.
    r = ReadBlock("$CAPILLARY_PRESSURE\n 4 2e-4 0.05 1.0 0.6 1e7 1\n");
    EXPECT_TRUE(Medium().capillary_pressure_entry_from_alpha);
    EXPECT_EQ(Medium().capillary_pressure_values[4], 1e7);
    MMPDelete();

    // The two values are stored in the reverse of their file order.
    r = ReadBlock("$CAPILLARY_PRESSURE\n 10 0.2 3e4\n");
    EXPECT_EQ(Medium().capillary_pressure_values[0], 3e4);
    EXPECT_EQ(Medium().capillary_pressure_values[1], 0.2);
    MMPDelete();

    // An unknown model ends the run here, unlike an unknown porosity model, which is only
    // reported.
    r = ReadBlock("$CAPILLARY_PRESSURE\n 5 1 2\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Error in MMPRead: no valid capillary pressure model.\n"),
              std::string::npos);
}

TEST_F(MediumReader, PorosityModels)
{
    // The count of 20 is cut to 15. The numbers behind it start at 0, so the sixteenth is 15 and
    // lands in slot 16.
    CallResult r = ReadBlock("$POROSITY\n 10 0.3 20 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n");
    EXPECT_NE(r.out.find("Maximal number of solid phases is now limited to be 15!!!\n"),
              std::string::npos);
    EXPECT_EQ(Medium().porosity_model_values[16], 15.0);  // 16 values after the count
    MMPDelete();

    // Eight values fill slots 0 to 7, and the reader itself adds the names of the variables the
    // model depends on.
    ReadBlock("$POROSITY\n 4 0.4 1 2 3 4 5 6 7\n");
    EXPECT_EQ(Medium().porosity_dependent_variable_names,
              (std::vector<std::string>{"SATURATION1", "TEMPERATURE1"}));
    EXPECT_EQ(Medium().porosity_model_values[7], 7.0);
    MMPDelete();

    // This message goes to the error stream, so it is looked for in `err`. The rejected model
    // number is stored all the same.
    r = ReadBlock("$POROSITY\n 9\n");
    EXPECT_EQ(r.err, "Error in MMPRead: no valid porosity model\n");
    EXPECT_EQ(Medium().porosity_model, 9);
}

TEST_F(MediumReader, PorosityPermeabilityModelOneSkipsAPhysicalLine)
{
    // The $NAME line after the value is swallowed, so SKIPPED never becomes the name. Reading
    // recovers in time for $CHANNEL.
    ReadBlock("$PERMEABILITY_FUNCTION_POROSITY\n 1 0.5\n$NAME\n SKIPPED\n$CHANNEL\n");
    EXPECT_EQ(Medium().permeability_porosity_model_values[0], 0.5);
    EXPECT_EQ(Medium().name, "DEFAULT");
    EXPECT_TRUE(Medium().channel);
    MMPDelete();

    // Model 4 also sets `permeability_model`, although the file has no permeability tensor.
    ReadBlock("$PERMEABILITY_FUNCTION_POROSITY\n 4 0.3 1e-12\n");
    EXPECT_EQ(Medium().permeability_model, 4);
    EXPECT_EQ(Medium().permeability_porosity_n0, 0.3);
    EXPECT_EQ(Medium().permeability_porosity_k0, 1e-12);
}

TEST_F(MediumReader, PressureAndStrainModelsReadTheirValueCounts)
{
    // Pressure model 9 takes five values, so the 6 is ignored and slot 5 stays 0. Strain model 3
    // takes 7 and 8 but not 9. The effective stress keyword has no array of its own here: its 5
    // goes to slot 3 of the strain values.
    ReadBlock(
        "$PERMEABILITY_FUNCTION_PRESSURE\n 9 1 2 3 4 5 6\n"
        "$PERMEABILITY_FUNCTION_STRAIN\n 3 7 8 9\n$PERMEABILITY_FUNCTION_EFFSTRESS\n 1 5\n");
    const CMediumProperties& m = Medium();
    EXPECT_EQ(m.permeability_pressure_model_values[4], 5.0);
    EXPECT_EQ(m.permeability_pressure_model_values[5], 0.0);
    EXPECT_EQ(m.dependent_variable_names, (std::vector<std::string>{"PRESSURE1", "TEMPERATURE1"}));
    EXPECT_EQ(m.permeability_strain_model_values[1], 8);
    EXPECT_EQ(m.permeability_strain_model_values[2], 0);
    EXPECT_EQ(m.permeability_strain_model_values[3], 5);
}

TEST_F(MediumReader, StressModelExpressionsPlaceTheirCoefficients)
{
    // Six plain values fill slots 0 to 5, then each direction has four slots from 6 + 4 *
    // direction, 18 in all. STRESS_ZZ is direction 2, so its constant is slot 14 and its y term
    // slot 16. The plus sign inside 1.0e+3 must not be taken for the start of a new term.
    ReadBlock(
        "$PERMEABILITY_FUNCTION_STRESS\n 2 1 2 3 4 5 6\n"
        " STRESS_XX 1.0e+3+2.0*x+0.5*z\n STRESS_ZZ 7*y\n ANY 4\n");
    const auto& c = Medium().stress_permeability_coefficients;
    ASSERT_EQ(c.size(), 18u);
    EXPECT_EQ(c[5], 6.0);
    EXPECT_EQ(c[6], 1000.0);  // direction 0: constant, x, y, z
    EXPECT_EQ(c[7], 2.0);
    EXPECT_EQ(c[9], 0.5);
    EXPECT_EQ(c[14], 4.0);  // "ANY" keeps direction 2 and replaces its terms
    EXPECT_EQ(c[16], 0.0);
    MMPDelete();

    // For model 3 the direction terms start at slot 9, so the constant of direction 2 is slot 9 +
    // 4 * 2 = 17. Slot 1 is 2 * (0.3 - 0.1) = 0.4, and 2e6 and 3e6 are stored scaled by 1e-6.
    ReadBlock(
        "$PERMEABILITY_FUNCTION_STRESS\n 3 10 100 150 2e6 3e6\n"
        " STRESS_XX 1\n STRESS_YY 2\n STRESS_ZZ 3\n");
    const auto& d = Medium().stress_permeability_coefficients;
    ASSERT_EQ(d.size(), 24u);
    EXPECT_DOUBLE_EQ(d[1], 0.4);  // E0 = (10 / 5) (0.2 150 / 100 - 0.1)
    EXPECT_DOUBLE_EQ(d[7], 2.0);
    EXPECT_DOUBLE_EQ(d[8], 3.0);
    EXPECT_EQ(d[9], 1.0);
    EXPECT_EQ(d[17], 3.0);
}

TEST_F(MediumReader, FlowLinearityModels)
{
    // The single value is a2; a1 stays 0 in the medium, and the message says what is assumed for
    // it. It is printed between the opening words of MMPRead and its "done".
    const CallResult r = ReadBlock("$FLOWLINEARITY\n 5 0.8\n");
    EXPECT_EQ(r.out,
              "MMPRead ... ->Forchheimer nonlinear flow assuming a1=1/K0\n"
              "done, read 1 medium properties\n");
    EXPECT_EQ(Medium().forchheimer_a2, 0.8);
    EXPECT_EQ(Medium().forchheimer_a1, 0.0);
}

TEST_F(MediumReader, TransportAndHeatKeywords)
{
    struct Case
    {
        const char* block;
        const char* printed;  // what the block prints, "" for nothing
    };
    const Case cases[] = {
        {"$DIFFUSION\n 273\n", ""},
        {"$DIFFUSION\n 1 3.0e-5\n", ""},
        {"$MASS_DISPERSION\n 1 0.5 0.05 2\n", "      Limiting Grid Peclet Numbers to 2\n"},
        {"$MASS_DISPERSION\n 1 0.5 0.05\n", ""},
        {"$INTERPHASE_FRICTION\n GAS\n",
         "Convert error: GAS not found. \nError in CMediumProperties::Read: $INTERPHASE_FRICTION "
         "must be either SOLID or FLUID or NONE"},
        {"$HEAT_TRANSFER\n 2 1 25\n", "-> Heat transfer model: Schaube11 with given h\n"},
        {"$PARTICLE_DIAMETER\n 1 0.002\n", "-> Particle dimaeter is set\n"},
        {"$VOL_MAT\n 3 0.1\n", "Error in MMPRead: no valid vol_mat_model\n"},
    };
    // The whole output is compared, so an unexpected message fails a case just as a missing one
    // does. MMPDelete at the end of each round keeps the count in the last line at 1.
    for (const Case& c : cases)
    {
        const CallResult r = ReadBlock(c.block);
        EXPECT_EQ(r.out,
                  std::string("MMPRead ... ") + c.printed + "done, read 1 medium properties\n")
            << c.block;
        MMPDelete();
    }
    // 273 is a special form without a coefficient: it gives model 1 with the built-in 2.16e-5,
    // while model 1 written out takes its coefficient from the line.
    ReadBlock("$DIFFUSION\n 273\n");
    EXPECT_EQ(Medium().diffusion_model, 1);
    EXPECT_EQ(Medium().diffusion_coefficient, 2.16e-5);
    MMPDelete();
    ReadBlock("$DIFFUSION\n 1 3.0e-5\n");
    EXPECT_EQ(Medium().diffusion_coefficient, 3e-5);
    MMPDelete();

    // Three keywords in one block also show that each leaves the reader at the start of the next.
    ReadBlock(
        "$MASS_DISPERSION\n 1 0.5 0.05 2\n$HEAT_TRANSFER\n 2 1 25\n$INTERPHASE_FRICTION\n "
        "FLUID\n");
    EXPECT_EQ(Medium().mass_dispersion_transverse, 0.05);
    EXPECT_EQ(Medium().grid_peclet_limit, 2.0);
    EXPECT_EQ(Medium().heat_transfer_coefficient, 25.0);
    EXPECT_EQ(Medium().GetFrictionPhase(), FrictionPhase::FLUID);
}

TEST_F(MediumReader, TortuosityWords)
{
    // The model number 1 fills only entry 0, whereas the word ISOTROPIC gives the same model and
    // fills all three entries.
    ReadBlock("$TORTUOSITY\n 1 0.5\n");
    EXPECT_EQ(Medium().tortuosity_model, 1);
    EXPECT_EQ(Medium().tortuosity_tensor[0], 0.5);
    EXPECT_EQ(Medium().tortuosity_tensor[1], 0.0);
    MMPDelete();

    ReadBlock("$TORTUOSITY\n ISOTROPIC 0.5\n");
    EXPECT_EQ(Medium().tortuosity_model, 1);
    EXPECT_EQ(Medium().tortuosity_tensor[1], 0.5);
    EXPECT_EQ(Medium().tortuosity_tensor[2], 0.5);
    MMPDelete();

    // The file word of "F" does not replace the permeability file.
    dir.Write("k.dat", "x");
    // The tortuosity file name is kept as written, while the distribution file gets the model
    // directory in front.
    ReadBlock("$PERMEABILITY_DISTRIBUTION\n k.dat\n$TORTUOSITY\n FILE tau.dat\n");
    EXPECT_EQ(Medium().tortuosity_model, 2);
    EXPECT_EQ(Medium().tortuosity_file, "tau.dat");
    EXPECT_EQ(Medium().permeability_file, model_directory + "k.dat");
}

TEST_F(MediumReader, SurfaceKeywordsAndChannel)
{
    // $CHANNEL has no value line of its own, so the reader must not consume one after it. The last
    // number of a line is checked for friction and rill, which shows that those before it were
    // passed over in order.
    ReadBlock("$SURFACE_FRICTION\n 0.03 0.5 1.67\n$CHANNEL\n$WIDTH\n 2.5\n$RILL\n 0.01 0.2\n");
    const CMediumProperties& m = Medium();
    EXPECT_EQ(m.friction_exp_depth, 1.67);
    EXPECT_TRUE(m.channel);
    EXPECT_EQ(m.overland_width, 2.5);  // the line after $CHANNEL is still a keyword
    EXPECT_EQ(m.rill_epsilon, 0.2);
}
}  // namespace
