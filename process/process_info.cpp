/*
 * Answers from the owner process, so owner_process_ must be set first.
 */
#include "process/process_info.h"

#include "process/process.h"

int ProcessInfo::getOwnerComponentIndex() const
{
    return owner_process_->component_index;
}
