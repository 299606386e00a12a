/*
 * Lists, removes, copies and renames files, turning the error codes of std::filesystem into plain
 * results. RemoveMatchingFiles works on the finished list from MatchingFiles, so the folder is not
 * changed while it is being walked.
 */
#include "base/file_operations.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace trx
{
namespace
{
bool Matches(const std::string& name, const std::string& prefix, const std::string& suffix)
{
    // The length test keeps prefix and suffix from sharing characters: "out.txt" does not match
    // "out." with ".txt", since 7 is less than 8.
    return name.size() >= prefix.size() + suffix.size() &&
           name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

std::vector<fs::path> MatchingFiles(const fs::path& folder, const std::string& prefix,
                                    const std::string& suffix)
{
    std::vector<fs::path> files;
    std::error_code error;
    // A folder that cannot be opened sets the error, and the loop is not entered.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error))
    {
        std::error_code type_error;
        // The type query has its own error code, so an entry that fails it is skipped without
        // ending the walk.
        if (it->is_regular_file(type_error) &&
            Matches(it->path().filename().string(), prefix, suffix))
            files.push_back(folder.empty() ? it->path().filename() : it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool RemoveMatchingFiles(const fs::path& folder, const std::string& prefix,
                         const std::string& suffix)
{
    bool removed_all = true;
    // The removal stands left of &&, so the remaining files are still tried after a failure.
    for (const fs::path& file : MatchingFiles(folder, prefix, suffix))
        removed_all = RemoveFileIfPresent(file) && removed_all;
    return removed_all;
}

bool RemoveFileIfPresent(const fs::path& file)
{
    std::error_code error;
    // remove also returns false for a missing file, so the error code decides.
    fs::remove(file, error);
    return !error;
}

bool CopyFileOver(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    if (!fs::is_regular_file(from, error))
        return false;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, error) && !error;
}

bool RenameFile(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::rename(from, to, error);
    return !error;
}
}  // namespace trx
