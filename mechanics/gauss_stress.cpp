/*
 * Holds an element's Gauss-point stresses and internal variables, saves and restores them around a
 * step, and moves them to and from a binary stream. The constructor picks the optional matrices
 * from the solid's models; a null pointer marks an absent one, and the two visitor templates skip
 * it. These visitors alone fix the order of the values, so restoring and reading need the same
 * matrices present as when the values were kept or written.
 */
#include "mechanics/gauss_stress.h"

#include <algorithm>
#include <istream>
#include <ostream>

#include "mechanics/solid_properties.h"
#include "mesh/mesh_element.h"

std::vector<CElementGaussStress*> gauss_stress_registry;

namespace
{
int GaussPointsOf(const MeshLib::CElem& element, int per_axis)
{
    switch (element.elem_type)
    {
        case MshElemType::TRIANGLE:
            return 3;
        case MshElemType::TETRAHEDRON:
            return 5;
        case MshElemType::PRISM:
            // Three triangle points on three levels: the deformation
            // element's rule of a quadratic prism.
            return 9;
        default:
        {
            int count = 1;
            // One factor per axis: 3 points per axis give 9 in two dimensions and 27 in three. A
            // dimension below 1 counts as one axis.
            for (int d = 0; d < (element.dimension < 1 ? 1 : element.dimension); ++d)
                count *= per_axis;
            return count;
        }
    }
}

std::unique_ptr<Math_Group::Matrix> NewMatrix(bool present, int rows, int columns)
{
    return present ? std::make_unique<Math_Group::Matrix>(rows, columns) : nullptr;
}

// The optional matrices of the file in their order (creep strain in the
// place of Y1, behind it when both are present).
template <typename Record, typename Visit>
void ForEachFileMatrix(Record& record, Visit visit)
{
    // Write, Read and FileBytes share this list, so a change here alters the file layout and its
    // computed size together. A skipped matrix leaves no mark in the stream.
    for (auto* m : {&record.plastic_strain, &record.yield_measure, &record.back_stress,
                    &record.creep_strain, &record.yield_surface_parameters,
                    &record.preconsolidation_pressure, &record.void_ratio,
                    &record.discontinuity_points})
        if (*m)
            visit(**m);
}

// The matrices a step changes: the current stress and the internal
// variables of the solid models.
template <typename Record, typename Visit>
void ForEachStepMatrix(Record& record, Visit visit)
{
    // Goes through the pointer, so the stress visited is whichever matrix SwapStress last made
    // current. The discontinuity points are left out because they may appear or vanish within a
    // step; the step-start methods handle them with their shape.
    visit(*record.current_stress);
    for (auto* m :
         {&record.plastic_strain, &record.yield_measure, &record.preconsolidation_pressure,
          &record.void_ratio, &record.back_stress, &record.yield_surface_parameters,
          &record.creep_strain, &record.compression_measure, &record.tension_measure})
        if (*m)
            visit(**m);
}

template <typename Value>
void WriteValue(std::ostream& os, const Value& value)
{
    // Writes the raw bytes in memory, so the stream depends on the machine's byte order and type
    // sizes.
    os.write(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename Value>
void ReadValue(std::istream& is, Value& value)
{
    is.read(reinterpret_cast<char*>(&value), sizeof value);
}
}  // namespace

CElementGaussStress::CElementGaussStress(const MeshLib::CElem& element, int gauss_points_per_axis,
                                         bool keep, const CSolidProperties* solid)
{
    const int components = element.dimension == 3 ? 6 : 4;
    const int points = GaussPointsOf(element, gauss_points_per_axis);
    initial_stress.Resize(components, points);
    kept_stress.Resize(components, points);
    if (keep)
        working_stress.Resize(components, points);
    // Without solid properties only the stress matrices are sized and the optional ones stay as
    // they are.
    if (solid == nullptr)
        return;
    const int plasticity = solid->plasticity_model;
    plastic_strain = NewMatrix(plasticity > 0, points, 1);
    yield_measure = NewMatrix(plasticity > 0, points, 1);
    preconsolidation_pressure = NewMatrix(plasticity == 3, points, 1);
    void_ratio = NewMatrix(plasticity == 3, points, 1);
    // One row fewer than the stress: 5 in three dimensions, otherwise 3.
    back_stress = NewMatrix(plasticity == 2, components - 1, points);
    yield_surface_parameters = NewMatrix(plasticity == 2, 7, points);
    creep_strain = NewMatrix(solid->creep_model == 1000, components, 1);
    // Tests the creep strain made just above, so the two statements must keep this order.
    kept_creep_strain = NewMatrix(keep && creep_strain, components, 1);
    compression_measure = NewMatrix(solid->micro_structure, points, 1);
    tension_measure = NewMatrix(solid->micro_structure, points, 1);
}

// Copies between the two stress matrices and points current_stress at the copy's target. With
// restore the kept values overwrite the working ones; without it the working values become the
// kept ones. Creep strain moves the same way when it has a kept copy. A record without working
// stress is left alone.
void CElementGaussStress::SwapStress(bool restore)
{
    if (!HasWorkingStress())
        return;
    if (restore)
    {
        working_stress = kept_stress;
        current_stress = &working_stress;
        if (kept_creep_strain)
            *creep_strain = *kept_creep_strain;
    }
    else
    {
        kept_stress = working_stress;
        current_stress = &kept_stress;
        if (kept_creep_strain)
            *kept_creep_strain = *creep_strain;
    }
}

void CElementGaussStress::KeepStepStart()
{
    StepStart& s = step_start_;
    // Clearing first lets each call replace the previous snapshot; the matrices are then appended
    // end to end without labels.
    s.values.clear();
    ForEachStepMatrix(*this,
                      [&](Math_Group::Matrix& m)
                      {
                          const double* data = m.EntryAddress(0);
                          s.values.insert(s.values.end(), data, data + m.Size());
                      });
    s.jump = discontinuity_jump;
    s.strength = discontinuity_strength;
    s.localized = localized;
    // Zero rows record that there were no points, which the restore turns back into an absent
    // matrix.
    s.point_rows = discontinuity_points ? discontinuity_points->Rows() : 0;
    s.point_columns = discontinuity_points ? discontinuity_points->Cols() : 0;
    s.points.clear();
    if (discontinuity_points)
        s.points.assign(discontinuity_points->EntryAddress(0),
                        discontinuity_points->EntryAddress(0) + discontinuity_points->Size());
    s.angles = discontinuity_angles;
    s.kept = true;
}

void CElementGaussStress::RestoreStepStart()
{
    const StepStart& s = step_start_;
    // Without an earlier KeepStepStart there is nothing to go back to, and the record stays as it
    // is.
    if (!s.kept)
        return;
    const double* value = s.values.data();
    ForEachStepMatrix(*this,
                      [&](Math_Group::Matrix& m)
                      {
                          std::copy(value, value + m.Size(), m.EntryAddress(0));
                          // Steps on by the size of each matrix, so sizes must be unchanged since
                          // the snapshot: after a 6 x 8 stress the next matrix starts at value 48.
                          value += m.Size();
                      });
    discontinuity_jump = s.jump;
    discontinuity_strength = s.strength;
    localized = s.localized;
    if (s.point_rows == 0)
        discontinuity_points.reset();
    else
    {
        // Points dropped since the snapshot are made again in their old shape; a matrix still
        // present is overwritten in place and must have the recorded size.
        if (!discontinuity_points)
            discontinuity_points =
                std::make_unique<Math_Group::Matrix>(s.point_rows, s.point_columns);
        std::copy(s.points.begin(), s.points.end(), discontinuity_points->EntryAddress(0));
    }
    discontinuity_angles = s.angles;
}

void CElementGaussStress::Write(std::ostream& os) const
{
    initial_stress.WriteBinary(os);
    kept_stress.WriteBinary(os);
    ForEachFileMatrix(*this, [&](const Math_Group::Matrix& m) { m.WriteBinary(os); });
    // Only the first angle goes to the stream, and only if there is one, so Read needs a record
    // whose angle list is likewise empty or filled.
    if (!discontinuity_angles.empty())
        WriteValue(os, discontinuity_angles[0]);
    WriteValue(os, discontinuity_jump);
    WriteValue(os, discontinuity_strength);
    // Stored as a char to take exactly one byte, the one FileBytes adds at its end.
    const char mark = localized ? 1 : 0;
    WriteValue(os, mark);
}

void CElementGaussStress::Read(std::istream& is)
{
    initial_stress.ReadBinary(is);
    kept_stress.ReadBinary(is);
    // Fills only matrices that already exist and creates none, so the record must be set up like
    // the written one before reading.
    ForEachFileMatrix(*this, [&](Math_Group::Matrix& m) { m.ReadBinary(is); });
    if (!discontinuity_angles.empty())
        ReadValue(is, discontinuity_angles[0]);
    ReadValue(is, discontinuity_jump);
    ReadValue(is, discontinuity_strength);
    char mark = 0;
    ReadValue(is, mark);
    localized = mark != 0;
}

std::size_t CElementGaussStress::FileBytes() const
{
    std::size_t doubles = static_cast<std::size_t>(initial_stress.Size() + kept_stress.Size());
    ForEachFileMatrix(*this, [&](const Math_Group::Matrix& m) {
        doubles += static_cast<std::size_t>(m.Size());
    });
    if (!discontinuity_angles.empty())
        ++doubles;
    // The 2 stands for the jump and the strength. Two 6 x 8 stresses and nothing optional give (96
    // + 2) * 8 + 1 = 785 bytes with 8-byte doubles.
    return (doubles + 2) * sizeof(double) + 1;
}

std::string GaussPointLocation(const CElementGaussStress& record, int gauss_point)
{
    std::string text = "Gauss point " + std::to_string(gauss_point);
    // The element number is the record's place in the registry, found by a linear search on its
    // address; an unregistered record yields the point number alone.
    const auto it = std::find(gauss_stress_registry.begin(), gauss_stress_registry.end(), &record);
    if (it != gauss_stress_registry.end())
        text += " of element " + std::to_string(it - gauss_stress_registry.begin());
    return text;
}
