#include "process/boundary_condition.h"

#include <gtest/gtest.h>

#include <sstream>

#include "materials/component_properties.h"
#include "tests/process/condition_fixture.h"

namespace
{
using trx::test::CallResult;

class BCReader : public trx::test::ConditionFixture
{
protected:
    CallResult Read(const std::string& text)
    {
        return ReadFileWith("bc", text, [](const std::string& b, GEOLIB::GEOObjects& g,
                                           const std::string& n) { BCRead(b, g, n); });
    }
};

TEST_F(BCReader, BlocksEndedByTheNextHeaderAreAllRead)
{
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
    EXPECT_EQ(a.curve_index, -1);
    const CBoundaryCondition& b = *bc_registry[1];
    EXPECT_EQ(b.geometry_name, "BOTTOM");
    EXPECT_EQ(b.getDisType(), DistributionType::GRADIENT);
    EXPECT_DOUBLE_EQ(b.gradient_ref_depth, 10);
    EXPECT_DOUBLE_EQ(b.gradient_ref_value, 1);
    EXPECT_DOUBLE_EQ(b.gradient, 0.5);
    EXPECT_EQ(b.curve_index, 3);
    EXPECT_EQ(b.function_name, "F1");
    EXPECT_DOUBLE_EQ(b.epsilon, 0.5);
    EXPECT_EQ(b.excavation_condition, 1);
    EXPECT_EQ(b.excavated_material_group, 4);
    EXPECT_EQ(b.time_switch_curve, 2);
    EXPECT_EQ(b.zero_displacement, 1);
    EXPECT_EQ(b.copy_value_words[0], "LIQUID_FLOW");
    EXPECT_EQ(b.copy_value_words[1], "P3");
    EXPECT_TRUE(b.pressure_from_head);
}

TEST_F(BCReader, WithoutStopNoDoneLineAndInvalidBlocksAreDropped)
{
    const CallResult r = Read(
        "#BOUNDARY_CONDITION\n $PCS_TYPE\n  NO_SUCH_FLOW\n $GEO_TYPE\n  POINT P0\n"
        "#BOUNDARY_CONDITION\n $PCS_TYPE\n  LIQUID_FLOW\n $GEO_TYPE\n  SPHERE P0\n"
        "#BOUNDARY_CONDITION\n $PCS_TYPE\n  LIQUID_FLOW\n $PRIMARY_VARIABLE\n  PRESSURE1\n"
        " $GEO_TYPE\n  DOMAIN\n $DIS_TYPE\n  DIRECT nodes.txt\n"
        " $TIM_TYPE\n  STEADY 5\n $MSH_TYPE\n  NODE 17\n");
    EXPECT_EQ(r.out, "BCRead ... ");
    ASSERT_EQ(bc_registry.size(), 1u);
    const CBoundaryCondition& bc = *bc_registry[0];
    EXPECT_EQ(bc.getDisType(), DistributionType::DIRECT);
    EXPECT_EQ(bc.direct_file_path, model_directory + "nodes.txt");
    EXPECT_EQ(bc.curve_index, -1);
    EXPECT_EQ(bc.msh_type_name, "NODE");
    EXPECT_EQ(bc.mesh_node, 17);
}

TEST_F(BCReader, MissingFileIsReported)
{
    const CallResult r = trx::test::Capture([&] { EXPECT_FALSE(BCRead(base(), geo_, geo_name_)); });
    EXPECT_EQ(r.out, "! Error in BCRead: No boundary conditions !\n");
}

TEST_F(BCReader, LinearPointsWithFunctionNamesKeepOneNamePerPoint)
{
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
    EXPECT_TRUE(a.transient);
    // A name carries over to a later line without one.
    EXPECT_EQ(bc_registry[1]->point_function_names,
              (std::vector<std::string>{"F_A", "F_A", "F_B"}));
    ASSERT_NE(bc_registry[2]->distribution_function, nullptr);
    EXPECT_DOUBLE_EQ(bc_registry[2]->distribution_function->getValue(2, 0, 0), 5.0);
    EXPECT_FALSE(bc_registry[2]->transient);
}

TEST_F(BCReader, LinearListShorterThanItsCountEndsTheRun)
{
    const CallResult r = Read("#BOUNDARY_CONDITION\n $PCS_TYPE\n  LIQUID_FLOW\n"
                              " $DIS_TYPE\n  LINEAR 3\n   0 1.0\n $TIM_TYPE\n CURVE 1\n#STOP\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("m.bc: $DIS_TYPE LINEAR 3"), std::string::npos) << r.out;
}

TEST_F(BCReader, UnknownComponentEndsTheRun)
{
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
    EXPECT_EQ(os.str(), "12  112  3  -2.5e-07  \n");
    std::istringstream is(os.str() + "7 8 -1 4\n");
    CBCNodeRecord read;
    read.Read(is);
    EXPECT_EQ(read.geo_node_number, 12);
    EXPECT_EQ(read.msh_node_number, 112);
    EXPECT_EQ(read.CurveIndex, 3);
    EXPECT_DOUBLE_EQ(read.node_value, -2.5e-7);
    read.Read(is);
    EXPECT_EQ(read.geo_node_number, 7);
    EXPECT_TRUE(is.eof());
}
}  // namespace
