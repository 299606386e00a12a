/*
 * Copies primary unknowns between a process's node-value slots and flat vectors in equation order,
 * and names equation rows for messages. A PrimaryUnknownLayout is built first and resolves slots
 * and node order once, so the gather and scatter loops index without checks. RequireSystemSize
 * compares the solution and right-hand side with that layout, while the two row lookups use
 * dof_shift instead.
 */
#include "process/primary_unknowns.h"

#include "base/fatal_error.h"
#include "math/eqs_record.h"
#include "mesh/fem_mesh.h"
#include "process/process.h"

// The node order is borrowed from the process or its mesh, so neither list may be resized or freed
// while the layout is in use.
PrimaryUnknownLayout::PrimaryUnknownLayout(const CQVProcess& process, const std::string& where)
{
    if (process.mesh == nullptr)
        trx::FatalError("Error: ", where, ": the ", process.TypeName(), " process has no mesh\n");
    const CFEMesh& mesh = *process.mesh;
    variables = process.primary_variable_count;
    n = mesh.linear_node_count;
    if (static_cast<long>(mesh.eqs_node_indices.size()) < n)
        trx::FatalError("Error: ", where, ": the mesh of the ", process.TypeName(),
                        " process has no equation numbers for its nodes\n");
    // In the system's own order when it has one.
    nodes = static_cast<long>(process.equation_nodes.size()) >= n ? process.equation_nodes.data()
                                                                  : mesh.eqs_node_indices.data();
    new_slots.reserve(static_cast<std::size_t>(variables));
    // Each primary name fills two neighbouring slots, so the first match plus one is the new
    // level: with names P P T T, T is found at 2 and its new level is 3.
    for (int i = 0; i < variables; ++i)
        new_slots.push_back(
            process.RequireNodeValueSlot(process.primary_variable_names[i], false, where) + 1);
}

void GatherNewLevels(const CQVProcess& process, const PrimaryUnknownLayout& layout, double* out)
{
    for (int i = 0; i < layout.variables; ++i)
    {
        const std::vector<double>& values = process.node_values[static_cast<std::size_t>(
            layout.new_slots[static_cast<std::size_t>(i)])];
        double* block = out + static_cast<long>(i) * layout.n;
        for (long j = 0; j < layout.n; ++j)
            block[j] = values[static_cast<std::size_t>(layout.nodes[j])];
    }
}

// Old levels, and mesh nodes outside the n equation nodes, keep their values.
void ScatterNewLevels(CQVProcess& process, const PrimaryUnknownLayout& layout, const double* in)
{
    for (int i = 0; i < layout.variables; ++i)
    {
        std::vector<double>& values = process.node_values[static_cast<std::size_t>(
            layout.new_slots[static_cast<std::size_t>(i)])];
        const double* block = in + static_cast<long>(i) * layout.n;
        for (long j = 0; j < layout.n; ++j)
            values[static_cast<std::size_t>(layout.nodes[j])] = block[j];
    }
}

void RequireSystemSize(const CQVProcess& process, const PrimaryUnknownLayout& layout,
                       const std::string& where)
{
    const long have = process.eqs == nullptr ? 0 : static_cast<long>(process.eqs->x.size());
    if (process.eqs == nullptr || have < layout.size() ||
        static_cast<long>(process.eqs->b.size()) < layout.size())
        trx::FatalError("Error: ", where, ": the equation system of the ", process.TypeName(),
                        " process holds ", have, " unknowns, its primary variables need ",
                        layout.size(), "\n");
}

int CQVProcess::PrimaryVariableOfShift(long shift) const
{
    // Answered without the table, so it holds before any shift is filled.
    if (shift == 0)
        return 0;
    for (int i = 0; i < primary_variable_count && i < kMaxDofShifts; ++i)
        if (dof_shift[i] == shift)
            return i;
    return -1;
}

std::string CQVProcess::DescribeEquationRow(long row) const
{
    // The variable whose block of rows holds `row`: the last shift not after it.
    int variable = 0;
    // Later entries of 0 count as unset and are skipped. With shifts 0, 100, 200, row 130 gives
    // variable 1 and node 30.
    for (int i = 1; i < primary_variable_count && i < kMaxDofShifts; ++i)
        if (dof_shift[i] > 0 && dof_shift[i] <= row)
            variable = i;
    const long node = row - (variable > 0 ? dof_shift[variable] : 0);
    return "node " + std::to_string(node) + " (" +
           (primary_variable_count > 0 ? primary_variable_names[variable] : std::string("?")) +
           ") of the " + TypeName() + " process";
}
