// Whole-program runs of regional Richards flow: a REGIONAL mesh of three
// identical columns gives every column exactly what the model of one column
// gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/models/model_files.h"
#include "tests/models/model_results.h"

namespace trx::test
{
namespace
{
const std::string kRichards = "RICHARDS_FLOW";
constexpr int kLayers = 10;

// `columns` columns of kLayers elements 0.1 m thick from z = 0 down to
// z = -1, the columns at x = 0, 1, ...; a REGIONAL mesh names itself so and
// its layer count. Column m's material group is `groups`[m].
std::string ColumnsMesh(int columns, bool regional, const std::vector<int>& groups)
{
    std::string text = "#FEM_MSH\n";
    if (regional)
        text += " $GEO_NAME\n  REGIONAL\n $LAYER\n  " + std::to_string(kLayers) + "\n";
    text += " $NODES\n  " + std::to_string(columns * (kLayers + 1)) + "\n";
    for (int m = 0; m < columns; ++m)
        for (int i = 0; i <= kLayers; ++i)
            text += std::to_string(m * (kLayers + 1) + i) + " " + std::to_string(m) + " 0.0 " +
                    Number(-0.1 * i) + "\n";
    text += " $ELEMENTS\n  " + std::to_string(columns * kLayers) + "\n";
    for (int m = 0; m < columns; ++m)
        for (int i = 0; i < kLayers; ++i)
        {
            const int first = m * (kLayers + 1) + i;
            text += std::to_string(m * kLayers + i) + " " + std::to_string(groups[m]) + " line " +
                    std::to_string(first) + " " + std::to_string(first + 1) + "\n";
        }
    return text + "#STOP\n";
}

// A soil of van Genuchten type (entry pressure from alpha = 2 1/m, residual
// saturation 0.05, m = 0.6), `permeability` in m2.
std::string Soil(double permeability)
{
    return Block("#MEDIUM_PROPERTIES",
                 {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0", "$POROSITY", " 1 0.4",
                  "$STORAGE", " 1 0.0", "$PERMEABILITY_TENSOR",
                  " ISOTROPIC " + Number(permeability), "$CAPILLARY_PRESSURE",
                  " 4 2.0 0.05 1.0 0.6 1e7 1", "$PERMEABILITY_SATURATION", " 4 0.05 1.0 0.6 1e-6"});
}

// Rain of 2e-5 m3/s on the top of a column (1 m2) of dry soil at -2e4 Pa,
// over 10 steps of 60 s. The columns of a regional model share the source
// terms of the regional process, which are placed on the first column.
ModelFiles Infiltration(const std::string& mesh, const std::string& media)
{
    return {{".pcs", Block("#PROCESS", {"$PCS_TYPE", " " + kRichards}) + "#STOP\n"},
            {".msh", mesh},
            {".gli", "#POINTS\n0 0.0 0.0 0.0 $NAME TOP\n#STOP\n"},
            {".bc", "#STOP\n"},
            {".st",
             Block("#SOURCE_TERM", {"$PCS_TYPE", " " + kRichards, "$PRIMARY_VARIABLE", " PRESSURE1",
                                    "$GEO_TYPE", " POINT TOP", "$DIS_TYPE", " CONSTANT 2.0e-5"}) +
                 "#STOP\n"},
            {".ic", Block("#INITIAL_CONDITION",
                          {"$PCS_TYPE", " " + kRichards, "$PRIMARY_VARIABLE", " PRESSURE1",
                           "$GEO_TYPE", " DOMAIN", "$DIS_TYPE", " CONSTANT -2.0e4"}) +
                        "#STOP\n"},
            {".mmp", media + "#STOP\n"},
            {".mfp", kWater},
            {".num", Block("#NUMERICS", {"$PCS_TYPE", " " + kRichards, "$LINEAR_SOLVER",
                                         " 2 1 1.0e-14 1000 1.0 1 2", "$NON_LINEAR_ITERATIONS",
                                         " PICARD LMAX 50 0.0 1.0e-3"}) +
                         "#STOP\n"},
            {".tim", TimeSteps(kRichards, 10, 600.0) + "#STOP\n"},
            {".out", Block("#OUTPUT", {"$NOD_VALUES", " PRESSURE1", " SATURATION1", "$GEO_TYPE",
                                       " DOMAIN", "$PCS_TYPE", " " + kRichards, "$TIM_TYPE",
                                       " 300.0", " 600.0", "$DAT_TYPE", " TECPLOT"}) +
                         "#STOP\n"}};
}

TEST(RegionalRichardsModels, EveryColumnGivesWhatTheSingleColumnGives)
{
    // Two soils, so that each column is checked against the model of its
    // own soil: the columns pass their material groups to the column mesh.
    const std::string media = Soil(1e-11) + Soil(3e-12);
    ModelRun single_a("column", Infiltration(ColumnsMesh(1, false, {0}), media));
    ModelRun single_b("column", Infiltration(ColumnsMesh(1, false, {1}), media));
    ModelRun regional("regional", Infiltration(ColumnsMesh(3, true, {0, 1, 0}), media));
    for (const ModelRun* run : {&single_a, &single_b, &regional})
        ExpectNormalEnd(run->result);
    EXPECT_NE(regional.result.out.find("      ->Column number: 2\n"), std::string::npos);

    for (const char* variable : {"PRESSURE1", "SATURATION1"})
    {
        SCOPED_TRACE(variable);
        const auto a =
            ReadTecplotDomain(single_a.File("column_domain_RICHARDS_FLOW_line.tec"), variable);
        const auto b =
            ReadTecplotDomain(single_b.File("column_domain_RICHARDS_FLOW_line.tec"), variable);
        const auto all =
            ReadTecplotDomain(regional.File("regional_domain_RICHARDS_FLOW_line.tec"), variable);
        ASSERT_EQ(all.size(), 3u);
        ASSERT_EQ(a.size(), 3u);
        ASSERT_EQ(b.size(), 3u);
        for (std::size_t t = 1; t < all.size(); ++t)
        {
            ASSERT_EQ(all[t].nodes.size(), std::size_t(3 * (kLayers + 1)));
            // The front moved, and the soils differ.
            EXPECT_NE(a[t].nodes[1].value, a[0].nodes[1].value);
            EXPECT_NE(a[t].nodes[1].value, b[t].nodes[1].value);
            for (int m = 0; m < 3; ++m)
                for (int i = 0; i <= kLayers; ++i)
                {
                    const auto& single = m == 1 ? b : a;
                    EXPECT_EQ(all[t].nodes[m * (kLayers + 1) + i].value, single[t].nodes[i].value)
                        << "time " << all[t].time << ", column " << m << ", node " << i;
                }
        }
    }
}
}  // namespace
}  // namespace trx::test
