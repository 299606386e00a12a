/*
 * Open and Close pass a failure to NoteLostResult, which holds one file name and reason for all
 * streams until CheckResultFiles reports and clears them.
 */
#include "base/result_file.h"

#include <cerrno>
#include <cstring>

#include "base/fatal_error.h"

namespace trx
{
namespace
{
// The first result file that failed since the last check, and why.
std::string lost_file;
std::string lost_reason;

std::string Reason()
{
    return errno != 0 ? std::strerror(errno) : "an error of the output stream";
}
}  // namespace

ResultFile::ResultFile(const std::string& file_name, std::ios::openmode mode)
{
    Open(file_name, mode);
}

ResultFile::~ResultFile()
{
    // Runs before the base stream's destructor, which would close the file without noting a
    // failure.
    Close();
}

void ResultFile::Open(const std::string& file_name, std::ios::openmode mode)
{
    name_ = file_name;
    // Cleared so that Reason cannot report an error left by an earlier, unrelated call.
    errno = 0;
    std::ofstream::open(file_name, mode | std::ios::out);
    if (!is_open())
        NoteLostResult(file_name, "it cannot be opened (" + Reason() + ")");
}

void ResultFile::Close()
{
    if (!is_open())
        return;
    // A write that failed earlier left its reason in errno, as a rule.
    if (good())
    {
        // Only a still good stream gets here, so clearing errno loses no earlier write's reason.
        errno = 0;
        flush();
    }
    const bool written = good();
    // Taken before close, which may change errno.
    std::string reason = written ? std::string() : Reason();
    std::ofstream::close();
    if (written && fail())
        reason = Reason();
    if (!written || fail())
        NoteLostResult(name_, reason);
}

void NoteLostResult(const std::string& file_name, const std::string& reason)
{
    // An empty name means nothing is noted; later failures are dropped until the next check.
    if (!lost_file.empty())
        return;
    lost_file = file_name;
    lost_reason = reason;
}

void CheckResultFiles()
{
    if (lost_file.empty())
        return;
    const std::string file = lost_file;
    const std::string reason = lost_reason;
    lost_file.clear();
    lost_reason.clear();
    FatalError("Error: the result file ", file, " could not be written: ", reason, "\n");
}
}  // namespace trx
