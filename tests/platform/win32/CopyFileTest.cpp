/*
 * Runs CopyFileA on files in a temporary folder and reads them back, to see that a success copies
 * the content and a refusal leaves existing files as they were.
 */
#include "platform/win32/CopyFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(CopyFileTest, CopiesAndReplacesOnlyWhenAllowed)
{
    TempFolder folder;
    const std::string source = folder.File("appdebug.log");
    const std::string target = folder.File("appdebug.log.old.log");
    WriteWholeFile(source, "new\r\n");

    // The last argument forbids replacing. The copy succeeds here because the target does not
    // exist yet; the same call returns 0 further down, once it does.
    EXPECT_NE(CopyFileA(source.c_str(), target.c_str(), 1), 0);
    EXPECT_EQ(ReadWholeFile(target), "new\r\n");

    WriteWholeFile(target, "old");
    EXPECT_EQ(CopyFileA(source.c_str(), target.c_str(), 1), 0);
    EXPECT_EQ(ReadWholeFile(target), "old");
    EXPECT_NE(CopyFileA(source.c_str(), target.c_str(), 0), 0);
    EXPECT_EQ(ReadWholeFile(target), "new\r\n");
}

TEST(CopyFileTest, FailsWithoutHarmOnBadPaths)
{
    TempFolder folder;
    const std::string source = folder.File("a.log");
    const std::string missing = folder.File("missing.log");
    const std::string target = folder.File("b.log");
    WriteWholeFile(source, "a");
    EXPECT_EQ(CopyFileA(missing.c_str(), target.c_str(), 0), 0);
    EXPECT_EQ(CopyFileA(nullptr, target.c_str(), 0), 0);
    EXPECT_EQ(CopyFileA(source.c_str(), nullptr, 0), 0);
    EXPECT_EQ(CopyFileA("", target.c_str(), 0), 0);
    // Source and target are one file: opening it for writing first would empty it, which the final
    // content check would show.
    EXPECT_EQ(CopyFileA(source.c_str(), source.c_str(), 0), 0);
    // A folder as target is refused, not taken as the place to copy into.
    EXPECT_EQ(CopyFileA(source.c_str(), folder.Folder().c_str(), 0), 0);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(ReadWholeFile(source), "a");
}

} // namespace
