// Retardation of a sorbing component by its isotherm.

#include <cmath>
#include <limits>

#include "base/fatal_error.h"
#include "base/message_log.h"
#include "control/time_curves.h"
#include "materials/component_properties.h"
#include "materials/medium_properties.h"
#include "materials/model_access.h"
#include "mechanics/solid_properties.h"
#include "mesh/fem_mesh.h"

// Returns 1 + (1 - n) * density * slope / n, with porosity n and the slope of the isotherm at the
// element's mean concentration. Porosity 0.25, density 2000 and slope 0.001 give 1 + 0.75 * 2000 *
// 0.001 / 0.25 = 7.
double CompProperties::CalcElementRetardationFactor(long e, double, CQVProcess* process)
{
    constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
    if (isotherm_model == -1)
        return 1.0;
    if (isotherm_model < 0 || isotherm_model > 4)
    {
        // Model 5 reads its values but has no law of its own.
        LogLine("Unknown sorption isotherm type. Assuming no sorption");
        return 1.0;
    }
    const material_access::ModelAccess& model = material_access::Model();
    const CFEMesh* mesh = process ? model.MeshOf(process) : nullptr;
    if (!mesh || e < 0 || e >= static_cast<long>(mesh->elements.size()))
        trx::FatalError("Error in CompProperties::CalcElementRetardationFactor: no element ", e,
                        " in the mesh of the transport process\n");
    const MeshLib::CElem& element = *mesh->elements[e];
    const std::vector<double>& v = isotherm_model_values;
    const double k = v.size() > 0 ? v[0] : 0.0;
    // Returns before the medium lookup, so this model needs no valid material group. With k = 3
    // and an area of 2 the factor is 4.
    if (isotherm_model == 4)
        return 1.0 + k / (0.5 * element.area);
    const int group = element.patch_index;
    if (group < 0 || group >= static_cast<int>(medium_registry.size()))
        trx::FatalError(
            "Error in CompProperties::CalcElementRetardationFactor: no medium for "
            "material group ",
            group, " of element ", e, "\n");
    const double theta = model.TimeWeight(process);
    const double n = medium_registry[group]->Porosity(e, theta);
    const double solid_density = std::fabs(MSPGetForGroup(group)->Density(0.0));
    const double c = std::fabs(CalcElementMeanConcentration(e, process));
    const double p = v.size() > 1 ? v[1] : 0.0;
    double slope = 0.0;
    switch (isotherm_model)
    {
        case 0:
        {
            int valid = 0;
            slope = GetCurveDerivative(isotherm_curve, 0, c, valid);
            break;
        }
        case 1:
            slope = k;
            break;
        case 2:
            // Slope of k c^p. At c = 0 the power is infinite for p < 1, so k stands in. With k =
            // 2, p = 0.5 and c = 4 the slope is 0.5.
            slope =
                std::fabs(p - 1.0) < kEpsilon || c < kEpsilon ? k : k * p * std::pow(c, p - 1.0);
            break;
        default:
            // Model 3, the slope of p k c / (1 + k c): p = 8, k = 0.5 and c = 2 give 4 / 4 = 1.
            slope = p * k / std::pow(c * k + 1.0, 2.0);
    }
    return 1.0 + (1.0 - n) * solid_density * slope / n;
}
