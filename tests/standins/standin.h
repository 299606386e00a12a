#pragma once
// The frame of a stand-in program: a small program of the tests that takes
// the place of an external program (a chemistry code, a reservoir
// simulator) which is not installed here. It reads what trx writes for the
// real program and writes what trx reads back, by a rule simple enough that
// a test computes the expected values by hand.
//
// Adding one (tests/standins/CMakeLists.txt):
//   trx_add_standin(dumux dumux_standin.cpp)
// builds the program "dumux" into the stand-in bin folder
// (TRX_STANDIN_BIN_DIR in the tests); every test program depends on it.
//
// A stand-in's main:
//   int main(int argc, char** argv)
//   {
//       trx::standin::StandIn run("dumux", argc, argv);  // logs the call
//       if (!run.Silent())
//           ...  // read the input, write the results (run.Number("knob", 0) ...)
//       return run.Finish();
//   }
//
// A test (tests/support/standin_scope.h) points TRX_STANDIN_DIR at a folder
// of its own and, for programs found by name, puts the bin folder first on
// PATH; it writes <folder>/<name>.control and reads <folder>/<name>.log
// (format: tests/standins/standin_log.h).
//
// The control file: one knob a line, "<key> <value text>"; "#" starts a
// comment line. Every stand-in knows these:
//   exit <status>          exit status of every call (default 0)
//   exit_on_call <n> <s>   exit status s on call n only
//   silent_calls <k>       calls 1 to k do nothing but log (and exit)
//   write <file> <text>    writes <text> and a line break to <file>
//                          (relative to the working directory) when the
//                          call is not silent; one line per file
// A stand-in reads its own knobs with Has, Text, Number and Integer.

#include <string>
#include <utility>
#include <vector>

#include "tests/standins/standin_log.h"

namespace trx::standin
{
class StandIn
{
public:
    // Logs the call and reads the control file. A log that cannot be
    // written ends the program with status 90.
    StandIn(const std::string& name, int argc, char** argv);

    const Call& call() const { return call_; }
    int CallNumber() const { return call_.number; }
    // argv, argv[0] included.
    const std::vector<std::string>& Args() const { return call_.args; }
    const std::filesystem::path& folder() const { return folder_; }

    bool Has(const std::string& key) const;
    // The value text of the last line of `key`, or `fallback`.
    std::string Text(const std::string& key, const std::string& fallback = "") const;
    double Number(const std::string& key, double fallback) const;
    int Integer(const std::string& key, int fallback) const;
    // Every value text of `key`, in file order.
    std::vector<std::string> All(const std::string& key) const;

    // True for the calls that "silent_calls" names.
    bool Silent() const;
    // Writes the "write" files (not on a silent call) and gives the exit
    // status; a file that cannot be written gives 91.
    int Finish() const;

private:
    std::filesystem::path folder_;
    Call call_;
    std::vector<std::pair<std::string, std::string>> knobs_;
};
}  // namespace trx::standin
