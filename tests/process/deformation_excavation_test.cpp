// Excavation in the deformation process: the start-up with its gravity step
// and the release forces of the excavated group along its boundary, the
// start-up from stress initial conditions, a group without elements, and the
// end-of-step removal of the elements an excavation front has passed.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "base/model_paths.h"
#include "geo/geo_objects.h"
#include "geo/gl_geo_read.h"
#include "geo/gli_reader.h"
#include "process/initial_condition.h"
#include "process/source_term.h"
#include "process/source_term_group.h"
#include "tests/fem/deformation_model.h"

namespace trx::test
{
namespace
{
constexpr double kDensity = 2000.0;
constexpr double kG = 9.81;

// The square [0, 2] x [0, 2] of four unit squares; the top right one (group
// 1) is excavated; its boundary with the rest is the polyline WALL from
// (1, 2) over (1, 1) to (2, 1).
class Excavation : public DeformationModel
{
protected:
    void SetUp() override
    {
        for (int group = 0; group < 2; ++group)
        {
            AddElasticSolid(1e7, 0.25, kDensity);
            AddMedium();
        }
        dir_.Write(
            "m.gli",
            "#POINTS\n0 1 2 0\n1 1 1 0\n2 2 1 0\n"
            "#POLYLINE\n $NAME\n  WALL\n $EPSILON\n  1e-6\n $POINTS\n  0\n  1\n  2\n#STOP\n");
        SetModelPaths(base());
        Capture(
            [&]
            {
                GEORead(base());
                std::vector<std::string> errors;
                GEOLIB::readGLIFile(base() + ".gli", geo_, geo_name_, errors);
            });
    }
    void TearDown() override
    {
        DeformationModel::TearDown();
        GEORemoveAll();
        SetModelPaths("");
    }
    std::string base() const { return (dir_.path() / "m").string(); }

    // The EXCAVATION source term of group `group` along WALL.
    void AddExcavationTerm(int group)
    {
        dir_.Write("m.st",
                   "#SOURCE_TERM\n $PCS_TYPE\n  DEFORMATION\n $PRIMARY_VARIABLE\n  "
                   "EXCAVATION\n $GEO_TYPE\n  POLYLINE WALL\n  GROUP " +
                       std::to_string(group) + "\n $DIS_TYPE\n  CONSTANT 1.0\n#STOP\n");
        const CallResult r = Capture([&] { STRead(base(), geo_, geo_name_); });
        ASSERT_FALSE(r.exit_code) << r.out;
        ASSERT_EQ(st_registry.size(), 1u);
    }

    process::CQVProcessDeformation& BuildSquare(const std::string& num_type = "EXCAVATION")
    {
        auto mesh = BuildMesh({{0, 0, 0},
                               {1, 0, 0},
                               {2, 0, 0},
                               {0, 1, 0},
                               {1, 1, 0},
                               {2, 1, 0},
                               {0, 2, 0},
                               {1, 2, 0},
                               {2, 2, 0}},
                              {{MshElemType::QUAD, {0, 1, 4, 3}},
                               {MshElemType::QUAD, {1, 2, 5, 4}},
                               {MshElemType::QUAD, {3, 4, 7, 6}},
                               {MshElemType::QUAD, {4, 5, 8, 7}}});
        mesh->elements[3]->patch_index = 1;
        process::CQVProcessDeformation& p =
            Build(std::move(mesh), ProcessType::DEFORMATION, {},
                  [&](process::CQVProcessDeformation& d) { d.numerics_type = num_type; });
        // A fixed base and rollers on the sides.
        for (int v = 0; v < Mesh().all_node_count; ++v)
        {
            const MeshLib::CNode& node = *Mesh().nodes[static_cast<std::size_t>(v)];
            if (node.y == 0.0)
                for (int k = 0; k < 2; ++k)
                    AddDirichlet(v, k);
            if (node.x == 0.0 || node.x == 2.0)
                AddDirichlet(v, 0);
        }
        Process().first_run_of_step = true;
        return p;
    }
    void AddDirichlet(long v, int k)
    {
        auto* r = new CBCNodeRecord();
        r->geo_node_number = v;
        r->msh_node_number = v + Process().dof_shift[k];
        r->variable_name = k == 0 ? "DISPLACEMENT_X1" : "DISPLACEMENT_Y1";
        Process().bc_node_records.push_back(r);
    }
    double At(long node, const char* name, bool new_level = false)
    {
        return Process().NodeValueAt(
            node, Process().FindNodeValueSlot(name, false) + (new_level ? 1 : 0));
    }

    TempDir dir_;
    GEOLIB::GEOObjects geo_;
    std::string geo_name_;
};

TEST_F(Excavation, StartUpEstablishesTheStressAndReleasesTheGroupAlongItsBoundary)
{
    AddExcavationTerm(1);
    process::CQVProcessDeformation& p = BuildSquare();
    const CallResult r = Capture([&] { p.RunExcavation(); });
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_NE(r.out.find("\n ***Excavation simulation: 1. Establish initial stress profile...\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\n ***Excavation simulation: 2. Excavating...\n"), std::string::npos);
    EXPECT_LT(r.out.find("1. Establish"), r.out.find("2. Excavating"));

    // The gravity profile at the nodes, every displacement 0, sigma0 = sigma.
    const double weight = kDensity * kG;
    for (int v = 0; v < Mesh().linear_node_count; ++v)
    {
        const MeshLib::CNode& node = *Mesh().nodes[static_cast<std::size_t>(v)];
        if (node.x < 1.0)
        {
            EXPECT_NEAR(At(v, "STRESS_YY"), -weight * (2.0 - node.y), 1e-6) << v;
        }
    }
    for (int v = 0; v < Mesh().all_node_count; ++v)
        for (const char* name : {"DISPLACEMENT_X1", "DISPLACEMENT_Y1"})
        {
            EXPECT_EQ(At(v, name), 0.0);
            EXPECT_EQ(At(v, name, true), 0.0);
        }
    for (const CElementGaussStress* record : gauss_stress_registry)
        for (int g = 0; g < record->GaussPointCount(); ++g)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(record->initial_stress(c, g), record->Stress(c, g));
    for (int g = 0; g < gauss_stress_registry[3]->GaussPointCount(); ++g)
        EXPECT_EQ(gauss_stress_registry[3]->Stress(1, g), 0.0);

    // One record per component and node of WALL (five with the mid nodes),
    // each the internal force of the removed element's stress there: the
    // vertical ones sum to int N_i d(sigma_yy)/dy over those nodes, the
    // pressure rho g x 1 m on the floor y = 1 less the weight rho g of the
    // removed square that the biquadratic functions of the five nodes carry
    // (corners 1/36, mid nodes 4/36 of the area).
    ASSERT_EQ(p.st_node_records.size(), 10u);
    double vertical = 0.0;
    for (const CSTNodeRecord* record : p.st_node_records)
        if (record->msh_node_number >= p.dof_shift[1])
            vertical += record->node_value;
    EXPECT_NEAR(vertical, weight * (1.0 - 11.0 / 36.0), 1e-6 * weight);
    EXPECT_EQ(p.deactivated_subdomains, std::vector<int>{1});
    EXPECT_EQ(excavation_assembly_mode, 1);
    EXPECT_FALSE(gravity_active);

    // The first step: the removed group is switched off and the floor heaves.
    p.first_run_of_step = true;
    // The nodes of the removed element alone have no equations left: an
    // iterative solver leaves them at 0.
    Numerics().ls_method = 2;
    Numerics().ls_precond = 0;
    EQSRecord::Configure(p.eqs, SolverChoiceOf(Numerics()));
    const CallResult step = Capture([&] { p.SolveTimeStep(0); });
    ASSERT_FALSE(step.exit_code) << step.out;
    EXPECT_TRUE(p.accepted) << step.out;
    EXPECT_FALSE(Mesh().elements[3]->marked);
    EXPECT_GT(At(4, "DISPLACEMENT_Y1", true), 0.0);
}

// Stresses from initial conditions: no gravity step, sigma0 := 0 while the
// release forces are assembled, sigma0 = sigma after it, $RELOAD 1; a
// lithostatic profile without an excavation stays at rest.
TEST_F(Excavation, StressConditionsSkipTheGravityStepAndStayAtRest)
{
    for (const auto& [variable, expression] :
         {std::pair{PrimaryVariable::STRESS_YY, std::string("-39240+19620*y")},
          std::pair{PrimaryVariable::STRESS_XX, std::string("-13080+6540*y")}})
    {
        auto* ic = new CInitialCondition();
        ic->setVariable(variable);
        std::istringstream in("0 " + expression + "\n1 " + expression + "\n");
        ic->distribution_function = std::make_unique<CLinearDistributionFunction>(in, 2);
        ic->subdomain_numbers = {0, 1};
        ic_registry.push_back(ic);
    }
    process::CQVProcessDeformation& p = BuildSquare();
    ASSERT_EQ(p.reload_mode, -1000);
    const CallResult r = Capture([&] { p.RunExcavation(); });
    ASSERT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(r.out.find("1. Establish initial stress profile"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2. Excavating..."), std::string::npos);
    EXPECT_EQ(p.reload_mode, 1);
    const CElementGaussStress& record = *gauss_stress_registry[0];
    EXPECT_EQ(record.initial_stress(1, 0), record.Stress(1, 0));
    EXPECT_LT(record.Stress(1, 0), 0.0);

    p.first_run_of_step = true;
    ASSERT_FALSE(Capture([&] { p.SolveTimeStep(0); }).exit_code);
    for (int v = 0; v < Mesh().all_node_count; ++v)
        EXPECT_NEAR(At(v, "DISPLACEMENT_Y1", true), 0.0, 1e-15);
}

TEST_F(Excavation, GroupWithoutElementsEndsTheRun)
{
    AddExcavationTerm(7);
    process::CQVProcessDeformation& p = BuildSquare();
    const CallResult r = Capture([&] { p.RunExcavation(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("No element specified for excavation. Please check data in .st file \n"),
              std::string::npos)
        << r.out;
}

// Time-controlled excavation: at the end of a step the elements the front
// has passed are removed with their stresses; nodes left without elements
// lose their strains.
TEST_F(Excavation, ElementsPassedByTheFrontAreRemovedAtTheStepEnd)
{
    process::CQVProcessDeformation& p = BuildSquare("FEM");
    p.excavation_material_group = 1;
    Mesh().elements[3]->excavation_state = 1;
    for (CElementGaussStress* record : gauss_stress_registry)
        *record->current_stress = -100.0;
    const int strain = p.FindNodeValueSlot("STRAIN_YY", false);
    for (int v = 0; v < Mesh().linear_node_count; ++v)
        p.SetNodeValueAt(v, strain, 1e-3);
    ASSERT_FALSE(Capture([&] { p.UpdateExcavatedElements(); }).exit_code);
    EXPECT_EQ(Mesh().elements[3]->excavation_state, 0);
    EXPECT_FALSE(Mesh().elements[3]->marked);
    EXPECT_TRUE(Mesh().elements[0]->marked);
    EXPECT_EQ(gauss_stress_registry[3]->Stress(1, 0), 0.0);
    EXPECT_EQ(gauss_stress_registry[3]->initial_stress(1, 0), 0.0);
    // The others keep their stress as the new reference.
    EXPECT_EQ(gauss_stress_registry[0]->initial_stress(1, 0), -100.0);
    // Node 8, the outer corner of the removed element, has no element left;
    // node 4 keeps its neighbours (and its mark).
    EXPECT_TRUE(Mesh().nodes[8]->connected_elements.empty());
    EXPECT_EQ(p.NodeValueAt(8, strain), 0.0);
    EXPECT_EQ(p.NodeValueAt(4, strain), 1e-3);
    EXPECT_TRUE(Mesh().nodes[4]->marked);
}
}  // namespace
}  // namespace trx::test
