// OUTData: after the initial state and after every accepted step, every
// output of output_registry that is due is handed to the writer its $DAT_TYPE
// word and geometry type select.

#include "output/output_dispatch.h"

#include <cmath>
#include <iostream>

#include "output/legacy_vtk_interface.h"
#include "output/output.h"
#include "output/result_writer.h"
#include "output/vtk.h"
#include "process/process.h"

namespace
{
// A listed time t_j counts as reached by a Tecplot-family writer when
// t > t_j or |t - t_j| is below this (2^-52).
constexpr double kMachineEpsilon = 2.220446049250313e-16;

// The two rules differ only for a t slightly below the listed time: kTecplot may accept it, kVtk
// does not.
enum class Reach
{
    kTecplot,  // t > t_j or |t - t_j| < epsilon
    kVtk,      // t >= t_j
};

constexpr const char* kTecplotFamily[] = {"TECPLOT", "MATLAB", "GNUPLOT", "BINARY"};

// The word must match exactly. DispatchOne tries this test first and passes the other words on to
// its later branches.
bool IsTecplotFamily(const std::string& word)
{
    for (const char* w : kTecplotFamily)
        if (word == w)
            return true;
    return false;
}

// Removes the first listed time that t has reached and returns its position
// in the list before the removal; -1 when none is reached.
int ConsumeReachedTime(COutput& out, double t, Reach reach)
{
    // At most one time is taken per call. With the list 5, 10 and t = 12, the 5 is removed, 0 is
    // returned, and 10 waits for the next call. The removal is permanent, so a caller asks only
    // when it will write on success. Once the list is empty, the step interval starts to count in
    // IsOutputStep.
    for (std::size_t j = 0; j < out.output_times.size(); ++j)
    {
        const double tj = out.output_times[j];
        // The tolerance is absolute. From 1 upward neighbouring doubles are at least 2^-52 apart,
        // so it can only help a t below 1.
        const bool reached = reach == Reach::kTecplot
                                 ? (t > tj || std::fabs(t - tj) < kMachineEpsilon)
                                 : t >= tj;
        if (reached)
        {
            out.output_times.erase(out.output_times.begin() + static_cast<long>(j));
            return static_cast<int>(j);
        }
    }
    return -1;
}

void WriteLegacyVtk(COutput& out, int step)
{
    LegacyVtkInterface vtk(out.mesh, out.node_value_names, out.element_value_names,
                           out.medium_value_names, out.msh_type_name, &out);
    vtk.WriteDataVTK(step, out.current_output_time, out.file_base_name);
}

OutputWriterHooks writers = DefaultOutputWriters();

// The Tecplot family ("TECPLOT", "MATLAB", "GNUPLOT", "BINARY").
void DispatchTecplot(COutput& out, double t, int step, bool output_step)
{
    // Only the point and polyline messages are held back for GNUPLOT.
    const bool quiet = out.dat_type_name == "GNUPLOT";
    switch (out.getGeometryType())
    {
        case GeoType::POINT:
            if (!quiet)
                std::cout << "Data output: Breakthrough curves - " << out.getGeoName() << "\n";
            // Points are written at every call, whether or not the step is an output step, since a
            // time curve needs each accepted step. write_started is set after the writer returns
            // because the writer reads it to decide whether to remove an old file.
            writers.point(out, t, step);
            out.write_started = true;
            return;
        case GeoType::POLYLINE:
        {
            if (!quiet)
                std::cout << "Data output: Polyline profile - " << out.getGeoName() << "\n";
            // An output step numbers the profile by the step. A listed time numbers it by its
            // position plus one, so the first in the list gives 1. An output step does not touch
            // the list.
            int number = step;
            if (!output_step)
            {
                const int j = ConsumeReachedTime(out, t, Reach::kTecplot);
                if (j < 0)
                    return;
                number = j + 1;
            }
            const double flux = writers.polyline(out, number);
            // A flux of zero or less adds nothing to the time curve of the polyline.
            if (flux > 0.0)
                writers.polyline_time_value(out, flux);
            out.write_started = true;
            return;
        }
        case GeoType::SURFACE:
        {
            std::cout << "Data output: Surface profile" << "\n";
            bool due = output_step;
            // The average follows output steps only and never takes a time from the list. The
            // profile falls back on the list, and its number is then the position itself, counted
            // from 0.
            if (out.getDisType() == DistributionType::AVERAGE)
            {
                if (due)
                    writers.surface_average(out, t, step);
            }
            else if (due)
                writers.surface_profile(out, step);
            else
            {
                const int j = ConsumeReachedTime(out, t, Reach::kTecplot);
                due = j >= 0;
                if (due)
                    writers.surface_profile(out, j);
            }
            if (due)
                out.write_started = true;
            return;
        }
        case GeoType::DOMAIN:
            std::cout << "Data output: Domain" << "\n";
            // The output step is tested first, so that a step written anyway does not use up a
            // listed time.
            if (!output_step && ConsumeReachedTime(out, t, Reach::kTecplot) < 0)
                return;
            // With PCON values named, their writer takes the place of both the node and the
            // element writer.
            if (!out.pcon_value_names.empty())
                writers.domain_pcon(out);
            else
            {
                writers.domain_nodes(out);
                writers.domain_elements(out);
            }
            out.write_started = true;
            return;
        default:
            return;
    }
}

// Handles one output for one step. A missing mesh or process only gives a warning here, so the
// writers must cope with a null mesh themselves, as NODWritePNTDataTEC does. The process found
// here serves the warning alone and is not handed on.
void DispatchOne(COutput& out, double t, int step, bool force)
{
    if (out.mesh == nullptr)
        std::cout << "Warning in OUTData - no MSH data" << "\n";
    const CQVProcess* pcs = nullptr;
    if (!out.node_value_names.empty())
        pcs = out.GetPCSByNodeValue(out.node_value_names[0]);
    // With element values present, this lookup replaces the result of the node value lookup, even
    // by null; GetPCS is then the last try.
    if (!out.element_value_names.empty())
        pcs = out.GetPCSByELEValue(out.element_value_names[0]);
    if (pcs == nullptr)
        pcs = out.GetPCS();
    if (pcs == nullptr)
        std::cout << "Warning in OUTData - no PCS data" << "\n";

    // Must be set before a writer is called: WriteLegacyVtk and NODWritePointsCombined read the
    // time from here.
    out.current_output_time = t;
    const bool output_step = IsOutputStep(out, step, force);
    const std::string& word = out.dat_type_name;
    const bool domain = out.getGeometryType() == GeoType::DOMAIN;
    if (IsTecplotFamily(word))
        DispatchTecplot(out, t, step, output_step);
    else if (word == "VTK")
    {
        // The geometry test comes first, so an output that is not a domain output never loses a
        // listed time here.
        if (domain && (output_step || ConsumeReachedTime(out, t, Reach::kVtk) >= 0))
        {
            writers.legacy_vtk(out, step);
            out.write_started = true;
        }
    }
    else if (word.find("PVD") != std::string::npos)
    {
        if (domain && (output_step || ConsumeReachedTime(out, t, Reach::kVtk) >= 0))
            writers.pvd(out, step);
    }
    else if (word == "WATER_BALANCE")
        writers.water_balance(out, t);
    else if (word == "COMBINE_POINTS")
        writers.combined_points(out, t);

    // Runs at every call for outputs with element values, also when nothing was due above.
    if (!out.element_value_names.empty())
        writers.element_fluxes(out);
}
}  // namespace

// The entries fill OutputWriterHooks by position, so their order must follow the struct. Several
// entries share a signature, for example legacy_vtk and pvd, and swapping those would still
// compile.
OutputWriterHooks DefaultOutputWriters()
{
    return {
        [](COutput& out, double time, int step) { out.NODWritePNTDataTEC(time, step); },
        [](COutput& out, int number) { return out.NODWritePLYDataTEC(number); },
        [](COutput& out, double value) { out.TIMValue_TEC(value); },
        [](COutput& out, double time, int step) { out.NODWriteSFCAverageDataTEC(time, step); },
        [](COutput& out, int number) { out.NODWriteSFCDataTEC(number); },
        [](COutput& out) { out.PCONWriteDOMDataTEC(); },
        [](COutput& out) { out.NODWriteDOMDataTEC(); },
        [](COutput& out) { out.ELEWriteDOMDataTEC(); },
        WriteLegacyVtk,
        [](COutput& out, int step) { out.WritePVDOutputStep(step); },
        [](COutput& out, double time) { out.NODWriteWaterBalance(time); },
        [](COutput& out, double time) { out.NODWritePointsCombined(time); },
        [](COutput& out) { out.CalcELEFluxes(); },
    };
}

// The whole table is replaced. The dispatcher calls the entries without a null test, so every
// entry that can be reached has to be set.
void SetOutputWriterHooks(const OutputWriterHooks& new_writers)
{
    writers = new_writers;
}

namespace
{
ProcessFluxHooks process_fluxes = DefaultProcessFluxes();
}  // namespace

// These entries too are matched to the struct members by position.
ProcessFluxHooks DefaultProcessFluxes()
{
    return {
        [](CQVProcess& pcs, const GEOLIB::Polyline& polyline, double* out)
        { pcs.CalcPolylineElementFluxes(polyline, out); },
        [](CQVProcess& pcs, const GEOLIB::Polyline& polyline, const std::string& name, double* out)
        { pcs.CalcPolylineMassFluxes(polyline, name, out); },
        [](CQVProcess& pcs, MeshLib::CNode* node) { pcs.AssembleParabolicEquationRHSVector(node); },
    };
}

void SetProcessFluxHooks(const ProcessFluxHooks& hooks)
{
    process_fluxes = hooks;
}

const ProcessFluxHooks& ProcessFluxes()
{
    return process_fluxes;
}

// With an interval of 5 and no listed times, steps 0, 5 and 10 are output steps. While listed
// times remain, only step 0 and forced steps are. The test for a positive interval stands before
// the remainder and so prevents a division by zero.
bool IsOutputStep(const COutput& out, int step, bool force)
{
    const bool by_interval =
        out.output_times.empty() && out.step_interval > 0 && step % out.step_interval == 0;
    return by_interval || step == 0 || force;
}

void OUTData(double time, int step, bool force)
{
    for (COutput* out : output_registry)
        DispatchOne(*out, time, step, force);
}

// Later calls keep the existing instance and whatever it holds.
void COutput::CreateVTKInstance()
{
    if (!vtk)
        vtk = std::make_unique<CVTK>();
}

// Appends to the name it is given. The geometry name gets no underscore in front, so the caller
// ends its part with one, as in "_time_". With all three flags false, "out" becomes "out.tec".
void COutput::BuildTECFileName(std::string& name, bool with_geo_name, bool with_pcs_type,
                               bool with_msh_type) const
{
    if (with_geo_name)
        name += FileNameWord(geo_name);
    if (with_pcs_type && getType() != ProcessType::INVALID_PROCESS)
        name += "_" + convertProcessTypeToString(getType());
    if (with_msh_type && !msh_type_name.empty())
        name += "_" + FileNameWord(msh_type_name);
    name += ".tec";
}
