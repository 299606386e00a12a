#pragma once
// RandomWalk: the random-walk particle tracker of a model, with its particle
// records (Particle, Trace). One tracker exists per model with a mesh; the
// flow mesh (GetRWPTFlowMesh) owns it.
//
// Lifecycle: PCTRead reads "<base>.pct" while the model is read (after the
// meshes and their topology) and attaches the tracker to the flow mesh ->
// the process step table writes the particle file of step 0
// (WriteParticleVTK) -> after every particle step RandomWalk::WriteOutput
// writes the particle files the output definitions ask for -> the mesh
// deletes the tracker.
//
// Random numbers: the tracker alone draws from the runtime's generator,
// uniform numbers in [0, 1) as rand() / (RAND_MAX + 1.0); with seed 1 a run
// repeats exactly (the draws of the file reading, the random jumps and the
// removal tests come in a fixed order).

#include <string>
#include <vector>

#include "mesh/particle_tracker.h"

class CFEMesh;
class CQVProcess;
namespace MeshLib
{
class CElem;
}

// One particle state. Copying copies every field.
struct Particle
{
    double x = 0.0;  // position (m)
    double y = 0.0;
    double z = 0.0;
    int on_boundary = 0;  // 1: stopped on the domain boundary
    double Vx = 0.0;      // velocity (m/s)
    double Vy = 0.0;
    double Vz = 0.0;
    double K = 0.0;  // hydraulic conductivity at the particle, k rho 9.81 / mu
    // Dispersion tensor, row-major (Dxx, Dxy, Dxz, Dyx, ...).
    double D[9] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    double dVxdx = 0.0;  // velocity derivatives along the axes
    double dVydy = 0.0;
    double dVzdz = 0.0;
    // Travel time: the sum of the sub-steps in which the particle moved (in
    // the working copy of a sub-step, the time still to be moved).
    double t = 0.0;
    double StartingTime = 0.0;  // release time
    // Element that contains the particle; kLeftDomain once it has left.
    int elementIndex = 0;
    // 0 moving, 1 held (read so, or by the two-rate sorption test), 2 removed.
    int identity = 0;
};

// elementIndex of a particle that has left the domain.
constexpr int kLeftDomain = -10;

// A particle's state at the start of the last sub-step in which it moved
// (Past) and its current state (Now).
struct Trace
{
    Particle Past;
    Particle Now;
};

class RandomWalk : public MeshLib::ParticleTracker
{
public:
    // An empty tracker. `seed` 0 seeds the generator with the calendar time,
    // 1 with 1; any other value leaves it as it is. flowProcess becomes the
    // first GROUNDWATER_FLOW, LIQUID_FLOW, RICHARDS_FLOW, MULTI_PHASE_FLOW
    // or TWO_PHASE_FLOW process of process_registry, null when none.
    explicit RandomWalk(int seed);
    ~RandomWalk() override = default;

    // Particle output (particles/particle_output.cpp): outputTime := time;
    // for each of outputNames, the output definition that lists it in its
    // $RWPT_VALUES decides whether the particle file of `step` is written:
    // at a step below 2, at a multiple of its step interval when it lists
    // no times, and when `time` has reached one of its times (the first
    // such time is removed from the list, one per call and name). Only
    // "PARTICLES" writes; "PARTICLE_CONCENTRATION" consumes its times
    // without writing.
    void WriteOutput(double time, int step);

    // Element data (particles/element_planes.cpp). The rotation record of
    // `element`: from its normal (the transform tensor's third column on
    // meshes of code 32 and 22, else (0, 0, 1)) the angles alpha and beta
    // and the plane's offset. Nothing without a flow mesh.
    void ComputeElementRotationAngles(MeshLib::CElem& element);
    // Turn p (three coordinates) into the plane of element `element_index`
    // and back. Nothing without a flow mesh, or for an element of the flow
    // mesh's largest dimension (or without a rotation record). The two undo
    // each other exactly when one of the angles is 0.
    void RotateToLocal(int element_index, double* p) const;
    void RotateToGlobal(int element_index, double* p) const;

    int numOfParticles = 0;  // particles accepted from the particles file
    int rwptMode = 0;        // RWPTMode
    // 0 velocities interpolated on the mesh, 1 the PURERWPT velocity file,
    // 2 the FDM grid.
    int velocitySource = 0;
    int fdmBuilt = 0;
    double outputTime = 0.0;  // time of the last WriteOutput
    // One uniform number in [0, 1) per accepted particle, drawn when the
    // file is read; entry i belongs to traces[i] for the whole run.
    std::vector<double> randomNumbers;
    std::vector<Trace> traces;  // accepted particles, in file order
    // FLUID_MOMENTUM process, else flowProcess (set by every sub-step).
    CQVProcess* velocityProcess = nullptr;
    CQVProcess* flowProcess = nullptr;
    CFEMesh* mesh = nullptr;  // the flow mesh (GetRWPTFlowMesh)
    std::vector<std::string> outputNames = {"PARTICLES", "PARTICLE_CONCENTRATION"};
};

// The mesh on which particles move and whose tracker is written: the mesh
// of the last RICHARDS_FLOW, LIQUID_FLOW or GROUNDWATER_FLOW process of
// process_registry (MSHGet of its type name), else MSHGet("FLUID_MOMENTUM");
// null when there is none.
CFEMesh* GetRWPTFlowMesh();
// The tracker of the flow mesh, or null (no flow mesh, or no tracker).
RandomWalk* RWPTTracker();

// Reads "<base>.pct" into a new tracker of the flow mesh (the first mesh
// when GetRWPTFlowMesh finds none); nothing when there is no mesh. Without
// the file the tracker holds no particles and the generator is left as it
// is. The file: line 1 the seed, line 2 the number N of particle records
// (the rest of both lines is ignored), then N records separated by white
// space, each an integer (ignored), x, y, z, identity (0, 1 or 2),
// StartingTime, Vx, Vy, Vz and K. A record whose point lies in no element is
// dropped; every kept record draws one random number. Values missing at the
// end of the last record read as 0. A line 1 or 2 without its integer, a
// value that is not a number of its kind, an identity outside 0 to 2, or a
// count that is negative or exceeds the records the file holds ends the run
// naming the file (exit code 1).
void PCTRead(const std::string& base_name);

// Writes "<base>_RWPT_<step>.particles.vtk" of the flow mesh's tracker: a
// legacy VTK polydata file of the particles' current states (points,
// vertices, identity, on_boundary, velocity), through the program's result
// files (a file that cannot be written ends the run when the step ends).
void WriteParticleVTK(int step);

// The uniform number of the tracker's generator in [0, 1).
double UniformRandom();
