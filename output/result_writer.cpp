/*
 * Deletes, places and probes result files with std::filesystem; the delete and size calls take
 * error codes, so a missing file raises no exception.
 */
#include "output/result_writer.h"

#include <filesystem>
#include <system_error>

void RemoveResultFile(const std::string& file_name)
{
    std::error_code ignored;
    std::filesystem::remove(file_name, ignored);
}

void RemoveBeforeFirstWrite(const std::string& file_name, bool write_started)
{
    if (!write_started)
        RemoveResultFile(file_name);
}

std::string BesideFileBase(const std::string& file_base_name, const std::string& name)
{
    const std::filesystem::path directory = std::filesystem::path(file_base_name).parent_path();
    return directory.empty() ? name : (directory / name).string();
}

bool IsNewResultFile(const std::string& file_name)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(file_name, ec);
    // A missing file sets ec and so counts as new, like an empty one.
    return ec || size == 0;
}
