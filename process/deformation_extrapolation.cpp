// Stresses at the nodes of the deformation process: every active element's
// extrapolated Gauss-point stresses and equivalent plastic strain, then the
// principal stresses and their directions at every corner node.

#include <algorithm>
#include <vector>

#include "fem/deformation_element.h"
#include "mechanics/stress_invariants.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "process/deformation_process.h"

namespace process
{
// Works in two passes that must stay in this order: the active elements first bring their
// Gauss-point results to the nodes, and only from the finished node stresses are principal values
// and directions computed. Both passes cover corner nodes.
void CQVProcessDeformation::ExtrapolateStressStrain()
{
    static constexpr const char* kStress[6] = {"STRESS_XX", "STRESS_YY", "STRESS_ZZ",
                                               "STRESS_XY", "STRESS_XZ", "STRESS_YZ"};
    static constexpr const char* kPrincipal[3] = {"STRESS_1", "STRESS_2", "STRESS_3"};
    static constexpr const char* kDirections[9] = {
        "NORM_STRESS_1_X", "NORM_STRESS_1_Y", "NORM_STRESS_1_Z",
        "NORM_STRESS_2_X", "NORM_STRESS_2_Y", "NORM_STRESS_2_Z",
        "NORM_STRESS_3_X", "NORM_STRESS_3_Y", "NORM_STRESS_3_Z"};
    constexpr const char* kWhere = "CQVProcessDeformation::ExtrapolateStressStrain";
    // Two-dimensional and axisymmetric runs use the first four names, XX, YY, ZZ and XY; XZ and YZ
    // come in with three dimensions.
    const int ns = deformation_dimension == 3 ? 6 : 4;
    int stress[6] = {};
    for (int c = 0; c < ns; ++c)
        stress[c] = RequireNodeValueSlot(kStress[c], false, kWhere);
    int principal[3] = {};
    for (int i = 0; i < 3; ++i)
        principal[i] = RequireNodeValueSlot(kPrincipal[i], false, kWhere);
    const int plastic = RequireNodeValueSlot("STRAIN_PLS", false, kWhere);
    // The directions are kept where the process has their variables.
    int directions[9] = {};
    for (int i = 0; i < 9; ++i)
        directions[i] = FindNodeValueSlot(kDirections[i], false);

    const long n = mesh->linear_node_count;
    // Cleared beforehand so that a node no active element reaches ends with zero and not with the
    // values of an earlier call.
    for (const int slot : {stress[0], stress[1], stress[2], stress[3], plastic, principal[0],
                           principal[1], principal[2]})
        std::fill(NodeValueArray(slot), NodeValueArray(slot) + n, 0.0);
    // Kept apart from the list above: in two dimensions stress[4] and stress[5] are still 0, and
    // clearing them would wipe whichever variable holds slot 0.
    for (int c = 4; c < ns; ++c)
        std::fill(NodeValueArray(stress[c]), NodeValueArray(stress[c]) + n, 0.0);

    FiniteElement::CFiniteElementVec& element = *deformation_element;
    for (MeshLib::CElem* e : mesh->elements)
    {
        if (!e->marked)
            continue;
        element.LoadMeshElement(e, false);
        element.SelectMaterials();
        element.ExtrapolateStressStrain();
    }

    // Principal stresses of the node stresses, in the axes of the mesh.
    const double* s[6] = {};
    for (int c = 0; c < ns; ++c)
        s[c] = NodeValueArray(stress[c]);
    const int dimension = deformation_dimension == 3 ? 3 : 2;
    for (long j = 0; j < n; ++j)
    {
        // Components without a slot stay zero, so PrincipalStresses gets six entries in either
        // dimension.
        double vector[6] = {};
        for (int c = 0; c < ns; ++c)
            vector[c] = s[c][j];
        double values[3];
        double matrix[9];
        PrincipalStresses(vector, values, matrix, dimension);
        for (int i = 0; i < 3; ++i)
        {
            SetNodeValueAt(j, principal[i], values[i]);
            for (int r = 0; r < 3; ++r)
                if (directions[3 * i + r] >= 0)
                    SetNodeValueAt(j, directions[3 * i + r], matrix[r * 3 + i]);
        }
    }
}
}  // namespace process
