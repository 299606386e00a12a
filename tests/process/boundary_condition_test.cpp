/*
 * Checks how #BOUNDARY_CONDITION blocks are read from text into bc_registry and how a
 * CBoundaryConditionsGroup turns them into node records of a process. The reading tests hand a
 * text to BCRead and look at the captured output, the exit code and the registered conditions; one
 * test covers the text form of a single CBCNodeRecord. The placement tests read blocks the same
 * way, then run Set on a process with a mesh and compare the records in the order they were added.
 * bc_registry outlives a single read, so a test that reads several texts in a row calls BCDelete
 * between them.
 */
#include "process/boundary_condition.h"

#include <gtest/gtest.h>

#include <sstream>

#include "materials/component_properties.h"
#include "tests/process/condition_fixture.h"
#include "tests/support/broken_files.h"

namespace
{
using trx::test::CallResult;

class BCReader : public trx::test::ConditionFixture
{
protected:
    CallResult Read(const std::string& text)
    {
        // The lambda drops the return value of BCRead, so a test that needs it calls BCRead
        // itself, as MissingFileIsReported does.
        return ReadFileWith("bc", text, [](const std::string& b, GEOLIB::GEOObjects& g,
                                           const std::string& n) { BCRead(b, g, n); });
    }
};

TEST_F(BCReader, BlocksEndedByTheNextHeaderAreAllRead)
{
    // The first block has no end mark of its own: the second header closes it. The second block
    // ends with $PRESSURE_AS_HEAD, a keyword without a value line, so #STOP can follow it
    // directly.
    const CallResult r = Read(
        "#BOUNDARY_CONDITION\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n"
        " $GEO_TYPE\n  POINT P0\n $DIS_TYPE\n  CONSTANT 2.5\n"
        "#BOUNDARY_CONDITION\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n"
        " $GEO_TYPE\n  POLYLINE BOTTOM\n $DIS_TYPE\n  GRADIENT 10 1 0.5\n"
        " $TIM_TYPE\n  CURVE 3\n $FCT_TYPE\n  F1\n $EPSILON\n  0.5\n"
        " $EXCAVATION\n  1 4\n $TIME_CONTROLLED_ACTIVE\n 2\n $NO_DISP_INCREMENT\n 1\n"
        " $COPY_VALUE\n LIQUID_FLOW P3\n $PRESSURE_AS_HEAD\n"
        "#STOP\n");
    EXPECT_EQ(r.out, "BCRead ... done, read 2 boundary conditions\n");
    ASSERT_EQ(bc_registry.size(), 2u);
    const CBoundaryCondition& a = *bc_registry[0];
    EXPECT_EQ(a.getType(), ProcessType::GROUNDWATER_FLOW);
    EXPECT_EQ(a.getVariable(), PrimaryVariable::HEAD);
    EXPECT_EQ(a.getGeometryType(), GeoType::POINT);
    EXPECT_NE(a.getGeometryObject(), nullptr);
    EXPECT_EQ(a.getDisType(), DistributionType::CONSTANT);
    EXPECT_DOUBLE_EQ(a.geo_node_value, 2.5);
    // -1 means no curve: this block has no $TIM_TYPE.
    EXPECT_EQ(a.curve_index, -1);
    const CBoundaryCondition& b = *bc_registry[1];
    EXPECT_EQ(b.geometry_name, "BOTTOM");
    EXPECT_EQ(b.getDisType(), DistributionType::GRADIENT);
    // GRADIENT takes its numbers in the order reference depth, reference value, gradient, here 10,
    // 1 and 0.5.
    EXPECT_DOUBLE_EQ(b.gradient_ref_depth, 10);
    EXPECT_DOUBLE_EQ(b.gradient_ref_value, 1);
    EXPECT_DOUBLE_EQ(b.gradient, 0.5);
    EXPECT_EQ(b.curve_index, 3);
    EXPECT_EQ(b.function_name, "F1");
    EXPECT_DOUBLE_EQ(b.epsilon, 0.5);
    // The two numbers of $EXCAVATION go to two fields: 1 is the condition, 4 the material group.
    EXPECT_EQ(b.excavation_condition, 1);
    EXPECT_EQ(b.excavated_material_group, 4);
    EXPECT_EQ(b.time_switch_curve, 2);
    EXPECT_EQ(b.zero_displacement, 1);
    EXPECT_EQ(b.copy_value_words[0], "LIQUID_FLOW");
    EXPECT_EQ(b.copy_value_words[1], "P3");
    EXPECT_TRUE(b.pressure_from_head);
}

// A text that runs out without #STOP still registers its block; what is lost is the closing line
// with the count.
TEST_F(BCReader, WithoutStopNoDoneLine)
{
    const CallResult r = Read(
        "#BOUNDARY_CONDITION\n $PCS_TYPE\n  LIQUID_FLOW\n $PRIMARY_VARIABLE\n  PRESSURE1\n"
        " $GEO_TYPE\n  DOMAIN\n $DIS_TYPE\n  DIRECT nodes.txt\n"
        " $TIM_TYPE\n  STEADY 5\n $MSH_TYPE\n  NODE 17\n");
    EXPECT_EQ(r.out, "BCRead ... ");
    ASSERT_EQ(bc_registry.size(), 1u);
    const CBoundaryCondition& bc = *bc_registry[0];
    EXPECT_EQ(bc.getDisType(), DistributionType::DIRECT);
    // The file name is joined to model_directory during the read. The test writes no nodes.txt, so
    // the file need not exist until the condition is placed.
    EXPECT_EQ(bc.direct_file_path, model_directory + "nodes.txt");
    // The 5 after STEADY is not taken as a curve number; CURVE is the word that sets curve_index.
    EXPECT_EQ(bc.curve_index, -1);
    EXPECT_EQ(bc.msh_type_name, "NODE");
    EXPECT_EQ(bc.mesh_node, 17);
    // read_at keeps the line of the block's header, counted from 1, not the line of its last
    // keyword.
    EXPECT_EQ(bc.read_at.line, 1u);
}

// Every mistake is named with the file, the line and the word; unknown
// keywords are warned about and skipped, everything else ends the run.
TEST_F(BCReader, BrokenFilesAreReportedWhereTheyAreBroken)
{
    // The message for a misspelt process type lists the processes of the model, so one has to
    // exist. Reading needs no mesh, hence the nullptr.
    AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", nullptr);
    const std::string head = "#BOUNDARY_CONDITION\n $PCS_TYPE\n  GROUNDWATER_FLOW\n";
    const std::string point = head + " $PRIMARY_VARIABLE\n  HEAD\n $GEO_TYPE\n  POINT P0\n";
    using trx::test::BrokenFile;
    // Each case gives a name, the text and the expected message, then where needed the place in
    // the file. The two cases closing with false are the warnings, after which the run goes on.
    const BrokenFile cases[] = {
        {"value line missing", "#BOUNDARY_CONDITION\n $PCS_TYPE\n $PRIMARY_VARIABLE\n  HEAD\n",
         "Error: $PCS_TYPE has no value\n", "m.bc\", line 2\n"},
        {"file cut after a keyword", head + " $PRIMARY_VARIABLE\n",
         "Error: $PRIMARY_VARIABLE has no value\n", "m.bc\", line 4\n"},
        {"misspelt process type", "#BOUNDARY_CONDITION\n $PCS_TYPE\n  GROUNDWATER_FLOWW\n",
         "Error: $PCS_TYPE \"GROUNDWATER_FLOWW\" is no process type (did you mean "
         "\"GROUNDWATER_FLOW\"?); the model's processes are \"GROUNDWATER_FLOW\"\n",
         "m.bc\", line 3, word \"GROUNDWATER_FLOWW\"\n"},
        {"misspelt variable", head + " $PRIMARY_VARIABLE\n  HAED\n",
         "Error: $PRIMARY_VARIABLE \"HAED\" is no primary variable (did you mean \"HEAD\"?)\n",
         "line 5, word \"HAED\""},
        {"variable without its number", head + " $PRIMARY_VARIABLE\n  TEMPERATURE\n",
         "\"TEMPERATURE\" is no primary variable (did you mean \"TEMPERATURE1\"?)"},
        {"unknown geometry type", head + " $GEO_TYPE\n  CIRCLE LEFT\n",
         "Error: $GEO_TYPE \"CIRCLE\" is no geometry type; the types are \"POINT\", "
         "\"POLYLINE\", \"SURFACE\", \"VOLUME\", \"DOMAIN\"\n",
         "line 5, word \"CIRCLE\""},
        {"point without its name", head + " $GEO_TYPE\n  POINT\n",
         "Error: $GEO_TYPE has too few values: value 2 is missing from \"POINT\"\n"},
        {"unknown distribution", point + " $DIS_TYPE\n  FOO 1\n",
         "convertDisType #FOO# not found\n", "line 9"},
        {"distribution of initial conditions only", point + " $DIS_TYPE\n  RESTART r.txt\n",
         "Error: $DIS_TYPE \"RESTART\" is no distribution of a boundary condition; the "
         "distributions are \"DIRECT\", \"CONSTANT\", \"FUNCTION\", \"LINEAR\", \"GRADIENT\"\n"},
        {"constant without value", point + " $DIS_TYPE\n  CONSTANT\n",
         "Error: $DIS_TYPE has too few values: value 2 is missing from \"CONSTANT\"\n", "line 9"},
        {"short gradient", point + " $DIS_TYPE\n  GRADIENT 1 2\n",
         "value 4 is missing from \"GRADIENT 1 2\""},
        {"empty point list", point + " $DIS_TYPE\n  LINEAR 0\n",
         "Error: $DIS_TYPE value \"0\" must be at least 1\n"},
        {"mesh type other than NODE", point + " $MSH_TYPE\n  ELEMENT 3\n",
         "Error: $MSH_TYPE \"ELEMENT\" is no mesh type of a boundary condition; the one mesh "
         "type is \"NODE\"\n"},
        {"curve without its number", point + " $TIM_TYPE\n  CURVE\n",
         "$TIM_TYPE has too few values: value 2 is missing"},
        {"negative epsilon", point + " $EPSILON\n  -1\n",
         "Error: $EPSILON value \"-1\" must be at least 0\n"},
        {"one copy word", point + " $COPY_VALUE\n  POLYLINE\n",
         "$COPY_VALUE has too few values: value 2 is missing"},
        {"copy from a point the geometry lacks", point + " $COPY_VALUE\n  POLYLINE NOPE\n",
         "Error: $COPY_VALUE \"NOPE\" is no point of the geometry; the named points are \"P0\", "
         "\"P1\", \"P2\", \"P3\"\n",
         "line 9, word \"NOPE\""},
        {"misspelt keyword", point + " $PRIMARY_VARIABEL\n  HEAD\n $DIS_TYPE\n CONSTANT 1\n#STOP\n",
         "Warning: unknown keyword \"$PRIMARY_VARIABEL\" in #BOUNDARY_CONDITION is skipped; did "
         "you mean \"$PRIMARY_VARIABLE\"?\n",
         "line 8, word \"$PRIMARY_VARIABEL\"", false},
        {"junk without a block", "\x01\x7f junk\n~~~\n",
         "Warning: the file has content, but no #BOUNDARY_CONDITION block was read from it\n",
         "m.bc\"\n", false},
    };
    for (const BrokenFile& c : cases)
    {
        trx::test::ExpectReport(Read(c.text), c);
        // Conditions registered by one case must not be left for the next one.
        BCDelete();
    }
}

TEST_F(BCReader, MissingFileIsReported)
{
    // No file is written first, so BCRead finds nothing under the base name: it returns false and
    // prints a message, but does not end the run.
    const CallResult r = trx::test::Capture([&] { EXPECT_FALSE(BCRead(base(), geo_, geo_name_)); });
    EXPECT_EQ(r.out, "! Error in BCRead: No boundary conditions !\n");
}

TEST_F(BCReader, LinearPointsWithFunctionNamesKeepOneNamePerPoint)
{
    // A LINEAR line holds a point number, a value and, if wanted, a function name. The three
    // blocks cover a name on the last point alone, a gap between two names, and a FUNCTION given
    // as an expression.
    Read("#BOUNDARY_CONDITION\n $PCS_TYPE\n  LIQUID_FLOW\n $GEO_TYPE\n  POLYLINE BOTTOM\n"
         " $DIS_TYPE\n  LINEAR 2\n   0 1.0\n   1 2.0 F_TOP\n"
         "#BOUNDARY_CONDITION\n $PCS_TYPE\n  LIQUID_FLOW\n $DIS_TYPE\n  LINEAR 3\n"
         "   0 1.0 F_A\n   1 2.0\n   2 3.0 F_B\n"
         "#BOUNDARY_CONDITION\n $PCS_TYPE\n  LIQUID_FLOW\n $DIS_TYPE\n  FUNCTION\n 1+2*x\n"
         "#STOP\n");
    ASSERT_EQ(bc_registry.size(), 3u);
    const CBoundaryCondition& a = *bc_registry[0];
    EXPECT_EQ(a.linear_point_ids, (std::vector<int>{0, 1}));
    EXPECT_EQ(a.linear_point_values, (std::vector<double>{1.0, 2.0}));
    // One function named; the point before it has no function.
    EXPECT_EQ(a.point_function_names, (std::vector<std::string>{"", "F_TOP"}));
    // A function name on a LINEAR point is what makes the condition transient; the FUNCTION block
    // further down stays false.
    EXPECT_TRUE(a.transient);
    // A name carries over to a later line without one.
    EXPECT_EQ(bc_registry[1]->point_function_names,
              (std::vector<std::string>{"F_A", "F_A", "F_B"}));
    ASSERT_NE(bc_registry[2]->distribution_function, nullptr);
    // 1 + 2 * x at x = 2 gives 5.
    EXPECT_DOUBLE_EQ(bc_registry[2]->distribution_function->getValue(2, 0, 0), 5.0);
    EXPECT_FALSE(bc_registry[2]->transient);
}

TEST_F(BCReader, LinearListShorterThanItsCountEndsTheRun)
{
    // LINEAR 3 promises three points, but after one the reader meets $TIM_TYPE. It must not take
    // that keyword for a point or go on with a short list.
    const CallResult r = Read("#BOUNDARY_CONDITION\n $PCS_TYPE\n  LIQUID_FLOW\n"
                              " $DIS_TYPE\n  LINEAR 3\n   0 1.0\n $TIM_TYPE\n CURVE 1\n#STOP\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("m.bc: $DIS_TYPE LINEAR 3"), std::string::npos) << r.out;
}

TEST_F(BCReader, UnknownComponentEndsTheRun)
{
    // For MASS_TRANSPORT the primary variable is the name of a component. The test sets up no
    // component Tracer, so the lookup fails and the run ends.
    const CallResult r = Read("#BOUNDARY_CONDITION\n $PCS_TYPE\n  MASS_TRANSPORT\n"
                              " $PRIMARY_VARIABLE\n  Tracer\n#STOP\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Error: In reading BC file, the input component names are not found "
                         "in MCP file!!!"),
              std::string::npos)
        << r.out;
}

TEST(BCNodeRecord, TextFormRoundTrip)
{
    CBCNodeRecord written;
    written.geo_node_number = 12;
    written.msh_node_number = 112;
    written.CurveIndex = 3;
    written.node_value = -2.5e-7;
    std::ostringstream os;
    written.Write(os);
    // The order is geometry node, mesh node, curve, value, with two blanks after each one, the
    // last included.
    EXPECT_EQ(os.str(), "12  112  3  -2.5e-07  \n");
    // A second record behind the first shows that Read stops at the end of its own record.
    std::istringstream is(os.str() + "7 8 -1 4\n");
    CBCNodeRecord read;
    read.Read(is);
    EXPECT_EQ(read.geo_node_number, 12);
    EXPECT_EQ(read.msh_node_number, 112);
    EXPECT_EQ(read.CurveIndex, 3);
    EXPECT_DOUBLE_EQ(read.node_value, -2.5e-7);
    read.Read(is);
    EXPECT_EQ(read.geo_node_number, 7);
    // Extracting the 4 alone would stop before the newline. The end is reached because Read also
    // skips the white space behind the value, so a loop that tests eof() gets no extra empty
    // record.
    EXPECT_TRUE(is.eof());
}
}  // namespace

namespace
{
// Boundary conditions of a GROUNDWATER_FLOW process (variable HEAD) on the
// strip mesh of the fixture, placed with the shift 100.
class BCPlacement : public trx::test::ConditionFixture
{
protected:
    void SetUp() override
    {
        // The override hides the base version, which has to run before a process is added to the
        // model.
        ConditionFixture::SetUp();
        mesh_ = trx::test::MakeStripMesh();
        process_ = &AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", mesh_.get());
    }

    // Reads the conditions (GROUNDWATER_FLOW HEAD blocks made of `blocks`)
    // and places them; returns what the placement wrote.
    CallResult Place(const std::vector<std::string>& blocks)
    {
        std::string text;
        for (const std::string& b : blocks)
            text += "#BOUNDARY_CONDITION\n $PCS_TYPE\n  GROUNDWATER_FLOW\n"
                    " $PRIMARY_VARIABLE\n  HEAD\n" +
                    b;
        // The result of the read is not kept: what Place returns is the output and exit code of
        // Set alone.
        ReadFileWith("bc", text + "#STOP\n",
                     [](const std::string& b, GEOLIB::GEOObjects& g, const std::string& n) {
                         BCRead(b, g, n);
                     });
        // The group places conditions whose process type and variable match these two names, so
        // they must agree with the block text above.
        group_.process_type_name = "GROUNDWATER_FLOW";
        group_.variable_name = "HEAD";
        // The shift of 100 goes into msh_node_number, while geo_node_number keeps the plain index:
        // node 10 is recorded as 10 and 110.
        return trx::test::Capture([&] { group_.Set(process_, 100, ""); });
    }

    // Node indices without the shift, in record order. Tests compare the whole sequence, so a
    // changed placement order shows up as well as a missing node.
    std::vector<long> Nodes() const
    {
        std::vector<long> nodes;
        for (const CBCNodeRecord* r : process_->bc_node_records)
            nodes.push_back(r->geo_node_number);
        return nodes;
    }
    std::vector<double> Values() const
    {
        std::vector<double> values;
        for (const CBCNodeRecord* r : process_->bc_node_records)
            values.push_back(r->node_value);
        return values;
    }

    std::unique_ptr<CFEMesh> mesh_;
    // Not owned here; SetUp points it at the process that AddProcess returned.
    CQVProcess* process_ = nullptr;
    CBoundaryConditionsGroup group_;
};

TEST_F(BCPlacement, PointWithFunctionAtTheNearestNode)
{
    const CallResult r = Place({" $GEO_TYPE\n  POINT P2\n $DIS_TYPE\n  FUNCTION\n  1+2*x+3*y\n"
                                " $TIM_TYPE\n  CURVE 4\n $PRESSURE_AS_HEAD\n"});
    ASSERT_EQ(process_->bc_node_records.size(), 1u);
    const CBCNodeRecord& rec = *process_->bc_node_records[0];
    EXPECT_EQ(rec.geo_node_number, 10);  // (4, 1)
    EXPECT_EQ(rec.msh_node_number, 110);
    // 1 + 8 + 3 = 12 at (4, 1).
    EXPECT_DOUBLE_EQ(rec.node_value, 1 + 2 * 4 + 3 * 1);
    EXPECT_EQ(rec.CurveIndex, 4);
    EXPECT_EQ(rec.variable_name, "HEAD");
    EXPECT_TRUE(rec.pressure_from_head);
    // bc_node_sources runs parallel to bc_node_records: entry i is the condition that record i
    // came from.
    EXPECT_EQ(process_->bc_node_sources[0], bc_registry[0]);
    EXPECT_EQ(group_.group_name, "GROUNDWATER_FLOW");
    // rfind with position 0 tests for a prefix. The times differ from run to run, so just the
    // fixed words are compared.
    EXPECT_EQ(r.out.rfind("\t[BC] set BC took ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\n\t[BC] set transient BC took "), std::string::npos) << r.out;
}

TEST_F(BCPlacement, PolylineRulesByDistribution)
{
    // GRADIENT searches with the mesh's own tolerance, the others with the
    // polyline's epsilon (0.01).
    mesh_->min_edge_length = 0.1;
    // The LINEAR points are listed as 1 then 0, giving 8 at P1 (x = 4) and 0 at P0 (x = 0), so the
    // value at a node is 2 * x: 8, 6, 4, 2 and the replacement for 0.
    Place({" $GEO_TYPE\n  POLYLINE BOTTOM_REV\n $DIS_TYPE\n  CONSTANT 5\n"
           " $COPY_VALUE\n  LIQUID_FLOW P3\n",
           " $GEO_TYPE\n  POLYLINE BOTTOM_REV\n $DIS_TYPE\n  LINEAR 2\n 1 8\n 0 0\n",
           " $GEO_TYPE\n  POLYLINE BOTTOM\n $DIS_TYPE\n  GRADIENT 2 10 3\n"});
    // CONSTANT: ascending; LINEAR: polyline order (from P1 back to P0),
    // interpolated, 0 replaced by 1e-20; GRADIENT: (2 - z) * 3 + 10 at z = 0.
    EXPECT_EQ(Nodes(), (std::vector<long>{0, 1, 2, 3, 4, 4, 3, 2, 1, 0, 0, 1, 2, 3, 4}));
    const std::vector<double> v = Values();
    const std::vector<double> expected{5, 5, 5, 5, 5, 8, 6, 4, 2, 1e-20, 16, 16, 16, 16, 16};
    ASSERT_EQ(v.size(), expected.size());
    // The tolerance cannot tell 1e-20 from 0. The exact comparison that follows does so for the
    // point values, which are changed in the condition itself.
    for (std::size_t i = 0; i < v.size(); ++i)
        EXPECT_NEAR(v[i], expected[i], 1e-12) << i;
    EXPECT_EQ(bc_registry[1]->linear_point_values, (std::vector<double>{8, 1e-20}));
    const CBCNodeRecord& constant = *process_->bc_node_records[0];
    EXPECT_TRUE(constant.copy_value);
    EXPECT_EQ(constant.copy_source_name, "LIQUID_FLOW");
    EXPECT_EQ(constant.copy_point_name, "P3");
    // Record 5 is the first of the LINEAR condition, which has no $COPY_VALUE: the copy data stay
    // with the condition that asked for them.
    EXPECT_FALSE(process_->bc_node_records[5]->copy_value);
    EXPECT_DOUBLE_EQ(mesh_->min_edge_length, 0.1) << "the polyline epsilon is put back";
}

TEST_F(BCPlacement, SurfaceNodesAndLinearInterpolation)
{
    // The corner values equal the x of the corners (0, 4, 4, 0), which makes the expected value at
    // a node simply its x.
    Place({" $GEO_TYPE\n  SURFACE SQUARE\n $DIS_TYPE\n  CONSTANT 2\n",
           " $GEO_TYPE\n  SURFACE SQUARE\n $DIS_TYPE\n  LINEAR 4\n 0 0\n 1 4\n 2 4\n 3 0\n"});
    const std::vector<long> nodes = Nodes();
    std::vector<long> first(nodes.begin(), nodes.begin() + 10);
    // Sorted before comparing, so the test fixes which nodes are found and not their order. Nodes
    // 5 and 11, at x = 5, are left out.
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<long>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10}));
    EXPECT_EQ(bc_registry[0]->node_list.size(), 10u);
    ASSERT_EQ(nodes.size(), 20u);
    // Every node lies on the ring, where the fan interpolation is linear
    // along each side: the value is x (1e-20 at x = 0).
    for (std::size_t i = 10; i < 20; ++i)
    {
        const double x = mesh_->nodes[static_cast<std::size_t>(nodes[i])]->x;
        EXPECT_NEAR(process_->bc_node_records[i]->node_value, x == 0 ? 1e-20 : x, 1e-12) << x;
    }
    // Node 5 (5, 0) lies outside the square: no triangle holds it.
    std::vector<double> outside;
    // Called directly with one node outside and one inside. The output vector starts empty and
    // gets one value per node; the outside node gets a plain 0, not 1e-20.
    bc_registry[1]->InterpolateOnGeometry(process_, {5, 2}, outside);
    EXPECT_EQ(outside[0], 0.0);
    EXPECT_NEAR(outside[1], 2.0, 1e-12);
}

TEST_F(BCPlacement, DomainRuleInFirstSeenOrder)
{
    mesh_->elements[3]->patch_index = 1;
    mesh_->elements[4]->patch_index = 1;
    // DOMAIN 1 picks the elements with patch_index 1. The second condition names P0, but
    // $EXCAVATION 1 1 sends it to the nodes of group 1 instead, so node 0 gets no record.
    Place({" $GEO_TYPE\n  DOMAIN 1\n $DIS_TYPE\n  CONSTANT 7\n $PRESSURE_AS_HEAD\n",
           " $GEO_TYPE\n  POINT P0\n $DIS_TYPE\n  CONSTANT 1\n $EXCAVATION\n 1 1\n"});
    // Element 3 gives 3, 4, 10, 9; element 4 then adds just 5 and 11, because 4 and 10 are already
    // in the list.
    const std::vector<long> group{3, 4, 10, 9, 5, 11};
    std::vector<long> expected = group;
    expected.insert(expected.end(), group.begin(), group.end());
    EXPECT_EQ(Nodes(), expected);
    // The domain rule does not pass $PRESSURE_AS_HEAD on to its records, unlike the point rule
    // above.
    EXPECT_FALSE(process_->bc_node_records[0]->pressure_from_head);
    EXPECT_EQ(process_->bc_node_records[0]->msh_node_number, 103);
}

TEST_F(BCPlacement, MeshNodeRecordBesideTheGeometryAndOwnFunctionOnly)
{
    // $MSH_TYPE NODE 7 does not replace the geometry: the second condition places a record at P1
    // (node 4) and another at node 7, both with value 2.
    Place({" $GEO_TYPE\n  POINT P0\n $DIS_TYPE\n  CONSTANT 1\n",
           " $GEO_TYPE\n  POINT P1\n $DIS_TYPE\n  CONSTANT 2\n $MSH_TYPE\n  NODE 7\n"
           " $FCT_TYPE\n  F_TWO\n"});
    EXPECT_EQ(Nodes(), (std::vector<long>{0, 4, 7}));
    const auto& recs = process_->bc_node_records;
    EXPECT_EQ(recs[2]->msh_node_number, 7) << "a mesh-node record takes no shift";
    EXPECT_DOUBLE_EQ(recs[2]->node_value, 2);
    // F_TWO belongs to the second condition and must not reach records of the first.
    EXPECT_EQ(recs[0]->function_name, "");
    EXPECT_EQ(recs[1]->function_name, "F_TWO");
    EXPECT_EQ(recs[2]->function_name, "F_TWO");
}

TEST_F(BCPlacement, TransientLinearPolylineIsPlacedOnceWithZeros)
{
    Place({" $GEO_TYPE\n  POINT P0\n $DIS_TYPE\n  CONSTANT 1\n",
           " $GEO_TYPE\n  POLYLINE BOTTOM\n $DIS_TYPE\n  LINEAR 2\n 0 1 F_A\n 1 2 F_B\n"
           " $TIM_TYPE\n  CURVE 2\n"});
    EXPECT_EQ(Nodes(), (std::vector<long>{0, 0, 1, 2, 3, 4}));
    // Holds the index of the group's first record: 1, since the point condition took record 0.
    EXPECT_EQ(process_->bc_function_group_starts, (std::vector<long>{1}));
    // The point values 1 and 2 are not interpolated at placement. The records hold 0 and keep the
    // curve and the source condition.
    for (std::size_t i = 1; i < 6; ++i)
    {
        EXPECT_EQ(process_->bc_node_records[i]->node_value, 0.0);
        EXPECT_EQ(process_->bc_node_records[i]->CurveIndex, 2);
        EXPECT_EQ(process_->bc_node_sources[i], bc_registry[1]);
    }
}

TEST_F(BCPlacement, DirectFiles)
{
    // Each line is a node index and a value; extra blanks do not matter.
    dir_.Write("direct.txt", "0 1.5\n 3  2.5\n");
    dir_.Write("outside.txt", "1 1\n12 3\n");
    dir_.Write("stop_first.txt", "#STOP\n1 1\n");
    Place({" $GEO_TYPE\n  POINT P0\n $DIS_TYPE\n  DIRECT direct.txt\n $TIM_TYPE\n  CURVE 1\n",
           " $GEO_TYPE\n  POINT P0\n $DIS_TYPE\n  DIRECT stop_first.txt\n"});
    // DIRECT takes its nodes from the file and not from the geometry: the second condition also
    // names P0, but its file begins with #STOP and so adds nothing.
    EXPECT_EQ(Nodes(), (std::vector<long>{0, 3}));
    EXPECT_EQ(Values(), (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(process_->bc_node_records[1]->msh_node_number, 103);
    EXPECT_EQ(process_->bc_node_records[1]->CurveIndex, 1);
    // Records from a DIRECT file carry no variable name, whereas a point record holds HEAD.
    EXPECT_EQ(process_->bc_node_records[1]->variable_name, "");

    struct Case
    {
        const char* file;
        const char* message;
    };
    // The mesh has nodes 0 to 11, so 12 is the first index out of range. The line before it in
    // that file is valid.
    for (const Case& c : {Case{"outside.txt", "12 is not a node of the mesh (12 nodes)"},
                          Case{"missing.txt", "! Error in direct node source terms: Could not "
                                              "find file:!\n"}})
    {
        // Records and conditions from the placement before are cleared, so each case starts with
        // an empty process and registry.
        ReleaseRecords(*process_);
        BCDelete();
        const CallResult r = Place({std::string(" $GEO_TYPE\n  POINT P0\n $DIS_TYPE\n  DIRECT ") +
                                    c.file + "\n"});
        // The exit code comes from Set: a bad or missing DIRECT file is noticed at placement,
        // after the block itself has been read.
        EXPECT_EQ(r.exit_code, 1) << c.file;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

TEST_F(BCPlacement, OtherProcessesVariablesAndMissingMesh)
{
    CQVProcess& other = AddProcess(ProcessType::LIQUID_FLOW, "PRESSURE1", nullptr);
    // A second process is in the model, yet the condition is placed once, on the process handed to
    // Set.
    Place({" $GEO_TYPE\n  POINT P0\n $DIS_TYPE\n  CONSTANT 1\n"});
    EXPECT_EQ(process_->bc_node_records.size(), 1u);
    CBoundaryConditionsGroup pressure;
    pressure.process_type_name = "GROUNDWATER_FLOW";
    pressure.variable_name = "PRESSURE1";
    trx::test::Capture([&] { pressure.Set(process_, 0, ""); });
    EXPECT_EQ(process_->bc_node_records.size(), 1u) << "another variable places nothing";
    // Without a mesh, Set prints the warning and returns; the timing lines do not appear, as the
    // comparison covers the whole output.
    const CallResult r = trx::test::Capture([&] { group_.Set(&other, 0, ""); });
    EXPECT_EQ(r.out, "Warning in CBoundaryConditionsGroup::Set - no MSH data\n");
}
}  // namespace
