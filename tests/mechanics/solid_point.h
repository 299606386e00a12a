#pragma once
// Test support for the solid models at one material point: a solid read
// from the keyword lines of one "#SOLID_PROPERTIES" block, the stress record
// of one element of it, its elastic matrix, and the run-wide plasticity
// settings of a test, restored afterwards. A homogeneous block driven by
// strain increments is a loop over the solid's functions with these.

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "math/dense_matrix.h"
#include "mechanics/deformation_globals.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mesh/mesh_element.h"

namespace trx::test
{
class SolidPoint
{
public:
    // `block`: the keyword lines of the solid (without "#SOLID_PROPERTIES").
    // A quadrilateral gives four stress components, a hexahedron six.
    explicit SolidPoint(const std::string& block, MshElemType::type type = MshElemType::HEXAHEDRON,
                        bool keep = false)
        : element_(0)
    {
        std::istringstream in(block + "#STOP\n");
        solid.Read(in);
        if (solid.youngs_modulus_type == 1)
            solid.CalcLameConstants();
        solid.DruckerPragerParameters();
        element_.setElementProperties(type);
        record = std::make_unique<CElementGaussStress>(element_, 2, keep, &solid);
        n = record->ComponentCount();
        dimension = n == 6 ? 3 : 2;
        D.Resize(n, n);
        solid.IsotropicElasticityMatrix(dimension, D);
    }

    // D times the strain increment.
    std::vector<double> ElasticIncrement(const std::vector<double>& strain) const
    {
        std::vector<double> stress(static_cast<std::size_t>(n), 0.0);
        D.AddVectorProduct(strain.data(), stress.data());
        return stress;
    }
    // Stress of Gauss point g.
    std::vector<double> Stress(int g = 0) const
    {
        std::vector<double> s(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            s[static_cast<std::size_t>(i)] = record->Stress(i, g);
        return s;
    }
    void SetStress(const std::vector<double>& stress, int g = 0)
    {
        for (int i = 0; i < n; ++i)
            (*record->current_stress)(i, g) = stress[static_cast<std::size_t>(i)];
    }

    CSolidProperties solid;
    std::unique_ptr<CElementGaussStress> record;
    int n = 0;
    int dimension = 0;
    Math_Group::Matrix D;

private:
    MeshLib::CElem element_;
};

// Sets the plasticity tolerance and the excavation mode for one test.
class PlasticitySettings
{
public:
    explicit PlasticitySettings(double tolerance, int excavation_mode = 0)
        : tolerance_(plasticity_tolerance), excavation_mode_(excavation_assembly_mode)
    {
        plasticity_tolerance = tolerance;
        excavation_assembly_mode = excavation_mode;
    }
    ~PlasticitySettings()
    {
        plasticity_tolerance = tolerance_;
        excavation_assembly_mode = excavation_mode_;
    }
    PlasticitySettings(const PlasticitySettings&) = delete;
    PlasticitySettings& operator=(const PlasticitySettings&) = delete;

private:
    double tolerance_;
    int excavation_mode_;
};

// The derivatives d stress_i / d strain_j of a stress update by central
// differences of step h at `strain`.
template <typename Update>
Math_Group::Matrix DifferenceQuotients(const Update& update, const std::vector<double>& strain,
                                       double h)
{
    const int n = static_cast<int>(strain.size());
    Math_Group::Matrix T(n, n);
    for (int j = 0; j < n; ++j)
    {
        std::vector<double> up = strain;
        std::vector<double> down = strain;
        up[static_cast<std::size_t>(j)] += h;
        down[static_cast<std::size_t>(j)] -= h;
        const std::vector<double> a = update(up);
        const std::vector<double> b = update(down);
        for (int i = 0; i < n; ++i)
            T(i, j) = (a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)]) / (2.0 * h);
    }
    return T;
}

// Largest entry of |A - B| over the largest entry of |B|.
inline double RelativeDifference(const Math_Group::Matrix& A, const Math_Group::Matrix& B)
{
    double difference = 0.0;
    double size = 0.0;
    for (int i = 0; i < B.Rows(); ++i)
        for (int j = 0; j < B.Cols(); ++j)
        {
            difference = std::fmax(difference, std::fabs(A(i, j) - B(i, j)));
            size = std::fmax(size, std::fabs(B(i, j)));
        }
    return difference / size;
}
}  // namespace trx::test
