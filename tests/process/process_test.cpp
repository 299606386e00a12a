/*
 * Checks process records without a model file: their defaults, the layout of their value tables,
 * the errors that end a run, and what their destructor removes. Variables are added first;
 * AllocateValueTables then builds slot names and zeroed tables from them, and the Find and Require
 * calls turn a name into a slot. Processes made by registry.Add are listed in process_registry and
 * deleted with the FreshModel, so a test that deletes one itself must also take it off the list.
 */
#include "process/process.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fem/gauss_values.h"
#include "mesh/mesh_element.h"
#include "process/boundary_condition.h"
#include "process/deformation_process.h"
#include "process/source_term_group.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::Capture;

// The member registry both resets the global model state around a test and creates processes that
// are listed in process_registry.
class ProcessRecord : public testing::Test
{
protected:
    trx::test::FreshModel registry;
};

// The reader tests lean on these values: a keyword that is missing or not recognised leaves
// TARNIX, TRANSIENT, FEM or the reload interval 1 in place.
TEST_F(ProcessRecord, StartsWithTheDefaultsOfAProcessRead)
{
    CQVProcess p;
    EXPECT_EQ(p.getType(), ProcessType::INVALID_PROCESS);
    EXPECT_EQ(p.getVariable(), PrimaryVariable::INVALID_PRIMARY_VARIABLE);
    EXPECT_EQ(p.getOwnerProcess(), nullptr);
    EXPECT_EQ(p.simulator, "TARNIX");
    EXPECT_EQ(p.time_type, "TRANSIENT");
    EXPECT_EQ(p.coupling_type, "PARTITIONED");
    EXPECT_EQ(p.numerics_type, "FEM");
    EXPECT_EQ(p.processed_bc_mode, -1);
    EXPECT_EQ(p.reload_mode, -1);
    EXPECT_EQ(p.reload_step_interval, 1);
    EXPECT_EQ(p.excavation_material_group, -1);
    EXPECT_EQ(p.neglect_initial_head_effect, -1);
    EXPECT_EQ(p.free_surface, -1);
    EXPECT_TRUE(p.accepted);
    EXPECT_TRUE(p.selected);
    EXPECT_EQ(p.unknowns_per_node, 1);
    EXPECT_EQ(p.time_unit_factor, 1.0);
    EXPECT_EQ(p.neumann_step_estimate, 1e-5);
    EXPECT_EQ(p.primary_variable_count, 0);
    EXPECT_EQ(p.secondary_variable_count, 0);
    EXPECT_EQ(p.element_variable_count, 0);
    EXPECT_EQ(p.medium_output_selection, 0);
    EXPECT_EQ(p.flow_type_code, 0);
}

TEST_F(ProcessRecord, EachConstructionReservesMassTransportEntries)
{
    // The constructor reads this global count: with 2 mass transport processes known, the new
    // component index is 2 - 1 = 1.
    mass_transport_count = 2;
    {
        CQVProcess a, b, c;
        EXPECT_EQ(a.component_index, 1);
    }
    // Three constructions leave 18 entries, six for each, all -1. The check stands after the inner
    // scope, so it also shows that destroying the processes does not shorten the list.
    EXPECT_EQ(mass_transport_process_list, std::vector<int>(18, -1));
}

TEST_F(ProcessRecord, NodeSlotsArePrimariesTwiceThenSecondariesOnce)
{
    // The last argument of AddSecondaryVariable is the time level. A secondary variable with both
    // levels is added twice under one name, once with 0 and once with 1; HEAD exists at level 1
    // only.
    CQVProcess p;
    p.AddPrimaryVariable("PRESSURE1", "Pa");
    p.AddPrimaryVariable("SATURATION2", "-");
    p.AddSecondaryVariable("SATURATION1", "-", 0);
    p.AddSecondaryVariable("SATURATION1", "-", 1);
    p.AddSecondaryVariable("HEAD", "m", 1);
    p.AddElementVariable("VELOCITY1_X", "m/s");
    p.AddElementVariable("POROSITY", "-");
    // Called after all variables are added, because the slots are laid out from them: 4 nodes, 3
    // elements.
    p.AllocateValueTables(4, 3);

    EXPECT_EQ(p.node_value_names,
              (std::vector<std::string>{"PRESSURE1", "PRESSURE1", "SATURATION2", "SATURATION2",
                                        "SATURATION1", "SATURATION1", "HEAD"}));
    // Two primaries at two levels plus three secondary entries: 2 * 2 + 3 = 7.
    EXPECT_EQ(p.node_value_slot_count, 7);
    ASSERT_EQ(p.node_values.size(), 7u);
    for (const auto& slot : p.node_values)
        EXPECT_EQ(slot, std::vector<double>(4, 0.0));
    EXPECT_EQ(p.element_value_names,
              (std::vector<std::string>{"VELOCITY1_X", "VELOCITY1_X", "POROSITY", "POROSITY"}));
    // Element variables all have two levels, so 3 elements * 2 variables * 2 levels = 12 values.
    // They are copied into a vector for the comparison.
    EXPECT_EQ(std::vector<double>(p.element_values.begin(), p.element_values.end()),
              std::vector<double>(12, 0.0));

    // With false the lookup gives the first slot of a name (old level), with true the last (new
    // level); for a name with one slot both agree. -2 means not found: PRESSURE does not match
    // PRESSURE1, and an element variable is not found among the node slots.
    const struct
    {
        const char* name;
        int front;
        int back;
    } slots[] = {
        {"PRESSURE1", 0, 1}, {"SATURATION2", 2, 3}, {"SATURATION1", 4, 5},
        {"HEAD", 6, 6},      {"PRESSURE", -2, -2},  {"VELOCITY1_X", -2, -2},
    };
    for (const auto& s : slots)
    {
        EXPECT_EQ(p.FindNodeValueSlot(s.name, false), s.front) << s.name;
        EXPECT_EQ(p.FindNodeValueSlot(s.name, true), s.back) << s.name;
    }
    EXPECT_EQ(p.FindElementValueSlot("POROSITY", false), 2);
    EXPECT_EQ(p.FindElementValueSlot("POROSITY", true), 3);
    EXPECT_EQ(p.FindElementValueSlot("HEAD", false), -2);
}

TEST_F(ProcessRecord, NodeTablesAreBySlotElementTablesByElement)
{
    CQVProcess p;
    p.AddPrimaryVariable("HEAD", "m");
    p.AddElementVariable("VOLUME", "m3");
    p.AddElementVariable("POROSITY", "-");
    p.AllocateValueTables(3, 2);

    // The arguments are node, slot, value, while the table is indexed slot first. Slot 1 is the
    // new level of HEAD; the old level in slot 0 must stay untouched.
    p.SetNodeValueAt(2, 1, 7.5);
    EXPECT_EQ(p.node_values[1][2], 7.5);
    EXPECT_EQ(p.NodeValueAt(2, 1), 7.5);
    EXPECT_EQ(p.NodeValueAt(2, 0), 0.0);

    // Element 1, slot 3 (new POROSITY): the last entry of the second row.
    p.SetElementValueAt(1, 3, 0.25);
    // Element values lie in one flat array, row by row: 2 variables give 4 slots, so element 1,
    // slot 3 is at 1 * 4 + 3 = 7.
    EXPECT_EQ(p.element_values[7], 0.25);
    EXPECT_EQ(p.ElementValueAt(1, 3), 0.25);
    EXPECT_EQ(p.ElementValueAt(0, 3), 0.0);
}

TEST_F(ProcessRecord, WithoutElementVariablesThereAreNoElementValues)
{
    CQVProcess p;
    p.AddPrimaryVariable("TEMPERATURE1", "K");
    // Four elements with no slots each give an empty table, not a row of zeros.
    p.AllocateValueTables(5, 4);
    EXPECT_TRUE(p.element_value_names.empty());
    EXPECT_TRUE(p.element_values.empty());
}

TEST_F(ProcessRecord, MissingVariableIsRefusedByNameAndType)
{
    // The names passed to Add are the node slots themselves, so PRESSURE1 is listed twice, old
    // then new, and the new level is slot 1.
    CQVProcess* p = registry.Add(ProcessType::LIQUID_FLOW, {"PRESSURE1", "PRESSURE1"});
    EXPECT_EQ(p->RequireNodeValueSlot("PRESSURE1", true, "here"), 1);
    // Where FindNodeValueSlot would return -2, the Require form ends the run. Its last argument is
    // the caller's name, which opens the message.
    auto r = Capture([&] { p->RequireNodeValueSlot("HEAD", false, "CalcSomething"); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Error: CalcSomething: the LIQUID_FLOW process has no node variable HEAD\n");
    r = Capture([&] { p->RequireElementValueSlot("VELOCITY1_X", false, "CalcOther"); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error: CalcOther: the LIQUID_FLOW process has no element variable VELOCITY1_X\n");
}

TEST_F(ProcessRecord, TablesBeyondTheirCapacityEndTheRun)
{
    CQVProcess* p = registry.Add(ProcessType::HEAT_TRANSPORT);
    // Fills the table to exactly its limit, which must still work. The same name may be added
    // repeatedly; only the number of entries counts.
    for (int i = 0; i < kMaxSecondaryVariables; ++i)
        p->AddSecondaryVariable("X", "-", 1);
    const auto r = Capture([&] { p->AddSecondaryVariable("TOO_MANY", "-", 1); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error: the HEAT_TRANSPORT process has more than 64 secondary variables "
              "(TOO_MANY)\n");
    // The refused variable must not have been counted, so the limit is tested before the entry is
    // made.
    EXPECT_EQ(p->secondary_variable_count, kMaxSecondaryVariables);
}

TEST_F(ProcessRecord, ElementMatrixSlotsRefuseCodesWithoutElementMatrices)
{
    CQVProcess p;
    // For these codes the call returns without ending the run.
    for (int code : {1, 2, 3, 5, 11, 12, 13, 14, 66})
    {
        p.type_code = code;
        EXPECT_FALSE(Capture([&] { p.CalculateElementMatrices(); }).exit_code) << code;
    }
    for (int code : {4, 41, 1212})
    {
        p.type_code = code;
        // Both member functions are called through a pointer to member, because they must refuse
        // the same codes with the same text; the message names CalculateElementMatrices in either
        // case.
        for (auto slot :
             {&CQVProcess::CalculateElementMatrices, &CQVProcess::AssembleBoundaryTerms})
        {
            const auto r = Capture([&] { (p.*slot)(); });
            EXPECT_EQ(r.exit_code, 1) << code;
            EXPECT_EQ(r.out,
                      "CalculateElementMatrices: no CalculateElementMatrices specified\n"
                      "            ");
        }
    }
}

TEST_F(ProcessRecord, DeformationProcessIsDeletedThroughItsBases)
{
    // Through the process base and through ProcessInfo: one destructor each
    // (the sanitizer reports a leak or a double free otherwise).
    CQVProcess* as_process = new process::CQVProcessDeformation();
    // Deleting a derived object through a base pointer is defined only if that base has a virtual
    // destructor, so both bases need one.
    delete as_process;
    ProcessInfo* as_info = new process::CQVProcessDeformation();
    delete as_info;
    const process::CQVProcessDeformation d;
    EXPECT_EQ(d.last_step_value, 1e10);
    EXPECT_EQ(d.stress_restart_mode, 0);
    EXPECT_TRUE(d.saved_solution.empty());
}

TEST_F(ProcessRecord, DistributionInfoKeepsItsType)
{
    std::unique_ptr<DistributionInfo> d =
        std::make_unique<DistributionInfo>(DistributionType::LINEAR);
    EXPECT_EQ(d->getDisType(), DistributionType::LINEAR);
    d->setDisType(DistributionType::DIRECT);
    EXPECT_EQ(d->getDisType(), DistributionType::DIRECT);
}

// The index is looked up in the owner, not in the ProcessInfo itself: the 3 set on the owner is
// what comes back.
TEST_F(ProcessRecord, OwnerComponentIndexIsTheOwnersComponent)
{
    CQVProcess* owner = registry.Add(ProcessType::MASS_TRANSPORT);
    owner->component_index = 3;
    ProcessInfo info;
    info.setOwnerProcess(owner);
    EXPECT_EQ(info.getOwnerComponentIndex(), 3);
}
}  // namespace

namespace
{
TEST(ProcessDestruction, LeavesTheGaussRecordsOfOtherProcesses)
{
    trx::test::FreshModel registry;
    MeshLib::CElem element(0);
    element.setElementProperties(MshElemType::TRIANGLE);
    CQVProcess* first = registry.Add(ProcessType::GROUNDWATER_FLOW);
    CQVProcess* second = registry.Add(ProcessType::HEAT_TRANSPORT);
    // The records of the first process lie on both sides of the second's, so its destructor has to
    // remove entries that are not neighbours and keep the one between them.
    for (CQVProcess* p : {first, second, first})
        gauss_values_registry.push_back(new CElementGaussValues(p, element, GaussValuesSettings()));

    delete first;
    // Deleting the process does not take its pointer out of process_registry. It is erased by
    // hand, or the FreshModel would delete the process a second time at the end; the clear below
    // does the same for the second.
    process_registry.erase(process_registry.begin());
    ASSERT_EQ(gauss_values_registry.size(), 1u);
    EXPECT_EQ(gauss_values_registry[0]->process, second);
    delete second;
    process_registry.clear();
    EXPECT_TRUE(gauss_values_registry.empty());
}
}  // namespace

namespace
{
TEST(ProcessNodeRecords, TheProcessDeletesItsOwnRecords)
{
    trx::test::FreshModel registry;
    CQVProcess* p = registry.Add(ProcessType::GROUNDWATER_FLOW);
    // Records made with new pass to the process, which deletes them in its destructor; the test
    // itself frees nothing.
    p->bc_node_records.push_back(new CBCNodeRecord());
    p->st_node_records.push_back(new CSTNodeRecord());
    CSTNodeRecord kept;
    kept.owned = false;
    p->st_node_records.push_back(&kept);
    // Deleted with the registry: the sanitizer reports a leak or a bad free
    // otherwise.

    CQVProcess* borrower = registry.Add(ProcessType::GROUNDWATER_FLOW);
    borrower->st_node_records_borrowed = true;
    borrower->st_node_records = {&kept};
}
}  // namespace
