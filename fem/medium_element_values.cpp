/*
 * Evaluates a medium's porosity or permeability tensor and then moves the element values that the
 * evaluation left in medium.element_values into the process tables. That structure is the shared
 * state: an element index of 0 or more marks a pending entry, and writing it sets the index back
 * to -1. The evaluation therefore has to run before the write. Two predicates tell callers from
 * the model numbers alone whether a tensor is fixed or the same in all elements.
 */
#include "fem/medium_element_values.h"

#include "control/time_discretization.h"
#include "materials/medium_internal.h"
#include "materials/medium_properties.h"
#include "process/process.h"

namespace
{
// The new-level slot of an element variable the process must hold (the
// position kept from the last call for the same names).
int NewElementSlot(const CQVProcess& p, const char* name, const char* where)
{
    const int slot = medium_detail::KeptPositionOf(p.element_value_names, name);
    // The two time levels of a variable are neighbours: the old one at the position found, the new
    // one right after it.
    return (slot >= 0 ? slot : p.RequireElementValueSlot(name, false, where)) + 1;
}

void WritePermeability(MediumElementValues& v)
{
    const char* where = "CMediumProperties::PermeabilityTensor";
    CQVProcess& p = *v.permeability_process;
    const long e = v.permeability_element;
    const int k_new = NewElementSlot(p, "PERMEABILITY", where);
    // The old level must take over the new level's value before the next statement overwrites it.
    if (v.shift_permeability)
        p.SetElementValueAt(e, k_new - 1, p.ElementValueAt(e, k_new));
    p.SetElementValueAt(e, k_new, v.permeability);
    // Marks the entry as written, so that the next call does not shift and write it again.
    v.permeability_element = -1;
}

void WriteSwelling(MediumElementValues& v)
{
    const char* where = "CMediumProperties::PorositySwellingInterlayer";
    CQVProcess& p = *v.swelling_process;
    const long e = v.swelling_element;
    p.SetElementValueAt(e, NewElementSlot(p, "POROSITY_IL", where), v.interlayer_porosity);
    p.SetElementValueAt(e, NewElementSlot(p, "POROSITY", where), v.swelling_porosity);
    const double dt = p.StepSize();
    // With a step size of 10, time 10 writes both levels of n_sw, times from 20 on write the new
    // level, and time 15 writes neither.
    const bool first_step = current_time == dt;
    const int sw_new = NewElementSlot(p, "n_sw", where);
    if (first_step)
        p.SetElementValueAt(e, sw_new - 1, v.swelling);
    if (first_step || current_time >= 2.0 * dt)
        p.SetElementValueAt(e, sw_new, v.swelling);
    // The rate is read back from the table, so it must follow the writes of n_sw. In the first
    // step both levels are equal and the rate is 0.
    const double rate = p.ElementValueAt(e, sw_new) - p.ElementValueAt(e, sw_new - 1);
    const int rate_new = NewElementSlot(p, "n_sw_rate", where);
    if (first_step)
        p.SetElementValueAt(e, rate_new - 1, rate);
    p.SetElementValueAt(e, rate_new, rate);
    v.swelling_element = -1;
}
}  // namespace

void WriteMediumElementValues(CMediumProperties& medium)
{
    MediumElementValues& v = medium.element_values;
    if (v.swelling_element >= 0)
        WriteSwelling(v);
    if (v.permeability_element >= 0)
        WritePermeability(v);
}

double MediumPorosity(CMediumProperties& medium, long e, double theta)
{
    const double n = medium.Porosity(e, theta);
    WriteMediumElementValues(medium);
    return n;
}

bool MediumPermeabilityFixed(const CMediumProperties& medium)
{
    const bool from_reactions = medium.permeability_model == 8 && medium.porosity_model == 13;
    if (medium.permeability_tensor_type == 0)
        return !from_reactions && (medium.permeability_model < 3 || medium.permeability_model > 7);
    return !(medium.permeability_tensor_type == 1 && from_reactions);
}

bool MediumPermeabilityUniform(const CMediumProperties& medium, bool rotated)
{
    if (rotated)
        return false;
    // Isotropic model 2 shows the difference between the two predicates: it is fixed, yet not
    // uniform.
    if (medium.permeability_tensor_type == 0 &&
        !(medium.permeability_model == 8 && medium.porosity_model == 13))
        return medium.permeability_model < 2 || medium.permeability_model > 7;
    return MediumPermeabilityFixed(medium);
}

double* MediumPermeabilityTensor(CMediumProperties& medium, long e)
{
    double* k = medium.PermeabilityTensor(e);
    WriteMediumElementValues(medium);
    return k;
}
