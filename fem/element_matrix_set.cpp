// Element-matrix cache.

#include "fem/element_matrix_set.h"

#include "mesh/mesh_element.h"

namespace
{
// Matrices of one cache type; sizes in units of u and v.
struct CacheRow
{
    bool mass_laplace;   // mass, laplace u x u
    bool transport;      // advection, storage, content u x u
    bool stiffness;      // v x v
    bool coupling;       // u x v
    bool coupling_transposed;  // v x u
    int rhs_u;           // rhs rows: rhs_u * u + rhs_v * v
    int rhs_v;
};

constexpr CacheRow kCacheRows[6] = {
    {true, false, false, false, false, 1, 0},  {true, false, false, true, false, 1, 0},
    {false, false, true, false, false, 0, 1},  {false, false, true, false, true, 0, 1},
    {true, false, true, true, true, 1, 1},     {true, true, false, false, false, 1, 0}};

std::unique_ptr<Math_Group::Matrix> Zeros(int rows, int columns)
{
    return std::make_unique<Math_Group::Matrix>(rows, columns);
}
}  // namespace

void CElementMatrixSet::Allocate(const MeshLib::CElem& element, int cache_type)
{
    if (cache_type < 0 || cache_type > 5)
        return;
    Release();
    const CacheRow& row = kCacheRows[cache_type];
    const int u = element.node_count;
    const int v = element.quadratic_node_count * element.dimension;
    if (row.mass_laplace)
    {
        mass = Zeros(u, u);
        laplace = Zeros(u, u);
    }
    if (row.transport)
    {
        advection = Zeros(u, u);
        storage = Zeros(u, u);
        content = Zeros(u, u);
    }
    if (row.stiffness)
        stiffness = Zeros(v, v);
    if (row.coupling)
        coupling = Zeros(u, v);
    if (row.coupling_transposed)
        coupling_transposed = Zeros(v, u);
    rhs = Zeros(row.rhs_u * u + row.rhs_v * v, 1);
}

void CElementMatrixSet::Release()
{
    for (auto* m : {&mass, &laplace, &advection, &storage, &content, &coupling_transposed,
                    &coupling, &stiffness, &rhs})
        m->reset();
}

int ElementMatrixCacheType(bool has_flow_process, bool has_deformation_process,
                           bool has_mass_or_heat_transport, int type_code)
{
    if (has_mass_or_heat_transport)
        return 5;
    if (!has_flow_process)
        return 2;
    if (!has_deformation_process)
        return 0;
    if (type_code == 4)
        return 3;
    return type_code == 41 ? 4 : 1;
}
