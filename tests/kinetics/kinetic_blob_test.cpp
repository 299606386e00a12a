// The "#BLOB_PROPERTIES" block: the Sherwood models, the modified Sherwood
// correlation and the interfacial areas by geometry.

#include "kinetics/kinetic_blob.h"

#include <gtest/gtest.h>

#include "tests/kinetics/krc_fixture.h"

namespace trx::test
{
namespace
{
using BlobFixture = KrcFixture;

// Reads the same six numbers under each model and compares every listed field, so that both a
// value put into the wrong field and a field read by mistake show up.
TEST_F(BlobFixture, SherwoodModelReadsItsValuesAndMayDivideByD50Squared)
{
    // Every model gets the values 1 2 3 4 5 6; what it reads is listed in
    // the order of the line.
    using Fields = std::vector<double CKinBlob::*>;
    // The position in fields gives the expected value: Sc_expo is third for model 0 and gets 3,
    // but fourth for model 5 and gets 4. The flag squared tells whether the coefficient is to be
    // divided by d50 squared.
    const struct
    {
        int model;
        Fields fields;
        bool squared;
    } cases[] = {
        {0, {&CKinBlob::Sh_factor, &CKinBlob::Re_expo, &CKinBlob::Sc_expo}, false},
        {1,
         {&CKinBlob::Sh_factor, &CKinBlob::Re_expo, &CKinBlob::delta_expo, &CKinBlob::UI_expo},
         true},
        {2,
         {&CKinBlob::Sh_factor, &CKinBlob::Re_expo, &CKinBlob::d50_expo, &CKinBlob::UI_expo},
         true},
        {3, {&CKinBlob::Sh_factor}, false},
        {4, {&CKinBlob::Sh_factor, &CKinBlob::Pfannkuch_constant}, false},
        {5,
         {&CKinBlob::Sh_factor, &CKinBlob::Re_expo, &CKinBlob::WContent_expo, &CKinBlob::Sc_expo},
         true},
        {6, {&CKinBlob::Sh_factor, &CKinBlob::Re_expo, &CKinBlob::Sc_expo}, true},
        {7,
         {&CKinBlob::Sh_factor, &CKinBlob::Re_expo, &CKinBlob::NContent_expo,
          &CKinBlob::NCont_ini_expo, &CKinBlob::n_expo, &CKinBlob::model7_parameter},
         true},
        {8, {}, false},
    };
    // A field that a model starts to read has to be added here as well, or a stray read of it goes
    // unnoticed.
    const Fields all = {
        &CKinBlob::Sh_factor,          &CKinBlob::Re_expo,       &CKinBlob::Sc_expo,
        &CKinBlob::delta_expo,         &CKinBlob::UI_expo,       &CKinBlob::d50_expo,
        &CKinBlob::Pfannkuch_constant, &CKinBlob::WContent_expo, &CKinBlob::NContent_expo,
        &CKinBlob::NCont_ini_expo,     &CKinBlob::n_expo,        &CKinBlob::model7_parameter};
    for (const auto& c : cases)
    {
        CKinBlob b;
        const CKinBlob untouched;
        ReadBlock(b, " $SHERWOOD_MODEL\n  " + std::to_string(c.model) + " 1 2 3 4 5 6\n");
        EXPECT_EQ(b.sherwood_model, c.model);
        EXPECT_EQ(b.coefficient_over_d50_squared, c.squared) << c.model;
        for (double CKinBlob::*field : all)
        {
            const auto read = std::find(c.fields.begin(), c.fields.end(), field);
            // A field outside the model's list must equal that of a block that was never read; for
            // model 3 that is everything but Sh_factor.
            const double expected = read == c.fields.end()
                                        ? untouched.*field
                                        : static_cast<double>(read - c.fields.begin() + 1);
            EXPECT_EQ(b.*field, expected) << "model " << c.model;
        }
    }
}

TEST_F(BlobFixture, InterfacialAreasByGeometry)
{
    CKinBlob b;
    ReadBlock(b,
              " $INTERFACIAL_AREA\n  DOMAIN 0.5\n  POINT P2 1.5\n  POLYLINE LINE 2.5\n"
              "  SURFACE S1 3.5\n  DOMAIN_X D 4.5\n");
    EXPECT_EQ(b.interfacial_area_kinds,
              (std::vector<std::string>{"DOMAIN", "POINT", "POLYLINE", "SURFACE", "DOMAIN_X"}));
    // The lists run in parallel, one entry per line read. DOMAIN carries no name in the input and
    // gets "domain", which keeps the positions aligned.
    EXPECT_EQ(b.interfacial_area_names,
              (std::vector<std::string>{"domain", "P2", "LINE", "S1", "D"}));
    EXPECT_EQ(b.interfacial_area_values, (std::vector<double>{0.5, 1.5, 2.5, 3.5, 4.5}));
    // P2 and LINE are resolved to the positions 2 and 0 of their geometries; the other kinds keep
    // -1.
    EXPECT_EQ(b.interfacial_area_ids, (std::vector<int>{-1, 2, 0, -1, -1}));

    for (const auto& [entry, message] :
         {std::pair<const char*, const char*>{"POINT P9 1",
                                              "error in CKinBlob::Read: point name "
                                              "not found!\n"},
          {"POLYLINE NONE 1", "error in CKinBlob::Read: polyline name not found!\n"}})
    {
        CKinBlob unknown;
        const CallResult r =
            ReadBlock(unknown, std::string(" $INTERFACIAL_AREA\n  ") + entry + "\n");
        // An unknown point or polyline name ends the run instead of leaving -1 as its id.
        EXPECT_EQ(r.exit_code, 1) << entry;
        EXPECT_EQ(r.err, message);
    }
}

TEST_F(BlobFixture, KeywordsThatShareAWordWithOthers)
{
    CKinBlob b;
    // The order of the two keywords is harmless because model 3 reads Sh_factor alone. Model 4
    // would replace the thirteenth value, Pfannkuch_constant, with its own second one.
    ReadBlock(b,
              " $CALC_SHERWOOD_MODIFIED\n  1 2 3 4 5 6 7 8 9 10 11 12 13\n"
              // The Sherwood model's line does not count as "$GEOMETRY".
              " $SHERWOOD_MODEL $GEOMETRY\n  3 0.25\n");
    EXPECT_TRUE(b.modified_sherwood_given);
    // The values of the modified correlation, in the order of its line.
    const std::vector<double> modified = {
        b.Pe_expo,    b.NContent_expo, b.WContent_expo,     b.d50_expo,       b.n_expo,
        b.delta_expo, b.UI_expo,       b.NCont_ini_expo,    b.NCont_res_expo, b.GSR_expo,
        b.Tort_expo,  b.Length_expo,   b.Pfannkuch_constant};
    EXPECT_EQ(modified, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    // "$CALC_SHERWOOD" did not read the modified line.
    EXPECT_EQ(b.Re_expo, -1.0);
    // Sh_factor is not among the thirteen modified values, so 0.25 can only come from the line of
    // the Sherwood model.
    EXPECT_EQ(b.Sh_factor, 0.25);
    // Had the word behind the model keyword been taken for a keyword of its own, this field would
    // no longer hold -1.
    EXPECT_EQ(b.Geometry_expo, -1.0);
}
}  // namespace
}  // namespace trx::test
