// The dynamic deformation process: its unknowns are acceleration and
// pressure-rate increments; displacements, velocities and the pore pressure
// follow from the Newmark-type integration, and the Dirichlet conditions on
// displacement, velocity and PRESSURE1 turn into conditions on the
// increments and into node values.

#include <iostream>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "base/program_exit.h"
#include "control/numerics.h"
#include "control/time_curves.h"
#include "control/time_discretization.h"
#include "fem/deformation_element.h"
#include "math/dirichlet_residual.h"
#include "math/eqs_record.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_node.h"
#include "process/boundary_condition.h"
#include "process/deformation_process.h"

namespace process
{
namespace
{
constexpr const char* kWhere = "CalcBC_or_SecondaryVariable_Dynamics";
constexpr const char* kUnknownVariable =
    "No such primary variable found in CalcBC_or_SecondaryVariable_Dynamics.\n";
constexpr double kDefaultBeta0 = 0.515;
}  // namespace

// Serves two moments of a step. With true, called from GlobalAssembly, it changes only the
// equation system; with false it writes the prescribed node values and then integrates every
// displacement, velocity and pressure that no condition has fixed.
void CQVProcessDeformation::CalcBC_or_SecondaryVariable_Dynamics(bool into_equations)
{
    static constexpr const char* kDisplacement[3] = {"DISPLACEMENT_X1", "DISPLACEMENT_Y1",
                                                     "DISPLACEMENT_Z1"};
    static constexpr const char* kVelocity[3] = {"VELOCITY_DM_X", "VELOCITY_DM_Y", "VELOCITY_DM_Z"};
    static constexpr const char* kAcceleration[3] = {"ACCELERATION_X1", "ACCELERATION_Y1",
                                                     "ACCELERATION_Z1"};
    // The tens digit of the coordinate system gives the dimension: 32 / 10 is 3, so d is 3, while
    // 21 / 10 is 2. Codes below 20 also work with two components.
    const int d = mesh->coordinate_system / 10 == 3 ? 3 : 2;
    const int rate = RequireNodeValueSlot("PRESSURE_RATE1", false, kWhere);
    const int pressure = RequireNodeValueSlot("PRESSURE1", false, kWhere);
    int displacement[3] = {};
    int velocity[3] = {};
    int acceleration[3] = {};
    // The position in this list is the condition's number j further down. In two dimensions 0 and
    // 1 are displacements, 2 and 3 velocities and 4 is PRESSURE1; in three dimensions PRESSURE1 is
    // 6, so the bits of `given` fit in one unsigned char. The order of the push_back calls must
    // not change.
    std::vector<std::string> names;
    for (int k = 0; k < d; ++k)
    {
        displacement[k] = RequireNodeValueSlot(kDisplacement[k], false, kWhere);
        velocity[k] = RequireNodeValueSlot(kVelocity[k], false, kWhere);
        acceleration[k] = RequireNodeValueSlot(kAcceleration[k], false, kWhere);
        names.push_back(kDisplacement[k]);
    }
    for (int k = 0; k < d; ++k)
        names.push_back(kVelocity[k]);
    names.push_back("PRESSURE1");

    const double dt = time_record != nullptr ? time_record->step_size : current_dt;
    const double beta0 = numerics != nullptr && numerics->HasDynamicParameters()
                             ? numerics->dynamic_damping[0]
                             : kDefaultBeta0;
    const double beta1 = deformation_element->beta1;
    const long all_nodes = mesh->all_node_count;
    const long linear_nodes = mesh->linear_node_count;
    // Blocks 0 to d - 1 hold the saved accelerations of the displacement components, block d the
    // saved pressure rate. Without a saved solution they all count as zero.
    const auto saved = [&](int block, long node)
    {
        return saved_solution.empty()
                   ? 0.0
                   : saved_solution[static_cast<std::size_t>(dof_shift[block] + node)];
    };
    // Bit k: displacement k given; d + k: velocity k; 2 d: PRESSURE1.
    std::vector<unsigned char> given(into_equations ? 0 : static_cast<std::size_t>(all_nodes), 0);

    for (const CBCNodeRecord* r : bc_node_records)
    {
        int j = 0;
        while (j < static_cast<int>(names.size()) &&
               names[static_cast<std::size_t>(j)] != r->variable_name)
            ++j;
        // A name outside the list ends the run. This includes DISPLACEMENT_Z1 and VELOCITY_DM_Z
        // when d is 2, because the list then holds X and Y only.
        if (j == static_cast<int>(names.size()))
        {
            std::cout << kUnknownVariable;
            trx::ExitProgram(1);
        }
        const long node = r->geo_node_number;
        if (node < 0 || node >= all_nodes || !mesh->nodes[static_cast<std::size_t>(node)]->marked)
            continue;
        double value = r->node_value;
        if (r->CurveIndex > 0)
        {
            int valid = 1;
            const double factor = GetCurveValue(r->CurveIndex, 0, current_time, valid);
            // A curve that gives no valid value drops the condition for this call. When node
            // values are written, its bit then stays unset and the node is integrated like a free
            // one.
            if (!valid)
                continue;
            value *= factor;
        }
        // Records name mesh nodes, but equations, node values and `given` are all addressed by the
        // node's equation index from here on.
        const long e = mesh->nodes[static_cast<std::size_t>(node)]->eqs_index;
        // The prescribed increment is zero, whatever the value of the condition; the value itself
        // is written by the call with false. PRESSURE1 is number 2 d in the name list but block d
        // in the equations, so in two dimensions j = 4 leads to dof_shift[2].
        if (into_equations)
        {
            // The increments are fixed; a pressure lives on the corner nodes.
            if (j < d)
                MXRandbed(static_cast<int>(eqs->Row(e + dof_shift[j])), 0.0, eqs->b.data());
            else if (j == 2 * d && e < linear_nodes)
                MXRandbed(static_cast<int>(eqs->Row(e + dof_shift[d])), 0.0, eqs->b.data());
            continue;
        }
        given[static_cast<std::size_t>(e)] |= static_cast<unsigned char>(1u << j);
        // A prescribed displacement is held still: velocity is zeroed along with the slot after
        // the acceleration, and the bit set above keeps the integration from moving the node in
        // this direction again.
        if (j < d)
        {
            SetNodeValueAt(e, displacement[j], value);
            SetNodeValueAt(e, velocity[j], 0.0);
            SetNodeValueAt(e, acceleration[j] + 1, 0.0);
        }
        else if (j < 2 * d)
        {
            const int k = j - d;
            const double da = NodeValueAt(e, acceleration[k]);
            // The displacement advances with the prescribed velocity plus the acceleration share.
            // With dt = 0.1, value = 2, da = 1, a saved value of 3 and beta1 = 0.5 it grows by 0.2
            // + 3.5 * 0.01 / 2 = 0.2175. This must stay the only update of the component, which is
            // why the loop below also tests the velocity bit.
            SetNodeValueAt(e, displacement[k],
                           NodeValueAt(e, displacement[k]) + value * dt +
                               (beta1 * da + saved(k, e)) * dt * dt / 2.0);
            SetNodeValueAt(e, velocity[k], value);
        }
        else
        {
            SetNodeValueAt(e, pressure, value);
            SetNodeValueAt(e, rate + 1, 0.0);
        }
    }
    if (into_equations)
        return;

    // Runs after all conditions are in, since it depends on the complete set of bits. Each
    // direction is tested separately, so a node fixed in x is still integrated in y.
    for (long node = 0; node < all_nodes; ++node)
    {
        const unsigned bits = given[static_cast<std::size_t>(node)];
        for (int k = 0; k < d; ++k)
        {
            // A velocity condition has moved its node already.
            if (bits & ((1u << k) | (1u << (d + k))))
                continue;
            const double da = NodeValueAt(node, acceleration[k]);
            const double s = saved(k, node);
            // The old velocity is read before it is overwritten, because both the displacement and
            // the new velocity start from it. With v = 2, da = 1, s = 3, dt = 0.1 and beta0 =
            // 0.515 the new velocity is 2 + 0.0515 + 0.3 = 2.3515.
            const double v = NodeValueAt(node, velocity[k]);
            SetNodeValueAt(
                node, displacement[k],
                NodeValueAt(node, displacement[k]) + dt * v + (s + beta1 * da) * dt * dt / 2.0);
            SetNodeValueAt(node, velocity[k], v + beta0 * dt * da + dt * s);
        }
    }
    // Pressures live on the corner nodes only, so the loop stops at linear_nodes. A node with a
    // PRESSURE1 condition keeps the value written above.
    for (long node = 0; node < linear_nodes; ++node)
        if (!(given[static_cast<std::size_t>(node)] & (1u << (2 * d))))
            SetNodeValueAt(node, pressure,
                           NodeValueAt(node, pressure) + beta0 * dt * NodeValueAt(node, rate) +
                               dt * saved(d, node));
}
}  // namespace process
