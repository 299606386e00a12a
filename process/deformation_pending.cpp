// Placeholder for the deformation process set-up, whose element is not in
// this build yet: it ends the run with a message. The unit that defines
// CQVProcessDeformation::SetUp removes this file.

#include "base/not_built.h"
#include "process/deformation_process.h"

namespace process
{
void CQVProcessDeformation::SetUp()
{
    trx::NotBuiltYet("the set-up of the " + TypeName() +
                     " process (CQVProcessDeformation::SetUp)");
}
}  // namespace process
