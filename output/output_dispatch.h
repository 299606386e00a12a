#pragma once
// The writers OUTData hands the due outputs to, as a table: the default
// entries are the writers of output/, and a test may put recording writers
// in their place to see what the dispatcher decides.

class COutput;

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
