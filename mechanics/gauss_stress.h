#pragma once
// CElementGaussStress: the stresses and the internal variables of the solid
// models of one element of the deformation process at its Gauss points,
// kept between steps; gauss_stress_registry holds one record per mesh
// element, by element number, and the deformation process owns the records.
//
// Shapes: ns stress components (6 for a 3-D element, else 4: xx, yy, zz, xy
// and xz, yz in three dimensions) by g Gauss points; every matrix is zero
// after construction. Which optional arrays a record has follows the solid
// of its material group when the record is made, and stays so.
//
// Lifecycle: made by CQVProcessDeformation::CreateGaussPointStress, filled
// with the initial stresses or from the restart file <base>.sts, changed at
// every stress update, kept or restored around coupling iterations
// (SwapStress), written to and read from <base>.sts (Write, Read).

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "math/dense_matrix.h"

class CSolidProperties;
namespace MeshLib
{
class CElem;
}

class CElementGaussStress
{
public:
    // The matrices of the record for the element: components by its
    // dimension, Gauss points 3 for a triangle, 5 for a tetrahedron, 9 for a
    // prism (the deformation element's rule), otherwise gauss_points_per_axis
    // to the power of the element
    // dimension. The working stress exists only with `keep`. The optional
    // arrays follow `solid` (the solid of the element's material group; null
    // makes an elastic record without them).
    CElementGaussStress(const MeshLib::CElem& element, int gauss_points_per_axis, bool keep,
                        const CSolidProperties* solid = nullptr);
    CElementGaussStress(const CElementGaussStress&) = delete;
    CElementGaussStress& operator=(const CElementGaussStress&) = delete;

    int ComponentCount() const { return initial_stress.Rows(); }
    int GaussPointCount() const { return initial_stress.Cols(); }
    // Stress component i at Gauss point g of the current stress.
    double Stress(int i, int g) const { return (*current_stress)(i, g); }
    bool HasWorkingStress() const { return working_stress.Size() > 0; }

    // restore: working stress := kept stress, and the current stress becomes
    // the working stress (a coupling iteration starts again from the step's
    // start). keep (restore false): kept stress := working stress, and the
    // current stress becomes the kept stress. The Kelvin strain of LUBBY2
    // goes with the stress: restored from, or kept in, kept_creep_strain. A
    // record without working stress keeps its stress and its current stress.
    void SwapStress(bool restore);

    // The state at the start of a step, for a step that is rejected or a
    // coupling iteration that starts again: the current stress, every
    // internal variable of the solid models and the discontinuity fields.
    // KeepStepStart keeps it; RestoreStepStart brings it back (nothing
    // before the first keep). The kept values are reused from step to step.
    void KeepStepStart();
    void RestoreStepStart();

    // One record of <base>.sts without its element number: sigma0, the kept
    // stress, then the optional arrays that are present (P1, P2; Y1, the
    // creep column, Y2; K1, K2; discontinuity_points; the first entry of
    // discontinuity_angles), then discontinuity_jump, discontinuity_strength
    // and `localized` as one byte; doubles raw in host order, matrices row
    // by row. Read takes the same fields with the sizes the record has; the
    // caller checks that the stream holds them (FileBytes).
    void Write(std::ostream& os) const;
    void Read(std::istream& is);
    // The bytes Write writes and Read reads.
    std::size_t FileBytes() const;

    // Reference stress of the element (ns x g): the internal force uses
    // sigma - sigma0.
    Math_Group::Matrix initial_stress;
    // Stress at the end of the last step (ns x g).
    Math_Group::Matrix kept_stress;
    // Copy used while coupling iterations repeat a step (ns x g, or empty
    // without the keep flag).
    Math_Group::Matrix working_stress;
    // The stress the element reads and writes: the kept stress after
    // construction, the working stress after SwapStress(true).
    Math_Group::Matrix* current_stress = &kept_stress;

    // Internal variables of the solid models; null when the solid's models
    // do not use them. Plasticity (model above 0), g x 1 each: P1 the
    // equivalent plastic strain, P2 the yield measure of Drucker-Prager.
    std::unique_ptr<Math_Group::Matrix> plastic_strain;  // P1
    std::unique_ptr<Math_Group::Matrix> yield_measure;   // P2
    // Cam-Clay (model 3), g x 1 each: preconsolidation pressure and void
    // ratio.
    std::unique_ptr<Math_Group::Matrix> preconsolidation_pressure;  // K1
    std::unique_ptr<Math_Group::Matrix> void_ratio;                 // K2
    // Single yield surface (model 2): the back tensor without its zz
    // component ((ns - 1) x g) and the seven yield-surface parameters
    // (7 x g).
    std::unique_ptr<Math_Group::Matrix> back_stress;               // Y1
    std::unique_ptr<Math_Group::Matrix> yield_surface_parameters;  // Y2
    // LUBBY2 creep (model 1000): the accumulated Kelvin strain of the
    // element (ns x 1). In the file it stands in the place of Y1.
    std::unique_ptr<Math_Group::Matrix> creep_strain;
    // Its value at the end of the last step, kept and restored with the
    // stress by SwapStress (ns x 1; only with the working stress; not in the
    // file).
    std::unique_ptr<Math_Group::Matrix> kept_creep_strain;
    // Micro-structure solids, g x 1 each: compression and tension measures
    // (not kept in the file).
    std::unique_ptr<Math_Group::Matrix> compression_measure;  // M1
    std::unique_ptr<Math_Group::Matrix> tension_measure;      // M2

    // Strong discontinuity of the element: accumulated sliding, traction
    // limit, the localisation mark, the entry and exit points (3 x 2, or
    // null) and the candidate normal angles (entry 0 the normal in use;
    // empty when none).
    double discontinuity_jump = 0.0;
    double discontinuity_strength = 0.0;
    bool localized = false;
    std::unique_ptr<Math_Group::Matrix> discontinuity_points;
    std::vector<double> discontinuity_angles;

private:
    // What KeepStepStart kept: the matrices of the step in their order
    // (ForEachStepMatrix), the discontinuity fields, the shape of the points
    // (0 x 0 when there were none).
    struct StepStart
    {
        bool kept = false;
        std::vector<double> values;
        double jump = 0.0;
        double strength = 0.0;
        bool localized = false;
        int point_rows = 0;
        int point_columns = 0;
        std::vector<double> points;
        std::vector<double> angles;
    };
    StepStart step_start_;
};

// One record per element of the deformation process's mesh, or empty.
extern std::vector<CElementGaussStress*> gauss_stress_registry;

// "Gauss point <g> of element <e>" for a record of gauss_stress_registry
// (e its position), "Gauss point <g>" for any other record: for messages of
// the solid models.
std::string GaussPointLocation(const CElementGaussStress& record, int gauss_point);
