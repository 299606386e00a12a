#pragma once
// A material point for the tests of the plasticity models: the solid of one
// ".msp" block, the stress record of one element with its elasticity
// matrix, and symmetric tensors turned between axes. Stress vectors are
// tension positive with xx, yy, zz, xy (and xz, yz in three dimensions).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mesh/mesh_element.h"
#include "tests/support/capture.h"

namespace trx::test
{
using Tensor = std::array<std::array<double, 3>, 3>;

// The solid of "#SOLID_PROPERTIES" + block, read as <dir>/m.msp (the only
// solid of the registry while the point lives), the record of one
// quadrilateral (dimension 2) or hexahedron (3) with its solid's arrays,
// and the isotropic elasticity matrix of the solid.
class MaterialPoint
{
public:
    MaterialPoint(const std::string& block, int dimension)
    {
        MSPDelete();
        dir_.Write("m.msp", "#SOLID_PROPERTIES\n" + block + "#STOP\n");
        const CallResult read = Capture([&] { MSPRead((dir_.path() / "m").string()); });
        EXPECT_EQ(read.exit_code, std::nullopt) << read.out;
        solid = solid_registry.at(0);
        MeshLib::CElem element(0);
        element.setElementProperties(dimension == 3 ? MshElemType::HEXAHEDRON : MshElemType::QUAD);
        record = std::make_unique<CElementGaussStress>(element, 2, false, solid);
        n = record->ComponentCount();
        elasticity.Resize(n, n);
        solid->CalcLameConstants();
        solid->IsotropicElasticityMatrix(dimension, elasticity);
    }
    ~MaterialPoint() { MSPDelete(); }
    MaterialPoint(const MaterialPoint&) = delete;
    MaterialPoint& operator=(const MaterialPoint&) = delete;

    // The stress of Gauss point 0.
    std::vector<double> Stress() const
    {
        std::vector<double> s(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            s[i] = record->Stress(i, 0);
        return s;
    }
    void SetStress(const std::vector<double>& s)
    {
        for (int i = 0; i < n; ++i)
            (*record->current_stress)(i, 0) = s[i];
    }
    // The elastic increment D de of a strain increment.
    std::vector<double> ElasticIncrement(const std::vector<double>& strain) const
    {
        std::vector<double> s(static_cast<std::size_t>(n), 0.0);
        elasticity.AddVectorProduct(strain.data(), s.data());
        return s;
    }

    CSolidProperties* solid = nullptr;
    std::unique_ptr<CElementGaussStress> record;
    Math_Group::Matrix elasticity;
    int n = 0;

private:
    TempDir dir_;
};

// The tensor of a stress vector (4 or 6 components) and back.
inline Tensor TensorOf(const std::vector<double>& v)
{
    const double xz = v.size() > 4 ? v[4] : 0.0;
    const double yz = v.size() > 4 ? v[5] : 0.0;
    return {{{v[0], v[3], xz}, {v[3], v[1], yz}, {xz, yz, v[2]}}};
}
inline std::vector<double> VectorOf(const Tensor& t, int n)
{
    std::vector<double> v = {t[0][0], t[1][1], t[2][2], t[0][1]};
    if (n == 6)
    {
        v.push_back(t[0][2]);
        v.push_back(t[1][2]);
    }
    return v;
}

// R S R^T, and R^T S R.
inline Tensor Turn(const Tensor& R, const Tensor& S, bool back = false)
{
    Tensor out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l)
                    out[i][j] += back ? R[k][i] * S[k][l] * R[l][j] : R[i][k] * S[k][l] * R[j][l];
    return out;
}

// The rotation by the angles a about z, then b about the new x, then c
// about the new z; with b = c = 0 it turns the xy plane only.
inline Tensor Rotation(double a, double b, double c)
{
    const auto about_z = [](double t)
    {
        return Tensor{
            {{std::cos(t), -std::sin(t), 0.0}, {std::sin(t), std::cos(t), 0.0}, {0.0, 0.0, 1.0}}};
    };
    const Tensor X = {
        {{1.0, 0.0, 0.0}, {0.0, std::cos(b), -std::sin(b)}, {0.0, std::sin(b), std::cos(b)}}};
    const auto multiply = [](const Tensor& A, const Tensor& B)
    {
        Tensor out{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    out[i][j] += A[i][k] * B[k][j];
        return out;
    };
    return multiply(multiply(about_z(a), X), about_z(c));
}

// The diagonal tensor of principal values p turned by R, as a vector.
inline std::vector<double> TurnedPrincipal(const Tensor& R, const std::array<double, 3>& p, int n)
{
    Tensor D{};
    for (int k = 0; k < 3; ++k)
        D[k][k] = p[k];
    return VectorOf(Turn(R, D), n);
}
}  // namespace trx::test
