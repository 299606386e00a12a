#include "process/initial_condition.h"

#include <gtest/gtest.h>

#include "tests/process/condition_fixture.h"

namespace
{
using trx::test::CallResult;

class ICReader : public trx::test::ConditionFixture
{
protected:
    CallResult Read(const std::string& text)
    {
        return ReadFileWith("ic", text, [](const std::string& b, GEOLIB::GEOObjects& g,
                                           const std::string& n) { ICRead(b, g, n); });
    }
};

TEST_F(ICReader, MissingFileWarns)
{
    const CallResult r = trx::test::Capture([&] { EXPECT_FALSE(ICRead(base(), geo_, geo_name_)); });
    EXPECT_EQ(r.out, "WARNING: ICRead: No initial conditions !\n");
}

TEST_F(ICReader, KeywordsDistributionsAndGeometries)
{
    const CallResult r = Read(
        "#INITIAL_CONDITION\n"
        "#INITIAL_CONDITION\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n"
        " $DIS_TYPE\n  GRADIENT 10 2 0.5 ; comment\n $GEO_TYPE\n  DOMAIN\n"
        "#INITIAL_CONDITION\n $PCS_TYPE\n  LIQUID_FLOW\n $PRIMARY_VARIABLE\n  PRESSURE1\n"
        " $GEO_TYPE\n  POINT P2\n $DIS_TYPE\n  CONSTANT 4\n"
        "#INITIAL_CONDITION\n $GEO_TYPE\n  POLYLINE BOTTOM\n $DIS_TYPE\n  RESTART m.qvr\n"
        "#INITIAL_CONDITION\n $GEO_TYPE\n  SURFACE SQUARE\n $DIS_TYPE\n  DIRECT ic.txt\n"
        "#INITIAL_CONDITION\n $DIS_TYPE\n  CONSTANT 0\n $GEO_TYPE\n  DOMAIN SUB\n 2\n 0 1.5\n 3 2.5\n"
        "#INITIAL_CONDITION\n $PRIMARY_VARIABLE\n  STRESS_XX\n $GEO_TYPE\n  DOMAIN SUB\n 2\n"
        " 1 1+1*z\n 0 5\n"
        "#STOP\n");
    EXPECT_EQ(r.out, "ICRead\n");
    EXPECT_EQ(r.err, "WARNING: in ICRead: could not read initial condition\n");
    ASSERT_EQ(ic_registry.size(), 6u);
    const CInitialCondition& g = *ic_registry[0];
    EXPECT_EQ(g.getType(), ProcessType::GROUNDWATER_FLOW);
    EXPECT_EQ(g.getVariable(), PrimaryVariable::HEAD);
    EXPECT_EQ(g.getDisType(), DistributionType::GRADIENT);
    EXPECT_DOUBLE_EQ(g.gradient_ref_depth, 10);
    EXPECT_DOUBLE_EQ(g.gradient_ref_value, 2);
    EXPECT_DOUBLE_EQ(g.gradient, 0.5);
    EXPECT_EQ(g.getGeometryType(), GeoType::DOMAIN);
    EXPECT_EQ(g.subdomain_count, 0u);
    const CInitialCondition& p = *ic_registry[1];
    EXPECT_EQ(p.getGeometryType(), GeoType::POINT);
    EXPECT_NE(p.getGeometryObject(), nullptr);
    EXPECT_EQ(p.geometry_name, "");
    EXPECT_DOUBLE_EQ(p.geo_node_value, 4);
    EXPECT_EQ(ic_registry[2]->getGeometryType(), GeoType::POLYLINE);
    EXPECT_EQ(ic_registry[2]->geometry_name, "BOTTOM");
    EXPECT_EQ(ic_registry[2]->restart_file_name, "m.qvr");
    EXPECT_EQ(ic_registry[3]->geometry_name, "SQUARE");
    EXPECT_EQ(ic_registry[3]->direct_file_path, model_directory + "ic.txt");
    const CInitialCondition& sub = *ic_registry[4];
    EXPECT_EQ(sub.subdomain_count, 2u);
    EXPECT_EQ(sub.subdomain_numbers, (std::vector<int>{0, 3}));
    EXPECT_EQ(sub.subdomain_values, (std::vector<double>{1.5, 2.5}));
    const CInitialCondition& stress = *ic_registry[5];
    ASSERT_NE(stress.distribution_function, nullptr);
    EXPECT_EQ(stress.subdomain_numbers, (std::vector<int>{1, 0}));
    EXPECT_TRUE(stress.subdomain_values.empty());
    EXPECT_DOUBLE_EQ(stress.distribution_function->getValue(1, 0, 0, 2), 3.0);
}

TEST_F(ICReader, FatalInput)
{
    struct Case
    {
        const char* block;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {" $GEO_TYPE\n  POINT P9\n", "", "error in CInitialCondition::Read: point name \"P9\" not found!\n"},
        {" $GEO_TYPE\n  POLYLINE TOP\n", "",
         "error in CInitialCondition::Read: polyline name \"TOP\" not found!\n"},
        {" $DIS_TYPE\n  UNIFORM 3\n", "convertDisType #UNIFORM# not found", ""},
        {" $GEO_TYPE\n  DOMAIN SUB\n 3\n 0 1\n", "$GEO_TYPE DOMAIN SUB 3 is followed by 1", ""},
        {" $PCS_TYPE\n MASS_TRANSPORT\n $PRIMARY_VARIABLE\n  Tracer\n",
         "Error: In reading IC file, the input component names are not found in MCP file!!!", ""},
    };
    for (const Case& c : cases)
    {
        const CallResult r = Read(std::string("#INITIAL_CONDITION\n") + c.block + "#STOP\n");
        EXPECT_EQ(r.exit_code, 1) << c.block;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        ICDelete();
    }
}
}  // namespace
