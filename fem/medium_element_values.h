#pragma once
// The porosity and the permeability tensor of a medium as the element code
// asks for them: the medium evaluates them (materials/medium_properties.h),
// then the element values its porosity-dependent models keep are written
// into the process tables: PERMEABILITY of permeability models 3 to 7 and
// the interlayer swelling of porosity model 4 (POROSITY_IL, POROSITY, n_sw
// and n_sw_rate). An evaluation inside another medium function leaves its
// values pending; the next call here writes them.

class CMediumProperties;

// CMediumProperties::Porosity(e, theta), then WriteMediumElementValues.
double MediumPorosity(CMediumProperties& medium, long e, double theta);
// CMediumProperties::PermeabilityTensor(e), then WriteMediumElementValues.
double* MediumPermeabilityTensor(CMediumProperties& medium, long e);
// True when PermeabilityTensor(e) depends on nothing but the medium's data and
// the element, and leaves no element value to write: every isotropic model
// but the porosity-dependent ones (3 to 7), and the other tensor types but
// the diagonal one of permeability model 8 with porosity model 13.
bool MediumPermeabilityFixed(const CMediumProperties& medium);
// True when PermeabilityTensor(e) is the same in every element: the medium's
// constants, none of its distributed values (isotropic model 2) or element
// values. `rotated`: the tensor is turned into each element's axes.
bool MediumPermeabilityUniform(const CMediumProperties& medium, bool rotated);
// Writes the pending entries of medium.element_values into the process
// tables and clears them. PERMEABILITY: the new level, after the new level
// has moved to the old one when the entry asks for it. Swelling: the new
// levels of POROSITY_IL and POROSITY; n_sw in both levels in the first step
// of the process (model time equal to its step size), in its new level from
// the time of its second step on, else neither; n_sw_rate, the difference
// of the two levels of n_sw, in its new level and in the first step also in
// its old one. A variable the process lacks ends the run.
void WriteMediumElementValues(CMediumProperties& medium);
