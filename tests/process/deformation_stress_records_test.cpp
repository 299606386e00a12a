// The deformation process's Gauss-point stress records and the stress
// restart file <base>.sts: creation by solid and internal code, keeping and
// resetting, the file's layout, a round trip into the records of a new run,
// and bad files refused before a value enters a record.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "base/model_paths.h"
#include "control/numerics.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "process/deformation_process.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace
{
using trx::test::Capture;

// Five elements, each of its own material group and solid:
//   0 quadrilateral, elastic
//   1 quadrilateral, Drucker-Prager (P1, P2)
//   2 triangle, Cam-Clay (P1, P2, K1, K2)
//   3 hexahedron, single yield surface with LUBBY2 creep and micro-structure
//     (P1, P2, Y1, creep column, Y2, M1, M2)
//   4 tetrahedron, LUBBY2 creep, with a strong discontinuity (points, angles)
constexpr int kElements = 5;

class StressRecords : public testing::Test
{
protected:
    void SetUp() override
    {
        model_base_name = (dir_.path() / "m").string();
        std::vector<trx::test::Xyz> xyz(8, trx::test::Xyz{0.0, 0.0, 0.0});
        mesh_ = trx::test::MakeMesh(xyz, {{MshElemType::QUAD, {0, 1, 2, 3}},
                                          {MshElemType::QUAD, {0, 1, 2, 3}},
                                          {MshElemType::TRIANGLE, {0, 1, 2}},
                                          {MshElemType::HEXAHEDRON, {0, 1, 2, 3, 4, 5, 6, 7}},
                                          {MshElemType::TETRAHEDRON, {0, 1, 2, 3}}});
        for (int k = 0; k < kElements; ++k)
            mesh_->elements[k]->patch_index = k;
        const int plasticity[kElements] = {-1, 1, 3, 2, -1};
        const int creep[kElements] = {-1, -1, -1, 1000, 1000};
        for (int k = 0; k < kElements; ++k)
        {
            auto* solid = new CSolidProperties();
            solid->plasticity_model = plasticity[k];
            solid->creep_model = creep[k];
            solid->micro_structure = k == 3;
            solid_registry.push_back(solid);
        }
        numerics_.gauss_points = 2;
        has_flow_process = true;
    }
    // A deformation process on the mesh (internal code 4, two primary
    // variables) whose records are made.
    std::unique_ptr<process::CQVProcessDeformation> NewProcess(int code = 4, int variables = 2)
    {
        auto p = std::make_unique<process::CQVProcessDeformation>();
        p->setType(ProcessType::DEFORMATION);
        p->mesh = mesh_.get();
        p->numerics = &numerics_;
        p->type_code = code;
        p->primary_variable_count = variables;
        return p;
    }
    static void ClearRecords()
    {
        for (CElementGaussStress* r : gauss_stress_registry)
            delete r;
        gauss_stress_registry.clear();
    }
    static CElementGaussStress& Record(int k) { return *gauss_stress_registry.at(k); }
    std::string FileName() const { return model_base_name + ".sts"; }

    trx::test::FreshModel processes_;
    trx::test::TempDir dir_;
    std::unique_ptr<CFEMesh> mesh_;
    CNumerics numerics_{"DEFORMATION"};
};

TEST_F(StressRecords, OneRecordPerElementWithTheArraysOfItsSolid)
{
    const auto p = NewProcess();
    p->CreateGaussPointStress();
    ASSERT_EQ(gauss_stress_registry.size(), 5u);
    EXPECT_EQ(Record(0).GaussPointCount(), 4);  // 2 x 2 points
    EXPECT_EQ(Record(3).GaussPointCount(), 8);
    EXPECT_EQ(Record(3).ComponentCount(), 6);
    EXPECT_EQ(Record(0).plastic_strain, nullptr);
    EXPECT_NE(Record(1).plastic_strain, nullptr);
    EXPECT_EQ(Record(1).void_ratio, nullptr);
    EXPECT_NE(Record(2).void_ratio, nullptr);
    EXPECT_NE(Record(3).back_stress, nullptr);
    EXPECT_NE(Record(3).compression_measure, nullptr);
    EXPECT_NE(Record(4).creep_strain, nullptr);
    EXPECT_EQ(Record(4).back_stress, nullptr);
}

// The working stress exists for code 4 with a flow process only; the saved
// solution has the length of its code (8 corner and 20 nodes in all here),
// and none with JFNK.
TEST_F(StressRecords, WorkingStressAndSavedSolutionByInternalCode)
{
    mesh_->all_node_count = 20;
    struct Case
    {
        int code;
        int variables;
        bool flow;
        NonlinearIterationType iteration;
        bool working;
        std::size_t saved;
    };
    const Case cases[] = {
        {4, 2, true, NonlinearIterationType::NEWTON, true, 2 * 20},
        {4, 3, false, NonlinearIterationType::PICARD, false, 3 * 20},
        {41, 3, true, NonlinearIterationType::NEWTON, false, 2 * 20 + 8},
        {42, 4, true, NonlinearIterationType::NOT_GIVEN, false, 2 * 20 + 2 * 8},
        {4, 2, true, NonlinearIterationType::JFNK, true, 0},
    };
    for (const Case& c : cases)
    {
        has_flow_process = c.flow;
        numerics_.nonlinear_iteration_type = c.iteration;
        const auto p = NewProcess(c.code, c.variables);
        p->CreateGaussPointStress();
        EXPECT_EQ(Record(0).HasWorkingStress(), c.working) << c.code;
        EXPECT_EQ(Record(4).HasWorkingStress(), c.working) << c.code;
        EXPECT_EQ(p->saved_solution.size(), c.saved) << c.code;
        ClearRecords();
    }
}

TEST_F(StressRecords, ASolidIsNeededForEveryMaterialGroup)
{
    mesh_->elements[2]->patch_index = 7;
    auto r = Capture([&] { NewProcess()->CreateGaussPointStress(); });
    EXPECT_EQ(r.out, "Error: no solid for material group 7\n");
    EXPECT_EQ(r.exit_code, 1);
    ClearRecords();
    MSPDelete();
    r = Capture([&] { NewProcess()->CreateGaussPointStress(); });
    EXPECT_EQ(r.out, "No .msp file.   \n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(gauss_stress_registry.empty());
}

TEST_F(StressRecords, KeepAndResetTouchOnlyActiveElements)
{
    const auto p = NewProcess();
    p->CreateGaussPointStress();
    mesh_->elements[1]->marked = false;
    for (int k = 0; k < kElements; ++k)
    {
        Record(k).SwapStress(true);
        (*Record(k).current_stress)(0, 0) = 10.0 + k;
    }
    p->StoreGaussPointStress();
    EXPECT_EQ(Record(0).kept_stress(0, 0), 10.0);
    EXPECT_EQ(Record(1).kept_stress(0, 0), 0.0);
    EXPECT_EQ(Record(1).current_stress, &Record(1).working_stress);
    EXPECT_EQ(Record(4).current_stress, &Record(4).kept_stress);

    p->ResetGaussPointStress(false);
    EXPECT_EQ(Record(0).initial_stress(0, 0), 10.0);
    EXPECT_EQ(Record(1).initial_stress(0, 0), 0.0);
    EXPECT_EQ(Record(4).initial_stress(0, 0), 14.0);
    Record(1).initial_stress = 3.0;
    p->ResetGaussPointStress(true);
    EXPECT_EQ(Record(0).initial_stress(0, 0), 0.0);
    EXPECT_EQ(Record(1).initial_stress(0, 0), 3.0);
}

std::int32_t IntAt(const std::string& bytes, std::size_t at)
{
    std::int32_t value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

double DoubleAt(const std::string& bytes, std::size_t at)
{
    double value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The count, then each written element's number and record with sigma0 =
// the kept stress; an elastic quadrilateral of 2 x 2 points takes 277 bytes
// with its number. Inactive elements are left out, unless the process has
// time-controlled excavation.
TEST_F(StressRecords, WrittenFileHoldsTheActiveElementsInMeshOrder)
{
    const auto p = NewProcess();
    p->CreateGaussPointStress();
    for (int k = 0; k < kElements; ++k)
        Record(k).kept_stress(0, 0) = 100.0 + k;
    mesh_->elements[1]->marked = false;
    mesh_->elements[3]->marked = false;
    p->WriteGaussPointStress();
    std::string bytes = trx::test::ReadFile(FileName());
    ASSERT_GE(bytes.size(), 4u + 277u);
    EXPECT_EQ(IntAt(bytes, 0), 3);
    EXPECT_EQ(IntAt(bytes, 4), 0);
    EXPECT_EQ(DoubleAt(bytes, 8), 100.0);             // sigma0 (0, 0)
    EXPECT_EQ(DoubleAt(bytes, 8 + 16 * 8), 100.0);    // kept stress (0, 0)
    EXPECT_EQ(IntAt(bytes, 4 + 277), 2);              // the next written element
    EXPECT_EQ(bytes.size(), 4u + 277u + 4u + Record(2).FileBytes() + 4u + Record(4).FileBytes());
    EXPECT_EQ(Record(0).initial_stress(0, 0), 100.0);
    EXPECT_EQ(Record(1).initial_stress(0, 0), 0.0);

    p->excavation_material_group = 0;
    p->WriteGaussPointStress();
    bytes = trx::test::ReadFile(FileName());
    EXPECT_EQ(IntAt(bytes, 0), 5);
    EXPECT_EQ(IntAt(bytes, 4 + 277), 1);
    EXPECT_EQ(Record(3).initial_stress(0, 0), 103.0);

    // A file that cannot be made ends the run naming it.
    model_base_name = (dir_.path() / "missing" / "m").string();
    const auto r = Capture([&] { p->WriteGaussPointStress(); });
    EXPECT_EQ(r.out, "Error: cannot open the stress restart file " + FileName() +
                         " for writing: No such file or directory\n");
    EXPECT_EQ(r.exit_code, 1);
}

// Random bits into every field the file carries.
void Scramble(CElementGaussStress& r, std::mt19937_64& random)
{
    std::uniform_real_distribution<double> value(-1e7, 1e7);
    const auto fill = [&](Math_Group::Matrix& m) {
        for (int k = 0; k < m.Size(); ++k)
            *m.EntryAddress(k) = value(random);
    };
    fill(r.kept_stress);
    fill(r.initial_stress);
    for (auto* m : {&r.plastic_strain, &r.yield_measure, &r.preconsolidation_pressure,
                    &r.void_ratio, &r.back_stress, &r.yield_surface_parameters, &r.creep_strain,
                    &r.discontinuity_points})
        if (*m)
            fill(**m);
    for (double& a : r.discontinuity_angles)
        a = value(random);
    r.discontinuity_jump = value(random);
    r.discontinuity_strength = value(random);
    r.localized = random() % 2 == 0;
}

void AddDiscontinuity(CElementGaussStress& r)
{
    r.discontinuity_points = std::make_unique<Math_Group::Matrix>(3, 2);
    r.discontinuity_angles.assign(3, 0.0);
}

bool SameBits(const Math_Group::Matrix& a, const Math_Group::Matrix& b)
{
    if (a.Rows() != b.Rows() || a.Cols() != b.Cols())
        return false;
    for (int i = 0; i < a.Rows(); ++i)
        for (int j = 0; j < a.Cols(); ++j)
            if (std::memcmp(&a(i, j), &b(i, j), sizeof(double)) != 0)
                return false;
    return true;
}

// A run writes its last stresses; the next run makes its records from the
// same model and reads them: every field comes back bit for bit, and sigma0,
// the working stress and the current stress all hold the kept stress.
TEST_F(StressRecords, FileOfOneRunRestoresTheRecordsOfTheNext)
{
    std::mt19937_64 random(52);
    std::vector<std::unique_ptr<CElementGaussStress>> written;
    {
        const auto run = NewProcess();
        run->CreateGaussPointStress();
        AddDiscontinuity(Record(4));
        for (int k = 0; k < kElements; ++k)
            Scramble(Record(k), random);
        Record(2).SwapStress(true);  // a step's iteration was left on the working copy
        run->WriteGaussPointStress();
        for (CElementGaussStress* r : gauss_stress_registry)
            written.emplace_back(r);
        gauss_stress_registry.clear();
    }
    const auto next = NewProcess();
    next->CreateGaussPointStress();
    AddDiscontinuity(Record(4));  // as the localisation of the element made it
    Record(0).working_stress = 5.0;
    next->ReadGaussPointStress();
    for (int k = 0; k < kElements; ++k)
    {
        const CElementGaussStress& w = *written[k];
        const CElementGaussStress& r = Record(k);
        EXPECT_TRUE(SameBits(r.kept_stress, w.kept_stress)) << k;
        EXPECT_TRUE(SameBits(r.initial_stress, w.kept_stress)) << k;
        EXPECT_TRUE(SameBits(r.working_stress, w.kept_stress)) << k;
        EXPECT_EQ(r.current_stress, &r.kept_stress) << k;
        for (auto member : {&CElementGaussStress::plastic_strain, &CElementGaussStress::yield_measure,
                            &CElementGaussStress::preconsolidation_pressure,
                            &CElementGaussStress::void_ratio, &CElementGaussStress::back_stress,
                            &CElementGaussStress::yield_surface_parameters,
                            &CElementGaussStress::creep_strain,
                            &CElementGaussStress::discontinuity_points})
        {
            ASSERT_EQ(r.*member == nullptr, w.*member == nullptr) << k;
            if (w.*member)
            {
                EXPECT_TRUE(SameBits(*(r.*member), *(w.*member))) << k;
            }
        }
        EXPECT_EQ(std::memcmp(&r.discontinuity_jump, &w.discontinuity_jump, 8), 0) << k;
        EXPECT_EQ(std::memcmp(&r.discontinuity_strength, &w.discontinuity_strength, 8), 0) << k;
        EXPECT_EQ(r.localized, w.localized) << k;
    }
    EXPECT_EQ(std::memcmp(&Record(4).discontinuity_angles[0], &written[4]->discontinuity_angles[0],
                          8),
              0);
    EXPECT_EQ(Record(4).discontinuity_angles[1], 0.0);  // only entry 0 is kept
    EXPECT_EQ((*Record(3).compression_measure)(0), 0.0);  // not in the file
}

std::string WithInt(std::string bytes, std::size_t at, std::int32_t value)
{
    std::memcpy(&bytes[at], &value, sizeof value);
    return bytes;
}

// Each bad file ends the run with a message naming the file and the value,
// before any record has taken a value from it.
TEST_F(StressRecords, BadFilesAreRefusedBeforeAnyRecordIsRead)
{
    const auto p = NewProcess();
    p->CreateGaussPointStress();
    for (int k = 0; k < kElements; ++k)
        Record(k).kept_stress = 1.0;
    p->WriteGaussPointStress();
    const std::string good = trx::test::ReadFile(FileName());
    const std::size_t size = good.size();
    const std::size_t second = 4 + 4 + Record(0).FileBytes();  // record 2's element number
    for (int k = 0; k < kElements; ++k)
    {
        Record(k).kept_stress = 0.0;
        Record(k).initial_stress = 0.0;
    }
    const std::string name = FileName();
    struct Case
    {
        const char* what;
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {"empty", "", "Error in " + name + ": the file holds 0 bytes, too few for its record count\n"},
        {"short count", good.substr(0, 3),
         "Error in " + name + ": the file holds 3 bytes, too few for its record count\n"},
        {"negative count", WithInt(good, 0, -1),
         "Error in " + name + ": record count -1 is not between 0 and the element count 5\n"},
        {"count above the elements", WithInt(good, 0, 6),
         "Error in " + name + ": record count 6 is not between 0 and the element count 5\n"},
        {"element beyond the mesh", WithInt(good, 4, 5),
         "Error in " + name + ": element number 5 of record 1 lies outside the mesh of 5 "
                              "elements\n"},
        {"negative element", WithInt(good, second, -3),
         "Error in " + name + ": element number -3 of record 2 lies outside the mesh of 5 "
                              "elements\n"},
        {"truncated", good.substr(0, size - 1),
         "Error in " + name + ": the 5 records need " + std::to_string(size) +
             " bytes, the file holds " + std::to_string(size - 1) + "\n"},
        {"cut before a record", good.substr(0, second),
         "Error in " + name + ": the file of " + std::to_string(second) +
             " bytes ends before record 2 of 5\n"},
        {"oversized", good + '\0',
         "Error in " + name + ": the 5 records need " + std::to_string(size) +
             " bytes, the file holds " + std::to_string(size + 1) + "\n"},
        {"fewer records than it holds", WithInt(good, 0, 4),
         "Error in " + name + ": the 4 records need " +
             std::to_string(size - 4 - Record(4).FileBytes()) + " bytes, the file holds " +
             std::to_string(size) + "\n"},
    };
    for (const Case& c : cases)
    {
        dir_.Write("m.sts", c.bytes);
        const auto r = Capture([&] { p->ReadGaussPointStress(); });
        EXPECT_EQ(r.out, c.message) << c.what;
        EXPECT_EQ(r.exit_code, 1) << c.what;
        for (int k = 0; k < kElements; ++k)
        {
            EXPECT_EQ(Record(k).kept_stress(0, 0), 0.0) << c.what << ", element " << k;
            EXPECT_EQ(Record(k).initial_stress(0, 0), 0.0) << c.what << ", element " << k;
        }
    }

    // A record written for another solid (element 0, elastic, in the place
    // of element 1, Drucker-Prager) throws the walk through the file off its
    // records.
    dir_.Write("m.sts", WithInt(good, second, 0));
    const auto other = Capture([&] { p->ReadGaussPointStress(); });
    EXPECT_EQ(other.out.rfind("Error in " + name + ": ", 0), 0u) << other.out;
    EXPECT_EQ(other.exit_code, 1);

    std::filesystem::remove(name);
    const auto missing = Capture([&] { p->ReadGaussPointStress(); });
    EXPECT_EQ(missing.out, "Error: cannot open the stress restart file " + name + "\n");
    EXPECT_EQ(missing.exit_code, 1);

    // No records at all is a file of its count alone.
    dir_.Write("m.sts", std::string(4, '\0'));
    EXPECT_EQ(Capture([&] { p->ReadGaussPointStress(); }).exit_code, std::nullopt);
}
}  // namespace
