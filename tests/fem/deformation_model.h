#pragma once
// A deformation process of the test's own, set up as the process creation
// leaves it: a mesh made in code (made quadratic by the configuration), one
// elastic solid and one medium per material group, numerics with a dense
// equation system, a time record, and CQVProcessDeformation::SetUp run (the
// element object and the Gauss-point stress records). Everything is removed
// again when the fixture goes away.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/numerics.h"
#include "control/time_discretization.h"
#include "fem/deformation_element.h"
#include "fem/gauss_values.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "math/eqs_record.h"
#include "math/matrix_interface.h"
#include "mechanics/deformation_globals.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "process/boundary_condition.h"
#include "process/deformation_process.h"
#include "process/initial_condition.h"
#include "process/source_term.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
// An isotropic solid: Young's modulus E, Poisson's ratio nu, density rho
// (none when 0).
inline CSolidProperties* AddElasticSolid(double E, double nu, double rho = 0.0)
{
    auto* solid = new CSolidProperties();
    solid->youngs_modulus_type = 1;
    solid->youngs_modulus_data = std::make_unique<Math_Group::Matrix>(1, 1);
    (*solid->youngs_modulus_data)(0, 0) = E;
    solid->poisson_ratio = nu;
    if (rho > 0.0)
    {
        solid->density_mode = 1;
        solid->density_data = std::make_unique<Math_Group::Matrix>(1, 1);
        (*solid->density_data)(0, 0) = rho;
    }
    solid_registry.push_back(solid);
    return solid;
}

// A Drucker-Prager solid (plasticity model 1) of that elasticity: initial
// yield stress Y0, hardening modulus H, friction and dilatancy angles in
// degrees, the softening parameter of a strong discontinuity.
inline CSolidProperties* AddDruckerPragerSolid(double E, double nu, double Y0, double H,
                                               double friction, double dilatancy, double softening)
{
    CSolidProperties* solid = AddElasticSolid(E, nu);
    solid->plasticity_model = 1;
    solid->stress_work.assign(6, 0.0);  // as the reader leaves it
    solid->plasticity_parameters = std::make_unique<Math_Group::Matrix>(5, 1);
    const double values[5] = {Y0, H, friction, dilatancy, softening};
    for (int k = 0; k < 5; ++k)
        (*solid->plasticity_parameters)(k, 0) = values[k];
    return solid;
}

// A medium of constant porosity.
inline CMediumProperties* AddMedium(double porosity = 0.1)
{
    auto* medium = new CMediumProperties();
    medium->porosity_model = 1;
    medium->porosity_model_values[0] = porosity;
    medium_registry.push_back(medium);
    return medium;
}

class DeformationModel : public ::testing::Test
{
protected:
    // Also between the cases of one test: the process's own equation system
    // and a fresh, empty model.
    void TearDown() override
    {
        if (process_ != nullptr)
        {
            EQSRecord::Destroy(process_->eqs);
            process_->eqs = nullptr;
        }
        process_ = nullptr;
        PCSDestroyAll();
        mesh_max_dim = saved_max_dim_;
    }

    // The numerics of the process (before Build): dense storage, Gaussian
    // elimination, `gauss_points` per axis.
    CNumerics& Numerics()
    {
        if (!numerics_)
        {
            numerics_ = std::make_unique<CNumerics>("DEFORMATION");
            numerics_->ls_storage_method = 1;
            numerics_->ls_method = 1;
            numerics_->nonlinear_max_iterations = 1;
            numerics_->nonlinear_tolerances.fill(1e-10);
        }
        return *numerics_;
    }

    // Configures and sets up a process of `type` (with these type words) on
    // the mesh (a linear mesh with its topology; axisymmetric as set on it).
    // Solids and media of every material group must exist.
    // `configure` sets further settings of the process as read.
    process::CQVProcessDeformation& Build(
        std::unique_ptr<CFEMesh> mesh, ProcessType type = ProcessType::DEFORMATION,
        std::vector<std::string> type_words = {},
        const std::function<void(process::CQVProcessDeformation&)>& configure = {})
    {
        mesh_ = std::move(mesh);
        mesh_max_dim = mesh_->coordinate_system / 10 - 1;
        process::CQVProcessDeformation* p = NewProcess();
        process_registry.push_back(p);
        process_ = p;
        p->setType(type);
        p->type_words = type_words.empty() ? std::vector<std::string>{p->TypeName()} : type_words;
        p->deformation_mark = true;
        has_deformation_process = true;
        deformation_coupling_mode = 1;
        if (isFlowProcess(type))
            has_flow_process = true;
        p->mesh = mesh_.get();
        p->numerics = &Numerics();
        if (configure)
            configure(*p);
        time_.step_size = 1.0;
        p->time_record = &time_;
        const CallResult configured = Capture([&] { p->ConfigDeformation(); });
        EXPECT_FALSE(configured.exit_code) << configured.out;
        // As the configuration sets it for the numerics record of the type.
        const NonlinearIterationType iteration = numerics_->nonlinear_iteration_type;
        if (iteration == NonlinearIterationType::NEWTON ||
            iteration == NonlinearIterationType::JFNK)
            deformation_coupling_mode = p->type_code == 4 ? 101 : 110;
        p->AllocateValueTables(mesh_->all_node_count, static_cast<long>(mesh_->elements.size()));
        int dimension = 0;
        for (int count : p->primary_node_counts)
            dimension += count;
        p->eqs = EQSRecord::CreateMultiUnknown(1, p->primary_variable_count, dimension);
        ConfigureEquationSystem(p->eqs, *numerics_);
        p->eqs_dimension = dimension;
        const CallResult set_up = Capture([&] { p->SetUp(); });
        EXPECT_FALSE(set_up.exit_code) << set_up.out;
        set_up_output_ = set_up.out;
        return *p;
    }

    // The process object Build sets up (a test may derive its own).
    virtual process::CQVProcessDeformation* NewProcess()
    {
        return new process::CQVProcessDeformation();
    }

    FiniteElement::CFiniteElementVec& Element() { return *process_->deformation_element; }
    CFEMesh& Mesh() { return *mesh_; }
    process::CQVProcessDeformation& Process() { return *process_; }

    // Binds mesh element e to the element object as the assembly does.
    FiniteElement::CFiniteElementVec& Bind(int e)
    {
        MeshLib::CElem* element = mesh_->elements[static_cast<std::size_t>(e)];
        element->quadratic = true;
        Element().LoadMeshElement(element, false);
        return Element();
    }

    // Sets the displacement increments (old level) of every node to u(x).
    template <typename Field>
    void SetIncrements(Field u)
    {
        process::CQVProcessDeformation& p = *process_;
        const int d = deformation_dimension;
        for (int n = 0; n < mesh_->all_node_count; ++n)
        {
            const MeshLib::CNode& node = *mesh_->nodes[static_cast<std::size_t>(n)];
            const std::array<double, 3> value = u(node.x, node.y, node.z);
            for (int k = 0; k < d; ++k)
                p.SetNodeValueAt(n, Element().displacement_slots[k],
                                 value[static_cast<std::size_t>(k)]);
        }
    }

    std::unique_ptr<CFEMesh> mesh_;
    // What the last set-up wrote.
    std::string set_up_output_;
    std::unique_ptr<CNumerics> numerics_;
    CTimeDiscretization time_;
    process::CQVProcessDeformation* process_ = nullptr;
    FreshModel model_;
    int saved_max_dim_ = mesh_max_dim;
};
}  // namespace trx::test
