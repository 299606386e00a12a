/*
 * Mode 0 at start-up leaves yielding enabled in the models.
 */
#include "mechanics/plasticity_settings.h"

double plasticity_tolerance = 0.0;
int excavation_assembly_mode = 0;
