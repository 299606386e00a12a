// The rate laws at one node (KinReactDerivs) at hand-computed states, the
// rate limit of $SCALE_DCDT, and their Jacobian against central
// differences.

#include "kinetics/rate_laws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/kinetics/kinetic_model_fixture.h"

namespace trx::test
{
namespace
{
using Matrix = std::vector<std::vector<double>>;

class RateLaws : public KineticModel
{
protected:
    // A line of two nodes, one medium of porosity 0.25 (VOL_BIO 0.1,
    // VOL_MAT 0.6, organic carbon 2), water of density 1000, the first time
    // record with a step of 2, the components given.
    void MakeModel(const std::vector<std::pair<std::string, int>>& components)
    {
        UseLine(2);
        CMediumProperties& m = AddMedium(0.25);
        m.vol_bio_model = 1;
        m.vol_bio = 0.1;
        m.vol_mat_model = 1;
        m.vol_mat = 0.6;
        m.organic_carbon = 2.0;
        AddTimeRecord(kStep);
        fluid_registry.push_back(new CFluidProperties());
        for (const auto& [name, phase] : components)
            AddTransported(name, phase);
    }
    void Configured(const std::string& krc)
    {
        const CallResult c = Configure(krc + "#STOP\n");
        ASSERT_FALSE(c.exit_code) << c.out << c.err;
    }
    int n() const { return static_cast<int>(component_registry.size()); }
    // The 1-based state of the concentrations by component number.
    std::vector<double> State(const std::vector<double>& values) const
    {
        std::vector<double> c(1, 0.0);
        c.insert(c.end(), values.begin(), values.end());
        return c;
    }
    std::vector<double> Rates(std::vector<double> c, long node = 0, std::string* out = nullptr)
    {
        std::vector<double> dc(c.size(), 0.0);
        const CallResult r = Capture([&] { KinReactDerivs(0.0, c.data(), dc.data(), n(), node); });
        EXPECT_FALSE(r.exit_code) << r.out;
        if (out)
            *out = r.out;
        return dc;
    }
    Matrix Jacobian(std::vector<double> c, long node = 0)
    {
        Matrix m(c.size(), std::vector<double>(c.size(), -1.0));
        std::vector<double*> rows;
        for (auto& row : m)
            rows.push_back(row.data());
        std::vector<double> dfdx(c.size(), -1.0);
        const CallResult r =
            Capture([&] { KinReactJacobian(0.0, c.data(), dfdx.data(), rows.data(), n(), node); });
        EXPECT_FALSE(r.exit_code) << r.out;
        for (int i = 1; i <= n(); ++i)
            EXPECT_EQ(dfdx[static_cast<std::size_t>(i)], 0.0);
        return m;
    }
    // Central differences of the rates.
    Matrix CentralDifferences(const std::vector<double>& c, long node = 0)
    {
        Matrix m(c.size(), std::vector<double>(c.size(), 0.0));
        for (int j = 1; j <= n(); ++j)
        {
            const double h = 1e-6 * std::max(std::fabs(c[static_cast<std::size_t>(j)]), 1e-3);
            std::vector<double> up = c;
            std::vector<double> down = c;
            up[static_cast<std::size_t>(j)] += h;
            down[static_cast<std::size_t>(j)] -= h;
            const std::vector<double> fu = Rates(up, node);
            const std::vector<double> fd = Rates(down, node);
            for (int i = 1; i <= n(); ++i)
                m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                    (fu[static_cast<std::size_t>(i)] - fd[static_cast<std::size_t>(i)]) / (2 * h);
        }
        return m;
    }

    // The aqueous A (component 1) and the NAPL N (component 2, molar density
    // 800) of one blob class, dissolving at order 1 with k a = 0.5 x 2 up to
    // the solubility 3.
    void MakeNaplDissolution()
    {
        MakeModel({{"A", 0}});
        AddTransported("N", 3).molar_density = 800.0;
        Configured(
            "#BLOB_PROPERTIES\n $NAME\n  B1\n $D50\n  1e-4\n"
            "#REACTION\n $NAME\n  D\n $TYPE\n  NAPLdissolution\n $EQUATION\n  N = A\n"
            " $NAPL_PROPERTIES\n  B1\n $REACTION_ORDER\n  1\n");
        CKinBlob& blob = *kinblob_registry.front();
        blob.node_interfacial_areas = {2.0, 2.0};
        blob.node_mass_transfer_coefficients = {0.5, 0.5};
        Reaction(0).node_max_solubilities = {3.0, 3.0};
    }

    static constexpr double kStep = 2.0;
};

// ---- Monod --------------------------------------------------------------------
// A Monod reaction degrading S (nu = -1) by the biomass `biomass` at rate
// constant 2.
std::string Monod(const std::string& extra, const std::string& terms = " $MONODTERMS\n  S 1 1\n",
                  const std::string& yield = "0.5", const std::string& name = "DEG",
                  const std::string& biomass = "X")
{
    return "#REACTION\n $NAME\n  " + name + "\n $TYPE\n  monod\n $BACTERIANAME\n  " + biomass +
           "\n $EQUATION\n  S = " + biomass + "\n $RATECONSTANT\n  2 1\n $BACTERIAL_YIELD\n  " +
           yield + "\n" + terms + " $PRODUCTIONSTOCH\n  S -1\n" + extra;
}

TEST_F(RateLaws, MonodGrowthDegradesTheSubstrateAndFeedsTheBiomass)
{
    // X = 1, mu = 2, K = 1, C = 1: g = 1; nu = -1 on S.
    MakeModel({{"S", 0}, {"X", 0}});
    Configured(Monod(" $SWITCH_OFF_GEOMETRY\n  POINT P1\n"));
    const std::vector<double> dc = Rates(State({1.0, 1.0}));
    EXPECT_DOUBLE_EQ(dc[1], -1.0);
    EXPECT_DOUBLE_EQ(dc[2], 0.5);  // Y g
    EXPECT_EQ(Reaction(0).current_node, 0);
    // Nothing at the switched-off node or with a biomass of 1e-40.
    EXPECT_EQ(Rates(State({1.0, 1.0}), 1), std::vector<double>(3, 0.0));
    EXPECT_EQ(Rates(State({1.0, 1e-40}), 0), std::vector<double>(3, 0.0));
}

TEST_F(RateLaws, MonodRatesOfOtherPhasesScaleByTheReferenceVolumes)
{
    // Biomass in the bio phase (0.1), substrate in the water (0.25): the
    // substrate rate is nu g V_X / V_S.
    MakeModel({{"S", 0}, {"X", 2}});
    Configured(Monod(" $GROWTH\n  0\n"));
    const std::vector<double> dc = Rates(State({1.0, 1.0}));
    EXPECT_DOUBLE_EQ(dc[1], -1.0 * 0.1 / 0.25);
    EXPECT_EQ(dc[2], 0.0);
}

TEST_F(RateLaws, GrowthFactorsOfTheTermsAndTheCapacityLimits)
{
    // dS/dt = -g at X = 1, mu = 2, C_S = 1, K = 1 (g = 1 without more
    // factors); each case multiplies g by its closed-form factor (the
    // negative substrate replaces the factor 1/2 of S by -1/1000).
    const struct
    {
        const char* name;
        std::string terms;
        std::string settings;
        std::vector<double> state;  // S, X, B, I
        double factor;
    } cases[] = {
        {"second Monod term", " $MONODTERMS\n  S 1 1\n  B 1 2\n", "", {1, 1, 3, 0}, 0.5625},
        {"inhibition",
         " $MONODTERMS\n  S 1 1\n $INHIBITIONTERMS\n  I 2 1\n",
         "",
         {1, 1, 0, 2},
         0.5},
        {"inhibition without inhibitor",
         " $MONODTERMS\n  S 1 1\n $INHIBITIONTERMS\n  I 2 1\n",
         "",
         {1, 1, 0, -1},
         1.0},
        {"threshold",
         " $MONODTERMS\n  S 1 1\n $THRESHHOLDTERMS\n  S 3 2\n",
         "",
         {1, 1, 0, 0},
         0.0625},
        {"negative substrate", " $MONODTERMS\n  S 1 1\n", "", {-1, 1, 0, 0}, -0.002},
        {"specific capacity",
         " $MONODTERMS\n  S 1 1\n $BACTERIA_SPECIFIC_CAPACITY\n  3\n",
         "",
         {1, 1, 0, 0},
         0.75},
        {"total capacity",
         " $MONODTERMS\n  S 1 1\n",
         " $BACTERIACAPACITY\n  3\n",
         {1, 1, 0, 0},
         0.75},
        {"capacity -1: only the specific capacity",
         " $MONODTERMS\n  S 1 1\n $BACTERIA_SPECIFIC_CAPACITY\n  1\n",
         " $BACTERIACAPACITY\n  -1\n",
         {1, 1, 0, 0},
         0.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        MakeModel({{"S", 0}, {"X", 0}, {"B", 0}, {"I", 0}});
        Configured(Monod(" $GROWTH\n  0\n", c.terms) + "#KINREACTIONDATA\n" + c.settings);
        EXPECT_NEAR(Rates(State(c.state))[1], -1.0 * c.factor, 1e-15);
    }
}

// ---- Exchange -------------------------------------------------------------------
std::string Exchange(const std::string& type, const std::string& parameters,
                     const std::string& name = "EX", const std::string& equation = "S = A")
{
    return "#REACTION\n $NAME\n  " + name + "\n $TYPE\n  exchange\n $SORPTION_TYPE\n  " + type +
           "\n $EQUATION\n  " + equation + "\n $EXCHANGE_PARAMETERS\n  " + parameters + "\n";
}

TEST_F(RateLaws, ExchangeRatesFollowTheirFormulas)
{
    // S in the bio phase (V_S = 0.1, density 1), A in the water (V_A =
    // 0.25): the aqueous rate is -V_S q / V_A (times the density). The
    // organic carbon of the node is 2.
    const double VS = 0.1;
    const double VA = 0.25;
    const struct
    {
        const char* name;
        std::string reaction;
        double S;
        double A;
        double q;  // dS/dt
        double dA;
        bool bounded = true;  // the sorbed amount is kept within a step
    } cases[] = {
        {"first order", Exchange("linear", "0.5 0 3"), 0.5, 2.0, 0.5 * 1.5 / VS, -0.5 * 1.5 / VA,
         false},
        {"first order backwards", Exchange("linear", "0.5 0 3"), 2.0, 0.5, -1.5 * 1.5 / VS,
         1.5 * 1.5 / VA, false},
        {"distribution", Exchange("linear", "0.5 0.75 3"), 0.5, 2.0, 1.25, -VS * 1.25 / VA},
        {"distribution backwards", Exchange("linear", "0.5 0.75 3"), 4.0, 2.0, -1.5, VS * 1.5 / VA},
        {"distribution bounded", Exchange("linear", "50 0.75 3"), 0.5, 0.1, -0.25, VS * 0.25 / VA},
        {"Freundlich", Exchange("freundlich", "0.5 2 0.5 3"), 1.0, 4.0, 1.5, -VS * 1.5 / VA},
        {"Freundlich backwards", Exchange("freundlich", "0.5 2 0.5 3"), 5.0, 4.0, -1.5,
         VS * 1.5 / VA},
        // The tangent at 1e-20: (1e-20)^0.5 (1 - 0.5) = 5e-11 at C = 0.
        {"Freundlich at 0", Exchange("freundlich", "0.5 2 0.5 1"), 0.0, 0.0, 0.5 * 2 * 5e-11,
         -VS * 5e-11 / VA},
        {"Langmuir", Exchange("langmuir", "0.5 0.25 0"), 1.0, 2.0, (10 - 1) * 0.5 * 2 - 0.25,
         -VS * 8.75 / VA},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        MakeModel({{"S", 2}, {"A", 0}});
        Configured(c.reaction + "#KINREACTIONDATA\n $SURFACES\n  0 10\n");
        time_registry.front()->next_time = 7.0;
        const std::vector<double> dc = Rates(State({c.S, c.A}));
        EXPECT_NEAR(dc[1], c.q, 1e-12 * std::fabs(c.q));
        EXPECT_NEAR(dc[2], c.dA, 1e-12 * std::fabs(c.dA));
        // The bound keeps the sorbed amount: S + dt dS/dt >= 0 (not for the
        // first-order form).
        if (c.bounded)
        {
            EXPECT_GE(c.S + kStep * dc[1], -1e-15);
        }
        // Reading the step of the time record does not move it.
        EXPECT_EQ(time_registry.front()->next_time, 7.0);
    }
}

TEST_F(RateLaws, LangmuirReactionsOnOneSurfaceShareItsCapacity)
{
    MakeModel({{"S", 3}, {"A", 3}, {"T", 3}, {"B", 3}});
    Configured(Exchange("langmuir", "0.5 0.25 1", "L1") +
               Exchange("langmuir", "1 0 1", "L2", "T = B") +
               "#KINREACTIONDATA\n $SURFACES\n  1 10\n");
    // Total on surface 1: S + T = 3; each adsorbs (10 - 3) p0 C_A.
    const std::vector<double> dc = Rates(State({1.0, 2.0, 2.0, 4.0}));
    EXPECT_DOUBLE_EQ(dc[1], 7 * 0.5 * 2 - 0.25);
    EXPECT_DOUBLE_EQ(dc[3], 7 * 1.0 * 4);
    // The aqueous rates carry the density of the sorbed phase: 0 for phase 3.
    EXPECT_EQ(dc[2], 0.0);
    EXPECT_EQ(dc[4], 0.0);
}

TEST_F(RateLaws, NaplDissolutionIsLimitedToTheNaplPresent)
{
    MakeNaplDissolution();
    // q = k_a (Csat - C_A) = 1 x 2; the water holds 0.25.
    std::vector<double> dc = Rates(State({1.0, 10.0}));
    EXPECT_DOUBLE_EQ(dc[2], -2.0);
    EXPECT_DOUBLE_EQ(dc[1], 2.0 / 0.25);
    // Within the step of 2, at most the 1.0 present: q = 0.5.
    dc = Rates(State({1.0, 1.0}));
    EXPECT_DOUBLE_EQ(dc[2], -0.5);
    EXPECT_DOUBLE_EQ(dc[1], 0.5 / 0.25);
    // No NAPL, no dissolution.
    EXPECT_EQ(Rates(State({1.0, 2e-16})), std::vector<double>(3, 0.0));
}

TEST_F(RateLaws, AnUnknownPhaseLeavesItsTermOutWithAWarning)
{
    MakeModel({{"S", 3}, {"A", 4}});
    Configured(Exchange("linear", "0.5 0 1"));
    std::string out;
    const std::vector<double> dc = Rates(State({0.0, 2.0}), 0, &out);
    EXPECT_NE(out.find(" Warning: Unknown phase index 4 in CKinReact::GetReferenceVolume().\n"),
              std::string::npos)
        << out;
    EXPECT_DOUBLE_EQ(dc[1], 1.0);
    EXPECT_EQ(dc[2], 0.0);
    const Matrix J = Jacobian(State({0.0, 2.0}));
    for (const auto& row : J)
        for (double v : row)
            EXPECT_TRUE(std::isfinite(v));
}

// ---- $SCALE_DCDT ----------------------------------------------------------------
TEST_F(RateLaws, ScalingLimitsTheMineralPartAndKeepsTheOtherRates)
{
    // Two components, two reactions: reaction 1 (mineral) dissolves
    // component 0 at -3 and produces component 1 at +6; the other reactions
    // give -1 and +0.5.
    const int n = 2;
    const std::size_t reactions = 2;
    const std::vector<double> other = {-1.0, 0.5};
    const std::vector<double> c = {0.0, 2.0, 1.0};
    for (int solver : {0, 1})
    {
        SCOPED_TRACE(solver);
        std::vector<double> table = {0.0, -3.0, 0.0, 6.0};
        std::vector<double> dc = {0.0, -4.0, 6.5};
        ScaleMineralRates(table, other, c.data(), dc.data(), n, reactions, 1.0, solver);
        // Component 0 would lose 4 of its 2: f = 2 / 4 (x 0.9).
        const double f = solver == 0 ? 0.5 : 0.45;
        EXPECT_DOUBLE_EQ(dc[1], -1.0 - 3.0 * f);
        EXPECT_DOUBLE_EQ(dc[2], 0.5 + 6.0 * f);
    }
    // Nothing is driven below 0: the rates stay.
    std::vector<double> table = {0.0, -1.0, 0.0, 2.0};
    std::vector<double> dc = {0.0, -2.0, 2.5};
    ScaleMineralRates(table, other, c.data(), dc.data(), n, reactions, 1.0, 1);
    EXPECT_EQ(dc, (std::vector<double>{0.0, -2.0, 2.5}));
}

// ---- Jacobian --------------------------------------------------------------------
TEST_F(RateLaws, JacobianEqualsCentralDifferencesWhereItIsExact)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<std::string, int>> components;
        std::string krc;
        std::vector<double> state;
    } cases[] = {
        {"first-order exchange", {{"S", 3}, {"A", 0}}, Exchange("linear", "0.5 0 1"), {0.5, 2.0}},
        {"first-order exchange backwards",
         {{"S", 0}, {"A", 3}},
         Exchange("linear", "0.5 0 3"),
         {2.0, 0.5}},
        {"distribution exchange",
         {{"S", 2}, {"A", 0}},
         Exchange("linear", "0.5 0.75 3"),
         {0.5, 2.0}},
        {"Freundlich", {{"S", 2}, {"A", 0}}, Exchange("freundlich", "0.5 2 0.7 3"), {1.0, 4.0}},
        {"Langmuir",
         {{"S", 2}, {"A", 0}, {"T", 2}, {"B", 0}},
         Exchange("langmuir", "0.5 0.25 0") + Exchange("langmuir", "1 0.5 0", "L2", "T = B") +
             "#KINREACTIONDATA\n $SURFACES\n  0 10\n",
         {1.0, 2.0, 2.0, 4.0}},
        // The yield is 1: the Jacobian carries it in the biomass columns only.
        {"Monod",
         {{"S", 0}, {"X", 2}, {"O", 0}},
         Monod("", " $MONODTERMS\n  S 0.5 1\n  O 2 2\n", "1"),
         {1.5, 0.3, 0.7}},
        {"Monod with threshold and inhibition",
         {{"S", 0}, {"X", 0}, {"I", 0}, {"P", 0}},
         "#REACTION\n $NAME\n  DEG\n $TYPE\n  monod\n $BACTERIANAME\n  X\n $EQUATION\n  S = P\n"
         " $RATECONSTANT\n  2 1\n $MONODTERMS\n  S 0.5 1.5\n $THRESHHOLDTERMS\n  S 0.2 2\n"
         " $INHIBITIONTERMS\n  I 0.4 1\n $PRODUCTIONSTOCH\n  S -1\n  P 2\n"
         " $BACTERIA_SPECIFIC_CAPACITY\n  0.8\n",
         {1.5, 0.3, 0.7, 0.1}},
        {"Monod with a biomass capacity",
         {{"S", 0}, {"X", 0}, {"Z", 0}},
         Monod("", " $MONODTERMS\n  S 1 1\n", "1", "DEG1", "X") +
             Monod("", " $MONODTERMS\n  S 2 1\n", "1", "DEG2", "Z") +
             "#KINREACTIONDATA\n $BACTERIACAPACITY\n  2\n",
         {1.5, 0.3, 0.6}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        MakeModel(c.components);
        Configured(c.krc);
        const std::vector<double> state = State(c.state);
        const Matrix J = Jacobian(state);
        const Matrix D = CentralDifferences(state);
        double scale = 0.0;
        for (const auto& row : D)
            for (double v : row)
                scale = std::max(scale, std::fabs(v));
        ASSERT_GT(scale, 0.0);
        for (int i = 1; i <= n(); ++i)
            for (int j = 1; j <= n(); ++j)
                EXPECT_NEAR(J[i][j], D[i][j], 1e-6 * scale) << i << " " << j;
    }
}

TEST_F(RateLaws, JacobianEntriesThatAreNotTheExactDerivative)
{
    MakeModel({{"S", 0}, {"X", 0}, {"U", 0}});
    Configured(Monod(" $GROWTH\n  0\n"));
    // A Monod term at a concentration of 0: the growth without it over K.
    Matrix J = Jacobian(State({0.0, 1.0, 5.0}));
    EXPECT_DOUBLE_EQ(J[1][1], -2.0 / 1.0);
    // Below -1e-20 the linear branch's partial carries a division by 1000.
    const double g = 2.0 * (-0.5 / 1000.0);
    J = Jacobian(State({-0.5, 1.0, 5.0}));
    EXPECT_DOUBLE_EQ(J[1][1], -(g / -0.5 / 1000.0));
    // A component without a role keeps a zero row and column.
    for (int k = 1; k <= 3; ++k)
    {
        EXPECT_EQ(J[3][k], 0.0);
        EXPECT_EQ(J[k][3], 0.0);
    }
}

TEST_F(RateLaws, NaplDissolutionJacobianWhileTheRateIsAndIsNotLimited)
{
    MakeNaplDissolution();
    // Order 1, not limited: dfdy[N][A] = k_a, dfdy[A][A] = -k_a / V_A.
    Matrix J = Jacobian(State({1.0, 10.0}));
    EXPECT_DOUBLE_EQ(J[2][1], 1.0);
    EXPECT_DOUBLE_EQ(J[1][1], -1.0 / 0.25);
    // Limited to the NAPL present: -1 / dt and 1 / dt / V_A.
    J = Jacobian(State({1.0, 1.0}));
    EXPECT_DOUBLE_EQ(J[2][1], -1.0 / kStep);
    EXPECT_DOUBLE_EQ(J[1][1], 1.0 / kStep / 0.25);
}
}  // namespace
}  // namespace trx::test
