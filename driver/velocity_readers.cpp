// Which flows' velocities a model reads (see the header).

#include "driver/velocity_readers.h"

#include <string>

#include "chemistry/chemapp_coupling.h"
#include "chemistry/phreeqc_coupling.h"
#include "chemistry/reaction_interface.h"
#include "kinetics/kinetic_reactions.h"
#include "materials/medium_properties.h"
#include "output/output.h"
#include "process/process.h"
#include "process/source_term.h"

namespace
{
// The flows whose velocities only outputs and other processes read.
bool PlainFlow(const CQVProcess& p)
{
    return p.getType() == ProcessType::GROUNDWATER_FLOW || p.getType() == ProcessType::LIQUID_FLOW;
}

bool NamesVelocity(const std::string& name)
{
    return name.find("VELOCITY") != std::string::npos;
}

// Element values, particle and concentration values, water balances and
// polyline outputs (their fluxes) read velocities; so do node values named
// after them.
bool OutputReadsVelocities(const COutput& out)
{
    if (!out.element_value_names.empty() || !out.particle_value_names.empty() ||
        !out.pcon_value_names.empty() || out.dat_type_name == "WATER_BALANCE" ||
        out.getGeometryType() == GeoType::POLYLINE)
        return true;
    for (const std::string& name : out.node_value_names)
        if (NamesVelocity(name))
            return true;
    return false;
}
}  // namespace

bool ModelReadsFlowVelocities()
{
    for (const CQVProcess* p : process_registry)
        if (!PlainFlow(*p))
            return true;
    for (const COutput* out : output_registry)
        if (OutputReadsVelocities(*out))
            return true;
    for (const CSourceTerm* st : st_registry)
        if (st->getDisType() == DistributionType::SYSTEM_DEPENDENT)
            return true;
    // A non-linear flow law iterates on the velocities.
    for (const CMediumProperties* medium : medium_registry)
        if (medium != nullptr && medium->flowlinearity_model > 1)
            return true;
    return !kinreact_registry.empty() || !kinreactdata_registry.empty() ||
           !phreeqc_registry.empty() || !react_cap_registry.empty() || !reactint_registry.empty();
}

void MarkFlowVelocityReaders()
{
    const bool read = ModelReadsFlowVelocities();
    for (CQVProcess* p : process_registry)
        p->velocities_read = read || !PlainFlow(*p);
}
