// Every storage model against a dense reference: random sparse matrices assembled through MXInc
// and MXSet must read back entry by entry and give the reference's products and transposed
// products.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "math/matrix_interface.h"
#include "tests/math/matrix_fixture.h"

namespace
{
using trx::test::DenseOfCurrent;
using trx::test::DenseProduct;
using trx::test::ScopedConnectivity;
using trx::test::ScopedMatrix;

struct Write
{
    int i, j;
    double v;
    bool set;
};

// Random writes within a pattern that holds every diagonal and, off the diagonal, each pair with
// the given density; the pattern is symmetric (model 5 takes it from node connections).
std::vector<Write> RandomWrites(std::mt19937& random, int n, double density,
                                std::vector<std::vector<int>>& pattern)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    pattern.assign(n, {});
    for (int i = 0; i < n; ++i)
    {
        pattern[i].push_back(i);
        for (int j = i + 1; j < n; ++j)
        {
            if (unit(random) < density)
            {
                pattern[i].push_back(j);
                pattern[j].push_back(i);
            }
        }
    }
    std::vector<Write> writes;
    for (int i = 0; i < n; ++i)
    {
        for (int j : pattern[i])
        {
            // Some entries twice, some overwritten, some tiny.
            writes.push_back({i, j, value(random), false});
            if (unit(random) < 0.3)
                writes.push_back({i, j, value(random), unit(random) < 0.5});
            if (unit(random) < 0.1)
                writes.push_back({i, j, 1e-17, false});
        }
    }
    std::shuffle(writes.begin(), writes.end(), random);
    return writes;
}

// The dense matrix the writes give in a model (model 3 keeps the upper triangle, mirrored).
std::vector<double> Reference(const std::vector<Write>& writes, int n, int model)
{
    std::vector<double> a(static_cast<std::size_t>(n) * n, 0.0);
    for (const Write& w : writes)
    {
        if (model == 3 && w.j < w.i)
            continue;
        double& entry = a[static_cast<std::size_t>(w.i) * n + w.j];
        entry = w.set ? w.v : entry + w.v;
    }
    if (model == 3)
    {
        for (int i = 0; i < n; ++i)
        {
            for (int j = 0; j < i; ++j)
                a[static_cast<std::size_t>(i) * n + j] = a[static_cast<std::size_t>(j) * n + i];
        }
    }
    return a;
}

void ExpectProductsMatch(const std::vector<double>& a, const std::vector<double>& x, int model,
                         int n)
{
    for (bool transposed : {false, true})
    {
        std::vector<double> y(n, 123.0);
        if (transposed)
            MXMatTVek(x.data(), y.data());
        else
            MXMatVek(x.data(), y.data());
        const std::vector<double> want = DenseProduct(a, x, transposed);
        for (int i = 0; i < n; ++i)
        {
            double scale = 1e-300;
            for (int j = 0; j < n; ++j)
            {
                const std::size_t p = transposed ? static_cast<std::size_t>(j) * n + i
                                                 : static_cast<std::size_t>(i) * n + j;
                scale += std::fabs(a[p] * x[j]);
            }
            EXPECT_NEAR(y[i], want[i], 1e-14 * scale)
                << "model " << model << " n " << n << " row " << i << " transposed " << transposed;
        }
    }
}

class ProductsOfEveryModel : public testing::TestWithParam<int>
{
};

TEST_P(ProductsOfEveryModel, EqualTheDenseReference)
{
    const int model = GetParam();
    std::mt19937 random(1234 + model);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (int n : {1, 2, 5, 17, 41})
    {
        for (double density : {0.1, 0.5})
        {
            std::vector<std::vector<int>> pattern;
            const std::vector<Write> first = RandomWrites(random, n, density, pattern);
            // Model 5 numbers the equations in another order than the mesh nodes.
            std::vector<int> nodes(n);
            for (int r = 0; r < n; ++r)
                nodes[r] = (r * 7 + 3) % n;
            if (std::gcd(n, 7) != 1)
                std::iota(nodes.begin(), nodes.end(), 0);
            ScopedConnectivity mesh(pattern, nodes);
            ScopedMatrix matrix(n, model);
            std::vector<double> x(n);
            for (double& v : x)
                v = value(random);
            // Assemble, multiply, then reset and assemble other values into the same matrix (a
            // model-5 pattern is fixed, so it is assembled once).
            std::vector<std::vector<Write>> rounds = {first};
            if (model != 5)
                rounds.push_back(RandomWrites(random, n, density, pattern));
            for (const std::vector<Write>& writes : rounds)
            {
                MXResetMatrix();
                for (const Write& w : writes)
                {
                    if (w.set)
                        MXSet(w.i, w.j, w.v);
                    else
                        MXInc(w.i, w.j, w.v);
                }
                const std::vector<double> a = Reference(writes, n, model);
                EXPECT_EQ(DenseOfCurrent(), a) << "model " << model << " n " << n;
                ExpectProductsMatch(a, x, model, n);
                // A change after a product reaches the next product.
                MXMul(0, 0, 2.0);
                std::vector<double> changed = a;
                changed[0] *= 2.0;
                ExpectProductsMatch(changed, x, model, n);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(StorageModels, ProductsOfEveryModel, testing::Values(1, 2, 3, 4, 5, 6));
}  // namespace
