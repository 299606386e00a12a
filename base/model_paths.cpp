/*
 * Keeps the base path and the directory cut from it in two globals that change together in
 * SetModelPaths.
 */
#include "base/model_paths.h"

std::string model_base_name;
std::string model_directory;

std::string ModelDirectoryOf(const std::string& base_name)
{
    std::size_t end = base_name.find_last_of('\\');
    if (end == std::string::npos)
        end = base_name.find_last_of('/');
    if (end == std::string::npos)
        return std::string();
    // The separator stays, so a file name can be appended directly: "runs/m1" gives "runs/".
    return base_name.substr(0, end + 1);
}

void SetModelPaths(const std::string& base_name)
{
    model_base_name = base_name;
    model_directory = ModelDirectoryOf(base_name);
}
