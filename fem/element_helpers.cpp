// Element helpers around the assembly: element means of Gauss-point
// velocities and TNEQ reaction values, upwind direction, weights and node,
// the quadratic node coordinates and the labelled matrix dump.

#include <cmath>
#include <iostream>

#include "base/fatal_error.h"
#include "fem/element_std.h"
#include "fem/element_std_internal.h"
#include "fem/gauss_values.h"
#include "materials/fluid_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"

namespace FiniteElement
{
using namespace element_detail;

namespace
{
// Small per-element calculations on Gauss-point records, nodal values and node coordinates, used
// around the matrix assembly. Two of them reduce point values to plain means, and the reaction one
// also moves the new values into the old slots. UpwindAlpha turns the velocity at the first Gauss
// point into a scaled direction of the form UpwindSummand takes, while UpwindElement picks one
// upstream node from the potentials. They work on the element currently set, and value slots are
// looked up once and then kept in members.
constexpr const char* kImpossibleUpwindNode = "UpwindElement is failed. Impossible node index!!!\n";
constexpr const char* kWrongUpwindPhase = "Phase number is wrong in UpwindElement.\n";
// The bound of the potentials UpwindElement compares: 2^1022.
const double kLargePotential = std::ldexp(1.0, 1022);

// Serves two cases of UpwindElement: a method other than 1, and a search that ended without a
// node.
[[noreturn]] void ImpossibleUpwindNode()
{
    trx::FatalError(kImpossibleUpwindNode, "Pmin = ", kLargePotential, "\n");
}
}  // namespace

// Plain mean of one velocity component over the Gauss points, without their weights. GaussRecord
// takes an offset from the current element, so e is made relative; the point count is that of the
// element currently set.
double CFiniteElementStd::ElementAverageVelocity(long e, bool second_phase, int component)
{
    const CElementGaussValues& record = GaussRecord(e - element_index, "ElementAverageVelocity");
    const Math_Group::Matrix& v = record.PhaseVelocity(second_phase);
    const int count = gauss_point_count;
    // A record with fewer columns than points, or a component outside its rows, gives 0 instead of
    // reading past the matrix.
    if (count <= 0 || v.Cols() < count || component < 0 || component >= v.Rows())
        return 0.0;
    double sum = 0.0;
    for (int g = 0; g < count; ++g)
        sum += v(component, g);
    return sum / count;
}

void CFiniteElementStd::ElementAverageReactionValues(long e)
{
    CQVProcess& p = *process;
    if (!reaction_slots_resolved_)
    {
        // The slot lookup by name runs only on the first call; later calls for any element use the
        // kept indices.
        constexpr const char* kWhere = "CFiniteElementStd::ElementAverageReactionValues";
        solid_density_element_slot_ = p.RequireElementValueSlot("SOLID_DENSITY", false, kWhere);
        reaction_rate_element_slot_ = p.RequireElementValueSlot("REACT_RATE", false, kWhere);
        reaction_slots_resolved_ = true;
    }
    const int density = solid_density_element_slot_;
    const int rate = reaction_rate_element_slot_;
    // The slot found by name holds the old value and the next one the new value. The new value has
    // to move down before the means below overwrite it.
    p.SetElementValueAt(e, density, p.ElementValueAt(e, density + 1));
    p.SetElementValueAt(e, rate, p.ElementValueAt(e, rate + 1));
    CElementGaussValues& gauss = GaussRecord(0, "ElementAverageReactionValues");
    // Without point values the old slots are already updated and the new ones keep what they had.
    if (gauss.tneq == nullptr)
        return;
    CElementGaussValues::TneqValues& record = *gauss.tneq;
    const int count = std::min(gauss_point_count, static_cast<int>(record.solid_density_new.size()));
    if (count <= 0 || record.reaction_rate.size() < static_cast<std::size_t>(count))
        return;
    double density_sum = 0.0;
    double rate_sum = 0.0;
    for (int g = 0; g < count; ++g)
    {
        // The point density moves from new to old as well, so that points and element means step
        // forward together. The reaction rate has no such copy at the points.
        record.solid_density_old[static_cast<std::size_t>(g)] =
            record.solid_density_new[static_cast<std::size_t>(g)];
        density_sum += record.solid_density_new[static_cast<std::size_t>(g)];
        rate_sum += record.reaction_rate[static_cast<std::size_t>(g)];
    }
    // Point densities of 2 and 4 give a new element value of 3; the weights of the points play no
    // part.
    p.SetElementValueAt(e, density + 1, density_sum / count);
    p.SetElementValueAt(e, rate + 1, rate_sum / count);
}

// Writes three entries to alpha, whatever the element dimension. They stay 0 when the velocity
// vanishes.
void CFiniteElementStd::UpwindAlpha(double* alpha)
{
    alpha[0] = alpha[1] = alpha[2] = 0.0;
    double v[3] = {0.0, 0.0, 0.0};
    const CElementGaussValues& first = GaussRecord(0, "UpwindAlpha");
    for (int k = 0; k < 3; ++k)
        v[k] = first.velocity(k, 0);
    // The second phase's record, where a second set of records exists.
    const long elements = process->mesh ? static_cast<long>(process->mesh->elements.size()) : 0;
    // Records of the second phase follow those of all elements: with 100 elements, element 7 has
    // its second record at index 107.
    const long second = element_index + elements;
    if (elements > 0 && second < static_cast<long>(gauss_values_registry.size()) &&
        gauss_values_registry[static_cast<std::size_t>(second)] != nullptr)
    {
        const CElementGaussValues& r = *gauss_values_registry[static_cast<std::size_t>(second)];
        if (r.velocity.Cols() > 0)
            for (int k = 0; k < 3; ++k)
                v[k] += r.velocity(k, 0);
    }
    for (int k = 0; k < 3; ++k)
        v[k] *= time_unit_factor;
    // The Jacobian is set at this point before the product below reads it; only the first dim
    // velocity components enter.
    EvaluateJacobian(1);
    CurrentJacobian();
    const int dim = element_dimension;
    double natural[3] = {0.0, 0.0, 0.0};
    double norm = 0.0;
    for (int j = 0; j < dim; ++j)
    {
        for (int k = 0; k < dim; ++k)
            natural[j] += jacobian[j * dim + k] * v[k];
        norm += natural[j] * natural[j];
    }
    norm = std::sqrt(norm);
    // A vanishing velocity has no direction, and leaving here also avoids dividing by a norm near
    // 0.
    if (norm <= kEpsilon)
        return;
    const double parameter = process->numerics ? process->numerics->upwinding_parameter : 0.0;
    // The minus sign turns alpha against the flow. With a natural velocity of (3, 4), a norm of 5
    // and a parameter of 0.5, alpha is about (-0.3, -0.4).
    for (int j = 0; j < dim; ++j)
        alpha[j] = -(parameter * natural[j]) / (norm + kEpsilon);
}

// Gives each node the product of its natural shape gradient with alpha. The gradients are stored
// row by row, so direction m of node a is at m * n + a, and summand needs room for node_count
// values.
void CFiniteElementStd::UpwindSummand(int g, int& i, int& j, int& k, const double* alpha,
                                      double* summand)
{
    GetGaussData(g, i, j, k);
    double gradients[3 * kMaxElementNodes];
    grad_shape_function(gradients, unit);
    const int n = node_count;
    for (int a = 0; a < n; ++a)
    {
        double s = 0.0;
        for (int m = 0; m < element_dimension; ++m)
            s += gradients[m * n + a] * alpha[m];
        summand[a] = s;
    }
}

int CFiniteElementStd::UpwindElement(int method, int phase)
{
    // Method 1 is the only one accepted; any other ends the run before a slot is looked up.
    if (method != 1)
        ImpossibleUpwindNode();
    if (phase != 0 && phase != 1)
        trx::FatalError(kWrongUpwindPhase);
    constexpr const char* kWhere = "CFiniteElementStd::UpwindElement";
    // The saturation process of a two-phase pair moves with the pressures
    // of its pressure process.
    const CQVProcess& p = process_kind == 3 && process->process_number == 1 &&
                                  coupled_process != nullptr
                              ? *coupled_process
                              : *process;
    // A negative slot means not yet looked up. The pressure is read from the slot after the one
    // found by name, the capillary pressure from its own slot.
    if (upwind_pressure_slot_ < 0)
        upwind_pressure_slot_ = p.RequireNodeValueSlot("PRESSURE1", false, kWhere) + 1;
    if (phase == 1 && upwind_capillary_slot_ < 0)
        upwind_capillary_slot_ = p.RequireNodeValueSlot("PRESSURE_CAP", false, kWhere);
    // Under gravity a phase's potential adds rho g z (z upward): at equal
    // pressures the phase flows down.
    const bool gravity =
        coordinate_system % 10 == 2 && fluid != nullptr && fluid->with_gravity && !head_based;
    const double weight = gravity ? GravityDensity(PhaseDensity(phase)) : 0.0;
    // The phase flows from the node of largest potential: that node is
    // upstream.
    double largest = -kLargePotential;
    int upwind = -1;
    for (int i = 0; i < node_count; ++i)
    {
        double potential = p.NodeValueAt(nodes[i], upwind_pressure_slot_);
        if (phase == 1)
            potential += p.NodeValueAt(nodes[i], upwind_capillary_slot_);
        if (gravity)
            potential += weight * mesh_element->nodes[i]->z;
        // The strict comparison keeps the first of equal nodes: potentials 100, 300, 300 choose
        // node 1. A NaN never compares larger, so if all are NaN the index stays -1 and the run
        // ends below.
        if (potential > largest)
        {
            largest = potential;
            upwind = i;
        }
    }
    if (upwind < 0)
        ImpossibleUpwindNode();
    return upwind;
}

// Extends the local coordinates to the quadratic nodes, with the vertical axis moved to where the
// problem dimension expects it.
void CFiniteElementStd::LoadQuadraticNodeCoordinates()
{
    SetOrder(2);
    const int available = static_cast<int>(mesh_element->nodes.Size());
    // The smallest of three limits, so neither the mesh element's node list nor the coordinate
    // arrays are overrun.
    const int last = std::min(node_count_hq, std::min(available, kMaxElementNodes));
    auto set = [&](int i, double x, double y, double z)
    {
        node_x[i] = x;
        node_y[i] = y;
        node_z[i] = z;
    };
    if (coordinate_system % 10 == 2)
    {
        // In 1-D and 2-D all nodes are written because the axes are swapped: a 2-D node at (1, 0,
        // 5) becomes (1, 5, 0). In 3-D nothing is swapped, so only the nodes from node_count on
        // are added.
        for (int i = problem_dimension == 3 ? node_count : 0; i < last; ++i)
        {
            const MeshLib::CNode& p = *mesh_element->nodes[i];
            if (problem_dimension == 1)
                set(i, p.z, p.y, p.x);
            else if (problem_dimension == 2)
                set(i, p.x, p.z, p.y);
            else
                set(i, p.x, p.y, p.z);
        }
    }
    else if (problem_dimension < 3)
        for (int i = node_count; i < last; ++i)
        {
            const MeshLib::CNode& p = *mesh_element->nodes[i];
            set(i, p.x, p.y, p.z);
        }
    // Comes last, once the coordinate arrays have their final values.
    NodeCoordinatesReloaded();
}

// Does nothing without an output stream. The mass comes from mass_multi where mass is null;
// advection and coupling are optional, while the Laplace, auxiliary, right-hand side and stiffness
// objects must exist.
void CFiniteElementStd::DumpAuxMatrix(const std::string& label)
{
    std::ostream* out = MatrixFile();
    if (out == nullptr)
        return;
    *out << "### Mark: " << label << "\n";
    *out << "### Element: " << element_index << "\n";
    *out << "---Mass matrix: " << "\n";
    (mass != nullptr ? mass : mass_multi)->Write(*out);
    *out << "---Laplacian matrix: " << "\n";
    laplace->Write(*out);
    *out << "---AuxMatrix1 matrix: " << "\n";
    aux_matrix1->Write(*out);
    if (advection != nullptr)
    {
        *out << "---Advective matrix: " << "\n";
        advection->Write(*out);
    }
    if (coupling_matrix != nullptr)
    {
        *out << "---Strain couping matrix: " << "\n";
        coupling_matrix->Write(*out);
    }
    *out << "---RHS: " << "\n";
    rhs->Write(*out);
    *out << "\n";
    *out << "Stiffness: " << "\n";
    stiffness->Write(*out);
    *out << "\n";
}
}  // namespace FiniteElement
