/*
 * Checks that an input file reads the same from memory as from disk, as a stream or whole into a
 * string or text block. Memory files and the memory-only switch outlive a single test, so the
 * fixture resets both. A test puts or writes a file, opens it by the same path and compares the
 * bytes.
 */
#include "base/input_files.h"

#include <gtest/gtest.h>

#include "tests/support/capture.h"

namespace
{
class InputFiles : public testing::Test
{
protected:
    // Runs even after a failed ASSERT has left the test early, so the next test starts with disk
    // access and no memory files.
    void TearDown() override
    {
        trx::ClearMemoryFiles();
        trx::SetMemoryFilesOnly(false);
    }
    trx::test::TempDir dir_;
};

TEST_F(InputFiles, MemoryFilesAreReadAndSeekedLikeDiskFiles)
{
    trx::PutMemoryFile("mem/m.num", "line 1\nline 2\n");
    auto in = trx::OpenInputFile("mem/m.num");
    ASSERT_NE(in, nullptr);
    std::string line;
    std::getline(*in, line);
    const std::streampos second = in->tellg();
    EXPECT_EQ(second, std::streampos(7));
    std::getline(*in, line);
    EXPECT_EQ(line, "line 2");
    EXPECT_FALSE(std::getline(*in, line));
    // The failed getline set the end and fail bits; with them set the seek would not work.
    in->clear();
    in->seekg(second);
    std::getline(*in, line);
    EXPECT_EQ(line, "line 2");
    in->seekg(0, std::ios::end);
    EXPECT_EQ(in->tellg(), std::streampos(14));
    in->seekg(-7, std::ios::cur);
    EXPECT_EQ(in->tellg(), second);
    // Offset 99 lies past the 14 bytes, and the seek must fail rather than stop at the end.
    in->seekg(99);
    EXPECT_TRUE(in->fail());

    std::string text;
    EXPECT_TRUE(trx::ReadInputFile("mem/m.num", text));
    EXPECT_EQ(text, "line 1\nline 2\n");
}

TEST_F(InputFiles, DiskFilesUnlessOnlyMemoryFilesMayBeOpened)
{
    const std::string path = dir_.Write("d.tim", "disk\n").string();
    std::string text;
    ASSERT_TRUE(trx::ReadInputFile(path, text));
    EXPECT_EQ(text, "disk\n");
    ASSERT_NE(trx::OpenInputFile(path), nullptr);
    EXPECT_EQ(trx::OpenInputFile(path + ".none"), nullptr);
    EXPECT_FALSE(trx::ReadInputFile(path + ".none", text));

    trx::SetMemoryFilesOnly(true);
    EXPECT_EQ(trx::OpenInputFile(path), nullptr);
    EXPECT_FALSE(trx::ReadInputFile(path, text));
    // The path is the one just refused, so the text read can only be the memory copy.
    trx::PutMemoryFile(path, "memory\n");
    EXPECT_TRUE(trx::ReadInputFile(path, text));
    EXPECT_EQ(text, "memory\n");
}
TEST_F(InputFiles, WholeFilesIntoTextBlocks)
{
    // Small and huge-page blocks, an empty file, and a file whose size is
    // not told ahead (read on to its end).
    std::string large(3u << 20, 'x');
    // The varying letters at uneven distances reveal a chunk that is lost or out of place.
    for (std::size_t i = 0; i < large.size(); i += 4093)
        large[i] = static_cast<char>('a' + i % 26);
    for (const std::string& content : {std::string("a\nb\n"), large, std::string()})
    {
        const std::string path = dir_.Write("t.msh", content).string();
        // Old content must be replaced, also when the file is empty.
        trx::InputText text(std::string_view("old text"));
        ASSERT_TRUE(trx::ReadInputFile(path, text));
        EXPECT_TRUE(text.View() == content) << content.size();
        std::string as_string = "old text";
        ASSERT_TRUE(trx::ReadInputFile(path, as_string));
        EXPECT_EQ(as_string, content);
    }
    trx::InputText status;
    ASSERT_TRUE(trx::ReadInputFile("/proc/self/status", status));
    EXPECT_EQ(status.View().substr(0, 5), "Name:");
    EXPECT_EQ(status.View().back(), '\n');

    trx::InputText none;
    EXPECT_FALSE(trx::ReadInputFile(dir_.path().string(), none));
    EXPECT_FALSE(trx::ReadInputFile(dir_.path().string() + "/none", none));
    trx::PutMemoryFile("mem/m.msh", "kept\n");
    ASSERT_TRUE(trx::ReadInputFile("mem/m.msh", none));
    EXPECT_EQ(none.View(), "kept\n");
    // The text must stay readable through the new owner after the move.
    trx::InputText moved = std::move(none);
    EXPECT_EQ(moved.View(), "kept\n");
}
}  // namespace
