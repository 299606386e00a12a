// The continuum Gauss loop of the deformation element: the constitutive
// models of the solids (one table row per model), the extra strains of
// temperature, swelling and creep, the swelling pressure, and each Gauss
// point's share of the element matrices; the stiffness and coupling blocks
// into the global matrix.

#include <algorithm>
#include <cmath>

#include "base/fatal_error.h"
#include "fem/deformation_element.h"
#include "materials/medium_properties.h"
#include "math/dense_matrix.h"
#include "math/matrix_interface.h"
#include "mechanics/deformation_globals.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mesh/mesh_element.h"
#include "process/process.h"

namespace FiniteElement
{
namespace
{
// The stress integration of one Gauss point g: on entry element.stress
// holds the elastic trial increment, on return the new total stress; true
// when the model's tangent (element.tangent) applies at this point.
using StressIntegration = bool (*)(CFiniteElementVec& element, int g, int update);

// Adds the stress at the start of the step to the trial increment: an increment of 2 on a stress
// of 5 gives 7. The false result makes the loop use the elasticity matrix as the tangent.
bool IntegrateElastic(CFiniteElementVec& e, int g, int)
{
    const Math_Group::Matrix& current = *e.record->current_stress;
    for (int c = 0; c < e.stress_components; ++c)
        e.stress[c] += current(c, g);
    return false;
}

bool IntegrateDruckerPrager(CFiniteElementVec& e, int g, int update)
{
    double multiplier = 0.0;
    // The plastic multiplier found by the integration is needed for the tangent. An elastic point
    // returns early and leaves the tangent matrix as it was, which does no harm because the loop
    // then ignores it.
    if (!e.solid->StressIntegrationDruckerPrager(g, *e.record, e.stress, multiplier, update))
        return false;
    e.solid->DruckerPragerTangent(*e.tangent, multiplier, e.element_dimension);
    return true;
}

bool IntegrateDruckerPragerDirect(CFiniteElementVec& e, int g, int update)
{
    if (!e.solid->StressIntegrationDruckerPragerDirect(g, *e.record, e.stress, update))
        return false;
    *e.tangent = *e.elasticity;
    // The tangent is made by changing the matrix in element.tangent, not in element.elasticity,
    // because the elasticity matrix made before the loop is still read at later Gauss points.
    e.solid->TangentDruckerPragerDirect(*e.tangent);
    return true;
}

bool IntegrateDruckerPragerTension(CFiniteElementVec& e, int g, int update)
{
    CSolidProperties& s = *e.solid;
    double fraction = 0.0;
    // The region tells where the stress came back to: 0 is elastic, 1 the shear surface, 2 the
    // tension cut-off, and any other value takes the stored tangent. The fraction is filled by the
    // integration and passed on to the last two.
    const int region = s.StressIntegrationDruckerPragerTension(g, *e.elasticity, *e.record,
                                                               e.stress, update, fraction);
    if (region == 0)
        return false;
    *e.tangent = *e.elasticity;
    if (region == 1)
        s.TangentDruckerPragerShear(*e.tangent);
    else if (region == 2)
        s.TangentTensionCutoff(*e.tangent, fraction);
    else
        s.UseStoredTangentTension(*e.tangent, fraction);
    return true;
}

// Cam-Clay integrates the strain increment in element.stress itself and
// leaves its pressure-dependent moduli in the solid; its tangent always
// applies.
bool IntegrateCamClay(CFiniteElementVec& e, int g, int update)
{
    CSolidProperties& s = *e.solid;
    // Type 3 hands the suction to the variant through entries 7 and 8 of the modulus data. They
    // are interpolated anew at each Gauss point and must be set before the call that follows.
    if (s.swelling_pressure_type == 3)
    {
        (*s.youngs_modulus_data)(7) = e.InterpolateNodalValues(e.suction_old, 1);
        (*s.youngs_modulus_data)(8) = e.InterpolateNodalValues(e.suction_change, 1);
        s.StressIntegrationCamClayVariant(g, *e.record, e.stress, *e.tangent, update,
                                          deformation_coupling_mode);
    }
    else
        s.StressIntegrationCamClay(g, *e.record, e.stress, *e.tangent, update,
                                   deformation_coupling_mode);
    return true;
}

// Mohr-Coulomb (model 4) and micro-structure (model 44) leave the tangent
// of a plastic point in the solid.
bool IntegrateMohrCoulomb(CFiniteElementVec& e, int g, int update)
{
    // A result of 0 means an elastic point. The tangent left in the solid belongs to the point
    // just integrated, so it has to be fetched before the next point is treated.
    if (e.solid->StressIntegrationMohrCoulomb(g, *e.record, e.stress, update, *e.elasticity,
                                              e.process->newton_step) == 0)
        return false;
    e.solid->UseStoredTangent(*e.tangent);
    return true;
}

bool IntegrateMicroStructure(CFiniteElementVec& e, int g, int update)
{
    if (e.solid->StressIntegrationMicroStructure(g, *e.record, e.stress, update, *e.elasticity) ==
        0)
        return false;
    e.solid->UseStoredTangent(*e.tangent);
    return true;
}

// Single yield surface (model 2) writes its consistent tangent itself.
bool IntegrateSingleYieldSurface(CFiniteElementVec& e, int g, int update)
{
    // Only a positive result makes the loop use the tangent.
    return e.solid->MatCalcStressWM(g, *e.record, *e.elasticity, *e.tangent, e.stress, update,
                                    deformation_coupling_mode) > 0;
}

// One row per plasticity model of the solids. The elasticity matrix is made
// before the Gauss loop unless the model builds its own (it then integrates
// the strain increment, not the elastic trial increment); a model without a
// stress integration is refused when an element meets it.
struct ConstitutiveModel
{
    int model;
    const char* name;
    // False has a further effect: the loop builds the isotropic matrix after the integration, when
    // extra strains need it, from the moduli the model left in the solid.
    bool elasticity_before_loop;
    // The Drucker-Prager coefficients of the element before its loop.
    bool drucker_prager;
    // Null only in a refused row; ModelOf ends the run there, so the loop never calls a null
    // pointer.
    StressIntegration integrate;
    // The model has no stress integration at all: a solid that asks for it
    // is refused.
    bool refused;
};

// Rows are found by their number, so their order is free. A new model needs one row here and an
// integration function that keeps to the contract of StressIntegration.
constexpr ConstitutiveModel kConstitutiveModels[] = {
    {-1, "elastic", true, false, IntegrateElastic, false},
    {1, "DRUCKER-PRAGER", true, true, IntegrateDruckerPrager, false},
    {2, "SINGLE_YIELD_SURFACE", true, false, IntegrateSingleYieldSurface, false},
    {3, "CAM-CLAY", false, false, IntegrateCamClay, false},
    {4, "MOHR-COULOMB", true, false, IntegrateMohrCoulomb, false},
    {5, "HOEK-BROWN", true, false, nullptr, true},
    {10, "DRUCKER-PRAGER with NORETURNMAPPING", true, true, IntegrateDruckerPragerDirect, false},
    {11, "DRUCKER-PRAGER with TENSIONCUTOFF", true, true, IntegrateDruckerPragerTension, false},
    {44, "micro-structure", true, false, IntegrateMicroStructure, false},
};

// The reference points into the constant table and stays valid. A refused model and an unknown
// number both end the run before any Gauss point is computed.
const ConstitutiveModel& ModelOf(const CSolidProperties& solid)
{
    for (const ConstitutiveModel& row : kConstitutiveModels)
        if (row.model == solid.plasticity_model)
        {
            if (row.refused)
                trx::FatalError("Error: the solid ", solid.Describe(),
                                " asks for plasticity model ", row.model, " (", row.name,
                                "), which has no stress integration: the deformation process "
                                "cannot use it\n");
            return row;
        }
    trx::FatalError("Error: the solid ", solid.Describe(), " asks for plasticity model ",
                    solid.plasticity_model, ", which the deformation element does not know\n");
}
}  // namespace

// Serves two passes. With update 1 the stresses and strains of the converged step are stored and
// nothing is assembled; otherwise each Gauss point adds its share to the element matrices and the
// right-hand side. Both go through the same stress computation, so the stored stresses match the
// iterated ones.
void CFiniteElementVec::AssembleContinuum(int update)
{
    const int ns = stress_components;
    const int n = node_count_hq;
    CSolidProperties& s = *solid;
    const ConstitutiveModel& model = ModelOf(s);
    if (model.drucker_prager)
        s.DruckerPragerParameters();

    // Before the loop: thermal expansion, swelling rate, temperatures.
    const double alpha = s.thermal_expansion > 0.0 ? s.thermal_expansion : 0.0;
    const bool swelling = medium->porosity_model == 4;
    // The rate stays zero without a flow process. The element value is shared out over the axes:
    // 0.003 in a solid element gives 0.001 for each direction.
    double swelling_rate = 0.0;
    if (swelling && flow_process != nullptr)
        swelling_rate =
            flow_process->ElementValueAt(
                element_index, flow_process->RequireElementValueSlot(
                                   "n_sw_rate", true, "CFiniteElementVec::AssembleContinuum")) /
            element_dimension;
    // The old temperature lies in the slot and the new one in the slot after it. Only the linear
    // nodes carry temperatures.
    if (heat_coupled)
        for (int j = 0; j < node_count; ++j)
        {
            const double t_new = heat_process->NodeValueAt(nodes[j], temperature_slot + 1);
            temperature_new[j] = t_new;
            temperature_change[j] = t_new - heat_process->NodeValueAt(nodes[j], temperature_slot);
        }

    Math_Group::Matrix& De = *elasticity;
    // Type 2 is left out because its modulus depends on the strain at the point; that matrix is
    // built inside the loop.
    if (model.elasticity_before_loop && s.youngs_modulus_type != 2)
    {
        if (s.youngs_modulus_type >= 10 && s.youngs_modulus_type <= 13)
            De = *s.anisotropic_elasticity;
        else
        {
            s.CalcLameConstants();
            s.IsotropicElasticityMatrix(element_dimension, De);
        }
    }
    if (s.e_function_type > 0)
        De *= s.YoungsModulusFunctionFactor(element_dimension, *record, gauss_point_count);
    const bool extra_strains = swelling || heat_coupled || s.creep_model > 0;
    const bool lubby2 = s.creep_model == 1000;
    if (lubby2)
        s.ZeroCreepStrain();
    const double dt = StepSize();
    // Temperatures, pressures and saturations live on the linear nodes, so their interpolation
    // needs the linear shape functions beside the displacement functions.
    const bool linear_functions = heat_coupled || flow_kind != -1;
    const bool time_dependent = s.time_dependent_mode > 0 && process->excavation_material_group < 0;
    const Math_Group::Matrix& current = *record->current_stress;
    const Math_Group::Matrix& initial = record->initial_stress;

    for (int g = 0; g < gauss_point_count; ++g)
    {
        int i = 0, j = 0, k = 0;
        // This sets the integration point as well as its weight, so it must come before any shape
        // function is evaluated.
        const double w = GetGaussData(g, i, j, k);
        EvaluateShapeFunctions(2);
        GlobalShapeGradients(2);
        if (s.youngs_modulus_type == 2)
        {
            s.StressDependentYoungsModulus(EquivalentStrain());
            s.IsotropicElasticityMatrix(element_dimension, De);
        }
        // The B matrices are made from the gradients just computed and serve the strain increment
        // here and the force and stiffness later.
        for (int a = 0; a < n; ++a)
            BuildBMatrix(a);
        ComputeStrainIncrement();
        // Stored before the extra strains are added below, so the record receives the strain
        // increment from the displacements alone.
        if (update == 1)
            StoreGaussPointStrain(g);
        if (linear_functions)
            EvaluateShapeFunctions(1);

        // Trial stress and the model's integration.
        std::fill(stress, stress + ns, 0.0);
        // The previous point may have been plastic; without this reset an excavated point would
        // inherit its tangent.
        use_tangent_ = false;
        // An excavated element skips its material model and takes over the stress of the record
        // unchanged.
        if (!excavated)
        {
            if (!model.elasticity_before_loop)
                std::copy(strain_increment, strain_increment + ns, stress);
            else
            {
                De.AddVectorProduct(strain_increment, stress);
                // Removes the stress built up since the initial state, so that the strain
                // increment acts on the initial stress. With current 5, initial 3 and an increment
                // of 2 the trial is 2 - (5 - 3) = 0, and the elastic model adds 5: the result is 3
                // + 2.
                if (time_dependent)
                    for (int c = 0; c < ns; ++c)
                        stress[c] -= current(c, g) - initial(c, g);
            }
            use_tangent_ = model.integrate(*this, g, update);
        }
        else
            for (int c = 0; c < ns; ++c)
                stress[c] += current(c, g);

        // These strains act after the material model has run and through the elastic matrix, so
        // the yield check of this pass does not see the stress they cause.
        if (extra_strains)
        {
            std::fill(extra_strain, extra_strain + ns, 0.0);
            if (swelling)
                for (int c = 0; c < 3; ++c)
                    extra_strain[c] -= swelling_rate;
            if (heat_coupled)
            {
                // The first three components are the normal strains. An expansion of 1e-5 and a
                // warming of 20 degrees take 2e-4 from each; cooling adds instead. A negative
                // expansion coefficient was set to zero before the loop.
                const double dT = InterpolateNodalValues(temperature_change, 1);
                for (int c = 0; c < 3; ++c)
                    extra_strain[c] -= alpha * dT;
            }
            if (s.creep_model > 0)
            {
                // The creep of the stress at the start of the step; without a
                // heat process the point is at 0 degrees Celsius.
                double point_stress[kMaxStressComponents];
                // Stress columns belong to Gauss points and rows to components, so the column is
                // gathered into an array for the creep functions.
                for (int c = 0; c < ns; ++c)
                    point_stress[c] = current(c, g);
                const double T = heat_coupled ? InterpolateNodalValues(temperature_new, 1) : 0.0;
                if (lubby2)
                    s.CreepLubby2(g, *record, point_stress, extra_strain, T, dt);
                else
                    s.CreepStrainRate(g, *record, point_stress, extra_strain, T, dt);
            }
            if (!model.elasticity_before_loop)
                s.IsotropicElasticityMatrix(element_dimension, De);
            // The product is added to the total stress already there; this is why extra_strain is
            // cleared for each point, and the stress only once at its start.
            De.AddVectorProduct(extra_strain, stress);
            for (int c = 0; c < ns; ++c)
                strain_increment[c] += extra_strain[c];
        }

        point_saturation = 1.0;
        if (flow_kind == 1 || flow_kind == 2)
            point_saturation = InterpolateNodalValues(saturation_new, 1);
        // With S = 0.8, S_old = 0.7 and a parameter of 1e6, type 1 gives 2 * 0.8 * 0.1 * 1e6 =
        // 160000 and type 2 gives 100000. Wetting lowers the three normal stresses and drying
        // raises them; the shear stresses are untouched.
        if (s.swelling_pressure_type == 1 || s.swelling_pressure_type == 2)
        {
            const double S = point_saturation;
            const double S_old = InterpolateNodalValues(saturation_old, 1);
            const double c = s.swelling_pressure_parameter;
            const double drop =
                s.swelling_pressure_type == 1 ? 2.0 * S * (S - S_old) * c : c * (S - S_old);
            for (int a = 0; a < 3; ++a)
                stress[a] -= drop;
        }

        if (update == 1)
        {
            // This writes to the same matrix that current refers to, so it must come after the
            // last read of the old stress at this point. As only the update pass writes here, all
            // iterations of a step start from the same stress.
            Math_Group::Matrix& kept = *record->current_stress;
            for (int c = 0; c < ns; ++c)
                kept(c, g) = stress[c];
            // The update pass leaves matrices and right-hand side alone.
            continue;
        }
        for (int c = 0; c < ns; ++c)
            initial_stress[c] = initial(c, g);
        // The model's tangent is used only at points whose integration asked for it; elastic
        // points of the same element use the elasticity matrix.
        GaussPointContribution(w, use_tangent_ ? *tangent : De);
    }
    if (update == 1)
    {
        // The Kelvin strain grows once per step, in the stress update after
        // convergence; the process restores it with the stresses.
        if (lubby2)
            s.AddCreepStrainIncrement(*record, gauss_point_count);
        // Needs the strains of all Gauss points, so it runs after the loop.
        UpdateNodalStrains();
    }
}

// Adds the share of one point to the right-hand side, stiffness and coupling matrices. It relies
// on the B matrices, shape functions, stress and initial stress that AssembleContinuum left in the
// element for this point.
void CFiniteElementVec::GaussPointContribution(double w, const Math_Group::Matrix& T)
{
    const int ns = stress_components;
    const int n = node_count_hq;
    const int d = problem_dimension;
    const double rho = MixtureDensity();

    // Internal force.
    double* r = rhs->EntryAddress(0);
    double difference[kMaxStressComponents];
    // The force comes from the change against the initial stress, so an element still in its
    // initial state gives none. A stress of 5 over an initial 3 with weight 0.5 gives 1.
    for (int c = 0; c < ns; ++c)
        difference[c] = (stress[c] - initial_stress[c]) * w;
    for (int i = 0; i < n; ++i)
    {
        // B has three columns per stress row in plane problems too, hence the step of 3. The
        // right-hand side holds all nodes of one direction, then the next: with 8 nodes, node 2 in
        // direction 1 is entry 10.
        const double* b = b_matrices[i];
        for (int k = 0; k < d; ++k)
        {
            double sum = 0.0;
            for (int c = 0; c < ns; ++c)
                sum += b[c * 3 + k] * difference[c];
            r[i + k * n] += sum;
        }
    }

    // Stiffness.
    if (excavation_assembly_mode != 11 && !excavated)
    {
        // The tangent is laid out row by row in a plain array for the inner loops: with 4
        // components, row 2 and column 1 land at entry 9.
        double t[kMaxStressComponents * kMaxStressComponents];
        for (int a = 0; a < ns; ++a)
            for (int c = 0; c < ns; ++c)
                t[a * ns + c] = T(a, c);
        if (d == 3)
            AddSolidStiffness(w, t);
        else
            AddPlaneStiffness(w, t);
    }

    if (coupling != nullptr && excavation_assembly_mode == 0)
        AddCouplingTerms(w);

    // Body force along the last axis.
    if (rho > 0.0 && gravity_active)
    {
        // The last axis is y in plane problems and z in space. The weight enters with the same
        // sign as the internal force and is spread over the nodes by the displacement shape
        // functions.
        const double f = load_factor * rho * solid->gravity_constant * w;
        for (int i = 0; i < n; ++i)
            r[i + (d - 1) * n] += shape_hq[i] * f;
    }
}

// Adds B_i^T T B_j times the weight for all pairs of nodes. The product with T is made once for
// each column node and reused for all row nodes; T need not be symmetric.
void CFiniteElementVec::AddPlaneStiffness(double w, const double* t)
{
    const int ns = stress_components;
    const int n = node_count_hq;
    const int d = problem_dimension;
    const int dn = d * n;
    double* K = stiffness->EntryAddress(0);
    double tb[kMaxStressComponents * 3];
    for (int jn = 0; jn < n; ++jn)
    {
        // w T B_j, ns x d.
        const double* bj = b_matrices[jn];
        for (int a = 0; a < ns; ++a)
            for (int l = 0; l < d; ++l)
            {
                double sum = 0.0;
                for (int c = 0; c < ns; ++c)
                    sum += t[a * ns + c] * bj[c * 3 + l];
                tb[a * 3 + l] = w * sum;
            }
        for (int in = 0; in < n; ++in)
        {
            const double* bi = b_matrices[in];
            for (int k = 0; k < d; ++k)
                for (int l = 0; l < d; ++l)
                {
                    double sum = 0.0;
                    for (int a = 0; a < ns; ++a)
                        sum += bi[a * 3 + k] * tb[a * 3 + l];
                    // Rows and columns are ordered by direction, then node. With 4 nodes in the
                    // plane (dn = 8), node 1 in direction 1 is row 5 and node 2 in direction 0 is
                    // column 2, so the entry is 5 * 8 + 2 = 42.
                    K[(in + k * n) * dn + jn + l * n] += sum;
                }
        }
    }
}

// Gives the same product as AddPlaneStiffness for six stress components, but takes only the three
// filled rows of each B column instead of all six.
void CFiniteElementVec::AddSolidStiffness(double w, const double* t)
{
    // B_i holds the gradient (x, y, z) of node i in three places of each
    // column: column x in rows xx, xy, xz; column y in rows yy, xy, yz;
    // column z in rows zz, xz, yz (BuildBMatrix).
    static constexpr int kRows[3][3] = {{0, 3, 4}, {1, 3, 5}, {2, 4, 5}};
    // Names the gradient that stands in each row of kRows: column y has y in row 1, x in row 3 and
    // z in row 5. The two tables have to change together, and with BuildBMatrix.
    static constexpr int kAxes[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}};
    const int n = node_count_hq;
    const int dn = 3 * n;
    double* K = stiffness->EntryAddress(0);
    // A symmetric T gives a symmetric stiffness: the blocks below the
    // diagonal are the transposed ones above it.
    bool symmetric = true;
    // The comparison is exact, so the slightest difference selects the full loop. That costs time
    // but not correctness.
    for (int a = 0; a < 6 && symmetric; ++a)
        for (int c = a + 1; c < 6 && symmetric; ++c)
            symmetric = t[a * 6 + c] == t[c * 6 + a];
    for (int jn = 0; jn < n; ++jn)
    {
        // The gradients are stored by axis: x for all nodes, then y, then z.
        const double gj[3] = {dshape_hq[jn], dshape_hq[n + jn], dshape_hq[2 * n + jn]};
        // w T B_j, 6 x 3.
        double tb[6][3];
        for (int a = 0; a < 6; ++a)
            for (int l = 0; l < 3; ++l)
            {
                const int* r = kRows[l];
                const int* x = kAxes[l];
                tb[a][l] = w * (t[a * 6 + r[0]] * gj[x[0]] + t[a * 6 + r[1]] * gj[x[1]] +
                                t[a * 6 + r[2]] * gj[x[2]]);
            }
        // With a symmetric T only nodes from jn onwards are visited: for 20 nodes, 210 pairs
        // instead of 400.
        for (int in = symmetric ? jn : 0; in < n; ++in)
        {
            const double gi[3] = {dshape_hq[in], dshape_hq[n + in], dshape_hq[2 * n + in]};
            for (int k = 0; k < 3; ++k)
            {
                const int* r = kRows[k];
                const int* x = kAxes[k];
                for (int l = 0; l < 3; ++l)
                {
                    const double v = gi[x[0]] * tb[r[0]][l] + gi[x[1]] * tb[r[1]][l] +
                                     gi[x[2]] * tb[r[2]][l];
                    K[(in + k * n) * dn + jn + l * n] += v;
                    // The block of a node with itself is computed in full above, so mirroring it
                    // would add its entries twice.
                    if (symmetric && in != jn)
                        K[(jn + l * n) * dn + in + k * n] += v;
                }
            }
        }
    }
}

// Adds the finished element matrices to the global system. The global row of a node in one
// direction is its equation index plus the shift of that direction; pressures follow the
// displacements with shifts of their own.
void CFiniteElementVec::AssembleGlobalStiffness()
{
    const int n = node_count_hq;
    const int d = problem_dimension;
    const int dn = d * n;
    double b = 1.0;
    double c = -1.0;
    if (dynamic)
    {
        const double dt = StepSize();
        // In a dynamic run stiffness and coupling are scaled to fit the mass matrix, which enters
        // unscaled. With dt = 0.1 and both betas 0.5, b is 0.0025 and c is -0.025; a static run
        // keeps 1 and -1.
        b = beta1 * dt * dt / 2.0;
        c = -beta2 * dt / 2.0;
        // The mass matrix has one entry per pair of nodes and is the same for each direction, so
        // directions do not mix.
        const double* M = mass->EntryAddress(0);
        for (int k = 0; k < d; ++k)
            for (int i = 0; i < n; ++i)
            {
                const int row = dof_shift[k] + equation_indices[i];
                for (int j = 0; j < n; ++j)
                    if (M[i * n + j] != 0.0)
                        MXInc(row, dof_shift[k] + equation_indices[j], M[i * n + j]);
            }
    }
    const double* K = stiffness->EntryAddress(0);
    for (int k = 0; k < d; ++k)
        for (int i = 0; i < n; ++i)
        {
            const int row = equation_indices[i] + dof_shift[k];
            const double* ki = K + (i + k * n) * dn;
            for (int l = 0; l < d; ++l)
                for (int j = 0; j < n; ++j)
                {
                    const double v = ki[j + l * n];
                    if (v != 0.0)
                        MXInc(row, equation_indices[j] + dof_shift[l], b * v);
                }
        }
    // Only these two codes have pressure unknowns in the same system. For them the coupling matrix
    // must exist, since it is used without a check.
    if (process->type_code != 41 && process->type_code != 42)
        return;
    const double a = solid->biot_constant;
    // With flow kind 2 this matrix acts on the second pressure, otherwise on the first; the two
    // optional matrices below go to the first pressure with the opposite sign.
    AssembleCouplingBlock(*coupling, a * c, flow_kind == 2 ? 1 : 0);
    if (coupling_saturation != nullptr)
        AssembleCouplingBlock(*coupling_saturation, -a * c, 0);
    if (coupling_jacobi != nullptr)
        AssembleCouplingBlock(*coupling_jacobi, -a * c, 0);
}

void CFiniteElementVec::AssembleCouplingBlock(const Math_Group::Matrix& M, double factor,
                                              int pressure_block)
{
    // The block is rectangular: rows for all displacement nodes in each direction, columns for the
    // linear nodes that carry pressure. The shifts after the d displacement directions belong to
    // the pressures, so pressure_block 1 in space reads dof_shift[4].
    const int n = node_count_hq;
    const int d = problem_dimension;
    const int column_shift = dof_shift[d + pressure_block];
    for (int k = 0; k < d; ++k)
        for (int i = 0; i < n; ++i)
        {
            const int row = equation_indices[i] + dof_shift[k];
            for (int j = 0; j < node_count; ++j)
            {
                const double v = M(i + k * n, j);
                if (v != 0.0)
                    MXInc(row, column_shift + equation_indices[j], factor * v);
            }
        }
}
}  // namespace FiniteElement
