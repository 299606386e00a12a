#pragma once
// Monolithic deformation coupling: a DEFORMATION_FLOW or DEFORMATION_H2
// process (internal type codes 41 and 42) solves flow and deformation in one
// system, so every record of the model belongs to it. The set-up calls this
// once the process is configured.

class CQVProcess;

// Gives every initial condition, boundary condition, source term and output
// definition the type of `process`, and every time record its type name.
void SetMonolithicDeformationType(const CQVProcess& process);
