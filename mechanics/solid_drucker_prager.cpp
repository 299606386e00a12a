// CSolidProperties: the stored-tangent copies, by which the deformation
// element takes the tangent that a stress integration left in the solid.

#include <algorithm>

#include "base/fatal_error.h"
#include "mechanics/solid_properties.h"

void CSolidProperties::UseStoredTangent(Math_Group::Matrix& tangent) const
{
    if (!stored_tangent)
        trx::FatalError("Error in CSolidProperties::UseStoredTangent: the solid ", Describe(),
                        " keeps no stored tangent for its plasticity model ", plasticity_model,
                        "\n");
    const Math_Group::Matrix& stored = *stored_tangent;
    const int rows = std::min(tangent.Rows(), stored.Rows());
    const int columns = std::min(tangent.Cols(), stored.Cols());
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            tangent(i, j) = stored(i, j);
}
