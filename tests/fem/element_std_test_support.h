#pragma once
// Helpers of the scalar-element tests: a small model of the test's own (a
// mesh, processes with their value tables, numerics and time records, media,
// fluids, solids, Gauss records and a dense equation system) in a fresh model
// that the fixture empties again (PCSDestroyAll between the cases of one
// test), and the elements of each process.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "control/numerics.h"
#include "control/time_discretization.h"
#include "fem/element_std.h"
#include "fem/gauss_values.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "math/eqs_record.h"
#include "math/matrix_interface.h"
#include "mechanics/solid_properties.h"
#include "mesh/fem_mesh.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
// Unit-cell node positions of the element types (local node order).
inline const std::vector<Xyz> kUnitLine = {{0, 0, 0}, {1, 0, 0}};
inline const std::vector<Xyz> kUnitTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
inline const std::vector<Xyz> kUnitSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
inline const std::vector<Xyz> kUnitTetrahedron = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
inline const std::vector<Xyz> kUnitPrism = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                            {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
inline const std::vector<Xyz> kUnitPyramid = {
    {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}};
inline const std::vector<Xyz> kUnitCube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                           {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// Elements of one type over the given nodes: each entry lists the node
// positions (by index into `xyz`) of one element.
inline std::vector<ElementNodes> ElementsOf(MshElemType::type type,
                                            const std::vector<std::vector<int>>& lists)
{
    std::vector<ElementNodes> out;
    for (const auto& l : lists)
        out.push_back({type, l});
    return out;
}

inline std::vector<int> Sequence(std::size_t n)
{
    std::vector<int> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<int>(i);
    return v;
}

class ElementModel : public ::testing::Test
{
protected:
    // The mesh of the nodes and elements (topology built, measures
    // computed), with the coordinate-system code.
    CFEMesh& UseMesh(const std::vector<Xyz>& xyz, const std::vector<ElementNodes>& elements,
                     int coordinate_system)
    {
        mesh_ = BuildMesh(xyz, elements);
        mesh_->coordinate_system = coordinate_system;
        for (MeshLib::CElem* e : mesh_->elements)
            e->ComputeVolume();
        return *mesh_;
    }
    // One element of the type at the points.
    CFEMesh& UseElement(MshElemType::type type, const std::vector<Xyz>& xyz, int coordinate_system)
    {
        return UseMesh(xyz, {{type, Sequence(xyz.size())}}, coordinate_system);
    }

    // A process of the type with its value tables (primaries twice, then
    // the secondaries), numerics, a time record of step `dt` and one Gauss
    // record per element.
    CQVProcess* AddProcess(ProcessType type, int type_code, const std::vector<std::string>& primaries,
                           const std::vector<std::string>& secondaries, double dt = 1.0)
    {
        CQVProcess* p = model_.Add(type);
        p->type_code = type_code;
        p->mesh = mesh_.get();
        for (const std::string& name : primaries)
            p->AddPrimaryVariable(name.c_str(), "-");
        for (const std::string& name : secondaries)
            p->AddSecondaryVariable(name.c_str(), "-", 1);
        p->AllocateValueTables(static_cast<long>(mesh_->nodes.size()),
                               static_cast<long>(mesh_->elements.size()));
        numerics_.push_back(std::make_unique<CNumerics>(convertProcessTypeToString(type)));
        p->numerics = numerics_.back().get();
        times_.push_back(std::make_unique<CTimeDiscretization>());
        times_.back()->step_size = dt;
        p->time_record = times_.back().get();
        for (MeshLib::CElem* e : mesh_->elements)
            gauss_values_registry.push_back(new CElementGaussValues(p, *e));
        return p;
    }

    // A dense equation system of the process (one unknown per node, or the
    // given dimension), current for MXInc.
    EQSRecord* AddEquationSystem(CQVProcess* p, int dimension = -1)
    {
        EQSRecord* r = EQSRecord::Create(1, dimension > 0 ? dimension
                                                          : static_cast<int>(mesh_->nodes.size()));
        EQSRecord::Init(r);
        eqs_registry.push_back(r);
        p->eqs = r;
        EQSRecord::Select(r);
        return r;
    }

    // The process's element, owned by the process, linked.
    FiniteElement::CFiniteElementStd& MakeElement(CQVProcess* p)
    {
        const int code = mesh_->axisymmetric ? -mesh_->coordinate_system : mesh_->coordinate_system;
        auto* e = new FiniteElement::CFiniteElementStd(p, code, 1);
        delete p->element_object;
        p->element_object = e;
        Capture([&] { e->LinkCoupledVariables(p, p->dof_shift, p->IsDynamic()); });
        return *e;
    }

    // A medium for the next material group: isotropic permeability k,
    // porosity n, storage s, of the mesh's dimension.
    CMediumProperties& AddMedium(double k = 1.0, double porosity = 0.3, double storage = 1.0)
    {
        auto* m = new CMediumProperties();
        m->geo_dimension = static_cast<unsigned>(mesh_->coordinate_system / 10);
        m->permeability_tensor_type = 0;
        m->permeability_tensor[0] = k;
        m->porosity_model = 1;
        m->porosity_model_values[0] = porosity;
        m->storage_model = 1;
        m->storage_model_values[0] = storage;
        m->number = static_cast<int>(medium_registry.size());
        medium_registry.push_back(m);
        return *m;
    }

    // A fluid of constant density and viscosity.
    CFluidProperties& AddFluid(double density = 1000.0, double viscosity = 1e-3,
                               const std::string& name = "WATER")
    {
        auto* f = new CFluidProperties();
        f->density_model = 1;
        f->rho_0 = density;
        f->viscosity_model = 1;
        f->mu_0 = viscosity;
        f->name = name;
        f->phase = static_cast<int>(fluid_registry.size());
        fluid_registry.push_back(f);
        return *f;
    }

    // A solid for the next material group: constant density, heat capacity
    // and heat conductivity (add it before the process, whose TNEQ Gauss
    // records start at its density).
    CSolidProperties& AddSolid(double density, double capacity = 1000.0, double conductivity = 1.0)
    {
        auto* s = new CSolidProperties();
        const auto value = [](double v)
        {
            auto m = std::make_unique<Math_Group::Matrix>(1, 1);
            (*m)(0) = v;
            return m;
        };
        s->density_mode = 1;
        s->density_data = value(density);
        s->capacity_mode = 1;
        s->capacity_data = value(capacity);
        s->conductivity_mode = 1;
        s->conductivity_data = value(conductivity);
        solid_registry.push_back(s);
        return *s;
    }

    // Sets the node values of `name` (old and new level of a primary, the
    // slot of a secondary) at the nodes to f(x, y, z).
    template <class F>
    void SetNodeValues(CQVProcess* p, const std::string& name, F f)
    {
        const int first = p->FindNodeValueSlot(name, false);
        const int last = p->FindNodeValueSlot(name, true);
        ASSERT_GE(first, 0) << name;
        for (std::size_t k = 0; k < mesh_->nodes.size(); ++k)
        {
            const MeshLib::CNode& n = *mesh_->nodes[k];
            for (int s = first; s <= last; ++s)
                p->SetNodeValueAt(static_cast<long>(k), s, f(n.x, n.y, n.z));
        }
    }

    // Loads element e into the process's element and prepares it.
    FiniteElement::CFiniteElementStd& Prepare(CQVProcess* p, int e = 0)
    {
        FiniteElement::CFiniteElementStd& element = *p->element_object;
        element.LoadMeshElement(mesh_->elements[static_cast<std::size_t>(e)]);
        element.PrepareElementAssembly();
        return element;
    }

    CFEMesh& Mesh() { return *mesh_; }

private:
    FreshModel model_;
    std::unique_ptr<CFEMesh> mesh_;
    std::vector<std::unique_ptr<CNumerics>> numerics_;
    std::vector<std::unique_ptr<CTimeDiscretization>> times_;
};

// Entry (i, j) of a local matrix.
inline double At(const Math_Group::Matrix* m, int i, int j)
{
    return (*m)(i, j);
}
}  // namespace trx::test
