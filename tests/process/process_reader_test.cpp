/*
 * Writes small process files into a temporary directory, lets PCSRead parse them and checks what
 * it leaves behind: the records in process_registry, global values such as flow_process_index and
 * deformation_coupling_mode, and the printed text. The fixture stores the text, runs the reader
 * under Capture and hands back output and exit code. Because the results are global, a test that
 * fills the registry repeatedly calls PCSDeleteAll and PCSResetRunState between reads. Refused
 * input shows up as exit code 1. The last test reads no file and looks only at GeoInfo.
 */
#include "process/process_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geo/geo_info.h"
#include "process/deformation_process.h"
#include "process/process.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;
using trx::test::TempDir;

// googletest builds a new fixture for each test, so registry_ keeps global model state from
// reaching the next test, and dir_ lets every test reuse the name m.pcs without seeing another
// test's file.
class ProcessFile : public testing::Test
{
protected:
    // Overwrites m.pcs and reads it. The comparison with expect_read runs inside the captured
    // call, after PCSRead returns; if the reader ends the run instead, it is not reached, and only
    // exit_code in the result tells.
    CallResult Read(const std::string& text, bool expect_read = true)
    {
        dir_.Write("m.pcs", text);
        return Capture([&] { EXPECT_EQ(PCSRead(Base()), expect_read); });
    }
    // The path without an extension: the file is written as "m.pcs", but PCSRead is given ".../m"
    // and adds the rest itself.
    std::string Base() const { return (dir_.path() / "m").string(); }
    const CQVProcess& At(std::size_t i) const { return *process_registry.at(i); }

    trx::test::FreshModel registry_;
    TempDir dir_;
};

TEST_F(ProcessFile, FileWithoutBlocksAndMissingFile)
{
    // Comments, blank lines and #STOP do not count as content. The full output is compared, so an
    // added warning would fail here. Read also expects true: a file with no blocks still counts as
    // read.
    auto r = Read("; no processes\n\n#STOP\n");
    EXPECT_EQ(r.out, "PCSRead ... done, read 0 processes\n");
    // "#PROCESS" in a line that holds a "/" starts no block; the content is
    // reported.
    r = Read("#PROCESS/ not a block\n$PCS_TYPE\nHEAT_TRANSPORT\n#STOP\n");
    // rfind with start position 0 can match only at index 0, so this tests that the output begins
    // with the text and lets the reader print more after it.
    EXPECT_EQ(r.out.rfind("PCSRead ... done, read 0 processes\nWarning: the file has content, but "
                          "no #PROCESS block was read from it\n",
                          0),
              0u)
        << r.out;
    EXPECT_TRUE(process_registry.empty());

    // A missing file is no fatal error: PCSRead returns false after a warning, and the run goes
    // on.
    r = Capture([] { EXPECT_FALSE(PCSRead("/nonexistent/dir/m")); });
    EXPECT_EQ(r.out, "Warning: no PCS data *.pcs file is missing\n");
}

TEST_F(ProcessFile, EveryKeywordOfABlock)
{
    // All keywords stand in one block, so each must take exactly its own values: one that took too
    // much or too little would spoil the keyword after it. Values may sit on the keyword's
    // following line or run over two, as the 3 and 10 of $RELOAD do.
    const auto r = Read(
        "#PROCESS\n"
        "$PCS_TYPE\n  RICHARDS_FLOW  ; the flow\n"
        "$NUM_TYPE\nNEW  rest is skipped $TIM_TYPE\n"
        "$CPL_TYPE\nMONOLITHICX\n"
        "$TIM_TYPE\nSTEADY\n"
        "$APP_TYPE\n2\n"
        "$COUNT\n3\n"
        "$PRIMARY_VARIABLE\nPRESSURE1\n"
        "$ELEMENT_MATRIX_OUTPUT\n1\n"
        "$BOUNDARY_CONDITION_OUTPUT\n"
        "$OutputMassOfGasInModel\n"
        "$ST_RHS\n1\n"
        "$PROCESSED_BC\n2\n"
        "$MEMORY_TYPE\n1\n"
        "$RELOAD\n3\n10\n"
        "$DEACTIVATED_SUBDOMAIN\n2\n4 7\n"
        "$MSH_TYPE\nQUAD\n"
        "$MEDIUM_TYPE\nDUAL skipped words\n  CONTINUUM 0.8\n"
        "$SATURATION_SWITCH\n"
        "$USE_VELOCITIES_FOR_TRANSPORT\n"
        "$SIMULATOR\nECLIPSE\n"
        "$SIMULATOR_PATH\neclipse.exe\n"
        "$SIMULATOR_MODEL_PATH\nmodel.DATA\n"
        "$USE_PRECALCULATED_FILES\n"
        "$SAVE_ECLIPSE_DATA_FILES\n"
        "$SIMULATOR_WELL_PATH\nwells.dat\n"
        "$PHASE_TRANSITION\nCO2_H2O_NaCl\n"
        "$DISSOLVED_CO2_PCS_NAME\nCO2_liq\n"
        "$DISSOLVED_CO2_INGAS_PCS_NAME\nCO2_gas\n"
        "$TIME_CONTROLLED_EXCAVATION\n2 1\n-0.5 3\n"
        "$NEGLECT_H_INI_EFFECT\n2\n"
        "$UPDATE_INI_STATE\n1\n"
        "#STOP\n");
    EXPECT_EQ(r.out, "PCSRead ... done, read 1 processes\n");
    ASSERT_EQ(process_registry.size(), 1u);
    const CQVProcess& p = At(0);
    EXPECT_EQ(p.getType(), ProcessType::RICHARDS_FLOW);
    EXPECT_EQ(p.type_words, std::vector<std::string>{"RICHARDS_FLOW"});
    EXPECT_EQ(p.file_base_name, Base());
    EXPECT_EQ(p.process_index, 0);
    // Only the first word of the line is the value; the rest is dropped, even though it holds a
    // keyword.
    EXPECT_EQ(p.numerics_type, "NEW");
    EXPECT_EQ(p.coupling_type, "MONOLITHICX");
    // The coupling word is stored as written, but the mode changes only on an exact match:
    // MONOLITHICX leaves 0, while MONOLITHIC gives 11 in KeywordForms.
    EXPECT_EQ(deformation_coupling_mode, 0);
    EXPECT_EQ(p.time_type, "STEADY");
    EXPECT_EQ(p.application_type, 2);
    EXPECT_EQ(p.count_option, 3);
    EXPECT_EQ(p.primary_variable_word, "PRESSURE1");
    EXPECT_TRUE(p.write_element_matrices);
    EXPECT_TRUE(p.write_bc_st_node_lists);
    EXPECT_TRUE(p.write_gas_mass);
    EXPECT_EQ(p.st_rhs_mode, 1);
    EXPECT_EQ(p.processed_bc_mode, 2);
    EXPECT_EQ(p.keep_element_matrices, 1);
    EXPECT_EQ(p.reload_mode, 3);
    EXPECT_EQ(p.reload_step_interval, 10);
    EXPECT_EQ(p.deactivated_subdomain_count, 2);
    // The first number, 2, says how many material groups follow; 4 and 7 are the groups.
    EXPECT_EQ(p.deactivated_subdomains, (std::vector<int>{4, 7}));
    EXPECT_EQ(p.mesh_type, "QUAD");
    // The file gives one fraction, the reader adds the complement. The expected value is written
    // as 1.0 - 0.8 because that double differs from the literal 0.2 and the vectors are compared
    // exactly.
    EXPECT_EQ(p.continuum_fractions, (std::vector<double>{0.8, 1.0 - 0.8}));
    EXPECT_TRUE(p.saturation_switch);
    // Only a FLUID_MOMENTUM process uses velocities for transport.
    EXPECT_FALSE(p.use_velocities_for_transport);
    EXPECT_EQ(p.simulator, "ECLIPSE");
    EXPECT_EQ(p.simulator_path, "eclipse.exe");
    EXPECT_EQ(p.simulator_model_path, "model.DATA");
    EXPECT_TRUE(p.use_precalculated_files);
    EXPECT_TRUE(p.save_eclipse_data_files);
    EXPECT_EQ(p.simulator_well_path, "wells.dat");
    EXPECT_EQ(p.phase_transition_model, 1);
    EXPECT_EQ(p.dissolved_co2_process_name, "CO2_liq");
    EXPECT_EQ(p.dissolved_co2_ingas_process_name, "CO2_gas");
    // The four values 2, 1, -0.5 and 3 are taken in the order group, axis, offset, curve, across
    // the line break.
    EXPECT_EQ(p.excavation_material_group, 2);
    EXPECT_EQ(p.excavation_axis, 1);
    EXPECT_EQ(p.excavation_offset, -0.5);
    EXPECT_EQ(p.excavation_curve, 3);
    EXPECT_EQ(p.neglect_initial_head_effect, 2);
    EXPECT_EQ(p.update_initial_state, 1);
    EXPECT_TRUE(has_flow_process);
    EXPECT_EQ(flow_process_index, 0);
    EXPECT_TRUE(p.flow_mark);
}

TEST_F(ProcessFile, KeywordForms)
{
    // Each form is first read as the only block of a file, which shows that none of them ends the
    // run or loses the process. The field values are checked further down.
    const struct
    {
        const char* block;
        const char* what;
    } cases[] = {
        // "2" reads no interval.
        {"$RELOAD\n2\n$TIM_TYPE\nSTEADY\n", "reload 2"},
        // The whole line must be "$SIMULATOR": the name belongs on the next line.
        {"$SIMULATOR ECLIPSE\n", "simulator on its line"},
        {"$CPL_TYPE\nMONOLITHIC\n", "monolithic"},
        // A "$" word ends the medium list and is read as the next keyword.
        {"$MEDIUM_TYPE\nDUAL\n$TIM_TYPE\nSTEADY\n", "medium list"},
        // A missing value leaves the field and the next keyword is read.
        {"$NUM_TYPE\n$TIM_TYPE\nSTEADY\n", "missing value"},
    };
    for (const auto& c : cases)
    {
        // Both calls come before every read, so that each case starts with an empty registry and
        // the expected size stays 1.
        PCSDeleteAll();
        PCSResetRunState();
        Read(std::string("#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n") + c.block + "#STOP\n");
        ASSERT_EQ(process_registry.size(), 1u) << c.what;
    }
    // The last case only.
    EXPECT_EQ(At(0).numerics_type, "FEM");
    EXPECT_EQ(At(0).time_type, "STEADY");

    PCSDeleteAll();
    PCSResetRunState();
    // Four of the forms again, now as neighbouring blocks of one file, so that all records can be
    // checked together. There is no #STOP: a new #PROCESS or the end of the file closes a block.
    Read(
        "#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n$RELOAD\n2\n$TIM_TYPE\nSTEADY\n"
        "#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n$SIMULATOR ECLIPSE\n"
        "#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n$CPL_TYPE\nMONOLITHIC\n"
        "#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n$MEDIUM_TYPE\nDUAL\n$TIM_TYPE\nSTEADY\n");
    ASSERT_EQ(process_registry.size(), 4u);
    EXPECT_EQ(At(0).reload_mode, 2);
    // The interval keeps its default of 1, and the line after the 2 is read as the keyword
    // $TIM_TYPE, not as a number.
    EXPECT_EQ(At(0).reload_step_interval, 1);
    EXPECT_EQ(At(0).time_type, "STEADY");
    // The unrecognised line changes nothing, so the default simulator remains.
    EXPECT_EQ(At(1).simulator, "TARNIX");
    EXPECT_EQ(At(2).coupling_type, "MONOLITHIC");
    EXPECT_EQ(deformation_coupling_mode, 11);
    EXPECT_TRUE(At(3).continuum_fractions.empty());
    EXPECT_EQ(At(3).time_type, "STEADY");
    // Every flow block overwrites the index, so the last of the four, at position 3, wins.
    EXPECT_EQ(flow_process_index, 3);
}

TEST_F(ProcessFile, DeformationFlowBecomesTheDeformationProcess)
{
    Read(
        "#PROCESS\n$PCS_TYPE\nDEFORMATION\nLIQUID_FLOW\n$TIM_TYPE\nSTEADY\n"
        "$SIMULATOR\nDUMUX\n$RELOAD\n1 5\n"
        "#PROCESS\n$PCS_TYPE\nDEFORMATION_DYNAMIC\nLIQUID_FLOW\n#STOP\n");
    ASSERT_EQ(process_registry.size(), 2u);
    // The reader must have put an object of the derived class into the registry; the type value
    // alone would not show that.
    const auto* d = dynamic_cast<const process::CQVProcessDeformation*>(&At(0));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getType(), ProcessType::DEFORMATION_FLOW);
    // The type_words of the finished process keep only the deformation word. The flow part
    // survives in the type DEFORMATION_FLOW and in flow_mark. For the second block the word left
    // is DYNAMIC.
    EXPECT_EQ(d->type_words, std::vector<std::string>{"DEFORMATION"});
    EXPECT_EQ(d->process_index, 0);
    // The read settings come along.
    EXPECT_EQ(d->time_type, "STEADY");
    EXPECT_EQ(d->simulator, "DUMUX");
    // Here both $RELOAD values stand on one line, which reads the same as the two-line form.
    EXPECT_EQ(d->reload_mode, 1);
    EXPECT_EQ(d->reload_step_interval, 5);
    EXPECT_TRUE(d->deformation_mark);
    EXPECT_TRUE(d->flow_mark);

    EXPECT_NE(dynamic_cast<const process::CQVProcessDeformation*>(&At(1)), nullptr);
    EXPECT_EQ(At(1).getType(), ProcessType::DEFORMATION_FLOW);
    EXPECT_EQ(At(1).type_words, std::vector<std::string>{"DYNAMIC"});
    // The index is the position in the registry, so replacing the first process by a deformation
    // process must not shift the second.
    EXPECT_EQ(At(1).process_index, 1);
    EXPECT_TRUE(At(1).IsDynamic());
    EXPECT_TRUE(has_deformation_flow_process);
    EXPECT_TRUE(has_deformation_process);
    EXPECT_EQ(deformation_coupling_mode, 1);
}

TEST_F(ProcessFile, DeformationFlowAsOneWordIsRefused)
{
    dir_.Write("m.pcs", "#PROCESS\n$PCS_TYPE\nDEFORMATION_FLOW\n#STOP\n");
    const auto r = Capture([&] { PCSRead(Base()); });
    EXPECT_EQ(r.exit_code, 1);
    // The coupled type must be given as two words, DEFORMATION and a flow type. The progress text
    // is printed before the type is checked, so the error follows it on the same line.
    EXPECT_EQ(r.out.rfind("PCSRead ... ***Error: DEFORMATION_FLOW is vague definition.\n", 0), 0u)
        << r.out;
}

TEST_F(ProcessFile, MassTransportProcessesAreListedByPosition)
{
    Read(
        "#PROCESS\n$PCS_TYPE\nGROUNDWATER_FLOW\n"
        "#PROCESS\n$PCS_TYPE\nMASS_TRANSPORT\n"
        "#PROCESS\n$PCS_TYPE\nHEAT_TRANSPORT\n"
        "#PROCESS\n$PCS_TYPE\nMASS_TRANSPORT\n#STOP\n");
    ASSERT_EQ(process_registry.size(), 4u);
    EXPECT_EQ(mass_transport_count, 2);
    // The list holds registry positions, not process counts: the blocks are flow 0, mass 1, heat
    // 2, mass 3, which gives 1 and 3. Entries not used stay -1.
    EXPECT_EQ(mass_transport_process_list[0], 1);
    EXPECT_EQ(mass_transport_process_list[1], 3);
    EXPECT_EQ(mass_transport_process_list[2], -1);
    EXPECT_EQ(At(1).getVariable(), PrimaryVariable::CONCENTRATION1);
    EXPECT_EQ(static_cast<int>(At(3).getVariable()), 4);
    EXPECT_EQ(At(0).getVariable(), PrimaryVariable::INVALID_PRIMARY_VARIABLE);
    // Constructed while one MASS_TRANSPORT process was known: component 0.
    EXPECT_EQ(At(3).component_index, 0);
    EXPECT_TRUE(has_mass_transport_process);
    EXPECT_TRUE(has_heat_process);
    EXPECT_TRUE(has_flow_process);
    // The flow process is the last flow type read.
    EXPECT_EQ(flow_process_index, 0);
}

TEST_F(ProcessFile, BlockEnds)
{
    // Four blocks that end in different ways. In each, a keyword placed late in the block shows by
    // its value, or by the default left in its field, whether the reader got that far.
    Read(
        "#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n$NUM_TYPE\nNEW\n"
        "$TIM_TYPE ; steady/transient\nSTEADY\n$APP_TYPE\n2\n"
        "#PROCESS\n$PCS_TYPE\nHEAT_TRANSPORT\n$TIM_TYPE\nSTEADY ; ends # here\n$NUM_TYPE\nNEW\n"
        "#PROCESS\n$PCS_TYPE\nMASS_TRANSPORT\n$COUNT\n1\n; a # in a comment\n$NUM_TYPE\nNEW\n"
        "#PROCESS\n$PCS_TYPE\nOVERLAND_FLOW\n$NUM_TYPE\nLAST");
    ASSERT_EQ(process_registry.size(), 4u);
    // A "/" in a comment ends the block at that line: no keyword from there on.
    EXPECT_EQ(At(0).numerics_type, "NEW");
    EXPECT_EQ(At(0).time_type, "TRANSIENT");
    // $APP_TYPE follows the ended line, so its 2 is not read and the field stays 0.
    EXPECT_EQ(At(0).application_type, 0);
    // The rest of a $TIM_TYPE value line is discarded, "#" and all.
    EXPECT_EQ(At(1).time_type, "STEADY");
    EXPECT_EQ(At(1).numerics_type, "NEW");
    // A "#" in a comment line ends the block.
    EXPECT_EQ(At(2).count_option, 1);
    // FEM is the default: the $NUM_TYPE behind the comment line was not read.
    EXPECT_EQ(At(2).numerics_type, "FEM");
    // The last block ends with the file.
    EXPECT_EQ(At(3).numerics_type, "LAST");
}

TEST_F(ProcessFile, BadValuesNameTheKeyword)
{
    // Each block holds one value that is refused: a word for a number, an interval below 1, a
    // switch of 2, an axis of 3, a fraction that is no number, a negative group. The message must
    // quote the value and its keyword.
    const struct
    {
        const char* block;
        const char* message;
    } cases[] = {
        {"$RELOAD\ntwo\n", "$RELOAD value \"two\""},
        {"$RELOAD\n1 0\n", "$RELOAD value \"0\""},
        {"$ELEMENT_MATRIX_OUTPUT\n2\n", "$ELEMENT_MATRIX_OUTPUT value \"2\""},
        {"$TIME_CONTROLLED_EXCAVATION\n1 3 0.0 1\n", "$TIME_CONTROLLED_EXCAVATION value \"3\""},
        {"$MEDIUM_TYPE\nCONTINUUM x\n", "$MEDIUM_TYPE value \"x\""},
        {"$DEACTIVATED_SUBDOMAIN\n1\n-3\n", "$DEACTIVATED_SUBDOMAIN value \"-3\""},
    };
    for (const auto& c : cases)
    {
        dir_.Write("m.pcs", std::string("#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n") + c.block);
        // PCSRead is called directly, since no return value is expected: the run ends inside it.
        const auto r = Capture([&] { PCSRead(Base()); });
        EXPECT_EQ(r.exit_code, 1) << c.block;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("m.pcs"), std::string::npos) << r.out;
        // The refused read may already have left global state behind, so it is cleared before the
        // next case.
        PCSDeleteAll();
        PCSResetRunState();
    }
}

TEST_F(ProcessFile, DeactivatedSubdomainsWithoutGroups)
{
    // With a count of 0 no group line is expected. Were one taken anyway, $TIM_TYPE would be
    // swallowed and the time type would stay TRANSIENT.
    const auto r = Read(
        "#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n$DEACTIVATED_SUBDOMAIN\n0\n"
        "$TIM_TYPE\nSTEADY\n#STOP\n");
    EXPECT_EQ(At(0).deactivated_subdomain_count, 0);
    EXPECT_TRUE(At(0).deactivated_subdomains.empty());
    EXPECT_EQ(At(0).time_type, "STEADY");
    EXPECT_EQ(r.out, "PCSRead ... done, read 1 processes\n");
}

TEST(GeoInfo, TypeNamesOutsideTheTableAreEmpty)
{
    EXPECT_EQ(GeoInfo().getGeometryTypeName(), "");
    GeoInfo info;
    // The cast makes a value without a table entry; the lookup must answer with an empty name. A
    // valid type set afterwards on the same object gives its name again.
    info.setGeometryType(static_cast<GeoType>(6));
    EXPECT_EQ(info.getGeometryTypeName(), "");
    info.setGeometryType(GeoType::POLYLINE);
    EXPECT_EQ(info.getGeometryTypeName(), "POLYLINE");
}
}  // namespace
