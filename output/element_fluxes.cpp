// Fluxes across the polyline of an output with $ELE_VALUES (members of
// COutput, output/output.h): the process's flux sums go to the time-series
// file, and for groundwater and fluid flow a zone of element velocities and
// fluxes along the polyline goes to "<fb>_POLYLINE_<geo>_ELE[_<PCS>][_<msh>].tec".

#include <algorithm>
#include <fstream>
#include <iostream>

#include "base/fatal_error.h"
#include "base/result_file.h"
#include "geo/polyline.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "output/output.h"
#include "output/output_dispatch.h"
#include "output/result_writer.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
// The order matches the entries of the five-element flux array in CalcELEFluxes; name and value
// are paired by position.
const std::string kMassFluxNames[] = {"AdvectiveMassFlux", "DispersiveMassFlux",
                                      "DiffusiveMassFlux", "TotalMassFlux", "TotalMass_sum"};
const std::string kPhaseFluxNames[] = {"q_Phase1", "q_Phase2"};

constexpr const char* kFluxNames[] = {"FLUX_X", "FLUX_Y", "FLUX_Z"};
constexpr const char* kVelocityNames[] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};

// The elements along the polyline (without line elements), as the mesh
// finds them.
std::vector<long> ElementsOnPolyline(CFEMesh* mesh, const GEOLIB::Polyline* polyline)
{
    std::vector<long> elements;
    if (mesh == nullptr || polyline == nullptr)
        return elements;
    mesh->GetElementsOnPolyline(*polyline, elements, false);
    // Callers index mesh->elements with these numbers unchecked, so numbers outside the mesh are
    // dropped here. The order along the list is kept.
    elements.erase(std::remove_if(elements.begin(), elements.end(),
                                  [&](long e)
                                  {
                                      return e < 0 ||
                                             static_cast<std::size_t>(e) >= mesh->elements.size();
                                  }),
                   elements.end());
    return elements;
}

// Being noreturn, it lets FindElementSlots go on after its tests as if the process and the slots
// were there.
[[noreturn]] void AbortElementFluxes()
{
    trx::FatalError("Fatal error in CQVProcess::CalcELEFluxes(CGLPolyline*m_ply) - abort");
}

// Fills one slot per name in the order given. A null process or a name without a slot ends the
// run, so the slots need no further test once this returns.
void FindElementSlots(const CQVProcess* pcs, const char* const names[3], int slots[3])
{
    if (pcs == nullptr)
        AbortElementFluxes();
    for (int d = 0; d < 3; ++d)
    {
        slots[d] = pcs->FindElementValueSlot(names[d], false);
        if (slots[d] < 0)
            AbortElementFluxes();
    }
}
}  // namespace

// Sums the fluxes of the output's process across its polyline and hands them to the time-series
// writers. The early returns happen before anything is computed and so leave the marks alone; past
// them, control reaches the marking loop at the end. The element zone has to be written before
// that loop, because it picks its points by the edge marks the loop resets.
void COutput::CalcELEFluxes()
{
    const ProcessType type = getType();
    if (type == ProcessType::INVALID_PROCESS)
        return;
    CQVProcess* pcs = PCSFindByType(type);
    if (pcs == nullptr)
        return;
    // Flow processes and mass transport pass; deformation is turned away first, whatever else its
    // type counts as.
    if (isDeformationProcess(type) || (!isFlowProcess(type) && type != ProcessType::MASS_TRANSPORT))
        return;
    if (pcs->mesh != nullptr && pcs->mesh->pcs_type_name.find("REGIONAL") != std::string::npos)
        return;
    switch (getGeometryType())
    {
        case GeoType::POLYLINE:
        {
            const GEOLIB::Polyline* polyline = GetPolyline();
            // Leaves the switch and not the method, so the marks are still restored.
            if (polyline == nullptr)
                break;
            if (type == ProcessType::MASS_TRANSPORT)
            {
                double fluxes[5] = {0, 0, 0, 0, 0};
                ProcessFluxes().mass_fluxes(*pcs, *polyline, geo_name, fluxes);
                TIMValues_TEC(fluxes, kMassFluxNames, 5);
                break;
            }
            double fluxes[2] = {0, 0};
            ProcessFluxes().element_fluxes(*pcs, *polyline, fluxes);
            // Groundwater and fluid flow report the first sum alone, multi-phase flow both, one
            // per phase name.
            if (type == ProcessType::GROUNDWATER_FLOW || type == ProcessType::FLUID_FLOW)
            {
                ELEWritePLY_TEC();
                TIMValue_TEC(fluxes[0]);
            }
            else if (type == ProcessType::MULTI_PHASE_FLOW)
                TIMValues_TEC(fluxes, kPhaseFluxNames, 2);
            break;
        }
        // These geometries are known but have no fluxes here, so they pass without the warning.
        case GeoType::SURFACE:
        case GeoType::VOLUME:
        case GeoType::DOMAIN:
            break;
        default:
            std::cout << "Warning in COutput::CalcELEFluxes(): no GEO type data" << "\n";
    }
    // Whatever the flux sums left marked: every element, node and edge is
    // marked again.
    for (CFEMesh* m : mesh_registry)
        for (MeshLib::CElem* e : m->elements)
            e->MarkWithNodesAndEdges(true);
}

void COutput::ELEWritePLY_TEC()
{
    // Without element values asked for, no file is touched.
    if (element_value_names.empty())
        return;
    std::string name =
        file_base_name + "_" + getGeometryTypeName() + "_" + FileNameWord(geo_name) + "_ELE";
    if (getType() != ProcessType::INVALID_PROCESS)
        name += "_" + convertProcessTypeToString(getType());
    // A mesh type name of a single character counts as none and adds nothing to the file name.
    if (msh_type_name.size() > 1)
        name += "_" + FileNameWord(msh_type_name);
    name += ".tec";
    RemoveBeforeFirstWrite(name, write_started);
    // Must be asked before the stream opens: opening for append creates the file, and the
    // VARIABLES line would then be missing from a new one.
    const bool new_file = IsNewResultFile(name);
    trx::ResultFile os(name, std::ios::app);
    if (!os)
        return;
    ELEWritePLY_TECHeader(os, new_file);
    ELEWritePLY_TECData(os);
}

// The VARIABLES line goes in once per file, the ZONE line on each call, so later output times
// append further zones.
void COutput::ELEWritePLY_TECHeader(std::ostream& os, bool with_variables)
{
    ResultWriter w(os);
    if (with_variables)
    {
        // The nine columns every line holds.
        w << "VARIABLES = \"X\",\"Y\",\"Z\"";
        for (const char* name : kVelocityNames)
            w << ",\"" << name << '"';
        for (const char* name : kFluxNames)
            w << ",\"" << name << '"';
        w << '\n';
    }
    w << "ZONE T=\"" << current_output_time
      << "s\", I=" << ElementsOnPolyline(mesh, GetPolyline()).size() << ", F=POINT" << '\n';
}

void COutput::ELEWritePLY_TECData(std::ostream& os)
{
    const CQVProcess* flux_pcs = PCSFindByType(getType());
    int flux_slots[3];
    // This call also guards the next statement: it does not return when flux_pcs is null, and
    // flux_pcs is dereferenced right after.
    FindElementSlots(flux_pcs, kFluxNames, flux_slots);
    // A flow process supplies its own velocities; another type takes them from the groundwater
    // flow process, and if there is none, the next slot search ends the run.
    const CQVProcess* velocity_pcs = isFlowProcess(flux_pcs->getType())
                                         ? flux_pcs
                                         : PCSFindByType(ProcessType::GROUNDWATER_FLOW);
    int velocity_slots[3];
    FindElementSlots(velocity_pcs, kVelocityNames, velocity_slots);
    const std::vector<long> elements = ElementsOnPolyline(mesh, GetPolyline());
    // The loop below reads the edges of the elements. An empty list may mean that there is no mesh
    // at all, so the mesh is touched only when elements were found.
    if (!elements.empty())
        mesh->BuildEdges();
    ResultWriter w(os);
    // Lives outside the loop so that it carries over from element to element; a first element
    // without a marked edge is written at the origin.
    double point[3] = {0.0, 0.0, 0.0};
    for (const long number : elements)
    {
        const MeshLib::CElem& e = *mesh->elements[static_cast<std::size_t>(number)];
        // The midpoint of the element's last marked edge; the point of the
        // element before when none is marked.
        for (int k = e.edge_count - 1; k >= 0; --k)
            if (e.edges[k] != nullptr && e.edges[k]->marked)
            {
                e.edges[k]->GetMidpoint(point);
                break;
            }
        w << point[0] << ' ' << point[1] << ' ' << point[2];
        for (const int slot : velocity_slots)
            w << ' ' << velocity_pcs->ElementValueAt(number, slot);
        for (const int slot : flux_slots)
            w << ' ' << flux_pcs->ElementValueAt(number, slot);
        w << '\n';
    }
}
