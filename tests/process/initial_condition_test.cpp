/*
 * Initial-condition text goes through ICRead, and two stages are checked: what the reader stores
 * in ic_registry, and what Set then writes into the node values of a process. ICReader covers the
 * first stage, with good and broken input; ICSet covers the second and assigns the mesh between
 * reading and setting. Both stages share the global ic_registry, so loops that read case after
 * case call ICDelete between them. Fatal input is observed through the captured exit code and
 * output, and conditions are set in the order read, so a later one overwrites an earlier one on
 * shared nodes.
 */
#include "process/initial_condition.h"

#include <gtest/gtest.h>

#include "tests/process/condition_fixture.h"
#include "tests/support/broken_files.h"

namespace
{
using trx::test::CallResult;

class ICReader : public trx::test::ConditionFixture
{
protected:
    CallResult Read(const std::string& text)
    {
        // The lambda drops the return value of ICRead, so tests using this helper judge a read by
        // its exit code, its output and ic_registry.
        return ReadFileWith("ic", text, [](const std::string& b, GEOLIB::GEOObjects& g,
                                           const std::string& n) { ICRead(b, g, n); });
    }
};

TEST_F(ICReader, ABlockThatReadsNothingEndsTheRun)
{
    // The initial condition would be dropped.
    const CallResult r = Read("#INITIAL_CONDITION\n#STOP\n");
    EXPECT_EQ(r.exit_code, 1);
    // rfind from position 0 is a prefix test: the warning must come first, but more text may
    // follow it.
    EXPECT_EQ(r.err.rfind("WARNING: in ICRead: could not read initial condition\n", 0), 0u)
        << r.err;
}

TEST_F(ICReader, MissingFileWarns)
{
    // ICRead is called directly here because Read would supply the file that has to be absent. The
    // false return tells the caller that nothing was read.
    const CallResult r = trx::test::Capture([&] { EXPECT_FALSE(ICRead(base(), geo_, geo_name_)); });
    EXPECT_EQ(r.out, "WARNING: ICRead: No initial conditions !\n");
}

TEST_F(ICReader, KeywordsDistributionsAndGeometries)
{
    // The blocks vary the order of $DIS_TYPE and $GEO_TYPE, so the reader may not depend on either
    // coming first. The text after the semicolon must not disturb the three gradient numbers
    // before it. DOMAIN SUB is followed by a count and then by that many pairs of group number and
    // value.
    const CallResult r = Read(
        "#INITIAL_CONDITION\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n"
        " $DIS_TYPE\n  GRADIENT 10 2 0.5 ; comment\n $GEO_TYPE\n  DOMAIN\n"
        "#INITIAL_CONDITION\n $PCS_TYPE\n  LIQUID_FLOW\n $PRIMARY_VARIABLE\n  PRESSURE1\n"
        " $GEO_TYPE\n  POINT P2\n $DIS_TYPE\n  CONSTANT 4\n"
        "#INITIAL_CONDITION\n $GEO_TYPE\n  POLYLINE BOTTOM\n $DIS_TYPE\n  RESTART m.qvr\n"
        "#INITIAL_CONDITION\n $GEO_TYPE\n  SURFACE SQUARE\n $DIS_TYPE\n  DIRECT ic.txt\n"
        "#INITIAL_CONDITION\n $DIS_TYPE\n  CONSTANT 0\n $GEO_TYPE\n  DOMAIN SUB\n 2\n 0 1.5\n 3 "
        "2.5\n"
        "#INITIAL_CONDITION\n $PRIMARY_VARIABLE\n  STRESS_XX\n $GEO_TYPE\n  DOMAIN SUB\n 2\n"
        " 1 1+1*z\n 0 5\n"
        "#STOP\n");
    EXPECT_EQ(r.out, "ICRead\n");
    ASSERT_EQ(ic_registry.size(), 6u);
    const CInitialCondition& g = *ic_registry[0];
    EXPECT_EQ(g.getType(), ProcessType::GROUNDWATER_FLOW);
    EXPECT_EQ(g.getVariable(), PrimaryVariable::HEAD);
    EXPECT_EQ(g.getDisType(), DistributionType::GRADIENT);
    // The numbers after GRADIENT are reference depth, reference value and slope, in that order. At
    // depth d the value is (10 - d) * 0.5 + 2, for example 5 at d = 4.
    EXPECT_DOUBLE_EQ(g.gradient_ref_depth, 10);
    EXPECT_DOUBLE_EQ(g.gradient_ref_value, 2);
    EXPECT_DOUBLE_EQ(g.gradient, 0.5);
    EXPECT_EQ(g.getGeometryType(), GeoType::DOMAIN);
    EXPECT_EQ(g.subdomain_count, 0u);
    const CInitialCondition& p = *ic_registry[1];
    EXPECT_EQ(p.getGeometryType(), GeoType::POINT);
    // A point is resolved to its geometry object while reading and leaves geometry_name empty,
    // whereas the polyline and surface below are kept by name.
    EXPECT_NE(p.getGeometryObject(), nullptr);
    EXPECT_EQ(p.geometry_name, "");
    EXPECT_DOUBLE_EQ(p.geo_node_value, 4);
    EXPECT_EQ(ic_registry[2]->getGeometryType(), GeoType::POLYLINE);
    EXPECT_EQ(ic_registry[2]->geometry_name, "BOTTOM");
    EXPECT_EQ(ic_registry[2]->restart_file_name, "m.qvr");
    EXPECT_EQ(ic_registry[3]->geometry_name, "SQUARE");
    // The direct file is stored with the model directory in front, while the restart file above
    // keeps its name as written.
    EXPECT_EQ(ic_registry[3]->direct_file_path, model_directory + "ic.txt");
    const CInitialCondition& sub = *ic_registry[4];
    EXPECT_EQ(sub.subdomain_count, 2u);
    // Numbers and values are parallel lists in file order: group 0 has 1.5 and group 3 has 2.5.
    // The next block lists 1 before 0 and is not sorted either.
    EXPECT_EQ(sub.subdomain_numbers, (std::vector<int>{0, 3}));
    EXPECT_EQ(sub.subdomain_values, (std::vector<double>{1.5, 2.5}));
    const CInitialCondition& stress = *ic_registry[5];
    // The first expression, 1+1*z, is no plain number, so the block is stored as a distribution
    // function and subdomain_values stays empty, even though the second entry is just 5.
    ASSERT_NE(stress.distribution_function, nullptr);
    EXPECT_EQ(stress.subdomain_numbers, (std::vector<int>{1, 0}));
    EXPECT_TRUE(stress.subdomain_values.empty());
    // The first argument is the group number, not the position in the list: group 1 at z = 2 gives
    // 1 + 1 * 2 = 3, whereas position 1 holds the entry of group 0 and would give 5.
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
    // The fourth case announces three sub-domains but supplies one pair, and its message names
    // both numbers. The last case uses a process type whose variable is a component name, and no
    // component called Tracer has been set up.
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
        // Empties the registry, so that nothing a failed read may have left there reaches the next
        // case.
        ICDelete();
    }
}

// Every mistake is named with the file, the line and the word; unknown
// keywords are warned about and skipped, everything else ends the run.
TEST_F(ICReader, BrokenFilesAreReportedWhereTheyAreBroken)
{
    // The message about a misspelt process type lists the processes of the model, so one must be
    // registered before reading. Reading needs no mesh, hence the null pointer.
    AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", nullptr);
    const std::string head =
        "#INITIAL_CONDITION\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n";
    using trx::test::BrokenFile;
    const BrokenFile cases[] = {
        {"file cut after a keyword", "#INITIAL_CONDITION\n $PCS_TYPE\n",
         "Error: $PCS_TYPE has no value\n", "m.ic\", line 2\n"},
        {"misspelt process type", "#INITIAL_CONDITION\n $PCS_TYPE\n  GROUNDWATER\n",
         "Error: $PCS_TYPE \"GROUNDWATER\" is no process type; the model's processes are "
         "\"GROUNDWATER_FLOW\"\n",
         "line 3, word \"GROUNDWATER\""},
        {"misspelt variable",
         "#INITIAL_CONDITION\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  HEADS\n",
         "\"HEADS\" is no primary variable (did you mean \"HEAD\"?)\n"},
        {"constant without value", head + " $DIS_TYPE\n  CONSTANT\n",
         "Error: $DIS_TYPE has too few values: value 2 is missing from \"CONSTANT\"\n", "line 7"},
        {"short gradient", head + " $DIS_TYPE\n  GRADIENT 1\n",
         "value 3 is missing from \"GRADIENT 1\""},
        {"distribution of boundary conditions only", head + " $DIS_TYPE\n  LINEAR 2\n",
         "Error: $DIS_TYPE \"LINEAR\" is no distribution of an initial condition; the "
         "distributions are \"CONSTANT\", \"GRADIENT\", \"RESTART\", \"DIRECT\", "
         "\"FUNCTION\"\n"},
        {"geometry line missing", head + " $GEO_TYPE\n#STOP\n", "Error: $GEO_TYPE has no value\n",
         "line 6"},
        {"unknown geometry type", head + " $GEO_TYPE\n  DOMIAN\n",
         "Error: $GEO_TYPE \"DOMIAN\" is no geometry type (did you mean \"DOMAIN\"?); the types "
         "are"},
        {"polyline without its name", head + " $GEO_TYPE\n  POLYLINE\n",
         "value 2 is missing from \"POLYLINE\""},
        {"misspelt keyword", head + " $DIS_TPYE\n  CONSTANT 1\n#STOP\n",
         "Warning: unknown keyword \"$DIS_TPYE\" in #INITIAL_CONDITION is skipped; did you mean "
         "\"$DIS_TYPE\"?\n",
         "line 6", false},
        {"junk without a block", "\x02 junk\n",
         "Warning: the file has content, but no #INITIAL_CONDITION block was read from it\n",
         "m.ic\"\n", false},
    };
    for (const BrokenFile& c : cases)
    {
        trx::test::ExpectReport(Read(c.text), c);
        ICDelete();
    }
}
}  // namespace

namespace
{
// Initial conditions of a GROUNDWATER_FLOW process (variable HEAD) set into
// its new level (slot 1) on the strip mesh of the fixture.
class ICSet : public trx::test::ConditionFixture
{
protected:
    void SetUp() override
    {
        ConditionFixture::SetUp();
        mesh_ = trx::test::MakeStripMesh();
    }

    // Lifts the nodes off the geometry's plane, so that z differs from y.
    void LiftNodes()
    {
        for (MeshLib::CNode* n : mesh_->nodes)
            n->z = 10.0 * n->y + n->x;
    }

    // Reads the blocks (process type and variable given) and sets each into
    // slot 1 of the process.
    CallResult SetAll(CQVProcess& process, const std::string& head, const std::string& blocks)
    {
        // Each # in blocks marks the start of one condition and is replaced by the block keyword
        // plus the shared head. The first character is dropped unseen, so blocks must begin with
        // #.
        std::string text;
        std::size_t start = 0;
        while (start < blocks.size())
        {
            // Searching from start + 1 steps over the # that opens the current block. A search
            // from start would find it again, and the loop would never advance.
            std::size_t end = blocks.find("#", start + 1);
            if (end == std::string::npos)
                end = blocks.size();
            text += "#INITIAL_CONDITION\n" + head + blocks.substr(start + 1, end - start - 1);
            start = end;
        }
        // The result of reading is discarded, so the text and exit code returned to the test come
        // from Set alone. A condition that fails to read shows up only through missing node
        // values.
        ReadFileWith("ic", text + "#STOP\n",
                     [](const std::string& b, GEOLIB::GEOObjects& g, const std::string& n) {
                         ICRead(b, g, n);
                     });
        return trx::test::Capture([&] {
            // The loop runs over the whole registry, not just the blocks of this call. Tests call
            // ICDelete first where conditions of an earlier call must not be set again.
            for (CInitialCondition* ic : ic_registry)
            {
                // Set places values on the nodes of this mesh, so it has to be assigned
                // beforehand.
                ic->mesh = process.mesh;
                ic->Set(1);
            }
        });
    }

    double At(const CQVProcess& p, long node) const { return p.NodeValueAt(node, 1); }

    std::unique_ptr<CFEMesh> mesh_;
};

const std::string kHead = " $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n";

TEST_F(ICSet, GeometriesAndTheirMessages)
{
    CQVProcess& p = AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", mesh_.get());
    mesh_->min_edge_length = 0.1;  // the polyline search tolerance
    // BOTTOM covers nodes 0 to 4 and P2 is node 10. The unknown surface yields only its message:
    // the value 9 must appear nowhere, and the other two conditions still take effect.
    const CallResult r = SetAll(p, kHead,
                                "# $GEO_TYPE\n  POLYLINE BOTTOM\n $DIS_TYPE\n  CONSTANT 3\n"
                                "# $GEO_TYPE\n  POINT P2\n $DIS_TYPE\n  CONSTANT 5\n"
                                "# $GEO_TYPE\n  SURFACE NONE\n $DIS_TYPE\n  CONSTANT 9\n");
    EXPECT_EQ(r.out, "Error in CInitialCondition::SetSurface - surface: NONE not found\n");
    EXPECT_EQ(r.err, "");
    for (long n = 0; n < 12; ++n)
    {
        const double expected = n == 10 ? 5.0 : n <= 4 ? 3.0 : 0.0;
        EXPECT_DOUBLE_EQ(At(p, n), expected) << n;
        EXPECT_DOUBLE_EQ(p.NodeValueAt(n, 0), 0.0) << "only the given slot";
    }

    // A volume has no placement: the start values would stay unset.
    const CallResult volume =
        SetAll(p, kHead, "# $GEO_TYPE\n  VOLUME V\n $DIS_TYPE\n  CONSTANT 9\n");
    EXPECT_EQ(volume.exit_code, 1);
    EXPECT_NE(volume.out.find("WARNING: CInitialCondition::Set - ToDo\n"), std::string::npos);
}

TEST_F(ICSet, SurfaceGradientByCoordinateSystem)
{
    CQVProcess& p = AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", mesh_.get());
    struct Case
    {
        int coordinate_system;
        bool warns;
        double (*depth)(const MeshLib::CNode&);
    };
    // The nodes lie at z = 0: the z case reads the reference value.
    const Case cases[] = {
        {21, false, [](const MeshLib::CNode& n) { return n.y; }},
        {32, false, [](const MeshLib::CNode& n) { return n.z; }},
        {10, true, [](const MeshLib::CNode&) { return 0.0; }},
    };
    for (const Case& c : cases)
    {
        mesh_->coordinate_system = c.coordinate_system;
        ICDelete();
        const CallResult r =
            SetAll(p, kHead, "# $GEO_TYPE\n  SURFACE SQUARE\n $DIS_TYPE\n  GRADIENT 20 1 0.5\n");
        EXPECT_EQ(r.out.find("Error in CInitialCondition::SetSurface - dis_type: GRADIENTdon't "
                             "know If 2D or 3D\n") != std::string::npos,
                  c.warns)
            << r.out;
        // These are the four corner nodes of the square, two from each row of the strip, so y
        // differs between the pairs.
        for (long n : {0L, 4L, 6L, 10L})
        {
            const MeshLib::CNode& node = *mesh_->nodes[static_cast<std::size_t>(n)];
            // With GRADIENT 20 1 0.5, a node at depth 0 gets (20 - 0) * 0.5 + 1 = 11, and each
            // unit of depth lowers that by 0.5.
            EXPECT_DOUBLE_EQ(At(p, n), (20 - c.depth(node)) * 0.5 + 1) << c.coordinate_system;
        }
        EXPECT_DOUBLE_EQ(At(p, 5), 0.0) << "node 5 lies outside the square";
    }
}

TEST_F(ICSet, DomainConstantGradientAndOverland)
{
    // The quadratic nodes must exist before LiftNodes, which then moves them too, and before the
    // process is added, whose values are read for all of them.
    mesh_->GenerateQuadraticNodes();
    LiftNodes();
    mesh_->coordinate_system = 32;
    const long all = static_cast<long>(mesh_->GetNodeCount(true));
    ASSERT_GT(all, 12);
    CQVProcess& p = AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", mesh_.get());
    // A groundwater domain condition reaches the quadratic nodes as well. A node at z = 0 gets (30
    // - 0) * 0.1 + 2 = 5.
    SetAll(p, kHead, "# $GEO_TYPE\n  DOMAIN\n $DIS_TYPE\n  GRADIENT 30 2 0.1\n");
    for (long n = 0; n < all; ++n)
        EXPECT_DOUBLE_EQ(At(p, n), (30 - mesh_->nodes[n]->z) * 0.1 + 2) << n;

    CQVProcess& overland = AddProcess(ProcessType::OVERLAND_FLOW, "HEAD", mesh_.get());
    // Without this the groundwater gradient would still be in the registry and would be set again
    // by the next SetAll.
    ICDelete();
    SetAll(overland, " $PCS_TYPE\n  OVERLAND_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n",
           "# $GEO_TYPE\n  DOMAIN\n $DIS_TYPE\n  CONSTANT 0.25\n");
    // For overland flow the constant is a water depth on top of the node's elevation: z = 4 gives
    // a head of 4.25. Only the 12 linear nodes are set, and the quadratic ones stay at 0.
    for (long n = 0; n < all; ++n)
        EXPECT_DOUBLE_EQ(At(overland, n), n < 12 ? mesh_->nodes[n]->z + 0.25 : 0.0) << n;
}

TEST_F(ICSet, SubdomainsRestartAndDirectFiles)
{
    LiftNodes();
    mesh_->coordinate_system = 32;
    // Moves the last two elements into group 1. Nodes 3 and 9 then belong to both groups.
    for (int e : {3, 4})
        mesh_->elements[e]->patch_index = 1;
    CQVProcess& p = AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", mesh_.get());
    // A restart row is a node number followed by its value. The 7.0 checks that a node number
    // written as a real number still selects node 7.
    dir_.Write("head.qvr", "title\nvariables\n 1\n 1\n HEAD, m\n 2 4.5\n 7.0 6.5\n");
    // Reading stops at #STOP, so the 99 for node 0 must never arrive.
    dir_.Write("direct.txt", "11 8\n#STOP\n0 99\n");
    const CallResult r =
        SetAll(p, kHead,
               "# $DIS_TYPE\n  GRADIENT 30 2 0.1\n $GEO_TYPE\n  DOMAIN SUB\n 2\n 1 -4\n 0 -9\n"
               "# $GEO_TYPE\n  DOMAIN\n $DIS_TYPE\n  RESTART head.qvr\n"
               "# $GEO_TYPE\n  DOMAIN\n $DIS_TYPE\n  DIRECT direct.txt\n");
    EXPECT_EQ(r.out, "");
    // Group 1 (nodes 3, 4, 5, 9, 10, 11), the first sub-domain, takes its
    // value; group 0 (nodes 0 to 3 and 6 to 9) then the gradient; then the
    // restart rows (nodes 2 and 7) and the direct file (node 11) overwrite
    // theirs.
    for (long n = 0; n < 12; ++n)
    {
        double expected = (30 - mesh_->nodes[n]->z) * 0.1 + 2;
        // Nodes 3 and 9 are left out although they touch group 1: group 0 is written later and
        // gives them the gradient. The -9 listed for group 0 is not used, because the gradient
        // takes its place.
        if (n == 4 || n == 5 || n == 10)
            expected = -4;
        if (n == 2)
            expected = 4.5;
        if (n == 7)
            expected = 6.5;
        if (n == 11)
            expected = 8;
        EXPECT_DOUBLE_EQ(At(p, n), expected) << n;
    }

    // A restart file that is not there would leave the start values unset.
    const CallResult none =
        SetAll(p, kHead, "# $GEO_TYPE\n  DOMAIN\n $DIS_TYPE\n  RESTART none.qvr\n");
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_EQ(none.out.rfind("Warning in CInitialCondition::SetDomain - no QVR file\n", 0), 0u)
        << none.out;
}
}  // namespace
