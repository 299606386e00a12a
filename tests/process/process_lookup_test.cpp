/*
 * Checks the functions that search the registered processes by type, name or variable, and those
 * that build on such a search: copying the flow type code and averaging a node value over an
 * element. Processes are searched in the order they were added, so the order of the Add calls in a
 * test is part of what it checks. The registry, the mesh registry and flow_process_index are
 * shared state that the functions read without taking them as arguments. A search without a match
 * gives null, while the averaging function falls back to 1.0 or ends the run, depending on what is
 * lacking.
 */
#include "process/process_lookup.h"

#include <gtest/gtest.h>

#include <memory>

#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::Capture;

// Googletest makes a new fixture object for each test, so every test starts with its own
// FreshModel, and the first process added has position 0.
class ProcessLookup : public testing::Test
{
protected:
    // A process whose tables hold these primary and secondary variables.
    CQVProcess* Add(ProcessType type, std::initializer_list<const char*> primaries,
                    std::initializer_list<const char*> secondaries = {})
    {
        CQVProcess* p = registry.Add(type);
        for (const char* name : primaries)
            p->AddPrimaryVariable(name, "-");
        // A name may be given twice, which makes two slots of that name: the old and the new time
        // level.
        for (const char* name : secondaries)
            p->AddSecondaryVariable(name, "-", 1);
        return p;
    }

    trx::test::FreshModel registry;
};

TEST_F(ProcessLookup, FirstMatchWins)
{
    CQVProcess* heat = Add(ProcessType::HEAT_TRANSPORT, {"TEMPERATURE1"});
    CQVProcess* first = Add(ProcessType::LIQUID_FLOW, {"PRESSURE1"});
    // Same type as the process before it, so a search by type alone cannot reach it; only the
    // variable PRESSURE2 singles it out.
    CQVProcess* second = Add(ProcessType::LIQUID_FLOW, {"PRESSURE2"});

    EXPECT_EQ(PCSFindByTypeName("LIQUID_FLOW"), first);
    EXPECT_EQ(PCSFindByType(ProcessType::LIQUID_FLOW), first);
    EXPECT_EQ(PCSFindByTypeName("HEAT_TRANSPORT"), heat);
    EXPECT_EQ(PCSFindByTypeAndVariable(ProcessType::LIQUID_FLOW, "PRESSURE2"), second);
    EXPECT_EQ(PCSFindByTypeNameAndVariable("LIQUID_FLOW", "PRESSURE1"), first);
    // Names must match in full: "PRESSURE" is only the beginning of PRESSURE1 and finds nothing.
    EXPECT_EQ(PCSFindByTypeNameAndVariable("LIQUID_FLOW", "PRESSURE"), nullptr);
    EXPECT_EQ(PCSFindByTypeName("RICHARDS_FLOW"), nullptr);
    // Outside the vocabulary: INVALID_PROCESS, which no process has.
    EXPECT_EQ(PCSFindByTypeName("LIQUID"), nullptr);
    // Even with such a process registered, an unknown name must not find it by being turned into
    // the same invalid type.
    registry.Add(ProcessType::INVALID_PROCESS);
    EXPECT_EQ(PCSFindByTypeName("LIQUID"), nullptr);
    EXPECT_EQ(PCSFindByType(ProcessType::INVALID_PROCESS), nullptr);
}

TEST_F(ProcessLookup, ByVariableNameSearchesNodeVariablesOnly)
{
    // Added first, so it wins for the names that both processes have. Only HEAD, which it lacks,
    // leads to the second process.
    CQVProcess* multiphase = Add(ProcessType::MULTI_PHASE_FLOW, {"PRESSURE1", "PRESSURE2"},
                                 {"SATURATION1", "SATURATION1"});
    CQVProcess* richards = Add(ProcessType::RICHARDS_FLOW, {"PRESSURE1"}, {"SATURATION1", "HEAD"});
    richards->AddElementVariable("POROSITY", "-");

    EXPECT_EQ(PCSFindByVariableName("SATURATION1"), multiphase);
    EXPECT_EQ(PCSFindByVariableName("PRESSURE1"), multiphase);
    EXPECT_EQ(PCSFindByVariableName("HEAD"), richards);
    // POROSITY does exist in the second process, but as an element variable, and those are not
    // searched.
    EXPECT_EQ(PCSFindByVariableName("POROSITY"), nullptr);
    EXPECT_EQ(PCSFindByVariableName("SATURATION"), nullptr);
}

TEST_F(ProcessLookup, FlowProcessAndItsTypeCode)
{
    CQVProcess* heat = Add(ProcessType::HEAT_TRANSPORT, {"TEMPERATURE1"});
    heat->flow_type_code = 7;
    // No flow process: nothing to copy.
    EXPECT_EQ(PCSGetFlowProcess(), nullptr);
    PCSSetFlowTypeCode();
    EXPECT_EQ(heat->flow_type_code, 7);
    // Only one process is registered, so index 5 lies past the end of the list. The result must be
    // null and not a read out of bounds.
    flow_process_index = 5;
    EXPECT_EQ(PCSGetFlowProcess(), nullptr);

    CQVProcess* richards = Add(ProcessType::RICHARDS_FLOW, {"PRESSURE1"});
    richards->type_code = 22;
    // The index is a position in the registry: heat was added first and has 0, so 1 is the
    // RICHARDS_FLOW process.
    flow_process_index = 1;
    EXPECT_EQ(PCSGetFlowProcess(), richards);
    PCSSetFlowTypeCode();
    // The code 22 goes to both processes, including the flow process it was taken from, and
    // replaces the 7 set by hand.
    EXPECT_EQ(heat->flow_type_code, 22);
    EXPECT_EQ(richards->flow_type_code, 22);
}

// A unit square cut into two triangles along the edge between nodes 1 and 2. Node 0 belongs only
// to element 0 and node 3 only to element 1, so the two elements have different means.
class ElementMeanOfFlowNodeValue : public ProcessLookup
{
protected:
    void SetUp() override
    {
        mesh = trx::test::MakeMesh(
            {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
            {{MshElemType::TRIANGLE, {0, 1, 2}}, {MshElemType::TRIANGLE, {1, 3, 2}}});
    }
    // SATURATION1 (old level 0.9 everywhere, new level 0.2, 0.4, 0.6, 0.8).
    void WithSaturations(CQVProcess* p)
    {
        p->mesh = mesh.get();
        p->AllocateValueTables(4, 2);
        const int old_slot = p->FindNodeValueSlot("SATURATION1", false);
        for (long node = 0; node < 4; ++node)
        {
            p->SetNodeValueAt(node, old_slot, 0.9);
            // If both lookups give the same slot, the process keeps a single level, and writing to
            // old_slot + 1 would hit a slot that is not this variable's.
            if (p->FindNodeValueSlot("SATURATION1", true) != old_slot)
                p->SetNodeValueAt(node, old_slot + 1, 0.2 * (node + 1));
        }
    }
    // Must outlive the calls under test, as the processes hold only a raw pointer to it.
    std::unique_ptr<CFEMesh> mesh;
};

TEST_F(ElementMeanOfFlowNodeValue, ByFlowTypeCode)
{
    // No process is registered yet, and 1.0 is the answer when there is nowhere to take the value
    // from.
    EXPECT_EQ(PCSElementMeanOfFlowNodeValue(0, 22, "SATURATION1", 1), 1.0);
    WithSaturations(Add(ProcessType::RICHARDS_FLOW, {"PRESSURE1"}, {"SATURATION1", "SATURATION1"}));
    // Nodes 0, 1 and 2 hold 0.2, 0.4 and 0.6, which gives a mean of 0.4. The last argument selects
    // the level: 1 for new, 0 for old.
    EXPECT_DOUBLE_EQ(PCSElementMeanOfFlowNodeValue(0, 22, "SATURATION1", 1), 0.4);
    EXPECT_DOUBLE_EQ(PCSElementMeanOfFlowNodeValue(1, 22, "SATURATION1", 1), (0.4 + 0.8 + 0.6) / 3);
    EXPECT_DOUBLE_EQ(PCSElementMeanOfFlowNodeValue(0, 22, "SATURATION1", 0), 0.9);
    // Codes 66 and 1212 find no source among the processes present, so the RICHARDS_FLOW values
    // are not used in their place.
    EXPECT_EQ(PCSElementMeanOfFlowNodeValue(0, 66, "SATURATION1", 1), 1.0);
    EXPECT_EQ(PCSElementMeanOfFlowNodeValue(0, 1212, "SATURATION1", 1), 1.0);

    // PS_GLOBAL has one saturation slot: the offset makes no difference.
    WithSaturations(Add(ProcessType::PS_GLOBAL, {"PRESSURE1", "SATURATION2"}, {"SATURATION1"}));
    // The only slot was filled with 0.9, the value of the old level, and both offsets have to
    // return it.
    EXPECT_DOUBLE_EQ(PCSElementMeanOfFlowNodeValue(0, 1313, "SATURATION1", 1), 0.9);
    EXPECT_DOUBLE_EQ(PCSElementMeanOfFlowNodeValue(0, 1313, "SATURATION1", 0), 0.9);
}

TEST_F(ElementMeanOfFlowNodeValue, TwoPhasePartner)
{
    CQVProcess* pressure = Add(ProcessType::TWO_PHASE_FLOW, {"PRESSURE1"});
    CQVProcess* saturation =
        Add(ProcessType::TWO_PHASE_FLOW, {"SATURATION2"}, {"SATURATION1", "SATURATION1"});
    // WithSaturations sets the mesh only on the process passed to it, so this one needs its own
    // assignment.
    pressure->mesh = mesh.get();
    WithSaturations(saturation);
    // The first process has no saturation. The 0.4 comes from its partner, the second process of
    // the same type.
    EXPECT_DOUBLE_EQ(PCSElementMeanOfFlowNodeValue(0, 12, "SATURATION1", 1), 0.4);
    // Without a partner at the neighbouring position there is no source.
    pressure->process_number = 1;
    EXPECT_EQ(PCSElementMeanOfFlowNodeValue(0, 12, "SATURATION1", 1), 1.0);
}

// A missing process gives 1.0, but a process that is there and lacks the variable or the element
// stops the run with a message.
TEST_F(ElementMeanOfFlowNodeValue, MissingVariableOrElementEndsTheRun)
{
    WithSaturations(Add(ProcessType::RICHARDS_FLOW, {"PRESSURE1"}, {"SATURATION1", "SATURATION1"}));
    auto r = Capture([] { PCSElementMeanOfFlowNodeValue(0, 22, "SATURATION2", 1); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error: PCSElementMeanOfFlowNodeValue: the RICHARDS_FLOW process has no node "
              "variable SATURATION2\n");
    // The mesh has elements 0 and 1, so 2 is the first invalid index.
    r = Capture([] { PCSElementMeanOfFlowNodeValue(2, 22, "SATURATION1", 1); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error: PCSElementMeanOfFlowNodeValue: the RICHARDS_FLOW process has no element 2\n");
}

TEST_F(ProcessLookup, RetiredEntryPoints)
{
    // The two notices behave differently: three calls of the first function print one line, two
    // calls of the second print two.
    const auto r = Capture(
        []
        {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(GetQVProcessDensityFlow(), 0);
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(GetQVProcessProcessingAndActivation("MT"), nullptr);
        });
    EXPECT_EQ(r.out,
              "GetQVProcessDensityFlow - to be removed\n"
              "GetQVProcessProcessingAndActivation - to be removed\n"
              "GetQVProcessProcessingAndActivation - to be removed\n");
}
}  // namespace

namespace
{
TEST(MaterialGroupTest, EmptyRegistryTestsNothing)
{
    // This test uses no fixture, so it creates the fresh model itself.
    trx::test::FreshModel registry;
    EXPECT_FALSE(PCSTestMMPGroups());

    // One mesh with material group 1 and no medium: the mesh test fails,
    // once per process, and the result is still true.
    auto mesh = trx::test::MakeMesh({{0, 0, 0}, {1, 0, 0}}, {{MshElemType::LINE, {0, 1}}});
    mesh->elements[0]->patch_index = 1;
    mesh_registry.push_back(mesh.get());
    registry.Add(ProcessType::LIQUID_FLOW);
    registry.Add(ProcessType::HEAT_TRANSPORT);
    // Starts as false, so the check further down passes only if the call really returned true.
    bool result = false;
    const auto r = trx::test::Capture([&] { result = PCSTestMMPGroups(); });
    // The registry holds a raw pointer to a mesh owned by this test. It is cleared before the mesh
    // is destroyed, or later tests would find a dangling entry.
    mesh_registry.clear();
    EXPECT_TRUE(result);
    // The message has no line break, so the two copies, one for each process, run together.
    EXPECT_EQ(r.out, "Error: not enough MMP dataError: not enough MMP data");
}
}  // namespace
