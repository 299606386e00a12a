#pragma once
// ParticleTracker: what a mesh knows of the particle tracker it owns. The
// random-walk tracker derives from it; the mesh deletes it through this base.

namespace MeshLib
{
class ParticleTracker
{
public:
    virtual ~ParticleTracker() = default;

    // Particles that have left the domain (written by the point curves of a
    // RANDOM_WALK output).
    int leaving_particles = 0;
};
}  // namespace MeshLib
