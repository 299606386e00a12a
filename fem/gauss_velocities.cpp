// Gauss-point Darcy velocities of the single-phase kinds and the advection
// matrix of the transport kinds built from them.

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

#include "base/fatal_error.h"
#include "fem/element_std.h"
#include "fem/element_std_internal.h"
#include "fem/gauss_values.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "process/process_lookup.h"

namespace FiniteElement
{
using namespace element_detail;

// Evaluates Darcy's law at the Gauss points: velocity = -(K / time_unit_factor) (grad p + density
// g). The result is built in velocity_work_ and StoreFirstPhaseVelocities then moves it into the
// element's record, so nothing reaches the record before all points are done.
void CFiniteElementStd::CalcMultiphaseGaussVelocities()
{
    // These kinds have velocity routines of their own and leave before the matrices are sized or
    // materials selected here.
    switch (process_kind)
    {
        case 3:
        case 11:
        case 12:
            CalcPhaseGaussVelocities();
            return;
        case 13:
            CalcGaussVelocities();
            return;
        default:
            break;
    }
    SizeElementMatrices();
    SelectMaterials();
    constexpr const char* kWhere = "CFiniteElementStd::CalcMultiphaseGaussVelocities";
    CElementGaussValues& record = GaussRecord(0, kWhere);
    // The slot is tested before GatherNodeValues uses it as a position in the process's node
    // values.
    if (primary_slot_new < 0)
        MissingVariable(process, primary_name_, kWhere);
    const int n = node_count;
    const int d = problem_dimension;
    GatherNodeValues(*process, primary_slot_new, nodes, n, nodal_new);

    // velocity_work_ holds one row per component with Cols() entries each. All three rows are
    // cleared, so the components beyond problem_dimension stay 0 in one and two dimensions.
    const int columns = record.velocity.Cols();
    double* v = velocity_work_;
    std::fill(v, v + 3 * columns, 0.0);
    // Gravity enters when the last decimal digit of coordinate_system is 2, as in 32. A hydraulic
    // head already contains the elevation, so a head-based variable must not get the term a second
    // time.
    const bool gravity = coordinate_system % 10 == 2 && !head_based && fluid->with_gravity;
    const double tu = time_unit_factor;
    // One velocity for every point when its gradient, tensor and density are
    // the same at each: computed at the last point, copied to the others.
    const bool tneq = process_kind == 14;
    const bool uniform =
        !tneq && UniformLaplaceCoefficient() && (!gravity || UniformFluidDensity());
    // In the uniform case the loop starts at the last point and runs once: with 8 points, g is 7
    // and nothing else.
    int gi = 0, gj = 0, gk = 0;
    for (int g = uniform ? gauss_point_count - 1 : 0; g < gauss_point_count; ++g)
    {
        // The point has to be selected first, because the gradients and shape values computed next
        // belong to it.
        GetGaussData(g, gi, gj, gk);
        GlobalShapeGradients(1);
        EvaluateShapeFunctions(1);
        // TNEQ: the tensor carries the density at the point's
        // theta-weighted state (kept in tneq_state), which the velocity
        // takes out again.
        double density = 1.0;
        if (tneq)
        {
            CalCoefLaplaceTNEQ(0);
            density = fluid->Density(tneq_state);
        }
        else
            CalCoefLaplace(true, 0);
        double gradient[3] = {0.0, 0.0, 0.0};
        // dshape stores the derivatives axis by axis: entry k * n + j is the derivative of
        // function j along axis k. For n = 4, the second axis starts at index 4.
        for (int k = 0; k < d; ++k)
            for (int j = 0; j < n; ++j)
                gradient[k] += dshape[k * n + j] * nodal_new[j];
        // Gravity acts along the last axis of the problem, so index 1 in two dimensions and index
        // 2 in three.
        if (gravity)
            gradient[d - 1] += (tneq ? density : fluid->Density()) * gravity_constant;
        for (int i = 0; i < d; ++i)
        {
            // Row i of the tensor times the gradient. Off-diagonal entries contribute, so an
            // anisotropic medium can have flow across the gradient. The density is 1 except for
            // TNEQ.
            double sum = 0.0;
            for (int j = 0; j < d; ++j)
                sum += coefficient_tensor[i * d + j] / density * gradient[j];
            // Subtracting from the cleared entry supplies the minus sign of Darcy's law: flow runs
            // from high to low potential.
            v[i * columns + g] -= sum / tu;
        }
    }
    if (uniform)
        for (int i = 0; i < d; ++i)
            for (int g = 0; g + 1 < gauss_point_count; ++g)
                v[i * columns + g] = v[i * columns + gauss_point_count - 1];
    StoreFirstPhaseVelocities(record);
}

// Copies velocity_work_ into the record and, when a matrix file is open, prints the velocities.
// The stream is returned, null without a file, so that a caller can append to the same element's
// output.
std::ostream* CFiniteElementStd::StoreFirstPhaseVelocities(CElementGaussValues& record)
{
    // The columns beyond the stored ones read 0 already.
    const int columns = record.velocity.Cols();
    // The row stride must be the Cols() with which the work array was filled, while the copy stops
    // at the stored columns. Using the stored count as stride would mix up the components.
    const int stored = record.velocity.StoredColumns();
    for (int i = 0; i < 3; ++i)
        for (int g = 0; g < stored; ++g)
            record.velocity(i, g) = velocity_work_[i * columns + g];
    std::ostream* out = MatrixFile();
    if (out != nullptr)
    {
        *out << "### Element: " << element_index << "\n";
        *out << "---Velocity of water "
             << "\n";
        record.velocity.Write(*out);
    }
    return out;
}

// Finds the FLUID_MOMENTUM process and the slots of its velocities once and keeps both in members.
// The search is repeated when the size of process_registry differs from the one remembered.
// Without such a process the result is null and momentum_slots_ must not be read.
CQVProcess* CFiniteElementStd::MomentumProcess(const char* where)
{
    if (momentum_for_count_ != process_registry.size())
    {
        momentum_process_ = PCSFindByTypeName("FLUID_MOMENTUM");
        if (momentum_process_ != nullptr)
        {
            // The slot found is the old time level; adding 1 selects the new level, whose values
            // CalcAdvection reads.
            static constexpr const char* kNames[3] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};
            for (int k = 0; k < 3; ++k)
                momentum_slots_[k] =
                    momentum_process_->RequireElementValueSlot(kNames[k], false, where) + 1;
        }
        // The count is kept after an unsuccessful search too, so a model without the process does
        // not search again for each element.
        momentum_for_count_ = process_registry.size();
    }
    return momentum_process_;
}

// Sums the element's advection matrix over the Gauss points: a carrier velocity scaled by its
// coefficient goes to AddAdvection, then the streamline diffusion is added if SUPG is on. It reads
// the velocities in the Gauss record, so these must have been computed beforehand.
void CFiniteElementStd::CalcAdvection()
{
    const CQVProcess& p = *process;
    // Without a coupled process only type codes 2 and 5 are handled; for others the function
    // returns with the advection matrix untouched.
    if (coupled_process == nullptr)
    {
        if (p.type_code != 2 && p.type_code != 5)
            return;
    }
    // Coupled to multiphase flow, the gas carries heat as well (vapour
    // mode): the mixture of dry gas and vapour with the heat capacity of the
    // second fluid.
    CFluidProperties* heat_carrier = nullptr;
    if (coupled_process != nullptr && coupled_process->type_code == 1212)
    {
        gas = MFPGet("GAS");
        if (gas == nullptr || fluid_registry.size() < 2 || fluid_registry[1] == nullptr)
            trx::FatalError(
                "Error: CFiniteElementStd::CalcAdvection: the heat carried by the gas of "
                "the MULTI_PHASE_FLOW process needs the fluid named GAS and a second "
                "fluid (.mfp)\n");
        heat_carrier = fluid_registry[1];
    }
    const bool supg = SupgMethod(p) > 0;

    constexpr const char* kWhere = "CFiniteElementStd::CalcAdvection";
    CElementGaussValues& record = GaussRecord(0, kWhere);
    // Called for its effect on momentum_process_ and momentum_slots_, which the loop below reads
    // directly.
    MomentumProcess(kWhere);
    // A component carried by the second phase takes its velocities.
    bool second_phase = false;
    // A missing component, a null entry or another transport_phase leaves the first phase as the
    // carrier.
    if (!component_registry.empty() && p.component_index >= 0)
    {
        const auto found = component_registry.find(p.component_index);
        second_phase = found != component_registry.end() && found->second != nullptr &&
                       found->second->transport_phase == 10;
    }
    const Math_Group::Matrix& velocity = record.PhaseVelocity(second_phase);
    const Math_Group::Matrix& gas_velocity = record.PhaseVelocity(true);
    // The loop reads one velocity column per Gauss point, so a shorter matrix has to stop the run
    // here. The check is limited to the case in which the gas velocities are used.
    if (heat_carrier != nullptr && gas_velocity.Cols() < gauss_point_count)
        trx::FatalError("Error: ", kWhere, ": element ", element_index,
                        " has no gas velocities for the heat the gas carries\n");
    if (second_phase && velocity.Cols() < gauss_point_count)
        trx::FatalError("Error: ", kWhere, ": element ", element_index,
                        " has no second-phase velocities for its gas-phase component\n");

    const int n = node_count;
    const int d = problem_dimension;
    *advection = 0.0;
    // The contributions below are added, hence the matrix is cleared first. Entry (i, j) lies at
    // a[i * stride + j], with the matrix's own column count as stride.
    double* a = Entries(advection);
    const int stride = advection->Cols();
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const double w = GetGaussData(g, gi, gj, gk);
        GlobalShapeGradients(1);
        EvaluateShapeFunctions(1);
        const double c = CalCoefAdvection();
        double v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = c * velocity(k, g);
        // The multiplier that the momentum velocity and the streamline term use below: c, unless
        // the gas branch replaces it.
        double factor = c;
        if (heat_carrier != nullptr)
        {
            point_pressure = InterpolateNodalValues(coupled_new, 1);
            point_gas_pressure = InterpolateNodalValues(coupled2_new, 1);
            // The nodal temperature is converted to kelvin, since the gas law and the exponential
            // below need an absolute temperature.
            const double T = InterpolateNodalValues(nodal_new, 1) + kCelsiusToKelvin;
            point_temperature = T;
            point_liquid_density = fluid->Density();
            // Kelvin's equation: the pressure lowers the vapour density below saturation. At
            // point_pressure = 0 the exponent is 0 and the saturated density remains.
            point_vapour_density =
                SaturatedVapourDensity(T) * std::exp(-kWaterMolarMass * point_pressure /
                                                     (point_liquid_density * kGasConstant * T));
            // The ideal gas law turns the vapour density into its partial pressure. What is left
            // of the gas pressure is the dry gas's share, so both densities can be added to give
            // the mixture.
            point_vapour_pressure = point_vapour_density * kGasConstant * T / kWaterMolarMass;
            double state[3] = {point_gas_pressure - point_vapour_pressure, T, 0.0};
            point_gas_density = gas->Density(state) + point_vapour_density;
            factor = heat_carrier->SpecificHeatCapacity() * point_gas_density;
            // The gas contribution comes on top of the liquid's c * velocity set above.
            for (int k = 0; k < 3; ++k)
                v[k] += factor * gas_velocity(k, g);
        }
        // With a momentum process its velocity replaces what was assembled above. It is an element
        // value and therefore the same at each Gauss point.
        if (momentum_process_ != nullptr)
            for (int k = 0; k < 3; ++k)
                v[k] =
                    factor * momentum_process_->ElementValueAt(element_index, momentum_slots_[k]);
        AddAdvection(a, stride, shape, dshape, n, d, v, w);
        if (!supg)
            continue;
        // The streamline diffusion a tau W_i W_j of the raw velocity (the
        // first phase's, or the momentum process's).
        double u[3];
        // u is left unscaled because the factor enters through f below; scaling it here would
        // count the coefficient twice.
        for (int k = 0; k < 3; ++k)
            u[k] = momentum_process_ != nullptr
                       ? momentum_process_->ElementValueAt(element_index, momentum_slots_[k])
                       : record.velocity(k, g);
        double tau = 0.0;
        CalcSUPGWeightingFunction(u, g, tau, supg_weights);
        const double f = w * factor * tau;
        // Adds f times the outer product of the weights, a symmetric matrix. With f = 2 and
        // weights -0.5 and 0.5 the rows gain (0.5, -0.5) and (-0.5, 0.5).
        for (int i = 0; i < n; ++i)
        {
            double* row = a + i * stride;
            const double fi = f * supg_weights[i];
            for (int j = 0; j < n; ++j)
                row[j] += fi * supg_weights[j];
        }
    }
}
// Interpolates the nodal velocities of a DUMUX process to the Gauss points and overwrites the
// chosen phase's record with them. Returns the component means before and after as text, in two
// dimensions "; old x; old y; new x; new y"; for another simulator the text is empty and the
// record unchanged.
std::string CFiniteElementStd::GaussPointVelocitiesFromDuMux(const int* slots,
                                                             const CQVProcess* source, int phase)
{
    constexpr const char* kWhere = "CFiniteElementStd::GaussPointVelocitiesFromDuMux";
    std::string text;
    if (source->simulator != "DUMUX")
        return text;
    if (phase != 0 && phase != 1)
        trx::FatalError(
            "The program is canceled because there is a phase used which is not "
            "considered yet!\n");
    CElementGaussValues& record = GaussRecord(0, kWhere);
    // This test must come before the reference below dereferences velocity_phase2.
    if (phase == 1 && record.velocity_phase2 == nullptr)
        trx::FatalError("Error: ", kWhere, ": the Gauss-point record of element ", element_index,
                        " keeps no velocities of a second phase\n");
    GaussSlotMatrix& velocity = phase == 0 ? record.velocity : *record.velocity_phase2;
    const int n = node_count;
    const int d = std::min(problem_dimension, 3);
    double values[3][kMaxElementNodes];
    // All three slots have to be valid even in two dimensions, although only the first d
    // components are interpolated.
    for (int i = 0; i < 3; ++i)
    {
        if (slots[i] < 0)
            MissingVariable(source,
                            i == 0   ? "VELOCITY_X"
                            : i == 1 ? "VELOCITY_Y"
                                     : "VELOCITY_Z",
                            kWhere);
        GatherNodeValues(*source, slots[i], nodes, n, values[i]);
    }
    // The values at each Gauss point of the element's rule.
    double old_mean[3] = {0.0, 0.0, 0.0};
    double new_mean[3] = {0.0, 0.0, 0.0};
    int gi = 0, gj = 0, gk = 0;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        SetGaussPoint(g, gi, gj, gk);
        EvaluateShapeFunctions(1);
        for (int i = 0; i < d; ++i)
        {
            const double value = InterpolateNodalValues(values[i], 1);
            // The stored value is read before it is overwritten two lines below. The means are
            // plain averages over the points, without quadrature weights.
            old_mean[i] += velocity(i, g) / gauss_point_count;
            new_mean[i] += value / gauss_point_count;
            velocity(i, g) = value;
        }
    }
    std::ostringstream report;
    for (const double* means : {old_mean, new_mean})
        for (int i = 0; i < d; ++i)
            report << "; " << means[i];
    return report.str();
}

}  // namespace FiniteElement
