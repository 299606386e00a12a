#include "mechanics/plasticity_vectors.h"

void WidenElasticityMatrix(const Math_Group::Matrix& D, int ns, Math_Group::Matrix& D6)
{
    D6 = 0.0;
    for (int i = 0; i < ns; ++i)
        for (int j = 0; j < ns; ++j)
            D6(i, j) = D(i, j);
    if (ns == 4)
    {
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
    if (sum == 0.0)
        return 0.0;
    return (tensor[0] * t[0] + tensor[1] * t[1] + tensor[2] * t[2]) / sum;
}
