#include "math/dirichlet_residual.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "math/matrix_interface.h"
#include "tests/math/matrix_fixture.h"
#include "tests/support/capture.h"

namespace
{
using trx::test::Capture;
using trx::test::Dense;
using trx::test::DenseOfCurrent;
using trx::test::IncFromDense;
using trx::test::ScopedConnectivity;
using trx::test::ScopedMatrix;

// Tridiagonal 3 x 3 pattern for model 5.
const std::vector<std::vector<int>> kLine = {{0, 1}, {0, 1, 2}, {1, 2}};

TEST(Randbed, FixesTheEquationAndMovesItsColumnInEveryModel)
{
    const std::vector<double> a = Dense({{4, 1, 0}, {1, 4, 1}, {0, 1, 4}});
    for (int model = 1; model <= 6; ++model)
    {
        ScopedConnectivity mesh(kLine);
        ScopedMatrix m(3, model);
        IncFromDense(a);
        std::vector<double> b = {1, 1, 1};
        MXRandbed(0, 2.0, b.data());
        EXPECT_EQ(b, (std::vector<double>{8, -1, 1})) << "model " << model;
        EXPECT_EQ(DenseOfCurrent(), Dense({{4, 0, 0}, {0, 4, 1}, {0, 1, 4}})) << "model " << model;
        // The product sees the change.
        std::vector<double> y(3);
        const std::vector<double> x = {1, 1, 1};
        MXMatVek(x.data(), y.data());
        EXPECT_EQ(y, (std::vector<double>{4, 5, 5})) << "model " << model;
    }
}

TEST(Randbed, ZeroDiagonalTakesTheNearestNonZeroOneAbove)
{
    for (int model : {1, 2, 4})
    {
        // Diagonals 0, 7, 0, 5: equation 2 takes 5 (i+1) before 7 (i-1).
        ScopedMatrix m(4, model);
        MXSet(1, 1, 7.0);
        MXSet(3, 3, 5.0);
        MXSet(2, 1, 1.0);
        std::vector<double> b(4, 1.0);
        MXRandbed(2, 3.0, b.data());
        EXPECT_EQ(MXGet(2, 2), 5.0) << "model " << model;
        EXPECT_EQ(b[2], 15.0) << "model " << model;
        EXPECT_EQ(MXGet(2, 1), 0.0) << "model " << model;
    }
    ScopedMatrix empty(3, 2);
    std::vector<double> b(3, 1.0);
    MXRandbed(1, 2.0, b.data());
    EXPECT_EQ(MXGet(1, 1), DBL_EPSILON);
    EXPECT_EQ(b[1], 2.0 * DBL_EPSILON);
}

TEST(Randbed, UnknownStorageModelEndsTheProgram)
{
    MXMatrix odd;
    odd.dimension = 2;
    odd.storage_model = 9;
    MXCurrentMatrix = &odd;
    std::vector<double> b(2, 0.0);
    const auto r = Capture([&] { MXRandbed(0, 1.0, b.data()); });
    MXCurrentMatrix = nullptr;
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "\n!!!!!!!!  MXRandbed: Unbekanntes Speichermodell -> Abbruch!\n\n            ");
}

TEST(Residuum, IsTheRightHandSideLessTheProduct)
{
    ScopedMatrix m(3, 2);
    IncFromDense(Dense({{4, 1, 0}, {1, 4, 1}, {0, 1, 4}}));
    const std::vector<double> b = {1, 2, 3};
    std::vector<double> r(3);
    const std::vector<double> zero(3, 0.0);
    EXPECT_EQ(MXResiduum(zero.data(), b.data(), r.data()), 1);
    EXPECT_EQ(r, b);
    const std::vector<double> x = {1, 0, -1};
    MXResiduum(x.data(), b.data(), r.data());
    EXPECT_EQ(r, (std::vector<double>{-3, 2, 7}));

    auto same = Capture([&] { MXResiduum(x.data(), r.data(), r.data()); });
    EXPECT_EQ(same.exit_code, 1);
    EXPECT_EQ(same.out, "\n!!!!!!!!  MXResiduum: Argumente falsch -> Abbruch!\n\n            ");
    auto null = Capture([&] { MXResiduum(nullptr, b.data(), r.data()); });
    EXPECT_EQ(null.exit_code, 1);
    EXPECT_NE(null.out.find("MXResiduum: Nullzeiger -> Abbruch!"), std::string::npos);
}
}  // namespace
