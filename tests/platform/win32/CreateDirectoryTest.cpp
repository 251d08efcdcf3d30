/*
 * Checks that CreateDirectoryA makes a single level, private to its owner, and returns 0 when it
 * cannot.
 */
#include "platform/win32/CreateDirectory.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(CreateDirectoryTest, MakesOnePrivateFolder)
{
    TempFolder folder;
    const std::string path = folder.File("quorvel");
    ASSERT_NE(CreateDirectoryA(path.c_str(), nullptr), 0);
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::owner_all);
    EXPECT_EQ(CreateDirectoryA(path.c_str(), nullptr), 0); // it exists now
}

TEST(CreateDirectoryTest, FailsForMissingParentsAndEmptyPaths)
{
    TempFolder folder;
    // Only the last level may be made: with its parent missing the call fails, and the parent must
    // not appear as a side effect.
    EXPECT_EQ(CreateDirectoryA(folder.File("missing/child").c_str(), nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing")));
    EXPECT_EQ(CreateDirectoryA("", nullptr), 0);
    EXPECT_EQ(CreateDirectoryA(nullptr, nullptr), 0);
}

} // namespace
