#pragma once
// The file housekeeping of the couplings to external programs: removing the
// files a program left, copying and renaming result files. Everything goes
// through std::filesystem, never a shell; a name is a name, whatever
// characters it holds. None of these ends the run or throws: each says
// whether it did its job, and the caller writes its own message.

#include <filesystem>
#include <string>
#include <vector>

namespace trx
{
// The regular files directly in `folder` whose names begin with `prefix` and
// end with `suffix` (what "<folder>/<prefix>*<suffix>" names), sorted by
// name. A missing folder has none.
std::vector<std::filesystem::path> MatchingFiles(const std::filesystem::path& folder,
                                                 const std::string& prefix,
                                                 const std::string& suffix);

// Removes MatchingFiles(folder, prefix, suffix). No match is no error; false
// when a matching file could not be removed.
bool RemoveMatchingFiles(const std::filesystem::path& folder, const std::string& prefix,
                         const std::string& suffix);

// Removes one file; a file that does not exist is no error.
bool RemoveFileIfPresent(const std::filesystem::path& file);

// Copies `from` to `to`, replacing `to` when it exists. False when `from` is
// not a regular file or the copy failed.
bool CopyFileOver(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames `from` to `to`, replacing `to` when it exists. False when `from`
// does not exist or the rename failed.
bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);
}  // namespace trx
