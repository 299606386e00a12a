#pragma once
// CElementGaussValues: the Gauss-point values of one element of a scalar
// process: the velocity at each Gauss point (one matrix per fluid phase) and,
// for TNEQ, the solid density (old and new) and the reaction rate.
//
// gauss_values_registry holds one record per mesh element, in element order,
// for each process that keeps them, appended process after process (the
// records of the k-th such process start at k x element count). The process
// makes its records when it sets up its velocities and deletes them in its
// destructor; the Gauss-point velocity code fills them; materials, output and
// the element builders read them.
//
// Columns: one per Gauss-point slot, at least as many as the element's rule
// has points (line: $ELE_GAUSS_POINTS, at least 2; triangle 3; tetrahedron
// 15; other types 3^dimension, or (points per axis)^dimension for
// quadrilaterals and hexahedra with 4 points per axis). The first
// gauss_point_count columns are the element's Gauss points and the only ones
// stored; the rest read 0.

#include <memory>
#include <vector>

#include "math/dense_matrix.h"

class CQVProcess;

namespace MeshLib
{
class CElem;
}

// The velocity matrix of a record: rows x slots, of which only the first
// `stored` columns (the element's Gauss points) are kept. Every entry of a
// later column reads 0 whatever was written into it (like the off-diagonal
// entries of Math_Group::DiagonalMatrix), so a record holds no room for
// slots its element's rule never fills. The whole-matrix operations act on
// the stored entries.
class GaussSlotMatrix : public Math_Group::Matrix
{
public:
    GaussSlotMatrix() = default;
    // rows x columns, the first `stored` (at most columns) of them kept, all 0.
    void Resize(int rows, int columns, int stored);
    // Every column kept.
    void Resize(int rows, int columns) { Resize(rows, columns, columns); }
    // Keeps at least the first `stored` columns (at most all), the values
    // of the kept ones unchanged: for an element whose rule has more points
    // than the record was made for.
    void KeepColumns(int stored);
    double& operator()(int i, int j = 0) override;
    const double& operator()(int i, int j = 0) const override;
    // The kept columns: the allocation's column capacity.
    int StoredColumns() const { return column_capacity_; }
    // The stored entries, row after row (null when none are stored).
    const double* StoredEntries() const { return Data(); }

private:
    // What every entry of a later column refers to: shared by all records
    // (a record is one of about a million), set to 0 on every access.
    static double zero_entry_;
};

// What a record takes from its process and the element's solid.
struct GaussValuesSettings
{
    // The process's internal type code (1212, 1313, 42: two phases; 1414 TNEQ).
    int type_code = 0;
    // Gauss points per axis: the numerics record's $ELE_GAUSS_POINTS.
    int gauss_points_per_axis = 3;
    // TNEQ: the density of the element's solid (CSolidProperties::Density(0)).
    double solid_density = 0.0;
};

class CElementGaussValues
{
public:
    // The record of `element` for `owner` (not null): the owner's type code,
    // the $ELE_GAUSS_POINTS of its numerics record (3 without one) and, for
    // TNEQ, the density of the element's solid.
    CElementGaussValues(CQVProcess* owner, const MeshLib::CElem& element);
    // Sized for `element`: velocity 3 x columns, zeroed; velocity_phase2 the
    // same for type codes 1212, 1313 and 42 (else null); for type code 1414
    // the three TNEQ arrays, the densities at settings.solid_density.
    CElementGaussValues(CQVProcess* owner, const MeshLib::CElem& element,
                        const GaussValuesSettings& settings);
    ~CElementGaussValues();
    CElementGaussValues(const CElementGaussValues&) = delete;
    CElementGaussValues& operator=(const CElementGaussValues&) = delete;

    // Per row (x, y, z) the mean over the element's gauss_point_count Gauss
    // points of `velocity`.
    void AverageVelocity(double* out) const;
    // out[i] = velocity(i, g) for the three rows; zeros for a column the
    // record does not have.
    void GetVelocity(int g, double* out) const;
    // Phase 0: as GetVelocity; phase 10: the same from velocity_phase2 (when
    // it is sized); any other phase leaves `out` untouched.
    void GetPhaseVelocity(int g, int phase, double* out) const;
    // `velocity`, or for the second phase `velocity_phase2` (a 0 x 0 matrix
    // when the record has none).
    const GaussSlotMatrix& PhaseVelocity(bool second_phase) const;

    // The TNEQ values: one entry per column.
    struct TneqValues
    {
        std::vector<double> solid_density_old;
        std::vector<double> solid_density_new;
        std::vector<double> reaction_rate;
    };

    // 3 rows (x, y, z), one column per Gauss-point slot; the columns of the
    // element's gauss_point_count points are kept, the others read 0.
    GaussSlotMatrix velocity;
    // Second phase: made only for type codes 1212, 1313 and 42 (null
    // otherwise; a mesh holds one record per element, so what a process does
    // not use takes no room).
    std::unique_ptr<GaussSlotMatrix> velocity_phase2;
    // TNEQ (type code 1414) only; null otherwise.
    std::unique_ptr<TneqValues> tneq;
    CQVProcess* process = nullptr;
    // Gauss points of the element's rule (linear order): the filled columns.
    int gauss_point_count = 0;
};

// Columns of the record of an element of MshElemType `element_type` and
// dimension `dimension` with `gauss_points_per_axis` from the numerics record.
int GaussValueColumns(int element_type, int dimension, int gauss_points_per_axis);
// Gauss points of the element's rule at linear order.
int GaussValuePoints(int element_type, int gauss_points_per_axis);

extern std::vector<CElementGaussValues*> gauss_values_registry;

// Deletes every record of `process` (all records when null) and removes them
// from gauss_values_registry, keeping the order of the others.
void GaussValuesDelete(const CQVProcess* process = nullptr);
