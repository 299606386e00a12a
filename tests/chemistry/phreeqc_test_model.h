#pragma once
// A small model for the PHREEQC coupling's tests: a mesh of a few nodes in
// mesh_registry, and one MASS_TRANSPORT process per component with its node
// values (both time levels equal), the component registered with its
// transport phase and owner process. The working directory is a fresh
// folder while the model lives (the coupling's exchange files go there).

#include <filesystem>
#include <string>
#include <vector>

#include "chemistry/phreeqc_coupling.h"
#include "materials/component_properties.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
class PhreeqcTestModel
{
public:
    // A mesh of `nodes` nodes along x at the heights `z` (0 where not given).
    explicit PhreeqcTestModel(int nodes, const std::vector<double>& z = {})
        : previous_directory_(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir.path());
        mesh = new CFEMesh();
        for (int i = 0; i < nodes; ++i)
            mesh->AddNode(i, i, 0.0, static_cast<std::size_t>(i) < z.size() ? z[i] : 0.0);
        mesh->linear_node_count = mesh->all_node_count = nodes;
        mesh_registry.push_back(mesh);
    }
    ~PhreeqcTestModel() { std::filesystem::current_path(previous_directory_); }
    PhreeqcTestModel(const PhreeqcTestModel&) = delete;
    PhreeqcTestModel& operator=(const PhreeqcTestModel&) = delete;

    // A MASS_TRANSPORT process for component `name` (transport phase
    // `phase`) with one value per node.
    CQVProcess* Component(const std::string& name, const std::vector<double>& values, int phase = 0)
    {
        CQVProcess* p = Process(ProcessType::MASS_TRANSPORT, name, values);
        p->component_index = static_cast<int>(component_registry.size());
        auto* c = new CompProperties();
        c->name = name;
        c->number = p->component_index;
        c->transport_phase = phase;
        c->setOwnerProcess(p);
        component_registry[c->number] = c;
        component_name_index[name] = c->number;
        return p;
    }
    // A process of `type` with the primary variable `variable` (one value per
    // node, both levels).
    CQVProcess* Process(ProcessType type, const std::string& variable,
                        const std::vector<double>& values)
    {
        CQVProcess* p = model.Add(type, {variable.c_str(), variable.c_str()});
        p->primary_variable_names[0] = variable;
        p->primary_variable_count = 1;
        p->mesh = mesh;
        p->node_values = {values, values};
        return p;
    }
    // The new level of `p` at `node`.
    static double New(const CQVProcess* p, long node) { return p->NodeValueAt(node, 1); }

    // A registered coupling over every node of the mesh, reading the
    // template `text` as "m.pqc".
    CPhreeqcCoupling& Coupling(const std::string& text)
    {
        dir.Write("m.pqc", text);
        PQCRead("m");
        CPhreeqcCoupling& c = *GetPhreeqcCoupling();
        c.InitComponentArrays();
        c.reaction_node_flags.assign(c.reaction_node_flags.size(), 1);
        return c;
    }

    FreshModel model;
    TempDir dir;
    CFEMesh* mesh = nullptr;

private:
    std::filesystem::path previous_directory_;
};
}  // namespace trx::test
