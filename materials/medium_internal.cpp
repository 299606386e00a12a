/*
 * Fetches the inputs that medium models need from the process tables, the mesh and the stress
 * registry, and ends the run with a message when a required one is missing. Slot and property
 * lookups share one static table of positions, held by KeptPositionOf. VolumetricStrain builds on
 * DeformationValue, which finds its slot through NodeSlot and so through the same table.
 */
#include "materials/medium_internal.h"

#include "base/fatal_error.h"
#include "control/time_curves.h"
#include "materials/medium_properties.h"
#include "materials/model_access.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mesh/fem_mesh.h"

namespace medium_detail
{
using material_access::Model;

double CurveValue(int curve, double x)
{
    int valid = 0;
    return GetCurveValue(curve, 0, x, valid);
}

std::string ProcessTypeOf(const CQVProcess* process)
{
    return process ? Model().TypeName(process) : std::string("no process");
}

namespace
{
// One remembered search result. The list and the name are identified by address, so a lookup
// compares pointers before any text; position -1 marks an entry not yet used.
struct KeptPosition
{
    const std::vector<std::string>* names = nullptr;
    const char* name = nullptr;
    int position = -1;
};
}  // namespace

int KeptPositionOf(const std::vector<std::string>& names, const char* name)
{
    constexpr int kKept = 32;
    static KeptPosition kept[kKept];
    static int next = 0;
    // A list can change after its position was kept, so the range and the text are tested against
    // the list passed in now. A stale entry fails the test and leads to a new search.
    for (const KeptPosition& k : kept)
        if (k.names == &names && k.name == name && k.position >= 0 &&
            k.position < static_cast<int>(names.size()) && names[k.position] == name)
            return k.position;
    int position = -1;
    for (std::size_t i = 0; i < names.size() && position < 0; ++i)
        if (names[i] == name)
            position = static_cast<int>(i);
    // A failed search is not kept, so a name added to the list later is still found.
    if (position >= 0)
    {
        kept[next] = {&names, name, position};
        // The table is a ring: after entry 31 the index returns to 0 and the oldest entry is
        // replaced.
        next = (next + 1) % kKept;
    }
    return position;
}

int NodeSlot(const CQVProcess* process, const char* name, const char* where)
{
    const int slot = KeptPositionOf(Model().NodeValueNames(process), name);
    return slot >= 0 ? slot : Model().RequireNodeValueSlot(process, name, false, where);
}

int NewElementSlot(const CQVProcess* process, const char* name, const char* where)
{
    const int slot = KeptPositionOf(Model().ElementValueNames(process), name);
    // The new level lies directly after the old one, so old-level slot 4 gives 5.
    return (slot >= 0 ? slot : Model().RequireElementValueSlot(process, name, false, where)) + 1;
}

CQVProcess* Require(CQVProcess* process, const CMediumProperties& m, const char* what,
                    const char* where)
{
    if (!process)
        trx::FatalError("Error in CMediumProperties::", where, ": medium ", m.name, " needs ", what,
                        "\n");
    return process;
}

double GaussStress(long e, int g, int i, const char* where)
{
    // An element outside the registry and an empty registry entry both become null, which the next
    // test catches before reading the record.
    const CElementGaussStress* record =
        e >= 0 && e < static_cast<long>(gauss_stress_registry.size()) ? gauss_stress_registry[e]
                                                                      : nullptr;
    if (!record || i >= record->ComponentCount() || g < 0 || g >= record->GaussPointCount())
        trx::FatalError("Error in CMediumProperties::", where,
                        ": no Gauss-point stress of element ", e, " at Gauss point ", g, "\n");
    return record->Stress(i, g);
}

double DistributedValue(const CMediumProperties& m, long e, const char* property)
{
    if (m.mesh && e >= 0 && e < static_cast<long>(m.mesh->elements.size()))
    {
        const int i = KeptPositionOf(m.mesh->element_property_names, property);
        const auto& values = m.mesh->elements[e]->PropertyValues();
        // The element's own value list may be shorter than the mesh's list of names; such an
        // element ends in the error below instead of reading past its values.
        if (i >= 0 && i < static_cast<int>(values.size()))
            return values[i];
    }
    trx::FatalError("Error in CMediumProperties: medium ", m.name, " has no distributed property ",
                    property, " for element ", e, "\n");
}

CSolidProperties* SolidOfElement(const CMediumProperties& m, long e, const char* where)
{
    const CFEMesh* mesh = m.process ? Model().MeshOf(m.process) : nullptr;
    if (!mesh || e < 0 || e >= static_cast<long>(mesh->elements.size()))
        trx::FatalError("Error in CMediumProperties::", where, ": no element ", e,
                        " in the mesh of medium ", m.name, "\n");
    return MSPGetForGroup(mesh->elements[e]->patch_index);
}

double DeformationValue(const Element* element, const char* name, const char* where)
{
    const CQVProcess* deformation = Model().DeformationProcess(element);
    if (!deformation)
        trx::FatalError("Error in CMediumProperties::", where,
                        ": the element has no deformation process for ", name, "\n");
    return Model().Interpolate(element, deformation, NodeSlot(deformation, name, where));
}

double VolumetricStrain(const Element* element, const char* where)
{
    constexpr const char* kStrains[] = {"STRAIN_XX", "STRAIN_YY", "STRAIN_ZZ"};
    // Integer division keeps the tens digit as the dimension: 22 gives 2, so XX and YY are summed.
    // An axisymmetric element also needs the third normal strain.
    const int count = Model().Axisymmetric(element) ? 3 : Model().CoordinateSystem(element) / 10;
    double sum = 0.0;
    for (int i = 0; i < count && i < 3; ++i)
        sum += DeformationValue(element, kStrains[i], where);
    return sum;
}
}  // namespace medium_detail
