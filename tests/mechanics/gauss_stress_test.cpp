// The Gauss-point stress record: shapes, optional arrays by the solid's
// models, keeping and restoring stresses, and the record's bytes in the
// restart file.

#include "mechanics/gauss_stress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "mechanics/solid_properties.h"
#include "mesh/mesh_element.h"

namespace
{
// The element carries index 0 and a type and is given no nodes here, so the shapes the tests
// expect follow from the type, the points per axis and the solid alone.
MeshLib::CElem ElementOf(MshElemType::type type)
{
    MeshLib::CElem element(0);
    element.setElementProperties(type);
    return element;
}

TEST(GaussStressRecord, ShapeByElementType)
{
    struct Case
    {
        MshElemType::type type;
        int per_axis;
        int components;
        int points;
    };
    const Case cases[] = {{MshElemType::TRIANGLE, 3, 4, 3},    {MshElemType::QUAD, 3, 4, 9},
                          {MshElemType::TETRAHEDRON, 3, 6, 5}, {MshElemType::PRISM, 3, 6, 9},
                          {MshElemType::HEXAHEDRON, 3, 6, 27}, {MshElemType::LINE, 3, 4, 3},
                          {MshElemType::QUAD, 2, 4, 4},        {MshElemType::LINE, 2, 4, 2},
                          {MshElemType::TRIANGLE, 2, 4, 3},    {MshElemType::PRISM, 2, 6, 9}};
    for (const Case& c : cases)
    {
        const MeshLib::CElem element = ElementOf(c.type);
        const CElementGaussStress record(element, c.per_axis, false);
        EXPECT_EQ(record.ComponentCount(), c.components) << c.type;
        EXPECT_EQ(record.GaussPointCount(), c.points) << c.type;
        // The last component at the last point is the far corner of the stress matrix, so this
        // reads the end of the range the two counts promise, and a new record must hold zero
        // there.
        EXPECT_EQ(record.Stress(c.components - 1, c.points - 1), 0.0);
        EXPECT_EQ(record.working_stress.Rows(), 0);
    }
}

// Rows x columns of a matrix the record may hold; 0 x 0 when absent.
struct Shape
{
    int rows = 0;
    int columns = 0;
    bool operator==(const Shape& o) const { return rows == o.rows && columns == o.columns; }
};

// A null pointer becomes 0 x 0 and so equals the expected value "none". An array that exists but
// has no entries would look the same.
Shape ShapeOf(const std::unique_ptr<Math_Group::Matrix>& m)
{
    return m ? Shape{m->Rows(), m->Cols()} : Shape{};
}

TEST(GaussStressRecord, OptionalArraysFollowTheSolidModels)
{
    struct Case
    {
        const char* what;
        MshElemType::type type;  // with 2 Gauss points per axis
        int plasticity;
        int creep;
        bool micro_structure;
        // P1, P2, K1, K2, Y1, Y2, creep column, M1, M2
        Shape expected[9];
    };
    const Shape none{};
    // One-column arrays have a row per Gauss point (quadrilateral 4, hexahedron 8, tetrahedron 5),
    // except the creep column, which has a row per stress component: 4 for the triangle, 6 for the
    // hexahedron. Y1 and Y2 have a column per Gauss point instead, and Y1 grows from 3 rows in 2-D
    // to 5 in 3-D. Of the creep models here, 1000 gets a column and 1 gets none.
    const Case cases[] = {
        {"elastic", MshElemType::QUAD, -1, -1, false,
         {none, none, none, none, none, none, none, none, none}},
        {"Drucker-Prager", MshElemType::QUAD, 1, -1, false,
         {{4, 1}, {4, 1}, none, none, none, none, none, none, none}},
        {"Cam-Clay", MshElemType::QUAD, 3, -1, false,
         {{4, 1}, {4, 1}, {4, 1}, {4, 1}, none, none, none, none, none}},
        {"single yield surface 2-D", MshElemType::QUAD, 2, -1, false,
         {{4, 1}, {4, 1}, none, none, {3, 4}, {7, 4}, none, none, none}},
        {"single yield surface 3-D with LUBBY2", MshElemType::HEXAHEDRON, 2, 1000, false,
         {{8, 1}, {8, 1}, none, none, {5, 8}, {7, 8}, {6, 1}, none, none}},
        {"LUBBY2 creep", MshElemType::TRIANGLE, -1, 1000, false,
         {none, none, none, none, none, none, {4, 1}, none, none}},
        {"Norton creep", MshElemType::TRIANGLE, -1, 1, false,
         {none, none, none, none, none, none, none, none, none}},
        {"micro-structure", MshElemType::TETRAHEDRON, 44, -1, true,
         {{5, 1}, {5, 1}, none, none, none, none, none, {5, 1}, {5, 1}}},
    };
    for (const Case& c : cases)
    {
        CSolidProperties solid;
        solid.plasticity_model = c.plasticity;
        solid.creep_model = c.creep;
        solid.micro_structure = c.micro_structure;
        const CElementGaussStress r(ElementOf(c.type), 2, true, &solid);
        // The order must match that of the expected shapes, since the two lists are compared by
        // index and a failure names only the index.
        const Shape found[9] = {ShapeOf(r.plastic_strain),
                                ShapeOf(r.yield_measure),
                                ShapeOf(r.preconsolidation_pressure),
                                ShapeOf(r.void_ratio),
                                ShapeOf(r.back_stress),
                                ShapeOf(r.yield_surface_parameters),
                                ShapeOf(r.creep_strain),
                                ShapeOf(r.compression_measure),
                                ShapeOf(r.tension_measure)};
        for (int k = 0; k < 9; ++k)
            EXPECT_TRUE(found[k] == c.expected[k])
                << c.what << ", array " << k << ": " << found[k].rows << " x " << found[k].columns;
        // None of these models creates discontinuity data with the record; the tests that need it
        // set the fields by hand.
        EXPECT_EQ(r.discontinuity_points, nullptr) << c.what;
        EXPECT_TRUE(r.discontinuity_angles.empty()) << c.what;
        EXPECT_FALSE(r.localized) << c.what;
        EXPECT_EQ(r.working_stress.Rows(), r.ComponentCount()) << c.what;
    }
}

// Entry k gets first + k, so the entries differ from each other and a misplaced one shows. The
// last entry is first + Size() - 1, which for a 4 x 4 matrix begun at 1 is 16.
void Fill(Math_Group::Matrix& m, double first)
{
    for (int k = 0; k < m.Size(); ++k)
        *m.EntryAddress(k) = first + k;
}

TEST(GaussStressRecord, RestoreWorksOnACopyAndKeepTakesItOver)
{
    const MeshLib::CElem quad = ElementOf(MshElemType::QUAD);
    CElementGaussStress r(quad, 2, true);
    Fill(r.kept_stress, 1.0);
    r.SwapStress(true);
    EXPECT_EQ(r.current_stress, &r.working_stress);
    EXPECT_EQ(r.working_stress(3, 3), 16.0);
    (*r.current_stress)(0, 0) = -5.0;
    // The write of -5 went through current_stress into the working copy; the kept stress still
    // holds 1, so the restore copied the values and did not share them.
    EXPECT_EQ(r.kept_stress(0, 0), 1.0);
    // Restoring again drops the change of the repeated iteration.
    r.SwapStress(true);
    EXPECT_EQ(r.Stress(0, 0), 1.0);
    // Restore then keep leaves the kept stress as it was.
    r.SwapStress(false);
    EXPECT_EQ(r.current_stress, &r.kept_stress);
    EXPECT_EQ(r.kept_stress(0, 0), 1.0);
    EXPECT_EQ(r.kept_stress(3, 3), 16.0);
    // Keep takes over what the iteration wrote.
    r.SwapStress(true);
    (*r.current_stress)(2, 1) = 99.0;
    // Keeping copies the working stress back and points current_stress at the kept one again, so
    // the 99 written at (2, 1) now belongs to the kept state.
    r.SwapStress(false);
    EXPECT_EQ(r.kept_stress(2, 1), 99.0);

    // Without a working stress there is nothing to swap.
    CElementGaussStress plain(quad, 2, false);
    Fill(plain.kept_stress, 1.0);
    plain.SwapStress(true);
    plain.SwapStress(false);
    EXPECT_EQ(plain.current_stress, &plain.kept_stress);
    EXPECT_EQ(plain.Stress(3, 3), 16.0);
}

// The Kelvin strain of LUBBY2 is kept and restored with the stress: a
// repeated coupling iteration starts again from the step's start.
TEST(GaussStressRecord, KelvinStrainGoesWithTheStress)
{
    const MeshLib::CElem quad = ElementOf(MshElemType::QUAD);
    CSolidProperties lubby2;
    lubby2.creep_model = 1000;
    CElementGaussStress r(quad, 2, true, &lubby2);
    // The second copy of the Kelvin strain exists because the record was made with a working
    // stress; the last check of this test builds one without and expects null.
    ASSERT_NE(r.kept_creep_strain, nullptr);
    (*r.creep_strain)(1) = 2e-4;
    r.SwapStress(false);
    (*r.creep_strain)(1) = 5e-4;
    r.SwapStress(true);
    // The 5e-4 was written after the keep, so the restore goes back to the kept 2e-4. Below, 3e-4
    // is kept first and therefore survives the restore.
    EXPECT_EQ((*r.creep_strain)(1), 2e-4);
    (*r.creep_strain)(1) = 3e-4;
    r.SwapStress(false);
    r.SwapStress(true);
    EXPECT_EQ((*r.creep_strain)(1), 3e-4);
    EXPECT_EQ(CElementGaussStress(quad, 2, false, &lubby2).kept_creep_strain, nullptr);
}

// The step start brings back the current stress, the internal variables of
// the models and the discontinuity fields, also where the step made new
// discontinuity points; nothing before the first keep.
TEST(GaussStressRecord, StepStartBringsBackEveryStateTheStepChanges)
{
    const MeshLib::CElem hex = ElementOf(MshElemType::HEXAHEDRON);
    CSolidProperties cam_clay;
    cam_clay.plasticity_model = 3;
    CElementGaussStress r(hex, 2, false, &cam_clay);
    Fill(*r.current_stress, 1.0);
    // Nothing has been kept yet, so this call must leave the stress alone: entry (5, 7) is the
    // last of 6 x 8 = 48 and still holds 1 + 47 = 48.
    r.RestoreStepStart();
    EXPECT_EQ(r.Stress(5, 7), 48.0);

    Fill(*r.plastic_strain, 0.1);
    Fill(*r.preconsolidation_pressure, 2e5);
    r.discontinuity_jump = 0.5;
    r.discontinuity_angles = {0.3};
    // The void ratio has not been filled at this point, so its zeros are what the step start holds
    // and what must return after the later 0.7.
    r.KeepStepStart();
    Fill(*r.current_stress, -7.0);
    Fill(*r.plastic_strain, 0.9);
    Fill(*r.preconsolidation_pressure, 9e5);
    Fill(*r.void_ratio, 0.7);
    r.discontinuity_jump = 2.0;
    r.localized = true;
    // At the keep this pointer was null and there was one angle. The restore therefore has to drop
    // the new matrix and shorten the list, not just copy numbers back.
    r.discontinuity_points = std::make_unique<Math_Group::Matrix>(3, 2);
    r.discontinuity_angles = {0.3, 1.2};
    r.RestoreStepStart();
    EXPECT_EQ(r.Stress(0, 0), 1.0);
    EXPECT_EQ(r.Stress(5, 7), 48.0);
    EXPECT_EQ((*r.plastic_strain)(7), 7.1);
    EXPECT_EQ((*r.preconsolidation_pressure)(0), 2e5);
    EXPECT_EQ((*r.void_ratio)(3), 0.0);
    EXPECT_EQ(r.discontinuity_jump, 0.5);
    EXPECT_FALSE(r.localized);
    EXPECT_EQ(r.discontinuity_points, nullptr);
    EXPECT_EQ(r.discontinuity_angles, std::vector<double>{0.3});
}

// An elastic 2-D quadrilateral with 2 x 2 Gauss points: sigma0 and the kept
// stress (4 x 4 doubles each), jump, strength, one byte.
TEST(GaussStressRecord, ElasticQuadrilateralTakes273Bytes)
{
    const CElementGaussStress r(ElementOf(MshElemType::QUAD), 2, true);
    // The two 4 x 4 matrices take 128 bytes each, and 256 + 16 + 1 = 273. This record also has a
    // working stress of the same shape, which adds nothing to the size.
    EXPECT_EQ(r.FileBytes(), 4u * 4u * 8u * 2u + 8u + 8u + 1u);
    std::ostringstream os;
    r.Write(os);
    EXPECT_EQ(os.str().size(), 273u);
}

// The bytes are copied out because an offset into a character buffer need not be aligned for a
// double. The caller must make sure that from + 8 * count stays within the string.
std::vector<double> Doubles(const std::string& bytes, std::size_t from, std::size_t count)
{
    std::vector<double> values(count);
    std::memcpy(values.data(), bytes.data() + from, count * sizeof(double));
    return values;
}

// Entries are taken row by row through the index operator, so comparing them with the file's bytes
// also fixes the row-wise order in the file.
std::vector<double> Entries(const Math_Group::Matrix& m)
{
    std::vector<double> values;
    for (int i = 0; i < m.Rows(); ++i)
        for (int j = 0; j < m.Cols(); ++j)
            values.push_back(m(i, j));
    return values;
}

// Comparing bytes tells 0.0 from -0.0 and lets a NaN equal itself, which == on doubles would not.
// Only the number of entries is compared, not the shape.
bool SameBits(const Math_Group::Matrix& a, const Math_Group::Matrix& b)
{
    const std::vector<double> x = Entries(a), y = Entries(b);
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0;
}

// Every field in the order of the file's table, read back bit for bit.
TEST(GaussStressRecord, WriteLaysOutTheFieldsInFileOrderAndReadRestoresThem)
{
    // The file holds values but no mark of which arrays are present, so the record that reads must
    // be built with the same solid and the same discontinuity fields as the one that wrote.
    const auto make = [](CSolidProperties& solid, bool discontinuity) {
        auto r = std::make_unique<CElementGaussStress>(ElementOf(MshElemType::HEXAHEDRON), 2,
                                                       true, &solid);
        if (discontinuity)
        {
            r->discontinuity_points = std::make_unique<Math_Group::Matrix>(3, 2);
            r->discontinuity_angles = {0.0, 0.0};
        }
        return r;
    };
    CSolidProperties yield_surface;  // P1, P2, Y1, Y2, creep column, M1, M2
    yield_surface.plasticity_model = 2;
    yield_surface.creep_model = 1000;
    yield_surface.micro_structure = true;
    CSolidProperties cam_clay;  // P1, P2, K1, K2
    cam_clay.plasticity_model = 3;
    // Two solids are needed because the Y arrays come with plasticity model 2 and the K arrays
    // with model 3; together they cover the optional arrays that are written.
    for (CSolidProperties* solid : {&yield_surface, &cam_clay})
    {
        const auto written = make(*solid, solid == &yield_surface);
        CElementGaussStress& w = *written;
        std::vector<Math_Group::Matrix*> order = {&w.initial_stress, &w.kept_stress};
        for (auto* m : {&w.plastic_strain, &w.yield_measure, &w.back_stress, &w.creep_strain,
                        &w.yield_surface_parameters, &w.preconsolidation_pressure, &w.void_ratio,
                        &w.discontinuity_points})
            if (*m)
                order.push_back(m->get());
        // Starting values lie 1000 apart and the largest array has 7 x 8 = 56 entries, so the
        // ranges never overlap and an array written in the wrong place gives wrong values.
        double first = 0.5;
        for (Math_Group::Matrix* m : order)
        {
            Fill(*m, first);
            first += 1000.0;
        }
        w.working_stress(1, 1) = -1.0;  // not in the file
        if (w.compression_measure)
            Fill(*w.compression_measure, -7.0);  // not in the file
        if (!w.discontinuity_angles.empty())
            w.discontinuity_angles = {0.25, 0.75};
        w.discontinuity_jump = 1e-3;
        w.discontinuity_strength = 2.5e6;
        w.localized = true;

        std::ostringstream os;
        w.Write(os);
        const std::string bytes = os.str();
        ASSERT_EQ(bytes.size(), w.FileBytes());
        std::size_t at = 0;
        for (const Math_Group::Matrix* m : order)
        {
            EXPECT_EQ(Doubles(bytes, at, static_cast<std::size_t>(m->Size())), Entries(*m));
            at += static_cast<std::size_t>(m->Size()) * sizeof(double);
        }
        if (!w.discontinuity_angles.empty())
        {
            EXPECT_EQ(Doubles(bytes, at, 1)[0], 0.25);  // entry 0 only
            at += sizeof(double);
        }
        // The offset is not moved past these two doubles, so the flag byte lies at 16 and the
        // record ends at 17 from here.
        EXPECT_EQ(Doubles(bytes, at, 2), (std::vector<double>{1e-3, 2.5e6}));
        EXPECT_EQ(bytes[at + 16], '\1');
        EXPECT_EQ(at + 17, bytes.size());

        const auto read = make(*solid, solid == &yield_surface);
        std::istringstream is(bytes);
        read->Read(is);
        // Reading must consume exactly what was written, or whatever follows the record in a
        // stream would be read from the wrong place. A failed read gives -1 here and is caught as
        // well.
        EXPECT_EQ(is.tellg(), static_cast<std::streamoff>(bytes.size()));
        EXPECT_TRUE(SameBits(read->initial_stress, w.initial_stress));
        EXPECT_TRUE(SameBits(read->kept_stress, w.kept_stress));
        for (auto member : {&CElementGaussStress::plastic_strain, &CElementGaussStress::yield_measure,
                            &CElementGaussStress::back_stress, &CElementGaussStress::creep_strain,
                            &CElementGaussStress::yield_surface_parameters,
                            &CElementGaussStress::preconsolidation_pressure,
                            &CElementGaussStress::void_ratio,
                            &CElementGaussStress::discontinuity_points})
        {
            if (w.*member)
            {
                EXPECT_TRUE(SameBits(*(read.get()->*member), *(w.*member)));
            }
        }
        // The writer held -1 here; the reader still has the zero it was created with, so the
        // working stress did not travel through the file.
        EXPECT_EQ(read->working_stress(1, 1), 0.0);
        if (read->compression_measure)
        {
            EXPECT_EQ((*read->compression_measure)(0), 0.0);
        }
        if (!w.discontinuity_angles.empty())
        {
            // Only the first angle is stored, so the second stays at the 0.0 set when the record
            // was made, not the writer's 0.75.
            EXPECT_EQ(read->discontinuity_angles, (std::vector<double>{0.25, 0.0}));
        }
        EXPECT_EQ(read->discontinuity_jump, 1e-3);
        EXPECT_EQ(read->discontinuity_strength, 2.5e6);
        EXPECT_TRUE(read->localized);
    }
}
}  // namespace
