#pragma once
// A model directory for the tests of the kinetic input: a small geometry
// (points P0 to P3 at x = 0 to 3, the polyline LINE through P0, P1 and P2,
// LEFT through P0 and P1, RIGHT through P1, P2 and P3), "<base>.krc" and
// "reactions.dbf" written by the test, and the kinetic registries and
// components emptied after each test.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "geo/geo_objects.h"
#include "geo/gli_reader.h"
#include "kinetics/kinetic_reactions.h"
#include "kinetics/krc_block_reading.h"
#include "materials/component_properties.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
constexpr const char* kKrcGli =
    "#POINTS\n"
    "0 0 0 0 $NAME P0\n"
    "1 1 0 0 $NAME P1\n"
    "2 2 0 0 $NAME P2\n"
    "3 3 0 0 $NAME P3\n"
    "#POLYLINE\n $NAME\n  LINE\n $POINTS\n  0\n  1\n  2\n"
    "#POLYLINE\n $NAME\n  LEFT\n $POINTS\n  0\n  1\n"
    "#POLYLINE\n $NAME\n  RIGHT\n $POINTS\n  1\n  2\n  3\n"
    "#STOP\n";

// A ".krc" that uses every keyword of every block once (the lists with
// several lines). Its NAPL dissolution reaction needs the component "N" with
// a NAPL density (KrcFixture::AddNaplComponent).
constexpr const char* kEveryKeywordKrc =
    "; every keyword\n"
    "#REACTION\n"
    " $NAME\n  R1\n"
    " $TYPE\n  monod\n"
    " $BACTERIANAME\n  Bac\n"
    " $EQUATION\n  2 A + B = C\n"
    " $RATECONSTANT\n  1.5e-5 2\n"
    " $GROWTH\n  1\n"
    " $MONODTERMS\n  A 0.25 1\n  B 0.5 2\n"
    " $THRESHHOLDTERMS\n  B 0.001 1.5\n"
    " $INHIBITIONTERMS\n  C 0.75 1\n"
    " $PRODUCTIONTERMS\n  C 0.125 3\n"
    " $PRODUCTIONSTOCH\n  C 0.5\n  Bac 0.25\n"
    " $BACTERIAL_YIELD\n  0.4\n"
    " $ISOTOPE_FRACTIONATION\n  A_light A_heavy -5.5\n"
    " $BACTERIA_SPECIFIC_CAPACITY\n  2.5\n"
    " $TEMPERATURE_DEPENDENCE\n  1 10 20 30 40\n"
    " $_drmc_\n  Mic GROWTH\n"
    " $STANDARD_GIBBS_ENERGY\n  -120.5\n"
    " $SWITCH_OFF_GEOMETRY\n  POINT P1\n  POLYLINE LINE\n  SURFACE S1\n"
    "#REACTION\n"
    " $NAME\n  R2\n"
    " $TYPE\n  exchange\n"
    " $SORPTION_TYPE\n  freundlich\n"
    " $EQUATION\n  A = A_s\n"
    " $EXCHANGE_PARAMETERS\n  0.001 0.5 0.9\n"
    "#REACTION\n"
    " $NAME\n  R3\n"
    " $TYPE\n  NAPLdissolution\n"
    " $EQUATION\n  N = N_aq\n"
    " $NAPL_PROPERTIES\n  Blob1\n"
    " $REACTION_ORDER\n  0.8\n"
    " $TEMPERATURE_DEPENDENCE\n  2 1 2 3\n"
    "#REACTION\n"
    " $NAME\n  R4\n"
    " $TYPE\n  Mineralkinetics\n"
    " $EQUATION\n  Calcite = Ca + CO3\n"
    " $MINERALNAME\n  Calcite\n"
    " $CHEMAPPNAME\n  CaCO3_s\n"
    " $EQUILIBRIUM_CONSTANT\n  HKF -2\n"
    " $RATE_EXPONENTS\n  0.5 2\n"
    " $REACTIVE_SURFACE_AREA\n  2 0.0015\n"
    " $PRECIPITATION_BY_BASETERM_ONLY\n"
    " $PRECIPITATION_FACTOR\n  0.1\n"
    " $PRECIPITATION_EXPONENT\n  3\n"
    " $BASETERM\n  -5 23.5\n"
    " $MECHANISMTERM\n  -1 14.4\n  H+ 1\n  CO2 0.5\n"
    "#KINREACTIONDATA\n"
    " $SOLVER_TYPE\n  2\n"
    " $RELATIVE_ERROR\n  1e-06\n"
    " $MIN_TIMESTEP\n  0.0001\n"
    " $INITIAL_TIMESTEP\n  0.001\n"
    " $BACTERIACAPACITY\n  100\n"
    " $MIN_BACTERIACONC\n  1e-12\n"
    " $MIN_CONCENTRATION_REPLACE\n  1 1e-20 1e-18\n"
    " $SURFACES\n  0 10\n  1 20\n  2 30\n"
    " $ALLOW_REACTIONS\n  POINT P0\n"
    " $NO_REACTIONS\n  POLYLINE LINE\n  POINT P2\n"
    " $COPY_CONCENTRATIONS\n  BATCH\n"
    " $MORVANE_BENCHMARK\n"
    " $SCALE_DCDT\n"
    " $SORT_NODES\n"
    " $OMEGA_THRESHOLD\n  1e-08\n"
    " $REACTION_DEACTIVATION\n  2 1e-05 1 RELATIVE 1e-06\n"
    " $DEBUG_OUTPUT\n"
    " $ACTIVITY_MODEL\n  1\n"
    "#BLOB_PROPERTIES\n"
    " $NAME\n  Blob1\n"
    " $D50\n  0.00025\n"
    " $DM\n  1e-09\n"
    " $DS\n  1e-10\n"
    " $UI\n  3.5\n"
    " $NAPL_CONTENT_INI\n  0.12\n"
    " $NAPL_CONTENT_RES\n  0.02\n"
    " $GRAIN_SPHERE_RATIO\n  0.8\n"
    " $TORTUOSITY\n  0.6\n"
    " $LENGTH\n  0.05\n"
    " $CALC_SHERWOOD\n  1.2 0.6 0.5\n"
    " $CALC_SHERWOOD_MODIFIED\n  1 2 3 4 5 6 7 8 9 10 11 12 13\n"
    " $SHERWOOD_MODEL\n  7 1.3 0.7 0.8 0.9 1.1 1.4\n"
    " $GEOMETRY\n  0.66\n"
    " $GAS_DISSOLUTION\n"
    " $INTERFACIAL_AREA\n  POINT P1 0.5\n  POLYLINE LINE 1.5\n  SURFACE S1 2.5\n  DOMAIN 3.5\n"
    "#MICROBE_PROPERTIES\n"
    " $MICROBENAME\n  Mic\n"
    " $_drmc__PARAMETERS\n  0.1 0.2 0.3 40 0.05\n"
    " $MONOD_REACTION_NAME\n  R1\n"
    "#STOP\n";

class KrcFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        dir_.Write("m.gli", kKrcGli);
        Capture(
            [&]
            {
                std::vector<std::string> errors;
                GEOLIB::readGLIFile(base() + ".gli", geo_, geo_name_, errors);
            });
    }
    std::string base() const { return (dir_.path() / "m").string(); }
    std::string KrcFile() const { return base() + ".krc"; }

    // Writes "m.krc" and reads it with KRRead.
    CallResult Read(const std::string& krc)
    {
        dir_.Write("m.krc", krc);
        return Capture([&] { EXPECT_TRUE(KRRead(base(), geo_, geo_name_)); });
    }

    // Reads one block with `read` from `text` (the lines after its "#"
    // line), as the block readers see it.
    template <typename Record>
    CallResult ReadBlock(Record& record, const std::string& text)
    {
        std::istringstream in(text);
        const KrcGeometry geometry{geo_, geo_name_};
        return Capture([&] { record.Read(in, geometry); });
    }

    // A component of `component_registry` by name.
    CompProperties& AddComponent(const std::string& name)
    {
        auto* c = new CompProperties();
        c->name = name;
        c->number = static_cast<int>(component_registry.size());
        component_registry[c->number] = c;
        component_name_index[name] = c->number;
        return *c;
    }

    // The NAPL component of kEveryKeywordKrc.
    void AddNaplComponent() { AddComponent("N").molar_density = 800.0; }

    FreshModel model_;
    TempDir dir_;
    GEOLIB::GEOObjects geo_;
    std::string geo_name_;
};

// The text LogLine writes while no message log file is open.
inline std::string Logged(const std::string& text)
{
    return text + "\n            ";
}
}  // namespace trx::test
