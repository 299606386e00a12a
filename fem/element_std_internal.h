#pragma once
// Constants and small readers shared by the sources of the scalar element
// (fem/element_std*.cpp, fem/element_*.cpp): the numerics and time settings
// of the element's process with their defaults for a process without
// records, the vapour constants, the row-major access to the element's
// local matrices and the increments several calculators add to them.

#include <cstring>
#include <string>

#include "control/numerics.h"
#include "control/time_discretization.h"
#include "fem/element.h"
#include "math/dense_matrix.h"
#include "process/process.h"

namespace FiniteElement::element_detail
{
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kSmallestNormal = 2.2250738585072014e-308;
constexpr double kCelsiusToKelvin = 273.15;
// Vapour relations: molar mass of water (kg/kmol), universal gas constant
// (J/(kmol K)), specific gas constant of vapour (J/(kg K)), the reference
// temperature of the diffusion law and the default temperature (K).
constexpr double kWaterMolarMass = 18.016;
constexpr double kGasConstant = 8314.41;
constexpr double kVapourGasConstant = 461.5;
constexpr double kDiffusionReferenceTemperature = 273.15;
constexpr double kDiffusionExponent = 1.8;
constexpr double kDefaultTemperature = 293.15;
// The gravity of the Newton derivatives of Richards and multiphase flow (a
// constant of their own, whatever $GRAVITY gives).
constexpr double kNewtonGravity = 9.81;

// The time-collocation weight theta of the process's numerics (1 without).
inline double TimeWeight(const CQVProcess& p)
{
    return p.numerics ? p.numerics->linear_time_weighting : 1.0;
}
// The flow-system weight theta_p: nonlinear_relaxation, below the smallest
// normal double counting as 1.
inline double FlowWeight(const CQVProcess& p)
{
    const double w = p.numerics ? p.numerics->nonlinear_relaxation : 0.0;
    return w < kSmallestNormal ? 1.0 : w;
}
// Whether `s` begins with `word`; compared in line (the element loop asks
// per element).
template <std::size_t N>
inline bool BeginsWith(const std::string& s, const char (&word)[N])
{
    return s.size() >= N - 1 && std::memcmp(s.data(), word, N - 1) == 0;
}
// A process whose $TIM_TYPE is exactly "STEADY" has no storage term: its
// element systems leave the mass matrix out.
inline bool SteadyProcess(const CQVProcess& p)
{
    return p.time_type.size() == 6 && BeginsWith(p.time_type, "STEADY");
}
inline bool MassLumping(const CQVProcess& p)
{
    return p.numerics && p.numerics->mass_lumping != 0;
}
// 0 Picard, 1 Newton, 2 JFNK; -1 not given.
inline int NonlinearType(const CQVProcess& p)
{
    return p.numerics ? static_cast<int>(p.numerics->nonlinear_iteration_type) : -1;
}
inline int SupgMethod(const CQVProcess& p)
{
    return p.numerics ? p.numerics->supg[0] : 0;
}
inline bool TensDigitFour(int type_code)
{
    return type_code / 10 == 4;
}
// The process's unknowns per node: its primary variables.
inline int UnknownCount(const CQVProcess& p)
{
    return p.primary_variable_count > 0 ? p.primary_variable_count : 1;
}

// Node values of `slot` of `p` at the first n element nodes.
inline void GatherNodeValues(const CQVProcess& p, int slot, const int* nodes, int n, double* out)
{
    const double* v = p.node_values[static_cast<std::size_t>(slot)].data();
    for (int i = 0; i < n; ++i)
        out[i] = v[nodes[i]];
}

// g = grad v at the current point: g_k = sum_j dN_k,j v_j over n nodes in d
// dimensions (gradients d x n, row-major).
inline void Gradient(const double* dshape, const double* v, int n, int d, double* g)
{
    for (int k = 0; k < d; ++k)
    {
        g[k] = 0.0;
        for (int j = 0; j < n; ++j)
            g[k] += dshape[k * n + j] * v[j];
    }
}

// a(i, j) += N_i w v . grad N_j over n nodes in d dimensions (gradients d x
// n, row-major; row stride of a: `stride`). D and N above 0 fix d and n at
// compile time.
template <int D = 0, int N = 0>
inline void AddAdvection(double* a, int stride, const double* shape, const double* dshape,
                         int n_runtime, int d_runtime, const double* v, double w)
{
    const int n = N > 0 ? N : n_runtime;
    const int d = D > 0 ? D : d_runtime;
    double flux[kMaxElementNodes];
    for (int j = 0; j < n; ++j)
    {
        double sum = 0.0;
        for (int k = 0; k < d; ++k)
            sum += v[k] * dshape[k * n + j];
        flux[j] = w * sum;
    }
    for (int i = 0; i < n; ++i)
    {
        double* row = a + i * stride;
        for (int j = 0; j < n; ++j)
            row[j] += shape[i] * flux[j];
    }
}

// Row-major entries of a local matrix (row stride = its columns).
inline double* Entries(Math_Group::Matrix* m)
{
    return m->EntryAddress(0);
}

// Block matrix of `blocks` x `blocks` blocks of n x n: block (a, b) gains
// c(a, b) fkt left_i right_j at (a n + i, b n + j), c row-major with row
// stride `c_stride`; blocks whose coefficient is 0 are skipped.
inline void AddBlockProducts(Math_Group::Matrix* matrix, const double* c, int c_stride, int blocks,
                             double fkt, const double* left, const double* right, int n)
{
    double* m = Entries(matrix);
    const int stride = matrix->Cols();
    for (int a = 0; a < blocks; ++a)
        for (int b = 0; b < blocks; ++b)
        {
            const double cab = c[a * c_stride + b] * fkt;
            if (cab == 0.0)
                continue;
            for (int i = 0; i < n; ++i)
            {
                double* row = m + (a * n + i) * stride + b * n;
                const double ci = left[i] * cab;
                for (int j = 0; j < n; ++j)
                    row[j] += ci * right[j];
            }
        }
}
}  // namespace FiniteElement::element_detail
