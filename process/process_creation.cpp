// Creation of a configured process (CQVProcess::Create): the element-matrix
// file, the medium group, the numerics and time records, the equation
// system (made, or shared with an earlier process of the same unknown
// count), the conditions and source terms on the mesh nodes, the Gauss-point
// records, the value tables, the initial values and the element objects.
// Each stage prints its name on standard output before it runs. The
// destructor releases what creation made.

#include <algorithm>
#include <iostream>
#include <string>

#include "base/fatal_error.h"
#include "base/model_paths.h"
#include "base/result_file.h"
#include "base/run_warnings.h"
#include "control/numerics.h"
#include "control/time_discretization.h"
#include "fem/element_matrix_set.h"
#include "fem/element_std.h"
#include "fem/gauss_values.h"
#include "kinetics/reactive_system_kinetics.h"
#include "materials/medium_properties.h"
#include "math/aligned_doubles.h"
#include "math/bulirsch_stoer_stepper.h"
#include "math/dense_matrix.h"
#include "math/eqs_record.h"
#include "math/sparse_matrix_dok.h"
#include "mesh/fem_mesh.h"
#include "mesh/free_surface.h"
#include "mesh/mesh_registry.h"
#include "process/boundary_condition.h"
#include "process/deformation_process.h"
#include "process/process.h"
#include "process/source_term_group.h"

namespace
{
bool IsDeformationCode(int type_code)
{
    return type_code == 4 || type_code == 41 || type_code == 42;
}

void OpenElementMatrixFile(CQVProcess& p)
{
    std::cout << "->Write Matrix\n";
    const std::string name = model_base_name + "_" + p.TypeName() + "_element_matrix.txt";
    p.element_matrix_file = std::make_unique<trx::ResultFile>(name, std::ios::trunc);
    if (!p.element_matrix_file->is_open())
        std::cout << "Warning in GlobalAssembly: Matrix files are not found\n";
}

void CreateMediumGroup(CQVProcess& p)
{
    std::cout << "->Create MMP\n";
    if (MMPGetGroup(p.TypeName()) != nullptr)
        return;
    auto* group = new CMediumGroup();
    medium_group_registry.push_back(group);
    group->process_type_name = p.TypeName();
    group->Set(&p);
}

void AttachNumerics(CQVProcess& p)
{
    std::cout << "->Create NUM\n";
    p.numerics = nullptr;
    if (p.getType() != ProcessType::RANDOM_WALK)
        for (CNumerics* num : numerics_registry)
            if (num->pcs_type_name == p.TypeName() ||
                (p.primary_variable_count > 0 && num->pcs_type_name == p.primary_variable_names[0]))
            {
                p.numerics = num;
                break;
            }
    if (p.numerics != nullptr)
        return;
    trx::Warning("Warning in CQVProcess::Create() - no NUM data\n");
    p.owned_numerics = std::make_unique<CNumerics>(p.TypeName());
    p.numerics = p.owned_numerics.get();
}

void CreateFCTObjects(CQVProcess& p)
{
    const int n = p.mesh->linear_node_count;
    p.fct_antidiffusive_fluxes = std::make_unique<Math_Group::SparseMatrixDOK>(n, n);
    p.fct_lumped_mass = std::make_unique<Math_Group::Matrix>(n, 1);
    p.fct_limiter_minus = std::make_unique<Math_Group::Matrix>(n, 1);
    p.fct_limiter_plus = std::make_unique<Math_Group::Matrix>(n, 1);
}

// A new record, configured by the process's numerics and entered in
// eqs_registry.
EQSRecord* RegisterEquationSystem(CQVProcess& p, EQSRecord* record)
{
    if (record == nullptr)
        trx::FatalError("Error in CQVProcess::Create - the equation system of the ", p.TypeName(),
                        " process cannot be allocated\n");
    eqs_registry.push_back(record);
    ConfigureEquationSystem(record, *p.numerics);
    return record;
}

// The record of the first earlier non-deformation process on the only mesh
// whose system has `dimension` unknowns: processes of different unknown
// counts never share a system.
EQSRecord* ShareableEquationSystem(const CQVProcess& p, int dimension)
{
    if (mesh_registry.size() != 1)
        return nullptr;
    for (const CQVProcess* earlier : process_registry)
    {
        if (earlier == &p)
            break;
        if (earlier->eqs != nullptr && !isDeformationProcess(earlier->getType()) &&
            earlier->eqs->dimension == dimension)
            return earlier->eqs;
    }
    return nullptr;
}

void CreateEquationSystem(CQVProcess& p)
{
    std::cout << "->Create EQS\n";
    const int pv = p.primary_variable_count;
    const int all = p.mesh->all_node_count;
    const int linear = p.mesh->linear_node_count;
    const int storage = p.numerics->ls_storage_method;
    switch (p.getType())
    {
        case ProcessType::DEFORMATION:
            p.eqs = RegisterEquationSystem(p, EQSRecord::CreateMultiUnknown(storage, pv, pv * all));
            break;
        case ProcessType::DEFORMATION_DYNAMIC:
            // Acceleration increments on all nodes, the pressure-rate
            // increment on the corner nodes.
            p.eqs = RegisterEquationSystem(
                p, EQSRecord::CreateMultiUnknown(storage, pv, (pv - 1) * all + linear));
            break;
        case ProcessType::DEFORMATION_FLOW:
            p.eqs = RegisterEquationSystem(
                p, p.numerics_type.find("EXCAVATION") != std::string::npos
                       ? EQSRecord::CreateMultiUnknown(storage, pv - 1, pv * all)
                       : EQSRecord::CreateMultiUnknown(storage, pv, (pv - 1) * all + linear));
            break;
        case ProcessType::DEFORMATION_H2:
            if (p.numerics->nonlinear_iteration_type != NonlinearIterationType::NEWTON)
                trx::FatalError(
                    "Error in CQVProcess::Create - the DEFORMATION_H2 process needs "
                    "the non-linear iteration type NEWTON (\"$NON_LINEAR_ITERATIONS\" "
                    "of its numerics); no equation system is made for another type\n");
            p.eqs = RegisterEquationSystem(
                p, EQSRecord::CreateMultiUnknown(storage, pv, (pv - 2) * all + 2 * linear));
            break;
        case ProcessType::FLUID_MOMENTUM:
        {
            // The velocity reconstruction solves its components one after
            // the other, each in one block of the linear nodes; the system is
            // its own (it changes solver settings and contents per component).
            EQSRecord* record = EQSRecord::Create(storage, linear);
            if (record != nullptr)
                record->block_nodes = linear;
            p.eqs = RegisterEquationSystem(p, record);
            break;
        }
        default:
        {
            const int dimension = linear * pv;
            p.eqs = ShareableEquationSystem(p, dimension);
            if (p.eqs == nullptr)
            {
                // One block of the linear nodes per primary variable: the system may number
                // them in its own order. (The deformation systems above keep the mesh's order:
                // their process reads and writes the solution by node blocks directly.)
                EQSRecord* record = EQSRecord::Create(storage, dimension);
                if (record != nullptr)
                    record->block_nodes = linear;
                p.eqs = RegisterEquationSystem(p, record);
            }
        }
    }
    p.eqs_dimension = p.eqs->dimension;
    p.equation_nodes.clear();
    const std::vector<int>& rows = p.eqs->order.node_of_row;
    if (!rows.empty() && p.mesh->eqs_node_indices.size() >= rows.size())
    {
        p.equation_nodes.reserve(rows.size());
        for (const int v : rows)
            p.equation_nodes.push_back(p.mesh->eqs_node_indices[static_cast<std::size_t>(v)]);
    }
}

void AttachTimeRecord(CQVProcess& p)
{
    std::cout << "->Create TIM\n";
    p.time_record = TIMGet(p.TypeName());
    if (p.time_record == nullptr)
    {
        p.time_record = new CTimeDiscretization();
        p.time_record->pcs_type_name = p.TypeName();
        time_registry.push_back(p.time_record);
    }
    CTimeDiscretization& tim = *p.time_record;
    if (tim.time_control_type == TimeControlType::INVALID_TIME_CONTROL &&
        tim.step_history.size() > 0)
        tim.time_control_type = TimeControlType::STEPS;
    p.time_unit_factor = TimeUnitSeconds(tim.time_unit);
}

// The variable name of the condition groups of primary variable i.
std::string ConditionVariableName(const CQVProcess& p, int i)
{
    if (p.TypeName().find("MASS_TRANSPORT") != std::string::npos)
        return "CONCENTRATION1";
    return p.primary_variable_names[i];
}

void CreateBoundaryConditionGroups(CQVProcess& p, int primary_count)
{
    std::cout << "->Create BC\n";
    if (p.processed_bc_mode == 2)
    {
        p.ReadEqsBCFile();
        return;
    }
    const std::string type_name = p.TypeName();
    for (int i = 0; i < primary_count; ++i)
    {
        const std::string variable = ConditionVariableName(p, i);
        BCGroupDelete(type_name, variable);
        auto* group = new CBoundaryConditionsGroup();
        bc_group_registry.push_back(group);
        group->process_type_name = type_name;
        group->variable_name = variable;
        group->Set(&p, p.dof_shift[i], "");
    }
    if (p.bc_node_records.empty())
        trx::Warning("Warning: no boundary conditions specified for ", type_name, "\n");
    if (p.processed_bc_mode == 1)
        p.WriteEqsBCFile();
}

void CreateSourceTermGroups(CQVProcess& p, int primary_count)
{
    std::cout << "->Create ST\n";
    if (p.st_rhs_mode == 2)
    {
        p.ReadSTRHSFile();
        return;
    }
    const std::string type_name = p.TypeName();
    for (int i = 0; i < primary_count; ++i)
    {
        const std::string& variable = p.primary_variable_names[i];
        if (STGetGroup(type_name, variable) != nullptr)
            continue;
        auto* group = new CSourceTermGroup();
        st_group_registry.push_back(group);
        group->process_type_name = type_name;
        group->variable_name = variable;
        group->Set(&p, p.dof_shift[i], "");
    }
    if (p.st_rhs_mode == 1)
        p.WriteSTRHSFile();
}

void ApplyStartValues(CQVProcess& p)
{
    if (p.reload_mode >= 2 && !IsDeformationCode(p.type_code))
    {
        std::cout << "Reloading the primary variables... \n";
        p.ReadPrimaryValueFile();
    }
    if (p.reload_mode >= 2)
        std::cout << "RELOAD is set to be " << p.reload_mode << ". So, bypassing IC's\n";
    else
    {
        std::cout << "->Assign IC\n";
        p.ApplyInitialConditions();
    }
}

void CreateElementObjects(CQVProcess& p)
{
    if (p.type_code == 55)
        return;
    if (p.keep_element_matrices != 0)
        p.CreateElementMatrixSets();
    if (!IsDeformationCode(p.type_code))
    {
        p.EnsureElementObject();
        return;
    }
    auto* deformation = dynamic_cast<process::CQVProcessDeformation*>(&p);
    if (deformation == nullptr)
        trx::FatalError("Error in CQVProcess::Create - the ", p.TypeName(),
                        " process was not read as a deformation process\n");
    deformation->SetUp();
}
}  // namespace

void CQVProcess::Create()
{
    if (mesh == nullptr)
        trx::FatalError("Error in CQVProcess::Create - no MSH data for the ", TypeName(),
                        " process\n");
    const int primary_count = primary_variable_count;
    if (any_deactivated_subdomains)
        MarkDeactivatedElements();
    if (write_element_matrices)
        OpenElementMatrixFile(*this);
    if (getType() == ProcessType::GROUNDWATER_FLOW)
        MSHDefineFreeSurfaceNodes(mesh, MMPFreeSurfaceSettings(), free_surface);
    CreateMediumGroup(*this);
    AttachNumerics(*this);
    if (numerics->fem_fct > 0)
        CreateFCTObjects(*this);
    // A deformation system has its unknowns on every node, the mid-edge ones
    // too: the matrix lays out its rows from the connections of all nodes.
    mesh->quadratic = IsDeformationCode(type_code);
    CreateEquationSystem(*this);
    AttachTimeRecord(*this);

    if (IsDynamic())
    {
        CreateBCGroupsDynamic();
        CreateSTGroupsDynamic();
    }
    else
    {
        CreateBoundaryConditionGroups(*this, primary_count);
        CreateSourceTermGroups(*this, primary_count);
    }
    if (write_bc_st_node_lists && st_rhs_mode != 2)
        WriteBCSTNodeList();

    std::cout << "->Config ELE values\n";
    CreateGaussPointRecords();
    std::cout << "->Config NOD values\n";
    AllocateValueTables(mesh->all_node_count, static_cast<long>(mesh->elements.size()));

    ApplyStartValues(*this);
    if (IsDynamic())
        SetICDynamic();
    CreateElementObjects(*this);
    if (compute_face_normals)
        mesh->ComputeFaceNormals();
    const std::size_t slots =
        std::min(primary_new_level_slots.size(), static_cast<std::size_t>(primary_count));
    for (std::size_t i = 0; i < slots; ++i)
        primary_new_level_slots[i] = FindNodeValueSlot(primary_variable_names[i], false) + 1;
}

void CQVProcess::SetElementDynamicFlag()
{
    if (element_object != nullptr)
        element_object->LinkCoupledVariables(this, dof_shift, IsDynamic());
}

void CQVProcess::CreateElementMatrixSets()
{
    const int cache_type =
        ElementMatrixCacheType(has_flow_process, has_deformation_process,
                               has_mass_transport_process || has_heat_process, type_code);
    for (MeshLib::CElem* element : mesh->elements)
    {
        auto* set = new CElementMatrixSet();
        element_matrix_sets.push_back(set);
        set->Allocate(*element, cache_type);
    }
}

void CQVProcess::CreateGaussPointRecords()
{
    // A stabilised assembly reads the velocities of its own element.
    if (numerics != nullptr && numerics->supg[0] > 0)
        velocities_read = true;
    if (!velocities_read)
        return;
    for (MeshLib::CElem* element : mesh->elements)
        gauss_values_registry.push_back(new CElementGaussValues(this, *element));
}

CQVProcess::~CQVProcess()
{
    delete element_object;
    element_object = nullptr;
    if (!st_node_records_borrowed)
        for (CSTNodeRecord* record : st_node_records)
            if (record != nullptr && record->owned)
                delete record;
    st_node_records.clear();
    for (CBCNodeRecord* record : bc_node_records)
        delete record;
    bc_node_records.clear();
    for (CElementMatrixSet* set : element_matrix_sets)
        delete set;
    element_matrix_sets.clear();
    // Only this process's Gauss records: the other processes keep theirs.
    GaussValuesDelete(this);
    // The stepper refers to the state arrays: it goes first.
    solid_density_stepper.reset();
}
