/*
 * Checks how the model directory is split from a path and stored in two globals.
 */
#include "base/model_paths.h"

#include <gtest/gtest.h>

namespace
{
TEST(ModelPaths, DirectoryEndsAtLastBackslashElseLastSlash)
{
    // A backslash wins even if a slash comes later: "C:\m\x/y" gives "C:\m\".
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\m\\x/y", "C:\\m\\"},
        {"C:\\m\\x", "C:\\m\\"},
        {"a/b/c", "a/b/"},
        {"/abs/m", "/abs/"},
        {"c", ""},
        {"", ""},
        {"dir/", "dir/"},
    };
    for (const auto& [path, dir] : cases)
        EXPECT_EQ(ModelDirectoryOf(path), dir) << path;
}

TEST(ModelPaths, SetModelPathsFillsBothGlobals)
{
    SetModelPaths("../models/quick");
    EXPECT_EQ(model_base_name, "../models/quick");
    EXPECT_EQ(model_directory, "../models/");
    // A bare name must clear the directory set before.
    SetModelPaths("quick");
    EXPECT_EQ(model_directory, "");
}
}  // namespace
