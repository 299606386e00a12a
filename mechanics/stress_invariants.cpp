/*
 * Reduces symmetric tensors held as vectors to principal values and axes, to a deviator plus
 * trace, and to a scalar product. The three functions do not call each other and keep no state;
 * results go into arrays the caller owns. PrincipalStresses works on a local 3 x 3 copy, so its
 * input stays intact, while DeviatoricStress3 overwrites its argument, so a caller that still
 * needs the full normal components must copy them first.
 */
#include "mechanics/stress_invariants.h"

#include <cmath>

void PrincipalStresses(const double* stress, double* principal, double* directions, int dimension)
{
    const bool spatial = dimension == 3;
    double a[3][3] = {{stress[0], stress[3], spatial ? stress[4] : 0.0},
                      {stress[3], stress[1], spatial ? stress[5] : 0.0},
                      {spatial ? stress[4] : 0.0, spatial ? stress[5] : 0.0, stress[2]}};
    double v[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    for (int rotation = 0; rotation < 100; ++rotation)
    {
        int f = 0, g = 1;
        double largest = -1.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (i != j && std::fabs(a[i][j]) > largest)
                {
                    largest = std::fabs(a[i][j]);
                    f = i;
                    g = j;
                }
        // Leaving here also guarantees a non-zero pivot below, so the root that divides b cannot
        // vanish even when both diagonal entries are equal.
        if (largest < 1e-12)
            break;
        // b is the sine of twice the rotation angle that cancels a[f][g]; its sign follows t so
        // that the smaller angle is used. With both diagonals 2 and a[f][g] = 1, t = 0, b = -1 and
        // the diagonals become 1 and 3.
        const double t = (a[g][g] - a[f][f]) / 2.0;
        double b = -a[f][g] / std::sqrt(t * t + a[f][g] * a[f][g]);
        if (t < 0.0)
            b = -b;
        const double s = b / std::sqrt(2.0 * (1.0 + std::sqrt(1.0 - b * b)));
        const double c = std::sqrt(1.0 - s * s);
        const double aff = a[f][f], agg = a[g][g], afg = a[f][g];
        a[f][f] = c * c * aff + s * s * agg + b * afg;
        a[g][g] = c * c * agg + s * s * aff - b * afg;
        a[f][g] = a[g][f] = 0.0;
        // The indices 0, 1 and 2 sum to 3, so this is the one not being rotated.
        const int k = 3 - f - g;
        const double afk = a[f][k], agk = a[g][k];
        a[f][k] = c * afk + s * agk;
        a[g][k] = c * agk - s * afk;
        const double akf = a[k][f], akg = a[k][g];
        a[k][f] = c * akf + s * akg;
        a[k][g] = c * akg - s * akf;
        // Applying each rotation to v as well keeps column i the direction that belongs to
        // a[i][i].
        for (auto& row : v)
        {
            const double vf = row[f], vg = row[g];
            row[f] = c * vf + s * vg;
            row[g] = c * vg - s * vf;
        }
    }
    int order[3] = {0, 1, 2};
    for (int i = 0; i < 3; ++i)
        principal[i] = a[i][i];
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (principal[i] < principal[j])
            {
                const double p = principal[i];
                principal[i] = principal[j];
                principal[j] = p;
                const int o = order[i];
                order[i] = order[j];
                order[j] = o;
            }
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < 3; ++j)
            directions[3 * r + j] = v[r][order[j]];
}

double DeviatoricStress3(double* stress)
{
    // Summed before the loop, because the loop overwrites the entries: 6, 3, 0 gives 9 and leaves
    // 3, 0, -3.
    const double trace = stress[0] + stress[1] + stress[2];
    for (int i = 0; i < 3; ++i)
        stress[i] -= trace / 3.0;
    return trace;
}

double TensorInnerProduct(const double* a, const double* b, int dimension)
{
    if (dimension != 2 && dimension != 3)
        return 0.0;
    double product = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + 2.0 * a[3] * b[3];
    if (dimension == 3)
        product += 2.0 * a[4] * b[4] + 2.0 * a[5] * b[5];
    return product;
}
