// Start values of a freshly created process: its initial conditions, and the
// condition groups and initial values of the dynamic deformation variables
// (CQVProcess members declared in process/process.h).

#include <iostream>
#include <iterator>
#include <string>

#include "mesh/fem_mesh.h"
#include "process/boundary_condition.h"
#include "process/initial_condition.h"
#include "process/process.h"
#include "process/source_term_group.h"

namespace
{
// The variables of a dynamic deformation process, entry i with dof_shift[i].
constexpr const char* kDynamicVariables2D[] = {"DISPLACEMENT_X1", "DISPLACEMENT_Y1",
                                               "VELOCITY_DM_X", "VELOCITY_DM_Y", "PRESSURE1"};
constexpr const char* kDynamicVariables3D[] = {
    "DISPLACEMENT_X1", "DISPLACEMENT_Y1", "DISPLACEMENT_Z1", "VELOCITY_DM_X",
    "VELOCITY_DM_Y",   "VELOCITY_DM_Z",   "PRESSURE1"};

// Runs `visit`(i, name) for the dynamic variables of the mesh's dimension.
template <typename Visit>
void ForDynamicVariables(Visit visit)
{
    if (mesh_max_dim == 1)
    {
        for (int i = 0; i < static_cast<int>(std::size(kDynamicVariables2D)); ++i)
            visit(i, kDynamicVariables2D[i]);
    }
    else
        for (int i = 0; i < static_cast<int>(std::size(kDynamicVariables3D)); ++i)
            visit(i, kDynamicVariables3D[i]);
}
}  // namespace

void CQVProcess::ApplyInitialConditions()
{
    const bool mass_transport = getType() == ProcessType::MASS_TRANSPORT;
    for (int i = 0; i < primary_variable_count; ++i)
    {
        const int slot =
            RequireNodeValueSlot(primary_variable_names[i], false, "ApplyInitialConditions");
        const PrimaryVariable variable = convertPrimaryVariable(primary_variable_names[i]);
        for (CInitialCondition* ic : ic_registry)
        {
            ic->mesh = mesh;
            if (mass_transport)
            {
                if (ic->getOwnerProcess() != this)
                    continue;
            }
            else
            {
                // A condition belongs to the process whose variable it names
                // (of a pair that shares the type, the one that has it).
                if (ic->getType() != getType() || ic->getVariable() != variable)
                    continue;
                ic->setOwnerProcess(this);
            }
            ic->Set(slot);
            ic->Set(slot + 1);
        }
    }
}

void CQVProcess::CreateBCGroupsDynamic()
{
    std::cout << "->Create BC" << "\n" << std::flush;
    const std::string type_name = TypeName();
    ForDynamicVariables(
        [&](int i, const char* name)
        {
            BCGroupDelete(type_name, name);
            auto* group = new CBoundaryConditionsGroup();
            group->process_type_name = type_name;
            group->variable_name = name;
            group->Set(this, dof_shift[i], name);
            bc_group_registry.push_back(group);
        });
}

void CQVProcess::CreateSTGroupsDynamic()
{
    const std::string type_name = TypeName();
    ForDynamicVariables(
        [&](int i, const char* name)
        {
            if (STGetGroup(type_name, name) != nullptr)
                return;
            auto* group = new CSourceTermGroup();
            group->process_type_name = type_name;
            group->variable_name = name;
            group->Set(this, dof_shift[i], name);
            st_group_registry.push_back(group);
        });
}

void CQVProcess::SetICDynamic()
{
    ForDynamicVariables(
        [&](int, const char* name)
        {
            const int slot = FindNodeValueSlot(name, false);
            if (slot < 0)
                return;
            const PrimaryVariable variable = convertPrimaryVariable(name);
            for (CInitialCondition* ic : ic_registry)
                if (ic->getVariable() == variable)
                {
                    // The slot is this process's: the condition is set into
                    // this process, whichever process owns it.
                    CQVProcess* owner = ic->getOwnerProcess();
                    ic->setOwnerProcess(this);
                    ic->mesh = mesh;
                    ic->Set(slot);
                    ic->setOwnerProcess(owner);
                }
        });
}
