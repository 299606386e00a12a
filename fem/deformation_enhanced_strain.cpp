// The enhanced-strain element of a strong discontinuity in the x-y plane:
// an element crossed by a discontinuity carries one sliding variable with
// dilatant opening and a softening traction limit; the sliding is found per
// element (the sliding iteration) and condensed statically out of the
// element stiffness.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/fatal_error.h"
#include "fem/deformation_element.h"
#include "math/dense_matrix.h"
#include "mechanics/deformation_globals.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mechanics/stress_invariants.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_node.h"
#include "process/process.h"

namespace FiniteElement
{
// With t the trial traction over `area`, sign * u . t equals |t1| + g t0, so for sliding in that
// direction the residual is the starting one less |delta| K, a straight line. A positive K
// therefore lets the second pass converge. For area 1, g = 0, t = (0, 3), q = 1, h = -0.5 and
// hd[1][1] = 2.5, the start residual is 2 and K is 2; delta becomes 1, the limit 0.5, the traction
// 3 - 2.5 = 0.5 and the residual 0.
SlidingResult SlidingIteration(const double* t_trial, const double (*hd)[2], double area, double g,
                               double h, double q, double d0)
{
    SlidingResult result;
    result.jump = d0;
    result.strength = q;
    const double t[2] = {t_trial[0] / area, t_trial[1] / area};
    result.residual = std::fabs(t[1]) + g * t[0] - q;
    // A NaN residual fails this comparison and so goes on into the loop, which returns it as not
    // converged instead of as stuck.
    if (result.residual < kSlidingTolerance)
        return result;  // within the limit: the discontinuity sticks

    // It slides in the direction of the trial shear traction; along that
    // direction the traction on it falls with the jump and the limit
    // softens with |delta|.
    result.sliding = true;
    // Cleared here and set again only when the limit is met, so both the non-finite exit and
    // running out of passes report failure.
    result.converged = false;
    const double sign = t[1] < 0.0 ? -1.0 : 1.0;
    // The opening entry carries the sign because the opening is g |delta|, whose derivative
    // changes sign with delta; the sliding entry is 1 either way.
    const double u[2] = {sign * g, 1.0};
    double uhu = 0.0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            uhu += u[i] * hd[i][j] * u[j];
    const double K = h + uhu / area;
    result.direction[0] = u[0];
    result.direction[1] = u[1];
    result.stiffness = K;
    double d = d0;
    for (int it = 1; it <= kMaxSlidingIterations; ++it)
    {
        result.iterations = it;
        const double delta = d - d0;
        const double z[2] = {g * std::fabs(delta), delta};
        double f = -q - h * std::fabs(delta);
        for (int i = 0; i < 2; ++i)
            f += sign * u[i] * (t[i] - (hd[i][0] * z[0] + hd[i][1] * z[1]) / area);
        result.residual = f;
        result.jump = d;
        result.strength = q + h * std::fabs(delta);
        // A zero K or NaN input shows up here; going on could not bring the iteration back to
        // finite values.
        if (!std::isfinite(f))
            return result;
        if (std::fabs(f) < kSlidingTolerance)
        {
            result.converged = true;
            return result;
        }
        // Newton step on the signed sliding: f measures the excess along the sliding direction, so
        // the sign turns it back into a change of d.
        d += sign * f / K;
    }
    return result;
}

// The rows are n . sigma . n and n . sigma . m with m = (-sin, cos). At theta = 0 they pick out xx
// as the normal and xy as the tangential traction. The zz column is zero since the normal lies in
// the plane. `discontinuity_normal` must be set first.
void CFiniteElementVec::TractionMatrix()
{
    const double c = discontinuity_normal[0];
    const double s = discontinuity_normal[1];
    const double P[2][4] = {{c * c, s * s, 0.0, 2.0 * c * s}, {-c * s, c * s, 0.0, c * c - s * s}};
    std::copy(&P[0][0], &P[0][0] + 8, &traction_matrix[0][0]);
}

// Needs the normal in use and both end points of the segment in the record, stored as columns 0
// and 1. Flipping the normal swaps the sides.
void CFiniteElementVec::DiscontinuitySide()
{
    const Math_Group::Matrix& points = *record->discontinuity_points;
    double middle[3];
    for (int k = 0; k < 3; ++k)
        middle[k] = 0.5 * (points(k, 0) + points(k, 1));
    const double n[3] = {discontinuity_normal[0], discontinuity_normal[1], 0.0};
    for (int a = 0; a < node_count_hq; ++a)
    {
        const MeshLib::CNode& node = *mesh_element->nodes[static_cast<std::size_t>(a)];
        const double x[3] = {node.x - middle[0], node.y - middle[1], node.z - middle[2]};
        // Strictly greater: a node exactly on the discontinuity belongs to the negative side.
        positive_side[a] = x[0] * n[0] + x[1] * n[1] + x[2] * n[2] > 0.0;
    }
}

// If the positive-side nodes all move by the jump while the others stay, B u equals Ge z, so
// subtracting Ge z leaves no strain in the solid. The gradients must be those of the current
// point: x derivatives in the first n entries of `dshape_hq`, y derivatives in the next n.
void CFiniteElementVec::EnhancedStrainMatrix()
{
    const int n = node_count_hq;
    double gx = 0.0, gy = 0.0;
    for (int a = 0; a < n; ++a)
        if (positive_side[a])
        {
            gx += dshape_hq[a];
            gy += dshape_hq[n + a];
        }
    const double nx = discontinuity_normal[0];
    const double ny = discontinuity_normal[1];
    // Column 0 is the symmetric product of the normal with the gradient sum, column 1 that of the
    // tangent (-ny, nx); the last row adds both shear halves, as engineering shear requires.
    const double Ge[4][2] = {{nx * gx, -ny * gx},
                             {ny * gy, nx * gy},
                             {0.0, 0.0},
                             {ny * gx + nx * gy, nx * gx - ny * gy}};
    std::copy(&Ge[0][0], &Ge[0][0] + 8, &enhanced_strain[0][0]);
}

// Runs two Gauss passes, because the sliding is one value per element and depends on integrals
// over all points. The first pass gathers Hd and the trial traction; the second applies the solved
// jump to each point. The record is written only in the second pass of update 1, so repeated
// update 0 calls in a step start from the same state.
void CFiniteElementVec::AssembleEnhancedStrain(int update)
{
    constexpr int ns = 4;
    const int n = node_count_hq;
    const int dn = 2 * n;
    CSolidProperties& s = *solid;
    CElementGaussStress& r = *record;
    const Math_Group::Matrix& stored = *r.current_stress;
    const Math_Group::Matrix& initial = r.initial_stress;
    const int points = gauss_point_count;

    // Step 1: the temperature changes of a heat-coupled element.
    const double a_T = s.thermal_expansion > 0.0 ? s.thermal_expansion : 0.0;
    if (heat_coupled)
        for (int j = 0; j < node_count; ++j)
        {
            const double t_new = heat_process->NodeValueAt(nodes[j], temperature_slot + 1);
            temperature_new[j] = t_new;
            temperature_change[j] = t_new - heat_process->NodeValueAt(nodes[j], temperature_slot);
        }

    // Steps 2 and 3: elasticity, Drucker-Prager coefficients, P and P De.
    s.CalcLameConstants();
    Math_Group::Matrix& De = *elasticity;
    s.IsotropicElasticityMatrix(2, De);
    s.DruckerPragerParameters();
    const double alpha = s.friction_coefficient;
    // Must stay positive, so alpha has to be below 1/sqrt(3), about 0.577. For alpha = 0.2 it is
    // 0.88 and the dilatancy is 0.2 sqrt(2 / 0.88), about 0.30.
    const double w_dp = 1.0 - 3.0 * alpha * alpha;
    const double g_dilatancy = alpha * std::sqrt(2.0 / w_dp);
    const double h_softening = s.softening_parameter / (2.0 * w_dp);
    const double area = mesh_element->volume;
    const double theta = r.discontinuity_angles.at(0);
    discontinuity_normal[0] = std::cos(theta);
    discontinuity_normal[1] = std::sin(theta);
    TractionMatrix();
    double PDe[2][ns] = {};
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < ns; ++c)
            for (int k = 0; k < ns; ++k)
                PDe[i][c] += traction_matrix[i][k] * De(k, c);

    // Step 4: the first enhanced integration takes its limit from the
    // stresses it starts from.
    double q = r.discontinuity_strength;
    // A zero strength means no limit has been stored yet. The limit is then the traction measure
    // of the plain mean of the stored stresses, so sliding starts from the stress level already
    // reached. This has to be read before the second pass overwrites those stresses.
    if (std::fabs(q) < DBL_EPSILON)
    {
        double mean[ns] = {};
        for (int c = 0; c < ns; ++c)
        {
            for (int g = 0; g < points; ++g)
                mean[c] += stored(c, g);
            mean[c] /= points;
        }
        double t[2] = {};
        for (int i = 0; i < 2; ++i)
            for (int c = 0; c < ns; ++c)
                t[i] += traction_matrix[i][c] * mean[c];
        q = std::fabs(t[1]) + g_dilatancy * t[0];
    }

    // Steps 5 to 7: the node sides, Hd and the trial traction.
    DiscontinuitySide();
    const bool linear_functions = heat_coupled || flow_kind != -1;
    // The strain increment of the current point (B matrices built), less
    // the thermal strain.
    const auto point_strain = [&]()
    {
        ComputeStrainIncrement();
        if (heat_coupled)
        {
            EvaluateShapeFunctions(1);
            // Thermal expansion is isotropic: it acts on the three normal components and leaves
            // the shear alone.
            const double thermal = a_T * InterpolateNodalValues(temperature_change, 1);
            for (int c = 0; c < 3; ++c)
                strain_increment[c] -= thermal;
        }
    };
    // The order matters: the quadratic functions and gradients feed the B matrices, these feed the
    // strain, and the gradients also feed Ge. DiscontinuitySide must have run before.
    const auto bind_point = [&](int g)
    {
        int i = 0, j = 0, k = 0;
        const double w = GetGaussData(g, i, j, k);
        EvaluateShapeFunctions(2);
        GlobalShapeGradients(2);
        for (int a = 0; a < n; ++a)
            BuildBMatrix(a);
        point_strain();
        EnhancedStrainMatrix();
        return w;
    };
    // Integral of P De Ge, the traction lost per unit opening (column 0) and unit sliding (column
    // 1), still multiplied by the element's area.
    double hd[2][2] = {};
    double trial[ns] = {};
    double weights = 0.0;
    for (int g = 0; g < points; ++g)
    {
        const double w = bind_point(g);
        weights += w;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                for (int c = 0; c < ns; ++c)
                    hd[i][j] += w * PDe[i][c] * enhanced_strain[c][j];
        std::fill(stress, stress + ns, 0.0);
        De.AddVectorProduct(strain_increment, stress);
        for (int c = 0; c < ns; ++c)
            trial[c] += w * (stored(c, g) + stress[c]);
    }
    // Traction of the weighted mean trial stress, scaled by `area` because SlidingIteration
    // divides both this and Hd by it.
    double t_trial[2] = {};
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < ns; ++c)
            t_trial[i] += area * traction_matrix[i][c] * trial[c] / weights;

    // Step 8: the sliding iteration.
    const double d0 = r.discontinuity_jump;
    const SlidingResult sliding =
        SlidingIteration(t_trial, hd, area, g_dilatancy, h_softening, q, d0);
    // Stops before anything is written to the record.
    if (!sliding.converged)
        trx::FatalError(
            "Error in CFiniteElementVec::AssembleEnhancedStrain: the sliding of the "
            "strong discontinuity in element ",
            element_index, " did not converge in ", sliding.iterations,
            " iterations (traction limit residual ", sliding.residual, ")\n");
    const double delta = sliding.jump - d0;
    const double z[2] = {g_dilatancy * std::fabs(delta), delta};

    // Step 9: the stresses of the jump, and the element matrices.
    double kuz[kMaxDisplacementUnknowns][2] = {};
    double kzu[2][kMaxDisplacementUnknowns] = {};
    for (int g = 0; g < points; ++g)
    {
        const double w = bind_point(g);
        double jump_strain[ns];
        for (int c = 0; c < ns; ++c)
        {
            // Only the strain left after removing the jump's share loads the elastic solid, which
            // relaxes the stress as the discontinuity slides.
            jump_strain[c] = enhanced_strain[c][0] * z[0] + enhanced_strain[c][1] * z[1];
            strain_increment[c] -= jump_strain[c];
        }
        std::fill(stress, stress + ns, 0.0);
        De.AddVectorProduct(strain_increment, stress);
        for (int c = 0; c < ns; ++c)
            stress[c] += stored(c, g);
        if (update == 1)
        {
            StoreGaussPointStrain(g);
            // The same matrix as `stored`. Overwriting column g is possible here because the first
            // pass is finished and this point's old stress is already contained in `stress`.
            Math_Group::Matrix& kept = *r.current_stress;
            for (int c = 0; c < ns; ++c)
                kept(c, g) = stress[c];
            if (r.plastic_strain)
            {
                // The jump's strain counts as plastic strain. The array can be reduced to its
                // deviator now, since the strain increment has already been corrected with it.
                DeviatoricStress3(jump_strain);
                (*r.plastic_strain)(g) +=
                    std::sqrt(2.0 / 3.0 * TensorInnerProduct(jump_strain, jump_strain, 2));
            }
            continue;
        }
        if (linear_functions)
            EvaluateShapeFunctions(1);
        point_saturation = 1.0;
        if (flow_kind == 1 || flow_kind == 2)
            point_saturation = InterpolateNodalValues(saturation_new, 1);
        for (int c = 0; c < ns; ++c)
            initial_stress[c] = initial(c, g);
        // The solid beside the discontinuity stays elastic, so De is the tangent; softening enters
        // later through the condensation alone.
        GaussPointContribution(w, De);
        double DeGe[ns][2];
        for (int c = 0; c < ns; ++c)
            for (int j = 0; j < 2; ++j)
            {
                double sum = 0.0;
                for (int k = 0; k < ns; ++k)
                    sum += De(c, k) * enhanced_strain[k][j];
                DeGe[c][j] = sum;
            }
        // `kuz` integrates B^T De Ge and `kzu` integrates P De B over the area. P is not the
        // transpose of Ge in general, so the two couplings are kept apart and the condensed
        // stiffness may be unsymmetric.
        for (int a = 0; a < n; ++a)
        {
            const double* b = b_matrices[a];
            for (int k = 0; k < 2; ++k)
                for (int j = 0; j < 2; ++j)
                {
                    double uz = 0.0, zu = 0.0;
                    for (int c = 0; c < ns; ++c)
                    {
                        uz += b[c * 3 + k] * DeGe[c][j];
                        zu += PDe[j][c] * b[c * 3 + k];
                    }
                    kuz[a + k * n][j] += w * uz;
                    kzu[j][a + k * n] += w / area * zu;
                }
        }
    }

    if (update == 1)
    {
        // Step 11.
        UpdateNodalStrains();
        // The limit is stored even when the discontinuity stuck, so one derived from the starting
        // stresses is kept for the following steps; the jump is then unchanged.
        r.discontinuity_jump = sliding.jump;
        r.discontinuity_strength = sliding.strength;
        return;
    }
    // Step 10: a sliding discontinuity is condensed out of the stiffness.
    if (!sliding.sliding || excavation_assembly_mode == 11 || excavated)
        return;
    const double* u = sliding.direction;
    double ku[kMaxDisplacementUnknowns], uk[kMaxDisplacementUnknowns];
    for (int a = 0; a < dn; ++a)
    {
        ku[a] = kuz[a][0] * u[0] + kuz[a][1] * u[1];
        uk[a] = u[0] * kzu[0][a] + u[1] * kzu[1][a];
    }
    double* K = stiffness->EntryAddress(0);
    // A displacement change du slides the discontinuity by (uk . du) / K, which lowers the nodal
    // forces by ku times that amount; hence the rank-one reduction of the stiffness already summed
    // over the Gauss points.
    for (int a = 0; a < dn; ++a)
        for (int b = 0; b < dn; ++b)
            K[a * dn + b] -= ku[a] * uk[b] / sliding.stiffness;
}
}  // namespace FiniteElement
