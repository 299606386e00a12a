// Streamline-upwind Petrov-Galerkin weighting of heat and mass transport:
// the stabilisation parameter tau from the velocity, the element's
// characteristic length and the diffusivity, and the streamline weights
// v . grad N_j that the mass and advection matrices add tau times.

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>

#include "base/fatal_error.h"
#include "fem/element_std.h"
#include "fem/element_std_internal.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "math/vector_helpers.h"
#include "mesh/mesh_edge.h"
#include "mesh/mesh_element.h"
#include "mesh/msh_elem_type.h"

namespace FiniteElement
{
using namespace element_detail;

namespace
{
constexpr const char* kNotSelected =
    "***Warning in CFiniteElementStd::CalcSUPGWeightingFunction(): SUPG option is not selected\n";
constexpr const char* kLengthMethod3 =
    "***Error: ele_supg_method_length <3> has not been supported yet.\n";

// The $ELE_SUPG settings: method, length method, diffusivity method.
const std::array<int, 3>& SupgSettings(const CQVProcess& p)
{
    static constexpr std::array<int, 3> kOff{0, 0, 0};
    return p.numerics != nullptr ? p.numerics->supg : kOff;
}

// The scalar diffusivity of a d x d tensor (row-major) by the diffusivity
// method: 1 the smallest entry, 2 the norm of the diagonal, else the largest
// entry.
double ScalarDiffusivity(const double* tensor, int d, int method)
{
    if (method == 2)
    {
        double sum = 0.0;
        for (int i = 0; i < d; ++i)
            sum += tensor[i * d + i] * tensor[i * d + i];
        return std::sqrt(sum);
    }
    const double* end = tensor + d * d;
    return method == 1 ? *std::min_element(tensor, end) : *std::max_element(tensor, end);
}
}  // namespace

void CFiniteElementStd::CalcSUPGWeightingFunction(const double* v, int gauss_point, double& tau,
                                                  double* weights)
{
    if (SupgMethod(*process) == 0)
    {
        std::cout << kNotSelected;
        return;
    }
    tau = CalcSUPGParameter(v, gauss_point);
    const int n = node_count;
    const int d = problem_dimension;
    for (int j = 0; j < n; ++j)
    {
        double w = 0.0;
        for (int k = 0; k < d; ++k)
            w += dshape[k * n + j] * v[k];
        weights[j] = w;
    }
}

double CFiniteElementStd::CalcSUPGParameter(const double* v, int gauss_point)
{
    const double speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (speed == 0.0)
        return 0.0;
    const double length = CalcSUPGCharacteristicLength(v);
    if (!(length > 0.0))
        return 0.0;
    const std::array<int, 3>& settings = SupgSettings(*process);
    const int d = problem_dimension;
    // The element is made for heat and mass transport only when SUPG is on.
    const double* tensor = process_kind == 5 ? medium->HeatConductivityTensor(element_index)
                                             : medium->MassDispersionTensorNew(gauss_point, 0);
    double k = ScalarDiffusivity(tensor, d, settings[2]);
    if (process_kind == 5)
        k /= fluid->SpecificHeatCapacity() * fluid->Density();
    switch (settings[0])
    {
        case 1:
        {
            // Without diffusion the Langevin function of the infinite
            // element Peclet number is 1.
            const double langevin = k == 0.0 ? 1.0 : MLangevin(speed * length / (2.0 * k));
            return langevin * length / (2.0 * speed);
        }
        case 2:
        {
            const double a = 2.0 / process->StepSize();
            const double b = 2.0 * speed / length;
            const double c = 4.0 * k / (length * length);
            return 1.0 / std::sqrt(a * a + b * b + c * c);
        }
        default:
            return 0.0;
    }
}

double CFiniteElementStd::CalcSUPGCharacteristicLength(const double*)
{
    switch (element_dimension)
    {
        case 1:
            return mesh_element->volume;
        case 2:
        case 3:
            break;
        default:
            return 0.0;
    }
    const int method = SupgSettings(*process)[1];
    if (method == 3)
        trx::FatalError(kLengthMethod3);
    // The lengths of the element's edges, from its corner nodes (no edge
    // objects are needed).
    const int edges = mesh_element->edge_count;
    double shortest = 0.0, longest = 0.0, sum = 0.0;
    for (int i = 0; i < edges; ++i)
    {
        int ends[2] = {0, 0};
        MeshLib::LocalEdgeNodes(mesh_element->elem_type, i, ends);
        const double l = MeshLib::EdgeLength(*mesh_element->nodes[static_cast<std::size_t>(ends[0])],
                                             *mesh_element->nodes[static_cast<std::size_t>(ends[1])]);
        shortest = i == 0 ? l : std::min(shortest, l);
        longest = std::max(longest, l);
        sum += l;
    }
    switch (method)
    {
        case 1:
            return shortest;
        case 2:
            return edges > 0 ? sum / edges : 0.0;
        default:
            return longest;
    }
}
}  // namespace FiniteElement
