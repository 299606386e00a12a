#pragma once
// RandomWalk: the random-walk particle tracker of a model, with its particle
// records (Particle, Trace). One tracker exists per model with a mesh; the
// flow mesh (GetRWPTFlowMesh) owns it.
//
// Lifecycle: PCTRead reads "<base>.pct" while the model is read (after the
// meshes and their topology) and attaches the tracker to the flow mesh ->
// the process step table writes the particle file of step 0
// (WriteParticleVTK) -> every step of the RANDOM_WALK process moves the
// particles in sub-steps (AdvanceInSubSteps) and writes the particle files
// the output definitions ask for (WriteOutput) -> the mesh deletes the
// tracker.
//
// One sub-step of a particle: its velocity is interpolated in its element
// (or its cell of the FDM grid), it moves by advection, by the drift of the
// derivative of dispersion (heterogeneous modes) and by a random jump of the
// dispersion tensor, as one displacement for the whole sub-step; then it is
// located again, stopped on the domain boundary when the move left the
// mesh, and the exit, sorption and removal tests follow.
//
// Random numbers: the tracker alone draws from the runtime's generator,
// uniform numbers in [0, 1) as rand() / (RAND_MAX + 1.0); with seed 1 a run
// repeats exactly (the draws of the file reading, the random jumps and the
// removal tests come in a fixed order).
//
// Failures: a model without flow process and without FLUID_MOMENTUM
// process, without component 0, a PURERWPT mode without FLUID_MOMENTUM
// process, an FDM mode without flow process, geometry points or edge
// velocities, a medium of porosity 0 and a line element outside a mesh
// along one axis end the run with a message (exit code 1).

#include <memory>
#include <string>
#include <vector>

#include "mesh/particle_tracker.h"

class CFEMesh;
class CFluidMomentum;
class CMediumProperties;
class CQVProcess;
namespace MeshLib
{
class CElem;
class CNode;
class ElementLocator;
}  // namespace MeshLib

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

// The tracking modes: which terms move a particle (the advection always).
enum RWPTMode
{
    HOMO_ADVECTION_DISPERSION = 0,  // random jump
    HETERO = 1,                     // random jump, drift, neighbour search
    HOMO_ADVECTION = 2,             // advection alone
    HETERO_ADVECTION = 3,           // drift, neighbour search
    HOMO_DISPERSION = 4,            // random jump
    HETERO_DISPERSION = 5,          // random jump, drift, neighbour search
};

// One cell of the FDM grid: its numbers along x, y and z and the element
// assigned to it (kNoCellElement when none).
struct FDMCell
{
    int i = 0;
    int j = 0;
    int k = 0;
    int element = -5;
};
constexpr int kNoCellElement = -5;

class RandomWalk : public MeshLib::ParticleTracker
{
public:
    // An empty tracker. `seed` 0 seeds the generator with the calendar time,
    // 1 with 1; any other value leaves it as it is. flowProcess becomes the
    // first GROUNDWATER_FLOW, LIQUID_FLOW, RICHARDS_FLOW, MULTI_PHASE_FLOW
    // or TWO_PHASE_FLOW process of process_registry, null when none.
    explicit RandomWalk(int seed);
    ~RandomWalk() override;

    // ---- The particle step (particles/random_walk_step.cpp) ---------------
    // rwptMode from the RANDOM_WALK process's $NUM_TYPE word (compared
    // exactly; any other word, "FEM" among them, is
    // HOMO_ADVECTION_DISPERSION), reported as "RWPT is on <word> mode."; a
    // word that holds "FDM" takes the velocities from the FDM grid
    // (velocitySource 2).
    void SelectMode(const std::string& num_type);
    // leaving_particles := 0, then n sub-steps of dt / n.
    void AdvanceInSubSteps(double dt, int n);
    // One sub-step of length h for every particle, `elapsed` after the
    // start of the step (current_time is its end).
    void AdvanceToNextTimeStep(double h, double elapsed);
    // Moves `work` from `now` over its remaining time work.t in its element
    // and locates it again; returns 0 when the whole time was used (a line
    // or plane element), 1 after a move in a volume.
    int DisplaceParticle(Particle& now, Particle& work);
    // The displacement of one move of p over dt: advection V dt, the drift
    // A dt (heterogeneous modes) and the random jump sqrt(6 dt) L Z with L
    // the lower Cholesky factor of p.D (L L^T = D; its diagonal sqrt(Dii)
    // for a diagonal tensor), in the element's own coordinates.
    void ComputeDisplacement(const Particle& p, const double* Z, const double* V, const double* A,
                             double dt, double* out) const;
    // The random vector of one move: components uniform in [-1, 1), drawn
    // in the order x, y, z for the first `dimension` of them, the others 0.
    static void RandomDrift(double* Z, int dimension);
    // Intersection of the segment (a, b)-(c, d) with (e, f)-(g, h): 1 when
    // they cross (both parameters in [0, 1]) or, on one line, touch in one
    // end point, with that point in x, y; 0 when the lines cross outside the
    // segments; -1 parallel or disjoint on one line; 2 overlapping.
    static int IntersectSegments2D(double a, double b, double c, double d, double e, double f,
                                   double g, double h, double& x, double& y);
    // The element of the moved particle, or its stop on the boundary face
    // the move from `now` crosses (on_boundary 1); a particle stopped on the
    // boundary whose move ends outside again stays where it was.
    void RelocateParticle2D(const Particle& now, Particle& work);
    void RelocateParticle3D(const Particle& now, Particle& work);

    // ---- Location and velocity (particles/particle_location.cpp) ---------
    // p.elementIndex when p lies in that element (the measure test), else -1.
    int IsParticleInElement(const Particle& p) const;
    // The element that contains p: its own, a neighbour of the same
    // dimension, else any of the mesh; -1 when none.
    int SearchElementAfterMove(const Particle& p) const;
    // The point test of the heterogeneous modes: for a line element the line
    // element whose axis interval [a, b) holds the particle's coordinate
    // (kLeftDomain when none, -1 off a mesh along one axis); for a plane
    // element p.elementIndex when a ray from p crosses its sides an odd
    // number of times, else -1; for a volume element the measure test.
    int LocateParticleElement(const Particle& p) const;
    // The element the point test places p in: its own, the neighbours of
    // three rings, then the whole mesh (line elements skipped); kLeftDomain,
    // with two lines of report, when none. p.elementIndex becomes it.
    int SearchElementFromNeighbours(Particle& p);
    // K and the velocity of p from the nodal velocities of its element:
    // inverse-distance weights (a particle on a node takes that node's
    // velocity), the FLUID_MOMENTUM velocities (else the flow process's)
    // divided by the porosity, the plane velocity at a crossroad node.
    void InterpolateVelocityFromElement(Particle& p);
    // The FDM velocity of p: its cell's element (element 0 for a cell
    // without one; nothing outside the grid) and the velocities across the
    // element's sides, linear in x and y, divided by the porosity.
    void InterpolateVelocityBilinear(int selector, Particle& p);

    // ---- Dispersion (particles/particle_dispersion.cpp) ------------------
    // p.D: Dm I at rest, else D_ii = (aL v_i^2 + aT (|v|^2 - v_i^2)) / |v| +
    // Dm, D_ij = (aL - aT) v_i v_j / |v|, in the element's plane.
    void DispersionTensor(Particle& p);
    // dVxdx, dVydy, dVzdz of p in a line or plane element; -1 when an axis
    // line does not cut the plane element in one point on each side.
    int ComputeVelocityDerivatives(Particle& p);
    // Where the line through p along x (axis 0) or y (axis 1) leaves p's
    // plane element on either side (X1 ahead, X2 behind); 2 with one point
    // on each side, 1 with one point in all, else -1.
    int IntersectAxisLinesWithElement(const Particle& p, double* X1, double* X2, int axis) const;
    // The drift A of the derivative of dispersion at p; 0 at rest. Always 1.
    int SolveForDisplacementByDerivativeOfDispersion(const Particle& p, double* A) const;

    // ---- Velocity file and FDM grid (particles/fdm_grid.cpp) ------------
    // "<base>.vel" into the FLUID_MOMENTUM process, node by equation index.
    void ReadNodalVelocityFile(const std::string& base_name);
    // The FDM grid over the box of the geometry points, of the size of the
    // first element, with the first element whose centre lies in each cell.
    void BuildFDMIndex();
    // With `useNeighbourSearch` SearchElementFromNeighbours(p); else the
    // element of p's cell, kNoCellElement for a cell without one, kLeftDomain
    // outside the grid's box.
    int FDMCellIndex(int useNeighbourSearch, const Particle& p);

    // ---- Particle output (particles/particle_output.cpp) -----------------
    // outputTime := time; for each of outputNames, the output definition
    // that lists it in its $RWPT_VALUES decides whether the particle file of
    // `step` is written: at a step below 2, at a multiple of its step
    // interval when it lists no times, and when `time` has reached one of
    // its times (the first such time is removed from the list, one per call
    // and name). Only "PARTICLES" writes; "PARTICLE_CONCENTRATION" consumes
    // its times without writing.
    void WriteOutput(double time, int step);

    // ---- Element planes (particles/element_planes.cpp) -------------------
    // The rotation record of `element`: from its normal (the transform
    // tensor's third column on meshes of code 32 and 22, else (0, 0, 1))
    // the angles alpha and beta and the plane's offset. Nothing without a
    // flow mesh.
    void ComputeElementRotationAngles(MeshLib::CElem& element);
    // Turn p (three coordinates, or a vector) into the plane of element
    // `element_index` and back. Nothing without a flow mesh, or for an
    // element of the flow mesh's largest dimension (or without a rotation
    // record). The two undo each other exactly when one angle is 0.
    void RotateToLocal(int element_index, double* p) const;
    void RotateToGlobal(int element_index, double* p) const;
    // The element is turned into its own plane (a plane element below the
    // largest dimension of the mesh).
    bool IsTurned(int element_index) const;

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
    // The FDM grid: its cells (cell number i + (j + k ny) nx), the cells
    // built minus one, the cell sizes and counts and the box's extents.
    std::vector<FDMCell> fdmCells;
    int fdmCellCount = -1;
    int nx = 0;
    int ny = 0;
    int nz = 0;
    double dx = 0.0;
    double dy = 0.0;
    double dz = 0.0;
    double lengthX = 0.0;
    double lengthY = 0.0;
    double lengthZ = 0.0;

private:
    // Where the nodal velocities come from in this sub-step: the process,
    // its slots of the x, y and z velocity, and the crossroad records.
    struct NodalVelocities
    {
        const CQVProcess* process = nullptr;
        int slots[3] = {-2, -2, -2};
        const CFluidMomentum* crossroads = nullptr;
    };
    // The field of the model as it stands (and velocityProcess).
    NodalVelocities FindNodalVelocities();
    const NodalVelocities& Velocities();
    // The velocity of node v of element e into `out`: the plane velocity of
    // a crossroad node (with `crossroad_planes`), else the nodal value
    // divided by `porosity`.
    void NodeVelocity(const MeshLib::CElem& e, int v, double porosity, bool crossroad_planes,
                      double* out);
    // The element of p, or the end of the run for an index outside the mesh.
    const MeshLib::CElem& ElementOf(const Particle& p) const;
    // The medium of element e.
    CMediumProperties& MediumOf(const MeshLib::CElem& e) const;
    // The particle's velocity turned into its element's plane.
    void PlaneVelocity(const Particle& p, double* v) const;
    const MeshLib::ElementLocator& Locator() const;
    // The moved particle in its element (on_boundary 0), or, for a particle
    // stopped on the boundary whose move ends outside again, back where it
    // was: true; false when the move left the mesh.
    bool PlaceOrKeep(const Particle& now, Particle& work) const;
    // Node n in the plane of element `element_index` (RotateToLocal).
    void PlanePoint(int element_index, const MeshLib::CNode& n, double* out) const;

    NodalVelocities velocities_;
    bool velocities_ready_ = false;
    mutable std::unique_ptr<MeshLib::ElementLocator> locator_;
};

// The mesh of the last RICHARDS_FLOW, LIQUID_FLOW or GROUNDWATER_FLOW
// process of process_registry (MSHGet of its type name); null when none.
CFEMesh* FlowProcessMesh();
// The mesh on which particles move, whose tracker is written and over which
// the FDM grid lies: FlowProcessMesh, else MSHGet("FLUID_MOMENTUM"); null
// when there is none.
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
