/*
 * Stateless helpers: results go into return values or caller-owned storage, overwriting what it
 * held.
 */
#include "mechanics/plasticity_vectors.h"

#include <algorithm>

void WidenElasticityMatrix(const Math_Group::Matrix& D, int ns, Math_Group::Matrix& D6)
{
    D6 = 0.0;
    for (int i = 0; i < ns; ++i)
        for (int j = 0; j < ns; ++j)
            D6(i, j) = D(i, j);
    if (ns == 4)
    {
        // Without these entries, xz and yz strains would produce no stress.
        D6(4, 4) = D(3, 3);
        D6(5, 5) = D(3, 3);
    }
}

double MicroStructureMeasure(const double* stress, const double* tensor, double& sum)
{
    const double* s = stress;
    const double t[3] = {s[0] * s[0] + s[3] * s[3] + s[4] * s[4],
                         s[1] * s[1] + s[3] * s[3] + s[5] * s[5],
                         s[2] * s[2] + s[4] * s[4] + s[5] * s[5]};
    sum = t[0] + t[1] + t[2];
    // Avoids 0/0; a zero sum tells the caller the stress vanished.
    if (sum == 0.0)
        return 0.0;
    return (tensor[0] * t[0] + tensor[1] * t[1] + tensor[2] * t[2]) / sum;
}

void MatrixVector6(const Math_Group::Matrix& M, const double* v, double* r)
{
    // The product is added to r, so r starts at zero; r must not overlap v, which this would
    // erase.
    std::fill(r, r + 6, 0.0);
    M.AddVectorProduct(v, r);
}

double Dot(const double* a, const double* b, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

double Polynomial(const std::vector<double>& c, double x)
{
    double value = 0.0;
    // Horner's scheme: {1, 2, 3} at x = 2 gives 3, 8, 17.
    for (auto it = c.rbegin(); it != c.rend(); ++it)
        value = value * x + *it;
    return value;
}

double PolynomialDerivative(const std::vector<double>& c, double x)
{
    double value = 0.0;
    // Ends after i = 1, skipping the constant: {1, 2, 3} at x = 2 gives 6, then 14.
    for (std::size_t i = c.size(); i-- > 1;)
        value = value * x + static_cast<double>(i) * c[i];
    return value;
}
