// The ANALYTICAL source term: the flux of a node into a surrounding medium
// that is not meshed, from the history of the node's value (Duhamel's sum
// of the changes since the reference value of step 1 with the kernel
// 1 / sqrt(pi kappa t)), recomputed every analytical_update_interval steps.

#include "process/source_term_analytical.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>

#include "base/fatal_error.h"
#include "control/time_discretization.h"
#include "mesh/fem_mesh.h"
#include "process/process.h"
#include "process/process_lookup.h"
#include "process/source_term.h"
#include "process/source_term_group.h"

std::vector<CNodeHistory> node_history_registry;

namespace
{
constexpr double kPi = 3.1415926;
// Node values below this count as 0.
constexpr double kSmallestValue = 2.220446049250313e-16;
// Node areas below this stand for none (DOMAIN terms).
constexpr double kSmallestArea = 2.2250738585072014e-308;
// The limit of a term with a node area.
constexpr double kNoLimit = 1e99;

const char* const kNoProcess = "Warning in SetNodePastValue - no PCS data\n";

CQVProcess* ProcessOf(const CSourceTerm& st)
{
    return PCSFindByTypeNameAndVariable(convertProcessTypeToString(st.getType()),
                                        convertPrimaryVariableToString(st.getVariable()));
}

std::string TermName(const CSourceTerm& st)
{
    return "$DIS_TYPE ANALYTICAL of " + convertProcessTypeToString(st.getType()) + " " +
           convertPrimaryVariableToString(st.getVariable());
}
}  // namespace

void CSourceTerm::AllocateNodeHistory(CNodeHistory& history) const
{
    const std::size_t count = static_cast<std::size_t>(analytical_source_count);
    history.arrays.assign(2 * count * analytical_max_terms, 0.0);
    history.last_values.clear();
    history.update_steps.assign(count, -1);
}

void CSourceTerm::FreeNodeHistory()
{
    node_history_registry.clear();
    node_history_registry.shrink_to_fit();
}

void CSourceTerm::StoreLastSourceValue(long node, int k, double value) const
{
    std::vector<double>& last = node_history_registry[static_cast<std::size_t>(node)].last_values;
    if (last.empty())
        last.assign(static_cast<std::size_t>(analytical_source_count), 0.0);
    last[static_cast<std::size_t>(k)] = value;
}

void CSourceTerm::SetNodePastValue(long node, int array, double value) const
{
    const CQVProcess* p = ProcessOf(*this);
    if (p == nullptr || p->mesh == nullptr)
    {
        std::cout << kNoProcess;
        return;
    }
    if (node_history_registry.empty())
    {
        node_history_registry.resize(p->mesh->nodes.size());
        for (CNodeHistory& h : node_history_registry)
        {
            AllocateNodeHistory(h);
            h.reference_values.assign(static_cast<std::size_t>(analytical_source_count), -1.0);
        }
    }
    CNodeHistory& h = node_history_registry[static_cast<std::size_t>(node)];
    if (current_time_step == 1 && array % 2 == 1)
        h.reference_values[static_cast<std::size_t>((array - 1) / 2)] = value;

    // The history moves one place toward the old end; once it is full (more
    // steps than places), the two oldest entries merge into the mean of the
    // values the oldest place stands for.
    const long s = static_cast<long>(current_time_step);
    const long m = static_cast<long>(analytical_max_terms);
    double* a = h.arrays.data() + static_cast<std::size_t>(array) * analytical_max_terms;
    if (m >= s)
        std::copy_backward(a, a + std::max(s - 1, 0L), a + std::max(s, 1L));
    else
    {
        const double merged = static_cast<double>(s - m);
        a[m - 1] = (a[m - 1] * merged + a[m - 2]) / (merged + 1.0);
        std::copy_backward(a, a + m - 2, a + m - 1);
    }
    a[0] = value;
}

double CSourceTerm::GetAnalyticalNodeValue(const CSTNodeRecord& record) const
{
    const CQVProcess* p = ProcessOf(*this);
    if (p == nullptr || p->mesh == nullptr)
        trx::FatalError("Error in the source terms: ", TermName(*this),
                        ": no such process with a mesh\n");
    const int k = analytical_index;
    if (k < 0 || k >= analytical_source_count || analytical_max_terms < 2 ||
        analytical_term_count < 2)
        trx::FatalError("Error in the source terms: ", TermName(*this),
                        " keeps at least 2 past values ($DIS_TYPE value 7), and its file must end "
                        "with #STOP for their count to be known\n");
    const double kappa =
        analytical_b * analytical_s / ((analytical_p * analytical_q + analytical_b) * analytical_r);
    const double f = analytical_b * analytical_s / analytical_r;
    if (!(kappa > 0.0) || !std::isfinite(kappa) || !std::isfinite(f))
        trx::FatalError("Error in the source terms: ", TermName(*this), ": its values give F = ", f,
                        " and kappa = ", kappa, "; kappa must be positive and both finite\n");

    const long x = record.geo_node_number;
    const std::string variable = convertPrimaryVariableToString(getVariable());
    double u =
        p->NodeValueAt(x, p->RequireNodeValueSlot(variable, false, "ANALYTICAL source term"));
    if (u < kSmallestValue)
        u = 0.0;

    // Between updates the value of the last one.
    const unsigned step = static_cast<unsigned>(current_time_step);
    if ((step - 1u) % static_cast<unsigned>(analytical_update_interval) != 0u)
    {
        const std::vector<double>& last =
            node_history_registry[static_cast<std::size_t>(x)].last_values;
        return last.empty() ? 0.0 : last[static_cast<std::size_t>(k)];
    }
    // One entry per step: the iterations of a step find it made (a step
    // computed again with a smaller size replaces it).
    if (node_history_registry.empty() ||
        node_history_registry[static_cast<std::size_t>(x)]
                .update_steps[static_cast<std::size_t>(k)] != static_cast<long>(step))
    {
        SetNodePastValue(x, 2 * k, current_time);
        SetNodePastValue(x, 2 * k + 1, u);
        node_history_registry[static_cast<std::size_t>(x)]
            .update_steps[static_cast<std::size_t>(k)] = static_cast<long>(step);
    }
    else
    {
        CNodeHistory& made = node_history_registry[static_cast<std::size_t>(x)];
        double* times = made.arrays.data() + static_cast<std::size_t>(2 * k) * analytical_max_terms;
        if (times[0] == current_time)
            return made.last_values[static_cast<std::size_t>(k)];
        times[0] = current_time;
        times[analytical_max_terms] = u;
    }

    // The entries that hold updates: one per step up to the term's count.
    const int m = static_cast<int>(
        std::min<unsigned long>(std::max<unsigned long>(step, 1ul), analytical_term_count));
    const CNodeHistory& h = node_history_registry[static_cast<std::size_t>(x)];
    const double* t = h.arrays.data() + static_cast<std::size_t>(2 * k) * analytical_max_terms;
    const double* v = t + analytical_max_terms;
    const double r = h.reference_values[static_cast<std::size_t>(k)];
    const double big_h = kappa * kPi;
    double sum = 0.0;
    for (int i = m - 1; i >= 1; --i)
    {
        const double w = i == m - 1 ? t[i - 1] - t[i] + (t[0] - t[i]) : t[0] - t[i + 1];
        sum += (1.0 / std::sqrt((t[0] - t[i]) * big_h) - 1.0 / std::sqrt(big_h * w)) * (v[i] - r);
    }
    const double first = std::sqrt((t[0] - t[1]) * big_h);

    double area = record.node_area;
    double limit = kNoLimit;
    if (area < kSmallestArea)
    {
        // A DOMAIN term: the node's share of the volumes around it.
        double volume = 0.0;
        double area_factor = 0.0;
        const MeshLib::CNode& n = *p->mesh->nodes[static_cast<std::size_t>(x)];
        for (const int e : n.connected_elements)
        {
            const MeshLib::CElem& element = *p->mesh->elements[static_cast<std::size_t>(e)];
            volume += element.volume / element.node_count;
            area_factor += element.area / element.node_count;
        }
        limit = area_factor * volume * u;
        area = 2.0 * volume;
    }
    // At step 1 the node value is the reference: no change, no flux.
    const double change = v[0] - r;
    double j = (sum - (change != 0.0 ? change / first : 0.0)) * f * analytical_factor * area;
    const double dt = p->StepSize();
    if (std::fabs(j) * dt > limit)
        j *= limit / (std::fabs(j) * dt);
    StoreLastSourceValue(x, k, j);
    return j;
}
