// Polyline profiles and the time-series files of an output (members of
// COutput, output/output.h): one zone per output with a line per mesh node on
// the polyline, in order of the node's distance along it, and the time series
// "<fb>_<GEOTYPE>_<geo>_TIM[_<PCS>][_<msh>].tec" of single or several values.

#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/result_file.h"
#include "base/run_warnings.h"
#include "control/time_discretization.h"
#include "geo/gl_polyline.h"
#include "geo/polyline.h"
#include "mesh/fem_mesh.h"
#include "output/curve_columns.h"
#include "output/output.h"
#include "output/result_writer.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
std::string ProfileFileName(const COutput& out)
{
    std::string name = out.file_base_name + "_ply_" + FileNameWord(out.getGeoName()) + "_t" +
                       unsignedToString(static_cast<unsigned>(out.number));
    if (out.getType() != ProcessType::INVALID_PROCESS)
        name += "_" + convertProcessTypeToString(out.getType());
    if (!out.msh_type_name.empty())
        name += "_" + FileNameWord(out.msh_type_name);
    return name + ".tec";
}

std::string TimeSeriesFileName(const COutput& out)
{
    std::string name = out.file_base_name + "_" + out.getGeometryTypeName() + "_" +
                       FileNameWord(out.getGeoName()) + "_TIM";
    if (out.getType() != ProcessType::INVALID_PROCESS)
        name += "_" + convertProcessTypeToString(out.getType());
    if (out.msh_type_name.size() > 1)
        name += "_" + FileNameWord(out.msh_type_name);
    return name + ".tec";
}

// Opens the time-series file: deleted before the output's first write,
// truncated at step 0 and appended later.
trx::ResultFile OpenTimeSeries(const COutput& out)
{
    const std::string name = TimeSeriesFileName(out);
    RemoveBeforeFirstWrite(name, out.write_started);
    return trx::ResultFile(name, current_time_step == 0 ? std::ios::trunc : std::ios::app);
}

const CQVProcess* FirstDeformationProcess()
{
    for (const CQVProcess* pcs : process_registry)
        if (isDeformationProcess(pcs->getType()))
            return pcs;
    return nullptr;
}
}  // namespace

void COutput::FailProfile(const std::string& reason) const
{
    const std::string place = trx::DescribeInputPlace(read_at);
    trx::FatalError("Error: the #OUTPUT block", place.empty() ? "" : " of " + place,
                    " asks for the profile along the polyline \"", geo_name,
                    "\", which cannot be written: ", reason, "\n");
}

// The number (step, or position of the reached time) chose the header in
// earlier versions; the header is now written once per file.
double COutput::NODWritePLYDataTEC(int /*number*/)
{
    if (node_value_names.empty() && fluid_value_names.empty())
        return 0.0;
    // A profile that was asked for and announced is written or the run ends.
    const GEOLIB::Polyline* polyline = GetPolyline();
    if (polyline == nullptr || getGeometryType() != GeoType::POLYLINE)
    {
        trx::WarningToStderr("COutput::NODWritePLYDataTEC geometric object is not a polyline",
                             "\n");
        FailProfile("the geometry has no such polyline");
    }
    if (mesh == nullptr)
    {
        std::cout << "Warning in COutput::NODWritePLYDataTEC - no MSH data" << "\n";
        FailProfile("it has no mesh");
    }
    const CGLPolyline* old_polyline = GEOFindPolylineByName(geo_name);
    if (old_polyline == nullptr)
        FailProfile("the geometry has no such polyline");
    mesh->quadratic = false;
    process = getType() != ProcessType::INVALID_PROCESS ? PCSFindByType(getType()) : nullptr;
    const CQVProcess* deformation = FirstDeformationProcess();

    // The columns, each name read from the process that holds it.
    std::vector<CurveColumn> columns;
    std::string header;
    for (const std::string& name : node_value_names)
    {
        CQVProcess* pcs = msh_type_name == "COMPARTMENT" ? process : PCSFindByVariableName(name);
        const int slot = pcs != nullptr ? pcs->FindNodeValueSlot(name, true) : kNoValueSlot;
        if (slot < 0)
        {
            std::cout << "Warning in COutput::NODWritePLYDataTEC - no PCS data" << "\n";
            continue;
        }
        header += "\"" + name + "\" ";
        columns.push_back({CurveColumn::Kind::kValue, pcs, slot, name});
        if (HasSaturationComplement(*pcs, name))
        {
            header += "SATURATION2 ";
            columns.push_back({CurveColumn::Kind::kComplement, pcs, slot, name});
        }
        if (name == "FLUX")
        {
            header += "FLUX_INNER ";
            columns.push_back({CurveColumn::Kind::kInnerFlux, pcs, slot, name});
        }
    }
    // The invariants come before the fluid values, in the header as in the
    // lines, a blank apart.
    if (deformation != nullptr)
        header += std::string(InvariantColumns::kHeader) + " ";
    std::vector<CurveColumn> fluid_columns;
    for (const std::string& name : fluid_value_names)
    {
        header += "\"" + name + "\" ";
        fluid_columns.push_back({CurveColumn::Kind::kFluid, nullptr, 0, name});
    }
    const std::unique_ptr<InvariantColumns> invariants =
        deformation != nullptr ? std::make_unique<InvariantColumns>(*deformation, *mesh) : nullptr;

    // The nodes on the polyline, searched with the polyline's tolerance.
    const double saved_tolerance = mesh->min_edge_length;
    mesh->min_edge_length = old_polyline->epsilon;
    std::vector<long> nodes;
    std::vector<double> distances;
    mesh->GetNodesOnPolyline(*polyline, nodes);
    mesh->GetPolylineNodeDistances(*polyline, distances);
    mesh->min_edge_length = saved_tolerance;

    const std::string file_name = ProfileFileName(*this);
    RemoveBeforeFirstWrite(file_name, write_started);
    const bool new_file = IsNewResultFile(file_name);
    trx::ResultFile os(file_name, std::ios::app);
    if (!os)
        return 0.0;
    ResultWriter w(os);
    const bool gnuplot = dat_type_name == "GNUPLOT";
    // The header once per file.
    if (new_file)
    {
        if (gnuplot)
            w << "# ";
        else
            w << " TITLE = \"Profiles along polylines\"\n";
        w << " VARIABLES = \"DIST\" " << header << '\n';
    }
    if (gnuplot)
        w << "# ";
    w << " ZONE T=\"TIME=" << current_output_time << "\"\n";

    const bool inner_flux_active = current_time_step != 0;
    double flux_sum = 0.0;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const long node = nodes[i];
        w << (i < distances.size() ? distances[i] : 0.0) << ' ';
        for (const CurveColumn& c : columns)
        {
            const double v = CurveColumnValue(c, *mesh, node, inner_flux_active);
            if (c.kind == CurveColumn::Kind::kInnerFlux)
                flux_sum += std::fabs(v);
            w << v << ' ';
        }
        if (invariants)
            invariants->Write(w, node);
        for (const CurveColumn& c : fluid_columns)
            w << CurveColumnValue(c, *mesh, node, false) << ' ';
        w << '\n';
    }
    return flux_sum;
}

void COutput::TIMValue_TEC(double value)
{
    trx::ResultFile os = OpenTimeSeries(*this);
    if (!os)
        return;
    ResultWriter w(os);
    if (current_time_step == 0)
        w << "VARIABLES = \"Time\",\"Value\"\n"
          << "ZONE T=" << geo_name << '\n';
    w << current_time << ' ' << value << '\n';
}

void COutput::TIMValues_TEC(const double* values, const std::string* names, int count)
{
    trx::ResultFile os = OpenTimeSeries(*this);
    if (!os)
        return;
    ResultWriter w(os);
    if (current_time_step == 0)
    {
        w << "VARIABLES = \"Time\"";
        for (int i = 0; i < count; ++i)
            w << ",\"" << names[i] << '"';
        w << '\n' << "ZONE T=" << geo_name << '\n';
    }
    w << current_time;
    for (int i = 0; i < count; ++i)
        w << ' ' << values[i];
    w << '\n';
}
