// The overland-flow element under Newton iteration: the shape kernels
// (geometric conductances of lines, rectangles and triangles with the
// friction law of the medium's $SURFACE_FRICTION), the effective depths with
// rill or channel storage, the upwinded depth function of each node pair, the
// conductance matrix, the nodal residual and its finite-difference Jacobian,
// and their addition to the global system.
//
// Notation: h the new and h_old the old HEAD node values, Z the bed (the
// nodes' z), n_f, s_e, d_e the friction coefficient and its slope and depth
// exponents, w the $WIDTH, r1 and r2 the two $RILL values. The flux from
// node i to node j is C(i, j) (h_j - h_i) with C(i, j) = (Dx(i, j) ax +
// Dy(i, j) ay) D(i, j); for a line of length L, Dx(0, 1) = -1 and
// ax = n_f w |S|^(s_e - 1) / L, so that the flux is n_f w D |S|^s_e with
// S the water-surface slope and D = d^(d_e + 1) the upwind depth term
// (Manning's law for s_e = 1/2, d_e = 2/3, n_f the inverse of the
// roughness).

#include <algorithm>
#include <cmath>

#include "base/fatal_error.h"
#include "fem/element_std.h"
#include "fem/element_std_internal.h"
#include "materials/medium_properties.h"
#include "math/element_matrix_positions.h"
#include "math/matrix_interface.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_node.h"
#include "mesh/msh_elem_type.h"

namespace FiniteElement
{
using namespace element_detail;

namespace
{
constexpr const char* kWhere = "CFiniteElementStd::CalcOverlandCoefficients";
constexpr const char* kNoOverlandKernel =
    "Error in CFiniteElementStd::CalcOverlandCoefficients !!!\n";
// Head perturbation of the Jacobian.
constexpr double kPerturbation = 1e-7;
// Smallest water-surface slope of the conductance factors.
constexpr double kSmallestSlope = 1e-10;
constexpr int kNodes = CFiniteElementStd::kOverlandNodes;

// |S|^(s_e - 1), S the slope raised to kSmallestSlope.
double SlopeFactor(double slope, double slope_exponent)
{
    return std::pow(1.0 / std::max(kSmallestSlope, slope), 1.0 - slope_exponent);
}

// The direction matrices of a rectangle: x couples nodes 0-1 and 2-3, y
// couples nodes 0-3 and 1-2.
constexpr double kQuadX[16] = {0.5, -0.5, 0, 0, -0.5, 0.5, 0, 0, 0, 0, 0.5, -0.5, 0, 0, -0.5, 0.5};
constexpr double kQuadY[16] = {0.5, 0, 0, -0.5, 0, 0.5, -0.5, 0, 0, -0.5, 0.5, 0, -0.5, 0, 0, 0.5};
}  // namespace

void CFiniteElementStd::CalcOverlandCoefficientsLine(const double* head, double& ax,
                                                     double& storage)
{
    const MeshLib::CNode& a = *mesh_element->nodes[0];
    const MeshLib::CNode& b = *mesh_element->nodes[1];
    const double length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    double* dx = overland_work[0];
    dx[0] = dx[3] = 1.0;
    dx[1] = dx[2] = -1.0;
    std::fill(overland_work[1], overland_work[1] + 4, 0.0);
    const CMediumProperties& m = *medium;
    ax = SlopeFactor(std::fabs((head[0] - head[1]) / length), m.friction_exp_slope) *
         m.friction_coefficient * m.overland_width / length;
    storage = length * m.overland_width / (node_count * ProcessStepSize(kWhere));
}

void CFiniteElementStd::CalcOverlandCoefficientsQuad(const double* head, double& ax, double& ay,
                                                     double& storage)
{
    const auto& v = mesh_element->nodes;
    const double lx = std::sqrt((v[1]->z - v[0]->z) * (v[1]->z - v[0]->z) +
                                (v[1]->x - v[0]->x) * (v[1]->x - v[0]->x));
    const double ly = std::sqrt((v[3]->z - v[0]->z) * (v[3]->z - v[0]->z) +
                                (v[3]->y - v[0]->y) * (v[3]->y - v[0]->y));
    std::copy(kQuadX, kQuadX + 16, overland_work[0]);
    std::copy(kQuadY, kQuadY + 16, overland_work[1]);
    const double gy = (head[1] + head[0] - head[2] - head[3]) / (2.0 * ly);
    const double gx = (head[0] - head[1] - head[2] + head[3]) / (2.0 * lx);
    const double u = SlopeFactor(std::sqrt(gx * gx + gy * gy), medium->friction_exp_slope) *
                     medium->friction_coefficient;
    ax = u * ly / lx;
    ay = u * lx / ly;
    storage = lx * ly / (node_count * ProcessStepSize(kWhere));
}

void CFiniteElementStd::CalcOverlandCoefficientsTri(const double* head, double& ax, double& ay,
                                                    double& storage)
{
    const auto& v = mesh_element->nodes;
    const double x0 = v[0]->x, x1 = v[1]->x, x2 = v[2]->x;
    const double y0 = v[0]->y, y1 = v[1]->y, y2 = v[2]->y;
    const double twice_area = (y2 - y0) * (x1 - x0) - (y1 - y0) * (x2 - x0);
    const double bx[3] = {(y1 - y2) / twice_area, (y2 - y0) / twice_area, -(y1 - y0) / twice_area};
    const double by[3] = {(x2 - x1) / twice_area, -(x2 - x0) / twice_area, (x1 - x0) / twice_area};
    double gx = 0.0;
    double gy = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        gx += bx[i] * head[i];
        gy += by[i] * head[i];
        for (int j = 0; j < 3; ++j)
        {
            overland_work[0][i * 3 + j] = bx[i] * bx[j];
            overland_work[1][i * 3 + j] = by[i] * by[j];
        }
    }
    // The area, whichever way round the nodes go: a clockwise triangle
    // conducts and stores as the same triangle counter-clockwise.
    const double area = 0.5 * std::fabs(twice_area);
    ax = ay = SlopeFactor(std::sqrt(gx * gx + gy * gy), medium->friction_exp_slope) *
              medium->friction_coefficient * area;
    storage = area / (node_count * ProcessStepSize(kWhere));
}

void CFiniteElementStd::OverlandChannelDepths(const double* head, const double* head_old,
                                              double* depth, double* depth_old) const
{
    const double r2 = medium->rill_epsilon;
    const auto effective = [r2](double e)
    {
        if (r2 <= 0.0)
            return e;
        const double b = e / r2;
        if (b > 1.0)
            return e;
        return b > 0.0 ? std::pow(b, 2.0 * (1.0 - b)) * e : 0.0;
    };
    for (int i = 0; i < node_count; ++i)
    {
        const double z = mesh_element->nodes[i]->z;
        depth[i] = effective(head[i] - z);
        depth_old[i] = effective(head_old[i] - z);
    }
}

void CFiniteElementStd::OverlandRillDepths(const double* head, const double* head_old,
                                           double* depth, double* depth_old) const
{
    const double r1 = medium->rill_height;
    const double r2 = medium->rill_epsilon;
    const auto effective = [r1, r2](double e)
    {
        if (r2 <= 0.0)
            return e;
        return e > 0.0 ? (e + r2) * (e + r2) / (e + r2 + r1) - r2 * r2 / (r2 + r1) : 0.0;
    };
    for (int i = 0; i < node_count; ++i)
    {
        const double z = mesh_element->nodes[i]->z;
        depth[i] = effective(head[i] - z);
        depth_old[i] = effective(head_old[i] - z);
    }
}

double CFiniteElementStd::OverlandUpwindedDepthFunction(int i, int j, const double* head,
                                                        const int* upwind) const
{
    const int up = upwind[i * node_count + j] == i ? i : j;
    const double bed = std::max(mesh_element->nodes[i]->z, mesh_element->nodes[j]->z);
    const double d = head[up] - bed - medium->rill_height;
    if (d < 0.0)
        return 0.0;
    const double e = medium->friction_exp_depth;
    if (medium->channel)
    {
        const double w = medium->overland_width;
        return std::pow(d * w / (2.0 * d + w), e) * d;
    }
    return std::pow(d, e + 1.0);
}

void CFiniteElementStd::OverlandUpwindedDepthFunctions(const double* head, double* depth_function,
                                                       int* upwind) const
{
    const int n = node_count;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            upwind[i * n + j] = i == j || head[i] > head[j] ? i : j;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            depth_function[i * n + j] =
                i == j ? 0.0 : OverlandUpwindedDepthFunction(i, j, head, upwind);
}

void CFiniteElementStd::OverlandConductanceMatrix(const double* depth_function, double ax,
                                                  double ay, double* conductance) const
{
    const int n = node_count;
    const double* dx = overland_work[0];
    const double* dy = overland_work[1];
    std::fill(conductance, conductance + n * n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
        {
            const double c = (dx[i * n + j] * ax + dy[i * n + j] * ay) * depth_function[i * n + j];
            conductance[i * n + j] = conductance[j * n + i] = c;
            conductance[i * n + i] -= c;
            conductance[j * n + j] -= c;
        }
}

void CFiniteElementStd::OverlandResidual(const double* head, const double* depth,
                                         const double* depth_old, double storage,
                                         const double* conductance, double* residual) const
{
    // sum_j C(i, j) h_j as the sum of C(i, j) (h_j - h_i) over the other
    // nodes (the rows sum to zero): a level surface gives exactly 0, and the
    // heads' elevation does not cost digits.
    const int n = node_count;
    for (int i = 0; i < n; ++i)
    {
        double sum = storage * (depth[i] - depth_old[i]);
        for (int j = 0; j < n; ++j)
            if (j != i)
                sum += conductance[i * n + j] * (head[j] - head[i]);
        residual[i] = sum;
    }
}

void CFiniteElementStd::OverlandDepths(const double* head, const double* head_old, double* depth,
                                       double* depth_old) const
{
    if (medium->channel)
        OverlandChannelDepths(head, head_old, depth, depth_old);
    else
        OverlandRillDepths(head, head_old, depth, depth_old);
}

void CFiniteElementStd::CalcOverlandJacobian(double* jacobian, const double* head,
                                             const double* head_old, double ax, double ay,
                                             const double* conductance, double storage,
                                             const double* depth_old, const double* residual,
                                             const int* upwind)
{
    const int n = node_count;
    const double* dx = overland_work[0];
    const double* dy = overland_work[1];
    // The depths at the perturbed heads (each depends on its own head only).
    double perturbed[kNodes] = {};
    double depth[kNodes];
    double unused[kNodes];
    for (int i = 0; i < n; ++i)
        perturbed[i] = head[i] + kPerturbation;
    OverlandDepths(perturbed, head_old, depth, unused);

    std::copy(head, head + n, perturbed);
    for (int i = 0; i < n; ++i)
    {
        perturbed[i] = head[i] + kPerturbation;
        double flux_sum = 0.0;
        for (int j = 0; j < n; ++j)
        {
            if (j == i)
                continue;
            const double f = (dx[i * n + j] * ax + dy[i * n + j] * ay) *
                             OverlandUpwindedDepthFunction(i, j, perturbed, upwind) *
                             (head[j] - perturbed[i]);
            jacobian[j * n + i] =
                -(f - (head[j] - head[i]) * conductance[i * n + j]) / kPerturbation;
            flux_sum += f;
        }
        jacobian[i * n + i] =
            ((depth[i] - depth_old[i]) * storage + flux_sum - residual[i]) / kPerturbation;
        perturbed[i] = head[i];
    }
}

void CFiniteElementStd::CalcOverlandCoefficients()
{
    const int n = node_count;
    const CMediumProperties& m = *medium;
    const MshElemType::type type = mesh_element->elem_type;
    const bool line = type == MshElemType::LINE;
    if ((!line && type != MshElemType::QUAD && type != MshElemType::TRIANGLE) || n > kNodes)
        trx::FatalError(kNoOverlandKernel, "Error: the OVERLAND_FLOW element ", element_index,
                        " is of element type ", static_cast<int>(type),
                        ": its Newton iteration takes lines, triangles and quadrilaterals\n");
    if (m.friction_coefficient < 0.0)
        trx::FatalError("Error: the OVERLAND_FLOW element ", element_index,
                        " needs the friction law of its medium (material group ",
                        mesh_element->patch_index, "): $SURFACE_FRICTION in the .mmp file\n");
    if ((line || m.channel) && !(m.overland_width > 0.0))
        trx::FatalError("Error: the OVERLAND_FLOW element ", element_index,
                        " needs the flow width of its medium (material group ",
                        mesh_element->patch_index, "): $WIDTH in the .mmp file\n");

    const double* head = nodal_new;
    const double* head_old = nodal_old;
    double ax = 0.0;
    double ay = 0.0;
    double storage = 0.0;
    if (line)
        CalcOverlandCoefficientsLine(head, ax, storage);
    else if (type == MshElemType::QUAD)
        CalcOverlandCoefficientsQuad(head, ax, ay, storage);
    else
        CalcOverlandCoefficientsTri(head, ax, ay, storage);

    double depth[kNodes];
    double depth_old[kNodes];
    OverlandDepths(head, head_old, depth, depth_old);
    double depth_function[kNodes * kNodes];
    int upwind[kNodes * kNodes];
    OverlandUpwindedDepthFunctions(head, depth_function, upwind);
    double conductance[kNodes * kNodes];
    OverlandConductanceMatrix(depth_function, ax, ay, conductance);
    double residual[kNodes];
    OverlandResidual(head, depth, depth_old, storage, conductance, residual);
    double jacobian[kNodes * kNodes];
    CalcOverlandJacobian(jacobian, head, head_old, ax, ay, conductance, storage, depth_old,
                         residual, upwind);

    // The element's system, also for the element-matrix file.
    const int shift = dof_shift[deformation_dimension];
    double* k = Entries(stiffness);
    const int stride = stiffness->Cols();
    double* r = Entries(rhs);
    for (int i = 0; i < n; ++i)
    {
        const int row = equation_indices[i] + shift;
        if (eqs_rhs != nullptr)
            eqs_rhs[row] -= residual[i];
        r[rhs_offset + i] = -residual[i];
        for (int j = 0; j < n; ++j)
            k[i * stride + j] = jacobian[i * n + j];
    }
    MXAddElementMatrix(equation_indices, n, shift, equation_indices, n, shift, jacobian, n,
                       ElementMatrixPlaces(n * n));
}
}  // namespace FiniteElement
