// Addition of the sub-domain systems into the process's global system
// (CQVProcess::AssembleDomainSystems): every entry of a sub-domain system is
// added at the global equations of its local nodes and variables (their rows
// in the global system's own order), so that a
// decomposed assembly gives the system of the undecomposed one.

#include <vector>

#include "base/fatal_error.h"
#include "math/eqs_record.h"
#include "math/matrix_interface.h"
#include "process/process.h"
#include "process/sub_domain.h"

namespace
{
struct MatrixEntry
{
    int row;
    int column;
    double value;
};

// Reads E(row, column) into `entries` at (global row, global column); zero
// entries add nothing and are left out.
void Take(std::vector<MatrixEntry>& entries, int global_row, int global_column, int row, int column)
{
    const double value = MXGet(row, column);
    if (value != 0.0)
        entries.push_back({global_row, global_column, value});
}

// b(index) += value, for an index inside the process's system.
void AddToRhs(const CQVProcess& p, std::vector<double>& b, int index, double value)
{
    if (index < 0 || static_cast<std::size_t>(index) >= b.size())
        trx::FatalError("Error: CQVProcess::AssembleDomainSystems: equation ", index,
                        " is outside the system of the ", p.TypeName(), " process (", b.size(),
                        " equations)\n");
    b[static_cast<std::size_t>(index)] += value;
}

void RequireDimension(const CQVProcess& p, const CSubDomain& d, int needed)
{
    if (d.eqs == nullptr || d.eqs->dimension < needed)
        trx::FatalError("Error: CQVProcess::AssembleDomainSystems: the system of sub-domain ",
                        d.number, " has ", d.eqs == nullptr ? 0 : d.eqs->dimension,
                        " equations, the ", p.TypeName(), " process needs ", needed, "\n");
}
}  // namespace

int CQVProcess::AssembleDomainSystems()
{
    if (eqs == nullptr)
        trx::FatalError("Error: CQVProcess::AssembleDomainSystems: the ", TypeName(),
                        " process has no equation system\n");
    const bool all_nodes = type_code == 4 || type_code == 41;
    const bool with_pressure = type_code == 41;
    const int r = primary_variable_count - (with_pressure ? 1 : 0);
    const int* s = dof_shift;
    std::vector<MatrixEntry> entries;
    std::vector<double>& b = eqs->b;
    for (const CSubDomain* d : dom_registry)
    {
        const int n = all_nodes ? d->node_count : d->linear_node_count;
        const int q = d->node_count;
        const int l = d->linear_node_count;
        const int pressure_row = q * r;  // first pressure equation of code 41
        RequireDimension(*this, *d, with_pressure ? q * r + l : r * n);
        const std::vector<double>& bd = d->eqs->b;
        entries.clear();

        EQSRecord::Select(d->eqs);
        for (int j = 0; j < n; ++j)
        {
            const int gj = eqs->NodeRow(d->nodes[static_cast<std::size_t>(j)]);
            for (const int c : d->connections[static_cast<std::size_t>(j)])
            {
                if (c >= n)
                    continue;
                const int gc = eqs->NodeRow(d->nodes[static_cast<std::size_t>(c)]);
                for (int a = 0; a < r; ++a)
                    for (int a2 = 0; a2 < r; ++a2)
                        Take(entries, gj + s[a], gc + s[a2], j + a * n, c + a2 * n);
            }
            for (int a = 0; a < r; ++a)
                AddToRhs(*this, b, gj + s[a], bd[static_cast<std::size_t>(j + a * n)]);
        }
        if (with_pressure)
        {
            // The pressure lives on the linear nodes j < l; its coupling with
            // the displacements of every neighbour c.
            const int sp = s[deformation_dimension];
            for (int j = 0; j < l; ++j)
            {
                const int gj = eqs->NodeRow(d->nodes[static_cast<std::size_t>(j)]);
                for (const int c : d->connections[static_cast<std::size_t>(j)])
                {
                    const int gc = eqs->NodeRow(d->nodes[static_cast<std::size_t>(c)]);
                    for (int a = 0; a < r; ++a)
                    {
                        Take(entries, gc + s[a], gj + sp, c + a * q, pressure_row + j);
                        Take(entries, gj + sp, gc + s[a], pressure_row + j, c + a * q);
                    }
                    if (c < l)
                        Take(entries, gj + sp, gc + sp, pressure_row + j, pressure_row + c);
                }
                AddToRhs(*this, b, gj + sp, bd[static_cast<std::size_t>(pressure_row + j)]);
            }
        }

        EQSRecord::Select(eqs);
        for (const MatrixEntry& e : entries)
            MXInc(e.row, e.column, e.value);
    }
    return 0;
}
