#pragma once
// ParticleTracker: what a mesh knows of the particle tracker it owns. The
// random-walk tracker derives from it; the mesh deletes it through this base.

namespace MeshLib
{
class ParticleTracker
{
public:
    virtual ~ParticleTracker() = default;
};
}  // namespace MeshLib
