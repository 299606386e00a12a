/*
 * Defines the shared deformation settings and their reset; the start values stand both here and in
 * the reset, and must agree.
 */
#include "mechanics/deformation_globals.h"

double load_factor = 1.0;
int load_step_count = 1;
double deformation_tolerance = 0.0;
double plasticity_tolerance = 0.0;
int excavation_assembly_mode = 0;
bool gravity_active = true;

void ResetDeformationGlobals()
{
    load_factor = 1.0;
    load_step_count = 1;
    deformation_tolerance = 0.0;
    plasticity_tolerance = 0.0;
    excavation_assembly_mode = 0;
    gravity_active = true;
}
