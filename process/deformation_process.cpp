#include "process/deformation_process.h"

namespace process
{
CQVProcessDeformation::~CQVProcessDeformation() = default;
}  // namespace process
