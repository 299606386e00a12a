/*
 * Keeps the registry of source-term groups, found by exact process type and variable name and
 * deleted together, and moves node records to and from text in one field order that writer and
 * reader must share.
 */
#include "process/source_term_group.h"

#include <iomanip>

std::vector<CSourceTermGroup*> st_group_registry;

void CSTNodeRecord::Write(std::ostream& os) const
{
    // Saved and restored because the manipulators below would otherwise stay in force for the
    // caller's later output.
    const std::ios_base::fmtflags flags = os.flags();
    const std::streamsize precision = os.precision();
    os << std::scientific << std::setprecision(14) << geo_node_number << "  " << msh_node_number
       << "  " << CurveIndex << "  " << node_value << "  "
       << "\n";
    os.flags(flags);
    os.precision(precision);
}

void CSTNodeRecord::Read(std::istream& is)
{
    is >> geo_node_number >> msh_node_number >> CurveIndex >> node_value;
}

CSourceTermGroup* STGetGroup(const std::string& process_type_name,
                             const std::string& variable_name)
{
    for (CSourceTermGroup* group : st_group_registry)
        if (group->process_type_name == process_type_name && group->variable_name == variable_name)
            return group;
    return nullptr;
}

void STGroupDelete()
{
    for (CSourceTermGroup* group : st_group_registry)
        delete group;
    st_group_registry.clear();
}
