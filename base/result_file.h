#pragma once
// ResultFile: the output file stream of every result file (Tecplot, VTK,
// tables, process files, clock times). It notes what it could not do with
// the file name and the reason: an open that fails, and writing that fails
// (a short write, a full disk, an error on closing). CheckResultFiles, which
// the time loop calls when a step ends and main before the normal end, then
// ends the run on the first such file (exit 1): no result is lost in
// silence.
//
//   ResultFile os(name, std::ios::app);
//   if (!os)
//       return;  // noted; the step that wrote it ends the run
//   os << ...;   // closed, and checked, when os goes out of scope

#include <fstream>
#include <string>
#include <utility>

namespace trx
{
class ResultFile : public std::ofstream
{
public:
    ResultFile() = default;
    ResultFile(const std::string& file_name, std::ios::openmode mode);
    // The stream's virtual base keeps the defaulted move from being made.
    ResultFile(ResultFile&& other) : std::ofstream(std::move(other)), name_(std::move(other.name_))
    {
    }
    ResultFile& operator=(ResultFile&&) = delete;
    // Closes the file; a failure is noted.
    ~ResultFile() override;

    // Opens `file_name` with `mode`; a failure is noted.
    void Open(const std::string& file_name, std::ios::openmode mode);
    // Flushes and closes the file now; a failure is noted. Closing a file
    // that is not open does nothing.
    void Close();
    // The stream's own open and close would pass the checks by.
    void open(const std::string&, std::ios::openmode) = delete;
    void close() = delete;

private:
    std::string name_;
};

// Notes a result file that could not be written, with the reason (the first
// noted file is reported).
void NoteLostResult(const std::string& file_name, const std::string& reason);
// Ends the run with "Error: the result file <name> could not be written:
// <reason>" when a result file was noted since the last check.
void CheckResultFiles();
}  // namespace trx
