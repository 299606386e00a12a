// The rate laws at one node and their Jacobian, reaction kind by reaction
// kind in the same order: Monod growth, mineral kinetics (with the rate
// limits of $SCALE_DCDT), exchange (linear, Freundlich, Langmuir) and NAPL
// dissolution.

#include "kinetics/rate_laws.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/time_discretization.h"
#include "kinetics/kinetic_reactions.h"
#include "materials/component_properties.h"
#include "math/ode_arrays.h"
#include "math/vector_helpers.h"

namespace
{
// Absolute threshold under which the second exchange parameter, the organic carbon and the
// remaining NAPL count as zero.
constexpr double kEpsilon = 2.220446049250313e-16;
// Biomass, stoichiometric factors and capacities at or below these count as
// none.
constexpr double kNoBiomass = 1e-40;
constexpr double kNoFactor = 1e-30;
// Concentrations of a Monod term within this of 0 use its linear branch.
constexpr double kSmallConcentration = 1e-20;
// A mineral concentration within this of 0 is replaced by it.
constexpr double kSmallMineralConcentration = 1e-25;
// Used in the Jacobian in place of 1 / C when a mineral partner's concentration is too close to 0
// to divide by.
constexpr double kInverseSmallMineralConcentration = 9.999999999999999e24;

// Scratch of the rate laws: the rate table of $SCALE_DCDT (component by
// reaction), the Monod part of the rates, the Langmuir totals and the
// partial derivatives of one reaction's rate.
struct RateScratch
{
    // Row by component, column by reaction: component i and reaction j sit at i * reactions + j,
    // with both counted from 0.
    std::vector<double> table;
    std::vector<double> monod_rates;
    std::vector<double> langmuir_totals;
    // Indexed like the solver's arrays, component number plus 1, so it holds n + 1 entries and
    // entry 0 stays unused.
    std::vector<double> partials;
};
// One instance serves every call, so each evaluation overwrites the last one and two evaluations
// must not overlap. References into it, such as the one LangmuirTotals returns, hold only until
// the next refill.
RateScratch scratch;

// v := `size` zeros, without a call when the size stays (the rate laws
// clear their scratch at every evaluation).
void Zeros(std::vector<double>& v, std::size_t size)
{
    if (v.size() != size)
        v.resize(size);
    std::fill(v.begin(), v.end(), 0.0);
}

bool ActiveAt(const CKinReact& r, long node)
{
    // An empty list means that the reaction is active at every node; otherwise the list needs an
    // entry for each node asked for.
    return r.switched_off_nodes.empty() || !r.switched_off_nodes[static_cast<std::size_t>(node)];
}

double Parameter(const CKinReact& r, std::size_t i)
{
    // A parameter left out reads as 0. For linear exchange, a missing second parameter thus
    // selects the branch that equalizes concentrations, and a missing third one turns the reverse
    // direction off.
    return i < r.exchange_parameters.size() ? r.exchange_parameters[i] : 0.0;
}

// dc[i + 1] += amount / V; left out when the reference volume V is not above
// 0 (an unknown phase, a volume fraction of 0).
void AddPerVolume(double* dc, int i, double amount, double V)
{
    if (V > 0.0)
        dc[i + 1] += amount / V;
}

// The biomass that limits growth with $BACTERIACAPACITY: the sum of the
// bacteria concentrations when the capacity is above 1e-30, else 0.
double TotalBiomass(const CKinReactData& d, const double* c, int n)
{
    if (!(d.max_bacteria_capacity > kNoFactor))
        return 0.0;
    double total = 0.0;
    // Components count from 0 but c from 1, hence the shift by one here and throughout the rate
    // laws.
    for (int i = 0; i < n && i < static_cast<int>(d.is_a_bacterium.size()); ++i)
        if (d.is_a_bacterium[static_cast<std::size_t>(i)])
            total += c[i + 1];
    return total;
}

// The bacterial yield, for _drmc_ growth limited by the microbe's energy
// term: MClamp(0, (1 - threshold / E) Y, Y).
double GrowthYield(const CKinReact& r, long node)
{
    const double Y = r.bacterial_yield;
    if (!r.drmc_active || r.drmc_reaction_type_code != 0)
        return Y;
    const MicrobeData& m = *microbe_registry[static_cast<std::size_t>(r.microbe_number)];
    const double E = m.node_energies[static_cast<std::size_t>(node)];
    // With threshold 2, energy 8 and Y = 0.4 the yield is 0.75 * 0.4 = 0.3. At an energy below the
    // threshold the product turns negative and the lower limit 0 applies, so growth stops instead
    // of reversing.
    return MClamp(0.0, (1.0 - m.threshold_energy / E) * Y, Y);
}

// Whether the configuration counted exchange reactions (KRConfig): the
// rate laws pass over their terms otherwise.
bool AnyExchange(const CKinReactData& d)
{
    return d.linear_exchange_count + d.langmuir_exchange_count + d.freundlich_exchange_count > 0;
}

// The Langmuir total of every surface: the sorbed concentrations of the
// Langmuir reactions active at the node on that surface.
const std::vector<double>& LangmuirTotals(const CKinReactData& d, const double* c, long node)
{
    std::vector<double>& totals = scratch.langmuir_totals;
    Zeros(totals, d.surface_capacities.size());
    if (d.langmuir_exchange_count <= 0)
        return totals;
    // Reactions on the same surface share its capacity, so their sorbed amounts are summed before
    // any single rate is formed. Each exchange_surface_id must be a valid index into
    // surface_capacities.
    for (const CKinReact* r : kinreact_registry)
        if (r->is_exchange && r->is_exchange_langmuir && ActiveAt(*r, node))
            totals[static_cast<std::size_t>(r->exchange_surface_id)] += c[r->exSpecies[0] + 1];
    return totals;
}

// A desorption rate q (negative) that would remove more than the sorbed
// amount within dt is limited to removing it.
double BoundDesorption(double q, double sorbed, double dt)
{
    // With q = -3, sorbed = 2 and dt = 1 the step would remove 3, so q becomes -2. Sorption (q
    // above 0) passes unchanged while sorbed is not negative, and without a positive dt there is
    // no limit.
    if (dt > 0.0 && -(dt * q) > sorbed)
        return -(sorbed / dt);
    return q;
}

// k_a of a NAPL dissolution reaction at the node: the interfacial area
// times the mass-transfer coefficient of its blob class.
double MassTransferRate(const CKinReact& r, long node)
{
    const CKinBlob& blob = *kinblob_registry[static_cast<std::size_t>(r.blob_number)];
    const std::size_t k = static_cast<std::size_t>(node);
    return blob.node_interfacial_areas[k] * blob.node_mass_transfer_coefficients[k];
}

double MaxSolubility(const CKinReact& r, long node)
{
    return r.node_max_solubilities[static_cast<std::size_t>(node)];
}

// The sorbed (NAPL) component S and the aqueous (dissolved) component A of
// an exchange reaction, with their reference volumes.
struct ExchangePair
{
    int S;
    int A;
    double V_S;
    double V_A;
};

ExchangePair PairOf(const CKinReact& r, KineticNodeValues& values)
{
    const int S = r.exSpecies[0];
    const int A = r.exSpecies[1];
    return {S, A, ReferenceVolume(values, S), ReferenceVolume(values, A)};
}

// V_S / V_A, 0 when V_A is not above 0.
double VolumeRatio(const ExchangePair& p)
{
    // Carries a rate per volume of the sorbed phase over to the aqueous phase. The 0 makes the
    // aqueous Jacobian entries vanish, matching AddPerVolume, which leaves out the rate in the
    // same case.
    return p.V_A > 0.0 ? p.V_S / p.V_A : 0.0;
}

int PhaseOf(int component)
{
    // Throws for an unregistered component, unlike a lookup with find.
    return component_registry.at(component)->transport_phase;
}
}  // namespace

// Keeps an explicit step of length dt from driving a component below 0. Where it would, the
// mineral reactions that touch the component are slowed by a common factor, and dc is rebuilt from
// the slowed table plus `other`, the rates that are not subject to scaling. On entry dc must
// already be the sum of both parts, and the table is changed in place.
void ScaleMineralRates(std::vector<double>& table, const std::vector<double>& other,
                       const double* c, double* dc, int n, std::size_t reactions, double dt,
                       int solver_type)
{
    const auto entry = [&](int i, std::size_t j) -> double&
    { return table[static_cast<std::size_t>(i) * reactions + j]; };
    for (int i = 0; i < n; ++i)
    {
        const double h = dc[i + 1] * dt;
        // The test for h == 0 matters when a concentration is already negative but has no rate,
        // because the factor below divides by |h|.
        if (!(c[i + 1] + h < 0.0) || h == 0.0)
            continue;
        // With c = 2, a rate of -5 and dt = 1, f is 2 / 5 = 0.4. If the whole rate comes from
        // minerals it becomes -2 and just uses up the component; a nonzero solver type lowers f to
        // 0.36 and leaves 0.2.
        double f = c[i + 1] / std::fabs(h);
        if (solver_type != 0)
            f *= 0.9;
        // A reaction's whole column is scaled, not just this component's entry, so that its
        // stoichiometric ratios survive.
        for (std::size_t j = 0; j < reactions; ++j)
            if (entry(i, j) != 0.0)
                for (int k = 0; k < n; ++k)
                    entry(k, j) *= f;
        // Rebuilt at once, so that the components still to come are tested against the reduced
        // rates.
        for (int k = 0; k < n; ++k)
        {
            double sum = other[static_cast<std::size_t>(k)];
            for (std::size_t j = 0; j < reactions; ++j)
                sum += entry(k, j);
            dc[k + 1] = sum;
        }
    }
}

// Fills dc with the rates at c, both counted from 1, by letting each reaction kind add to what the
// earlier ones left. The order matters for the mineral limits: the Monod rates must be complete
// before the minerals start, and exchange and dissolution must follow the scaling, because
// ScaleMineralRates rebuilds dc and would drop whatever else had been added.
void KinReactDerivs(double, double* c, double* dc, int n, long node)
{
    CKinReactData& d = *kinreactdata_registry.front();
    KineticNodeValues& values = KineticValuesAt(d, node);
    const double dt = FirstRecordStepSize();
    const std::size_t reactions = kinreact_registry.size();
    if (d.scale_dcdt)
        Zeros(scratch.table, static_cast<std::size_t>(n) * reactions);
    for (int i = 1; i <= n; ++i)
        dc[i] = 0.0;
    // Summed once from the incoming concentrations, so that every Monod reaction sees the same
    // crowding whatever its place in the registry.
    const double total_biomass = TotalBiomass(d, c, n);

    for (std::size_t ir = 0; ir < reactions; ++ir)
    {
        CKinReact& r = *kinreact_registry[ir];
        if (!r.is_monod || r.bacteria_number < 0 || !ActiveAt(r, node))
            continue;
        const int b = r.bacteria_number;
        // Reactions without living biomass are skipped; the Jacobian relies on the same test
        // because it divides by this concentration.
        if (!(c[b + 1] > kNoBiomass))
            continue;
        r.current_node = static_cast<int>(node);
        const double g = r.BacteriaGrowth(static_cast<int>(ir), c, total_biomass, -1, node);
        // With grow at 0 the biomass stays constant, but the substrates below are still turned
        // over.
        if (r.grow != 0)
            dc[b + 1] += GrowthYield(r, node) * g;
        const double V_b = ReferenceVolume(values, b);
        for (int i = 0; i < n && i < static_cast<int>(r.ProductionStoch.size()); ++i)
        {
            const double nu = r.ProductionStoch[static_cast<std::size_t>(i)];
            // g refers to the volume of the bacteria's phase, so it is converted to that of
            // component i. With nu = -2, g = 0.1, V_b = 0.05 and a volume of 0.25 the rate changes
            // by -0.01 / 0.25 = -0.04.
            if (std::fabs(nu) > kNoFactor)
                AddPerVolume(dc, i, nu * g * V_b, ReferenceVolume(values, i));
        }
    }

    if (d.mineral_kinetics_count > 0)
    {
        // Snapshot of the Monod share, taken before the first mineral adds to dc; it is the part
        // that ScaleMineralRates leaves unscaled.
        if (d.scale_dcdt)
            scratch.monod_rates.assign(dc + 1, dc + 1 + n);
        for (std::size_t ir = 0; ir < reactions; ++ir)
        {
            CKinReact& r = *kinreact_registry[ir];
            if (!r.is_mineral_kinetics || !ActiveAt(r, node))
                continue;
            const double omega = r.GetSaturationState(c, node);
            // At equilibrium omega to the power theta is 1 and nothing reacts. Written as a
            // negated comparison, the test also skips a NaN.
            if (!(std::fabs(1.0 - std::pow(omega, r.theta)) > 0.0))
                continue;
            const double R = r.MineralKineticsRate(c, node, dt, omega);
            if (R == 0.0)
                continue;
            const int m = r.mineral_component_number;
            // The mineral itself takes R directly. The loop below adds any stoichiometric
            // contributions on top, and the table has to mirror both so that its rows add up to
            // the mineral part of dc.
            dc[m + 1] += R;
            if (d.scale_dcdt)
                scratch.table[static_cast<std::size_t>(m) * reactions + ir] = R;
            const double V_m = ReferenceVolume(values, m);
            for (int i = 0; i < n && i < static_cast<int>(r.ProductionStoch.size()); ++i)
            {
                const double nu = r.ProductionStoch[static_cast<std::size_t>(i)];
                const double V_i = ReferenceVolume(values, i);
                // Tested before the division, so a component without a usable volume gets neither
                // a rate nor a table entry.
                if (!(std::fabs(nu) > kNoFactor) || !(V_i > 0.0))
                    continue;
                const double h = R * nu * V_m / V_i;
                dc[i + 1] += h;
                if (d.scale_dcdt)
                    scratch.table[static_cast<std::size_t>(i) * reactions + ir] += h;
            }
        }
        // Runs once after all minerals, since the test for negative concentrations needs their
        // combined rate.
        if (d.scale_dcdt)
            ScaleMineralRates(scratch.table, scratch.monod_rates, c, dc, n, reactions, dt,
                              d.solver_type);
    }

    const bool exchange = AnyExchange(d);
    // When no exchange is configured the loop below does not run, so the old totals bound here are
    // never read.
    const std::vector<double>& langmuir =
        exchange ? LangmuirTotals(d, c, node) : scratch.langmuir_totals;
    for (std::size_t ir = 0; exchange && ir < reactions; ++ir)
    {
        const CKinReact& r = *kinreact_registry[ir];
        if (!r.is_exchange || !ActiveAt(r, node))
            continue;
        const ExchangePair p = PairOf(r, values);
        const double rho = ExchangeDensity(values, static_cast<int>(ir), p.S);
        const double cS = c[p.S + 1];
        const double cA = c[p.A + 1];
        const double p0 = Parameter(r, 0);
        const double p1 = Parameter(r, 1);
        if (r.is_exchange_linear)
        {
            // Without a second parameter the two components simply drift towards equal
            // concentrations. q is then an amount per volume of medium, and dividing it by each
            // component's own volume makes the gain of one equal the loss of the other.
            if (std::fabs(p1) < kEpsilon)
            {
                double k = p0;
                if (cA - cS < 0.0)
                    k *= Parameter(r, 2);
                const double q = (cA - cS) * k;
                AddPerVolume(dc, p.S, q, p.V_S);
                AddPerVolume(dc, p.A, -q, p.V_A);
            }
            else
            {
                // K is the equilibrium ratio of sorbed to aqueous concentration, multiplied by the
                // node's organic carbon where there is some. With cA = 2, K = 0.5 and cS = 3 the
                // difference is -2, which means desorption and brings in the third parameter.
                double K = p1;
                const double carbon = d.node_organic_carbon[static_cast<std::size_t>(node)];
                if (carbon > kEpsilon)
                    K *= carbon;
                double q = cA * K - cS;
                double k = p0;
                if (q < 0.0)
                    k *= Parameter(r, 2);
                // Limited after the rate factor is applied, so the bound acts on the real rate.
                // The aqueous side then uses the limited q and gains exactly what the sorbed side
                // loses.
                q = BoundDesorption(q * k, cS, dt);
                dc[p.S + 1] += q;
                AddPerVolume(dc, p.A, -(p.V_S * q * rho), p.V_A);
            }
        }
        if (r.is_exchange_freundlich)
        {
            // Density converts between sorbed mass and dissolved concentration; components of the
            // same phase need no such conversion.
            const double o = PhaseOf(p.A) == PhaseOf(p.S) ? 1.0 : rho;
            const double exponent = Parameter(r, 2);
            // Below the small concentration the power law is replaced by its tangent at that
            // point. This avoids an unbounded slope at 0 for exponents under 1, and a power of a
            // negative base. With an exponent of 0.5, cA = 4 gives 2.
            const double J = cA > kSmallConcentration
                                 ? std::pow(cA, exponent)
                                 : std::pow(kSmallConcentration, exponent - 1.0) * exponent * cA +
                                       std::pow(kSmallConcentration, exponent) * (1.0 - exponent);
            double q = (J * p1 - cS) * p0;
            if (q < 0.0)
                q *= Parameter(r, 3);
            q = BoundDesorption(q, cS, dt);
            dc[p.S + 1] += q;
            AddPerVolume(dc, p.A, -(p.V_S * q * o), p.V_A);
        }
        if (r.is_exchange_langmuir)
        {
            const std::size_t surface = static_cast<std::size_t>(r.exchange_surface_id);
            // Sorption is driven by the free capacity, which all Langmuir reactions on the surface
            // reduce. With capacity 10, total 4, p0 = 0.1, cA = 2, p1 = 0.2 and cS = 3, q is 1.2 -
            // 0.6 = 0.6.
            double q = (d.surface_capacities[surface] - langmuir[surface]) * p0 * cA - p1 * cS;
            q = BoundDesorption(q, cS, dt);
            dc[p.S + 1] += q;
            AddPerVolume(dc, p.A, -(p.V_S * q * rho), p.V_A);
        }
    }

    for (std::size_t ir = 0; d.napl_dissolution_count > 0 && ir < reactions; ++ir)
    {
        const CKinReact& r = *kinreact_registry[ir];
        if (!r.is_napl_dissolution || !ActiveAt(r, node))
            continue;
        const int N = r.exSpecies[0];
        const int A = r.exSpecies[1];
        const double k_a = MassTransferRate(r, node);
        double q =
            k_a > 0.0 ? k_a * std::pow(MaxSolubility(r, node) - c[A + 1], r.rate_order) : 0.0;
        // No more than the NAPL present can dissolve within dt: with 1 left, dt = 2 and q = 3, the
        // rate drops to 0.5.
        if (dt > 0.0 && dt * q > c[N + 1])
            q = c[N + 1] / dt;
        if (c[N + 1] > kEpsilon)
        {
            dc[N + 1] -= q;
            AddPerVolume(dc, A, q, ReferenceVolume(values, A));
        }
    }
}

// Fills dfdy[i][j], the derivative of rate i by concentration j, with both counted from 1. For
// Monod and mineral reactions the derivatives of a single rate are gathered in the scratch
// partials and then spread over the rows; exchange and dissolution write their few entries
// directly. A change to a rate in KinReactDerivs needs its counterpart here.
void KinReactJacobian(double, double* c, double* dfdx, double** dfdy, int n, long node)
{
    CKinReactData& d = *kinreactdata_registry.front();
    KineticNodeValues& values = KineticValuesAt(d, node);
    const double dt = FirstRecordStepSize();
    for (int i = 1; i <= n; ++i)
    {
        // The rates do not depend on time explicitly, so this derivative stays 0.
        dfdx[i] = 0.0;
        for (int j = 1; j <= n; ++j)
            dfdy[i][j] = 0.0;
    }
    std::vector<double>& partials = scratch.partials;
    // Adds the partials of one reaction, of reference volume V, to the
    // rows of its stoichiometric factors.
    const auto add_stoichiometric_rows = [&](const CKinReact& r, double V)
    {
        // Reads the partials as they stand at the moment of the call, so a reaction must finish
        // its partials first. The factor V / V_i is the same conversion between phases as in the
        // rates.
        for (int i = 0; i < n && i < static_cast<int>(r.ProductionStoch.size()); ++i)
        {
            const double nu = r.ProductionStoch[static_cast<std::size_t>(i)];
            const double V_i = ReferenceVolume(values, i);
            if (!(std::fabs(nu) > kNoFactor) || !(V_i > 0.0))
                continue;
            for (int j = 1; j <= n; ++j)
                if (std::fabs(partials[static_cast<std::size_t>(j)]) > kNoFactor)
                    dfdy[i + 1][j] += nu * partials[static_cast<std::size_t>(j)] * V / V_i;
        }
    };
    const double total_biomass = TotalBiomass(d, c, n);
    const double x_max = d.max_bacteria_capacity;

    for (std::size_t ir = 0; ir < kinreact_registry.size(); ++ir)
    {
        CKinReact& r = *kinreact_registry[ir];
        if (!r.is_monod || r.bacteria_number < 0 || !ActiveAt(r, node))
            continue;
        const int b = r.bacteria_number;
        const double X = c[b + 1];
        if (!(X > kNoBiomass))
            continue;
        const double Y = GrowthYield(r, node);
        r.current_node = static_cast<int>(node);
        const double g = r.BacteriaGrowth(static_cast<int>(ir), c, total_biomass, -1, node);
        Zeros(partials, static_cast<std::size_t>(n) + 1);
        const auto partial = [&](int component) -> double&
        { return partials[static_cast<std::size_t>(component) + 1]; };

        const double Bs = r.specific_bacteria_capacity;
        const bool rate_given = r.rate_constant > kNoFactor;
        // With a shared capacity the derivative is that of a growth proportional to X / S, so
        // other bacteria slow this one. For x_max = 6, a total of 4 and X = 2, S is 10: the own
        // partial is 8 / 20 = 0.4 g and that of each other bacterium -0.1 g, both times Y. A
        // capacity of the reaction's own (Bs) involves only X, and without either the growth is
        // linear in X.
        if (x_max > kNoFactor && Bs < kNoFactor)
        {
            if (rate_given)
            {
                const double S = x_max + total_biomass;
                partial(b) = (S - X) * g / (S * X) * Y;
                for (int j = 0; j < n; ++j)
                    if (j != b && d.is_a_bacterium[static_cast<std::size_t>(j)])
                        partial(j) = -(g / S * Y);
            }
            else
                partial(b) = g / X;
        }
        else if (Bs > kNoFactor)
            partial(b) = rate_given ? g * Bs / ((Bs + X) * X) * Y : g / X;
        else
            partial(b) = g / X * Y;

        for (int i = 0; i < r.monod_term_count; ++i)
        {
            const MonodTerm& term = r.monod_terms[static_cast<std::size_t>(i)];
            const int s = term.species_number;
            const double C = c[s + 1];
            const double K = term.concentration;
            const double o = term.order;
            const double Kt = term.threshold_concentration;
            const double ot = term.threshold_order;
            const bool isotope =
                r.is_monod_isotope_fractionation && term.isotope_partner_number >= 0 &&
                (term.species == r.light_isotope_name || term.species == r.heavy_isotope_name);
            // The branches follow the size of C, because the general formulas divide by it. Within
            // kSmallConcentration of 0 the last branch evaluates the growth again with this term's
            // index and divides by K instead.
            if (C > kSmallConcentration && isotope)
            {
                const int p = term.isotope_partner_number;
                const double Cp = c[p + 1];
                // The two isotopes compete within one term, C / (C + K + Cp), so more of the
                // partner lowers the rate and its partial is negative.
                partial(s) = o * g * (Cp + K) / C / (C + K + Cp);
                partial(p) = o * g * -1.0 / (C + K + Cp);
                if (term.threshold_active)
                {
                    // The threshold acts on the sum of both isotopes, which is why both receive
                    // the same addition.
                    const double t = ot * g * Kt / (Cp + C) / (Kt + C + Cp);
                    partial(s) += t;
                    partial(p) += t;
                }
            }
            else if (C > kSmallConcentration)
            {
                // Logarithmic derivative of C / (C + K) to the power o. With o = 1 and C = K = 2
                // it is g * 2 / 2 / 4 = 0.25 g. An active threshold is a further factor of the
                // same shape and so adds a second term.
                partial(s) = o * g * K / C / (C + K);
                if (term.threshold_active)
                    partial(s) += ot * g * Kt / C / (Kt + C);
            }
            else if (C < -kSmallConcentration)
            {
                partial(s) = o * g / C / 1000.0;
                if (term.threshold_active)
                    partial(s) += ot * g * Kt / C / (Kt + C);
            }
            else
                partial(s) = r.BacteriaGrowth(static_cast<int>(ir), c, total_biomass, i, node) / K;
        }
        for (int i = 0; i < r.inhibition_term_count; ++i)
        {
            const MonodTerm& term = r.inhibition_terms[static_cast<std::size_t>(i)];
            const int s = term.species_number;
            const double C = c[s + 1];
            // Derivative of a factor K / (K + C), which is negative because more inhibitor slows
            // growth. At or below 0 the slope at C = 0 is used, so the denominator does not
            // shrink.
            partial(s) = C > 0.0 ? -(g / (C + term.concentration)) : -(g / term.concentration);
        }
        if (r.grow != 0)
            for (int j = 1; j <= n; ++j)
                dfdy[b + 1][j] += partials[static_cast<std::size_t>(j)];
        add_stoichiometric_rows(r, ReferenceVolume(values, b));
    }

    for (std::size_t ir = 0; d.mineral_kinetics_count > 0 && ir < kinreact_registry.size(); ++ir)
    {
        CKinReact& r = *kinreact_registry[ir];
        if (!r.is_mineral_kinetics || !ActiveAt(r, node))
            continue;
        const double omega = r.GetSaturationState(c, node);
        const double q = std::pow(omega, r.theta);
        const double dd = 1.0 - q;
        // Same equilibrium test as in the rates; here it also protects the division by |dd| below.
        if (!(std::fabs(dd) > 0.0))
            continue;
        const double R = r.MineralKineticsRate(c, node, dt, omega);
        Zeros(partials, static_cast<std::size_t>(n) + 1);
        // Reached once omega to the power theta is at least 2. From there on the affinity factor
        // is raised to 1 / precipitation_exponent, so its derivative is divided by that exponent.
        // For omega = 3 and theta = 1, dd is -2 and the case applies.
        const bool strongly_supersaturated = dd <= -1.0;
        for (int s : r.mineral_partner_numbers)
        {
            // Chain rule through the saturation state: the rate follows |dd| to the power eta, and
            // q varies with C to the power of theta times the stoichiometric factor. The remaining
            // factors q and 1 / C are applied below.
            double v = r.ProductionStoch[static_cast<std::size_t>(s)] * r.eta * r.theta *
                       std::fabs(R) / std::fabs(dd);
            if (strongly_supersaturated)
                v /= r.precipitation_exponent;
            const double C = c[s + 1];
            if (std::fabs(C) > kSmallMineralConcentration)
                v /= C;
            else
                v *= kInverseSmallMineralConcentration;
            partials[static_cast<std::size_t>(s) + 1] = v * q;
        }
        const int m = r.mineral_component_number;
        // A constant area, or a list with a single entry, serves all nodes; otherwise the list is
        // read by node. An empty list throws in the first case.
        const double A = r.surface_area_constant || r.reactive_surface_areas.size() <= 1
                             ? r.reactive_surface_areas.at(0)
                             : r.reactive_surface_areas[static_cast<std::size_t>(node)];
        const double V_m = ReferenceVolume(values, m);
        if (V_m > 0.0)
            for (const MechanismTerm& term : r.mechanism_terms)
            {
                // Rebuilds the affinity factor that multiplies each mechanism, with the same
                // change of exponent as above.
                double w = std::pow(std::fabs(dd), r.eta);
                if (strongly_supersaturated)
                    w = std::pow(w, 1.0 / r.precipitation_exponent);
                double f = term.Evaluate(c, node) * A / V_m * w;
                if (dd <= 0.0)
                    f *= r.precipitation_factor;
                for (std::size_t k = 0;
                     k < term.species_numbers.size() && k < term.exponents.size(); ++k)
                {
                    // A mechanism is a product of concentration powers, so its derivative by one
                    // of them is exponent / C times its rate. It is added because the species may
                    // already hold a contribution from the saturation state.
                    const int j = term.species_numbers[k];
                    double C = c[j + 1];
                    if (std::fabs(C) <= kSmallMineralConcentration)
                        C = kSmallMineralConcentration;
                    partials[static_cast<std::size_t>(j) + 1] += term.exponents[k] * f / C;
                }
            }
        // The mineral's own concentration is left out of the derivative. It must be cleared here,
        // before the partials are spread over the rows.
        partials[static_cast<std::size_t>(m) + 1] = 0.0;
        for (int j = 1; j <= n; ++j)
            dfdy[m + 1][j] += partials[static_cast<std::size_t>(j)];
        add_stoichiometric_rows(r, V_m);
    }

    const bool exchange = AnyExchange(d);
    const std::vector<double>& langmuir =
        exchange ? LangmuirTotals(d, c, node) : scratch.langmuir_totals;
    for (std::size_t ir = 0; exchange && ir < kinreact_registry.size(); ++ir)
    {
        const CKinReact& r = *kinreact_registry[ir];
        if (!r.is_exchange || !ActiveAt(r, node))
            continue;
        const ExchangePair p = PairOf(r, values);
        // These are positions in the arrays, one past the component numbers that p holds.
        const int S = p.S + 1;
        const int A = p.A + 1;
        const double rho = ExchangeDensity(values, static_cast<int>(ir), p.S);
        const double ratio = VolumeRatio(p);
        const double p0 = Parameter(r, 0);
        const double p1 = Parameter(r, 1);
        if (r.is_exchange_linear)
        {
            if (std::fabs(p1) < kEpsilon)
            {
                // The direction of exchange picks the rate factor exactly as in KinReactDerivs;
                // otherwise the slope would belong to the other branch. Within a branch the rate
                // is linear, so the entries are constants.
                double k = p0;
                if (c[A] - c[S] < 0.0)
                    k *= Parameter(r, 2);
                if (p.V_S > 0.0)
                {
                    dfdy[S][S] -= k / p.V_S;
                    dfdy[S][A] += k / p.V_S;
                }
                if (p.V_A > 0.0)
                {
                    dfdy[A][S] += k / p.V_A;
                    dfdy[A][A] -= k / p.V_A;
                }
            }
            else
            {
                double K = p1;
                const double carbon = d.node_organic_carbon[static_cast<std::size_t>(node)];
                if (carbon > kEpsilon)
                    K *= carbon;
                double k = p0;
                if (c[A] * K - c[S] < 0.0)
                    k *= Parameter(r, 2);
                dfdy[S][S] -= k;
                dfdy[S][A] += K * k;
                // The aqueous row repeats the sorbed row with opposite sign, converted by the
                // volume ratio and density that the rate uses.
                dfdy[A][S] += k * ratio * rho;
                dfdy[A][A] -= K * k * ratio * rho;
            }
        }
        if (r.is_exchange_freundlich)
        {
            const double o = PhaseOf(p.A) == PhaseOf(p.S) ? 1.0 : rho;
            const double exponent = Parameter(r, 2);
            double k = p0;
            if (std::pow(c[A], exponent) * p1 - c[S] < 0.0)
                k *= Parameter(r, 3);
            dfdy[S][S] -= k;
            dfdy[A][S] += k * ratio * o;
            // The floor on the concentration keeps the slope finite near 0 for exponents below 1,
            // and there it equals the slope of the tangent that the rate uses.
            const double H =
                std::pow(std::max(c[A], kSmallConcentration), exponent - 1.0) * p1 * k * exponent;
            dfdy[S][A] += H;
            dfdy[A][A] -= H * ratio * o;
        }
        if (r.is_exchange_langmuir)
        {
            dfdy[S][S] -= p1;
            dfdy[A][S] += p1 * ratio * rho;
            const std::size_t surface = static_cast<std::size_t>(r.exchange_surface_id);
            const double F = (d.surface_capacities[surface] - langmuir[surface]) * p0;
            dfdy[S][A] += F;
            dfdy[A][A] -= F * ratio * rho;
            // Each sorbed component on the surface takes up free capacity and so lowers this rate
            // by c[A] * p0. The loop includes the reaction itself, whose own column therefore
            // holds this share as well as -p1.
            for (const CKinReact* other : kinreact_registry)
                if (other->is_exchange && other->is_exchange_langmuir && ActiveAt(*other, node) &&
                    other->exchange_surface_id == r.exchange_surface_id)
                {
                    const int S2 = other->exSpecies[0] + 1;
                    dfdy[S][S2] -= c[A] * p0;
                    dfdy[A][S2] += c[A] * p0 * ratio * rho;
                }
        }
    }

    for (std::size_t ir = 0; d.napl_dissolution_count > 0 && ir < kinreact_registry.size(); ++ir)
    {
        const CKinReact& r = *kinreact_registry[ir];
        if (!r.is_napl_dissolution || !ActiveAt(r, node))
            continue;
        // Array positions here, while ReferenceVolume below still takes the component number.
        const int N = r.exSpecies[0] + 1;
        const int A = r.exSpecies[1] + 1;
        const double V_A = ReferenceVolume(values, r.exSpecies[1]);
        const double k_a = MassTransferRate(r, node);
        const double Csat = MaxSolubility(r, node);
        const double Q = std::pow(c[A], r.rate_order - 1.0) * r.rate_order * k_a;
        const bool limited = std::pow(Csat - c[A], r.rate_order) * k_a * dt > c[N];
        if (!(c[A] > Csat || c[N] > kEpsilon))
            continue;
        if (limited)
        {
            if (dt > 0.0)
            {
                dfdy[N][A] -= 1.0 / dt;
                if (V_A > 0.0)
                    dfdy[A][A] += 1.0 / dt / V_A;
            }
        }
        else
        {
            dfdy[N][A] += Q;
            if (V_A > 0.0)
                dfdy[A][A] -= Q / V_A;
        }
    }
}

void KinReactEulerStep(double* C, int n, double h, long node)
{
    OdeVector rates(n);
    // All rates are formed from the old concentrations before any of them changes, as an explicit
    // Euler step requires.
    KinReactDerivs(0.0, C, rates.get(), n, node);
    // Updates C in place: 2 with a rate of -0.5 and h = 0.1 becomes 1.95. The limits inside
    // KinReactDerivs are based on its own dt, not on h, so they bound the removal only while h
    // does not exceed that dt.
    for (int i = 1; i <= n; ++i)
        C[i] += h * rates[i];
}
