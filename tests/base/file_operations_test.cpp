// The couplings' file housekeeping: removing the files a pattern of prefix
// and suffix names, copying over and renaming, with missing files handled.

#include "base/file_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/capture.h"

namespace
{
namespace fs = std::filesystem;
using trx::test::ReadFile;
using trx::test::TempDir;

// A directory is listed in no fixed order, so the names are sorted before they are compared.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileOperations, RemovesTheFilesOfPrefixAndSuffixOnly)
{
    TempDir dir;
    // Three names match; the others fail by their middle part, a longer ending or a leading x. The
    // name with shell characters must be treated as plain text, not run or expanded.
    for (const char* name :
         {"dataForTarnix0000.dat", "dataForTarnix0001.dat", "dataForDumux.dat",
          "dataForTarnix0002.dat.bak", "xdataForTarnix0003.dat", "dataForTarnix; $(touch x).dat"})
        dir.Write(name, "1\n");
    // Fits both prefix and suffix but is a folder, so it must neither be listed nor removed.
    fs::create_directories(dir.path() / "dataForTarnixFolder.dat");

    // The expected list is in name order, where the digit 0 sorts before the semicolon.
    EXPECT_EQ(trx::MatchingFiles(dir.path(), "dataForTarnix", ".dat"),
              (std::vector<fs::path>{dir.path() / "dataForTarnix0000.dat",
                                     dir.path() / "dataForTarnix0001.dat",
                                     dir.path() / "dataForTarnix; $(touch x).dat"}));
    EXPECT_TRUE(trx::RemoveMatchingFiles(dir.path(), "dataForTarnix", ".dat"));
    EXPECT_EQ(Names(dir.path()),
              (std::vector<std::string>{"dataForDumux.dat", "dataForTarnix0002.dat.bak",
                                        "dataForTarnixFolder.dat", "xdataForTarnix0003.dat"}));
    // No match, or no folder at all, is no error.
    EXPECT_TRUE(trx::RemoveMatchingFiles(dir.path(), "dataForTarnix", ".dat"));
    EXPECT_TRUE(trx::RemoveMatchingFiles(dir.path() / "missing", "dataForTarnix", ".dat"));
    // An empty suffix: every file of the prefix ("TEMPORARYRESULTS.*").
    dir.Write("TEMPORARYRESULTS.F0001", "");
    dir.Write("TEMPORARYRESULTS.F0002", "");
    EXPECT_TRUE(trx::RemoveMatchingFiles(dir.path(), "TEMPORARYRESULTS.", ""));
    EXPECT_FALSE(fs::exists(dir.path() / "TEMPORARYRESULTS.F0002"));
}

TEST(FileOperations, RemovingAMissingFileIsNoError)
{
    TempDir dir;
    const fs::path file = dir.Write("dataForDumux.dat", "0 86400");
    EXPECT_TRUE(trx::RemoveFileIfPresent(file));
    EXPECT_FALSE(fs::exists(file));
    // The second call finds nothing and still returns true, so the result tells that the file is
    // gone, not that this call removed it.
    EXPECT_TRUE(trx::RemoveFileIfPresent(file));
}

TEST(FileOperations, CopiesOverAndRenamesOverAnExistingFile)
{
    TempDir dir;
    const fs::path from = dir.Write("CASE.F0012", "new\n");
    const fs::path to = dir.Write("TEMPORARYRESULTS.F0012", "old\n");
    EXPECT_TRUE(trx::CopyFileOver(from, to));
    EXPECT_EQ(ReadFile(to), "new\n");
    // A copy leaves its source in place, which the renaming below relies on.
    EXPECT_EQ(ReadFile(from), "new\n");

    const fs::path moved = dir.Write("moved", "older\n");
    // The target already exists and is replaced; afterwards the source name is gone, which sets up
    // the missing source for the last checks.
    EXPECT_TRUE(trx::RenameFile(from, moved));
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(ReadFile(moved), "new\n");

    // A missing source does nothing and says so.
    EXPECT_FALSE(trx::CopyFileOver(from, to));
    EXPECT_FALSE(trx::RenameFile(from, to));
    // A failed copy or rename must leave the target as it was, not emptied or removed.
    EXPECT_EQ(ReadFile(to), "new\n");
}
}  // namespace
