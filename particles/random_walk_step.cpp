// The random-walk particle step: the sub-steps of a driver step, the move of
// a particle in its element, the displacement and its random vector, the
// segment intersection and the relocation of a moved particle.

#include <cmath>
#include <ctime>
#include <iostream>
#include <string>

#include "base/fatal_error.h"
#include "base/model_paths.h"
#include "control/time_discretization.h"
#include "materials/component_properties.h"
#include "mesh/element_locator.h"
#include "mesh/fem_mesh.h"
#include "particles/random_walk.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
constexpr double kMachineEpsilon = 2.220446049250313e-16;
// The remaining time of a move at or below this is none.
constexpr double kNoTimeLeft = 1e-18;
// The point whose neighbourhood counts leaving particles ($COUNT 1).
constexpr double kExitPoint[3] = {0.1, 0.0, 0.0};
constexpr double kExitReach = 0.001;
// The smallest normal double: the pivots of the face intersection.
constexpr double kTinyPivot = 2.2250738585072014e-308;
constexpr int kTwoRateSorption = 5;
constexpr int kRemovalTests = 2;

bool OddMode(int mode)
{
    return mode % 2 == 1;
}

// The modes with a random jump: all but the two advection modes.
bool RandomMode(int mode)
{
    return mode != HOMO_ADVECTION && mode != HETERO_ADVECTION;
}

// The lower Cholesky factor L of the symmetric non-negative n x n block of
// D (row-major, stride 3): L L^T = D. A direction without dispersion gets
// a zero column.
void CholeskyFactor(const double* D, int n, double (&L)[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            L[i][j] = 0.0;
    for (int j = 0; j < n; ++j)
    {
        double diagonal = D[3 * j + j];
        for (int k = 0; k < j; ++k)
            diagonal -= L[j][k] * L[j][k];
        L[j][j] = diagonal > 0.0 ? std::sqrt(diagonal) : 0.0;
        for (int i = j + 1; i < n; ++i)
        {
            double off = D[3 * i + j];
            for (int k = 0; k < j; ++k)
                off -= L[i][k] * L[j][k];
            L[i][j] = L[j][j] > 0.0 ? off / L[j][j] : 0.0;
        }
    }
}

// Whether the segment from `a` to `b` crosses the triangle (t0, t1, t2):
// the segment parameter into s.
bool SegmentCrossesTriangle(const double* a, const double* b, const double* t0, const double* t1,
                            const double* t2, double& s)
{
    // a + s (b - a) = t0 + u (t1 - t0) + w (t2 - t0), by elimination.
    double m[3][4];
    for (int r = 0; r < 3; ++r)
    {
        m[r][0] = t1[r] - t0[r];
        m[r][1] = t2[r] - t0[r];
        m[r][2] = a[r] - b[r];
        m[r][3] = a[r] - t0[r];
    }
    // The first edge vector's x component as pivot, else its y, else its z.
    int pivot = 0;
    if (std::fabs(m[0][0]) < kTinyPivot)
        pivot = std::fabs(m[1][0]) < kTinyPivot ? 2 : 1;
    for (int c = 0; c < 4; ++c)
        std::swap(m[0][c], m[pivot][c]);
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::fabs(det) < kTinyPivot)
        return false;
    double x[3];
    for (int k = 0; k < 3; ++k)
    {
        double mk[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                mk[r][c] = c == k ? m[r][3] : m[r][c];
        x[k] = (mk[0][0] * (mk[1][1] * mk[2][2] - mk[1][2] * mk[2][1]) -
                mk[0][1] * (mk[1][0] * mk[2][2] - mk[1][2] * mk[2][0]) +
                mk[0][2] * (mk[1][0] * mk[2][1] - mk[1][1] * mk[2][0])) /
               det;
    }
    const double u = x[0], w = x[1];
    s = x[2];
    return s >= 0.0 && s <= 1.0 && u >= 0.0 && u <= 1.0 && w >= 0.0 && w <= 1.0 && u + w <= 1.0;
}

// The $NUM_TYPE words of the modes other than HOMO_ADVECTION_DISPERSION.
struct ModeWord
{
    const char* word;
    int mode;
};
constexpr ModeWord kModeWords[] = {
    {"HETERO", HETERO},
    {"HETERO_FDM", HETERO},
    {"HOMO_ADVECTION", HOMO_ADVECTION},
    {"HOMO_ADVECTION_FDM", HOMO_ADVECTION},
    {"HETERO_ADVECTION", HETERO_ADVECTION},
    {"HETERO_ADVECTION_FDM", HETERO_ADVECTION},
    {"HOMO_DISPERSION", HOMO_DISPERSION},
    {"HOMO_DISPERSION_FDM", HOMO_DISPERSION},
    {"HETERO_DISPERSION", HETERO_DISPERSION},
    {"HETERO_DISPERSION_FDM", HETERO_DISPERSION},
};

double CoordinateOf(const MeshLib::CNode& n, int a)
{
    return a == 0 ? n.x : a == 1 ? n.y : n.z;
}
}  // namespace

void RandomWalk::SelectMode(const std::string& num_type)
{
    rwptMode = HOMO_ADVECTION_DISPERSION;
    for (const ModeWord& m : kModeWords)
        if (num_type == m.word)
            rwptMode = m.mode;
    if (rwptMode == HOMO_ADVECTION_DISPERSION)
        std::cout << "RWPT is on HOMO_ADVECTION_DISPERSION mode."
                  << "\n";
    else
        std::cout << "RWPT is on " << num_type << " mode."
                  << "\n";
    if (num_type.find("FDM") != std::string::npos)
        velocitySource = 2;
}

void RandomWalk::AdvanceInSubSteps(double dt, int n)
{
    leaving_particles = 0;
    mesh = GetRWPTFlowMesh();
    // Nodes may have moved since the last step.
    locator_.reset();
    const double h = dt / n;
    double elapsed = 0.0;
    for (int k = 0; k < n; ++k)
    {
        AdvanceToNextTimeStep(h, elapsed);
        elapsed += h;
    }
}

void RandomWalk::AdvanceToNextTimeStep(double h, double elapsed)
{
    const double tnow = current_time + kMachineEpsilon + elapsed;
    std::cout << "[RandomWalk::AdvanceToNextTimeStep] loop ... " << std::flush;
    const std::clock_t start = std::clock();
    if (mesh == nullptr)
        mesh = GetRWPTFlowMesh();
    velocityProcess = PCSFindByTypeName("FLUID_MOMENTUM");
    if (velocityProcess == nullptr)
        velocityProcess = flowProcess;
    if (velocityProcess == nullptr)
        trx::FatalErrorToStderr("No flow process defined\n");
    const auto component = component_registry.find(0);
    if (component == component_registry.end() || component->second == nullptr)
        trx::FatalError("Error: particle tracking moves the particles of component 0; ",
                        model_base_name, ".mcp defines none\n");
    const CompProperties& substance = *component->second;
    const CQVProcess& settings = *velocityProcess;
    velocities_ = FindNodalVelocities();
    velocities_ready_ = true;
    // The field holds for this sub-step only, also when the run ends in it.
    struct FieldOfThisSubStep
    {
        bool& ready;
        ~FieldOfThisSubStep() { ready = false; }
    } field_of_this_sub_step{velocities_ready_};
    const int mode = rwptMode;
    const bool derivatives = mode == HETERO || mode == HETERO_ADVECTION;
    const bool dispersion = RandomMode(mode);
    // The velocity of a particle, its derivatives and its dispersion tensor,
    // as far as the mode reads them.
    const auto evaluate = [&](Particle& p)
    {
        if (velocitySource == 2)
            InterpolateVelocityBilinear(0, p);
        else
            InterpolateVelocityFromElement(p);
        if (derivatives)
            ComputeVelocityDerivatives(p);
        if (dispersion)
            DispersionTensor(p);
    };
    const double decay =
        substance.decay_model_values.empty() ? 0.0 : substance.decay_model_values[0];
    const auto isotherm = [&](std::size_t k) {
        return k < substance.isotherm_model_values.size() ? substance.isotherm_model_values[k]
                                                          : 0.0;
    };

    for (std::size_t i = 0; i < traces.size(); ++i)
    {
        Particle& past = traces[i].Past;
        Particle& now = traces[i].Now;
        const bool released = tnow > now.StartingTime || std::fabs(now.StartingTime - tnow) < 1e-10;
        if (substance.mobile != 0 && released && now.elementIndex != kLeftDomain &&
            now.identity != 2)
        {
            evaluate(now);
            past = now;
            Particle work = now;
            work.t = h;
            // The first move starts where `now` was just evaluated.
            bool evaluated = true;
            do
            {
                if (!evaluated)
                    evaluate(work);
                evaluated = false;
                if (now.identity == 0)
                    DisplaceParticle(now, work);
                if (settings.count_option == 1 && work.identity != 2 &&
                    std::fabs(work.x - kExitPoint[0]) < kExitReach &&
                    std::fabs(work.y - kExitPoint[1]) < kExitReach &&
                    std::fabs(work.z - kExitPoint[2]) < kExitReach)
                {
                    ++leaving_particles;
                    work.elementIndex = kLeftDomain;
                }
                if (OddMode(mode))
                    work.elementIndex = velocitySource == 2 ? FDMCellIndex(0, work)
                                                            : SearchElementFromNeighbours(work);
                if (work.elementIndex == kLeftDomain || work.on_boundary)
                {
                    now = work;
                    break;
                }
                if (work.t < kNoTimeLeft)
                    work.t = h;
                now = work;
            } while (work.t < h);
            now.t = past.t + h;
        }
        if (settings.application_type != kRemovalTests || now.elementIndex == kLeftDomain ||
            now.identity == 2)
            continue;
        const double u = UniformRandom();
        const double t = now.t;
        if (substance.isotherm_model == kTwoRateSorption)
        {
            const double k0 = isotherm(0), k1 = isotherm(1), k2 = isotherm(2);
            const double held = std::exp(-k2 * t) * (1.0 - k0) + std::exp(-k1 * t) * k0;
            now.identity = held > u ? 1 : 0;
        }
        // Decay along the path: the speed, whatever the direction of flow.
        const double speed = std::sqrt(now.Vx * now.Vx + now.Vy * now.Vy + now.Vz * now.Vz);
        if (randomNumbers[i] > std::exp(-speed * decay * t))
            now.identity = 2;
    }
    std::cout << " took " << double(std::clock() - start) / CLOCKS_PER_SEC << " seconds"
              << "\n";
}

int RandomWalk::DisplaceParticle(Particle& now, Particle& work)
{
    const MeshLib::CElem& e = ElementOf(work);
    const int mode = rwptMode;
    double A[3] = {0.0, 0.0, 0.0};
    double Z[3] = {0.0, 0.0, 0.0};
    double d[3] = {0.0, 0.0, 0.0};
    const double V[3] = {work.Vx, work.Vy, work.Vz};
    if (e.dimension == 3)
    {
        if (OddMode(mode))
            SolveForDisplacementByDerivativeOfDispersion(now, A);
        if (RandomMode(mode))
            RandomDrift(Z, 3);
        ComputeDisplacement(work, Z, V, A, work.t, d);
        work.x += d[0];
        work.y += d[1];
        work.z += d[2];
        work.t = 0.0;
        RelocateParticle3D(now, work);
        return 1;
    }
    if (e.dimension == 1)
    {
        RandomDrift(Z, 1);
        ComputeDisplacement(work, Z, V, A, work.t, d);
        work.x += d[0];
        work.y += d[1];
        work.z += d[2];
        work.t = 0.0;
        // Beyond the ends of the line the particle has left the domain.
        const int found = SearchElementAfterMove(work);
        work.elementIndex = found >= 0 ? found : kLeftDomain;
        return 0;
    }
    // A plane element: one displacement for the whole time in the element's
    // plane, then the particle is located (the jump of one move does not
    // depend on the sides it crosses).
    if (OddMode(mode))
        SolveForDisplacementByDerivativeOfDispersion(now, A);
    if (RandomMode(mode))
        RandomDrift(Z, 2);
    double s[3] = {work.x, work.y, work.z};
    double v[3] = {work.Vx, work.Vy, work.Vz};
    RotateToLocal(work.elementIndex, s);
    RotateToLocal(work.elementIndex, v);
    ComputeDisplacement(work, Z, v, A, work.t, d);
    s[0] += d[0];
    s[1] += d[1];
    // A turned element's plane lies at its offset; an element of the mesh's
    // own plane keeps the particle's height.
    if (IsTurned(work.elementIndex))
        s[2] = e.PlaneRotation()[2];
    RotateToGlobal(work.elementIndex, s);
    work.x = s[0];
    work.y = s[1];
    work.z = s[2];
    work.t = 0.0;
    RelocateParticle2D(now, work);
    return 0;
}

void RandomWalk::ComputeDisplacement(const Particle& p, const double* Z, const double* V,
                                     const double* A, double dt, double* out) const
{
    const MeshLib::CElem& e = ElementOf(p);
    const int mode = rwptMode;
    const double drift = OddMode(mode) ? 1.0 : 0.0;
    const bool random = RandomMode(mode);
    out[0] = out[1] = out[2] = 0.0;
    if (e.dimension == 1)
    {
        const int axis = mesh->coordinate_system - 10;
        if (axis < 0 || axis > 2)
            trx::FatalError(
                "Error: particle tracking moves particles in line elements only on a "
                "mesh along one axis (coordinate systems 10 to 12); element ",
                e.index, " is a line in a mesh of coordinate system ", mesh->coordinate_system,
                "\n");
        const double diagonal = p.D[4 * axis];
        out[axis] = V[axis] * dt + drift * A[0] * dt +
                    (random ? std::sqrt(6.0 * std::max(diagonal, 0.0) * dt) * Z[0] : 0.0);
        return;
    }
    const int n = e.dimension == 2 ? 2 : 3;
    double L[3][3];
    CholeskyFactor(p.D, n, L);
    const double scale = std::sqrt(6.0 * dt);
    for (int i = 0; i < n; ++i)
    {
        double jump = 0.0;
        if (random)
            for (int j = 0; j <= i; ++j)
                jump += L[i][j] * Z[j];
        out[i] = V[i] * dt + drift * A[i] * dt + scale * jump;
    }
}

void RandomWalk::RandomDrift(double* Z, int dimension)
{
    for (int k = 0; k < 3; ++k)
        Z[k] = k < dimension ? UniformRandom() * 2.0 - 1.0 : 0.0;
}

int RandomWalk::IntersectSegments2D(double a, double b, double c, double d, double e, double f,
                                    double g, double h, double& x, double& y)
{
    const double den = (c - a) * (f - h) - (d - b) * (e - g);
    const double sn = (f - h) * (e - a) - (e - g) * (f - b);
    const double rn = (c - a) * (f - b) - (d - b) * (e - a);
    if (den != 0.0)
    {
        const double s = sn / den;
        const double r = rn / den;
        x = a + s * (c - a);
        y = b + s * (d - b);
        return s >= 0.0 && s <= 1.0 && r >= 0.0 && r <= 1.0 ? 1 : 0;
    }
    if (sn != 0.0 || rn != 0.0)
        return -1;
    // On one line: the x ranges (the y ranges of a vertical line).
    const bool vertical = a == c && e == g;
    const double p0 = vertical ? b : a, p1 = vertical ? d : c;
    const double q0 = vertical ? f : e, q1 = vertical ? h : g;
    const double lo1 = std::min(p0, p1), hi1 = std::max(p0, p1);
    const double lo2 = std::min(q0, q1), hi2 = std::max(q0, q1);
    if (hi1 < lo2 || hi2 < lo1)
        return -1;
    if (hi1 == lo2 || hi2 == lo1)
    {
        // They meet in one end point of the first segment.
        const double at = hi1 == lo2 ? hi1 : lo1;
        x = p0 == at ? a : c;
        y = p0 == at ? b : d;
        return 1;
    }
    return 2;
}

bool RandomWalk::PlaceOrKeep(const Particle& now, Particle& work) const
{
    const int found = SearchElementAfterMove(work);
    if (found >= 0)
    {
        work.elementIndex = found;
        work.on_boundary = 0;
        return true;
    }
    if (now.on_boundary)
    {
        work.x = now.x;
        work.y = now.y;
        work.z = now.z;
        work.elementIndex = now.elementIndex;
        work.on_boundary = now.on_boundary;
        work.identity = now.identity;
        return true;
    }
    return false;
}

void RandomWalk::RelocateParticle2D(const Particle& now, Particle& work)
{
    if (PlaceOrKeep(now, work))
        return;
    // The boundary sides in the plane of the move.
    const int plane = work.elementIndex;
    double a[3] = {now.x, now.y, now.z};
    double b[3] = {work.x, work.y, work.z};
    RotateToLocal(plane, a);
    RotateToLocal(plane, b);
    for (const MeshLib::CElem* face : mesh->faces)
    {
        if (face->node_count < 2 || face->owner == nullptr)
            continue;
        double n0[3], n1[3];
        PlanePoint(plane, *face->nodes[0], n0);
        PlanePoint(plane, *face->nodes[1], n1);
        double x = 0.0, y = 0.0;
        if (IntersectSegments2D(n0[0], n0[1], n1[0], n1[1], a[0], a[1], b[0], b[1], x, y) != 1)
            continue;
        double crossing[3] = {x, y, b[2]};
        RotateToGlobal(plane, crossing);
        work.x = crossing[0];
        work.y = crossing[1];
        work.z = crossing[2];
        work.elementIndex = face->owner->index;
        work.on_boundary = 1;
        return;
    }
}

void RandomWalk::RelocateParticle3D(const Particle& now, Particle& work)
{
    if (PlaceOrKeep(now, work))
        return;
    const double a[3] = {now.x, now.y, now.z};
    const double b[3] = {work.x, work.y, work.z};
    double crossing[3];
    int owner = -1;
    for (const MeshLib::CElem* face : mesh->faces)
    {
        if (face->owner == nullptr || face->node_count < 3)
            continue;
        double corner[4][3];
        for (int k = 0; k < std::min(4, face->node_count); ++k)
            for (int c = 0; c < 3; ++c)
                corner[k][c] = CoordinateOf(*face->nodes[k], c);
        double s = 0.0;
        bool crossed = SegmentCrossesTriangle(a, b, corner[0], corner[1], corner[2], s);
        if (!crossed && face->elem_type == MshElemType::QUAD && face->node_count >= 4)
            crossed = SegmentCrossesTriangle(a, b, corner[0], corner[2], corner[3], s);
        if (!crossed)
            continue;
        // The last face crossed in list order decides.
        for (int c = 0; c < 3; ++c)
            crossing[c] = a[c] + s * (b[c] - a[c]);
        owner = face->owner->index;
    }
    if (owner < 0)
        return;
    work.x = crossing[0];
    work.y = crossing[1];
    work.z = crossing[2];
    work.elementIndex = owner;
    work.on_boundary = 1;
}
