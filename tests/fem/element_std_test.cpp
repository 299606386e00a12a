// Construction and dispatch of the scalar element: letter and kind by
// process type, matrix sizes, the mass-balance notice, coupled processes and
// the check of the variables they need, material selection, block addition
// into the global matrix, the element-matrix file and the kinds that end
// the run.

#include <gtest/gtest.h>

#include <fstream>

#include "tests/fem/element_std_test_support.h"

namespace
{
using trx::test::Capture;

// These tests build a one-element quadrilateral mesh, add processes to it, create the scalar
// element of a process and check its public members, the global matrix or the printed text. The
// order matters: the mesh comes first because AddProcess sizes the value tables from it, then the
// process, then the element, then media and fluids before materials are selected. Errors that end
// the run are caught by Capture, which hands back the exit code and the output. The coupling tests
// also depend on the shared flag has_heat_process, set before the element is made.
class ElementStd : public trx::test::ElementModel
{
protected:
    // Code 21 also fixes the medium's dimension, since AddMedium divides it by ten: 21 / 10 = 2.
    // The mesh has four nodes and the single element 0.
    void Quad() { UseElement(MshElemType::QUAD, trx::test::kUnitSquare, 21); }
};

TEST_F(ElementStd, LetterKindAndMatrixSizeFollowTheProcessType)
{
    struct Case
    {
        ProcessType type;
        char letter;
        int kind;
        int matrix_size;
    };
    // Letter and kind are not one-to-one: kind 8 occurs with R and F, and kind 0 with L, D and I.
    // The sizes are those the constructor allocates, before SizeElementMatrices fits them to an
    // element.
    const Case cases[] = {
        {ProcessType::LIQUID_FLOW, 'L', 0, 64},
        {ProcessType::GROUNDWATER_FLOW, 'G', 2, 64},
        {ProcessType::TWO_PHASE_FLOW, 'T', 3, 64},
        {ProcessType::HEAT_TRANSPORT, 'H', 5, 64},
        {ProcessType::MASS_TRANSPORT, 'M', 6, 64},
        {ProcessType::OVERLAND_FLOW, 'O', 7, 64},
        {ProcessType::RICHARDS_FLOW, 'R', 8, 64},
        {ProcessType::RANDOM_WALK, 'R', 8, 64},
        {ProcessType::FLUID_FLOW, 'F', 8, 64},
        {ProcessType::FLUID_MOMENTUM, 'F', 8, 64},
        {ProcessType::AIR_FLOW, 'A', 10, 64},
        {ProcessType::MULTI_PHASE_FLOW, 'V', 11, 40},
        {ProcessType::DEFORMATION_H2, 'V', 11, 40},
        {ProcessType::PS_GLOBAL, 'P', 12, 40},
        {ProcessType::MULTI_COMPONENTIAL_FLOW, 'S', 13, 64},
        {ProcessType::TNEQ, 'N', 14, 64},
        {ProcessType::NO_PCS, 'N', 14, 64},
        {ProcessType::DEFORMATION_FLOW, 'L', 0, 64},
        {ProcessType::DEFORMATION, 'D', 0, 64},
        {ProcessType::INVALID_PROCESS, 'I', 0, 64},
    };
    Quad();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(convertProcessTypeToString(c.type));
        CQVProcess* p = AddProcess(c.type, 0, {}, {});
        FiniteElement::CFiniteElementStd* e = nullptr;
        // The constructor is called directly because these processes have no variables, and
        // linking would end the run on a missing one such as PRESSURE1. Capture also keeps the
        // mass-balance notice of the first element out of the test log.
        Capture([&] { e = new FiniteElement::CFiniteElementStd(p, 21, 1); });
        p->element_object = e;
        EXPECT_EQ(e->process_letter, c.letter);
        EXPECT_EQ(e->process_kind, c.kind);
        EXPECT_EQ(e->stiffness->Rows(), c.matrix_size);
        // Kinds 11 to 14 hold mass_multi in place of mass, so exactly one of the two pointers is
        // set. AIR_FLOW with kind 10 is still on the single-mass side, MULTI_PHASE_FLOW with kind
        // 11 is not.
        const bool multi = c.kind >= 11 && c.kind <= 14;
        EXPECT_EQ(e->mass == nullptr, multi);
        EXPECT_EQ(e->mass_multi == nullptr, !multi);
        // The advection matrix goes by letter here. R is left out because this Richards process
        // has no second pressure; the one with two pressures further down does get the matrix.
        const bool transport = c.letter == 'A' || c.letter == 'H' || c.letter == 'M' ||
                               c.letter == 'N' || c.letter == 'S';
        EXPECT_EQ(e->advection != nullptr, transport);
    }
}

TEST_F(ElementStd, OnlyTheFirstElementOfARunPrintsTheMassBalanceNotice)
{
    Quad();
    CQVProcess* p = AddProcess(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"}, {});
    // Elements made by earlier tests in the same program may have used up the notice, so the run
    // state is reset first. It must not be reset again before the second element, or the notice
    // would be printed twice.
    FiniteElement::CFiniteElementStd::ResetRunState();
    auto first = Capture([&] { p->element_object = new FiniteElement::CFiniteElementStd(p, 21, 1); });
    EXPECT_EQ(first.out, "->  Gass flow is formulated as mass balance.\n");
    CQVProcess* q = AddProcess(ProcessType::HEAT_TRANSPORT, 3, {"TEMPERATURE1"}, {});
    auto second =
        Capture([&] { q->element_object = new FiniteElement::CFiniteElementStd(q, 21, 1); });
    EXPECT_EQ(second.out, "");
}

TEST_F(ElementStd, SlotsOfTheKindAndTheTwoContinuaOfRichardsFlow)
{
    Quad();
    // Primaries take two slots, old then new: PRESSURE1 has 0 and 1, PRESSURE2 has 2 and 3. The
    // secondaries follow with one slot per entry, so the two SATURATION1 entries are 4 and 5 and
    // the velocities 6 to 8.
    CQVProcess* p = AddProcess(ProcessType::RICHARDS_FLOW, 22, {"PRESSURE1", "PRESSURE2"},
                               {"SATURATION1", "SATURATION1", "VELOCITY_X1", "VELOCITY_Y1",
                                "VELOCITY_Z1"});
    FiniteElement::CFiniteElementStd& e = MakeElement(p);
    EXPECT_EQ(e.primary_slot_old, 0);
    EXPECT_EQ(e.primary_slot_new, 1);
    EXPECT_EQ(e.pressure2_slot_old, 2);
    EXPECT_EQ(e.saturation_slot, 5);
    EXPECT_EQ(e.velocity_slots[0], 6);
    EXPECT_EQ(e.velocity_slots[2], 8);
    // The equations of the second pressure start after the four nodes of the first.
    EXPECT_EQ(e.dof_shift[1], 4);
    ASSERT_NE(e.advection, nullptr);
    EXPECT_EQ(e.advection->Rows(), 64);
}

TEST_F(ElementStd, CoupledProcessesAndTheirSlots)
{
    Quad();
    CQVProcess* flow = AddProcess(ProcessType::RICHARDS_FLOW, 14, {"PRESSURE1"},
                                  {"SATURATION1", "SATURATION1"});
    CQVProcess* heat = AddProcess(ProcessType::HEAT_TRANSPORT, 3, {"TEMPERATURE1"}, {});
    CQVProcess* mass = AddProcess(ProcessType::MASS_TRANSPORT, 2, {"CONCENTRATION1"}, {});
    // The flag must be set before the elements are made, because the coupled process is settled in
    // MakeElement.
    has_heat_process = true;
    // The heat element couples to the flow pressure and takes the flow
    // saturation; flow and transport couple to the temperature.
    FiniteElement::CFiniteElementStd& h = MakeElement(heat);
    EXPECT_EQ(h.coupled_process, flow);
    EXPECT_EQ(h.coupled_slot_old, 0);
    EXPECT_EQ(h.coupled_slot_new, 1);
    // This slot counts in the flow's table, where PRESSURE1 takes 0 and 1 and SATURATION1 takes 2
    // and 3; the heat process itself has only slots 0 and 1.
    EXPECT_EQ(h.saturation_slot, 3);
    FiniteElement::CFiniteElementStd& r = MakeElement(flow);
    EXPECT_EQ(r.coupled_process, heat);
    EXPECT_EQ(r.coupled_slot_old, 0);
    EXPECT_EQ(MakeElement(mass).coupled_process, heat);

    // The heat process still exists, so the flag alone now prevents the coupling. MakeElement
    // deletes the flow's previous element, so r must not be used after this.
    has_heat_process = false;
    EXPECT_EQ(MakeElement(flow).coupled_process, nullptr);
}

TEST_F(ElementStd, AVariableTheAssemblyNeedsIsCheckedWhenTheElementIsLinked)
{
    Quad();
    CQVProcess* p = AddProcess(ProcessType::LIQUID_FLOW, 1, {}, {"HEAD"});
    // MakeElement would link inside its own Capture and drop the result, so the element is made
    // and linked by hand.
    auto* e = new FiniteElement::CFiniteElementStd(p, 21, 1);
    p->element_object = e;
    auto result = Capture([&] { e->LinkCoupledVariables(p, p->dof_shift, false); });
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "Error: CFiniteElementStd::LinkCoupledVariables: the LIQUID_FLOW process "
                          "has no node variable PRESSURE1\n");

    // A heat process without TEMPERATURE1 cannot be the coupled process.
    CQVProcess* q = AddProcess(ProcessType::GROUNDWATER_FLOW, 1, {"HEAD"}, {});
    AddProcess(ProcessType::HEAT_TRANSPORT, 3, {"T"}, {});
    has_heat_process = true;
    auto* g = new FiniteElement::CFiniteElementStd(q, 21, 1);
    q->element_object = g;
    result = Capture([&] { g->LinkCoupledVariables(q, q->dof_shift, false); });
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find("the HEAT_TRANSPORT process has no node variable TEMPERATURE1"),
              std::string::npos);
}

TEST_F(ElementStd, SelectMaterialsTakesTheGroupsMediumItsAreaAndTheNamedFluids)
{
    Quad();
    CQVProcess* p = AddProcess(ProcessType::RICHARDS_FLOW, 14, {"PRESSURE1"},
                               {"SATURATION1", "SATURATION1"});
    AddProcess(ProcessType::HEAT_TRANSPORT, 3, {"TEMPERATURE1"}, {});
    // The first medium gets number 0, which matches the element's material group 0. Its area of
    // 2.5 must end up on the mesh element.
    AddMedium().geo_area = 2.5;
    // The unnamed-role fluid stands first in the registry, so a choice by position instead of by
    // name would be noticed. Its element pointer must stay null.
    CFluidProperties& first = AddFluid(1000.0, 1e-3, "FIRST");
    CFluidProperties& gas = AddFluid(1.2, 1.8e-5, "GAS");
    CFluidProperties& liquid = AddFluid(998.0, 1e-3, "LIQUID");
    FiniteElement::CFiniteElementStd& e = MakeElement(p);
    e.LoadMeshElement(Mesh().elements[0]);
    e.SelectMaterials();
    EXPECT_EQ(e.medium, medium_registry[0]);
    EXPECT_EQ(e.medium->process, p);
    EXPECT_EQ(e.medium->current_element, &e);
    EXPECT_DOUBLE_EQ(Mesh().elements[0]->area, 2.5);
    EXPECT_EQ(e.fluid, &liquid);
    EXPECT_EQ(e.gas, &gas);
    EXPECT_EQ(liquid.element, &e);
    EXPECT_EQ(first.element, nullptr);
}

TEST_F(ElementStd, MissingMediumOrFluidEndsTheRunNamingIt)
{
    Quad();
    CQVProcess* p = AddProcess(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"}, {});
    FiniteElement::CFiniteElementStd& e = MakeElement(p);
    e.LoadMeshElement(Mesh().elements[0]);
    // Neither medium nor fluid exists yet, and the medium is reported, so it is looked up first.
    // Once a medium is added, the same element gets as far as the fluid check.
    auto result = Capture([&] { e.SelectMaterials(); });
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "Error: no medium properties (.mmp) for material group 0 of element 0 "
                          "(LIQUID_FLOW process)\n");
    AddMedium();
    result = Capture([&] { e.SelectMaterials(); });
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "Error: the elements of the LIQUID_FLOW process need fluid properties, "
                          "but no fluid was read (.mfp)\n");
}

TEST_F(ElementStd, AMultiphaseStiffnessGoesIntoFourShiftedBlocks)
{
    Quad();
    CQVProcess* p = AddProcess(ProcessType::MULTI_PHASE_FLOW, 1212, {"PRESSURE1", "PRESSURE2"},
                               {"SATURATION1"});
    EQSRecord* eqs = AddEquationSystem(p, 8);
    FiniteElement::CFiniteElementStd& e = MakeElement(p);
    e.LoadMeshElement(Mesh().elements[0]);
    // This shrinks the stiffness from the 40 rows allocated for this kind to 2 unknowns times 4
    // nodes = 8.
    e.SizeElementMatrices();
    ASSERT_EQ(e.stiffness->Rows(), 8);
    ASSERT_EQ(e.dof_shift[1], 4);
    // Equation numbers 3, 2, 1, 0 for the element's nodes 0 to 3.
    for (int i = 0; i < 4; ++i)
        e.equation_indices[i] = 3 - i;
    // The entries are distinct and nonzero, so a swapped or missing block shows up: row 5, column
    // 2 holds 53.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            (*e.stiffness)(r, c) = 10 * r + c + 1;
    EQSRecord::Select(eqs);
    e.AddToGlobalSystem(2);
    // With a = 1, b = 0, i = 1, j = 2, the local entry (5, 2) = 53 must be at global row 3 - 1 + 4
    // = 6 and column 3 - 2 = 1. The reversed numbering separates equation numbers from local node
    // numbers.
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    EXPECT_EQ(MXGet(3 - i + 4 * a, 3 - j + 4 * b),
                              10 * (4 * a + i) + 4 * b + j + 1);
}

TEST_F(ElementStd, AKindWithoutAssemblyWritesItsErrorAndAssemblesNothing)
{
    Quad();
    CQVProcess* p = AddProcess(ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"}, {});
    AddMedium();
    AddFluid();
    EQSRecord* eqs = AddEquationSystem(p);
    FiniteElement::CFiniteElementStd& e = MakeElement(p);
    // The constructor set kind 0 for LIQUID_FLOW; 1 is a kind that no process type in the table
    // above receives. Medium, fluid and equation system are present, so assembly gets as far as
    // the choice by kind.
    e.process_kind = 1;
    e.LoadMeshElement(Mesh().elements[0]);
    auto result = Capture([&] { e.AssembleElement(); });
    // An empty exit code means the call returned: this error is printed but does not end the run.
    EXPECT_FALSE(result.exit_code.has_value());
    EXPECT_EQ(result.out, "Fatal error: No valid PCS type\n");
    EQSRecord::Select(eqs);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(MXGet(i, j), 0.0);
}

TEST_F(ElementStd, StrainCouplingWithoutASolidEndsTheRunNamingTheElement)
{
    // A groundwater element that a deformation process couples to, in a
    // material group without a solid.
    Quad();
    CQVProcess* p = AddProcess(ProcessType::GROUNDWATER_FLOW, 1, {"HEAD"}, {});
    AddMedium();
    AddFluid();
    AddEquationSystem(p);
    FiniteElement::CFiniteElementStd& e = MakeElement(p);
    // The process serves as its own deformation process, which is why the expected message names
    // GROUNDWATER_FLOW twice. It is enough to switch the strain coupling on.
    e.deformation_process = p;
    e.LoadMeshElement(Mesh().elements[0]);
    auto result = Capture([&] { e.AssembleElement(); });
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out,
              "Error: CFiniteElementStd::AssembleStrainCoupling: the GROUNDWATER_FLOW element 0 "
              "is coupled to the GROUNDWATER_FLOW process but its material group has no solid "
              "(.msp)\n");
}

TEST_F(ElementStd, ElementMatrixFileHoldsTheElementAndItsMatrices)
{
    trx::test::TempDir dir;
    Quad();
    CQVProcess* p = AddProcess(ProcessType::GROUNDWATER_FLOW, 1, {"HEAD"}, {});
    AddMedium();
    AddFluid();
    AddEquationSystem(p);
    FiniteElement::CFiniteElementStd& e = MakeElement(p);
    const auto path = dir.path() / "model_element_matrix.txt";
    p->element_matrix_file = std::make_unique<std::ofstream>(path);
    e.LoadMeshElement(Mesh().elements[0]);
    e.AssembleElement();  // not written: the flag is off
    p->write_element_matrices = true;
    e.AssembleElement();
    // Destroying the stream flushes and closes the file, which has to happen before it is read
    // back.
    p->element_matrix_file.reset();
    const std::string text = trx::test::ReadFile(path);
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix.
    ASSERT_EQ(text.rfind("### Element: 0\nStiffness: \n| ", 0), 0u) << text.substr(0, 80);
    const auto mass = text.find("---Mass matrix: \n");
    const auto laplace = text.find("---Laplacian matrix: \n");
    const auto rhs = text.find("---RHS: \n");
    EXPECT_LT(mass, laplace);
    EXPECT_LT(laplace, rhs);
    EXPECT_EQ(text.find("---Advective matrix: "), std::string::npos);
    // Four rows of four entries in the stiffness, as "| a b c d | ".
    const std::size_t row = text.find("| ");
    const std::string first_row = text.substr(row, text.find('\n', row) - row);
    EXPECT_EQ(first_row.substr(first_row.size() - 2), "| ");
    // Numbers in scientific notation contain one exponent letter, so four of them mean four
    // entries, one per node of the quadrilateral.
    EXPECT_EQ(std::count(first_row.begin(), first_row.end(), 'e'), 4);
}
}  // namespace
