// Monolithic deformation coupling (SetMonolithicDeformationType): every
// condition, source term, time record and output definition of the model
// belongs to the one coupled process.

#include "driver/monolithic_retyping.h"

#include "control/time_discretization.h"
#include "output/output.h"
#include "process/boundary_condition.h"
#include "process/initial_condition.h"
#include "process/process.h"
#include "process/source_term.h"

namespace
{
template <typename Records>
void Retype(const Records& records, ProcessType type)
{
    for (auto* record : records)
        record->setType(type);
}
}  // namespace

void SetMonolithicDeformationType(const CQVProcess& process)
{
    const ProcessType type = process.getType();
    Retype(ic_registry, type);
    Retype(bc_registry, type);
    Retype(st_registry, type);
    const std::string type_name = convertProcessTypeToString(type);
    for (CTimeDiscretization* record : time_registry)
        record->pcs_type_name = type_name;
    Retype(output_registry, type);
}
