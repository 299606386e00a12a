#include "math/preconditioners.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "base/program_exit.h"
#include "math/dirichlet_residual.h"
#include "math/storage_model1.h"
#include "math/storage_model2.h"
#include "math/storage_model34.h"
#include "math/storage_model5.h"

int linear_solver_precond = 0;
bool linear_solver_symmetric_scaling = false;
std::function<std::string(int row)> linear_solver_row_name;
std::function<long(int row)> linear_solver_row_number;

namespace
{
constexpr const char* kNearZeroDiagonal =
    "!!! Diagonal near zero! Disable diagonal preconditioner!";
constexpr const char* kNoIncompleteFactor = "Modell 2: kein ILU-Vorkonditionierer!";

struct Digits
{
    bool scaling;
    bool correction;
    bool factorisation;
};

Digits CodeDigits()
{
    const int code = linear_solver_precond;
    return {code % 10 != 0, (code % 100) / 10 != 0, (code % 1000) / 100 != 0};
}

// The start vector the correction form saved, one per routine.
struct SavedStart
{
    std::vector<double> x0;
    bool saved = false;
};
SavedStart m1_start, m2_start, m34_start, m5_start;

// Dense LU factor of model 1: L (pivots stored as reciprocals) on and below the diagonal, the unit
// upper U above it.
std::vector<double> m1_factor;
bool m1_factored = false;

// Phase 0 of the correction form: b := b - A x, x0 := x, x := 0.
void BeginCorrection(SavedStart& start, double* x, double* b)
{
    const int n = MXCurrentMatrix->dimension;
    std::vector<double> r(n);
    MXResiduum(x, b, r.data());
    std::copy(r.begin(), r.end(), b);
    start.x0.assign(x, x + n);
    start.saved = true;
    std::fill(x, x + n, 0.0);
}

// Phase 1 of the correction form: x := x + x0.
void EndCorrection(SavedStart& start, double* x)
{
    if (!start.saved)
        return;
    for (std::size_t k = 0; k < start.x0.size(); ++k)
        x[k] += start.x0[k];
    start.x0.clear();
    start.x0.shrink_to_fit();
    start.saved = false;
}

// The report of a near-zero diagonal under scaling; ends the program.
[[noreturn]] void NearZeroDiagonal(int row, double d, bool blank_line)
{
    const long number = linear_solver_row_number ? linear_solver_row_number(row) : row;
    LogText("!!! Equation system: Line: ");
    LogLong(number);
    LogText(" Value: ");
    LogDouble(d, 0, 0);
    if (blank_line)
        LogLine("");
    LogLine(kNearZeroDiagonal);
    if (linear_solver_row_name)
        LogLine("  equation " + std::to_string(number) + ": " + linear_solver_row_name(row));
    trx::ExitProgram(1);
}

bool NearZero(double d)
{
    return !(std::fabs(d) > DBL_MIN);
}

void CheckVectors(const char* function, const double* x, const double* b)
{
    if (x == nullptr || b == nullptr)
        MXError(function, kMXNullVector);
}

// ---- model 1 ----

// The symmetric scale factors s_i = |A(i, i)|^-1/2 of the last phase 0 that scaled both sides (a
// row with a diagonal not above DBL_MIN keeps s_i = 1), kept for phase 1; empty otherwise.
std::vector<double> symmetric_scale;

// Starts both-sided scaling: b := S b, x := S^-1 x, with s_i from the diagonal d(i). A near-zero
// diagonal is reported and ends the program when `near_zero_ends` (models 1, 2, 5, 6; the rows are
// then left unscaled), else keeps s_i = 1. Returns false when no row is scaled.
template <class Diagonal>
bool BeginSymmetricScaling(int n, Diagonal d, bool near_zero_ends, bool blank_line, double* x,
                           double* b)
{
    symmetric_scale.assign(n, 1.0);
    bool scaled = false;
    for (int i = 0; i < n; ++i)
    {
        const double di = d(i);
        if (NearZero(di))
        {
            if (near_zero_ends)
                NearZeroDiagonal(i, di, blank_line);
            continue;
        }
        const double f = 1.0 / std::sqrt(std::fabs(di));
        symmetric_scale[i] = f;
        b[i] *= f;
        x[i] /= f;
        scaled = true;
    }
    return scaled;
}

// Phase 1 of the both-sided scaling: x := S y.
void EndSymmetricScaling(double* x)
{
    for (std::size_t i = 0; i < symmetric_scale.size(); ++i)
        x[i] *= symmetric_scale[i];
    std::vector<double>().swap(symmetric_scale);
}

void ScaleDense(M1Matrix& m, double* x, double* b)
{
    const int n = m.dimension;
    if (linear_solver_symmetric_scaling)
    {
        BeginSymmetricScaling(
            n, [&](int i) { return m.values[static_cast<std::size_t>(i) * n + i]; }, true, false, x,
            b);
        const double* f = symmetric_scale.data();
        for (int i = 0; i < n; ++i)
        {
            double* row = m.values.get() + static_cast<std::size_t>(i) * n;
            for (int j = 0; j < n; ++j)
                row[j] *= f[i] * f[j];
        }
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        double* row = m.values.get() + static_cast<std::size_t>(i) * n;
        const double d = row[i];
        if (NearZero(d))
            NearZeroDiagonal(i, d, false);
        const double f = 1.0 / d;
        b[i] *= f;
        for (int j = 0; j < n; ++j)
            row[j] *= f;
    }
}

// Crout order: for every column k first U(h, k) for h < k, then L(k, i) for i <= k.
void FactoriseDense(const M1Matrix& m)
{
    const int n = m.dimension;
    const std::size_t s = n;
    const double* a = m.values.get();
    m1_factor.assign(s * s, 0.0);
    double* f = m1_factor.data();
    for (int k = 0; k < n; ++k)
    {
        for (int h = 0; h < k; ++h)
        {
            double sum = a[h * s + k];
            for (int q = 0; q < h; ++q)
                sum -= f[h * s + q] * f[q * s + k];
            f[h * s + k] = sum * f[h * s + h];
        }
        for (int i = 0; i <= k; ++i)
        {
            double sum = a[k * s + i];
            for (int q = 0; q < i; ++q)
                sum -= f[k * s + q] * f[q * s + i];
            f[k * s + i] = sum;
        }
        f[k * s + k] = 1.0 / f[k * s + k];
    }
    m1_factored = true;
}

void ApplyDense(int n, bool transposed, double* p, const double* q)
{
    const std::size_t s = n;
    const double* f = m1_factor.data();
    if (!transposed)
    {
        for (int i = 0; i < n; ++i)
        {
            double sum = q[i];
            for (int k = 0; k < i; ++k)
                sum -= f[i * s + k] * p[k];
            p[i] = sum * f[i * s + i];
        }
        for (int i = n - 1; i >= 0; --i)
        {
            double sum = p[i];
            for (int k = i + 1; k < n; ++k)
                sum -= f[i * s + k] * p[k];
            p[i] = sum;
        }
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        double sum = q[i];
        for (int k = 0; k < i; ++k)
            sum -= f[k * s + i] * p[k];
        p[i] = sum;
    }
    for (int i = n - 1; i >= 0; --i)
    {
        double sum = p[i];
        for (int k = i + 1; k < n; ++k)
            sum -= f[k * s + i] * p[k];
        p[i] = sum * f[i * s + i];
    }
}

// ---- models 2 and 6 ----

void ScaleRowLists(M2Matrix& m, double* x, double* b)
{
    m.MarkChanged();
    if (linear_solver_symmetric_scaling)
    {
        BeginSymmetricScaling(
            m.dimension, [&](int i) { return m.rows[i].count > 0 ? m.rows[i].values[0] : 0.0; },
            true, true, x, b);
        const double* f = symmetric_scale.data();
        for (int i = 0; i < m.dimension; ++i)
        {
            M2Row& row = m.rows[i];
            for (int k = 0; k < row.count; ++k)
                row.values[k] *= f[i] * f[row.columns[k]];
        }
        return;
    }
    for (int i = 0; i < m.dimension; ++i)
    {
        M2Row& row = m.rows[i];
        const double d = row.count > 0 ? row.values[0] : 0.0;
        if (NearZero(d))
            NearZeroDiagonal(i, d, true);
        const double f = 1.0 / d;
        b[i] *= f;
        for (int k = 0; k < row.count; ++k)
            row.values[k] *= f;
    }
}

// Models without a factorisation: M is the identity.
void NoFactor(double* p, const double* q)
{
    LogLine(kNoIncompleteFactor);
    if (p != q)
        std::copy(q, q + MXCurrentMatrix->dimension, p);
}

// ---- models 3 and 4 ----

// Model 4 under row scaling: every row i with a diagonal above DBL_MIN in magnitude is divided by
// it: the diagonal, A(i, j) for j > i (first values in the lists of the rows j) and A(i, k) for
// k < i (second values in row i's list).
// Model 3 keeps a single value per pair, so it always scales both sides (and model 4 does when
// asked): A := S A S. A row with a diagonal not above DBL_MIN stays unscaled.
void ScaleDiagonalPlusLists(M34Matrix& m, double* x, double* b)
{
    const int n = m.dimension;
    const int w = m.width();
    if (m.unsymmetric && !linear_solver_symmetric_scaling)
    {
        bool changed = false;
        std::vector<double> f(n, 1.0);
        for (int i = 0; i < n; ++i)
        {
            const double d = m.diagonal[i];
            if (NearZero(d))
                continue;
            f[i] = 1.0 / d;
            b[i] *= f[i];
            m.diagonal[i] *= f[i];
            changed = true;
        }
        for (int r = 0; r < n; ++r)
        {
            M34Row& row = m.rows[r];
            for (int e = 0; e < row.count; ++e)
            {
                row.values[e * w] *= f[row.columns[e]];
                row.values[e * w + 1] *= f[r];
            }
        }
        if (changed)
            m.MarkChanged();
        return;
    }
    if (!BeginSymmetricScaling(
            n, [&](int i) { return m.diagonal[i]; }, false, false, x, b))
    {
        std::vector<double>().swap(symmetric_scale);
        return;
    }
    const double* f = symmetric_scale.data();
    for (int i = 0; i < n; ++i)
        m.diagonal[i] *= f[i] * f[i];
    for (int r = 0; r < n; ++r)
    {
        M34Row& row = m.rows[r];
        for (int e = 0; e < row.count; ++e)
        {
            const double fe = f[r] * f[row.columns[e]];
            for (int v = 0; v < w; ++v)
                row.values[e * w + v] *= fe;
        }
    }
    m.MarkChanged();
}

// Incomplete LDU factorisation on the stored pattern (rows in ascending order), in the matrix's
// factor arrays. Model 3 keeps one factor value per entry (its L is U transposed).
void FactoriseDiagonalPlusLists(M34Matrix& m)
{
    const int n = m.dimension;
    const int w = m.width();
    const bool unsymmetric = m.unsymmetric != 0;
    M34Factor& f = m.factor;
    f.row_start.assign(n + 1, 0);
    for (int r = 0; r < n; ++r)
        f.row_start[r + 1] = f.row_start[r] + m.rows[r].count;
    const std::size_t total = f.row_start[n];
    f.columns.resize(total);
    f.upper.resize(total);
    f.lower.resize(unsymmetric ? total : 0);
    for (int i = 0; i < n; ++i)
    {
        const M34Row& row = m.rows[i];
        const std::size_t first = f.row_start[i];
        for (int e = 0; e < row.count; ++e)
        {
            const int k = row.columns[e];
            f.columns[first + e] = k;
            // Sums over the columns m present in row k's list and in row i's entries before e.
            double upper = row.values[e * w];
            double lower = unsymmetric ? row.values[e * w + 1] : 0.0;
            std::size_t a = f.row_start[k];
            const std::size_t a_end = f.row_start[k + 1];
            std::size_t c = first;
            const std::size_t c_end = first + e;
            while (a < a_end && c < c_end)
            {
                if (f.columns[a] < f.columns[c])
                    ++a;
                else if (f.columns[c] < f.columns[a])
                    ++c;
                else
                {
                    // L(k, m) U'(m, i); model 3's L(k, m) is U(m, k).
                    const double l_km = unsymmetric ? f.lower[a] : f.upper[a];
                    upper -= l_km * f.upper[c];
                    if (unsymmetric)
                        lower -= f.lower[c] * f.upper[a];
                    ++a;
                    ++c;
                }
            }
            f.upper[first + e] = upper;
            if (unsymmetric)
                f.lower[first + e] = lower;
        }
        double pivot = m.diagonal[i];
        for (int e = 0; e < row.count; ++e)
        {
            const double inverse = m.inverse_pivots[row.columns[e]];
            const double upper_undivided = f.upper[first + e];
            f.upper[first + e] = upper_undivided * inverse;
            double l_ik = f.upper[first + e];
            if (unsymmetric)
            {
                f.lower[first + e] *= inverse;
                l_ik = f.lower[first + e];
            }
            pivot -= l_ik * upper_undivided;
        }
        if (std::fabs(pivot) < DBL_EPSILON)
            pivot = pivot < 0.0 ? -DBL_EPSILON : DBL_EPSILON;
        m.inverse_pivots[i] = 1.0 / pivot;
    }
    m.state = 2;
}

// p := (L D U)^-1 q, or (L D U)^-T q with the two factors exchanging their roles.
void ApplyDiagonalPlusLists(const M34Matrix& m, bool transposed, double* p, const double* q)
{
    const int n = m.dimension;
    const M34Factor& f = m.factor;
    const std::vector<double>& lower = m.unsymmetric ? f.lower : f.upper;
    const std::vector<double>& forward = transposed ? f.upper : lower;
    const std::vector<double>& backward = transposed ? lower : f.upper;
    for (int i = 0; i < n; ++i)
    {
        double sum = q[i];
        for (std::size_t e = f.row_start[i]; e < f.row_start[i + 1]; ++e)
            sum -= forward[e] * p[f.columns[e]];
        p[i] = sum;
    }
    for (int i = 0; i < n; ++i)
        p[i] *= m.inverse_pivots[i];
    for (int i = n - 1; i >= 0; --i)
    {
        const double pi = p[i];
        for (std::size_t e = f.row_start[i]; e < f.row_start[i + 1]; ++e)
            p[f.columns[e]] -= backward[e] * pi;
    }
}

// ---- model 5 ----

void ScaleJaggedDiagonals(M5Matrix& m, double* x, double* b)
{
    const int n = m.dimension;
    if (linear_solver_symmetric_scaling)
    {
        BeginSymmetricScaling(
            n, [&](int r) { return m.values[m.diagonal_position[r]]; }, true, true, x, b);
        const double* f = symmetric_scale.data();
        const int diagonals = static_cast<int>(m.diagonal_count.size());
        for (int c = 0; c < diagonals; ++c)
            for (int p = 0; p < m.diagonal_count[c]; ++p)
            {
                const int e = m.diagonal_start[c] + p;
                m.values[e] *= f[m.row_order[p]] * f[m.columns[e]];
            }
        return;
    }
    for (int r = 0; r < n; ++r)
    {
        const double d = m.values[m.diagonal_position[r]];
        if (NearZero(d))
            NearZeroDiagonal(r, d, true);
        b[r] *= 1.0 / d;
    }
    for (int j = 0; j < n; ++j)
    {
        const double d = m.values[m.diagonal_position[j]];
        for (int c = 0; c < m.row_length[j]; ++c)
            m.values[m.diagonal_start[c] + m.row_rank[j]] /= d;
    }
}

// The phases of the models without a factorisation (2, 5 and 6): correction form and row scaling
// as in every model, M the identity under the hundreds digit.
template <class Matrix>
int PhasesWithoutFactor(Matrix& m, void (*scale)(Matrix&, double*, double*), SavedStart& start,
                        int phase, double* x, double* b)
{
    const Digits digits = CodeDigits();
    switch (phase)
    {
        case 0:
            if (digits.correction)
                BeginCorrection(start, x, b);
            if (digits.scaling)
                scale(m, x, b);
            break;
        case 1:
            if (digits.scaling)
                EndSymmetricScaling(x);
            if (digits.correction)
                EndCorrection(start, x);
            break;
        case 2:
        case 3:
            if (digits.factorisation)
                NoFactor(x, b);
            break;
        default:
            break;
    }
    return phase;
}
}  // namespace

int M1Vorkond(int phase, double* x, double* b)
{
    M1Matrix& m = M1Current("M1Vorkond");
    CheckVectors("M1Vorkond", x, b);
    const Digits digits = CodeDigits();
    switch (phase)
    {
        case 0:
            if (digits.correction)
                BeginCorrection(m1_start, x, b);
            if (digits.scaling)
                ScaleDense(m, x, b);
            break;
        case 1:
            if (digits.scaling)
                EndSymmetricScaling(x);
            if (digits.correction)
                EndCorrection(m1_start, x);
            if (digits.factorisation)
            {
                m1_factor.clear();
                m1_factor.shrink_to_fit();
                m1_factored = false;
            }
            break;
        case 2:
        case 3:
            if (digits.factorisation)
            {
                if (!m1_factored)
                    FactoriseDense(m);
                ApplyDense(m.dimension, phase == 3, x, b);
            }
            break;
        default:
            break;
    }
    return phase;
}

int M2Vorkond(int phase, double* x, double* b)
{
    M2Matrix& m = M2Current("M2Vorkond");
    CheckVectors("M2Vorkond", x, b);
    return PhasesWithoutFactor(m, ScaleRowLists, m2_start, phase, x, b);
}

int M34Vorkond(int phase, double* x, double* b)
{
    M34Matrix& m = M34Current("M34Vorkond");
    CheckVectors("M34Vorkond", x, b);
    const Digits digits = CodeDigits();
    switch (phase)
    {
        case 0:
            if (digits.correction)
                BeginCorrection(m34_start, x, b);
            if (digits.scaling)
                ScaleDiagonalPlusLists(m, x, b);
            break;
        case 1:
            if (digits.scaling)
                EndSymmetricScaling(x);
            if (digits.correction)
                EndCorrection(m34_start, x);
            break;
        case 2:
        case 3:
            if (digits.factorisation)
            {
                if (m.state < 2)
                    FactoriseDiagonalPlusLists(m);
                ApplyDiagonalPlusLists(m, phase == 3, x, b);
            }
            break;
        default:
            break;
    }
    return phase;
}

int M5Vorkond(int phase, double* x, double* b)
{
    // Model 5 reports under model 2's name.
    M5Matrix& m = M5Current("M2Vorkond");
    CheckVectors("M2Vorkond", x, b);
    return PhasesWithoutFactor(m, ScaleJaggedDiagonals, m5_start, phase, x, b);
}
