// PCSDestroyAll: the fixed shutdown order of processes and model registries
// (see driver/model_shutdown.h).

#include "driver/model_shutdown.h"

#include "chemistry/phreeqc_coupling.h"
#include "chemistry/reaction_interface.h"
#include "control/functions.h"
#include "control/numerics.h"
#include "control/time_curves.h"
#include "control/time_discretization.h"
#include "fem/element_std.h"
#include "fem/gauss_values.h"
#include "geo/gl_geo_read.h"
#include "kinetics/kinetic_reactions.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "math/eqs_record.h"
#include "mechanics/gauss_stress.h"
#include "mechanics/solid_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "output/output.h"
#include "particles/fluid_momentum.h"
#include "process/boundary_condition.h"
#include "process/initial_condition.h"
#include "process/process.h"
#include "process/source_term.h"
#include "process/source_term_group.h"
#include "process/sub_domain.h"

// Takes no model as argument: the registries and variables it clears are global. Two models can
// therefore not be alive side by side, since ending one would destroy the records of the other.
void PCSDestroyAll()
{
    EQSDelete();
    FluidMomentumDelete();

    PCSDeleteAll();
    GaussValuesDelete();
    // The registry holds plain pointers, so each record is deleted by hand, and the list is
    // cleared afterwards to keep a second call from deleting the same records again.
    for (CElementGaussStress* record : gauss_stress_registry)
        delete record;
    gauss_stress_registry.clear();

    MSHDelete();
    DOMDelete();
    ICDelete();

    MSPDelete();
    BCDelete();
    ICDelete();
    BCGroupDeleteAll();
    STDelete();
    STGroupDelete();
    GEORemoveAll();
    TIMDelete();
    OUTDelete();
    NUMDelete();
    MFPDelete();
    MSPDelete();
    MMPDelete();
    MMPGroupDelete();
    FCTDelete();
    CURDelete();

    DestroyPhreeqcCoupling();
    CPDelete();
    KRDelete();
    REIDelete();

    // The resets follow the deletions so that destructors above still see the finished run's
    // values, for example the current step when a derived process writes its last files.
    PCSResetRunState();
    current_time = 0.0;
    current_dt = 0.0;
    current_time_step = 0;
    rwpt_substeps = -1;
    gravity_constant = 9.81;
    mesh_max_dim = -1;
    FiniteElement::CFiniteElementStd::ResetRunState();
}
