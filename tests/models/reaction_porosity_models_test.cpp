// Whole-program run of the reaction interface's porosity update: water of
// a dissolved component A flows into a column and precipitates a mineral at
// the rate of a kinetic exchange reaction. At every node and step the
// porosity falls by the volume of the mineral made, and the permeability of
// every element follows Kozeny-Carman from the element's porosity.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/models/model_files.h"
#include "tests/models/model_results.h"
#include "tests/support/mesh_texts.h"

namespace trx::test
{
namespace
{
// Builds the input files of a small column model, runs it, and recomputes porosity and
// permeability from the mineral amounts the run wrote. The constants feed both the input files and
// the expected values, so a change to one moves both sides together. Two readers parse the
// results: one keeps every zone of the mineral-moles file, the other only the last zone of the
// element output. The test walks the zones in step order, since each step's expected porosity
// starts from the porosity of the step before, and then checks the elements against the final
// nodal porosities.
const std::string kFlow = "GROUNDWATER_FLOW";
const std::string kTransport = "MASS_TRANSPORT";
// Both the initial porosity and the reference porosity in the permeability check, the one at which
// kConductivity holds.
constexpr double kPorosity = 0.3;
constexpr double kConductivity = 1e-4;
constexpr double kMolarWeight = 0.1;       // kg/mol
constexpr double kMineralDensity = 2500.0;  // kg/m3
constexpr double kInlet = 2000.0;           // mol per m3 of water
constexpr int kSteps = 10;
constexpr double kEnd = 1000.0;

// Five elements over 0.5 m give the six nodes and five element rows that the test counts on. The
// head drops by 0.5 over that length, a gradient of 1 that drives the water from LEFT to RIGHT.
ModelFiles PrecipitationColumn()
{
    // The names A and Mineral must match those in the reaction equation and in the boundary and
    // initial conditions.
    const std::string components =
        Block("#COMPONENT_PROPERTIES", {"$NAME", " A", "$MOBILE", " 1", "$TRANSPORT_PHASE", " 0",
                                        "$DIFFUSION", " 1 0.0"}) +
        Block("#COMPONENT_PROPERTIES",
              {"$NAME", " Mineral", "$MOBILE", " 0", "$TRANSPORT_PHASE", " 1", "$DIFFUSION",
               " 1 0.0", "$MOLAR_WEIGHT", " " + Number(kMolarWeight), "$MINERAL_DENSITY",
               " " + Number(kMineralDensity)}) +
        "#STOP\n";
    const std::string krc =
        "#REACTION\n $NAME\n  PRECIPITATION\n $TYPE\n  exchange\n $SORPTION_TYPE\n  linear\n"
        " $EQUATION\n  Mineral = A\n $EXCHANGE_PARAMETERS\n  0.001 0 1\n"
        "#KINREACTIONDATA\n $SOLVER_TYPE\n  1\n $RELATIVE_ERROR\n  1e-10\n"
        " $INITIAL_TIMESTEP\n  1e-3\n#STOP\n";
    return {
        {".pcs", Block("#PROCESS", {"$PCS_TYPE", " GROUNDWATER_FLOW", "$TIM_TYPE", " STEADY"}) +
                     Block("#PROCESS", {"$PCS_TYPE", " MASS_TRANSPORT"}) +
                     Block("#PROCESS", {"$PCS_TYPE", " MASS_TRANSPORT"}) + "#STOP\n"},
        {".mcp", components},
        {".msh", LineMesh(5, 0.5)},
        {".gli", NamedPoints({{"LEFT", 0.0}, {"RIGHT", 0.5}})},
        {".bc", Condition("#BOUNDARY_CONDITION", kFlow, "HEAD", "POINT LEFT", 0.5) +
                    Condition("#BOUNDARY_CONDITION", kFlow, "HEAD", "POINT RIGHT", 0.0) +
                    Condition("#BOUNDARY_CONDITION", kTransport, "A", "POINT LEFT", kInlet) +
                    "#STOP\n"},
        {".ic", Condition("#INITIAL_CONDITION", kFlow, "HEAD", "DOMAIN", 0.0) +
                    Condition("#INITIAL_CONDITION", kTransport, "A", "DOMAIN", 0.0) +
                    Condition("#INITIAL_CONDITION", kTransport, "Mineral", "DOMAIN", 0.0) +
                    "#STOP\n"},
        {".mmp", Block("#MEDIUM_PROPERTIES",
                       {"$GEOMETRY_DIMENSION", " 1", "$GEOMETRY_AREA", " 1.0", "$POROSITY",
                        " 13 " + Number(kPorosity), "$STORAGE", " 1 0.0", "$TORTUOSITY", " 1 1.0",
                        "$PERMEABILITY_TENSOR", " ISOTROPIC " + Number(kConductivity),
                        "$PERMEABILITY_FUNCTION_POROSITY", " 8 K", "$MASS_DISPERSION",
                        " 1 0.02 0.002"}) +
                     "#STOP\n"},
        {".mfp", kWater},
        {".msp", "#SOLID_PROPERTIES\n $DENSITY\n  1 " + Number(kMineralDensity) + "\n#STOP\n"},
        {".num", Numerics(kFlow) + Numerics(kTransport, 1e4) + "#STOP\n"},
        {".tim",
         TimeSteps(kFlow, kSteps, kEnd) + TimeSteps(kTransport, kSteps, kEnd) + "#STOP\n"},
        {".out", Block("#OUTPUT", {"$ELE_VALUES", " PERMEABILITY", " POROSITY", "$GEO_TYPE",
                                   " DOMAIN", "$PCS_TYPE", " GROUNDWATER_FLOW", "$TIM_TYPE",
                                   " " + Number(kEnd), "$DAT_TYPE", " TECPLOT"}) +
                     "#STOP\n"},
        {".krc", krc},
        {".rei", "#REACTION_INTERFACE\n $MOL_PER\n  VOLUME\n $SOLID_SPECIES_DUMP_MOLES\n  1\n"
                 "#STOP\n"}};
}

// One zone of the mineral-moles file: per node its mineral moles per cubic
// metre of bulk volume and its porosity.
struct MineralZone
{
    long step = 0;
    std::vector<double> x;
    std::vector<double> moles;
    std::vector<double> porosity;
};

// A file that cannot be opened gives an empty result, which the caller's check of the zone count
// catches.
std::vector<MineralZone> ReadMineralMoles(const std::filesystem::path& file, std::size_t nodes)
{
    std::vector<MineralZone> zones;
    std::ifstream in(file);
    std::string line;
    const std::string mark = "ZONE T=\"aktueller_zeitschritt=";
    while (std::getline(in, line))
    {
        if (line.rfind(mark, 0) != 0)
            continue;
        MineralZone zone;
        // The conversion stops at the first character after the digits, so the rest of the header
        // line does not matter.
        zone.step = std::stol(line.substr(mark.size()));
        // The count is tested before the read: the other way round, the loop would swallow the
        // line after the last node, which may be the next zone's header.
        for (std::size_t i = 0; i < nodes && std::getline(in, line); ++i)
        {
            std::istringstream values(line);
            double x = 0.0, y = 0.0, z = 0.0, m = 0.0, n = 0.0;
            values >> x >> y >> z >> m >> n;
            zone.x.push_back(x);
            zone.moles.push_back(m);
            zone.porosity.push_back(n);
        }
        zones.push_back(zone);
    }
    return zones;
}

// The element rows (centre x, PERMEABILITY, POROSITY) of the last zone of
// the element output.
std::vector<std::vector<double>> LastElementRows(const std::filesystem::path& file)
{
    std::vector<std::vector<double>> rows;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind("ZONE", 0) == 0)
        {
            // Dropping the rows at each zone header leaves only those of the last zone at the end
            // of the file.
            rows.clear();
            continue;
        }
        std::istringstream values(line);
        double x = 0.0, y = 0.0, z = 0.0, k = 0.0, n = 0.0;
        // Header lines do not parse as five numbers and are skipped. The column order follows the
        // $ELE_VALUES list of the .out file.
        if (values >> x >> y >> z >> k >> n)
            rows.push_back({x, k, n});
    }
    return rows;
}

TEST(ReactionPorosityModels, PorosityFallsByTheMineralVolumeAndPermeabilityFollowsKozenyCarman)
{
    const ModelRun run("column", PrecipitationColumn());
    ExpectNormalEnd(run.result);
    EXPECT_NE(run.result.out.find("Updating porosity from Chemical reaction.\n"),
              std::string::npos);
    EXPECT_NE(run.result.out.find("Updating Permeability:\n"), std::string::npos);

    const std::vector<MineralZone> zones = ReadMineralMoles(run.File("column_mineral_moles.tec"), 6);
    // Fatal on a mismatch, because zones.back() below needs at least one zone.
    ASSERT_EQ(zones.size(), static_cast<std::size_t>(kSteps));
    const double molar_volume = kMolarWeight / kMineralDensity;
    std::vector<double> n_old(6, kPorosity);
    std::vector<double> c_old(6, 0.0);  // mol per m3 of solid
    for (const MineralZone& zone : zones)
        for (std::size_t i = 0; i < 6; ++i)
        {
            // The kinetics made the mineral in the solid volume of the old
            // porosity; the moles per bulk volume are what it made.
            const double c_new = zone.moles[i] / (1.0 - n_old[i]);
            // With a molar volume of 0.1 / 2500 = 4e-5 m3/mol, 25 mol per bulk m3 made in the
            // first step lower the porosity from 0.3 to 0.299.
            const double expected = n_old[i] - (1.0 - n_old[i]) * molar_volume * (c_new - c_old[i]);
            EXPECT_NEAR(zone.porosity[i], expected, 1e-10 * expected)
                << "step " << zone.step << ", node " << i;
            // Taken from the file and not from the expected value, so that rounding differences do
            // not add up over the steps.
            n_old[i] = zone.porosity[i];
            // Refers the same moles to the solid volume of the new porosity: 25 mol become 25 /
            // 0.701 = 35.66 per m3 of solid. The next step's difference then counts only the
            // mineral made in that step.
            c_old[i] = zone.moles[i] / (1.0 - n_old[i]);
        }
    // The mineral grew where the water came in first.
    const MineralZone& last = zones.back();
    // A fall of 1e-3 takes 25 mol of mineral per bulk m3, so this fails if hardly anything
    // precipitated.
    EXPECT_LT(last.porosity[0], kPorosity - 1e-3);
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_LE(last.porosity[i - 1], last.porosity[i]) << i;

    std::filesystem::path elements;
    // The element output is found by the "_ele" in its name, so the test does not depend on the
    // full file name.
    for (const auto& entry : std::filesystem::directory_iterator(run.dir.path()))
        if (entry.path().filename().string().find("_ele") != std::string::npos)
            elements = entry.path();
    ASSERT_FALSE(elements.empty()) << run.result.out;
    const std::vector<std::vector<double>> rows = LastElementRows(elements);
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t e = 0; e < 5; ++e)
    {
        // An element's porosity is the mean of its two end nodes.
        const double n = 0.5 * (last.porosity[e] + last.porosity[e + 1]);
        EXPECT_NEAR(rows[e][2], n, 1e-12) << e;
        // At n = 0.29 the factors are (0.7 / 0.71)^2 = 0.972 and (0.29 / 0.3)^3 = 0.903, so k
        // falls to about 8.78e-5.
        const double k = kConductivity * std::pow((1.0 - kPorosity) / (1.0 - n), 2.0) *
                         std::pow(n / kPorosity, 3.0);
        EXPECT_NEAR(rows[e][1], k, 1e-10 * k) << e;
    }
    // Guards against a pass with nearly unchanged values: a 3 % drop needs a mean porosity below
    // about 0.2976 in the inlet element.
    EXPECT_LT(rows[0][1], kConductivity * 0.97);
}
}  // namespace
}  // namespace trx::test
