// Regional Richards flow: a RICHARDS_FLOW process on a "REGIONAL" mesh, a
// stack of vertical columns of equal layering stored column after column,
// is solved one column at a time by a small column process on a line mesh
// of its own. The regional process is never solved as a whole: its node
// values hold the state of every column, which each column pass copies in
// and out.

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

#include "base/fatal_error.h"
#include "driver/simulation.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
constexpr const char* kWhere = "CSimulation::RunRegionalRichardsFlow";
constexpr const char* kRule = "      ================================================\n";
constexpr const char* kColumnMeshName = "RICHARDS_FLOW_LOCAL";

// The layer count of the regional mesh, after checking that the mesh is
// columns of that many line elements and one node more each.
int CheckedLayerCount(const CFEMesh& mesh)
{
    const int layers = mesh.GetLayerCount();
    const std::size_t elements = mesh.elements.size();
    const std::size_t per_column = static_cast<std::size_t>(std::max(layers, 1));
    if (layers < 1 || elements == 0 || elements % per_column != 0 ||
        mesh.nodes.size() != elements / per_column * (per_column + 1))
        trx::FatalError("Error: ", kWhere, ": the REGIONAL mesh has ", elements, " elements and ",
                        mesh.nodes.size(), " nodes, which are not columns of $LAYER ", layers,
                        " line elements and ", layers + 1, " nodes each\n");
    for (const MeshLib::CElem* e : mesh.elements)
        if (e->elem_type != MshElemType::LINE)
            trx::FatalError("Error: ", kWhere, ": element ", e->index,
                            " of the REGIONAL mesh is not a line element\n");
    return layers;
}

// The line mesh of one column: the first column's nodes and elements of the
// regional mesh, topology and element tensors built. The model's
// mesh_max_dim is kept: the column mesh is not the model's.
std::unique_ptr<CFEMesh> ColumnMesh(const CFEMesh& regional, int layers)
{
    auto mesh = std::make_unique<CFEMesh>(regional.geo_objects, regional.geo_name_ref);
    mesh->geo_name = kColumnMeshName;
    mesh->SetElementType(MshElemType::LINE);
    mesh->SetLayerCount(layers);
    for (int j = 0; j <= layers; ++j)
    {
        const MeshLib::CNode& from = *regional.nodes[static_cast<std::size_t>(j)];
        mesh->AddNode(j, from.x, from.y, from.z)->eqs_index = j;
    }
    for (int i = 0; i < layers; ++i)
    {
        auto* element = new MeshLib::CElem(i, regional.elements[static_cast<std::size_t>(i)]);
        element->node_indices[0] = i;
        element->node_indices[1] = i + 1;
        mesh->elements.push_back(element);
    }
    mesh->linear_node_count = mesh->all_node_count = layers + 1;
    const int model_dimension = mesh_max_dim;
    mesh->ConstructGrid();
    mesh_max_dim = model_dimension;
    mesh->FillTransformMatrices(PCSFindByTypeName("FLUID_MOMENTUM") != nullptr);
    mesh->ComputeFaceNormals();
    return mesh;
}

// The old and new level slots of a variable kept in two levels.
struct Levels
{
    int old_level;
    int new_level;
};

Levels LevelsOf(const CQVProcess& p, const char* name)
{
    const int new_level = p.RequireNodeValueSlot(name, true, kWhere);
    return {new_level - 1, new_level};
}
}  // namespace

CQVProcess& CSimulation::CreateColumnProcess(const CQVProcess& regional, int layers)
{
    std::cout << "    Create local RICHARDS process"
              << "\n";
    auto column = std::make_unique<CQVProcess>();
    column->setType(ProcessType::RICHARDS_FLOW);
    column->st_node_records_borrowed = true;
    column->numerics_type = regional.numerics_type;
    column->coupling_type = regional.coupling_type;
    column->write_element_matrices = regional.write_element_matrices;
    column->process_number = static_cast<int>(process_registry.size());
    services_->ConfigureProcess(*column);
    column->SetSimulation(regional.GetSimulation());
    column->solution_buffers = regional.solution_buffers;

    mesh_registry.push_back(ColumnMesh(*regional.mesh, layers).release());
    column->mesh = mesh_registry.back();
    services_->CreateProcess(*column);
    // The regional process owns the source-term records; the column uses
    // them as they are.
    column->st_node_records = regional.st_node_records;
    column->st_node_sources = regional.st_node_sources;
    process_registry.push_back(column.release());
    services_->SetElementDynamicFlag(*process_registry.back());
    return *process_registry.back();
}

void CSimulation::RunRegionalRichardsFlow(CQVProcess& regional, int loop_number)
{
    const CFEMesh& mesh = *regional.mesh;
    const int layers = CheckedLayerCount(mesh);
    const std::size_t columns = mesh.elements.size() / static_cast<std::size_t>(layers);
    if (!column_process_)
        column_process_ = &CreateColumnProcess(regional, layers);
    CQVProcess& column = *column_process_;
    CFEMesh& column_mesh = *column.mesh;

    const Levels pressure[2] = {LevelsOf(regional, "PRESSURE1"), LevelsOf(column, "PRESSURE1")};
    const Levels saturation[2] = {LevelsOf(regional, "SATURATION1"),
                                  LevelsOf(column, "SATURATION1")};
    const int velocity[2] = {regional.RequireNodeValueSlot("VELOCITY_Z1", false, kWhere),
                             column.RequireNodeValueSlot("VELOCITY_Z1", false, kWhere)};

    // The step starts from the state the last step left (once per attempt:
    // later passes of the coupling loop start from the same state).
    if (regional.first_run_of_step)
        for (long g = 0; g < static_cast<long>(mesh.nodes.size()); ++g)
            for (const Levels* levels : {&pressure[0], &saturation[0]})
                regional.SetNodeValueAt(g, levels->old_level,
                                        regional.NodeValueAt(g, levels->new_level));

    std::cout << "\n"
              << kRule << "    ->Process " << loop_number << ": "
              << "REGIONAL_" << regional.TypeName() << "\n"
              << kRule;
    double coupling_error = 0.0;
    const long column_nodes = layers + 1;
    for (std::size_t m = 0; m < columns; ++m)
    {
        if (m > 0)
            std::cout << kRule;
        std::cout << "      ->Column number: " << m << "\n" << kRule;
        column.process_index = static_cast<int>(m);
        for (int i = 0; i < layers; ++i)
            column_mesh.elements[static_cast<std::size_t>(i)]->patch_index =
                mesh.elements[m * static_cast<std::size_t>(layers) + static_cast<std::size_t>(i)]
                    ->patch_index;
        const long first = static_cast<long>(m) * column_nodes;
        for (long i = 0; i < column_nodes; ++i)
            for (const Levels* levels : {pressure, saturation})
            {
                column.SetNodeValueAt(i, levels[1].old_level,
                                      regional.NodeValueAt(first + i, levels[0].old_level));
                column.SetNodeValueAt(i, levels[1].new_level,
                                      regional.NodeValueAt(first + i, levels[0].new_level));
            }

        services_->SolveNonLinear(column, loop_number, false);
        if (!column.accepted)
        {
            // A column that did not converge fails the step.
            regional.accepted = false;
            return;
        }
        coupling_error = std::max(coupling_error, column.coupling_error);
        services_->CalcGaussPointVelocities(column);
        services_->AverageNodalVelocities(column);
        column.velocities_computed = false;

        for (long i = 0; i < column_nodes; ++i)
        {
            for (const Levels* levels : {pressure, saturation})
                regional.SetNodeValueAt(first + i, levels[0].new_level,
                                        column.NodeValueAt(i, levels[1].new_level));
            regional.SetNodeValueAt(first + i, velocity[0], column.NodeValueAt(i, velocity[1]));
        }
    }
    regional.coupling_error = coupling_error;
}
