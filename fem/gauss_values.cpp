// Gauss-point records of the scalar processes.

#include "fem/gauss_values.h"

#include <algorithm>

#include "base/fatal_error.h"
#include "control/numerics.h"
#include "fem/quadrature.h"
#include "mechanics/solid_properties.h"
#include "mesh/mesh_element.h"
#include "process/process.h"

// Sizes, stores and hands out the Gauss-point values of elements. A constructor turns the process
// and element into settings, derives a point count and a column count from them, and allocates the
// velocity matrices with just the point columns stored. Readers then fetch a column, a mean or a
// whole matrix, and columns past the stored ones read as zero. The registry holds raw pointers
// that GaussValuesDelete frees, so a record deleted elsewhere must also be taken out of it.
std::vector<CElementGaussValues*> gauss_values_registry;

double GaussSlotMatrix::zero_entry_ = 0.0;

namespace
{
// These values are compared with the element's elem_type, so they must stay equal to the mesh's
// own element type codes.
constexpr int kLine = 1;
constexpr int kQuad = 2;
constexpr int kHex = 3;
constexpr int kTri = 4;
constexpr int kTet = 5;
constexpr int kPrism = 6;
constexpr int kPyramid = 7;

// Slots of a tetrahedron record (its rule has 5 points).
constexpr int kTetColumns = 15;
// Points of the line rule.
constexpr int kLinePoints = 2;

// Integer arithmetic keeps the column count exact; an exponent of 0 gives 1.
int Power(int base, int exponent)
{
    int p = 1;
    for (int k = 0; k < exponent; ++k)
        p *= base;
    return p;
}

constexpr int kTneqTypeCode = 1414;

GaussValuesSettings SettingsOf(const CQVProcess& process, const MeshLib::CElem& element)
{
    GaussValuesSettings s;
    s.type_code = process.type_code;
    // Without a numerics record the default of 3 points per axis stands.
    if (process.numerics != nullptr)
        s.gauss_points_per_axis = process.numerics->gauss_points;
    if (s.type_code == kTneqTypeCode)
    {
        const int group = element.patch_index;
        // The range test must come before the lookup, because the group indexes the vector
        // directly.
        const bool known = group >= 0 && static_cast<std::size_t>(group) < solid_registry.size() &&
                           solid_registry[group] != nullptr;
        if (!known)
            trx::FatalError("Error: the TNEQ process needs the solid of material group ", group,
                            " (element ", element.index, "), but the .msp file defines ",
                            solid_registry.size(), " solids\n");
        s.solid_density = solid_registry[group]->Density(0.0);
    }
    return s;
}

bool TwoPhases(int type_code)
{
    return type_code == 1212 || type_code == 1313 || type_code == 42;
}
}  // namespace

int GaussValuePoints(int element_type, int gauss_points_per_axis)
{
    // Just quadrilaterals and hexahedra use n; a setting of 0 or less counts as one point. With 4
    // points per axis they get 16 and 64 points.
    const int n = std::max(gauss_points_per_axis, 1);
    switch (element_type)
    {
        case kLine:
            return kLinePoints;
        case kQuad:
            return n * n;
        case kHex:
            return n * n * n;
        case kTri:
            return 3;
        case kTet:
            return 5;
        case kPrism:
            return 6;
        case kPyramid:
            return 5;
        default:
            // An unknown type has no points, so its record stores no velocity columns and its mean
            // is 0.
            return 0;
    }
}

int GaussValueColumns(int element_type, int dimension, int gauss_points_per_axis)
{
    int columns = 0;
    switch (element_type)
    {
        case kLine:
            // The maximum below lifts a setting of 1 to the 2 points of the line rule; a setting
            // of 3 gives 3 columns, of which 2 are stored.
            columns = gauss_points_per_axis;
            break;
        case kTri:
            columns = 3;
            break;
        case kTet:
            columns = kTetColumns;
            break;
        default:
            columns = Power(FiniteElement::GaussPointsPerAxis(element_type), dimension);
            break;
    }
    // Room for every Gauss point the element's rule writes.
    return std::max(columns, GaussValuePoints(element_type, gauss_points_per_axis));
}

void GaussSlotMatrix::Resize(int rows, int columns, int stored)
{
    // A 3 x 9 matrix with 4 kept columns takes 12 entries.
    const int kept = std::clamp(stored, 0, columns);
    Allocate(rows, columns, static_cast<long>(rows) * kept);
    size_ = rows * kept;
    column_capacity_ = kept;
}

void GaussSlotMatrix::KeepColumns(int stored)
{
    stored = std::min(stored, Cols());
    const int kept = StoredColumns();
    if (stored <= kept)
        return;
    // The row stride equals the number of kept columns, so widening moves the entries: (1, 0) lies
    // at index 4 with 4 kept columns and at 9 with 9. The new matrix starts at 0, which fills the
    // added columns.
    GaussSlotMatrix wider;
    wider.Resize(Rows(), Cols(), stored);
    for (int i = 0; i < Rows(); ++i)
        for (int j = 0; j < kept; ++j)
            wider(i, j) = (*this)(i, j);
    // These members change together, and not before the copy is done, since operator() finds the
    // old entries through the old column_capacity_.
    data_ = std::move(wider.data_);
    size_ = Rows() * stored;
    column_capacity_ = stored;
}

double& GaussSlotMatrix::operator()(int i, int j)
{
    if (j < column_capacity_)
        return Data()[static_cast<long>(i) * column_capacity_ + j];
    // Clearing on each access discards whatever an earlier caller wrote through the shared
    // reference.
    zero_entry_ = 0.0;
    return zero_entry_;
}

const double& GaussSlotMatrix::operator()(int i, int j) const
{
    if (j < column_capacity_)
        return Data()[static_cast<long>(i) * column_capacity_ + j];
    zero_entry_ = 0.0;
    return zero_entry_;
}

CElementGaussValues::CElementGaussValues(CQVProcess* owner, const MeshLib::CElem& element,
                                         const GaussValuesSettings& settings)
    : process(owner),
      gauss_point_count(GaussValuePoints(element.elem_type, settings.gauss_points_per_axis))
{
    const int columns =
        GaussValueColumns(element.elem_type, element.dimension, settings.gauss_points_per_axis);
    // Velocities keep the point columns alone, whereas the TNEQ arrays below get a real entry for
    // every column.
    const int stored = std::min(gauss_point_count, columns);
    velocity.Resize(3, columns, stored);
    if (TwoPhases(settings.type_code))
    {
        velocity_phase2 = std::make_unique<GaussSlotMatrix>();
        velocity_phase2->Resize(3, columns, stored);
    }
    if (settings.type_code == kTneqTypeCode)
    {
        tneq = std::make_unique<TneqValues>();
        tneq->solid_density_old.assign(columns, settings.solid_density);
        tneq->solid_density_new.assign(columns, settings.solid_density);
        tneq->reaction_rate.assign(columns, 0.0);
    }
}

// SettingsOf dereferences the owner before the record is built, so it must not be null.
CElementGaussValues::CElementGaussValues(CQVProcess* owner, const MeshLib::CElem& element)
    : CElementGaussValues(owner, element, SettingsOf(*owner, element))
{
}

CElementGaussValues::~CElementGaussValues() = default;

// The mean is unweighted: values 1 and 3 at two points give 2, whatever their quadrature weights.
void CElementGaussValues::AverageVelocity(double* out) const
{
    // The mean of the filled columns: dividing by all columns would shrink
    // the mean of elements whose rule has fewer points than the record.
    const int n = std::min(gauss_point_count, velocity.Cols());
    for (int row = 0; row < 3; ++row)
    {
        double sum = 0.0;
        for (int g = 0; g < n; ++g)
            sum += velocity(row, g);
        out[row] = n > 0 ? sum / n : 0.0;
    }
}

void GaussValuesDelete(const CQVProcess* process)
{
    auto& records = gauss_values_registry;
    // The predicate frees the record it matches; remove_if tests each element once, so none is
    // freed twice. Records behind the removed ones move forward, which shifts the start position
    // of later processes.
    const auto gone = [process](CElementGaussValues* r)
    {
        if (process != nullptr && r->process != process)
            return false;
        delete r;
        return true;
    };
    records.erase(std::remove_if(records.begin(), records.end(), gone), records.end());
}

namespace
{
void CopyColumn(const Math_Group::Matrix& m, int g, double* out)
{
    // A column that exists but is not stored passes these tests and gets its 0 from the virtual
    // operator().
    for (int i = 0; i < 3; ++i)
        out[i] = g >= 0 && g < m.Cols() && i < m.Rows() ? m(i, g) : 0.0;
}
}  // namespace

void CElementGaussValues::GetVelocity(int g, double* out) const
{
    CopyColumn(velocity, g, out);
}

void CElementGaussValues::GetPhaseVelocity(int g, int phase, double* out) const
{
    // Callers should preset the output, as phase 10 without a second matrix writes nothing.
    if (phase == 0)
        CopyColumn(velocity, g, out);
    else if (phase == 10 && velocity_phase2 != nullptr)
        CopyColumn(*velocity_phase2, g, out);
}

const GaussSlotMatrix& CElementGaussValues::PhaseVelocity(bool second_phase) const
{
    // Being static, the empty matrix outlives the call, so the returned reference stays valid.
    static const GaussSlotMatrix kNone;
    if (!second_phase)
        return velocity;
    return velocity_phase2 != nullptr ? *velocity_phase2 : kNone;
}
