// KRWrite: the echo of the kinetic input in "<base>_echo", so that a user
// sees what was understood. It mirrors the input keywords but is no complete
// ".krc" file: microbes, most reaction keywords and most settings are left
// out. Numbers have the stream's default form (six significant digits).

#include <algorithm>
#include <cmath>
#include <iostream>

#include "base/result_file.h"
#include "kinetics/kinetic_reactions.h"

namespace
{
// " 2 A + 1 B = 1 C": reactants first, each coefficient as its magnitude; a
// coefficient of 0 writes nothing.
void WriteEquation(std::ostream& os, const CKinReact& r)
{
    // The shortest of the three bounds the loop, so neither list is read past its end. A negative
    // number_reactionpartner is raised to 0 before the cast; cast directly, -1 would become the
    // largest std::size_t. With a number of 4 but 3 coefficients and 3 names, 3 partners are
    // written.
    const std::size_t count =
        std::min({static_cast<std::size_t>(std::max(r.number_reactionpartner, 0)),
                  r.stoich_coefficients.size(), r.partner_names.size()});
    // Set once the first positive coefficient has written " = "; later ones then get " + ". An
    // equation without a positive coefficient therefore has no "=" at all.
    bool right_side = false;
    // The partners are written in stored order and not sorted by sign, so the text is a proper
    // equation only if the negative coefficients come first. Coefficients -2, -1, 1 with names A,
    // B, C give " 2 A + 1 B = 1 C".
    for (std::size_t i = 0; i < count; ++i)
    {
        const double c = r.stoich_coefficients[i];
        if (c < 0.0)
            os << (i == 0 ? " " : " + ");
        else if (c > 0.0)
        {
            os << (right_side ? " + " : " = ");
            right_side = true;
        }
        else
            continue;
        os << std::fabs(c) << " " << r.partner_names[i];
    }
    os << "\n";
}

// The first `count` terms: name, concentration and order.
void WriteTerms(std::ostream& os, const std::vector<MonodTerm>& terms, int count)
{
    // The count is signed, so zero or a negative value writes nothing, and the list's own size
    // caps a count that is too large: a count of 3 with 2 terms writes 2 lines.
    for (int i = 0; i < count && i < static_cast<int>(terms.size()); ++i)
        os << terms[i].species << "  " << terms[i].concentration << "  " << terms[i].order << "\n";
}

// The type is compared as a whole, case-sensitive string and decides which sections follow the
// name and type. A reaction that is neither "monod" nor "exchange" gets just its equation after
// them.
void WriteReaction(std::ostream& os, const CKinReact& r)
{
    os << "#REACTION\n$NAME\n" << r.name << "\n$TYPE\n" << r.type << "\n";
    const bool monod = r.type == "monod";
    const bool exchange = r.type == "exchange";
    if (monod)
        os << "$BACTERIANAME\n" << r.bacteria_name << "\n";
    if (exchange)
        os << "$SORPTION_TYPE\n" << r.sorption_type << "\n";
    os << "$EQUATION\n";
    WriteEquation(os, r);
    if (monod)
    {
        os << "$RATECONSTANT\n" << r.rate_constant << "   " << r.rate_order << "\n";
        os << "$GROWTH\n" << r.grow << "\n";
        os << "$MONODTERMS\n";
        WriteTerms(os, r.monod_terms, r.monod_term_count);
        os << "$INHIBITIONTERMS\n";
        WriteTerms(os, r.inhibition_terms, r.inhibition_term_count);
        os << "$PRODUCTIONSTOCH\n";
        // This list has no separate count, so it is written whole. Its entries are MonodTerm as
        // well, but the order is left out: a line holds the species and the number kept in
        // `concentration`.
        for (const MonodTerm& t : r.production_stoich_terms)
            os << t.species << "  " << t.concentration << "  \n";
        // Nested in the monod branch, so a reaction of another type never writes its isotope data,
        // whatever its isotope_model says.
        if (r.isotope_model == "isotope_fractionation")
            os << "$ISOTOPE_FRACTIONATION\n"
               << r.light_isotope_name << "  " << r.heavy_isotope_name << "  "
               << r.isotope_enrichment_factor << "\n";
    }
    if (exchange)
    {
        os << "EXCHANGE_PARAMETERS\n";
        // All parameters share one line; an empty list leaves that line blank.
        for (double p : r.exchange_parameters)
            os << p << "  ";
        os << "\n";
    }
    os << "\n";
}

// The stream is a parameter because WriteKineticsEcho sends the same text to two places, the echo
// and the console.
void WriteBlob(std::ostream& os, const CKinBlob& b)
{
    os << "\n#BLOB_PROPERTIES\n$NAME\n" << b.name << "\n$D50\n" << b.d50 << "\n";
    os << "$CALC_SHERWOOD\n"
       << " Sh_factor : " << b.Sh_factor << "\n"
       << " Re_expo   : " << b.Re_expo << "\n"
       << " Sc_expo   : " << b.Sc_expo << "\n";
    os << "$GEOMETRY\n" << b.Geometry_expo << "\n";
    os << "$INTERFACIAL_AREA\n";
    // Kind, name and value of an entry sit at the same index of three separate lists. Stopping at
    // the shortest keeps the access in range: sizes 2, 2 and 1 give one line.
    const std::size_t entries =
        std::min({b.interfacial_area_kinds.size(), b.interfacial_area_names.size(),
                  b.interfacial_area_values.size()});
    for (std::size_t i = 0; i < entries; ++i)
        os << " Geotype : " << b.interfacial_area_kinds[i]
           << "   Geoname : " << b.interfacial_area_names[i]
           << "   Value   : " << b.interfacial_area_values[i] << "\n";
    // The flag covers the whole group: without it none of these values is written, so a reader of
    // the echo does not take unset ones for input.
    if (b.modified_sherwood_given)
    {
        os << "$CALC_SHERWOOD_MODIFIED \n"
           << " UI                   : " << b.UI << "\n"
           << " dM                   : " << b.dM << "\n"
           << " NAPL_CONTENT_INI     : " << b.NAPL_CONTENT_INI << "\n"
           << " NAPL_CONTENT_RESIDUAL: " << b.NAPL_CONTENT_RESIDUAL << "\n"
           << " GRAIN_SPHERE_RATIO   : " << b.GRAIN_SPHERE_RATIO << "\n"
           << " TORTUOSITY           : " << b.TORTUOSITY << "\n"
           << " LENGTH               : " << b.LENGTH << "\n"
           << " Pe_expo           : " << b.Pe_expo << "\n"
           << " NContent_expo     : " << b.NContent_expo << "\n"
           << " WContent_expo     : " << b.WContent_expo << "\n"
           << " d50_expo          : " << b.d50_expo << "\n"
           << " n_expo            : " << b.n_expo << "\n"
           << " delta_expo        : " << b.delta_expo << "\n"
           << " UI_expo           : " << b.UI_expo << "\n"
           << " NCont_ini_expo    : " << b.NCont_ini_expo << "\n"
           << " NCont_res_expo    : " << b.NCont_res_expo << "\n"
           << " GSR_expo          : " << b.GSR_expo << "\n"
           << " Tort_expo         : " << b.Tort_expo << "\n"
           << " Length_expo       : " << b.Length_expo << "\n"
           << " Pfannkuch_constant: " << b.Pfannkuch_constant << "\n";
    }
    os << "\n";
}

void WriteSettings(std::ostream& os, const CKinReactData& d)
{
    os << "\n#KINREACTIONDATA\n"
       << "$SOLVER_TYPE\n"
       << d.solver_type << "\n"
       << "$RELATIVE_ERROR\n"
       << d.relative_error << "\n"
       << "$MIN_TIMESTEP\n"
       << d.min_timestep << "\n"
       << "$INITIAL_TIMESTEP\n"
       << d.initial_timestep << "\n"
       << "$BACTERIACAPACITY\n"
       << d.max_bacteria_capacity << "\n";
    os << "$SURFACES\n";
    // The number before each capacity is its position counted from 1: capacities 5 and 7 give "1
    // 5" and "2  7".
    for (std::size_t i = 0; i < d.surface_capacities.size(); ++i)
        os << i + 1 << "  " << d.surface_capacities[i] << "\n";
    os << "NO_REACTIONS\n";
    // Kind and name are paired by index, so an entry that is present in just one of the lists is
    // dropped.
    const std::size_t entries =
        std::min(d.no_reaction_geometry_kinds.size(), d.no_reaction_geometry_names.size());
    for (std::size_t i = 0; i < entries; ++i)
        os << d.no_reaction_geometry_kinds[i] << "  " << d.no_reaction_geometry_names[i] << "\n";
    os << "$REACTION_DEACTIVATION\t\n"
       << d.deactivation_mode << " " << d.deactivation_threshold << " "
       << d.deactivated_nodes_output << "\n";
    // Written as a number explicitly, so the text stays 1 or 0 even on a stream set to boolalpha.
    os << "$DEBUG_OUTPUT\t\n" << (d.debug_output ? 1 : 0) << "\n";
    os << "\n";
}

}  // namespace

// The order is fixed: reactions, then blobs, then the settings. The reaction and blob pointers are
// dereferenced unchecked, so those two registries must hold no null entry.
void WriteKineticsEcho(std::ostream& echo, std::ostream& console)
{
    echo << "\n; Reactions ----------------------------------------------------------------- \n";
    for (const CKinReact* r : kinreact_registry)
        WriteReaction(echo, *r);
    for (const CKinBlob* b : kinblob_registry)
    {
        WriteBlob(echo, *b);
        WriteBlob(console, *b);
    }
    // One settings record is echoed, the first; further ones are ignored. The test for empty has
    // to come first, since front() on an empty container is undefined.
    if (!kinreactdata_registry.empty() && kinreactdata_registry.front() != nullptr)
        WriteSettings(echo, *kinreactdata_registry.front());
}

bool KRWrite(const std::string& base_name)
{
    // With nothing to echo this counts as success, and it returns before the stream is
    // constructed, so no empty "_echo" file is created.
    if (kinreact_registry.empty() && kinblob_registry.empty() && kinreactdata_registry.empty())
        return true;
    // A file that cannot be opened or written is noted and ends the run when
    // the result files are checked.
    trx::ResultFile echo(base_name + "_echo", std::ios::app);
    // False means that the file did not open; the blobs then do not reach the console either,
    // because WriteKineticsEcho is not called. The append mode keeps what the file already held.
    if (!echo)
        return false;
    WriteKineticsEcho(echo, std::cout);
    return true;
}
