#pragma once
// MicroStructureState: one stress of the micro-structure model (plasticity
// model 44) evaluated in the bedding frame by
// CSolidProperties::EvaluateMicroStructure, with what its returns need.
//
// Stresses have six components (xx, yy, zz, xy, xz, yz) in the bedding
// frame, tension positive. The compression (tension) measure weighs the
// squared tractions of the compressive (tensile) part of the stress on the
// three bedding planes with the micro-structure tensor; it is 1 when that
// part vanishes.

struct MicroStructureState
{
    // Compressive (principal values below machine epsilon) and tensile
    // parts of the stress in the bedding frame, the sums of their squared
    // tractions, and the two measures.
    double compressive[6];
    double tensile[6];
    double compressive_tractions;
    double tensile_tractions;
    double compression_measure;
    double tension_measure;
    // Mean stress, deviator, its invariants J2 and J3, the Lode angle in
    // [-pi/6, pi/6], the largest and smallest principal stresses.
    double mean;
    double deviator[6];
    double J2;
    double J3;
    double lode_angle;
    double largest;
    double smallest;
    // N_phi sigma_max - sigma_min - UCS and sigma_max - sigma_t at the
    // strengths of the measures.
    double shear;
    double tension;
};
