// The scalar-process element: construction by process kind, linking to the
// coupled processes, preparation of an element (equation indices, matrices,
// materials, node values), the dispatch of AssembleElement and the addition
// of the element matrix to the global system.

#include "fem/element_std.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "base/fatal_error.h"
#include "fem/element_matrix_set.h"
#include "fem/element_std_internal.h"
#include "fem/gauss_values.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "math/element_matrix_positions.h"
#include "math/eqs_record.h"
#include "math/matrix_interface.h"
#include "mechanics/solid_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "process/process_lookup.h"
#include "process/sub_domain.h"

namespace FiniteElement
{
using namespace element_detail;

namespace
{
constexpr const char* kMassBalanceNotice = "->  Gass flow is formulated as mass balance.\n";
constexpr const char* kNoValidKind = "Fatal error: No valid PCS type\n";

// One flag for the whole program, not one per element: the first element constructed prints the
// notice and later ones stay silent until ResetRunState clears the flag.
bool mass_balance_notice_printed = false;

// Letters that replace the first letter of the type keyword.
struct LetterOverride
{
    ProcessType type;
    char letter;
};
// Only types whose letter differs from the first letter of their keyword need an entry. Two types
// may share a letter: MULTI_PHASE_FLOW and DEFORMATION_H2 both become V, so both get the slots and
// the matrix layout of kind 11.
constexpr LetterOverride kLetterOverrides[] = {
    {ProcessType::AIR_FLOW, 'A'},         {ProcessType::MULTI_COMPONENTIAL_FLOW, 'S'},
    {ProcessType::TNEQ, 'N'},             {ProcessType::MULTI_PHASE_FLOW, 'V'},
    {ProcessType::DEFORMATION_H2, 'V'},   {ProcessType::DEFORMATION_FLOW, 'L'}};
// The letters of the coupling (LinkCoupledVariables).
constexpr LetterOverride kLinkLetterOverrides[] = {{ProcessType::AIR_FLOW, 'A'},
                                                   {ProcessType::MULTI_PHASE_FLOW, 'V'}};

// Pairs a process letter with the number that AssembleElement switches on. Several letters may
// lead to one kind: F and R are both 8, so code that must tell them apart has to look at
// process_letter.
struct LetterKind
{
    char letter;
    int kind;
};
// Any letter not listed: kind 0.
constexpr LetterKind kKinds[] = {{'L', 0},  {'U', 1},  {'G', 2},  {'T', 3},  {'C', 4},
                                 {'H', 5},  {'M', 6},  {'O', 7},  {'F', 8},  {'R', 8},
                                 {'A', 10}, {'V', 11}, {'P', 12}, {'S', 13}, {'N', 14}};

// The override table is searched first, then the first letter of the type keyword is taken. An
// empty keyword gives I, which is in no table, so KindOf turns it into kind 0 and ConfigureKind
// handles it in its default branch.
template <std::size_t N>
char LetterOf(ProcessType type, const LetterOverride (&overrides)[N])
{
    for (const LetterOverride& o : overrides)
        if (o.type == type)
            return o.letter;
    const std::string word = convertProcessTypeToString(type);
    return word.empty() ? 'I' : word[0];
}

// The fallback makes an unlisted letter assemble like L. A new process letter therefore needs its
// own row in kKinds, or it silently runs as kind 0.
int KindOf(char letter)
{
    for (const LetterKind& k : kKinds)
        if (k.letter == letter)
            return k.kind;
    return 0;
}

// These kinds hold several unknowns per node in one element matrix. They use mass_multi in place
// of mass, and AddToGlobalSystem splits their stiffness into node blocks, one for each pair of
// unknowns.
bool MultiUnknownKind(int kind)
{
    return kind >= 11 && kind <= 14;
}

// Kinds whose assembly reads the primary unknown at the nodes.
bool KindReadsPrimary(int kind)
{
    // Kinds 1, 4 and 9 end in the default branch. For them PrepareElementAssembly leaves nodal_old
    // and nodal_new untouched and does not insist on a primary slot.
    switch (kind)
    {
        case 0:
        case 2:
        case 3:
        case 5:
        case 6:
        case 7:
        case 8:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
            return true;
        default:
            return false;
    }
}

// The process types whose elements are assembled by this element (the
// others, such as the random walk, only share its kind).
bool AssembledType(ProcessType type)
{
    // LinkCoupledVariables uses this to decide whether a missing primary variable ends the run at
    // linking time. A type left out of the list, such as TNEQ, is checked only when
    // PrepareElementAssembly gathers its values.
    switch (type)
    {
        case ProcessType::LIQUID_FLOW:
        case ProcessType::GROUNDWATER_FLOW:
        case ProcessType::HEAT_TRANSPORT:
        case ProcessType::MASS_TRANSPORT:
        case ProcessType::OVERLAND_FLOW:
        case ProcessType::RICHARDS_FLOW:
        case ProcessType::FLUID_FLOW:
        case ProcessType::AIR_FLOW:
        case ProcessType::TWO_PHASE_FLOW:
        case ProcessType::MULTI_PHASE_FLOW:
        case ProcessType::PS_GLOBAL:
            return true;
        default:
            return false;
    }
}

// The new time level sits in the slot right after the old one, so slot 3 gives 4. A negative slot
// means that the variable was not found and is passed on unchanged; plain addition would turn -1
// into 0, which looks like a valid slot.
int NewLevel(int slot)
{
    return slot >= 0 ? slot + 1 : slot;
}

std::unique_ptr<Math_Group::Matrix> Square(int d)
{
    return std::make_unique<Math_Group::Matrix>(d, d);
}
}  // namespace

// The order of the steps matters. ConfigureKind reads the dynamic flag set just before it, and the
// SUPG check and AllocateMatrices need the process kind, letter and two-continua flag that
// ConfigureKind determines.
CFiniteElementStd::CFiniteElementStd(CQVProcess* owner, int coordinate_system_code, int order)
    : CElement(coordinate_system_code, order)
{
    process = owner;
    if (process == nullptr)
        trx::FatalError("Error: CFiniteElementStd: an element needs its process\n");
    time_unit_factor = process->time_unit_factor;
    newton_raphson = process->numerics && process->numerics->nonlinear_type_word == "NEWTON_RAPHSON";
    dynamic = process->IsDynamic();
    // True when the unknown is a hydraulic head, by the process's own word or by its first primary
    // variable. GravityDensity then returns 1 in place of gravity times density.
    head_based = process->primary_variable_word == "HEAD" ||
                 (process->primary_variable_count > 0 && process->primary_variable_names[0] == "HEAD");
    ConfigureKind();
    if (SupgMethod(*process) > 0 && process_kind != 5 && process_kind != 6)
        trx::FatalError("Error: the numerics of the ", process->TypeName(),
                        " process ask for SUPG weighting ($ELE_SUPG), which only HEAT_TRANSPORT "
                        "and MASS_TRANSPORT take\n");
    AllocateMatrices();
    if (!mass_balance_notice_printed)
    {
        std::cout << kMassBalanceNotice;
        mass_balance_notice_printed = true;
    }
}

CFiniteElementStd::~CFiniteElementStd() = default;

// Allows the notice to appear again when a further run is started in the same program.
void CFiniteElementStd::ResetRunState()
{
    mass_balance_notice_printed = false;
}

// Turns variable names into node value slots once, so that assembling an element needs no search
// by name. A name that is not found leaves a negative slot and raises no error here;
// LinkCoupledVariables and PrepareElementAssembly report it if the kind really needs it.
void CFiniteElementStd::ConfigureKind()
{
    const CQVProcess& p = *process;
    process_letter = LetterOf(p.getType(), kLetterOverrides);
    process_kind = KindOf(process_letter);
    auto find = [&p](const std::string& name) { return p.FindNodeValueSlot(name, false); };
    // Keeps the name next to the two slots because a later error message has to say which variable
    // was missing.
    auto set_primary = [&](const std::string& name)
    {
        primary_name_ = name;
        primary_slot_old = find(name);
        primary_slot_new = NewLevel(primary_slot_old);
    };
    auto set_levels = [&](const char* name, int& old_slot, int& new_slot)
    {
        old_slot = find(name);
        new_slot = NewLevel(old_slot);
    };
    auto set_velocities = [&]
    {
        static constexpr const char* kNames[3] = {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"};
        for (int k = 0; k < 3; ++k)
            velocity_slots[k] = find(kNames[k]);
    };
    const int linear_nodes = p.mesh ? p.mesh->linear_node_count : 0;
    // Unknown i starts at row i times the number of linear nodes: with 100 linear nodes the shifts
    // are 0, 100 and 200. LinkCoupledVariables or a sub-domain in PrepareElementAssembly may
    // replace these values later.
    auto set_shifts = [&]
    {
        for (int i = 0; i < p.primary_variable_count && i < kMaxDegreesOfFreedom; ++i)
            dof_shift[i] = i * linear_nodes;
    };
    // A process without primary variables gives an empty string, so the name array is not read at
    // index 0 in that case.
    const std::string first_primary = p.primary_variable_count > 0 ? p.primary_variable_names[0] : "";
    switch (process_letter)
    {
        case 'L':
            // In a dynamic process the unknown is the pressure rate, while the pressure itself
            // gets a slot of its own. The third velocity component is looked up only in three
            // dimensions.
            if (dynamic)
            {
                set_primary("PRESSURE_RATE1");
                pressure_slot = find("PRESSURE1");
                velocity_dm_slots[0] = find("VELOCITY_DM_X");
                velocity_dm_slots[1] = find("VELOCITY_DM_Y");
                if (problem_dimension == 3)
                    velocity_dm_slots[2] = find("VELOCITY_DM_Z");
            }
            else
                set_primary("PRESSURE1");
            set_velocities();
            break;
        case 'G':
            set_primary("HEAD");
            set_velocities();
            break;
        case 'H':
            set_primary("TEMPERATURE1");
            break;
        case 'M':
            set_primary(first_primary);
            break;
        case 'O':
        case 'F':
            // No slots of their own: the first primary variable (HEAD of an
            // overland process, PRESSURE1 of a fluid-flow process) is the
            // unknown their assembly reads.
            if (!first_primary.empty())
                set_primary(first_primary);
            break;
        case 'R':
            set_primary("PRESSURE1");
            saturation_slot = NewLevel(find("SATURATION1"));
            set_velocities();
            // A second primary variable means two continua. This flag makes AllocateMatrices add
            // an advection matrix and LinkCoupledVariables insist on PRESSURE2, and
            // PrepareElementAssembly reads PRESSURE2 as the unknown when the process works on
            // continuum 1.
            if (p.primary_variable_count >= 2)
            {
                two_continua_ = true;
                set_levels("PRESSURE2", pressure2_slot_old, pressure2_slot_new);
                set_shifts();
            }
            break;
        case 'A':
            set_primary("PRESSURE1");
            break;
        case 'V':
        case 'P':
            set_primary("PRESSURE1");
            // V and P share their first unknown, PRESSURE1, and differ in the second one:
            // PRESSURE2 for V and SATURATION2 for P.
            if (process_letter == 'V')
                set_levels("PRESSURE2", pressure2_slot_old, pressure2_slot_new);
            else
                set_levels("SATURATION2", saturation2_slot_old, saturation2_slot_new);
            saturation_slot = NewLevel(find("SATURATION1"));
            set_velocities();
            set_shifts();
            break;
        case 'S':
            // The vector holds all old slots first and then all new ones: old slots 0, 2, 4 give
            // 0, 2, 4, 1, 3, 5. PrepareElementAssembly takes half of the size as the number of
            // unknowns, so the two halves must stay equally long.
            for (int i = 0; i < p.primary_variable_count; ++i)
                variable_slots.push_back(find(p.primary_variable_names[i]));
            for (int i = 0; i < p.primary_variable_count; ++i)
                variable_slots.push_back(NewLevel(variable_slots[static_cast<std::size_t>(i)]));
            if (!variable_slots.empty())
            {
                primary_name_ = first_primary;
                primary_slot_old = variable_slots.front();
                primary_slot_new = NewLevel(primary_slot_old);
            }
            set_shifts();
            set_velocities();
            break;
        // The pressure is the primary unknown, and the two temperatures and the concentration get
        // slot pairs of their own, which PrepareElementAssembly gathers into separate arrays.
        case 'N':
            set_primary("PRESSURE1");
            set_levels("TEMPERATURE1", temperature_slot_old, temperature_slot_new);
            set_levels("TEMPERATURE2", temperature2_slot_old, temperature2_slot_new);
            set_levels("CONCENTRATION1", concentration_slot_old, concentration_slot_new);
            set_velocities();
            set_shifts();
            break;
        case 'T':
            // PRESSURE1 of the pressure process, SATURATION2 of the
            // saturation process.
            if (!first_primary.empty())
                set_primary(first_primary);
            set_velocities();
            break;
        case 'U':
        case 'C':
            break;
        default:
            // Deformation types and the invalid type: as L, without the
            // velocity slots.
            set_primary("PRESSURE1");
            break;
    }
    // New levels written by the extrapolations.
    static constexpr const char* kVelocity1[3] = {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"};
    static constexpr const char* kVelocity2[3] = {"VELOCITY_X2", "VELOCITY_Y2", "VELOCITY_Z2"};
    static constexpr const char* kPermeability[3] = {"PERMEABILITY_X1", "PERMEABILITY_Y1",
                                                     "PERMEABILITY_Z1"};
    // These slots are looked up directly at the new level by passing true, whereas the slots above
    // search the old level and step on by one.
    for (int k = 0; k < 3; ++k)
    {
        velocity_write_slots_[k] = p.FindNodeValueSlot(kVelocity1[k], true);
        velocity2_write_slots_[k] = p.FindNodeValueSlot(kVelocity2[k], true);
        permeability_write_slots_[k] = p.FindNodeValueSlot(kPermeability[k], true);
    }
    porosity_write_slot_ = p.FindNodeValueSlot("POROSITY", true);
    pressure1_new_slot_ = NewLevel(find("PRESSURE1"));
    pressure2_new_slot_ = NewLevel(find("PRESSURE2"));
    saturation1_write_slot_ = p.FindNodeValueSlot("SATURATION1", true);
    saturation2_write_slot_ = p.FindNodeValueSlot("SATURATION2", true);
}

// Allocates each matrix once at the largest size the kind can need; SizeElementMatrices then only
// narrows the used part for each element. A matrix the kind does not use stays null, and later
// code tests for that.
void CFiniteElementStd::AllocateMatrices()
{
    // A multi-componential hexahedron of four components has 8 x 6 rows:
    // kind 13 takes the full size.
    const int d = process_kind == 11 || process_kind == 12 ? kMultiUnknownMatrixSize
                                                            : kElementBufferSize;
    // Exactly one of the two mass matrices exists. The matrix output at the end of AssembleElement
    // relies on this when it falls back from mass to mass_multi.
    if (MultiUnknownKind(process_kind))
        own_mass_multi_ = Square(d);
    else
        own_mass_ = Square(d);
    own_laplace_ = Square(d);
    // Kinds outside these letters get no storage or content matrix, and an advection matrix only
    // with two continua.
    const bool transport = process_letter == 'A' || process_letter == 'H' || process_letter == 'M' ||
                           process_letter == 'N' || process_letter == 'S';
    if (transport)
    {
        own_advection_ = Square(d);
        own_storage_ = Square(d);
        own_content_ = Square(d);
    }
    else if (two_continua_)
        own_advection_ = Square(kElementBufferSize);
    if (coupling_mode > 0)
        own_coupling_ = std::make_unique<Math_Group::Matrix>(d, kCouplingColumns);
    own_rhs_ = std::make_unique<Math_Group::Matrix>(d, 1);
    own_stiffness_ = Square(d);
    own_aux_ = Square(d);
    own_aux1_ = Square(d);
    if (process->numerics && process->numerics->fem_fct > 0)
        own_fct_lumped_mass_ = std::make_unique<Math_Group::DiagonalMatrix>(d);
    UseOwnMatrices();
    // Forgets the remembered sizes, so that the new full-size matrices are not taken as already
    // fitted to an element.
    sized_for_ = SizedFor{};
}

// Points the working matrices at the element's own storage, with null for those not allocated. It
// also undoes the borrowing done for an earlier element, whose pointers lead into that element's
// matrix set.
void CFiniteElementStd::UseOwnMatrices()
{
    mass = own_mass_.get();
    mass_multi = own_mass_multi_.get();
    laplace = own_laplace_.get();
    advection = own_advection_.get();
    storage = own_storage_.get();
    content = own_content_.get();
    coupling_matrix = own_coupling_.get();
    rhs = own_rhs_.get();
    stiffness = own_stiffness_.get();
    aux_matrix = own_aux_.get();
    aux_matrix1 = own_aux1_.get();
    fct_lumped_mass = own_fct_lumped_mass_.get();
}

void CFiniteElementStd::MissingVariable(const CQVProcess* owner, const std::string& name,
                                        const char* where) const
{
    // The variable the kind's assembly needs: RequireNodeValueSlot reports
    // it with the process type and ends the run.
    owner->RequireNodeValueSlot(name, false, where);
    // Reached only if the lookup above finds the variable after all, for instance under the
    // descriptive text used when the process has no primary name. The run still ends, since the
    // slot the caller tested was negative.
    trx::FatalError("Error: ", where, ": the ", owner->TypeName(),
                    " process has no node variable for its element assembly\n");
}

// Records are addressed by offset plus element index, so offset 200 and element 7 give entry 207.
// An index outside the registry, an empty entry or an unsuitable column count ends the run, so a
// caller may use the returned reference without further tests.
CElementGaussValues& CFiniteElementStd::GaussRecord(long offset, const char* where) const
{
    const long k = offset + element_index;
    if (k < 0 || k >= static_cast<long>(gauss_values_registry.size()) ||
        gauss_values_registry[static_cast<std::size_t>(k)] == nullptr)
        trx::FatalError("Error: ", where, ": the ", process->TypeName(),
                        " process has no Gauss-point record of element ", element_index, "\n");
    CElementGaussValues& r = *gauss_values_registry[static_cast<std::size_t>(k)];
    // The number of Gauss points must fit the columns present and must not exceed the fixed
    // maximum. This is tested before KeepColumns, which is then asked only for columns the record
    // has.
    if (r.velocity.Cols() < gauss_point_count || r.velocity.Cols() > kMaxGaussColumns)
        trx::FatalError("Error: ", where, ": the Gauss-point record of element ", element_index,
                        " has ", r.velocity.Cols(), " columns for ", gauss_point_count,
                        " Gauss points\n");
    // A rule with more points than the record was made for (another number
    // of points per axis) fills more of its columns.
    r.velocity.KeepColumns(gauss_point_count);
    if (r.velocity_phase2 != nullptr)
        r.velocity_phase2->KeepColumns(gauss_point_count);
    return r;
}

// Finds the deformation process and the one partner process whose values enter this element's
// coefficients. A null process means the element's own. The letter comes from the shorter override
// table, so it can differ from process_letter: TNEQ is N there but keeps its own first letter
// here.
void CFiniteElementStd::LinkCoupledVariables(CQVProcess* linked, const int* shift_table,
                                             bool dynamic_flag)
{
    if (linked == nullptr)
        linked = process;
    const char letter = LetterOf(linked->getType(), kLinkLetterOverrides);
    constexpr const char* kWhere = "CFiniteElementStd::LinkCoupledVariables";

    if (coupling_mode > 0)
    {
        // Starts from null and takes the first deformation process in registry order. Without a
        // coupling mode this block is skipped and deformation_process keeps its value.
        deformation_process = nullptr;
        for (CQVProcess* p : process_registry)
            if (isDeformationProcess(p->getType()))
            {
                deformation_process = p;
                break;
            }
        if (deformation_process != nullptr)
        {
            static constexpr const char* kAcceleration[3] = {"ACCELERATION_X1", "ACCELERATION_Y1",
                                                             "ACCELERATION_Z1"};
            static constexpr const char* kDisplacement[3] = {"DISPLACEMENT_X1", "DISPLACEMENT_Y1",
                                                             "DISPLACEMENT_Z1"};
            const int components = problem_dimension == 3 ? 3 : 2;
            for (int k = 0; k < components; ++k)
            {
                // Dynamic problems read accelerations in place of displacements. Both are
                // mandatory once a deformation process exists, so the new slot can be formed by
                // adding one without testing for a negative value.
                const char* name = dynamic_flag ? kAcceleration[k] : kDisplacement[k];
                displacement_slots_old[k] =
                    deformation_process->RequireNodeValueSlot(name, false, kWhere);
                displacement_slots_new[k] = displacement_slots_old[k] + 1;
            }
            // The flow unknowns share a system with the displacements here, so the caller's shifts
            // replace those of ConfigureKind. The table must hold at least kMaxDofShifts entries.
            if (TensDigitFour(deformation_process->type_code) && shift_table != nullptr)
                for (int i = 0; i < kMaxDofShifts; ++i)
                    dof_shift[i] = shift_table[i];
        }
    }

    // Clearing the previous partner first makes it possible to link again: if no partner is found
    // now, no slots of an earlier one survive.
    coupled_process = nullptr;
    coupled_slot_old = coupled_slot_new = -1;
    auto couple = [&](CQVProcess* partner, const char* name)
    {
        coupled_process = partner;
        coupled_slot_old = partner->RequireNodeValueSlot(name, false, kWhere);
        coupled_slot_new = coupled_slot_old + 1;
    };
    switch (letter)
    {
        case 'H':
        {
            struct Partner
            {
                ProcessType type;
                const char* variable;
                bool saturation;
            };
            // The order is a ranking, and the first process present wins: with both a groundwater
            // and a liquid flow process the heat element couples to HEAD. The last field marks
            // partners from which the new level of SATURATION1 is needed too; that slot counts in
            // the partner's node values, not in those of the heat process.
            static constexpr Partner kPartners[] = {
                {ProcessType::GROUNDWATER_FLOW, "HEAD", false},
                {ProcessType::LIQUID_FLOW, "PRESSURE1", false},
                {ProcessType::RICHARDS_FLOW, "PRESSURE1", true},
                {ProcessType::MULTI_PHASE_FLOW, "PRESSURE1", true},
                {ProcessType::PS_GLOBAL, "PRESSURE1", true},
                {ProcessType::TWO_PHASE_FLOW, "PRESSURE1", true},
                {ProcessType::AIR_FLOW, "PRESSURE1", false}};
            for (const Partner& k : kPartners)
                if (CQVProcess* partner = PCSFindByType(k.type))
                {
                    couple(partner, k.variable);
                    if (k.saturation)
                        saturation_slot =
                            partner->RequireNodeValueSlot("SATURATION1", false, kWhere) + 1;
                    break;
                }
            break;
        }
        case 'T':
        {
            // TNEQ shares the letter T in this table but has no partner process, so it must leave
            // before the neighbour search.
            if (linked->getType() == ProcessType::TNEQ)
                break;
            // The two processes of a pair are neighbours in the registry. Process number 0 at
            // position 0 reads SATURATION2 from position 1, and process number 1 at position 1
            // reads PRESSURE1 from position 0. If the neighbour does not exist, coupled_process
            // stays null and the check at the end of this method stops the run.
            const int position = linked->process_index;
            const int registry_size = static_cast<int>(process_registry.size());
            if (linked->process_number == 0 && position + 1 < registry_size)
                couple(process_registry[static_cast<std::size_t>(position + 1)], "SATURATION2");
            else if (linked->process_number == 1 && position >= 1 && position - 1 < registry_size)
                couple(process_registry[static_cast<std::size_t>(position - 1)], "PRESSURE1");
            break;
        }
        case 'C':
        case 'O':
        case 'U':
            break;
        default:
            // The remaining letters take the temperature of a heat transport process if the model
            // has one. Without it they stay uncoupled, and CoupledNewAt and CoupledOldAt return
            // their fallback.
            if (has_heat_transport)
                if (CQVProcess* heat = PCSFindByType(ProcessType::HEAT_TRANSPORT))
                    couple(heat, "TEMPERATURE1");
            break;
    }

    // The unknowns the kind's assembly reads: checked now, not at the
    // first element.
    if (AssembledType(process->getType()))
    {
        if (primary_slot_old < 0)
            MissingVariable(process, primary_name_.empty() ? "a primary variable" : primary_name_,
                            kWhere);
        if (two_continua_ && pressure2_slot_old < 0)
            MissingVariable(process, "PRESSURE2", kWhere);
    }
    // Kind 3 cannot work alone: PrepareElementAssembly copies the partner's values into
    // saturation_values for the pressure process without testing for a partner.
    if (process_kind == 3 && coupled_process == nullptr)
        trx::FatalError("Error: ", kWhere, ": the TWO_PHASE_FLOW process ", linked->process_number,
                        " has no partner: the pressure process and the saturation process of a "
                        "two-phase model are the first two processes (.pcs)\n");
}

// Chooses the liquid and gas for this process and keeps the choice. The sizes of the fluid and
// process registries serve as the key, so the search runs again only after one of them has grown
// or shrunk.
void CFiniteElementStd::ResolveFluids()
{
    if (fluid_registry.size() == fluids_for_fluid_count_ &&
        process_registry.size() == fluids_for_process_count_)
        return;
    if (fluid_registry.empty() || fluid_registry.front() == nullptr)
    {
        // A groundwater element works with hydraulic conductivities and
        // storages: it reads no fluid, and the model needs no ".mfp".
        if (process->getType() != ProcessType::GROUNDWATER_FLOW)
            trx::FatalError("Error: the elements of the ", process->TypeName(),
                            " process need fluid properties, but no fluid was read (.mfp)\n");
        selected_fluid_ = nullptr;
        selected_gas_ = nullptr;
        // The counts are stored for the case without fluids as well, so the next groundwater
        // element leaves at the first test.
        fluids_for_fluid_count_ = fluid_registry.size();
        fluids_for_process_count_ = process_registry.size();
        return;
    }
    const int code = process->type_code;
    // These models need two separate fluids and look them up by name, so the order in the input
    // does not matter. Other models take the first fluid in the registry and no gas.
    const bool named = (PCSFindByType(ProcessType::RICHARDS_FLOW) != nullptr &&
                        PCSFindByType(ProcessType::HEAT_TRANSPORT) != nullptr) ||
                       code == 1212 || code == 1313 || code == 42;
    if (named)
    {
        selected_fluid_ = MFPGet("LIQUID");
        selected_gas_ = MFPGet("GAS");
        // Only the liquid is mandatory. A missing GAS leaves selected_gas_ null, and
        // SelectMaterials then sets no gas.
        if (selected_fluid_ == nullptr)
            trx::FatalError("Error: the elements of the ", process->TypeName(),
                            " process need the fluid named LIQUID (.mfp)\n");
    }
    else
    {
        selected_fluid_ = fluid_registry.front();
        selected_gas_ = nullptr;
    }
    fluids_for_fluid_count_ = fluid_registry.size();
    fluids_for_process_count_ = process_registry.size();
}

// Fetches the materials of the element's group and points them back to this element. Material
// objects are shared by the elements of a group, so this must happen for each element before a
// material law is evaluated. A missing solid is accepted as null, while a missing medium ends the
// run.
void CFiniteElementStd::SelectMaterials(int)
{
    const int group = mesh_element->patch_index;
    solid = group >= 0 && static_cast<std::size_t>(group) < solid_registry.size()
                ? solid_registry[static_cast<std::size_t>(group)]
                : nullptr;
    if (solid != nullptr)
        solid->current_element = this;

    // With type code 22 the media are stored in pairs, two per material group. Group 3 on
    // continuum 1 uses medium 7, and medium_other becomes medium 6; on continuum 0 the two are
    // exchanged. Otherwise the group number is the index itself.
    const bool continua = process->type_code == 22;
    const int c = process->continuum == 1 ? 1 : 0;
    auto medium_at = [&](long k) -> CMediumProperties*
    {
        if (k < 0 || k >= static_cast<long>(medium_registry.size()) ||
            medium_registry[static_cast<std::size_t>(k)] == nullptr)
            trx::FatalError("Error: no medium properties (.mmp) for material group ", group,
                            " of element ", element_index, " (", process->TypeName(),
                            " process)\n");
        return medium_registry[static_cast<std::size_t>(k)];
    };
    medium = medium_at(continua ? 2L * group + c : group);
    medium->process = process;
    medium->current_element = this;
    // The mesh element takes its cross-section from the medium, so a value set earlier on the mesh
    // element is overwritten here.
    mesh_element->area = medium->geo_area;
    if (medium->storage_model == 7 && solid != nullptr)
        solid->CalcLameConstants();
    medium_other = continua ? medium_at(2L * group + (1 - c)) : nullptr;

    ResolveFluids();
    fluid = selected_fluid_;
    if (fluid != nullptr)
        fluid->element = this;
    if (selected_gas_ != nullptr)
    {
        gas = selected_gas_;
        gas->element = this;
    }
}

// Fits the matrices to the element and decides whether the work is done in the element's own
// storage or in matrices the process keeps. Kinds 11 and 12 need two rows per node, so four nodes
// give 8; kinds 13 and 14 need one row per node and unknown, so eight nodes with three unknowns
// give 24.
void CFiniteElementStd::SizeElementMatrices()
{
    const int n = node_count;
    int size = n;
    if (process_kind == 11 || process_kind == 12)
        size = 2 * n;
    else if (process_kind == 13 || process_kind == 14)
        size = n * UnknownCount(*process);
    // The own matrices keep their sizes from one element to the next of the
    // same sizes.
    const SizedFor sized{process, n, node_count_hq, size};
    // The shortcut is taken only if the process keeps no matrices and process, node counts and
    // size all match. The working pointers are then still right, because sized_for_ is filled only
    // after UseOwnMatrices has run.
    if (process->keep_element_matrices == 0 && sized_for_.process == sized.process &&
        sized_for_.nodes == n && sized_for_.nodes_hq == node_count_hq && sized_for_.size == size)
    {
        rhs_offset = 0;
        return;
    }
    // Cleared before the sizes change and filled again only on the path without kept matrices.
    // After a process that keeps matrices the next element therefore cannot take the shortcut with
    // borrowed pointers.
    sized_for_ = SizedFor{};
    auto limit = [size](const std::unique_ptr<Math_Group::Matrix>& m)
    {
        if (m)
            m->LimitSize(size, size);
    };
    limit(own_mass_multi_);
    if (own_mass_)
        own_mass_->LimitSize(n, n);
    limit(own_laplace_);
    limit(own_advection_);
    limit(own_storage_);
    limit(own_content_);
    // The columns belong to displacement components at the higher-order nodes, so a six-node
    // triangle in two dimensions has 12. The allocated number of columns is the upper limit.
    if (own_coupling_)
        own_coupling_->LimitSize(size, std::min(node_count_hq * problem_dimension, kCouplingColumns));
    own_rhs_->LimitSize(size, 1);
    limit(own_stiffness_);
    limit(own_aux_);
    limit(own_aux1_);
    if (own_fct_lumped_mass_)
        own_fct_lumped_mass_->LimitSize(size);

    UseOwnMatrices();
    rhs_offset = 0;
    if (process->keep_element_matrices == 0)
    {
        sized_for_ = sized;
        return;
    }

    if (element_index < 0 ||
        element_index >= static_cast<long>(process->element_matrix_sets.size()) ||
        process->element_matrix_sets[static_cast<std::size_t>(element_index)] == nullptr)
        trx::FatalError("Error: the ", process->TypeName(),
                        " process keeps element matrices ($MEMORY_TYPE) but has none of element ",
                        element_index, "\n");
    CElementMatrixSet& set = *process->element_matrix_sets[static_cast<std::size_t>(element_index)];
    // The matrix set keeps ownership and the element only points into it. A matrix the set does
    // not hold leaves the pointer on the element's own one.
    auto borrow = [](const std::unique_ptr<Math_Group::Matrix>& kept, Math_Group::Matrix*& m)
    {
        if (kept)
            m = kept.get();
    };
    borrow(set.mass, MultiUnknownKind(process_kind) ? mass_multi : mass);
    borrow(set.laplace, laplace);
    borrow(set.rhs, rhs);
    // Kind 10 also has advection, storage and content matrices, but it goes on using its own even
    // if the process keeps sets.
    if (process_kind == 5 || process_kind == 6 || process_kind == 13 || process_kind == 14)
    {
        borrow(set.advection, advection);
        borrow(set.storage, storage);
        borrow(set.content, content);
    }
    if (coupling_mode > 0)
    {
        borrow(set.coupling, coupling_matrix);
        // In this mode the displacement rows come first in the element vector. With six
        // higher-order nodes in two dimensions the flow entries start at row 12; AddRHS writes
        // from there, and PrepareElementAssembly leaves the rows before it alone.
        if (coupling_mode == 41)
            rhs_offset = node_count_hq * problem_dimension;
    }
}

// Brings the element into a defined state before any term is computed: equation rows, matrices,
// materials, a cleared right-hand side and the node values of both time levels. The matrices must
// be chosen before the right-hand side is cleared, because rhs may point to a kept vector.
void CFiniteElementStd::PrepareElementAssembly()
{
    const int n = process->type_code == 4 || TensDigitFour(process->type_code) ? node_count_hq
                                                                               : node_count;
    if (domain != nullptr)
    {
        // The sub-domain's system in its local node numbers.
        if (domain->eqs == nullptr || domain_node_indices == nullptr)
            trx::FatalError("Error: CFiniteElementStd::PrepareElementAssembly: sub-domain ",
                            domain->number, " has no equation system or no local nodes of element ",
                            element_index, "\n");
        // An empty vector becomes a null pointer, and AddRHS then fills only the element's own
        // vector.
        eqs_rhs = domain->eqs->b.empty() ? nullptr : domain->eqs->b.data();
        for (int i = 0; i < n && i < kMaxElementNodes; ++i)
            equation_indices[i] = domain_node_indices[i];
        // The shifts have to follow the local numbering of the sub-domain: with 50 nodes in it the
        // unknowns start at 0, 50 and 100. A single unknown needs no change.
        if (UnknownCount(*process) > 1)
            for (int i = 0; i < UnknownCount(*process) && i < kMaxDegreesOfFreedom; ++i)
                dof_shift[i] = i * domain->node_count;
    }
    else
    {
        eqs_rhs = process->eqs != nullptr && !process->eqs->b.empty() ? process->eqs->b.data()
                                                                      : nullptr;
        // The rows of the nodes in the system's own order.
        for (int i = 0; i < n && i < kMaxElementNodes; ++i)
            equation_indices[i] = EQSNodeRow(process->eqs, mesh_element->nodes[i]->eqs_index);
    }

    SizeElementMatrices();
    SelectMaterials();
    // In these cases the process carries the displacements itself, so it replaces whatever
    // LinkCoupledVariables found.
    if ((coupling_mode == 41 && deformation_coupling_mode > 100) || dynamic)
        deformation_process = process;

    {
        double* r = Entries(rhs);
        const int rows = rhs->Rows();
        // In a kept vector the rows before rhs_offset belong to the displacements and must
        // survive. An own vector is cleared completely.
        const int first = process->keep_element_matrices != 0 ? std::min(rhs_offset, rows) : 0;
        std::fill(r + first, r + rows, 0.0);
    }
    flow_saturation_valid_[0] = flow_saturation_valid_[1] = false;

    const int m = node_count;
    const CQVProcess& p = *process;
    if (KindReadsPrimary(process_kind))
    {
        int old_slot = primary_slot_old;
        int new_slot = primary_slot_new;
        // For the second continuum the unknown is PRESSURE2. Both levels are switched together, so
        // the code below need not know which continuum it serves.
        if (p.continuum == 1 && process_kind == 8)
        {
            old_slot = pressure2_slot_old;
            new_slot = pressure2_slot_new;
        }
        if (old_slot < 0)
            MissingVariable(process, old_slot == primary_slot_old ? primary_name_ : "PRESSURE2",
                            "CFiniteElementStd::PrepareElementAssembly");
        if (process_kind == 13)
        {
            // The values are stored one unknown after the other: with eight nodes, node 3 of
            // unknown 2 is at 2 * 8 + 3 = 19. The second half of variable_slots supplies the new
            // levels.
            const int unknowns = static_cast<int>(variable_slots.size() / 2);
            for (int u = 0; u < unknowns; ++u)
            {
                GatherNodeValues(p, variable_slots[static_cast<std::size_t>(u)], nodes, m, nodal_old + u * m);
                GatherNodeValues(p, variable_slots[static_cast<std::size_t>(unknowns + u)], nodes, m,
                       nodal_new + u * m);
            }
        }
        else
        {
            GatherNodeValues(p, old_slot, nodes, m, nodal_old);
            GatherNodeValues(p, new_slot, nodes, m, nodal_new);
        }
        // Kind 11 stores the second pressure behind the first in nodal_old and nodal_new, and
        // keeps a copy of its new level in second_new. Kind 12 puts the new SATURATION2 into
        // second_new only, so its nodal arrays hold just the pressure.
        if (process_kind == 11)
        {
            if (pressure2_slot_old < 0)
                MissingVariable(process, "PRESSURE2", "CFiniteElementStd::PrepareElementAssembly");
            GatherNodeValues(p, pressure2_slot_old, nodes, m, nodal_old + m);
            GatherNodeValues(p, pressure2_slot_new, nodes, m, nodal_new + m);
            std::memcpy(second_new, nodal_new + m, sizeof(double) * static_cast<std::size_t>(m));
        }
        else if (process_kind == 12)
        {
            if (saturation2_slot_new < 0)
                MissingVariable(process, "SATURATION2", "CFiniteElementStd::PrepareElementAssembly");
            GatherNodeValues(p, saturation2_slot_new, nodes, m, second_new);
        }
        else if (process_kind == 14)
        {
            // One row for each further field of kind 14. Only the old slot is tested, since the
            // new one is always the next slot.
            const struct
            {
                int slot;
                const char* name;
                double* old_values;
                double* new_values;
            } tneq[] = {{temperature_slot_old, "TEMPERATURE1", temperature_old, temperature_new},
                        {temperature2_slot_old, "TEMPERATURE2", temperature2_old, temperature2_new},
                        {concentration_slot_old, "CONCENTRATION1", concentration_old,
                         concentration_new}};
            for (const auto& t : tneq)
            {
                if (t.slot < 0)
                    MissingVariable(process, t.name, "CFiniteElementStd::PrepareElementAssembly");
                GatherNodeValues(p, t.slot, nodes, m, t.old_values);
                GatherNodeValues(p, t.slot + 1, nodes, m, t.new_values);
            }
        }
    }
    if (coupled_process != nullptr && coupled_slot_old >= 0)
    {
        GatherNodeValues(*coupled_process, coupled_slot_old, nodes, m, coupled_old);
        GatherNodeValues(*coupled_process, coupled_slot_new, nodes, m, coupled_new);
        const int code = coupled_process->type_code;
        // Partners with these codes have a second unknown whose old and new levels follow those of
        // the first, so both slots move on by two: 0 and 1 become 2 and 3.
        if (code == 1212 || code == 42)
        {
            GatherNodeValues(*coupled_process, coupled_slot_old + 2, nodes, m, coupled2_old);
            GatherNodeValues(*coupled_process, coupled_slot_new + 2, nodes, m, coupled2_new);
        }
    }
    // The second-phase saturation of a two-phase pair: the partner's for the
    // pressure process, the process's own for the saturation process.
    if (process_kind == 3)
        std::memcpy(saturation_values, p.process_number == 0 ? coupled_new : nodal_new,
                    sizeof(double) * static_cast<std::size_t>(m));
}

// Gives each assembly a number of its own. EndAssembly resets only open_assembly_ and not the
// counter, so the next assembly does not get the number of the last one again.
void CFiniteElementStd::BeginAssembly()
{
    open_assembly_ = ++last_assembly_;
}

void CFiniteElementStd::EndAssembly()
{
    open_assembly_ = 0;
}

// Returns the stored positions of this element's entries in the global matrix, or null if there
// are none or the space per element is smaller than the number of entries asked for. On null,
// MXAddElementMatrix is called without positions.
MXPlace* CFiniteElementStd::ElementMatrixPlaces(int entries)
{
    // A sub-domain's system and the second continuum have none.
    if (domain != nullptr || element_index < 0 || process->continuum_fractions.size() > 1)
        return nullptr;
    MXPlace* places = process->element_positions.Of(static_cast<std::size_t>(element_index));
    return process->element_positions.Stride() >= entries ? places : nullptr;
}

// Adds the finished stiffness matrix to the global one, as one block for a single unknown and
// block by block for kinds 11 to 14. The argument gives the number of column blocks and has no
// effect for the other kinds.
void CFiniteElementStd::AddToGlobalSystem(int unknown_count)
{
    const int n = node_count;
    const int unknowns = UnknownCount(*process);
    // With several unknowns but a matrix for only one of them, as with two continua, the continuum
    // selects the rows: continuum 1 starts at dof_shift[1].
    const int base = unknowns > 1 ? dof_shift[process->continuum] : 0;
    // In a system shared with the displacements, the displacement components take the first
    // shifts. In two dimensions the first flow unknown therefore uses dof_shift[2].
    const int s = TensDigitFour(process->type_code) ? deformation_dimension : 0;
    const double* k = Entries(stiffness);
    const int stride = stiffness->Cols();
    const bool multi = MultiUnknownKind(process_kind);
    // The number of row blocks depends on the kind, not on the argument: two for kinds 11 and 12,
    // and the number of unknowns for kinds 13 and 14. Two unknowns on four nodes need 2 * 2 * 16 =
    // 64 stored positions.
    const int row_blocks = !multi ? 1 : process_kind <= 12 ? 2 : unknowns;
    const int column_blocks = multi ? unknown_count : 1;
    const int block_entries = n * n;
    MXPlace* places = ElementMatrixPlaces(row_blocks * column_blocks * block_entries);
    if (!multi)
    {
        const int shift = base + dof_shift[s];
        MXAddElementMatrix(equation_indices, n, shift, equation_indices, n, shift, k, stride,
                           places);
        return;
    }
    // Block a, b starts a * n rows down and b * n columns across. With n = 4 and stride 8, block
    // 1, 1 starts at entry 36, which is row 4 and column 4; its stored positions start at (1 * 2 +
    // 1) * 16 = 48.
    for (int a = 0; a < row_blocks; ++a)
        for (int b = 0; b < unknown_count; ++b)
            MXAddElementMatrix(equation_indices, n, dof_shift[s + a], equation_indices, n,
                               dof_shift[s + b], k + a * n * stride + b * n, stride,
                               places != nullptr ? places + (a * unknown_count + b) * block_entries
                                                 : nullptr);
}

// Null means that no output is wanted. The file remains the property of the process, so the caller
// must not keep the pointer beyond it.
std::ostream* CFiniteElementStd::MatrixFile() const
{
    return process->write_element_matrices && process->element_matrix_file
               ? process->element_matrix_file.get()
               : nullptr;
}

// Adds nodal_rhs, ordered by blocks of n nodes, to the global vector and to the element's vector
// alike. With shift 100 and equation index 7 the global row is 107; with rhs_offset 12, n = 4,
// block 1 and node 2 the element row is 18. The sign lets callers subtract a term.
void CFiniteElementStd::AddRHS(const int* shifts, int blocks, double sign)
{
    const int n = node_count;
    double* r = Entries(rhs);
    for (int b = 0; b < blocks; ++b)
        for (int j = 0; j < n; ++j)
        {
            const double v = sign * nodal_rhs[b * n + j];
            if (eqs_rhs != nullptr)
                eqs_rhs[shifts[b] + equation_indices[j]] += v;
            r[rhs_offset + b * n + j] += v;
        }
}

double CFiniteElementStd::ProcessStepSize(const char* where) const
{
    if (process->time_record == nullptr)
        trx::FatalError("Error: ", where, ": the ", process->TypeName(),
                        " process has no time stepping (.tim)\n");
    return process->StepSize();
}

// Factor that turns a gradient of height into one of pressure: 9.81 and 1000 give 9810. It is 1
// when gravity is switched off or the unknown is a head, which is already a height.
double CFiniteElementStd::GravityDensity(double density) const
{
    return gravity_constant < kEpsilon || head_based ? 1.0 : gravity_constant * density;
}

// Interpolates the partner's new values gathered by PrepareElementAssembly. Without a partner
// process coupled_new is not filled, so the caller supplies the value to use.
double CFiniteElementStd::CoupledNewAt(double fallback) const
{
    return coupled_process != nullptr ? InterpolateNodalValues(coupled_new, 1) : fallback;
}

double CFiniteElementStd::CoupledOldAt(double fallback) const
{
    return coupled_process != nullptr ? InterpolateNodalValues(coupled_old, 1) : fallback;
}

// Runs the whole assembly of one element. Preparation comes first because each term reads the
// values it gathers; for the kinds that call AddToGlobalSystem here, that call comes last, after
// the terms that precede it are complete.
void CFiniteElementStd::AssembleElement()
{
    PrepareElementAssembly();
    std::ostream* out = MatrixFile();
    if (out != nullptr)
        *out << "### Element: " << element_index << "\n";
    switch (process_kind)
    {
        case 0:
            BuildParabolicSystem();
            AssembleGravityRHS();
            AssembleThermalExpansionRHS();
            if (deformation_process != nullptr)
                AssembleStrainCoupling(0);
            // The stiffness of kind 0 is a single block, so the 2 passed here and in the other
            // single-unknown cases is not used.
            AddToGlobalSystem(2);
            break;
        // No gravity term here, unlike kind 0: the unknown is the hydraulic head, which already
        // includes the elevation.
        case 2:
            BuildParabolicSystem();
            if (deformation_process != nullptr)
                AssembleStrainCoupling(0);
            AddToGlobalSystem(2);
            break;
        case 3:
            // The pair: 0 the pressure process, 1 the saturation process
            // (set up so by the process configuration).
            if (process->process_number != 0 && process->process_number != 1)
                trx::FatalError("Error: CFiniteElementStd::AssembleElement: the TWO_PHASE_FLOW "
                                "process ", process->process_number,
                                " is neither the pressure process (0) nor the saturation "
                                "process (1) of its pair\n");
            BuildParabolicSystem();
            if (process->process_number == 0)
                AssembleCapillaryPressureRHS();
            else
                AssembleTwoPhaseRHS();
            AssembleTwoPhaseGravityRHS();
            AddToGlobalSystem(2);
            break;
        // This kind only gathers its saturation, if it has a slot for it. Nothing is built or
        // added to the global system.
        case 4:
            if (saturation_slot >= 0)
                GatherNodeValues(*process, saturation_slot, nodes, node_count, saturation_values);
            break;
        case 5:
            BuildTransportSystem();
            // The fluid can be used without a test, because ResolveFluids ends the run for any
            // process but groundwater flow if no fluid is found.
            if (fluid->density_model == 14 && medium->diffusion_model == 1 &&
                coupled_process != nullptr)
                AssemblePressureHeatCouplingRHS();
            if (medium->evaporation_model == 647)
                AssembleLatentHeatRHS();
            break;
        case 6:
            BuildTransportSystem();
            break;
        case 7:
            // Newton and JFNK iterations solve for increments; without an
            // iteration type the system is solved for the heads themselves.
            if (NonlinearType(*process) > 0)
            {
                CalcOverlandCoefficients();
                break;
            }
            BuildParabolicSystem();
            AddToGlobalSystem(2);
            break;
        case 8:
            if (medium->diffusion_model == 1)
                CalcRichardsVapourMatrices();
            BuildParabolicSystem();
            AssembleGravityRHS();
            AssembleThermalExpansionRHS();
            if (deformation_process != nullptr)
                AssembleStrainCoupling(0);
            if (NonlinearType(*process) == 1)
                NumericalDerivativesRichards();
            AddToGlobalSystem(2);
            break;
        case 9:
            break;
        case 10:
            BuildTransportSystem();
            if (medium->diffusion_model == 1 && coupled_process != nullptr)
                AssembleAirHeatCouplingRHS();
            break;
        case 11:
            BuildParabolicSystem();
            AssembleGravityRHS();
            if (coupled_process != nullptr && medium->diffusion_model == 1)
                AssembleVapourHeatCouplingRHS();
            if (deformation_process != nullptr)
                AssembleMultiphaseStrainRHS();
            if (NonlinearType(*process) == 1)
            {
                NumericalDerivativesMultiphase();
                // Monolithic with the displacements: the strain blocks of
                // both phase equations.
                if (deformation_process != nullptr && deformation_process->type_code == 42)
                    for (int k = 0; k < 2; ++k)
                    {
                        *coupling_matrix = 0.0;
                        // One coupling matrix serves both phase equations. It is cleared for each
                        // k, since otherwise the second equation would also receive the entries of
                        // the first.
                        CalcStrainCouplingMatrix(k);
                        AddStrainCouplingMatrix(1.0, k);
                    }
            }
            AddToGlobalSystem(2);
            break;
        case 12:
            BuildParabolicSystem();
            DumpAuxMatrix("Laplace");
            // The term is requested by a word inside the numerics type, which may contain other
            // text as well, hence the search for a substring.
            if (process->numerics_type.find("DirectPc") != std::string::npos)
            {
                AssembleDirectPcRHS();
                DumpAuxMatrix("RHS_Pc");
            }
            AssembleGravityRHS();
            if (deformation_process != nullptr)
                AssembleMultiphaseStrainRHS();
            AssembleGasThermalExpansionRHS();
            AddToGlobalSystem(2);
            break;
        case 13:
            BuildParabolicSystem();
            AssembleMultiComponentGravityRHS();
            AddToGlobalSystem(UnknownCount(*process));
            // The number of unknowns is not fixed for this kind. Three unknowns on eight nodes
            // give nine blocks of 8 by 8 entries.
            break;
        case 14:
            BuildParabolicSystem();
            AssembleTNEQSourceRHS();
            AddToGlobalSystem(UnknownCount(*process));
            break;
        default:
            // An unknown kind only prints this message. The run goes on, and the element adds
            // nothing to the global system.
            std::cout << kNoValidKind;
            break;
    }
    // The matrices are written after the switch, so the file shows them with the changes made by
    // all terms of the kind.
    if (out == nullptr)
        return;
    *out << "Stiffness: " << "\n";
    stiffness->Write(*out);
    *out << "\n";
    *out << "---Mass matrix: " << "\n";
    (mass != nullptr ? mass : mass_multi)->Write(*out);
    *out << "---Laplacian matrix: " << "\n";
    laplace->Write(*out);
    if (advection != nullptr)
    {
        *out << "---Advective matrix: " << "\n";
        advection->Write(*out);
    }
    // Tested apart from the advection matrix, because an element with two continua has an
    // advection matrix but no content matrix.
    if (content != nullptr)
    {
        *out << "---Content: " << "\n";
        content->Write(*out);
    }
    *out << "---RHS: " << "\n";
    rhs->Write(*out);
    *out << "\n";
}
}  // namespace FiniteElement
