/*
 * Ends the run through FatalError, either at once or only if a given model file can be opened.
 */
#include "base/not_built.h"

#include "base/fatal_error.h"
#include "base/input_files.h"

namespace trx
{
void NotBuiltYet(const std::string& what)
{
    FatalError("Error: not built yet: ", what, "\n");
}

void NotBuiltIfModelFileExists(const std::string& file_name, const std::string& part)
{
    if (OpenInputFile(file_name))
        NotBuiltYet(part + " (asked for by " + file_name + ")");
}
}  // namespace trx
