// Medium output variables of a process (CQVProcess::AddMediumOutputVariables):
// node values of permeability and porosity, added when an output definition
// asks for them.

#include "mesh/fem_mesh.h"
#include "process/process.h"

namespace
{
// Matches `text` anywhere inside a name, so a longer name that merely contains it counts as a
// request too.
bool AnyNameContains(const std::vector<std::vector<std::string>>& lists, const char* text)
{
    for (const auto& names : lists)
        for (const std::string& name : names)
            if (name.find(text) != std::string::npos)
                return true;
    return false;
}
}  // namespace

// Codes the request as one number: 0 for neither, 1 for permeability only, 2 for both, 3 for
// porosity only. Both names give 1 first and then 2; POROSITY alone finds 0 and gives 3.
int MediumOutputSelection(const std::vector<std::vector<std::string>>& output_node_value_names)
{
    int selection = 0;
    if (AnyNameContains(output_node_value_names, "PERMEABILITY_X1"))
        selection = 1;
    if (AnyNameContains(output_node_value_names, "POROSITY"))
        selection = selection == 0 ? 3 : 2;
    return selection;
}

void CQVProcess::AddMediumOutputVariables()
{
    if (medium_output_selection == 1 || medium_output_selection == 2)
    {
        AddSecondaryVariable("PERMEABILITY_X1", "1/m^2", 1);
        AddSecondaryVariable("PERMEABILITY_Y1", "1/m^2", 1);
        if (mesh_max_dim == 2)
            AddSecondaryVariable("PERMEABILITY_Z1", "1/m^2", 1);
    }
    // Selection 2 passes this test and the one above, so it adds both groups.
    if (medium_output_selection == 2 || medium_output_selection == 3)
        AddSecondaryVariable("POROSITY", "-", 1);
}
