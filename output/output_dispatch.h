#pragma once
// The writers OUTData hands the due outputs to, as a table: the default
// entries are the writers of output/, and a test may put recording writers
// in their place to see what the dispatcher decides. Also the process
// computations behind the flux outputs, as a second table.

#include <string>

class COutput;
class CQVProcess;

namespace GEOLIB
{
class Polyline;
}
namespace MeshLib
{
class CNode;
}

struct OutputWriterHooks
{
    void (*point)(COutput& out, double time, int step);
    double (*polyline)(COutput& out, int number);
    void (*polyline_time_value)(COutput& out, double value);
    void (*surface_average)(COutput& out, double time, int step);
    void (*surface_profile)(COutput& out, int number);
    void (*domain_pcon)(COutput& out);
    void (*domain_nodes)(COutput& out);
    void (*domain_elements)(COutput& out);
    void (*legacy_vtk)(COutput& out, int step);
    void (*pvd)(COutput& out, int step);
    void (*water_balance)(COutput& out, double time);
    void (*combined_points)(COutput& out, double time);
    void (*element_fluxes)(COutput& out);
};

// The writers of output/.
OutputWriterHooks DefaultOutputWriters();
// Makes OUTData call these writers (DefaultOutputWriters() restores them).
void SetOutputWriterHooks(const OutputWriterHooks& writers);

// The output-step rule: no output times left and the step a multiple of a
// positive step interval, or step 0, or forced.
bool IsOutputStep(const COutput& out, int step, bool force);

// The process computations the flux outputs ask for: the flux sums across a
// polyline (CQVProcess::CalcPolylineElementFluxes, CalcPolylineMassFluxes)
// and the right-hand side around a node (CQVProcess::
// AssembleParabolicEquationRHSVector). A test may put hand-made sums in
// their place.
struct ProcessFluxHooks
{
    void (*element_fluxes)(CQVProcess& pcs, const GEOLIB::Polyline& polyline, double* out2);
    void (*mass_fluxes)(CQVProcess& pcs, const GEOLIB::Polyline& polyline, const std::string& name,
                        double* out5);
    void (*rhs_at_node)(CQVProcess& pcs, MeshLib::CNode* node);
};

// The process's own computations.
ProcessFluxHooks DefaultProcessFluxes();
// Makes the flux outputs call these (DefaultProcessFluxes() restores them).
void SetProcessFluxHooks(const ProcessFluxHooks& hooks);
const ProcessFluxHooks& ProcessFluxes();
