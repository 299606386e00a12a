#pragma once
// CElementMatrixSet: the local matrices of one element kept across time
// steps when the process keeps element matrices ($MEMORY_TYPE). The process
// builds one set per element and releases it in its destructor; while the
// sets exist the scalar element fills them in the first time step and reuses
// them later instead of its own matrices.
//
// Cache types (u = the element's linear node count, v = its quadratic node
// count x its dimension):
//   0  mass, laplace (u x u); rhs (u x 1)
//   1  as 0, with coupling (u x v)
//   2  stiffness (v x v); rhs (v x 1)
//   3  as 2, with coupling_transposed (v x u)
//   4  mass, laplace (u x u); stiffness (v x v); rhs ((u + v) x 1);
//      coupling_transposed (v x u); coupling (u x v)
//   5  mass, laplace, advection, storage, content (u x u); rhs (u x 1)

#include <memory>

#include "math/dense_matrix.h"

namespace MeshLib
{
class CElem;
}

class CElementMatrixSet
{
public:
    // Creates the zeroed matrices of the cache type's row (replacing any
    // held); a type outside 0 to 5 creates nothing.
    void Allocate(const MeshLib::CElem& element, int cache_type);
    // Deletes every matrix; all pointers become null.
    void Release();

    // Null when the cache type has no such matrix.
    std::unique_ptr<Math_Group::Matrix> mass;
    std::unique_ptr<Math_Group::Matrix> laplace;
    std::unique_ptr<Math_Group::Matrix> advection;
    std::unique_ptr<Math_Group::Matrix> storage;
    std::unique_ptr<Math_Group::Matrix> content;
    std::unique_ptr<Math_Group::Matrix> coupling_transposed;
    std::unique_ptr<Math_Group::Matrix> coupling;
    std::unique_ptr<Math_Group::Matrix> stiffness;
    std::unique_ptr<Math_Group::Matrix> rhs;
};

// The cache type of a process of internal type code `type_code` from the
// run-wide process flags: 2 without a flow process; else 0, or with a
// deformation process 3 (type code 4), 4 (type code 41), 1 (any other);
// 5 whenever a MASS_TRANSPORT or HEAT_TRANSPORT process exists.
int ElementMatrixCacheType(bool has_flow_process, bool has_deformation_process,
                           bool has_mass_or_heat_transport, int type_code);
