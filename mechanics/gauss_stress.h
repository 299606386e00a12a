#pragma once
// CElementGaussStress: the stresses of one element of the deformation
// process at its Gauss points, kept between steps; gauss_stress_registry
// holds one record per mesh element, by element number, and the
// deformation process owns the records.
//
// Components per Gauss point: xx, yy, zz, xy (and xz, yz in three
// dimensions); the matrices are components x Gauss points. The solid models'
// internal variables and the restart file are added with the deformation
// process.

#include <vector>

#include "math/dense_matrix.h"

namespace MeshLib
{
class CElem;
}

class CElementGaussStress
{
public:
    // Components: 6 for a 3-D element, else 4. Gauss points: 3 for a
    // triangle, 5 for a tetrahedron, 6 for a prism, otherwise
    // gauss_points_per_axis to the power of the element dimension. The
    // working stress exists only with `keep`. Every matrix starts at zero.
    CElementGaussStress(const MeshLib::CElem& element, int gauss_points_per_axis, bool keep);
    CElementGaussStress(const CElementGaussStress&) = delete;
    CElementGaussStress& operator=(const CElementGaussStress&) = delete;

    int ComponentCount() const { return initial_stress.Rows(); }
    int GaussPointCount() const { return initial_stress.Cols(); }
    // Stress component i at Gauss point g of the current stress.
    double Stress(int i, int g) const { return (*current_stress)(i, g); }

    Math_Group::Matrix initial_stress;
    Math_Group::Matrix kept_stress;
    Math_Group::Matrix working_stress;
    // The stress the element reads and writes: the kept stress after
    // construction.
    Math_Group::Matrix* current_stress = &kept_stress;
};

// One record per element of the deformation process's mesh, or empty.
extern std::vector<CElementGaussStress*> gauss_stress_registry;
