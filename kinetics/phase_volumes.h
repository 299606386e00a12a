#pragma once
// Saturations and densities of the phases at a node, as the rate laws read
// them from the flow process and the materials. The volume fractions of the
// phases are members of CKinReact (GetReferenceVolume, GetPhaseVolumeAtNode).

// Saturation of the water (phase 0) or the second phase (1) at the node, at
// the old (level 0) or new (level 1) time level of the flow process:
// PS_GLOBAL from SATURATION2, RICHARDS_FLOW and MULTI_PHASE_FLOW from
// SATURATION1; 1 for any other flow process or phase.
double KinReactPhaseSaturation(long node, int level, int phase);

// The water saturation that liquid concentrations and pore velocities refer
// to: the flow process's SATURATION1 in its first slot for PS_GLOBAL,
// MULTI_PHASE_FLOW, RICHARDS_FLOW and TWO_PHASE_FLOW (for the first
// TWO_PHASE_FLOW process, of its partner), 1 for other flow processes.
double KinReactWaterSaturation(long node);
