/*
 * Fills a blob record from its input block by table lookup: Read passes the lines of the block to
 * kBlobKeywords, and the handler of the matching entry parses the values into the CKinBlob. Plain
 * parameters use generic handlers, while the Sherwood and interfacial-area keywords have readers
 * of their own. Two of these walk lists of member pointers, so the order of the values on a line
 * is set by a table. A Sherwood value missing from its line leaves the member as it was.
 */
#include "kinetics/kinetic_blob.h"

#include "base/fatal_error.h"
#include "base/keyword_values.h"
#include "kinetics/krc_block_reading.h"

namespace
{
// The values "$SHERWOOD_MODEL" reads after the model number, and whether the
// model divides the mass-transfer coefficient by d50 squared.
struct SherwoodModel
{
    int model;
    // Places a row does not fill are null pointers, which ReadSherwoodModel skips. Model 7 uses
    // all six, so a model with more values needs a larger array.
    double CKinBlob::*values[6];
    bool over_d50_squared;
};

// The order within a row is the order on the input line: "2 1.1 0.6 0.3 0.4" sets Sh_factor 1.1,
// Re_expo 0.6, d50_expo 0.3 and UI_expo 0.4. Swapping two members would change the meaning of
// existing input without any message.
constexpr SherwoodModel kSherwoodModels[] = {
    {0, {&CKinBlob::Sh_factor, &CKinBlob::Re_expo, &CKinBlob::Sc_expo}, false},
    {1,
     {&CKinBlob::Sh_factor, &CKinBlob::Re_expo, &CKinBlob::delta_expo, &CKinBlob::UI_expo},
     true},
    {2, {&CKinBlob::Sh_factor, &CKinBlob::Re_expo, &CKinBlob::d50_expo, &CKinBlob::UI_expo}, true},
    {3, {&CKinBlob::Sh_factor}, false},
    {4, {&CKinBlob::Sh_factor, &CKinBlob::Pfannkuch_constant}, false},
    {5,
     {&CKinBlob::Sh_factor, &CKinBlob::Re_expo, &CKinBlob::WContent_expo, &CKinBlob::Sc_expo},
     true},
    {6, {&CKinBlob::Sh_factor, &CKinBlob::Re_expo, &CKinBlob::Sc_expo}, true},
    {7,
     {&CKinBlob::Sh_factor, &CKinBlob::Re_expo, &CKinBlob::NContent_expo, &CKinBlob::NCont_ini_expo,
      &CKinBlob::n_expo, &CKinBlob::model7_parameter},
     true},
};

void ReadSherwoodModel(CKinBlob& b, const KrcInput& input)
{
    trx::ValueLine values(input.in, input.keyword);
    values.Read(b.sherwood_model);
    for (const SherwoodModel& m : kSherwoodModels)
    {
        if (m.model != b.sherwood_model)
            continue;
        for (double CKinBlob::*field : m.values)
            if (field != nullptr)
                values.Read(b.*field);
        // Models 0, 3 and 4 do not write the flag, so it stays at what the record held, false by
        // default.
        if (m.over_d50_squared)
            b.coefficient_over_d50_squared = true;
        return;
    }
}

// "$CALC_SHERWOOD_MODIFIED": the 13 values in the order of the file.
constexpr double CKinBlob::*kModifiedSherwood[] = {
    &CKinBlob::Pe_expo,
    &CKinBlob::NContent_expo,
    &CKinBlob::WContent_expo,
    &CKinBlob::d50_expo,
    &CKinBlob::n_expo,
    &CKinBlob::delta_expo,
    &CKinBlob::UI_expo,
    &CKinBlob::NCont_ini_expo,
    &CKinBlob::NCont_res_expo,
    &CKinBlob::GSR_expo,
    &CKinBlob::Tort_expo,
    &CKinBlob::Length_expo,
    &CKinBlob::Pfannkuch_constant,
};

void ReadModifiedSherwood(CKinBlob& b, const KrcInput& input)
{
    trx::ValueLine values(input.in, input.keyword);
    for (double CKinBlob::*field : kModifiedSherwood)
        values.Read(b.*field);
    b.modified_sherwood_given = true;
}

void ReadCalcSherwood(CKinBlob& b, const KrcInput& input)
{
    trx::ValueLine values(input.in, input.keyword);
    values.Read(b.Sh_factor);
    values.Read(b.Re_expo);
    values.Read(b.Sc_expo);
}

// Callback for a name that KrcGeometryIndex does not find. It does not return, so
// ReadInterfacialArea stores nothing for such a line.
[[noreturn]] void MissingAreaGeometry(KrcGeometryKind kind, const std::string&, const std::string&)
{
    trx::FatalErrorToStderr(
        "error in CKinBlob::Read: ", kind == KrcGeometryKind::kPoint ? "point" : "polyline",
        " name not found!\n");
}

void ReadInterfacialArea(CKinBlob& b, const KrcInput& input)
{
    ReadKrcList(
        input.in,
        [&](const std::string& entry)
        {
            trx::ValueLine values = trx::ValueLine::Of(entry, input.keyword);
            const std::string kind = values.Word();
            // A DOMAIN line carries no name: "DOMAIN 0.5" has its area right after the kind, while
            // "POINT P1 0.5" has P1 in between. Taking a name from a DOMAIN line would swallow the
            // area.
            const std::string name = kind == "DOMAIN" ? std::string("domain") : values.Word();
            double area = 0.0;
            values.Read(area);
            // The lookup comes before the first push_back, and each list then gets one entry, so
            // the four lists stay equally long and share one position per line.
            const int id = KrcGeometryIndex(input.geometry, kind, name, MissingAreaGeometry);
            b.interfacial_area_kinds.push_back(kind);
            b.interfacial_area_names.push_back(name);
            b.interfacial_area_values.push_back(area);
            b.interfacial_area_ids.push_back(id);
        });
}

// "$CALC_SHERWOOD" is also the beginning of "$CALC_SHERWOOD_MODIFIED", so its entry names the
// longer keyword as an exclusion.
constexpr KrcKeyword<CKinBlob> kBlobKeywords[] = {
    {"$NAME", ReadKrcValue<&CKinBlob::name>},
    {"$D50", ReadKrcValue<&CKinBlob::d50>},
    {"$DM", ReadKrcValue<&CKinBlob::dM>},
    {"$DS", ReadKrcValue<&CKinBlob::DS>},
    {"$UI", ReadKrcValue<&CKinBlob::UI>},
    {"$NAPL_CONTENT_INI", ReadKrcValue<&CKinBlob::NAPL_CONTENT_INI>},
    {"$NAPL_CONTENT_RES", ReadKrcValue<&CKinBlob::NAPL_CONTENT_RESIDUAL>},
    {"$GRAIN_SPHERE_RATIO", ReadKrcValue<&CKinBlob::GRAIN_SPHERE_RATIO>},
    {"$TORTUOSITY", ReadKrcValue<&CKinBlob::TORTUOSITY>},
    {"$LENGTH", ReadKrcValue<&CKinBlob::LENGTH>},
    {"$CALC_SHERWOOD", ReadCalcSherwood, "$CALC_SHERWOOD_MODIFIED"},
    {"$CALC_SHERWOOD_MODIFIED", ReadModifiedSherwood},
    {"$SHERWOOD_MODEL", ReadSherwoodModel},
    // These three only on lines without "$SHERWOOD_MODEL".
    {"$GEOMETRY", ReadKrcValue<&CKinBlob::Geometry_expo>, "$SHERWOOD_MODEL"},
    {"$GAS_DISSOLUTION", SetKrcFlag<&CKinBlob::gas_dissolution>, "$SHERWOOD_MODEL"},
    {"$INTERFACIAL_AREA", ReadInterfacialArea, "$SHERWOOD_MODEL"},
};
}  // namespace

// Lines are handled in block order, so where two keywords set the same member, as "$CALC_SHERWOOD"
// and "$SHERWOOD_MODEL" do with Re_expo, the later one wins.
bool CKinBlob::Read(std::istream& in, const KrcGeometry& geometry)
{
    ReadKrcBlock(in, "#BLOB_PROPERTIES",
                 [&](const std::string& line)
                 {
                     return ReadKrcKeywords(kBlobKeywords, *this, in, geometry, line)
                                ? KrcLine::kRead
                                : KrcLine::kUnknown;
                 });
    return true;
}
