#pragma once
// CFluidMomentum: the nodal velocity reconstruction of a model with a
// FLUID_MOMENTUM process. In every step of that process it turns the flow
// field of the flow process into continuous nodal velocities VELOCITY1_X,
// VELOCITY1_Y and VELOCITY1_Z (one linear solve per component, the L2
// projection of the Darcy velocity), derives edge and element velocities
// from them, or, in a model without flow process, reads them from
// "<base>.vel". With a RANDOM_WALK process it then prepares, once, the
// element planes and crossroad nodes of the particle tracker.
//
// Lifecycle: CreateFluidMomentumProcess makes the one object while the model
// is read (when a FLUID_MOMENTUM process exists) -> the FLUID_MOMENTUM step
// function calls Execute in every step of the process -> FluidMomentumDelete
// (the model's shutdown) deletes it. The object is a process of its own kind
// but not an entry of process_registry: its node values, equation system and
// variables are those of the FLUID_MOMENTUM process there, which it works
// on (currentProcess).
//
// Failures: a model without a numerics block of the FLUID_MOMENTUM process,
// a flow field without a mesh, or a missing or short velocity file end the
// run with a message naming what is missing (exit code 1). A velocity solve
// that gives no solution rejects the step.

#include <memory>
#include <string>
#include <vector>

#include "process/process.h"

// One plane of a crossroad node: the element that stands for it, the node's
// velocity projected into the plane, the plane's normal and the vector from
// the node to the element's gravity centre.
struct CrossroadPlane
{
    int element = 0;
    double velocity[3] = {0.0, 0.0, 0.0};
    double normal[3] = {0.0, 0.0, 0.0};
    double to_centre[3] = {0.0, 0.0, 0.0};
};

// A mesh node where element planes of different orientation meet.
struct CrossroadNode
{
    int node = 0;  // mesh list position
    std::vector<CrossroadPlane> planes;
};

class CFluidMomentum : public CQVProcess
{
public:
    CFluidMomentum() = default;
    ~CFluidMomentum() override;

    // One velocity reconstruction; `loopProcessNumber` is the driver's
    // number of the process in the step. Always 0.
    virtual double Execute(int loopProcessNumber);

    // Attaches the numerics record whose process name is exactly
    // "FLUID_MOMENTUM" (the last of them); without one the run ends after
    // the warning "Warning in CQVProcess::Create() - no numerical properties".
    void Create();
    // The linear solves of the components the mesh's coordinate system has
    // (code 10 x, 11 y, 12 z, 21 x and y, 22 x and z, 32 all three), once per
    // fluid, then the edge velocities and the element means.
    void SolveNodalVelocities();
    // Each edge of the flow mesh (taken in the x-y plane) gets the mean of
    // its end nodes' velocity components across it, along its unit normal
    // turned to the side of the mean nodal velocity (mesh edge_velocities).
    void ComputeEdgeVelocities();
    // The particle tracker's element data (particles/element_planes.cpp):
    // the plane lists and crossroad records of the nodes, the projection of
    // the other nodes' velocities into their plane, and every element's
    // rotation record.
    void BuildRWPTElementData();

    // The crossroad node of mesh node `node`, or null.
    const CrossroadNode* CrossroadOf(int node) const;

    std::vector<CrossroadNode> crossroadNodes;  // ascending by node
    // The element object of the solves, made by the first.
    std::unique_ptr<FiniteElement::CFiniteElementStd> elementKernel;
    CQVProcess* currentProcess = nullptr;
    bool rwptDataBuilt = false;
};

// Makes the model's CFluidMomentum when a FLUID_MOMENTUM process exists;
// nothing otherwise. The base name is not used.
void CreateFluidMomentumProcess(const std::string& base_name);
// The model's CFluidMomentum, or null.
CFluidMomentum* FluidMomentumObject();
// Deletes it (the model's shutdown).
void FluidMomentumDelete();

// Reads "<base>.vel" into the new level of VELOCITY1_X, VELOCITY1_Y and
// VELOCITY1_Z of `process` (the FLUID_MOMENTUM process): three numbers per
// node of `mesh` (its linear nodes), white-space separated, for the nodes in
// list order, or with `by_equation_index` for the node of each equation
// index in turn. A missing file, a value that is not a number, fewer or
// more triples than nodes end the run naming the file.
void ReadNodalVelocities(const std::string& base_name, const CFEMesh& mesh, CQVProcess& process,
                         bool by_equation_index);
